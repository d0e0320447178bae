#include "app/level_check.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/paths.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/scene/template.h"
#include "game/finish/multipliers_controller.h"
#include "game/finish/victory_zone.h"

namespace washer {
namespace {

using Json = nlohmann::json;

// Band heights are authored by hand; this much off the rule still counts as following it.
constexpr float kBandTolerance = 0.01f;

// The field called `name` of a component, when it has that C++ type; read through the
// component's own reflection, so private fields are reached without the component's help.
template <class T>
T* FieldOf(engine::Component& component, std::string_view name) {
  struct Finder final : engine::Fields {
    std::string_view wanted;
    T* found = nullptr;
    void Visit(std::string_view fieldName, void* value, const engine::FieldType& type) override {
      if (fieldName == wanted && &type == &engine::FieldTypeOf<T>()) found = static_cast<T*>(value);
    }
  } finder;
  finder.wanted = name;
  component.Reflect(finder);
  return finder.found;
}

struct Found {
  engine::Component* component = nullptr;
  size_t index = 0;
};

Found ComponentNamed(const engine::Node& node, std::string_view typeName) {
  for (size_t i = 0; i < node.ComponentCount(); ++i) {
    engine::Component* component = node.ComponentAt(i);
    const engine::ComponentType* type = engine::ComponentRegistry::Find(*component);
    if (type && type->name == typeName) return {component, i};
  }
  return {};
}

// Finds where a node of the loaded tree is written in the level file: the raw text is walked
// beside the tree, and a node that comes from a template points at its instance.
class FilePointers {
 public:
  FilePointers(const Json& file, const engine::Node& root) : _file(file), _root(root) {}

  // The pointer of the node as written, and whether it was written in place (not from a
  // template), so that its components' indexes are the file's.
  struct Place {
    std::string pointer;
    const Json* json = nullptr;
    bool inPlace = false;
  };

  [[nodiscard]] Place Of(const engine::Node& node) const {
    std::vector<size_t> steps;
    for (const engine::Node* at = &node; at && at != &_root; at = at->Parent()) {
      steps.push_back(static_cast<size_t>(at->SiblingIndex()));
    }
    Place place{"", &_file, true};
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
      const Json& here = *place.json;
      if (!here.is_object() || here.contains("template") || !here.contains("children") ||
          !here["children"].is_array() || *step >= here["children"].size()) {
        place.inPlace = false;
        return place;
      }
      place.pointer += fmt::format("/children/{}", *step);
      place.json = &here["children"][*step];
    }
    place.inPlace = place.json->is_object() && !place.json->contains("template");
    return place;
  }

  // Where a field of a component on the node is set: in the file's own component list, in a
  // template instance's overrides, or at the node itself.
  [[nodiscard]] std::string OfField(const engine::Node& node, std::string_view typeName,
                                    std::string_view field) const {
    Place place = Of(node);
    const Json& json = *place.json;
    if (!json.is_object() || !json.contains("components")) return place.pointer;
    const Json& components = json["components"];
    if (place.inPlace && components.is_array()) {
      for (size_t i = 0; i < components.size(); ++i) {
        if (components[i].is_object() && components[i].value("type", "") == typeName) {
          return fmt::format("{}/components/{}/fields/{}", place.pointer, i, field);
        }
      }
    } else if (components.is_object() && components.contains(std::string(typeName))) {
      return fmt::format("{}/components/{}/{}", place.pointer, typeName, field);
    }
    return place.pointer;
  }

 private:
  const Json& _file;
  const engine::Node& _root;
};

// The loader's error is "file: /pointer: message"; split it back into its parts.
LevelProblem FromLoadError(const std::string& path, const std::string& error) {
  std::string rest = error;
  if (rest.starts_with(path + ": ")) rest = rest.substr(path.size() + 2);
  if (rest.starts_with('/')) {
    if (size_t colon = rest.find(": "); colon != std::string::npos) {
      return {rest.substr(0, colon), rest.substr(colon + 2)};
    }
  }
  return {"", rest};
}

void CheckFinishArea(const FilePointers& pointers, engine::Component& victoryZone,
                     const std::vector<float>& thresholds, int32_t maxClothes,
                     std::vector<LevelProblem>& problems) {
  const engine::Node& finish = victoryZone.GetNode();
  auto where = [&](std::string_view type, std::string_view field) {
    return pointers.OfField(finish, type, field);
  };
  if (auto* colors = FieldOf<std::vector<engine::Color>>(victoryZone, "_colors");
      colors && colors->empty()) {
    problems.push_back(
        {where("VictoryZone", "_colors"), "the finish area's palette (_colors) is empty"});
  }
  if (auto* curve =
          FieldOf<std::array<engine::Ref<engine::Node>, 3>>(victoryZone, "curvePointsTransforms")) {
    int set = 0;
    for (const auto& point : *curve) set += point ? 1 : 0;
    if (set != 3) {
      problems.push_back({where("VictoryZone", "curvePointsTransforms"),
                          fmt::format("the drop curve has {} points; it takes three", set)});
    }
  }

  auto* controllerRef =
      FieldOf<engine::Ref<game::MultipliersController>>(victoryZone, "_multipliersController");
  engine::Component* controller = controllerRef ? controllerRef->Get() : nullptr;
  if (!controller) {
    problems.push_back({where("VictoryZone", "_multipliersController"),
                        "the finish area has no MultipliersController"});
    return;
  }
  const engine::Node& controllerNode = controller->GetNode();
  auto* renderers =
      FieldOf<std::vector<engine::Ref<engine::MeshRenderer>>>(*controller, "multipliersRenderers");
  const float* unit = FieldOf<float>(*controller, "unitClothHeight");
  size_t count = 0;
  if (renderers) {
    for (const auto& renderer : *renderers) count += renderer ? 1 : 0;
  }
  if (count < 4) {
    problems.push_back(
        {pointers.OfField(controllerNode, "MultipliersController", "multipliersRenderers"),
         fmt::format("the finish area has {} multiplier bands; x2 to x5 take four", count)});
    return;
  }
  if (!unit || thresholds.size() < 4) return;
  // The band of multiplier k + 2 spans thresholds k to k + 1; the top one reaches a full load.
  for (size_t k = 0; k < 4; ++k) {
    const engine::MeshRenderer* band = (*renderers)[k].Get();
    if (!band) continue;
    float top = k + 1 < 4 ? thresholds[k + 1] : 1.0f;
    float wanted = *unit * static_cast<float>(maxClothes) * (top - thresholds[k]);
    float height = band->GetNode().LossyScale().y;
    if (std::fabs(height - wanted) > kBandTolerance) {
      problems.push_back(
          {pointers.Of(band->GetNode()).pointer,
           fmt::format("band x{} is {:g} high; unitClothHeight {:g} x maxClothes "
                       "{} x ({:g} - {:g}) gives {:g}",
                       k + 2, height, *unit, maxClothes, top, thresholds[k], wanted)});
    }
  }
}

}  // namespace

std::vector<LevelProblem> CheckLevel(const std::string& path, float machineStartX) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {{"", "no such file"}};
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  if (file.bad()) return {{"", "cannot read the file"}};

  auto level = engine::Template::Parse(text.str(), path);
  if (!level) return {FromLoadError(path, level.error())};
  // Parsed once more only to say where things are written; the loader has accepted it.
  Json raw = Json::parse(text.str(), nullptr, false);
  const engine::Node& root = level.value()->Prototype();
  FilePointers pointers(raw, root);

  Found settings = ComponentNamed(root, "LevelSettings");
  if (!settings.component) {
    return {{"/components", "the root node has no LevelSettings, so it is no level"}};
  }
  std::vector<LevelProblem> problems;
  engine::Component& levelSettings = *settings.component;
  auto at = [&](std::string_view field) {
    return fmt::format("/components/{}/fields/{}", settings.index, field);
  };
  auto node = [&](std::string_view field) -> engine::Node* {
    auto* ref = FieldOf<engine::Ref<engine::Node>>(levelSettings, field);
    return ref ? ref->Get() : nullptr;
  };

  if (!node("KillZone")) problems.push_back({at("KillZone"), "the level has no kill zone"});
  engine::Node* end = node("EndPos");
  if (!end) {
    problems.push_back({at("EndPos"), "the level has no end marker"});
  } else if (end->Position().x <= machineStartX) {
    problems.push_back({at("EndPos"), fmt::format("the end marker (x {:g}) is not to the right "
                                                  "of the machine's start (x {:g})",
                                                  end->Position().x, machineStartX)});
  }
  const int32_t* maxClothes = FieldOf<int32_t>(levelSettings, "maxClothes");
  if (engine::Node* clothes = node("clothes")) {
    if (maxClothes && static_cast<size_t>(*maxClothes) != clothes->ChildCount()) {
      problems.push_back(
          {at("maxClothes"), fmt::format("maxClothes is {} but {} clothes are "
                                         "placed under {}",
                                         *maxClothes, clothes->ChildCount(), clothes->Name())});
    }
  } else {
    problems.push_back({at("clothes"), "the level has no clothes parent"});
  }
  std::vector<float> thresholds;
  if (auto* p = FieldOf<std::vector<float>>(levelSettings, "multiplierPercentages")) {
    thresholds = *p;
  }
  if (thresholds.size() < 4) {
    problems.push_back(
        {at("multiplierPercentages"),
         fmt::format("{} multiplier thresholds; x2 to x5 take four", thresholds.size())});
  }
  for (size_t i = 1; i < thresholds.size(); ++i) {
    if (!(thresholds[i] > thresholds[i - 1])) {
      problems.push_back({fmt::format("{}/{}", at("multiplierPercentages"), i),
                          fmt::format("threshold {:g} does not rise above {:g}", thresholds[i],
                                      thresholds[i - 1])});
    }
  }

  auto* zone = FieldOf<engine::Ref<game::VictoryZone>>(levelSettings, "_victoryZone");
  engine::Component* victoryZone = zone ? zone->Get() : nullptr;
  if (!victoryZone) {
    problems.push_back({at("_victoryZone"), "the level has no finish area"});
  } else {
    CheckFinishArea(pointers, *victoryZone, thresholds, maxClothes ? *maxClothes : 0, problems);
  }
  return problems;
}

float MachineStartX() {
  std::ifstream file(engine::AssetDirectory() / "scenes" / "Game.json", std::ios::binary);
  Json scene = Json::parse(file, nullptr, false);
  auto x = [](const Json& node) {
    const Json* position =
        node.is_object() && node.contains("position") ? &node["position"] : nullptr;
    return position && position->is_array() && !position->empty() && (*position)[0].is_number()
               ? (*position)[0].get<float>()
               : 0.0f;
  };
  if (!scene.is_object() || !scene.contains("children") || !scene["children"].is_array()) {
    return 0.0f;
  }
  for (const Json& child : scene["children"]) {
    if (!child.is_object() || child.value("name", "") != "WashingMachine") continue;
    float start = x(child);
    if (child.contains("children") && child["children"].is_array()) {
      for (const Json& part : child["children"]) {
        if (part.is_object() && part.value("name", "") == "Machine") return start + x(part);
      }
    }
    return start;
  }
  return 0.0f;
}

int RunLevelCheck(const std::string& path) {
  std::vector<LevelProblem> problems = CheckLevel(path, MachineStartX());
  for (const LevelProblem& problem : problems) {
    if (problem.pointer.empty()) {
      fmt::print(stderr, "{}: {}\n", path, problem.message);
    } else {
      fmt::print(stderr, "{}: {}: {}\n", path, problem.pointer, problem.message);
    }
  }
  if (problems.empty()) fmt::print("{}: no problems\n", path);
  return problems.empty() ? 0 : kLevelProblemsExitStatus;
}

}  // namespace washer
