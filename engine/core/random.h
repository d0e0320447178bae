#pragma once

#include <cstdint>

namespace engine {

// The engine's one random generator (xoshiro128**): seedable, and the same
// seed gives the same numbers on every machine and compiler.
class Random {
 public:
  static void Seed(uint32_t seed);
  // An integer in [min, maxExclusive); min when the range is empty.
  static int Range(int min, int maxExclusive);
  // A float in [min, max], both ends included.
  static float Range(float min, float max);
  // A float in [0, 1].
  static float Value();
  // 32 raw random bits.
  static uint32_t NextBits();
};

}  // namespace engine
