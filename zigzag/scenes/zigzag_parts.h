// Shared parts of the zig-zag scenes: the palette and tuning from assets/data/zigzag_lane.json,
// the ball characters (meshes and materials built here, data from zigzag_characters.json), the
// persistent services and registry, the host bridge on "Main Camera", and small UI helpers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/build.h"
#include "engine/ui/style.h"
#include "engine/ui/ui.h"
#include "zigzag/characters.h"

namespace playbox::zigzag_scenes {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
namespace eui = engine::ui;
namespace build = engine::ui::build;
namespace style = engine::ui::style;

/// The lane's look and the scene's tuning.
struct LaneData {
  std::vector<Color> groundColors;
  Color background = Color::hex(0xc9d3ff);
  float limitTop = -0.6f;
};
const LaneData& laneData();

/// One character of the registry's list, as the data file gives it.
struct CharacterData {
  std::string name;   // stored key of its unlock flag (upper-cased by the game)
  std::string title;  // shown on the character screen
  std::string style;  // plain, striped, faceted, face, beach, planet, halves, dots, cat
  int price = 0;
  bool free = false;
  Color main = Color::white(), second = Color::white(), third = Color::white();
};
const std::vector<CharacterData>& characterData();

/// The ball mesh of a style (diameter 1) and its materials, one per sub-mesh.
zigzag::Character makeCharacter(const CharacterData& data);

/// The scene objects every zig-zag scene carries: the services (first copies survive) and
/// the character registry.
void buildServices();

/// The accent colours of the game's screens.
inline constexpr Color kAccent = Color::hex(0x7a6ff0);
inline constexpr Color kAccentEdge = Color::hex(0x5a4fd0);
inline constexpr Color kInk = style::ink;
// Deep indigo: reads on the pale sky and on the pale pieces alike.
inline constexpr Color kScoreInk = Color::hex(0x4b3db8);

/// A round icon button; clicks play the game's button sound first.
eui::Button* iconButton(Object* parent, const std::string& name, const std::string& icon,
                        Vec2 anchor, Vec2 position, float size, Color face, Color edge,
                        std::function<void()> onClick);
/// A house button with a label; clicks play the game's button sound first.
eui::Button* textButton(Object* parent, const std::string& name, const std::string& text,
                        Vec2 anchor, Vec2 position, Vec2 size, Color face, Color edge, Color ink,
                        float fontSize, std::function<void()> onClick);

/// The balance pill of the top bar: a coin and the count (returned), the pill's right-middle
/// (or other anchor) at `position` of the parent.
eui::Text* walletPill(Object* parent, Vec2 anchor, Vec2 position);

/// A flat-shaded box mesh of the given full size, centred on the origin.
engine::MeshRef boxMesh(Vec3 size);

}  // namespace playbox::zigzag_scenes
