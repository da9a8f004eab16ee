// ScreenFader: the curtain object and its fade routine.
#include "kit/screen_fader.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace kit {
namespace {

// Real seconds the current frame took (the fade ignores the time scale).
float realFrameSeconds() {
  return engine::world().time().unscaledDeltaTime();
}

}  // namespace

ScreenFader* ScreenFader::instance() {
  return engine::SceneInstance<ScreenFader>::get();
}

// Safe to call repeatedly: the objects are built only when no fader is live. The curtain starts
// clear and disabled, and setAlpha() enables it once a fade begins.
ScreenFader* ScreenFader::Ensure() {
  if (ScreenFader* f = instance()) return f;
  engine::World& w = engine::world();
  engine::Object* root = w.createObject("ScreenFader");
  auto* canvas = root->addComponent<engine::ui::Canvas>();
  canvas->setSortingOrder(kSortingOrder);
  engine::Object* curtain = w.createObject("Curtain", &root->transform());
  engine::ui::rectOf(*curtain)->stretch();
  auto* image = curtain->addComponent<engine::ui::Image>();
  image->setColor({0, 0, 0, 0});
  image->setEnabled(false);
  w.dontDestroyOnLoad(root);
  // Added last because awake() searches the children for the Image, so the curtain must already
  // exist.
  return root->addComponent<ScreenFader>();
}

void ScreenFader::FadeOutAndLoad(int buildIndex) {
  ScreenFader* f = Ensure();
  if (f->fading_) {
    engine::log("ScreenFader: a scene is already being loaded");
    return;
  }
  // The routine runs on the fader itself, which is kept across loads, so it can carry on in the
  // new scene.
  f->startRoutine(f->fade(buildIndex));
}

void ScreenFader::awake() {
  if (!engine::SceneInstance<ScreenFader>::claimIfNone(this)) {
    engine::log("ScreenFader: one is live already; this one goes");
    engine::destroy(&object());
    return;
  }
  if (auto* image = object().getComponentInChildren<engine::ui::Image>(true)) curtain_ = image;
}

void ScreenFader::onDestroy() {
  engine::SceneInstance<ScreenFader>::release(this);
}

float ScreenFader::alpha() const {
  const engine::ui::Image* image = curtain_.get();
  return image && image->enabled() ? image->color().a : 0;
}

void ScreenFader::setAlpha(float a) {
  if (engine::ui::Image* image = curtain_.get()) {
    engine::Color c = image->color();
    c.a = std::clamp(a, 0.0f, 1.0f);
    image->setColor(c);
    // While fading_ is set the image stays enabled even at alpha 0, so taps are blocked from the
    // first step of the fade.
    image->setEnabled(a > 0 || fading_);
  }
}

engine::Routine ScreenFader::fade(int buildIndex) {
  fading_ = true;
  // With 0.3 s and frames of 0.15 s the alphas are 0 and 0.5, then the setAlpha(1) below completes
  // the black. A duration of 0 skips the loop, so nothing divides by zero.
  for (float t = 0; t < fadeOutSeconds; t += realFrameSeconds()) {
    setAlpha(t / fadeOutSeconds);
    co_await engine::wait::nextFrame();
  }
  setAlpha(1);
  engine::world().loadScene(buildIndex);
  co_await engine::wait::nextFrame();  // the load happens at the end of the frame it was asked
  for (float t = 0; t < fadeInSeconds; t += realFrameSeconds()) {
    setAlpha(1 - t / fadeInSeconds);
    co_await engine::wait::nextFrame();
  }
  // Cleared before the last setAlpha(), which would otherwise leave the invisible curtain enabled.
  fading_ = false;
  setAlpha(0);
}

}  // namespace kit
