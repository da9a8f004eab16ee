// Multicast callbacks of the kit (a dialog's onDialogOpened, the balance's onBalanceChanged):
// add() returns an id for remove(), invoke() with nothing added does nothing ("when set").
#pragma once

#include "engine/ui/listeners.h"

namespace kit {

template <class... Args>
using Callback = engine::ui::Listeners<Args...>;

}  // namespace kit
