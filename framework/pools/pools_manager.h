#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/result.h"
#include "engine/scene/enum_names.h"
#include "framework/pools/pool.h"

namespace Plinth {

class IPoolsManager {
 public:
  virtual ~IPoolsManager() = default;

  // The type strings that have a pool, in the order the pools were added.
  [[nodiscard]] virtual std::vector<std::string> AvailableTypes() const = 0;
  // A copy from the pool of that type; an error when no pool has that key.
  virtual engine::Result<engine::Node*> Get(std::string_view typeAsString) = 0;
  template <class T>
  engine::Result<T*> Get(std::string_view typeAsString) {
    engine::Result<engine::Node*> node = Get(typeAsString);
    if (!node) return engine::Error{node.error()};
    return node.value() ? node.value()->GetComponent<T>() : nullptr;
  }
  // By the text form of a type value (an enumeration member's name, a number's digits).
  template <class T, class TType>
  requires(!std::is_convertible_v<const TType&, std::string_view>) engine::Result<T*> Get(
      const TType& type) {
    const std::string text = TypeText(type);
    return Get<T>(std::string_view(text));
  }
  [[nodiscard]] virtual engine::Result<engine::Node*> GetPrefab(
      std::string_view typeAsString) const = 0;
  // Through the node's ITypedElement; false when it has none, its type has no pool, or the
  // pool does not take the node.
  virtual bool Remove(engine::Node& node) = 0;
  virtual void RemoveAll() = 0;
  virtual bool Return(engine::Node& node) = 0;
  virtual void ReturnAll() = 0;

 private:
  template <class TType>
  static std::string TypeText(const TType& type) {
    if constexpr (std::is_enum_v<TType>) {
      return std::string(engine::EnumName(type));
    } else {
      return std::to_string(type);
    }
  }
};

// One pool per template type, for the templates listed in its scene data. Placed in a scene
// on a node without children; the pools are made when it is created.
class PoolsManager final : public engine::Component, public IPoolsManager {
 public:
  static constexpr int kDefaultInitialCountPerType = 4;

  [[nodiscard]] std::vector<std::string> AvailableTypes() const override;
  using IPoolsManager::Get;
  engine::Result<engine::Node*> Get(std::string_view typeAsString) override;
  [[nodiscard]] engine::Result<engine::Node*> GetPrefab(
      std::string_view typeAsString) const override;
  bool Remove(engine::Node& node) override;
  void RemoveAll() override;
  bool Return(engine::Node& node) override;
  void ReturnAll() override;

  // The pool under a type string, or nullptr.
  [[nodiscard]] Pool* FindPool(std::string_view typeAsString) const;

  // Scene data, for code that builds a manager on an inactive node before activating it.
  void SetTemplatesForPooling(std::vector<engine::Ref<engine::Node>> templates) {
    _templatesForPooling = std::move(templates);
  }
  void SetInitialCountPerType(int count) { _initialCountPerType = count; }

  void Reflect(engine::Fields& f) override;
  void Awake() override;

 private:
  engine::Result<Pool*> PoolFor(std::string_view typeAsString) const;
  Pool* PoolOfNode(const engine::Node& node) const;

  std::vector<engine::Ref<engine::Node>> _templatesForPooling;
  int _initialCountPerType = kDefaultInitialCountPerType;
  std::vector<std::pair<std::string, engine::Ref<Pool>>> _pools;  // in order of adding
};

}  // namespace Plinth
