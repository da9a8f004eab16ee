// The shell's screen builders.
#include "shell/ui_kit.h"

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/host/host.h"
#include "engine/render/picture.h"

namespace shell::ui {

using engine::Color;
using engine::Object;
using engine::Vec2;
namespace eui = engine::ui;

Object* node(Object* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
  Object* o = engine::world().createObject(name, parent ? &parent->transform() : nullptr);
  eui::rectOf(*o)->place(anchor, position, size);
  return o;
}

Object* fill(Object* parent, const std::string& name) {
  Object* o = engine::world().createObject(name, parent ? &parent->transform() : nullptr);
  eui::rectOf(*o)->stretch();
  return o;
}

eui::Image* image(Object* parent, const std::string& name, const std::string& pictureName,
                  Vec2 anchor, Vec2 position, Vec2 size, Color colour) {
  Object* o = node(parent, name, anchor, position, size);
  auto* img = o->addComponent<eui::Image>();
  if (!pictureName.empty()) img->setPicture(engine::picture(pictureName));
  img->setColor(colour);
  return img;
}

eui::Image* panel(Object* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                  Color colour) {
  eui::Image* img = image(parent, name, "shell_round", anchor, position, size, colour);
  img->setType(eui::Image::Type::Sliced);
  img->setBorder({40, 40, 40, 40});
  return img;
}

eui::Text* label(Object* parent, const std::string& name, const std::string& text, float fontSize,
                 Color colour, bool bold, Vec2 anchor, Vec2 position, Vec2 size) {
  Object* o = node(parent, name, anchor, position, size);
  auto* t = o->addComponent<eui::Text>();
  t->setText(text);
  t->setFontSize(fontSize);
  t->setColor(colour);
  t->setBold(bold);
  t->setAlignment(eui::Text::Anchor::MiddleCenter);
  t->setRaycastTarget(false);
  return t;
}

eui::Button* button(Object* parent, const std::string& name, const std::string& text, Vec2 anchor,
                    Vec2 position, Vec2 size, std::function<void()> onClick,
                    const ButtonStyle& style) {
  Object* o = node(parent, name, anchor, position, size);
  eui::Image* edge = panel(o, "Edge", {0.5f, 0.5f}, {0, -3}, size, style.edge);
  edge->setRaycastTarget(false);
  eui::Image* face = panel(o, "Face", {0.5f, 0.5f}, {0, 3}, {size.x, size.y - 6}, style.face);
  if (!text.empty())
    label(&face->object(), "Label", text, style.fontSize, style.ink, true, {0.5f, 0.5f}, {0, 0},
          {size.x - 32, size.y - 6});
  auto* b = o->addComponent<eui::Button>();
  b->setTargetGraphic(face);
  b->onClick.add([] { playSound("shell/click"); });
  b->onClick.add(std::move(onClick));
  auto* press = o->addComponent<PressEdge>();
  press->button = b;
  press->edge = &edge->object();
  return b;
}

eui::Button* gameButton(Object* parent, const std::string& name, const std::string& pictureName,
                        const std::string& title, Vec2 position, std::function<void()> onClick) {
  const Vec2 size{300, 360};
  eui::Button* b = button(parent, name, "", {0.5f, 0.5f}, position, size, std::move(onClick),
                          {Color::white(), Color::hex(0xc9c3ee), colors::ink, 44});
  Object* face = b->object().transform().find("Face")
                     ? &b->object().transform().find("Face")->object()
                     : &b->object();
  image(face, "Picture", pictureName, {0.5f, 1}, {0, -20}, {260, 260})->setRaycastTarget(false);
  label(face, "Title", title, 44, colors::ink, true, {0.5f, 0}, {0, 14}, {290, 64});
  return b;
}

Object* canvas(int sortingOrder) {
  Object* o = engine::world().createObject("Canvas");
  auto* c = o->addComponent<eui::Canvas>();
  c->setSortingOrder(sortingOrder);
  o->addComponent<engine::AudioSource>();
  return o;
}

void playSound(const char* clipName) {
  engine::Object* canvas = engine::world().find("Canvas");
  auto* source = canvas ? canvas->getComponent<engine::AudioSource>() : nullptr;
  if (!source) return;
  if (engine::Clip clip = engine::audio::clip(clipName)) source->playOneShot(clip);
}

void PressEdge::update() {
  if (Object* e = edge.get())
    if (eui::Button* b = button.get()) {
      bool show = !b->isPressed();
      if (e->activeSelf() != show) e->setActive(show);
    }
}

}  // namespace shell::ui

#include "engine/tween/tween.h"

namespace shell::ui {

void PopupGrow::onEnable() {
  playSound("shell/open");
  transform().setLocalScale({0, 0, 1});
  engine::tween::scale(&object(), 1.0f, seconds).setEase(engine::Ease::OutBack);
}

void BackKey::update() {
  if (!onBack || engine::host::current().covering()) return;  // the host's screen takes it
  if (engine::world().input().getKeyDown(engine::Key::Escape)) onBack();
}

}  // namespace shell::ui
