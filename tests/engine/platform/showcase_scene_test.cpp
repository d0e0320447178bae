// The Showcase scene headless: it loads cleanly, holds what it is there to show, and its
// button logs a click that comes through the world's input.

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/core/core.h"
#include "engine/fx/fx.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

namespace engine::test {
namespace {

// Loads the Showcase scene from the asset directory into a fresh world for each test, without a
// window, and inspects it through its components and node paths. One test steps the world and
// checks the scene's contents and log, one reads the panel as loaded, and one sends a scripted tap
// through the input system to the button.
class ShowcaseSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAssetDirectory(WASHER_ASSET_DIR);
    // Keeps materials cached by an earlier test out of this load.
    Materials::ClearCache();
    RenderSystem::Of(world).SetViewportSize(540, 960);
    auto opened = SceneLoader::Of(world).OpenNow("Showcase");
    ASSERT_TRUE(opened.ok()) << opened.error();
  }
  // Gathers the components of one type from below each root, since a world has several roots and
  // no single top node.
  template <class T>
  std::vector<T*> All() {
    std::vector<T*> found;
    for (Node* root : world.Roots()) {
      for (T* component : root->GetComponentsInChildren<T>()) found.push_back(component);
    }
    return found;
  }
  // Declared before the world, so it is built first and outlives it.
  LogCapture logs;
  World world;
};

TEST_F(ShowcaseSceneTest, ShowsEveryPrimitiveAnEmissiveFlashParticlesAndCloth) {
  // Ten frames give the particle system time to emit before its count is read.
  for (int i = 0; i < 10; ++i) world.Step(1.0f / 60.0f);
  EXPECT_EQ(logs.Count(LogLevel::Error), 0u);
  // A set drops repeats, so the size counts distinct shapes, however many renderers share one.
  std::set<MeshShape> shapes;
  bool flash = false;
  for (MeshRenderer* renderer : All<MeshRenderer>()) {
    shapes.insert(renderer->Shape());
    flash = flash || renderer->sharedMaterial()->IsKeywordEnabled(Material::kEmissionKeyword);
  }
  EXPECT_EQ(shapes.size(), 8u) << "box, sphere, cylinder, cone, capsule, torus, plane, rounded box";
  EXPECT_TRUE(flash);
  ASSERT_EQ(All<ParticleSystem>().size(), 1u);
  EXPECT_GT(All<ParticleSystem>()[0]->ParticleCount(), 0);
  ASSERT_EQ(All<Cloth>().size(), 1u);
  EXPECT_FALSE(All<Cloth>()[0]->capsuleColliders.empty());
  EXPECT_GE(All<Animator>().size(), 1u);
}

TEST_F(ShowcaseSceneTest, PanelHasTwoColouredTextAFilledBarAFadedGroupAndAButton) {
  auto* title = world.Find("Canvas/Panel/Title")->GetComponent<Text>();
  EXPECT_EQ(title->Parsed().palette.size(), 1u);
  EXPECT_EQ(title->Parsed().PlainText(), "Washer showcase");
  EXPECT_LT(world.Find("Canvas/Panel/Bar/Fill")->GetComponent<Image>()->FillAmount(), 1.0f);
  EXPECT_LT(CanvasGroup::EffectiveAlpha(*world.Find("Canvas/Panel/Faded/Label")), 1.0f);
  EXPECT_NE(world.Find("Canvas/Panel/Button")->GetComponent<Button>(), nullptr);
}

TEST_F(ShowcaseSceneTest, TappingTheButtonLogsTheClick) {
  Vec2 at = world.Find("Canvas/Panel/Button")->GetComponent<RectTransform>()->ScreenPosition();
  // Screen y grows upwards, so subtracting moves the point down into the button.
  at.y -= 10.0f;  // the pivot is on the top edge
  InputSystem& input = InputSystem::Of(world);
  // Press and release fall on successive steps: the first shows the UI's claim, the second brings
  // the click.
  input.SetFeed(std::make_unique<ScriptedInputFeed>()).Press(1, at).Release(2);
  world.Step(1.0f / 60.0f);
  EXPECT_TRUE(input.PointerTakenByUi());
  world.Step(1.0f / 60.0f);
  EXPECT_TRUE(logs.Contains(LogLevel::Info, "Showcase button clicked (click 1)"));
}

}  // namespace
}  // namespace engine::test
