// Scene parts of the kit for scene builders: the toast bar, the dimming layer, the dialog
// controller with its dialog templates, and the sound and music players, in the kit's look
// (white text on dark rounded panels; panels grow in over 0.25 s with an overshoot and leave
// in 0.15 s). Call these inside a scene builder; each makes root objects of the scene.
//
//   void buildHome() {
//     kit::KitObjects kit = kit::addKitObjects();
//     ...
//     kit.toast->ShowMessage("你获得了 52 苹果", 1.5f);   // or kit::KToast::instance()
//   }
//
// Canvas sorting orders: dialogs 100 and up, the dimming layer 90, the toast 500, the screen
// fader 30000. Keep the game's own canvases below 90.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/math/vec.h"
#include "kit/dialog.h"
#include "kit/dialog_controller.h"
#include "kit/job_worker.h"
#include "kit/music.h"
#include "kit/sound.h"
#include "kit/toast.h"

namespace kit {

inline constexpr int kOverlaySortingOrder = 90;
inline constexpr int kDialogSortingOrder = 100;
inline constexpr int kToastSortingOrder = 500;

/// What a dialog template shows. Buttons: none, one "OkButton" that closes it, or "YesButton"
/// and "NoButton" bound to KYesNoDialog's answers. Its texts are string-table keys.
struct DialogLook {
  enum class Buttons { None, Ok, YesNo };
  std::string name;  // the template's and the copies' object name
  std::string title;
  std::string message;
  Buttons buttons = Buttons::Ok;
  std::string okText = "kit.dialog.ok";
  std::string yesText = "kit.dialog.yes";
  std::string noText = "kit.dialog.no";
  engine::Vec2 size{840, 640};  // the panel, in reference units
  bool shop = false;            // a KShopDialog with three price rows
  bool switches = false;        // "SoundSwitch" and "MusicSwitch" rows for KSound and KMusic
};

/// A dialog template: a canvas root with the KDialog (KYesNoDialog, KShopDialog), the animator
/// and hiding clip, and a child "Panel" holding "Title", "Message" and the buttons.
engine::Template dialogTemplate(DialogLook look);
/// One template per DialogType, in DialogType order, with the kit's Chinese texts.
std::vector<engine::Template> standardDialogs();
/// The animator every kit dialog shares: "Idle" (rest), "Show" (grow in), "Hide" (shrink out)
/// with the triggers "show" and "hide"; it animates the child "Panel".
engine::ControllerRef dialogAnimator();
/// The "Hide" state's clip (its length is the closing delay).
engine::ClipRef dialogHidingClip();
/// The toast's animator: the bool "show" fades the bar in and out.
engine::ControllerRef toastAnimator();

/// The toast bar on its own canvas, 420 reference units above the bottom edge.
KToast* buildToast();
/// The 55 % black layer under the dialogs.
KDialogOverlay* buildDialogOverlay();
/// The scene's controller with these templates (by DialogType).
KDialogController* buildDialogController(std::vector<engine::Template> templates);

/// The kit's players: effects with the kit's click as the default button sound, and music
/// (looping) from the given clips by KMusic::Type (index 0, None, may be null).
KSound* buildSoundPlayer(std::vector<engine::Clip> otherClips = {});
KMusic* buildMusicPlayer(std::vector<engine::Clip> musicClips);

struct KitOptions {
  std::vector<engine::Template> dialogs = standardDialogs();
  std::vector<engine::Clip> music;        // by KMusic::Type; none: no music player
  std::vector<engine::Clip> otherSounds;  // by KSound::Others
};
struct KitObjects {
  engine::Ref<KDialogController> dialogs;
  engine::Ref<KDialogOverlay> overlay;
  engine::Ref<KToast> toast;
  engine::Ref<KSound> sound;
  engine::Ref<KMusic> music;
  engine::Ref<KJobWorker> jobs;
};
/// The controller, overlay, toast, players and job worker in one call.
KitObjects addKitObjects(const KitOptions& options = {});

}  // namespace kit
