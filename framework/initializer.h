#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "framework/plinth_settings.h"

namespace Plinth {

class ServiceInitializer;

// One framework service boot creates: a new root node with this name carrying the registered
// component type of this name, when the settings switch (if any) is on.
struct BootService {
  std::string_view nodeName;
  std::string_view componentType;
  bool PlinthSettings::*enabledBy = nullptr;  // nullptr: always
};

// The services in the order boot creates them. Each is set up completely (its Awake runs)
// before the next is made, so later services may use earlier ones.
std::span<const BootService> BootServices();

// Creates the services of the table that the settings enable, in table order. A type that is
// not registered is reported and skipped.
void CreateBootServices(engine::World& world, const PlinthSettings& settings,
                        std::span<const BootService> services);

// The boot component of InitScene: when created it reads the settings, asks for 60 frames per
// second, creates the framework's services, starts the loadable services, waits for them and
// requests the first scene asynchronously. Boot runs once per process; a later boot component
// removes its own node.
class Initializer final : public engine::Component {
 public:
  void Awake() override;

  // Whether boot has begun in this process.
  [[nodiscard]] static bool IsInitialized();
  // Test-only: forgets that boot ran, so one test process can boot many worlds.
  static void ResetForTests();

 private:
  engine::Routine LoadRoutine();
  // Makes each listed service and starts its load; the ones that started.
  std::vector<engine::Ref<ServiceInitializer>> StartServices();
  // Drops the services that finished loading (or were destroyed) and destroys what they ask.
  void RetireLoadedServices(std::vector<engine::Ref<ServiceInitializer>>& services);
  void RequestFirstScene();

  std::shared_ptr<PlinthSettings> _settings;
};

}  // namespace Plinth
