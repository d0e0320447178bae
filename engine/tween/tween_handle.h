#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_types.h"

namespace engine {

class TweenSystem;
struct TweenMaker;
namespace detail {
struct TweenSlot;
}

// A small value naming one tween: copy it freely, hold it after the tween has
// ended (it then reads as inactive) and kill it as often as you like.
class TweenHandle {
 public:
  TweenHandle() = default;

  // Not yet killed.
  [[nodiscard]] bool IsActive() const;
  // Active, not paused and not complete (waiting out its delay counts as playing).
  [[nodiscard]] bool IsPlaying() const;
  [[nodiscard]] bool IsComplete() const;

  // Kills the tween; with complete true, Complete() runs first. Only the kill callback runs.
  void Kill(bool complete = false) const;
  // Jumps to the end of the last cycle (finite loops only) and runs the update and
  // complete callbacks; withCallbacks also runs step-complete and sequence callbacks.
  // A tween that has not started yet reads its start value now (no start callback).
  void Complete(bool withCallbacks = false) const;
  void Pause() const;
  void Play() const;

  // Seconds of one cycle, or of all cycles (infinite loops: -1).
  [[nodiscard]] float Duration(bool includeLoops = true) const;
  [[nodiscard]] int CompletedLoops() const;

  bool operator==(const TweenHandle&) const = default;

 protected:
  friend class TweenSystem;
  friend class Tweens;
  friend class TweenSequence;
  friend struct TweenMaker;

  [[nodiscard]] detail::TweenSlot* Slot() const;
  // The live tween that setters may change: a tween in a sequence gets no new settings
  // once the sequence runs.
  [[nodiscard]] detail::TweenSlot* SettableSlot() const;
  // In no sequence (only then controlled on its own); slot is this handle's live slot.
  [[nodiscard]] bool IsTopLevel(const detail::TweenSlot& slot) const;
  [[nodiscard]] TweenSystem* System() const;

  void ApplyEase(Ease ease, float overshootOrAmplitude, float period) const;
  void ApplyLoops(int loops, LoopType type) const;
  void ApplyDelay(float seconds) const;
  void ApplyUpdate(UpdateKind kind, bool ignoreTimeScale) const;
  void ApplyAutoKill(bool autoKill) const;
  void ApplyTarget(Ref<Object> target) const;
  void ApplyRelative(bool relative) const;
  void ApplySnapping(bool snapping) const;
  void ApplyCallback(int which, std::function<void()> callback) const;

  uint32_t _index = 0;
  uint32_t _generation = 0;  // 0: never a tween
  uint16_t _system = 0;
  uint16_t _systemGeneration = 0;
};

// The chainable settings, shared by tweens and sequences.
template <class Self>
class TweenSettings : public TweenHandle {
 public:
  // The ease of the cycle; overshoot (back), amplitude (elastic) or flash count, and
  // the elastic period or flash fade.
  Self& SetEase(Ease ease, float overshootOrAmplitude = kDefaultOvershoot,
                float period = kDefaultPeriod) {
    ApplyEase(ease, overshootOrAmplitude, period);
    return Me();
  }
  // loops is the total number of cycles; -1 plays forever. At the exact end of a cycle
  // the next one has begun (a restart shows the start value); the last ends on the end.
  Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
    ApplyLoops(loops, type);
    return Me();
  }
  Self& SetDelay(float seconds) {
    ApplyDelay(seconds);
    return Me();
  }
  Self& SetUpdate(UpdateKind kind, bool ignoreTimeScale = false) {
    ApplyUpdate(kind, ignoreTimeScale);
    return Me();
  }
  // With auto-kill off a finished tween stays active (complete, not playing) until killed.
  Self& SetAutoKill(bool autoKill) {
    ApplyAutoKill(autoKill);
    return Me();
  }
  // The tween is killed quietly (only its kill callback runs) once target is destroyed.
  Self& SetTarget(Ref<Object> target) {
    ApplyTarget(target);
    return Me();
  }
  // The end value is an offset from the start value.
  Self& SetRelative(bool relative = true) {
    ApplyRelative(relative);
    return Me();
  }
  // Numeric values are rounded to whole numbers (halves to even).
  Self& SetSnapping(bool snapping = true) {
    ApplySnapping(snapping);
    return Me();
  }
  Self& OnStart(std::function<void()> callback) { return Callback(0, std::move(callback)); }
  Self& OnUpdate(std::function<void()> callback) { return Callback(1, std::move(callback)); }
  Self& OnStepComplete(std::function<void()> callback) { return Callback(2, std::move(callback)); }
  Self& OnComplete(std::function<void()> callback) { return Callback(3, std::move(callback)); }
  Self& OnKill(std::function<void()> callback) { return Callback(4, std::move(callback)); }

 protected:
  TweenSettings() = default;
  explicit TweenSettings(const TweenHandle& handle) : TweenHandle(handle) {}

 private:
  Self& Me() { return static_cast<Self&>(*this); }
  Self& Callback(int which, std::function<void()> callback) {
    ApplyCallback(which, std::move(callback));
    return Me();
  }
};

// Any tween or sequence.
class Tween : public TweenSettings<Tween> {
 public:
  Tween() = default;
  Tween(const TweenHandle& handle)
      : TweenSettings<Tween>(handle) {}  // NOLINT(google-explicit-constructor)
};

// A timeline of child tweens and callbacks. Children start when the playhead
// reaches them; the sequence owns them (killing it kills them). Items can be
// added only before the sequence's first update. A child whose target is
// destroyed stops quietly and the rest of the timeline plays on.
class TweenSequence : public TweenSettings<TweenSequence> {
 public:
  TweenSequence() = default;

  // At the current end of the timeline.
  TweenSequence& Append(const TweenHandle& tween);
  // At the start of the last placed item (or interval).
  TweenSequence& Join(const TweenHandle& tween);
  // At a time; gaps stay empty.
  TweenSequence& Insert(float time, const TweenHandle& tween);
  TweenSequence& AppendInterval(float seconds);
  TweenSequence& AppendCallback(std::function<void()> callback);
  TweenSequence& InsertCallback(float time, std::function<void()> callback);

 private:
  friend class Tweens;
  explicit TweenSequence(const TweenHandle& handle) : TweenSettings<TweenSequence>(handle) {}
  void Place(float time, const TweenHandle& tween);
};

}  // namespace engine
