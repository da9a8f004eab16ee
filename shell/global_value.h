// The values every game shares, read and written through the stored settings on every access
// (so a coin earned in one scene is seen at once everywhere), the record array
// TheRecordNumber and the two prize-draw date-times.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/statics.h"
#include "kit/sound_switches.h"
#include "shell/stored_values.h"

namespace shell {

/// Local date-times of the prize draw, to the second.
using DateTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;

class GlobalValue {
 public:
  // Stored keys (declared with their defaults and rules in shell/stored_values.h; the sound
  // switch in kit/stored_values.h).
  static inline const std::string& coin = stored::coin.key;
  static inline const std::string& apple = stored::apple.key;
  static inline const std::string& videoAppear = stored::videoAppear.key;
  static inline const std::string& commentAppear = stored::commentAppear.key;
  static inline const std::string& uiTpyeAppear = stored::uiTpyeAppear.key;
  static inline const std::string& hutuiAppear = stored::hutuiAppear.key;
  static inline const std::string& allSoundPlay = kit::stored::allSoundPlay.key;
  static inline const std::string& getNoTest_BL = stored::getNoTest_BL.key;
  static inline const std::string& getShowAdsLevel = stored::getShowAdsLevel.key;
  static inline const std::string& sevenDayValue = stored::sevenDayValue.key;
  static inline const std::string& budan = stored::budan.key;
  static inline const std::string& item1 = stored::item1.key;
  static inline const std::string& item2 = stored::item2.key;
  static inline const std::string& item3 = stored::item3.key;
  static inline const std::string& theRecordNumber = stored::theRecordNumber.key;
  static inline const std::string& lastChoujiangTime = stored::lastChoujiangTime.key;
  static inline const std::string& lastAutoOpenChoujiangTime =
      stored::lastAutoOpenChoujiangTime.key;

  /// The shared coin wallet. Credits and debits go through AddCoin, which saturates at the int
  /// range (engine::Store::addInt) instead of wrapping; it returns the new balance.
  static int Coin();
  static void SetCoin(int v);
  static int AddCoin(int delta);
  /// Apples of the knife-throw game. Setting or adding refreshes the knife game's apple label
  /// when its "GeneralFunction" object is in the scene.
  static int Apple();
  static void SetApple(int v);
  static int AddApple(int delta);
  // Host switches; a missing key is written with its default at the first read.
  static int VideoAppear();
  static void SetVideoAppear(int v);
  static int CommentAppear();
  static void SetCommentAppear(int v);
  /// Hub layout: 1 = "Main", 2 = "Main1".
  static int UITpyeAppear();
  static void SetUITpyeAppear(int v);
  static int HutuiAppear();
  static void SetHutuiAppear(int v);
  /// True exactly when the stored int is 1.
  static bool AllSoundPlay();
  static void SetAllSoundPlay(bool v);
  static int GetNoTest_BL();
  static void SetGetNoTest_BL(int v);
  static int GetShowAdsLevel();
  static void SetGetShowAdsLevel(int v);
  static int SevenDayValue();
  static void SetSevenDayValue(int v);
  static int Budan();
  static void SetBudan(int v);
  static int Item1();
  static void SetItem1(int v);
  static int Item2();
  static void SetItem2(int v);
  static int Item3();
  static void SetItem3(int v);

  /// Process state: the record array and the two date-times.
  struct State {
    std::vector<int> TheRecordNumber = std::vector<int>(10, 0);
    DateTime LastChoujiangTime{};
    DateTime LastAutoOpenChoujiangTime{};
  };
  static inline engine::Static<State> state;

  static constexpr int kRecordSize = 10;
  /// Ten flags (see the element table in the docs); read from the store by LoadRecordNumber.
  static std::vector<int>& TheRecordNumber() { return state->TheRecordNumber; }
  /// Replaces TheRecordNumber with the stored array, read as at least ten elements (missing ones,
  /// or all ten when the key is missing or holds no array, are 0).
  static void LoadRecordNumber();
  /// Sets one element and stores the whole array at once. Bad indices log and do nothing.
  static void SetRecord(int index, int value);
  /// Element `index`, 0 for an index the array does not have.
  static int Record(int index);

  static DateTime& LastChoujiangTime() { return state->LastChoujiangTime; }
  static DateTime& LastAutoOpenChoujiangTime() { return state->LastAutoOpenChoujiangTime; }
  static void ReadLastChoujiangTime();
  static void RefreshLastChoujiangTime();
  static void ReadLastAutoOpenChoujiangTime();
  static void RefreshLastAutoOpenChoujiangTime();

  /// Local date-time text "YYYY-MM-DD HH:MM:SS", and back (false when it does not parse).
  static std::string DateTimeText(DateTime t);
  static bool ParseDateTime(const std::string& text, DateTime& out);
  static DateTime Now();
};

}  // namespace shell
