#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"
#include "engine/scene/asset_ref.h"

namespace engine {

// A sound: mono samples in -1..1 at a sample rate, under a name that content
// files and copied audio sources use to find it. Clips never change once made;
// they are shared by every source that plays them.
class AudioClip {
 public:
  [[nodiscard]] const std::string& Name() const { return _name; }
  // Seconds from the first sample to the end of the last one.
  [[nodiscard]] float Length() const { return static_cast<float>(_length); }
  [[nodiscard]] double LengthPrecise() const { return _length; }
  [[nodiscard]] int SampleRate() const { return _sampleRate; }
  [[nodiscard]] size_t SampleCount() const { return _samples.size(); }
  [[nodiscard]] std::span<const float> Samples() const { return _samples; }

 private:
  friend class AudioClips;
  AudioClip(std::string name, std::vector<float> samples, int sampleRate);

  std::string _name;
  std::vector<float> _samples;
  int _sampleRate;
  double _length;
};

// Every clip, by name. The built-in sounds are made in code the first time the
// registry is used; more can be added (a later clip of the same name
// replaces the earlier one for new lookups; sources already holding it keep it).
class AudioClips {
 public:
  static constexpr std::string_view kClick = "click";
  static constexpr std::string_view kPop = "pop";
  static constexpr std::string_view kWhoosh = "whoosh";
  static constexpr std::string_view kChime = "chime";
  // The sounds of play, and the music loop.
  static constexpr std::string_view kJump = "jump";
  static constexpr std::string_view kSwallow = "swallow";
  static constexpr std::string_view kGem = "gem";
  static constexpr std::string_view kHit = "hit";
  static constexpr std::string_view kDrop = "drop";
  static constexpr std::string_view kLand = "land";
  static constexpr std::string_view kFlash = "flash";
  static constexpr std::string_view kWin = "win";
  static constexpr std::string_view kLose = "lose";
  static constexpr std::string_view kButton = "button";
  static constexpr std::string_view kMusic = "music";

  // The clip with this name, or nullptr.
  [[nodiscard]] static std::shared_ptr<const AudioClip> Find(std::string_view name);
  // Registers a clip made of these samples (clamped to -1..1; sampleRate at least 1).
  static std::shared_ptr<const AudioClip> Add(std::string name, std::vector<float> samples,
                                              int sampleRate);
  // Registers a silent clip of about this length (rounded to whole milliseconds).
  static std::shared_ptr<const AudioClip> AddSilence(std::string name, double seconds);
  // Registered names, sorted.
  [[nodiscard]] static std::vector<std::string> Names();

 private:
  struct Table;
  static Table& TheTable();
  static std::shared_ptr<const AudioClip> Make(std::string name, std::vector<float> samples,
                                               int sampleRate);
};

// Content names a clip by its registered name; loading a template finds it.
template <>
struct AssetTraits<const AudioClip> {
  static constexpr std::string_view kDescription = "an audio clip name or null";
  static Result<std::shared_ptr<const AudioClip>> Find(std::string_view name);
};
using AudioClipRef = AssetRef<const AudioClip>;

}  // namespace engine
