#pragma once

#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

namespace engine::test {

// Checks a JSON document against a JSON Schema, for the keywords the content schema uses: type,
// properties, patternProperties, additionalProperties, items, required, enum, const, minimum,
// maximum, minItems, maxItems, pattern, $ref into $defs, anyOf, allOf, if/then/else. A keyword
// it does not know is itself a problem, so a schema it cannot fully check never passes.
// Each problem reads "/json/pointer: what is wrong".
class SchemaValidator {
 public:
  using Json = nlohmann::json;

  explicit SchemaValidator(Json schema) : _root(std::move(schema)) {}

  [[nodiscard]] std::vector<std::string> Validate(const Json& document) const {
    std::vector<std::string> problems;
    Check(_root, document, "", problems);
    return problems;
  }
  // Against one of the schema's $defs (a data file kind).
  [[nodiscard]] std::vector<std::string> Validate(const Json& document,
                                                  const std::string& def) const {
    std::vector<std::string> problems;
    Check(Json{{"$ref", "#/$defs/" + def}}, document, "", problems);
    return problems;
  }

 private:
  static bool HasType(const Json& value, const std::string& type) {
    if (type == "object") return value.is_object();
    if (type == "array") return value.is_array();
    if (type == "string") return value.is_string();
    if (type == "boolean") return value.is_boolean();
    if (type == "null") return value.is_null();
    if (type == "number") return value.is_number();
    if (type == "integer") {
      return value.is_number_integer() ||
             (value.is_number_float() &&
              value.get<double>() == static_cast<double>(value.get<long long>()));
    }
    return false;
  }

  static std::string Escape(const std::string& key) {
    std::string out;
    for (char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
  }

  void Check(const Json& schema, const Json& value, const std::string& at,
             std::vector<std::string>& problems) const {
    auto fail = [&](const std::string& what) {
      problems.push_back((at.empty() ? "/" : at) + ": " + what);
    };
    if (schema.is_boolean()) {
      if (!schema.get<bool>()) fail("not allowed here");
      return;
    }
    for (const auto& [keyword, rule] : schema.items()) {
      if (keyword == "$schema" || keyword == "$defs" || keyword == "title" ||
          keyword == "description" || keyword == "then" || keyword == "else") {
        continue;
      }
      if (keyword == "type") {
        bool any = false;
        for (const Json& type : rule.is_array() ? rule : Json::array({rule})) {
          any = any || HasType(value, type.get<std::string>());
        }
        if (!any) fail("expected type " + rule.dump() + ", got " + value.dump().substr(0, 60));
      } else if (keyword == "$ref") {
        const std::string ref = rule.get<std::string>();
        const std::string prefix = "#/$defs/";
        if (ref.rfind(prefix, 0) != 0 || !_root["$defs"].contains(ref.substr(prefix.size()))) {
          fail("unresolvable $ref " + ref);
        } else {
          Check(_root["$defs"][ref.substr(prefix.size())], value, at, problems);
        }
      } else if (keyword == "enum") {
        if (std::find(rule.begin(), rule.end(), value) == rule.end()) {
          fail(value.dump().substr(0, 60) + " is not one of " + rule.dump().substr(0, 200));
        }
      } else if (keyword == "const") {
        if (value != rule) fail("expected " + rule.dump());
      } else if (keyword == "minimum" || keyword == "maximum") {
        if (value.is_number()) {
          double number = value.get<double>();
          double bound = rule.get<double>();
          if (keyword == "minimum" ? number < bound : number > bound) {
            fail(value.dump() + " is beyond the " + keyword + " " + rule.dump());
          }
        }
      } else if (keyword == "minItems" || keyword == "maxItems") {
        if (value.is_array()) {
          size_t bound = rule.get<size_t>();
          if (keyword == "minItems" ? value.size() < bound : value.size() > bound) {
            fail("an array of " + std::to_string(value.size()) + " items breaks " + keyword + " " +
                 rule.dump());
          }
        }
      } else if (keyword == "pattern") {
        if (value.is_string() &&
            !std::regex_search(value.get<std::string>(), std::regex(rule.get<std::string>()))) {
          fail(value.dump() + " does not match " + rule.dump());
        }
      } else if (keyword == "required") {
        if (value.is_object()) {
          for (const Json& key : rule) {
            if (!value.contains(key.get<std::string>())) fail("missing " + key.dump());
          }
        }
      } else if (keyword == "properties" || keyword == "patternProperties" ||
                 keyword == "additionalProperties") {
        if (keyword == "properties") CheckObject(schema, value, at, problems);
      } else if (keyword == "items") {
        if (value.is_array()) {
          for (size_t i = 0; i < value.size(); ++i) {
            Check(rule, value[i], at + "/" + std::to_string(i), problems);
          }
        }
      } else if (keyword == "anyOf") {
        bool any = false;
        for (const Json& option : rule) {
          std::vector<std::string> scratch;
          Check(option, value, at, scratch);
          any = any || scratch.empty();
        }
        if (!any) fail("matches none of the choices of " + rule.dump().substr(0, 120));
      } else if (keyword == "allOf") {
        for (const Json& part : rule) Check(part, value, at, problems);
      } else if (keyword == "if") {
        std::vector<std::string> scratch;
        Check(rule, value, at, scratch);
        const char* branch = scratch.empty() ? "then" : "else";
        if (schema.contains(branch)) Check(schema[branch], value, at, problems);
      } else {
        fail("the validator does not know the keyword " + keyword);
      }
    }
    // An object schema without "properties" still has its other object keywords applied.
    if (!schema.contains("properties") &&
        (schema.contains("patternProperties") || schema.contains("additionalProperties"))) {
      CheckObject(schema, value, at, problems);
    }
  }

  // properties, patternProperties and additionalProperties together: a key neither names nor
  // matches falls to additionalProperties.
  void CheckObject(const Json& schema, const Json& value, const std::string& at,
                   std::vector<std::string>& problems) const {
    if (!value.is_object()) return;
    for (const auto& [key, member] : value.items()) {
      const std::string where = at + "/" + Escape(key);
      bool matched = false;
      if (schema.contains("properties") && schema["properties"].contains(key)) {
        matched = true;
        Check(schema["properties"][key], member, where, problems);
      }
      if (schema.contains("patternProperties")) {
        for (const auto& [pattern, rule] : schema["patternProperties"].items()) {
          if (std::regex_search(key, std::regex(pattern))) {
            matched = true;
            Check(rule, member, where, problems);
          }
        }
      }
      if (matched || !schema.contains("additionalProperties")) continue;
      if (schema["additionalProperties"] == false) {
        problems.push_back(where + ": unknown key \"" + key + "\"");
      } else {
        Check(schema["additionalProperties"], member, where, problems);
      }
    }
  }

  Json _root;
};

}  // namespace engine::test
