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
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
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
