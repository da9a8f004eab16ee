// The gunman scene's templates: flights, character looks, the player and enemy, guns, bullets,
// coins and the particles. Sizes are world units; pictures are drawn at 200 pixels per unit
// (guns at 400) and shown at that size.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "gunman/tables.h"

namespace playbox::gunman_scenes {

// Drawing orders. Flights count down from kFlightOrder (lower flights over higher ones).
enum Order {
  kBackdrop = -1000,
  kMoon = -990,
  kFlightOrder = 0,
  kCharacter = 100,  // enemies: body, head +1, gun +2
  kPlayer = 110,     // the player over them, alive or falling: body, head +1, gun +2, line +3
  kBullet = 120,
  kFlash = 121,
  kParticles = 130,
  kCoin = 140,
  kDamageText = 150,
};

/// Layers (besides the gameplay ones in gunman/shooting.h).
constexpr int kBoundsLayer = 12;
constexpr int kCoinLayer = 13;
constexpr int kShopLayer = 14;

/// One flight's shape: `steps` rises of `rise` over `width`: treads, then a landing of
/// `landing` at the top.
struct FlightShape {
  int steps;
  float width = 4.4f, landing = 0.9f, rise = 0.4f, thickness = 0.55f;
  std::string picture() const { return "gunman_flight_" + std::to_string(steps); }
};
const std::vector<FlightShape>& flightShapes();
engine::Template flightTemplate(const FlightShape& shape);

/// A look: its pictures ("gunman_<look>_body" / "_head"), name and blood colour.
struct Look {
  std::string look;
  std::string name = "Unnamed";
  engine::Color blood = engine::Color::hex(0xd8232a);
  float scale = 1;
};
const std::vector<Look>& enemyLooks();
std::vector<Look> bossLooks();
/// `order` is the body's draw order (the head is drawn one above).
engine::Template lookTemplate(const Look& look, int order = kCharacter);

engine::Template gunTemplate(const gunman::GunData& gun);
engine::Template bulletTemplate();
engine::Template muzzleFlashTemplate();
engine::Template enemyBulletTemplate();
engine::Template coinTemplate();
engine::Template bloodTemplate();
engine::Template stairHitTemplate();
engine::Template walkPuffTemplate();
engine::Template damageTextTemplate();
engine::Template enemyTemplate();
/// The player (inactive: the game engine activates it after placing the flights).
engine::Object* buildPlayer();

}  // namespace playbox::gunman_scenes
