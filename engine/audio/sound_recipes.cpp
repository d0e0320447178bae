#include <array>

#include "engine/audio/audio_clip.h"
#include "engine/audio/detail/synth.h"

// The sounds of play. They are heard hundreds of times an hour, so they are short, soft at the
// top and mostly pure tones: nothing hisses for long, nothing rings past the next tap.
namespace engine::synth {
namespace {

// A plucked note of a chord or a tune.
Tone Pluck(double at, int note, double length, double gain, double decay) {
  Tone tone;
  tone.at = at;
  tone.length = length;
  tone.from = tone.to = NoteFrequency(note);
  tone.gain = gain;
  tone.attack = 0.006;
  tone.decay = decay;
  tone.overtones = {0.2, 0.06};
  return tone;
}

// The jump: a short rising blip with a breath of air under it.
std::vector<float> Jump(double seconds) {
  return Mix(seconds)
      .Add(
          Tone{.length = 0.14, .from = 330.0, .to = 660.0, .decay = 0.05, .overtones = {0.2, 0.05}})
      .Add(Burst{.length = 0.05, .gain = 0.25, .decay = 0.015, .smoothing = 0.15})
      .Take(0.45);
}

// A cloth swallowed: a soft falling gulp.
std::vector<float> Swallow(double seconds) {
  return Mix(seconds)
      .Add(Tone{.length = 0.12, .from = 720.0, .to = 240.0, .attack = 0.003, .decay = 0.035})
      .Take(0.45);
}

// A gem: two bright bell notes a fifth apart.
std::vector<float> Gem(double seconds) {
  return Mix(seconds)
      .Add(Pluck(0.0, 88, 0.3, 1.0, 0.07))
      .Add(Pluck(0.06, 95, 0.3, 0.8, 0.09))
      .Take(0.38);
}

// A saw or the spikes: a dull low knock with a crunch.
std::vector<float> Hit(double seconds) {
  return Mix(seconds)
      .Add(Tone{.length = 0.3,
                .from = 150.0,
                .to = 45.0,
                .attack = 0.002,
                .decay = 0.08,
                .overtones = {0.5, 0.3}})
      .Add(Burst{.length = 0.12, .gain = 0.7, .decay = 0.035, .smoothing = 0.35, .seed = 77u})
      .Take(0.6);
}

// A cloth thrown out: a falling whistle.
std::vector<float> Drop(double seconds) {
  return Mix(seconds)
      .Add(Tone{.length = 0.24,
                .from = 560.0,
                .to = 170.0,
                .attack = 0.01,
                .decay = 0.09,
                .overtones = {0.15, 0.0}})
      .Add(Burst{.length = 0.08, .gain = 0.15, .decay = 0.03, .smoothing = 0.1, .seed = 5u})
      .Take(0.4);
}

// A clean cloth landing on the pile: a soft padded thump.
std::vector<float> Land(double seconds) {
  return Mix(seconds)
      .Add(Tone{.length = 0.12,
                .from = 280.0,
                .to = 170.0,
                .attack = 0.002,
                .decay = 0.03,
                .overtones = {0.3, 0.0}})
      .Add(Burst{.length = 0.05, .gain = 0.35, .decay = 0.012, .smoothing = 0.08, .seed = 19u})
      .Take(0.35);
}

// The band lighting up: a quick sparkle up a major triad.
std::vector<float> Flash(double seconds) {
  return Mix(seconds)
      .Add(Pluck(0.0, 91, 0.3, 0.8, 0.08))
      .Add(Pluck(0.05, 95, 0.3, 0.8, 0.08))
      .Add(Pluck(0.1, 98, 0.35, 0.9, 0.1))
      .Take(0.33);
}

// The win: a rising arpeggio that settles on the octave.
std::vector<float> Win(double seconds) {
  return Mix(seconds)
      .Add(Pluck(0.0, 72, 0.5, 0.8, 0.16))
      .Add(Pluck(0.12, 76, 0.5, 0.8, 0.16))
      .Add(Pluck(0.24, 79, 0.5, 0.8, 0.16))
      .Add(Pluck(0.36, 84, 0.84, 1.0, 0.32))
      .Add(Pluck(0.36, 76, 0.84, 0.4, 0.32))
      .Take(0.5);
}

// The loss: three notes sinking by half steps, the last one sagging.
std::vector<float> Lose(double seconds) {
  Tone last = Pluck(0.4, 62, 0.6, 1.0, 0.25);
  last.to = NoteFrequency(61);
  return Mix(seconds)
      .Add(Pluck(0.0, 64, 0.4, 0.9, 0.14))
      .Add(Pluck(0.2, 63, 0.4, 0.9, 0.14))
      .Add(last)
      .Take(0.45);
}

// A button: a tiny wooden tick.
std::vector<float> Button(double seconds) {
  return Mix(seconds)
      .Add(Tone{.length = 0.05, .from = 1500.0, .to = 1100.0, .attack = 0.001, .decay = 0.012})
      .Take(0.3);
}

// The music: four bars at 96 beats a minute over C, A minor, F and G, a plucked bass on the
// first and third beats and a light tune in eighths. The tails of the last notes wrap to the
// start, so it loops without a seam.
std::vector<float> Music(double seconds) {
  constexpr double kBeat = 60.0 / 96.0;
  constexpr double kEighth = kBeat / 2.0;
  constexpr int kRest = 0;
  constexpr std::array<int, 4> kBass = {48, 45, 41, 43};
  constexpr std::array<std::array<int, 8>, 4> kTune = {{
      {64, 67, 72, 67, 64, kRest, 62, 64},
      {69, kRest, 67, 64, 60, kRest, 64, 67},
      {65, 69, 72, 69, 67, kRest, 65, 64},
      {62, 67, 71, kRest, 67, kRest, 62, kRest},
  }};
  Mix mix(seconds, true);  // 16 beats
  for (size_t bar = 0; bar < kTune.size(); ++bar) {
    const double start = static_cast<double>(bar) * 4.0 * kBeat;
    for (int beat : {0, 2}) {
      mix.Add(Pluck(start + beat * kBeat, kBass[bar], 2.0 * kBeat, 0.9, 0.35));
      mix.Add(Pluck(start + beat * kBeat + kBeat, kBass[bar] + 12, kBeat, 0.3, 0.15));
    }
    for (size_t step = 0; step < kTune[bar].size(); ++step) {
      if (kTune[bar][step] == kRest) continue;
      mix.Add(Pluck(start + static_cast<double>(step) * kEighth, kTune[bar][step], 3.0 * kEighth,
                    0.5, 0.18));
    }
  }
  return mix.Take(0.3);
}

constexpr double kMusicSeconds = 16 * 60.0 / 96.0;

constexpr Recipe kSoundsOfPlay[] = {
    {AudioClips::kJump, 0.14, Jump},
    {AudioClips::kSwallow, 0.12, Swallow},
    {AudioClips::kGem, 0.36, Gem},
    {AudioClips::kHit, 0.3, Hit},
    {AudioClips::kDrop, 0.24, Drop},
    {AudioClips::kLand, 0.12, Land},
    {AudioClips::kFlash, 0.45, Flash},
    {AudioClips::kWin, 1.2, Win},
    {AudioClips::kLose, 1.0, Lose},
    {AudioClips::kButton, 0.05, Button},
    {AudioClips::kMusic, kMusicSeconds, Music},
};

}  // namespace

std::span<const Recipe> SoundsOfPlay() {
  return kSoundsOfPlay;
}

}  // namespace engine::synth
