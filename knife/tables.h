// The knife game's data tables: the normal wheels of levels 1 to 50 and the boss wheels
// (assets/data/knife_wheels.json) and the shop's knives (assets/data/knife_shop.json).
// Read once per process; a missing or broken file logs one line and gives empty tables.
#pragma once

#include <string>
#include <vector>

#include "knife/wheel.h"

namespace knife {

struct WheelData {
  int totalKnife = 5;
  std::vector<RotationVariation> rotation;
  std::vector<LevelVariation> layouts;
  std::string name;     // bosses only
  std::string picture;  // bosses only
};

struct ShopKnifeData {
  std::string name;
  std::string picture;
};

struct KnifeTables {
  std::vector<WheelData> wheels;
  std::vector<WheelData> bosses;
  std::vector<ShopKnifeData> knives;
};

/// The tables of the asset folder, loaded on first use.
const KnifeTables& tables();
/// Parses the two files' texts (for tests of the format); bad parts are logged and skipped.
KnifeTables parseTables(const std::string& wheelsJson, const std::string& shopJson);

}  // namespace knife
