// The shell's own pieces on top of engine::ui::build: its rounded picture, buttons that click
// with the shell's sound, game cards, the scene canvas with a source for the UI's sounds, the
// panels' entrance and exit, and the back key.
#pragma once

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/ui/build.h"

namespace shell::ui {

/// The shell's panels and buttons are nine-sliced from "shell_round".
inline constexpr engine::ui::style::Rounded kRound{"shell_round", 40};

/// A rounded panel of the shell.
engine::ui::Image* panel(engine::Object* parent, const std::string& name, engine::Vec2 anchor,
                         engine::Vec2 position, engine::Vec2 size, engine::Color colour);
/// A house button that clicks with "shell/click" before running `onClick` (the style's
/// rounded picture is the shell's).
engine::ui::Button* button(engine::Object* parent, const std::string& name, const std::string& text,
                           engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                           std::function<void()> onClick,
                           engine::ui::build::ButtonStyle style = {});
/// A game card: the game's picture on a rounded face, its name below.
engine::ui::Button* gameButton(engine::Object* parent, const std::string& name,
                               const std::string& pictureName, const std::string& title,
                               engine::Vec2 position, std::function<void()> onClick);

/// A round icon button (a picture on a coloured face) that clicks like the others.
engine::ui::Button* iconButton(engine::Object* parent, const std::string& name,
                               const std::string& icon, engine::Vec2 anchor, engine::Vec2 position,
                               float size, engine::Color face, engine::Color edge,
                               std::function<void()> onClick);

/// Plays a sound of the shell ("shell/click") once on the canvas's source; nothing without one.
void playSound(const char* clipName);

/// The screen-space canvas object "Canvas" of a scene, with a source for the UI's sounds.
engine::Object* canvas(int sortingOrder = 0);

/// Grows its object from scale `from` to 1 each time it is shown (0.25 s, overshooting), as
/// every panel of the collection enters; hidePanel makes it leave faster than it came (0.15 s,
/// shrinking and fading, ease-in), taking no taps meanwhile.
class PopupGrow : public engine::Component {
 public:
  float seconds = 0.25f;
  float exitSeconds = 0.15f;
  float from = 0;
  bool unscaledTime = false;         // the entrance runs under a paused game too
  const char* sound = "shell/open";  // played as it enters; null for none
  void onEnable() override;
  /// Enters again (a panel shown once more while it is still up or leaving).
  void grow();
  bool leaving() const { return leaving_; }

 private:
  friend void hidePanel(engine::Object* view);
  void leave(engine::Object* view);
  void endLeave(bool stopFade);  // the view's group as it was before the exit
  bool leaving_ = false;
  engine::Ref<engine::Object> view_;
  float viewAlpha_ = 1;
  bool viewBlocks_ = true, viewInteractable_ = true;
};

/// Closes a panel: `view` (the panel, or the screen holding it and its dimming layer) is hidden
/// once the PopupGrow in it has left; at once when it has none or is not shown. While it
/// leaves, the view fades and lets no tap reach it or its buttons. Showing the view again with
/// setActive(true) before the exit ends does not stop it: call the PopupGrow's grow().
void hidePanel(engine::Object* view);

/// The phone's back key (Escape on the desktop) runs `onBack`, unless the press belongs to a
/// host screen (it covers the game, or the press just closed it).
class BackKey : public engine::Component {
 public:
  std::function<void()> onBack;
  void update() override;
};

}  // namespace shell::ui
