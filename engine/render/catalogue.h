// The packed atlases behind engine::picture(): loaded once per process, on first use. The GL
// renderer reads the page files from here.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/assets/atlas.h"
#include "engine/render/picture.h"

namespace engine::render {

/// A packed picture as drawn: texture coordinates on its page and its trimmed part.
Picture pictureFromAtlas(const assets::Picture& p, const assets::AtlasPage& page);

/// The loaded atlas catalogue (loads it on first call).
const assets::AtlasSet& pictureCatalogue();

/// For each page, when a picture on it was last looked up, as a lookup count (0: never). Scene
/// builders look pictures up while they build, so the renderer can upload these pages before
/// the scene's first frame instead of in the middle of play, and can tell the pages a new scene
/// asked for from those only the scene before it used.
const std::vector<uint64_t>& pagesLastAsked();
/// The count of the latest lookup.
uint64_t lastLookup();

}  // namespace engine::render
