#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/result.h"

namespace engine {

// Whether content may name an asset so: a path relative to the asset folder made of plain
// names ("cloth", "levels/level_01", "Sub/Nested"). An absolute name, a ".." part (or "." or an
// empty one) and control characters are refused, so no name read from a file opens a file
// outside the asset folder. The error says why ("not an asset name: ..."); the caller names
// the asset.
Result<void> CheckAssetName(std::string_view name);

// A text read from a file as an error message may show it: control characters and bytes that
// are not UTF-8 escaped ("\u001B", "\xFF"), cut to `most` characters with "...".
std::string Printable(std::string_view text, size_t most = 60);
// The same in double quotes, with quotes and backslashes inside escaped too: "\"Saw\"".
std::string Quote(std::string_view text, size_t most = 60);

}  // namespace engine
