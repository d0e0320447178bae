/*
 * Poses a node from a stored rest pose and a function of elapsed time. Each update advances a
 * private clock and samples the motion there, so errors do not build up from frame to frame.
 * OnEnable must store the rest pose before the first sample.
 */
#include "engine/fx/animator.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

ENGINE_REGISTER_COMPONENT(engine::Animator)

namespace engine {

void Animator::Reflect(Fields& f) {
  f("motion", motion);
  f("axis", axis);
  f("amplitude", amplitude);
  f("frequency", frequency);
  f("speed", speed);
  f("phase", phase);
}

void Animator::OnEnable() {
  // Enabling again keeps the first pose; reading the node now would take a displaced pose as rest.
  if (_hasRest) return;
  const Node& node = GetNode();
  _restPosition = node.LocalPosition();
  _restRotation = node.LocalRotation();
  _restScale = node.LocalScale();
  _hasRest = true;
}

void Animator::Update() {
  _time += GetTime().Delta();
  Sample(_time);
}

void Animator::Sample(float t) {
  Node& node = GetNode();
  // A near-zero axis has no direction to normalize, so up stands in.
  Vec3 direction = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vec3(0.0f, 1.0f, 0.0f);
  float wave = std::sin((t * frequency + phase) * glm::two_pi<float>());
  switch (motion) {
    case AnimatorMotion::Bob:
      node.SetLocalPosition(_restPosition + direction * (amplitude * wave));
      break;
    case AnimatorMotion::Sway:
      node.SetLocalRotation(_restRotation *
                            glm::angleAxis(glm::radians(amplitude * wave), direction));
      break;
    case AnimatorMotion::Spin:
      // Whole turns are dropped: speed 90 at t = 5 gives 450, then 90 degrees.
      node.SetLocalRotation(_restRotation *
                            glm::angleAxis(glm::radians(std::fmod(speed * t, 360.0f)), direction));
      break;
    case AnimatorMotion::Pulse:
      node.SetLocalScale(_restScale * (1.0f + amplitude * wave));
      break;
  }
}

}  // namespace engine
