// The packed atlases behind engine::picture(): loaded once per process, on first use. The GL
// renderer reads the page files from here.
#pragma once

#include <vector>

#include "engine/assets/atlas.h"

namespace engine::render {

/// The loaded atlas catalogue (loads it on first call).
const assets::AtlasSet& pictureCatalogue();

/// Pages whose pictures have been looked up, in the order first asked for. Scene builders look
/// pictures up while they build, so the renderer can upload these pages before the scene's
/// first frame instead of in the middle of play.
const std::vector<int>& pagesAskedFor();

}  // namespace engine::render
