#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/result.h"

namespace Plinth {

// Small operations on lists that hand out and remove elements.
class ListExtensions {
 public:
  // The element that stood at index, removed from the list; an index outside it is an error.
  template <class T>
  static engine::Result<T> GetAndRemove(std::vector<T>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
      return engine::Error{
          fmt::format("Index {} is out of range for a list of {} elements", index, list.size())};
    }
    T element = std::move(list[static_cast<size_t>(index)]);
    list.erase(list.begin() + index);
    return element;
  }

  // A uniformly chosen element (one draw of the engine's random generator), removed.
  template <class T>
  static engine::Result<T> GetRandomAndRemove(std::vector<T>& list) {
    if (list.empty()) return engine::Error{"List is empty"};
    return GetAndRemove(list, engine::Random::Range(0, static_cast<int>(list.size())));
  }

  // The last element, removed.
  template <class T>
  static engine::Result<T> GetLastAndRemove(std::vector<T>& list) {
    if (list.empty()) return engine::Error{"List is empty"};
    T element = std::move(list.back());
    list.pop_back();
    return element;
  }

  // Reorders the list by drawing its elements one by one at random: exactly one random draw
  // per element, the last over a single element; every order is equally likely.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    std::vector<T> pool = std::move(list);
    list.clear();
    list.reserve(pool.size());
    while (!pool.empty()) list.push_back(std::move(GetRandomAndRemove(pool).value()));
  }
};

}  // namespace Plinth
