#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "framework/pools/poolable_element.h"

namespace Plinth {

// A weak handle to a component that may sit on a pooled copy: it reads as empty once the
// object is destroyed and also once its copy has gone back to its pool, so a holder never
// reaches the copy's next life (someone else's sound). On a copy that is not pooled it
// behaves like engine::Ref. T is a component type or an interface one implements.
template <class T>
class PoolHandle {
 public:
  PoolHandle() = default;
  PoolHandle(T* object) {  // NOLINT(google-explicit-constructor)
    auto* component = dynamic_cast<engine::Component*>(object);
    if (!component) return;
    _component = component;
    _object = object;
    if (const auto* element = component->GetNode().template GetComponent<PoolableElement>())
      _generation = element->Generation();
  }

  // The object, or nullptr when it is gone or its copy was given back since this was made.
  [[nodiscard]] T* Get() const {
    engine::Component* component = _component.Get();
    if (!component) return nullptr;
    const auto* element = component->GetNode().template GetComponent<PoolableElement>();
    if (element && element->Generation() != _generation) return nullptr;
    return _object;
  }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = PoolHandle(); }

 private:
  engine::Ref<engine::Component> _component;
  T* _object = nullptr;  // read only while _component is alive
  uint32_t _generation = 0;
};

}  // namespace Plinth
