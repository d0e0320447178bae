#pragma once

#include "engine/core/component.h"

// A component of this project's own, built from a scene file: turns at "speed" degrees a second.
class Spinner : public engine::Component {
 public:
  void Reflect(engine::Fields& fields) override;
  void Update() override;

  float speed = 0.0f;
  float angle = 0.0f;
};
