#pragma once

#include <filesystem>

namespace engine {

// The per-user folder for progress, preferences and the log file:
// the folder set by SetDataDirectory (the --data-dir option), else
// $XDG_DATA_HOME/washer, else ~/.local/share/washer. Not created here.
std::filesystem::path DataDirectory();
void SetDataDirectory(std::filesystem::path directory);

// Where the content lies from the running program's folder: <prefix>/share/washer beside
// <prefix>/bin once installed; the build folder links it to the source tree's assets/.
inline constexpr const char* kAssetsBesideExecutable = "../share/washer";

// The folder of the running program ("" where the system does not say).
std::filesystem::path ExecutableDirectory();

// The root of the game's content (scenes, templates, levels, Resources/): the folder set by
// SetAssetDirectory (the --assets option), else $WASHER_ASSETS, else kAssetsBesideExecutable
// from the program's folder (no path of the machine that built it is kept in the program).
std::filesystem::path AssetDirectory();
void SetAssetDirectory(std::filesystem::path directory);

}  // namespace engine
