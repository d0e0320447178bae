#pragma once

#include "app/options.h"

namespace washer {

// Adds the data folder's washer.log to the log (the console alone when it cannot be written, which
// it says), and prints where the data and the content are.
void StartLogFile();

// Opens the stored preferences in the data folder and makes them the current store;
// with --reset-progress everything stored is forgotten first.
void InstallStoredPreferences(const Options& options);

// Boot opens the first scene its settings name. When they name InitScene (as the framework's
// fresh settings do when the asset is absent or broken, whose error is already logged) boot
// would only open itself again and the window would stay black, so the game goes on to Game.
void MakeGameTheFirstScene();

// Switches analytics off for the session when the settings asset says so.
void ApplyAnalyticsSetting();

}  // namespace washer
