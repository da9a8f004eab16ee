// Small scene pieces shared by the 2D physics tests: bodies, colliders and a callback recorder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/testing/sim.h"

namespace physics2d_test {

using namespace engine;

/// Writes every contact callback it receives as "<kind>:<other tag>".
class ContactLog : public Component {
 public:
  std::vector<std::string> events;
  std::vector<Collision> enters;
  int stays = 0;

  int count(const std::string& event) const {
    int n = 0;
    for (const auto& e : events) n += e == event;
    return n;
  }
  void onCollisionEnter2D(const Collision& c) override {
    events.push_back("collisionEnter:" + c.otherTag);
    enters.push_back(c);
  }
  void onCollisionStay2D(const Collision&) override { ++stays; }
  void onCollisionExit2D(const Collision& c) override {
    events.push_back("collisionExit:" + c.otherTag);
  }
  void onTriggerEnter2D(const Collision& c) override {
    events.push_back("triggerEnter:" + c.otherTag);
    enters.push_back(c);
  }
  void onTriggerStay2D(const Collision&) override { ++stays; }
  void onTriggerExit2D(const Collision& c) override {
    events.push_back("triggerExit:" + c.otherTag);
  }
};

inline Object* makeObject(const std::string& name, const std::string& tag, Vec2 at,
                          Transform* parent = nullptr) {
  Object* o = world().createObject(name, parent);
  o->setTag(tag);
  o->transform().setPosition({at.x, at.y, 0});
  return o;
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
