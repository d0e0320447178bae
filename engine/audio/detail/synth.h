#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine::synth {

// The rate every clip made in code is written at.
inline constexpr int kRate = 44100;

// Samples in a clip of this many seconds (at least one).
[[nodiscard]] size_t SampleCount(double seconds);

// Frequency of a note numbered as on a keyboard controller (69 is A4, 440 Hz).
[[nodiscard]] double NoteFrequency(int note);

// One tone: its pitch glides from `from` to `to` Hz (exponentially, as the ear hears it) over
// its length; it rises linearly over `attack` seconds and then dies away with the time
// constant `decay`. A few milliseconds before its end it fades out, so a tone cut short never
// clicks. Overtones are the strengths of the 2nd and 3rd harmonics.
struct Tone {
  double at = 0.0;
  double length = 0.1;
  double from = 440.0;
  double to = 440.0;
  double gain = 1.0;
  double attack = 0.004;
  double decay = 0.1;
  std::array<double, 2> overtones{0.0, 0.0};
};

// A puff of noise with the same envelope as a tone; smoothing 0..1 takes out the highs (0 keeps
// only the lowest rumble, 1 leaves the hiss as it is).
struct Burst {
  double at = 0.0;
  double length = 0.05;
  double gain = 1.0;
  double attack = 0.002;
  double decay = 0.03;
  double smoothing = 0.2;
  uint32_t seed = 0x9E3779B9u;
};

// A clip being mixed from tones and bursts. A looping buffer wraps what rings past its end
// back to its start, so the loop has no seam.
class Mix {
 public:
  Mix(double seconds, bool loop = false);

  Mix& Add(const Tone& tone);
  Mix& Add(const Burst& burst);
  // The samples scaled so the loudest is at peak (0..1).
  [[nodiscard]] std::vector<float> Take(double peak) const;

 private:
  void Put(long index, double value);

  std::vector<double> _samples;
  bool _loop;
};

// A built-in sound: its registry name, its length, and what makes its samples at that length.
struct Recipe {
  std::string_view name;
  double seconds = 0.0;
  std::vector<float> (*make)(double seconds) = nullptr;
};

// The sounds of play, each under its registry name.
[[nodiscard]] std::span<const Recipe> SoundsOfPlay();

}  // namespace engine::synth
