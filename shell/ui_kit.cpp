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

eui::Image* panel(Object* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                  Color colour) {
  return build::panel(parent, name, anchor, position, size, colour, kRound);
}

eui::Button* button(Object* parent, const std::string& name, const std::string& text, Vec2 anchor,
                    Vec2 position, Vec2 size, std::function<void()> onClick,
                    build::ButtonStyle style) {
  style.round = kRound;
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
  build::image(face, "Picture", pictureName, {0.5f, 1}, {0, -20}, {260, 260})
      ->setRaycastTarget(false);
  build::label(face, "Title", title, 44, style::ink, true, {0.5f, 0}, {0, 14}, {290, 64});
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
  leaving_ = false;
  playSound("shell/open");
  engine::tween::kill(&object());
  transform().setLocalScale({0, 0, 1});
  engine::tween::scale(&object(), 1.0f, seconds).setEase(engine::Ease::OutBack);
}

void hidePanel(Object* view) {
  if (!view || !view->activeInHierarchy()) {
    if (view) view->setActive(false);
    return;
  }
  PopupGrow* grow = view->getComponentInChildren<PopupGrow>();
  if (!grow) {
    view->setActive(false);
    return;
  }
  if (grow->leaving_) return;
  grow->leaving_ = true;
  auto* group = view->getComponent<eui::CanvasGroup>();
  if (!group) group = view->addComponent<eui::CanvasGroup>();
  const float alpha = group->alpha();
  const bool blocks = group->blocksRaycasts(), interactable = group->interactable();
  group->setBlocksRaycasts(false);
  group->setInteractable(false);
  engine::Ref<Object> viewRef = view;
  engine::Ref<eui::CanvasGroup> groupRef = group;
  engine::Ref<PopupGrow> growRef = grow;
  Object* panel = &grow->object();
  engine::tween::kill(panel);
  // On unscaled time, so a panel closed while the game is paused still goes.
  engine::tween::scale(panel, 0.6f, grow->exitSeconds)
      .setEase(engine::Ease::InQuad)
      .setUnscaledTime();
  engine::tween::fade(
      view, [groupRef] { return groupRef ? groupRef->alpha() : 0.0f; },
      [groupRef](float a) {
        if (groupRef) groupRef->setAlpha(a);
      },
      0, grow->exitSeconds, group)
      .setEase(engine::Ease::InQuad)
      .setUnscaledTime()
      .onComplete([viewRef, groupRef, growRef, alpha, blocks, interactable] {
        if (!growRef || !growRef->leaving()) return;  // shown again meanwhile
        if (Object* v = viewRef.get()) v->setActive(false);
        if (eui::CanvasGroup* g = groupRef.get()) {  // as it was, for the next time it shows
          g->setAlpha(alpha);
          g->setBlocksRaycasts(blocks);
          g->setInteractable(interactable);
        }
      });
}

void BackKey::update() {
  if (onBack && engine::host::backKeyPressed()) onBack();  // unless the host's screen takes it
}

}  // namespace shell::ui
