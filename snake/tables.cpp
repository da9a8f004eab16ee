// Reading the snake tables with nlohmann-json; every field falls back to its default.
#include "snake/tables.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets/root.h"
#include "engine/core/log.h"

namespace snake {

namespace {

using nlohmann::json;

// Replaces a table only when the array has exactly N entries; a missing array or another length
// leaves the default whole. An entry that is not a number throws, and parseTables catches it.
template <size_t N>
void readFive(const json& j, const char* name, std::array<float, N>& out) {
  if (!j.contains(name) || !j[name].is_array() || j[name].size() != N) return;
  for (size_t i = 0; i < N; ++i) out[i] = j[name][i].get<float>();
}

std::string readFile(const std::string& relative) {
  std::ifstream in(engine::assets::path(relative));
  if (!in) {
    engine::log("Snake tables: cannot read " + relative);
    return "";
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

// A parsing fault is logged and does not reach the caller. What was read before it stays in t and
// later fields keep their defaults, so the order of the reads decides what survives a bad file.
SnakeTables parseTables(const std::string& text) {
  SnakeTables t;
  try {
    json j = json::parse(text);
    for (const json& s : j.value("skins", json::array()))
      t.skins.push_back({s.value("name", ""), s.value("price", 0), s.value("head", ""),
                         s.value("body", ""), s.value("tail", "")});
    for (const json& c : j.value("palette", json::array())) {
      // A colour of another length is left out, so later ones move up an index. Channels are
      // divided by 255: 51 becomes 0.2.
      if (!c.is_array() || c.size() != 3) continue;
      t.palette.push_back(
          {c[0].get<float>() / 255.0f, c[1].get<float>() / 255.0f, c[2].get<float>() / 255.0f, 1});
    }
    if (j.contains("rank")) {
      readFive(j["rank"], "scoredPeriod", t.rank.scoredPeriod);
      readFive(j["rank"], "periodBasedScore", t.rank.periodBasedScore);
      readFive(j["rank"], "periodUpLimit", t.rank.periodUpLimit);
    }
    t.beginsize = j.value("beginsize", t.beginsize);
    t.speed = j.value("speed", t.speed);
  } catch (const std::exception& e) {
    engine::log(std::string("Snake tables: unreadable: ") + e.what());
  }
  return t;
}

// The file is read on the first call and kept, so later edits show only after a restart.
const SnakeTables& tables() {
  static const SnakeTables loaded = parseTables(readFile("data/snake.json"));
  return loaded;
}

}  // namespace snake
