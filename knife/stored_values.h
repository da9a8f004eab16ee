// The knife game's stored values, each declared once: its key, default and rule.
#pragma once

#include "engine/store/stored_value.h"
#include "kit/stored_values.h"

namespace knife::stored {

// First results count: a game over at 0 on a fresh install stores 0.
inline const engine::StoredBest highScore{"Player's HighScore", 0, true};
/// Kept for old saves; the apples the game shows are the shared ones.
inline const engine::StoredCounter playerApple{"Player's Apple"};
inline const engine::StoredInt selectedKnifeIndex{"SelectedKnifeIndex", 0};
/// Decimal Windows file time of the next gift.
inline const engine::StoredText lastBonusTime{"LastBonusTime"};
/// Knife k > 0 is owned when its flag is 1 (knife 0 always is).
inline const engine::StoredFlagFamily knifeUnlock{"KnifeUnlock_"};

inline engine::StoredTable table() {
  return {"knife",
          {highScore.claim(), playerApple.claim(), selectedKnifeIndex.claim(),
           kit::stored::gameSound.claim(), kit::stored::gameVibration.claim(),
           lastBonusTime.claim(), knifeUnlock.claim()}};
}

}  // namespace knife::stored
