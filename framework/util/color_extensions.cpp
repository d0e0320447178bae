/*
 * Converts colours between float channels, bytes and hexadecimal text. Formatting goes through
 * Color32, so floats are turned into bytes before they become digits. Parsing strips the prefixes,
 * then reads the text pair by pair and stops at the first bad pair.
 */
#include "framework/util/color_extensions.h"

#include <fmt/format.h>

namespace Plinth {
namespace {

void RemoveAll(std::string& text, std::string_view part) {
  // The search resumes at the cut, where the following text has moved up. The part must not be
  // empty, since an empty one would match forever.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One two-character pair; blanks may stand before or after the digits.
bool ParsePair(std::string_view pair, uint8_t& out) {
  while (!pair.empty() && IsBlank(pair.front())) pair.remove_prefix(1);
  while (!pair.empty() && IsBlank(pair.back())) pair.remove_suffix(1);
  if (pair.empty()) return false;
  int value = 0;
  for (char c : pair) {
    int digit = HexDigit(c);
    if (digit < 0) return false;
    // A pair has at most two digits, so the value fits a byte: "3F" gives 3 * 16 + 15 = 63. A
    // digit beside a blank counts alone, so "A " gives 10.
    value = value * 16 + digit;
  }
  out = static_cast<uint8_t>(value);
  return true;
}

}  // namespace

void ColorExtensions::SetAlpha(engine::Color& color, float alpha) {
  color.a = alpha;
}

engine::Color ColorExtensions::GetWithAlpha(engine::Color color, float alpha) {
  color.a = alpha;
  return color;
}

Color32 ColorExtensions::ToColor32(const engine::Color& color) {
  return {engine::ChannelToByte(color.r), engine::ChannelToByte(color.g),
          engine::ChannelToByte(color.b), engine::ChannelToByte(color.a)};
}

std::string ColorExtensions::ToHex(const engine::Color& color) {
  return ToHex(ToColor32(color));
}

std::string ColorExtensions::ToHex(const Color32& color) {
  return fmt::format("{:02X}{:02X}{:02X}", color.r, color.g, color.b);
}

engine::Result<Color32> ColorExtensions::ToColor(std::string_view hex) {
  std::string text(hex);
  RemoveAll(text, "0x");
  RemoveAll(text, "#");
  // Measured after the prefixes are gone, so "#FF80" fails with four characters left. It also
  // keeps the substr offsets below in range.
  if (text.size() < 6) {
    return engine::Error{
        fmt::format("\"{}\" is not a colour: it needs at least six hexadecimal digits", hex)};
  }
  Color32 color;
  // This view points into text, which must stay unchanged from here on.
  std::string_view digits(text);
  bool ok = ParsePair(digits.substr(0, 2), color.r) && ParsePair(digits.substr(2, 2), color.g) &&
            ParsePair(digits.substr(4, 2), color.b);
  // Otherwise alpha keeps the 255 that Color32 starts with: "#FF8000" gives 255, 128, 0, 255, and
  // "FF800040" gives alpha 64.
  if (ok && digits.size() == 8) ok = ParsePair(digits.substr(6, 2), color.a);
  if (!ok)
    return engine::Error{fmt::format("\"{}\" is not a colour: a pair is not hexadecimal", hex)};
  return color;
}

}  // namespace Plinth
