// Reading assets/data/gunman.json with nlohmann-json; every field falls back to its default.
#include "gunman/tables.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets/root.h"
#include "engine/core/log.h"

namespace gunman {

namespace {
using nlohmann::json;

// Turns the game's JSON file into one constant Tables value, loaded on the first tables() call and
// shared by later ones. The loader goes through colours, guns and bosses in turn, fills absent
// fields with defaults and passes colour text to colorFromHex. Without a usable file the lists
// stay empty, so callers must cope with that.
Tables load() {
  Tables t;
  std::ifstream in(engine::assets::path("data/gunman.json"));
  // With exceptions switched off, bad text or a file that did not open gives a discarded value,
  // which the next check catches.
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    engine::log("gunman: data/gunman.json is missing or not JSON");
    return t;
  }
  for (const json& c : j.value("levelColors", json::array()))
    if (c.is_string()) t.levelColors.push_back(colorFromHex(c.get<std::string>()));
  for (const json& g : j.value("guns", json::array())) {
    if (!g.is_object() || !g.contains("name")) {
      engine::log("gunman: a gun without a name is skipped");
      continue;
    }
    GunData d;
    d.name = g.value("name", "");
    d.picture = g.value("picture", "");
    d.price = g.value("price", 0);
    d.unlockedByDefault = g.value("unlockedByDefault", false);
    d.numberOfShots = g.value("numberOfShots", 2.0f);
    d.delayBetweenShots = g.value("delayBetweenShots", 0.1f);
    d.bulletDamage = g.value("bulletDamage", 3);
    d.ySpread = g.value("ySpread", 0.1f);
    t.guns.push_back(d);
  }
  for (const json& b : j.value("bosses", json::array())) {
    if (!b.is_object()) continue;
    t.bosses.push_back({b.value("name", "Unnamed"), b.value("look", "")});
  }
  return t;
}
}  // namespace

engine::Color colorFromHex(const std::string& text) {
  if (text.size() == 7 && text[0] == '#') {
    // stoul throws when the text after '#' does not begin with a number; the empty catch then
    // falls through to the log line and white.
    try {
      return engine::Color::hex(unsigned(std::stoul(text.substr(1), nullptr, 16)));
    } catch (...) {
    }
  }
  engine::log("gunman: '" + text + "' is not a #rrggbb colour");
  return engine::Color::white();
}

const Tables& tables() {
  static const Tables t = load();
  return t;
}

}  // namespace gunman
