// Atlas, glyph and white textures.
#include "engine/render/gl/textures.h"

#include "engine/assets/image.h"
#include "engine/core/log.h"
#include "engine/render/catalogue.h"
#include "engine/text/text.h"

namespace engine::render::gl {

void Textures::init() {
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const unsigned char pixel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  const size_t count = pictureCatalogue().pages().size();
  pages_.assign(count, 0);
  failed_.assign(count, false);
}

void Textures::shutdown() {
  for (GLuint t : pages_)
    if (t) glDeleteTextures(1, &t);
  for (GLuint t : glyphPages_) glDeleteTextures(1, &t);
  if (white_) glDeleteTextures(1, &white_);
  pages_.clear();
  glyphPages_.clear();
  white_ = 0;
}

GLuint Textures::upload(int index) {
  auto image = assets::loadPng(pictureCatalogue().pagePath(index));
  if (!image) {
    failed_[size_t(index)] = true;  // loadPng logged it; draw white rather than retry each frame
    return white_;
  }
  // Premultiplied, so that filtering across a soft edge does not darken it.
  for (size_t i = 0; i < image->rgba.size(); i += 4) {
    const unsigned a = image->rgba[i + 3];
    for (int c = 0; c < 3; ++c) image->rgba[i + c] = uint8_t((image->rgba[i + c] * a + 127) / 255);
  }
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, image->rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  pages_[size_t(index)] = t;
  checkError("atlas page upload");
  return t;
}

GLuint Textures::page(int index) {
  if (index < 0 || index >= int(pages_.size()) || failed_[size_t(index)]) return white_;
  if (GLuint t = pages_[size_t(index)]) return t;
  return upload(index);
}

void Textures::uploadAskedPages() {
  const std::vector<int>& asked = pagesAskedFor();
  for (; askedSeen_ < asked.size(); ++askedSeen_) page(asked[askedSeen_]);
}

void Textures::updateGlyphPages() {
  text::Fonts& fonts = text::fonts();
  const int count = fonts.pageCount();
  for (int i = 0; i < count; ++i) {
    const text::AtlasPage& p = fonts.page(i);
    if (i >= int(glyphPages_.size())) {
      GLuint t = 0;
      glGenTextures(1, &t);
      glBindTexture(GL_TEXTURE_2D, t);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, p.size, p.size, 0, GL_RED, GL_UNSIGNED_BYTE,
                   p.alpha.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glyphPages_.push_back(t);
      fonts.markUploaded(i);
      continue;
    }
    if (p.dirty.empty()) continue;
    // Only the rows that changed, read out of the full-width page.
    glBindTexture(GL_TEXTURE_2D, glyphPages_[size_t(i)]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, p.size);
    const size_t offset = size_t(p.dirty.y0) * size_t(p.size) + size_t(p.dirty.x0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, p.dirty.x0, p.dirty.y0, p.dirty.x1 - p.dirty.x0,
                    p.dirty.y1 - p.dirty.y0, GL_RED, GL_UNSIGNED_BYTE, p.alpha.data() + offset);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    fonts.markUploaded(i);
  }
  checkError("glyph page upload");
}

GLuint Textures::glyphPage(int index) {
  if (index < 0 || index >= int(glyphPages_.size())) return white_;
  return glyphPages_[size_t(index)];
}

}  // namespace engine::render::gl
