#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"

namespace engine {
class World;
}

namespace Plinth {

class IPool {
 public:
  virtual ~IPool() = default;

  // A copy handed out: the most recently returned free copy, or a new one when none is free.
  // nullptr only when the pool has no template.
  virtual engine::Node* Get() = 0;
  // The component T on a copy obtained by Get().
  template <class T>
  T* Get() {
    engine::Node* node = Get();
    return node ? node->GetComponent<T>() : nullptr;
  }
  // Takes back a copy this pool handed out; false (and no change) for anything else.
  virtual bool Return(engine::Node& node) = 0;
  virtual void ReturnAll() = 0;
  // Destroys a copy this pool made (a handed-out one is given back first); false otherwise.
  virtual bool Remove(engine::Node& node) = 0;
  virtual void RemoveAll() = 0;
};

// Copies of one template node under the pool's own node: free copies wait deactivated, a
// request activates one (growing by one copy only when none is free), a return deactivates
// it again. Every copy carries a PoolableElement that knows this pool.
class Pool final : public engine::Component, public IPool {
 public:
  static constexpr int kDefaultInitialCount = 4;

  // A new root node named nodeName with a pool of initialCount free copies of prefab. The node
  // does not survive scene loads unless the caller marks it.
  static Pool& Create(engine::World& world, engine::Node& prefab,
                      int initialCount = kDefaultInitialCount, std::string nodeName = "Pool");

  [[nodiscard]] engine::Node* Prefab() const { return _prefab.Get(); }

  using IPool::Get;
  engine::Node* Get() override;
  bool Return(engine::Node& node) override;
  void ReturnAll() override;
  bool Remove(engine::Node& node) override;
  void RemoveAll() override;

  // Copies made and not removed, handed out, and free.
  [[nodiscard]] size_t Count() const { return _allItemsList.size(); }
  [[nodiscard]] size_t ActiveCount() const { return _activeItemsList.size(); }
  [[nodiscard]] size_t InactiveCount() const { return _inactiveItemsList.size(); }
  // Every copy in order of making.
  [[nodiscard]] std::vector<engine::Node*> Items() const;

  void Reflect(engine::Fields& f) override;
  // A pool placed in a scene makes its initial copies here.
  void Awake() override;

 private:
  void InitializeItems();
  engine::Node* GetPrefabInstance(bool activeAfterAdding);
  // Drops free copies that were destroyed from outside the pool, from the end of the free list.
  void DropDestroyedFreeCopies();

  engine::Ref<engine::Node> _prefab;
  int _initialCount = 0;
  std::vector<engine::Ref<engine::Node>> _allItemsList;
  std::vector<engine::Ref<engine::Node>> _activeItemsList;
  std::vector<engine::Ref<engine::Node>> _inactiveItemsList;
};

}  // namespace Plinth
