// The stored sound switches the shared sound player obeys (1 = on): the knife settings'
// "GameSound" and "GameVibration" (on by default) and the collection's "allSoundPlay" (off
// until a player sets it), which the shell's GlobalValue reads through here.
#pragma once

namespace kit {

inline constexpr const char* kGameSoundKey = "GameSound";
inline constexpr const char* kGameVibrationKey = "GameVibration";
inline constexpr const char* kAllSoundPlayKey = "allSoundPlay";

bool GameSound();
void SetGameSound(bool on);
bool GameVibration();
void SetGameVibration(bool on);
bool AllSoundPlay();
void SetAllSoundPlay(bool on);

}  // namespace kit
