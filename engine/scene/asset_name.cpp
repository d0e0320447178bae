/*
 * Decides whether a name from content may be used as an asset path, and makes text from files fit
 * to show in messages. Printable and Quote share one loop that walks the text character by
 * character, escaping what is not valid UTF-8. CheckAssetName stops at the first rule a name
 * breaks and returns the reason.
 */
#include "engine/scene/asset_name.h"

#include <fmt/format.h>

namespace engine {
namespace {

// The length of the UTF-8 sequence that starts text[at], or 0 when it is not one.
size_t Utf8Length(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  unsigned least = 0;
  if (lead < 0x80) return 1;
  // C0 and C1 are left out because they could only start overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused here, which also keeps text[at + i] below
  // in range.
  if (at + length > text.size()) return 0;
  // Keeps the payload bits of the lead byte: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
  unsigned code = lead & (0xFFu >> (length + 1));
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  // Refuses overlong forms (E0 80 80 gives 0, below 0x800), surrogates, and values past the last
  // code point.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::string Shown(std::string_view text, size_t most, bool quoted) {
  std::string shown;
  size_t characters = 0;
  for (size_t at = 0; at < text.size();) {
    // Tested before the next character is added, so a text of exactly `most` characters gets no
    // "...". An escape counts as one character, however long it prints.
    if (characters == most) return shown + "...";
    const auto byte = static_cast<unsigned char>(text[at]);
    const size_t length = Utf8Length(text, at);
    if (length == 0) {
      // Only one byte is consumed, so a valid character right after a bad byte is still shown as
      // itself.
      shown += fmt::format("\\x{:02X}", byte);
      ++at;
    } else if (quoted && (byte == '"' || byte == '\\')) {
      shown += '\\';
      shown += static_cast<char>(byte);
      ++at;
    } else if (byte < 0x20 || byte == 0x7F) {
      shown += fmt::format("\\u{:04X}", byte);
      ++at;
    } else {
      shown.append(text.substr(at, length));
      at += length;
    }
    ++characters;
  }
  return shown;
}

}  // namespace

std::string Printable(std::string_view text, size_t most) {
  return Shown(text, most, false);
}

std::string Quote(std::string_view text, size_t most) {
  return "\"" + Shown(text, most, true) + "\"";
}

Result<void> CheckAssetName(std::string_view name) {
  auto refuse = [](std::string_view why) {
    return Error{fmt::format("not an asset name: {}", why)};
  };
  if (name.empty()) return refuse("it is empty");
  for (char c : name) {
    // Without the cast, a signed char would make UTF-8 bytes negative and so refuse them as
    // control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return refuse("it holds a control character");
    }
  }
  if (name.front() == '/') return refuse("an absolute path leaves the asset folder");
  // The <= lets a trailing slash yield one last empty part: for "a/" the second pass starts at 2,
  // the size, and is refused.
  for (size_t start = 0; start <= name.size();) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") return refuse("a \"..\" part leaves the asset folder");
    if (part.empty() || part == ".") return refuse("it has an empty or \".\" part");
    start = end + 1;
  }
  return {};
}

}  // namespace engine
