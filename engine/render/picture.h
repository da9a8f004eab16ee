// Pictures: named regions of the packed atlases, shown by sprites and UI images. Looking one
// up needs no GL (headless runs and tests use the same catalogue).
#pragma once

#include <string>
#include <string_view>

#include "engine/math/vec.h"

namespace engine {

struct Picture {
  std::string name;
  int page = -1;  // global atlas page index; -1 = plain white
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  int width = 1, height = 1;  // pixels at the 1080 x 1920 reference
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;  // world units = pixels / pixelsPerUnit
  /// The part worth drawing, as fractions of the picture (x right, y up): its pixels with any
  /// alpha and a margin round them wide enough that filtering samples the edge as the whole
  /// picture would. Empty (lo == hi) when nothing shows; the whole picture by default.
  Vec2 trimLo{0, 0}, trimHi{1, 1};
  Vec2 worldSize() const { return {width / pixelsPerUnit, height / pixelsPerUnit}; }
  bool trimmedAway() const { return trimHi.x <= trimLo.x || trimHi.y <= trimLo.y; }
};

/// Page texels kept round a picture's content when it is trimmed. The window usually samples
/// half-size pages, where a texel at the content's edge spans two of these and bilinear
/// filtering reaches one texel further: three are needed, one more keeps a shrunk mip level's
/// faint edge.
inline constexpr int kTrimMargin = 4;

/// The picture of that name, or null (and one log line per missing name).
const Picture* picture(std::string_view name);
/// A 1x1 white picture (for tinted rectangles).
const Picture* whitePicture();

}  // namespace engine
