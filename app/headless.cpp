#include "app/headless.h"

#include <fmt/format.h>

#include "engine/core/core.h"
#include "engine/scene/scene.h"

namespace washer {
namespace {

constexpr float kFrameStep = 1.0f / 60.0f;

size_t CountNodes(const engine::Node& node) {
  size_t count = 1;
  for (size_t i = 0; i < node.ChildCount(); ++i) count += CountNodes(*node.Child(i));
  return count;
}

}  // namespace

int RunHeadless(const Options& options) {
  engine::World world;
  if (!options.scene.empty()) {
    auto opened = engine::SceneLoader::Of(world).OpenNow(options.scene);
    if (!opened) {
      engine::Log::Error(opened.error());
      return 1;
    }
    fmt::print("washer: opened scene {}\n", options.scene);
  }
  for (int frame = 0; frame < options.frames; ++frame) world.Step(kFrameStep);

  size_t nodes = 0;
  for (engine::Node* root : world.Roots()) nodes += CountNodes(*root);
  const engine::Time& time = world.GetTime();
  fmt::print("washer: stepped {} frames, {:.3f} s of game time, {} nodes in {} roots\n",
             time.FrameCount(), time.Elapsed(), nodes, world.RootCount());
  return 0;
}

}  // namespace washer
