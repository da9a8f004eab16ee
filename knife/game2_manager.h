// Game2Manager: the knife game's process-wide state (score, level, game-over flag, chosen
// knife) and its stored settings (best score, switches, the next gift time). Shared by the
// scenes "1.Home" and "1.Game".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/world.h"

namespace knife {

class Game2Manager {
 public:
  // --- run state (fresh in every process) ---------------------------------------------------
  static bool isGameOver();
  static void setIsGameOver(bool on);
  /// The knife chosen in the shop; empty means the game flow's default knife.
  static const std::optional<engine::Template>& selectedKnifePrefab();
  static void setSelectedKnifePrefab(std::optional<engine::Template> knife);
  /// Knives stuck in this game; setting it refreshes the game flow's labels.
  static int score();
  static void setScore(int value);
  /// Current level, from 1; setting it refreshes the game flow's labels.
  static int Stage();
  static void setStage(int value);

  // --- stored -----------------------------------------------------------------------------
  static int HighScore();  // "Player's HighScore"
  /// Keeps `value` when it beats the best (or is the first result stored).
  static void setHighScore(int value);
  /// "Player's Apple": kept for old saves; setting it also shows the shared apple count on
  /// the apple label.
  static int Apple();
  static void setApple(int value);
  static int SelectedKnifeIndex();  // "SelectedKnifeIndex"
  static void setSelectedKnifeIndex(int value);
  static bool Sound();  // "GameSound", 1 = on
  static void setSound(bool on);
  static bool Vibration();  // "GameVibration", 1 = on
  static void setVibration(bool on);

  /// "LastBonusTime": decimal Windows file time (100 ns ticks since 1601, UTC). Missing or
  /// unreadable text reads as now.
  static double NextGiftTime();  // as local clock seconds since 1970 (kit/clock.h)
  static void setNextGiftTime(double localSeconds);
  /// NextGiftTime minus now, in seconds.
  static double RemendingTimeSpanForGift();
  static bool GiftAvalible();

  /// Height and width of the visible world through the main camera; 0 without one.
  static float ScreenHeight();
  static float ScreenWidth();

  // File time text <-> local clock seconds (exposed for tests of the stored format).
  static std::string toFileTimeText(double localSeconds);
  static std::optional<double> fromFileTimeText(const std::string& text);
};

}  // namespace knife
