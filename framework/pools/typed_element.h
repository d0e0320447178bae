#pragma once

#include <string>

namespace Plinth {

// Supplied by a component on a template: the type name the pools manager keys its pool by.
class ITypedElement {
 public:
  virtual ~ITypedElement() = default;
  [[nodiscard]] virtual std::string TypeAsString() const = 0;
};

}  // namespace Plinth
