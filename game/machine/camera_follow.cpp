/*
 * Moves the camera a fraction of the remaining way to its target each frame, the fraction growing
 * with the frame time. Awake records the start pose and the offset to the followed node, and
 * LateUpdate turns and moves by the two switches and the mode. For the finish,
 * ChangeFollowedObject has to come before ChangeCameraMode, because it stores the viewpoint that
 * the flight goes to.
 */
#include "game/machine/camera_follow.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/tween/tweens.h"
#include "game/flow/game_controller.h"
#include "game/machine/washing_machine_controller.h"

ENGINE_REGISTER_COMPONENT(game::CameraFollow)

namespace game {
namespace {

float Clamp01(float t) {
  return std::clamp(t, 0.0f, 1.0f);
}

float Lerp(float from, float to, float t) {
  return from + (to - from) * Clamp01(t);
}

}  // namespace

void CameraFollow::Reflect(engine::Fields& f) {
  f("_camera", _camera);
  f("followedObject", followedObject);
  f("verticalOffset", verticalOffset);
  f("speed", speed);
  f("_followingEnabled", _followingEnabled);
  f("_lookAtEnabled", _lookAtEnabled);
  f("currentMode", currentMode);
  f("_offset", _offset);
  f("startPosition", startPosition);
  f("startRotation", startRotation);
  f("endGameCameraPos", endGameCameraPos);
}

engine::Node* CameraFollow::CameraNode() const {
  return _camera ? &_camera->GetNode() : &GetNode();
}

bool CameraFollow::MachineAirborne() const {
  GameController* game = GameController::Instance();
  return game && game->WashingMachine() && game->WashingMachine()->GoingUp();
}

void CameraFollow::Awake() {
  engine::Node* camera = CameraNode();
  startPosition = camera->Position();
  startRotation = camera->Rotation();
  if (followedObject) _offset = GetNode().Position() - followedObject->Position();
}

void CameraFollow::LateUpdate() {
  engine::Node* followed = followedObject.Get();
  if (!followed) return;
  const float dt = GetTime().Delta();
  if (_lookAtEnabled) {
    const engine::Vec3 direction = followed->Position() - GetNode().Position();
    // Two equal positions give no direction to look along, so the rotation is left as it is.
    if (glm::length(direction) > 0.0f) {
      const engine::Quat look = engine::LookRotation(direction);
      GetNode().SetRotation(engine::Slerp(GetNode().Rotation(), look, dt));
    }
  }
  if (!_followingEnabled) return;
  engine::Node* camera = CameraNode();
  const engine::Vec3 target = followed->Position() + _offset;
  const engine::Vec3 at = camera->Position();
  if (currentMode == CameraMode::EndGame) {
    camera->SetPosition(engine::Lerp(at, target, dt));
    return;
  }
  const bool airborne = MachineAirborne();
  const float x = Lerp(at.x, target.x, speed * dt);
  // With the default values a flying machine is aimed at from 2 below the offset height at a rate
  // of 0.2 per second, and a grounded one from 2 above at 0.25. Both are far slower than the rate
  // of 2 on x and z, so short hops barely move the view.
  const float y = Lerp(at.y, target.y + (airborne ? verticalOffset.x : verticalOffset.y),
                       airborne ? speed * 0.1f * dt : 0.25f * dt);
  const float z = Lerp(at.z, target.z, speed * dt);
  camera->SetPosition({x, y, z});
}

void CameraFollow::ResetCamera() {
  engine::Node* camera = CameraNode();
  camera->SetPosition(startPosition);
  camera->SetRotation(startRotation);
  currentMode = CameraMode::Default;
}

void CameraFollow::ChangeFollowedObject(engine::Node* newFollowedObject,
                                        engine::Node* endCameraPos) {
  endGameCameraPos = endCameraPos ? endCameraPos->Position() : engine::Vec3(0.0f);
  followedObject = newFollowedObject;
  if (newFollowedObject) _offset = GetNode().Position() - newFollowedObject->Position();
}

void CameraFollow::ChangeCameraMode(CameraMode mode) {
  if (mode != CameraMode::EndGame) return;
  // Following is off during the flight, or LateUpdate would pull the camera against the tween. The
  // look-at step comes before that switch is tested, so the camera still turns.
  _followingEnabled = false;
  _lookAtEnabled = true;
  _offset = engine::Vec3(0.0f);
  engine::Ref<CameraFollow> self = this;
  engine::Tweens::Move(*CameraNode(), endGameCameraPos, 2.0f)
      .OnComplete([self] {
        if (!self) return;
        self->currentMode = CameraMode::EndGame;
        if (self->followedObject) {
          // Measured again on arrival, so that the follow keeps the distance reached by the flight
          // instead of the zero offset set before it.
          self->_offset = self->GetNode().Position() - self->followedObject->Position();
        }
        self->_followingEnabled = true;
        self->_lookAtEnabled = false;
      })
      .SetTarget(engine::Ref<engine::Object>(this));
}

}  // namespace game
