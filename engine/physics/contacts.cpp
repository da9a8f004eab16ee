// Enter / stay / exit from consecutive lists of touching collider pairs.
#include "engine/physics/internal/contacts.h"

namespace engine::physics_detail {

void ContactTracker::beginStep() {
  std::swap(previous_, current_);
  std::swap(previousIndex_, currentIndex_);
  current_.clear();
  currentIndex_.clear();
}

TouchingPair& ContactTracker::touch(uint64_t key, bool& isNew) {
  auto [it, inserted] = currentIndex_.try_emplace(key, current_.size());
  isNew = inserted;
  if (inserted) {
    current_.emplace_back();
    current_.back().key = key;
  }
  return current_[it->second];
}

void ContactTracker::clear() {
  current_.clear();
  previous_.clear();
  currentIndex_.clear();
  previousIndex_.clear();
}

void ContactTracker::dispatch() {
  // Decide every event first, then send: callbacks may change the world but not these lists
  // (no step runs inside a callback), so the events can point into them.
  std::vector<std::pair<Phase, const TouchingPair*>> events;
  events.reserve(current_.size() + previous_.size());
  for (const TouchingPair& pair : current_) {
    auto it = previousIndex_.find(pair.key);
    if (it == previousIndex_.end()) {
      events.emplace_back(Phase::Enter, &pair);
      continue;
    }
    const TouchingPair& before = previous_[it->second];
    if (before.trigger != pair.trigger) {
      // A collider switched between trigger and solid while touching: the old touch ends.
      events.emplace_back(Phase::Exit, &before);
      events.emplace_back(Phase::Enter, &pair);
    } else {
      events.emplace_back(Phase::Stay, &pair);
    }
  }
  for (const TouchingPair& before : previous_)
    if (!currentIndex_.contains(before.key)) events.emplace_back(Phase::Exit, &before);
  for (const auto& [phase, pair] : events) send(phase, *pair);
}

void ContactTracker::send(Phase phase, const TouchingPair& pair) {
  Collision aboutB, aboutA;
  auto describe = [&](Collision& c, const ContactSide& other, const ContactSide& self,
                      Vec3 normalTowardsSelf) {
    // A collision names the other's body object when it has one; a trigger names the
    // other collider's own object.
    Object* otherObject =
        pair.trigger || !other.bodyObject ? other.colliderObject.get() : other.bodyObject.get();
    c.other = otherObject;
    c.otherCollider = other.collider;
    c.otherTag = otherObject ? otherObject->tag() : std::string();
    c.points = pair.points;
    c.normal = normalTowardsSelf;
    c.relativeVelocity = other.velocity - self.velocity;
  };
  describe(aboutB, pair.b, pair.a, -pair.normal);
  describe(aboutA, pair.a, pair.b, pair.normal);
  sendTo(phase, pair.trigger, pair.a, pair.b, aboutB);
  sendTo(phase, pair.trigger, pair.b, pair.a, aboutA);
}

void ContactTracker::sendTo(Phase phase, bool trigger, const ContactSide& self,
                            const ContactSide& other, const Collision& collision) {
  if (!collision.other) return;  // the other side is already gone
  // The collider's object hears it, and so does its body's object when that is another one.
  std::vector<Ref<Component>> receivers;
  auto collect = [&](Object* o) {
    if (!o || o->markedForDestroy() || !o->activeInHierarchy()) return;
    for (const auto& c : o->components()) receivers.emplace_back(c.get());
  };
  Object* colliderObject = self.colliderObject.get();
  Object* bodyObject = self.bodyObject.get();
  collect(colliderObject);
  if (bodyObject != colliderObject) collect(bodyObject);

  const bool twoD = dimension_ == Dimension::Two;
  for (const Ref<Component>& ref : receivers) {
    Component* c = ref.get();
    if (!c || c->markedForDestroy() || !c->object().activeInHierarchy()) continue;
    if (!collision.other) return;
    if (trigger) {
      if (phase == Phase::Enter)
        twoD ? c->onTriggerEnter2D(collision) : c->onTriggerEnter(collision);
      if (phase == Phase::Stay) twoD ? c->onTriggerStay2D(collision) : c->onTriggerStay(collision);
      if (phase == Phase::Exit) twoD ? c->onTriggerExit2D(collision) : c->onTriggerExit(collision);
    } else {
      if (phase == Phase::Enter)
        twoD ? c->onCollisionEnter2D(collision) : c->onCollisionEnter(collision);
      if (phase == Phase::Stay)
        twoD ? c->onCollisionStay2D(collision) : c->onCollisionStay(collision);
      if (phase == Phase::Exit)
        twoD ? c->onCollisionExit2D(collision) : c->onCollisionExit(collision);
    }
  }
}

}  // namespace engine::physics_detail
