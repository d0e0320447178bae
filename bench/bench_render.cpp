// One drawn frame of a scene with 500 mesh renderers and a full HUD: the CPU
// time of World::Step (collecting, sorting and batching the meshes, laying
// out and building the HUD) and the draw calls it makes. With the null
// backend it is the engine's own cost; with a display (DISPLAY set) the GL
// variants add the driver's cost on the calling thread, with and without the
// buffer swap; the game variant splits a frame of the busiest level into the
// engine's share and the driver's. Run: xvfb-run -a build/bin/bench_render

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#ifdef WASHER_BENCH_WINDOW
#include "engine/platform/window.h"
#include "engine/render/gl_backend.h"
#endif
#ifdef WASHER_BENCH_GAME
#include <chrono>
#include <filesystem>

#include "engine/input/input_system.h"
#include "engine/input/scripted_input_feed.h"
#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "framework/data/data_manager.h"
#include "framework/plinth_settings.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#endif

namespace {

using namespace engine;

constexpr int kRenderers = 500;
constexpr float kFrame = 1.0f / 60.0f;

RectTransform& AddRect(World& world, Node& parent, const char* name, Vec2 anchor, Vec2 position,
                       Vec2 size) {
  Node& node = world.CreateNode(name, &parent);
  auto& rect = node.AddComponent<RectTransform>();
  rect.SetAnchors(anchor, anchor);
  rect.SetPivot(anchor);
  rect.SetAnchoredPosition(position);
  rect.SetSizeDelta(size);
  return rect;
}

Text& AddLabel(World& world, Node& parent, const char* name, const std::string& text, int size) {
  RectTransform& rect = AddRect(world, parent, name, {0.5f, 0.5f}, {0, 0}, {0, 0});
  rect.SetAnchors({0, 0}, {1, 1});
  auto& label = rect.GetNode().AddComponent<Text>();
  label.SetText(text);
  label.SetFontSize(size);
  label.SetAlignment(TextAnchor::MiddleCenter);
  return label;
}

// The game's HUD: two counters, level number, progress bar, restart button,
// the reward panel with its four lines, and a faded start screen with a title.
void BuildHud(World& world) {
  Node& canvas = world.CreateNode("Canvas");
  canvas.AddComponent<Canvas>();
  for (int i = 0; i < 2; ++i) {
    RectTransform& counter =
        AddRect(world, canvas, "Counter", {1, 1}, {-40, -40.0f - 130.0f * i}, {320, 110});
    counter.GetNode().AddComponent<Image>().SetColor({0, 0, 0, 0.5f});
    AddLabel(world, counter.GetNode(), "Count", i == 0 ? "1,234" : "12", 64);
  }
  RectTransform& level = AddRect(world, canvas, "Level", {0.5f, 1}, {0, -40}, {300, 100});
  AddLabel(world, level.GetNode(), "Number", "Level 17", 56);
  RectTransform& bar = AddRect(world, canvas, "Progress", {0.5f, 1}, {0, -170}, {800, 40});
  bar.GetNode().AddComponent<Image>().SetColor({0.2f, 0.2f, 0.25f, 1});
  RectTransform& fill = AddRect(world, bar.GetNode(), "Fill", {0, 0}, {0, 0}, {0, 0});
  fill.SetAnchors({0, 0}, {1, 1});
  fill.GetNode().AddComponent<Image>().SetFillAmount(0.4f);
  RectTransform& restart = AddRect(world, canvas, "Restart", {0, 1}, {40, -40}, {140, 140});
  restart.GetNode().AddComponent<Image>();
  restart.GetNode().AddComponent<Button>();
  AddLabel(world, restart.GetNode(), "Icon", "R", 72);

  RectTransform& panel = AddRect(world, canvas, "Panel", {0.5f, 0.5f}, {0, 0}, {900, 900});
  panel.GetNode().AddComponent<Image>().SetColor({0.1f, 0.12f, 0.2f, 0.9f});
  const char* lines[] = {"5", "12", "<color=#FF0000FF>x3</color>", "+51"};
  for (int i = 0; i < 4; ++i) {
    RectTransform& line =
        AddRect(world, panel.GetNode(), "Line", {0.5f, 1}, {0, -60.0f - 180.0f * i}, {700, 150});
    line.GetNode().AddComponent<Image>().SetColor({1, 1, 1, 0.1f});
    AddLabel(world, line.GetNode(), "Value", lines[i], 96);
  }
  RectTransform& start = AddRect(world, canvas, "StartScreen", {0.5f, 0}, {0, 0}, {1080, 600});
  start.GetNode().AddComponent<CanvasGroup>().SetAlpha(0.8f);
  start.GetNode().AddComponent<Image>().SetColor({0, 0, 0, 0.4f});
  AddLabel(world, start.GetNode(), "Title", "Tap to wash your <color=#3FCF6BFF>clothes</color>",
           72);
}

void BuildScene(World& world) {
  Node& cameraNode = world.CreateNode("Camera");
  cameraNode.SetLocalPosition({0, 0, -30});
  cameraNode.AddComponent<Camera>();
  world.CreateNode("Sun").AddComponent<Light>().GetNode().SetLocalEulerAngles({50, -30, 0});

  const MeshShape shapes[] = {MeshShape::Box,   MeshShape::Sphere,    MeshShape::Cylinder,
                              MeshShape::Cone,  MeshShape::Capsule,   MeshShape::Torus,
                              MeshShape::Plane, MeshShape::RoundedBox};
  std::vector<std::shared_ptr<Material>> materials;
  for (int i = 0; i < 10; ++i) {
    materials.push_back(std::make_shared<Material>(fmt::format("M{}", i)));
    materials.back()->SetColor(
        {0.1f * static_cast<float>(i), 0.5f, 1.0f - 0.1f * static_cast<float>(i), 1});
  }
  Node& level = world.CreateNode("Level");
  for (int i = 0; i < kRenderers; ++i) {
    Node& node = world.CreateNode(fmt::format("Prop{}", i), &level);
    node.SetLocalPosition(
        {static_cast<float>(i % 25) - 12.0f, static_cast<float>(i / 25) - 10.0f, 0.0f});
    node.SetLocalEulerAngles(
        {static_cast<float>(i * 7 % 360), static_cast<float>(i * 13 % 360), 0});
    auto& renderer = node.AddComponent<MeshRenderer>();
    renderer.SetShape(shapes[i % 8]);
    renderer.SetSharedMaterial(materials[static_cast<size_t>(i * 3 % 10)]);
  }
  // A handful of renderers with their own material copy, as flashing obstacles have.
  for (int i = 0; i < 5; ++i)
    level.Child(static_cast<size_t>(i * 97))->GetComponent<MeshRenderer>()->material();
  BuildHud(world);
}

void Report(benchmark::State& state, const FrameStats& stats) {
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["instances"] = stats.instances;
  state.counters["ui_vertices"] = stats.uiVertices;
}

void BM_DrawFrameNullBackend(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  World world;
  RenderSystem::Of(world).SetViewportSize(1080, 1920);
  BuildScene(world);
  world.Step(kFrame);  // first frame: glyphs rasterised, meshes built
  for (auto _ : state) world.Step(kFrame);
  Report(state, RenderSystem::Of(world).LastFrameStats());
}
BENCHMARK(BM_DrawFrameNullBackend)->Unit(benchmark::kMicrosecond);

#ifdef WASHER_BENCH_WINDOW
// Step and swap: everything one frame costs the calling thread, driver included.
// submitOnly leaves the swap (where a software driver does most of its work) out of the timing.
void DrawFrameGl(benchmark::State& state, bool submitOnly) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no DISPLAY (run under xvfb-run for the GL figure)");
    return;
  }
  Log::SetConsoleEnabled(false);
  auto window = Window::Open({"bench", 540, 960, false});
  if (!window) {
    state.SkipWithError(window.error().c_str());
    return;
  }
  World world;
  RenderSystem::Of(world).SetBackend(window.value()->Backend());
  RenderSystem::Of(world).SetViewportSize(window.value()->DrawableWidth(),
                                          window.value()->DrawableHeight());
  BuildScene(world);
  world.Step(kFrame);
  window.value()->Swap();
  for (auto _ : state) {
    world.Step(kFrame);
    if (submitOnly) state.PauseTiming();
    window.value()->Swap();
    if (submitOnly) state.ResumeTiming();
  }
  Report(state, RenderSystem::Of(world).LastFrameStats());
}
void BM_DrawFrameGl(benchmark::State& state) {
  DrawFrameGl(state, false);
}
void BM_DrawFrameGlSubmit(benchmark::State& state) {
  DrawFrameGl(state, true);
}
BENCHMARK(BM_DrawFrameGl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFrameGlSubmit)->Unit(benchmark::kMicrosecond);
#endif

#ifdef WASHER_BENCH_GAME
// Forwards every call to the GL backend and adds up the time spent inside it: the driver's
// share of a frame on the calling thread (with the swap, timed beside it).
class TimedBackend final : public RenderBackend {
 public:
  explicit TimedBackend(std::shared_ptr<RenderBackend> inner) : _inner(std::move(inner)) {}
  double seconds = 0.0;

  void BeginFrame(int width, int height, const Color& top, const Color& bottom) override {
    Timed([&] { _inner->BeginFrame(width, height, top, bottom); });
  }
  void DrawMeshes(const Mat4& viewProjection, const Lighting& lighting,
                  std::span<const DrawInstance> instances,
                  std::span<const MeshBatch> batches) override {
    Timed([&] { _inner->DrawMeshes(viewProjection, lighting, instances, batches); });
  }
  void DrawShadows(const Mat4& viewProjection, std::span<const BlobShadow> shadows) override {
    Timed([&] { _inner->DrawShadows(viewProjection, shadows); });
  }
  void DrawUi(std::span<const UiVertex> vertices, std::span<const UiBatch> batches) override {
    Timed([&] { _inner->DrawUi(vertices, batches); });
  }
  uint32_t CreateTexture(int width, int height) override {
    uint32_t made = 0;
    Timed([&] { made = _inner->CreateTexture(width, height); });
    return made;
  }
  void UpdateTexture(uint32_t texture, int x, int y, int width, int height,
                     const uint8_t* texels) override {
    Timed([&] { _inner->UpdateTexture(texture, x, y, width, height, texels); });
  }
  void DestroyTexture(uint32_t texture) override {
    Timed([&] { _inner->DestroyTexture(texture); });
  }
  bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) override {
    return _inner->ReadPixels(width, height, rgba);
  }

 private:
  template <class F>
  void Timed(F call) {
    auto start = std::chrono::steady_clock::now();
    call();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    _stats = _inner->Stats();
  }
  std::shared_ptr<RenderBackend> _inner;
};

// The level file with the most content (by size): the busiest frame to draw.
std::string BusiestLevel() {
  std::string best;
  std::uintmax_t largest = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(WASHER_ASSET_DIR) / "levels")) {
    if (entry.path().extension() != ".json" || entry.file_size() <= largest) continue;
    largest = entry.file_size();
    best = "levels/" + entry.path().stem().string();
  }
  return best;
}

// The Game scene on the busiest level in a real window, played with a steady tap rhythm:
// engine_ms is the frame's CPU time outside the GL calls (collecting, sorting, shadows, the
// HUD, and the game's own update), driver_ms the time inside them plus the buffer swap.
void BM_DrawGameFrameGl(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no DISPLAY (run under xvfb-run for the GL figure)");
    return;
  }
  Log::SetConsoleEnabled(false);
  SetAssetDirectory(WASHER_ASSET_DIR);
  auto window = Window::Open({"bench", 540, 960, false});
  if (!window) {
    state.SkipWithError(window.error().c_str());
    return;
  }
  SetPrefsStore(std::make_unique<MemoryPrefsStore>());
  Plinth::PlinthSettings::SetInstance(std::make_shared<Plinth::PlinthSettings>());
  const std::string levelName = BusiestLevel();
  auto level = Templates::Load(levelName);
  if (!level) {
    state.SkipWithError(level.error().c_str());
    return;
  }
  game::LevelController::UseLevelList({TemplateRef(levelName, level.value())});
  {
    World world;
    auto timed = std::make_shared<TimedBackend>(window.value()->Backend());
    RenderSystem::Of(world).SetBackend(timed);
    RenderSystem::Of(world).SetViewportSize(window.value()->DrawableWidth(),
                                            window.value()->DrawableHeight());
    auto& input = InputSystem::Of(world).SetFeed(std::make_unique<ScriptedInputFeed>());
    world.CreateNode("DataManager").AddComponent<Plinth::DataManager>();
    if (!SceneLoader::Of(world).OpenNow("Game")) {
      state.SkipWithError("the Game scene does not open");
      return;
    }
    for (int i = 0; i < 10; ++i) world.Step(kFrame);
    game::GameController::Instance()->StartLevel();
    double engine = 0.0;
    double driver = 0.0;
    int frame = 0;
    for (auto _ : state) {
      if (++frame % 50 == 0) {
        input.KeyPress(input.Frame() + 1, Key::Space);
        input.KeyRelease(input.Frame() + 1, Key::Space);
      }
      timed->seconds = 0.0;
      auto start = std::chrono::steady_clock::now();
      world.Step(kFrame);
      auto stepped = std::chrono::steady_clock::now();
      window.value()->Swap();
      auto swapped = std::chrono::steady_clock::now();
      double step = std::chrono::duration<double>(stepped - start).count();
      engine += step - timed->seconds;
      driver += timed->seconds + std::chrono::duration<double>(swapped - stepped).count();
    }
    state.counters["engine_ms"] =
        benchmark::Counter(engine * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["driver_ms"] =
        benchmark::Counter(driver * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["samples"] = window.value()->Samples();
    state.SetLabel(levelName);
    Report(state, RenderSystem::Of(world).LastFrameStats());
  }
  game::LevelController::UseLevelList({});
  Plinth::PlinthSettings::SetInstance(nullptr);
  SetPrefsStore(nullptr);
}
BENCHMARK(BM_DrawGameFrameGl)->Unit(benchmark::kMillisecond)->Iterations(600);
#endif

}  // namespace
