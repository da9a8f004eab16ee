// The packed atlases behind engine::picture(): loaded once per process, on first use. The GL
// renderer reads the page files from here.
#pragma once

#include "engine/assets/atlas.h"

namespace engine::render {

/// The loaded atlas catalogue (loads it on first call).
const assets::AtlasSet& pictureCatalogue();

}  // namespace engine::render
