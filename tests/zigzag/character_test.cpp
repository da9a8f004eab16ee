// The character screen "Character" and the registry: opening on the stored choice, flicks and
// snaps, buying with coins, the video unlock and its answer, selecting, the free-coins video.
#include <gtest/gtest.h>

#include <cmath>

#include "shell/global_value.h"
#include "shell/service.h"
#include "zigzag_fixture.h"

using zigzag::CharacterInfo;
using zigzag::CharacterScroller;
using zigzag::GameState;
using zigzagtest::ZigzagGame;

namespace {

struct CharacterScreen : ZigzagGame {
  explicit CharacterScreen(std::function<void()> before = {})
      : ZigzagGame("Character", std::move(before)) {}
  CharacterScroller& row() { return *sim.get<CharacterScroller>("CharacterScroller"); }
  CharacterInfo& current() { return *row().currentCharacter->getComponent<CharacterInfo>(); }
  int count() { return int(zigzag::JCharacterManager::Instance()->characters.size()); }
  /// A horizontal finger move of `dx` pixels over `frames` frames at the middle of the screen.
  void flick(float dx, int frames = 6) {
    engine::Vec2 at = sim.point(0.5f, 0.45f);
    sim.down(at);
    sim.frame();
    for (int i = 1; i <= frames; ++i) {
      sim.move(at + engine::Vec2{dx * float(i) / float(frames), 0});
      sim.frame();
    }
    sim.up(at + engine::Vec2{dx, 0});
    sim.frame();
  }
  bool shown(const engine::Ref<engine::Object>& o) { return o && o->activeSelf(); }
};

}  // namespace

TEST(ZigzagCharacters, TheRegistryHasEightOrMoreNamedCharactersWithAFreeFirst) {
  CharacterScreen s;
  ASSERT_GE(s.count(), 8);
  std::set<std::string> names;
  for (auto& r : s.row().listCharacter) {
    auto* info = r->getComponent<CharacterInfo>();
    EXPECT_FALSE(info->characterName.empty());
    for (char c : info->characterName) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c)));
    names.insert(info->characterName);
    EXPECT_TRUE(info->isFree || info->characterPrice > 0) << info->characterName;
    EXPECT_GT(r->getComponent<engine::MeshFilter>()->sharedMesh()->vertices().size(), 30u);
  }
  EXPECT_EQ(int(names.size()), s.count()) << "each name is its own stored key";
  EXPECT_TRUE(s.row().listCharacter[0]->getComponent<CharacterInfo>()->isFree);
}

TEST(ZigzagCharacters, TheScreenOpensOnTheStoredChoiceClampedToTheList) {
  struct Case {
    int stored;
    int expected;  // -1: the last
  };
  for (Case c : {Case{0, 0}, Case{2, 2}, Case{7, 7}, Case{40, -1}, Case{-3, 0}}) {
    CharacterScreen s([&] { engine::store().setInt("TARVIK_CURRENT_CHARACTER", c.stored); });
    int expected = c.expected < 0 ? s.count() - 1 : c.expected;
    EXPECT_EQ(s.current().characterSequenceNumber, expected) << c.stored;
    EXPECT_EQ(engine::store().getInt("TARVIK_CURRENT_CHARACTER"), c.stored)
        << "the stored value waits for a selection";
    engine::Vec3 p = s.row().currentCharacter->transform().position();
    EXPECT_FLOAT_EQ(p.x, s.row().characterPosition.x);
    EXPECT_FLOAT_EQ(p.z, s.row().characterPosition.z + s.row().movingAmount);
    EXPECT_FLOAT_EQ(s.row().currentCharacter->transform().localScale().x,
                    s.row().originalScale.x * 1.5f);
    EXPECT_TRUE(s.row().isCurrentCharRotating);
  }
}

TEST(ZigzagCharacters, AFlickShorterThanTheThresholdMovesNothing) {
  CharacterScreen s([] { engine::store().setInt("TARVIK_CURRENT_CHARACTER", 3); });
  engine::Object* before = s.row().currentCharacter.get();
  std::vector<float> xs;
  for (auto& r : s.row().listCharacter) xs.push_back(r->transform().position().x);
  s.flick(4, 1);
  s.sim.runSeconds(0.5f);
  EXPECT_EQ(s.row().currentCharacter.get(), before);
  for (size_t i = 0; i < xs.size(); ++i)
    EXPECT_FLOAT_EQ(s.row().listCharacter[i]->transform().position().x, xs[i]);
  EXPECT_FALSE(s.row().isMoving);
}

TEST(ZigzagCharacters, AfterAFlickTheRowSnapsSoOneCharacterStandsGrownInTheMiddle) {
  struct Case {
    float dx;
    int step;  // expected change of the middle index: a flick left brings later ones in
  };
  for (Case c : {Case{-220, 1}, Case{220, -1}}) {
    CharacterScreen s([] { engine::store().setInt("TARVIK_CURRENT_CHARACTER", 3); });
    s.flick(c.dx);
    EXPECT_TRUE(s.row().snapping());
    s.sim.runSeconds(0.35f);
    EXPECT_FALSE(s.row().snapping()) << "a snap lasts 0.3 s";
    CharacterScroller& row = s.row();
    int index = s.current().characterSequenceNumber;
    EXPECT_NE(index, 3) << "the flick moved the row by at least one";
    EXPECT_EQ(index > 3 ? 1 : -1, c.step);
    for (auto& r : row.listCharacter) {
      int i = r->getComponent<CharacterInfo>()->characterSequenceNumber;
      engine::Vec3 p = r->transform().position();
      EXPECT_NEAR(p.x, row.characterPosition.x + float(i - index) * row.spaceBetweenCharacters,
                  1e-3f);
      bool middle = i == index;
      EXPECT_NEAR(r->transform().localScale().x, row.originalScale.x * (middle ? 1.5f : 1), 1e-3f);
      EXPECT_NEAR(p.z, row.characterPosition.z + (middle ? 2 : 0), 1e-3f);
    }
    EXPECT_TRUE(row.isCurrentCharRotating);
  }
}

TEST(ZigzagCharacters, BuyingWithExactlyThePriceLeavesNothingAndStoresTheFlag) {
  CharacterScreen s([] {
    engine::store().setInt("TARVIK_CURRENT_CHARACTER", 1);
    engine::store().setInt("TARVIK_COINS", 30);
  });
  CharacterInfo& info = s.current();
  ASSERT_EQ(info.characterPrice, 30);
  ASSERT_FALSE(info.IsUnlocked());
  s.sim.frame();
  EXPECT_TRUE(s.shown(s.row().unlockButton));
  EXPECT_FALSE(s.shown(s.row().selectButon));
  EXPECT_TRUE(s.shown(s.row().characterPriceUI));
  EXPECT_EQ(s.row().characterPriceTxt->text(), "30");
  ASSERT_TRUE(s.click("Canvas/UnlockBtn"));
  EXPECT_EQ(s.coinsStored(), 0);
  EXPECT_EQ(engine::store().getInt(info.characterName), 1);
  EXPECT_EQ(info.characterName, "CANDY");
  EXPECT_TRUE(s.shown(s.row().selectButon));
  EXPECT_FALSE(s.shown(s.row().unlockButton));
  s.sim.frame();
  EXPECT_EQ(s.row().totalCoinsTxt->text(), "0");
  EXPECT_EQ(s.host().count("show_Inter_Video_Ad"), 0);
}

// Each character in screen order with its price; the tag shows only while it is not owned.
TEST(ZigzagCharacters, ThePriceTagShowsEachPriceUntilTheCharacterIsOwned) {
  const struct {
    const char* name;
    int price;  // 0: free
  } kRow[] = {{"CLASSIC", 0},  {"CANDY", 30}, {"GEM", 60},     {"SMILEY", 90}, {"BEACH", 120},
              {"HALVES", 150}, {"DOTS", 200}, {"PLANET", 260}, {"KITTY", 320}};
  CharacterScreen s([] {
    engine::store().setInt("GEM", 1);  // owned from an earlier visit
    engine::store().setInt("TARVIK_COINS", 500);
  });
  ASSERT_EQ(s.count(), int(std::size(kRow)));
  auto tagShown = [&] { return s.shown(s.row().characterPriceUI); };
  for (int i = 0; i < s.count(); ++i) {
    if (i > 0) {
      s.sim.key(engine::Key::Right);
      s.sim.runSeconds(0.4f);
    }
    s.sim.frame();
    ASSERT_EQ(s.current().characterSequenceNumber, i);
    EXPECT_EQ(s.current().characterName, kRow[i].name);
    EXPECT_EQ(s.current().isFree, kRow[i].price == 0) << kRow[i].name;
    EXPECT_EQ(s.current().characterPrice, kRow[i].price) << kRow[i].name;
    const bool owned = kRow[i].price == 0 || std::string(kRow[i].name) == "GEM";
    EXPECT_EQ(tagShown(), !owned) << kRow[i].name;
    if (!owned) EXPECT_EQ(s.row().characterPriceTxt->text(), std::to_string(kRow[i].price));
  }
  // Buying Kitty takes its tag away at once, and it stays away after a round trip.
  ASSERT_TRUE(s.click("Canvas/UnlockBtn"));
  s.sim.frame();
  EXPECT_EQ(s.coinsStored(), 500 - 320);
  EXPECT_FALSE(tagShown());
  s.sim.key(engine::Key::Left);
  s.sim.runSeconds(0.4f);
  EXPECT_TRUE(tagShown()) << "Planet is not owned";
  s.sim.key(engine::Key::Right);
  s.sim.runSeconds(0.4f);
  EXPECT_FALSE(tagShown());
}

TEST(ZigzagCharacters, TooFewCoinsUnlockByVideoOrShowATheToast) {
  for (int video : {1, 0}) {
    CharacterScreen s([&] {
      engine::store().setInt("TARVIK_CURRENT_CHARACTER", 2);
      engine::store().setInt("TARVIK_COINS", 59);
      shell::GlobalValue::SetVideoAppear(video);
    });
    std::string name = s.current().characterName;
    EXPECT_EQ(s.shown(s.row().VideoIsReward), video == 1);
    ASSERT_TRUE(s.click("Canvas/UnlockBtn"));
    EXPECT_EQ(s.coinsStored(), 59) << "nothing is spent";
    if (video == 1) {
      EXPECT_TRUE(s.shown(s.row().selectButon)) << "selectable at once";
      EXPECT_EQ(engine::store().getString("characterName1"), name);
      EXPECT_EQ(s.host().count("show_Inter_Video_Ad"), 1);
      EXPECT_EQ(engine::store().getInt(name), 0) << "the flag waits for the host";
      s.host().answer("GetVideoCallback", "true");
      s.sim.runFrames(2);
      EXPECT_EQ(engine::store().getInt(name), 1);
    } else {
      EXPECT_FALSE(s.shown(s.row().selectButon));
      EXPECT_TRUE(s.shown(s.row().unlockButton));
      ASSERT_EQ(s.host().count("showToast"), 1);
      EXPECT_EQ(s.host().callsTo("showToast")[0].textArg(0), "金币不足");
      EXPECT_FALSE(engine::store().hasKey("characterName1"));
    }
  }
}

TEST(ZigzagCharacters, SelectingStoresTheChoiceAndReturnsToTheStartMenu) {
  CharacterScreen s([] {
    engine::store().setInt("TARVIK_CURRENT_CHARACTER", 4);
    engine::store().setInt("BEACH", 1);
  });
  zigzag::YGameManager::isRestart() = true;  // as after a game over
  ASSERT_EQ(s.current().characterName, "BEACH");
  s.sim.frame();
  ASSERT_TRUE(s.click("Canvas/SelectBtn"));
  EXPECT_EQ(engine::store().getInt("TARVIK_CURRENT_CHARACTER"), 4);
  s.sim.runFrames(2);
  EXPECT_EQ(s.sim.world().activeSceneName(), "VodUdid");
  EXPECT_EQ(s.game().GameState(), GameState::Prepare) << "the start menu, not a run";
  // The ball wears the chosen character.
  const zigzag::Character& beach = zigzag::JCharacterManager::Instance()->characters[4];
  EXPECT_EQ(s.ball().meshFilter->sharedMesh(), beach.mesh);
  EXPECT_EQ(s.ball().meshRenderer->sharedMaterials(), beach.materials);
  // The store is saved at once: a restart keeps it.
  s.sim.reopenStore();
  EXPECT_EQ(engine::store().getInt("TARVIK_CURRENT_CHARACTER"), 4);
}

TEST(ZigzagCharacters, TheBackButtonAndBackKeyReturnWithoutChanging) {
  for (bool key : {false, true}) {
    CharacterScreen s([] { engine::store().setInt("TARVIK_CURRENT_CHARACTER", 2); });
    s.flick(-220);
    s.sim.runSeconds(0.4f);
    if (key)
      s.sim.key(engine::Key::Escape);
    else
      ASSERT_TRUE(s.click("Canvas/BackBtn"));
    s.sim.runFrames(2);
    EXPECT_EQ(s.sim.world().activeSceneName(), "VodUdid");
    EXPECT_EQ(engine::store().getInt("TARVIK_CURRENT_CHARACTER"), 2);
  }
}

TEST(ZigzagCharacters, TheFreeCoinsVideoAddsThirtyAndTheLabelFollows) {
  CharacterScreen s([] {
    engine::store().setInt("TARVIK_COINS", 5);
    shell::GlobalValue::SetVideoAppear(1);
  });
  ASSERT_TRUE(s.click("Canvas/VideoIsReward"));
  EXPECT_EQ(shell::Service::rewardID(), 4);
  s.host().answer("GetVideoCallback", "true");
  s.sim.runFrames(2);
  EXPECT_EQ(s.coinsStored(), 35);
  EXPECT_EQ(s.wallet().Coins(), 35) << "the bridge refreshed the wallet through the scroller";
  EXPECT_EQ(s.row().totalCoinsTxt->text(), "35");
}

TEST(ZigzagCharacters, ASecondRegistryLeavesAndTheFirstKeepsItsList) {
  CharacterScreen s;
  zigzag::JCharacterManager* first = zigzag::JCharacterManager::Instance();
  size_t count = first->characters.size();
  engine::Object* extra = s.sim.world().createObject("JCharacterManager");
  auto* second = extra->addComponent<zigzag::JCharacterManager>();
  second->characters.clear();
  s.sim.frame();
  EXPECT_EQ(zigzag::JCharacterManager::Instance(), first);
  EXPECT_EQ(first->characters.size(), count);
  EXPECT_EQ(s.sim.world().findObjectsOfType<zigzag::JCharacterManager>().size(), 1u);
  EXPECT_EQ(first->SelectedIndex(), 0) << "a fresh install starts on the first";
}

TEST(ZigzagCharacters, SteeringKeysStepAlongTheRowAndTheTapKeyPressesTheShownButton) {
  CharacterScreen s([] {
    engine::store().setInt("TARVIK_CURRENT_CHARACTER", 0);
    engine::store().setInt("TARVIK_COINS", 30);
  });
  s.sim.key(engine::Key::Left);  // nothing before the first
  s.sim.runSeconds(0.4f);
  EXPECT_EQ(s.current().characterSequenceNumber, 0);
  s.sim.key(engine::Key::D);
  s.sim.runSeconds(0.4f);
  EXPECT_EQ(s.current().characterSequenceNumber, 1);
  EXPECT_NEAR(s.row().currentCharacter->transform().position().x, 0, 1e-3f);
  s.sim.frame();
  EXPECT_TRUE(s.shown(s.row().unlockButton));
  s.sim.key(engine::Key::Space);  // buys it
  EXPECT_EQ(engine::store().getInt("CANDY"), 1);
  EXPECT_EQ(s.coinsStored(), 0);
  s.sim.key(engine::Key::Return);  // selects it
  s.sim.runFrames(2);
  EXPECT_EQ(engine::store().getInt("TARVIK_CURRENT_CHARACTER"), 1);
  EXPECT_EQ(s.sim.world().activeSceneName(), "VodUdid");
}
