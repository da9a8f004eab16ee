// KTimerText: the clock routine and the clock formats.
#include "kit/timer_text.h"
#include "engine/ui/number_label.h"

#include <cstdio>
#include <cstdlib>

namespace kit {

std::string KTimerText::FormatTime(int seconds, bool showHour, bool showMinute, bool showSecond) {
  long long span = seconds;
  const char* sign = span < 0 ? "-" : "";
  span = std::llabs(span);
  int hours = int(span / 3600 % 24);
  int minutes = int(span / 60 % 60);
  int secs = int(span % 60);
  char buf[32];
  if (showHour && showMinute && showSecond)
    std::snprintf(buf, sizeof buf, "%s%02d:%02d:%02d", sign, hours, minutes, secs);
  else if (showHour && showMinute)
    std::snprintf(buf, sizeof buf, "%s%02d:%02d", sign, hours, minutes);
  else
    std::snprintf(buf, sizeof buf, "%s%02d:%02d", sign, minutes, secs);
  return buf;
}

void KTimerText::start() {
  textUI_ = getComponent<engine::ui::Text>();
  UpdateText();
  if (runOnStart) Run();
}

void KTimerText::onDisable() {
  Stop();
}

void KTimerText::Run() {
  if (isRunning_) return;
  if (timeValue > 0) {
    isRunning_ = true;
    clockRoutine_ = startRoutine(clock());
    if (!clockRoutine_.valid()) isRunning_ = false;  // inactive object: nothing runs
  } else {
    onCountDownComplete.invoke();
  }
}

void KTimerText::Stop() {
  isRunning_ = false;
  // Ending the routine now (rather than at its next step) keeps a Stop() followed by a Run()
  // within the same second from leaving two clocks ticking.
  if (clockRoutine_.valid()) stopRoutine(clockRoutine_);
  clockRoutine_ = {};
}

void KTimerText::SetTime(int value) {
  timeValue = value < 0 ? 0 : value;
  UpdateText();
}

void KTimerText::AddTime(int value) {
  timeValue += value;
  UpdateText();
}

void KTimerText::UpdateText() {
  if (!textUI_) textUI_ = getComponent<engine::ui::Text>();
  if (engine::ui::Text* t = textUI_.get())
    engine::ui::setNumberText(t, FormatTime(timeValue, showHour, showMinute, showSecond));
}

engine::Routine KTimerText::clock() {
  UpdateText();
  co_await engine::wait::seconds(1);
  for (;;) {
    if (!isRunning_) co_return;
    if (countUp) {
      ++timeValue;
    } else if (timeValue > 0) {
      --timeValue;
    } else {
      isRunning_ = false;
      clockRoutine_ = {};
      onCountDownComplete.invoke();  // it may Run() again: that is a new routine
      co_return;
    }
    UpdateText();
    co_await engine::wait::seconds(1);
  }
}

}  // namespace kit
