/*
 * Finds what is wrong with a level file and says where in its JSON the trouble is written.
 * CheckLevelRules holds the strict rules, which InstallLevelRules hands to the template loader, so
 * a level that breaks one does not load; CheckLevel then collects the remaining problems of a
 * level that did. Both work on the loaded node tree and use FilePointers to walk the raw JSON
 * beside it. RunLevelCheck ties it together: ReadMachineStart takes the machine's position and
 * vacuum from the Game scene, CheckLevel measures the level against them, and the first problem
 * found decides the exit status.
 */
#include "app/level_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/core/paths.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/asset_name.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/scene/template.h"
#include "game/finish/multipliers_controller.h"
#include "game/finish/victory_zone.h"
#include "game/flow/level_controller.h"

namespace washer {
namespace {

using Json = nlohmann::json;

// Band heights are authored by hand; this much off the rule still counts as following it.
constexpr float kBandTolerance = 0.01f;

// The field called `name` of a component, when it has that C++ type; read through the
// component's own reflection, so private fields are reached without the component's help.
template <class T>
T* FieldOf(engine::Component& component, std::string_view name) {
  // A visitor that remembers the one field wanted. The type is compared by the address of its
  // FieldType object, so a field with the right name but another type gives null and is not cast
  // wrongly.
  struct Finder final : engine::Fields {
    std::string_view wanted;
    T* found = nullptr;
    void Visit(std::string_view fieldName, void* value, const engine::FieldType& type) override {
      if (fieldName == wanted && &type == &engine::FieldTypeOf<T>()) found = static_cast<T*>(value);
    }
  } finder;
  // The result points into the component itself and is good only as long as that component lives.
  // Null means there is no such field of type T.
  finder.wanted = name;
  component.Reflect(finder);
  return finder.found;
}

// A component with its place in the node's component list, which CheckLevel turns into a JSON
// pointer. The index means something only when `component` is set.
struct Found {
  engine::Component* component = nullptr;
  size_t index = 0;
};

// Looks at this node alone, not below it, and gives the first match. Components the registry does
// not know are passed over.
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
  // Keeps references only, so the parsed file and the loaded tree must both outlive this object.
  FilePointers(const Json& file, const engine::Node& root) : _file(file), _root(root) {}

  // The pointer of the node as written, and whether it was written in place (not from a
  // template), so that its components' indexes are the file's.
  struct Place {
    // The pointer is empty for the root. `json` points into the file given to the constructor.
    std::string pointer;
    const Json* json = nullptr;
    bool inPlace = false;
  };

  // Collects sibling indexes from the node up to the root, then follows them down through the
  // "children" arrays. Child 0 of the root's child 2 collects {0, 2}, read backwards as
  // /children/2/children/0.
  [[nodiscard]] Place Of(const engine::Node& node) const {
    std::vector<size_t> steps;
    for (const engine::Node* at = &node; at && at != &_root; at = at->Parent()) {
      steps.push_back(static_cast<size_t>(at->SiblingIndex()));
    }
    Place place{"", &_file, true};
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
      const Json& here = *place.json;
      // The file stops describing the tree at a template instance or where the children are not
      // written out. The place reached so far is the answer: a node deep inside an instance at
      // /children/2 is reported as /children/2. A file that failed to parse is no object, so it
      // gives the empty pointer.
      if (!here.is_object() || here.contains("template") || !here.contains("children") ||
          !here["children"].is_array() || *step >= here["children"].size()) {
        place.inPlace = false;
        return place;
      }
      place.pointer += fmt::format("/children/{}", *step);
      place.json = &here["children"][*step];
    }
    // The node itself may be an instance: it has a place in the file, but its components come from
    // the template, so their indexes are not the file's.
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
    // A node written in place lists its components in an array, so the pointer needs the index, as
    // in /components/1/fields/size. An instance keeps its overrides in an object keyed by type
    // name, as in /children/2/components/VictoryZone/_colors.
    if (place.inPlace && components.is_array()) {
      for (size_t i = 0; i < components.size(); ++i) {
        if (components[i].is_object() && components[i].value("type", "") == typeName) {
          return fmt::format("{}/components/{}/fields/{}", place.pointer, i, field);
        }
      }
    } else if (components.is_object() && components.contains(std::string(typeName))) {
      return fmt::format("{}/components/{}/{}", place.pointer, typeName, field);
    }
    // The type is not written here, for instance because an instance leaves the template's values
    // alone, so the node is the closest place to show.
    return place.pointer;
  }

 private:
  const Json& _file;
  const engine::Node& _root;
};

// The loader's error is "file: /pointer: message"; split it back into its parts.
LevelProblem FromLoadError(const std::string& path, const std::string& error) {
  std::string rest = error;
  // "a.json: /children/2: bad value" loses the path here, then splits at the next colon and space
  // into the pointer "/children/2" and the message "bad value".
  if (rest.starts_with(path + ": ")) rest = rest.substr(path.size() + 2);
  if (rest.starts_with('/')) {
    if (size_t colon = rest.find(": "); colon != std::string::npos) {
      return {rest.substr(0, colon), rest.substr(colon + 2)};
    }
  }
  // Without a pointer in front the whole rest is the message, and the empty pointer makes
  // RunLevelCheck leave that part out.
  return {"", rest};
}

void CheckFinishArea(const FilePointers& pointers, engine::Component& victoryZone,
                     const std::vector<float>& thresholds, int32_t maxClothes,
                     std::vector<LevelProblem>& problems) {
  // Problems are added to the list and checking goes on, except where a later check would have
  // nothing to work with. A field that FieldOf does not find is passed over, save for the
  // controller and its bands.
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
    // An entry can exist without referring to a node, so the set references are counted and not
    // the array's fixed size.
    for (const auto& point : *curve) set += point ? 1 : 0;
    if (set != 3) {
      problems.push_back({where("VictoryZone", "curvePointsTransforms"),
                          fmt::format("the drop curve has {} points; it takes three", set)});
    }
  }

  auto* controllerRef =
      FieldOf<engine::Ref<game::MultipliersController>>(victoryZone, "_multipliersController");
  // A missing field and an empty reference both end up as null and are reported alike. The bands
  // are reached through the controller, so there is nothing left to measure without it.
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
    // Only set references count. Reaching four also proves the list has at least four entries,
    // which makes the indexes 0 to 3 used below valid.
    for (const auto& renderer : *renderers) count += renderer ? 1 : 0;
  }
  if (count < 4) {
    problems.push_back(
        {pointers.OfField(controllerNode, "MultipliersController", "multipliersRenderers"),
         fmt::format("the finish area has {} multiplier bands; x2 to x5 take four", count)});
    return;
  }
  // Too few thresholds are reported by CheckLevel, so this only avoids reading past their end.
  if (!unit || thresholds.size() < 4) return;
  // The band of multiplier k + 2 spans thresholds k to k + 1; the top one reaches a full load.
  for (size_t k = 0; k < 4; ++k) {
    const engine::MeshRenderer* band = (*renderers)[k].Get();
    // One of the first four entries can still be empty when a later one brought the count to four.
    if (!band) continue;
    // With thresholds 0.2, 0.4, 0.6 and 0.8, maxClothes 50 and unitClothHeight 0.1, band x2 wants
    // 0.1 x 50 x (0.4 - 0.2) = 1. Band x5 has no next threshold and runs up to 1.0, which gives 1
    // as well.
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

// A collider's shape as a world box around it: enough to tell whether the vacuum's sphere can
// find it, which the physics answers the same way for the shapes the props use.
struct WorldBox {
  // The corners are in world space and the sides lie along the world's axes, so for a turned
  // collider the box is larger than the shape.
  engine::Vec3 min{0.0f};
  engine::Vec3 max{0.0f};
};

std::optional<WorldBox> BoundsOf(const engine::Collider& collider) {
  const engine::Node& node = collider.GetNode();
  // Sizes use the scale without its sign, so a mirrored node still has positive half extents.
  const engine::Vec3 scale = glm::abs(node.LossyScale());
  const float largest = std::max({scale.x, scale.y, scale.z});
  engine::Vec3 half{0.0f};
  if (const auto* box = dynamic_cast<const engine::BoxCollider*>(&collider)) {
    half = glm::abs(box->Size()) * scale * 0.5f;
  } else if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(&collider)) {
    half = engine::Vec3(std::abs(sphere->Radius()) * largest);
  } else if (const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(&collider)) {
    const int axis = static_cast<int>(capsule->Direction());
    // The radius grows with the largest scale and the height with the scale of its own axis.
    // Radius 0.5 and height 2 along y at scale (1, 3, 1) give a radius of 1.5 and half a height of
    // 3. The max keeps a short capsule at least as long as its round ends.
    const float radius = std::abs(capsule->Radius()) * largest;
    half = engine::Vec3(radius);
    half[axis] = std::max(radius, std::abs(capsule->Height()) * scale[axis] * 0.5f);
  } else {
    // Other shapes have no box; the callers skip them.
    return std::nullopt;
  }
  const engine::Quat turn = node.Rotation();
  // The offset uses the signed scale, unlike the sizes, so mirroring a node moves the centre to
  // the other side. It is scaled first, then turned, then moved.
  const engine::Vec3 centre = node.Position() + turn * (collider.Center() * node.LossyScale());
  const glm::mat3 axes = glm::mat3_cast(turn);
  // Adds up how far each turned half extent reaches along the world's axes. Halves of 2 and 1
  // turned 45 degrees about z reach about 0.71 x 2 + 0.71 x 1 = 2.12 in both x and y.
  const engine::Vec3 reach =
      glm::abs(axes[0]) * half.x + glm::abs(axes[1]) * half.y + glm::abs(axes[2]) * half.z;
  return WorldBox{centre - reach, centre + reach};
}

// A 2D collider's shape as a world box (flat in z), as BoundsOf does for the 3D ones.
std::optional<WorldBox> BoundsOf(const engine::Collider2D& collider) {
  const engine::Node& node = collider.GetNode();
  const engine::Vec2 scale = glm::abs(engine::Vec2(node.LossyScale()));
  engine::Vec2 middle = collider.Offset();  // in the node's units
  engine::Vec2 half{0.0f};                  // in the world's
  if (const auto* box = dynamic_cast<const engine::BoxCollider2D*>(&collider)) {
    half = glm::abs(box->Size()) * 0.5f * scale;
  } else if (const auto* circle = dynamic_cast<const engine::CircleCollider2D*>(&collider)) {
    half = engine::Vec2(std::abs(circle->Radius()) * std::max(scale.x, scale.y));
  } else if (const auto* edge = dynamic_cast<const engine::EdgeCollider2D*>(&collider)) {
    // An edge without points covers no area, and front() below needs at least one point.
    if (edge->Points().empty()) return std::nullopt;
    engine::Vec2 low = edge->Points().front();
    engine::Vec2 high = low;
    for (const engine::Vec2& point : edge->Points()) {
      low = glm::min(low, point);
      high = glm::max(high, point);
    }
    // The points need not lie around the offset, so the middle of their range is added to it:
    // points (0, 0) and (4, 2) move it by (2, 1) and give halves of (2, 1) before scaling. The
    // offset stays unscaled here because it is scaled with the centre below.
    middle += (low + high) * 0.5f;
    half = (high - low) * 0.5f * scale;
  } else {
    return std::nullopt;
  }
  const engine::Quat turn = node.Rotation();
  const engine::Vec3 centre =
      node.Position() + turn * (engine::Vec3(middle, 0.0f) * node.LossyScale());
  const glm::mat3 axes = glm::mat3_cast(turn);
  // With no half extent along the third axis the box has no depth, unless the node is tilted out
  // of the plane.
  const engine::Vec3 reach = glm::abs(axes[0]) * half.x + glm::abs(axes[1]) * half.y;
  return WorldBox{centre - reach, centre + reach};
}

bool SphereMeetsBox(const engine::Vec3& centre, float radius, const WorldBox& box) {
  // Clamping gives the box's point closest to the centre, or the centre itself when it lies
  // inside, where the distance is 0. A sphere that only touches the box does not count as meeting
  // it.
  const engine::Vec3 nearest = glm::clamp(centre, box.min, box.max);
  return glm::length(centre - nearest) < radius;
}

// The vacuum searches on the start screen too: a prop in its reach there is swallowed, thrown
// out and costs clothes before the player has tapped (with none held, the attempt is lost).
void CheckStartReach(const FilePointers& pointers, const engine::Node& node,
                     const MachineStart& start, std::vector<LevelProblem>& problems) {
  // A radius of 0 switches the test off. The layer is tested node by node, and the children are
  // visited whatever layer their parent is on.
  if (start.vacuumRadius > 0.0f && node.Layer() == start.obstacleLayer) {
    for (size_t i = 0; i < node.ComponentCount(); ++i) {
      const auto* collider = dynamic_cast<const engine::Collider*>(node.ComponentAt(i));
      if (!collider || !collider->Enabled()) continue;
      std::optional<WorldBox> box = BoundsOf(*collider);
      if (!box || !SphereMeetsBox(start.vacuumCentre, start.vacuumRadius, *box)) continue;
      const engine::Vec3 at = node.Position();
      problems.push_back(
          {pointers.Of(node).pointer,
           fmt::format("{} (x {:g}, y {:g}) is in the vacuum's reach at the machine's start "
                       "(within {:g} of x {:g}, y {:g}): it is swallowed on the start screen and "
                       "costs clothes before the first tap",
                       engine::Printable(node.Name()), at.x, at.y, start.vacuumRadius,
                       start.vacuumCentre.x, start.vacuumCentre.y)});
      // One report for a node is enough, even if several of its colliders are in reach.
      break;
    }
  }
  for (size_t i = 0; i < node.ChildCount(); ++i) {
    CheckStartReach(pointers, *node.Child(i), start, problems);
  }
}

// Reads leniently: axes that are missing or not numbers stay 0, so "position": [3] gives (3, 0,
// 0).
engine::Vec3 PositionIn(const Json& node) {
  engine::Vec3 position{0.0f};
  if (!node.is_object() || !node.contains("position") || !node["position"].is_array()) {
    return position;
  }
  const Json& written = node["position"];
  for (size_t i = 0; i < 3 && i < written.size(); ++i) {
    if (written[i].is_number()) position[static_cast<int>(i)] = written[i].get<float>();
  }
  return position;
}

// The vacuum of the machine template named: its sphere around the machine standing at start.
void ReadVacuum(const std::string& templateName, MachineStart& start) {
  auto machine = engine::Templates::Load(templateName);
  // Each early return leaves the vacuum's centre and radius as they came in.
  if (!machine) return;
  Found detector = ComponentNamed(machine.value()->Prototype(), "ClothDetector");
  if (!detector.component) return;
  const auto* offset = FieldOf<float>(*detector.component, "offset");
  const auto* direction = FieldOf<engine::Vec3>(*detector.component, "detectorRayCastDirection");
  const auto* collider =
      FieldOf<engine::Ref<engine::BoxCollider>>(*detector.component, "machineCollider");
  // The layer is taken before the geometry is checked; without the field, the number already in
  // `start` stays.
  if (const auto* layer = FieldOf<int32_t>(*detector.component, "obstacleLayerValue")) {
    start.obstacleLayer = *layer;
  }
  if (!offset || !direction || !collider || !collider->Get()) return;
  // Needs start.position to be final, since the centre is measured from it. The radius is the full
  // y size of the machine's box collider, not half of it.
  start.vacuumCentre = start.position + *direction * *offset;
  start.vacuumRadius = collider->Get()->Size().y;
}

// What the level budget counts in a level's tree. A collider belongs to the nearest rigid body
// of its world on its node or above; one that none carries is a fixed body of its own.
struct LevelCount {
  // The two totals CheckLevelRules holds against the budget; bodies of the 3D and 2D worlds go
  // into the same number.
  size_t nodes = 0;
  size_t bodies = 0;
};

// The flags say whether a body above already carries colliders of that world. They are passed by
// value, so a body in one branch does not affect its siblings. A Rigidbody over three child
// colliders counts 1 body; without it the same three count 3.
void Count(const engine::Node& node, bool carried3d, bool carried2d, LevelCount& count) {
  ++count.nodes;
  const bool body3d = node.GetComponent<engine::Rigidbody>() != nullptr;
  const bool body2d = node.GetComponent<engine::Rigidbody2D>() != nullptr;
  count.bodies += (body3d ? 1 : 0) + (body2d ? 1 : 0);
  // Set before the colliders are looked at, so one on the body's own node is carried too. The
  // worlds stay apart: a 2D collider under a 3D body still counts for itself.
  carried3d = carried3d || body3d;
  carried2d = carried2d || body2d;
  for (size_t i = 0; i < node.ComponentCount(); ++i) {
    const engine::Component* component = node.ComponentAt(i);
    if (!carried3d && dynamic_cast<const engine::Collider*>(component)) ++count.bodies;
    if (!carried2d && dynamic_cast<const engine::Collider2D*>(component)) ++count.bodies;
  }
  for (size_t i = 0; i < node.ChildCount(); ++i) {
    Count(*node.Child(i), carried3d, carried2d, count);
  }
}

// The first node at or below `node` holding a LevelController.
const engine::Node* FindLevelController(const engine::Node& node) {
  // Looks at the node before its children, so the highest holder on a branch is the one reported.
  if (node.GetComponent<game::LevelController>()) return &node;
  for (size_t i = 0; i < node.ChildCount(); ++i) {
    if (const engine::Node* found = FindLevelController(*node.Child(i))) return found;
  }
  return nullptr;
}

// The field of a collider that gives its size, for the pointer of a collider out of range.
std::string_view SizeField(const engine::Component& collider) {
  if (dynamic_cast<const engine::BoxCollider*>(&collider) ||
      dynamic_cast<const engine::BoxCollider2D*>(&collider)) {
    return "size";
  }
  if (dynamic_cast<const engine::EdgeCollider2D*>(&collider)) return "points";
  // Spheres, capsules and circles all come here.
  return "radius";
}

// The first collider at or below `node` that reaches beyond the range nodes are placed in.
struct FarCollider {
  // Points into the loaded tree, so it must not be kept longer than the tree.
  const engine::Component* collider = nullptr;
  WorldBox box;
};

std::optional<FarCollider> FindFarCollider(const engine::Node& node) {
  for (size_t i = 0; i < node.ComponentCount(); ++i) {
    const engine::Component* component = node.ComponentAt(i);
    // Stays empty for components that are no colliders and for shapes BoundsOf cannot measure;
    // both are skipped.
    std::optional<WorldBox> box;
    if (const auto* collider = dynamic_cast<const engine::Collider*>(component)) {
      box = BoundsOf(*collider);
    } else if (const auto* collider2d = dynamic_cast<const engine::Collider2D*>(component)) {
      box = BoundsOf(*collider2d);
    }
    if (!box) continue;
    // The farthest distance from 0 on each axis, whichever side it is on: a box from -3 to 12
    // reaches 12.
    const engine::Vec3 reach = glm::max(glm::abs(box->min), glm::abs(box->max));
    // Written so that a NaN is out of range too.
    if (!(std::max({reach.x, reach.y, reach.z}) <= engine::kMaxPosition)) {
      return FarCollider{component, *box};
    }
  }
  for (size_t i = 0; i < node.ChildCount(); ++i) {
    if (auto found = FindFarCollider(*node.Child(i))) return found;
  }
  return std::nullopt;
}

}  // namespace

// Returns the first rule broken, in the order nesting, nodes, bodies, collider range. A template
// whose root has no LevelSettings passes untouched, which matters because the loader's rule is not
// told what kind of template it is given.
std::optional<LevelProblem> CheckLevelRules(const engine::Node& root, std::string_view text) {
  if (!ComponentNamed(root, "LevelSettings").component) return std::nullopt;
  // The file is read again only to say where a problem is written.
  if (const engine::Node* holder = FindLevelController(root)) {
    // With exceptions off, text that does not parse gives a discarded value, which FilePointers
    // answers with the empty pointer. Parsing happens only once a problem is found, so a good
    // level does not pay for it.
    const Json raw = Json::parse(text, nullptr, false);
    return LevelProblem{
        FilePointers(raw, root).Of(*holder).pointer,
        fmt::format("cyclic level nesting: node {} holds a LevelController, which builds the "
                    "level being played (this one, when it is played) inside itself without end",
                    engine::Quote(holder->Name()))};
  }
  LevelCount count;
  Count(root, false, false, count);
  // A level with exactly the budgeted number still passes, for nodes and for bodies.
  if (count.nodes > kMaxLevelNodes) {
    return LevelProblem{"", fmt::format("the level holds {} nodes; the level budget is {} nodes",
                                        count.nodes, kMaxLevelNodes)};
  }
  if (count.bodies > kMaxLevelBodies) {
    return LevelProblem{
        "", fmt::format("the level holds {} physics bodies; the level budget is {} bodies",
                        count.bodies, kMaxLevelBodies)};
  }
  if (std::optional<FarCollider> far = FindFarCollider(root)) {
    const engine::Node& node = far->collider->GetNode();
    const engine::ComponentType* type = engine::ComponentRegistry::Find(*far->collider);
    // A type the registry does not know matches nothing in the file, so OfField falls back to the
    // node's own pointer.
    const std::string typeName = type ? type->name : "collider";
    const Json raw = Json::parse(text, nullptr, false);
    return LevelProblem{
        FilePointers(raw, root).OfField(node, typeName, SizeField(*far->collider)),
        fmt::format("the {} of node {} reaches from ({:g}, {:g}) to ({:g}, {:g}): out of range, "
                    "a collider stays within {:g} of 0 on each axis",
                    typeName, engine::Quote(node.Name()), far->box.min.x, far->box.min.y,
                    far->box.max.x, far->box.max.y, engine::kMaxPosition)};
  }
  return std::nullopt;
}

void InstallLevelRules() {
  // The lambda captures nothing, so it depends on no object's lifetime and installing it again
  // does no harm. It only turns a LevelProblem into the loader's own problem type.
  engine::Templates::SetRule([](const engine::Node& root,
                                std::string_view text) -> std::optional<engine::TemplateProblem> {
    std::optional<LevelProblem> problem = CheckLevelRules(root, text);
    if (!problem) return std::nullopt;
    return engine::TemplateProblem{problem->pointer, problem->message};
  });
}

// Stops with a single unusable problem when there is no level to look at; after that it gathers
// the rest in one pass, so an editor of levels sees them together. RunLevelCheck relies on an
// unusable problem coming first.
std::vector<LevelProblem> CheckLevel(const std::string& path, const MachineStart& start) {
  InstallLevelRules();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {{"", "no such file", true}};
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  if (file.bad()) return {{"", "cannot read the file", true}};

  auto level = engine::Template::Parse(text.str(), path);
  if (!level) {
    LevelProblem problem = FromLoadError(path, level.error());
    // Marks what the loader refused, broken CheckLevelRules included, so the exit status tells it
    // from a level that loads but has problems.
    problem.unusable = true;
    return {problem};
  }
  // Parsed once more only to say where things are written; the loader has accepted it.
  Json raw = Json::parse(text.str(), nullptr, false);
  const engine::Node& root = level.value()->Prototype();
  FilePointers pointers(raw, root);

  Found settings = ComponentNamed(root, "LevelSettings");
  if (!settings.component) {
    return {{"/components", "the root node has no LevelSettings, so it is no level", true}};
  }
  std::vector<LevelProblem> problems;
  engine::Component& levelSettings = *settings.component;
  // The root's components are numbered as in the file, so with LevelSettings second on the root,
  // "EndPos" becomes /components/1/fields/EndPos.
  auto at = [&](std::string_view field) {
    return fmt::format("/components/{}/fields/{}", settings.index, field);
  };
  // Gives null both for a field that is not there and for a reference that is not set, so both
  // read as missing below.
  auto node = [&](std::string_view field) -> engine::Node* {
    auto* ref = FieldOf<engine::Ref<engine::Node>>(levelSettings, field);
    return ref ? ref->Get() : nullptr;
  };

  if (!node("KillZone")) problems.push_back({at("KillZone"), "the level has no kill zone"});
  engine::Node* end = node("EndPos");
  if (!end) {
    problems.push_back({at("EndPos"), "the level has no end marker"});
  } else if (end->Position().x <= start.position.x) {
    problems.push_back({at("EndPos"), fmt::format("the end marker (x {:g}) is not to the right "
                                                  "of the machine's start (x {:g})",
                                                  end->Position().x, start.position.x)});
  }
  const int32_t* maxClothes = FieldOf<int32_t>(levelSettings, "maxClothes");
  if (engine::Node* clothes = node("clothes")) {
    // A negative maxClothes turns into a huge unsigned number here, so it is reported as a
    // mismatch like any other wrong count.
    if (maxClothes && static_cast<size_t>(*maxClothes) != clothes->ChildCount()) {
      problems.push_back({at("maxClothes"), fmt::format("maxClothes is {} but {} clothes are "
                                                        "placed under {}",
                                                        *maxClothes, clothes->ChildCount(),
                                                        engine::Printable(clothes->Name()))});
    }
  } else {
    problems.push_back({at("clothes"), "the level has no clothes parent"});
  }
  // Stays empty when the field is not found, which the size check below reports as 0 thresholds.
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
    // Written as "not greater" so that equal neighbours and a NaN are caught as well. For 0.2,
    // 0.5, 0.5 the pointer ends in /2, the later one of the pair.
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
    // The thresholds are passed on even when they were reported above; CheckFinishArea does its
    // own length check before it measures bands.
    CheckFinishArea(pointers, *victoryZone, thresholds, maxClothes ? *maxClothes : 0, problems);
  }
  CheckStartReach(pointers, root, start, problems);
  return problems;
}

// Reads the scene as plain JSON without building it. Where a piece is missing, the search ends and
// what was gathered so far is returned, so the caller gets a usable value either way.
MachineStart ReadMachineStart() {
  MachineStart start;
  std::ifstream file(engine::AssetDirectory() / "scenes" / "Game.json", std::ios::binary);
  // A scene file that cannot be opened yields no JSON object, and the test below then returns the
  // start unchanged.
  Json scene = Json::parse(file, nullptr, false);
  if (!scene.is_object() || !scene.contains("children") || !scene["children"].is_array()) {
    return start;
  }
  for (const Json& child : scene["children"]) {
    if (!child.is_object() || child.value("name", "") != "WashingMachine") continue;
    start.position = PositionIn(child);
    if (!child.contains("children") || !child["children"].is_array()) return start;
    for (const Json& part : child["children"]) {
      if (!part.is_object() || part.value("name", "") != "Machine") continue;
      // Adds the part's local position to its parent's: (0, 2, 0) and (1, 0, 0) give (1, 2, 0).
      // Rotation and scale are not read, so the sum is the world position only while the nodes
      // above have neither.
      start.position += PositionIn(part);
      if (part.contains("template") && part["template"].is_string()) {
        // Comes after the sum because ReadVacuum places the sphere relative to start.position.
        ReadVacuum(part["template"].get<std::string>(), start);
      }
      return start;
    }
    return start;
  }
  return start;
}

int RunLevelCheck(const std::string& path) {
  std::vector<LevelProblem> problems = CheckLevel(path, ReadMachineStart());
  for (const LevelProblem& problem : problems) {
    // An empty pointer means the problem belongs to the whole file, so no pointer is printed
    // between path and message.
    if (problem.pointer.empty()) {
      fmt::print(stderr, "{}: {}\n", path, problem.message);
    } else {
      fmt::print(stderr, "{}: {}: {}\n", path, problem.pointer, problem.message);
    }
  }
  // Problems go to standard error and the good news to standard output.
  if (problems.empty()) fmt::print("{}: no problems\n", path);
  if (problems.empty()) return 0;
  // Looking at the first problem is enough, because CheckLevel returns an unusable one alone.
  return problems.front().unusable ? kUnusableLevelExitStatus : kLevelProblemsExitStatus;
}

}  // namespace washer
