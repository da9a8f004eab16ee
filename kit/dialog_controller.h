// KDialogController: the scene's dialog stack. It makes dialogs from templates by DialogType,
// shows them, and decides what happens to an open dialog when another comes (DialogShow);
// when the top dialog closes, the one beneath comes back. KDialogOverlay dims the screen
// while any dialog is open. One controller per scene; the last one created is `instance`.
//
//   auto* dialogs = kit::KDialogController::instance();
//   dialogs->ShowYesNoDialog("退出游戏", "确定要退出吗？", [] { engine::application::quit(); },
//                            nullptr, kit::DialogShow::STACK);
//   dialogs->ShowDialog(kit::DialogType::Settings, kit::DialogShow::OVER_CURRENT);
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "kit/callback.h"
#include "kit/dialog.h"

namespace kit {

class KDialogController : public engine::Component {
 public:
  static KDialogController* instance();

  /// The dialog on top (null when none is open).
  engine::Ref<KDialog> current;
  /// Templates by DialogType; each builds an object with a KDialog on its root.
  std::vector<engine::Template> baseDialogs;
  Callback<> onDialogsOpened;  // after every ShowDialog
  Callback<> onDialogsClosed;  // when the last open dialog closes
  /// Open dialogs, bottom first.
  std::vector<engine::Ref<KDialog>> dialogs;

  /// With DONT_SHOW_IF_OTHERS_SHOWING: nothing happens while a dialog is open.
  void ShowDialog(int type);
  void ShowDialog(DialogType type, DialogShow option);
  void ShowDialog(KDialog* dialog, DialogShow option);
  /// A YesNo dialog with these texts and answers (either may be empty).
  void ShowYesNoDialog(const std::string& title, const std::string& content,
                       std::function<void()> onYesListener, std::function<void()> onNoListenter,
                       DialogShow option);
  /// A fresh copy of the template for `type` at the controller's place, or null (one log line)
  /// when there is none.
  KDialog* GetDialog(DialogType type);
  void CloseCurrentDialog();
  /// Closes the top dialog only when it is of this type.
  void CloseDialog(DialogType type);
  bool IsDialogShowing() const { return bool(current); }
  bool IsDialogShowing(DialogType type) const;

  void awake() override;
  void onDestroy() override;

 private:
  void OnOneDialogOpened(KDialog* dialog);
  void OnOneDialogClosed(KDialog* dialog);
  void forget(KDialog* dialog);
  bool replacing_ = false;
};

/// The dimming layer: its image is switched on while any dialog is open and off when the last
/// one closes or the controller goes with its scene.
class KDialogOverlay : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> overlay;
  /// The overlay image's alpha while it shows (its colour's alpha when it starts).
  float shownAlpha = 0.55f;
  float fadeInSeconds = 0.2f;
  float fadeOutSeconds = 0.12f;

  /// On from a dialog opening until the last one closes (the picture fades in and out).
  bool isShown() const { return shown_; }

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void subscribe(KDialogController* controller);
  void unsubscribe();
  void showOverlay(bool on);
  engine::Ref<KDialogController> controller_;
  int openedListener_ = 0, closedListener_ = 0;
  bool shown_ = false;
};

}  // namespace kit
