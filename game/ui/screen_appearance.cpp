#include "game/ui/screen_appearance.h"

#include "engine/core/node.h"
#include "engine/tween/tweens.h"
#include "engine/ui/ui_tweens.h"

namespace game {

namespace {

constexpr float kPromptFade = 0.5f;
constexpr float kTitleDelay = 0.3f;
constexpr float kTitleStep = 0.5f;
constexpr float kTitlePeak = 1.2f;

}  // namespace

void ScreenAppearance::Play(engine::Component& owner, engine::CanvasGroup* prompt,
                            engine::RectTransform* banner, engine::Text* title) {
  Stop();
  if (prompt) {
    prompt->SetAlpha(0.0f);
    _prompt = engine::UiTweens::Alpha(*prompt, 1.0f, kPromptFade).SetEase(engine::Ease::Linear);
  }
  if (banner) banner->GetNode().SetLocalScale({1.0f, 0.0f, 1.0f});
  if (title) title->GetNode().SetLocalScale(engine::Vec3(0.0f));

  engine::TweenSequence chain = engine::Tweens::Sequence(owner);
  chain.AppendInterval(kTitleDelay);
  if (banner) {
    chain.Append(engine::Tweens::Scale(banner->GetNode(), 1.0f, kTitleStep)
                     .SetEase(engine::Ease::InOutSine));
  }
  if (title) {
    chain.Append(engine::Tweens::Scale(title->GetNode(), kTitlePeak, kTitleStep)
                     .SetEase(engine::Ease::InOutSine));
    // The pulse never ends, so it cannot sit inside the sequence; delayed to the chain's end
    // (made after it, so it reads the peak the chain has just reached), it keeps the beat
    // with no frame lost to a completion callback.
    _pulse = engine::Tweens::Scale(title->GetNode(), 1.0f, kTitleStep)
                 .SetEase(engine::Ease::InOutSine)
                 .SetDelay(kTitleDelay + (banner ? 2.0f : 1.0f) * kTitleStep)
                 .SetLoops(-1, engine::LoopType::Yoyo);
  }
  _chain = chain;
}

void ScreenAppearance::FadeIn(engine::CanvasGroup& group, float duration, float delay) {
  engine::Tween fade = engine::UiTweens::Alpha(group, 1.0f, duration).SetEase(engine::Ease::Linear);
  if (delay > 0.0f) fade.SetDelay(delay);
  _fades.push_back(fade);
}

void ScreenAppearance::Stop() {
  _prompt.Kill();
  _chain.Kill();
  _pulse.Kill();
  for (const engine::TweenHandle& fade : _fades) fade.Kill();
  _fades.clear();
}

}  // namespace game
