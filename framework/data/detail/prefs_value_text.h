#pragma once

#include <cstdint>
#include <string>

namespace Plinth {

// The value texts the integrity-checked store digests; part of its storage format.

// Plain decimal, a minus sign for negative values.
std::string IntText(int32_t value);

// The value times 1000 (in float arithmetic), rounded down, in the general numeric format:
// plain decimal up to seven digits ("750", "-1"), from eight digits on the exponent form with at
// most seven significant digits, rounded half away from zero ("1.234568E+07", "1E+07").
// Infinities and NaN read "Infinity", "-Infinity" and "NaN"; negative zero reads "0".
std::string FloatText(float value);

}  // namespace Plinth
