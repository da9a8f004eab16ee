// The SDL2 window and its run loop.
//
// Sections: keys - pointers (mouse and fingers) - the window (place, fullscreen, context,
// vibration, screenshots) - the loop.
#include "engine/platform/sdl/window.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "engine/assets/image.h"
#include "engine/core/log.h"
#include "engine/platform/open_url.h"
#include "engine/platform/platform.h"
#include "engine/platform/sdl/frame_pacer.h"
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

// --- the rasteriser's threads ----------------------------------------------------------------

// Software GL (llvmpipe) starts a rasterising thread per core; for a phone-sized frame most of
// them only wait on each other, and the process burns more processor time for no faster a frame.
// Measured on 15 cores at 540 x 960: three threads draw every scene in time with two thirds of
// the processor time of fifteen; two cost about the same but leave the multisampled 3D scenes
// an occasional late frame, and one leaves them late throughout.
constexpr int kSoftwareRasterThreads = 3;

// Caps llvmpipe's threads unless the user chose a number. Set before the window loads the GL
// driver, which reads it once; hardware drivers do not read it at all, so setting it up front
// is safe whichever driver loads. True when it was set here.
bool capSoftwareRasteriser() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  if (std::getenv("LP_NUM_THREADS")) return false;
  return setenv("LP_NUM_THREADS", std::to_string(kSoftwareRasterThreads).c_str(), 0) == 0;
#endif
}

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
#ifdef __EMSCRIPTEN__
    // WebGL 2: OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Multisampled frames are drawn off screen and resolved into the window; without
    // multisampling the window's own buffers take the depth and the masks.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    const WindowRect at = startPlace(o);
    // The scene's pictures decode while the window and its context open (the drawable is
    // taken to be the window's size; a HiDPI one decodes them again at its own).
    renderer_.prefetchPictures(letterbox(at.width, at.height).height);
    const bool capped = capSoftwareRasteriser();
    window_ = SDL_CreateWindow(o.title.c_str(), at.x, at.y, at.width, at.height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      log(std::string("No window: ") + SDL_GetError());
      return false;
    }
    SDL_SetWindowMinimumSize(window_, kMinWidth, kMinHeight);
    windowed_ = place().rect;
    if (o.remembered && o.remembered->fullscreen) setFullscreen(true);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      log(std::string("No OpenGL context: ") + SDL_GetError());
      return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    if (SDL_GL_SetSwapInterval(1) != 0) log("No vsync here; frames are paced by the clock");
    if (!renderer_.init(o.multisamples)) return false;
    multisamples_ = o.multisamples;
    watchContextLoss();
    if (capped) {
      // The driver has read it; programs started from here (a browser) choose their own.
      unsetenv("LP_NUM_THREADS");
      static bool logged = false;
      const std::string driver = renderer_.driver();
      if (!logged && driver.find("llvmpipe") != std::string::npos) {
        logged = true;
        log("Software GL (" + driver + "): rasterising on " +
            std::to_string(kSoftwareRasterThreads) +
            " threads (LP_NUM_THREADS chooses another number)");
      }
    }
    return true;
  }

  /// False while the browser has taken the GL context away (a phone under memory pressure, an
  /// app switch): nothing can be drawn until it comes back.
  bool canDraw() {
#ifdef __EMSCRIPTEN__
    if (contextRestored_) {
      // Every texture, buffer and shader of the lost context is gone: the renderer makes them
      // all again (the atlas pages decode anew from the assets) and the next frame looks as before.
      contextLost_ = contextRestored_ = false;
      renderer_.contextLost();
      if (!renderer_.init(multisamples_)) {
        log("The restored GL context cannot run the renderer");
        contextLost_ = true;
      } else {
        log("The GL context was lost and is back: the pictures are made again");
      }
    }
    return !contextLost_;
#else
    return true;
#endif
  }

  /// Where the window is (its windowed place while fullscreen).
  WindowPlace place() const {
    WindowPlace p{windowed_, fullscreen_};
    if (window_ && !fullscreen_) {
      SDL_GetWindowPosition(window_, &p.rect.x, &p.rect.y);
      SDL_GetWindowSize(window_, &p.rect.width, &p.rect.height);
    }
    return p;
  }

  void setFullscreen(bool on) {
    if (on == fullscreen_) return;
    if (on) windowed_ = place().rect;  // to come back to, and to keep
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      log(std::string("Fullscreen could not be switched: ") + SDL_GetError());
      return;
    }
    fullscreen_ = on;
    if (!on) {
      // Not every window manager (or none at all) puts the window back where it was.
      SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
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

  // The world's screen is the picture, not the window: scenes lay out for it alone.
  void refreshSize(World& world) {
    SDL_GetWindowSize(window_, &mapper_.windowW, &mapper_.windowH);
    SDL_GL_GetDrawableSize(window_, &mapper_.drawableW, &mapper_.drawableH);
    mapper_.windowW = std::max(1, mapper_.windowW);
    mapper_.windowH = std::max(1, mapper_.windowH);
    mapper_.drawableW = std::max(1, mapper_.drawableW);
    mapper_.drawableH = std::max(1, mapper_.drawableH);
    mapper_.picture = letterbox(mapper_.drawableW, mapper_.drawableH);
    Screen& s = world.screen();
    s.width = mapper_.picture.width;
    s.height = mapper_.picture.height;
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
        case SDL_MOUSEBUTTONDOWN: {
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          const Vec2 p = mapper_.fromWindow(e.button.x, e.button.y);
          if (!mapper_.onPicture(p)) break;  // a press on a bar is no tap
          mouseHeld_ = true;
          in.pointerDown(p, 0, true);
          break;
        }
        case SDL_MOUSEBUTTONUP:
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          if (!mouseHeld_) break;
          mouseHeld_ = false;
          in.pointerUp(mapper_.fromWindow(e.button.x, e.button.y), 0, true);
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which == SDL_TOUCH_MOUSEID || fingers_.used(0)) break;
          in.pointerMove(mapper_.fromWindow(e.motion.x, e.motion.y), 0, true);
          break;
        case SDL_FINGERDOWN: {
          const Vec2 p = mapper_.fromFinger(e.tfinger.x, e.tfinger.y);
          if (mapper_.onPicture(p))
            in.pointerDown(p, fingers_.down(e.tfinger.fingerId, mouseHeld_));
          break;
        }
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
        case SDL_KEYDOWN: {
          const SDL_Keycode sym = e.key.keysym.sym;
          const bool altReturn = sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT);
          if (sym == SDLK_F11 || altReturn) {
            // The window's own keys: the game never sees them (Alt+Return is no tap).
            if (altReturn) returnSwallowed_ = true;
            if (!e.key.repeat) setFullscreen(!fullscreen_);
            break;
          }
          if (!e.key.repeat)
            if (Key k = keyOf(sym); k != Key::None) in.keyDown(k);
          break;
        }
        case SDL_KEYUP:
          if (e.key.keysym.sym == SDLK_RETURN && returnSwallowed_) {
            returnSwallowed_ = false;
            break;
          }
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
    // Written to a new file renamed over the name, so a planted link is never written through.
    if (!assets::writePng(path, shot_)) return false;
    log("Screenshot " + path);
    return true;
  }

  /// Before the frame is drawn: shifts it while a vibration lasts.
  void prepareFrame(int frame) {
    int ox = 0, oy = 0;
    if (std::chrono::steady_clock::now() < nudgeUntil_) {
      // A few pixels back and forth: the whole picture shakes as the phone would.
      const int amount = std::max(2, mapper_.picture.width / 90);
      ox = (frame % 2 == 0) ? amount : -amount;
      oy = (frame % 4 < 2) ? amount / 2 : -amount / 2;
    }
    renderer_.setNudge(ox, oy);
  }
  void swap() {
    SDL_GL_SwapWindow(window_);
    renderer_.frameShown();
  }

  render::GlRenderer& renderer() {
    return renderer_;
  }
  const PointerMapper& size() const {
    return mapper_;
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool videoStarted_ = false, controllersStarted_ = false;
  static constexpr int kMinWidth = 180, kMinHeight = 180;

  // Where the window opens: the remembered place when it still shows on a screen, else centred
  // on the first screen at the remembered (or asked) size, never larger than that screen.
  static WindowRect startPlace(const WindowedRunOptions& o) {
    std::vector<WindowRect> screens;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect b;
      if (SDL_GetDisplayBounds(i, &b) == 0) screens.push_back({b.x, b.y, b.w, b.h});
    }
    WindowRect want{0, 0, std::max(kMinWidth, o.width), std::max(kMinHeight, o.height)};
    if (o.remembered) {
      const WindowRect r = o.remembered->rect;
      if (std::optional<WindowRect> kept = keptPlace(r, screens)) return *kept;
      log("The remembered window place is off every screen; the window opens centred");
      if (r.width > 0 && r.height > 0)
        want = {0, 0, std::max(kMinWidth, r.width), std::max(kMinHeight, r.height)};
    }
    if (!screens.empty()) {
      want.width = std::min(want.width, screens[0].width);
      want.height = std::min(want.height, screens[0].height);
    }
    want.x = int(SDL_WINDOWPOS_CENTERED);
    want.y = int(SDL_WINDOWPOS_CENTERED);
    return want;
  }

  void watchContextLoss() {
#ifdef __EMSCRIPTEN__
    // Returning true lets the browser restore the context (it calls preventDefault).
    emscripten_set_webglcontextlost_callback("#canvas", this, false,
                                             [](int, const void*, void* self) -> EM_BOOL {
                                               static_cast<Window*>(self)->contextLost_ = true;
                                               return EM_TRUE;
                                             });
    emscripten_set_webglcontextrestored_callback(
        "#canvas", this, false, [](int, const void*, void* self) -> EM_BOOL {
          static_cast<Window*>(self)->contextRestored_ = true;
          return EM_TRUE;
        });
#endif
  }

  render::GlRenderer renderer_;
  int multisamples_ = 4;
  bool contextLost_ = false, contextRestored_ = false;
  PointerMapper mapper_;
  WindowRect windowed_;
  bool fullscreen_ = false;
  bool returnSwallowed_ = false;
  Fingers fingers_;
  bool mouseHeld_ = false;
  bool focused_ = true;
  std::vector<SDL_GameController*> controllers_;
  std::chrono::steady_clock::time_point nudgeUntil_;
  assets::Image shot_;
};

}  // namespace

// --- the loop --------------------------------------------------------------------------------

// One run: frames are stepped one at a time, so the desktop can loop over them while the browser
// calls them from its animation frames.
class Run {
 public:
  Run(World& world, const WindowedRunOptions& o) : world_(world), o_(o), pending_(o.screenshots) {
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const auto& a, const auto& b) { return a.atSeconds < b.atSeconds; });
  }

  bool open() {
    if (!window_.open(o_)) return false;
    setBackend({[this] { window_.vibrate(); },
                [this](const std::string& path) { return window_.screenshot(path); },
                [this](const std::string& path) { shares_.push_back(path); }});
    installUrlOpener();
    world_.onDraw = [this] {
      if (!window_.canDraw()) return;
      const PointerMapper& m = window_.size();
      window_.renderer().render(world_, m.drawableW, m.drawableH, m.picture);
    };
    last_ = Clock::now();
    return true;
  }

  /// Runs one frame: its work, then the swap.
  bool frame() {
    if (!work()) return false;
    present();
    return true;
  }

  /// One frame's work (events, the step, drawing); false (and nothing run) once the run is over.
  bool work() {
    if (o_.maxFrames > 0 && frames_ >= o_.maxFrames) return false;
    if (o_.maxSeconds > 0 && elapsed_ >= o_.maxSeconds - 1e-9) return false;
    if (application::quitRequested()) return false;
    window_.refreshSize(world_);
    if (!window_.pollEvents(world_)) return false;
    if (o_.beforeFrame) o_.beforeFrame();
    window_.prepareFrame(frames_);

    start_ = Clock::now();
    const double real = std::chrono::duration<double>(start_ - last_).count();
    last_ = start_;
    // The world caps the game clock (Time::kMaximumDeltaTime); the real clock stays real.
    const double dt = o_.fixedStep ? 1.0 / 60.0 : std::max(real, 0.0);
    world_.step(dt);
    elapsed_ += dt;
    ++frames_;

    for (; nextShot_ < pending_.size() && elapsed_ >= pending_[nextShot_].atSeconds - 1e-9;
         ++nextShot_)
      if (!window_.screenshot(pending_[nextShot_].path)) shotFailed_ = true;
    // Shares asked for during the step, now that its frame is drawn.
    for (const std::string& path : std::exchange(shares_, {}))
      if (window_.screenshot(path)) offerShare(path);
    if (o_.afterFrame) o_.afterFrame(window_.renderer().stats());
    return true;
  }

  /// Shows the frame drawn by work().
  void present() {
    window_.swap();
    reapOpeners();
  }

  render::GlRenderer& renderer() { return window_.renderer(); }
  /// Tells the frame log when the frame just shown began, was drawn and was shown.
  void presented(std::chrono::steady_clock::time_point workDone,
                 std::chrono::steady_clock::time_point shown,
                 std::chrono::steady_clock::duration spun) {
    if (o_.onPresented) o_.onPresented({frames_ - 1, start_, workDone, shown, spun});
  }

  int finish() {
    for (; nextShot_ < pending_.size(); ++nextShot_) {
      log("Screenshot " + pending_[nextShot_].path + " not taken: the run ended before " +
          std::to_string(pending_[nextShot_].atSeconds) + " s");
      shotFailed_ = true;
    }
    world_.onDraw = nullptr;
    setBackend({});
    application::setOpenURLHandler(nullptr);
    if (o_.onClose) o_.onClose(window_.place());
    window_.close();
    return shotFailed_ ? 3 : 0;
  }

 private:
  using Clock = std::chrono::steady_clock;
  World& world_;
  const WindowedRunOptions o_;  // a copy: in the browser the caller's has long gone
  Window window_;
  std::vector<ScheduledScreenshot> pending_;
  size_t nextShot_ = 0;
  std::vector<std::string> shares_;
  bool shotFailed_ = false;
  int frames_ = 0;
  double elapsed_ = 0;
  Clock::time_point last_, start_;
};

#ifdef __EMSCRIPTEN__

// The browser owns the loop: each animation frame runs one of ours, after this has returned.
// The run's end (quit, a frame or seconds limit) stops the frames and ends the program.
int runWindowed(World& world, const WindowedRunOptions& o) {
  static Run* run = nullptr;
  run = new Run(world, o);
  if (!run->open()) return 1;
  emscripten_set_main_loop(
      [] {
        if (run->frame()) return;
        emscripten_cancel_main_loop();
        emscripten_force_exit(run->finish());
      },
      0, false);
  return kRunsInBrowser;
}

#else

int runWindowed(World& world, const WindowedRunOptions& o) {
  using Clock = std::chrono::steady_clock;
  Run run(world, o);
  if (!run.open()) return 1;
  FramePacer pacer;
  pacer.begin(Clock::now());
  while (run.work()) {
    // The frame is finished before it waits, so the swap at its deadline only shows it: what
    // the rasteriser takes, more one frame than the next, does not move the present. Where the
    // display paces the swap, the swap waits instead.
    if (!pacer.displayPaces()) run.renderer().finish();
    const Clock::time_point workDone = Clock::now();
    const int fps = world.time().targetFrameRate() > 0 ? world.time().targetFrameRate() : 60;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    const Clock::time_point swapAt = pacer.waitForNext(period);
    run.present();
    const Clock::time_point shown = Clock::now();
    pacer.presented(shown - swapAt, period);
    run.presented(workDone, shown, pacer.lastSpin());
  }
  return run.finish();
}

#endif

}  // namespace engine::platform
