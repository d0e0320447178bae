#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/scene/layers.h"

namespace engine {

class Fields;

// Two layers (0-31) of the 3D world, by number or by name ("Clothes").
struct LayerPair {
  LayerIndex a;
  LayerIndex b;
  void Reflect(Fields& f);
};

// Which layers of the 3D world do not meet, as scene data: when it wakes, every pair of
// `ignored` stops colliding and triggering (both ways); every other pair keeps meeting.
// A pair naming a layer outside 0-31 is logged as an error and skipped.
class LayerCollisionMatrix final : public Component {
 public:
  std::vector<LayerPair> ignored;

  void Reflect(Fields& f) override;
  void Awake() override;
};

}  // namespace engine
