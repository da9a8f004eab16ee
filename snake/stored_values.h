// The snake game's stored values, each declared once: its key, default and rule. Its coins are
// the shared wallet.
#pragma once

#include "engine/store/stored_value.h"

namespace snake::stored {

inline const engine::StoredBest highScore{"_HighScore"};
/// The skin in use.
inline const engine::StoredInt selectedID{"SelectedID", 0};
/// The owned skins, packed (snake/unlock_save.h).
inline const engine::StoredText unlockSave{"_UnlockSave"};
/// The game's own sound switch; any value but 0 is on (only the switch writes 0).
inline const engine::StoredFlag sound{"SnakeSound", true, 1, 0, true};

inline engine::StoredTable table() {
  return {"snake", {highScore.claim(), selectedID.claim(), unlockSave.claim(), sound.claim()}};
}

}  // namespace snake::stored
