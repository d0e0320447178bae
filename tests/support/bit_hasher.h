#pragma once

// FNV-1a over the exact bits of what a run reports, in order: two runs (or two builds) that
// report the same values bit for bit give the same hash.

#include <bit>
#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace engine::test {

class BitHasher {
 public:
  void Add(uint64_t value) {
    for (int i = 0; i < 8; ++i) {
      _hash ^= (value >> (8 * i)) & 0xFF;
      _hash *= 0x100000001B3ull;
    }
  }
  void Add(float value) { Add(uint64_t{std::bit_cast<uint32_t>(value)}); }
  void Add(const std::string& text) {
    for (char c : text) Add(uint64_t{static_cast<unsigned char>(c)});
  }
  void Add(const Vec3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(const Quat& q) {
    Add(q.w);
    Add(q.x);
    Add(q.y);
    Add(q.z);
  }
  [[nodiscard]] uint64_t Value() const { return _hash; }

 private:
  uint64_t _hash = 0xCBF29CE484222325ull;
};

}  // namespace engine::test
