// Shared parts of the knife scenes "1.Home" and "1.Game": the camera with the host bridge,
// the sound players, the persistent "GeneralFunction" (apple counter and knife shop), the
// settings panel, the knife, wheel and apple templates and their effects.
#pragma once

#include <functional>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/build.h"
#include "engine/ui/style.h"
#include "engine/ui/ui.h"
#include "knife/tables.h"
#include "shell/ui_kit.h"

namespace playbox::knife_scenes {

// The names every knife scene builder uses.
using engine::Color;
using engine::Object;
using engine::Vec2;
namespace eui = engine::ui;
namespace sui = shell::ui;
namespace build = engine::ui::build;
namespace style = engine::ui::style;

// The knife games' own night blue and orange-red accent; the rest of the palette is the house
// one (engine::ui::style).
inline constexpr engine::Color kNight = engine::Color::hex(0x211a4a);
inline constexpr engine::Color kAccent = engine::Color::hex(0xff5a36);
inline constexpr engine::Color kAccentEdge = engine::Color::hex(0xc23a1c);

// Canvas orders of the knife scenes: HUD 10, boss banners 70, the continue offer and the
// game-over panel 80, the panels they open above them (shop 82, settings 84), the home's gift
// glow 85; the kit's dimming layer (90) and dialogs (100 and up) stay on top.
inline constexpr int kPanelOrder = 80;
inline constexpr int kShopOrder = 82;
inline constexpr int kSettingsOrder = 84;

/// "Main Camera": orthographic, the night-blue background, the host bridge, the music source.
engine::Object* buildCamera();
/// The scene's controller ("GameController" or "KHomeController") that makes the knife
/// scenes' keeper on first use and reports the scene to the job worker.
void buildController(const std::string& sceneName);
/// The persistent sound players (the first copy of each survives, later ones leave).
void buildSoundPlayers();
/// "GeneralFunction": apple counter at the top right and the knife shop panel.
void buildGeneralFunction();
/// The settings panel and its SettingUI.
void buildSettings();
/// The house entrance and exit on a panel's growing part (knife::popIn / popOut): from 0.6, on
/// unscaled time (the continue offer shows over a stopped game), without the shell's sound.
void knifePanelGrow(engine::Object* body);

engine::Template knifeTemplate(int skin);
engine::Template appleTemplate();
engine::Template wheelTemplate(const knife::WheelData& data, bool boss);

/// Burst effects (world space): wood chips, a ring of dust, the wheel's splinters, juice, gold.
engine::Template chipsEffect(engine::Color colour);
engine::Template dustEffect();
engine::Template splinterEffect(const std::string& name, engine::Color light, engine::Color dark);
engine::Template juiceEffect();
engine::Template sparkleEffect();

/// A knife clip by name ("knife/<name>").
engine::Clip clip(const std::string& name);

}  // namespace playbox::knife_scenes
