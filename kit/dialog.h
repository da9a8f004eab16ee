// Dialogs of the kit: KDialog (one per dialog template), KYesNoDialog (two answers) and
// KShopDialog (price labels only). KDialogController (kit/dialog_controller.h) makes, stacks
// and closes them.
//
// A dialog object has a KDialog on its root and usually an Animator whose resting state is
// "Idle" with the triggers "show" and "hide", plus a hiding clip whose length is how long the
// dialog lingers after Close() (kit/scene_parts.h builds all of that). Without an idle animator
// a dialog is only switched on by Show() and Close() does nothing. Dialog canvases are screen
// overlays, so they need no camera.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "kit/callback.h"

namespace kit {

/// Index into KDialogController::baseDialogs.
enum class DialogType {
  QuitGame = 0,
  Pause = 1,
  Settings = 2,
  YesNo = 3,
  Ok = 4,
  Shop = 5,
  Win = 6,
  RateGame = 7,
};
inline constexpr int kDialogTypeCount = 8;

/// What ShowDialog does when a dialog is already open.
enum class DialogShow {
  DONT_SHOW_IF_OTHERS_SHOWING = 0,  // refuse the new one
  REPLACE_CURRENT = 1,              // close the open one
  STACK = 2,                        // hide the open one until the new one closes
  SHOW_PREVIOUS = 3,                // (the controller bringing a stacked dialog back)
  OVER_CURRENT = 4,                 // keep the open one showing beneath
};

class KDialog : public engine::Component {
 public:
  /// Found on the dialog (or below it) when not set.
  engine::Ref<engine::Animator> anim;
  /// Its length is how long the dialog stays after Close() while it plays.
  engine::ClipRef hidingAnimation;
  engine::Ref<engine::ui::Text> title;
  engine::Ref<engine::ui::Text> message;

  Callback<KDialog*> onDialogOpened;  // when it opens
  Callback<KDialog*> onDialogClosed;  // when closing starts
  Callback<> onDialogCompleteClosed;  // after it is destroyed
  Callback<KDialog*> onButtonCloseClicked;

  DialogType dialogType = DialogType::QuitGame;
  bool enableAd = true;      // for the host integration; the kit does not read it
  bool enableEscape = true;  // the back key closes it while it is the top dialog
  /// Animates and closes on real time, so it works while the game is paused.
  bool unscaledTime = true;

  /// Switches the dialog on; with an idle animator it plays "show", counts as showing and
  /// raises onDialogOpened.
  virtual void Show();
  /// Only while showing: plays "hide" and destroys the dialog when the hiding clip ends (at
  /// once without an idle animator or a hiding clip); raises onDialogClosed.
  virtual void Close();
  /// Switched off and not showing (a stacked dialog waiting beneath another).
  void Hide();
  /// The animator rests in "Idle".
  bool IsIdle();
  bool IsShowing() const { return isShowing_; }
  /// The kit's button click (KSound's default button sound).
  void PlayButton();

  void awake() override;
  void start() override;
  void update() override;

 protected:
  /// Runs once, after the dialog is destroyed.
  virtual void OnDialogCompleteClosed();

 private:
  void DoClose();
  std::string info_;  // the animator state IsIdle() last read
  bool isShowing_ = false;
  int completeListener_ = 0;
};

class KYesNoDialog : public KDialog {
 public:
  Callback<> onYesClick;
  Callback<> onNoClick;
  /// Bound to the dialog's buttons: the answer's callback, the button sound, Close().
  virtual void OnYesClick();
  virtual void OnNoClick();
};

/// A shop dialog's labels, set by whoever fills the shop.
class KShopDialog : public KDialog {
 public:
  std::vector<engine::Ref<engine::ui::Text>> numRubyTexts;
  std::vector<engine::Ref<engine::ui::Text>> priceTexts;
};

}  // namespace kit
