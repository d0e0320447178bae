// The delivered settings name the game's parts, and the delivered content boots the way the
// program does: InitScene brings up the framework and the analytics start-up, then opens Game,
// whose analytics manager reports the game start.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/world.h"
#include "engine/net/net_settings.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/template.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/social.h"
#include "framework/data/data_manager.h"
#include "framework/data/json_client.h"
#include "framework/data/json_manager.h"
#include "framework/haptics/taptic_manager.h"
#include "framework/initializer.h"
#include "framework/plinth_settings.h"
#include "framework/scene_manager.h"
#include "game/analytics/analytics_manager.h"
#include "game/analytics/analytics_sdk_init.h"
#include "tests/support/temp_folder.h"

namespace game {
namespace {

using engine::LogLevel;
using Names = std::vector<std::string>;

// Clears what outlives a world: the initialiser, the settings instance, the resource and template
// caches, the preferences store and the analytics record. The next use of the settings then loads
// them again. The outbox path is emptied as well, so a test that reads the outbox or changes the
// probe host has to set these again after calling this.
void ResetProcessState() {
  Plinth::Initializer::ResetForTests();
  Plinth::PlinthSettings::SetInstance(nullptr);
  engine::Resources::ClearCache();
  engine::Templates::ClearCache();
  engine::SetPrefsStore(nullptr);
  engine::Analytics::ClearRecord();
  engine::Analytics::SetOutboxPath({});
}

// The fixture points the asset directory at the delivered content and the data directory at a
// temporary folder. A test then opens InitScene, steps the world until Game is active, and looks
// at the nodes, the services and the events that result. One world is held by pointer so that a
// test can replace it and boot again.
class DeliveredBootTest : public ::testing::Test {
 protected:
  DeliveredBootTest() {
    ResetProcessState();
    // The asset directory has to be set before the settings are first asked for below, because
    // they are loaded from it.
    engine::SetAssetDirectory(WASHER_ASSET_DIR);
    engine::SetDataDirectory(_folder.Path());  // nothing of the user's is read or written
    engine::Analytics::SetOutboxPath(_folder / "outbox.jsonl");
    // No test reaches out to the internet.
    Plinth::PlinthSettings::Instance()->reachability.probeHost = "localhost";
  }
  ~DeliveredBootTest() override {
    // The world goes first, while the settings, caches and directories its nodes were built with
    // are still in place. Left to the member destructors, it would go only after the reset.
    _world.reset();
    ResetProcessState();
    engine::SetDataDirectory(_previousData);
  }

  void Step(int frames) {
    for (int i = 0; i < frames; ++i) _world->Step(1.0f / 60.0f);
  }

  // Steps until Game is open, at most a few seconds of frames.
  void StepUntilGame() {
    // 300 frames of a sixtieth of a second are five seconds of game time. Running out is not
    // reported here, so callers check the active scene or what was recorded on the way.
    for (int frame = 0; frame < 300; ++frame) {
      if (engine::SceneLoader::Of(*_world).ActiveSceneName() == "Game") return;
      Step(1);
    }
  }

  [[nodiscard]] Names ServiceNodes() const {
    Names names;
    // Only root nodes that survive a scene load are listed, in the world's order. A service that
    // goes with InitScene, such as AnalyticsSdkInit, is therefore absent.
    for (engine::Node* root : _world->Roots()) {
      if (root->SurvivesSceneLoad()) names.push_back(root->Name());
    }
    return names;
  }

  const std::filesystem::path _previousData = engine::DataDirectory();
  engine::test::TempFolder _folder;
  engine::LogCapture _log;
  std::unique_ptr<engine::World> _world = std::make_unique<engine::World>();
};

TEST_F(DeliveredBootTest, TheDeliveredSettingsEnableTheServicesAndNameTheirParts) {
  // The fixture changed the probe host on the loaded settings object. Dropping that object makes
  // the next call load the delivered values, which the check against the default host needs.
  ResetProcessState();  // read afresh, without the fixture's loopback probe
  std::shared_ptr<Plinth::PlinthSettings> settings = Plinth::PlinthSettings::Instance();
  ASSERT_NE(settings, nullptr);
  using namespace Plinth;
  EXPECT_EQ(settings->firstSceneToLoad, SceneName::Game);
  EXPECT_FALSE(settings->firstSceneConditionEnabled);
  EXPECT_TRUE(settings->inputManagerEnabled);
  EXPECT_TRUE(settings->networkManagerEnabled);
  EXPECT_FALSE(settings->frameHooksEnabled);
  EXPECT_TRUE(settings->tapticEnabled);
  ASSERT_TRUE(settings->tapticClient);
  // A template is recognised by the component its prototype carries, so this fails if the settings
  // name a different client as well as if they name none.
  EXPECT_NE(settings->tapticClient.Get()->Prototype().GetComponent<VibrationLibraryTapticClient>(),
            nullptr);
  EXPECT_EQ(settings->reachability.probeHost, engine::kDefaultProbeHost);
  ASSERT_EQ(settings->serviceInitializers.size(), 1u);
  ASSERT_TRUE(settings->serviceInitializers[0]);
  EXPECT_NE(settings->serviceInitializers[0].Get()->Prototype().GetComponent<AnalyticsSdkInit>(),
            nullptr);
  ASSERT_TRUE(settings->jsonClient);
  EXPECT_NE(settings->jsonClient.Get()->Prototype().GetComponent<FullJsonClient>(), nullptr);
  EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
}

TEST_F(DeliveredBootTest, TheDeliveredContentBootsIntoGame) {
  ASSERT_TRUE(engine::SceneLoader::Of(*_world).OpenNow("InitScene").ok());
  // The vectors are compared in order, so this fixes the sequence of the services as well as their
  // names. All of them exist as soon as OpenNow returns, before any frame.
  EXPECT_EQ(ServiceNodes(),
            (Names{"AttributionTracker", "TimeManager", "JsonManager", "DataManager",
                   "SceneManager", "AudioGroupManager", "AudioSettingsManager",
                   "AudioStreamManager", "AudioStream_Prefab", "Pool_AudioStreams",
                   "InputController", "NetworkManager", "TapticManager"}));
  using namespace Plinth;
  EXPECT_NE(dynamic_cast<FullJsonClient*>(JsonManager::Instance()->JsonClient().get()), nullptr);
  EXPECT_NE(dynamic_cast<VibrationLibraryTapticClient*>(TapticManager::Instance()->Client()),
            nullptr);
  auto* data = dynamic_cast<DataManager*>(DataManager::Instance());
  ASSERT_NE(data, nullptr);
  // Comparing addresses shows that the level number is kept by the default preferences manager
  // itself and not by another one.
  EXPECT_EQ(data->GetManager(PrefsKey::LevelNumber), &data->DefaultPrefsManager());
  EXPECT_NE(_world->Find("AnalyticsSdkInit"), nullptr) << "the loadable service of the settings";
  EXPECT_TRUE(engine::Analytics::IsInitialised());

  StepUntilGame();
  EXPECT_EQ(engine::SceneLoader::Of(*_world).ActiveSceneName(), "Game");
  EXPECT_EQ(SceneManager::Instance()->CurrentScene().value(), SceneName::Game);
  EXPECT_EQ(_world->Find("Initializer"), nullptr);
  EXPECT_EQ(_world->Find("AnalyticsSdkInit"), nullptr) << "it goes with InitScene";
  EXPECT_NE(_world->Find("Pool_AudioStreams"), nullptr)
      << "the stream pool survives the scene change";
  EXPECT_NE(_world->Find("AttributionTracker"), nullptr);
  EXPECT_NE(AnalyticsManager::Instance(), nullptr);
  // The single event comes from the manager in Game. A second entry would mean the scene or its
  // manager was brought up twice.
  ASSERT_EQ(engine::Analytics::Events().size(), 1u);
  EXPECT_EQ(engine::Analytics::Events()[0].id, "game_start");
  EXPECT_EQ(engine::Social::Of(*_world).Activations(), 1);
  EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
}

TEST_F(DeliveredBootTest, BootWaitsForTheSocialLibraryBeforeItAsksForGame) {
  // With 0 failures the first request succeeds; with 2 the boot has to wait through two retries,
  // giving three requests and two error lines.
  for (int failures : {0, 2}) {
    SCOPED_TRACE(::testing::Message() << failures << " failures");
    ResetProcessState();
    // The reset above cleared the outbox path and dropped the settings object, so the path and,
    // below, the local probe host are set again.
    engine::Analytics::SetOutboxPath(_folder / "outbox.jsonl");
    _world = std::make_unique<engine::World>();
    Plinth::PlinthSettings::Instance()->reachability.probeHost = "localhost";
    engine::Social& social = engine::Social::Of(*_world);
    // The failures are set up before InitScene opens, so that the very first request of the boot
    // already meets them.
    social.FailInitialisations(failures);
    std::vector<bool> loadedWhenGameWasAsked;
    ASSERT_TRUE(engine::SceneLoader::Of(*_world).OpenNow("InitScene").ok());
    // The scene manager exists only once InitScene is open, so the handler cannot be added
    // earlier. That is still in time, because Game is asked for in a later frame.
    Plinth::SceneManager::Instance()->OnSceneLoadStartedEvent().Add(
        [&](Plinth::SceneName) { loadedWhenGameWasAsked.push_back(social.IsInitialised()); });
    StepUntilGame();
    // One entry means one scene load was started, and its value true means the social library was
    // ready at that moment.
    EXPECT_EQ(loadedWhenGameWasAsked, std::vector<bool>{true});
    EXPECT_EQ(social.InitialiseRequests(), failures + 1);
    EXPECT_EQ(_log.Count(LogLevel::Error), static_cast<size_t>(failures));
    // The log is shared by both passes, so it is emptied to let the next count of errors start
    // from zero.
    _log.Sink().Clear();
  }
}

}  // namespace
}  // namespace game
