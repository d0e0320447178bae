#pragma once

// Haptics: pulse kinds, the pluggable client, the service and the button that pulses on click.
#include "framework/haptics/taptic_button.h"
#include "framework/haptics/taptic_client.h"
#include "framework/haptics/taptic_manager.h"
#include "framework/haptics/taptic_type.h"
