// Scene parts of the kit: object trees, animators and clips in the kit's look.
//
// Sections: look (colours, sizes) - animators and clips - dialogs - toast, overlay, players.
#include "kit/scene_parts.h"

#include <memory>

#include "engine/render/picture.h"
#include "engine/strings/strings.h"
#include "engine/tween/ease.h"
#include "engine/ui/build.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "kit/stored_values.h"

namespace kit {
namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::ui::Text;
namespace build = engine::ui::build;

// --- look --------------------------------------------------------------------------------
constexpr Color kTitleColour = Color::hex(0xffffff);
constexpr Color kBodyColour = Color::hex(0xe4e1f5);
constexpr Color kToastTextColour = Color::hex(0xffffff);
constexpr Color kDarkText = engine::ui::style::ink;  // on the light green and coral buttons
constexpr float kToastY = 420;                       // above the bottom 320 of main buttons
constexpr float kToastHeight = 104;
constexpr float kPanelBorder = 48;   // nine-slice border of the panel picture
constexpr float kButtonBorder = 40;  // and of the button pictures
// buildDialog also uses this to keep the message clear of the buttons, which end 64 + 136 = 200
// above the panel's bottom.
constexpr float kButtonHeight = 136;

// --- animators and clips -----------------------------------------------------------------

void setPanelScale(Object& o, float s) {
  o.transform().setLocalScale({s, s, 1});
}

// Does nothing on an object without a CanvasGroup. buildDialog puts one on the Panel and
// buildToast one on the toast's root, and those are the objects the clips fade.
void setGroupAlpha(Object& o, float a) {
  if (auto* g = o.getComponent<engine::ui::CanvasGroup>()) g->setAlpha(a);
}

// Both curves stay at 1, so a resting dialog is held at full size and fully opaque whatever the
// show clip wrote last.
engine::ClipRef restClip() {
  auto clip = std::make_shared<engine::AnimationClip>("DialogRest");
  clip->addFloat("Panel", setPanelScale, engine::Curve::linear(0, 1, 1, 1));
  clip->addFloat("Panel", setGroupAlpha, engine::Curve::linear(0, 1, 1, 1));
  return clip;
}

engine::ClipRef showClip() {
  // Grows from half size with the out-back overshoot, fading in over its first half.
  auto clip = std::make_shared<engine::AnimationClip>("DialogShow");
  // The curve only carries progress from 0 to 1 over 0.25 s; the easing is applied in the setter.
  // Progress 0 gives scale 0.5 and progress 1 gives 1, with values slightly above 1 on the way,
  // which an ordinary two-key curve could not produce.
  clip->addFloat(
      "Panel",
      [](Object& o, float t) {
        setPanelScale(o, 0.5f + 0.5f * engine::ease(engine::Ease::OutBack, t));
      },
      engine::Curve::linear(0, 0, 0.25f, 1));
  clip->addFloat("Panel", setGroupAlpha, engine::Curve::linear(0, 0, 0.12f, 1));
  return clip;
}

// Shrinks the panel from 1 to 0.8 while it fades out evenly. InQuad starts slowly: halfway
// through, the eased value is 0.25 and the scale is still 0.95. The clip's 0.15 s is also how long
// a closing dialog stays, since dialogs take this clip as their hidingAnimation.
engine::ClipRef hideClip() {
  auto clip = std::make_shared<engine::AnimationClip>("DialogHide");
  clip->addFloat(
      "Panel",
      [](Object& o, float t) {
        setPanelScale(o, 1 - 0.2f * engine::ease(engine::Ease::InQuad, t));
      },
      engine::Curve::linear(0, 0, 0.15f, 1));
  clip->addFloat("Panel", setGroupAlpha, engine::Curve::linear(0, 1, 0.15f, 0));
  return clip;
}

// The toast slides up a little as it fades in.
void setToastRise(Object& o, float rise) {
  // A rise of 0 places the toast at 420 - 24 = 396 and a rise of 1 at its resting height of 420.
  engine::ui::rectOf(o)->setAnchoredPosition({0, kToastY - 24 * (1 - rise)});
}

}  // namespace

// The Hide state and each dialog's hidingAnimation share this one clip, so the animation and the
// delay before the dialog is destroyed stay equal when the clip is changed. It is built on the
// first call and then kept.
engine::ClipRef dialogHidingClip() {
  static const engine::ClipRef clip = hideClip();
  return clip;
}

// One controller, built on first use, serves all dialogs. Both triggers act from Idle: Show goes
// back there by itself, and Hide has no way out because the dialog is destroyed when its clip
// ends. The state name "Idle" and the trigger names are what KDialog relies on, so renaming one
// here breaks it.
engine::ControllerRef dialogAnimator() {
  static const engine::ControllerRef controller = [] {
    auto c = std::make_shared<engine::AnimatorController>();
    c->addTrigger("show");
    c->addTrigger("hide");
    c->addState("Idle", restClip());
    c->addState("Show", showClip());
    c->addState("Hide", dialogHidingClip());
    c->addTransition({.from = "Idle", .to = "Show", .conditions = {{"show"}}});
    // No condition is needed: an exit time of 1 lets the whole show clip play before the dialog
    // comes to rest.
    c->addTransition({.from = "Show", .to = "Idle", .hasExitTime = true, .exitTime = 1});
    c->addTransition({.from = "Idle", .to = "Hide", .conditions = {{"hide"}}});
    return c;
  }();
  return controller;
}

// A bool drives the toast, so it stays for as long as "show" is set. Leaving can turn back to
// Shown when a new message arrives during the fade. Nothing leads back to Hidden; after the first
// toast, the end of Leaving is the invisible state.
engine::ControllerRef toastAnimator() {
  static const engine::ControllerRef controller = [] {
    auto hidden = std::make_shared<engine::AnimationClip>("ToastHidden");
    hidden->addFloat("", setGroupAlpha, engine::Curve::linear(0, 0, 1, 0));
    auto shown =
        std::make_shared<engine::AnimationClip>("ToastShown", engine::WrapMode::ClampForever);
    // The fade is over at 0.2 s and the rise at 0.25 s; ClampForever then holds both end values
    // until "show" is cleared.
    shown->addFloat("", setGroupAlpha, engine::Curve::linear(0, 0, 0.2f, 1));
    shown->addFloat(
        "", [](Object& o, float t) { setToastRise(o, engine::ease(engine::Ease::OutCubic, t)); },
        engine::Curve::linear(0, 0, 0.25f, 1));
    auto leaving =
        std::make_shared<engine::AnimationClip>("ToastLeaving", engine::WrapMode::ClampForever);
    // Clamped as well, so alpha stays at 0 after the 0.3 s fade.
    leaving->addFloat("", setGroupAlpha, engine::Curve::linear(0, 1, 0.3f, 0));

    auto c = std::make_shared<engine::AnimatorController>();
    c->addBool("show");
    c->addState("Hidden", hidden);
    c->addState("Shown", shown);
    c->addState("Leaving", leaving);
    using engine::ConditionMode;
    c->addTransition({.from = "Hidden", .to = "Shown", .conditions = {{"show"}}});
    c->addTransition({.from = "Leaving", .to = "Shown", .conditions = {{"show"}}});
    c->addTransition(
        {.from = "Shown", .to = "Leaving", .conditions = {{"show", ConditionMode::IfNot}}});
    return c;
  }();
  return controller;
}

// --- dialogs -----------------------------------------------------------------------------
namespace {

// The button sits on the panel's bottom edge, 64 above it, with x measured from the panel's
// middle. The caller hooks onClick on the returned button.
engine::ui::Button* dialogButton(Object* panel, const char* name, const char* pictureName,
                                 const std::string& text, Color textColour, float x, float width) {
  Object* o = engine::makeChild(panel, name);
  engine::ui::rectOf(*o)->place({0.5f, 0}, {x, 64}, {width, kButtonHeight});
  build::addSliced(o, {pictureName, kButtonBorder});
  auto* button = o->addComponent<engine::ui::Button>();
  Object* l = engine::makeChild(o, "Label");
  engine::ui::rectOf(*l)->stretch({0, 6}, {0, 0});  // above the darker bottom edge
  build::addText(l, {.text = text, .size = 52, .colour = textColour, .bold = true});
  return button;
}

// Shows the stored switches of the kit's players and stores what the player flips.
class KitSwitches : public engine::Component {
 public:
  // Filled in by buildDialog after the component is added; a switch left empty is skipped in
  // start().
  engine::Ref<engine::ui::Toggle> sound, music;
  void start() override {
    if (auto* t = sound.get()) {
      // Showing the stored value is not a flip by the player, so it is set without notifying and
      // before the listener exists; nothing is written back.
      t->setIsOnWithoutNotify(KSound::IsEnabled());
      t->onValueChanged.add([](bool on) {
        // The live player takes the change when there is one. In a scene without a player the
        // setting is stored directly, so the switch still works.
        if (KSound* s = KSound::instance())
          s->SetEnabled(on);
        else
          stored::soundEnabled.set(on);
      });
    }
    if (auto* t = music.get()) {
      t->setIsOnWithoutNotify(KMusic::IsEnabled());
      t->onValueChanged.add([](bool on) {
        // addKitObjects makes no music player when it is given no music, so the missing player is
        // an ordinary case here. With a player, the second argument also starts or stops the music
        // at once.
        if (KMusic* m = KMusic::instance())
          m->SetEnabled(on, true);
        else
          stored::musicEnabled.set(on);
      });
    }
  }
};

// y is the offset from the panel's top edge, so rows further down have larger negative values. The
// off picture is the toggle's own image; the "On" child covers it and is the graphic the toggle
// shows while it is on.
engine::ui::Toggle* switchRow(Object* panel, const char* name, const std::string& text, float y,
                              float width) {
  Object* row = engine::makeChild(panel, std::string(name) + "Row");
  engine::ui::rectOf(*row)->place({0.5f, 1}, {0, y}, {width, 120});
  build::addSliced(row, {"kit_row", 32});
  Object* caption = engine::makeChild(row, "Label");
  engine::ui::rectOf(*caption)->place({0, 0.5f}, {40, 0}, {400, 120});
  build::addText(caption, {.text = text,
                           .size = 48,
                           .colour = kTitleColour,
                           .bold = true,
                           .align = engine::text::Anchor::MiddleLeft});
  Object* o = engine::makeChild(row, name);
  engine::ui::rectOf(*o)->place({1, 0.5f}, {-36, 0}, {160, 88});
  o->addComponent<engine::ui::Image>()->setPicture(engine::picture("kit_switch_off"));
  auto* toggle = o->addComponent<engine::ui::Toggle>();
  Object* on = engine::makeChild(o, "On");
  engine::ui::rectOf(*on)->stretch();
  auto* onImage = on->addComponent<engine::ui::Image>();
  onImage->setPicture(engine::picture("kit_switch_on"));
  // Touches are left to the off picture, which is on the same object as the toggle.
  onImage->setRaycastTarget(false);
  toggle->setGraphic(onImage);
  return toggle;
}

// Builds the tree of one dialog: the root carries the canvas, the KDialog and the Animator, and
// everything visible hangs below "Panel". The look decides which kind of KDialog is added, and the
// later blocks for buttons and shop rows cast to that kind.
Object* buildDialog(const DialogLook& look) {
  Object* root = engine::ui::build::canvas(look.name, kDialogSortingOrder);
  KDialog* dialog = nullptr;
  if (look.buttons == DialogLook::Buttons::YesNo)
    dialog = root->addComponent<KYesNoDialog>();
  else if (look.shop)
    dialog = root->addComponent<KShopDialog>();
  else
    dialog = root->addComponent<KDialog>();
  auto* anim = root->addComponent<engine::Animator>();
  anim->setController(dialogAnimator());
  dialog->anim = anim;
  dialog->hidingAnimation = dialogHidingClip();

  // The dialog clips find their target by this name, so it must stay the same as in restClip,
  // showClip and hideClip.
  Object* panel = engine::makeChild(root, "Panel");
  engine::ui::rectOf(*panel)->place({0.5f, 0.5f}, {0, 0}, look.size);
  panel->addComponent<engine::ui::CanvasGroup>();
  build::addSliced(panel, {"kit_dialog_panel", kPanelBorder});

  Object* title = engine::makeChild(panel, "Title");
  engine::ui::rectOf(*title)->place({0.5f, 1}, {0, -40}, {look.size.x - 96, 112});
  dialog->title =
      build::addText(title, {.text = look.title, .size = 76, .colour = kTitleColour, .bold = true});

  // The height kept free at the bottom: 200 with a row of buttons, or a margin of 48 without.
  float buttonsTop = look.buttons == DialogLook::Buttons::None ? 48 : 64 + kButtonHeight;
  // The message starts 152 below the top, which is the title's offset of 40 plus its height of
  // 112, and ends 32 above the reserved bottom. A panel 720 high with buttons leaves 720 - 152 -
  // 200 - 32 = 336.
  float messageHeight = look.size.y - 152 - buttonsTop - 32;
  Object* message = engine::makeChild(panel, "Message");
  engine::ui::rectOf(*message)->place({0.5f, 1}, {0, -152}, {look.size.x - 128, messageHeight});
  dialog->message =
      build::addText(message, {.text = look.message, .size = 40, .colour = kBodyColour});

  // The click listeners hold a Ref and test it, so a click that comes after the dialog is gone
  // does nothing.
  engine::Ref<KDialog> self(dialog);
  if (look.buttons == DialogLook::Buttons::YesNo) {
    engine::Ref<KYesNoDialog> yesNo(static_cast<KYesNoDialog*>(dialog));
    // Two equal buttons with 48 free at each side and 40 between them. On a panel 840 wide each is
    // 352 wide with its centre 196 from the middle, so the right one spans 20 to 372 of the half
    // width of 420.
    float width = (look.size.x - 96 - 40) / 2;
    dialogButton(panel, "NoButton", "kit_button_no", look.noText, kDarkText, -(width + 40) / 2,
                 width)
        ->onClick.add([yesNo] {
          if (yesNo) yesNo->OnNoClick();
        });
    dialogButton(panel, "YesButton", "kit_button_yes", look.yesText, kDarkText, (width + 40) / 2,
                 width)
        ->onClick.add([yesNo] {
          if (yesNo) yesNo->OnYesClick();
        });
  } else if (look.buttons == DialogLook::Buttons::Ok) {
    dialogButton(panel, "OkButton", "kit_button", look.okText, kTitleColour, 0, 400)
        ->onClick.add([self] {
          if (!self) return;
          // KDialog has no answer method of its own, so the sound and the closing are done here;
          // for two answers OnYesClick and OnNoClick do both.
          self->PlayButton();
          self->Close();
        });
  }

  if (look.switches) {
    auto* switches = root->addComponent<KitSwitches>();
    // The first row begins at 184 and is 120 high, so the second at 328 leaves a gap of 24. It
    // ends at 448, above the button of a 720 high panel, whose top is at 520.
    switches->sound =
        switchRow(panel, "SoundSwitch", engine::tr("kit.settings.sound"), -184, look.size.x - 128);
    switches->music =
        switchRow(panel, "MusicSwitch", engine::tr("kit.settings.music"), -328, look.size.x - 128);
  }

  if (look.shop) {
    // The cast holds because a shop look without YesNo buttons was given a KShopDialog above; a
    // look must not ask for both.
    auto* shop = static_cast<KShopDialog*>(dialog);
    const char* amounts[] = {"100", "550", "1200"};
    const char* prices[] = {"¥6", "¥30", "¥60"};
    for (int i = 0; i < 3; ++i) {
      Object* row = engine::makeChild(panel, "Pack" + std::to_string(i));
      // Rows 104 high every 128 leave gaps of 24. The third runs from 440 to 544, clear of the
      // button that starts at 620 on an 820 high panel.
      engine::ui::rectOf(*row)->place({0.5f, 1}, {0, -184 - 128.0f * i}, {look.size.x - 128, 104});
      build::addSliced(row, {"kit_row", 32});
      Object* amount = engine::makeChild(row, "Amount");
      engine::ui::rectOf(*amount)->place({0, 0.5f}, {40, 0}, {360, 104});
      Text* a = build::addText(amount, {.text = engine::tr("kit.gems.amount", {{"n", amounts[i]}}),
                                        .size = 44,
                                        .colour = kTitleColour,
                                        .bold = true,
                                        .align = engine::text::Anchor::MiddleLeft});
      Object* price = engine::makeChild(row, "Price");
      engine::ui::rectOf(*price)->place({1, 0.5f}, {-40, 0}, {200, 104});
      Text* p = build::addText(price, {.text = prices[i],
                                       .size = 44,
                                       .colour = engine::ui::style::gold,
                                       .bold = true,
                                       .align = engine::text::Anchor::MiddleRight});
      // Both lists grow together, so the same index means the same row for whoever replaces the
      // labels later.
      shop->numRubyTexts.emplace_back(a);
      shop->priceTexts.emplace_back(p);
    }
  }
  return root;
}

}  // namespace

// The look is copied into the builder, so the template can outlive the caller's look and make any
// number of dialogs, each from the same data.
engine::Template dialogTemplate(DialogLook look) {
  std::string name = look.name;
  return {name, [look] { return buildDialog(look); }};
}

std::vector<engine::Template> standardDialogs() {
  using B = DialogLook::Buttons;
  // Each look is placed by its enum value because GetDialog uses the type as an index into this
  // list; a new DialogType needs kDialogTypeCount raised and an entry here.
  std::vector<DialogLook> looks(kDialogTypeCount);
  looks[int(DialogType::QuitGame)] = {.name = "QuitGameDialog",
                                      .title = "kit.quit.title",
                                      .message = "kit.quit.message",
                                      .buttons = B::YesNo,
                                      .yesText = "kit.quit.yes",
                                      .noText = "kit.quit.no"};
  looks[int(DialogType::Pause)] = {.name = "PauseDialog",
                                   .title = "kit.pause.title",
                                   .message = "kit.pause.message",
                                   .okText = "kit.pause.ok"};
  looks[int(DialogType::Settings)] = {.name = "SettingsDialog",
                                      .title = "kit.settings.title",
                                      .okText = "kit.settings.ok",
                                      .size = {840, 720},
                                      .switches = true};
  // The title is only a start value: ShowYesNoDialog writes its own title and message into each
  // copy.
  looks[int(DialogType::YesNo)] = {
      .name = "YesNoDialog", .title = "kit.notice.title", .buttons = B::YesNo};
  looks[int(DialogType::Ok)] = {.name = "OkDialog", .title = "kit.notice.title"};
  looks[int(DialogType::Shop)] = {.name = "ShopDialog",
                                  .title = "kit.gems.title",
                                  .okText = "kit.gems.ok",
                                  .size = {840, 820},
                                  .shop = true};
  looks[int(DialogType::Win)] = {.name = "WinDialog",
                                 .title = "kit.win.title",
                                 .message = "kit.win.message",
                                 .okText = "kit.win.ok"};
  looks[int(DialogType::RateGame)] = {.name = "RateGameDialog",
                                      .title = "kit.rate.title",
                                      .message = "kit.rate.message",
                                      .buttons = B::YesNo,
                                      .yesText = "kit.rate.yes",
                                      .noText = "kit.rate.no"};
  std::vector<engine::Template> templates;
  // Taken by reference because the keys are replaced in place before the look moves into its
  // template. The language is therefore fixed by this call; templates made earlier keep their
  // texts when the language changes.
  for (DialogLook& look : looks) {
    // The looks above name their texts by key; the dialogs show them in the player's language.
    for (std::string* text :
         {&look.title, &look.message, &look.okText, &look.yesText, &look.noText})
      if (!text->empty()) *text = engine::tr(*text);
    templates.push_back(dialogTemplate(std::move(look)));
  }
  return templates;
}

// --- toast, overlay, players -------------------------------------------------------------

KToast* buildToast() {
  Object* canvas = engine::ui::build::canvas("ToastCanvas", kToastSortingOrder);
  // The group and the Animator go on this object so that the bar and the text fade and rise
  // together as its children.
  Object* root = engine::makeChild(canvas, "Toast");
  engine::ui::rectOf(*root)->place({0.5f, 0}, {0, kToastY}, {1000, kToastHeight});
  // The toast lies over the screen without taking the taps meant for what is under it.
  root->addComponent<engine::ui::CanvasGroup>()->setBlocksRaycasts(false);
  root->addComponent<engine::Animator>()->setController(toastAnimator());

  Object* bar = engine::makeChild(root, "Bar");
  engine::ui::rectOf(*bar)->place({0.5f, 0.5f}, {0, 0}, {400, kToastHeight});
  auto* barImage = build::addSliced(bar, {"kit_toast_bar", 40});
  barImage->setRaycastTarget(false);

  Object* message = engine::makeChild(root, "Message");
  engine::ui::rectOf(*message)->place({0.5f, 0.5f}, {0, 0}, {1000, kToastHeight});
  Text* text = build::addText(message, {.size = 40, .colour = kToastTextColour});
  // A message wider than its box runs on in one line and does not wrap, as the bar is only one
  // line high.
  text->setHorizontalOverflow(Text::HorizontalOverflow::Overflow);

  auto* toast = root->addComponent<KToast>();
  toast->backgroundTransform = engine::ui::rectOf(*bar);
  toast->messageTransform = engine::ui::rectOf(*message);
  return toast;
}

KDialogOverlay* buildDialogOverlay() {
  Object* canvas = engine::ui::build::canvas("DialogOverlayCanvas", kOverlaySortingOrder);
  Object* layer = engine::makeChild(canvas, "DialogOverlay");
  engine::ui::rectOf(*layer)->stretch();
  auto* image = layer->addComponent<engine::ui::Image>();
  // Set before the KDialogOverlay is added, because its awake() takes this colour's alpha as the
  // level to fade in to and then switches the image off.
  image->setColor(engine::ui::style::dim);
  return layer->addComponent<KDialogOverlay>();
}

// The templates must be in DialogType order, as standardDialogs() returns them.
KDialogController* buildDialogController(std::vector<engine::Template> templates) {
  Object* o = engine::world().createObject("KDialogController");
  auto* controller = o->addComponent<KDialogController>();
  controller->baseDialogs = std::move(templates);
  return controller;
}

KSound* buildSoundPlayer(std::vector<engine::Clip> otherClips) {
  Object* o = engine::world().createObject("KSound");
  auto* effects = o->addComponent<engine::AudioSource>();
  auto* longer = o->addComponent<engine::AudioSource>();
  auto* sound = o->addComponent<KSound>();
  sound->audioSource = effects;
  sound->loopAudioSource = longer;
  sound->buttonClips = {engine::audio::clip("kit/click")};
  sound->otherClips = std::move(otherClips);
  return sound;
}

KMusic* buildMusicPlayer(std::vector<engine::Clip> musicClips) {
  Object* o = engine::world().createObject("KMusic");
  auto* source = o->addComponent<engine::AudioSource>();
  // Looping is set on the source, so a piece plays on until the player stops it or changes over.
  source->setLoop(true);
  auto* music = o->addComponent<KMusic>();
  music->audioSource = source;
  music->musicClips = std::move(musicClips);
  return music;
}

// Makes one set of kit objects for a scene. They are not wired to each other here: the overlay and
// the switches find the controller and the players through instance().
KitObjects addKitObjects(const KitOptions& options) {
  KitObjects out;
  out.dialogs = buildDialogController(options.dialogs);
  out.overlay = buildDialogOverlay();
  out.toast = buildToast();
  out.sound = buildSoundPlayer(options.otherSounds);
  // Music is the one optional part; without clips there is no player and out.music keeps its
  // initial value.
  if (!options.music.empty()) out.music = buildMusicPlayer(options.music);
  out.jobs = engine::world().createObject("KJobWorker")->addComponent<KJobWorker>();
  return out;
}

}  // namespace kit
