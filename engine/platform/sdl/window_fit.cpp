/*
 * Fits the fixed-shape picture into a drawable, turns pointer positions into picture pixels
 * counted from its bottom-left, and decides whether a saved window place is still usable. The
 * mapper relies on its sizes and picture rectangle describing the same window.
 */
#include "engine/platform/sdl/window_fit.h"

#include <algorithm>
#include <cmath>

namespace engine::platform {

render::PictureRect letterbox(int width, int height, int pictureWidth, int pictureHeight) {
  width = std::max(1, width);
  height = std::max(1, height);
  // Wider than the picture: bars left and right; taller: bars above and below.
  int w = width, h = height;
  // Cross-multiplied in 64 bits to compare shapes without rounding or overflow. A 1920 x 1080
  // drawable gives 1843200 > 583200, so w is 607.5 rounded to 608, with the left bar 656 wide.
  if (int64_t(width) * pictureHeight > int64_t(height) * pictureWidth)
    w = int(std::lround(double(height) * pictureWidth / pictureHeight));
  else
    h = int(std::lround(double(width) * pictureHeight / pictureWidth));
  w = std::clamp(w, 1, width);
  h = std::clamp(h, 1, height);
  return {(width - w) / 2, (height - h) / 2, w, h};
}

Vec2 PointerMapper::fromWindow(int x, int y) const {
  const float sx = float(drawableW) / float(windowW), sy = float(drawableH) / float(windowH);
  // The half aims at the centre of the window point, before scaling to drawable pixels.
  return {(float(x) + 0.5f) * sx - float(picture.x),
          (float(windowH - y) - 0.5f) * sy - float(picture.y)};
}

Vec2 PointerMapper::fromFinger(float x, float y) const {
  return {x * float(drawableW) - float(picture.x), (1 - y) * float(drawableH) - float(picture.y)};
}

bool PointerMapper::onPicture(Vec2 p) const {
  return p.x >= 0 && p.y >= 0 && p.x < float(picture.width) && p.y < float(picture.height);
}

std::optional<WindowRect> keptPlace(WindowRect saved, const std::vector<WindowRect>& screens) {
  if (saved.width <= 0 || saved.height <= 0) return std::nullopt;
  for (const WindowRect& s : screens) {
    WindowRect r = saved;
    r.width = std::min(r.width, s.width);
    r.height = std::min(r.height, s.height);
    // Negative when the two are apart, which fails the test below.
    const int shownW = std::min(r.x + r.width, s.x + s.width) - std::max(r.x, s.x);
    const int shownH = std::min(r.y + r.height, s.y + s.height) - std::max(r.y, s.y);
    if (shownW >= std::min(kShownToKeep, r.width) && shownH >= std::min(kShownToKeep, r.height))
      return r;
  }
  return std::nullopt;
}

}  // namespace engine::platform
