#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/scene/enum_names.h"

namespace engine {
class Camera;
class Node;
}  // namespace engine

namespace game {

enum class CameraMode { Default = 0, EndGame = 1 };
ENGINE_ENUM(CameraMode, Default, EndGame)

// Moves the game camera. In play it trails the machine with its own smoothing per axis and
// aims lower while the machine flies, higher while it touches something; at the finish it
// flies to a fixed viewpoint turning toward the finish's point, then follows that point.
// Offsets are measured from this component's node; positions go to the camera's node.
// The operations the game controller calls are virtual so that a scene can hold a stand-in.
class CameraFollow : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  void Awake() override;
  void LateUpdate() override;

  // Back to the start pose, in the default mode (the follow and look-at switches stay).
  virtual void ResetCamera();
  // Follows newFollowedObject from where the camera is now; the finish viewpoint becomes
  // endCameraPos's position, or the world origin without one.
  virtual void ChangeFollowedObject(engine::Node* newFollowedObject, engine::Node* endCameraPos);
  // Only EndGame does anything: a 2 s flight to the finish viewpoint, then the uniform follow.
  void ChangeCameraMode(CameraMode mode);

  [[nodiscard]] CameraMode CurrentMode() const { return currentMode; }
  [[nodiscard]] engine::Node* FollowedObject() const { return followedObject.Get(); }
  [[nodiscard]] const engine::Vec3& EndGameCameraPos() const { return endGameCameraPos; }
  [[nodiscard]] bool FollowingEnabled() const { return _followingEnabled; }
  [[nodiscard]] bool LookAtEnabled() const { return _lookAtEnabled; }

 private:
  [[nodiscard]] engine::Node* CameraNode() const;
  [[nodiscard]] bool MachineAirborne() const;

  engine::Ref<engine::Camera> _camera;
  engine::Ref<engine::Node> followedObject;
  engine::Vec2 verticalOffset{-2.0f, 2.0f};
  float speed = 2.0f;
  bool _followingEnabled = true;
  bool _lookAtEnabled = false;
  CameraMode currentMode = CameraMode::Default;
  engine::Vec3 _offset{0.0f};
  engine::Vec3 startPosition{0.0f};
  engine::Quat startRotation{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Vec3 endGameCameraPos{0.0f};
};

}  // namespace game
