/*
 * Builds node trees from JSON, caches the ones read from files, and copies trees into a world.
 * Templates::Load passes a file's text to Template::Parse, which creates the nodes, then resolves
 * references, then checks placement and the content rule. A node that names another template calls
 * Load again, so parsing recurses from file to file. Nested instances and both kinds of
 * Instantiate share CloneTree, and Instantiate then hands the copy to World::Adopt. One
 * LoadContext per parse carries the failure state that later steps test before going on. The cache
 * and the rule are shared by the whole process, while the stacks of names being loaded or
 * instantiated are per thread.
 */
#include "engine/scene/template.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/world.h"
#include "engine/scene/asset_name.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/detail/field_io.h"

namespace engine {

using detail::Json;
using detail::JsonPointer;
using detail::LoadContext;

// ---------------------------------------------------------------- copying

namespace {

// Collects the addresses of one component's fields, then writes them into
// another component of the same type in the same order.
class FieldGatherer final : public Fields {
 public:
  // Holds the caller's vector by reference, so the vector must outlive the gatherer.
  explicit FieldGatherer(std::vector<void*>& out) : _out(out) {}
  void Visit(std::string_view, void* value, const FieldType&) override { _out.push_back(value); }

 private:
  std::vector<void*>& _out;
};

// Pairs fields purely by their position in the visit: neither names nor types are compared. It
// therefore depends on Reflect listing the same fields in the same order for both objects.
class FieldAssigner final : public Fields {
 public:
  explicit FieldAssigner(const std::vector<void*>& from) : _from(from) {}
  void Visit(std::string_view, void* value, const FieldType& type) override {
    // Keeps a target that lists more fields than were gathered from indexing past the end; the
    // extra ones are left as they are.
    if (ENGINE_CHECK(_next < _from.size(),
                     "Reflect listed different fields for two objects of one type"))
      type.copy(value, _from[_next++]);
  }

 private:
  const std::vector<void*>& _from;
  size_t _next = 0;
};

// The C++ name of a type ("game::Saw"), for errors about unregistered components.
std::string TypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. On a non-zero
  // status the raw type name is used instead.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// What one CloneTree call gathers over its whole recursion. The map leads from the id of an
// original node or component to its copy, copies lists the components whose references still need
// remapping, and error is set whenever CloneNode returns null.
struct CloneState {
  detail::CopyMap map;
  std::vector<Component*> copies;
  std::optional<std::string> error;
};

// Copies depth first: the node's own state, its components, then its children. References inside
// the copied components are not redirected here; CloneTree does that afterwards. On an error the
// half-built copy is freed by its unique_ptr as the recursion unwinds.
std::unique_ptr<Node> CloneNode(const Node& source, CloneState& state) {
  auto copy = std::make_unique<Node>(source.Name());
  copy->SetActive(source.ActiveSelf());
  copy->SetLayer(source.Layer());
  copy->SetTag(source.Tag());
  copy->SetLocalPosition(source.LocalPosition());
  copy->SetLocalRotation(source.LocalRotation());
  copy->SetLocalScale(source.LocalScale());
  state.map.emplace(detail::CopyKey(source.Id()), copy.get());
  for (size_t i = 0; i < source.ComponentCount(); ++i) {
    Component& original = *source.ComponentAt(i);
    // A component already on its way out gets no copy and no map entry; dying children are skipped
    // the same way below.
    if (original.IsBeingDestroyed()) continue;
    const ComponentType* type = ComponentRegistry::Find(original);
    if (!type) {
      state.error = fmt::format("cannot copy node {}: component type {} is not registered",
                                Quote(source.Name()), TypeName(typeid(original)));
      return nullptr;
    }
    std::unique_ptr<Component> made = type->create();
    CopyFields(original, *made);
    made->SetEnabled(original.Enabled());
    state.map.emplace(detail::CopyKey(original.Id()), made.get());
    // The raw pointer stays valid after the move on the next line, because moving a unique_ptr
    // hands over ownership without relocating the component.
    state.copies.push_back(made.get());
    copy->AttachComponent(std::move(made));
  }
  for (size_t i = 0; i < source.ChildCount(); ++i) {
    const Node& child = *source.Child(i);
    if (child.IsBeingDestroyed()) continue;
    std::unique_ptr<Node> childCopy = CloneNode(child, state);
    // The error was recorded deeper down, so one unregistered component anywhere in the subtree
    // abandons the entire copy.
    if (!childCopy) return nullptr;
    copy->AddChild(std::move(childCopy));
  }
  return copy;
}

}  // namespace

// Works in two passes: the first Reflect collects the addresses of the source's fields, the second
// copies from those addresses into the target. The types must match exactly because the fields
// travel as void pointers, and from must not change between the passes or the addresses could go
// stale.
void CopyFields(Component& from, Component& to) {
  if (!ENGINE_CHECK(typeid(from) == typeid(to), "CopyFields needs two components of one type"))
    return;
  std::vector<void*> addresses;
  FieldGatherer gatherer(addresses);
  from.Reflect(gatherer);
  FieldAssigner assigner(addresses);
  to.Reflect(assigner);
}

Result<std::unique_ptr<Node>> CloneTree(const Node& source) {
  CloneState state;
  std::unique_ptr<Node> copy = CloneNode(source, state);
  if (!copy) return Error{*state.error};
  // Runs only after the whole tree is copied, since a component may refer to a node that comes
  // later in the tree and has no map entry until then.
  for (Component* component : state.copies) detail::RemapRefs(*component, state.map);
  return copy;
}

namespace {

// A pose in world space; AdoptCopy converts it to the parent's space. Scale is not part of it, so
// the copy keeps its own local scale.
struct Placement {
  Vec3 position;
  Quat rotation;
};

// Puts a finished copy into the world: at a world pose if given, else with its own
// local placement under the new parent.
Node& AdoptCopy(World& world, std::unique_ptr<Node> copy, const Placement* placement,
                Node* parent) {
  if (placement) {
    // The pose is set before Adopt, so Awake already sees it. With an unrotated, unscaled parent
    // at (10, 0, 0), a world position of (12, 1, 0) becomes the local position (2, 1, 0).
    copy->SetLocalPosition(parent ? parent->InverseTransformPoint(placement->position)
                                  : placement->position);
    // Undoes the parent's world rotation first. If the parent is already turned 90 degrees about Z
    // and the same 90 degrees are asked for, the local rotation comes out as identity.
    copy->SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * placement->rotation
                                  : placement->rotation);
  }
  return world.Adopt(std::move(copy), parent);
}

// The copies being put into the world right now, outermost first: a component whose Awake
// instantiates puts one inside another. Content that makes itself that way (a level holding
// the scene that plays it) would go on until the stack ran out.
std::vector<std::string>& Instantiating() {
  thread_local std::vector<std::string> names;
  return names;
}

// Refuses a copy nested kMaxInstantiateDepth deep, with the chain that led there.
bool MayInstantiate(std::string_view name) {
  std::vector<std::string>& names = Instantiating();
  // The count is of copies already in progress: with 15 on the stack a sixteenth may start, with
  // 16 the next is refused.
  if (names.size() < kMaxInstantiateDepth) return true;
  std::string chain;
  // Six names from the outermost inwards are enough to show the repeating pattern without printing
  // the full stack.
  for (size_t i = 0; i < names.size() && i < 6; ++i) chain += Quote(names[i]) + " -> ";
  Log::Error(fmt::format(
      "{} is not instantiated: copies nested {} deep, each made while the one before it was "
      "created ({}...): content that creates itself",
      Quote(name), names.size(), chain));
  return false;
}

// Marks a copy as being made for as long as it is adopted (its Awake calls run then).
class Nesting {
 public:
  // The constructor and destructor must pair up exactly, so the class cannot be copied: a second
  // destructor would pop a name belonging to an outer copy.
  explicit Nesting(std::string_view name) { Instantiating().emplace_back(name); }
  ~Nesting() { Instantiating().pop_back(); }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
};

Node& InstantiateTemplate(World& world, const Template& source, const Placement* placement,
                          Node* parent) {
  // An empty node stands in for a copy refused; callers always get a node.
  if (!MayInstantiate(source.Name())) return world.CreateNode(source.Name(), parent);
  auto copy = CloneTree(source.Prototype());
  // Its types were all found when it was parsed; without checks an empty node stands in.
  if (!ENGINE_CHECK(copy.ok(), "a parsed template always copies"))
    return world.CreateNode(source.Name(), parent);
  // Declared before the return so that it is still alive while AdoptCopy runs, which is when
  // nested Instantiate calls look at the stack.
  Nesting nesting(source.Name());
  return AdoptCopy(world, std::move(copy).value(), placement, parent);
}

// The counterpart of InstantiateTemplate for a node outside the template system. Its component
// types were never vetted by a parse, so a failed clone is an expected outcome here: it is logged
// and reported as nullptr rather than covered by an empty node.
Node* InstantiateLive(const Node& original, const Placement* placement, Node* parent) {
  if (!MayInstantiate(original.Name())) return nullptr;
  auto copy = CloneTree(original);
  if (!copy) {
    Log::Error(copy.error());
    return nullptr;
  }
  // A given parent decides the world, even when the original lives in another one. If that parent
  // is in no world, the call fails without falling back to the original's world.
  World* world = parent ? parent->GetWorld() : original.GetWorld();
  if (!ENGINE_CHECK(world, "Instantiate of a live node needs the node (or the parent) in a world"))
    return nullptr;
  Nesting nesting(original.Name());
  return &AdoptCopy(*world, std::move(copy).value(), placement, parent);
}

}  // namespace

Node& Instantiate(World& world, const Template& source, Node* parent) {
  return InstantiateTemplate(world, source, nullptr, parent);
}

Node& Instantiate(World& world, const Template& source, const Vec3& position, const Quat& rotation,
                  Node* parent) {
  Placement placement{position, rotation};
  return InstantiateTemplate(world, source, &placement, parent);
}

Node* Instantiate(const Node& original, Node* parent) {
  return InstantiateLive(original, nullptr, parent);
}

Node* Instantiate(const Node& original, const Vec3& position, const Quat& rotation, Node* parent) {
  Placement placement{position, rotation};
  return InstantiateLive(original, &placement, parent);
}

// ---------------------------------------------------------------- parsing

namespace {

// Names of the template files being loaded right now, to catch a template
// that contains itself.
std::vector<std::string>& LoadingStack() {
  // Load pushes a name before parsing its file and pops it afterwards, so the order is outermost
  // file first.
  thread_local std::vector<std::string> stack;
  return stack;
}

// A coordinate of a position or a scale as written, within its range; false (and the error at
// its pointer) when not.
bool WithinRange(float number, float most, std::string_view what, const JsonPointer& pointer,
                 LoadContext& context) {
  // The limits themselves are allowed: with a limit of 10000, -10000 passes and 10001 does not.
  // NaN fails too, because every comparison with it is false.
  if (std::fabs(number) <= most) return true;
  context.Fail(pointer, fmt::format("{:g} is out of range: a {} is at most {:g} either side of 0",
                                    number, what, most));
  return false;
}

// Stops at the first bad coordinate and reports it at its own index, so a wrong y in "position" is
// flagged at /position/1 rather than at the whole array.
bool VecWithinRange(const float (&v)[3], float most, std::string_view what,
                    const JsonPointer& pointer, LoadContext& context) {
  for (size_t i = 0; i < 3; ++i) {
    if (!WithinRange(v[i], most, what, pointer.Index(i), context)) return false;
  }
  return true;
}

// Returns whether the key is known, not whether its value was good. A bad value fails the context
// and still returns true; returning false would make ReadNodeBody report an unknown key on top of
// it.
bool ReadTransformKey(const std::string& key, const Json& value, Node& node,
                      const JsonPointer& pointer, LoadContext& context) {
  float v[3];
  if (key == "position" || key == "rotation") {
    // Exactly three entries are required, which matches the three slots of v.
    if (!value.is_array() || value.size() != 3 || !detail::ReadVec(value, v, 3)) {
      context.Fail(pointer,
                   fmt::format("expected an array of 3 numbers, got {}", detail::Describe(value)));
      return true;
    }
    if (key == "position") {
      if (VecWithinRange(v, kMaxPosition, "position", pointer, context)) {
        node.SetLocalPosition({v[0], v[1], v[2]});
      }
    } else {
      // Angles have no range limit, unlike positions and scales.
      node.SetLocalRotation(QuatFromEuler({v[0], v[1], v[2]}));
    }
    return true;
  }
  if (key == "scale") {
    // A single number scales all axes alike: 2 becomes (2, 2, 2). Only when the value is not a
    // number is the array form tried.
    if (float uniform = 0.0f; detail::ReadFloat(value, uniform)) {
      if (WithinRange(uniform, kMaxScale, "scale", pointer, context)) {
        node.SetLocalScale(Vec3(uniform));
      }
    } else if (value.is_array() && value.size() == 3 && detail::ReadVec(value, v, 3)) {
      if (VecWithinRange(v, kMaxScale, "scale", pointer, context)) {
        node.SetLocalScale({v[0], v[1], v[2]});
      }
    } else {
      context.Fail(pointer, fmt::format("expected a number or an array of 3 numbers, got {}",
                                        detail::Describe(value)));
    }
    return true;
  }
  return false;
}

// Follows the same contract as ReadTransformKey: false means the key is unknown to both functions,
// while a wrong value is reported through the context and returns true.
bool ReadNodeKey(const std::string& key, const Json& value, Node& node, const JsonPointer& pointer,
                 LoadContext& context) {
  auto expect = [&](bool ok, std::string_view what) {
    if (!ok)
      context.Fail(pointer, fmt::format("expected {}, got {}", what, detail::Describe(value)));
    return ok;
  };
  if (key == "name") {
    if (expect(value.is_string(), "a string")) node.SetName(value.get<std::string>());
  } else if (key == "active") {
    if (expect(value.is_boolean(), "true or false")) node.SetActive(value.get<bool>());
  } else if (key == "layer") {
    // A negative result means there is no layer to set, so the node keeps the one it has.
    if (int layer = detail::ReadLayer(value, pointer, context); layer >= 0) node.SetLayer(layer);
  } else if (key == "tag") {
    if (expect(value.is_string(), "a string")) node.SetTag(value.get<std::string>());
  } else {
    return ReadTransformKey(key, value, node, pointer, context);
  }
  return true;
}

// Declared ahead because the parsing is mutually recursive: ParseNode reads a body, the body reads
// children, and each child is again a ParseNode.
std::unique_ptr<Node> ParseNode(const Json& json, const JsonPointer& pointer, LoadContext& context);

void ParseChildren(const Json& children, Node& parent, const JsonPointer& pointer,
                   LoadContext& context) {
  if (!children.is_array()) {
    return context.Fail(
        pointer, fmt::format("expected an array of nodes, got {}", detail::Describe(children)));
  }
  // Stops after the first child that fails. Children are appended in file order, and for an
  // instance they follow those already copied from its template.
  for (size_t i = 0; i < children.size() && !context.failed(); ++i) {
    std::unique_ptr<Node> child = ParseNode(children[i], pointer.Index(i), context);
    if (child) parent.AddChild(std::move(child));
  }
}

// One entry of "components": {"type": name, "fields": {...}, "enabled": bool}; nullptr when
// the entry is refused.
std::unique_ptr<Component> ParseComponent(const Json& entry, const JsonPointer& at,
                                          LoadContext& context) {
  if (!entry.is_object()) {
    context.Fail(at, fmt::format("expected a component object, got {}", detail::Describe(entry)));
    return nullptr;
  }
  auto typeName = entry.find("type");
  if (typeName == entry.end() || !typeName->is_string()) {
    context.Fail(at.Key("type"), "expected the component's type name");
    return nullptr;
  }
  const ComponentType* type = ComponentRegistry::Find(typeName->get<std::string>());
  if (!type) {
    context.Fail(at.Key("type"),
                 fmt::format("unknown component type {}", Quote(typeName->get<std::string>())));
    return nullptr;
  }
  // Starts from a freshly created component, so any field the entry leaves out keeps the value it
  // was created with. The type was looked up before this loop, which lets "type" stand anywhere
  // among the keys.
  std::unique_ptr<Component> component = type->create();
  for (const auto& [key, value] : entry.items()) {
    if (key == "type") continue;
    if (key == "fields") {
      detail::ReadComponentFields(value, *component, at.Key("fields"), context);
    } else if (key == "enabled") {
      if (!value.is_boolean()) {
        context.Fail(at.Key("enabled"), "expected true or false");
        return nullptr;
      }
      component->SetEnabled(value.get<bool>());
    } else {
      context.Fail(at.Key(key), fmt::format("unknown key {}", Quote(key)));
      return nullptr;
    }
  }
  // ReadComponentFields returns nothing to test here; its errors show up only in the context.
  // Without this check a half-read component would be handed back for attaching.
  if (context.failed()) return nullptr;
  return component;
}

void ParseComponents(const Json& components, Node& node, const JsonPointer& pointer,
                     LoadContext& context) {
  if (!components.is_array()) {
    return context.Fail(pointer, fmt::format("expected an array of components, got {}",
                                             detail::Describe(components)));
  }
  for (size_t i = 0; i < components.size() && !context.failed(); ++i) {
    std::unique_ptr<Component> component = ParseComponent(components[i], pointer.Index(i), context);
    if (!component) return;
    // Attached only once its fields and enabled flag have been read, so a refused entry never
    // reaches the node.
    node.AttachComponent(std::move(component));
  }
}

// "components" of an instance: { "Type": {fields}, "Child/Path/Type": {fields} }.
void ApplyOverrides(const Json& overrides, Node& instance, const JsonPointer& pointer,
                    LoadContext& context) {
  if (!overrides.is_object()) {
    return context.Fail(pointer, fmt::format("expected an object of component overrides, got {}",
                                             detail::Describe(overrides)));
  }
  // Two keys may name one component ("Body/X", "./Body/X"); reading it twice would leave
  // references recorded into storage the second read replaced.
  std::vector<const Component*> overridden;
  for (const auto& [key, fields] : overrides.items()) {
    const JsonPointer at = pointer.Key(key);
    // Splits at the last slash: "Body/Collider" gives the path "Body" and the type "Collider",
    // while plain "Cloth" gives an empty path, meaning the instance's own root.
    size_t slash = key.rfind('/');
    std::string path = slash == std::string::npos ? "" : key.substr(0, slash);
    std::string typeName = slash == std::string::npos ? key : key.substr(slash + 1);
    Node* target = instance.Find(path);
    if (!target) return context.Fail(at, fmt::format("the instance has no node {}", Quote(path)));
    Component* component = nullptr;
    // Takes the first component whose registered name matches, so when a node has two of one type,
    // only the first can be overridden.
    for (size_t i = 0; i < target->ComponentCount() && !component; ++i) {
      const ComponentType* type = ComponentRegistry::Find(*target->ComponentAt(i));
      if (type && type->name == typeName) component = target->ComponentAt(i);
    }
    if (!component) {
      return context.Fail(at, fmt::format("node {} has no component {}",
                                          Quote(path.empty() ? "." : path), Quote(typeName)));
    }
    // Compares the component found, not the key text, so different spellings of one path are still
    // recognized as the same target.
    if (std::find(overridden.begin(), overridden.end(), component) != overridden.end()) {
      return context.Fail(at, fmt::format("component {} is overridden twice", Quote(typeName)));
    }
    overridden.push_back(component);
    detail::ReadComponentFields(fields, *component, at, context);
    if (context.failed()) return;
  }
}

// The keys of a node object. For an instance of another template, "components" holds
// field overrides of the copy instead of new components.
void ReadNodeBody(const Json& json, Node& node, bool instance, const JsonPointer& pointer,
                  LoadContext& context) {
  for (const auto& [key, value] : json.items()) {
    // The readers below report errors only through the context, so this test is what stops the
    // loop after a bad key.
    if (context.failed()) return;
    const JsonPointer at = pointer.Key(key);
    // ParseInstance has already used this key. A plain node never has it, since ParseNode sends
    // every object containing "template" to ParseInstance.
    if (instance && key == "template") continue;
    if (key == "components") {
      instance ? ApplyOverrides(value, node, at, context)
               : ParseComponents(value, node, at, context);
    } else if (key == "children") {
      ParseChildren(value, node, at, context);
    } else if (!ReadNodeKey(key, value, node, at, context)) {
      context.Fail(at, fmt::format("unknown key {}", Quote(key)));
    }
  }
}

// Builds an instance by copying the named template and then reading the node's own keys over the
// copy. Anything not written keeps the template's value: an instance with only "position" moves
// but keeps its template's name, layer and scale.
std::unique_ptr<Node> ParseInstance(const Json& json, const JsonPointer& pointer,
                                    LoadContext& context) {
  const Json& nameValue = json["template"];
  if (!nameValue.is_string()) {
    context.Fail(pointer.Key("template"), "expected a template name");
    return nullptr;
  }
  std::string name = nameValue.get<std::string>();
  // The other file is parsed with a LoadContext of its own. Its error comes back as text and is
  // wrapped at this "template" key, so the message leads from the outer file to the inner one.
  auto base = Templates::Load(name);
  if (!base) {
    context.Fail(pointer.Key("template"),
                 fmt::format("template {}: {}", Quote(name), base.error()));
    return nullptr;
  }
  context.Use(name);
  // Load returns the shared cached template, so the overrides must go into a copy; its prototype
  // also serves every other user of that name.
  auto copy = CloneTree(base.value()->Prototype());
  if (!copy) {
    context.Fail(pointer.Key("template"), copy.error());
    return nullptr;
  }
  std::unique_ptr<Node> instance = std::move(copy).value();
  // Only the root of the instance gets a pointer. Nodes that came with the template have no place
  // in this file, and PointerOf falls back to this entry for them.
  context.nodePointers.emplace_back(instance.get(), pointer.Text());
  ReadNodeBody(json, *instance, true, pointer, context);
  // The move is required: the conditional expression builds a new unique_ptr, and one cannot be
  // copied from a local variable.
  return context.failed() ? nullptr : std::move(instance);
}

std::unique_ptr<Node> ParseNode(const Json& json, const JsonPointer& pointer,
                                LoadContext& context) {
  if (!json.is_object()) {
    context.Fail(pointer, fmt::format("expected a node object, got {}", detail::Describe(json)));
    return nullptr;
  }
  if (json.contains("template")) return ParseInstance(json, pointer, context);
  // "Node" is the name that remains when the object has no "name" key.
  auto node = std::make_unique<Node>("Node");
  context.nodePointers.emplace_back(node.get(), pointer.Text());
  ReadNodeBody(json, *node, false, pointer, context);
  return context.failed() ? nullptr : std::move(node);
}

// The pointer of the node as written, or of the instance it came from.
std::string PointerOf(const Node& node, const LoadContext& context) {
  // Climbs from the node until an ancestor, or the node itself, was recorded while parsing. The
  // lookup compares addresses only.
  for (const Node* at = &node; at; at = at->Parent()) {
    for (const auto& [written, pointer] : context.nodePointers) {
      if (written == at) return pointer;
    }
  }
  return {};
}

// Positions and scales add up down the tree: each node, where the file's root puts it, must be
// within range too (a scale of 1000 under a scale of 1000 is a scale of a million).
void CheckPlacement(const Node& node, LoadContext& context) {
  // The tree being parsed has no parent above its root, so these accumulated values are relative
  // to the file itself. A child at x = 600 under a parent scaled by 200 passes both written
  // checks, yet lies at 120000 and is refused.
  const Vec3 position = node.Position();
  const Vec3 scale = node.LossyScale();
  for (int i = 0; i < 3 && !context.failed(); ++i) {
    // Written as a negated "within range" so that NaN is refused as well; a plain "greater than"
    // test would let it through.
    if (!(std::fabs(position[i]) <= kMaxPosition)) {
      context.Fail(
          PointerOf(node, context),
          fmt::format("node {} lies at ({:g}, {:g}, {:g}) in the file: out of range, a "
                      "position is at most {:g} either side of 0",
                      Quote(node.Name()), position.x, position.y, position.z, kMaxPosition));
    } else if (!(std::fabs(scale[i]) <= kMaxScale)) {
      context.Fail(PointerOf(node, context),
                   fmt::format("node {} is scaled ({:g}, {:g}, {:g}) in the file: out of range, a "
                               "scale is at most {:g} either side of 0",
                               Quote(node.Name()), scale.x, scale.y, scale.z, kMaxScale));
    }
  }
  // Descends into nodes copied from nested templates too, since an instance's placement here can
  // push them out of range even though they passed in their own file.
  for (size_t i = 0; i < node.ChildCount() && !context.failed(); ++i) {
    CheckPlacement(*node.Child(i), context);
  }
}

// The single rule slot, written by Templates::SetRule and read by Template::Parse. It starts
// empty, which means no rule is run.
TemplateRule& Rule() {
  static TemplateRule rule;
  return rule;
}

}  // namespace

// Template's constructor is private and this class is its friend. Plain new is used because
// std::make_shared would call the constructor from library code that has no access to it.
class TemplateBuilder {
 public:
  static std::shared_ptr<Template> Make() { return std::shared_ptr<Template>(new Template()); }
};

Template::~Template() = default;

Result<std::shared_ptr<const Template>> Template::Parse(std::string_view json, std::string source,
                                                        std::string name) {
  LoadContext context;
  context.source = source;
  auto text = detail::ParseJson(json, source);
  if (!text) return Error{text.error()};
  const Json& parsed = text.value();
  std::unique_ptr<Node> root;
  // The order of the stages matters: references can be resolved only when every node exists, and
  // the rule should see a tree that is complete and in range. Each stage is skipped once an
  // earlier one has failed. An exception from any of them, the rule included, becomes a load error
  // instead of escaping.
  try {
    root = ParseNode(parsed, JsonPointer{}, context);
    if (root && !context.failed()) detail::ResolveRefs(*root, context);
    if (root && !context.failed()) CheckPlacement(*root, context);
    if (root && !context.failed() && Rule()) {
      if (std::optional<TemplateProblem> problem = Rule()(*root, json)) {
        context.Fail(problem->pointer, problem->message);
      }
    }
  } catch (const std::exception& error) {  // the JSON library's and any other
    context.Fail(JsonPointer{}, error.what());
  }
  if (context.failed()) return Error{*context.error};
  std::shared_ptr<Template> made = TemplateBuilder::Make();
  // Must come before root is moved away below. Load passes the asset name, so the root's name
  // matters mainly for text parsed directly.
  if (name.empty()) name = root->Name();
  made->_name = std::move(name);
  made->_source = std::move(source);
  // Only ownership moves; the nodes stay at their addresses, so pointers into the tree remain
  // good.
  made->_root = std::move(root);
  made->_uses = std::move(context.uses);
  return std::shared_ptr<const Template>(std::move(made));
}

// ---------------------------------------------------------------- template files

namespace {

// std::less<> allows lookups by string_view without building a string. The cache shares ownership,
// so removing an entry does not free a template that someone else still holds.
std::map<std::string, std::shared_ptr<const Template>, std::less<>>& Cache() {
  static std::map<std::string, std::shared_ptr<const Template>, std::less<>> cache;
  return cache;
}

}  // namespace

std::filesystem::path Templates::PathOf(std::string_view name) {
  std::filesystem::path relative = name.find('/') == std::string_view::npos
                                       ? std::filesystem::path("templates") / name
                                       : std::filesystem::path(name);
  // Appends to the name instead of replacing an extension: "levels/v1.2" becomes
  // "levels/v1.2.json", where replace_extension would yield "levels/v1.json".
  relative += ".json";
  return AssetDirectory() / relative;
}

std::string Templates::DisplayPath(const std::filesystem::path& path) {
  std::error_code ec;
  // "assets/" or "." would name the folder "" or "."; the folder's real name is wanted.
  std::filesystem::path root = std::filesystem::absolute(AssetDirectory(), ec).lexically_normal();
  if (ec) root = AssetDirectory();
  // After normalizing, "assets/" still ends in a separator and has no filename; parent_path drops
  // the separator so that filename() below yields "assets".
  if (!root.has_filename()) root = root.parent_path();
  std::filesystem::path relative = std::filesystem::relative(path, root, ec);
  // A path outside the asset folder, or one that cannot be made relative, is shown as it was
  // given.
  if (ec || relative.empty() || *relative.begin() == "..") return path.string();
  return (root.filename() / relative).string();
}

Result<std::shared_ptr<const Template>> Templates::Load(std::string_view name) {
  // Checked before the name is turned into a path, so a refused name never touches the file
  // system.
  if (auto named = CheckAssetName(name); !named) return Error{named.error()};
  if (auto found = Cache().find(name); found != Cache().end()) return found->second;
  std::filesystem::path path = PathOf(name);
  std::string display = DisplayPath(path);

  auto& stack = LoadingStack();
  // A file still being parsed is not in the cache yet, so a template that leads back to itself
  // gets past the lookup above and is caught here. If a holds b and b holds a, the error shows "a
  // -> b -> a".
  if (std::find(stack.begin(), stack.end(), name) != stack.end()) {
    std::string chain;
    for (const std::string& entry : stack) chain += entry + " -> ";
    return Error{fmt::format("{}: cyclic template nesting: {}{}", display, chain, name)};
  }
  // Binary mode passes the bytes to the parser without newline translation.
  std::ifstream file(path, std::ios::binary);
  if (!file) return Error{fmt::format("{}: no such template file", display)};
  std::stringstream text;
  text << file.rdbuf();

  // Popped on every way out, or a failed load would make the next load of it look cyclic.
  stack.emplace_back(name);
  struct Loading {
    std::vector<std::string>& stack;
    ~Loading() { stack.pop_back(); }
  } loading{stack};
  auto parsed = Template::Parse(text.str(), display, std::string(name));
  // Only successes are cached, so a file that failed is read again on the next Load and can
  // succeed once it has been corrected.
  if (parsed) Cache().emplace(std::string(name), parsed.value());
  return parsed;
}

// Templates still held through a shared_ptr live on; only the next Load of their names reads the
// files again.
void Templates::ClearCache() {
  Cache().clear();
}

// Leaves the entry of source itself in place and walks down through the names it uses.
void Templates::Forget(const Template& source) {
  for (const std::string& name : source.Uses()) {
    auto found = Cache().find(name);
    // A name that is already gone ends this branch. That also covers a template reached through
    // two different users: the second visit finds nothing to do.
    if (found == Cache().end()) continue;
    // Held while what it names is forgotten: erasing it may free the last copy.
    std::shared_ptr<const Template> used = found->second;
    // Erased before descending, so the recursion never meets this entry again.
    Cache().erase(found);
    Forget(*used);
  }
}

// Templates already cached are not tested against the new rule, because Load returns them without
// parsing.
void Templates::SetRule(TemplateRule rule) {
  Rule() = std::move(rule);
}

// ---------------------------------------------------------------- reflected objects and JSON

Result<void> ReadFieldsFromJson(std::string_view json, void* object,
                                void (*reflect)(void*, Fields&), std::string_view source) {
  LoadContext context;
  context.source = std::string(source);
  // There is no node tree here in which a reference path could be looked up.
  context.allowRefs = false;
  auto text = detail::ParseJson(json, source);
  if (!text) return Error{text.error()};
  const Json& parsed = text.value();
  try {
    detail::ReadFields(parsed, object, reflect, JsonPointer{}, context);
  } catch (const std::exception& error) {  // the JSON library's and any other
    context.Fail(JsonPointer{}, error.what());
  }
  if (context.failed()) return Error{*context.error};
  return {};
}

std::string WriteFieldsToJson(void* object, void (*reflect)(void*, Fields&), const Node* root,
                              bool pretty) {
  // An indent of 2 spreads the object over several lines; -1 makes the JSON library write it
  // compactly on one.
  return detail::WriteFields(object, reflect, root).dump(pretty ? 2 : -1);
}

}  // namespace engine
