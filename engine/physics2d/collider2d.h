#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene/fields.h"

namespace engine {

class Physics2D;
class Rigidbody2D;

namespace detail {
class Shapes2D;
struct Collider2DBinding;
}  // namespace detail

// How a 2D surface rubs and bounces. Two touching colliders use the geometric
// mean of their frictions and the larger bounciness.
struct PhysicsMaterial2D {
  float friction = 0.4f;
  float bounciness = 0.0f;  // 0: no bounce, 1: keeps all its speed

  void Reflect(Fields& f) {
    f("friction", friction);
    f("bounciness", bounciness);
  }
  bool operator==(const PhysicsMaterial2D&) const = default;
};

// A shape of the 2D world, in the node's x-y plane (scaled by the node's x and
// y scale). It belongs to the nearest enabled Rigidbody2D on its node or an
// ancestor; without one it is a fixed part of the world that still follows its
// node when code moves it. Changes of shape or material apply at the next step.
class Collider2D : public Component {
 public:
  void Reflect(Fields& f) override;

  [[nodiscard]] const Vec2& Offset() const { return _offset; }
  void SetOffset(const Vec2& offset);
  [[nodiscard]] const PhysicsMaterial2D& Material() const { return _material; }
  void SetMaterial(const PhysicsMaterial2D& material);

  // The body this collider moves with, or nullptr for a fixed collider.
  [[nodiscard]] Rigidbody2D* AttachedRigidbody() const;

  // Adds the shapes, in the node's own units with the offset applied.
  virtual void BuildShapes(detail::Shapes2D& shapes) const = 0;

  void OnEnable() final;
  void OnDisable() final;

 protected:
  // Rebuilds the shapes at the next step.
  void ShapeChanged();

 private:
  friend class Physics2D;

  Vec2 _offset{0.0f};
  PhysicsMaterial2D _material;

  Physics2D* _physics = nullptr;
  detail::Collider2DBinding* _binding = nullptr;
  uint32_t _serial = 0;  // order of first activation in its world; 0 before
};

// An axis-aligned box of the node's plane (turned with the node).
class BoxCollider2D final : public Collider2D {
 public:
  void Reflect(Fields& f) override;
  void BuildShapes(detail::Shapes2D& shapes) const override;

  [[nodiscard]] const Vec2& Size() const { return _size; }
  void SetSize(const Vec2& size);

 private:
  Vec2 _size{1.0f, 1.0f};
};

// A disc; a non-uniform scale uses the larger of x and y.
class CircleCollider2D final : public Collider2D {
 public:
  void Reflect(Fields& f) override;
  void BuildShapes(detail::Shapes2D& shapes) const override;

  [[nodiscard]] float Radius() const { return _radius; }
  void SetRadius(float radius);

 private:
  float _radius = 0.5f;
};

// An open line through the points (ground lines), solid from both sides.
class EdgeCollider2D final : public Collider2D {
 public:
  void Reflect(Fields& f) override;
  void BuildShapes(detail::Shapes2D& shapes) const override;

  [[nodiscard]] const std::vector<Vec2>& Points() const { return _points; }
  void SetPoints(std::vector<Vec2> points);

 private:
  std::vector<Vec2> _points{{-0.5f, 0.0f}, {0.5f, 0.0f}};
};

}  // namespace engine
