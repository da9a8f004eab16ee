// The stored sound switches the shared sound player obeys (1 = on): the knife settings'
// "GameSound" and "GameVibration" (on by default) and the collection's "allSoundPlay" (off
// until a player sets it), which the shell's GlobalValue reads through here. Declared in
// kit/stored_values.h.
#pragma once

namespace kit {

bool GameSound();
void SetGameSound(bool on);
bool GameVibration();
void SetGameVibration(bool on);
bool AllSoundPlay();
void SetAllSoundPlay(bool on);

}  // namespace kit
