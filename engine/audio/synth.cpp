/*
 * Renders tones and noise bursts into sound samples. Each Add computes its sound sample by sample,
 * shapes it with the shared envelope and sums it through Put into one buffer of doubles. Sums may
 * pass 1.0 along the way, because Take scales the finished mix to the peak asked for, so gains
 * count only relative to one another.
 */
#include "engine/audio/detail/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::synth {
namespace {

constexpr double kFadeOut = 0.004;

// The tail closes any sound still ringing at its end: for length 0.05 it is 1 until t = 0.046,
// then falls to 0.
double Envelope(double t, double length, double attack, double decay) {
  const double rise = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
  const double fall = decay > 0.0 ? std::exp(-t / decay) : 1.0;
  const double tail = std::clamp((length - t) / kFadeOut, 0.0, 1.0);
  return rise * fall * tail;
}

long SampleIndex(double seconds) {
  return std::lround(seconds * kRate);
}

}  // namespace

size_t SampleCount(double seconds) {
  // At least one sample, so that a looped Put never divides by zero.
  return static_cast<size_t>(std::max(1L, SampleIndex(seconds)));
}

double NoteFrequency(int note) {
  // Twelve notes double the frequency: 69 gives 440, 81 gives 880.
  return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

Mix::Mix(double seconds, bool loop) : _samples(SampleCount(seconds)), _loop(loop) {}

void Mix::Put(long index, double value) {
  const long size = static_cast<long>(_samples.size());
  // With 100 samples, index 105 lands on 5. A negative index stays negative here and is dropped
  // below.
  if (_loop) index %= size;
  if (index >= 0 && index < size) _samples[static_cast<size_t>(index)] += value;
}

Mix& Mix::Add(const Tone& tone) {
  const long start = SampleIndex(tone.at);
  const long count = SampleIndex(tone.length);
  const double ratio = tone.from > 0.0 && tone.to > 0.0 ? tone.to / tone.from : 1.0;
  // The factor per sample, so pitch glides evenly: 330 to 660 passes about 467 halfway.
  const double glide = count > 0 ? std::pow(ratio, 1.0 / static_cast<double>(count)) : 1.0;
  double frequency = tone.from;
  double phase = 0.0;
  for (long i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Phase is accumulated, so a changing frequency bends the wave without a jump.
    phase += 2.0 * std::numbers::pi * frequency / kRate;
    frequency *= glide;
    const double wave = std::sin(phase) + tone.overtones[0] * std::sin(2.0 * phase) +
                        tone.overtones[1] * std::sin(3.0 * phase);
    Put(start + i, tone.gain * Envelope(t, tone.length, tone.attack, tone.decay) * wave);
  }
  return *this;
}

Mix& Mix::Add(const Burst& burst) {
  const long start = SampleIndex(burst.at);
  const long count = SampleIndex(burst.length);
  // Zero would stay zero through the shifts and xors below.
  uint32_t state = burst.seed != 0 ? burst.seed : 1u;
  const double smoothing = std::clamp(burst.smoothing, 0.001, 1.0);
  double low = 0.0;
  for (long i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const double white = static_cast<double>(state) / 2147483648.0 - 1.0;
    // A low-pass filter: 1.0 keeps the noise as it is, smaller values make it duller and quieter.
    low += smoothing * (white - low);
    const double t = static_cast<double>(i) / kRate;
    Put(start + i, burst.gain * Envelope(t, burst.length, burst.attack, burst.decay) * low);
  }
  return *this;
}

std::vector<float> Mix::Take(double peak) const {
  double loudest = 0.0;
  for (double sample : _samples) loudest = std::max(loudest, std::fabs(sample));
  // A silent mix stays silent instead of dividing by zero.
  const double scale = loudest > 0.0 ? std::clamp(peak, 0.0, 1.0) / loudest : 0.0;
  std::vector<float> out(_samples.size());
  std::transform(_samples.begin(), _samples.end(), out.begin(),
                 [scale](double sample) { return static_cast<float>(sample * scale); });
  return out;
}

}  // namespace engine::synth
