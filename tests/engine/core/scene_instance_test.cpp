// The instance slot games reach their managers through: which instance wins, what a destroy
// and a scene load leave, and null when none lives.
#include "engine/core/scene_instance.h"

#include <gtest/gtest.h>

#include "engine/core/scenes.h"
#include "engine/core/world.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

// The newest one wins (most managers).
class Newest : public Component {
 public:
  // Runs inside addComponent, so make() returns with the slot already filled and no frame is
  // needed before get().
  void awake() override { SceneInstance<Newest>::claim(this); }
  void onDestroy() override { SceneInstance<Newest>::release(this); }
};

// The first one stays and a later copy goes (the services that outlive scenes).
class First : public Component {
 public:
  void awake() override {
    // A refused copy leaves the slot as it is and marks its whole object, not just this component.
    // The destroy is deferred, so the pointer make() returns stays usable until the frame ends.
    if (!SceneInstance<First>::claimIfNone(this)) world().destroy(&object());
  }
  // Runs for a refused copy too; the slot then holds the first instance, so release must leave it
  // alone when the caller is not the holder.
  void onDestroy() override { SceneInstance<First>::release(this); }
};

// Reads the slot while its object's components are being destroyed.
class Probe : public Component {
 public:
  void onDestroy() override { seen = SceneInstance<Newest>::get(); }
  // Static, because the test reads it after the Probe itself is gone.
  static inline Newest* seen = nullptr;
};

template <class T>
T* make(const char* name) {
  return world().createObject(name)->addComponent<T>();
}

TEST(SceneInstance, NullWhenNoneLives) {
  Sim sim;
  EXPECT_EQ(SceneInstance<Newest>::get(), nullptr);
  EXPECT_EQ(SceneInstance<First>::get(), nullptr);
  Newest* only = make<Newest>("Manager");
  EXPECT_EQ(SceneInstance<Newest>::get(), only);
  EXPECT_EQ(SceneInstance<First>::get(), nullptr) << "each type has its own slot";
}

TEST(SceneInstance, TheNewestOrTheFirstWinsAsClaimed) {
  Sim sim;
  Newest* olderNewest = make<Newest>("A");
  Newest* newerNewest = make<Newest>("B");
  First* olderFirst = make<First>("C");
  First* newerFirst = make<First>("D");
  EXPECT_EQ(SceneInstance<Newest>::get(), newerNewest);
  EXPECT_EQ(SceneInstance<First>::get(), olderFirst);
  // The Refs are taken while both objects live: they turn false once their target is destroyed,
  // where the raw pointers would dangle.
  Ref<Newest> keptOlder = olderNewest;
  Ref<First> refused = newerFirst;
  sim.frame();
  EXPECT_TRUE(keptOlder) << "a replaced instance's object stays";
  EXPECT_FALSE(refused) << "the refused copy destroyed itself";
  EXPECT_EQ(SceneInstance<First>::get(), olderFirst);
}

TEST(SceneInstance, ADestroyedInstanceReadsNullAndAnOlderOneDoesNotComeBack) {
  Sim sim;
  Ref<Newest> older = make<Newest>("Older");
  Newest* newer = make<Newest>("Newer");
  world().destroy(&newer->object());
  EXPECT_EQ(SceneInstance<Newest>::get(), newer)
      << "a deferred destroy answers till the frame ends";
  sim.frame();
  EXPECT_EQ(SceneInstance<Newest>::get(), nullptr);
  EXPECT_TRUE(older) << "the older one lives on, but is not the instance";
}

TEST(SceneInstance, DestroyingAnotherOneLeavesTheInstance) {
  Sim sim;
  Newest* older = make<Newest>("Older");
  Newest* newer = make<Newest>("Newer");
  // Calls release for a component that has lost the slot to the newer one, which must still hold
  // it afterwards.
  world().destroyImmediate(&older->object());
  EXPECT_EQ(SceneInstance<Newest>::get(), newer);
}

TEST(SceneInstance, ReleaseEmptiesTheSlotBeforeTheObjectIsGone) {
  Sim sim;
  Object* o = world().createObject("Manager");
  o->addComponent<Newest>();
  // Added after Newest, so its onDestroy runs later and reads a slot that Newest has already
  // released.
  o->addComponent<Probe>();
  // A non-null start value makes the check count: the null at the end must then come from
  // Probe::onDestroy.
  Probe::seen = o->getComponent<Newest>();
  world().destroyImmediate(o);
  EXPECT_EQ(Probe::seen, nullptr) << "later components of the object see no instance";
}

TEST(SceneInstance, ASceneLoadEndsTheSceneInstanceAndKeepsASurvivor) {
  registerScene({"InstanceA", -1, [] {
                   make<Newest>("SceneManager");
                   Object* keeper = world().createObject("Service");
                   keeper->addComponent<First>();
                   // Without this mark the service would end with InstanceA, and SecondService
                   // would claim the free slot.
                   world().dontDestroyOnLoad(keeper);
                 }});
  // Its awake finds the survivor in the slot, so claimIfNone refuses and the copy destroys its
  // object.
  registerScene({"InstanceB", -1, [] { make<First>("SecondService"); }});
  Sim sim;
  sim.loadScene("InstanceA");
  First* service = SceneInstance<First>::get();
  ASSERT_NE(SceneInstance<Newest>::get(), nullptr);
  ASSERT_NE(service, nullptr);
  sim.loadScene("InstanceB");
  EXPECT_EQ(SceneInstance<Newest>::get(), nullptr) << "the scene's manager went with its scene";
  EXPECT_EQ(SceneInstance<First>::get(), service) << "the survivor stays the instance";
  EXPECT_EQ(world().find("SecondService"), nullptr) << "the new scene's copy went";
}

}  // namespace
