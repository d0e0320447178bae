#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/result.h"

namespace Plinth {

// A colour with four byte channels from 0 to 255 (red, green, blue, alpha).
struct Color32 {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;
  bool operator==(const Color32&) const = default;
};

class ColorExtensions {
 public:
  // Changes the alpha of the colour where it lives.
  static void SetAlpha(engine::Color& color, float alpha);
  [[nodiscard]] static engine::Color GetWithAlpha(engine::Color color, float alpha);

  // The engine's float-to-byte conversion: clamped, times 255, rounded half to even.
  [[nodiscard]] static Color32 ToColor32(const engine::Color& color);

  // Six uppercase hexadecimal digits RRGGBB, no prefix, alpha left out.
  [[nodiscard]] static std::string ToHex(const engine::Color& color);
  [[nodiscard]] static std::string ToHex(const Color32& color);

  // Parses "RRGGBB" or "RRGGBBAA"; every "0x" and then every "#" is removed first, wherever
  // it stands. With other than eight characters left, alpha is 255 and characters beyond the
  // sixth are ignored. Fewer than six characters, or a pair that is not hexadecimal, is an error.
  [[nodiscard]] static engine::Result<Color32> ToColor(std::string_view hex);
};

}  // namespace Plinth
