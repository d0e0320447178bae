#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Names one subscription so it can be removed again.
struct Subscription {
  uint64_t id = 0;
  [[nodiscard]] bool IsNone() const { return id == 0; }
  bool operator==(const Subscription&) const = default;
};

// A multicast callback. Subscribers run in subscription order, synchronously,
// over the list as it stood when the firing began: one added or removed from
// inside a handler takes effect from the next firing. Firing allocates nothing.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  // A handler that can only be removed through the returned subscription.
  Subscription Add(Handler handler) { return Insert(std::move(handler), Key{}); }

  // A free function; Remove(function) takes it away again. A template, so that a lambda
  // (which also converts to a function pointer) picks the Handler overload unambiguously.
  template <class F>
  requires std::same_as<F, void (*)(Args...)> Subscription Add(F function) {
    return Insert(Handler(function), KeyOf(function));
  }

  // A member function of an object; Remove(object, method) takes it away again.
  template <class C>
  Subscription Add(C* object, void (C::*method)(Args...)) {
    return Insert([object, method](Args... args) { (object->*method)(args...); },
                  KeyOf(object, method));
  }

  // Each Remove takes away the most recently added equal subscriber, if any.
  bool Remove(Subscription subscription) {
    return RemoveLast([&](const Entry& e) { return e.subscription == subscription; });
  }
  bool Remove(void (*function)(Args...)) {
    Key key = KeyOf(function);
    return RemoveLast([&](const Entry& e) { return e.key == key; });
  }
  template <class C>
  bool Remove(C* object, void (C::*method)(Args...)) {
    Key key = KeyOf(object, method);
    return RemoveLast([&](const Entry& e) { return e.key == key; });
  }
  void Clear() { _entries.reset(); }

  [[nodiscard]] bool Empty() const { return !_entries || _entries->empty(); }
  [[nodiscard]] size_t Count() const { return _entries ? _entries->size() : 0; }

  // Runs every subscriber; an event without subscribers does nothing.
  void Fire(Args... args) const {
    std::shared_ptr<const std::vector<Entry>> snapshot = _entries;
    if (!snapshot) return;
    for (const Entry& entry : *snapshot) entry.handler(args...);
  }
  void operator()(Args... args) const { Fire(args...); }

 private:
  // Identity of a subscriber for removal by value: the function or the
  // (object, method) pair, as raw bytes. An empty key never matches.
  struct Key {
    unsigned char bytes[32] = {};
    bool set = false;
    bool operator==(const Key& other) const {
      return set && other.set && std::memcmp(bytes, other.bytes, sizeof bytes) == 0;
    }
  };
  struct Entry {
    Handler handler;
    Key key;
    Subscription subscription;
  };

  static Key KeyOf(void (*function)(Args...)) {
    Key key;
    std::memcpy(key.bytes, &function, sizeof function);
    key.set = true;
    return key;
  }
  template <class C>
  static Key KeyOf(C* object, void (C::*method)(Args...)) {
    static_assert(sizeof object + sizeof method <= sizeof(Key::bytes));
    Key key;
    std::memcpy(key.bytes, &object, sizeof object);
    std::memcpy(key.bytes + sizeof object, &method, sizeof method);
    key.set = true;
    return key;
  }

  Subscription Insert(Handler handler, Key key) {
    auto next = _entries ? std::make_shared<std::vector<Entry>>(*_entries)
                         : std::make_shared<std::vector<Entry>>();
    Subscription subscription{++_nextId};
    next->push_back({std::move(handler), key, subscription});
    _entries = std::move(next);
    return subscription;
  }

  template <class Match>
  bool RemoveLast(Match match) {
    if (!_entries) return false;
    auto found = std::find_if(_entries->rbegin(), _entries->rend(), match);
    if (found == _entries->rend()) return false;
    auto next = std::make_shared<std::vector<Entry>>(*_entries);
    next->erase(next->begin() + (std::distance(found, _entries->rend()) - 1));
    _entries = next->empty() ? nullptr : std::move(next);
    return true;
  }

  // Copied on write, so a firing keeps its own snapshot alive.
  std::shared_ptr<const std::vector<Entry>> _entries;
  uint64_t _nextId = 0;
};

}  // namespace engine
