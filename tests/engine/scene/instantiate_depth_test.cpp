// Copies made from a component's Awake nest; content that creates itself that way is stopped
// at a fixed depth with an error naming the chain, instead of running out of stack.

#include <gtest/gtest.h>

#include "engine/scene/component_registry.h"
#include "engine/scene/template.h"
#include "scene_test_support.h"

namespace engine::test {

// Instantiates `made` under its own node when it wakes: a template holding one makes itself.
class SelfMaker : public Component {
 public:
  static inline const Template* made = nullptr;
  static inline int awakes = 0;
  void Awake() override {
    ++awakes;
    if (made) Instantiate(GetWorld(), *made, &GetNode());
  }
};

// Copies its own node when it wakes: the live-copy form of the same loop.
class SelfCopier : public Component {
 public:
  static inline int awakes = 0;
  void Awake() override {
    ++awakes;
    Instantiate(GetNode(), &GetNode());
  }
};

// Makes `depth` nested copies of a plain template, each from the Awake of the one before.
class Chain : public Component {
 public:
  static inline const Template* next = nullptr;
  static inline int left = 0;
  void Awake() override {
    if (left-- > 0 && next) Instantiate(GetWorld(), *next, &GetNode());
  }
};

}  // namespace engine::test

ENGINE_REGISTER_COMPONENT(engine::test::SelfMaker)
ENGINE_REGISTER_COMPONENT(engine::test::SelfCopier)
ENGINE_REGISTER_COMPONENT(engine::test::Chain)

namespace engine::test {
namespace {

size_t Depth(const Node& node) {
  size_t deepest = 0;
  for (size_t i = 0; i < node.ChildCount(); ++i) deepest = std::max(deepest, Depth(*node.Child(i)));
  return deepest + 1;
}

class InstantiateDepthTest : public SceneTest {
 protected:
  void TearDown() override {
    SelfMaker::made = nullptr;
    Chain::next = nullptr;
    SceneTest::TearDown();
  }
  World world;
};

TEST_F(InstantiateDepthTest, ATemplateThatMakesItselfStopsAtTheLimitWithOneError) {
  auto loop =
      Template::Parse(R"({"name": "Loop", "components": [{"type": "SelfMaker"}]})", "loop.json");
  ASSERT_TRUE(loop.ok()) << loop.error();
  SelfMaker::made = loop.value().get();
  SelfMaker::awakes = 0;

  Node& outer = Instantiate(world, *loop.value());
  EXPECT_EQ(SelfMaker::awakes, static_cast<int>(kMaxInstantiateDepth));
  // The refused copy is an empty node of the template's name at the bottom of the chain.
  EXPECT_EQ(Depth(outer), kMaxInstantiateDepth + 1);
  ASSERT_EQ(logs.Count(LogLevel::Error), 1u);
  EXPECT_EQ(logs.Lines()[0].message,
            "\"Loop\" is not instantiated: copies nested 16 deep, each made while the one before "
            "it was created (\"Loop\" -> \"Loop\" -> \"Loop\" -> \"Loop\" -> \"Loop\" -> \"Loop\" "
            "-> ...): content that creates itself");

  // The guard is about nesting, not counting: the next copy is made in full again.
  logs.Sink().Clear();
  SelfMaker::awakes = 0;
  Instantiate(world, *loop.value());
  EXPECT_EQ(SelfMaker::awakes, static_cast<int>(kMaxInstantiateDepth));
  EXPECT_EQ(logs.Count(LogLevel::Error), 1u);
}

TEST_F(InstantiateDepthTest, ANodeThatCopiesItselfStopsAtTheLimit) {
  Node& original = world.CreateNode("Echo");
  SelfCopier::awakes = 0;
  original.AddComponent<SelfCopier>();
  // The original's Awake copies it; each copy copies itself in turn.
  EXPECT_EQ(SelfCopier::awakes, static_cast<int>(kMaxInstantiateDepth) + 1);
  EXPECT_EQ(logs.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(logs.ContainsSubstring(LogLevel::Error, "\"Echo\" is not instantiated"));
}

TEST_F(InstantiateDepthTest, NestingBelowTheLimitIsLeftAlone) {
  auto link =
      Template::Parse(R"({"name": "Link", "components": [{"type": "Chain"}]})", "link.json");
  ASSERT_TRUE(link.ok()) << link.error();
  Chain::next = link.value().get();
  Chain::left = static_cast<int>(kMaxInstantiateDepth) - 1;
  Node& outer = Instantiate(world, *link.value());
  EXPECT_EQ(Depth(outer), kMaxInstantiateDepth);
  EXPECT_EQ(logs.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace engine::test
