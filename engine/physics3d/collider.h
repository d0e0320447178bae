#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene/enum_names.h"
#include "engine/scene/fields.h"

namespace engine {

class Physics;
class Rigidbody;

namespace detail {
class Shapes3D;
struct ColliderBinding;
}  // namespace detail

// How a 3D surface rubs and bounces. Two touching colliders use the product
// of their frictions and of their bounciness; a dynamic body made of several
// colliders uses its first collider's material for all of them.
struct PhysicsMaterial {
  float friction = 0.6f;
  float bounciness = 0.0f;  // 0: no bounce, 1: keeps all its speed

  void Reflect(Fields& f) {
    f("friction", friction);
    f("bounciness", bounciness);
  }
  bool operator==(const PhysicsMaterial&) const = default;
};

// A shape of the 3D world on its node (scaled by the node's scale). It moves
// with the nearest enabled Rigidbody on its node or an ancestor; without one it
// is a fixed part of the world that still follows its node when code moves it.
//
// A disabled collider is out of the world: it is never found, never triggers
// and never collides. A trigger is found and raises OnTriggerEnter but does
// not push anything. Changes of shape, trigger flag or material apply at the
// next step (or query).
class Collider : public Component {
 public:
  void Reflect(Fields& f) override;

  [[nodiscard]] bool IsTrigger() const { return _isTrigger; }
  void SetTrigger(bool trigger);
  // The shape's centre in the node's own units.
  [[nodiscard]] const Vec3& Center() const { return _center; }
  void SetCenter(const Vec3& center);
  [[nodiscard]] const PhysicsMaterial& Material() const { return _material; }
  void SetMaterial(const PhysicsMaterial& material);

  // The body this collider moves with, or nullptr for a fixed collider.
  [[nodiscard]] Rigidbody* AttachedRigidbody() const;

  // Gives the shape in the node's own units, centred on the origin.
  virtual void BuildShape(detail::Shapes3D& shapes) const = 0;

  void OnEnable() final;
  void OnDisable() final;

 protected:
  // Rebuilds the shape at the next step.
  void ShapeChanged();

 private:
  friend class Physics;

  bool _isTrigger = false;
  Vec3 _center{0.0f};
  PhysicsMaterial _material;

  Physics* _physics = nullptr;
  detail::ColliderBinding* _binding = nullptr;
  uint32_t _serial = 0;  // order of first activation in its world; 0 before
};

class BoxCollider final : public Collider {
 public:
  void Reflect(Fields& f) override;
  void BuildShape(detail::Shapes3D& shapes) const override;

  [[nodiscard]] const Vec3& Size() const { return _size; }
  void SetSize(const Vec3& size);

 private:
  Vec3 _size{1.0f, 1.0f, 1.0f};
};

// A ball; a non-uniform scale uses the largest axis.
class SphereCollider final : public Collider {
 public:
  void Reflect(Fields& f) override;
  void BuildShape(detail::Shapes3D& shapes) const override;

  [[nodiscard]] float Radius() const { return _radius; }
  void SetRadius(float radius);

 private:
  float _radius = 0.5f;
};

enum class CapsuleDirection { X, Y, Z };
ENGINE_ENUM(CapsuleDirection, X, Y, Z)

// A cylinder with round ends along one axis; height counts the ends (a height
// under twice the radius gives a ball).
class CapsuleCollider final : public Collider {
 public:
  void Reflect(Fields& f) override;
  void BuildShape(detail::Shapes3D& shapes) const override;

  [[nodiscard]] float Radius() const { return _radius; }
  void SetRadius(float radius);
  [[nodiscard]] float Height() const { return _height; }
  void SetHeight(float height);
  [[nodiscard]] CapsuleDirection Direction() const { return _direction; }
  void SetDirection(CapsuleDirection direction);

 private:
  float _radius = 0.5f;
  float _height = 2.0f;
  CapsuleDirection _direction = CapsuleDirection::Y;
};

}  // namespace engine
