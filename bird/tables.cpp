// Reading the bird shop table with nlohmann-json; every field falls back to its default.
#include "bird/tables.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "bird/shop.h"
#include "engine/assets/root.h"
#include "engine/core/log.h"

namespace bird {

namespace {

engine::Color colourFrom(const std::string& text) {
  // Takes only the form "#ffc93c", a hash and six digits. Other lengths, an empty text included,
  // give white.
  if (text.size() != 7 || text[0] != '#') return engine::Color::white();
  unsigned value = 0;
  std::istringstream(text.substr(1)) >> std::hex >> value;
  return engine::Color::hex(value);
}

std::vector<BirdEntry> load() {
  std::vector<BirdEntry> birds;
  std::ifstream in(engine::assets::path("data/bird_shop.json"));
  // The false turns exceptions off, so a missing or malformed file comes back as a discarded value
  // and is handled below.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    engine::log("Bird shop: cannot read data/bird_shop.json");
  } else {
    for (const nlohmann::json& b : j.value("birds", nlohmann::json::array())) {
      // A skipped entry leaves no gap: the birds after it move down one index.
      if (!b.is_object()) continue;
      BirdEntry e;
      e.picture = b.value("picture", "");
      // Buying adds minus the price to the wallet, so a negative price would pay coins out.
      e.price = std::max(0, b.value("price", 0));
      e.tint = colourFrom(b.value("tint", ""));
      birds.push_back(std::move(e));
    }
  }
  if (birds.size() != size_t(kBirds))
    engine::log("Bird shop: " + std::to_string(birds.size()) + " birds in the table, not " +
                std::to_string(kBirds));
  // Makes each index from 0 to 19 valid. A table of 17 gains three white birds at price 0, and a
  // longer one is cut. The picture check comes after this so that the added birds get one too.
  birds.resize(size_t(kBirds));
  for (size_t i = 0; i < birds.size(); ++i)
    if (birds[i].picture.empty()) birds[i].picture = "bird_look_01";
  return birds;
}

}  // namespace

const std::vector<BirdEntry>& birdTable() {
  // Loaded on the first call and kept, so the returned reference stays valid and later edits to
  // the file are not seen.
  static const std::vector<BirdEntry> table = load();
  return table;
}

}  // namespace bird
