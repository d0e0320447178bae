#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>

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

// Eight uppercase hexadecimal digits "RRGGBBAA", no prefix, each channel as ChannelToByte.
std::string ColorToHex(const Color& color);

inline const Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// Euler angles are degrees; a rotation turns about z first, then x, then y.
Quat QuatFromEuler(const Vec3& degrees);
// The Euler angles of a rotation, each in [0, 360).
Vec3 EulerFromQuat(const Quat& rotation);

// Rotation about the z axis by degrees, counter-clockwise seen from +z (the 2D convention).
Quat QuatFromZ(float degrees);

// Angle conventions of these helpers: degrees; a positive angle about an axis
// turns counter-clockwise seen from the axis' tip (the right-hand rule, as
// QuatFromZ and glm::angleAxis). The world axes are right +x, up +y and
// forward +z (a camera looks along +z), so about forward a positive angle is
// counter-clockwise on screen, like a 2D body's rotation.
inline const Vec3 kWorldRight{1.0f, 0.0f, 0.0f};
inline const Vec3 kWorldUp{0.0f, 1.0f, 0.0f};
inline const Vec3 kWorldForward{0.0f, 0.0f, 1.0f};

// The unsigned angle between two vectors, 0 to 180; 0 when either is (nearly) zero.
float Angle(const Vec3& from, const Vec3& to);
// The angle from `from` to `to` seen about `axis`, in (-180, 180]: both are
// projected onto the plane across the axis first. 0 when a projection is (nearly) zero.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

// The difference b - a of two angles, the short way round: in (-180, 180].
float DeltaAngle(float a, float b);
// From a toward b the short way round, t clamped to [0, 1]; not wrapped (a + part of DeltaAngle).
float LerpAngle(float a, float b, float t);
// Each Euler angle the short way round (as LerpAngle), t clamped to [0, 1].
Vec3 LerpEulerShortest(const Vec3& fromDegrees, const Vec3& toDegrees, float t);

// Straight-line interpolation, t clamped to [0, 1].
Vec2 Lerp(const Vec2& from, const Vec2& to, float t);
Vec3 Lerp(const Vec3& from, const Vec3& to, float t);
// Normalised straight-line interpolation of rotations the short way, t clamped to [0, 1].
Quat Lerp(const Quat& from, const Quat& to, float t);
// Turns the direction of `from` toward that of `to` at an even angular rate while
// the length goes linearly, t clamped to [0, 1]; opposite vectors turn about an
// axis square to `from`. Falls back to Lerp when either is (nearly) zero.
Vec3 Slerp(const Vec3& from, const Vec3& to, float t);
// Spherical interpolation of rotations the short way, t clamped to [0, 1].
Quat Slerp(const Quat& from, const Quat& to, float t);

// The rotation whose forward (+z) points along `forward` and whose up (+y) is
// as close to `up` as it can be (the world up stays up for a camera). Identity
// for a (nearly) zero forward; a forward along `up` keeps the world's x as right.
Quat LookRotation(const Vec3& forward, const Vec3& up = kWorldUp);

}  // namespace engine
