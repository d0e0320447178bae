/*
 * Links a copy to its pool and forwards Return and Remove there, giving false once the pool is
 * gone.
 */
#include "framework/pools/poolable_element.h"

#include "engine/scene/component_registry.h"
#include "framework/pools/pool.h"

ENGINE_REGISTER_COMPONENT(Plinth::PoolableElement)

namespace Plinth {

IPool* PoolableElement::Pool() const {
  return _poolObject ? _pool : nullptr;
}

void PoolableElement::SetPool(IPool* pool) {
  _pool = pool;
  // Stays empty for a pool that is not an engine::Object, and Pool() then gives null.
  _poolObject = dynamic_cast<engine::Object*>(pool);
}

bool PoolableElement::Return() {
  IPool* pool = Pool();
  return pool && pool->Return(GetNode());
}

bool PoolableElement::Remove() {
  IPool* pool = Pool();
  return pool && pool->Remove(GetNode());
}

}  // namespace Plinth
