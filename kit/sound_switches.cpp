// The stored sound switches.
#include "kit/sound_switches.h"

#include "kit/stored_values.h"

namespace kit {

// No copy is kept in this file: each getter asks the stored value again, and callers need not
// include the store's own header.
bool GameSound() {
  return stored::gameSound.get();
}
void SetGameSound(bool on) {
  stored::gameSound.set(on);
}
bool GameVibration() {
  return stored::gameVibration.get();
}
void SetGameVibration(bool on) {
  stored::gameVibration.set(on);
}
bool AllSoundPlay() {
  return stored::allSoundPlay.get();
}
void SetAllSoundPlay(bool on) {
  stored::allSoundPlay.set(on);
}

}  // namespace kit
