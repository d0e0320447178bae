#pragma once

// The screen-space UI: canvases, rectangles, images, labels, fade groups and buttons.
#include "engine/ui/button.h"
#include "engine/ui/button_click_log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_projection.h"
#include "engine/ui/ui_system.h"
