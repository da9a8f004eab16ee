// GPU copies of the picture atlases (premultiplied RGBA, mipmapped), of the glyph pages
// (one coverage channel) and of a white pixel.
#pragma once

#include <vector>

#include "engine/render/gl/gl.h"

namespace engine::render::gl {

struct DecodedPage;

class Textures {
 public:
  void init();
  void shutdown();

  /// The texture of an atlas page (uploaded on first use); the white pixel for page -1 or a
  /// page that does not load.
  GLuint page(int index);
  GLuint white() const { return white_; }
  /// Uploads the pages that pictures have been looked up on since the last call, decoding
  /// them side by side on worker threads.
  void uploadAskedPages();

  /// The texture of glyph page `index`, after bringing every glyph page up to date.
  GLuint glyphPage(int index);
  /// Sends newly rasterised glyphs to the GPU. Call after laying text out, before drawing it.
  void updateGlyphPages();

 private:
  GLuint upload(DecodedPage& page);
  bool pending(int index) const;
  std::vector<GLuint> pages_;  // 0 = not yet uploaded
  std::vector<bool> failed_;
  std::vector<GLuint> glyphPages_;
  size_t askedSeen_ = 0;
  GLuint white_ = 0;
};

}  // namespace engine::render::gl
