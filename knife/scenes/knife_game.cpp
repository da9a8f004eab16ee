// Scene "1.Game": the knife-throw play screen with its wheel and knife spawn points, the
// score, level and knife-count HUD, the boss banners, the continue offer, the game-over
// panel and the settings panel.
#include "engine/render/picture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/strings/strings.h"
#include "kit/scene_parts.h"
#include "knife/autoplayer.h"
#include "knife/game_play_manager.h"
#include "knife/scenes/knife_parts.h"
#include "knife/scenes/knife_scenes.h"
#include "knife/tables.h"

namespace playbox::knife_scenes {

namespace {

// Builds the throwing game's scene in code and wires it to GamePlayManager. buildGame creates the
// world objects and the manager, fills its tables of wheels, bosses and sounds, then hands it to
// the HUD, offer and game-over builders, which store their labels, buttons and panels in its
// public fields. The manager must therefore exist before those builders run. Banners and panels
// are built hidden, and the manager shows them during play. Most button handlers look the manager
// up when pressed instead of holding a pointer to it.
inline constexpr Color kIconNormal = Color::hex(0xa59ee0);

// Takes a pointer to a member function, so one helper serves the buttons. The manager is looked up
// at the time of the press, and a press with no manager does nothing.
void callGame(void (knife::GamePlayManager::*method)()) {
  if (knife::GamePlayManager* g = knife::GamePlayManager::instance()) (g->*method)();
}

// Shared by the boss start and boss end banners, which differ in name and text alone.
Object* banner(Object* canvas, const std::string& name, const std::string& title,
               const std::string& subtitle) {
  Object* b = build::node(canvas, name, {0.5f, 0.5f}, {0, 80}, {960, 300});
  knifePanelGrow(b);
  // The ribbon is decoration, so it is kept from catching touches meant for something beneath it.
  build::image(b, "Ribbon", "knife_banner", {0.5f, 0.5f}, {0, 0}, {960, 300})
      ->setRaycastTarget(false);
  // Title and subtitle stacked inside the ribbon's band with a clear gap between them.
  build::label(b, {.name = "Title",
                   .text = title,
                   .size = 84,
                   .bold = true,
                   .position = {0, 26},
                   .box = {760, 100}});
  build::label(b, {.name = "Subtitle",
                   .text = subtitle,
                   .size = 36,
                   .colour = Color::hex(0xffe3d8),
                   .bold = true,
                   .position = {0, -52},
                   .box = {760, 48}});
  // Starts hidden: popIn shows it by activating it, and that activation is what plays the
  // entrance.
  b->setActive(false);
  return b;
}

// Builds the play display on order 10, below the banner canvas at 70. The texts set here are
// placeholders that hold until the manager writes its own values.
void buildHud(knife::GamePlayManager& game) {
  Object* hud = build::canvas("Hud", 10);
  eui::Text* score = build::label(hud, {.name = "Score",
                                        .text = "0",
                                        .size = 120,
                                        .bold = true,
                                        .anchor = {0, 1},
                                        .position = {60, -40},
                                        .box = {400, 150},
                                        .align = engine::text::Anchor::MiddleLeft});
  // Digits of equal width keep the number from shifting sideways as the score changes.
  score->setTabularDigits(true);
  game.lblScore = score;
  eui::Text* stage = build::label(hud, {.name = "Stage",
                                        .text = engine::tr("knife.game.stage", {{"n", "1"}}),
                                        .size = 52,
                                        .colour = kIconNormal,
                                        .bold = true,
                                        .anchor = {0.5f, 1},
                                        .position = {0, -140},
                                        .box = {700, 70}});
  game.lblStage = stage;
  Object* icons = build::node(hud, "StageIcons", {0.5f, 1}, {0, -225}, {520, 80});
  // Five icons match the five-level cycle of isBossStage. UpdateLable takes the level modulo the
  // number of icons and treats the last one as the boss, so changing this count alone would put
  // the row out of step with the levels.
  for (int i = 0; i < 5; ++i) {
    bool boss = i == 4;
    // The x offsets run -200, -100, 0, 100, 200, which centres the row on its parent. The boss
    // icon is larger, 72 against 44.
    eui::Image* icon = build::image(icons, "Icon" + std::to_string(i),
                                    boss ? "knife_stage_boss" : "knife_stage_dot", {0.5f, 0.5f},
                                    {-200.0f + 100.0f * float(i), 0},
                                    boss ? Vec2{72, 72} : Vec2{44, 44}, kIconNormal);
    icon->setRaycastTarget(false);
    game.stageIcons.push_back(icon);
  }
  // Replaces the white and gray defaults of the manager, so the icons and the level label follow
  // this scene's colours.
  game.stageIconActiveColor = kAccent;
  game.stageIconNormalColor = kIconNormal;

  // The counter's object is the parent of its icons. setUpCounter stacks them upwards from here,
  // and this position in the lower left corner is where the first one sits.
  Object* counterObj = build::node(hud, "KnifeCounter", {0, 0}, {70, 150}, {40, 120});
  auto* counter = counterObj->addComponent<knife::KnifeCounter>();
  // A template holds a function that builds a fresh icon, with no parent at first. setUpCounter
  // calls for one per knife and passes its own transform as the parent.
  counter->knifeIcon = {"KnifeIcon", [] {
                          eui::Image* img = build::image(nullptr, "KnifeIcon", "knife_icon",
                                                         {0.5f, 0}, {0, 0}, {34, 102});
                          img->setRaycastTarget(false);
                          return &img->object();
                        }};
  counter->activeColor = Color::white();
  // Used knives keep their shape as a faint white, so the player still sees how many the level
  // began with.
  counter->deactiveColor = Color(1, 1, 1, 0.22f);
  // Icons are 102 high, so a step of 116 leaves 14 between them. For seven knives the last icon
  // sits at 6 * 116 = 696.
  counter->spacing = 116;
}

// Builds the continue offer: score, countdown ring around the continue button, wallet, price and
// skip button. The outer view, not the inner panel, is stored as adsShowView, so hiding it removes
// the dimmed background too.
void buildOffer(knife::GamePlayManager& game) {
  Object* canvas = build::canvas("OfferCanvas", kPanelOrder);
  Object* view = build::fill(canvas, "AdsShowView");
  build::dim(view);
  Object* panel = build::node(view, "Panel", {0.5f, 0.5f}, {0, 40}, {900, 1180});
  knifePanelGrow(panel);
  sui::panel(panel, "Back", {0.5f, 0.5f}, {0, 0}, {900, 1180}, style::panel);
  build::label(panel, {.name = "Title",
                       .text = engine::tr("knife.continue.title"),
                       .size = 88,
                       .colour = style::ink,
                       .bold = true,
                       .anchor = {0.5f, 1},
                       .position = {0, -60},
                       .box = {760, 120}});
  build::label(panel, {.name = "ScoreTitle",
                       .text = engine::tr("knife.continue.score"),
                       .size = 40,
                       .colour = Color::hex(0x6b6790),
                       .bold = true,
                       .anchor = {0.5f, 1},
                       .position = {0, -190},
                       .box = {400, 60}});
  eui::Text* score = build::label(panel, {.name = "Score",
                                          .text = "0",
                                          .size = 110,
                                          .colour = style::ink,
                                          .bold = true,
                                          .anchor = {0.5f, 1},
                                          .position = {0, -250},
                                          .box = {500, 130}});
  score->setTabularDigits(true);
  game.adSocreLbl = score;

  // A pale full ring of the same size and place lies behind the coloured one, so the part that has
  // run out shows as an empty track.
  eui::Image* ringBack = build::image(panel, "RingBack", "knife_ring", {0.5f, 0.5f}, {0, -20},
                                      {400, 400}, Color::hex(0xdcd8f2));
  ringBack->setRaycastTarget(false);
  eui::Image* ring =
      build::image(panel, "Ring", "knife_ring", {0.5f, 0.5f}, {0, -20}, {400, 400}, kAccent);
  // The fill type is what lets showAdPopup drain the ring with setFillAmount. At 1 the circle is
  // complete, at 0.25 a quarter remains, measured from the top.
  ring->setType(eui::Image::Type::Filled);
  ring->setFillMethod(eui::Image::FillMethod::Radial360);
  ring->setFillOrigin(eui::Image::FromTop);
  ring->setFillClockwise(false);
  ring->setRaycastTarget(false);
  game.adTimerImage = ring;

  // The button is 280 wide inside the 400 ring and shares its centre, so the countdown runs around
  // it.
  Object* cont = build::node(panel, "ContinueBtn", {0.5f, 0.5f}, {0, -20}, {280, 280});
  // The picture must sit on the same object as the button, because showAdPopup finds it there to
  // swap the video and coin pictures.
  auto* contImage = cont->addComponent<eui::Image>();
  contImage->setPicture(engine::picture("knife_continue_video"));
  auto* contButton = cont->addComponent<eui::Button>();
  contButton->onClick.add([] { callGame(&knife::GamePlayManager::OnShowAds); });
  game.continueBtn = contButton;
  // The order is fixed by showAdPopup: index 0 is used when a video is available and index 1 when
  // the continue costs coins.
  game.continueSprite[0] = engine::picture("knife_continue_video");
  game.continueSprite[1] = engine::picture("knife_continue_coin");

  Object* wallet = build::node(panel, "Wallet", {0.5f, 0}, {0, 250}, {500, 80});
  build::image(wallet, "Coin", "coin", {0.5f, 0.5f}, {-110, 0}, {70, 70})->setRaycastTarget(false);
  eui::Text* coins = build::label(wallet, {.name = "Coins",
                                           .text = "0",
                                           .size = 56,
                                           .colour = style::ink,
                                           .bold = true,
                                           .position = {60, 0},
                                           .box = {240, 80}});
  coins->setTabularDigits(true);
  coins->setAlignment(engine::text::Anchor::MiddleLeft);
  game.coinText = coins;
  // The coin text is a first value; showAdPopup chooses between the video and coin wording
  // whenever the offer opens.
  game.continueHint = build::label(panel, {.name = "Price",
                                           .text = engine::tr("knife.continue.coins"),
                                           .size = 36,
                                           .colour = Color::hex(0x6b6790),
                                           .bold = true,
                                           .anchor = {0.5f, 0},
                                           .position = {0, 190},
                                           .box = {500, 50}});
  // Skipping runs the same method as the countdown reaching zero, so both lead to the game-over
  // panel.
  eui::Button* skip =
      sui::button(panel, "Skip", engine::tr("knife.continue.skip"), {0.5f, 0}, {0, 60}, {440, 120},
                  [] { callGame(&knife::GamePlayManager::CancleAdsShow); },
                  {Color::hex(0xdcd8f2), Color::hex(0xb9b4d6), style::ink, 44});
  (void)skip;
  // Must start inactive. offerShowing reads this flag, and an active view would make GameOver
  // return at once, so the first failure would never be handled.
  view->setActive(false);
  game.adsShowView = view;
}

// Builds the final panel with result, record, reward and the ways onward. showGameOverPopup writes
// the numbers when the panel opens, so the zeros and the level 1 set here are placeholders.
void buildGameOver(knife::GamePlayManager& game) {
  Object* canvas = build::canvas("GameOverCanvas", kPanelOrder);
  Object* view = build::fill(canvas, "GameOverView");
  build::dim(view);
  Object* panel = build::node(view, "Panel", {0.5f, 0.5f}, {0, 60}, {920, 1300});
  knifePanelGrow(panel);
  sui::panel(panel, "Back", {0.5f, 0.5f}, {0, 0}, {920, 1300}, style::panel);
  build::label(panel, {.name = "Title",
                       .text = engine::tr("knife.over.title"),
                       .size = 88,
                       .colour = style::ink,
                       .bold = true,
                       .anchor = {0.5f, 1},
                       .position = {0, -60},
                       .box = {760, 120}});
  eui::Text* stage = build::label(panel, {.name = "Stage",
                                          .text = engine::tr("knife.game.stage", {{"n", "1"}}),
                                          .size = 48,
                                          .colour = Color::hex(0x6b6790),
                                          .bold = true,
                                          .anchor = {0.5f, 1},
                                          .position = {0, -170},
                                          .box = {600, 70}});
  game.gameOverStageLbl = stage;
  eui::Text* score = build::label(panel, {.name = "Score",
                                          .text = "0",
                                          .size = 160,
                                          .colour = kAccent,
                                          .bold = true,
                                          .anchor = {0.5f, 1},
                                          .position = {0, -240},
                                          .box = {600, 180}});
  score->setTabularDigits(true);
  game.gameOverSocreLbl = score;
  // The badge hangs at the upper right of the score, tilted by 12 degrees. Its tag and text are
  // children, so the one setActive in showGameOverPopup covers them all.
  Object* best = build::node(panel, "NewBest", {0.5f, 1}, {260, -250}, {240, 80});
  best->transform().setLocalEulerAngles({0, 0, 12});
  sui::panel(best, "Back", {0.5f, 0.5f}, {0, 0}, {240, 80}, style::gold)->setRaycastTarget(false);
  build::label(best, {.name = "Text",
                      .text = engine::tr("knife.over.best_mark"),
                      .size = 44,
                      .colour = style::ink,
                      .bold = true,
                      .box = {220, 70}});
  game.newBestScore = best;
  game.gameoverHighScore = build::label(panel, {.name = "HighScore",
                                                .text = engine::tr("knife.over.best", {{"n", "0"}}),
                                                .size = 44,
                                                .colour = style::ink,
                                                .bold = true,
                                                .anchor = {0.5f, 1},
                                                .position = {0, -450},
                                                .box = {800, 64}});
  Object* reward = build::node(panel, "Reward", {0.5f, 1}, {0, -540}, {700, 80});
  build::image(reward, "Coin", "coin", {0.5f, 0.5f}, {-190, 0}, {64, 64})->setRaycastTarget(false);
  eui::Text* rewardText =
      build::label(reward, {.name = "Text",
                            .text = engine::tr("knife.over.reward", {{"n", "0"}}),
                            .size = 44,
                            .colour = style::ink,
                            .bold = true,
                            .position = {60, 0},
                            .box = {420, 70},
                            .align = engine::text::Anchor::MiddleLeft});
  game.gameOverCoinReward = rewardText;

  // Restart is the widest button on the panel, 600 against 140 for the icon buttons below it.
  build::ButtonStyle green{style::green, style::greenEdge, Color::white(), 60};
  sui::button(
      panel, "Restart", engine::tr("knife.over.restart"), {0.5f, 0}, {0, 430}, {600, 170},
      [] { callGame(&knife::GamePlayManager::RestartGame); }, green);
  // The four icon buttons share this height. Their centres are 200 apart and they are 140 wide,
  // which leaves 60 between neighbours.
  float y = 250;
  sui::iconButton(panel, "Home", "knife_home", {0.5f, 0}, {-300, y}, 140, style::violet,
                  style::violetEdge, [] { callGame(&knife::GamePlayManager::BackToHome); });
  sui::iconButton(panel, "Shop", "knife_cart", {0.5f, 0}, {-100, y}, 140, style::violet,
                  style::violetEdge, [] { callGame(&knife::GamePlayManager::OpenShop); });
  sui::iconButton(panel, "Share", "knife_share", {0.5f, 0}, {100, y}, 140, style::violet,
                  style::violetEdge, [] { callGame(&knife::GamePlayManager::ShareClick); });
  sui::iconButton(panel, "Settings", "knife_gear", {0.5f, 0}, {300, y}, 140, style::violet,
                  style::violetEdge, [] { callGame(&knife::GamePlayManager::SettingClick); });
  // The handler is empty on purpose of wiring: GamePlayManager::start adds the video call to
  // onClick. An action put here as well would run in addition to that one.
  game.videoBtn =
      sui::button(panel, "VideoBtn", engine::tr("knife.over.video"), {0.5f, 0}, {-205, 80},
                  {380, 120}, [] {}, {style::gold, style::goldRim, style::ink, 40});
  // Wired in start like the video button. The two centres are 410 apart and the buttons 380 wide,
  // leaving 30 between them. showGameOverPopup hides either one when the bridge doesn't offer it,
  // and the other keeps its place.
  game.starBtn = sui::button(panel, "StarBtn", engine::tr("knife.over.rate"), {0.5f, 0}, {205, 80},
                             {380, 120}, [] {}, {kAccent, kAccentEdge, Color::white(), 40});
  // Must start inactive for the same reason as the offer: gameOverShowing reads this flag, and
  // GameOver does nothing while it is set.
  view->setActive(false);
  game.gameOverView = view;
}

// Builds the whole scene afresh on a load. The fields that startGame reads, such as the spawn
// points and wheel lists, have to be filled before the manager's start runs.
void buildGame() {
  buildCamera();
  kit::addKitObjects();
  buildController("1.Game");
  buildSoundPlayers();
  // When a GeneralFunction already lives on from the home screen, its awake makes a newcomer give
  // way, so the shop and apple counter stay single.
  buildGeneralFunction();

  Object* backdrop = engine::world().createObject("Backdrop");
  // Same point as the wheel's spawn point below, so the glow is centred behind the wheel. Move
  // both together.
  backdrop->transform().setPosition({0, 1.1f, 0});
  backdrop->transform().setLocalScale({1.6f, 1.6f, 1});
  auto* glow = backdrop->addComponent<engine::SpriteRenderer>();
  glow->setPicture(engine::picture("knife_backdrop"));
  glow->setSortingOrder(0);

  Object* circleSpawn = engine::world().createObject("CircleSpawnPoint");
  circleSpawn->transform().setPosition({0, 1.1f, 0});
  Object* knifeSpawn = engine::world().createObject("KnifeSpawnPoint");
  // This lies 4.4 units below the wheel's centre. A new knife appears 2 units lower, at -5.3, and
  // slides up to -3.3.
  knifeSpawn->transform().setPosition({0, -3.3f, 0});

  Object* gameObj = engine::world().createObject("GamePlayManager");
  auto* game = gameObj->addComponent<knife::GamePlayManager>();
  const knife::KnifeTables& t = knife::tables();
  // The table order is the level order: entry 0 is level 1. Entry 4 would be level 5, a boss
  // level, so the first pass skips it. Inserting a wheel shifts the levels after it.
  for (const knife::WheelData& wheel : t.wheels)
    game->circlePrefabs.push_back(wheelTemplate(wheel, false));
  // Bosses are drawn at random, so their order doesn't matter. The name is passed through tr when
  // the boss appears, so it has to be a string key.
  for (const knife::WheelData& boss : t.bosses)
    game->BossPrefabs.push_back({boss.name, wheelTemplate(boss, true)});
  game->circleSpawnPoint = circleSpawn;
  game->KnifeSpawnPoint = knifeSpawn;
  // Used as long as Game2Manager has no selected knife; a selected one takes precedence in
  // GenerateKnife.
  game->knifePrefab = knifeTemplate(0);
  game->ApplePrefab = appleTemplate();
  game->gameOverSfx = clip("game_over");
  game->bossFightStartSounds = {clip("boss_start_1"), clip("boss_start_2"), clip("boss_start_3")};
  game->bossFightEndSounds = {clip("boss_end_1"), clip("boss_end_2"), clip("boss_end_3")};
  gameObj->addComponent<knife::KnifeAutoplayer>();

  buildHud(*game);
  // Order 70 puts the banners above the HUD, which stays visible around them for the two seconds
  // they show.
  Object* banners = build::canvas("BannerCanvas", 70);
  game->bossFightStart = banner(banners, "BossFightStart", engine::tr("knife.boss.start"),
                                engine::tr("knife.boss.start_sub"));
  game->bossFightEnd = banner(banners, "BossFightEnd", engine::tr("knife.boss.end"),
                              engine::tr("knife.boss.end_sub"));
  buildOffer(*game);
  buildGameOver(*game);
  buildSettings();
}

}  // namespace

// Registers the builder without running it. The name must stay equal to the one in RestartGame,
// OnPlayClick and knifeScene, or loading fails to find the scene and the apple counter is dropped.
void registerGame(int buildIndex) {
  engine::registerScene({"1.Game", buildIndex, buildGame});
}

}  // namespace playbox::knife_scenes
