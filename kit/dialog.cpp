// KDialog: opening, closing and the back key.
#include "kit/dialog.h"

#include "engine/core/world.h"
#include "engine/host/host.h"
#include "kit/dialog_controller.h"
#include "kit/real_time.h"
#include "kit/sound.h"
#include "kit/timer.h"

namespace kit {

// Takes one dialog from opening to destruction, steered by the state its animator is in. Show()
// counts the dialog as showing only from "Idle"; Close() then starts the hiding clip and leaves a
// timer to destroy the object. onDialogClosed is raised without waiting for that timer, so the
// controller can bring back the dialog beneath while this one still fades.
void KDialog::awake() {
  if (!anim) anim = object().getComponentInChildren<engine::Animator>(true);
}

void KDialog::start() {
  completeListener_ = onDialogCompleteClosed.add([this] { OnDialogCompleteClosed(); });
}

void KDialog::OnDialogCompleteClosed() {
  onDialogCompleteClosed.remove(completeListener_);
}

bool KDialog::IsIdle() {
  engine::Animator* a = anim.get();
  if (!a || !a->isActiveAndEnabled()) return false;
  info_ = a->currentStateName();
  return info_ == "Idle";
}

void KDialog::Show() {
  object().setActive(true);
  // Tested after the object is switched on, because IsIdle() is false for an inactive animator.
  if (!IsIdle()) return;
  isShowing_ = true;
  anim->setTrigger("show");
  onDialogOpened.invoke(this);
}

void KDialog::Hide() {
  object().setActive(false);
  isShowing_ = false;
}

void KDialog::Close() {
  if (!isShowing_) return;
  // Cleared first, so a second Close() while the clip plays does nothing.
  isShowing_ = false;
  // A dialog closed while "Show" still plays is not idle, so it skips the hiding clip and goes at
  // once.
  if (hidingAnimation && IsIdle()) {
    anim->setTrigger("hide");
    engine::Ref<KDialog> self(this);
    auto doClose = [self] {
      if (self) self->DoClose();
    };
    if (unscaledTime)
      KTimer::ScheduleUnscaled(this, hidingAnimation->length(), doClose);
    else
      KTimer::Schedule(this, hidingAnimation->length(), doClose);
  } else {
    DoClose();
  }
  onDialogClosed.invoke(this);
}

void KDialog::DoClose() {
  engine::destroy(&object());
  onDialogCompleteClosed.invoke();
}

void KDialog::update() {
  if (unscaledTime) keepOnRealTime(anim.get());
  if (!enableEscape || !engine::host::backKeyPressed()) return;
  // One back press closes one dialog: the top one, not every dialog left showing beneath.
  KDialogController* controller = KDialogController::instance();
  if (controller && controller->current && controller->current.get() != this) return;
  Close();
}

void KDialog::PlayButton() {
  if (KSound* sound = KSound::instance()) sound->PlayButton(KSound::Default);
}

void KYesNoDialog::OnYesClick() {
  onYesClick.invoke();
  PlayButton();
  Close();
}

void KYesNoDialog::OnNoClick() {
  onNoClick.invoke();
  PlayButton();
  Close();
}

}  // namespace kit
