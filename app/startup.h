#pragma once

#include "app/options.h"

namespace washer {

// Opens the stored preferences in the data folder and makes them the current store;
// with --reset-progress everything stored is forgotten first.
void InstallStoredPreferences(const Options& options);

}  // namespace washer
