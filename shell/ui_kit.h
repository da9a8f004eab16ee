// Small builders for the shell's screens: UI nodes placed on the 1080 x 1920 reference,
// pictures by name, labels, and the collection's rounded buttons with a darker bottom edge.
#pragma once

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/ui/ui.h"

namespace shell::ui {

namespace colors {
inline constexpr engine::Color ink = engine::Color::hex(0x2b2b3a);
inline constexpr engine::Color gold = engine::Color::hex(0xffc93c);
inline constexpr engine::Color goldRim = engine::Color::hex(0xe0a100);
inline constexpr engine::Color green = engine::Color::hex(0x3ddc84);
inline constexpr engine::Color greenEdge = engine::Color::hex(0x26a862);
inline constexpr engine::Color violet = engine::Color::hex(0x6c5ce7);
inline constexpr engine::Color violetEdge = engine::Color::hex(0x4b3db8);
inline constexpr engine::Color panel = engine::Color::hex(0xf7f5ff);
inline constexpr engine::Color night = engine::Color::hex(0x1e1b4b);
}  // namespace colors

/// A UI object under `parent`, anchored (and pivoted) at `anchor` of the parent's rect.
engine::Object* node(engine::Object* parent, const std::string& name, engine::Vec2 anchor,
                     engine::Vec2 position, engine::Vec2 size);
/// A node that fills its parent.
engine::Object* fill(engine::Object* parent, const std::string& name);
/// An image of the named picture (empty name: a plain rectangle of the colour).
engine::ui::Image* image(engine::Object* parent, const std::string& name,
                         const std::string& pictureName, engine::Vec2 anchor, engine::Vec2 position,
                         engine::Vec2 size, engine::Color colour = engine::Color::white());
/// A rounded panel (nine-sliced, radius 32).
engine::ui::Image* panel(engine::Object* parent, const std::string& name, engine::Vec2 anchor,
                         engine::Vec2 position, engine::Vec2 size, engine::Color colour);
engine::ui::Text* label(engine::Object* parent, const std::string& name, const std::string& text,
                        float fontSize, engine::Color colour, bool bold, engine::Vec2 anchor,
                        engine::Vec2 position, engine::Vec2 size);

struct ButtonStyle {
  engine::Color face = colors::green;
  engine::Color edge = colors::greenEdge;
  engine::Color ink = colors::ink;
  float fontSize = 52;
};
/// A rounded button with its label; `onClick` runs on every click.
engine::ui::Button* button(engine::Object* parent, const std::string& name, const std::string& text,
                           engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                           std::function<void()> onClick, const ButtonStyle& style = {});
/// A game card: the game's picture on a rounded face, its name below.
engine::ui::Button* gameButton(engine::Object* parent, const std::string& name,
                               const std::string& pictureName, const std::string& title,
                               engine::Vec2 position, std::function<void()> onClick);

/// Plays a sound of the shell ("shell/click") once on the canvas's source; nothing without one.
void playSound(const char* clipName);

/// The screen-space canvas object "Canvas" of a scene, with a source for the UI's sounds.
engine::Object* canvas(int sortingOrder = 0);

/// Hides a button's darker bottom edge while it is pressed.
class PressEdge : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> button;
  engine::Ref<engine::Object> edge;
  void update() override;
};

}  // namespace shell::ui

namespace shell::ui {

/// Grows its object from scale 0 to 1 each time it is shown (0.25 s, overshooting), as every
/// panel of the collection enters.
class PopupGrow : public engine::Component {
 public:
  float seconds = 0.25f;
  void onEnable() override;
};

/// The phone's back key (Escape on the desktop) runs `onBack`, unless a host screen covers the
/// game (the key then closes that screen).
class BackKey : public engine::Component {
 public:
  std::function<void()> onBack;
  void update() override;
};

}  // namespace shell::ui
