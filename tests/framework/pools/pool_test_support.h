#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "framework/pools/poolable_element.h"
#include "framework/pools/typed_element.h"

namespace Plinth::test {

// What happened to pooled copies, in order: "disable X", "activated X (active)", ...
std::vector<std::string>& Journal();

// Sits on a template: the first IPoolable of every copy, so it hears the pool's notifications,
// and the type the pools manager keys by. It writes what it hears to the journal.
class PoolProbe final : public engine::Component, public IPoolable, public ITypedElement {
 public:
  std::string type = "Crate";

  void Reflect(engine::Fields& f) override;
  [[nodiscard]] std::string TypeAsString() const override { return type; }
  bool Return() override { return false; }
  bool Remove() override { return false; }
  void _OnActivated() override;
  void _OnDeactivated() override;
  void OnDisable() override;
};

}  // namespace Plinth::test
