#pragma once

#include <cstdint>

namespace Plinth {

// Which parts of its group's settings a stream ignores; flags combine by bitwise or.
enum class OverrideAudioSettingsFlag : uint8_t {
  None = 0,
  Volume = 1,
  Mute = 2,
  Pause = 4,
};

[[nodiscard]] constexpr OverrideAudioSettingsFlag operator|(OverrideAudioSettingsFlag a,
                                                            OverrideAudioSettingsFlag b) {
  return static_cast<OverrideAudioSettingsFlag>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
[[nodiscard]] constexpr OverrideAudioSettingsFlag operator&(OverrideAudioSettingsFlag a,
                                                            OverrideAudioSettingsFlag b) {
  return static_cast<OverrideAudioSettingsFlag>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
// Every bit of flag is set in flags.
[[nodiscard]] constexpr bool HasFlag(OverrideAudioSettingsFlag flags,
                                     OverrideAudioSettingsFlag flag) {
  return (flags & flag) == flag;
}

}  // namespace Plinth
