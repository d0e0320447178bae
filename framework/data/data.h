#pragma once

// Stored values: keys, the data manager and container, the plain and integrity-checked
// stores, and JSON conversion.
#include "framework/data/data_container.h"
#include "framework/data/data_manager.h"
#include "framework/data/default_prefs_manager.h"
#include "framework/data/encrypted_prefs_store.h"
#include "framework/data/json_client.h"
#include "framework/data/json_converter.h"
#include "framework/data/json_manager.h"
#include "framework/data/prefs_key.h"
#include "framework/data/prefs_manager.h"
