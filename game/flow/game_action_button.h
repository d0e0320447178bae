#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/scene/enum_names.h"

namespace engine {
class Button;
}

namespace game {

// What a screen's button asks of the game controller.
enum class GameAction { StartLevel, Restart };
ENGINE_ENUM(GameAction, StartLevel, Restart)

// Runs a game controller action when the button on its node is clicked.
class GameActionButton final : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Clicked();

  GameAction action = GameAction::StartLevel;
  engine::Ref<engine::Button> _button;
  engine::Subscription _subscription;
};

}  // namespace game
