// The scene manager: event sequences of asynchronous, synchronous, interrupted and failed changes.

#include "framework/scene_manager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/paths.h"
#include "engine/scene/scene_loader.h"
#include "framework_test_support.h"

namespace Plinth {
namespace {

using engine::LogLevel;
using Names = std::vector<std::string>;

// Drives a SceneManager through scene changes and compares the exact order of the events it fires.
// Listen turns the started, progress and ended events into lines of text in _events; a test then
// calls ChangeScene, advances the world with Step and checks that list. An asynchronous load is
// spread over SceneLoader::kAsyncFrames steps, while a synchronous one reports its end inside the
// call. Several tests clear _events halfway, so that the later check covers just what the second
// change caused.
class SceneManagerTest : public test::FrameworkTest {
 protected:
  // Tests that need other scene files set the asset directory again in their own body, before they
  // change scene.
  SceneManagerTest() {
    // Scenes without a boot component, so that loading InitScene boots nothing.
    engine::SetAssetDirectory(test::FixtureDir("scenes_only"));
    _node = &_world->CreateNode("SceneManager");
    _manager = &_node->AddComponent<SceneManager>();
  }

  // Not part of the constructor, so that a test can also run without subscribers. It has to be
  // called before ChangeScene, because the started event and the first progress event fire within
  // that call.
  void Listen() {
    _manager->OnSceneLoadStartedEvent().Add([this](SceneName name) {
      _events.push_back(fmt::format("started {}", engine::EnumName(name)));
    });
    _manager->OnSceneLoadPercentChangedEvent().Add(
        [this](float percent) { _events.push_back(fmt::format("progress {:.2f}", percent)); });
    _manager->OnSceneLoadEndedEvent().Add([this](LoadSceneResult result, SceneName name) {
      _events.push_back(
          fmt::format("ended {} {}", engine::EnumName(result), engine::EnumName(name)));
    });
  }

  // Asks the engine's loader and not the manager, so the loaded scene is checked independently of
  // what the manager reports.
  [[nodiscard]] std::string ActiveScene() const {
    return engine::SceneLoader::Of(*_world).ActiveSceneName();
  }

  // Both pointers refer to objects held by the world; the fixture does not own them.
  engine::Node* _node = nullptr;
  SceneManager* _manager = nullptr;
  Names _events;
};

// Leaves out Listen on purpose: a load has to run to its end with nobody attached to the events.
TEST_F(SceneManagerTest, AnAsynchronousChangeWithoutSubscribersLoadsTheScene) {
  _manager->ChangeScene(SceneName::Game);
  EXPECT_TRUE(_manager->IsLoading());
  Step(engine::SceneLoader::kAsyncFrames);
  EXPECT_EQ(ActiveScene(), "Game");
  EXPECT_FALSE(_manager->IsLoading());
  EXPECT_EQ(_manager->CurrentScene().value(), SceneName::Game);
}

// Progress 0.00 belongs to the call itself. The steps then report one third and two thirds, and
// the ended event takes the place of a final 1.00. The two extra steps show that nothing follows
// the end.
TEST_F(SceneManagerTest, AnAsynchronousChangeFiresStartedProgressPerFrameThenSuccess) {
  Listen();
  _manager->ChangeScene(SceneName::Game);
  EXPECT_EQ(_events, (Names{"started Game", "progress 0.00"}));
  Step(engine::SceneLoader::kAsyncFrames + 2);
  EXPECT_EQ(_events, (Names{"started Game", "progress 0.00", "progress 0.33", "progress 0.67",
                            "ended Success Game"}));
}

// Passing false skips the progress events. The list is compared before a step is made, which
// proves that the end is reported inside the call; the later size check shows that the step adds
// nothing.
TEST_F(SceneManagerTest, ASynchronousChangeFiresStartedAndSuccessWithinTheCall) {
  Listen();
  _manager->ChangeScene(SceneName::Game, false);
  EXPECT_EQ(_events, (Names{"started Game", "ended Success Game"}));
  Step();
  EXPECT_EQ(ActiveScene(), "Game");
  EXPECT_EQ(_events.size(), 2u);
}

// The Interrupted event carries the name of the new scene, not of the load that was given up, and
// it comes before the started event of the new one. Since the list was cleared after the first
// step, a line that still mentions Game could come only from the abandoned load.
TEST_F(SceneManagerTest, AChangeDuringALoadInterruptsItAndTheOldLoadReportsNothingMore) {
  Listen();
  _manager->ChangeScene(SceneName::Game);
  Step();
  _events.clear();
  _manager->ChangeScene(SceneName::InitScene);
  EXPECT_EQ(_events, (Names{"ended Interrupted InitScene", "started InitScene", "progress 0.00"}));
  Step(engine::SceneLoader::kAsyncFrames + 2);
  EXPECT_EQ(_events.back(), "ended Success InitScene");
  for (const std::string& event : _events)
    EXPECT_EQ(event.find("Game"), std::string::npos) << event;
  EXPECT_EQ(ActiveScene(), "InitScene");
}

TEST_F(SceneManagerTest, ASynchronousChangeAlsoInterruptsARunningLoad) {
  Listen();
  _manager->ChangeScene(SceneName::InitScene);
  _events.clear();
  _manager->ChangeScene(SceneName::Game, false);
  EXPECT_EQ(_events, (Names{"ended Interrupted Game", "started Game", "ended Success Game"}));
  // Enough steps for the abandoned InitScene load to have finished if it were still running. Game
  // stays active and no fourth event appears.
  Step(engine::SceneLoader::kAsyncFrames + 1);
  EXPECT_EQ(ActiveScene(), "Game");
  EXPECT_EQ(_events.size(), 3u);
}

// After exactly kAsyncFrames steps the first load is over, so the next change starts without an
// Interrupted event.
TEST_F(SceneManagerTest, AChangeAfterAFinishedLoadIsNotAnInterruption) {
  Listen();
  _manager->ChangeScene(SceneName::Game);
  Step(engine::SceneLoader::kAsyncFrames);
  _events.clear();
  _manager->ChangeScene(SceneName::InitScene);
  EXPECT_EQ(_events, (Names{"started InitScene", "progress 0.00"}));
}

// The finished load must no longer count as running when the handlers of its end are called, or
// the nested change would report an interruption. That event would carry the new scene's name,
// which is why the count looks for InitScene.
TEST_F(SceneManagerTest, AHandlerOfTheEndMayChangeSceneAgainWithoutAnInterruption) {
  Listen();
  bool again = true;
  _manager->OnSceneLoadEndedEvent().Add([&](LoadSceneResult, SceneName) {
    // The exchange lets the handler act once; otherwise the end of the InitScene load would start
    // yet another one.
    if (std::exchange(again, false)) _manager->ChangeScene(SceneName::InitScene);
  });
  _manager->ChangeScene(SceneName::Game);
  Step(engine::SceneLoader::kAsyncFrames);
  EXPECT_EQ(_events.back(), "progress 0.00");
  EXPECT_EQ(std::count(_events.begin(), _events.end(), "ended Interrupted InitScene"), 0);
  EXPECT_TRUE(_manager->IsLoading());
}

// The failure is reported inside ChangeScene, so the fallback load starts while the outer call is
// still on the stack. When the outer call returns it must leave the state of the newer load alone:
// IsLoading stays true and the next change interrupts that load.
TEST_F(SceneManagerTest, AFallbackChangeFromTheFailedHandlerIsTheLoadThatCanBeInterrupted) {
  engine::SetAssetDirectory(test::FixtureDir("init_only"));  // Game is missing
  Listen();
  _manager->OnSceneLoadEndedEvent().Add([this](LoadSceneResult result, SceneName name) {
    // Reacts to the failure of Game alone, so the later Interrupted and Success events start no
    // further load.
    if (result == LoadSceneResult::Failed && name == SceneName::Game)
      _manager->ChangeScene(SceneName::InitScene);
  });
  _manager->ChangeScene(SceneName::Game);
  EXPECT_EQ(_events,
            (Names{"started Game", "ended Failed Game", "started InitScene", "progress 0.00"}));
  EXPECT_TRUE(_manager->IsLoading());

  // Changing to the scene that is already being loaded is still an interruption: the load starts
  // over from 0.00.
  _events.clear();
  _manager->ChangeScene(SceneName::InitScene);
  EXPECT_EQ(_events, (Names{"ended Interrupted InitScene", "started InitScene", "progress 0.00"}));
  Step(engine::SceneLoader::kAsyncFrames + 2);
  EXPECT_EQ(_events, (Names{"ended Interrupted InitScene", "started InitScene", "progress 0.00",
                            "progress 0.33", "progress 0.67", "ended Success InitScene"}));
  EXPECT_FALSE(_manager->IsLoading());
}

// Both ways of loading report a missing scene inside the call, as started and then Failed, and
// leave the manager idle.
TEST_F(SceneManagerTest, AMissingSceneFailsWithTheEnginesErrorInTheLog) {
  engine::SetAssetDirectory(test::FixtureDir("no_scenes"));
  Listen();
  for (bool async : {true, false}) {
    SCOPED_TRACE(async ? "async" : "sync");
    _events.clear();
    // Without this the error logged in the asynchronous round would also satisfy the check of the
    // synchronous one.
    _log.Sink().Clear();
    _manager->ChangeScene(SceneName::Game, async);
    EXPECT_EQ(_events, (Names{"started Game", "ended Failed Game"}));
    EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Error, "Game.json"));
    EXPECT_FALSE(_manager->IsLoading());
  }
}

// Here the second load goes straight to the engine's loader, past the manager, which finds out
// during the next step. The event therefore names the manager's own lost scene, Game, while an
// interruption through ChangeScene names the new scene.
TEST_F(SceneManagerTest, ALoadReplacedBehindItsBackEndsAsInterrupted) {
  Listen();
  _manager->ChangeScene(SceneName::Game);
  ASSERT_TRUE(engine::SceneLoader::Of(*_world).LoadSceneAsync("InitScene").ok());
  Step();
  EXPECT_EQ(_events.back(), "ended Interrupted Game");
  EXPECT_FALSE(_manager->IsLoading());
}

TEST_F(SceneManagerTest, TheTextOverloadTakesExactMemberNamesOnly) {
  Listen();
  EXPECT_TRUE(_manager->ChangeScene("Game").ok());
  EXPECT_EQ(_events, (Names{"started Game", "progress 0.00"}));
  _events.clear();
  // Wrong case, an unknown name and empty text are each refused with an error, before an event
  // fires or the running load is touched.
  for (const char* wrong : {"game", "GAME", "Level_1", ""}) {
    engine::Result<void> changed = _manager->ChangeScene(wrong);
    EXPECT_FALSE(changed.ok()) << wrong;
  }
  EXPECT_TRUE(_events.empty());
  EXPECT_TRUE(_manager->IsLoading());  // the running load goes on
}

// CurrentScene returns a Result because there may be no open scene to name. The scene is opened
// through the loader here, so the answer cannot rest on an earlier ChangeScene.
TEST_F(SceneManagerTest, TheCurrentSceneMustBeASceneName) {
  EXPECT_FALSE(_manager->CurrentScene().ok());  // nothing is open yet
  ASSERT_TRUE(engine::SceneLoader::Of(*_world).OpenNow("InitScene").ok());
  EXPECT_EQ(_manager->CurrentScene().value(), SceneName::InitScene);
}

// The weak reference shows that the second node is gone without touching it. The first manager
// stays the instance, and its node is marked to outlive scene loads.
TEST_F(SceneManagerTest, ASecondManagerRemovesItsNodeAndTheFirstStays) {
  engine::Node& second = _world->CreateNode("Second");
  engine::Ref<engine::Node> secondRef(second);
  second.AddComponent<SceneManager>();
  Step();
  EXPECT_TRUE(secondRef.Expired());
  EXPECT_EQ(SceneManager::Instance(), _manager);
  EXPECT_TRUE(_node->SurvivesSceneLoad());
}

// Two changes in a row, so the manager has to outlive both the arrival of a scene and its
// replacement.
TEST_F(SceneManagerTest, TheManagerSurvivesTheScenesItLoads) {
  _manager->ChangeScene(SceneName::Game, false);
  Step();
  _manager->ChangeScene(SceneName::InitScene, false);
  Step();
  EXPECT_EQ(SceneManager::Instance(), _manager);
}

}  // namespace
}  // namespace Plinth
