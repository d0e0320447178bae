#pragma once

#include <cstdint>

namespace engine {

// Identifies one live object. Slots are reused; the generation tells a new
// occupant from the one a handle was made for. Index 0 is never used.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;

  [[nodiscard]] bool IsNone() const { return index == 0; }
  bool operator==(const ObjectId&) const = default;
};

// Base of everything a Ref can point at (nodes, components, assets).
// An object is reachable through Refs from construction until it is
// destroyed (or released, for objects the world tears down in two steps).
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  [[nodiscard]] ObjectId Id() const { return _id; }

 protected:
  // Makes every Ref to this object read as empty from now on, ahead of deletion.
  void ReleaseId();

 private:
  ObjectId _id;
};

namespace detail {
// The live object with this id, or nullptr when it is gone.
Object* ResolveObject(ObjectId id);
}  // namespace detail

}  // namespace engine
