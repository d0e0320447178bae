#include "framework/data/detail/prefs_value_text.h"

#include <fmt/format.h>

#include <cmath>

namespace Plinth {
namespace {

constexpr size_t kSignificantDigits = 7;

// Digits of a whole number given as exact decimal text, rounded to kSignificantDigits.
std::string ExponentForm(const std::string& digits, bool negative) {
  // Round half away from zero on the exact decimal digits.
  std::string kept = digits.substr(0, kSignificantDigits);
  int exponent = static_cast<int>(digits.size()) - 1;
  if (digits[kSignificantDigits] >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    for (; i >= 0 && kept[static_cast<size_t>(i)] == '9'; --i) kept[static_cast<size_t>(i)] = '0';
    if (i < 0) {
      kept.insert(kept.begin(), '1');
      kept.pop_back();
      ++exponent;
    } else {
      ++kept[static_cast<size_t>(i)];
    }
  }
  while (kept.size() > 1 && kept.back() == '0') kept.pop_back();
  std::string mantissa = kept.size() > 1 ? kept.substr(0, 1) + "." + kept.substr(1) : kept;
  return fmt::format("{}{}E+{:02d}", negative ? "-" : "", mantissa, exponent);
}

}  // namespace

std::string IntText(int32_t value) {
  return fmt::format("{}", value);
}

std::string FloatText(float value) {
  const float scaled = std::floor(value * 1000.0f);
  if (std::isnan(scaled)) return "NaN";
  if (std::isinf(scaled)) return scaled > 0 ? "Infinity" : "-Infinity";
  if (scaled == 0.0f) return "0";
  const bool negative = scaled < 0.0f;
  // A float holding a whole number prints exactly with no fraction digits.
  std::string digits = fmt::format("{:.0f}", std::fabs(static_cast<double>(scaled)));
  if (digits.size() <= kSignificantDigits) return negative ? "-" + digits : digits;
  return ExponentForm(digits, negative);
}

}  // namespace Plinth
