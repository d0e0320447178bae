#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_access.hpp>

namespace engine {
namespace {

float Wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  if (wrapped >= 360.0f) wrapped -= 360.0f;  // fmod of a tiny negative can round up to 360
  return wrapped;
}

}  // namespace

Color Lerp(const Color& from, const Color& to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
          from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

unsigned char ChannelToByte(float channel) {
  float scaled = std::clamp(channel, 0.0f, 1.0f) * 255.0f;
  return static_cast<unsigned char>(std::nearbyint(scaled));  // default rounding: half to even
}

Quat QuatFromEuler(const Vec3& degrees) {
  Vec3 r = glm::radians(degrees);
  Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

Vec3 EulerFromQuat(const Quat& rotation) {
  // R = Ry * Rx * Rz; m[col][row] in glm's column-major storage.
  glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  auto at = [&](int row, int col) { return m[col][row]; };
  float sinX = std::clamp(-at(1, 2), -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y = 0.0f;
  float z = 0.0f;
  if (std::abs(sinX) < 0.9999f) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    // Gimbal lock: only y + z (or y - z) is defined; put it all in y.
    y = std::atan2(-at(2, 0), at(0, 0));
  }
  Vec3 degrees = glm::degrees(Vec3(x, y, z));
  return {Wrap360(degrees.x), Wrap360(degrees.y), Wrap360(degrees.z)};
}

Quat QuatFromZ(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 0, 1)); }

}  // namespace engine
