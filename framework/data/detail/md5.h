#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Plinth {

// The MD5 digest (RFC 1321) of the bytes of text as 32 lower-case hexadecimal characters;
// nothing when the crypto library cannot make one (it then logs why, once).
std::optional<std::string> Md5Hex(std::string_view text);

}  // namespace Plinth
