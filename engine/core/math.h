#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// A colour with four float channels from 0 to 1 (red, green, blue, alpha).
struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  bool operator==(const Color&) const = default;

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
};

Color Lerp(const Color& from, const Color& to, float t);

// One channel 0..1 to a byte: clamped, scaled by 255, rounded half to even.
unsigned char ChannelToByte(float channel);

inline const Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// Euler angles are degrees; a rotation turns about z first, then x, then y.
Quat QuatFromEuler(const Vec3& degrees);
// The Euler angles of a rotation, each in [0, 360).
Vec3 EulerFromQuat(const Quat& rotation);

// Rotation about the z axis by degrees, counter-clockwise seen from +z (the 2D convention).
Quat QuatFromZ(float degrees);

}  // namespace engine
