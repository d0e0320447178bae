/*
 * Hashes a text with OpenSSL's MD5 and spells the digest in lower-case hex, or returns nullopt
 * when the digest cannot be computed.
 */
#include "framework/data/detail/md5.h"

#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include "engine/core/log.h"

namespace Plinth {

std::optional<std::string> Md5Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1 ||
      length != 16) {
    // Kept for the life of the process, so only the first failure is logged.
    static bool reported = false;
    if (!reported) {
      reported = true;
      char reason[256] = "unknown reason";
      if (unsigned long code = ERR_get_error()) ERR_error_string_n(code, reason, sizeof reason);
      engine::Log::Error(fmt::format("MD5 digest unavailable: {}", reason));
    }
    return std::nullopt;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * static_cast<size_t>(length));
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0x3A becomes "3a", and 16 bytes give 32 characters.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace Plinth
