// The gunman game's data from assets/data/gunman.json: the palette of level colours, the guns
// of the shop row and the bosses' names and looks. Read once per process; a broken entry logs
// one line and is skipped.
#pragma once

#include <string>
#include <vector>

#include "engine/math/vec.h"

namespace gunman {

struct GunData {
  std::string name;  // the shop item's object name ("Pistol", ...)
  std::string picture;
  int price = 0;
  bool unlockedByDefault = false;
  float numberOfShots = 2;
  float delayBetweenShots = 0.1f;
  int bulletDamage = 3;
  float ySpread = 0.1f;
};

struct BossData {
  std::string name;
  std::string look;
};

struct Tables {
  std::vector<engine::Color> levelColors;
  std::vector<GunData> guns;
  std::vector<BossData> bosses;
};

const Tables& tables();
/// "#rrggbb" as a colour; nullopt-like fallback: white, with a log line.
engine::Color colorFromHex(const std::string& text);

}  // namespace gunman
