// The UI builders shared by the engine's screens and the games' scene builders.
#include "engine/ui/build.h"

#include "engine/core/world.h"
#include "engine/render/picture.h"

namespace engine::ui::build {

// Builds UI objects in the current world from a few shared steps. A canvas starts a tree, node()
// and fill() add rects under a parent, and the image, panel, label and button builders put
// components on such nodes, each returning what it made so the caller can adjust it further. A
// button is assembled from two panels and an optional label, and its PressEdge component then
// follows the pressed state on each update.
Object* canvas(const std::string& name, int sortingOrder) {
  Object* o = world().createObject(name);
  o->addComponent<Canvas>()->setSortingOrder(sortingOrder);
  return o;
}

// A null parent creates the object without a parent transform.
Object* node(Object* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
  Object* o = world().createObject(name, parent ? &parent->transform() : nullptr);
  rectOf(*o)->place(anchor, position, size);
  return o;
}

Object* fill(Object* parent, const std::string& name) {
  Object* o = world().createObject(name, parent ? &parent->transform() : nullptr);
  rectOf(*o)->stretch();
  return o;
}

Image* image(Object* parent, const std::string& name, const std::string& pictureName, Vec2 anchor,
             Vec2 position, Vec2 size, Color colour) {
  Object* o = node(parent, name, anchor, position, size);
  auto* img = o->addComponent<Image>();
  // With an empty name no picture is set, leaving a plain Image tinted by the colour.
  if (!pictureName.empty()) img->setPicture(picture(pictureName));
  img->setColor(colour);
  return img;
}

Image* addSliced(Object* o, style::Rounded round) {
  auto* img = o->addComponent<Image>();
  img->setPicture(picture(round.picture));
  img->setType(Image::Type::Sliced);  // rounded corners at any size
  img->setBorder({round.border, round.border, round.border, round.border});
  return img;
}

Image* panel(Object* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
             Color colour, style::Rounded round) {
  Image* img = addSliced(node(parent, name, anchor, position, size), round);
  img->setColor(colour);
  return img;
}

Image* dim(Object* parent) {
  Image* d = image(parent, "Dim", "", {0.5f, 0.5f}, {0, 0}, {0, 0}, style::dim);
  // Replaces the zero-size placement made by image(), so the rect follows its parent's size.
  rectOf(d->object())->stretch();
  return d;
}

Text* addText(Object* o, const LabelDesc& desc) {
  auto* t = o->addComponent<Text>();
  t->setText(desc.text);
  t->setFontSize(desc.size);
  t->setColor(desc.colour);
  t->setBold(desc.bold);
  t->setAlignment(desc.align);
  // Text takes no pointer hits of its own, so a label cannot block the control it sits on.
  t->setRaycastTarget(false);
  return t;
}

Text* label(Object* parent, const LabelDesc& desc) {
  return addText(node(parent, desc.name, desc.anchor, desc.position, desc.box), desc);
}

// Edge and Face are shifted half of buttonEdge in opposite directions, and the face is shorter by
// the whole of it. With a buttonEdge of 10 and a height of 100, the offsets are -5 and +5 and the
// face is 90 tall.
Button* button(Object* parent, const std::string& name, const std::string& text, Vec2 anchor,
               Vec2 position, Vec2 size, std::function<void()> onClick, const ButtonStyle& look) {
  const float half = style::buttonEdge / 2;
  Object* o = node(parent, name, anchor, position, size);
  Image* edge = panel(o, "Edge", {0.5f, 0.5f}, {0, -half}, size, look.edge, look.round);
  edge->setRaycastTarget(false);
  Image* faceImage = panel(o, "Face", {0.5f, 0.5f}, {0, half}, {size.x, size.y - style::buttonEdge},
                           look.face, look.round);
  if (!text.empty())
    label(&faceImage->object(), {.text = text,
                                 .size = look.fontSize,
                                 .colour = look.ink,
                                 .bold = true,
                                 .box = {size.x - 32, size.y - style::buttonEdge}});
  auto* b = o->addComponent<Button>();
  b->setTargetGraphic(faceImage);
  // An empty std::function throws when called, so it is never added.
  if (onClick) b->onClick.add(std::move(onClick));
  auto* press = o->addComponent<PressEdge>();
  press->button = b;
  press->edge = &edge->object();
  return b;
}

// Relies on the child name "Face" given in button(); without such a child it falls back to the
// button's own object. The pointer must not be null.
Object* face(Button* button) {
  Transform* f = button->object().transform().find("Face");
  return f ? &f->object() : &button->object();
}

void PressEdge::update() {
  Object* e = edge.get();
  Button* b = button.get();
  // Either reference may be empty, in which case there is nothing to update.
  if (!e || !b) return;
  bool show = !b->isPressed();
  // Calls setActive only when the state changes, not on every update.
  if (e->activeSelf() != show) e->setActive(show);
}

}  // namespace engine::ui::build
