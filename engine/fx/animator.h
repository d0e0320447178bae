#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene/enum_names.h"

namespace engine {

// The motions an Animator can play about its node's rest pose.
enum class AnimatorMotion {
  Bob,    // moves back and forth along axis by amplitude units
  Sway,   // rocks about axis by amplitude degrees
  Spin,   // turns about axis at speed degrees per second
  Pulse,  // grows and shrinks by amplitude (a fraction of the rest scale)
};
ENGINE_ENUM(AnimatorMotion, Bob, Sway, Spin, Pulse)

// A simple procedural animation controller: while enabled it poses its node
// each frame from its rest pose (taken when first enabled) and its fields.
// Disabled, it stops and leaves the node as it last posed it.
class Animator final : public Component {
 public:
  AnimatorMotion motion = AnimatorMotion::Bob;
  Vec3 axis{0.0f, 1.0f, 0.0f};
  float amplitude = 0.25f;
  float frequency = 1.0f;  // cycles per second (Bob, Sway, Pulse)
  float speed = 90.0f;     // degrees per second (Spin)
  float phase = 0.0f;      // fraction of a cycle to start at

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void Update() override;

  // Poses the node t seconds into the motion.
  void Sample(float t);
  [[nodiscard]] float PlayedTime() const { return _time; }

 private:
  Vec3 _restPosition{0.0f};
  Quat _restRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 _restScale{1.0f};
  float _time = 0.0f;
  bool _hasRest = false;
};

}  // namespace engine
