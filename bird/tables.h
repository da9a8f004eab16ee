// The bird shop's table: for each of the 20 birds its picture, its price in "Bill" coins and
// the tint of its shop cell (assets/data/bird_shop.json, read once per process).
#pragma once

#include <string>
#include <vector>

#include "engine/math/vec.h"

namespace bird {

struct BirdEntry {
  std::string picture;
  int price = 0;
  engine::Color tint = engine::Color::white();
};

/// The 20 birds in index order. A missing or broken table logs one line and gives plain birds
/// so the shop still opens.
const std::vector<BirdEntry>& birdTable();

}  // namespace bird
