// Game states, scores, the wallet, sounds and keys through "VodUdid".
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/particles.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "zigzag_fixture.h"

using zigzag::GameState;
using zigzag::YGameManager;
using zigzagtest::ZigzagGame;

namespace {

// Records every announced state from before the scene loads.
struct StateLog {
  std::vector<GameState> seen;
  int id = 0;
  // The handler keeps a pointer to this log, so the log must stay where it is and outlive the game
  // that announces the states.
  void listen() {
    id = YGameManager::statics->GameStateChanged.subscribe(
        [this](GameState s) { seen.push_back(s); });
  }
};

// Runs to the next landing. It is a centre landing only because the caller has straightened the
// lane and left the ball at x = 0.
void landOnCentre(ZigzagGame& g) {
  g.untilLanding();
}

}  // namespace

TEST(ZigzagStates, TheFirstPrepareIsAnnouncedAndTheSameStateIsSilent) {
  // Declared before the game, so it is destroyed after it, and it subscribes in the setup callback
  // to catch the very first announcement.
  StateLog log;
  ZigzagGame g("VodUdid", [&] { log.listen(); });
  EXPECT_EQ(g.sim.world().time().targetFrameRate(), 60) << "the scene asks for 60 fps";
  ASSERT_EQ(log.seen, std::vector<GameState>{GameState::Prepare});
  g.game().SetGameState(GameState::Prepare);
  EXPECT_EQ(log.seen.size(), 1u);
  ASSERT_TRUE(g.play());
  // The game is already playing, so this call must add nothing to the log; the GameOver call after
  // the O key is the same check for the ended state.
  g.game().SetGameState(GameState::Playing);
  g.sim.key(engine::Key::O);
  g.game().GameOver();
  EXPECT_EQ(log.seen,
            (std::vector<GameState>{GameState::Prepare, GameState::Playing, GameState::GameOver}));
}

TEST(ZigzagStates, APassedBestIsStoredAtOnceAndTheNewBestFlagFollowsEachAddition) {
  struct Case {
    int storedBest;
    int afterLanding;  // stored best after one centre landing (2 points)
    bool newBest;
  };
  // A centre landing pays 2, so a stored best of 1 is passed, while a best of 2 is merely equalled
  // and is no new best.
  for (Case c : {Case{0, 2, true}, Case{1, 2, true}, Case{2, 2, false}, Case{10, 10, false}}) {
    ZigzagGame g("VodUdid", [&] { engine::store().setInt("BESTSCORE1", c.storedBest); });
    g.straightLane();
    EXPECT_EQ(g.score().BestScore1, c.storedBest);
    ASSERT_TRUE(g.play());
    landOnCentre(g);
    EXPECT_EQ(g.score().Score, 2);
    EXPECT_EQ(engine::store().getInt("BESTSCORE1"), c.afterLanding) << "best " << c.storedBest;
    EXPECT_EQ(g.score().HasNewBestScore, c.newBest) << "best " << c.storedBest;
  }
  // A later addition that stays below the best clears the flag again.
  ZigzagGame g;
  g.score().AddScore(5);
  EXPECT_TRUE(g.score().HasNewBestScore);
  // Raises the best in memory without storing it. The score of 6 is then below 100, so the flag
  // goes out, and the stored value is still the 5 written by the first addition.
  g.score().BestScore1 = 100;
  g.score().AddScore(1);
  EXPECT_FALSE(g.score().HasNewBestScore);
  EXPECT_EQ(engine::store().getInt("BESTSCORE1"), 5);
}

TEST(ZigzagStates, RestartWaitsForPlayButEnteringFromTheHubPlaysAtOnce) {
  ZigzagGame g;
  g.straightLane();
  ASSERT_TRUE(g.play());
  g.sim.key(engine::Key::O);
  // A game over sets this static flag. The restart button's way back clears it and ends at the
  // start menu.
  EXPECT_TRUE(YGameManager::isRestart());
  g.sim.runSeconds(0.6f);
  ASSERT_TRUE(g.click("Canvas/RestartBtn"));
  g.sim.runSeconds(0.3f);
  EXPECT_FALSE(YGameManager::isRestart());
  EXPECT_EQ(g.game().GameState(), GameState::Prepare);
  // A wait with no input, to show that the game does not start by itself after a restart.
  g.sim.runSeconds(2);
  EXPECT_EQ(g.game().GameState(), GameState::Prepare) << "waits for the play button";
  EXPECT_TRUE(g.ui().playBtn->activeSelf());

  // Another game over, then the hub opens the game again: it plays at once.
  ASSERT_TRUE(g.play());
  g.sim.key(engine::Key::O);
  // Leaves by the hub without touching the restart button. Opening the game again must then skip
  // the start menu, with the ball alive and the game-over buttons hidden.
  g.sim.world().loadScene("Main");
  g.sim.runFrames(2);
  g.sim.world().loadScene("VodUdid");
  g.sim.runFrames(2);
  EXPECT_EQ(g.game().GameState(), GameState::Playing);
  EXPECT_EQ(g.ball().PlayerState(), zigzag::PlayerState::Living);
  EXPECT_FALSE(g.ui().playBtn->activeSelf()) << "no start menu over the lane";
  EXPECT_FALSE(g.ui().restartBtn->activeSelf()) << "the game-over buttons as the scene has them";
  EXPECT_FALSE(g.ui().dailyRewardBtn->object().activeSelf());
  EXPECT_TRUE(g.ui().gameplayUI->activeSelf());
}

TEST(ZigzagStates, APickedCoinPaysOneIntoTheStoredWalletAndBursts) {
  ZigzagGame g("VodUdid", [] { engine::store().setInt("TARVIK_COINS", 7); });
  g.straightLane();
  EXPECT_EQ(g.wallet().Coins(), 7);
  ASSERT_TRUE(g.play());
  g.sim.runFrames(3);
  zigzag::CoinController* coin = g.game().GetCoinControl();
  // Puts a coin just ahead of the moving ball, so that the ordinary pick-up takes it within the
  // second allowed below.
  coin->transform().setPosition(g.ball().transform().position() + engine::Vec3{0, 0, 0.3f});
  coin->object().setActive(true);
  ASSERT_TRUE(g.sim.runUntil([&] { return !coin->object().activeSelf(); }, 1));
  // Both copies of the balance are checked: the value in the store and the one the wallet holds,
  // each going from 7 to 8.
  EXPECT_EQ(g.coinsStored(), 8);
  EXPECT_EQ(g.wallet().Coins(), 8);
  ASSERT_FALSE(g.game().listCoinExplode.empty());
  engine::Object* burst = g.game().listCoinExplode.front().get();
  EXPECT_TRUE(burst->activeSelf());
  EXPECT_GT(burst->getComponent<engine::ParticleSystem>()->particleCount(), 0);
  g.sim.runSeconds(1);
  EXPECT_FALSE(burst->activeSelf()) << "the burst goes back to its pool";
}

TEST(ZigzagStates, TheServicesSurviveSceneLoadsAndLaterCopiesLeave) {
  ZigzagGame g;
  // The addresses are kept to show that the same objects are still serving after two loads, and
  // not new ones holding equal values.
  TarvikGames::ScoreManager* score = &g.score();
  TarvikGames::SoundManager* sounds = &g.sounds();
  g.sim.world().loadScene("Character");
  g.sim.runFrames(2);
  g.sim.world().loadScene("VodUdid");
  g.sim.runFrames(2);
  EXPECT_EQ(&g.score(), score);
  EXPECT_EQ(&g.sounds(), sounds);
  // Coming back to the scene could bring a second copy of each service, so exactly one of each
  // must be left.
  EXPECT_EQ(g.sim.world().findObjectsOfType<TarvikGames::ScoreManager>().size(), 1u);
  EXPECT_EQ(g.sim.world().findObjectsOfType<zigzag::JCharacterManager>().size(), 1u);
  EXPECT_EQ(g.sim.world().findObjectsOfType<zigzag::YGameManager>().size(), 1u);
}

TEST(ZigzagSounds, SevenCopiesOfASoundPlayTogetherAndAnEighthIsSilent) {
  ZigzagGame g;
  TarvikGames::SoundManager& s = g.sounds();
  ASSERT_TRUE(s.coin.clip);
  // Three and then four more bring the count to the limit of 7, so the next call is the first to
  // be refused.
  for (int i = 0; i < 3; ++i) s.PlaySound(s.coin, true, 1);
  EXPECT_EQ(s.coin.simultaneousPlayCount, 3);
  for (int i = 0; i < 4; ++i) s.PlaySound(s.coin, true, 1);
  EXPECT_EQ(s.coin.simultaneousPlayCount, 7);
  s.PlaySound(s.coin, true, 1);
  EXPECT_EQ(s.coin.simultaneousPlayCount, 7) << "the eighth is not played";
  EXPECT_EQ(s.hitGround.simultaneousPlayCount, 0) << "each sound counts its own copies";
  // Each copy counts for 0.7 of the clip's length.
  g.sim.runSeconds(0.7f * s.coin.clip->length() + 0.05f);
  EXPECT_EQ(s.coin.simultaneousPlayCount, 0);
  // The longest clip tells 0.7 of its length from a little more or less.
  ASSERT_GT(s.rewarded.clip->length(), 0.5f);
  // Checked 0.03 s before and after the expected moment. On a clip of 0.5 s that is 0.06 of its
  // length either way, so a factor of about 0.6 or 0.8 would fail.
  s.PlaySound(s.rewarded, true, 1);
  g.sim.runSeconds(0.7f * s.rewarded.clip->length() - 0.03f);
  EXPECT_EQ(s.rewarded.simultaneousPlayCount, 1);
  g.sim.runSeconds(0.06f);
  EXPECT_EQ(s.rewarded.simultaneousPlayCount, 0);
  // Once earlier copies have run out, the sound can be played again.
  s.PlaySound(s.coin, true, 1);
  EXPECT_EQ(s.coin.simultaneousPlayCount, 1);
}

TEST(ZigzagSounds, EverySoundOfTheServiceHasItsClip) {
  ZigzagGame g;
  TarvikGames::SoundManager& s = g.sounds();
  for (auto* sound : {&s.button, &s.coin, &s.hitGround, &s.hitCenterPoint, &s.fallDown, &s.explode,
                      &s.rewarded, &s.unlock, &s.tick}) {
    // The clip must be there before its length is read; the bounds then rule out an empty clip and
    // one too long for a short effect.
    ASSERT_TRUE(sound->clip);
    EXPECT_GT(sound->clip->length(), 0.005f);
    EXPECT_LT(sound->clip->length(), 1.0f);
  }
}

TEST(ZigzagSounds, MuteTogglesTheStoredPreferenceAndTheSourceAndTheMKeyFlipsIt) {
  // A stored 1 means muted. It is set before the scene loads, so the audio source has to take it
  // up at the start.
  ZigzagGame g("VodUdid", [] { engine::store().setInt("MutePreference", 1); });
  TarvikGames::SoundManager& s = g.sounds();
  EXPECT_TRUE(s.IsMuted());
  EXPECT_TRUE(s.audioSource->mute()) << "a stored mute holds from the start";
  std::vector<bool> raised;
  // The event carries the new state, so two toggles from muted must give false and then true.
  TarvikGames::SoundManager::statics->MuteStatusChanged.subscribe(
      [&](bool m) { raised.push_back(m); });
  s.ToggleMute();
  EXPECT_EQ(engine::store().getInt("MutePreference"), 0);
  EXPECT_FALSE(s.audioSource->mute());
  s.ToggleMute();
  EXPECT_EQ(engine::store().getInt("MutePreference"), 1);
  EXPECT_EQ(raised, (std::vector<bool>{false, true}));
  // M flips it too, and the on-screen switch shows the stored state.
  g.sim.runFrames(1);
  EXPECT_TRUE(g.ui().soundOffIcon->activeSelf());
  g.sim.key(engine::Key::M);
  EXPECT_EQ(engine::store().getInt("MutePreference"), 0);
  EXPECT_FALSE(g.ui().soundOffIcon->activeSelf());
  EXPECT_TRUE(g.ui().soundOnIcon->activeSelf());
  // The switch on the settings group does the same when clicked.
  ASSERT_TRUE(g.click("Canvas/StartMenuButtons/ServicesGroup/SettingBtn"));
  // The settings row needs time to slide in before the switch can be clicked. The M key has just
  // turned the sound on, so this press stores 1 again.
  g.sim.runSeconds(0.4f);
  ASSERT_TRUE(g.click("Canvas/StartMenuButtons/SettingGroup/SoundBtn"));
  EXPECT_EQ(engine::store().getInt("MutePreference"), 1);
}

TEST(ZigzagKeys, TheTapKeyPlaysFromTheStartMenuAndKeysElsewhereDoNothing) {
  ZigzagGame g;
  g.straightLane();
  g.sim.key(engine::Key::Space);
  EXPECT_EQ(g.game().GameState(), GameState::Playing);
  EXPECT_FALSE(g.ui().playBtn->activeSelf());
  // During a run the tap and back keys mean nothing.
  int sweeps = g.game().sweepsStarted();
  // Return would start or restart a game and Escape would leave it from a menu, so the state, the
  // sweep count and the scene are all checked to be unchanged.
  g.sim.key(engine::Key::Return);
  g.sim.key(engine::Key::Escape);
  EXPECT_EQ(g.game().GameState(), GameState::Playing);
  EXPECT_EQ(g.game().sweepsStarted(), sweeps);
  EXPECT_EQ(g.sim.world().activeSceneName(), "VodUdid");
  // On the game-over screen the tap key restarts into the start menu.
  g.sim.key(engine::Key::O);
  g.sim.runSeconds(0.6f);
  // Another tap key than the Space used above, pressed once the game-over screen has come up. It
  // does what the restart button does, clearing the restart flag too.
  g.sim.key(engine::Key::Up);
  g.sim.runFrames(2);
  EXPECT_EQ(g.game().GameState(), GameState::Prepare);
  EXPECT_FALSE(YGameManager::isRestart());
  // Back from the start menu opens the hub.
  g.sim.key(engine::Key::Escape);
  g.sim.runFrames(1);
  EXPECT_EQ(g.sim.world().activeSceneName(), "Main");
}

TEST(ZigzagStates, TheHubsCardOpensTheGameInThePlaceholdersBuildIndex) {
  // Uses a bare simulation instead of the fixture, because the order in which the scenes are
  // registered is part of what is tested.
  engine::Sim sim;
  playbox::registerShellScenes();
  // Read while the shell's placeholders are still registered. Registering the real scenes must
  // replace them in place, as the indices may not change.
  int game = engine::findScene("VodUdid")->buildIndex;
  int character = engine::findScene("Character")->buildIndex;
  playbox::registerZigzagScenes();
  EXPECT_EQ(engine::findScene("VodUdid")->buildIndex, game);
  EXPECT_EQ(engine::findScene("Character")->buildIndex, character);
  sim.loadScene("Main");
  sim.frame();
  // Taps the object's centre on the screen as a player would, so the object must exist and have a
  // place there.
  auto clickOn = [&](engine::Object* o) {
    ASSERT_NE(o, nullptr);
    std::optional<engine::Vec2> at = engine::ui::screenCentre(*o);
    ASSERT_TRUE(at);
    sim.tap(*at);
  };
  // The Featured/More button comes first, and the game's card is tapped a frame later.
  clickOn(sim.find("Canvas/MainMenuBackground/Featured/More"));
  sim.frame();
  clickOn(sim.find("Canvas/MainMenuBackground/Qiuqiu"));
  sim.runFrames(3);
  EXPECT_EQ(sim.world().activeSceneName(), "VodUdid");
  ASSERT_NE(YGameManager::Instance(), nullptr);
  EXPECT_EQ(YGameManager::Instance()->GameState(), GameState::Prepare);
  // The start menu's home button goes back to the hub.
  ASSERT_NE(zigzag::UIManager::Instance(), nullptr);
  // The tap goes to the child named "Button" and not to the object that holds it.
  clickOn(&zigzag::UIManager::Instance()->backBtn->transform().find("Button")->object());
  sim.runFrames(2);
  EXPECT_EQ(sim.world().activeSceneName(), "Main");
}

// The lane fades into the sky with the sky's colour, and the fog ends with the scene: the
// hub and the character screen draw their meshes clear.
TEST(ZigzagStates, TheLanesFogIsTheSkyAndEndsWithTheScene) {
  ZigzagGame g;
  // A reference and not a copy, so the checks after each scene load read the settings of that
  // moment.
  const engine::RenderSettings& rs = engine::renderSettings(g.sim.world());
  ASSERT_TRUE(rs.fog);
  const engine::Color sky = engine::Camera::main()->backgroundColor();
  // If the two colours differed, the far end of the lane would stand out against the sky instead
  // of melting into it.
  EXPECT_NEAR(rs.fogColor.r, sky.r, 1e-6f);
  EXPECT_NEAR(rs.fogColor.g, sky.g, 1e-6f);
  EXPECT_NEAR(rs.fogColor.b, sky.b, 1e-6f);
  EXPECT_LT(rs.fogStart, rs.fogEnd);
  for (const char* next : {"Main", "Character"}) {
    // The game scene is loaded anew for each round, so the fog must come back with it before the
    // next scene is seen to end it.
    g.sim.world().loadScene("VodUdid");
    g.sim.runFrames(2);
    ASSERT_TRUE(rs.fog);
    g.sim.world().loadScene(next);
    g.sim.runFrames(2);
    EXPECT_EQ(g.sim.world().activeSceneName(), next);
    EXPECT_FALSE(rs.fog) << next;
  }
}
