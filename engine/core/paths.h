#pragma once

#include <filesystem>

namespace engine {

// The per-user folder for progress, preferences and the log file:
// the folder set by SetDataDirectory (the --data-dir option), else
// $XDG_DATA_HOME/washer, else ~/.local/share/washer. Not created here.
std::filesystem::path DataDirectory();
void SetDataDirectory(std::filesystem::path directory);

// The root of the game's content (scenes, templates, levels, Resources/).
// Defaults to the folder the build was configured with, or $WASHER_ASSETS.
std::filesystem::path AssetDirectory();
void SetAssetDirectory(std::filesystem::path directory);

}  // namespace engine
