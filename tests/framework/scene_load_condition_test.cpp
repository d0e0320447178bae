// The example first-scene rule.

#include "framework/scene_load_condition.h"

#include <gtest/gtest.h>

#include <climits>

namespace Roughcut {
namespace {

// Checks how FirstSceneLoadExampleCondition builds a scene name from its prefix, level, count and
// offset. The text comes first, as SceneNameText; GetSceneName then accepts it or returns an
// error. With level 12, count 10 and offset 1 the remainder is 2, so the text is Level_3; with a
// count of 0 the level is used undivided.
TEST(FirstSceneLoadExampleConditionTest, BuildsThePrefixAndTheLevelWithinTheCount) {
  struct Case {
    int32_t level, total, offset;
    const char* expected;
  };
  const Case cases[] = {
      {12, 10, 0, "Level_2"},
      {12, 10, 1, "Level_3"},
      {5, 0, 0, "Level_5"},
      {-3, 10, 0, "Level_-3"},
      {INT32_MIN, -1, 0, "Level_0"},           // the remainder that would trap
      {INT32_MAX, 0, 1, "Level_-2147483648"},  // 32-bit arithmetic wraps
  };
  for (const Case& c : cases) {
    FirstSceneLoadExampleCondition condition;
    condition.currentLevelInLevelManager = c.level;
    condition.totalLevelsCount = c.total;
    condition.offset = c.offset;
    EXPECT_EQ(condition.SceneNameText(), c.expected)
        << c.level << " of " << c.total << " + " << c.offset;
  }
}

// Level 2 with the default count and offset gives Level_2, which names no scene. The error quotes
// the rejected text.
TEST(FirstSceneLoadExampleConditionTest, ANameThatIsNoSceneIsAnError) {
  FirstSceneLoadExampleCondition condition;
  condition.currentLevelInLevelManager = 2;
  auto scene = condition.GetSceneName();
  ASSERT_FALSE(scene.ok());
  EXPECT_NE(scene.error().find("\"Level_2\""), std::string::npos);
}

TEST(FirstSceneLoadExampleConditionTest, DefaultsAreTheExampleRule) {
  FirstSceneLoadExampleCondition condition;
  EXPECT_EQ(condition.currentLevelInLevelManager, 0);
  EXPECT_EQ(condition.sceneNameStartsWith, "Level_");
  EXPECT_EQ(condition.offset, 0);
  EXPECT_EQ(condition.totalLevelsCount, 10);
}

}  // namespace
}  // namespace Roughcut
