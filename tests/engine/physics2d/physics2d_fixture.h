// Small scene pieces shared by the 2D physics tests: bodies, colliders and a callback recorder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/testing/sim.h"
#include "tests/engine/physics/contact_recorder.h"

namespace physics2d_test {

using namespace engine;
using physics_test::expectOneTouch;

/// Records the 2D contact callbacks.
class ContactLog : public physics_test::ContactRecorder {
 public:
  void onCollisionEnter2D(const Collision& c) override { entered("collision", c); }
  void onCollisionStay2D(const Collision&) override { stayed(); }
  void onCollisionExit2D(const Collision& c) override { exited("collision", c); }
  void onTriggerEnter2D(const Collision& c) override { entered("trigger", c); }
  void onTriggerStay2D(const Collision&) override { stayed(); }
  void onTriggerExit2D(const Collision& c) override { exited("trigger", c); }
};

inline Object* makeObject(const std::string& name, const std::string& tag, Vec2 at,
                          Transform* parent = nullptr) {
  return physics_test::makeObject(name, tag, {at.x, at.y, 0}, parent);
}

/// A box collider (size w x h) on a new object, without a body: static.
inline Object* staticBox(const std::string& tag, Vec2 at, Vec2 size, bool trigger = false) {
  Object* o = makeObject(tag, tag, at);
  auto* box = o->addComponent<BoxCollider2D>();
  box->setSize(size);
  box->setIsTrigger(trigger);
  return o;
}

/// A ball of radius 0.25 with a body of the given type.
inline Object* ball(const std::string& tag, Vec2 at,
                    RigidbodyType2D type = RigidbodyType2D::Dynamic) {
  Object* o = makeObject(tag, tag, at);
  o->addComponent<Rigidbody2D>()->setBodyType(type);
  o->addComponent<CircleCollider2D>()->setRadius(0.25f);
  return o;
}

}  // namespace physics2d_test
