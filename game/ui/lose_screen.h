#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ui/screen_appearance.h"

namespace game {

// The overlay of a lost attempt. Every time it is switched on the background dims (from the
// alpha it has, so an opaque one does not flash), the prompt fades in and the banner and
// title unfold; while it is on, its button carries exactly one click handler, which raises
// onRestartClick (bound in the scene to the game's restart).
class LoseScreen final : public engine::Component {
 public:
  // Bound in the scene (to the game controller's restart); code may subscribe too.
  engine::SceneEvent onRestartClick;

  void Reflect(engine::Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  void OnRestartButtonClickHandler();

 private:
  engine::Ref<engine::RectTransform> _winBg;
  engine::Ref<engine::Text> _winText;
  engine::Ref<engine::CanvasGroup> _tapToRestartText;
  engine::Ref<engine::CanvasGroup> _bg;
  engine::Ref<engine::Button> _restartButton;

  ScreenAppearance _appearance;
};

}  // namespace game
