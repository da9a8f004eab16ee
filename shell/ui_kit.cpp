// The shell's screen pieces.
#include "shell/ui_kit.h"

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/host/host.h"
#include "engine/tween/tween.h"

namespace shell::ui {

using engine::Color;
using engine::Object;
using engine::Vec2;
namespace eui = engine::ui;
namespace build = engine::ui::build;

// Builds the shell's styled widgets and runs the entrance and exit of its panels. gameButton and
// iconButton both go through button, which gives them the click sound, and playSound needs the
// audio source that canvas attaches. For panels, hidePanel starts PopupGrow's leave, which saves
// the view's CanvasGroup state before fading it. endLeave puts that state back, either when the
// fade completes or when grow interrupts it, and leaving_ tells whether an exit is under way.
eui::Image* panel(Object* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                  Color colour) {
  return build::panel(parent, name, anchor, position, size, colour, kRound);
}

eui::Button* button(Object* parent, const std::string& name, const std::string& text, Vec2 anchor,
                    Vec2 position, Vec2 size, std::function<void()> onClick,
                    build::ButtonStyle style) {
  style.round = kRound;
  // The handler passed here is empty so that the sound can be added ahead of the caller's onClick.
  eui::Button* b = build::button(parent, name, text, anchor, position, size, {}, style);
  b->onClick.add([] { playSound("shell/click"); });  // the click is heard before anything loads
  b->onClick.add(std::move(onClick));
  return b;
}

eui::Button* gameButton(Object* parent, const std::string& name, const std::string& pictureName,
                        const std::string& title, Vec2 position, std::function<void()> onClick) {
  namespace style = engine::ui::style;
  eui::Button* b = button(parent, name, "", {0.5f, 0.5f}, position, {300, 360}, std::move(onClick),
                          {Color::white(), style::cardEdge, style::ink, 44});
  Object* face = build::face(b);
  // The picture covers much of the card, so it is no raycast target and taps go to the button.
  build::image(face, "Picture", pictureName, {0.5f, 1}, {0, -20}, {260, 260})
      ->setRaycastTarget(false);
  build::label(face, {.name = "Title",
                      .text = title,
                      .size = 44,
                      .colour = style::ink,
                      .bold = true,
                      .anchor = {0.5f, 0},
                      .position = {0, 14},
                      .box = {290, 64}});
  return b;
}

eui::Button* iconButton(Object* parent, const std::string& name, const std::string& icon,
                        Vec2 anchor, Vec2 position, float size, Color face, Color edge,
                        std::function<void()> onClick) {
  eui::Button* b = button(parent, name, "", anchor, position, {size, size}, std::move(onClick),
                          {face, edge, engine::ui::style::ink, 48});
  build::image(build::face(b), "Icon", icon, {0.5f, 0.5f}, {0, 0}, {size * 0.55f, size * 0.55f})
      ->setRaycastTarget(false);
  return b;
}

Object* canvas(int sortingOrder) {
  Object* o = build::canvas("Canvas", sortingOrder);
  o->addComponent<engine::AudioSource>();
  return o;
}

void playSound(const char* clipName) {
  Object* canvas = engine::world().find("Canvas");
  auto* source = canvas ? canvas->getComponent<engine::AudioSource>() : nullptr;
  if (!source) return;
  if (engine::Clip clip = engine::audio::clip(clipName)) source->playOneShot(clip);
}

void PopupGrow::onEnable() {
  grow();
}

void PopupGrow::grow() {
  // Comes first, so that an exit still running is cancelled and cannot hide the panel after it has
  // entered again.
  endLeave(true);
  if (sound) playSound(sound);
  engine::tween::kill(&object());
  transform().setLocalScale({from, from, 1});
  engine::tween::scale(&object(), 1.0f, seconds)
      .setEase(engine::Ease::OutBack)
      .setUnscaledTime(unscaledTime);
}

void PopupGrow::endLeave(bool stopFade) {
  if (!leaving_) return;
  leaving_ = false;
  Object* view = view_.get();
  if (!view) return;
  // The fade's own completion passes false, as its tween has nothing left to stop; grow passes
  // true to cut it short.
  if (stopFade) engine::tween::kill(view);
  if (auto* g = view->getComponent<eui::CanvasGroup>()) {
    g->setAlpha(viewAlpha_);
    g->setBlocksRaycasts(viewBlocks_);
    g->setInteractable(viewInteractable_);
  }
}

void PopupGrow::leave(Object* view) {
  // A second call during the exit would save the half-faded alpha and the disabled flags as the
  // state to restore.
  if (leaving_) return;
  leaving_ = true;
  view_ = view;
  auto* group = view->getComponent<eui::CanvasGroup>();
  if (!group) group = view->addComponent<eui::CanvasGroup>();
  viewAlpha_ = group->alpha();
  viewBlocks_ = group->blocksRaycasts();
  viewInteractable_ = group->interactable();
  group->setBlocksRaycasts(false);
  group->setInteractable(false);
  engine::tween::kill(&object());
  // On unscaled time, so a panel closed while the game is paused still goes.
  engine::tween::scale(&object(), 0.6f, exitSeconds)
      .setEase(engine::Ease::InQuad)
      .setUnscaledTime();
  // The callbacks hold Refs and test them, since the group or this component may be gone before
  // the fade ends.
  engine::Ref<eui::CanvasGroup> groupRef = group;
  engine::Ref<PopupGrow> self = this;
  engine::tween::fade(
      view, [groupRef] { return groupRef ? groupRef->alpha() : 0.0f; },
      [groupRef](float a) {
        if (groupRef) groupRef->setAlpha(a);
      },
      0, exitSeconds, group)
      .setEase(engine::Ease::InQuad)
      .setUnscaledTime()
      .onComplete([self] {
        PopupGrow* grow = self.get();
        if (!grow || !grow->leaving_) return;
        Object* v = grow->view_.get();
        // A view that began at alpha 0.8 has faded to 0 by now; it gets 0.8 back and is hidden in
        // the same callback.
        grow->endLeave(false);  // as it was, for the next time it shows
        if (v) v->setActive(false);
      });
}

void hidePanel(Object* view) {
  if (!view) return;
  // The search includes children because `view` may be a screen with the growing panel inside it.
  PopupGrow* grow = view->activeInHierarchy() ? view->getComponentInChildren<PopupGrow>() : nullptr;
  if (grow)
    grow->leave(view);
  else
    view->setActive(false);
}

void BackKey::update() {
  // An empty onBack is ruled out first, since calling an empty std::function throws.
  if (onBack && engine::host::backKeyPressed()) onBack();  // unless the host's screen takes it
}

}  // namespace shell::ui
