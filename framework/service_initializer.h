#pragma once

#include "engine/core/component.h"

namespace Plinth {

// Something that needs time to come up at launch (an outside service answering through a
// callback); boot starts it and waits until it reports loaded.
class ILoadableService {
 public:
  virtual ~ILoadableService() = default;
  // Once loaded, boot destroys the service's component.
  [[nodiscard]] virtual bool DestroyScriptInstance() const = 0;
  // Once loaded, boot destroys the service's whole node.
  [[nodiscard]] virtual bool DestroyObjectInstance() const = 0;
  // Begins loading; caller is the boot component, which may run routines for the service.
  virtual void StartLoad(engine::Component& caller) = 0;
  [[nodiscard]] virtual bool IsLoaded() const = 0;
};

// A loadable service as a component on an object template, listed in the settings.
class ServiceInitializer : public engine::Component, public ILoadableService {
 public:
  [[nodiscard]] bool DestroyScriptInstance() const override { return false; }
  [[nodiscard]] bool DestroyObjectInstance() const override { return false; }
};

}  // namespace Plinth
