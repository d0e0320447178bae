/*
 * Records what pooled copies are told, so that tests can compare the order of events across
 * copies. The three hooks append to one list shared by the whole test program, which keeps growing
 * until a test clears it.
 */
#include "pool_test_support.h"

#include <fmt/format.h>

#include "engine/core/node.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

ENGINE_REGISTER_COMPONENT(Plinth::test::PoolProbe)

namespace Plinth::test {

std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

void PoolProbe::Reflect(engine::Fields& f) {
  f("type", type);
}

void PoolProbe::_OnActivated() {
  // The state is read during the call, not assumed.
  Journal().push_back(fmt::format("activated {} ({})", GetNode().Name(),
                                  GetNode().ActiveSelf() ? "active" : "inactive"));
}

void PoolProbe::_OnDeactivated() {
  Journal().push_back(fmt::format("deactivated {} ({})", GetNode().Name(),
                                  GetNode().ActiveSelf() ? "active" : "inactive"));
}

void PoolProbe::OnDisable() {
  Journal().push_back("disable " + GetNode().Name());
}

}  // namespace Plinth::test
