// The bird's flight through "SoundBird", played with taps and keys: the intro's arming and the
// band where taps count, voice mode's start, lifts, candies and their sounds, death, the death
// count, restart, entering again from the hub, the sound switch and the back key.
#include <algorithm>
#include <cmath>

#include "bird_fixture.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"

using bird::SGameState;
using birdtest::BirdGame;

namespace {

// Keeps the bird's nose angle after each of its physics steps.
class NoseProbe : public engine::Component {
 public:
  engine::Ref<bird::BirdManager> bird;
  // One entry per physics step, so the difference of two neighbours is the turn made in a single
  // step.
  std::vector<float> angles;
  void fixedUpdate() override {
    if (bird) angles.push_back(bird->birdRotation.z);
  }
};

// Runs after the bird in each frame and keeps what the bird's own step left behind.
class CanStartProbe : public engine::Component {
 public:
  engine::Ref<bird::BirdManager> bird;
  std::vector<bool> seen;
  // The last entry is the value right after the bird's update in the latest frame, which may
  // differ from what a test reads once the whole frame is over.
  void update() override {
    if (bird) seen.push_back(bird->canStart);
  }
};

}  // namespace

TEST(BirdIntro, TheFirstSecondIgnoresTapsInTouchMode) {
  BirdGame g;
  g.chooseTouch();
  g.pressStart();
  ASSERT_TRUE(bird::StartScreen::IsCklicked());
  for (int i = 0; i < 4; ++i) {
    g.tapScreen();
    EXPECT_EQ(g.state(), SGameState::Intro) << "tap " << i << " at " << g.sim.world().time().time();
  }
  // Guards the loop above. If the taps had used up more than a second of world time, some of them
  // would have been due to count and the Intro checks would mean something else.
  EXPECT_LT(g.sim.world().time().time(), 1.0f);
  g.sim.runSeconds(1.0f);
  g.tapScreen();
  EXPECT_EQ(g.state(), SGameState::Playing);
  // The tolerance leaves room for gravity, which already pulls during the frames of the tap
  // itself.
  EXPECT_NEAR(g.body().velocity().y, 3, 0.3f) << "lifted";
  EXPECT_FALSE(g.shown("IntroGUI"));
}

TEST(BirdIntro, OnlyTapsBetweenTheLowestQuarterAndTheTopFifthStartAndEachUsesUpCanStart) {
  // The Sim's screen is 960 high: taps count strictly between 240 and 768 pixels from the
  // bottom.
  struct Case {
    float y;
    bool starts;
  };
  // On a screen 960 high the edges are 960 / 4 = 240 and 960 * 4 / 5 = 768. Both edges are refused
  // while 241 and 767 start the flight, so turning either strict comparison into an inclusive one
  // fails here.
  for (Case c : {Case{100, false}, Case{240, false}, Case{241, true}, Case{480, true},
                 Case{767, true}, Case{768, false}, Case{900, false}}) {
    BirdGame g;
    g.chooseTouch();
    g.pressStart();
    g.sim.runSeconds(1.2f);
    // With canStart already true, a refused tap below can only be down to its height, not to the
    // intro's first second.
    ASSERT_TRUE(g.bird().canStart);
    auto* probe = g.sim.world().createObject("Probe")->addComponent<CanStartProbe>();
    probe->bird = &g.bird();
    // Press and release are sent apart, not as one tap, so that the probe can be read after the
    // press frame and before the next frame arms the bird again.
    g.sim.down({270, c.y});
    g.sim.frame();
    EXPECT_EQ(g.state() == SGameState::Playing, c.starts) << c.y;
    ASSERT_FALSE(probe->seen.empty());
    EXPECT_FALSE(probe->seen.back()) << "the tap used up canStart in its frame, y " << c.y;
    g.sim.up({270, c.y});
    g.sim.frame();
    if (!c.starts) {
      EXPECT_TRUE(g.bird().canStart) << "re-armed by the next frame";
      g.tapScreen();
      EXPECT_EQ(g.state(), SGameState::Playing) << "a later tap in the band starts";
    }
  }
}

TEST(BirdIntro, WithoutStartNoTapFlies) {
  BirdGame g;
  g.chooseTouch();
  // Longer than the intro's first second, so the taps are refused because Start was not pressed
  // and not because they came too early.
  g.sim.runSeconds(1.5f);
  g.tapScreen();
  g.tapScreen();
  EXPECT_EQ(g.state(), SGameState::Intro);
  EXPECT_TRUE(g.shown("StartScreenGame"));
}

TEST(BirdIntro, VoiceModeStartsOnAnyTapOnceStartIsPressed) {
  struct Case {
    float delay;  // seconds after the start button
    float y;      // pixels from the bottom
  };
  // The cases break the touch rules on purpose: 50, 100 and 930 lie outside the 240 to 768 band,
  // and delays of 0 and 0.2 fall inside the first second. Voice mode must start on all of them.
  for (Case c : {Case{0, 50}, Case{0, 930}, Case{0.2f, 480}, Case{1.5f, 100}}) {
    BirdGame g;
    EXPECT_FALSE(bird::BirdManager::IsTouching()) << "voice mode is chosen on entry";
    g.pressStart();
    g.sim.runSeconds(c.delay);
    g.sim.tap({270, c.y});
    EXPECT_EQ(g.state(), SGameState::Playing) << c.delay << " " << c.y;
    EXPECT_EQ(engine::store().getInt("RS"), 1);
  }
}

TEST(BirdIntro, TheWaitingBirdBobsAndFliesForward) {
  BirdGame g;
  const float x0 = g.bird().transform().position().x;
  float lowest = 1e9f, highest = -1e9f;
  // 180 frames are three seconds at 60 frames a second, which is where the 3 units of forward
  // travel expected below come from.
  for (int i = 0; i < 180; ++i) {
    g.sim.frame();
    const float y = g.bird().transform().position().y;
    lowest = std::min(lowest, y);
    highest = std::max(highest, y);
    EXPECT_GE(g.body().velocity().y, -1.2f) << "caught before it falls away, frame " << i;
  }
  EXPECT_NEAR(g.bird().transform().position().x - x0, 3.0f, 0.05f) << "1 unit per second";
  // The two bounds together say that the bird does move up and down, but by less than half a unit.
  EXPECT_GT(highest - lowest, 0.02f);
  EXPECT_LT(highest - lowest, 0.5f);
  // The waiting bird falls more gently than the flying one, whose scale is 0.6 in the next test.
  EXPECT_FLOAT_EQ(g.body().gravityScale(), 0.5f);
  EXPECT_FALSE(g.shown("Score"));
  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  // The camera follows the bird sideways, half a unit ahead, but stays at height 0 however the
  // bird bobs.
  EXPECT_NEAR(camera->transform().position().x, g.bird().transform().position().x + 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(camera->transform().position().y, 0);
}

TEST(BirdFlight, TapsLiftAndPlayTheFlySoundTheNoseFollowsTheSpeed) {
  BirdGame g;
  g.chooseTouch();
  g.takeOff();
  birdtest::SoundLog sounds(g.sim.world());
  // The first call marks the voices already in the mix as seen. Without it the sound of the
  // take-off could pass for that of the tap below.
  sounds.started();
  g.sim.runSeconds(0.4f);
  EXPECT_LT(g.body().velocity().y, 2.0f);
  g.tapScreen();
  EXPECT_TRUE(g.shown("Score"));
  EXPECT_FLOAT_EQ(g.body().gravityScale(), 0.6f);
  const std::vector<std::string> started = sounds.started();
  EXPECT_NE(std::find(started.begin(), started.end(), "bird/fly"), started.end());
  g.sim.frame();
  EXPECT_EQ(g.bird().flappyYAxisTravelState, bird::BirdManager::FlappyYAxisTravelState::GoingUp);
  EXPECT_NEAR(g.bird().birdRotation.z, 45, 1e-3f) << "turned up, clamped";
  g.sim.runSeconds(1.0f);
  EXPECT_EQ(g.bird().flappyYAxisTravelState, bird::BirdManager::FlappyYAxisTravelState::GoingDown);
  EXPECT_LT(g.bird().birdRotation.z, 0);
  EXPECT_GE(g.bird().birdRotation.z, -90);
  // The transform reports angles from 0 to 360 while birdRotation runs from -90 to 45. Adding 360
  // and taking the remainder brings them together: -30 becomes 330, and 45 becomes 405 and then 45
  // again.
  EXPECT_NEAR(g.bird().transform().eulerAngles().z, std::fmod(g.bird().birdRotation.z + 360, 360),
              0.01f);
}

TEST(BirdFlight, TheTapKeyPressesStartThenLifts) {
  BirdGame g;
  g.chooseTouch();
  // The wait comes before Start here, and no further pause is needed between Space and Return.
  // Space must only press Start: the same key press may not also begin the flight.
  g.sim.runSeconds(1.1f);
  g.sim.key(engine::Key::Space);
  EXPECT_FALSE(g.shown("ButtonStart")) << "the key pressed start";
  EXPECT_EQ(g.state(), SGameState::Intro);
  g.sim.key(engine::Key::Return);
  EXPECT_EQ(g.state(), SGameState::Playing);
  g.sim.runSeconds(0.5f);
  // Compared as a difference, since lifts made earlier in the flight may already be in the count.
  const int lifts = g.bird().lifts();
  g.sim.key(engine::Key::Up);
  EXPECT_EQ(g.bird().lifts(), lifts + 1);
}

TEST(BirdFlight, FourCandiesWithinASecondPlayThreeSoundsAndPayFourCoins) {
  BirdGame g([] { engine::store().setInt("Bill", 10); });
  g.chooseTouch();
  g.takeOff();
  birdtest::SoundLog sounds(g.sim.world());
  sounds.started();
  std::vector<std::string> scoreSounds;  // each candy's, "" for none
  // Four rounds of 8 frames are 32 frames, a little over half a second, so all the candies fall
  // within the one second that the sound count spans.
  for (int i = 0; i < 4; ++i) {
    // The Ref turns empty once its object is destroyed, which is how the test sees that the candy
    // was taken; a plain pointer would be left dangling.
    engine::Ref<engine::Object> candy = g.dropCandy();
    g.sim.runFrames(8);
    EXPECT_FALSE(candy) << "candy " << i << " is taken";
    std::string heard;
    // Keeps names that begin with "bird/score", so other sounds starting in the same frames do not
    // disturb the list. A candy without a score sound leaves an empty string.
    for (const std::string& s : sounds.started())
      if (s.rfind("bird/score", 0) == 0) heard += s;
    scoreSounds.push_back(heard);
  }
  EXPECT_EQ(scoreSounds,
            (std::vector<std::string>{"bird/score1", "bird/score2", "bird/score3", ""}));
  EXPECT_EQ(bird::ScoreManagerScript::Score(), 4);
  // The stored 10 plus one coin for each of the four candies, including the one that made no
  // sound.
  EXPECT_EQ(g.bill(), 14);
  EXPECT_NE(g.sim.world().findWithTag("CandyScoreEffect"), nullptr) << "the pick-up sparkles";
  // A second later the count starts over.
  g.tapScreen();
  g.sim.runSeconds(1.1f);
  g.tapScreen();
  g.dropCandy();
  g.sim.runFrames(3);
  const std::vector<std::string> again = sounds.started();
  EXPECT_NE(std::find(again.begin(), again.end(), "bird/score1"), again.end());
}

TEST(BirdFlight, AnObstacleOrTheFloorEndsTheFlightOnceAndOnlyInFlight) {
  {
    BirdGame g;
    g.chooseTouch();
    // In the intro an obstacle does nothing.
    engine::Object* wall = g.sim.world().createObject("TestWall");
    wall->setTag("CandyDie");
    wall->transform().setPosition(g.bird().transform().position());
    auto* box = wall->addComponent<engine::BoxCollider2D>();
    box->setIsTrigger(true);
    g.sim.runFrames(5);
    EXPECT_EQ(g.state(), SGameState::Intro);
    // Taken away before the flight, so that the death below can only come from the second wall.
    engine::destroy(wall);
    g.takeOff();
    // Forgets the host calls made so far, so the single ad counted below belongs to this death.
    g.host().clear();
    engine::Object* again = g.sim.world().createObject("TestWall");
    again->setTag("CandyDie");
    again->transform().setPosition(g.bird().transform().position());
    again->addComponent<engine::BoxCollider2D>()->setIsTrigger(true);
    g.sim.frame();
    EXPECT_EQ(g.state(), SGameState::Dead);
    EXPECT_TRUE(g.shown("Dead"));
    EXPECT_EQ(g.host().count("show_Inter_Ad"), 1);
    EXPECT_EQ(engine::store().getInt("DEATHCOUNT"), 1);
    EXPECT_FALSE(g.bird().an->enabled());
    // The fall goes on for a second, then the body is frozen; the bird no longer flies on.
    const float x = g.bird().transform().position().x;
    g.sim.runSeconds(1.2f);
    EXPECT_EQ(g.body().constraints(), engine::RigidbodyConstraints2D::FreezeAll);
    const engine::Vec3 frozen = g.bird().transform().position();
    g.sim.runSeconds(0.5f);
    EXPECT_EQ(g.bird().transform().position(), frozen);
    EXPECT_FLOAT_EQ(frozen.x, x);
    // After hitting the wall the bird goes on falling. Nothing it meets on the way down may add a
    // second death or show a second ad.
    EXPECT_EQ(engine::store().getInt("DEATHCOUNT"), 1) << "a bird dies once per flight";
    EXPECT_EQ(g.host().count("show_Inter_Ad"), 1);
  }
  {
    BirdGame g;
    g.takeOff();
    g.dieOnTheFloor();
    EXPECT_LT(g.bird().transform().position().y, -3.0f);
    EXPECT_TRUE(g.shown("Dead"));
  }
}

TEST(BirdDeath, TheSixthDeathStoresZero) {
  struct Case {
    int before, after;
    bool reset;
  };
  // A death adds one to the stored count, and reaching six stores 0 instead: 4 becomes 5 and is
  // kept, while 5 would become 6 and wraps to 0 with a log line.
  for (Case c : {Case{0, 1, false}, Case{4, 5, false}, Case{5, 0, true}}) {
    BirdGame g([&] { engine::store().setInt("DEATHCOUNT", c.before); });
    g.takeOff();
    g.dieOnTheFloor();
    EXPECT_EQ(engine::store().getInt("DEATHCOUNT"), c.after) << c.before;
    EXPECT_EQ(g.sim.logged("Death Count reset"), c.reset) << c.before;
  }
  // Six deaths in a row, played through the restart button.
  BirdGame g;
  // From a fresh store the count runs 1, 2, 3, 4, 5, 0. Only the first flight goes through the
  // Start button; after a restart that button is gone, so later rounds wait for canStart and tap.
  for (int i = 0; i < 6; ++i) {
    if (i == 0)
      g.takeOff();
    else {
      ASSERT_TRUE(g.sim.runUntil([&] { return g.bird().canStart; }, 3));
      g.tapScreen();
      ASSERT_EQ(g.state(), SGameState::Playing) << i;
    }
    g.dieOnTheFloor();
    g.sim.runSeconds(0.5f);
    ASSERT_TRUE(g.click("RestartBtn")) << i;
    // Outlasts the half second between pressing the restart button and the scene's return to the
    // intro.
    g.sim.runSeconds(0.6f);
  }
  EXPECT_EQ(engine::store().getInt("DEATHCOUNT"), 0);
}

TEST(BirdRestart, TheRestartSkipsTheStartScreenAndRestoresTheStoredMode) {
  for (bool touch : {true, false}) {
    BirdGame g;
    if (touch) g.chooseTouch();
    g.takeOff();
    g.dieOnTheFloor();
    // Drops the microphone request made on entry; otherwise the count of 0 expected after the
    // restart could not hold.
    g.host().clear();
    ASSERT_TRUE(g.click("RestartBtn"));
    EXPECT_EQ(engine::store().getInt("RS"), 2);
    EXPECT_EQ(engine::store().getInt("RE"), 2);
    EXPECT_EQ(g.state(), SGameState::Dead) << "half a second first";
    g.sim.runSeconds(0.6f);
    EXPECT_EQ(g.state(), SGameState::Intro);
    EXPECT_FALSE(g.shown("StartScreenGame")) << touch;
    EXPECT_FALSE(g.shown("ButtonStart"));
    EXPECT_TRUE(g.shown("SoundButton"));
    EXPECT_FALSE(g.shown("Dead"));
    EXPECT_EQ(engine::store().getInt("RS"), 1);
    EXPECT_EQ(engine::store().getInt("RE"), 1);
    EXPECT_FALSE(bird::StartScreen::IsRestarting());
    EXPECT_EQ(bird::BirdManager::IsTouching(), touch);
    // Touch and voice exclude each other: the two toggles and the two hint texts must each show
    // exactly one side, the one chosen before the death.
    EXPECT_EQ(g.bird().TouchButton->isOn(), touch);
    EXPECT_EQ(g.bird().VoiceButton->isOn(), !touch);
    EXPECT_EQ(g.bird().ClickText->activeSelf(), touch);
    EXPECT_EQ(g.bird().SoundText->activeSelf(), !touch);
    EXPECT_EQ(g.host().count("show_Need_Recording_Permission_Dialog"), 0)
        << "a restart is the same visit: the microphone was asked for on entry";
    // The flight starts at the first counted tap, the score from zero.
    ASSERT_TRUE(g.sim.runUntil([&] { return g.bird().canStart; }, 2));
    g.tapScreen();
    EXPECT_EQ(g.state(), SGameState::Playing) << touch;
    EXPECT_EQ(bird::ScoreManagerScript::Score(), 0);
  }
}

TEST(BirdRestart, EnteringFromTheHubAfterADeathStartsAFreshIntro) {
  BirdGame g;
  g.takeOff();
  g.dieOnTheFloor();
  g.sim.runSeconds(0.3f);
  ASSERT_TRUE(g.click("BackBtn"));
  g.sim.frame();
  ASSERT_EQ(g.sim.world().activeSceneName(), "Main");
  // Loaded directly rather than through a hub button. The game state is read through static
  // functions, not from the new bird, so a Dead state left by the last visit would show up in the
  // checks below.
  g.sim.world().loadScene("SoundBird");
  g.sim.runFrames(2);
  EXPECT_EQ(g.state(), SGameState::Intro);
  EXPECT_TRUE(g.shown("ButtonStart"));
  EXPECT_FALSE(bird::BirdManager::IsPLaying());
  g.takeOff();
  EXPECT_EQ(g.state(), SGameState::Playing);
}

TEST(BirdKeys, SoundKeyFlipsTheSwitchTheBackKeyLeavesAndIdleKeysDoNothing) {
  BirdGame g;
  g.sim.frame();
  ASSERT_TRUE(g.shown("MuteButton"));
  // The volume belongs to the shared listener and not to this scene, so leaving the game has to
  // bring it back to 1 and entering it again has to apply the stored mute, as checked at the end.
  g.sim.key(engine::Key::M);
  EXPECT_TRUE(bird::StartScreen::IsMute());
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
  EXPECT_FALSE(g.shown("MuteButton"));
  EXPECT_FALSE(g.shown("MuteButtonShadow"));
  // The on-screen switch flips it back, and the in-flight button follows.
  ASSERT_TRUE(g.click("MuteBtn"));
  EXPECT_FALSE(bird::StartScreen::IsMute());
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);
  g.takeOff();
  g.sim.key(engine::Key::M);
  EXPECT_TRUE(bird::StartScreen::IsMute());
  // This is the bird's own reference, not a lookup by name as in shown(). The object must still
  // exist while the sound is off and merely be inactive.
  engine::Object* waves = g.bird().MuteButton.get();
  ASSERT_NE(waves, nullptr);
  EXPECT_FALSE(waves->activeInHierarchy()) << "the in-flight switch shows sound off";
  // Space on the game-over panel means nothing.
  g.dieOnTheFloor();
  g.sim.key(engine::Key::Space);
  // A restart takes half a second to happen, so a full second is waited before concluding that the
  // key did nothing.
  g.sim.runSeconds(1);
  EXPECT_EQ(g.state(), SGameState::Dead);
  EXPECT_EQ(g.sim.world().activeSceneName(), "SoundBird");
  // Escape closes the shop first, then goes back to the hub; the other games are not muted.
  ASSERT_TRUE(g.click("ShopBtn"));
  ASSERT_TRUE(g.shown("Shop"));
  // One press does one thing: with the shop open it closes the shop and the scene stays; only the
  // second press leaves for the hub.
  g.sim.key(engine::Key::Escape);
  EXPECT_FALSE(g.shown("Shop"));
  EXPECT_EQ(g.sim.world().activeSceneName(), "SoundBird");
  g.sim.key(engine::Key::Escape);
  g.sim.frame();
  EXPECT_EQ(g.sim.world().activeSceneName(), "Main");
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);
  g.sim.world().loadScene("SoundBird");
  g.sim.runFrames(2);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0) << "back in the game, still muted";
  EXPECT_FALSE(g.shown("MuteButton"));
}

TEST(BirdHost, TheBirdAsksForTheLayoutAndVoiceAsksForTheMicrophone) {
  BirdGame g;
  g.sim.frame();
  EXPECT_GE(g.host().count("get_UI_Type"), 1);
  EXPECT_EQ(g.host().count("show_Need_Recording_Permission_Dialog"), 1)
      << "voice mode is selected on entry";
  g.chooseTouch();
  // Touch is stored as 2 and voice as 1, as the switch back below shows.
  EXPECT_EQ(engine::store().getInt("WhatMode"), 2);
  EXPECT_TRUE(g.shown("ClickText"));
  EXPECT_FALSE(g.shown("SoundText"));
  g.chooseVoice();
  EXPECT_EQ(engine::store().getInt("WhatMode"), 1);
  EXPECT_FALSE(bird::BirdManager::IsTouching());
  EXPECT_TRUE(g.shown("SoundText"));
  // Choosing voice a second time does not ask again; the request made on entry covers the whole
  // visit.
  EXPECT_EQ(g.host().count("show_Need_Recording_Permission_Dialog"), 1) << "once a visit";
}

TEST(BirdFlight, TheNoseTurnsSixDegreesAStepUpAndThreeDownBetweenMinus90And45) {
  BirdGame g;
  g.chooseTouch();
  g.takeOff();  // lifted: climbing
  auto* probe = g.sim.world().createObject("NoseProbe")->addComponent<NoseProbe>();
  probe->bird = &g.bird();
  g.dieOnTheFloor();  // the nose goes on turning down after death
  // The body is frozen a second after death but the nose keeps turning, and this extra time lets
  // it reach -90.
  g.sim.runSeconds(1.5f);
  const std::vector<float>& a = probe->angles;
  ASSERT_GT(a.size(), 60u);
  int up = 0, down = 0;
  for (size_t i = 1; i < a.size(); ++i) {
    const float d = a[i] - a[i - 1];
    if (d > 0) {
      ++up;
      // The step that lands on a limit may be cut short, so it is left out. Climbing from 0 the
      // angles run 6, 12 and so on to 42, then stop at 45, a turn of 3 instead of 6. Steps at rest
      // on a limit have a difference of 0 and count as neither up nor down.
      if (a[i] < 45) EXPECT_FLOAT_EQ(d, 6) << "step " << i;
    } else if (d < 0) {
      ++down;
      if (a[i] > -90) EXPECT_FLOAT_EQ(d, -3) << "step " << i;
    }
  }
  // Without these minimums the checks in the loop could pass simply because few or no turning
  // steps were recorded.
  EXPECT_GE(up, 3);
  EXPECT_GE(down, 30);
  EXPECT_FLOAT_EQ(*std::max_element(a.begin(), a.end()), 45);
  EXPECT_FLOAT_EQ(*std::min_element(a.begin(), a.end()), -90);
}

TEST(BirdFlight, APickUpEffectLastsFiveSeconds) {
  BirdGame g;
  g.chooseTouch();
  g.takeOff();
  g.hover();
  g.dropCandy();
  ASSERT_TRUE(g.sim.runUntil([&] { return g.sim.world().findWithTag("CandyScoreEffect"); }, 1))
      << "the candy was taken";
  // The moment the effect is first seen, which may be a frame after it appeared; the tolerance of
  // 0.05 seconds, three frames, covers that. The 8 second limit below leaves room to measure an
  // effect that lasts too long.
  const float shown = g.sim.world().time().time();
  ASSERT_TRUE(g.sim.runUntil([&] { return !g.sim.world().findWithTag("CandyScoreEffect"); }, 8))
      << "the effect goes";
  EXPECT_NEAR(g.sim.world().time().time() - shown, 5, 0.05f);
}
