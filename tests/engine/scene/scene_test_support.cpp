/*
 * Registers the shared test components, so that content can name them and nodes holding them can
 * be copied, and implements the two tolerant comparisons. JsonNear walks both values together and
 * extends the path at each level; the first difference travels back up unchanged, with its path
 * and both values. VecNear compares axis by axis.
 */
#include "scene_test_support.h"

#include <fmt/format.h>

#include <cmath>

ENGINE_REGISTER_COMPONENT(engine::test::Marker)
ENGINE_REGISTER_COMPONENT(engine::test::Hazard)
ENGINE_REGISTER_COMPONENT(engine::test::Probe)
ENGINE_REGISTER_COMPONENT(engine::test::Tracker)

namespace engine::test {

::testing::AssertionResult JsonNear(const Json& actual, const Json& expected,
                                    const std::string& where) {
  auto differs = [&](const std::string& why) {
    return ::testing::AssertionFailure()
           << "at " << (where.empty() ? "/" : where) << ": " << why
           << "\n  actual:   " << actual.dump() << "\n  expected: " << expected.dump();
  };
  // Numbers come before the type check because the library stores 1 and 1.0 as different types.
  if (actual.is_number() && expected.is_number()) {
    double a = actual.get<double>();
    double e = expected.get<double>();
    // The tolerance grows with the expected value but never drops below 1e-4: for 5000 it is 0.5,
    // for 0.01 it is 1e-4.
    if (std::abs(a - e) > 1e-4 * std::max(1.0, std::abs(e))) return differs("numbers differ");
    return ::testing::AssertionSuccess();
  }
  if (actual.type() != expected.type()) return differs("types differ");
  if (actual.is_array()) {
    if (actual.size() != expected.size()) return differs("sizes differ");
    for (size_t i = 0; i < actual.size(); ++i) {
      auto element = JsonNear(actual[i], expected[i], fmt::format("{}/{}", where, i));
      if (!element) return element;
    }
    return ::testing::AssertionSuccess();
  }
  if (actual.is_object()) {
    for (const auto& [key, value] : expected.items()) {
      if (!actual.contains(key)) return differs("missing key \"" + key + "\"");
      auto member = JsonNear(actual[key], value, where + "/" + key);
      if (!member) return member;
    }
    // The first loop finds missing keys; this one finds keys that only the actual object has.
    for (const auto& [key, value] : actual.items()) {
      if (!expected.contains(key)) return differs("unexpected key \"" + key + "\"");
    }
    return ::testing::AssertionSuccess();
  }
  if (actual != expected) return differs("values differ");
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult VecNear(const Vec3& actual, const Vec3& expected, float tolerance) {
  if (std::abs(actual.x - expected.x) <= tolerance &&
      std::abs(actual.y - expected.y) <= tolerance &&
      std::abs(actual.z - expected.z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << fmt::format("({}, {}, {}) is not near ({}, {}, {})", actual.x, actual.y, actual.z,
                        expected.x, expected.y, expected.z);
}

}  // namespace engine::test
