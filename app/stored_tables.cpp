// The tables of stored values: the shared one first, then the kit's and each game's.
#include "app/stored_tables.h"

#include "bird/stored_values.h"
#include "gunman/stored_values.h"
#include "kit/stored_values.h"
#include "knife/stored_values.h"
#include "shell/stored_values.h"
#include "snake/stored_values.h"
#include "zigzag/stored_values.h"

namespace playbox {

std::vector<engine::StoredTable> storedTables() {
  // The chicken toy stores nothing.
  return {shell::stored::table(), kit::stored::table(),   knife::stored::table(),
          bird::stored::table(),  snake::stored::table(), gunman::stored::table(),
          zigzag::stored::table()};
}

}  // namespace playbox
