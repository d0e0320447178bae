#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/input/input_system.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/graphic.h"

namespace engine {

UiSystem::UiSystem(World& world) : WorldSystem(world), _atlas(std::make_unique<GlyphAtlas>()) {
  RenderSystem::Of(world);  // the 3D view draws first and owns the backend
  InputSystem::Of(world);   // and the pointer is read from the world's input
  // A failed font check is logged and construction carries on.
  if (auto font = Fonts::CheckDefault(); !font) Log::Error(font.error());
}

UiSystem::~UiSystem() = default;

void UiSystem::OnPhase(FramePhase phase) {
  if (phase == FramePhase::Input) TakePointer();
  if (phase == FramePhase::Draw) Draw();
}

void UiSystem::TakePointer() {
  InputSystem& input = InputSystem::Of(GetWorld());
  UiPointer pointer{input.PointerPosition(), input.PointerDown(), input.PointerHeld(),
                    input.PointerUp()};
  // A frame without press activity leaves the input system's taken flag as it was.
  if (!pointer.down && !pointer.held && !pointer.up) return;
  input.SetPointerTakenByUi(HandlePointer(pointer));
}

void UiSystem::AddCanvas(Canvas& canvas) {
  if (std::find(_canvases.begin(), _canvases.end(), &canvas) == _canvases.end())
    _canvases.push_back(&canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  std::erase(_canvases, &canvas);
}

void UiSystem::AddButton(Button& button) {
  if (button._listIndex >= 0) return;
  button._listIndex = static_cast<int>(_buttons.size());
  _buttons.push_back(&button);
}

// Removes in constant time by moving the last button into the gap, so list order is not kept:
// removing index 0 of three puts the button from index 2 there.
void UiSystem::RemoveButton(Button& button) {
  if (button._listIndex < 0) return;
  auto index = static_cast<size_t>(button._listIndex);
  _buttons[index] = _buttons.back();
  _buttons[index]->_listIndex = static_cast<int>(index);
  _buttons.pop_back();
  // Must come last: when the button is itself the final entry, the move above has just written its
  // old index back.
  button._listIndex = -1;
}

void UiSystem::SortedCanvases(std::vector<Canvas*>& out) const {
  out.clear();
  for (Canvas* canvas : _canvases) {
    if (canvas->IsActiveAndEnabled()) out.push_back(canvas);
  }
  // Insertion sort: stable, and unlike std::stable_sort it needs no buffer (canvases are few).
  for (size_t i = 1; i < out.size(); ++i) {
    // Strictly less, so equal orders do not swap: 2, 0, 2 becomes 0, 2, 2.
    for (size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j)
      std::swap(out[j], out[j - 1]);
  }
}

bool UiSystem::HoldsCanvas(const Node& node) const {
  // Canvases are few: a look through them is cheaper than a cast of every component.
  for (const Canvas* canvas : _canvases) {
    if (&canvas->GetNode() == &node && !canvas->IsBeingDestroyed()) return true;
  }
  return false;
}

template <class F>
void UiSystem::TraverseNode(Node& node, const Canvas& canvas, const RectLayout& parent, float alpha,
                            bool blocks, F& visit) const {
  if (!node.ActiveInHierarchy()) return;
  // The canvas's own node is laid out as the whole canvas; below it, no node holds a canvas
  // (those are drawn in their own turn).
  const auto* rect = &node != &canvas.GetNode() ? node.GetComponent<RectTransform>() : nullptr;
  RectLayout layout = rect ? rect->LayoutIn(parent) : parent;
  // Groups apply to their own node's graphics too, so they are read first.
  for (size_t i = 0; i < node.ComponentCount(); ++i) {
    auto* group = dynamic_cast<CanvasGroup*>(node.ComponentAt(i));
    if (!group || !group->Enabled() || group->IsBeingDestroyed()) continue;
    alpha *= std::clamp(group->Alpha(), 0.0f, 1.0f);
    blocks = blocks && group->BlocksRaycasts();
  }
  for (size_t i = 0; i < node.ComponentCount(); ++i) {
    auto* graphic = dynamic_cast<Graphic*>(node.ComponentAt(i));
    if (graphic && graphic->IsActiveAndEnabled())
      visit(Visit{graphic, &canvas, layout, alpha, blocks});
  }
  for (size_t i = 0; i < node.ChildCount(); ++i) {
    Node& child = *node.Child(i);
    if (HoldsCanvas(child)) continue;  // a canvas of its own is drawn in its own turn
    TraverseNode(child, canvas, layout, alpha, blocks, visit);
  }
}

template <class F>
void UiSystem::Traverse(F&& visit) const {
  SortedCanvases(_order);
  for (Canvas* canvas : _order) {
    RectLayout root;
    root.local = {Vec2(0.0f), canvas->Size()};
    TraverseNode(canvas->GetNode(), *canvas, root, 1.0f, true, visit);
  }
}

Graphic* UiSystem::Raycast(const Vec2& screen) const {
  Graphic* hit = nullptr;
  // Later in draw order is on top, so the last graphic containing the point wins.
  Traverse([&](const Visit& v) {
    if (!v.blocksRaycasts || !v.graphic->RaycastTarget()) return;
    Vec2 point = v.canvas->ScreenToCanvas(screen);
    if (v.layout.CanvasRect().Contains(point)) hit = v.graphic;
  });
  return hit;
}

// Only the topmost hit is followed upwards, so a graphic with no button above it hides a button
// drawn beneath it.
Button* UiSystem::ButtonAt(const Vec2& screen) const {
  Graphic* hit = Raycast(screen);
  // The nearest live button on the hit graphic's node or above it; disabled ones do not count.
  for (const Node* node = hit ? &hit->GetNode() : nullptr; node; node = node->Parent()) {
    for (Button* button : node->GetComponents<Button>()) {
      if (button->IsActiveAndEnabled()) return button;
    }
  }
  return nullptr;
}

// Press and release are handled in that order, so both arriving in one frame can still make a
// click. The pressed button is held by Ref: if it is destroyed in between, the release finds
// nullptr and makes no click.
bool UiSystem::HandlePointer(const UiPointer& pointer) {
  if (pointer.down) {
    if (Button* old = _pressedButton.Get()) old->_pressed = false;
    Button* button = ButtonAt(pointer.position);
    _pressedButton = button;
    _pressConsumed = button != nullptr;
    // A button that is not interactable still consumes the press but is not marked, so its release
    // cannot click.
    if (button && button->IsInteractable()) button->_pressed = true;
  }
  // Read before the release clears it, so the release frame still counts as the UI's.
  bool consumed = _pressConsumed;
  if (pointer.up) {
    Button* pressed = _pressedButton.Get();
    bool wasPressed = pressed && pressed->_pressed;
    if (pressed) pressed->_pressed = false;
    // The press state is cleared before Click runs, so a handler sees no press in progress.
    _pressedButton = nullptr;
    _pressConsumed = false;
    // A click needs the release over the same button it was pressed on.
    if (wasPressed && pressed->IsInteractable() && ButtonAt(pointer.position) == pressed)
      pressed->Click();
  }
  return consumed;
}

void UiSystem::Draw() {
  RenderSystem& render = RenderSystem::Of(GetWorld());
  _vertices.clear();
  _batches.clear();
  for (Button* button : _buttons) {
    if (Graphic* target = button->TargetGraphic()) target->SetTint(button->StateColor());
  }
  _atlas->BeginFrame();
  uint32_t texture = _atlas->Texture(render.SharedBackend());
  SortedCanvases(_order);
  float screenHeight = static_cast<float>(render.ViewportHeight());
  for (Canvas* canvas : _order) {
    UiDrawContext context{*_atlas, _vertices, canvas->ScaleFactor(), screenHeight};
    RectLayout root;
    root.local = {Vec2(0.0f), canvas->Size()};
    auto draw = [&](const Visit& v) { v.graphic->Populate(context, v.layout, v.alpha); };
    TraverseNode(canvas->GetNode(), *canvas, root, 1.0f, true, draw);
  }
  if (_vertices.empty()) return;
  _atlas->Texture(render.SharedBackend());  // uploads the glyphs added while building
  _batches.push_back({texture, 0, static_cast<uint32_t>(_vertices.size())});
  render.Backend().DrawUi(_vertices, _batches);
}

}  // namespace engine
