#pragma once

// The text kinds: an integer counter and typed-in text. Private to engine/tween.

#include <cstdint>
#include <string>

namespace engine::detail {

// value in plain digits, with a comma between groups of three when thousands is set
// (whatever the locale).
void FormatCounter(std::string& out, int64_t value, bool thousands);
// Characters a reader sees: rich-text tags do not count (when richText).
[[nodiscard]] int VisibleLength(const std::string& text, bool richText);
// The first visible characters of endText, with every tag copied whole and the tags
// left open closed, followed by what remains of oldText past as many characters.
void ComposeTyping(std::string& out, const std::string& endText, const std::string& oldText,
                   int visible, bool richText);

}  // namespace engine::detail
