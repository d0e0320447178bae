#pragma once

#include <string>
#include <vector>

#include "engine/scene/enum_names.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rich_text.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
ENGINE_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
            LowerLeft, LowerCenter, LowerRight)

// A label: TrueType text in its rectangle, wrapped at spaces to the
// rectangle's width, aligned by its anchor, with <color=#RRGGBB(AA)> spans
// when richText is on. fontSize is in canvas units; "font" names a .ttf
// file (empty: the default UI font, see Fonts).
class Text final : public Graphic {
 public:
  void Reflect(Fields& f) override;

  [[nodiscard]] const std::string& GetText() const { return _text; }
  void SetText(std::string text);
  [[nodiscard]] int FontSize() const { return _fontSize; }
  void SetFontSize(int size) { _fontSize = size; }
  [[nodiscard]] TextAnchor Alignment() const { return _alignment; }
  void SetAlignment(TextAnchor alignment) { _alignment = alignment; }
  [[nodiscard]] bool RichTextEnabled() const { return _richText; }
  void SetRichText(bool enabled);
  [[nodiscard]] const std::string& Font() const { return _font; }

  // The text as shown: markup read, characters and their colours.
  [[nodiscard]] const RichText& Parsed();

  void Populate(UiDrawContext& context, const RectLayout& layout, float groupAlpha) override;

 private:
  struct Line {
    size_t begin;
    size_t end;
    float width;
  };

  // Populate's steps: the face at this size, each character's advance, the wrapped lines,
  // then one quad per visible glyph.
  GlyphAtlas::Face* FaceFor(GlyphAtlas& atlas, int pixelSize);
  void MeasureAdvances(GlyphAtlas& atlas, GlyphAtlas::Face& face, const std::u32string& chars,
                       float k);
  void WrapLines(const std::u32string& chars, float maxWidth);
  void DrawLines(UiDrawContext& context, const RectLayout& layout, GlyphAtlas::Face& face, float k,
                 float groupAlpha);

  std::string _text;
  std::string _font;
  int _fontSize = 40;
  TextAnchor _alignment = TextAnchor::UpperLeft;
  bool _richText = true;
  float _lineSpacing = 1.0f;

  // Derived from the text; rebuilt when it changes, reused otherwise.
  std::string _parsedFrom;
  bool _parsedRich = true;
  bool _parsed = false;
  RichText _rich;
  std::vector<float> _advances;
  // The face last drawn with, so a steady frame looks nothing up by name.
  GlyphAtlas* _faceAtlas = nullptr;
  GlyphAtlas::Face* _face = nullptr;
  std::string _faceFont;
  int _facePixels = 0;
  std::vector<Line> _lines;
};

}  // namespace engine
