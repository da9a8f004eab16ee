// Private to the GL renderer: what a frame asks of the GL, counted for the performance report
// (state changes by kind, the fragments shaded, draws in a state combination drawn for the
// first time). Counted only in a build configured with PLAYBOX_RENDER_COUNTERS (the dev preset
// has it); in any other build every call here is empty and the figures stay 0.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/gl/gl.h"

namespace engine::render::gl {

#ifdef PLAYBOX_RENDER_COUNTERS
constexpr bool kCounting = true;
#ifndef __EMSCRIPTEN__
#define PLAYBOX_COUNTS_FRAGMENTS 1  // through GL_ARB_pipeline_statistics_query, where the GL has it
#endif
#else
constexpr bool kCounting = false;
#endif

/// The state changes asked of the GL since the last take().
struct StateCounts {
  int programs = 0;  // glUseProgram
  int textures = 0;  // texture and sampler binds
  int blends = 0;    // blending switched or its function set
  int buffers = 0;   // vertex array and buffer binds, buffer uploads
};

inline StateCounts& stateCounts() {
  static StateCounts counts;
  return counts;
}
inline void countProgram() {
  if constexpr (kCounting) ++stateCounts().programs;
}
inline void countTexture() {
  if constexpr (kCounting) ++stateCounts().textures;
}
inline void countBlend() {
  if constexpr (kCounting) ++stateCounts().blends;
}
inline void countBuffer() {
  if constexpr (kCounting) ++stateCounts().buffers;
}

/// What a draw's pixels depend on beyond uniforms: software GL (llvmpipe) compiles a shader
/// variant for each new combination at its first draw, which can take tens of milliseconds.
struct DrawCombination {
  enum class Texture : uint8_t { White, Glyphs, Page, PageChain };
  GLuint program = 0;
  int samples = 0;  // of the target drawn into
  Texture texture = Texture::White;
  bool blend = false, depthTest = false, depthWrite = false, colourWrite = true;
  uint8_t stencil = 0;  // the batcher's StencilMode
  bool operator==(const DrawCombination&) const = default;
};

/// The combinations drawn so far in this GL context.
class DrawCombinations {
 public:
  /// Notes a draw; true when its combination had not been drawn before.
  bool note(const DrawCombination& c) {
    if constexpr (!kCounting) return false;
    for (const DrawCombination& seen : seen_)
      if (seen == c) return false;
    seen_.push_back(c);
    ++firstUses_;
    return true;
  }
  /// Draws in a new combination since the last call.
  int takeFirstUses() {
    const int n = firstUses_;
    firstUses_ = 0;
    return n;
  }

 private:
  std::vector<DrawCombination> seen_;
  int firstUses_ = 0;
};

}  // namespace engine::render::gl
