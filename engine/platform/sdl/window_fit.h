// Window geometry with no SDL in it: where the portrait picture sits in a window of any size
// (centred, as large as fits, bars around it), how pointer positions map into the picture, and
// whether a remembered window place still shows on one of the screens.
#pragma once

#include <optional>
#include <vector>

#include "engine/math/vec.h"
#include "engine/render/gl/renderer.h"

namespace engine::platform {

/// The shape every scene is laid out for (portrait, 9 : 16).
inline constexpr int kPictureWidth = 540, kPictureHeight = 960;

/// The largest rectangle of the picture's shape inside a drawable of `width` x `height`,
/// centred (pixels from the bottom-left). At least 1 x 1 for a drawable of at least that.
render::PictureRect letterbox(int width, int height, int pictureWidth = kPictureWidth,
                              int pictureHeight = kPictureHeight);

/// Window points (top-left origin) and normalised finger positions to picture pixels with the
/// origin at the picture's bottom-left, as the engine's input expects.
struct PointerMapper {
  int windowW = 1, windowH = 1, drawableW = 1, drawableH = 1;
  render::PictureRect picture{0, 0, 1, 1};
  Vec2 fromWindow(int x, int y) const;
  Vec2 fromFinger(float x, float y) const;
  /// Whether a mapped point lies on the picture (not on a bar).
  bool onPicture(Vec2 p) const;
};

/// A window's place on the desktop: screen coordinates of its top-left corner and its size.
struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
};

/// Where a window remembered at `saved` reopens among `screens` (their bounds): its place,
/// shrunk to fit the screen it shows on, when enough of it (kShownToKeep square) lies on one
/// screen; nullopt when it would open off every screen.
inline constexpr int kShownToKeep = 64;
std::optional<WindowRect> keptPlace(WindowRect saved, const std::vector<WindowRect>& screens);

}  // namespace engine::platform
