/*
 * Makes pools from the listed templates when the component wakes, then directs requests to them by
 * type string. Awake fills _pools, and every lookup by type ends in FindPool, a scan of that list,
 * so calls made before Awake find nothing. Taking a copy starts from the caller's string, while
 * giving one back starts from the node, whose ITypedElement supplies the string. A miss is an
 * error from Get and GetPrefab but plain false from Return and Remove.
 */
#include "framework/pools/pools_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "framework/pools/typed_element.h"

ENGINE_REGISTER_COMPONENT(Plinth::PoolsManager)

namespace Plinth {

void PoolsManager::Reflect(engine::Fields& f) {
  f("templatesForPooling", _templatesForPooling);
  f("initialCountPerType", _initialCountPerType);
}

void PoolsManager::Awake() {
  // Leaving here keeps _pools empty, so a manager placed on a node with children answers every
  // later request as a miss.
  if (GetNode().ChildCount() > 0) {
    SetEnabled(false);
    engine::Log::Error("Remove all children from this game object: " + GetNode().Name());
    return;
  }
  // Names already pooled: a second template of the same name is skipped whatever its type.
  std::set<std::string> pooledNames;
  for (size_t slot = 0; slot < _templatesForPooling.size(); ++slot) {
    engine::Node* prefab = _templatesForPooling[slot].Get();
    if (!prefab) {
      engine::Log::Error(fmt::format(
          "Template slot {} of the pools manager \"{}\" is empty; no pool is made for it", slot,
          GetNode().Name()));
      continue;
    }
    if (!pooledNames.insert(prefab->Name()).second) {
      engine::Log::Error(fmt::format(
          "Template name '{}' is listed twice in the pools manager \"{}\"; the repeat is skipped",
          prefab->Name(), GetNode().Name()));
      continue;
    }
    Pool& pool = Pool::Create(GetWorld(), *prefab, _initialCountPerType, "Pool");
    const auto* typed = prefab->GetComponent<ITypedElement>();
    std::string type = typed ? typed->TypeAsString() : std::string();
    if (!typed || FindPool(type)) {
      engine::Log::Error(
          fmt::format("No type found on template '{}'; its pool has no key", prefab->Name()));
      continue;
    }
    _pools.emplace_back(std::move(type), engine::Ref<Pool>(pool));
  }
}

std::vector<std::string> PoolsManager::AvailableTypes() const {
  std::vector<std::string> types;
  types.reserve(_pools.size());
  for (const auto& entry : _pools) types.push_back(entry.first);
  return types;
}

Pool* PoolsManager::FindPool(std::string_view typeAsString) const {
  for (const auto& [type, pool] : _pools) {
    // The first match ends the scan even when its Ref gives null; PoolFor and the node calls then
    // treat the type as having no pool.
    if (type == typeAsString) return pool.Get();
  }
  return nullptr;
}

engine::Result<Pool*> PoolsManager::PoolFor(std::string_view typeAsString) const {
  if (Pool* pool = FindPool(typeAsString)) return pool;
  return engine::Error{fmt::format("The pools manager \"{}\" has no pool for type '{}'",
                                   GetNode().Name(), typeAsString)};
}

engine::Result<engine::Node*> PoolsManager::Get(std::string_view typeAsString) {
  engine::Result<Pool*> pool = PoolFor(typeAsString);
  // The error is wrapped again because the two Result types differ: one holds a Pool pointer, this
  // one a node pointer.
  if (!pool) return engine::Error{pool.error()};
  return pool.value()->Get();
}

engine::Result<engine::Node*> PoolsManager::GetPrefab(std::string_view typeAsString) const {
  engine::Result<Pool*> pool = PoolFor(typeAsString);
  if (!pool) return engine::Error{pool.error()};
  return pool.value()->Prefab();
}

Pool* PoolsManager::PoolOfNode(const engine::Node& node) const {
  const auto* typed = node.GetComponent<ITypedElement>();
  // The temporary string from TypeAsString lives until FindPool returns, so the view passed to it
  // stays valid.
  return typed ? FindPool(typed->TypeAsString()) : nullptr;
}

bool PoolsManager::Return(engine::Node& node) {
  Pool* pool = PoolOfNode(node);
  // False covers both a node with no matching pool and a pool that refuses the node.
  return pool && pool->Return(node);
}

bool PoolsManager::Remove(engine::Node& node) {
  Pool* pool = PoolOfNode(node);
  return pool && pool->Remove(node);
}

void PoolsManager::ReturnAll() {
  for (const auto& entry : _pools) {
    // The Ref is tested on every pass, so one that gives null is passed over and the remaining
    // pools are still handled.
    if (Pool* pool = entry.second.Get()) pool->ReturnAll();
  }
}

void PoolsManager::RemoveAll() {
  for (const auto& entry : _pools) {
    if (Pool* pool = entry.second.Get()) pool->RemoveAll();
  }
}

}  // namespace Plinth
