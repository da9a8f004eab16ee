// Builders for small UI scenes in the tests: a canvas, boxes and buttons placed in reference
// units, and the screen points of their centres.
#pragma once

#include <string>

#include "engine/core/world.h"
#include "engine/testing/sim.h"
#include "engine/ui/ui.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;

inline Object* makeCanvas(World& w, const std::string& name, int sortingOrder = 0) {
  Object* o = w.createObject(name);
  Canvas* c = o->addComponent<Canvas>();
  c->setSortingOrder(sortingOrder);
  return o;
}

/// A child box with fixed anchors at `anchor` (also its pivot), position and size.
inline Object* makeBox(Object* parent, const std::string& name, Vec2 position, Vec2 size,
                       Vec2 anchor = {0.5f, 0.5f}) {
  Object* o = parent->world().createObject(name, &parent->transform());
  rectOf(*o)->place(anchor, position, size);
  return o;
}

inline Image* makeImage(Object* parent, const std::string& name, Vec2 position, Vec2 size) {
  return makeBox(parent, name, position, size)->addComponent<Image>();
}

/// An image with a button that counts its clicks into `clicks`.
inline Button* makeButton(Object* parent, const std::string& name, Vec2 position, Vec2 size,
                          int* clicks = nullptr) {
  Object* o = makeBox(parent, name, position, size);
  o->addComponent<Image>();
  Button* b = o->addComponent<Button>();
  if (clicks) b->onClick.add([clicks] { ++*clicks; });
  return b;
}

/// The screen point of an object's rect centre (fails the test when it has none).
inline Vec2 centreOf(const Object& o) {
  std::optional<Vec2> c = screenCentre(o);
  EXPECT_TRUE(c.has_value()) << o.name() << " has no screen centre";
  return c.value_or(Vec2{-1, -1});
}

}  // namespace uitest
