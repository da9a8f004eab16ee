// The SDL2 window and its run loop.
//
// Sections: keys - pointers (mouse and fingers) - the window (context, vibration, screenshots)
// - the loop.
#include "engine/platform/sdl/window.h"

#include <SDL.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "engine/assets/image.h"
#include "engine/core/log.h"
#include "engine/platform/open_url.h"
#include "engine/platform/platform.h"
#include "engine/render/gl/renderer.h"

namespace engine::platform {
namespace {

// --- keys ------------------------------------------------------------------------------------

Key keyOf(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + int(k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return Key(int(Key::Num0) + int(k - SDLK_0));
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Escape;  // the phone's back key
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_F1:
      return Key::F1;
    case SDLK_F2:
      return Key::F2;
    case SDLK_F3:
      return Key::F3;
    case SDLK_F4:
      return Key::F4;
    default:
      return Key::None;
  }
}

// --- pointers --------------------------------------------------------------------------------

// Window points (top-left origin) and normalised finger positions to drawable pixels with the
// origin at the bottom-left, as the engine's input expects.
struct PointerMapper {
  int windowW = 1, windowH = 1, drawableW = 1, drawableH = 1;
  Vec2 fromWindow(int x, int y) const {
    const float sx = float(drawableW) / float(windowW), sy = float(drawableH) / float(windowH);
    return {(float(x) + 0.5f) * sx, (float(windowH - y) - 0.5f) * sy};
  }
  Vec2 fromFinger(float x, float y) const {
    return {x * float(drawableW), (1 - y) * float(drawableH)};
  }
};

// Touch fingers get small ids; the first finger down while nothing else is pressing is the
// primary pointer (finger 0), as on a phone.
class Fingers {
 public:
  int down(SDL_FingerID id, bool mouseHeld) {
    int n = (!mouseHeld && !used(0)) ? 0 : 1;
    while (used(n)) ++n;
    ids_[id] = n;
    return n;
  }
  int find(SDL_FingerID id) const {
    auto it = ids_.find(id);
    return it == ids_.end() ? -1 : it->second;
  }
  void up(SDL_FingerID id) { ids_.erase(id); }
  bool used(int n) const {
    return std::any_of(ids_.begin(), ids_.end(), [n](const auto& e) { return e.second == n; });
  }

 private:
  std::map<SDL_FingerID, int> ids_;
};

// --- the window ------------------------------------------------------------------------------

class Window {
 public:
  ~Window() { close(); }

  bool open(const WindowedRunOptions& o) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      log(std::string("No window: SDL video does not start: ") + SDL_GetError());
      return false;
    }
    videoStarted_ = true;
    // Controllers only rumble; a machine without them still runs.
    controllersStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Multisampled frames are drawn off screen and resolved into the window; without
    // multisampling the window's own buffers take the depth and the masks.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(1, o.width), std::max(1, o.height),
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      log(std::string("No window: ") + SDL_GetError());
      return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      log(std::string("No OpenGL 3.3 core context: ") + SDL_GetError());
      return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    if (SDL_GL_SetSwapInterval(1) != 0) log("No vsync here; frames are paced by the clock");
    if (!renderer_.init(o.multisamples)) return false;
    return true;
  }

  void close() {
    renderer_.shutdown();
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
    controllers_.clear();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    controllersStarted_ = videoStarted_ = false;
  }

  void refreshSize(World& world) {
    SDL_GetWindowSize(window_, &mapper_.windowW, &mapper_.windowH);
    SDL_GL_GetDrawableSize(window_, &mapper_.drawableW, &mapper_.drawableH);
    mapper_.windowW = std::max(1, mapper_.windowW);
    mapper_.windowH = std::max(1, mapper_.windowH);
    Screen& s = world.screen();
    s.width = mapper_.drawableW;
    s.height = mapper_.drawableH;
    float ddpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) == 0 &&
        ddpi > 0)
      s.dpi = ddpi * float(mapper_.drawableW) / float(mapper_.windowW);
  }

  /// Feeds this frame's events to the world. False when the window was closed.
  bool pollEvents(World& world) {
    SDL_Event e;
    bool open = true;
    Input& in = world.input();
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          open = false;
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          mouseHeld_ = true;
          in.pointerDown(mapper_.fromWindow(e.button.x, e.button.y), 0);
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          mouseHeld_ = false;
          in.pointerUp(mapper_.fromWindow(e.button.x, e.button.y), 0);
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which == SDL_TOUCH_MOUSEID || fingers_.used(0)) break;
          in.pointerMove(mapper_.fromWindow(e.motion.x, e.motion.y), 0);
          break;
        case SDL_FINGERDOWN:
          in.pointerDown(mapper_.fromFinger(e.tfinger.x, e.tfinger.y),
                         fingers_.down(e.tfinger.fingerId, mouseHeld_));
          break;
        case SDL_FINGERMOTION:
          if (int f = fingers_.find(e.tfinger.fingerId); f >= 0)
            in.pointerMove(mapper_.fromFinger(e.tfinger.x, e.tfinger.y), f);
          break;
        case SDL_FINGERUP:
          if (int f = fingers_.find(e.tfinger.fingerId); f >= 0) {
            in.pointerUp(mapper_.fromFinger(e.tfinger.x, e.tfinger.y), f);
            fingers_.up(e.tfinger.fingerId);
          }
          break;
        case SDL_KEYDOWN:
          if (!e.key.repeat)
            if (Key k = keyOf(e.key.keysym.sym); k != Key::None) in.keyDown(k);
          break;
        case SDL_KEYUP:
          if (Key k = keyOf(e.key.keysym.sym); k != Key::None) in.keyUp(k);
          break;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
              setFocused(world, false);
              break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
              setFocused(world, true);
              break;
            default:
              break;
          }
          break;
        case SDL_CONTROLLERDEVICEADDED:
          if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
            controllers_.push_back(c);
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          std::erase_if(controllers_, [&](SDL_GameController* c) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cdevice.which)
              return false;
            SDL_GameControllerClose(c);
            return true;
          });
          break;
        default:
          break;
      }
    }
    return open;
  }

  // As a phone does when another app comes over it: focus goes before the pause, and the
  // pause ends before focus returns.
  void setFocused(World& world, bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    if (!focused) {
      world.sendApplicationFocus(false);
      world.sendApplicationPause(true);
    } else {
      world.sendApplicationPause(false);
      world.sendApplicationFocus(true);
    }
  }

  void vibrate() {
    nudgeUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    for (SDL_GameController* c : controllers_) SDL_GameControllerRumble(c, 0x6000, 0xc000, 150);
  }

  bool screenshot(const std::string& path) {
    if (!renderer_.readFrame(shot_)) {
      log("Screenshot " + path +
          " not taken: this frame is not drawn yet (take it at the end of the frame)");
      return false;
    }
    if (!writeReplacing(path)) return false;
    log("Screenshot " + path);
    return true;
  }

  // Writes a fresh file beside the target and renames it over the target's name: whatever
  // is planted there (a link into another folder, say) is replaced, never written through.
  bool writeReplacing(const std::string& path) {
    std::filesystem::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(temp.data());  // made new, so never an existing file or link
    if (fd < 0) {
      log("Could not write image " + path + " (" + std::strerror(errno) + ")");
      return false;
    }
    fchmod(fd, 0644);  // a picture to hand on, like any other file the program writes
    ::close(fd);
    if (!assets::writePng(temp, shot_)) {
      unlink(temp.c_str());
      return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
      log("Could not write image " + path + " (" + std::strerror(errno) + ")");
      unlink(temp.c_str());
      return false;
    }
    return true;
  }

  /// Before the frame is drawn: shifts it while a vibration lasts.
  void prepareFrame(int frame) {
    int ox = 0, oy = 0;
    if (std::chrono::steady_clock::now() < nudgeUntil_) {
      // A few pixels back and forth: the whole picture shakes as the phone would.
      const int amount = std::max(2, mapper_.drawableW / 90);
      ox = (frame % 2 == 0) ? amount : -amount;
      oy = (frame % 4 < 2) ? amount / 2 : -amount / 2;
    }
    renderer_.setNudge(ox, oy);
  }
  void swap() {
    SDL_GL_SwapWindow(window_);
    renderer_.frameShown();
  }

  render::GlRenderer& renderer() { return renderer_; }
  const PointerMapper& size() const { return mapper_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool videoStarted_ = false, controllersStarted_ = false;
  render::GlRenderer renderer_;
  PointerMapper mapper_;
  Fingers fingers_;
  bool mouseHeld_ = false;
  bool focused_ = true;
  std::vector<SDL_GameController*> controllers_;
  std::chrono::steady_clock::time_point nudgeUntil_;
  assets::Image shot_;
};

}  // namespace

// --- the loop --------------------------------------------------------------------------------

int runWindowed(World& world, const WindowedRunOptions& o) {
  using Clock = std::chrono::steady_clock;
  Window window;
  if (!window.open(o)) return 1;
  setBackend({[&window] { window.vibrate(); },
              [&window](const std::string& path) { return window.screenshot(path); }});
  installUrlOpener();
  world.onDraw = [&] {
    window.renderer().render(world, window.size().drawableW, window.size().drawableH);
  };

  std::vector<ScheduledScreenshot> pending = o.screenshots;
  std::stable_sort(pending.begin(), pending.end(),
                   [](const auto& a, const auto& b) { return a.atSeconds < b.atSeconds; });
  size_t nextShot = 0;
  bool shotFailed = false;
  int frames = 0;
  double elapsed = 0;
  Clock::time_point last = Clock::now(), deadline = last;

  for (;;) {
    if (o.maxFrames > 0 && frames >= o.maxFrames) break;
    if (o.maxSeconds > 0 && elapsed >= o.maxSeconds - 1e-9) break;
    if (application::quitRequested()) break;
    window.refreshSize(world);
    if (!window.pollEvents(world)) break;
    if (o.beforeFrame) o.beforeFrame();
    window.prepareFrame(frames);

    const Clock::time_point now = Clock::now();
    const double real = std::chrono::duration<double>(now - last).count();
    last = now;
    const double dt = o.fixedStep ? 1.0 / 60.0 : std::clamp(real, 0.0, 0.25);
    world.step(float(dt));
    elapsed += dt;
    ++frames;

    for (; nextShot < pending.size() && elapsed >= pending[nextShot].atSeconds - 1e-9; ++nextShot)
      if (!window.screenshot(pending[nextShot].path)) shotFailed = true;
    if (o.afterFrame) o.afterFrame(window.renderer().stats());
    window.swap();
    reapOpeners();

    // Vsync may already have waited; the clock keeps the target rate when it has not (or
    // when the display runs faster than the target).
    const int fps = world.time().targetFrameRate() > 0 ? world.time().targetFrameRate() : 60;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    deadline += period;
    const Clock::time_point after = Clock::now();
    if (deadline < after - period)
      deadline = after;  // far behind (a hitch, a breakpoint): do not race to catch up
    else
      std::this_thread::sleep_until(deadline);
  }

  for (; nextShot < pending.size(); ++nextShot) {
    log("Screenshot " + pending[nextShot].path + " not taken: the run ended before " +
        std::to_string(pending[nextShot].atSeconds) + " s");
    shotFailed = true;
  }
  world.onDraw = nullptr;
  setBackend({});
  application::setOpenURLHandler(nullptr);
  window.close();
  return shotFailed ? 3 : 0;
}

}  // namespace engine::platform
