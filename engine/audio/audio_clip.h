#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"
#include "engine/scene/asset_ref.h"

namespace engine {

// A sound: mono samples in -1..1 at a sample rate, under a name that content
// files and copied audio sources use to find it. Clips never change once made;
// they are shared by every source that plays them. A clip made from a recipe
// knows its length up front and makes its samples the first time they are read
// (on whichever thread reads them first; readers meanwhile wait), so a clip that is
// never heard (headless, muted) costs no time and no memory.
class AudioClip {
 public:
  using Recipe = std::function<std::vector<float>()>;

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  [[nodiscard]] const std::string& Name() const { return _name; }
  // Seconds from the first sample to the end of the last one.
  [[nodiscard]] float Length() const { return static_cast<float>(_length); }
  [[nodiscard]] double LengthPrecise() const { return _length; }
  [[nodiscard]] int SampleRate() const { return _sampleRate; }
  [[nodiscard]] size_t SampleCount() const { return _sampleCount; }
  // The samples, made from the recipe on the first call.
  [[nodiscard]] std::span<const float> Samples() const;
  // Whether the samples exist yet (a recipe clip nobody has read has none).
  [[nodiscard]] bool SamplesMade() const;

 private:
  friend class AudioClips;
  AudioClip(std::string name, std::vector<float> samples, int sampleRate);
  AudioClip(std::string name, size_t sampleCount, int sampleRate, Recipe recipe);
  void MakeSamples() const;

  std::string _name;
  int _sampleRate;
  size_t _sampleCount;
  double _length;
  mutable std::once_flag _made;
  mutable std::atomic<bool> _ready{false};
  mutable Recipe _recipe;  // dropped once used
  mutable std::vector<float> _samples;
};

// Every clip, by name. The built-in sounds are registered as recipes the first time
// the registry is used and made when first heard; more can be added (a later clip of the same name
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
  // Registers a clip of sampleCount samples that recipe makes when they are first read; a
  // recipe that makes another count is a programmer error (its output is cut or padded).
  static std::shared_ptr<const AudioClip> AddRecipe(std::string name, size_t sampleCount,
                                                    int sampleRate, AudioClip::Recipe recipe);
  // Registers a silent clip of about this length (rounded to whole milliseconds).
  static std::shared_ptr<const AudioClip> AddSilence(std::string name, double seconds);
  // Registered names, sorted.
  [[nodiscard]] static std::vector<std::string> Names();
  // Every registered clip whose samples are not made yet, in name order: what an output
  // that will be heard can make ahead, away from the frame.
  [[nodiscard]] static std::vector<std::shared_ptr<const AudioClip>> NotYetMade();

 private:
  struct Table;
  static Table& TheTable();
};

// Content names a clip by its registered name; loading a template finds it.
template <>
struct AssetTraits<const AudioClip> {
  static constexpr std::string_view kDescription = "an audio clip name or null";
  static Result<std::shared_ptr<const AudioClip>> Find(std::string_view name);
};
using AudioClipRef = AssetRef<const AudioClip>;

}  // namespace engine
