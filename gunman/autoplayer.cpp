// GunmanAutoplayer.
#include "gunman/autoplayer.h"

#include <cmath>

#include "engine/core/world.h"
#include "gunman/characters.h"
#include "gunman/game.h"
#include "gunman/gui.h"
#include "gunman/shooting.h"

namespace gunman {

// Splits the vector from muzzle to head into a part along the aim line (dot product) and a part
// across it (cross product). With dir = (1, 0) and d = (3, 0.04), along is 3 and across is 0.04,
// which is under the default tolerance of 0.06, so the shot counts as a hit.
bool GunmanAutoplayer::lineCrossesHead() const {
  PlayerGun* gun = PlayerGun::instance();
  Character* player = Character::player();
  Character* enemy = Character::enemy();
  if (!gun || !gun->gun || !gun->gunTip || !player || !enemy || enemy->isDead()) return false;
  if (!enemy->graphicsProperty || !enemy->graphicsProperty->head) return false;
  engine::Vec3 dir = aimRight(gun->gun->transform());
  if (player->isRightOriented()) dir = dir * -1.0f;
  engine::Vec3 from = gun->gunTip->transform().position();
  engine::Vec3 head =
      enemy->graphicsProperty->head->transform().position() - engine::Vec3{0, aimBelowHead, 0};
  engine::Vec3 d = head - from;
  float along = d.x * dir.x + d.y * dir.y;
  // The line has no end, so a head behind the muzzle could also lie close to it; this test rules
  // that out.
  if (along <= 0) return false;
  float across = std::fabs(d.x * dir.y - d.y * dir.x);  // dir is a unit vector
  return across < tolerance;
}

void GunmanAutoplayer::update() {
  if (!engine::application::autoplay()) return;
  GameFlowManager* flow = GameFlowManager::instance();
  GUIManager* gui = GUIManager::instance();
  if (!flow || !gui) return;
  float dt = engine::time().unscaledDeltaTime();

  bool onMenu = gui->mainMenuGUI && gui->mainMenuGUI->activeInHierarchy();
  bool onGameOver = gui->gameOverGUI && gui->gameOverGUI->activeInHierarchy();
  if (onMenu || onGameOver) {
    // Counts unscaled time, so the delay passes even when game time is stopped. The count restarts
    // after a press, and a panel that stays up is pressed again after another panelDelay.
    onPanel_ += dt;
    if (onPanel_ < panelDelay) return;
    onPanel_ = 0;
    if (onGameOver) {
      ++restarts_;
      if (GameOverGUI* g = gui->gameOverGUI->getComponent<GameOverGUI>()) g->OnPlayButtonClick();
    } else if (MainMenuGUI* m = MainMenuGUI::instance()) {
      m->OnPlayButtonClick();
    }
    return;
  }
  onPanel_ = 0;

  PlayerGun* gun = PlayerGun::instance();
  if (!gun || !gun->isAiming() || !gun->tilting()) return;
  Character* enemy = Character::enemy();
  if (!enemy) return;
  // The slide-in moves the head every frame, so no shot is taken before it ends. An enemy without
  // the component counts as arrived.
  if (auto* slide = enemy->getComponent<CharactersSpawnEffect>(); slide && !slide->arrived())
    return;
  if (!lineCrossesHead()) return;
  ++volleys_;
  gun->Shot();
}

}  // namespace gunman
