// Test pieces the 2D and 3D physics tests share: a recorder of contact callbacks, objects
// placed with a tag, and the check that one touch reported one enter and one exit each way.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace physics_test {

using namespace engine;

/// Writes every enter and exit it is told of as "<kind>Enter:<other tag>"; the 2D and 3D logs
/// forward their callbacks here.
class ContactRecorder : public Component {
 public:
  std::vector<std::string> events;
  std::vector<Collision> enters;
  int stays = 0;

  int count(const std::string& event) const {
    int n = 0;
    for (const auto& e : events) n += e == event;
    return n;
  }

 protected:
  void entered(const char* kind, const Collision& c) {
    events.push_back(std::string(kind) + "Enter:" + c.otherTag);
    enters.push_back(c);
  }
  void stayed() { ++stays; }
  void exited(const char* kind, const Collision& c) {
    events.push_back(std::string(kind) + "Exit:" + c.otherTag);
  }
};

inline Object* makeObject(const std::string& name, const std::string& tag, Vec3 at,
                          Transform* parent = nullptr) {
  Object* o = world().createObject(name, parent);
  o->setTag(tag);
  o->transform().setPosition(at);
  return o;
}

/// Expects the mover and the target to have heard of each other once on entering and once on
/// leaving, as triggers or as solids, and the mover's enter to name the target and its collider;
/// a solid touch also gives points near the origin and a normal from the target to the mover.
inline void expectOneTouch(const ContactRecorder& moverLog, const ContactRecorder& targetLog,
                           bool trigger, Object* target, Component* targetCollider,
                           Vec3 towardsMover) {
  const std::string kind = trigger ? "trigger" : "collision";
  EXPECT_EQ(moverLog.events,
            (std::vector<std::string>{kind + "Enter:Target", kind + "Exit:Target"}));
  EXPECT_EQ(targetLog.events,
            (std::vector<std::string>{kind + "Enter:Mover", kind + "Exit:Mover"}));
  ASSERT_EQ(moverLog.enters.size(), 1u);
  const Collision& hit = moverLog.enters[0];
  EXPECT_EQ(hit.other.get(), target);
  EXPECT_EQ(hit.otherCollider.get(), targetCollider);
  if (trigger) return;
  ASSERT_FALSE(hit.points.empty());
  EXPECT_GT(Vec3::dot(hit.normal, towardsMover), 0.9f);
  for (Vec3 p : hit.points) EXPECT_LT(Vec3::distance(p, {0, 0, 0}), 0.9f);
}

}  // namespace physics_test
