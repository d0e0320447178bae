// Boot: the services it creates and their order, the loadable-service routine and the first scene.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "framework/audio/audio_group_manager.h"
#include "framework/audio/audio_settings_manager.h"
#include "framework/audio/audio_stream_manager.h"
#include "framework/boot_profile.h"
#include "framework/data/data_manager.h"
#include "framework/data/json_client.h"
#include "framework/data/json_manager.h"
#include "framework/frame_hooks.h"
#include "framework/haptics/taptic_manager.h"
#include "framework/initializer.h"
#include "framework/input_controller.h"
#include "framework/network_manager.h"
#include "framework/scene_load_condition.h"
#include "framework/scene_manager.h"
#include "framework/service_initializer.h"
#include "framework/time_manager.h"
#include "framework_test_support.h"

namespace Plinth {

// A loadable service that the test finishes by hand; it writes what boot asks of it to a journal.
class FakeService final : public ServiceInitializer {
 public:
  // Names the service in the journal and is its key in Live(), so two services in one test need
  // different labels.
  std::string label;
  bool loadedAtStart = false;
  // These two flags are what the service answers when boot asks whether to remove the component or
  // its whole node.
  bool destroyScript = false;
  bool destroyObject = false;

  // Shared by all fakes and kept for the whole test run, so it has to be cleared wherever a test
  // wants to count from zero.
  static std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
  }
  // The latest started service under each label. The references do not keep a service alive: one
  // that boot destroyed shows up as expired, which the destroy tests rely on.
  static std::map<std::string, engine::Ref<FakeService>>& Live() {
    static std::map<std::string, engine::Ref<FakeService>> live;
    return live;
  }

  // The names here must match the keys in the JSON that Service() writes, as that is how a test's
  // choices reach the instance boot creates.
  void Reflect(engine::Fields& f) override {
    f("label", label);
    f("loadedAtStart", loadedAtStart);
    f("destroyScript", destroyScript);
    f("destroyObject", destroyObject);
  }
  [[nodiscard]] bool DestroyScriptInstance() const override { return destroyScript; }
  [[nodiscard]] bool DestroyObjectInstance() const override { return destroyObject; }
  void StartLoad(engine::Component& caller) override {
    Journal().push_back("start " + label);
    // Records whether the component handed over is the Initializer itself; the test reads it
    // afterwards through Live().
    callerIsBoot = dynamic_cast<Initializer*>(&caller) != nullptr;
    _loaded = loadedAtStart;
    Live()[label] = this;
  }
  // Asking leaves a trace: each call adds a "poll" entry. A test that called this itself would
  // disturb the polling counts it checks.
  [[nodiscard]] bool IsLoaded() const override {
    Journal().push_back("poll " + label);
    return _loaded;
  }
  // Changes nothing in boot directly. Boot notices at its next poll, so a test has to step a frame
  // after calling this.
  void Finish() { _loaded = true; }

  bool callerIsBoot = false;

 private:
  bool _loaded = false;
};

// Always picks the scene in its field.
class FixedSceneCondition final : public BaseSceneLoadCondition {
 public:
  SceneName scene = SceneName::Game;
  void Reflect(engine::Fields& f) override { f("scene", scene); }
  [[nodiscard]] engine::Result<SceneName> GetSceneName() const override { return scene; }
};

}  // namespace Plinth

// Registration lets the JSON templates below name these types, without their namespace.
ENGINE_REGISTER_COMPONENT(Plinth::FakeService)
ENGINE_REGISTER_COMPONENT(Plinth::FixedSceneCondition)

namespace Plinth {
namespace {

using engine::LogLevel;
using Names = std::vector<std::string>;

// Builds a template whose one component is a FakeService. Doubled braces are literal ones for fmt,
// and bools print as true and false, which is valid JSON. The label goes in unescaped, so it must
// not contain quotes or backslashes.
engine::TemplateRef Service(const std::string& label, bool loadedAtStart = false,
                            bool destroyScript = false, bool destroyObject = false) {
  return test::MakeTemplate(
      label, fmt::format(R"({{"name": "{0}", "components": [{{"type": "FakeService", "fields": {{
          "label": "{0}", "loadedAtStart": {1}, "destroyScript": {2}, "destroyObject": {3}}}}}]}})",
                         label, loadedAtStart, destroyScript, destroyObject));
}

class BootTest : public test::FrameworkTest {
 protected:
  // gtest makes a new fixture for each test, so this clears what the previous test left in the
  // static journal and map.
  BootTest() {
    FakeService::Journal().clear();
    FakeService::Live().clear();
  }

  // A scene manager made before boot, so the test hears the first-scene request.
  void ListenToScenes() {
    // Call this before Boot(). With nothing to wait for, boot requests the first scene while its
    // component is being added, and a listener added afterwards would miss "started".
    engine::Node& node = _world->CreateNode("ListeningSceneManager");
    ISceneManager& manager = node.AddComponent<SceneManager>();
    manager.OnSceneLoadStartedEvent().Add([this](SceneName name) {
      _scenes.push_back(fmt::format("started {}", engine::EnumName(name)));
    });
    manager.OnSceneLoadEndedEvent().Add([this](LoadSceneResult result, SceneName name) {
      _scenes.push_back(
          fmt::format("ended {} {}", engine::EnumName(result), engine::EnumName(name)));
    });
  }

  // The component does its work while it is being added, so tests can check services and journal
  // right after this call, without stepping a frame.
  void Boot() { _world->CreateNode("Boot").AddComponent<Initializer>(); }

  Names _scenes;
};

// Names the root nodes that outlive a scene change, in root order. This leaves out the "Boot" node
// and whatever belongs to a scene.
Names ServiceNodes(const engine::World& world) {
  Names names;
  for (engine::Node* root : world.Roots()) {
    if (root->SurvivesSceneLoad()) names.push_back(root->Name());
  }
  return names;
}

TEST_F(BootTest, ServiceNodesFollowTheTableAndTheSettingsSwitches) {
  struct Case {
    bool frameHooks, input, network, taptic;
    Names expected;
  };
  // The stream manager makes its template and its pool while it is created, before the next
  // service.
  const Names always = {"TimeManager",        "JsonManager",        "DataManager",
                        "SceneManager",       "AudioGroupManager",  "AudioSettingsManager",
                        "AudioStreamManager", "AudioStream_Prefab", "Pool_AudioStreams"};
  // Appends the optional services in the order given. The comparison below is of sequences, so
  // that order is part of what is tested.
  auto with = [&](std::initializer_list<const char*> more) {
    Names names = always;
    names.insert(names.end(), more.begin(), more.end());
    return names;
  };
  const Case cases[] = {
      {false, false, false, false, always},
      {true, false, false, false, with({"FrameHooks"})},
      {false, true, false, false, with({"InputController"})},
      {false, false, true, false, with({"NetworkManager"})},
      {false, false, false, true, with({"TapticManager"})},
      {false, true, true, true, with({"InputController", "NetworkManager", "TapticManager"})},
      {true, true, true, true,
       with({"InputController", "FrameHooks", "NetworkManager", "TapticManager"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "frameHooks " << c.frameHooks << " input " << c.input
                                      << " network " << c.network << " taptic " << c.taptic);
    // Every case needs its own world and a reset Initializer, since a second boot component in a
    // run creates nothing and removes itself.
    _world = std::make_unique<engine::World>();
    Initializer::ResetForTests();
    PlinthSettings& settings = UseSettings();
    settings.frameHooksEnabled = c.frameHooks;
    settings.inputManagerEnabled = c.input;
    settings.networkManagerEnabled = c.network;
    settings.tapticEnabled = c.taptic;
    Boot();
    // "Boot" comes first because its node exists before the component on it creates the services.
    // It is still there, as no frame has been stepped.
    EXPECT_EQ(RootNames(), [&] {
      Names all = {"Boot"};
      all.insert(all.end(), c.expected.begin(), c.expected.end());
      return all;
    }());
    EXPECT_EQ(ServiceNodes(*_world), c.expected);
    EXPECT_NE(TimeManager::Instance(), nullptr);
    EXPECT_NE(JsonManager::Instance(), nullptr);
    EXPECT_NE(DataManager::Instance(), nullptr);
    EXPECT_NE(SceneManager::Instance(), nullptr);
    EXPECT_NE(AudioGroupManager::Instance(), nullptr);
    EXPECT_NE(AudioSettingsManager::Instance(), nullptr);
    EXPECT_NE(AudioStreamManager::Instance(), nullptr);
    // Checked in both directions: a service that is switched off must have no instance, not even
    // one from the world of an earlier case. FrameHooks, for example, is on in the second case and
    // must be gone in the third.
    EXPECT_EQ(FrameHooks::Instance() != nullptr, c.frameHooks);
    EXPECT_EQ(InputController::Instance() != nullptr, c.input);
    EXPECT_EQ(NetworkManager::Instance() != nullptr, c.network);
    EXPECT_EQ(TapticManager::Instance() != nullptr, c.taptic);
    EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
  }
}

TEST_F(BootTest, TheTableKeepsTheBootOrderWithEveryTypeRegistered) {
  Names rows;
  // Reads the table without booting, so the optional services are listed too, whatever the
  // settings say. An unregistered type would otherwise show up as a logged error and a missing
  // service during boot.
  for (const BootService& row : BootServices()) {
    rows.emplace_back(row.nodeName);
    EXPECT_NE(engine::ComponentRegistry::Find(row.componentType), nullptr) << row.componentType;
  }
  EXPECT_EQ(rows, (Names{"TimeManager", "JsonManager", "DataManager", "SceneManager",
                         "AudioGroupManager", "AudioSettingsManager", "AudioStreamManager",
                         "InputController", "FrameHooks", "NetworkManager", "TapticManager"}));
}

TEST_F(BootTest, TheAudioServicesFindTheStoredVolumesAndTheGamePause) {
  // The volumes are stored before boot because the services pick them up while they are created.
  // Two different values show that neither setting reads the other's key.
  engine::Prefs().SetFloat("MasterVolume", 0.3f);
  engine::Prefs().SetFloat("MusicVolume", 0.6f);
  UseSettings();
  Boot();
  EXPECT_FLOAT_EQ(AudioSettingsManager::Instance()->Settings().Volume(), 0.3f);
  EXPECT_FLOAT_EQ(AudioGroupManager::Instance()->MusicGroup()->Settings().Volume(), 0.6f);
  TimeManager::Instance()->SetIsPaused(true);
  // Pausing the game reaches the default group but not the music, which plays on.
  EXPECT_TRUE(AudioGroupManager::Instance()->DefaultGroup()->Settings().Pause());
  EXPECT_FALSE(AudioGroupManager::Instance()->MusicGroup()->Settings().Pause());
}

TEST_F(BootTest, AnUnregisteredServiceTypeIsReportedAndTheRestAreCreated) {
  // A row is a node name and then a component type. The middle one has a type that nobody
  // registered; it must leave no "Ghost" node behind, and the error names the type, not the node.
  const BootService rows[] = {
      {"TimeManager", "TimeManager"}, {"Ghost", "GhostManager"}, {"SceneManager", "SceneManager"}};
  CreateBootServices(*_world, UseSettings(), rows);
  // The rows are passed in directly without an Initializer, so there is no "Boot" root in the
  // list.
  EXPECT_EQ(RootNames(), (Names{"TimeManager", "SceneManager"}));
  EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Error, "\"GhostManager\""));
}

TEST_F(BootTest, EachServiceIsSetUpBeforeTheNextSoDataTakesTheJsonClient) {
  UseSettings().jsonClient =
      test::MakeTemplate("client", R"({"components": [{"type": "FullJsonClient"}]})");
  Boot();
  auto* data = dynamic_cast<DataManager*>(DataManager::Instance());
  ASSERT_NE(data, nullptr);
  ASSERT_NE(JsonManager::Instance()->JsonClient(), nullptr);
  // Compares addresses: the converter must be the very client JsonManager made. That works because
  // JsonManager comes before DataManager in the table and is set up before DataManager starts.
  EXPECT_EQ(data->DefaultJsonConverter(), JsonManager::Instance()->JsonClient().get());
  EXPECT_EQ(data->DefaultPrefsManager().JsonConverter(), data->DefaultJsonConverter());
  EXPECT_EQ(data->EncryptedPrefsManager().JsonConverter(), data->DefaultJsonConverter());
}

TEST_F(BootTest, AsksForSixtyFramesPerSecond) {
  UseSettings();
  Boot();
  EXPECT_EQ(_world->GetTime().TargetFrameRate(), 60);
}

TEST_F(BootTest, ASecondBootComponentCreatesNothingAndRemovesItsOwnNode) {
  // The service is left unfinished so that the first boot is still polling when the second one
  // appears.
  UseSettings().serviceInitializers = {Service("a")};
  Boot();
  const Names before = RootNames();
  // Drops the first boot's "start a" and first poll. What is logged from here on shows whether the
  // second boot started anything.
  FakeService::Journal().clear();

  engine::Node& second = _world->CreateNode("SecondBoot");
  engine::Ref<engine::Node> secondRef(second);
  second.AddComponent<Initializer>();
  // The node is switched off at once but removed during the next step, hence the reference, which
  // can be checked after the node is gone.
  EXPECT_FALSE(second.ActiveSelf());
  Step();
  EXPECT_TRUE(secondRef.Expired());
  EXPECT_EQ(RootNames(), before);
  EXPECT_EQ(FakeService::Journal(), (Names{"poll a"}));  // only the first boot's polling
}

TEST_F(BootTest, WithNoLoadableServicesTheFirstSceneIsRequestedWithinCreation) {
  UseSettings().firstSceneToLoad = SceneName::Game;
  ListenToScenes();
  Boot();
  // No frame has been stepped yet, so the request was made inside Boot(). The scene itself arrives
  // after kAsyncFrames steps.
  EXPECT_EQ(_scenes, (Names{"started Game"}));
  Step(engine::SceneLoader::kAsyncFrames);
  EXPECT_EQ(_scenes, (Names{"started Game", "ended Success Game"}));
  EXPECT_EQ(engine::SceneLoader::Of(*_world).ActiveSceneName(), "Game");
}

// --profile-boot: one line naming every phase in order, logged once the first scene is in.
TEST_F(BootTest, AProfiledBootLogsItsPhasesInOneLineOnceTheFirstSceneHasLoaded) {
  // The profile is static and outlives the test, so it is reset before use and again below, before
  // an assertion can end the test early.
  BootProfile::ResetForTests();
  BootProfile::Enable();
  PlinthSettings& settings = UseSettings();
  settings.firstSceneToLoad = SceneName::Game;
  settings.serviceInitializers = {Service("a")};
  Boot();
  // Two frames with the service unfinished and one more after Finish() make the "(3 frames)"
  // expected in the line.
  Step(2);
  FakeService::Live()["a"]->Finish();
  Step();
  EXPECT_EQ(BootProfile::Line(), "") << "the first scene is still loading";
  Step(engine::SceneLoader::kAsyncFrames);
  // Copied, because the reset on the next line would otherwise take away the text still to be
  // checked.
  const std::string line = BootProfile::Line();
  BootProfile::ResetForTests();
  ASSERT_EQ(engine::SceneLoader::Of(*_world).ActiveSceneName(), "Game");
  EXPECT_TRUE(_log.Contains(LogLevel::Info, line));
  EXPECT_EQ(line.find('\n'), std::string::npos);
  size_t at = 0;
  for (const char* phase :
       {"Boot profile: Game after ", " ms: start-up ", " ms (cpu), command line ", ", InitScene ",
        ", services ", ", service loads ", " (3 frames), Game "}) {
    // Each search starts where the last phrase was found, so a phrase that is present but too
    // early in the line is not found and fails the test.
    const size_t found = line.find(phase, at);
    ASSERT_NE(found, std::string::npos) << phase << " in order in: " << line;
    at = found;
  }
}

TEST_F(BootTest, AnUnprofiledBootLogsNoProfile) {
  BootProfile::ResetForTests();
  UseSettings().firstSceneToLoad = SceneName::Game;
  Boot();
  Step(engine::SceneLoader::kAsyncFrames);
  EXPECT_EQ(BootProfile::Line(), "");
  EXPECT_FALSE(_log.ContainsSubstring(LogLevel::Info, "Boot profile"));
}

TEST_F(BootTest, AServiceLoadedAtOnceIsHandledWithoutWaiting) {
  UseSettings().serviceInitializers = {Service("a", true)};
  ListenToScenes();
  Boot();
  // One poll is enough: boot asks right after starting the service, sees that it is loaded and
  // requests the scene without stepping a frame.
  EXPECT_EQ(FakeService::Journal(), (Names{"start a", "poll a"}));
  EXPECT_TRUE(FakeService::Live()["a"]->callerIsBoot);
  EXPECT_EQ(_scenes, (Names{"started InitScene"}));
}

TEST_F(BootTest, ServicesAreStartedInListOrderAndPolledAfterEachFrameUntilLoaded) {
  UseSettings().serviceInitializers = {Service("a"), Service("b", true)};
  ListenToScenes();
  Boot();
  // Both services are started before either is polled. The first round asks both; b is already
  // loaded and drops out, so later rounds ask a alone.
  EXPECT_EQ(FakeService::Journal(), (Names{"start a", "start b", "poll a", "poll b"}));
  FakeService::Journal().clear();

  Step(2);
  EXPECT_EQ(FakeService::Journal(), (Names{"poll a", "poll a"}));
  EXPECT_TRUE(_scenes.empty());

  FakeService::Live()["a"]->Finish();
  Step();
  // The third poll is the one that sees a finished, and the scene request follows in that same
  // frame.
  EXPECT_EQ(FakeService::Journal(), (Names{"poll a", "poll a", "poll a"}));
  EXPECT_EQ(_scenes, (Names{"started InitScene"}));
  Step(3);
  EXPECT_EQ(FakeService::Journal().size(), 3u);  // nothing is polled once all are loaded
}

TEST_F(BootTest, DestroyFlagsDecideWhatOfALoadedServiceGoes) {
  struct Case {
    bool script, object;
  };
  for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(::testing::Message() << "script " << c.script << " object " << c.object);
    _world = std::make_unique<engine::World>();
    Initializer::ResetForTests();
    FakeService::Live().clear();
    PlinthSettings& settings = UseSettings();
    settings.firstSceneToLoad = SceneName::Game;
    // The service is loaded from the start, so boot has already decided what to remove when Boot()
    // returns.
    settings.serviceInitializers = {Service("s", true, c.script, c.object)};
    Boot();
    engine::Ref<FakeService> component = FakeService::Live()["s"];
    // The component is still alive here even when a flag is set: the removal happens in the step
    // below, which gives the test time to take a reference to the node.
    ASSERT_TRUE(component);
    engine::Ref<engine::Node> node(component->GetNode());
    Step();
    // Removing the node takes its component along, so either flag ends the component. The node
    // goes just when the object flag is set; the script flag alone leaves it standing.
    EXPECT_EQ(component.Expired(), c.script || c.object);
    EXPECT_EQ(node.Expired(), c.object);
    // The scene change takes whatever is left of it.
    Step(engine::SceneLoader::kAsyncFrames);
    EXPECT_TRUE(node.Expired());
  }
}

TEST_F(BootTest, EmptyEntriesAreSkippedSilently) {
  UseSettings().serviceInitializers = {engine::TemplateRef(), Service("a", true),
                                       engine::TemplateRef()};
  Boot();
  EXPECT_EQ(FakeService::Journal(), (Names{"start a", "poll a"}));
  // Stricter than checking for errors: an empty entry must not log a line at any level.
  EXPECT_TRUE(_log.Lines().empty());
}

TEST_F(BootTest, AnEntryWithoutALoadableServiceIsReportedAndSkipped) {
  UseSettings().serviceInitializers = {test::MakeTemplate("plain", R"({"name": "Plain"})"),
                                       Service("a", true)};
  ListenToScenes();
  Boot();
  // The error names the template, "plain", and not the node "Plain" inside it.
  EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Error, "\"plain\""));
  EXPECT_EQ(FakeService::Journal(), (Names{"start a", "poll a"}));
  EXPECT_EQ(_scenes, (Names{"started InitScene"}));
}

TEST_F(BootTest, AServiceDestroyedBeforeItLoadsNoLongerHoldsBoot) {
  UseSettings().serviceInitializers = {Service("a"), Service("b")};
  ListenToScenes();
  Boot();
  // Service a is never finished. Boot has to stop waiting for it because it is gone, or the scene
  // would never be requested.
  _world->Destroy(FakeService::Live()["a"]->GetNode());
  FakeService::Live()["b"]->Finish();
  // One frame covers both: a is dropped with a warning, b is seen as loaded, and the first scene
  // is requested.
  Step();
  EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Warning, "destroyed before it finished loading"));
  EXPECT_EQ(_scenes, (Names{"started InitScene"}));
}

TEST_F(BootTest, TheFirstSceneComesFromTheConditionWhenEnabled) {
  PlinthSettings& settings = UseSettings();
  // The fixed scene differs from the condition's, so "started Game" can come from the condition
  // alone.
  settings.firstSceneToLoad = SceneName::InitScene;
  settings.firstSceneConditionEnabled = true;
  settings.firstSceneLoadCondition = test::MakeTemplate(
      "condition",
      R"({"components": [{"type": "FixedSceneCondition", "fields": {"scene": "Game"}}]})");
  ListenToScenes();
  Boot();
  EXPECT_EQ(_scenes, (Names{"started Game"}));
}

TEST_F(BootTest, AConditionThatYieldsNoSceneIsReportedAndTheFixedSceneLoads) {
  struct Case {
    const char* what;
    engine::TemplateRef condition;
    const char* logged;
  };
  // Two ways to end up without a scene: a condition whose answer cannot be used, and an empty
  // reference. Each must log its own error, and both must fall back to the fixed scene, Game.
  const Case cases[] = {
      {"a rule giving Level_2",
       test::MakeTemplate("example", R"({"components": [{"type": "FirstSceneLoadExampleCondition",
                                          "fields": {"currentLevelInLevelManager": 12}}]})"),
       "\"Level_2\""},
      {"no condition at all", engine::TemplateRef(), "is no condition"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _world = std::make_unique<engine::World>();
    _scenes.clear();
    // The log belongs to the fixture and would carry over, so it is emptied for each case; an
    // error from an earlier one cannot satisfy the check.
    _log.Sink().Clear();
    Initializer::ResetForTests();
    PlinthSettings& settings = UseSettings();
    settings.firstSceneToLoad = SceneName::Game;
    settings.firstSceneConditionEnabled = true;
    settings.firstSceneLoadCondition = c.condition;
    ListenToScenes();
    Boot();
    EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Error, c.logged));
    EXPECT_EQ(_scenes, (Names{"started Game"}));
  }
}

TEST_F(BootTest, WithoutASettingsAssetFreshSettingsRequestInitSceneWhoseBootRemovesItself) {
  // The boot fixtures have no Resources/PlinthSettings.json.
  test::ProbeLoopbackOnly(*PlinthSettings::Instance());
  // Boot() is not called here. Opening InitScene brings in the boot component that the scene
  // holds, and that one creates the services.
  ASSERT_TRUE(engine::SceneLoader::Of(*_world).OpenNow("InitScene").ok());
  const Names services = {"TimeManager",        "JsonManager",        "DataManager",
                          "SceneManager",       "AudioGroupManager",  "AudioSettingsManager",
                          "AudioStreamManager", "AudioStream_Prefab", "Pool_AudioStreams",
                          "InputController",    "NetworkManager"};
  // Compares just the nodes that outlive scenes, so InitScene's own nodes do not matter. With
  // fresh settings, input and network are on while frame hooks and taptics are off.
  EXPECT_EQ(ServiceNodes(*_world), services);
  EXPECT_EQ(JsonManager::Instance()->JsonClient(), nullptr);

  // InitScene opens again; its boot component removes itself in the same frame.
  Step(engine::SceneLoader::kAsyncFrames);
  EXPECT_EQ(engine::SceneLoader::Of(*_world).ActiveSceneName(), "InitScene");
  // This time all roots are compared: after the reload the services are all that is left, with no
  // duplicates and no boot node.
  EXPECT_EQ(RootNames(), services);
  EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace Plinth
