/*
 * Forwards hierarchy queries to engine::Node and edits parts of a node's position by reading the
 * whole vector, changing some axes and writing it back through SetPosition. The single-axis moves
 * go through the matching setter, while the XY pair writes both axes in one call.
 */
#include "framework/util/transform_extensions.h"

namespace Plinth {

engine::Node& TransformExtensions::GetRoot(engine::Node& node) {
  return node.Root();
}

std::vector<engine::Node*> TransformExtensions::GetChildren(const engine::Node& node) {
  return node.Children();
}

void TransformExtensions::SetX(engine::Node& node, float value) {
  engine::Vec3 position = node.Position();
  position.x = value;
  node.SetPosition(position);
}

void TransformExtensions::SetY(engine::Node& node, float value) {
  engine::Vec3 position = node.Position();
  position.y = value;
  node.SetPosition(position);
}

void TransformExtensions::SetZ(engine::Node& node, float value) {
  engine::Vec3 position = node.Position();
  position.z = value;
  node.SetPosition(position);
}

void TransformExtensions::MoveX(engine::Node& node, float delta) {
  // From x = 3, a delta of -1 sets x to 2; SetX reads the position again to keep y and z.
  SetX(node, node.Position().x + delta);
}

void TransformExtensions::MoveY(engine::Node& node, float delta) {
  SetY(node, node.Position().y + delta);
}

void TransformExtensions::MoveZ(engine::Node& node, float delta) {
  SetZ(node, node.Position().z + delta);
}

void TransformExtensions::SetXY(engine::Node& node, const engine::Vec2& xy) {
  node.SetPosition({xy.x, xy.y, node.Position().z});
}

void TransformExtensions::MoveXY(engine::Node& node, const engine::Vec2& xy) {
  engine::Vec3 position = node.Position();
  // One read supplies both old coordinates and the unchanged z.
  node.SetPosition({position.x + xy.x, position.y + xy.y, position.z});
}

}  // namespace Plinth
