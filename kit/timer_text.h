// KTimerText: a clock text that counts whole seconds up or down, one step a second, and says
// when a count-down has passed zero. Put it beside an engine::ui::Text.
//
//   auto* clock = obj->addComponent<kit::KTimerText>();
//   clock->countUp = false;
//   clock->onCountDownComplete.add([] { /* time is up */ });
//   clock->SetTime(90);   // "01:30"
//   clock->Run();         // 01:30, 01:29, ... 00:00, then the callback a second later
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "kit/callback.h"

namespace kit {

class KTimerText : public engine::Component {
 public:
  bool countUp = true;
  bool runOnStart = false;
  int timeValue = 0;  // whole seconds
  bool showHour = false;
  bool showMinute = true;
  bool showSecond = true;
  /// Raised when a count-down passes zero, and by Run() when there is nothing to count.
  Callback<> onCountDownComplete;

  /// Starts the clock. Does nothing while it runs; with nothing to count (timeValue 0 or
  /// less) raises onCountDownComplete at once, whichever way it counts.
  void Run();
  /// Stops the clock where it stands, without writing the text again.
  void Stop();
  /// Sets the value (negative values become 0) and writes the text.
  void SetTime(int value);
  /// Adds to the value (no lower bound) and writes the text.
  void AddTime(int value);
  /// Writes timeValue into the text as the fields choose (see FormatTime).
  void UpdateText();
  bool isRunning() const { return isRunning_; }

  /// "HH:MM:SS" with hours, minutes and seconds shown; "HH:MM" with hours and minutes only;
  /// "MM:SS" for every other choice (hours dropped). Hours wrap at a day. A negative span is
  /// written as its size with one leading "-".
  static std::string FormatTime(int seconds, bool showHour, bool showMinute, bool showSecond);

  void start() override;
  void onDisable() override;

 private:
  engine::Routine clock();
  bool isRunning_ = false;
  engine::RoutineHandle clockRoutine_;
  engine::Ref<engine::ui::Text> textUI_;
};

}  // namespace kit
