// The stored values the games share and the shell's own, each declared once: its key, default
// and rule. GlobalValue reads and writes the shared ones.
#pragma once

#include "engine/store/stored_value.h"
#include "kit/stored_values.h"

namespace shell::stored {

/// The shared coin wallet.
inline const engine::StoredCounter coin{"Coin"};
/// Apples of the knife-throw game.
inline const engine::StoredCounter apple{"apple"};
// Host switches: written with their default the first time they are read.
inline const engine::StoredInt videoAppear{"videoAppear", 0};
inline const engine::StoredInt commentAppear{"commentAppear", 0};
inline const engine::StoredInt uiTpyeAppear{"uiTpyeAppear", 1};
inline const engine::StoredInt hutuiAppear{"hutuiAppear", 0};
inline const engine::StoredInt getNoTest_BL{"getNoTest_BL", 100};
inline const engine::StoredInt getShowAdsLevel{"getShowAdsLevel", 0};
// Declared for old saves; nothing reads or writes them.
inline const engine::StoredInt sevenDayValue{"sevenDayValue", 0};
inline const engine::StoredInt budan{"budan", 0};
inline const engine::StoredInt item1{"item1", 2};
inline const engine::StoredInt item2{"item2", 2};
inline const engine::StoredInt item3{"item3", 2};
/// Ten flags as an int array in StoredArrayCodec's text.
inline const engine::StoredText theRecordNumber{"TheRecordNumber"};
/// Prize-draw date-times, "YYYY-MM-DD HH:MM:SS".
inline const engine::StoredText lastChoujiangTime{"LastChoujiangTime"};
inline const engine::StoredText lastAutoOpenChoujiangTime{"LastAutoOpenChoujiangTime"};
/// Pay requests not yet delivered (shell/pay_journal.h).
inline const engine::StoredText payJournal{"PayJournal"};

inline engine::StoredTable table() {
  return {"shared",
          {coin.claim(), apple.claim(), videoAppear.claim(), commentAppear.claim(),
           uiTpyeAppear.claim(), hutuiAppear.claim(), kit::stored::allSoundPlay.claim(),
           getNoTest_BL.claim(), getShowAdsLevel.claim(), sevenDayValue.claim(), budan.claim(),
           item1.claim(), item2.claim(), item3.claim(), theRecordNumber.claim(),
           lastChoujiangTime.claim(), lastAutoOpenChoujiangTime.claim(), payJournal.claim()}};
}

}  // namespace shell::stored
