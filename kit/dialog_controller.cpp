// KDialogController and KDialogOverlay.
#include "kit/dialog_controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"

namespace kit {
namespace {}

// Makes dialogs from templates, keeps the open ones in a bottom-first list with the top one in
// current, and dims the screen behind them. A request by type becomes an object in GetDialog and
// goes on to the pointer overload of ShowDialog, which settles the open dialog, hooks the new
// one's callbacks and shows it. When a dialog starts closing, its callback takes it off the list
// and either brings back the one beneath or raises onDialogsClosed. The overlay follows the
// controller through its two callbacks and looks for another one in update() once that controller
// is gone.
KDialogController* KDialogController::instance() {
  return engine::SceneInstance<KDialogController>::get();
}

void KDialogController::awake() {
  engine::SceneInstance<KDialogController>::claim(this);
}

void KDialogController::onDestroy() {
  engine::SceneInstance<KDialogController>::release(this);
}

// The type is a plain index into baseDialogs, so a list that is too short and an entry without a
// build function both end in a log line and null. The returned copy is in the scene but not yet in
// the stack; ShowDialog puts it there.
KDialog* KDialogController::GetDialog(DialogType type) {
  size_t index = size_t(type);
  if (index >= baseDialogs.size() || !baseDialogs[index].build) {
    engine::log("KDialogController: no template for dialog type " + std::to_string(int(type)));
    return nullptr;
  }
  engine::Object* copy =
      engine::instantiate(baseDialogs[index], transform().position(), transform().rotation());
  KDialog* dialog = copy ? copy->getComponent<KDialog>() : nullptr;
  if (!dialog) {
    engine::log("KDialogController: template '" + baseDialogs[index].name + "' has no KDialog");
    // Without a KDialog the copy could not be tracked or closed from here, so it goes at once.
    if (copy) engine::world().destroyImmediate(copy);
    return nullptr;
  }
  // CloseDialog and IsDialogShowing compare this value, so it comes from the request and not from
  // the template.
  dialog->dialogType = type;
  return dialog;
}

// The range is checked before the cast: 0 to 7 are valid, while -1 or 8 is logged and dropped.
void KDialogController::ShowDialog(int type) {
  if (type < 0 || type >= kDialogTypeCount) {
    engine::log("KDialogController: no dialog type " + std::to_string(type));
    return;
  }
  ShowDialog(DialogType(type), DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
}

void KDialogController::ShowDialog(DialogType type, DialogShow option) {
  // Refused before it is made, so no copy shows for a frame before it goes.
  if (current && option == DialogShow::DONT_SHOW_IF_OTHERS_SHOWING) return;
  if (KDialog* dialog = GetDialog(type)) ShowDialog(dialog, option);
}

void KDialogController::ShowDialog(KDialog* dialog, DialogShow option) {
  if (!dialog) {
    engine::log("KDialogController.ShowDialog: no dialog");
    return;
  }
  if (KDialog* top = current.get()) {
    // Showing the current dialog again does nothing; otherwise REPLACE_CURRENT would close the
    // very dialog it is about to show, and the listeners would be added twice.
    if (top == dialog && option != DialogShow::SHOW_PREVIOUS) return;
    switch (option) {
      case DialogShow::STACK:
        top->Hide();
        break;
      case DialogShow::REPLACE_CURRENT:
        // While this is set, OnOneDialogClosed drops the old dialog but neither brings back the
        // one beneath nor raises onDialogsClosed, so the dimming does not fade out between the
        // two.
        replacing_ = true;
        top->Close();
        replacing_ = false;
        break;
      case DialogShow::DONT_SHOW_IF_OTHERS_SHOWING:
        // This dialog was made by the caller, so refusing it means removing it; it is switched off
        // first so that it is not seen until then.
        dialog->object().setActive(false);
        engine::destroy(&dialog->object());
        return;
      case DialogShow::SHOW_PREVIOUS:
      case DialogShow::OVER_CURRENT:
        break;
    }
  }
  current = dialog;
  // A dialog that is brought back is still in the list and still has its listeners; adding them
  // again would handle one closing twice.
  if (option != DialogShow::SHOW_PREVIOUS) {
    engine::Ref<KDialogController> self(this);
    dialog->onDialogOpened.add([self](KDialog* d) {
      if (self) self->OnOneDialogOpened(d);
    });
    dialog->onDialogClosed.add([self](KDialog* d) {
      if (self) self->OnOneDialogClosed(d);
    });
    dialogs.push_back(dialog);
  }
  // By now current and dialogs include the new dialog, so a listener of onDialogOpened already
  // finds it on top.
  dialog->Show();
  onDialogsOpened.invoke();
}

void KDialogController::ShowYesNoDialog(const std::string& title, const std::string& content,
                                        std::function<void()> onYesListener,
                                        std::function<void()> onNoListenter, DialogShow option) {
  if (current && option == DialogShow::DONT_SHOW_IF_OTHERS_SHOWING) return;
  KDialog* made = GetDialog(DialogType::YesNo);
  if (!made) return;
  auto* dialog = dynamic_cast<KYesNoDialog*>(made);
  if (!dialog) {
    engine::log("KDialogController: the YesNo template has no KYesNoDialog");
    engine::world().destroyImmediate(&made->object());
    return;
  }
  if (auto* t = dialog->title.get()) t->setText(title);
  if (auto* m = dialog->message.get()) m->setText(content);
  // Answers are cleared before they are added, so only the listeners of this call run.
  dialog->onYesClick.clear();
  dialog->onYesClick.add(std::move(onYesListener));
  dialog->onNoClick.clear();
  dialog->onNoClick.add(std::move(onNoListenter));
  ShowDialog(dialog, option);
}

void KDialogController::OnOneDialogOpened(KDialog*) {}

// Entries that are empty or marked for destruction go too, so the last entry left is one that can
// be shown again.
void KDialogController::forget(KDialog* dialog) {
  std::erase_if(dialogs, [dialog](const engine::Ref<KDialog>& d) {
    return !d || d.get() == dialog || d->markedForDestroy();
  });
}

// With Settings stacked on Pause, closing Settings leaves Pause as the last entry and shows it
// again; closing Pause then empties the list and raises onDialogsClosed.
void KDialogController::OnOneDialogClosed(KDialog* dialog) {
  // A dialog beneath the top one (left showing by OVER_CURRENT) may close on its own; it
  // leaves the stack so the stack never brings back a dialog that is gone.
  bool wasCurrent = dialog == current.get();
  forget(dialog);
  if (!wasCurrent) return;
  // Emptied before the dialog beneath is shown, so ShowDialog finds nothing open that it would
  // have to settle.
  current.reset();
  if (replacing_) return;  // its replacement is shown next
  if (dialogs.empty())
    onDialogsClosed.invoke();
  else
    ShowDialog(dialogs.back().get(), DialogShow::SHOW_PREVIOUS);
}

void KDialogController::CloseCurrentDialog() {
  if (KDialog* top = current.get()) top->Close();
}

void KDialogController::CloseDialog(DialogType type) {
  if (KDialog* top = current.get(); top && top->dialogType == type) top->Close();
}

bool KDialogController::IsDialogShowing(DialogType type) const {
  const KDialog* top = current.get();
  return top && top->dialogType == type;
}

// --- KDialogOverlay ----------------------------------------------------------------------

void KDialogOverlay::awake() {
  if (!overlay) overlay = getComponent<engine::ui::Image>();
  if (auto* image = overlay.get()) {
    // Read before any fade runs, because the fades write to this same alpha.
    shownAlpha = image->color().a;
    image->setEnabled(false);  // nothing is open yet
  }
}

void KDialogOverlay::start() {
  subscribe(KDialogController::instance());
}

void KDialogOverlay::update() {
  // The controller went with its scene (this overlay survived the load): nothing is open any
  // more, so the screen is not dimmed; a new scene's controller is followed instead.
  if (!controller_ && (openedListener_ || closedListener_)) {
    // Listener ids left over without a controller mean that a followed one has gone; zeroing them
    // makes this branch run once and not every frame.
    openedListener_ = closedListener_ = 0;
    showOverlay(false);
  }
  if (!controller_) subscribe(KDialogController::instance());
}

void KDialogOverlay::onDestroy() {
  unsubscribe();
}

// Null and the controller already followed are ignored, so repeated calls never double the
// listeners.
void KDialogOverlay::subscribe(KDialogController* controller) {
  if (!controller || controller == controller_.get()) return;
  unsubscribe();
  controller_ = controller;
  engine::Ref<KDialogOverlay> self(this);
  openedListener_ = controller->onDialogsOpened.add([self] {
    if (self) self->showOverlay(true);
  });
  closedListener_ = controller->onDialogsClosed.add([self] {
    if (self) self->showOverlay(false);
  });
  if (controller->IsDialogShowing()) showOverlay(true);  // opened before this overlay started
}

void KDialogOverlay::unsubscribe() {
  if (KDialogController* c = controller_.get()) {
    c->onDialogsOpened.remove(openedListener_);
    c->onDialogsClosed.remove(closedListener_);
  }
  controller_.reset();
  openedListener_ = closedListener_ = 0;
}

void KDialogOverlay::showOverlay(bool on) {
  shown_ = on;
  engine::ui::Image* image = overlay.get();
  if (!image) return;
  engine::Ref<engine::Object> target(&image->object());
  engine::Ref<engine::ui::Image> guard(image);
  // A running fade is stopped first: an old fade-out that finished later would switch the image
  // off under an open dialog.
  engine::tween::kill(target);
  auto getAlpha = [guard] { return guard->alpha(); };
  auto setAlpha = [guard](float a) { guard->setAlpha(a); };
  // Unscaled: a paused game (time scale 0) still dims and clears.
  if (on) {
    // Only an image that was off starts from 0; one caught while fading out goes on from its
    // present alpha without a jump.
    if (!image->enabled()) image->setAlpha(0);
    image->setEnabled(true);
    engine::tween::fade(target, getAlpha, setAlpha, shownAlpha, fadeInSeconds, guard)
        .setEase(engine::Ease::OutQuad)
        .setUnscaledTime();
  } else if (image->enabled()) {
    engine::tween::fade(target, getAlpha, setAlpha, 0, fadeOutSeconds, guard)
        .setEase(engine::Ease::InQuad)
        .setUnscaledTime()
        .onComplete([guard] {
          if (guard) guard->setEnabled(false);
        });
  }
}

}  // namespace kit
