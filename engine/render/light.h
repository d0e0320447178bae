#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// A directional light: it shines along its node's forward axis. The first
// active light is the key light and brings the ambient light; the second, if
// any, is the fill light (its ambient colour is not used); others do not count.
// A scene without one gets a soft light from the upper left.
class Light final : public Component {
 public:
  Color color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;
  Color ambientColor{0.45f, 0.47f, 0.52f, 1.0f};

  void Reflect(Fields& f) override;
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace engine
