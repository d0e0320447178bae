// Opens the scene "Demo" from the folder given, runs one frame and says what it came to. The
// scene holds this program's Spinner and the engine's Rigidbody2D, which this program never
// names in code: the body falls only if the engine's 2D physics library was kept loaded.

#include <cstdio>

#include "engine/core/paths.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "spinner.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: game ASSET_FOLDER\n");
    return 2;
  }
  engine::SetAssetDirectory(argv[1]);
  std::printf("consumer: %zu component types registered\n",
              engine::ComponentRegistry::All().size());
  engine::World world;
  if (auto opened = engine::SceneLoader::Of(world).OpenNow("Demo"); !opened) {
    std::fprintf(stderr, "consumer: %s\n", opened.error().c_str());
    return 1;
  }
  world.Step(engine::Time::kFixedDelta);

  engine::Node* wheel = world.Find("Wheel");
  auto* spinner = wheel ? wheel->GetComponent<Spinner>() : nullptr;
  if (!spinner) {
    std::fprintf(stderr, "consumer: no Spinner on Wheel\n");
    return 1;
  }
  std::printf("consumer: spinner at %.1f degrees, wheel at height %.4f\n", spinner->angle,
              wheel->Position().y);
  bool turned = spinner->angle > 0.0f;
  bool fell = wheel->Position().y < 0.0f;
  return turned && fell ? 0 : 1;
}
