/*
 * Synthesises the interface sounds and keeps the registry through which clips are found by name.
 * The registry fills itself on first use with recipes, each paired with the sample count it
 * promises, so a clip's length is known before its samples exist. The first read of such a clip
 * runs the recipe, clamps the result and publishes it through an atomic flag, which later readers
 * check instead of waiting. Clips registered with ready samples are clamped and flagged while
 * being constructed.
 */
#include "engine/audio/audio_clip.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <utility>

#include "engine/audio/detail/synth.h"
#include "engine/core/check.h"
#include "engine/scene/asset_name.h"

namespace engine {
namespace {

constexpr int kSynthRate = synth::kRate;
// A fixed-seed noise source of its own, so making clips never moves the game's random numbers.
class Noise {
 public:
  // Xorshift: a state that is not zero never becomes zero, so the sequence cannot get stuck.
  // Dividing by 2^31 and taking 1 away spreads the state over -1..1; 0x80000000, for example,
  // gives 0.
  float Next() {
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return static_cast<float>(_state) / 2147483648.0f - 1.0f;
  }

 private:
  uint32_t _state = 0x9E3779B9u;
};

// A sharp tick: a burst of noise over a high tone, gone in 20 ms.
std::vector<float> SynthClick(double seconds) {
  std::vector<float> samples(synth::SampleCount(seconds));
  Noise noise;
  for (size_t i = 0; i < samples.size(); ++i) {
    double t = static_cast<double>(i) / kSynthRate;
    // Down to exp(-6), about 0.0025, after 0.02 s, so the cut at the end is not heard.
    double envelope = std::exp(-t * 300.0);
    double tone = std::sin(2.0 * std::numbers::pi * 2400.0 * t);
    samples[i] = static_cast<float>(envelope * (0.6 * tone + 0.4 * noise.Next()));
  }
  return samples;
}

// A bubble: a tone falling from 900 to 250 Hz that dies away in 80 ms.
std::vector<float> SynthPop(double seconds) {
  std::vector<float> samples(synth::SampleCount(seconds));
  double phase = 0.0;
  for (size_t i = 0; i < samples.size(); ++i) {
    double t = static_cast<double>(i) / kSynthRate;
    double frequency = 250.0 + 650.0 * std::exp(-t * 40.0);
    // The phase is summed sample by sample because the frequency moves: sin(2 pi f t) with a
    // changing f would give a wrong pitch. The glide has reached about 276 Hz at 0.08 s.
    phase += 2.0 * std::numbers::pi * frequency / kSynthRate;
    double envelope = std::min(1.0, t * 400.0) * std::exp(-t * 45.0);
    samples[i] = static_cast<float>(0.8 * envelope * std::sin(phase));
  }
  return samples;
}

// Air rushing past: smoothed noise that swells and fades over 0.4 s.
std::vector<float> SynthWhoosh(double seconds) {
  std::vector<float> samples(synth::SampleCount(seconds));
  Noise noise;
  double low = 0.0;
  const double duration = seconds;
  for (size_t i = 0; i < samples.size(); ++i) {
    double t = static_cast<double>(i) / kSynthRate;
    double progress = t / duration;
    // The filter opens and closes with the swell, so the rush rises in pitch and falls again.
    double swell = std::sin(std::numbers::pi * progress);
    // The share of the way to the new noise value that low moves per sample: 0.02 at the ends
    // passes mostly rumble, 0.2 in the middle more of the highs.
    double cutoff = 0.02 + 0.18 * swell;
    low += cutoff * (noise.Next() - low);
    samples[i] = static_cast<float>(std::clamp(2.5 * swell * swell * low, -1.0, 1.0));
  }
  return samples;
}

// A bell: three partials of A5 that ring out over 0.8 s.
std::vector<float> SynthChime(double seconds) {
  std::vector<float> samples(synth::SampleCount(seconds));
  // Each row is frequency in Hz, strength, and decay per second. The strengths add up to 1, so the
  // factor 0.8 below bounds the peak.
  constexpr double kPartials[][3] = {{880.0, 0.5, 4.0}, {1320.0, 0.3, 6.0}, {1760.0, 0.2, 9.0}};
  for (size_t i = 0; i < samples.size(); ++i) {
    double t = static_cast<double>(i) / kSynthRate;
    double value = 0.0;
    for (const auto& partial : kPartials) {
      value += partial[1] * std::exp(-t * partial[2]) *
               std::sin(2.0 * std::numbers::pi * partial[0] * t);
    }
    double attack = std::min(1.0, t * 1000.0);
    samples[i] = static_cast<float>(0.8 * attack * value);
  }
  return samples;
}

constexpr synth::Recipe kInterfaceSounds[] = {
    {AudioClips::kClick, 0.02, SynthClick},
    {AudioClips::kPop, 0.08, SynthPop},
    {AudioClips::kWhoosh, 0.4, SynthWhoosh},
    {AudioClips::kChime, 0.8, SynthChime},
};

// Out of range or not a number: clamped, or silenced.
void Sanitise(std::vector<float>& samples) {
  // The finite test comes first because clamp would hand a NaN straight back. An infinity becomes
  // 0 here, not 1 or -1.
  for (float& sample : samples)
    sample = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
}

}  // namespace

struct AudioClips::Table {
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips;
};

// Members are initialised in the order the class declares them: the count is read before the
// samples are moved away, and the rate is at least 1 before the length is divided by it. 22050
// samples at 44100 give 0.5 s.
AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : _name(std::move(name)),
      _sampleRate(std::max(sampleRate, 1)),
      _sampleCount(samples.size()),
      _length(static_cast<double>(_sampleCount) / _sampleRate),
      _samples(std::move(samples)) {
  Sanitise(_samples);
  _ready.store(true, std::memory_order_relaxed);
}

AudioClip::AudioClip(std::string name, size_t sampleCount, int sampleRate, Recipe recipe)
    : _name(std::move(name)),
      _sampleRate(std::max(sampleRate, 1)),
      _sampleCount(sampleCount),
      _length(static_cast<double>(_sampleCount) / _sampleRate),
      _recipe(std::move(recipe)) {}

void AudioClip::MakeSamples() const {
  std::vector<float> made = _recipe ? _recipe() : std::vector<float>();
  _recipe = nullptr;
  // The promised count and length may already be in use, so the samples are fitted to them: 900
  // made for 1000 promised get 100 zeros at the end.
  if (!ENGINE_CHECK(made.size() == _sampleCount,
                    "an audio clip's recipe made another number of samples than it promised"))
    made.resize(_sampleCount, 0.0f);  // the length the clip was registered with stands
  Sanitise(made);
  _samples = std::move(made);
  // Has to come last: this release store pairs with the acquire loads, so a reader that sees true
  // also sees the finished vector.
  _ready.store(true, std::memory_order_release);
}

// The span points into the clip and lasts as long as the clip does. If the recipe throws, the
// once_flag stays unset and the next reader tries again.
std::span<const float> AudioClip::Samples() const {
  if (!_ready.load(std::memory_order_acquire)) std::call_once(_made, [this] { MakeSamples(); });
  return _samples;
}

bool AudioClip::SamplesMade() const {
  return _ready.load(std::memory_order_acquire);
}

AudioClips::Table& AudioClips::TheTable() {
  static Table table = [] {
    Table made;
    auto add = [&made](const synth::Recipe& recipe) {
      std::string name(recipe.name);
      // make_shared cannot reach the private constructor, hence the plain new. The lambda keeps
      // its own copy of the recipe and passes on the same seconds that gave the promised count.
      made.clips.insert_or_assign(name, std::shared_ptr<const AudioClip>(new AudioClip(
                                            name, synth::SampleCount(recipe.seconds), synth::kRate,
                                            [recipe] { return recipe.make(recipe.seconds); })));
    };
    for (const synth::Recipe& recipe : kInterfaceSounds) add(recipe);
    for (const synth::Recipe& recipe : synth::SoundsOfPlay()) add(recipe);
    return made;
  }();
  return table;
}

std::shared_ptr<const AudioClip> AudioClips::Find(std::string_view name) {
  Table& table = TheTable();
  auto found = table.clips.find(name);
  return found == table.clips.end() ? nullptr : found->second;
}

std::shared_ptr<const AudioClip> AudioClips::Add(std::string name, std::vector<float> samples,
                                                 int sampleRate) {
  auto clip = std::shared_ptr<const AudioClip>(new AudioClip(name, std::move(samples), sampleRate));
  TheTable().clips.insert_or_assign(std::move(name), clip);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClips::AddRecipe(std::string name, size_t sampleCount,
                                                       int sampleRate, AudioClip::Recipe recipe) {
  auto clip = std::shared_ptr<const AudioClip>(
      new AudioClip(name, sampleCount, sampleRate, std::move(recipe)));
  TheTable().clips.insert_or_assign(std::move(name), clip);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClips::AddSilence(std::string name, double seconds) {
  // At 1000 Hz one sample is one millisecond: 0.25 s gives 250 samples. Negative seconds give an
  // empty clip.
  constexpr int kRate = 1000;
  size_t count = static_cast<size_t>(std::max(0L, std::lround(seconds * kRate)));
  return Add(std::move(name), std::vector<float>(count, 0.0f), kRate);
}

std::vector<std::string> AudioClips::Names() {
  std::vector<std::string> names;
  for (const auto& entry : TheTable().clips) names.push_back(entry.first);
  return names;
}

// The shared pointers let another thread work through the list without touching the table. A clip
// made in the meantime does no harm, since Samples then returns at once.
std::vector<std::shared_ptr<const AudioClip>> AudioClips::NotYetMade() {
  std::vector<std::shared_ptr<const AudioClip>> clips;
  for (const auto& entry : TheTable().clips) {
    if (!entry.second->SamplesMade()) clips.push_back(entry.second);
  }
  return clips;
}

Result<std::shared_ptr<const AudioClip>> AssetTraits<const AudioClip>::Find(std::string_view name) {
  if (auto clip = AudioClips::Find(name)) return clip;
  return Error{fmt::format("no audio clip is named {} (there are {})", Quote(name),
                           fmt::join(AudioClips::Names(), ", "))};
}

}  // namespace engine
