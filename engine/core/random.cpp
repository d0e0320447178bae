#include "engine/core/random.h"

#include <algorithm>

namespace engine {
namespace {

struct Xoshiro128 {
  uint32_t s[4];

  static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

  void Seed(uint32_t seed) {
    // splitmix32 spreads a small seed over the whole state; never all zero.
    for (uint32_t& word : s) {
      seed += 0x9E3779B9u;
      uint32_t z = seed;
      z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
      z = (z ^ (z >> 13)) * 0xC2B2AE35u;
      word = z ^ (z >> 16);
    }
  }

  uint32_t Next() {
    uint32_t result = Rotl(s[1] * 5, 7) * 9;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
  }
};

Xoshiro128& Generator() {
  static Xoshiro128 generator = [] {
    Xoshiro128 g{};
    g.Seed(0);
    return g;
  }();
  return generator;
}

}  // namespace

void Random::Seed(uint32_t seed) {
  Generator().Seed(seed);
}

uint32_t Random::NextBits() {
  return Generator().Next();
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
  // Lemire's multiply-and-reject: unbiased for every span.
  uint64_t product = uint64_t{NextBits()} * span;
  uint32_t low = static_cast<uint32_t>(product);
  if (low < span) {
    uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      product = uint64_t{NextBits()} * span;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<int>(min + static_cast<int64_t>(product >> 32));
}

float Random::Value() {
  // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches 1.
  return static_cast<float>(NextBits() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) {
  // Rounding can carry min + (max - min) past max (say -1 and a tiny max at a draw of 1).
  float value = min + (max - min) * Value();
  return min <= max ? std::min(value, max) : std::max(value, max);
}

}  // namespace engine
