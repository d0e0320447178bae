#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace Plinth {

class IPool;

class IPoolable {
 public:
  virtual ~IPoolable() = default;
  // Gives the copy back to its pool; false when the pool does not take it.
  virtual bool Return() = 0;
  // Destroys the copy through its pool; false when the pool did not make it.
  virtual bool Remove() = 0;
  // The pool calls these two; their names are the pooling contract's own, underscore and all.
  virtual void _OnActivated() = 0;    // NOLINT(bugprone-reserved-identifier)
  virtual void _OnDeactivated() = 0;  // NOLINT(bugprone-reserved-identifier)
};

// Added by a pool to every copy it makes: knows the pool and tells the copy's other code when
// the copy is handed out and when it is given back.
class PoolableElement final : public engine::Component, public IPoolable {
 public:
  // The pool that made the copy, or nullptr once that pool is gone.
  [[nodiscard]] IPool* Pool() const;
  void SetPool(IPool* pool);

  engine::Event<> OnActivatedEvent;
  engine::Event<> OnDeactivatedEvent;

  // Goes up each time the copy is given back to its pool; PoolHandle compares it.
  [[nodiscard]] uint32_t Generation() const { return _generation; }
  void NextGeneration() { ++_generation; }

  bool Return() override;
  bool Remove() override;
  void _OnActivated() override { OnActivatedEvent.Fire(); }
  void _OnDeactivated() override { OnDeactivatedEvent.Fire(); }

 private:
  IPool* _pool = nullptr;
  uint32_t _generation = 0;
  engine::Ref<engine::Object> _poolObject;  // tells whether _pool still exists
};

}  // namespace Plinth
