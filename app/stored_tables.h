// Every game's table of stored values (and the shared one), for `playbox settings list` and
// the check that no two declarations of one key disagree.
#pragma once

#include <vector>

#include "engine/store/stored_value.h"

namespace playbox {

std::vector<engine::StoredTable> storedTables();

}  // namespace playbox
