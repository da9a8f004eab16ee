// The snake game's data (assets/data/snake.json): the skins with their prices and pictures,
// the block palette, the rank table and the run's tuning. Read once per process; a missing or
// broken file logs one line and leaves the defaults below.
#pragma once

#include <string>
#include <vector>

#include "engine/math/vec.h"
#include "snake/rank.h"

namespace snake {

struct SkinData {
  std::string name;
  int price = 0;
  std::string head, body, tail;  // picture names
};

struct SnakeTables {
  std::vector<SkinData> skins;
  std::vector<engine::Color> palette;  // numbered blocks, by index
  RankTable rank;
  int beginsize = 4;
  float speed = 4;
};

/// The tables of the asset folder, loaded on first use.
const SnakeTables& tables();
/// Parses the file's text (for tests of the format); bad parts are logged and skipped.
SnakeTables parseTables(const std::string& json);

}  // namespace snake
