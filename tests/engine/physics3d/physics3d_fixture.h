// Small scene pieces shared by the 3D physics tests: bodies, colliders and a callback recorder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics3d/physics3d.h"
#include "engine/testing/sim.h"
#include "tests/engine/physics/contact_recorder.h"

namespace physics3d_test {

using namespace engine;
using physics_test::expectOneTouch;
using physics_test::makeObject;

/// Records the 3D contact callbacks.
class ContactLog : public physics_test::ContactRecorder {
 public:
  void onCollisionEnter(const Collision& c) override { entered("collision", c); }
  void onCollisionStay(const Collision&) override { stayed(); }
  void onCollisionExit(const Collision& c) override { exited("collision", c); }
  void onTriggerEnter(const Collision& c) override { entered("trigger", c); }
  void onTriggerStay(const Collision&) override { stayed(); }
  void onTriggerExit(const Collision& c) override { exited("trigger", c); }
};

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
