/*
 * Lends out copies of a template and takes them back, tracking them in three lists. The full list
 * holds the copies made, and each copy also sits in either the active or the free list, so a
 * change to one list needs its counterpart. Get and Return move a copy between those two, using
 * the free list as a stack, while Remove takes it out of all of them. Membership in a list is also
 * the ownership test: a node that is not found is refused.
 */
#include "framework/pools/pool.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/scene/template.h"
#include "framework/pools/poolable_element.h"

ENGINE_REGISTER_COMPONENT(Plinth::Pool)

namespace Plinth {
namespace {

using NodeList = std::vector<engine::Ref<engine::Node>>;

// A copy that is gone, or going at the end of this frame, is no longer the pool's to hand out.
bool Gone(const engine::Ref<engine::Node>& ref) {
  engine::Node* node = ref.Get();
  return !node || node->IsBeingDestroyed();
}

bool Erase(NodeList& list, const engine::Ref<engine::Node>& ref) {
  auto found = std::find(list.begin(), list.end(), ref);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

void Notify(engine::Node& node, bool activated) {
  if (IPoolable* poolable = node.GetComponent<IPoolable>()) {
    if (activated) {
      poolable->_OnActivated();
    } else {
      poolable->_OnDeactivated();
    }
  }
}

}  // namespace

Pool& Pool::Create(engine::World& world, engine::Node& prefab, int initialCount,
                   std::string nodeName) {
  engine::Node& node = world.CreateNode(std::move(nodeName));
  Pool& pool = node.AddComponent<Pool>();
  pool._prefab = prefab;
  pool._initialCount = initialCount;
  // The template is set only after the component is added, so the copies are made here.
  // InitializeItems only tops up to the wanted count, so running it again adds nothing.
  pool.InitializeItems();
  return pool;
}

void Pool::Reflect(engine::Fields& f) {
  f("prefab", _prefab);
  f("initialCount", _initialCount);
}

void Pool::Awake() {
  if (_prefab) InitializeItems();
}

void Pool::InitializeItems() {
  // A negative count becomes zero first; cast directly it would turn into a huge unsigned number.
  const auto wanted = static_cast<size_t>(std::max(_initialCount, 0));
  while (_allItemsList.size() < wanted) {
    // Without this exit a failing copy would loop forever, as the list would not grow.
    if (!GetPrefabInstance(false)) return;
  }
}

engine::Node* Pool::GetPrefabInstance(bool activeAfterAdding) {
  engine::Node* prefab = _prefab.Get();
  if (!prefab) {
    engine::Log::Error(fmt::format("Pool \"{}\" has no template to copy", GetNode().Name()));
    return nullptr;
  }
  // A label rather than a lasting id: with four copies made and one removed, the next is numbered
  // 3 again.
  const size_t index = _allItemsList.size();
  engine::Node* copy = engine::Instantiate(*prefab, &GetNode());
  if (!copy) return nullptr;  // the copier has said why
  copy->SetName(fmt::format("Pooled_{}_{}", prefab->Name(), index));
  // A template that is itself a pooled copy brings an element along; one element per copy.
  auto* element = copy->GetComponent<PoolableElement>();
  if (!element) element = &copy->AddComponent<PoolableElement>();
  element->SetPool(this);
  _allItemsList.emplace_back(copy);
  (activeAfterAdding ? _activeItemsList : _inactiveItemsList).emplace_back(copy);
  if (copy->ActiveSelf() != activeAfterAdding) copy->SetActive(activeAfterAdding);
  return copy;
}

void Pool::DropDestroyedFreeCopies() {
  // Looks only at the end that Get takes from and stops at the first usable copy. A destroyed one
  // further down stays counted until it comes to the end.
  while (!_inactiveItemsList.empty() && Gone(_inactiveItemsList.back())) {
    Erase(_allItemsList, _inactiveItemsList.back());
    _inactiveItemsList.pop_back();
  }
}

engine::Node* Pool::Get() {
  DropDestroyedFreeCopies();
  engine::Node* copy = nullptr;
  if (!_inactiveItemsList.empty()) {
    copy = _inactiveItemsList.back().Get();
    _inactiveItemsList.pop_back();
    _activeItemsList.emplace_back(copy);
    copy->SetActive(true);
  } else {
    // The new copy is already in the active list and switched on when this returns.
    copy = GetPrefabInstance(true);
    if (!copy) return nullptr;
  }
  Notify(*copy, true);
  return copy;
}

bool Pool::Return(engine::Node& node) {
  const engine::Ref<engine::Node> ref(node);
  // Returning the same copy twice fails here, so it cannot enter the free list twice.
  if (!Erase(_activeItemsList, ref)) return false;
  _inactiveItemsList.push_back(ref);
  // Handles taken during this life of the copy read as empty from now on.
  if (auto* element = node.GetComponent<PoolableElement>()) element->NextGeneration();
  node.SetActive(false);
  Notify(node, false);
  return true;
}

void Pool::ReturnAll() {
  // Return edits the active list, so the loop walks a copy of it.
  const NodeList snapshot = _activeItemsList;
  for (const engine::Ref<engine::Node>& ref : snapshot) {
    if (engine::Node* node = ref.Get()) {
      Return(*node);
    } else {
      // Destroyed from outside while handed out: nothing is left to take back.
      Erase(_activeItemsList, ref);
      Erase(_allItemsList, ref);
    }
  }
}

bool Pool::Remove(engine::Node& node) {
  const engine::Ref<engine::Node> ref(node);
  if (!Erase(_allItemsList, ref)) return false;
  // Does nothing for a free copy. A handed-out one gets its deactivation notice and next
  // generation first, then sits in the free list, so the erase below covers both cases.
  Return(node);
  Erase(_inactiveItemsList, ref);
  if (!node.IsBeingDestroyed()) GetWorld().Destroy(node);
  return true;
}

void Pool::RemoveAll() {
  const NodeList snapshot = _allItemsList;
  for (const engine::Ref<engine::Node>& ref : snapshot) {
    if (engine::Node* node = ref.Get()) {
      Remove(*node);
    } else {
      Erase(_allItemsList, ref);
      Erase(_activeItemsList, ref);
      Erase(_inactiveItemsList, ref);
    }
  }
}

std::vector<engine::Node*> Pool::Items() const {
  std::vector<engine::Node*> items;
  for (const engine::Ref<engine::Node>& ref : _allItemsList) {
    // Destroyed copies are skipped, so the result can be shorter than Count().
    if (engine::Node* node = ref.Get()) items.push_back(node);
  }
  return items;
}

}  // namespace Plinth
