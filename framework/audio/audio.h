#pragma once

// Audio: settings layers, groups, streams, the stream pool and the audio button.
#include "framework/audio/audio_button.h"
#include "framework/audio/audio_container_extensions.h"
#include "framework/audio/audio_group.h"
#include "framework/audio/audio_group_manager.h"
#include "framework/audio/audio_settings_layer.h"
#include "framework/audio/audio_settings_manager.h"
#include "framework/audio/audio_stream.h"
#include "framework/audio/audio_stream_manager.h"
#include "framework/audio/override_audio_settings_flag.h"
