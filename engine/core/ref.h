#pragma once

#include <concepts>
#include <cstddef>
#include <functional>

#include "engine/core/check.h"
#include "engine/core/object.h"

namespace engine {

// A weak handle to a node, component or asset: it reads as empty once its
// object has been destroyed, so holders never see a dangling pointer.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* object) : _id(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}  // NOLINT
  Ref(T& object) : _id(static_cast<const Object&>(object).Id()) {}                         // NOLINT
  template <class U>
  requires std::derived_from<U, T> Ref(const Ref<U>& other) : _id(other.Id()) {}  // NOLINT

  // The object, or nullptr when there is none or it was destroyed.
  [[nodiscard]] T* Get() const {
    Object* object = detail::ResolveObject(_id);
    return object ? static_cast<T*>(object) : nullptr;
  }
  [[nodiscard]] T* operator->() const {
    T* object = Get();
    // No stand-in object: without checks this is a null dereference at the caller.
    ENGINE_CHECK(object, "Ref used after its object was destroyed (check it first)");
    return object;
  }
  [[nodiscard]] T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }

  // True when the handle was never set or its object is gone.
  [[nodiscard]] bool Expired() const { return Get() == nullptr; }
  [[nodiscard]] ObjectId Id() const { return _id; }
  void Reset() { _id = {}; }
  // For loaders and copiers that carry handles as plain ids.
  static Ref FromId(ObjectId id) {
    Ref ref;
    ref._id = id;
    return ref;
  }

  // Two handles are equal when they were made for the same object.
  bool operator==(const Ref& other) const { return _id == other._id; }
  bool operator==(const T* object) const { return Get() == object; }

 private:
  ObjectId _id;
};

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
  size_t operator()(const engine::Ref<T>& ref) const noexcept {
    return std::hash<uint64_t>()((uint64_t{ref.Id().index} << 32) | ref.Id().generation);
  }
};
