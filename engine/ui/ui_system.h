#pragma once

#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/render/render_backend.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Button;
class Canvas;
class Graphic;
class GlyphAtlas;

// The primary pointer as the UI sees it in one frame: screen pixels from the
// bottom-left corner, and whether the press began, lasts or ended this frame.
struct UiPointer {
  Vec2 position{0.0f};
  bool down = false;
  bool held = false;
  bool up = false;
};

// Lays out, hit-tests and draws every canvas of a world. In FramePhase::Input,
// after the input system has started the frame, it hands the primary pointer
// to HandlePointer and tells the input system whether the press is the UI's;
// drawing runs in FramePhase::Draw after the 3D view.
class UiSystem final : public WorldSystem {
 public:
  // After the input system in the Input phase, after the 3D view in the Draw phase.
  static constexpr int kPriority = 100;

  explicit UiSystem(World& world);
  ~UiSystem() override;
  static UiSystem& Of(World& world) { return world.GetSystem<UiSystem>(); }

  [[nodiscard]] int Priority() const override { return kPriority; }
  void OnPhase(FramePhase phase) override;

  // Feeds one frame of the pointer: presses, releases and clicks on buttons (the input step
  // calls it every frame; tests may call it directly).
  // True while the current press belongs to the UI (it began on a button).
  bool HandlePointer(const UiPointer& pointer);
  [[nodiscard]] bool PointerConsumed() const { return _pressConsumed; }

  // The graphic drawn topmost under a screen point that takes presses, or nullptr.
  [[nodiscard]] Graphic* Raycast(const Vec2& screen) const;
  // The button a press at a screen point would land on, or nullptr.
  [[nodiscard]] Button* ButtonAt(const Vec2& screen) const;

  // Builds the overlay's vertices and hands them to the backend.
  void Draw();
  [[nodiscard]] const std::vector<UiVertex>& Vertices() const { return _vertices; }
  [[nodiscard]] GlyphAtlas& Atlas() { return *_atlas; }

  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  void AddButton(Button& button);
  void RemoveButton(Button& button);

 private:
  struct Visit {
    Graphic* graphic;
    const Canvas* canvas;  // the canvas being drawn, the graphic's nearest
    RectLayout layout;
    float alpha;
    bool blocksRaycasts;
  };
  // The input step: this frame's pointer from the input system, and back whether the UI took it.
  void TakePointer();
  template <class F>
  void Traverse(F&& visit) const;
  template <class F>
  void TraverseNode(Node& node, const Canvas& canvas, const RectLayout& parent, float alpha,
                    bool blocks, F& visit) const;
  // Whether a live canvas sits on this node.
  [[nodiscard]] bool HoldsCanvas(const Node& node) const;
  void SortedCanvases(std::vector<Canvas*>& out) const;

  std::unique_ptr<GlyphAtlas> _atlas;
  std::vector<Canvas*> _canvases;
  std::vector<Button*> _buttons;
  mutable std::vector<Canvas*> _order;
  std::vector<UiVertex> _vertices;
  std::vector<UiBatch> _batches;
  Ref<Button> _pressedButton;
  bool _pressConsumed = false;
};

}  // namespace engine
