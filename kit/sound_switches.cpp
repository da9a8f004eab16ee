// The stored sound switches.
#include "kit/sound_switches.h"

#include "engine/store/store.h"

namespace kit {

bool GameSound() {
  return engine::store().getInt(kGameSoundKey, 1) == 1;
}
void SetGameSound(bool on) {
  engine::store().setInt(kGameSoundKey, on ? 1 : 0);
}
bool GameVibration() {
  return engine::store().getInt(kGameVibrationKey, 1) == 1;
}
void SetGameVibration(bool on) {
  engine::store().setInt(kGameVibrationKey, on ? 1 : 0);
}
bool AllSoundPlay() {
  return engine::store().getInt(kAllSoundPlayKey, 0) == 1;
}
void SetAllSoundPlay(bool on) {
  engine::store().setInt(kAllSoundPlayKey, on ? 1 : 0);
}

}  // namespace kit
