#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "engine/scene/asset_ref.h"
#include "engine/scene/enum_names.h"
#include "engine/scene/layers.h"

namespace engine {

class Fields;
class Template;

// A stored reference to a template by name ("cloth", "levels/level_01").
// Loading resolves it; a copy shares the parsed template.
class TemplateRef {
 public:
  TemplateRef() = default;
  TemplateRef(std::string name, std::shared_ptr<const Template> resolved)
      : _name(std::move(name)), _template(std::move(resolved)) {}

  [[nodiscard]] const std::string& Name() const { return _name; }
  [[nodiscard]] const Template* Get() const { return _template.get(); }
  [[nodiscard]] const std::shared_ptr<const Template>& Shared() const { return _template; }
  explicit operator bool() const { return _template != nullptr; }
  bool operator==(const TemplateRef& other) const { return _template == other._template; }

 private:
  std::string _name;
  std::shared_ptr<const Template> _template;
};

// GCC's -Wshadow flags scoped enumerators named like the math types, though they are
// only ever reached qualified (FieldKind::Vec2); nothing is shadowed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Enum,
  Vec2,
  Vec3,
  Quat,
  Color,
  NodeRef,
  ComponentRef,
  TemplateRef,
  Event,      // a SceneEvent: its bindings to actions
  Asset,      // an AssetRef: a shared asset by name
  Layer,      // a LayerIndex: a layer by name or number
  LayerMask,  // a LayerMask: layers by name or number, or the raw bits
  List,
  Array,
  Struct,
};
#pragma GCC diagnostic pop

// How generic code reads, writes and copies one C++ field type without
// knowing it. One static descriptor per type, made by FieldTypeOf<T>().
struct FieldType {
  FieldKind kind;
  std::string_view description;  // "an integer", for load errors
  void (*copy)(void* to, const void* from);

  // Enum
  std::span<const EnumMember> members = {};
  long long (*getEnum)(const void* value) = nullptr;
  void (*setEnum)(void* value, long long raw) = nullptr;

  // NodeRef / ComponentRef: the handle as a plain id, and for components
  // the first component of the right type on a node.
  ObjectId (*getId)(const void* value) = nullptr;
  void (*setId)(void* value, ObjectId id) = nullptr;
  Component* (*pick)(Node& node) = nullptr;

  // Asset: finds the named asset and stores it (false and why when there is none);
  // an empty name clears the reference.
  bool (*findAsset)(void* value, const std::string& name, std::string& why) = nullptr;
  const std::string& (*assetName)(const void* value) = nullptr;

  // List / Array
  const FieldType* element = nullptr;
  size_t (*size)(const void* list) = nullptr;
  void (*resize)(void* list, size_t size) = nullptr;  // List only
  void* (*at)(void* list, size_t index) = nullptr;

  // Struct: a plain type with its own Reflect(Fields&)
  void (*reflect)(void* value, Fields& fields) = nullptr;
};

template <class T>
const FieldType& FieldTypeOf();

// The visitor every Reflect(Fields&) is called with. Components list their
// stored fields once: f("jumpForce", jumpForce); f("blade", _blade);
class Fields {
 public:
  virtual ~Fields() = default;

  template <class T>
  void operator()(std::string_view name, T& value) {
    Visit(name, &value, FieldTypeOf<std::remove_cv_t<T>>());
  }

  virtual void Visit(std::string_view name, void* value, const FieldType& type) = 0;
};

// ---------------------------------------------------------------- descriptors

namespace detail {

template <class T>
void CopyValue(void* to, const void* from) {
  *static_cast<T*>(to) = *static_cast<const T*>(from);
}

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T>
struct IsArray : std::false_type {};
template <class E, size_t N>
struct IsArray<std::array<E, N>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};

template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {
  using Asset = T;
};

template <class T>
concept Reflectable = requires(T& value, Fields& fields) {
  value.Reflect(fields);
};

template <class T>
FieldType Plain(FieldKind kind, std::string_view description) {
  FieldType type{kind, description, &CopyValue<T>};
  return type;
}

// The field types that carry more than a kind and a description, one maker each.

template <class T>
FieldType AssetFieldType() {
  using Traits = AssetTraits<typename IsAssetRef<T>::Asset>;
  FieldType type = Plain<T>(FieldKind::Asset, Traits::kDescription);
  type.findAsset = [](void* v, const std::string& name, std::string& why) {
    if (name.empty()) {
      *static_cast<T*>(v) = {};
      return true;
    }
    auto found = Traits::Find(name);
    if (!found) {
      why = found.error();
      return false;
    }
    *static_cast<T*>(v) = T(name, std::move(found).value());
    return true;
  };
  type.assetName = [](const void* v) -> const std::string& {
    return static_cast<const T*>(v)->Name();
  };
  return type;
}

inline FieldType EventFieldType() {
  FieldType type{
      FieldKind::Event, "an array of {\"target\": node path, \"action\": \"Type.Method\"}",
      // Only the bindings are stored; code subscribers stay with the original.
      [](void* to, const void* from) {
        static_cast<SceneEvent*>(to)->SetBindings(static_cast<const SceneEvent*>(from)->Bindings());
      }};
  return type;
}

template <class T>
FieldType EnumFieldType() {
  static_assert(HasEnumNames<T>, "declare the enum's member names with ENGINE_ENUM");
  FieldType type = Plain<T>(FieldKind::Enum, "a member name");
  type.members = EnumMembersOf<T>();
  type.getEnum = [](const void* v) { return static_cast<long long>(*static_cast<const T*>(v)); };
  type.setEnum = [](void* v, long long raw) { *static_cast<T*>(v) = static_cast<T>(raw); };
  return type;
}

template <class T>
FieldType RefFieldType() {
  using Target = typename IsRef<T>::Target;
  constexpr bool isNode = std::is_same_v<Target, Node>;
  FieldType type = Plain<T>(isNode ? FieldKind::NodeRef : FieldKind::ComponentRef,
                            "a node path from the template root, or null");
  type.getId = [](const void* v) { return static_cast<const T*>(v)->Id(); };
  type.setId = [](void* v, ObjectId id) { *static_cast<T*>(v) = T::FromId(id); };
  if constexpr (!isNode) {
    static_assert(std::is_base_of_v<Component, Target>, "Ref fields point at nodes or components");
    type.pick = [](Node& node) -> Component* { return node.GetComponent<Target>(); };
  }
  return type;
}

template <class T>
FieldType ListFieldType() {
  FieldType type = Plain<T>(FieldKind::List, "an array");
  type.element = &FieldTypeOf<typename T::value_type>();
  type.size = [](const void* v) { return static_cast<const T*>(v)->size(); };
  type.resize = [](void* v, size_t n) { static_cast<T*>(v)->resize(n); };
  type.at = [](void* v, size_t i) -> void* { return &(*static_cast<T*>(v))[i]; };
  return type;
}

template <class T>
FieldType ArrayFieldType() {
  FieldType type = Plain<T>(FieldKind::Array, "an array");
  type.element = &FieldTypeOf<typename T::value_type>();
  type.size = [](const void*) { return std::tuple_size_v<T>; };
  type.at = [](void* v, size_t i) -> void* { return &(*static_cast<T*>(v))[i]; };
  return type;
}

template <class T>
FieldType StructFieldType() {
  FieldType type = Plain<T>(FieldKind::Struct, "an object");
  type.reflect = [](void* v, Fields& fields) { static_cast<T*>(v)->Reflect(fields); };
  return type;
}

}  // namespace detail

template <class T>
const FieldType& FieldTypeOf() {
  static const FieldType cached = [] {
    if constexpr (std::is_same_v<T, bool>) {
      return detail::Plain<T>(FieldKind::Bool, "true or false");
    } else if constexpr (std::is_same_v<T, int>) {
      return detail::Plain<T>(FieldKind::Int, "an integer");
    } else if constexpr (std::is_same_v<T, float>) {
      return detail::Plain<T>(FieldKind::Float, "a number");
    } else if constexpr (std::is_same_v<T, std::string>) {
      return detail::Plain<T>(FieldKind::String, "a string");
    } else if constexpr (std::is_same_v<T, Vec2>) {
      return detail::Plain<T>(FieldKind::Vec2, "an array of 2 numbers");
    } else if constexpr (std::is_same_v<T, Vec3>) {
      return detail::Plain<T>(FieldKind::Vec3, "an array of 3 numbers");
    } else if constexpr (std::is_same_v<T, Quat>) {
      return detail::Plain<T>(FieldKind::Quat, "an array of 3 Euler angles in degrees");
    } else if constexpr (std::is_same_v<T, Color>) {
      return detail::Plain<T>(FieldKind::Color, "a colour \"#RRGGBBAA\" or 4 numbers");
    } else if constexpr (std::is_same_v<T, TemplateRef>) {
      return detail::Plain<T>(FieldKind::TemplateRef, "a template name or null");
    } else if constexpr (std::is_same_v<T, LayerIndex>) {
      return detail::Plain<T>(FieldKind::Layer, "a layer name or a layer from 0 to 31");
    } else if constexpr (std::is_same_v<T, LayerMask>) {
      return detail::Plain<T>(FieldKind::LayerMask,
                              "an array of layer names or numbers, a layer name, or an integer");
    } else if constexpr (detail::IsAssetRef<T>::value) {
      return detail::AssetFieldType<T>();
    } else if constexpr (std::is_same_v<T, SceneEvent>) {
      return detail::EventFieldType();
    } else if constexpr (std::is_enum_v<T>) {
      return detail::EnumFieldType<T>();
    } else if constexpr (detail::IsRef<T>::value) {
      return detail::RefFieldType<T>();
    } else if constexpr (detail::IsVector<T>::value) {
      return detail::ListFieldType<T>();
    } else if constexpr (detail::IsArray<T>::value) {
      return detail::ArrayFieldType<T>();
    } else if constexpr (detail::Reflectable<T>) {
      return detail::StructFieldType<T>();
    } else {
      static_assert(sizeof(T) == 0, "this type cannot be a stored field");
    }
  }();
  return cached;
}

}  // namespace engine
