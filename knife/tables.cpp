// Reading the knife tables with nlohmann-json; every field falls back to its default.
#include "knife/tables.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets/root.h"
#include "engine/core/log.h"

namespace knife {

namespace {

using nlohmann::json;

// Turns the JSON text of the two data files into KnifeTables. The first call of tables() reads
// both files and passes their texts to parseTables, which builds each wheel and boss with
// wheelFrom, and that uses curveFrom for easing curves. The helpers catch no JSON exceptions, so a
// value of the wrong type ends up in parseTables.
engine::Curve curveFrom(const json& keys) {
  std::vector<engine::Keyframe> frames;
  for (const json& k : keys) {
    if (!k.is_array() || k.size() < 2) continue;
    engine::Keyframe f;
    f.time = k[0].get<float>();
    f.value = k[1].get<float>();
    // Tangents are taken only as a pair: [0.5, 1] and [0.5, 1, 2] both keep the default tangents.
    if (k.size() >= 4) {
      f.inTangent = k[2].get<float>();
      f.outTangent = k[3].get<float>();
    }
    frames.push_back(f);
  }
  // One key cannot describe a change, so fewer than two usable keys give a straight line from (0,
  // 0) to (1, 1).
  if (frames.size() < 2) return engine::Curve::linear(0, 0, 1, 1);
  return engine::Curve(std::move(frames));
}

WheelData wheelFrom(const json& j) {
  WheelData w;
  w.totalKnife = j.value("totalKnife", 5);
  w.name = j.value("name", "");
  w.picture = j.value("picture", "");
  for (const json& s : j.value("rotation", json::array())) {
    RotationVariation step;
    step.time = s.value("time", 1.0f);
    step.z = s.value("z", 0.0f);
    // Indexing a const json object with a missing key is undefined behaviour, so the check has to
    // come first.
    if (s.contains("curve")) step.curve = curveFrom(s["curve"]);
    w.rotation.push_back(step);
  }
  for (const json& l : j.value("layouts", json::array())) {
    LevelVariation v;
    v.applePosibility = l.value("applePosibility", 0.5f);
    v.AppleAngles = l.value("AppleAngles", std::vector<float>{});
    v.KnifeAngles = l.value("KnifeAngles", std::vector<float>{});
    w.layouts.push_back(std::move(v));
  }
  return w;
}

std::string readFile(const std::string& relative) {
  std::ifstream in(engine::assets::path(relative));
  if (!in) {
    engine::log("Knife tables: cannot read " + relative);
    return "";
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

KnifeTables parseTables(const std::string& wheelsJson, const std::string& shopJson) {
  KnifeTables t;
  // An exception drops the rest of this text but keeps what was already added: a bad third wheel
  // leaves two wheels and no bosses. The shop has its own try block and is still read.
  try {
    json w = json::parse(wheelsJson);
    for (const json& j : w.value("wheels", json::array())) t.wheels.push_back(wheelFrom(j));
    for (const json& j : w.value("bosses", json::array())) t.bosses.push_back(wheelFrom(j));
  } catch (const std::exception& e) {
    engine::log(std::string("Knife tables: wheels unreadable: ") + e.what());
  }
  try {
    json s = json::parse(shopJson);
    for (const json& j : s.value("knives", json::array()))
      t.knives.push_back({j.value("name", ""), j.value("picture", "")});
  } catch (const std::exception& e) {
    engine::log(std::string("Knife tables: shop unreadable: ") + e.what());
  }
  return t;
}

const KnifeTables& tables() {
  static const KnifeTables loaded =
      parseTables(readFile("data/knife_wheels.json"), readFile("data/knife_shop.json"));
  return loaded;
}

}  // namespace knife
