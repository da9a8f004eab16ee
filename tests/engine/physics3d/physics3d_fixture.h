// Small scene pieces shared by the 3D physics tests: bodies, colliders and a callback recorder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics3d/physics3d.h"
#include "engine/testing/sim.h"

namespace physics3d_test {

using namespace engine;

/// Writes every contact callback it receives as "<kind>:<other tag>".
class ContactLog : public Component {
 public:
  std::vector<std::string> events;
  std::vector<Collision> enters;
  int stays = 0;

  void onCollisionEnter(const Collision& c) override {
    events.push_back("collisionEnter:" + c.otherTag);
    enters.push_back(c);
  }
  void onCollisionStay(const Collision&) override { ++stays; }
  void onCollisionExit(const Collision& c) override {
    events.push_back("collisionExit:" + c.otherTag);
  }
  void onTriggerEnter(const Collision& c) override {
    events.push_back("triggerEnter:" + c.otherTag);
    enters.push_back(c);
  }
  void onTriggerStay(const Collision&) override { ++stays; }
  void onTriggerExit(const Collision& c) override { events.push_back("triggerExit:" + c.otherTag); }
};

inline Object* makeObject(const std::string& name, const std::string& tag, Vec3 at,
                          Transform* parent = nullptr) {
  Object* o = world().createObject(name, parent);
  o->setTag(tag);
  o->transform().setPosition(at);
  return o;
}

/// A box collider without a body: static.
inline Object* staticBox(const std::string& tag, Vec3 at, Vec3 size, bool trigger = false) {
  Object* o = makeObject(tag, tag, at);
  auto* box = o->addComponent<BoxCollider>();
  box->setSize(size);
  box->setIsTrigger(trigger);
  return o;
}

/// A dynamic sphere of radius 0.5.
inline Object* sphere(const std::string& tag, Vec3 at) {
  Object* o = makeObject(tag, tag, at);
  o->addComponent<Rigidbody>();
  o->addComponent<SphereCollider>();
  return o;
}

}  // namespace physics3d_test
