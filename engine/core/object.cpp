#include "engine/core/object.h"

#include <vector>

#include "engine/core/check.h"

namespace engine {
namespace {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

// All objects live on the main thread, so the table needs no lock.
struct Registry {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays empty: it is "none"
  std::vector<uint32_t> free;

  ObjectId Add(Object* object) {
    uint32_t index;
    if (!free.empty()) {
      index = free.back();
      free.pop_back();
    } else {
      index = static_cast<uint32_t>(slots.size());
      slots.push_back({});
    }
    slots[index].object = object;
    return {index, slots[index].generation};
  }

  void Remove(ObjectId id) {
    Slot& slot = slots[id.index];
    if (!ENGINE_CHECK(slot.generation == id.generation, "object released twice")) return;
    slot.object = nullptr;
    ++slot.generation;
    free.push_back(id.index);
  }
};

Registry& TheRegistry() {
  static Registry* registry = new Registry();  // never destroyed: objects may outlive statics
  return *registry;
}

}  // namespace

Object::Object() : _id(TheRegistry().Add(this)) {}

Object::~Object() {
  ReleaseId();
}

void Object::ReleaseId() {
  if (_id.IsNone()) return;
  TheRegistry().Remove(_id);
  _id = {};
}

namespace detail {

Object* ResolveObject(ObjectId id) {
  const Registry& registry = TheRegistry();
  if (id.index == 0 || id.index >= registry.slots.size()) return nullptr;
  const Slot& slot = registry.slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

}  // namespace detail
}  // namespace engine
