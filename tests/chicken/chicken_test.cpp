// The chicken-and-egg toy played through its scene, as a player's finger and the host would.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chicken/c_game_manager.h"
#include "chicken/egg_manager.h"
#include "chicken/manager.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/host/host.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/sim.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "scenes/registry.h"
#include "shell/global_value.h"
#include "tests/support/store_snapshot.h"

namespace {

using chicken::CGameManager;
using chicken::EggManager;
using chicken::Manager;
using engine::Object;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

constexpr float kFrame = 1.0f / 60.0f;

// Gives each test a fresh Sim with the scene loaded and its first frame already run. The helpers
// look objects up by name at each call instead of keeping pointers, so they stay right as eggs and
// chicks come and go. Touches go in as screen points, and results are read back from transforms,
// counter texts and audio sources.
struct ChickenScene : ::testing::Test {
  engine::Sim sim;

  void SetUp() override {
    playbox::registerAllScenes();
    sim.loadScene("Chicken");
    sim.frame();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the hen and
    // the manager without checking them again.
    ASSERT_NE(manager(), nullptr);
    // Pictures and sounds are compared below: a missing asset must not compare equal.
    for (const char* name :
         {"egg_broke", "chicken_egg", "chicken_beak_open", "chicken_beak_closed"})
      ASSERT_NE(engine::picture(name), nullptr) << name;
    ASSERT_NE(engine::audio::clip("chicken/cluck"), nullptr);
  }

  Manager* manager() { return sim.get<Manager>("Hen"); }
  Object* hen() { return sim.find("Hen"); }
  Vec3 henAt() { return hen()->transform().position(); }
  // Counts direct children only. A hatched chick has no parent, so it does not appear here.
  int eggsInGroup() { return sim.find("EggGroup")->transform().childCount(); }
  std::string text(const char* name) { return sim.get<engine::ui::Text>(name)->text(); }
  // std::stoi throws when a counter holds no number, which fails the test instead of passing as
  // zero.
  int number(const char* name) { return std::stoi(text(name)); }

  Vec2 screenOf(Vec3 world) { return engine::Camera::main()->worldToScreenPoint(world).xy(); }
  // The depth the camera returns is dropped, because the hen stands at z = 0 and the results are
  // compared with her position.
  Vec3 worldOf(Vec2 screen) {
    Vec3 p = engine::Camera::main()->screenToWorldPoint({screen.x, screen.y, 0});
    return {p.x, p.y, 0};
  }
  // A finger down for one frame, then lifted.
  void touch(Vec2 screen) {
    // The press gets a frame of its own. No frame has run since the lift when this returns, so
    // checks made straight after a touch see what the press alone did.
    sim.down(screen);
    sim.frame();
    sim.up(screen);
  }
  Vec2 backButton() {
    // The expectation does not stop the test, so the empty case still needs a value to return; the
    // zero point avoids reading an empty optional.
    std::optional<Vec2> centre = engine::ui::screenCentre(*sim.find("BackBtn"));
    EXPECT_TRUE(centre.has_value());
    return centre.value_or(Vec2{});
  }

  // The hen carries a CGameManager as well, so the component alone does not mark a chick;
  // isChick() sorts her out.
  std::vector<CGameManager*> chicks() {
    std::vector<CGameManager*> out;
    for (CGameManager* c : sim.world().findObjectsOfType<CGameManager>())
      if (c->isChick()) out.push_back(c);
    return out;
  }
  std::vector<EggManager*> eggs() { return sim.world().findObjectsOfType<EggManager>(); }
  // A match on one source is enough, whichever object it sits on. The clip is tested for null
  // before its name is read, so sources with nothing assigned are passed over.
  bool soundPlaying(const std::string& clip) {
    for (engine::AudioSource* s : sim.world().findObjectsOfType<engine::AudioSource>())
      if (s->clip() && s->clip()->name() == clip && s->isPlaying()) return true;
    return false;
  }
};

// Compares x and y only; a test that cares about depth checks z itself.
void expectNear(Vec3 a, Vec3 b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
}

// --- touches and eggs ----------------------------------------------------------------------------

TEST_F(ChickenScene, ATouchMovesTheHenThereAndLaysAnEggUnderHer) {
  const Vec2 point = sim.point(0.3f, 0.7f);
  touch(point);
  const Vec3 target = worldOf(point);
  expectNear(henAt(), target);
  EXPECT_EQ(hen()->transform().position().z, 0);
  EXPECT_EQ(text("countEgg"), "1");
  ASSERT_EQ(eggsInGroup(), 1);
  Object* egg = &sim.find("EggGroup")->transform().child(0)->object();
  const Vec3 at = egg->transform().position();
  EXPECT_NEAR(at.x, target.x, 1e-3f);
  EXPECT_NEAR(at.y, target.y - 0.3f, 1e-3f);
  EXPECT_NEAR(at.z, 0.015f, 1e-5f);
  EXPECT_TRUE(soundPlaying("chicken/lay"));
  // The laid counter is already right in the frame of the touch, but the nest counter is read only
  // after one more frame, as it may trail by that much.
  sim.frame();
  EXPECT_EQ(text("TimeCount"), "1");
}

TEST_F(ChickenScene, HoldingAndReleasingTheBackButtonLaysNoEggButATouchElsewhereDoes) {
  const Vec3 start = henAt();
  const Vec2 button = backButton();
  sim.down(button);
  // Twenty frames are a third of a second, so a press on the button that was also taken for a
  // touch on the yard, at the start or while held, would show in the egg counts below.
  sim.runFrames(20);  // held
  EXPECT_TRUE(manager()->IsBackBtnDown);
  const Vec2 aside = sim.point(0.6f, 0.6f);
  sim.move(aside);  // slides off the button, so the release is no click
  sim.frame();
  sim.up(aside);
  sim.frame();
  EXPECT_FALSE(manager()->IsBackBtnDown);
  EXPECT_EQ(sim.world().activeSceneName(), "Chicken");
  EXPECT_EQ(eggsInGroup(), 0);
  EXPECT_EQ(text("countEgg"), "0");
  expectNear(henAt(), start);

  // The finger was lifted at this same point a moment ago and laid nothing. That an egg comes now
  // shows the point is a valid one and the press is what counts.
  touch(aside);
  sim.frame();
  EXPECT_EQ(eggsInGroup(), 1);
  EXPECT_EQ(text("countEgg"), "1");
  expectNear(henAt(), worldOf(aside));
}

TEST_F(ChickenScene, TwoTouchesApartLayTwoEggsAndOneHopHalfASecondAfterTheSecond) {
  const Vec2 first = sim.point(0.3f, 0.7f), second = sim.point(0.4f, 0.6f);
  touch(first);
  const Vec3 firstAt = henAt();
  // Half a frame is taken off so that rounding cannot add or drop a frame: 0.3 s is 18 frames, and
  // the limit of about 0.292 lies between frame 17 (0.283) and frame 18 (0.300).
  while (manager()->coldTime < 0.3f - kFrame / 2) {
    sim.frame();
    expectNear(henAt(), firstAt);  // the first touch's hop never starts
  }
  // This lands while the first touch is still waiting, 0.3 s into its 0.5 s, so the first hop has
  // to be dropped and not merely finished early.
  touch(second);
  const Vec3 secondAt = worldOf(second);
  expectNear(henAt(), secondAt);
  // The shadow is a child of the hen and would rise with her if nothing held it back, so its
  // ground height is noted before the hop.
  Object* shadow = &hen()->transform().find("Shadow")->object();
  const float ground = shadow->transform().position().y;
  EXPECT_LT(ground, secondAt.y);
  EXPECT_EQ(eggsInGroup(), 2);
  EXPECT_EQ(text("countEgg"), "2");

  // Still until half a second has passed since the second touch, then up.
  while (manager()->coldTime < 0.5f - kFrame / 2) {
    expectNear(henAt(), secondAt);
    sim.frame();
  }
  sim.runFrames(2);
  EXPECT_GT(henAt().y, secondAt.y);

  // Up 1, right 1.2, down 1, then she stays: one hop only. Her shadow stays on the ground.
  float highest = secondAt.y;
  // Sixty frames are one second, enough for three stages of 0.3 s each, so the loop sees the top
  // of the hop and ends with her back on the ground.
  for (int i = 0; i < 60; ++i, sim.frame()) {
    highest = std::max(highest, henAt().y);
    EXPECT_NEAR(shadow->transform().position().y, ground, 0.02f);
  }
  EXPECT_NEAR(highest, secondAt.y + 1, 1e-3f);
  expectNear(henAt(), secondAt + Vec3{1.2f, 0, 0});
  // The flag is true while a hop is under way, as the key test relies on, so false means that the
  // hop has ended.
  EXPECT_FALSE(manager()->isComplete);
  // Four times the half-second wait: a second hop would have started and moved her by now.
  sim.runSeconds(2);
  expectNear(henAt(), secondAt + Vec3{1.2f, 0, 0});
  EXPECT_EQ(text("countEgg"), "2");
}

TEST_F(ChickenScene, ATouchDuringAHopStopsItWhereItIsAndMovesTheHen) {
  struct Case {
    const char* stage;
    float secondsAfterTouch;  // the hop starts at 0.5 s; each stage lasts 0.3 s
    // A pointer to member lets one loop body check whichever stage the case names, through
    // m->*c.tween.
    engine::Tween Manager::*tween;
  };
  // Each time falls in the middle of its stage: up runs from 0.5 to 0.8 s, right from 0.8 to 1.1 s
  // and down from 1.1 to 1.4 s. Changing the wait or a stage's length means working these out
  // again.
  const Case cases[] = {
      {"up", 0.65f, &Manager::tweenerTop},
      {"right", 0.95f, &Manager::tweenerRight},
      {"down", 1.25f, &Manager::tweenerDown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    touch(sim.point(0.3f, 0.75f));
    const Vec3 touched = henAt();
    sim.runSeconds(c.secondsAfterTouch);
    Manager* m = manager();
    ASSERT_TRUE((m->*c.tween).isPlaying());
    const Vec3 midHop = henAt();
    // Shows that she has really left the touched point; otherwise the checks after the next touch
    // would say nothing about interrupting a hop.
    EXPECT_GT(Vec3::distance(midHop, touched), 0.05f);

    const Vec2 next = sim.point(0.5f, 0.5f);
    touch(next);
    EXPECT_FALSE(m->tweenerTop.isActive());
    EXPECT_FALSE(m->tweenerRight.isActive());
    EXPECT_FALSE(m->tweenerDown.isActive());
    EXPECT_FALSE(m->isComplete);
    EXPECT_TRUE(m->isDown);
    // The killed stage moves her no further: she waits at the new point for the next hop.
    for (int i = 0; i < 25; ++i, sim.frame()) expectNear(henAt(), worldOf(next));
    // The 25 frames above are about 0.42 s, still short of the half-second wait. Two more seconds
    // cover the rest of it and the 0.9 s hop, which must start from the new point and not from the
    // height where the old one was cut off.
    sim.runSeconds(2);
    expectNear(henAt(), worldOf(next) + Vec3{1.2f, 0, 0});
  }
}

// --- keys ----------------------------------------------------------------------------------------

// From the keyboard she lays where she stands, even in the middle of a hop, and stays put.
TEST_F(ChickenScene, EachTapKeyLaysAnEggWhereTheHenStands) {
  touch(sim.point(0.7f, 0.6f));
  // The hop starts at 0.5 s, so she is about 0.2 s into the upward stage when the first key goes
  // down.
  sim.runSeconds(0.7f);
  ASSERT_TRUE(manager()->isComplete) << "she is hopping by now";
  int laid = 1;
  // The run must stay shorter than the first egg's wait, since a hatched egg leaves the group and
  // would upset both the count and the index below. The last count is taken about 2.6 s after the
  // touch, so another key in this list would need shorter pauses.
  for (engine::Key key : {engine::Key::Space, engine::Key::Return, engine::Key::Up}) {
    SCOPED_TRACE(engine::keyName(key));
    // Read anew for each key. For the first one she is in the air, so an egg placed under the
    // touched point instead of under her present position would miss the heights checked below.
    const Vec3 before = henAt();
    sim.keyDown(key);
    sim.frame();
    ++laid;
    expectNear(henAt(), before);
    EXPECT_EQ(text("countEgg"), std::to_string(laid));
    ASSERT_EQ(eggsInGroup(), laid);
    // New eggs go to the end of the group, so the one just laid is the last child.
    const Vec3 egg = sim.find("EggGroup")->transform().child(laid - 1)->position();
    EXPECT_NEAR(egg.x, before.x, 1e-3f);
    EXPECT_NEAR(egg.y, before.y - 0.3f, 1e-3f);
    // Held, it lays no more.
    sim.runSeconds(0.2f);
    EXPECT_EQ(eggsInGroup(), laid);
    sim.keyUp(key);
    sim.runSeconds(0.6f);
  }
}

TEST_F(ChickenScene, KeysThatMeanNothingHereLayNothingAndMoveNobody) {
  using engine::Key;
  const Vec3 hen = henAt();
  // Taken before the first key, so that a key which changes saved data is caught even when nothing
  // on screen moves.
  const std::string stored = playbox::testing::storeSnapshot();
  for (Key key : {Key::Left, Key::Right, Key::A, Key::D, Key::M, Key::Down, Key::Z}) {
    SCOPED_TRACE(engine::keyName(key));
    sim.key(key);
    sim.runSeconds(0.3f);
    EXPECT_EQ(eggsInGroup(), 0);
    EXPECT_EQ(text("countEgg"), "0");
    expectNear(henAt(), hen);
    EXPECT_EQ(sim.world().activeSceneName(), "Chicken");
    EXPECT_EQ(playbox::testing::storeSnapshot(), stored);
  }
}

// --- hatching ------------------------------------------------------------------------------------

TEST_F(ChickenScene, TheNestCounterFallsByOnePerHatchAndTheLaidCounterNeverFalls) {
  // The touches are seven frames apart, about 0.12 s, so each comes before the hen would hop and
  // the eggs lie at the three chosen points.
  for (float x : {0.2f, 0.5f, 0.8f}) {
    touch(sim.point(x, 0.7f));
    sim.runFrames(6);
  }
  EXPECT_EQ(text("TimeCount"), "3");
  // The set keeps a chick counted after it has gone and counts it once however many frames it is
  // seen. The generation belongs to the key because an index may be used again for a later object.
  std::set<std::pair<uint32_t, uint32_t>> hatched;  // every chick seen, by handle
  std::vector<int> nestCounts{number("TimeCount")};
  float firstFall = -1;
  for (float t = 0; t < 8; t += kFrame) {
    sim.frame();
    EXPECT_EQ(text("countEgg"), "3");
    for (CGameManager* c : chicks())
      hatched.emplace(c->object().handleIndex(), c->object().handleGeneration());
    // Only changes are recorded, so the list compared at the end shows each step the counter took:
    // two hatches dropping it at once, or a rise, would give a different sequence.
    if (number("TimeCount") != nestCounts.back()) {
      nestCounts.push_back(number("TimeCount"));
      if (firstFall < 0) firstFall = t;
    }
    // The counter shows the eggs still waiting: laid less hatched (one frame behind a hatch).
    const int waiting = number("TimeCount");
    // In the frame of the first hatch one chick is known while the counter may still read 3, which
    // is 4 - 1; a frame later it reads 2, which is 3 - 1.
    EXPECT_TRUE(waiting == 3 - int(hatched.size()) || waiting == 4 - int(hatched.size()));
  }
  EXPECT_EQ(nestCounts, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(hatched.size(), 3u);
  EXPECT_EQ(eggsInGroup(), 0);
  // The loop's clock starts at zero some 21 frames after the first touch, so 2.5 here means that
  // the oldest egg has lain for about 2.85 s.
  EXPECT_GE(firstFall, 2.5f);  // an egg waits in its nest a while before it hatches
}

TEST_F(ChickenScene, AnEggCracksThenAChickHatchesWhereItWasAndWalksOffToTheLeft) {
  touch(sim.point(0.5f, 0.6f));
  ASSERT_EQ(eggs().size(), 1u);
  // A Ref turns false once its object is destroyed, which a plain pointer could not show; the
  // check for the egg's removal depends on it.
  Ref<EggManager> egg = eggs()[0];
  const Vec3 eggAt = egg->transform().position();
  ASSERT_TRUE(sim.runUntil([&] { return egg->broken(); }, 6));
  EXPECT_EQ(egg->shell->picture(), engine::picture("egg_broke"));
  EXPECT_TRUE(soundPlaying("chicken/crack"));
  // The cracked shell must be seen on its own first; egg and chick may not change over in a single
  // frame.
  EXPECT_TRUE(chicks().empty());

  ASSERT_TRUE(sim.runUntil([&] { return !chicks().empty(); }, 0.5f));
  Ref<CGameManager> chick = chicks()[0];
  EXPECT_EQ(chick->object().name(), "Chicken(Clone)");  // the name that makes it a walking chick
  EXPECT_TRUE(soundPlaying("chicken/hatch"));
  EXPECT_EQ(chick->object().transform().parent(), nullptr);  // not counted as an egg
  EXPECT_NEAR(chick->transform().position().y, eggAt.y, 1e-4f);
  // The chick may already have walked for a few frames when it is first seen: three frames at 2.5
  // units a second are 0.125 units.
  EXPECT_NEAR(chick->transform().position().x, eggAt.x, 3 * kFrame * 2.5f);
  EXPECT_EQ(chick->mouth->picture(), engine::picture("chicken_beak_open"));
  sim.frame();
  EXPECT_FALSE(egg);  // the egg is gone once the chick is out

  const float x0 = chick->transform().position().x;
  sim.runSeconds(0.4f);
  // In 0.4 s it covers 2.5 * 0.4 = 1 unit to the left, give or take one frame's step.
  EXPECT_NEAR(chick->transform().position().x, x0 - 2.5f * 0.4f, 2.5f * kFrame);
  EXPECT_NEAR(chick->transform().position().y, eggAt.y, 1e-4f);
  EXPECT_EQ(chick->mouth->picture(), engine::picture("chicken_beak_closed"));

  // It is removed once every part of it has left the view, not before.
  const float leftEdge = engine::Camera::main()->viewportToWorldPoint({0, 0.5f, 0}).x;
  float rightmost = 0;
  // The bounds are measured before each step, so when the chick vanishes rightmost still holds
  // where it was in its last frame. The 30 s limit ends the loop if it is never removed, and the
  // check after the loop then fails.
  while (chick && sim.world().time().time() < 30) {
    rightmost = -1e9f;
    for (engine::SpriteRenderer* s :
         chick->object().getComponentsInChildren<engine::SpriteRenderer>())
      rightmost = std::max(rightmost, s->bounds().max().x);
    sim.frame();
  }
  EXPECT_FALSE(chick);
  // One step is about 0.042 units, so at its last sighting the rearmost sprite has to lie between
  // two steps outside the edge and one step inside it. Removal too early breaks the first bound,
  // removal too late the second.
  EXPECT_LT(rightmost, leftEdge + 2.5f * kFrame);
  EXPECT_GT(rightmost, leftEdge - 2 * 2.5f * kFrame);
}

TEST_F(ChickenScene, AnEggHatchesOnceHoweverOftenItIsBroken) {
  touch(sim.point(0.5f, 0.6f));
  EggManager* egg = eggs()[0];
  // Both calls come before the next frame, so the second meets an egg that is broken but has not
  // hatched. The plain pointer is not used after that, because the egg is destroyed as the frames
  // run.
  egg->BrokeEgg();
  egg->BrokeEgg();
  sim.runSeconds(0.5f);
  EXPECT_EQ(chicks().size(), 1u);
  EXPECT_EQ(eggsInGroup(), 0);
  // An egg taken off the nest count twice would leave -1 here.
  EXPECT_EQ(text("TimeCount"), "0");
  EXPECT_EQ(text("countEgg"), "1");
}

// --- the hen's cluck and legs --------------------------------------------------------------------

TEST_F(ChickenScene, TheHenCluckesAndOpensHerBeakEveryFewSeconds) {
  Manager* m = manager();
  const engine::Picture* closed = engine::picture("chicken_beak_closed");
  const engine::Picture* open = engine::picture("chicken_beak_open");
  ASSERT_EQ(m->mouthOld, closed);
  std::vector<float> opened;
  bool wasOpen = false;
  // The clock starts at one frame because SetUp has already run one. The beak opens at about 5 s
  // and 10.3 s and a third time would be near 15.6 s, so 11.2 s holds exactly two openings.
  for (float t = kFrame; t < 11.2f; t += kFrame) {
    sim.frame();
    const bool isOpen = m->mouth->picture() == open;
    // Only the change from closed to open is noted, so a beak held open for many frames counts as
    // one cluck.
    if (isOpen && !wasOpen) {
      opened.push_back(t);
      EXPECT_TRUE(m->audiosource->isPlaying());
      EXPECT_EQ(m->audiosource->clip()->name(), "chicken/cluck");
    }
    if (!isOpen) {
      EXPECT_EQ(m->mouth->picture(), closed);
    }
    wasOpen = isOpen;
  }
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_NEAR(opened[0], 5.0f, 3 * kFrame);
  EXPECT_NEAR(opened[1] - opened[0], 5.3f, 3 * kFrame);
}

TEST_F(ChickenScene, EachLegDipsForAMomentAtItsOwnPace) {
  auto* legs = hen()->getComponent<CGameManager>();
  ASSERT_TRUE(legs->left && legs->right);
  const float rest = legs->left->transform().localPosition().y;
  auto dipped = [&](const Ref<Object>& leg) {
    return leg->transform().localPosition().y < rest - 0.01f;
  };
  // Left steps at 1 s, right at 1.3 s; each is back within half a second.
  sim.runSeconds(1.1f);
  EXPECT_TRUE(dipped(legs->left));
  EXPECT_FALSE(dipped(legs->right));
  // This makes 1.4 s, when the right leg is 0.1 s into its step.
  sim.runSeconds(0.3f);
  EXPECT_TRUE(dipped(legs->right));
  // At 1.8 s half a second has passed since the right leg stepped, the later of the two, so both
  // have to be back.
  sim.runSeconds(0.4f);
  EXPECT_NEAR(legs->left->transform().localPosition().y, rest, 1e-4f);
  EXPECT_NEAR(legs->right->transform().localPosition().y, rest, 1e-4f);
  // The resting height lies above the depth the left leg aims for, so being back at rest cannot be
  // confused with having stayed down.
  EXPECT_GT(legs->left->transform().localPosition().y, CGameManager::kLeftLegDownY);
}

TEST_F(ChickenScene, ALegDipsAFifthOfItsOneSecondTweenTowardsItsOwnDepth) {
  auto* legs = hen()->getComponent<CGameManager>();
  ASSERT_TRUE(legs->left && legs->right);
  const float rest = legs->left->transform().localPosition().y;
  // One resting height serves for both legs in the fractions below, which holds only if they start
  // level.
  ASSERT_NEAR(legs->right->transform().localPosition().y, rest, 1e-4f);
  // Each leg's tween runs towards its depth (-1.35 left, -1.3 right) over 1 s and is turned
  // back after 0.2 s: the lowest point is the eased fifth of the way, 1 - 0.8^2 = 0.36.
  float lowestLeft = rest, lowestRight = rest;
  // Two seconds take in a whole dip of each leg: the left from 1 s, the right from 1.3 s.
  for (float t = 0; t < 2.0f; t += kFrame) {
    sim.frame();
    lowestLeft = std::min(lowestLeft, legs->left->transform().localPosition().y);
    lowestRight = std::min(lowestRight, legs->right->transform().localPosition().y);
  }
  // The depths are negative, so rest + 1.35 is the full distance down. With a rest of -1.0, for
  // example, that is 0.35, and a dip of 0.36 of it reaches about -1.126.
  EXPECT_NEAR((rest - lowestLeft) / (rest + 1.35f), 0.36f, 0.03f) << "lowest " << lowestLeft;
  EXPECT_NEAR((rest - lowestRight) / (rest + 1.3f), 0.36f, 0.03f) << "lowest " << lowestRight;
}

// --- back to the hub -----------------------------------------------------------------------------

TEST(ChickenBack, TheBackButtonAndKeyOpenTheHubOfTheStoredLayout) {
  struct Case {
    int layout;
    bool byKey;
    const char* hub;
  };
  const Case cases[] = {
      {1, false, "Main"}, {2, false, "Main1"}, {7, false, "Main"}, {2, true, "Main1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.layout) + (c.byKey ? " by key" : " by button"));
    engine::Sim sim;
    playbox::registerAllScenes();
    sim.loadScene("Chicken");
    sim.frame();
    // Stored after the scene has loaded, so the button has to act on the layout as it is when
    // pressed and not on one read at the start.
    shell::GlobalValue::SetUITpyeAppear(c.layout);
    // Drops the host calls recorded during loading, so the count of exactly one below covers the
    // way back alone.
    engine::host::scripted()->clear();
    if (c.byKey) {
      sim.key(engine::Key::Escape);
    } else {
      std::optional<Vec2> button = engine::ui::screenCentre(*sim.find("BackBtn"));
      ASSERT_TRUE(button);
      sim.tap(*button);
    }
    sim.frame();
    EXPECT_EQ(sim.world().activeSceneName(), c.hub);
    EXPECT_EQ(engine::host::scripted()->count("get_UI_Type"), 1);
    // The message names layout 7, the one unknown value in the table; another unknown layout would
    // need its own text here.
    if (c.layout != 1 && c.layout != 2) {
      EXPECT_TRUE(sim.logged("Unknown hub layout 7, opening Main"));
    }
  }
}

}  // namespace
