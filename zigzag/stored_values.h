// The zig-zag game's stored values, each declared once: its key, default and rule.
#pragma once

#include "engine/store/stored_value.h"

namespace zigzag::stored {

inline const engine::StoredBest bestScore{"BESTSCORE1"};
/// The game's own wallet. A missing key reads as the wallet's scene-set initialCoins.
inline const engine::StoredCounter coins{"TARVIK_COINS"};
inline const engine::StoredFlag mute{"MutePreference"};
/// Index of the character in use.
inline const engine::StoredInt currentCharacter{"TARVIK_CURRENT_CHARACTER", 0};
/// Tick text of the next daily reward (zigzag/tick_text.h).
inline const engine::StoredText dailyRewardTime{"TARVIKGAMES_DAILY_REWARD_TIME"};
/// The character waiting for a video.
inline const engine::StoredText characterName1{"characterName1"};
/// A character is owned when 1 is stored under its upper-cased name.
inline const engine::StoredFlagFamily characterUnlocked{"", false, 1, 0, false};

/// The claims above, the unlock flags as one claim per character of the character table
/// (data/zigzag_characters.json; none when it cannot be read). In zigzag/descriptor.cpp.
engine::StoredTable table();

}  // namespace zigzag::stored
