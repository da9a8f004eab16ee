// The kit's stored values, each declared once: its key, default and rule.
#pragma once

#include "engine/store/stored_value.h"

namespace kit::stored {

/// The kit's soft currency (KCurrencyController).
inline const engine::StoredCounter currency{"ruby", 10};
// The switches the shared sound player obeys: the knife settings' sound and vibration (claimed
// by the knife game, whose settings set them), the collection's sound switch (claimed with the
// shared values) and the player's own switch, read in the start scene.
inline const engine::StoredFlag gameSound{"GameSound", true};
inline const engine::StoredFlag gameVibration{"GameVibration", true};
inline const engine::StoredFlag allSoundPlay{"allSoundPlay", false};
inline const engine::StoredFlag isSound{"IsSound", true};
inline const engine::StoredFlag soundEnabled{"sound_enabled", true};
inline const engine::StoredFlag musicEnabled{"music_enabled", true};
inline const engine::StoredFlag buyItem{"buy_item", false};
/// When an action last ran (KCUtils), as the text of a double: action + "_time".
inline const engine::StoredTextFamily actionTime{"", "_time"};

inline engine::StoredTable table() {
  return {"kit",
          {currency.claim(), isSound.claim(), soundEnabled.claim(), musicEnabled.claim(),
           buyItem.claim(), actionTime.claim()}};
}

}  // namespace kit::stored
