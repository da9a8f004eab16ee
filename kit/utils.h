// KCUtils: static helpers over the stored settings (booleans, doubles as text, time stamps),
// rules that say whether an action may run again yet, scene loading (optionally through the
// screen fader) and a random pick.
//
//   if (kit::KCUtils::IsActionAvailable("daily_gift", 24 * 3600, true)) { ...;
//     kit::KCUtils::SetActionTime("daily_gift"); }
//   kit::KCUtils::LoadScene(1, true);   // fade out, then load build index 1
#pragma once

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace kit {

class KCUtils {
 public:
  /// Stored as the int 1 or 0.
  static void SetBool(const std::string& key, bool value);
  /// True when the stored int (or, when absent, the default as 1/0) is 1.
  static bool GetBool(const std::string& key, bool defaultValue);

  /// Stored as the shortest decimal text that parses back to the same double.
  static void SetDouble(const std::string& key, double value);
  /// `defaultValue` when the key is absent; 0 for an empty text; `defaultValue` (and one log
  /// line) for a text that is not a number.
  static double GetDouble(const std::string& key, double defaultValue);
  static double GetDouble(const std::string& key) { return GetDouble(key, 0); }
  static std::string DoubleToString(double target);
  /// 0 for an empty text; NaN (and one log line) for a text that is not a number.
  static double StringToDouble(const std::string& target);

  /// Key "buy_item": written as 1; IsBuyItem is true when it holds 1.
  static void SetBuyItem();
  static bool IsBuyItem();

  /// Seconds, days and milliseconds since 1970 of the local clock time (see kit/clock.h).
  static double GetCurrentTime();
  static double GetCurrentTimeInDays();
  static double GetCurrentTimeInMills();

  /// Stamps action + "_time" with now, or with the given time.
  static void SetActionTime(const std::string& action);
  static void SetActionTime(const std::string& action, double time);
  /// The stamp, 0 when absent.
  static double GetActionTime(const std::string& action);
  /// Seconds since the stamp; 0 when there is none (or it is 0).
  static double GetActionDeltaTime(const std::string& action);
  /// With a stamp: true once `time` whole seconds have passed since it. Without one: true when
  /// `availableFirstTime`; otherwise the stamp is set now and the answer is false, so the
  /// action becomes available `time` seconds from now.
  static bool IsActionAvailable(const std::string& action, int time, bool availableFirstTime);

  /// Loads the scene with this build index at the end of the frame; with `useScreenFader` the
  /// screen fades to black first (kit/screen_fader.h).
  static void LoadScene(int sceneIndex, bool useScreenFader);
  /// LoadScene with the active scene's build index.
  static void ReloadScene(bool useScreenFader);

  /// A uniformly chosen element; an empty array logs one line and gives T{}.
  template <class T>
  static T GetRandom(const std::vector<T>& array) {
    if (array.empty()) {
      engine::log("KCUtils.GetRandom: the array is empty");
      return T{};
    }
    return array[size_t(engine::random().range(0, int(array.size())))];
  }
};

}  // namespace kit
