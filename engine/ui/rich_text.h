#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// Visible characters of a label and the colour each is drawn in.
// Markup: <color=#RRGGBB>text</color> or <color=#RRGGBBAA>text</color>.
// A span holds plain text only: an opening tag without a closing one, a
// colour span with another opening tag inside it (nesting), a stray closing
// tag or a tag with a bad colour shows as the characters it is made of.
struct RichText {
  std::u32string characters;
  std::vector<int16_t> colorIndex;  // per character: -1 is the label's colour, else into palette
  std::vector<Color> palette;

  // The visible text as UTF-8.
  [[nodiscard]] std::string PlainText() const;
  // The colour of character i, given the label's own colour.
  [[nodiscard]] Color ColorAt(size_t i, const Color& base) const {
    int16_t index = colorIndex[i];
    return index < 0 ? base : palette[static_cast<size_t>(index)];
  }
};

// Reads a label's text; with markup off, every character is shown as written.
RichText ParseRichText(std::string_view text, bool markup = true);

// UTF-8 to code points; a broken sequence becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace engine
