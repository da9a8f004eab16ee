// Interactive controls: Button, Toggle (with ToggleGroup) and Slider, over a common
// Selectable that handles interactable state, tints and the pressed scale.
//
// A control is interactable when its own flag is set, its object is active, it is enabled and
// every CanvasGroup above allows interaction. While pressed a control tints its target graphic
// (pressedColor) and scales its object to pressedScale (0.95: the house look); it restores the
// scale on release unless something else changed it meanwhile. A non-interactable control
// shows disabledColor (50 % alpha) and reacts to nothing.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/listeners.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Selectable : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };
  struct Colors {
    Color normal = Color::white();
    Color highlighted = {0.96f, 0.96f, 0.96f, 1};
    Color pressed = {0.78f, 0.78f, 0.78f, 1};
    Color disabled = {1, 1, 1, 0.5f};
  };

  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  /// The own flag, the object's activity and the CanvasGroups above together.
  bool isInteractable() const;

  /// The graphic that is tinted; defaults to the Graphic on the same object.
  Graphic* targetGraphic() const;
  void setTargetGraphic(Graphic* g) { targetGraphic_ = g; }
  Colors colors() const { return colors_; }
  void setColors(Colors c) { colors_ = c; }
  float pressedScale() const { return pressedScale_; }
  void setPressedScale(float s) { pressedScale_ = s; }

  State state() const { return state_; }
  bool isPressed() const { return state_ == State::Pressed; }

  void onPointerEnter(const PointerEvent& e) override;
  void onPointerExit(const PointerEvent& e) override;
  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;

  void awake() override;
  void update() override;
  void onDisable() override;

 protected:
  void refreshState();

 private:
  void applyState(State s);
  bool interactable_ = true;
  bool hovered_ = false;
  bool held_ = false;
  State state_ = State::Normal;
  Colors colors_;
  Ref<Graphic> targetGraphic_;
  float pressedScale_ = 0.95f;
  Vec3 scaleBeforePress_{1, 1, 1};
  bool scaledDown_ = false;
};

class Button : public Selectable, public PointerClickHandler {
 public:
  /// Called in order on every click.
  Listeners<> onClick;
  /// Clicks as a tap would when interactable (e.g. from a key); false when it was not.
  bool click();
  void onPointerClick(const PointerEvent& e) override;
};

class Toggle;

/// Keeps at most one of its toggles on; with allowSwitchOff false, also at least one once any
/// has been switched on.
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff() const { return allowSwitchOff_; }
  void setAllowSwitchOff(bool on) { allowSwitchOff_ = on; }
  bool anyTogglesOn() const;
  std::vector<Toggle*> activeToggles() const;
  /// Switches every member off (notifying each), even when switching off is not allowed.
  void setAllTogglesOff();

  // Membership, kept by Toggle::setGroup.
  void registerToggle(Toggle& t);
  void unregisterToggle(Toggle& t);
  /// Turns the others off because `t` turned on.
  void notifyToggleOn(Toggle& t, bool notify = true);

  /// Makes the group valid once its toggles are set up: with allowSwitchOff false, one on.
  void start() override;

 private:
  std::vector<Ref<Toggle>> toggles_;
  bool allowSwitchOff_ = false;
};

class Toggle : public Selectable, public PointerClickHandler {
 public:
  /// Called with the new value whenever isOn changes.
  Listeners<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);
  ToggleGroup* group() const { return group_.get(); }
  void setGroup(ToggleGroup* g);
  /// Shown while on (the check mark); hidden by disabling it while off.
  Graphic* graphic() const { return graphic_.get(); }
  void setGraphic(Graphic* g);

  void onPointerClick(const PointerEvent& e) override;
  void onDestroy() override;

 private:
  friend class ToggleGroup;
  void set(bool on, bool notify);
  void showGraphic();
  bool isOn_ = true;
  Ref<ToggleGroup> group_;
  Ref<Graphic> graphic_;
};

class Slider : public Selectable, public DragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  /// Called with the new value whenever value changes.
  Listeners<float> onValueChanged;

  /// A slider does not shrink when pressed: the track must stay under the finger.
  Slider() { setPressedScale(1); }

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  void setMinValue(float v);
  void setMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void setWholeNumbers(bool on);
  Direction direction() const { return direction_; }
  void setDirection(Direction d);

  float value() const { return value_; }
  /// Clamped to min..max (rounded with wholeNumbers).
  void setValue(float v);
  void setValueWithoutNotify(float v);
  /// 0..1 over min..max (0 when min == max).
  float normalizedValue() const;
  void setNormalizedValue(float t);

  /// The fill's anchors span 0..normalizedValue along the direction; the handle's anchors sit
  /// at normalizedValue. Either may be null.
  RectTransform* fillRect() const { return fillRect_.get(); }
  void setFillRect(RectTransform* r);
  RectTransform* handleRect() const { return handleRect_.get(); }
  void setHandleRect(RectTransform* r);

  void onPointerDown(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;

 private:
  void set(float v, bool notify);
  float clampValue(float v) const;
  void updateVisuals();
  void valueFromPointer(Vec2 screen);
  float minValue_ = 0, maxValue_ = 1, value_ = 0;
  bool wholeNumbers_ = false;
  Direction direction_ = Direction::LeftToRight;
  Ref<RectTransform> fillRect_;
  Ref<RectTransform> handleRect_;
};

}  // namespace engine::ui
