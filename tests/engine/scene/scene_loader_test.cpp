// Scenes: opening at once, at the next frame or over a few frames; what is
// replaced and what survives; requests that replace each other; bad scenes.

#include "engine/scene/scene_loader.h"

#include <gtest/gtest.h>

#include <functional>

#include "scene_test_support.h"

namespace engine::test {
namespace {

using Strings = std::vector<std::string>;

// Marks the input phase in the tracker log, to show where in a frame a scene opens.
class InputMarker : public WorldSystem {
 public:
  explicit InputMarker(World& world) : WorldSystem(world) {}
  // Only the input phase is logged, so the position of "[Input]" among the tracker lines tells
  // which callbacks ran before it.
  void OnPhase(FramePhase phase) override {
    if (phase == FramePhase::Input) Tracker::log.push_back("[Input]");
  }
};

class SceneLoaderTest : public SceneTest {
 protected:
  // The menu scene open and one frame run, with the log emptied.
  void OpenMenu() {
    // A failed ASSERT leaves only this helper, not the test that called it. The frame that follows
    // lets the menu's components start, so their callbacks are gone from the log before a test
    // makes its request.
    ASSERT_TRUE(loader.OpenNow("Menu").ok());
    world.Step(Time::kFixedDelta);
    Tracker::log.clear();
  }
  Strings RootNames() const {
    Strings names;
    for (Node* root : world.Roots()) names.push_back(root->Name());
    return names;
  }

  // The world must be declared before the loader, which is looked up from it during construction.
  World world;
  SceneLoader& loader = SceneLoader::Of(world);
};

TEST_F(SceneLoaderTest, OpenNowReplacesTheRootsWithTheScenesRootChildren) {
  EXPECT_EQ(loader.ActiveSceneName(), "");
  // A weak hold on a node that belongs to no scene: opening a scene clears such roots as well.
  Ref<Node> loose = &world.CreateNode("Loose");
  Strings opened;
  loader.OnSceneOpened.Add([&](const std::string& name) { opened.push_back(name); });

  ASSERT_TRUE(loader.OpenNow("Menu").ok());
  // No frame runs between the call and these checks, so OpenNow has replaced everything by the
  // time it returns.
  EXPECT_TRUE(loose.Expired());
  EXPECT_EQ(RootNames(), (Strings{"Title", "Button"}));
  EXPECT_EQ(loader.ActiveSceneName(), "Menu");
  EXPECT_EQ(opened, Strings{"Menu"});

  // References between different root children of the file point at the new roots.
  Node* title = world.Find("Title");
  Probe& probe = ComponentAt<Probe>(*world.Find("Button"), "");
  EXPECT_EQ(probe.anchor.Get(), title);
  EXPECT_EQ(probe.marker.Get(), title->GetComponent<Marker>());
  EXPECT_EQ(probe.waypoints, (std::vector<Ref<Node>>{title, world.Find("Button/Icon")}));
  // They were in place when Awake ran, with the whole scene already in the world.
  EXPECT_EQ(probe.atAwake.marker, title->GetComponent<Marker>());
  EXPECT_EQ(probe.atAwake.markerId, 1);
}

TEST_F(SceneLoaderTest, LoadSceneOpensAtTheStartOfTheNextFrame) {
  // Called for its effect: asking for the system creates it in this world, and from then on it
  // receives the frame phases.
  world.GetSystem<InputMarker>();
  OpenMenu();
  Ref<Tracker> title = world.Find("Title")->GetComponent<Tracker>();
  const int titleUpdates = title->updates;

  ASSERT_TRUE(loader.LoadScene("Game").ok());
  // A successful LoadScene has only accepted the request. The menu stays active and no callback
  // runs until the next Step.
  EXPECT_EQ(loader.ActiveSceneName(), "Menu");
  EXPECT_EQ(RootNames(), (Strings{"Title", "Button"}));
  EXPECT_TRUE(Tracker::log.empty());

  world.Step(Time::kFixedDelta);
  // The old scene is disabled and destroyed before the new one wakes, and both happen ahead of the
  // input phase. Start comes later in that same frame.
  EXPECT_EQ(Tracker::log,
            (Strings{"title.OnDisable", "title.OnDestroy", "button.OnDisable", "button.OnDestroy",
                     "level.Awake", "level.OnEnable", "[Input]", "level.Start"}));
  EXPECT_EQ(loader.ActiveSceneName(), "Game");
  EXPECT_EQ(RootNames(), (Strings{"Level", "Hud"}));
  EXPECT_TRUE(title.Expired());
  // The new scene has its whole first frame; the old one got no more updates.
  EXPECT_EQ(ComponentAt<Tracker>(*world.Find("Level"), "").updates, 1);
  EXPECT_EQ(titleUpdates, 1);

  Probe& hud = ComponentAt<Probe>(*world.Find("Hud"), "");
  EXPECT_EQ(hud.anchor.Get(), world.Find("Level/Box"));
  EXPECT_EQ(hud.marker.Get(), world.Find("Level/Box/Lid")->GetComponent<Marker>());
}

TEST_F(SceneLoaderTest, NodesMarkedToSurviveAreKeptWithoutDisableOrDestroy) {
  OpenMenu();
  Node& music = world.CreateNode("Music");
  music.AddComponent<Tracker>().name = "music";
  Node& note = world.CreateNode("Note", &music);
  note.AddComponent<Tracker>().name = "note";
  // Only the root is marked. Note has no mark of its own and survives because it sits under Music.
  music.SetSurvivesSceneLoad(true);
  // A node of the open scene can be kept too; a child marked to survive moves to the roots.
  world.Find("Title")->SetSurvivesSceneLoad(true);
  // Marking a child detaches it at once, before any load. Left under Button, it would be destroyed
  // along with its parent.
  Node* icon = world.Find("Button/Icon");
  icon->SetSurvivesSceneLoad(true);
  EXPECT_EQ(icon->Parent(), nullptr);
  world.Step(Time::kFixedDelta);  // the new trackers start
  Tracker::log.clear();

  ASSERT_TRUE(loader.LoadScene("Game").ok());
  world.Step(Time::kFixedDelta);

  // Survivors keep their order and come before the new roots. Icon follows Music because it joined
  // the roots later, when it was detached.
  EXPECT_EQ(RootNames(), (Strings{"Title", "Music", "Icon", "Level", "Hud"}));
  EXPECT_EQ(world.Find("Music/Note"), &note);
  // Title, music and note leave no line here: being kept means no callbacks, not a disable
  // followed by an enable.
  EXPECT_EQ(Tracker::log, (Strings{"button.OnDisable", "button.OnDestroy", "level.Awake",
                                   "level.OnEnable", "level.Start"}));
  EXPECT_TRUE(ComponentAt<Tracker>(music, "").IsActiveAndEnabled());
  EXPECT_EQ(ComponentAt<Tracker>(note, "").updates, 2);  // one frame before the load, one after
}

TEST_F(SceneLoaderTest, AsyncLoadProgressRisesEachFrameAndIsDoneAfterItsFrames) {
  OpenMenu();
  auto requested = loader.LoadSceneAsync("Game");
  ASSERT_TRUE(requested.ok()) << requested.error();
  std::shared_ptr<SceneLoadOperation> operation = requested.value();
  EXPECT_EQ(operation->SceneName(), "Game");
  EXPECT_FALSE(operation->IsDone());
  EXPECT_FLOAT_EQ(operation->Progress(), 0.0f);

  float previous = 0.0f;
  // The loop covers all frames but the last. With kAsyncFrames at 4 it would run three frames,
  // each with progress strictly between the previous value and 1, and the Step after the loop
  // would finish the load.
  for (int frame = 1; frame < SceneLoader::kAsyncFrames; ++frame) {
    world.Step(Time::kFixedDelta);
    SCOPED_TRACE(frame);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_GT(operation->Progress(), previous);
    EXPECT_LT(operation->Progress(), 1.0f);
    // The old scene stays open and complete while the new one loads; the swap happens in the final
    // frame.
    EXPECT_EQ(loader.ActiveSceneName(), "Menu");
    EXPECT_NE(world.Find("Title"), nullptr);
    previous = operation->Progress();
  }
  world.Step(Time::kFixedDelta);
  EXPECT_TRUE(operation->IsDone());
  EXPECT_FLOAT_EQ(operation->Progress(), 1.0f);
  EXPECT_FALSE(operation->Superseded());
  EXPECT_EQ(loader.ActiveSceneName(), "Game");
  EXPECT_EQ(RootNames(), (Strings{"Level", "Hud"}));

  // It opens once.
  for (int i = 0; i < 5; ++i) world.Step(Time::kFixedDelta);
  // The log was last emptied in OpenMenu, so this count spans the load and the five extra frames.
  // A finished operation left pending would open the scene again and raise it.
  EXPECT_EQ(std::count(Tracker::log.begin(), Tracker::log.end(), "level.Awake"), 1);
}

struct SupersedeCase {
  const char* name;
  // Returns a plain result so that the three kinds of request fit one table.
  std::function<Result<void>(SceneLoader&)> request;  // made while "Game" is loading
};
void PrintTo(const SupersedeCase& c, std::ostream* out) {
  *out << c.name;
}

class SceneSupersedeTest : public SceneLoaderTest,
                           public ::testing::WithParamInterface<SupersedeCase> {};

TEST_P(SceneSupersedeTest, ALaterRequestReplacesAnAsyncLoadThatNeverFinishes) {
  OpenMenu();
  auto first = loader.LoadSceneAsync("Game");
  ASSERT_TRUE(first.ok());
  // One frame puts the first load under way, so the later request interrupts it midway.
  world.Step(Time::kFixedDelta);

  ASSERT_TRUE(GetParam().request(loader).ok());
  // The operation is marked when the later request is made, not at the next frame.
  EXPECT_TRUE(first.value()->Superseded());
  // Two frames more than an async load takes, so the first load would have had time to open if it
  // were still running.
  for (int i = 0; i < SceneLoader::kAsyncFrames + 2; ++i) world.Step(Time::kFixedDelta);

  // A superseded operation never becomes done. Code that waits for IsDone alone would wait forever
  // and has to look at Superseded too.
  EXPECT_FALSE(first.value()->IsDone());
  EXPECT_EQ(loader.ActiveSceneName(), "Empty");
  // The empty scene has no root children, so zero roots also shows that the menu was removed.
  EXPECT_EQ(world.RootCount(), 0u);
  EXPECT_EQ(std::count(Tracker::log.begin(), Tracker::log.end(), "level.Awake"), 0);
}

const SupersedeCase kSupersedeCases[] = {
    {"LoadSceneAsync",
     [](SceneLoader& l) -> Result<void> {
       // The operation is dropped when the lambda returns, and the scene must still open: the load
       // does not depend on the caller keeping the handle.
       auto second = l.LoadSceneAsync("Empty");
       if (!second) return Error{second.error()};
       return {};
     }},
    {"LoadScene", [](SceneLoader& l) { return l.LoadScene("Empty"); }},
    {"OpenNow", [](SceneLoader& l) { return l.OpenNow("Empty"); }},
};

INSTANTIATE_TEST_SUITE_P(Requests, SceneSupersedeTest, ::testing::ValuesIn(kSupersedeCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(SceneLoaderTest, OfTwoLoadsRequestedInOneFrameOnlyTheLaterOpens) {
  OpenMenu();
  ASSERT_TRUE(loader.LoadScene("Game").ok());
  ASSERT_TRUE(loader.LoadScene("Empty").ok());
  world.Step(Time::kFixedDelta);
  // The second frame would reveal an older request that had been queued rather than replaced.
  world.Step(Time::kFixedDelta);
  EXPECT_EQ(loader.ActiveSceneName(), "Empty");
  EXPECT_EQ(std::count(Tracker::log.begin(), Tracker::log.end(), "level.Awake"), 0);
}

// Every way of asking for a scene, as a plain result.
struct SceneRequest {
  const char* name;
  std::function<Result<void>(SceneLoader&, std::string_view)> request;
};

const SceneRequest kRequests[] = {
    {"LoadScene", [](SceneLoader& l, std::string_view scene) { return l.LoadScene(scene); }},
    {"LoadSceneAsync",
     [](SceneLoader& l, std::string_view scene) -> Result<void> {
       auto operation = l.LoadSceneAsync(scene);
       if (!operation) return Error{operation.error()};
       return {};
     }},
    {"OpenNow", [](SceneLoader& l, std::string_view scene) { return l.OpenNow(scene); }},
};

void PrintTo(const SceneRequest& r, std::ostream* out) {
  *out << r.name;
}

struct BadSceneCase {
  const char* scene;
  const char* expected;
};
void PrintTo(const BadSceneCase& c, std::ostream* out) {
  *out << '"' << c.scene << '"';
}

// The first error names a missing file, while "../Game" and the empty string are refused as names.
// The others give the file and the JSON pointer of the fault. BrokenNested chains two of these:
// the pointer in the scene, then the template's name, its file and the pointer inside it.
const BadSceneCase kBadScenes[] = {
    {"Nowhere", "fixtures/scenes/Nowhere.json: no such template file"},
    {"../Game", "\"../Game\" is not a scene name"},
    {"", "\"\" is not a scene name"},
    {"BrokenField",
     "fixtures/scenes/BrokenField.json: /children/1/components/0/fields/damage: expected an "
     "integer, got \"lots\""},
    {"BrokenNested",
     "fixtures/scenes/BrokenNested.json: /children/1/template: template \"broken_part\": "
     "fixtures/templates/broken_part.json: /children/0/components/0/fields/damage: expected an "
     "integer, got true"},
    {"BrokenReference",
     "fixtures/scenes/BrokenReference.json: /children/1/components/0/fields/anchor: reference "
     "\"Missing\" names no node"},
};

// Each request is paired with each bad scene: 3 x 6 = 18 tests.
class BadSceneTest : public SceneLoaderTest,
                     public ::testing::WithParamInterface<std::tuple<SceneRequest, BadSceneCase>> {
};

TEST_P(BadSceneTest, IsAnErrorResultAndNothingOfItEntersTheWorld) {
  const auto& [request, bad] = GetParam();
  OpenMenu();
  // Sampled after OpenMenu, because the menu's own Probe has already raised the counter.
  const int awoken = Probe::awakeCalls;
  const Strings roots = RootNames();

  // The error comes back from the call itself, even for the two requests that would open the scene
  // later.
  Result<void> result = request.request(loader, bad.scene);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), bad.expected);
  // Enough frames for a deferred or async load to open, had the failed request left anything
  // pending.
  for (int i = 0; i < SceneLoader::kAsyncFrames + 1; ++i) world.Step(Time::kFixedDelta);

  EXPECT_EQ(RootNames(), roots);
  EXPECT_EQ(Probe::awakeCalls, awoken);
  EXPECT_EQ(loader.ActiveSceneName(), "Menu");
  // The streamed part is evaluated only on failure, when the log has a first line, so front() is
  // not called on an empty log.
  EXPECT_TRUE(Tracker::log.empty()) << Tracker::log.front();
}

INSTANTIATE_TEST_SUITE_P(Requests, BadSceneTest,
                         ::testing::Combine(::testing::ValuesIn(kRequests),
                                            ::testing::ValuesIn(kBadScenes)),
                         [](const auto& instance) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names. "../Game" becomes "___Game", and the empty scene name is
                           // spelled out as "empty".
                           std::string scene = std::get<1>(instance.param).scene;
                           for (char& c : scene) {
                             // isalnum is undefined for negative values, which a plain char can
                             // hold.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return std::string(std::get<0>(instance.param).name) + "_" +
                                  (scene.empty() ? "empty" : scene);
                         });

}  // namespace
}  // namespace engine::test
