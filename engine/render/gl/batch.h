// The batcher: textured, tinted triangles (sprites, glyphs, particles, UI) collected into one
// vertex buffer per flush and drawn with as few calls as the texture and clip changes allow.
// Other draws (see-through meshes) sit between batches as commands run by the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math/vec.h"
#include "engine/render/gl/counters.h"
#include "engine/render/gl/gl.h"

namespace engine::render::gl {

class Textures;

struct Vertex {
  float x, y, z;
  float u, v;
  uint8_t r, g, b, a;  // straight colour; the shader premultiplies
};

/// Texture names a batch refers to, resolved when the batch is drawn (glyph pages may still
/// be filling while commands are recorded).
struct TextureId {
  static constexpr int kWhite = -1;
  // Textures::mipmapped() through the chain sampler (preparing a scene's shader variants).
  static constexpr int kMipmapped = -1000;
  static int glyphPage(int i) { return -2 - i; }
};

enum class StencilMode : uint8_t {
  Off,   // no stencil test
  Test,  // draw where the stencil equals ref
  Push,  // where the stencil equals ref - 1, raise it to ref (writes no colour)
  Pop,   // where the stencil equals ref, lower it to ref - 1 (writes no colour)
};

struct DrawState {
  int texture = TextureId::kWhite;
  bool coverage = false;  // the texture holds glyph coverage in its red channel
  bool scissor = false;
  int scissorX = 0, scissorY = 0, scissorW = 0, scissorH = 0;
  StencilMode stencil = StencilMode::Off;
  int stencilRef = 0;
  bool depthTest = true;
  // An atlas picture drawn well under its page's held size: sampled from the page's mipmap
  // chain once it has one, so it does not shimmer.
  bool shrunk = false;
  bool operator==(const DrawState&) const = default;
};

class Batcher {
 public:
  /// Runs the commands that are not batches (the index given to command()).
  class CommandRunner {
   public:
    virtual ~CommandRunner() = default;
    virtual void runCommand(int index) = 0;
  };

  /// False when its shaders do not build.
  bool init();
  void shutdown();

  /// Starts a new list of draws whose positions reach the screen through `viewProjection`
  /// onto a viewport of `width` x `height` pixels, with `textures` telling how large each atlas
  /// page is held: each quad that shows a picture at under kShrunk screen pixels per texel is
  /// marked `shrunk`.
  void begin(const Mat4& viewProjection, int width, int height, const Textures* textures);
  /// The same without marking shrunk quads (for checks of the geometry).
  void begin();
  static constexpr float kShrunk = 0.75f;
  void setState(const DrawState& s) { state_ = s; }
  const DrawState& state() const { return state_; }
  /// Room for `count` vertices (whole triangles) drawn with the current state.
  Vertex* triangles(int count);
  /// A quad from corners bottom-left, top-left, top-right, bottom-right with texture
  /// coordinates for the bottom-left and top-right corners, marked shrunk when it is (or as
  /// `shrunk` says, for pieces of a picture judged as a whole).
  void quad(const Vec3 (&corners)[4], Vec2 uvBottomLeft, Vec2 uvTopRight, Color color,
            std::optional<bool> shrunk = std::nullopt);
  /// Whether a quad laid out as quad() takes it, with the current state's texture, is shrunk.
  bool shrinks(const Vec3 (&corners)[4], Vec2 uvBottomLeft, Vec2 uvTopRight) const;
  /// The atlas pages that recorded draws show shrunk (they want a mipmap chain).
  std::vector<int> shrunkPages() const;
  /// A non-batch draw, run in order by the runner passed to flush().
  void command(int index);

  /// Uploads the vertices and draws everything in order with `viewProjection`.
  void flush(const Mat4& viewProjection, Textures& textures, CommandRunner* runner);

  /// Where the frame's picture starts (the vibration nudge); scissor rects move with it.
  void setOrigin(int x, int y) {
    originX_ = x;
    originY_ = y;
  }
  /// Keeps every draw of the following flushes inside a rectangle of the target (absolute
  /// pixels, not moved by the origin), on top of any scissor of their own; w <= 0 lifts it.
  void setClip(int x, int y, int w, int h) {
    clipX_ = x;
    clipY_ = y;
    clipW_ = w;
    clipH_ = h;
  }
  /// The samples of the target the following flushes draw into, and where their state
  /// combinations are noted (none: not noted).
  void setTarget(int samples, DrawCombinations* combinations) {
    targetSamples_ = samples;
    combinations_ = combinations;
  }
  int drawCalls() const { return drawCalls_; }
  /// What has been recorded since begin() (for checks of the geometry).
  const std::vector<Vertex>& vertices() const { return vertices_; }
  void resetStats() { drawCalls_ = 0; }

 private:
  struct Command {
    DrawState state;
    uint32_t first = 0, count = 0;  // vertices
    int external = -1;              // >= 0: run by the CommandRunner
  };
  void applyState(const DrawState& s, Textures& textures);
  Vertex* append(const DrawState& s, int count);
  bool toScreen(const Vec3& p, Vec2& out) const;
  void useSpriteProgram(const Mat4& viewProjection);

  struct Program {
    GLuint id = 0;
    GLint viewProjection = -1, coverage = -1;
  };

  std::vector<Vertex> vertices_;
  std::vector<Command> commands_;
  std::vector<int> pagesDrawn_;  // atlas pages of the commands, gathered at each flush
  DrawState state_;
  Program programs_[2];  // drawing; writing mask shapes
  int current_ = -1;
  GLuint vao_ = 0, buffer_ = 0;
  size_t bufferCapacity_ = 0;  // bytes
  int drawCalls_ = 0;
  int originX_ = 0, originY_ = 0;
  int clipX_ = 0, clipY_ = 0, clipW_ = 0, clipH_ = 0;
  int targetSamples_ = 0;
  DrawCombinations* combinations_ = nullptr;
  // Where the current list lands, for telling shrunk quads (no textures: none are).
  Mat4 viewProjection_;
  float viewportW_ = 0, viewportH_ = 0;
  const Textures* textures_ = nullptr;
};

/// Straight colour to bytes, clamped.
inline void setColor(Vertex& v, Color c) {
  auto byte = [](float f) { return uint8_t(f <= 0 ? 0 : f >= 1 ? 255 : f * 255 + 0.5f); };
  v.r = byte(c.r);
  v.g = byte(c.g);
  v.b = byte(c.b);
  v.a = byte(c.a);
}

}  // namespace engine::render::gl
