// Pixel arithmetic shared by the atlas packer (at build time) and the renderer (at run time),
// header-only so the packer needs no engine library: a page halved at build time must come out
// byte for byte as the renderer would have halved it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/assets/image.h"

namespace engine::assets {

/// Multiplies each colour by its alpha, in place (what blending premultiplied pictures wants).
inline void premultiply(Image& image) {
  uint8_t* p = image.rgba.data();
  const size_t n = image.rgba.size();
  for (size_t i = 0; i < n; i += 4) {
    const unsigned a = p[i + 3];
    if (a == 255) continue;
    p[i] = uint8_t((p[i] * a + 127) / 255);
    p[i + 1] = uint8_t((p[i + 1] * a + 127) / 255);
    p[i + 2] = uint8_t((p[i + 2] * a + 127) / 255);
  }
}

/// The next smaller mipmap level of a premultiplied image: each pixel the mean of (up to) 2x2
/// pixels, each side halved and rounded down (at least 1).
inline Image halve(const Image& from) {
  Image to{std::max(1, from.width / 2), std::max(1, from.height / 2), {}};
  to.rgba.resize(size_t(to.width) * size_t(to.height) * 4);
  const int sx = from.width > 1 ? 1 : 0, sy = from.height > 1 ? 1 : 0;
  for (int y = 0; y < to.height; ++y) {
    const uint8_t* row0 = &from.rgba[size_t(2 * y) * size_t(from.width) * 4];
    const uint8_t* row1 = row0 + size_t(sy) * size_t(from.width) * 4;
    uint8_t* out = &to.rgba[size_t(y) * size_t(to.width) * 4];
    for (int x = 0; x < to.width; ++x) {
      const size_t a = size_t(2 * x) * 4, b = a + size_t(sx) * 4;
      for (int c = 0; c < 4; ++c)
        out[x * 4 + c] = uint8_t((row0[a + c] + row0[b + c] + row1[a + c] + row1[b + c] + 2) / 4);
    }
  }
  return to;
}

}  // namespace engine::assets
