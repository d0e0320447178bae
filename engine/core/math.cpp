#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_access.hpp>

namespace engine {
namespace {

float Wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  if (wrapped >= 360.0f) wrapped -= 360.0f;  // fmod of a tiny negative can round up to 360
  return wrapped;
}

// Below this squared length a vector has no usable direction.
constexpr float kTinySquared = 1e-12f;

float LengthSquared(const Vec3& v) {
  return glm::dot(v, v);
}

float Clamp01(float t) {
  return std::clamp(t, 0.0f, 1.0f);
}

// Some unit vector square to a unit vector.
Vec3 AnyPerpendicular(const Vec3& unit) {
  Vec3 other = std::abs(unit.x) < 0.9f ? kWorldRight : kWorldUp;
  return glm::normalize(glm::cross(unit, other));
}

}  // namespace

Color Lerp(const Color& from, const Color& to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

unsigned char ChannelToByte(float channel) {
  float scaled = std::clamp(channel, 0.0f, 1.0f) * 255.0f;
  return static_cast<unsigned char>(std::nearbyint(scaled));  // default rounding: half to even
}

std::string ColorToHex(const Color& color) {
  char text[9];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", ChannelToByte(color.r),
                ChannelToByte(color.g), ChannelToByte(color.b), ChannelToByte(color.a));
  return text;
}

Quat QuatFromEuler(const Vec3& degrees) {
  Vec3 r = glm::radians(degrees);
  Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

Vec3 EulerFromQuat(const Quat& rotation) {
  // R = Ry * Rx * Rz; m[col][row] in glm's column-major storage. Worked in double and with
  // cos x taken from the matrix, so rotations close to straight up or down keep their y and z.
  glm::dmat3 m = glm::mat3_cast(glm::normalize(glm::dquat(rotation)));
  auto at = [&](int row, int col) { return m[col][row]; };
  double sinX = std::clamp(-at(1, 2), -1.0, 1.0);
  double cosX = std::sqrt(at(0, 2) * at(0, 2) + at(2, 2) * at(2, 2));
  double x = std::atan2(sinX, cosX);
  double y = 0.0;
  double z = 0.0;
  if (cosX > 1e-5) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    // Gimbal lock: only y + z (or y - z) is defined; put it all in y.
    y = std::atan2(-at(2, 0), at(0, 0));
  }
  auto degrees = [](double radians) { return Wrap360(static_cast<float>(glm::degrees(radians))); };
  return {degrees(x), degrees(y), degrees(z)};
}

Quat QuatFromZ(float degrees) {
  return glm::angleAxis(glm::radians(degrees), Vec3(0, 0, 1));
}

}  // namespace engine

namespace engine {

float Angle(const Vec3& from, const Vec3& to) {
  if (LengthSquared(from) < kTinySquared || LengthSquared(to) < kTinySquared) return 0.0f;
  // atan2 of |cross| and dot stays exact near 0 and 180, where acos of the dot does not.
  return glm::degrees(std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to)));
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  if (LengthSquared(axis) < kTinySquared) return 0.0f;
  Vec3 n = glm::normalize(axis);
  Vec3 a = from - n * glm::dot(from, n);
  Vec3 b = to - n * glm::dot(to, n);
  if (LengthSquared(a) < kTinySquared || LengthSquared(b) < kTinySquared) return 0.0f;
  float degrees = glm::degrees(std::atan2(glm::dot(glm::cross(a, b), n), glm::dot(a, b)));
  return degrees <= -180.0f ? 180.0f : degrees;
}

float DeltaAngle(float a, float b) {
  float delta = std::fmod(b - a, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  if (delta <= -180.0f) delta += 360.0f;
  return delta;
}

float LerpAngle(float a, float b, float t) {
  return a + DeltaAngle(a, b) * Clamp01(t);
}

Vec3 LerpEulerShortest(const Vec3& fromDegrees, const Vec3& toDegrees, float t) {
  return {LerpAngle(fromDegrees.x, toDegrees.x, t), LerpAngle(fromDegrees.y, toDegrees.y, t),
          LerpAngle(fromDegrees.z, toDegrees.z, t)};
}

Vec2 Lerp(const Vec2& from, const Vec2& to, float t) {
  return from + (to - from) * Clamp01(t);
}

Vec3 Lerp(const Vec3& from, const Vec3& to, float t) {
  return from + (to - from) * Clamp01(t);
}

Quat Lerp(const Quat& from, const Quat& to, float t) {
  Quat end = glm::dot(from, to) < 0.0f ? -to : to;
  float f = Clamp01(t);
  Quat mixed{from.w + (end.w - from.w) * f, from.x + (end.x - from.x) * f,
             from.y + (end.y - from.y) * f, from.z + (end.z - from.z) * f};
  return glm::normalize(mixed);
}

Vec3 Slerp(const Vec3& from, const Vec3& to, float t) {
  float lengthFrom = glm::length(from);
  float lengthTo = glm::length(to);
  if (lengthFrom * lengthFrom < kTinySquared || lengthTo * lengthTo < kTinySquared) {
    return Lerp(from, to, t);
  }
  float f = Clamp01(t);
  Vec3 a = from / lengthFrom;
  Vec3 b = to / lengthTo;
  Vec3 axis = glm::cross(a, b);
  float angle = std::atan2(glm::length(axis), glm::dot(a, b));
  if (LengthSquared(axis) < kTinySquared) {
    axis = glm::dot(a, b) > 0.0f ? Vec3(0.0f) : AnyPerpendicular(a);
  }
  Vec3 direction =
      LengthSquared(axis) < kTinySquared ? a : glm::angleAxis(angle * f, glm::normalize(axis)) * a;
  return direction * (lengthFrom + (lengthTo - lengthFrom) * f);
}

Quat Slerp(const Quat& from, const Quat& to, float t) {
  return glm::normalize(glm::slerp(from, glm::dot(from, to) < 0.0f ? -to : to, Clamp01(t)));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  if (LengthSquared(forward) < kTinySquared) return kIdentity;
  Vec3 z = glm::normalize(forward);
  Vec3 x = glm::cross(up, z);
  if (LengthSquared(x) < kTinySquared) {
    // Looking along up: keep the world's right as right if it can be, else its forward.
    for (const Vec3& candidate : {kWorldRight, kWorldForward}) {
      x = candidate - z * glm::dot(candidate, z);
      if (LengthSquared(x) >= kTinySquared) break;
    }
  }
  x = glm::normalize(x);
  Vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

}  // namespace engine
