// The GL renderer's frame.
//
// Sections: targets (the multisampled frame buffer) - meshes (the lit shader) - the camera
// pass (queues and emission) - the frame - reading back.
//
// With multisampling the cameras draw off screen and are resolved straight into the window's
// back buffer, where the screen-space UI is drawn over them; without, everything is drawn into
// the back buffer. The targets are the drawable's size;
// the picture is drawn at its own size into a rectangle of it (the letterbox), the rest cleared
// in the backdrop colour, so it is sharp at any window size. The vibration nudge shifts every
// viewport rather than copying the picture again (software GL pays for each full-screen copy).
#include "engine/render/gl/renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/anim_system.h"
#include "engine/anim/particles.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/gl/batch.h"
#include "engine/render/gl/counters.h"
#include "engine/render/gl/gl.h"
#include "engine/render/gl/meshes.h"
#include "engine/render/gl/textures.h"
#include "engine/render/gl/ui_draw.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/text/text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

namespace engine::render {
using namespace gl;

namespace {

const char* kMeshVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModelViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uUvRect;
uniform vec4 uDepthRow;
out vec3 vNormal;
out vec2 vUv;
out float vDepth;
void main() {
  vNormal = uNormalMatrix * aNormal;
  vDepth = dot(uDepthRow, vec4(aPosition, 1.0));
  vUv = uUvRect.xy + aUv * uUvRect.zw;
  gl_Position = uModelViewProjection * vec4(aPosition, 1.0);
}
)";

// Lambert light plus an ambient that is a little brighter from above, for soft depth; then
// linear fog by view depth (colours are premultiplied, so the fog is too).
const char* kMeshFragmentShader = R"(
in vec3 vNormal;
in vec2 vUv;
in float vDepth;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uLit;
uniform int uTextured;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 base = vec4(uColor.rgb * uColor.a, uColor.a);
  if (uTextured == 1) base *= texture(uTexture, vUv);
  vec3 light = vec3(1.0);
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uToLight), 0.0);
    light = uAmbient * (0.85 + 0.15 * n.y) + uLightColor * diffuse;
  }
  vec3 rgb = base.rgb * light;
  if (uFog == 1) {
    float f = clamp((vDepth - uFogRange.x) * uFogRange.y, 0.0, 1.0);
    rgb = mix(rgb, uFogColor * base.a, f);
  }
  fragColor = vec4(rgb, base.a);
}
)";

struct QueueItem {
  enum class Kind : uint8_t { Sprite, Text, Particles, MeshPart };
  int order = 0;
  float depth = 0;
  uint32_t sequence = 0;
  Kind kind = Kind::Sprite;
  int meshDraw = -1;                // MeshPart: index into the frame's mesh draws
  const Component* item = nullptr;  // valid for this frame only
};

struct MeshDraw {
  const MeshRenderer* renderer = nullptr;
  const GpuMesh* gpu = nullptr;
  const Material* material = nullptr;
  int subMesh = 0;
};

const Material& defaultMaterial() {
  static const Material m("Default", Color::white());
  return m;
}

// 3x3 inverse transpose of the model matrix's upper left, for normals under any scale.
void normalMatrix(const Mat4& m, float out[9]) {
  const float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
  const float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
  const float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
  const float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
  float det = a * A + b * B + c * C;
  if (std::fabs(det) < 1e-12f) det = 1e-12f;
  // Inverse transpose = cofactor matrix / det; stored column-major for GL.
  const float cof[9] = {A, B, C, D, E, F, G, H, I};  // row-major cofactors
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) out[col * 3 + row] = cof[row * 3 + col] / det;
}

float determinant3(const Mat4& m) {
  return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
         m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
         m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// True when every corner lies beyond the same edge of the view: nothing of it can show.
bool offScreen(const Mat4& vp, const Vec3 (&c)[4]) {
  int left = 0, right = 0, below = 0, above = 0;
  for (const Vec3& p : c) {
    const float x = vp.m[0] * p.x + vp.m[4] * p.y + vp.m[8] * p.z + vp.m[12];
    const float y = vp.m[1] * p.x + vp.m[5] * p.y + vp.m[9] * p.z + vp.m[13];
    const float w = vp.m[3] * p.x + vp.m[7] * p.y + vp.m[11] * p.z + vp.m[15];
    left += x < -w;
    right += x > w;
    below += y < -w;
    above += y > w;
  }
  return left == 4 || right == 4 || below == 4 || above == 4;
}

// A rectangle of target pixels, [x0, x1) x [y0, y1).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long area() const { return empty() ? 0 : long(x1 - x0) * long(y1 - y0); }
  void unite(const PixelRect& o) {
    if (o.empty()) return;
    if (empty()) {
      *this = o;
      return;
    }
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
  }
  PixelRect clippedTo(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

// Where a world box lands in the viewport, a pixel wider all round for the edge's smoothing;
// the whole viewport when part of it is behind the eye. Empty when it is off screen.
PixelRect screenRect(const Mat4& vp, const Bounds& b, const PixelRect& viewport) {
  const Vec3 lo = b.min(), hi = b.max();
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (int i = 0; i < 8; ++i) {
    const Vec3 p{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    const float x = vp.m[0] * p.x + vp.m[4] * p.y + vp.m[8] * p.z + vp.m[12];
    const float y = vp.m[1] * p.x + vp.m[5] * p.y + vp.m[9] * p.z + vp.m[13];
    const float w = vp.m[3] * p.x + vp.m[7] * p.y + vp.m[11] * p.z + vp.m[15];
    if (w <= 1e-4f) return viewport;
    minX = std::min(minX, x / w);
    maxX = std::max(maxX, x / w);
    minY = std::min(minY, y / w);
    maxY = std::max(maxY, y / w);
  }
  const float vw = float(viewport.x1 - viewport.x0), vh = float(viewport.y1 - viewport.y0);
  const PixelRect r{viewport.x0 + int(std::floor((minX * 0.5f + 0.5f) * vw)) - 2,
                    viewport.y0 + int(std::floor((minY * 0.5f + 0.5f) * vh)) - 2,
                    viewport.x0 + int(std::ceil((maxX * 0.5f + 0.5f) * vw)) + 2,
                    viewport.y0 + int(std::ceil((maxY * 0.5f + 0.5f) * vh)) + 2};
  return r.clippedTo(viewport);
}

}  // namespace

struct GlRenderer::Impl : Batcher::CommandRunner {
  bool ready = false;
  Textures textures;
  Meshes meshes;
  Batcher batcher;
  FrameStats stats;

  // The frame.
  int samples = 0;
  int width = 0, height = 0;  // the targets: the drawable
  PictureRect picture;        // where the picture goes in them
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  int boundSamples = 0;  // of the target bound for drawing
  // Counting builds: the state combinations drawn in this context, and the query of the
  // fragments a frame shades (0: the GL cannot count them).
  DrawCombinations combinations;
  GLuint fragmentQuery = 0;
  int originX = 0, originY = 0;  // the nudge, in pixels
  bool hasFrame = false;         // drawn since the last swap

  // The lit shader.
  GLuint meshProgram = 0;
  GLint mvpLoc = -1, normalLoc = -1, uvRectLoc = -1, colorLoc = -1, toLightLoc = -1,
        lightColorLoc = -1, ambientLoc = -1, litLoc = -1, texturedLoc = -1, depthRowLoc = -1,
        fogLoc = -1, fogColorLoc = -1, fogRangeLoc = -1;
  Mat4 viewProjection;
  Vec3 eye, forward;  // of the camera being drawn, for the fog's view depth
  RenderSettings settings;
  Vec3 toLight;
  Vec3 lightColor;
  Vec3 ambient;

  // Reused every frame.
  std::vector<Camera*> cameras;
  std::vector<QueueItem> queue;
  std::vector<MeshDraw> meshDraws;
  std::vector<Ref<ParticleSystem>> particleSystems;
  ui::DrawList uiList;
  UiDrawer uiDrawer;
  int frames = 0;

  bool init(int wantedSamples);
  void shutdown();
  void ensureTargets(int w, int h, bool multisample);
  void destroyTargets();
  void bindTarget(GLuint framebuffer);
  void prepareScene(World& world, int targetW, int targetH);
  std::string preparedScene;  // the scene whose draw combinations were last drawn ahead
  void render(World& world, int targetW, int targetH, PictureRect into);
  void drawCamera(World& world, Camera& camera, bool isMain, bool cleared);
  PixelRect viewportOf(const Camera& camera) const;
  PixelRect meshArea(World& world, const Camera& camera) const;
  void collectParticles(World& world);
  void warmTexts(World& world);
  std::string warmedScene;  // the scene whose texts were last rasterised ahead of time
  std::string pagesScene;   // the scene the held atlas pages are counted for
  // throughChain: a textured surface drawn from Textures::mipmapped() through the chain
  // sampler instead of its page (preparing a scene).
  void drawMesh(const MeshDraw& d, bool transparent, bool throughChain = false);
  void emitSprite(const SpriteRenderer& s);
  void emitText(const TextMesh& t, const Camera& camera);
  void emitParticles(const ParticleSystem& ps, const Camera& camera);
  void runCommand(int index) override { drawMesh(meshDraws[size_t(index)], true); }
};

// --- targets ---------------------------------------------------------------------------------

bool GlRenderer::Impl::init(int wantedSamples) {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples = std::clamp(wantedSamples, 0, int(maxSamples));
  textures.init();
  meshProgram = buildProgram("mesh", kMeshVertexShader, kMeshFragmentShader);
  if (!batcher.init() || !meshProgram) return false;
  mvpLoc = glGetUniformLocation(meshProgram, "uModelViewProjection");
  normalLoc = glGetUniformLocation(meshProgram, "uNormalMatrix");
  uvRectLoc = glGetUniformLocation(meshProgram, "uUvRect");
  colorLoc = glGetUniformLocation(meshProgram, "uColor");
  toLightLoc = glGetUniformLocation(meshProgram, "uToLight");
  lightColorLoc = glGetUniformLocation(meshProgram, "uLightColor");
  ambientLoc = glGetUniformLocation(meshProgram, "uAmbient");
  litLoc = glGetUniformLocation(meshProgram, "uLit");
  texturedLoc = glGetUniformLocation(meshProgram, "uTextured");
  depthRowLoc = glGetUniformLocation(meshProgram, "uDepthRow");
  fogLoc = glGetUniformLocation(meshProgram, "uFog");
  fogColorLoc = glGetUniformLocation(meshProgram, "uFogColor");
  fogRangeLoc = glGetUniformLocation(meshProgram, "uFogRange");
  glUseProgram(meshProgram);
  glUniform1i(glGetUniformLocation(meshProgram, "uTexture"), 0);
#ifdef PLAYBOX_COUNTS_FRAGMENTS
  if (epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query")) glGenQueries(1, &fragmentQuery);
#endif
  checkError("renderer init");
  ready = true;
  return true;
}

void GlRenderer::Impl::shutdown() {
  if (!ready) return;
  destroyTargets();
  meshes.shutdown();
  textures.shutdown();
  batcher.shutdown();
  if (meshProgram) glDeleteProgram(meshProgram);
  meshProgram = 0;
  if (fragmentQuery) glDeleteQueries(1, &fragmentQuery);
  fragmentQuery = 0;
  ready = false;
}

void GlRenderer::Impl::destroyTargets() {
  if (msaaFbo) glDeleteFramebuffers(1, &msaaFbo);
  GLuint buffers[2] = {msaaColor, msaaDepth};
  glDeleteRenderbuffers(2, buffers);
  msaaFbo = msaaColor = msaaDepth = 0;
  width = height = 0;
  hasFrame = false;
}

void GlRenderer::Impl::ensureTargets(int w, int h, bool multisample) {
  if (w == width && h == height && (msaaFbo || !multisample)) return;
  destroyTargets();
  width = w;
  height = h;
  // Straight into the window's back buffer; the multisampled targets are made the first time
  // a frame needs them.
  if (samples == 0 || !multisample) return;
  glGenRenderbuffers(1, &msaaColor);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
#ifdef __EMSCRIPTEN__
  // WebGL resolves into the canvas only from the same format, and the canvas has no alpha.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGB8, w, h);
#else
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
#endif
  glGenRenderbuffers(1, &msaaDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
  glGenFramebuffers(1, &msaaFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            msaaDepth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log("The multisampled frame buffer is incomplete; drawing without multisampling");
    destroyTargets();
    samples = 0;
    width = w;
    height = h;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  checkError("frame targets");
}

void GlRenderer::Impl::bindTarget(GLuint framebuffer) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  boundSamples = framebuffer != 0 && framebuffer == msaaFbo ? samples : 0;
  batcher.setTarget(boundSamples, kCounting ? &combinations : nullptr);
}

// Software GL compiles a shader variant for each new combination of program, target and state
// at its first draw: the lit, multisampled mesh shaders take tens of milliseconds, the sprite
// shader with a mipmap chain a few. So each scene draws the combinations its frames will use
// while it loads, all into one pixel that the frame then clears: the sprite program with each
// kind of texture, a chain's included, with and without the depth test; and in a scene with
// meshes, shown yet or not, every sub-mesh (and a textured one through a chain) into the
// multisampled target and the back buffer, the sprite program over them, and a resolve.
void GlRenderer::Impl::prepareScene(World& world, int targetW, int targetH) {
  preparedScene = world.activeSceneName();
  const std::vector<MeshRenderer*> renderers =
      samples > 0 ? world.findObjectsOfType<MeshRenderer>(true) : std::vector<MeshRenderer*>{};
  if (!renderers.empty()) ensureTargets(targetW, targetH, true);
  const bool withMeshes = !renderers.empty() && msaaFbo;
  std::vector<int> spriteTextures{TextureId::kWhite, TextureId::glyphPage(0),
                                  TextureId::kMipmapped};
  for (const SpriteRenderer* s : world.findObjectsOfType<SpriteRenderer>(true)) {
    const Picture* p = s->picture();
    if (p && p->page >= 0) {
      spriteTextures.push_back(p->page);
      break;
    }
  }
  const FrameStats kept = stats;
  viewProjection = Mat4::identity();
  settings = renderSettings(world);
  const Vec3 corners[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
  std::vector<GLuint> framebuffers{0};
  if (withMeshes) framebuffers.insert(framebuffers.begin(), msaaFbo);
  for (const GLuint framebuffer : framebuffers) {
    bindTarget(framebuffer);
    glViewport(0, 0, targetW, targetH);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    for (const MeshRenderer* mr : renderers) {
      const auto* filter = mr->getComponent<MeshFilter>();
      if (!filter || !filter->sharedMesh()) continue;
      const GpuMesh& gpu = meshes.get(filter->sharedMesh());
      for (int sub = 0; sub < int(gpu.subMeshes.size()); ++sub) {
        const Material* mat = mr->materialFor(sub);
        if (!mat) mat = &defaultMaterial();
        drawMesh({mr, &gpu, mat, sub}, mat->transparent());
        if (mat->mainTexture() && mat->mainTexture()->page >= 0)
          drawMesh({mr, &gpu, mat, sub}, mat->transparent(), true);
      }
    }
    batcher.begin(viewProjection, targetW, targetH, &textures);
    batcher.setClip(0, 0, 1, 1);
    for (const bool depthTest : {true, false}) {
      // Over meshes only world sprites, texts and canvases are drawn: all depth tested.
      if (framebuffer != 0 && !depthTest) continue;
      for (const int texture : spriteTextures) {
        DrawState st;
        st.texture = texture;
        st.coverage = texture < TextureId::kWhite && texture != TextureId::kMipmapped;
        st.depthTest = depthTest;
        batcher.setState(st);
        batcher.quad(corners, {0, 0}, {1, 1}, Color::white(), false);
      }
    }
    batcher.flush(viewProjection, textures, nullptr);
    batcher.setClip(0, 0, 0, 0);
  }
  if (withMeshes) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  bindTarget(0);
  glDisable(GL_SCISSOR_TEST);
  stats = kept;
  batcher.resetStats();
  checkError("scene preparation");
}

// --- meshes ----------------------------------------------------------------------------------

void GlRenderer::Impl::drawMesh(const MeshDraw& d, bool transparent, bool throughChain) {
  const GpuMesh& gpu = *d.gpu;
  if (d.subMesh >= int(gpu.subMeshes.size()) || gpu.subMeshes[size_t(d.subMesh)].count == 0) return;
  const Mat4& model = d.renderer->transform().drawnToWorld();
  const Mat4 mvp = viewProjection * model;
  float normals[9];
  normalMatrix(model, normals);
  glUseProgram(meshProgram);
  countProgram();
  glUniformMatrix4fv(mvpLoc, 1, GL_FALSE, mvp.m);
  glUniformMatrix3fv(normalLoc, 1, GL_FALSE, normals);
  const Material& mat = *d.material;
  const Color c = mat.color();
  glUniform4f(colorLoc, c.r, c.g, c.b, c.a);
  glUniform1i(litLoc, mat.unlit() ? 0 : 1);
  glUniform3f(toLightLoc, toLight.x, toLight.y, toLight.z);
  glUniform3f(lightColorLoc, lightColor.x, lightColor.y, lightColor.z);
  glUniform3f(ambientLoc, ambient.x, ambient.y, ambient.z);
  // The view depth of a mesh point is one row: forward . (model * p - eye).
  float row[4];
  for (int j = 0; j < 4; ++j)
    row[j] = forward.x * model.at(0, j) + forward.y * model.at(1, j) + forward.z * model.at(2, j);
  row[3] -= Vec3::dot(forward, eye);
  glUniform4f(depthRowLoc, row[0], row[1], row[2], row[3]);
  glUniform1i(fogLoc, settings.fog ? 1 : 0);
  if (settings.fog) {
    const Color f = settings.fogColor;
    const float span = std::max(settings.fogEnd - settings.fogStart, 1e-4f);
    glUniform3f(fogColorLoc, f.r, f.g, f.b);
    glUniform2f(fogRangeLoc, settings.fogStart, 1 / span);
  }
  const Picture* tex = mat.mainTexture();
  glActiveTexture(GL_TEXTURE0);
  // A surface without a picture skips the sampling (software GL pays for every lookup).
  glUniform1i(texturedLoc, tex && tex->page >= 0 ? 1 : 0);
  countTexture();
  countTexture();
  bool chain = false;
  if (tex && tex->page >= 0 && throughChain) {
    glBindTexture(GL_TEXTURE_2D, textures.mipmapped());
    glBindSampler(0, textures.chainSampler());
    chain = true;
  } else if (tex && tex->page >= 0) {
    glBindTexture(GL_TEXTURE_2D, textures.page(tex->page));
    // A surface in perspective shrinks its picture with distance: trilinear, once the chain is
    // there.
    textures.wantChain(tex->page);
    chain = textures.hasChain(tex->page);
    glBindSampler(0, chain ? textures.chainSampler() : 0);
    // Mesh v runs upwards; atlas rows run downwards from v0 (the picture's top).
    glUniform4f(uvRectLoc, tex->u0, tex->v1, tex->u1 - tex->u0, tex->v0 - tex->v1);
  } else {
    glBindTexture(GL_TEXTURE_2D, textures.white());
    glUniform4f(uvRectLoc, 0, 0, 1, 1);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(transparent ? GL_FALSE : GL_TRUE);
  if (transparent) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  countBlend();
  using Texture = DrawCombination::Texture;
  combinations.note({meshProgram, boundSamples,
                     !tex || tex->page < 0 ? Texture::White
                     : chain               ? Texture::PageChain
                                           : Texture::Page,
                     transparent, true, !transparent, true, 0});
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Front faces wind clockwise; a mirroring scale turns them round.
  glFrontFace(determinant3(model) < 0 ? GL_CCW : GL_CW);
  glBindVertexArray(gpu.vao);
  countBuffer();
  const GpuMesh::Range& r = gpu.subMeshes[size_t(d.subMesh)];
  glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(size_t(r.first) * sizeof(uint32_t)));
  glBindVertexArray(0);
  glBindSampler(0, 0);
  countBuffer();
  countTexture();
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  ++stats.meshes;
  ++stats.drawCalls;
}

// --- the camera pass -------------------------------------------------------------------------

void GlRenderer::Impl::emitSprite(const SpriteRenderer& s) {
  // Fully clear: blending it would leave every pixel as it was.
  if (s.color().a <= 0) return;
  const Picture* p = s.picture();
  const auto corners = s.worldCorners();
  const Vec3 c[4] = {corners[0], corners[1], corners[2], corners[3]};
  if (offScreen(viewProjection, c)) return;
  // Only the picture's trimmed part: its transparent margins would be shaded for nothing.
  Vec3 drawn[4];
  Vec2 bl, tr;
  if (!s.drawnQuad(drawn, bl, tr)) return;
  DrawState st;
  st.texture = p->page >= 0 ? p->page : TextureId::kWhite;
  batcher.setState(st);
  batcher.quad(drawn, bl, tr, s.color());
  ++stats.sprites;
}

void GlRenderer::Impl::emitText(const TextMesh& t, const Camera& camera) {
  if (t.color().a <= 0) return;
  const Transform& tr = t.transform();
  // Screen pixels per world unit at the text, so glyphs are rasterised at about drawn size.
  const float height = camera.pixelHeight();
  float visible =
      camera.orthographic()
          ? camera.orthographicSize() * 2
          : 2 * std::tan(camera.fieldOfView() * mathf::kDeg2Rad * 0.5f) *
                std::max(0.01f, camera.worldToCameraMatrix().transformPoint(tr.drawnPosition()).z);
  const float ppu = height / std::max(visible, 1e-4f) * std::fabs(tr.lossyScale().y);
  const text::TextLayout& layout = t.layout(ppu);
  const Mat4& m = tr.drawnToWorld();
  DrawState st;
  st.coverage = true;
  auto glyphs = [&](float dx, float dy, Color colour) {
    for (const text::GlyphQuad& q : layout.quads) {
      st.texture = TextureId::glyphPage(q.page);
      batcher.setState(st);
      const float x0 = q.x0 + dx, x1 = q.x1 + dx, y0 = q.y0 - dy, y1 = q.y1 - dy;  // y up here
      const Vec3 c[4] = {m.transformPoint({x0, y0, 0}), m.transformPoint({x0, y1, 0}),
                         m.transformPoint({x1, y1, 0}), m.transformPoint({x1, y0, 0})};
      batcher.quad(c, {q.u0, q.v1}, {q.u1, q.v0}, colour);
    }
    stats.glyphs += int(layout.quads.size());
  };
  drawTextEffects(t.effects(), t.color(), glyphs);
  glyphs(0, 0, t.color());
}

void GlRenderer::Impl::emitParticles(const ParticleSystem& ps, const Camera& camera) {
  const Picture* p = ps.picture ? ps.picture : whitePicture();
  DrawState st;
  st.texture = p->page >= 0 ? p->page : TextureId::kWhite;
  batcher.setState(st);
  // Particles face the camera.
  const Vec3 right = camera.transform().right(), up = camera.transform().up();
  const Vec2 uv0{p->u0, p->v1}, uv1{p->u1, p->v0};
  const bool local =
      ps.simulationSpace == SimulationSpace::Local && ps.transform().drawnElsewhere();
  const Mat4& toDrawn = ps.transform().drawnToWorld();
  auto corners = [&](const Particle& particle, Vec3(&c)[4]) {
    const float half = particle.size * 0.5f;
    const float a = particle.rotation * mathf::kDeg2Rad;
    const float cs = std::cos(a) * half, sn = std::sin(a) * half;
    const Vec3 r = right * cs + up * sn, u = up * cs - right * sn;
    // Local-space particles move with their system where it is drawn.
    const Vec3 o = local ? toDrawn.transformPoint(particle.localPosition) : particle.position;
    c[0] = o - r - u;
    c[1] = o - r + u;
    c[2] = o + r + u;
    c[3] = o + r - u;
  };
  // One way of sampling for the whole system, so particles growing and shrinking through their
  // lives stay one batch: shrunk when any of them is.
  bool shrunk = false;
  Vec3 c[4];
  for (const Particle& particle : ps.particles()) {
    corners(particle, c);
    if ((shrunk = batcher.shrinks(c, uv0, uv1))) break;
  }
  for (const Particle& particle : ps.particles()) {
    if (particle.color.a <= 0) continue;
    corners(particle, c);
    batcher.quad(c, uv0, uv1, particle.color, shrunk);
  }
  stats.particles += ps.particleCount();
}

void GlRenderer::Impl::collectParticles(World& world) {
  // The animation system lists every particle system that woke (one that never woke has no
  // particles to draw); the draw skips the inactive and the destroyed.
  particleSystems.clear();
  if (const AnimSystem* anim = world.findSystem<AnimSystem>())
    particleSystems.assign(anim->particleSystems().begin(), anim->particleSystems().end());
}

PixelRect GlRenderer::Impl::viewportOf(const Camera& camera) const {
  const ViewportRect vr = camera.rect();
  const int x = picture.x + originX + int(std::lround(vr.x * float(picture.width)));
  const int y = picture.y + originY + int(std::lround(vr.y * float(picture.height)));
  return {x, y, x + int(std::lround(vr.width * float(picture.width))),
          y + int(std::lround(vr.height * float(picture.height)))};
}

// The part of the camera's viewport its meshes can cover (empty: none shows).
PixelRect GlRenderer::Impl::meshArea(World& world, const Camera& camera) const {
  const PixelRect viewport = viewportOf(camera);
  const Mat4 vp = camera.projectionMatrix() * camera.worldToCameraMatrix();
  const unsigned mask = camera.cullingMask();
  PixelRect area;
  for (const Ref<Renderer>& ref : renderRegistry(world).renderers.items()) {
    const Renderer* r = ref.get();
    if (!r || r->kind() != Renderer::Kind::Mesh || !r->isActiveAndEnabled()) continue;
    const int layer = r->object().layer();
    if (layer >= 0 && layer <= 31 && !((mask >> layer) & 1u)) continue;
    area.unite(screenRect(vp, r->bounds(), viewport));
  }
  return area;
}

void GlRenderer::Impl::drawCamera(World& world, Camera& camera, bool isMain, bool cleared) {
  const PixelRect viewport = viewportOf(camera);
  const int x = viewport.x0, y = viewport.y0;
  const int w = viewport.x1 - viewport.x0, h = viewport.y1 - viewport.y0;
  glViewport(x, y, w, h);
  if (!cleared && camera.clearFlags() != Camera::ClearFlags::Nothing) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    if (camera.clearFlags() == Camera::ClearFlags::SolidColor) {
      const Color bg = camera.backgroundColor();
      glClearColor(bg.r, bg.g, bg.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
  }

  viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
  const Light* light = Light::main(world);
  toLight = light ? -light->direction().normalized() : Vec3{};
  const Color lc = light ? light->color() * light->intensity() : Color::black();
  lightColor = {lc.r, lc.g, lc.b};
  settings = renderSettings(world);
  const Color am = settings.ambientLight;
  ambient = {am.r, am.g, am.b};

  eye = camera.transform().drawnPosition();
  forward = camera.transform().drawnRotation() * Vec3::forward();
  const unsigned mask = camera.cullingMask();
  auto visibleLayer = [mask](const Object& o) {
    return o.layer() < 0 || o.layer() > 31 || (mask >> o.layer()) & 1u;
  };
  queue.clear();
  meshDraws.clear();
  uint32_t sequence = 0;
  for (const Ref<Renderer>& ref : renderRegistry(world).renderers.items()) {
    const Renderer* r = ref.get();
    if (!r || !r->isActiveAndEnabled() || !visibleLayer(r->object())) continue;
    const float depth = Vec3::dot(r->transform().drawnPosition() - eye, forward);
    switch (r->kind()) {
      case Renderer::Kind::Sprite:
        if (static_cast<const SpriteRenderer*>(r)->picture())
          queue.push_back({r->sortingOrder(), depth, sequence++, QueueItem::Kind::Sprite, -1, r});
        break;
      case Renderer::Kind::Text:
        if (!static_cast<const TextMesh*>(r)->text().empty())
          queue.push_back({r->sortingOrder(), depth, sequence++, QueueItem::Kind::Text, -1, r});
        break;
      case Renderer::Kind::Mesh: {
        auto* mr = static_cast<const MeshRenderer*>(r);
        auto* filter = mr->getComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh()) break;
        if (screenRect(viewProjection, mr->bounds(), viewport).empty()) {
          ++stats.meshesCulled;
          break;
        }
        const GpuMesh& gpu = meshes.get(filter->sharedMesh());
        for (int sub = 0; sub < int(gpu.subMeshes.size()); ++sub) {
          const Material* mat = mr->materialFor(sub);
          if (!mat) mat = &defaultMaterial();
          if (mat->color().a <= 0) continue;
          MeshDraw d{mr, &gpu, mat, sub};
          if (mat->transparent()) {
            queue.push_back({r->sortingOrder(), depth, sequence++, QueueItem::Kind::MeshPart,
                             int(meshDraws.size()), r});
            meshDraws.push_back(d);
          } else {
            drawMesh(d, false);  // solid surfaces first, in any order: the depth test sorts
          }
        }
        break;
      }
    }
  }
  for (const Ref<ParticleSystem>& ref : particleSystems) {
    const ParticleSystem* ps = ref.get();
    if (!ps || !ps->isActiveAndEnabled() || ps->particles().empty() || !visibleLayer(ps->object()))
      continue;
    const float depth = Vec3::dot(ps->transform().drawnPosition() - eye, forward);
    queue.push_back({ps->sortingOrder, depth, sequence++, QueueItem::Kind::Particles, -1, ps});
  }
  // Draw order, then far to near, then the order they came in.
  std::sort(queue.begin(), queue.end(), [](const QueueItem& a, const QueueItem& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.sequence < b.sequence;
  });

  batcher.begin(viewProjection, w, h, &textures);
  for (const QueueItem& item : queue) {
    switch (item.kind) {
      case QueueItem::Kind::Sprite:
        emitSprite(*static_cast<const SpriteRenderer*>(item.item));
        break;
      case QueueItem::Kind::Text:
        emitText(*static_cast<const TextMesh*>(item.item), camera);
        break;
      case QueueItem::Kind::Particles:
        emitParticles(*static_cast<const ParticleSystem*>(item.item), camera);
        break;
      case QueueItem::Kind::MeshPart:
        batcher.command(item.meshDraw);
        break;
    }
  }
  if (isMain) uiDrawer.emitWorldCanvases(uiList, batcher, camera);
  batcher.flush(viewProjection, textures, this);
}

// --- the frame -------------------------------------------------------------------------------

// Rasterises the glyphs of every screen text of a new scene, shown or hidden, with the digits
// that counters will need, so no glyph is first made in the middle of play.
void GlRenderer::Impl::warmTexts(World& world) {
  warmedScene = world.activeSceneName();
  text::Fonts& fonts = text::fonts();
  const float previous = fonts.pixelsPerUnit();
  for (ui::Text* t : world.findObjectsOfType<ui::Text>(true)) {
    const ui::Canvas* canvas = ui::rootCanvasOf(t->object());
    if (!canvas || canvas->renderMode() != ui::Canvas::RenderMode::ScreenSpaceOverlay) continue;
    fonts.setPixelsPerUnit(canvas->scaleFactor() * std::fabs(t->transform().lossyScale().y));
    fonts.prewarm(t->text() + "0123456789", t->style());
  }
  fonts.setPixelsPerUnit(previous);
}

namespace {
bool drawsMeshes(World& world) {
  for (const Ref<Renderer>& ref : renderRegistry(world).renderers.items()) {
    const Renderer* r = ref.get();
    if (r && r->kind() == Renderer::Kind::Mesh && r->isActiveAndEnabled()) return true;
  }
  return false;
}
}  // namespace

void GlRenderer::Impl::render(World& world, int targetW, int targetH, PictureRect into) {
  if (!ready || targetW <= 0 || targetH <= 0 || into.width <= 0 || into.height <= 0) return;
  stats = {};
  batcher.resetStats();
  stateCounts() = {};
  // Multisampling smooths mesh edges; sprites and text carry soft edges in their pictures, so a
  // frame without meshes draws straight into the back buffer at a quarter of the work.
  const bool multisample = samples > 0 && drawsMeshes(world);
  ensureTargets(targetW, targetH, multisample);
  picture = into;
  const int w = into.width, h = into.height;
  const int ox = into.x + originX, oy = into.y + originY;
  batcher.setOrigin(ox, oy);
  if (world.activeSceneName() != pagesScene) {
    pagesScene = world.activeSceneName();
    textures.sceneChanged();
  }
  textures.setPictureScale(float(into.height) / 1920.0f);
  textures.uploadAskedPages();
  textures.uploadReadyChains();
  collectParticles(world);
  if (world.activeSceneName() != warmedScene) warmTexts(world);
  if (world.activeSceneName() != preparedScene) prepareScene(world, targetW, targetH);
#ifdef PLAYBOX_COUNTS_FRAGMENTS
  if (fragmentQuery) glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, fragmentQuery);
#endif

  Camera::allCameras(cameras);
  // One full clear, in the backdrop colour (the first camera's, when it clears to a colour):
  // it fills the letterbox bars, and stands for the first camera's own clear when that
  // camera covers the picture (a clear limited to a rectangle costs a draw on software GL).
  const Camera* first = cameras.empty() ? nullptr : cameras.front();
  const ViewportRect fr = first ? first->rect() : ViewportRect{};
  const bool firstSolid = first && first->clearFlags() == Camera::ClearFlags::SolidColor;
  const bool firstCleared = firstSolid && fr.x <= 0 && fr.y <= 0 && fr.width >= 1 &&
                            fr.height >= 1 && originX == 0 && originY == 0;
  const Color bg = firstSolid ? first->backgroundColor() : Color::black();

  // Software GL pays for every sample of the multisampled target: its clear, each draw and the
  // resolve. When one camera draws the picture and its meshes cover under half of it, the frame
  // is drawn plainly first and again, multisampled, only over the meshes' rectangle, which is
  // then resolved over the plain frame (outside it there is no mesh edge to smooth).
  PixelRect smoothed;
  bool partial = false;
  if (multisample && samples > 0) {
    const PixelRect whole{0, 0, targetW, targetH};
    if (cameras.size() == 1 && firstCleared) {
      smoothed = meshArea(world, *first);
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
      // Not on GLES back ends for now: in the browser the plain frame under the rectangle was
      // lost (a GPU pays little for the whole multisampled target anyway).
      partial = false;
#else
      partial = !smoothed.empty() && smoothed.area() * 2 < long(w) * long(h);
#endif
      // Drawn whole into the multisampled target, the frame is resolved whole.
      if (!partial && !smoothed.empty()) smoothed = whole;
    } else {
      smoothed = whole;
    }
  }
  const GLuint target = smoothed.empty() ? 0 : msaaFbo;
  stats.multisampledArea = smoothed.area();

  bindTarget(partial ? 0 : target);  // 0, the back buffer
  glViewport(0, 0, targetW, targetH);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xff);
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClearDepth(1);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  ui::buildDrawList(world, uiList);
  Camera* mainCamera = Camera::main(world);
  for (Camera* c : cameras) drawCamera(world, *c, c == mainCamera, firstCleared && c == first);

  int repeatedBatches = 0;
  if (partial) {
    // The same camera again into the smoothed rectangle; what is drawn is counted once.
    const FrameStats plain = stats;
    const int uiItems = uiDrawer.takeItemsDrawn();
    const int batchDraws = batcher.drawCalls();
    bindTarget(target);
    glViewport(0, 0, targetW, targetH);
    glEnable(GL_SCISSOR_TEST);
    glScissor(smoothed.x0, smoothed.y0, smoothed.x1 - smoothed.x0, smoothed.y1 - smoothed.y0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xff);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    batcher.setClip(smoothed.x0, smoothed.y0, smoothed.x1 - smoothed.x0, smoothed.y1 - smoothed.y0);
    drawCamera(world, *cameras.front(), cameras.front() == mainCamera, true);
    batcher.setClip(0, 0, 0, 0);
    repeatedBatches = batcher.drawCalls() - batchDraws;
    const int repeatedMeshes = stats.meshes - plain.meshes;
    stats = plain;
    stats.repeatedDrawCalls = repeatedBatches + repeatedMeshes;
    uiDrawer.takeItemsDrawn();
    uiDrawer.addItemsDrawn(uiItems);
  }

  // The multisampled scene is resolved before the screen-space UI: the UI's edges are smoothed
  // in its pictures, and drawn over the resolved frame it costs a quarter of the blending.
  if (target) {
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(smoothed.x0, smoothed.y0, smoothed.x1, smoothed.y1, smoothed.x0, smoothed.y0,
                      smoothed.x1, smoothed.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    bindTarget(0);
    // The UI's masks need a cleared stencil in the back buffer too.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(0xff);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  // The screen-space UI, over everything, in screen pixels. Masks leave the stencil as they
  // found it, so it needs no clearing here.
  glViewport(ox, oy, w, h);
  const Mat4 screen = Mat4::ortho(0, float(w), 0, float(h), -100000, 100000);
  batcher.begin(screen, w, h, &textures);
  uiDrawer.emitOverlayCanvases(uiList, batcher);
  batcher.flush(screen, textures, nullptr);
  stats.uiItems = uiDrawer.takeItemsDrawn();

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
#ifdef PLAYBOX_COUNTS_FRAGMENTS
  if (fragmentQuery) {
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    GLuint64 shaded = 0;
    glGetQueryObjectui64v(fragmentQuery, GL_QUERY_RESULT, &shaded);  // waits: counting builds only
    stats.fragments = long(shaded);
  }
#endif
  const StateCounts& counted = stateCounts();
  stats.programChanges = counted.programs;
  stats.textureChanges = counted.textures;
  stats.blendChanges = counted.blends;
  stats.bufferChanges = counted.buffers;
  stats.firstUseDraws = combinations.takeFirstUses();
  checkError("frame");
  hasFrame = true;
  stats.drawCalls += batcher.drawCalls() - repeatedBatches;
  if (++frames % 300 == 0) meshes.collect();
  textures.frameDone();
  stats.atlasPages = textures.residentCount();
  stats.pagesAwaited = textures.pagesAwaited();
  stats.pagesDecoding = textures.pagesDecoding();
}

// --- reading back -------------------------------------------------------------

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::init(int samples) {
  if (!impl_->init(samples)) {
    log("The renderer could not start: its shaders do not build on this GL");
    impl_->shutdown();
    return false;
  }
  return true;
}

void GlRenderer::prefetchPictures(int pictureHeight) {
  impl_->textures.setPictureScale(float(pictureHeight) / 1920.0f);
  impl_->textures.prefetch();
}

void GlRenderer::shutdown() {
  impl_->shutdown();
}

void GlRenderer::contextLost() {
  // The old state holds no GL in its destructors: dropping it deletes nothing in the new context.
  impl_ = std::make_unique<Impl>();
}

bool GlRenderer::ready() const {
  return impl_->ready;
}

std::string GlRenderer::driver() const {
  if (!impl_->ready) return {};
  const GLubyte* name = glGetString(GL_RENDERER);
  return name ? reinterpret_cast<const char*>(name) : "";
}

void GlRenderer::render(World& world, int width, int height) {
  impl_->render(world, width, height, {0, 0, width, height});
}

void GlRenderer::render(World& world, int targetWidth, int targetHeight, PictureRect picture) {
  impl_->render(world, targetWidth, targetHeight, picture);
}

void GlRenderer::setNudge(int offsetX, int offsetY) {
  impl_->originX = offsetX;
  impl_->originY = offsetY;
}

bool GlRenderer::readFrame(assets::Image& out) {
  Impl& r = *impl_;
  if (!r.hasFrame) return false;
  out.width = r.width;
  out.height = r.height;
  out.rgba.resize(size_t(r.width) * size_t(r.height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom first; pictures on disk run top first.
  const size_t row = size_t(r.width) * 4;
  for (int y = 0; y < r.height / 2; ++y)
    std::swap_ranges(out.rgba.begin() + long(size_t(y) * row),
                     out.rgba.begin() + long(size_t(y + 1) * row),
                     out.rgba.begin() + long(size_t(r.height - 1 - y) * row));
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  checkError("read frame");
  return true;
}

void GlRenderer::finish() {
  if (impl_->ready) glFinish();
}

void GlRenderer::frameShown() {
  impl_->hasFrame = false;
}

const FrameStats& GlRenderer::stats() const {
  return impl_->stats;
}

}  // namespace engine::render
