// KToast: short messages shown one after another in a bar that fits its width to the text.
// Each toast shows for its time and then takes 1 s to leave, so toasts never overlap.
//
//   kit::KToast::instance()->ShowMessage("你获得了 52 苹果", 1.5f);
//
// The toast object's direct children (the bar and the text) are hidden while idle. An
// Animator on the toast object, when there is one, gets the bool "show" (kit/scene_parts.h
// builds the whole toast).
#pragma once

#include <deque>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace kit {

class KToast : public engine::Component {
 public:
  struct AToast {
    std::string msg;
    float time = 0;  // seconds shown
  };

  static KToast* instance();

  engine::Ref<engine::ui::RectTransform> backgroundTransform;  // the bar
  engine::Ref<engine::ui::RectTransform> messageTransform;     // carries the Text
  bool isShowing = false;
  std::deque<AToast> queue;  // waiting, oldest first
  /// Counts and animates on real time, so toasts come and go while the game is paused.
  bool unscaledTime = true;

  /// Queues `msg` for `time` seconds (negative or NaN: 0) and shows the oldest
  /// waiting toast when none is showing.
  void ShowMessage(const std::string& msg, float time);
  /// The text of the toast showing now ("" when idle).
  std::string shownText() const;

  void awake() override;
  void update() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  void showNext();
  engine::Routine present(AToast toast);
  void showChildren(bool on);
  engine::Ref<engine::Animator> animator_;
  engine::RoutineHandle presenting_;
};

}  // namespace kit
