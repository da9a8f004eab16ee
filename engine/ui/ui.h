// The UI module in one include: canvases, rect transforms, graphics, controls, pointer events
// and the draw list the renderer reads.
#pragma once

#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/listeners.h"
#include "engine/ui/number_label.h"
#include "engine/ui/rect_transform.h"
