// KCUtils: stored values, time stamps and scene loading.
#include "kit/utils.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/world.h"
#include "engine/store/store.h"
#include "kit/clock.h"
#include "kit/screen_fader.h"
#include "kit/stored_values.h"

namespace kit {
namespace {

// Parses the whole text as a double; false for anything else.
bool parseDouble(const std::string& text, double& out) {
  // std::from_chars takes neither leading spaces nor a plus sign, so both are stepped over by
  // hand: " +1.5" reads as 1.5.
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && *first == ' ') ++first;
  if (first < last && *first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, out);
  // The number must reach the end of the text. "12abc" parses as 12 but stops at the "a", so it is
  // refused, and so is "12 " with its trailing space.
  return ec == std::errc() && end == last;
}

}  // namespace

void KCUtils::SetBool(const std::string& key, bool value) {
  engine::store().setInt(key, value ? 1 : 0);
}

bool KCUtils::GetBool(const std::string& key, bool defaultValue) {
  return engine::store().getInt(key, defaultValue ? 1 : 0) == 1;
}

std::string KCUtils::DoubleToString(double target) {
  char buf[64];
  // Without a precision argument to_chars writes the shortest text that round-trips, whatever the
  // locale. A double needs about 24 characters that way, so 64 leave ample room.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, target);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

double KCUtils::StringToDouble(const std::string& target) {
  if (target.empty()) return 0;
  double value = 0;
  if (!parseDouble(target, value)) {
    engine::log("KCUtils.StringToDouble: '" + target + "' is not a number");
    return std::numeric_limits<double>::quiet_NaN();
  }
  return value;
}

void KCUtils::SetDouble(const std::string& key, double value) {
  engine::store().setString(key, DoubleToString(value));
}

double KCUtils::GetDouble(const std::string& key, double defaultValue) {
  if (!engine::store().hasKey(key)) return defaultValue;
  double value = StringToDouble(engine::store().getString(key));
  // NaN stands for unreadable text here. A stored "nan" parses without a log line and also ends in
  // the default.
  return std::isnan(value) ? defaultValue : value;
}

void KCUtils::SetBuyItem() {
  stored::buyItem.set(true);
}

bool KCUtils::IsBuyItem() {
  return stored::buyItem.get();
}

double KCUtils::GetCurrentTime() {
  return clock::localSeconds();
}

double KCUtils::GetCurrentTimeInDays() {
  return GetCurrentTime() / 86400.0;
}

double KCUtils::GetCurrentTimeInMills() {
  return GetCurrentTime() * 1000.0;
}

void KCUtils::SetActionTime(const std::string& action) {
  SetActionTime(action, GetCurrentTime());
}

void KCUtils::SetActionTime(const std::string& action, double time) {
  SetDouble(stored::actionTime.at(action).key, time);
}

double KCUtils::GetActionTime(const std::string& action) {
  return GetDouble(stored::actionTime.at(action).key, 0);
}

double KCUtils::GetActionDeltaTime(const std::string& action) {
  double stamp = GetActionTime(action);
  // A stamp of 0 counts as no stamp; otherwise the result would be the whole time since 1970.
  if (stamp == 0) return 0;
  return GetCurrentTime() - stamp;
}

bool KCUtils::IsActionAvailable(const std::string& action, int time, bool availableFirstTime) {
  // This asks whether the key exists, so a stored stamp of 0 still counts as a stamp here, unlike
  // in GetActionDeltaTime.
  if (stored::actionTime.at(action).has()) {
    // Part seconds are dropped: with `time` 60, 59.9 s become 59 and the answer is false; at 60.0
    // s it is true.
    double passed = std::trunc(GetCurrentTime() - GetActionTime(action));
    return passed >= double(time);
  }
  // Nothing is stamped on this path. The caller must call SetActionTime after acting, or the next
  // call finds no stamp and says true again.
  if (availableFirstTime) return true;
  SetActionTime(action);
  return false;
}

void KCUtils::LoadScene(int sceneIndex, bool useScreenFader) {
  // Checked before the fader starts, so a bad index never begins a fade.
  if (!engine::findScene(sceneIndex)) {
    engine::log("KCUtils.LoadScene: no scene with build index " + std::to_string(sceneIndex));
    return;
  }
  if (useScreenFader)
    ScreenFader::FadeOutAndLoad(sceneIndex);
  else
    engine::world().loadScene(sceneIndex);
}

void KCUtils::ReloadScene(bool useScreenFader) {
  LoadScene(engine::world().activeSceneIndex(), useScreenFader);
}

}  // namespace kit
