#pragma once

#include <filesystem>
#include <string>

namespace engine {

// The file of an installed font through fontconfig: the best match for the pattern
// ("Quicksand:bold"), kept only when its family is the one asked for, since fontconfig
// always answers with something. "" when the family is not installed. Asked once per pattern.
std::filesystem::path FindInstalledFont(const std::string& pattern, const std::string& family);

}  // namespace engine
