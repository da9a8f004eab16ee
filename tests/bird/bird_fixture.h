// The bird game under the simulator: "SoundBird" loaded with a scripted host and a fresh store
// (the hubs registered too, for the way back), with helpers that play as a player would: taps
// on the screen and on buttons, candies dropped in the bird's way, and a log of the sounds that
// start.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bird/bird_manager.h"
#include "bird/game_state.h"
#include "bird/obstacles.h"
#include "bird/scenery.h"
#include "bird/scenes/bird_scenes.h"
#include "bird/shop.h"
#include "engine/audio/internal/audio_system.h"
#include "engine/core/world.h"
#include "engine/host/host.h"
#include "engine/physics2d/physics2d.h"
#include "engine/store/store.h"
#include "engine/testing/sim.h"
#include "engine/ui/events.h"
#include "shell/scenes/shell_scenes.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/support/ui_click.h"

namespace birdtest {

using bird::SGameState;

/// The sounds that started since the last look: clip names of voices new to the mix.
class SoundLog {
 public:
  explicit SoundLog(engine::World& w) : world_(w) {}
  std::vector<std::string> started() {
    std::vector<std::string> out;
    for (const engine::audio::MixVoice& v : world_.system<engine::AudioSystem>().mix(44100))
      if (v.clip && seen_.insert(v.id).second) out.push_back(v.clip->name());
    return out;
  }

 private:
  engine::World& world_;
  std::set<uint64_t> seen_;
};

/// Builds the game without a microphone (no device, or the permission refused).
struct NoMicrophone {};

class BirdGame {
 public:
  engine::Sim sim;

  /// `before` runs in the fresh process before the scene loads (stored values, mic file). The
  /// microphone hears a silent room unless `before` gives it another file.
  template <class Before>
  explicit BirdGame(Before before) {
    playbox::registerShellScenes();
    playbox::registerBirdScenes();
    audio_test::ScratchDir dir;
    const std::filesystem::path quiet = dir.path() / "quiet.wav";
    audio_test::writeFloatWav(quiet, std::vector<float>(4410, 0.0f), 1, 44100);
    engine::audio::setMicrophoneFile(quiet);  // read now: the file may go
    before();
    sim.loadScene("SoundBird");
  }
  BirdGame() : BirdGame([] {}) {}
  explicit BirdGame(NoMicrophone) : BirdGame([] { engine::audio::setMicrophoneFile({}); }) {}

  bird::BirdManager& bird() { return *sim.get<bird::BirdManager>("Flappy"); }
  engine::Rigidbody2D& body() { return *bird().rb.get(); }
  engine::host::ScriptedHost& host() { return *engine::host::scripted(); }
  SGameState state() { return bird::GameStateManager::GameState(); }
  bool shown(const std::string& name) {
    engine::Object* o = sim.find(name);
    return o && o->activeInHierarchy();
  }

  /// Clicks an active UI object by its name, as a finger would (press, frame, release, frame).
  bool click(const std::string& name) { return playbox::testing::clickActive(sim, sim.find(name)); }
  /// A tap in the middle of the screen, where no button lies in flight.
  void tapScreen() { sim.tap(sim.point(0.5f, 0.45f)); }

  void chooseTouch() { ASSERT_TRUE(click("TouchButton")); }
  void chooseVoice() { ASSERT_TRUE(click("VoiceButton")); }
  void pressStart() { ASSERT_TRUE(click("ButtonStart")); }
  /// Start, wait out the intro's first second, tap: the flight begins.
  void takeOff() {
    pressStart();
    sim.runSeconds(1.1f);
    tapScreen();
    ASSERT_EQ(state(), SGameState::Playing);
  }
  /// Stops the bird's forward flight, so nothing the spawners place reaches it.
  void hover() { bird().XSpeed = 0; }
  /// Lets the bird fall to the floor and die.
  void dieOnTheFloor() {
    ASSERT_TRUE(sim.runUntil([this] { return state() == SGameState::Dead; }, 6));
  }

  /// A candy (tag "CandyScore", a small trigger) right where the bird is.
  engine::Object* dropCandy() {
    engine::Object* c = sim.world().createObject("TestCandy");
    c->setTag("CandyScore");
    c->transform().setPosition(bird().transform().position());
    auto* hit = c->addComponent<engine::CircleCollider2D>();
    hit->setRadius(0.1f);
    hit->setIsTrigger(true);
    return c;
  }
  /// Takes `n` candies, a few frames apart, keeping the bird up.
  void collect(int n) {
    for (int i = 0; i < n; ++i) {
      dropCandy();
      sim.runFrames(3);
      if (i % 8 == 7) tapScreen();
    }
  }

  int bill() { return engine::store().getInt("Bill", 0); }
};

}  // namespace birdtest
