// The stair gunman's stored values, each declared once: its key, default and rule.
#pragma once

#include "engine/store/stored_value.h"

namespace gunman::stored {

/// The level being played, from 1.
inline const engine::StoredCounter currentLevel{"CurrentLevel", 1};
inline const engine::StoredBest highScore{"HIGHSCORE"};
/// The game's own wallet.
inline const engine::StoredCounter specialPoints{"SPECIALPOINTS"};
inline const engine::StoredCounter lifeTimeScore{"LIFETIMESCORE"};
inline const engine::StoredCounter numberOfGames{"NUMBER_OF_GAMES"};
/// Names of the bought guns, each followed by a comma.
inline const engine::StoredText boughtItems{"BOUGHTITEMS"};
/// Name of the gun in use.
inline const engine::StoredText shopItemToUse{"SHOPITEMTOUSE"};
/// Written when the tutorial shows; nothing reads it.
inline const engine::StoredFlag tutorialShown{"TUTORIALSHOWN"};
/// Any value but 0: the like page was visited.
inline const engine::StoredFlag facebookLiked{"FACEBOOKLIKED", false, 1, 0, true};

inline engine::StoredTable table() {
  return {"gunman",
          {currentLevel.claim(), highScore.claim(), specialPoints.claim(), lifeTimeScore.claim(),
           numberOfGames.claim(), boughtItems.claim(), shopItemToUse.claim(), tutorialShown.claim(),
           facebookLiked.claim()}};
}

}  // namespace gunman::stored
