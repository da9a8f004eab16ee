// The host activity's protocol: every method the game calls on it, the message it answers with
// and the screen the desktop simulator shows. Hosts are made with this table.
#pragma once

#include "engine/host/host.h"

namespace shell {

/// The table, for the life of the program.
const engine::host::Protocol& hostProtocol();

}  // namespace shell
