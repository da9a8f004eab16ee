// A visit of the bird game as the hub and the host see it: leaving during the restart's wait,
// a restart flag left stored by a closed app, the mode card, playing on without a microphone,
// the microphone asked for once a visit and the desktop host remembering the answer, and the
// intro's one arming routine while a host screen stops time.
#include <filesystem>
#include <fstream>

#include "bird_fixture.h"
#include "engine/host/desktop_host.h"
#include "shell/protocol.h"
#include "shell/service.h"

using bird::SGameState;
using birdtest::BirdGame;

namespace {

constexpr const char* kAsk = "show_Need_Recording_Permission_Dialog";

// Exactly one mode shows on the card: one toggle on, its hint shown and the other's hidden.
void expectOneMode(BirdGame& g, bool touch, const std::string& when) {
  EXPECT_EQ(g.bird().TouchButton->isOn(), touch) << when;
  EXPECT_EQ(g.bird().VoiceButton->isOn(), !touch) << when;
  EXPECT_EQ(g.shown("ClickText"), touch) << when;
  EXPECT_EQ(g.shown("SoundText"), !touch) << when;
  EXPECT_EQ(bird::BirdManager::IsTouching(), touch) << when;
}

// Enters the bird game through hub "Main"'s button, as a player does.
void enterFromTheHub(BirdGame& g) {
  g.sim.world().loadScene("Main");
  g.sim.runFrames(2);
  ASSERT_TRUE(g.click("Sound")) << "the hub's bird button";
  g.sim.runFrames(2);
  ASSERT_EQ(g.sim.world().activeSceneName(), "SoundBird");
}

}  // namespace

TEST(BirdVisit, LeavingDuringTheRestartsWaitCallsItOffAndTheNextVisitIsPlayable) {
  struct Case {
    const char* how;
    bool key;  // Escape, else the panel's back button
  };
  for (Case c : {Case{"Escape", true}, Case{"back button", false}}) {
    BirdGame g;
    g.takeOff();
    g.dieOnTheFloor();
    g.sim.runSeconds(0.3f);
    ASSERT_TRUE(g.click("RestartBtn")) << c.how;
    g.sim.runSeconds(0.1f);  // within the half second before the reload
    if (c.key)
      g.sim.key(engine::Key::Escape);
    else
      ASSERT_TRUE(g.click("BackBtn")) << c.how;
    g.sim.runFrames(2);
    ASSERT_EQ(g.sim.world().activeSceneName(), "Main") << c.how;
    EXPECT_FALSE(bird::StartScreen::IsRestarting()) << c.how;
    EXPECT_EQ(engine::store().getInt("RS"), 1) << c.how;
    EXPECT_EQ(engine::store().getInt("RE"), 1) << c.how;
    enterFromTheHub(g);
    EXPECT_EQ(g.state(), SGameState::Intro) << c.how;
    EXPECT_TRUE(g.shown("StartScreenGame")) << c.how << ": the start screen is not skipped";
    EXPECT_TRUE(g.shown("ButtonStart")) << c.how;
    EXPECT_FALSE(g.shown("Dead")) << c.how;
    expectOneMode(g, false, c.how);
    g.takeOff();
    EXPECT_EQ(g.state(), SGameState::Playing) << c.how;
  }
}

TEST(BirdVisit, ARestartFlagLeftByAClosedAppShowsOneModeOnTheCard) {
  // A close during the restart's wait leaves "RS" and "RE" at 2 for the next run.
  struct Case {
    int whatMode;  // 0: never stored
  };
  for (Case c : {Case{0}, Case{1}, Case{2}}) {
    BirdGame g([&] {
      engine::store().setInt("RS", 2);
      engine::store().setInt("RE", 2);
      if (c.whatMode) engine::store().setInt("WhatMode", c.whatMode);
    });
    g.sim.runFrames(2);
    const std::string when = "WhatMode " + std::to_string(c.whatMode);
    EXPECT_TRUE(g.shown("StartScreenGame")) << when;
    expectOneMode(g, false, when + ": a first visit's voice");
    EXPECT_EQ(engine::store().getInt("RE"), 1) << when;
    EXPECT_EQ(engine::store().getInt("RS"), 1) << when;
    g.chooseTouch();
    expectOneMode(g, true, when + ", touch chosen");
  }
}

TEST(BirdVisit, AClickOnTheModeThatIsOnKeepsItOn) {
  for (bool touch : {false, true}) {
    BirdGame g;
    if (touch) g.chooseTouch();
    ASSERT_TRUE(g.click(touch ? "TouchButton" : "VoiceButton"));
    expectOneMode(g, touch, touch ? "touch clicked again" : "voice clicked again");
  }
}

TEST(BirdVisit, WithoutAMicrophoneTheGameSaysSoAndPlaysByTouch) {
  BirdGame g(birdtest::NoMicrophone{});
  g.sim.frame();
  expectOneMode(g, true, "no microphone");
  EXPECT_TRUE(g.shown("NoMicNotice")) << "said on screen";
  EXPECT_EQ(engine::store().getInt("WhatMode"), 2);
  EXPECT_FALSE(g.shown("VoiceMeter"));
  // Choosing voice again says it again and stays in touch mode.
  g.sim.runSeconds(g.bird().noticeSeconds + 0.1f);
  EXPECT_FALSE(g.shown("NoMicNotice")) << "the notice goes after a while";
  g.chooseVoice();
  g.sim.frame();
  expectOneMode(g, true, "voice chosen without a microphone");
  EXPECT_TRUE(g.shown("NoMicNotice"));
  // The player flies by touch.
  g.takeOff();
  const int lifts = g.bird().lifts();
  g.sim.runSeconds(0.3f);
  g.tapScreen();
  EXPECT_EQ(g.bird().lifts(), lifts + 1);
  // A restart keeps touch mode without saying it again.
  g.dieOnTheFloor();
  g.sim.runSeconds(g.bird().noticeSeconds);
  ASSERT_TRUE(g.click("RestartBtn"));
  g.sim.runSeconds(0.7f);
  EXPECT_TRUE(bird::BirdManager::IsTouching());
  EXPECT_FALSE(g.shown("NoMicNotice")) << "the restart restored touch mode; nothing to say";
}

TEST(BirdVisit, TheMicrophoneIsAskedForOnceAVisit) {
  BirdGame g;
  enterFromTheHub(g);
  g.host().clear();
  enterFromTheHub(g);
  g.sim.frame();
  EXPECT_EQ(g.host().count(kAsk), 1) << "the hub asks; the game, in voice mode, does not again";
  g.takeOff();
  g.dieOnTheFloor();
  g.sim.runSeconds(0.3f);
  ASSERT_TRUE(g.click("RestartBtn"));
  g.sim.runSeconds(0.7f);
  ASSERT_FALSE(g.shown("StartScreenGame")) << "restarted";
  EXPECT_FALSE(bird::BirdManager::IsTouching());
  EXPECT_EQ(g.host().count(kAsk), 1) << "a voice restart is the same visit";
  enterFromTheHub(g);
  EXPECT_EQ(g.host().count(kAsk), 2) << "the next visit asks once more";
}

TEST(BirdVisit, TheDesktopHostRemembersTheMicrophoneAnswerBesideTheSettings) {
  struct Case {
    const char* answer;
    bool allow;
  };
  for (Case c : {Case{"allowed", true}, Case{"refused", false}}) {
    audio_test::ScratchDir dir;
    const std::filesystem::path memory = dir.path() / "desktop_host.json";
    auto install = [&] {
      engine::host::set(std::make_unique<engine::host::DesktopHost>(
          shell::hostProtocol(), engine::host::Reports{}, memory));
    };
    {
      BirdGame g(install);
      auto& host = static_cast<engine::host::DesktopHost&>(engine::host::current());
      g.sim.frame();
      ASSERT_EQ(host.showing(), engine::host::Screen::Permission) << c.answer;
      g.sim.runFrames(5);
      EXPECT_FALSE(bird::BirdManager::IsTouching()) << c.answer << ": nothing judged under it";
      ASSERT_TRUE(host.choose(c.allow));
      g.sim.runFrames(2);
      expectOneMode(g, !c.allow, c.answer);
      EXPECT_EQ(g.shown("NoMicNotice"), !c.allow) << c.answer;
    }
    std::ifstream in(memory);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(std::string("\"microphone\":") + (c.allow ? "true" : "false")),
              std::string::npos)
        << text;
    {
      BirdGame g(install);  // the next run
      auto& host = static_cast<engine::host::DesktopHost&>(engine::host::current());
      g.sim.runFrames(3);
      EXPECT_EQ(host.showing(), engine::host::Screen::None) << c.answer << ": not asked again";
      expectOneMode(g, !c.allow, std::string(c.answer) + ", next run");
      EXPECT_EQ(engine::Microphone::isRecording(""), c.allow) << c.answer;
    }
  }
}

TEST(BirdIntro, OneArmingRoutineWhileAHostScreenStopsTime) {
  BirdGame g;
  g.sim.frame();
  const int before = g.bird().routineCount();
  g.sim.world().time().setTimeScale(0);  // as under a host screen
  g.sim.runFrames(120);
  EXPECT_LE(g.bird().routineCount(), before) << "no routine started per intro frame";
  g.sim.world().time().setTimeScale(1);
  g.chooseTouch();
  g.pressStart();
  g.sim.runSeconds(1.1f);
  g.tapScreen();
  EXPECT_EQ(g.state(), SGameState::Playing) << "armed a second into the intro";
}
