/*
 * Converts label text between UTF-8 and code points and splits colour markup into visible
 * characters plus a palette. ParseRichText decodes first, so tag positions count characters and
 * not bytes. It then scans left to right, asking ReadOpenTag at each position whether a span
 * starts there. Whatever does not form a complete span falls through as literal characters, so
 * malformed input still yields text and no error.
 */
#include "engine/ui/rich_text.h"

#include <optional>

namespace engine {
namespace {

constexpr std::u32string_view kOpen = U"<color=#";
constexpr std::u32string_view kClose = U"</color>";

// Returns -1 for a character that is not a hex digit, which makes ReadOpenTag reject the tag.
int HexValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

struct OpenTag {
  size_t length;  // characters of the whole tag
  Color color;
};

// "<color=#RRGGBB>" or "<color=#RRGGBBAA>" at position at, or nothing.
std::optional<OpenTag> ReadOpenTag(std::u32string_view text, size_t at) {
  if (text.substr(at, kOpen.size()) != kOpen) return std::nullopt;
  size_t digits = at + kOpen.size();
  size_t end = text.find(U'>', digits);
  if (end == std::u32string_view::npos) return std::nullopt;
  size_t count = end - digits;
  if (count != 6 && count != 8) return std::nullopt;
  // With six digits the loop fills three channels and alpha stays 1.
  float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (size_t c = 0; c < count / 2; ++c) {
    int high = HexValue(text[digits + c * 2]);
    int low = HexValue(text[digits + c * 2 + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Digits "80" give 8 * 16 + 0 = 128, so about 0.502.
    channels[c] = static_cast<float>(high * 16 + low) / 255.0f;
  }
  // The length counts from the opening bracket through '>': a six-digit tag is 8 + 6 + 1 = 15
  // characters.
  return OpenTag{end + 1 - at, {channels[0], channels[1], channels[2], channels[3]}};
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out.push_back(byte);
      ++i;
      continue;
    }
    // The lead byte's high bits tell how many continuation bytes follow; 0 here means a stray
    // continuation byte or an invalid lead.
    size_t extra = (byte >> 5) == 0x6 ? 1 : (byte >> 4) == 0xE ? 2 : (byte >> 3) == 0x1E ? 3 : 0;
    bool valid = extra > 0 && i + extra < text.size();
    // The mask keeps the lead byte's payload bits. For C3 A9, extra is 1, the mask is 0x1F and
    // code starts at 3; the loop then makes it (3 << 6) | 0x29 = 0xE9.
    char32_t code = byte & (0x3Fu >> extra);
    for (size_t k = 1; valid && k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3Fu);
    }
    // Only the lead byte is skipped, so decoding picks up again at the very next byte and a valid
    // character after a broken one is kept.
    if (!valid) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(code);
    i += extra + 1;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string RichText::PlainText() const {
  return EncodeUtf8(characters);
}

RichText ParseRichText(std::string_view utf8, bool markup) {
  std::u32string text = DecodeUtf8(utf8);
  RichText result;
  result.characters.reserve(text.size());
  result.colorIndex.reserve(text.size());
  // Pushes to both arrays together, since ColorAt needs colorIndex to match characters one to one.
  auto literal = [&](char32_t c) {
    result.characters.push_back(c);
    result.colorIndex.push_back(-1);
  };
  if (!markup) {
    for (char32_t c : text) literal(c);
    return result;
  }
  std::u32string_view view = text;
  size_t i = 0;
  while (i < view.size()) {
    if (auto tag = ReadOpenTag(view, i)) {
      size_t bodyStart = i + tag->length;
      size_t close = view.find(kClose, bodyStart);
      // Only the text up to the first closing tag is checked. In a red span that contains a green
      // one, the red tag is shown literally, the green span is coloured when the scan reaches it,
      // and the last closing tag is literal too.
      bool nested =
          close != std::u32string_view::npos &&
          view.substr(bodyStart, close - bodyStart).find(U"<color=") != std::u32string_view::npos;
      if (close != std::u32string_view::npos && !nested) {
        auto index = static_cast<int16_t>(result.palette.size());
        result.palette.push_back(tag->color);
        for (size_t k = bodyStart; k < close; ++k) {
          result.characters.push_back(view[k]);
          result.colorIndex.push_back(index);
        }
        i = close + kClose.size();
        continue;
      }
    }
    // Consumes one character even when a tag was rejected here, so the rest of that tag is scanned
    // again as ordinary text.
    literal(view[i]);
    ++i;
  }
  return result;
}

}  // namespace engine
