// KToast: the queue and the show-and-hide routine.
#include "kit/toast.h"

#include "engine/core/log.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/ui/graphic.h"
#include "kit/real_time.h"

namespace kit {
namespace {

// Extra width of the bar beyond the text.
constexpr float kBarPadding = 30;
// How long a toast takes to leave before the next one shows.
constexpr float kLeaveSeconds = 1;

auto waitFor(bool unscaled, float seconds) {
  return unscaled ? engine::wait::realSeconds(seconds) : engine::wait::seconds(seconds);
}

engine::ui::Text* textOf(const engine::Ref<engine::ui::RectTransform>& rect) {
  engine::ui::RectTransform* r = rect.get();
  return r ? r->getComponent<engine::ui::Text>() : nullptr;
}

}  // namespace

KToast* KToast::instance() {
  return engine::SceneInstance<KToast>::get();
}

void KToast::awake() {
  engine::SceneInstance<KToast>::claim(this);
  animator_ = getComponent<engine::Animator>();
  showChildren(false);
}

void KToast::update() {
  if (unscaledTime) keepOnRealTime(animator_.get());
}

void KToast::onDestroy() {
  engine::SceneInstance<KToast>::release(this);
}

void KToast::ShowMessage(const std::string& msg, float time) {
  if (!(time >= 0)) time = 0;
  queue.push_back({msg, time});
  if (!isShowing) showNext();
}

std::string KToast::shownText() const {
  engine::ui::Text* t = textOf(messageTransform);
  return isShowing && t ? t->text() : std::string();
}

void KToast::showNext() {
  if (queue.empty() || !isActiveAndEnabled()) return;
  AToast next = queue.front();
  queue.pop_front();
  // Marked at once, so toasts queued in the same frame wait their turn.
  isShowing = true;
  if (engine::ui::Text* t = textOf(messageTransform)) t->setText(next.msg);
  presenting_ = startRoutine(present(next));
}

engine::Routine KToast::present(AToast toast) {
  co_await engine::wait::nextFrame();
  if (engine::ui::RectTransform* bar = backgroundTransform.get()) {
    engine::ui::Text* t = textOf(messageTransform);
    float width = (t ? t->preferredWidth() : 0) + kBarPadding;
    bar->setSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, width);
  }
  showChildren(true);
  if (engine::Animator* a = animator_.get()) a->setBool("show", true);
  co_await waitFor(unscaledTime, toast.time);
  if (engine::Animator* a = animator_.get()) a->setBool("show", false);
  co_await waitFor(unscaledTime, kLeaveSeconds);
  showChildren(false);
  isShowing = false;
  showNext();
}

void KToast::onDisable() {
  // Switched off mid-toast: the toast showing is dropped and the queue waits until the toast
  // is switched on again.
  if (presenting_.valid()) stopRoutine(presenting_);
  presenting_ = {};
  if (isShowing) showChildren(false);
  isShowing = false;
}

void KToast::onEnable() {
  if (!isShowing) showNext();
}

void KToast::showChildren(bool on) {
  engine::Transform& t = transform();
  for (int i = 0; i < t.childCount(); ++i) t.child(i)->object().setActive(on);
}

}  // namespace kit
