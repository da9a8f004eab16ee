// Selectable states, Button clicks, Toggle/ToggleGroup switching and Slider values.
#include "engine/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

// --- Selectable --------------------------------------------------------------------------------

void Selectable::setInteractable(bool on) {
  if (on == interactable_) return;
  interactable_ = on;
  refreshState();
}

bool Selectable::isInteractable() const {
  // The group walk comes last because it climbs the parents; the two cheaper tests can spare it.
  return interactable_ && isActiveAndEnabled() && groupStateOf(object()).interactable;
}

Graphic* Selectable::targetGraphic() const {
  if (Graphic* g = targetGraphic_.get()) return g;
  return partOf<Graphic>(object());
}

void Selectable::awake() {
  rectOf(object());
  refreshState();
}

// A CanvasGroup above can change without telling this control, so the state is worked out afresh
// each frame. New colours from setColors also show through this.
void Selectable::update() {
  refreshState();
}

// Forgets the pointer so that the control does not come back pressed. Normal is applied directly
// because refreshState would find the control not interactable and choose Disabled; leaving
// Pressed also puts the scale back.
void Selectable::onDisable() {
  hovered_ = held_ = false;
  applyState(State::Normal);
}

void Selectable::onPointerEnter(const PointerEvent&) {
  hovered_ = true;
  refreshState();
}
void Selectable::onPointerExit(const PointerEvent&) {
  hovered_ = false;
  refreshState();
}
void Selectable::onPointerDown(const PointerEvent&) {
  // Only a press that begins while interactable is held; the release clears held_ without this
  // test, so it cannot stick.
  if (!isInteractable()) return;
  held_ = true;
  refreshState();
}
void Selectable::onPointerUp(const PointerEvent&) {
  held_ = false;
  refreshState();
}

// Disabled wins over the pointer flags. A held pointer that slides off shows Normal, and Pressed
// returns when it slides back, since held_ stays set until the release.
void Selectable::refreshState() {
  State s = State::Normal;
  if (!isInteractable())
    s = State::Disabled;
  else if (held_ && hovered_)
    s = State::Pressed;
  else if (hovered_)
    s = State::Highlighted;
  applyState(s);
}

void Selectable::applyState(State s) {
  state_ = s;
  if (Graphic* g = targetGraphic()) {
    Color tint = s == State::Pressed       ? colors_.pressed
                 : s == State::Highlighted ? colors_.highlighted
                 : s == State::Disabled    ? colors_.disabled
                                           : colors_.normal;
    if (!(g->tint() == tint)) g->setTint(tint);
  }
  Transform& t = transform();
  // This runs every frame while pressed, so scaledDown_ lets the scale be applied once: 1 becomes
  // 0.95 and does not go on to 0.9025.
  if (s == State::Pressed && !scaledDown_ && pressedScale_ != 1) {
    scaleBeforePress_ = t.localScale();
    t.setLocalScale(scaleBeforePress_ * pressedScale_);
    scaledDown_ = true;
  } else if (s != State::Pressed && scaledDown_) {
    // Put the scale back unless something else (a tween) has changed it meanwhile.
    if ((t.localScale() - scaleBeforePress_ * pressedScale_).sqrLength() < 1e-10f)
      t.setLocalScale(scaleBeforePress_);
    // Cleared even when the scale was left alone, so the next press records whatever scale it then
    // finds.
    scaledDown_ = false;
  }
}

// --- Button ------------------------------------------------------------------------------------

bool Button::click() {
  if (!isInteractable()) return false;
  onClick.invoke();
  return true;
}

void Button::onPointerClick(const PointerEvent&) {
  click();
}

// --- ToggleGroup -------------------------------------------------------------------------------

void ToggleGroup::registerToggle(Toggle& t) {
  for (const Ref<Toggle>& r : toggles_)
    if (r.get() == &t) return;
  toggles_.push_back(&t);
}

// Takes the chance to drop entries whose toggle no longer exists.
void ToggleGroup::unregisterToggle(Toggle& t) {
  std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.get() == &t; });
}

bool ToggleGroup::anyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(),
                     [](const Ref<Toggle>& r) { return r && r->isOn(); });
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
  std::vector<Toggle*> out;
  for (const Ref<Toggle>& r : toggles_)
    if (r && r->isOn()) out.push_back(r.get());
  return out;
}

void ToggleGroup::setAllTogglesOff() {
  bool saved = allowSwitchOff_;
  // Without this, the last toggle switched off would find the group empty and turn itself on again
  // in Toggle::set.
  allowSwitchOff_ = true;
  // Works on a copy because set runs listeners, and these may add or remove members during the
  // loop.
  std::vector<Ref<Toggle>> members = toggles_;
  for (const Ref<Toggle>& r : members)
    if (Toggle* t = r.get()) t->set(false, true);
  allowSwitchOff_ = saved;
}

// The toggle passed in must already be on: each set(false) below asks the group whether any toggle
// is on, and finding this one lets the others stay off.
void ToggleGroup::notifyToggleOn(Toggle& on, bool notify) {
  std::vector<Ref<Toggle>> members = toggles_;
  for (const Ref<Toggle>& r : members)
    if (Toggle* t = r.get(); t && t != &on && t->isOn()) t->set(false, notify);
}

void ToggleGroup::start() {
  std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
  if (toggles_.empty()) return;
  // Registration order decides. With A off and B and C on, B stays and C goes off; with none on,
  // the first member is switched on and its listeners are told.
  std::vector<Toggle*> on = activeToggles();
  if (on.empty()) {
    if (!allowSwitchOff_) toggles_.front()->set(true, true);
  } else if (on.size() > 1) {
    notifyToggleOn(*on.front());
  }
}

// --- Toggle ------------------------------------------------------------------------------------

void Toggle::setIsOn(bool on) {
  set(on, true);
}
void Toggle::setIsOnWithoutNotify(bool on) {
  set(on, false);
}

void Toggle::set(bool on, bool notify) {
  bool before = isOn_;
  // Stored before the group is asked, so anyTogglesOn already counts the new value. Switching off
  // the only toggle that is on finds none, turns it back on, and ends equal to before, so its
  // listeners hear nothing.
  isOn_ = on;
  ToggleGroup* g = group_.get();
  if (g && g->isActiveAndEnabled() && object().activeInHierarchy()) {
    // A group that may not be empty keeps its last toggle on.
    if (isOn_ || (!g->anyTogglesOn() && !g->allowSwitchOff())) {
      isOn_ = true;
      g->notifyToggleOn(*this, notify);
    }
  }
  showGraphic();
  // Comes after notifyToggleOn, so listeners of the toggles that went off run before this toggle's
  // own, and see the group already settled.
  if (notify && isOn_ != before) onValueChanged.invoke(isOn_);
}

void Toggle::setGroup(ToggleGroup* g) {
  if (ToggleGroup* old = group_.get()) old->unregisterToggle(*this);
  group_ = g;
  if (g) {
    g->registerToggle(*this);
    // A toggle that joins while on displaces the one already on. An inactive or disabled group is
    // left as it is.
    if (isOn_ && g->isActiveAndEnabled()) g->notifyToggleOn(*this);
  }
}

void Toggle::setGraphic(Graphic* g) {
  graphic_ = g;
  showGraphic();
}

void Toggle::showGraphic() {
  if (Graphic* g = graphic_.get()) g->setEnabled(isOn_);
}

void Toggle::onPointerClick(const PointerEvent&) {
  if (isInteractable()) set(!isOn_, true);
}

// The group only forgets this toggle; no other is switched on in its place, even if this was the
// one that was on.
void Toggle::onDestroy() {
  if (ToggleGroup* g = group_.get()) g->unregisterToggle(*this);
}

// --- Slider ------------------------------------------------------------------------------------

float Slider::clampValue(float v) const {
  // The limits may be given in reverse, with the minimum above the maximum, so they are ordered
  // before clamping.
  float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  v = mathf::clamp(v, lo, hi);
  // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  if (wholeNumbers_) v = mathf::roundHalfEven(v);
  return v;
}

void Slider::set(float v, bool notify) {
  if (std::isnan(v)) {
    log("Slider.value: not a number, ignored");
    return;
  }
  v = clampValue(v);
  // Compared after clamping, so with a maximum of 1 and the value already 1, setting 1.5 notifies
  // no one.
  bool changed = v != value_;
  value_ = v;
  // Runs even when the value is unchanged, because the limit setters pass the same value through
  // here: 5 sits at 0.5 of 0..10 but at 0.25 of 0..20.
  updateVisuals();
  if (changed && notify) onValueChanged.invoke(value_);
}

void Slider::setValue(float v) {
  set(v, true);
}
void Slider::setValueWithoutNotify(float v) {
  set(v, false);
}

void Slider::setMinValue(float v) {
  if (std::isnan(v)) return;
  minValue_ = v;
  set(value_, true);
}
void Slider::setMaxValue(float v) {
  if (std::isnan(v)) return;
  maxValue_ = v;
  set(value_, true);
}
void Slider::setWholeNumbers(bool on) {
  wholeNumbers_ = on;
  set(value_, true);
}
void Slider::setDirection(Direction d) {
  direction_ = d;
  updateVisuals();
}

float Slider::normalizedValue() const {
  if (mathf::approximately(minValue_, maxValue_)) return 0;
  return mathf::inverseLerp(minValue_, maxValue_, value_);
}

void Slider::setNormalizedValue(float t) {
  if (std::isnan(t)) return;
  set(mathf::lerpUnclamped(minValue_, maxValue_, mathf::clamp01(t)), true);
}

void Slider::setFillRect(RectTransform* r) {
  fillRect_ = r;
  updateVisuals();
}
void Slider::setHandleRect(RectTransform* r) {
  handleRect_ = r;
  updateVisuals();
}

void Slider::updateVisuals() {
  bool horizontal = direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft;
  bool reversed = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  float n = normalizedValue();
  // Writes the one coordinate that lies along the slider; the other keeps its 0..1 span. At 0.3 a
  // left-to-right fill covers 0..0.3 with the handle at 0.3, while a reversed one covers 0.7..1
  // with the handle at 0.7.
  auto along = [&](Vec2& v, float value) { (horizontal ? v.x : v.y) = value; };
  if (RectTransform* fill = fillRect_.get()) {
    Vec2 lo{0, 0}, hi{1, 1};
    if (reversed)
      along(lo, 1 - n);
    else
      along(hi, n);
    if (!(fill->anchorMin() == lo) || !(fill->anchorMax() == hi)) fill->setAnchors(lo, hi);
  }
  if (RectTransform* handle = handleRect_.get()) {
    Vec2 lo{0, 0}, hi{1, 1};
    float at = reversed ? 1 - n : n;
    along(lo, at);
    along(hi, at);
    if (!(handle->anchorMin() == lo) || !(handle->anchorMax() == hi)) handle->setAnchors(lo, hi);
  }
}

void Slider::valueFromPointer(Vec2 screen) {
  // The handle (or fill) moves inside its parent's rect: that rect is the track.
  RectTransform* track = nullptr;
  if (RectTransform* h = handleRect_.get()) track = h->parentRect();
  if (!track)
    if (RectTransform* f = fillRect_.get()) track = f->parentRect();
  if (!track) track = rectOf(object());
  std::optional<Vec2> local = track->screenToLocal(screen);
  Rect r = track->rect();
  bool horizontal = direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft;
  float extent = horizontal ? r.width : r.height;
  // A screen point that cannot be mapped onto the track, or a track without length, leaves the
  // value as it was and avoids dividing by zero.
  if (!local || extent <= 0) return;
  // The rect's own origin is subtracted because local coordinates need not start at the track's
  // edge. On a track from -100 to 100, a local x of 50 gives 0.75, or 0.25 after the flip for
  // RightToLeft.
  float t = horizontal ? (local->x - r.x) / r.width : (local->y - r.y) / r.height;
  t = mathf::clamp01(t);
  if (direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom) t = 1 - t;
  setNormalizedValue(t);
}

void Slider::onPointerDown(const PointerEvent& e) {
  // Overriding replaces the base handler, so it is called here to keep the pressed state working
  // before the value jumps to the pointer.
  Selectable::onPointerDown(e);
  if (isInteractable()) valueFromPointer(e.position);
}

void Slider::onDrag(const PointerEvent& e) {
  if (isInteractable()) valueFromPointer(e.position);
}

}  // namespace engine::ui
