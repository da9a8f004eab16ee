// Reading colours out of screenshots, for the tests that check a real window's picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/assets/image.h"

namespace playbox::testing {

struct Rgb {
  float r, g, b;
};

/// The mean colour of the square of pixels within `half` of (x, y), top-left origin; pixels
/// outside the picture are left out (black when none is inside).
inline Rgb meanColour(const engine::assets::Image& img, int x0, int y0, int half = 3) {
  float r = 0, g = 0, b = 0;
  int n = 0;
  for (int y = y0 - half; y <= y0 + half; ++y)
    for (int x = x0 - half; x <= x0 + half; ++x) {
      if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
      const uint8_t* p = &img.rgba[size_t(y * img.width + x) * 4];
      r += p[0];
      g += p[1];
      b += p[2];
      ++n;
    }
  return n ? Rgb{r / float(n), g / float(n), b / float(n)} : Rgb{0, 0, 0};
}

}  // namespace playbox::testing
