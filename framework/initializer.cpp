/*
 * Boots the framework once per process. Awake creates the services of the table, then a routine
 * instantiates the loadable services named in the settings, checks them once per frame until none
 * is left, and asks the scene manager for the first scene. The settings fetched in Awake stay in
 * the component, and the later steps use them without a null check, so the routine must start only
 * after Awake has made that check. The table services come first because the last step looks up
 * the scene manager.
 */
#include "framework/initializer.h"

#include <fmt/format.h>

#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/template.h"
#include "framework/boot_profile.h"
#include "framework/scene_load_condition.h"
#include "framework/scene_manager.h"
#include "framework/service_initializer.h"

ENGINE_REGISTER_COMPONENT(Plinth::Initializer)

namespace Plinth {
namespace {

constexpr int kTargetFrameRate = 60;

// One row per service. The audio, haptics and pools types live in their own libraries; the
// program links them so that their types are registered by the time boot runs.
constexpr BootService kBootServices[] = {
    {"TimeManager", "TimeManager"},
    {"JsonManager", "JsonManager"},
    {"DataManager", "DataManager"},
    {"SceneManager", "SceneManager"},
    {"AudioGroupManager", "AudioGroupManager"},
    {"AudioSettingsManager", "AudioSettingsManager"},
    {"AudioStreamManager", "AudioStreamManager"},
    {"InputController", "InputController", &PlinthSettings::inputManagerEnabled},
    {"FrameHooks", "FrameHooks", &PlinthSettings::frameHooksEnabled},
    {"NetworkManager", "NetworkManager", &PlinthSettings::networkManagerEnabled},
    {"TapticManager", "TapticManager", &PlinthSettings::tapticEnabled},
};

// One flag for the whole process, not per component, so a boot component in any later scene sees
// that boot ran. It is returned by reference so that Awake and ResetForTests can write it.
bool& Initialized() {
  static bool initialized = false;
  return initialized;
}

}  // namespace

std::span<const BootService> BootServices() {
  return kBootServices;
}

void CreateBootServices(engine::World& world, const PlinthSettings& settings,
                        std::span<const BootService> services) {
  for (const BootService& service : services) {
    // A null switch means the row is unconditional; otherwise the member pointer picks one bool
    // out of the settings. With the default settings FrameHooks and TapticManager are off, so 9 of
    // the 11 rows pass.
    if (service.enabledBy && !(settings.*service.enabledBy)) continue;
    const engine::ComponentType* type = engine::ComponentRegistry::Find(service.componentType);
    if (!type) {
      engine::Log::Error(
          fmt::format("Boot: no component type \"{}\" is registered; the service is not created",
                      service.componentType));
      continue;
    }
    world.CreateNode(std::string(service.nodeName)).AttachComponent(type->create());
  }
}

bool Initializer::IsInitialized() {
  return Initialized();
}

void Initializer::ResetForTests() {
  Initialized() = false;
}

void Initializer::Awake() {
  // A duplicate leaves before it touches the settings or starts a routine, so the services are not
  // created twice.
  if (Initialized()) {
    GetNode().SetActive(false);
    GetWorld().Destroy(GetNode());
    return;
  }
  BootProfile::Mark("InitScene");
  _settings = PlinthSettings::Instance();
  // Set before the settings are checked: a boot that finds no settings still counts as begun, and
  // a later boot component removes itself instead of trying again.
  Initialized() = true;
  GetTime().SetTargetFrameRate(kTargetFrameRate);
  if (!_settings) {
    engine::Log::Error("Boot: there are no settings; no service is created");
    return;
  }
  CreateBootServices(GetWorld(), *_settings, BootServices());
  BootProfile::Mark("services");
  StartRoutine(LoadRoutine());
}

engine::Routine Initializer::LoadRoutine() {
  std::vector<engine::Ref<ServiceInitializer>> services = StartServices();
  long frames = 0;
  // With no loadable services the loop is skipped and the scene is requested at once. If the last
  // service reports loaded at the check after the third wait, frames ends at 3.
  while (!services.empty()) {
    RetireLoadedServices(services);
    // Checked again after retiring, so no extra frame is spent once the last service is done.
    if (!services.empty()) {
      co_await engine::EndOfFrame{};
      ++frames;
    }
  }
  BootProfile::Mark("service loads", frames);
  RequestFirstScene();
}

std::vector<engine::Ref<ServiceInitializer>> Initializer::StartServices() {
  std::vector<engine::Ref<ServiceInitializer>> services;
  for (const engine::TemplateRef& entry : _settings->serviceInitializers) {
    const engine::Template* source = entry.Get();
    if (!source) continue;
    // Looks at the template's prototype first, so an unsuitable template never puts a node in the
    // world.
    if (!source->Prototype().GetComponent<ServiceInitializer>()) {
      engine::Log::Error(fmt::format(
          "Boot: template \"{}\" has no ServiceInitializer on its root; skipped", entry.Name()));
      continue;
    }
    engine::Node& copy = engine::Instantiate(GetWorld(), *source);
    ServiceInitializer* service = copy.GetComponent<ServiceInitializer>();
    if (!service) continue;  // its node went away while it was being set up
    // Listed before its load starts, so a service destroyed during StartLoad still has an entry,
    // which the next retire pass drops with a warning.
    services.emplace_back(service);
    service->StartLoad(*this);
  }
  return services;
}

void Initializer::RetireLoadedServices(std::vector<engine::Ref<ServiceInitializer>>& services) {
  // The index advances only past a pending service, because an erase moves the next one into the
  // same slot. From loaded, pending, loaded, the first is erased, the pending one is passed and
  // the last is erased, leaving one.
  for (size_t index = 0; index < services.size();) {
    ServiceInitializer* service = services[index].Get();
    if (service && !service->IsLoaded()) {
      ++index;
      continue;
    }
    if (!service) {
      // A destroyed service can never report loaded; waiting for it would hold boot for good.
      engine::Log::Warning("Boot: a loadable service was destroyed before it finished loading");
    } else {
      // Both answers and the node are fetched before anything is destroyed, since the service must
      // not be used after that.
      const bool destroyScript = service->DestroyScriptInstance();
      const bool destroyObject = service->DestroyObjectInstance();
      engine::Node& node = service->GetNode();
      if (destroyScript) GetWorld().Destroy(*service);
      if (destroyObject) GetWorld().Destroy(node);
    }
    services.erase(services.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

void Initializer::RequestFirstScene() {
  // The configured scene is the fallback: a missing condition or one that returns an error is
  // logged and leaves it in place.
  SceneName first = _settings->firstSceneToLoad;
  if (_settings->firstSceneConditionEnabled) {
    const engine::Template* source = _settings->firstSceneLoadCondition.Get();
    const BaseSceneLoadCondition* condition =
        source ? source->Prototype().GetComponent<BaseSceneLoadCondition>() : nullptr;
    if (!condition) {
      engine::Log::Error(fmt::format(
          "Boot: the first-scene condition is on but \"{}\" is no condition; loading {}",
          _settings->firstSceneLoadCondition.Name(), engine::EnumName(first)));
    } else if (auto chosen = condition->GetSceneName()) {
      first = chosen.value();
    } else {
      engine::Log::Error(
          fmt::format("Boot: {}; loading {}", chosen.error(), engine::EnumName(first)));
    }
  }
  ISceneManager* scenes = SceneManager::Instance();
  if (!scenes) {
    engine::Log::Error("Boot: there is no scene manager; the first scene cannot be requested");
    return;
  }
  // Subscribed before the change is requested, so the end of the first load cannot be missed. The
  // handler captures nothing and so does not depend on this component staying alive.
  if (BootProfile::Enabled()) {
    scenes->OnSceneLoadEndedEvent().Add([](LoadSceneResult result, SceneName name) {
      BootProfile::FirstSceneEnded(engine::EnumName(name), engine::EnumName(result));
    });
  }
  scenes->ChangeScene(first, true);
}

}  // namespace Plinth
