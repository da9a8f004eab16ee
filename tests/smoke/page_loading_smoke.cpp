// Smoke test of how atlas pages reach the GPU, through the textures of a real GL context: the
// texture holds the level the window's scale needs, read from the page's built files (the
// half-size file for a half-size window, premultiplied once); a frame waits only for the pages
// it draws while the others a scene asked for decode in the background and go up over the
// next frames, one a frame; a page drawn before its background decode is up is waited for and
// drawn right, never white.
//
//   page_loading_smoke
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no DISPLAY to open a window on).
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/image.h"
#include "engine/assets/pixels.h"
#include "engine/render/catalogue.h"
#include "engine/render/gl/textures.h"
#include "engine/render/picture.h"

namespace {

using engine::assets::Image;
using engine::render::gl::Textures;

bool ok = true;
void check(bool condition, const std::string& what) {
  if (condition) return;
  std::fprintf(stderr, "page_loading_smoke: %s\n", what.c_str());
  ok = false;
}

// Level 0 of a texture as the GPU holds it.
Image readTexture(GLuint texture) {
  Image out;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &out.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &out.height);
  out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  return out;
}

// What level 0 must hold `skip` levels down: the built full page, or its built half level
// halved further. Read straight from the files, so a texture premultiplied twice, or made from
// the wrong file, differs.
Image expectedLevel(int page, int skip) {
  const engine::assets::AtlasPage& p = engine::render::pictureCatalogue().pages()[size_t(page)];
  std::optional<Image> image = engine::assets::decodePng(skip == 0 ? p.file : p.half.file);
  if (!image) return {};
  for (int i = 1; i < skip; ++i) image = engine::assets::halve(*image);
  return *image;
}

bool sameImage(const Image& a, const Image& b) {
  return a.width == b.width && a.height == b.height && !a.rgba.empty() && a.rgba == b.rgba;
}

// Found without looking the picture up, so no page counts as asked for.
int pageOf(const char* name) {
  const engine::assets::Picture* p = engine::render::pictureCatalogue().find(name);
  return p ? p->page : -1;
}

// The texture holds the level each window scale samples, from the right file.
void levelsForEachScale(int page) {
  Textures t;
  t.init();
  struct Case {
    float scale;
    int skip;
  };
  for (const Case c : {Case{1.0f, 0}, Case{0.5f, 1}, Case{0.25f, 2}}) {
    t.setPictureScale(c.scale);
    const GLuint texture = t.page(page);
    check(texture != t.white(), "no texture at scale " + std::to_string(c.scale));
    check(sameImage(readTexture(texture), expectedLevel(page, c.skip)),
          "the texture at scale " + std::to_string(c.scale) + " is not the built level " +
              std::to_string(c.skip));
  }
  t.shutdown();
}

// A half-size window's first frame of a scene that looked up `asked` and draws page `drawn`:
// the frame starts (the asked pages begin decoding), then its draws need their page.
void firstFrame(Textures& t, std::initializer_list<const char*> asked, int drawn) {
  t.init();
  t.setPictureScale(0.5f);
  for (const char* name : asked) engine::picture(name);
  t.uploadAskedPages();
  const int drawnPages[] = {drawn};
  t.need(drawnPages);
}

// A scene asked for a page it draws and for a popup's page it does not draw yet.
void firstFrameWaitsOnlyForWhatItDraws(int drawn, int popup) {
  Textures t;
  firstFrame(t, {"coin", "shell_reward_bg"}, drawn);
  check(t.pagesAwaited() == 1, "the first frame waited for " + std::to_string(t.pagesAwaited()) +
                                   " pages, not only the one it draws");
  check(t.residentCount() == 1, "the popup's page went up before the first frame was drawn");
  check(t.pagesDecoding() == 1, "the popup's page is not decoding in the background");

  // The popup opens before its page is up: that frame waits for it, and it is drawn right.
  const GLuint texture = t.page(popup);
  check(texture != t.white(), "the popup's page was drawn white");
  check(t.pagesAwaited() == 2, "the frame that opened the popup did not wait for its page");
  check(sameImage(readTexture(texture), expectedLevel(popup, 1)),
        "the popup's page does not hold its picture");
  t.shutdown();
}

// Left alone, the popup's page goes up in the frames after the first, one page a frame, with
// no frame waiting for it.
void backgroundPagesGoUpOverTheNextFrames(int drawn, int popup) {
  Textures t;
  firstFrame(t, {"coin", "shell_reward_bg", "shell_hub_bg"}, drawn);
  // On a slow machine the decode takes longer, and more frames: a minute of them at most.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int before = t.residentCount();
       t.residentCount() < 3 && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    t.frameDone();
    t.uploadAskedPages();
    check(t.residentCount() - before <= 1, "more than one page went up in one frame");
    check(t.pagesAwaited() == 0, "a frame waited for a page it did not draw");
    before = t.residentCount();
  }
  check(t.residentCount() == 3, "the pages asked for never went up in the background");
  check(t.pagesDecoding() == 0, "decodes are left running");
  check(sameImage(readTexture(t.page(popup)), expectedLevel(popup, 1)),
        "the page that went up in the background does not hold its picture");
  check(t.pagesAwaited() == 0, "drawing a page that went up in the background waited");
  t.shutdown();
}

}  // namespace

int main() {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "page_loading_smoke: no DISPLAY, skipped\n");
    return 77;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "page_loading_smoke: SDL video does not start: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* window =
      SDL_CreateWindow("page_loading_smoke", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "page_loading_smoke: no GL context: %s\n", SDL_GetError());
    return 1;
  }
  const int drawn = pageOf("coin"), popup = pageOf("shell_reward_bg");
  check(drawn >= 0 && popup >= 0 && drawn != popup && pageOf("shell_hub_bg") != popup &&
            pageOf("shell_hub_bg") != drawn,
        "the pictures this test uses are not on three pages");
  if (ok) {
    levelsForEachScale(drawn);
    firstFrameWaitsOnlyForWhatItDraws(drawn, popup);
    backgroundPagesGoUpOverTheNextFrames(drawn, popup);
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return ok ? 0 : 1;
}
