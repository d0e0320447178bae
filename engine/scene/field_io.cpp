/*
 * Converts reflected values to and from JSON, and re-points the references inside copied
 * components. Reading starts with ParseJson; ReadFields then hands a JsonReader to the type's
 * reflect function, and ReadValue chooses a reader by field kind, coming back to ReadFields for
 * nested structs. Node paths and action targets are only recorded in the LoadContext during that
 * walk, so ResolveRefs has to run afterwards, when the tree is complete and before a recorded
 * field moves or dies. The context also keeps the first error, which ends the remaining steps.
 * WriteFields and RemapRefs use the same reflection walk with a JsonWriter and a Remapper.
 */
#include "engine/scene/detail/field_io.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "engine/scene/asset_name.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/template.h"

namespace engine::detail {
namespace {

// Builds the number digit by digit in base 16 and scales it to 0-1: "ff" gives 15 * 16 + 15 = 255
// and so 1.0, "80" gives 128 / 255, about 0.502. The length is not checked here, so the caller
// passes exactly two digits. On a bad digit the channel is left alone.
bool ParseHexByte(std::string_view text, float& channel) {
  int value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    value = value * 16 + digit;
  }
  channel = static_cast<float>(value) / 255.0f;
  return true;
}

// Accepts "#rrggbb", "#rrggbbaa" or an array of exactly four numbers. Array channels are taken as
// they are, without a clamp to 0-1. The color is assigned only after the whole value has been
// read, so a refused value leaves it unchanged.
bool ReadColor(const Json& value, Color& color) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    // The sizes count the '#': 1 + 6 digits or 1 + 8. Checking them first is what makes the fixed
    // substr offsets below valid.
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Alpha starts at 1, so a six-digit color is opaque: "#ff8000" becomes about (1, 0.502, 0, 1).
    Color parsed{1, 1, 1, 1};
    std::string_view digits(text);
    digits.remove_prefix(1);
    if (!ParseHexByte(digits.substr(0, 2), parsed.r) ||
        !ParseHexByte(digits.substr(2, 2), parsed.g) ||
        !ParseHexByte(digits.substr(4, 2), parsed.b)) {
      return false;
    }
    if (digits.size() == 8 && !ParseHexByte(digits.substr(6, 2), parsed.a)) return false;
    color = parsed;
    return true;
  }
  float channels[4];
  if (!value.is_array() || value.size() != 4 || !ReadVec(value, channels, 4)) return false;
  color = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

std::string EnumChoices(const FieldType& type) {
  std::string choices;
  for (const EnumMember& member : type.members) {
    if (!choices.empty()) choices += ", ";
    choices += member.name;
  }
  return choices;
}

}  // namespace

int ReadLayer(const Json& value, const JsonPointer& pointer, LoadContext& context) {
  if (value.is_string()) {
    const std::string& name = value.get_ref<const std::string&>();
    int layer = Layers::NameToLayer(name);
    // A negative layer stands for an unknown name. It is returned as it is, and callers test for a
    // result below 0 rather than looking at the context.
    if (layer < 0) {
      context.Fail(pointer, fmt::format("no layer is named {} (named layers: {})", Quote(name),
                                        Layers::Describe()));
    }
    return layer;
  }
  // The range is tested on the 64-bit value before narrowing to int; 4294967296 narrowed first
  // would turn into 0 and pass as a layer.
  if (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() < 32) {
    return value.get<int>();
  }
  context.Fail(pointer, fmt::format("expected a layer name or a layer from 0 to 31, got {}",
                                    Describe(value)));
  return -1;
}

namespace {

// [{"target": "Path/To/Node", "action": "Type.Method"}, ...]: the actions are
// found now, the targets once the whole file is read (they may come later in it).
void ReadBindings(const Json& value, SceneEvent& event, const FieldType& type,
                  const JsonPointer& pointer, LoadContext& context) {
  // Null removes the bindings, which is allowed even where references are not, as is an empty
  // array below.
  if (value.is_null()) return event.ClearBindings();
  if (!value.is_array()) {
    return context.Fail(pointer,
                        fmt::format("expected {}, got {}", type.description, Describe(value)));
  }
  if (!context.allowRefs && !value.empty()) {
    return context.Fail(pointer, "actions can only be bound in templates and scenes");
  }
  // Entries are gathered in local vectors, so an error in any of them returns before the event has
  // been touched.
  std::vector<EventBinding> bindings(value.size());
  std::vector<std::string> targets(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    const Json& entry = value[i];
    JsonPointer at = pointer.Index(i);
    if (!entry.is_object()) {
      return context.Fail(at, fmt::format("expected {{\"target\": node path, \"action\": "
                                          "\"Type.Method\"}}, got {}",
                                          Describe(entry)));
    }
    // Unknown keys are looked for before the required ones, so a misspelled "target" is reported
    // under the key that was written, not as a missing target.
    for (const auto& [key, unused] : entry.items()) {
      if (key != "target" && key != "action") {
        return context.Fail(at.Key(key), fmt::format("unknown key {}", Quote(key)));
      }
    }
    auto target = entry.find("target");
    if (target == entry.end() || !target->is_string()) {
      return context.Fail(at.Key("target"), "expected the node path of the action's target");
    }
    auto action = entry.find("action");
    if (action == entry.end() || !action->is_string()) {
      return context.Fail(at.Key("action"), "expected an action name \"Type.Method\"");
    }
    const std::string& name = action->get_ref<const std::string&>();
    bindings[i].action = ComponentRegistry::FindAction(name);
    if (!bindings[i].action) {
      return context.Fail(at.Key("action"), fmt::format("unknown action {}", Quote(name)));
    }
    targets[i] = target->get<std::string>();
  }
  // The bindings must be stored before their addresses are taken: a pending reference points at
  // the event's own elements, not at the local vector that is moved from here. The event's
  // bindings must then stay in place until ResolveRefs has filled in the targets.
  event.SetBindings(std::move(bindings));
  std::vector<EventBinding>& stored = event.MutableBindings();
  for (size_t i = 0; i < stored.size(); ++i) {
    // The pointer is turned into text now because JsonPointer links live on the reader's stack and
    // are gone by the time ResolveRefs reports an error. Setting the action marks the field as an
    // EventBinding.
    context.refs.push_back({&stored[i], &type, std::move(targets[i]),
                            pointer.Index(i).Key("target").Text(), stored[i].action});
  }
}

// Declared ahead because ReadElements and ReadValue call each other for nested lists.
void ReadValue(const Json& value, void* field, const FieldType& type, const JsonPointer& pointer,
               LoadContext& context);

// The load error for a value of the wrong JSON type.
void FailExpected(const Json& value, const FieldType& type, const JsonPointer& pointer,
                  LoadContext& context) {
  context.Fail(pointer, fmt::format("expected {}, got {}", type.description, Describe(value)));
}

void ReadInt(const Json& value, int& field, const FieldType& type, const JsonPointer& pointer,
             LoadContext& context) {
  if (!value.is_number_integer()) return FailExpected(value, type, pointer, context);
  // Non-negative numbers are parsed as unsigned, and they need their own comparison:
  // 18446744073709551615 read as int64_t would become -1 and slip through the signed check. With
  // it, 3000000000 is refused because it is above 2147483647.
  if (value.is_number_unsigned()
          ? value.get<uint64_t>() > uint64_t{INT32_MAX}
          : (value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX)) {
    return context.Fail(pointer, fmt::format("{} does not fit a 32-bit integer", Describe(value)));
  }
  field = static_cast<int>(value.get<int64_t>());
}

void ReadFloatField(const Json& value, float& field, const FieldType& type,
                    const JsonPointer& pointer, LoadContext& context) {
  // The type is tested apart from the range so that a string gets the "expected" message, while a
  // number such as 1e39 is told that it does not fit.
  if (!value.is_number()) return FailExpected(value, type, pointer, context);
  if (!ReadFloat(value, field)) {
    return context.Fail(pointer, fmt::format("{} does not fit a 32-bit float", Describe(value)));
  }
}

void ReadEnum(const Json& value, void* field, const FieldType& type, const JsonPointer& pointer,
              LoadContext& context) {
  // Names must match exactly, including case. A value that is not a string and a name that matches
  // no member both fall through to the error that lists the choices.
  if (value.is_string()) {
    for (const EnumMember& member : type.members) {
      if (member.name == value.get_ref<const std::string&>())
        return type.setEnum(field, member.value);
    }
  }
  context.Fail(pointer,
               fmt::format("expected one of {}, got {}", EnumChoices(type), Describe(value)));
}

// An array of exactly N numbers.
template <int N>
bool ReadFloats(const Json& value, float (&out)[N]) {
  // The size has to be checked before ReadVec, which indexes the array without looking at its
  // length.
  return value.is_array() && value.size() == N && ReadVec(value, out, N);
}

// A node path, resolved once the whole file is read (the node may come later in it).
void ReadObjectRef(const Json& value, void* field, const FieldType& type,
                   const JsonPointer& pointer, LoadContext& context) {
  // Null needs no lookup, so the reference is cleared at once. It is accepted even when allowRefs
  // is false, since it names no node.
  if (value.is_null()) return type.setId(field, {});
  if (!value.is_string()) return FailExpected(value, type, pointer, context);
  if (!context.allowRefs) {
    return context.Fail(pointer, "references to nodes are only allowed in templates and scenes");
  }
  // The field and its type description are kept by address, so both must stay alive and unmoved
  // until ResolveRefs runs.
  context.refs.push_back({field, &type, value.get<std::string>(), pointer.Text()});
}

void ReadTemplateRef(const Json& value, TemplateRef& field, const FieldType& type,
                     const JsonPointer& pointer, LoadContext& context) {
  if (value.is_null()) {
    field = {};
    return;
  }
  if (!value.is_string()) return FailExpected(value, type, pointer, context);
  std::string name = value.get<std::string>();
  // The template is loaded right here, unlike a node path, because it does not depend on the rest
  // of this file. A load error is passed on with this field's pointer in front.
  auto loaded = Templates::Load(name);
  if (!loaded)
    return context.Fail(pointer, fmt::format("template {}: {}", Quote(name), loaded.error()));
  // Recorded only after a successful load, so the list of used templates never gains a name that
  // failed here.
  context.Use(name);
  field = TemplateRef(name, loaded.value());
}

// The bits as a number, one layer's name, or a list of layer names.
void ReadLayerMask(const Json& value, LayerMask& field, const FieldType& type,
                   const JsonPointer& pointer, LoadContext& context) {
  // A bare number is the mask itself, while a number inside a list is a layer index: 3 selects
  // layers 0 and 1, but [3] selects layer 3 alone, which is the mask 8.
  if (value.is_number_integer()) {
    // Both the signed and the unsigned spelling of 32 bits are accepted, so -1 and 4294967295 mean
    // the same mask with every layer set. Anything from -2147483648 to 4294967295 fits.
    if (value.is_number_unsigned()
            ? value.get<uint64_t>() > uint64_t{UINT32_MAX}
            : (value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > int64_t{UINT32_MAX})) {
      return context.Fail(pointer, fmt::format("{} does not fit 32 layer bits", Describe(value)));
    }
    field.value = static_cast<int>(static_cast<uint32_t>(value.get<int64_t>()));
    return;
  }
  if (value.is_string()) {
    int layer = ReadLayer(value, pointer, context);
    if (layer >= 0) field.value = static_cast<int>(1u << layer);
    return;
  }
  if (!value.is_array()) return FailExpected(value, type, pointer, context);
  // The bits are collected apart from the field, so one bad entry leaves the old mask in place.
  // Layers 0 and 3 give 1 | 8 = 9, a repeated layer changes nothing, and an empty list gives 0.
  uint32_t bits = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    int layer = ReadLayer(value[i], pointer.Index(i), context);
    if (layer < 0) return;
    bits |= 1u << layer;
  }
  field.value = static_cast<int>(bits);
}

void ReadAsset(const Json& value, void* field, const FieldType& type, const JsonPointer& pointer,
               LoadContext& context) {
  // Null is handed on as an empty name, so findAsset decides what having no asset means for this
  // type and supplies the reason when it refuses.
  if (!value.is_null() && !value.is_string()) return FailExpected(value, type, pointer, context);
  std::string why;
  if (!type.findAsset(field, value.is_null() ? std::string() : value.get<std::string>(), why)) {
    context.Fail(pointer, why);
  }
}

// A list takes the array's length; a fixed array must already have it.
void ReadElements(const Json& value, void* field, const FieldType& type, const JsonPointer& pointer,
                  LoadContext& context) {
  if (!value.is_array()) return FailExpected(value, type, pointer, context);
  if (type.kind == FieldKind::Array && value.size() != type.size(field)) {
    return context.Fail(pointer, fmt::format("expected an array of {} elements, got {}",
                                             type.size(field), value.size()));
  }
  // The list gets its final length before any element is read. Elements may record their addresses
  // for ResolveRefs, and growing the list one by one could move those already recorded.
  if (type.kind == FieldKind::List) type.resize(field, value.size());
  // Stops at the first error. Elements read before it keep their new values, so after a failed
  // load the object may be partly filled.
  for (size_t i = 0; i < value.size() && !context.failed(); ++i) {
    ReadValue(value[i], type.at(field, i), *type.element, pointer.Index(i), context);
  }
}

void ReadValue(const Json& value, void* field, const FieldType& type, const JsonPointer& pointer,
               LoadContext& context) {
  // Records the wrong-type error and leaves the field as it was. The cases return its void result,
  // so an error and the end of the case are one statement.
  auto expected = [&] { FailExpected(value, type, pointer, context); };
  switch (type.kind) {
    case FieldKind::Bool:
      if (!value.is_boolean()) return expected();
      *static_cast<bool*>(field) = value.get<bool>();
      return;
    case FieldKind::Int:
      return ReadInt(value, *static_cast<int*>(field), type, pointer, context);
    case FieldKind::Float:
      return ReadFloatField(value, *static_cast<float*>(field), type, pointer, context);
    case FieldKind::String:
      if (!value.is_string()) return expected();
      *static_cast<std::string*>(field) = value.get<std::string>();
      return;
    case FieldKind::Enum:
      return ReadEnum(value, field, type, pointer, context);
    // Vectors are read into a local array first, since ReadVec may have filled some components
    // before it meets a bad one.
    case FieldKind::Vec2: {
      float v[2];
      if (!ReadFloats(value, v)) return expected();
      *static_cast<Vec2*>(field) = {v[0], v[1]};
      return;
    }
    case FieldKind::Vec3: {
      float v[3];
      if (!ReadFloats(value, v)) return expected();
      *static_cast<Vec3*>(field) = {v[0], v[1], v[2]};
      return;
    }
    // The file holds a rotation as three Euler angles, not as four quaternion components;
    // WriteValue converts back with EulerFromQuat.
    case FieldKind::Quat: {
      float v[3];
      if (!ReadFloats(value, v)) return expected();
      *static_cast<Quat*>(field) = QuatFromEuler({v[0], v[1], v[2]});
      return;
    }
    case FieldKind::Color:
      if (!ReadColor(value, *static_cast<Color*>(field))) return expected();
      return;
    case FieldKind::NodeRef:
    case FieldKind::ComponentRef:
      return ReadObjectRef(value, field, type, pointer, context);
    case FieldKind::TemplateRef:
      return ReadTemplateRef(value, *static_cast<TemplateRef*>(field), type, pointer, context);
    case FieldKind::Event:
      return ReadBindings(value, *static_cast<SceneEvent*>(field), type, pointer, context);
    case FieldKind::Layer: {
      int layer = ReadLayer(value, pointer, context);
      if (layer >= 0) static_cast<LayerIndex*>(field)->value = layer;
      return;
    }
    case FieldKind::LayerMask:
      return ReadLayerMask(value, *static_cast<LayerMask*>(field), type, pointer, context);
    case FieldKind::Asset:
      return ReadAsset(value, field, type, pointer, context);
    case FieldKind::List:
    case FieldKind::Array:
      return ReadElements(value, field, type, pointer, context);
    case FieldKind::Struct:
      // Checked here even though ReadFields checks too, so that the error carries the description
      // of this field's type.
      if (!value.is_object()) return expected();
      ReadFields(value, field, type.reflect, pointer, context);
      return;
  }
}

// Reads one JSON object while a type reflects itself: reflection asks for the fields, and the
// reader looks each one up. It keeps references to the object, the pointer and the context, so it
// must not outlive the ReadFields call that makes it.
class JsonReader final : public Fields {
 public:
  JsonReader(const Json& object, const JsonPointer& pointer, LoadContext& context)
      : _object(object), _pointer(pointer), _context(context) {}

  void Visit(std::string_view name, void* value, const FieldType& type) override {
    if (_context.failed()) return;
    // Every visited name is remembered, and CheckUnknown later compares the object's keys with
    // this set. It therefore has to run after reflect has visited all the fields.
    _known.emplace(name);
    auto found = _object.find(name);
    if (found == _object.end()) return;  // absent fields keep their defaults
    ReadValue(*found, value, type, _pointer.Key(name), _context);
  }

  void CheckUnknown() {
    // After an error Visit stops recording names, so the set may be incomplete and valid keys
    // would look unknown.
    if (_context.failed()) return;
    for (const auto& [key, unused] : _object.items()) {
      if (!_known.contains(key)) {
        return _context.Fail(_pointer.Key(key), fmt::format("unknown field {}", Quote(key)));
      }
    }
  }

 private:
  const Json& _object;
  const JsonPointer& _pointer;
  LoadContext& _context;
  std::set<std::string, std::less<>> _known;
};

// Climbs from the node to the root and puts each name in front: for Door/Handle the path is
// "Handle", then "Door/Handle". The root's own name is left out, and the root itself is ".".
// Callers first make sure that the node is the root or below it; otherwise the climb would run on
// to the top of the tree.
std::string NodePath(const Node& node, const Node& root) {
  std::string path;
  for (const Node* n = &node; n && n != &root; n = n->Parent()) {
    if (!path.empty()) path.insert(0, 1, '/');
    path.insert(0, n->Name());
  }
  return path.empty() ? "." : path;
}

Json WriteValue(void* field, const FieldType& type, const Node* root);

Json WriteEnum(void* field, const FieldType& type) {
  long long raw = type.getEnum(field);
  for (const EnumMember& member : type.members) {
    if (member.value == raw) return std::string(member.name);
  }
  return raw;  // a value without a name is written as its number
}

// A node or component inside the written tree as its path from `root`; anything else as null.
Json WriteObjectRef(void* field, const FieldType& type, const Node* root) {
  Object* object = ResolveObject(type.getId(field));
  if (!object || !root) return nullptr;
  const Node* node = dynamic_cast<Node*>(object);
  if (!node) {
    // A component reference is written as the path of its node. Which component was meant is not
    // in the text; ResolveRefs finds it again with the type's pick function.
    if (auto* component = dynamic_cast<Component*>(object)) node = &component->GetNode();
  }
  if (!node || (node != root && !node->IsDescendantOf(*root))) return nullptr;
  return NodePath(*node, *root);
}

// Layer names while every set layer has one; else the bits as a number.
Json WriteLayerMask(const LayerMask& mask) {
  // Unsigned, so that shifting a mask with layer 31 set brings in zeros.
  auto bits = static_cast<uint32_t>(mask.value);
  Json names = Json::array();
  for (int layer = 0; layer < 32; ++layer) {
    if (((bits >> layer) & 1u) == 0) continue;
    std::string name = Layers::LayerToName(layer);
    // One layer without a name turns the whole mask into a number, dropping the names found so
    // far. With layer 31 set that number is negative, which ReadLayerMask accepts.
    if (name.empty()) return mask.value;
    names.push_back(name);
  }
  return names;
}

Json WriteBindings(const SceneEvent& event, const Node* root) {
  Json array = Json::array();
  for (const EventBinding& binding : event.Bindings()) {
    Component* target = binding.target.Get();
    bool inside =
        target && root && (&target->GetNode() == root || target->GetNode().IsDescendantOf(*root));
    array.push_back({{"target", inside ? Json(NodePath(target->GetNode(), *root)) : Json()},
                     {"action", binding.action ? binding.action->name : std::string()}});
  }
  return array;
}

Json WriteElements(void* field, const FieldType& type, const Node* root) {
  Json array = Json::array();
  size_t count = type.size(field);
  for (size_t i = 0; i < count; ++i)
    array.push_back(WriteValue(type.at(field, i), *type.element, root));
  return array;
}

Json WriteValue(void* field, const FieldType& type, const Node* root) {
  switch (type.kind) {
    case FieldKind::Bool:
      return *static_cast<bool*>(field);
    case FieldKind::Int:
      return *static_cast<int*>(field);
    // A float widens to a double exactly: 0.1f is written as 0.10000000149011612, and reading that
    // narrows it back to the same float.
    case FieldKind::Float:
      return *static_cast<float*>(field);
    case FieldKind::String:
      return *static_cast<std::string*>(field);
    case FieldKind::Enum:
      return WriteEnum(field, type);
    case FieldKind::Vec2: {
      const Vec2& v = *static_cast<Vec2*>(field);
      return Json::array({v.x, v.y});
    }
    case FieldKind::Vec3: {
      const Vec3& v = *static_cast<Vec3*>(field);
      return Json::array({v.x, v.y, v.z});
    }
    case FieldKind::Quat: {
      Vec3 e = EulerFromQuat(*static_cast<Quat*>(field));
      return Json::array({e.x, e.y, e.z});
    }
    case FieldKind::Color:
      return "#" + ColorToHex(*static_cast<Color*>(field));
    case FieldKind::NodeRef:
    case FieldKind::ComponentRef:
      return WriteObjectRef(field, type, root);
    case FieldKind::TemplateRef: {
      const auto& ref = *static_cast<TemplateRef*>(field);
      return ref ? Json(ref.Name()) : Json(nullptr);
    }
    case FieldKind::Layer: {
      int layer = static_cast<LayerIndex*>(field)->value;
      std::string name = Layers::LayerToName(layer);
      // A layer without a name is written as its index, the other form ReadLayer takes.
      return name.empty() ? Json(layer) : Json(name);
    }
    case FieldKind::LayerMask:
      return WriteLayerMask(*static_cast<LayerMask*>(field));
    case FieldKind::Asset: {
      const std::string& name = type.assetName(field);
      return name.empty() ? Json(nullptr) : Json(name);
    }
    case FieldKind::Event:
      return WriteBindings(*static_cast<SceneEvent*>(field), root);
    case FieldKind::List:
    case FieldKind::Array:
      return WriteElements(field, type, root);
    case FieldKind::Struct:
      return WriteFields(field, type.reflect, root);
  }
  return nullptr;
}

// The counterpart of JsonReader: each visited field becomes one key of the object, whether or not
// it still has its default value. A null root makes node and component references come out as
// null.
class JsonWriter final : public Fields {
 public:
  JsonWriter(Json& out, const Node* root) : _out(out), _root(root) {}
  void Visit(std::string_view name, void* value, const FieldType& type) override {
    _out[std::string(name)] = WriteValue(value, type, _root);
  }

 private:
  Json& _out;
  const Node* _root;
};

// Declared ahead because Remapper and RemapValue call each other, once for each level of nested
// structs.
void RemapValue(void* field, const FieldType& type, const CopyMap& map);

// Points every reference field that names a copied object at its copy.
class Remapper final : public Fields {
 public:
  explicit Remapper(const CopyMap& map) : _map(map) {}
  void Visit(std::string_view, void* value, const FieldType& type) override {
    RemapValue(value, type, _map);
  }

 private:
  const CopyMap& _map;
};

void RemapValue(void* field, const FieldType& type, const CopyMap& map) {
  switch (type.kind) {
    case FieldKind::NodeRef:
    case FieldKind::ComponentRef: {
      ObjectId id = type.getId(field);
      if (id.IsNone()) return;
      auto found = map.find(CopyKey(id));
      // An id missing from the map belongs to an object that was not copied, so the copy goes on
      // referring to the same object as the original does.
      if (found != map.end()) type.setId(field, found->second->Id());
      return;
    }
    case FieldKind::Event:
      for (EventBinding& binding : static_cast<SceneEvent*>(field)->MutableBindings()) {
        auto found = map.find(CopyKey(binding.target.Id()));
        if (found != map.end()) binding.target = Ref<Component>::FromId(found->second->Id());
      }
      return;
    case FieldKind::List:
    case FieldKind::Array: {
      // Lists of plain values are skipped without visiting their elements. A new field kind that
      // can hold a reference must be added to this test as well as to the switch, or lists of it
      // would keep pointing at the originals.
      const FieldKind element = type.element->kind;
      if (element != FieldKind::NodeRef && element != FieldKind::ComponentRef &&
          element != FieldKind::Event && element != FieldKind::List &&
          element != FieldKind::Array && element != FieldKind::Struct) {
        return;
      }
      size_t count = type.size(field);
      for (size_t i = 0; i < count; ++i) RemapValue(type.at(field, i), *type.element, map);
      return;
    }
    case FieldKind::Struct: {
      Remapper remapper(map);
      type.reflect(field, remapper);
      return;
    }
    default:
      return;
  }
}

// Walks the text once without building values: refuses numbers the parser cannot hold and
// nesting beyond kMaxJsonDepth, naming the pointer where it happened. Syntax errors are left to
// the real parse, whose message says the line and column.
class TextCheck final : public nlohmann::json_sax<Json> {
 public:
  std::optional<std::string> error;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(false); }
  bool start_array(std::size_t) override { return Open(true); }
  bool key(string_t& key) override {
    // A key only occurs inside an object, so there is at least one open level here.
    _levels.back().key = key;
    return true;
  }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string& token,
                   const nlohmann::detail::exception& problem) override {
    // 406 is the library's id for a number out of range. Other problems leave error empty, and
    // ParseJson then reports them from the real parse.
    if (problem.id == 406) {
      error = fmt::format("{}: the number {} is beyond the range of a double", Pointer(), token);
    }
    return false;
  }

 private:
  // One open object or array. The index counts the finished elements, which makes it the index of
  // the element now being read; an object uses the key instead.
  struct Level {
    bool array;
    size_t index = 0;
    std::string key;
  };

  bool Value() {
    if (!_levels.empty() && _levels.back().array) ++_levels.back().index;
    return true;
  }
  bool Open(bool array) {
    // The test comes before the push, so 256 open levels are accepted and the next one is refused.
    // The pointer then names the container that was one too deep.
    if (_levels.size() >= kMaxJsonDepth) {
      error = fmt::format("{}: nested deeper than {} levels", Pointer(), kMaxJsonDepth);
      return false;
    }
    _levels.push_back({array, 0, {}});
    return true;
  }
  bool Close() {
    _levels.pop_back();
    // A closed container is itself a finished element of the array around it. In [[1], 2] closing
    // the inner array moves the outer index from 0 to 1.
    return Value();
  }
  // Where the value being read sits.
  [[nodiscard]] std::string Pointer() const {
    std::string text;
    for (const Level& level : _levels) {
      text += '/';
      text += level.array ? std::to_string(level.index) : EscapePointer(level.key);
    }
    return text.empty() ? "/" : text;
  }

  std::vector<Level> _levels;
};

}  // namespace

// Collects the links from the innermost level up to the root, then writes them in reverse. The
// root has no parent and adds nothing, so its text is empty. Indexes are stored one higher, so 1
// is printed as "0".
std::string JsonPointer::Text() const {
  std::vector<const JsonPointer*> levels;
  for (const JsonPointer* level = this; level->_parent; level = level->_parent) {
    levels.push_back(level);
  }
  std::string text;
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    text += '/';
    text += (*level)->_index != 0 ? std::to_string((*level)->_index - 1)
                                  : EscapePointer((*level)->_key);
  }
  return text;
}

void LoadContext::Fail(const JsonPointer& pointer, const std::string& message) {
  // The test here saves building the pointer's text when an earlier error already stands.
  if (!error) Fail(pointer.Text(), message);
}

void LoadContext::Fail(const std::string& pointerText, const std::string& message) {
  if (!error) {
    error = fmt::format("{}: {}: {}", source, pointerText.empty() ? "/" : pointerText, message);
  }
}

Result<Json> ParseJson(std::string_view text, std::string_view source) {
  // A first pass without building anything finds what the parser would throw on or what would
  // recurse too deep later, and says where it is.
  TextCheck check;
  // The result is ignored on purpose of the check below: a syntax error also stops this pass, but
  // only a number out of range or too much nesting sets check.error.
  Json::sax_parse(text, &check);
  if (check.error) return Error{fmt::format("{}: {}", source, *check.error)};
  try {
    return Json::parse(text);
  } catch (const Json::exception& error) {
    // The library's message quotes the text it stopped at, which may be anything.
    return Error{fmt::format("{}: malformed JSON: {}", source, Printable(error.what(), 300))};
  }
}

// A single pass, so the '~' of an inserted escape is not escaped again: "a/b~c" becomes "a~1b~0c".
std::string EscapePointer(std::string_view key) {
  std::string escaped;
  for (char c : key) {
    if (c == '~') {
      escaped += "~0";
    } else if (c == '/') {
      escaped += "~1";
    } else {
      escaped += c;
    }
  }
  // Keys come from the file: shown without control characters, and not at any length.
  return Printable(escaped);
}

std::string Describe(const Json& value) {
  // Strings come out quoted and escaped; a long text is cut between two characters.
  std::string text = value.dump();
  if (text.size() > 60) {
    // 57 bytes and three dots make 60. UTF-8 continuation bytes have the form 10xxxxxx, so
    // stepping back while the mask matches puts the cut at the start of a character.
    size_t cut = 57;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut) + "...";
  }
  return text;
}

bool ReadFloat(const Json& value, float& out) {
  if (!value.is_number()) return false;
  // Converting a double beyond the float range is undefined, not infinity. Up to half a float
  // step past the largest float still rounds to it (as the text of a written float may).
  static const double kLimit = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
  constexpr double kLargest = std::numeric_limits<float>::max();
  const double number = value.get<double>();
  // Written as a negated "less than" so that NaN, which compares false with everything, is refused
  // too. The limit itself lies halfway between the largest float and 2 to the power of 128.
  if (!(std::fabs(number) < kLimit)) return false;
  // Values between the largest float and the limit are clamped first, which keeps the conversion
  // within the float range.
  out = static_cast<float>(std::clamp(number, -kLargest, kLargest));
  return true;
}

// The caller must already know that value is an array with at least count elements. On failure the
// elements before the bad one have been written to out.
bool ReadVec(const Json& value, float* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (!ReadFloat(value[static_cast<size_t>(i)], out[i])) return false;
  }
  return true;
}

void ReadFields(const Json& object, void* value, void (*reflect)(void*, Fields&),
                const JsonPointer& pointer, LoadContext& context) {
  if (!object.is_object()) {
    return context.Fail(pointer,
                        fmt::format("expected an object of fields, got {}", Describe(object)));
  }
  JsonReader reader(object, pointer, context);
  reflect(value, reader);
  reader.CheckUnknown();
}

void ReadComponentFields(const Json& object, Component& component, const JsonPointer& pointer,
                         LoadContext& context) {
  // The address goes through void* as a Component* and is cast back to that same type, which the
  // round trip requires. The lambda captures nothing, so it converts to the plain function pointer
  // ReadFields takes.
  ReadFields(
      object, &component, [](void* c, Fields& f) { static_cast<Component*>(c)->Reflect(f); },
      pointer, context);
}

void ResolveRefs(Node& root, LoadContext& context) {
  for (const LoadContext::PendingRef& ref : context.refs) {
    if (context.failed()) return;
    // Paths are looked up from the root of the file, not from the node that holds the reference.
    Node* node = root.Find(ref.path);
    if (!node) {
      return context.Fail(ref.pointer, fmt::format("reference {} names no node", Quote(ref.path)));
    }
    // Bindings must be handled first: their field is an EventBinding rather than a reference, and
    // the action, not the field type, picks the component on the node.
    if (ref.action) {
      Component* target = ref.action->pick(*node);
      if (!target) {
        const ComponentType* type = ComponentRegistry::Find(ref.action->type);
        return context.Fail(ref.pointer,
                            fmt::format("node {} has no {} for the action \"{}\"", Quote(ref.path),
                                        type ? type->name : "component", ref.action->name));
      }
      static_cast<EventBinding*>(ref.field)->target = Ref<Component>(target);
      continue;
    }
    if (ref.type->kind == FieldKind::NodeRef) {
      ref.type->setId(ref.field, node->Id());
      continue;
    }
    Component* component = ref.type->pick(*node);
    if (!component) {
      return context.Fail(
          ref.pointer,
          fmt::format("node {} has no component of the referenced type", Quote(ref.path)));
    }
    ref.type->setId(ref.field, component->Id());
  }
  // Reached only when every reference resolved. Clearing drops addresses that would dangle if the
  // tree were changed or destroyed later.
  context.refs.clear();
}

Json WriteFields(void* value, void (*reflect)(void*, Fields&), const Node* root) {
  Json out = Json::object();
  JsonWriter writer(out, root);
  reflect(value, writer);
  return out;
}

// Call it on the copy, not the original, and only once the map holds every copied object: a
// reference whose target is not in the map yet stays on the original.
void RemapRefs(Component& component, const CopyMap& map) {
  Remapper remapper(map);
  component.Reflect(remapper);
}

}  // namespace engine::detail
