/*
 * Writes a JSON Schema for content files out of the same reflection that describes component
 * fields. ContentSchema makes one fresh object of each registered type and lets SchemaWriter visit
 * its fields, while FieldSchema turns each field into a schema and goes back to SchemaWriter for
 * nested structs. The results gather under $defs, together with the override patterns and per-type
 * rules that AddNodeShapes then ties into the node shape. References go by name, so a key under
 * $defs and the DefRef calls that use it must change together.
 */
#include "engine/scene/content_schema.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/core/check.h"
#include "engine/scene/component_registry.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// An array of exactly count numbers, since both limits are the same. The nested braces become a
// JSON object because each inner list is a pair that starts with a string.
Json Numbers(size_t count) {
  return {
      {"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", count}, {"maxItems", count}};
}

Json DefRef(std::string_view name) {
  return {{"$ref", "#/$defs/" + std::string(name)}};
}

// Declared ahead because it and SchemaWriter::Visit call each other.
Json FieldSchema(void* value, const FieldType& type);

// The stored fields of one object, as an object that takes no other keys.
class SchemaWriter final : public Fields {
 public:
  // The value is passed on as well as its type, because lists, arrays and structs can only be
  // described by looking into a live object.
  void Visit(std::string_view name, void* value, const FieldType& type) override {
    _properties[std::string(name)] = FieldSchema(value, type);
  }
  [[nodiscard]] Json Object() const {
    return {{"type", "object"}, {"properties", _properties}, {"additionalProperties", false}};
  }

 private:
  // Starts as an empty object, so a type without fields writes "properties": {} and not null.
  Json _properties = Json::object();
};

Json FieldSchema(void* value, const FieldType& type) {
  // Stays null for a kind no case handles; setting the description below would then turn it into
  // an object that restricts nothing.
  Json schema;
  switch (type.kind) {
    case FieldKind::Bool:
      schema = {{"type", "boolean"}};
      break;
    case FieldKind::Int:
      schema = {{"type", "integer"}, {"minimum", INT32_MIN}, {"maximum", INT32_MAX}};
      break;
    case FieldKind::Float:
      schema = {{"type", "number"}};
      break;
    case FieldKind::String:
      schema = {{"type", "string"}};
      break;
    case FieldKind::Enum: {
      Json names = Json::array();
      for (const EnumMember& member : type.members) names.push_back(member.name);
      schema = {{"enum", names}};
      break;
    }
    case FieldKind::Vec2:
      schema = Numbers(2);
      break;
    case FieldKind::Vec3:
    // A quaternion field takes three numbers in content, not four, like the "rotation" key of a
    // node.
    case FieldKind::Quat:
      schema = Numbers(3);
      break;
    case FieldKind::Color:
      schema = DefRef("color");
      break;
    case FieldKind::NodeRef:
    case FieldKind::ComponentRef:
    case FieldKind::TemplateRef:
    case FieldKind::Asset:
      // References are written as names; null stands for no reference.
      schema = {{"type", Json::array({"string", "null"})}};
      break;
    case FieldKind::Event:
      schema = DefRef("event");
      break;
    case FieldKind::Layer:
      schema = DefRef("layer");
      break;
    case FieldKind::LayerMask:
      schema = DefRef("layerMask");
      break;
    case FieldKind::List:
    case FieldKind::Array: {
      schema = {{"type", "array"}};
      if (type.kind == FieldKind::List) {
        // A fresh list is mostly empty: an element is described through one added for the
        // purpose (a fixed array or a struct inside it needs a value to reflect).
        size_t had = type.size(value);
        // The element's address is asked for only after the resize, which may move the storage. An
        // empty list grows to 1, element 0 is described, and the list shrinks back to 0.
        type.resize(value, had + 1);
        schema["items"] = FieldSchema(type.at(value, had), *type.element);
        type.resize(value, had);
      } else {
        size_t count = type.size(value);
        // A fixed array cannot grow, so its first element serves as the sample; with no elements,
        // "items" is left out.
        if (count > 0) schema["items"] = FieldSchema(type.at(value, 0), *type.element);
        schema["minItems"] = count;
        schema["maxItems"] = count;
      }
      break;
    }
    case FieldKind::Struct: {
      SchemaWriter writer;
      type.reflect(value, writer);
      schema = writer.Object();
      break;
    }
  }
  // Set after the switch, since each case replaces the whole schema. Draft 2020-12 allows a
  // description beside "$ref", so referenced shapes keep the field's own text.
  schema["description"] = type.description;
  return schema;
}

// The shapes every template file shares: a node and what its keys take.
void AddNodeShapes(Json& defs, const Json& typeNames, const Json& overrides,
                   const Json& componentRules) {
  defs["color"] = {{"anyOf", Json::array({{{"type", "string"},
                                           {"pattern", "^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"}},
                                          Numbers(4)})}};
  defs["layer"] = {
      {"description", "a layer name or a layer from 0 to 31"},
      {"anyOf", Json::array({{{"type", "string"}},
                             {{"type", "integer"}, {"minimum", 0}, {"maximum", 31}}})}};
  defs["layerMask"] = {
      {"description", "an array of layer names or numbers, a layer name, or an integer"},
      {"anyOf", Json::array({{{"type", "integer"}},
                             {{"type", "string"}},
                             {{"type", "array"}, {"items", DefRef("layer")}}})}};
  defs["event"] = {
      {"type", Json::array({"array", "null"})},
      {"items",
       {{"type", "object"},
        {"properties", {{"target", {{"type", "string"}}}, {"action", {{"type", "string"}}}}},
        {"required", Json::array({"target", "action"})},
        {"additionalProperties", false}}}};
  // "fields" is any object at this level; the rules in allOf narrow it to the fields of the named
  // type. It must still be listed here, because additionalProperties does not see properties
  // declared inside allOf.
  defs["component"] = {{"type", "object"},
                       {"properties",
                        {{"type", {{"enum", typeNames}}},
                         {"enabled", {{"type", "boolean"}}},
                         {"fields", {{"type", "object"}}}}},
                       {"required", Json::array({"type"})},
                       {"additionalProperties", false},
                       {"allOf", componentRules}};
  // The patterns are the only keys allowed, so a path that ends in an unregistered type name is
  // refused.
  defs["overrides"] = {
      {"description", "fields of the instance's components by \"Type\" or \"Node/Path/Type\""},
      {"type", "object"},
      {"patternProperties", overrides},
      {"additionalProperties", false}};
  // "components" accepts both an array and an object here, and the if/then/else picks one by
  // whether "template" is present. The key has to be listed in this object too, or
  // additionalProperties would refuse it. Children refer back to this same definition, so nodes
  // nest to any depth.
  defs["node"] = {
      {"type", "object"},
      {"properties",
       {{"name", {{"type", "string"}}},
        {"template", {{"type", "string"}, {"description", "a template name"}}},
        {"active", {{"type", "boolean"}}},
        {"layer", DefRef("layer")},
        {"tag", {{"type", "string"}}},
        {"position", Numbers(3)},
        {"rotation", Numbers(3)},
        {"scale", {{"anyOf", Json::array({{{"type", "number"}}, Numbers(3)})}}},
        {"components", {{"type", Json::array({"array", "object"})}}},
        {"children", {{"type", "array"}, {"items", DefRef("node")}}}}},
      {"additionalProperties", false},
      // An instance of another template overrides its components' fields; any other node lists
      // its own components.
      {"if", {{"required", Json::array({"template"})}}},
      {"then", {{"properties", {{"components", DefRef("overrides")}}}}},
      {"else",
       {{"properties", {{"components", {{"type", "array"}, {"items", DefRef("component")}}}}}}}};
}

}  // namespace

std::string ContentSchema(const std::vector<DataFileSchema>& dataFiles) {
  Json defs = Json::object();
  Json typeNames = Json::array();
  Json overrides = Json::object();
  Json componentRules = Json::array();
  std::vector<const ComponentType*> types = ComponentRegistry::All();
  // By name: the text depends on the types, not on the order libraries registered in.
  std::sort(types.begin(), types.end(),
            [](const ComponentType* a, const ComponentType* b) { return a->name < b->name; });
  for (const ComponentType* type : types) {
    // A default-made component that serves only to be reflected; it is dropped at the end of the
    // pass.
    std::unique_ptr<Component> fresh = type->create();
    SchemaWriter writer;
    fresh->Reflect(writer);
    Json fields = writer.Object();
    fields["description"] = "the fields of a " + type->name;
    defs[type->name] = fields;
    typeNames.push_back(type->name);
    overrides["^(.*/)?" + type->name + "$"] = DefRef(type->name);
    // "required" matters because "properties" also holds for an object that lacks the key; without
    // it, a component with no type would trigger the rule of every type.
    Json when = {{"properties", {{"type", {{"const", type->name}}}}},
                 {"required", Json::array({"type"})}};
    Json then = {{"properties", {{"fields", DefRef(type->name)}}}};
    componentRules.push_back({{"if", when}, {"then", then}});
  }
  for (const DataFileSchema& file : dataFiles) {
    // Component types are already in defs, so on a clash the component keeps the name and the data
    // file kind is left out. Two data file kinds of one name clash in the same way.
    if (!ENGINE_CHECK(!defs.contains(file.name), "a data file kind is named like a component type"))
      continue;
    SchemaWriter writer;
    file.reflectFresh(writer);
    // The root of the schema is a node, so a data file's shape is reached through its own entry
    // under $defs.
    defs[file.name] = writer.Object();
  }
  // Runs after the loop over types because the lists are copied into the shapes; a type added
  // later would be missing from them.
  AddNodeShapes(defs, typeNames, overrides, componentRules);
  Json schema = {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
                 {"title", "washer content: a template, scene or level file"},
                 {"$ref", "#/$defs/node"},
                 {"$defs", defs}};
  // Keys sorted, as the other lists are.
  return nlohmann::json(schema).dump(2) + "\n";
}

}  // namespace engine
