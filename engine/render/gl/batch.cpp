// Batched drawing of textured, tinted triangles.
#include "engine/render/gl/batch.h"

#include <algorithm>
#include <cmath>

#include "engine/render/gl/textures.h"

namespace engine::render::gl {
namespace {

// Records textured triangles as a list of commands over one vertex array, then uploads and draws
// them together. After init, a recording starts with begin, takes its look from setState and grows
// through triangles, quad and command; neighbouring draws of equal state share one command. flush
// makes the textures ready, then walks the list in recorded order, setting GL state for each batch
// and handing external commands to the runner, and empties both lists. Both fragment shaders put
// out premultiplied colour, which the blend function set in flush depends on.
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = vec4(aColor.rgb * aColor.a, aColor.a);
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Pictures are premultiplied; glyph pages hold coverage in red.
const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uCoverage;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  fragColor = uCoverage == 1 ? vColor * t.r : vColor * t;
}
)";

// For writing a mask's shape into the stencil: the shape ends where the picture is half
// covered (its drawn edge), so a disc masks as a disc. Kept apart because a discard slows
// every pixel of software GL.
const char* kMaskFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uCoverage;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  vec4 c = uCoverage == 1 ? vColor * t.r : vColor * t;
  if (c.a < 0.5) discard;
  fragColor = c;
}
)";

}  // namespace

bool Batcher::init() {
  for (int i = 0; i < 2; ++i) {
    Program& p = programs_[i];
    p.id = buildProgram(i == 0 ? "sprite" : "sprite mask", kVertexShader,
                        i == 0 ? kFragmentShader : kMaskFragmentShader);
    p.viewProjection = glGetUniformLocation(p.id, "uViewProjection");
    p.coverage = glGetUniformLocation(p.id, "uCoverage");
    glUseProgram(p.id);
    // A program keeps its uniform values, so pointing the sampler at texture unit 0 once is
    // enough; applyState binds to that unit.
    glUniform1i(glGetUniformLocation(p.id, "uTexture"), 0);
  }
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &buffer_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  const GLsizei stride = sizeof(Vertex);
  // Locations 0, 1 and 2 must match the layout qualifiers in the vertex shader, and the offsets
  // must follow Vertex.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  // Normalised, so a byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, r)));
  glBindVertexArray(0);
  checkError("batcher init");
  return programs_[0].id && programs_[1].id;
}

void Batcher::shutdown() {
  if (buffer_) glDeleteBuffers(1, &buffer_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  for (Program& p : programs_)
    if (p.id) glDeleteProgram(p.id);
  // Cleared names make a second shutdown harmless, as each delete is guarded by its name.
  programs_[0] = programs_[1] = {};
  buffer_ = vao_ = 0;
}

void Batcher::begin() {
  vertices_.clear();
  commands_.clear();
  state_ = {};
  textures_ = nullptr;
}

void Batcher::begin(const Mat4& viewProjection, int width, int height, const Textures* textures) {
  // The plain begin resets textures_ to null, so it has to run before the fields below are set.
  begin();
  viewProjection_ = viewProjection;
  viewportW_ = float(width);
  viewportH_ = float(height);
  textures_ = textures;
}

// Two quads of equal state give one command with first 0 and count 12. An external command in
// between stops the merge, which keeps the drawing order. The returned pointer holds only until
// the next append, because growing the vector may move its storage.
Vertex* Batcher::append(const DrawState& s, int count) {
  const uint32_t first = uint32_t(vertices_.size());
  if (!commands_.empty() && commands_.back().external < 0 && commands_.back().state == s)
    commands_.back().count += uint32_t(count);
  else
    commands_.push_back({s, first, uint32_t(count), -1});
  vertices_.resize(vertices_.size() + size_t(count));
  return &vertices_[first];
}

Vertex* Batcher::triangles(int count) {
  return append(state_, count);
}

bool Batcher::toScreen(const Vec3& p, Vec2& out) const {
  // The matrix is stored by columns. Clip z is left out, since only the place on the screen is
  // wanted.
  const float* m = viewProjection_.m;
  const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  if (!(w > 1e-6f)) return false;  // behind the eye
  out = {(x / w + 1) * 0.5f * viewportW_, (y / w + 1) * 0.5f * viewportH_};
  return true;
}

// Compares the bottom and left edges in pixels with the texels they span. A picture 200 texels
// wide drawn 140 pixels wide is shrunk, as 140 < 0.75 * 200 = 150; at 160 pixels it is not, unless
// its height is. White and glyph textures have negative ids and never count, nor does a quad with
// one of the measured corners behind the eye.
bool Batcher::shrinks(const Vec3 (&c)[4], Vec2 uv0, Vec2 uv1) const {
  if (!textures_ || state_.texture < 0 || state_.coverage) return false;
  Vec2 bottomLeft, topLeft, bottomRight;
  if (!toScreen(c[0], bottomLeft) || !toScreen(c[1], topLeft) || !toScreen(c[3], bottomRight))
    return false;
  const Textures::Size held = textures_->heldSize(state_.texture);
  // Mirrored pictures have their coordinates swapped, hence the absolute value.
  const float texelsAcross = std::fabs(uv1.x - uv0.x) * float(held.width);
  const float texelsUp = std::fabs(uv1.y - uv0.y) * float(held.height);
  // The sampler picks its level by the direction that shrinks most.
  return Vec2::distance(bottomLeft, bottomRight) < kShrunk * texelsAcross ||
         Vec2::distance(bottomLeft, topLeft) < kShrunk * texelsUp;
}

std::vector<int> Batcher::shrunkPages() const {
  std::vector<int> pages;
  for (const Command& c : commands_)
    if (c.external < 0 && c.state.shrunk && c.state.texture >= 0 &&
        std::find(pages.begin(), pages.end(), c.state.texture) == pages.end())
      pages.push_back(c.state.texture);
  return pages;
}

void Batcher::quad(const Vec3 (&c)[4], Vec2 uv0, Vec2 uv1, Color color,
                   std::optional<bool> shrunk) {
  // Works on a copy so the mark does not stick to the current state. As part of DrawState it also
  // splits batches: a shrunk quad and an unshrunk one of the same page need different samplers.
  DrawState s = state_;
  s.shrunk = shrunk ? *shrunk : shrinks(c, uv0, uv1);
  Vertex* v = append(s, 6);
  const Vec2 uvs[4] = {uv0, {uv0.x, uv1.y}, uv1, {uv1.x, uv0.y}};
  // Two triangles sharing the diagonal from bottom-left to top-right.
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) {
    const int k = order[i];
    v[i] = {c[k].x, c[k].y, c[k].z, uvs[k].x, uvs[k].y, 0, 0, 0, 0};
    setColor(v[i], color);
  }
}

void Batcher::command(int index) {
  commands_.push_back({state_, 0, 0, index});
}

void Batcher::useSpriteProgram(const Mat4& viewProjection) {
  for (const Program& p : programs_) {
    // glUniformMatrix4fv writes to the program in use, so each program has to be made current in
    // turn.
    glUseProgram(p.id);
    countProgram();
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, viewProjection.m);
  }
  // Matches neither program, so the next applyState binds the one it needs whatever was bound
  // last.
  current_ = -1;
  glBindVertexArray(vao_);
  countBuffer();
}

void Batcher::applyState(const DrawState& s, Textures& textures) {
  glActiveTexture(GL_TEXTURE0);
  const bool mipmapped = s.texture == TextureId::kMipmapped;
  // Glyph page 3 has the id -5, and -2 - (-5) gives 3 back. kMipmapped is negative too, so it must
  // be told apart before the glyph case.
  GLuint tex = s.texture >= 0                   ? textures.page(s.texture)
               : s.texture == TextureId::kWhite ? textures.white()
               : mipmapped                      ? textures.mipmapped()
                                                : textures.glyphPage(-2 - s.texture);
  glBindTexture(GL_TEXTURE_2D, tex);
  // A shrunk picture is sampled plainly until its page has a chain. Sampler 0 lets the texture's
  // own parameters apply.
  const bool chain = mipmapped || (s.shrunk && s.texture >= 0 && textures.hasChain(s.texture));
  glBindSampler(0, chain ? textures.chainSampler() : 0);
  countTexture();
  countTexture();
  // Mask shapes need the shader that discards, because only a discarded fragment leaves the
  // stencil untouched.
  const bool writesMask = s.stencil == StencilMode::Push || s.stencil == StencilMode::Pop;
  const int program = writesMask ? 1 : 0;
  if (program != current_) {
    glUseProgram(programs_[program].id);
    countProgram();
    current_ = program;
  }
  if (combinations_) {
    using Texture = DrawCombination::Texture;
    const Texture kind = s.texture >= 0 || mipmapped ? (chain ? Texture::PageChain : Texture::Page)
                         : s.texture == TextureId::kWhite ? Texture::White
                                                          : Texture::Glyphs;
    combinations_->note({programs_[program].id, targetSamples_, kind, true, s.depthTest, false,
                         !writesMask, uint8_t(s.stencil)});
  }
  glUniform1i(programs_[program].coverage, s.coverage ? 1 : 0);
  // Intersects the two rectangles: x from 0 to 100 within a clip from 50 to 200 leaves 50 to 100.
  // Only the scissor moves with the origin. Rectangles that do not meet give a size of 0, which
  // draws nothing, where a negative size would be a GL error.
  if (s.scissor && clipW_ > 0) {
    const int x0 = std::max(originX_ + s.scissorX, clipX_);
    const int y0 = std::max(originY_ + s.scissorY, clipY_);
    const int x1 = std::min(originX_ + s.scissorX + s.scissorW, clipX_ + clipW_);
    const int y1 = std::min(originY_ + s.scissorY + s.scissorH, clipY_ + clipH_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
  } else if (s.scissor) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(originX_ + s.scissorX, originY_ + s.scissorY, s.scissorW, s.scissorH);
  } else if (clipW_ > 0) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(clipX_, clipY_, clipW_, clipH_);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  if (s.depthTest) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  // Batches may be hidden by depth but never write it, so among themselves the recorded order
  // decides what covers what.
  glDepthMask(GL_FALSE);
  glColorMask(!writesMask, !writesMask, !writesMask, !writesMask);
  switch (s.stencil) {
    case StencilMode::Off:
      glDisable(GL_STENCIL_TEST);
      break;
    case StencilMode::Test:
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_EQUAL, s.stencilRef, 0xff);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      break;
    case StencilMode::Push:
      glEnable(GL_STENCIL_TEST);
      // Masks nest by counting: a push with ref 2 raises only pixels already at 1, so the inner
      // mask is cut to the outer one. A pop with the same shape takes those pixels from 2 back to
      // 1.
      glStencilFunc(GL_EQUAL, s.stencilRef - 1, 0xff);
      glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
      break;
    case StencilMode::Pop:
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_EQUAL, s.stencilRef, 0xff);
      glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
      break;
  }
}

void Batcher::flush(const Mat4& viewProjection, Textures& textures, CommandRunner* runner) {
  if (commands_.empty()) return;
  // Glyphs rasterised while the commands were recorded must be on the GPU before drawing, and
  // so must the atlas pages the draws sample (the missing ones decode side by side).
  textures.updateGlyphPages();
  pagesDrawn_.clear();
  for (const Command& c : commands_)
    if (c.external < 0 && c.state.texture >= 0) pagesDrawn_.push_back(c.state.texture);
  textures.need(pagesDrawn_);
  // Asked for before drawing, as applyState uses a chain only if the page has one by then.
  for (const int page : shrunkPages()) textures.wantChain(page);
  const size_t bytes = vertices_.size() * sizeof(Vertex);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  countBuffer();
  countBuffer();                                                     // the upload below
  // A vertex takes 24 bytes, so 1000 of them need 24000 and reserve 36000; the spare half saves
  // raising the size at each small increase.
  if (bytes > bufferCapacity_) bufferCapacity_ = bytes + bytes / 2;  // grows, never shrinks
  // Fresh storage each flush, so the driver need not wait for draws still reading the old.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bufferCapacity_), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices_.data());

  glEnable(GL_BLEND);
  // The source factor is ONE because colours already carry their alpha; multiplying again would
  // darken soft edges.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  countBlend();
  // Mirrored quads wind the other way and would vanish with culling on.
  glDisable(GL_CULL_FACE);
  useSpriteProgram(viewProjection);
  for (const Command& c : commands_) {
    if (c.external >= 0) {
      if (runner) runner->runCommand(c.external);
      // The runner may leave its own program, vertex array, blending and culling behind, so these
      // are set again; the rest is set by applyState for each batch.
      useSpriteProgram(viewProjection);
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      countBlend();
      glDisable(GL_CULL_FACE);
      continue;
    }
    applyState(c.state, textures);
    glDrawArrays(GL_TRIANGLES, GLint(c.first), GLsizei(c.count));
    ++drawCalls_;
  }
  // Colour mask and scissor also limit glClear, so a mask command at the end of the list must not
  // leave them set.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // A sampler left bound would override the parameters of whatever texture is next used on unit 0.
  glBindSampler(0, 0);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  countBuffer();
  checkError("batch flush");
  commands_.clear();
  vertices_.clear();
}

}  // namespace engine::render::gl
