// The bird game's stored values, each declared once: its key, default and rule.
#pragma once

#include "engine/store/stored_value.h"

namespace bird::stored {

/// The last chosen control mode: 1 voice, 2 touch (anything else selects voice).
inline const engine::StoredInt whatMode{"WhatMode", 0};
/// A restart is pending (2) or not (1): "RS" for the start screen, "RE" for the bird.
inline const engine::StoredFlag restartStart{"RS", false, 2, 1};
inline const engine::StoredFlag restartEnter{"RE", false, 2, 1};
/// Deaths, counted back to 0 after the fifth.
inline const engine::StoredCounter deathCount{"DEATHCOUNT"};
/// The bird game's own wallet.
inline const engine::StoredCounter bill{"Bill"};
// First results count: the first score is stored even when it is 0.
inline const engine::StoredBest bestScore{"BESTscore", 0, true};
inline const engine::StoredInt whatBird{"WhatBird", 0};
/// The bird whose video unlock is under way (a shop panel's Key).
inline const engine::StoredText unClickBirdKey{"UnClickBirdKey"};
/// Read only: 2 removes the no-advert button.
inline const engine::StoredFlag ads{"ADS", false, 2, 0};
/// Bird k > 0 is owned when "BS" + (k + 1) holds 2.
inline const engine::StoredFlagFamily birdOwned{"BS", false, 2, 0};

inline engine::StoredTable table() {
  return {"bird",
          {whatMode.claim(), restartStart.claim(), restartEnter.claim(), deathCount.claim(),
           bill.claim(), bestScore.claim(), whatBird.claim(), unClickBirdKey.claim(), ads.claim(),
           birdOwned.claim()}};
}

}  // namespace bird::stored
