// GUIEffect, Enlarge, Pulsate, GUIElement, GUICanvas, FadeText, LikeUsButton and LikePage.
#include "gunman/effects.h"

#include "engine/math/mathf.h"
#include "gunman/stored_values.h"

namespace gunman {

namespace {
// Each step size in these effects is a speed times this value, so a slow frame moves a piece
// further instead of making the effect last longer.
float realDelta() {
  return engine::time().unscaledDeltaTime();
}

// Moves the x and y scale towards `to` by at most `step` in a straight line.
engine::Vec3 scaleTowards(engine::Vec3 from, engine::Vec2 to, float step) {
  // The step is measured along the diagonal, not per axis. Going from 0,0 to 1.15,1.15 with a step
  // of 0.13, the length is about 1.63 and each axis gains about 0.09.
  engine::Vec2 d{to.x - from.x, to.y - from.y};
  float len = std::sqrt(d.x * d.x + d.y * d.y);
  // Arrival returns the target's own numbers, not a computed point. Enlarge and Pulsate rely on
  // this when they test for arrival with an exact ==.
  if (len <= step || len == 0) return {to.x, to.y, from.z};
  return {from.x + d.x / len * step, from.y + d.y / len * step, from.z};
}
}  // namespace

// --- GUIEffect -------------------------------------------------------------------------------

engine::Routine GUIEffect::startEffect() {
  // The wait is in real seconds, so it also passes while the game is stopped. Enlarge and Pulsate
  // override startEffect without calling this one, so this wait does not apply to them.
  if (secondsToWaitToStart > 0) co_await engine::wait::realSeconds(secondsToWaitToStart);
  co_await startRoutine(effect());
}

engine::Routine GUIEffect::effect() {
  co_await engine::wait::nextFrame();
}

engine::ui::RectTransform* GUIEffect::getRect() const {
  return object().getComponent<engine::ui::RectTransform>();
}

void GUIEffect::update() {
  if (isExecuting_) EffectUpdate();
}

void GUIEffect::onDisable() {
  // Enabling the piece again does not resume the effect; startEffect has to set the flag anew. The
  // finished flag is left as it was.
  isExecuting_ = false;
}

// --- Enlarge ---------------------------------------------------------------------------------

void Enlarge::captureFinalSize() {
  // Capturing twice would be wrong: once onEnable has zeroed the scale, a second reading would
  // take 0 as the final size and the piece would stop growing at the offset.
  if (captured_) return;
  finalSize = transform().localScale();
  captured_ = true;
}

void Enlarge::awake() {
  captureFinalSize();
}

void Enlarge::onEnable() {
  captureFinalSize();
  // Zeroed here as well as in startEffect, so the piece does not show at full size while its
  // element is still waiting to spawn it.
  transform().setLocalScale({0, 0, finalSize.z});
}

// Only arms the effect and returns after one frame; the growing itself happens in EffectUpdate.
// Whoever awaits this waits for that frame, not for the piece to settle.
engine::Routine Enlarge::startEffect() {
  captureFinalSize();
  transform().setLocalScale({0, 0, finalSize.z});
  reachedMaxDilatation = false;
  setIsFinished(false);
  setIsExecuting(true);
  co_await engine::wait::nextFrame();
}

// Two phases, told apart by reachedMaxDilatation. With size 1, offset 0.15 and velocity 8 at 60
// frames a second, the step is about 0.133: some 13 frames to reach 1.15, then 2 frames back to 1.
void Enlarge::EffectUpdate() {
  float step = enlargmentVelocity * realDelta();
  engine::Vec3 s = transform().localScale();
  if (!reachedMaxDilatation) {
    engine::Vec2 peak{finalSize.x + maxDilatationOffset, finalSize.y + maxDilatationOffset};
    s = scaleTowards(s, peak, step);
    transform().setLocalScale(s);
    // Testing x is enough because x and y start from zero together and move in a straight line, so
    // they land in the same step.
    if (s.x == peak.x) reachedMaxDilatation = true;
    return;
  }
  s = scaleTowards(s, {finalSize.x, finalSize.y}, step);
  transform().setLocalScale(s);
  if (s.x == finalSize.x) {
    setIsExecuting(false);
    setIsFinished(true);
  }
}

// --- Pulsate ---------------------------------------------------------------------------------

void Pulsate::awake() {
  finalSize = transform().localScale();
  originalSize = {finalSize.x, finalSize.y};
}

engine::Routine Pulsate::startEffect() {
  // Only the direction is reset, not the scale, so a restart carries on from the current size and
  // grows first.
  reachedMaxDilatation = false;
  setIsFinished(false);
  setIsExecuting(true);
  co_await engine::wait::nextFrame();
}

void Pulsate::EffectUpdate() {
  float step = enlargmentVelocity * realDelta();
  engine::Vec2 big{finalSize.x + maxDilatationOffset, finalSize.y + maxDilatationOffset};
  engine::Vec2 target = reachedMaxDilatation ? engine::Vec2{finalSize.x, finalSize.y} : big;
  engine::Vec3 s = scaleTowards(transform().localScale(), target, step);
  transform().setLocalScale(s);
  // Turning round is the only thing that happens at either end, so the effect runs until it is
  // disabled or its executing flag is cleared. With the default offset and velocity, one way takes
  // about 0.23 seconds.
  if (s.x == target.x) reachedMaxDilatation = !reachedMaxDilatation;
}

// --- GUIElement and GUICanvas ----------------------------------------------------------------

void GUIElement::awake() {
  canvasRenderer = getComponent<engine::ui::Graphic>();
  if (canvasRenderer) originalAlpha = canvasRenderer->color().a;
}

engine::Routine GUIElement::spawn() {
  spawnStarted = true;
  canvasRenderer = getComponent<engine::ui::Graphic>();
  if (secondsToWaitToStart > 0) co_await engine::wait::realSeconds(secondsToWaitToStart);
  // Effects start in list order, each after the previous startEffect has returned. Since Enlarge
  // returns after a frame, an effect listed after it begins while the piece is still growing.
  for (auto& e : spawnEffects) {
    if (!e) continue;
    e->Initialize();
    engine::RoutineHandle h = e->startRoutine(e->startEffect());
    co_await h;
  }
}

void GUIElement::onDisable() {
  spawnStarted = false;
  for (auto& e : spawnEffects)
    if (e) e->reset();
  for (auto& e : disappearEffects)
    if (e) e->reset();
}

void GUICanvas::awake() {
  // Any list set before waking is replaced by the elements found among the children.
  guiElements.clear();
  for (GUIElement* e : object().getComponentsInChildren<GUIElement>(true)) guiElements.push_back(e);
}

void GUICanvas::onEnable() {
  activateCanvas();
}

void GUICanvas::activateCanvas() {
  isDeactivating = false;
  // Disappear effects are stopped before the spawn effects start, so that the two do not drive the
  // same piece in opposite directions.
  for (auto& el : guiElements) {
    if (!el) continue;
    for (auto& e : el->disappearEffects)
      if (e) e->setIsExecuting(false);
  }
  setButtons(true);
  // An element that is inactive now is passed over and is not spawned later by this call.
  for (auto& el : guiElements)
    if (el && el->object().activeInHierarchy()) el->startRoutine(el->spawn());
}

void GUICanvas::deactivateCanvasButtons() {
  setButtons(false);
}
void GUICanvas::activateCanvasButtons() {
  setButtons(true);
}
void GUICanvas::setButtons(bool interactable) {
  for (engine::ui::Button* b : object().getComponentsInChildren<engine::ui::Button>(true))
    b->setInteractable(interactable);
}

// --- FadeText --------------------------------------------------------------------------------

void FadeText::onEnable() {
  startRoutine(fade());
}

engine::Routine FadeText::fade() {
  engine::ui::Text* text = getComponent<engine::ui::Text>();
  if (!text) co_return;
  // The text can be destroyed while the routine is suspended, so it is held by a Ref and checked
  // again after each frame's wait.
  engine::Ref<engine::ui::Text> ref = text;
  const engine::Color a = engine::Color::white(), b = engine::Color::white().withAlpha(0);
  while (true) {
    // First pass fades out, second fades back in. A quarter of the way through the first, alpha is
    // 0.75. Both ends are white, which replaces the text's own colour.
    for (bool out : {true, false}) {
      float t = 0;
      while (t < effectTime) {
        co_await engine::wait::nextFrame();
        t += realDelta();
        if (!ref) co_return;
        float k = effectTime > 0 ? t / effectTime : 1;
        ref->setColor(out ? engine::Color::lerp(a, b, k) : engine::Color::lerp(b, a, k));
      }
    }
  }
}

// --- LikeUsButton and LikePage ---------------------------------------------------------------

void LikeUsButton::onEnable() {
  // Taken only while still zero. The button may be disabled halfway through a pulse, and reading
  // the scale again on the next enable would make the shrunken size the new normal.
  if (descriptionText && initialScale == engine::Vec3{0, 0, 0})
    initialScale = descriptionText->transform().localScale();
  startRoutine(pulse());
}

engine::Routine LikeUsButton::pulse() {
  while (true) {
    if (!descriptionText) co_return;
    engine::Transform& t = descriptionText->transform();
    // With the default velocity of 0.4, the 0.1 between the two sizes takes a quarter of a second
    // each way.
    const engine::Vec3 small = initialScale - engine::Vec3{0.1f, 0.1f, 0.1f};
    for (engine::Vec3 target : {small, initialScale}) {
      while (descriptionText && t.localScale() != target) {
        engine::Vec3 s = t.localScale();
        float step = animationVelocity * realDelta();
        t.setLocalScale({engine::mathf::moveTowards(s.x, target.x, step),
                         engine::mathf::moveTowards(s.y, target.y, step),
                         engine::mathf::moveTowards(s.z, target.z, step)});
        if (t.localScale() != target) co_await engine::wait::nextFrame();
      }
    }
    // A long frame can finish both legs without waiting inside the loop; this wait guarantees that
    // each cycle gives the frame back.
    co_await engine::wait::nextFrame();
  }
}

void LikeUsButton::update() {
  // Checked each frame, so the button goes away by itself once LikePage::visit has stored the
  // visit, with no call between the two.
  const bool noPage = !page || page->pageUrl.empty();
  if ((noPage || stored::facebookLiked.get()) && object().activeSelf()) object().setActive(false);
}

void LikePage::Visit() {
  startRoutine(visit());
}

engine::Routine LikePage::visit() {
  if (pageUrl.empty()) co_return;
  if (!stored::facebookLiked.get()) {
    engine::application::openURL(pageUrl);
    // The visit is stored two real seconds after the page opens, so the button stays up for that
    // long.
    co_await engine::wait::realSeconds(2);
  }
  stored::facebookLiked.set(true);
}

}  // namespace gunman
