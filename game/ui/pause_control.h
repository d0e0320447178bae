#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace game {

// The desktop's keys over the game: Escape pauses (the time service's pause, time scale 0) and
// shows the pause overlay, Escape again or a click on the overlay resumes; R restarts the
// attempt (resuming first), except from the finish line until the win screen shows, when it
// is ignored; the window losing its focus pauses. While paused no tap reaches the
// machine: CanPlay is held off and given back on resume, and the overlay takes the clicks.
class PauseControl final : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  [[nodiscard]] bool Paused() const { return _paused; }
  void Pause();
  void Resume();

 private:
  engine::Ref<engine::Node> _overlay;
  engine::Ref<engine::Button> _resumeButton;

  bool _paused = false;
  bool _couldPlay = false;
  engine::Subscription _resumeClick;
};

}  // namespace game
