/*
 * Lays out a label and emits one quad per visible glyph. Populate runs the steps in a fixed order:
 * parse the markup, get a face, measure advances, wrap lines, draw. Each step leaves its result in
 * a member that later steps read, with _advances and _rich sharing the same character index.
 * Parsing and face lookup are reused while their inputs stay the same, whereas advances and lines
 * are rebuilt on every call. Layout happens in the label's own units, and corners are mapped to
 * canvas units only when drawn.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/ui/glyph_atlas.h"

ENGINE_REGISTER_COMPONENT(engine::Text)

namespace engine {

void Text::Reflect(Fields& f) {
  Graphic::Reflect(f);
  f("text", _text);
  f("font", _font);
  f("fontSize", _fontSize);
  f("alignment", _alignment);
  f("richText", _richText);
  f("lineSpacing", _lineSpacing);
}

// Only stores the string; Parsed compares it with _parsedFrom on its next call and parses again if
// they differ.
void Text::SetText(std::string text) {
  _text = std::move(text);
}

void Text::SetRichText(bool enabled) {
  _richText = enabled;
}

const RichText& Text::Parsed() {
  // Fields can change through reflection (loading, copying) as well as through setters.
  if (!_parsed || _parsedRich != _richText || _parsedFrom != _text) {
    _rich = ParseRichText(_text, _richText);
    _parsedFrom = _text;
    _parsedRich = _richText;
    _parsed = true;
  }
  return _rich;
}

void Text::Populate(UiDrawContext& context, const RectLayout& layout, float groupAlpha) {
  const RichText& rich = Parsed();
  if (rich.characters.empty() || _fontSize <= 0) return;
  // The face the atlas will give (it caps the size), so k below scales from the real one.
  float wanted = std::min(static_cast<float>(_fontSize) * context.scaleFactor,
                          static_cast<float>(GlyphAtlas::kMaxPixelSize));
  // At least 1, since k divides by it. Font size 40 at scaleFactor 2 gives 80 pixels and k = 0.5;
  // size 400 would need 800, is capped at 512 and gets k = 0.78125.
  int pixelSize = std::max(1, static_cast<int>(std::lround(wanted)));
  GlyphAtlas::Face* face = FaceFor(context.atlas, pixelSize);
  if (!face) return;
  // Glyphs are rasterised at screen size; k turns their pixels into this label's units.
  float k = static_cast<float>(_fontSize) / static_cast<float>(pixelSize);
  MeasureAdvances(context.atlas, *face, rich.characters, k);
  WrapLines(rich.characters, layout.local.Size().x);
  DrawLines(context, layout, *face, k, groupAlpha);
}

GlyphAtlas::Face* Text::FaceFor(GlyphAtlas& atlas, int pixelSize) {
  // A null face is remembered as well, so a font that failed to open is not requested again until
  // the atlas, size or font name changes.
  if (_faceAtlas != &atlas || _facePixels != pixelSize || _faceFont != _font) {
    _face = atlas.GetFace(Fonts::Resolve(_font), pixelSize);
    _faceAtlas = &atlas;
    _facePixels = pixelSize;
    _faceFont = _font;
  }
  return _face;
}

void Text::MeasureAdvances(GlyphAtlas& atlas, GlyphAtlas::Face& face, const std::u32string& chars,
                           float k) {
  // One entry per character, line breaks included, because WrapLines and DrawLines index it by
  // character position.
  _advances.resize(chars.size());
  for (size_t i = 0; i < chars.size(); ++i) {
    float kern = i > 0 ? static_cast<float>(atlas.Kerning(face, chars[i - 1], chars[i])) : 0.0f;
    _advances[i] = (static_cast<float>(atlas.GetGlyph(face, chars[i]).advance) + kern) * k;
  }
}

// With maxWidth 50 and every advance 10, "aaa bbb" overflows at the second b: the line {0, 3, 30}
// is stored, start moves to 4 and width becomes 50 - (30 + 10) = 10 for the b already passed.
void Text::WrapLines(const std::u32string& chars, float maxWidth) {
  // Greedy wrapping at spaces; explicit line breaks always break.
  _lines.clear();
  size_t start = 0;
  float width = 0.0f;
  // SIZE_MAX means no space to break at on the current line.
  size_t lastSpace = SIZE_MAX;
  float widthAtSpace = 0.0f;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == U'\n') {
      // The end is exclusive, so the line break itself is never drawn.
      _lines.push_back({start, i, width});
      start = i + 1;
      width = 0.0f;
      lastSpace = SIZE_MAX;
      continue;
    }
    // A space may hang past the edge without forcing a break, and i > start keeps at least one
    // character on a line even when the rectangle is narrower than a glyph.
    if (width + _advances[i] > maxWidth && i > start && chars[i] != U' ') {
      if (lastSpace != SIZE_MAX && lastSpace >= start) {
        _lines.push_back({start, lastSpace, widthAtSpace});
        width -= widthAtSpace + _advances[lastSpace];
        start = lastSpace + 1;
      } else {
        // A word with no space before it on the line is split just before the character that does
        // not fit.
        _lines.push_back({start, i, width});
        start = i;
        width = 0.0f;
      }
      lastSpace = SIZE_MAX;
    }
    if (chars[i] == U' ') {
      lastSpace = i;
      // Taken before the space's own advance is added, so the space does not shift centred or
      // right-aligned lines.
      widthAtSpace = width;
    }
    width += _advances[i];
  }
  // Runs even when the text ends in a line break, so that break adds an empty last line that
  // counts towards the total height.
  _lines.push_back({start, chars.size(), width});
}

void Text::DrawLines(UiDrawContext& context, const RectLayout& layout, GlyphAtlas::Face& face,
                     float k, float groupAlpha) {
  const RichText& rich = _rich;
  const Rect& rect = layout.local;
  Color base = DrawnColor(groupAlpha);
  const FontMetrics& metrics = context.atlas.Metrics(face);
  float lineHeight = static_cast<float>(metrics.lineSkip) * k * _lineSpacing;
  // The anchor values form a 3 by 3 grid in declaration order: MiddleRight is 5, so column 2 and
  // row 1.
  int column = static_cast<int>(_alignment) % 3;
  int row = static_cast<int>(_alignment) / 3;
  float total = lineHeight * static_cast<float>(_lines.size());
  // Since y points up, lines go down from top. Three lines of height 20 in a rectangle from 0 to
  // 100 start at 100, 80 or 60 for the upper, middle and lower rows.
  float top = row == 0   ? rect.max.y
              : row == 1 ? rect.Center().y + total * 0.5f
                         : rect.min.y + total;
  for (size_t l = 0; l < _lines.size(); ++l) {
    const Line& line = _lines[l];
    float x = column == 0   ? rect.min.x
              : column == 1 ? rect.Center().x - line.width * 0.5f
                            : rect.max.x - line.width;
    float lineTop = top - lineHeight * static_cast<float>(l);
    for (size_t i = line.begin; i < line.end; ++i) {
      const Glyph& glyph = context.atlas.GetGlyph(face, rich.characters[i]);
      // Blanks have no block to draw, but still move x by their advance below.
      if (glyph.width > 0) {
        Color color = rich.ColorAt(i, base);
        // The base colour already holds tint and fade through DrawnColor, while palette colours
        // come straight from the markup and need both applied here. A span's colour and alpha
        // replace the label's own.
        if (rich.colorIndex[i] >= 0) {
          color = {color.r * _tint.r, color.g * _tint.g, color.b * _tint.b,
                   color.a * _tint.a * groupAlpha};
        }
        Vec2 min(x, lineTop - static_cast<float>(glyph.height) * k);
        Vec2 max(x + static_cast<float>(glyph.width) * k, lineTop);
        if (color.a > 0.0f)
          context.Quad(layout.ToCanvas(min), layout.ToCanvas(max), glyph.uvMin, glyph.uvMax, color);
      }
      x += _advances[i];
    }
  }
}

}  // namespace engine
