#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "engine/fx/particle_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ui/screen_appearance.h"

namespace game {

// The overlay of a won level. Every time it is switched on it plays its particles, fades the
// prompt in and unfolds the banner and title; while it is on, its button carries exactly one
// click handler, which raises onContinueClick (bound in the scene to the game's restart).
class WinScreen final : public engine::Component {
 public:
  // Bound in the scene (to the game controller's restart); code may subscribe too.
  engine::SceneEvent onContinueClick;

  void Reflect(engine::Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  void OnContinueButtonClickHandler();
  // The optional late notice.
  [[nodiscard]] engine::CanvasGroup* UnlockLocation() const { return _unlockLocation.Get(); }

 private:
  engine::Ref<engine::ParticleSystem> _winParticle;
  engine::Ref<engine::RectTransform> _winBg;
  engine::Ref<engine::Text> _winText;
  engine::Ref<engine::CanvasGroup> _tapToContinueText;
  engine::Ref<engine::Button> _continueButton;
  engine::Ref<engine::CanvasGroup> _unlockLocation;

  ScreenAppearance _appearance;
};

}  // namespace game
