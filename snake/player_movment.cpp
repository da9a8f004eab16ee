// PlayerMovment: scene start, the run, movement and steering, balls lost and added, revive,
// game over with rank and coins, the skin shop and the sound switch.
//
// Sections: helpers - lifecycle - runs - movement - balls - revive and game over - shop -
// buttons.
#include "snake/player_movment.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/physics3d/physics3d.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/store/store.h"
#include "engine/strings/strings.h"
#include "engine/ui/number_label.h"
#include "kit/audio_controller.h"
#include "shell/global_value.h"
#include "shell/service.h"
#include "shell/ui_kit.h"
#include "snake/display.h"
#include "snake/stored_values.h"
#include "snake/unlock_save.h"

namespace snake {

using engine::Object;
using engine::Vec3;
using shell::GlobalValue;
using shell::Service;

namespace {

// Gaps the head keeps from what stands in its way: in front it rests within the physics
// contact distance (so the block hears the touch); at the sides it stays clear of it (so a
// block grazed in passing takes nothing).
constexpr float kFrontGap = 0.003f;
constexpr float kSideGap = 0.03f;
// Where the ball count rides, in the head's space: beside it and above the blocks, so it stays
// readable while the head pushes a block (straight ahead it would sit under that block).
constexpr Vec3 kTextOffset{1.15f, 2.4f, 0.25f};
// What the count keeps from the view's edge, world units.
constexpr float kCountMargin = 0.1f;

void setActive(const engine::Ref<Object>& o, bool on) {
  if (o) o->setActive(on);
}
bool shown(const engine::Ref<Object>& o) {
  return o && o->activeSelf();
}
void setText(const engine::Ref<engine::ui::Text>& t, const std::string& s) {
  if (t) t->setText(s);
}
engine::SpriteRenderer* ballSprite(Object* ball) {
  if (!ball || ball->transform().childCount() == 0) return nullptr;
  return ball->transform().child(0)->object().getComponent<engine::SpriteRenderer>();
}
void setButtonLabel(engine::ui::Button* b, const std::string& text) {
  if (!b) return;
  if (auto* t = b->object().getComponentInChildren<engine::ui::Text>(true)) t->setText(text);
}

}  // namespace

// --- helpers -------------------------------------------------------------------------------------

CameraMove* PlayerMovment::camera() const {
  return _Camera ? _Camera->getComponent<CameraMove>() : nullptr;
}

// The largest scale axis counts, so an unevenly scaled ball gets its widest reach: collider radius
// 0.5 at scale 0.5 gives 0.25. Without a collider the unscaled radius is taken as 0.5, and with no
// head the answer is 0.25.
float PlayerMovment::ballRadius() const {
  Object* h = head();
  if (!h) return 0.25f;
  auto* sphere = h->getComponent<engine::SphereCollider>();
  const Vec3 s = h->transform().lossyScale();
  return (sphere ? sphere->radius() : 0.5f) * std::max({s.x, s.y, s.z});
}

bool PlayerMovment::SoundOn() const {
  return stored::sound.get();
}

void PlayerMovment::refreshCoinLabels() {
  for (auto& t : _CoinText) engine::ui::setCountIn(t.get(), _Coin, engine::tr("snake.hud.coins"));
}

void PlayerMovment::attachText() {
  Object* h = head();
  if (!_Text || !h) return;
  _Text->transform().setParent(&h->transform(), false);
  if (auto* t = _Text->getComponent<engine::TextMesh>())
    t->setText(std::to_string(BodyPart.size()));
  placeCount();
}

void PlayerMovment::placeCount() {
  Object* h = head();
  auto* t = _Text ? _Text->getComponent<engine::TextMesh>() : nullptr;
  if (!h || !t || _Text->transform().parent() != &h->transform()) return;
  // The count rides on the head's right, or on its left where the right would run off the
  // view; it comes back only once it fits with room to spare, so it does not flicker.
  const CameraMove* cam = camera();
  const float halfView = cam && cam->_y != 0 ? cam->_i / cam->_y : 2.9f;
  const float viewRight = (cam ? cam->transform().position().x : 0) + halfView;
  const float scale = h->transform().lossyScale().x;
  const float halfText = 0.5f * (t->localMax().x - t->localMin().x) * scale;
  const float rightEdge = h->transform().position().x + kTextOffset.x * scale + halfText;
  if (rightEdge > viewRight - kCountMargin)
    countOnLeft_ = true;
  else if (rightEdge < viewRight - 3 * kCountMargin)
    countOnLeft_ = false;
  Vec3 at = kTextOffset;
  if (countOnLeft_) at.x = -at.x;
  _Text->transform().setLocalPosition(at);
}

// Switches the head object, its sprite and the count together. The mesh renderer stays off either
// way, because the child sprite draws the ball. The other balls are not touched.
void PlayerMovment::showHead(bool on) {
  Object* h = head();
  if (!h) return;
  h->setActive(on);
  if (auto* s = ballSprite(h)) s->setEnabled(on);
  if (auto* mesh = h->getComponent<engine::MeshRenderer>()) mesh->setEnabled(false);
  if (_Text)
    if (auto* t = _Text->getComponent<engine::TextMesh>()) t->setEnabled(on);
}

// Muting covers the camera's own audio source; the one-shot sounds and the revive timer ask
// SoundOn() themselves before they play.
void PlayerMovment::refreshSoundSwitch() {
  const bool on = SoundOn();
  if (auto* img = soundSwitchImage.get()) img->setPicture(on ? soundOnPicture : soundOffPicture);
  if (Object* cam = engine::find("Main Camera"))
    if (auto* src = cam->getComponent<engine::AudioSource>()) src->setMute(!on);
}

// --- lifecycle -----------------------------------------------------------------------------------

void PlayerMovment::awake() {
  expose("_Continue", [this](const std::string&) { _Continue(); });
  expose("relifeTimer", [this](const std::string& v) {
    if (auto n = Service::ParseInt(v)) relifeTimer = float(*n);
  });
}

void PlayerMovment::start() {
  // Scene start; in start rather than on creation so the sound player (made first) has
  // registered, or handed its clips to the one that survives.
  Canvas = engine::find("Canvas");
  if (Object* c = Canvas.get()) {
    if (engine::Transform* m = c->transform().find("MainMenu")) MainMenu = &m->object();
    if (engine::Transform* g = c->transform().find("Gameplay")) GamePlay = &g->object();
  }
  _isStart = false;
  transform().setLocalPosition({0, 1, 0});
  GlobalValue::LoadRecordNumber();
  loadData();
  relifeTimer = -1;
  if (Object* cam = engine::find("Main Camera")) service = cam->getComponent<Service>();
  if (kit::AudioController* audio = kit::AudioController::instance()) audio->PlayBgm4();
  refreshSoundSwitch();

  if (Object* h = head()) {
    auto* sphere = h->getComponent<engine::SphereCollider>();
    followRadius_ = sphere ? sphere->radius() : 0.5f;
  }
  CheckPlayerSprite();
  attachText();
  // On the start menu the snake waits out of sight: the menu shows the skin instead.
  showHead(false);
  setActive(hudBar, false);
}

void PlayerMovment::loadData() {
  const std::string saved = stored::unlockSave.get();
  _UnlockItem.assign(kSkins, 0);
  if (stored::unlockSave.has()) {
    unlock_save::Decoded d = unlock_save::Decode(stored::unlockSave.key, saved);
    if (!d.error.empty()) engine::log(d.error);
    // A rejected or short block keeps the owned skins it has and owns nothing else, rather than
    // leaving an array too short for the shop (skin 0 is owned below in every case).
    for (size_t i = 0; i < d.values.size() && i < _UnlockItem.size(); ++i)
      _UnlockItem[i] = d.values[i];
  }
  _UnlockItem[0] = 1;
  GlobalValue::SetRecord(4, 0);  // a fresh scene offers the revive again
  _Coin = GlobalValue::Coin();
  for (int i = 0; i < kSkins; ++i) {
    const bool owned = _UnlockItem[size_t(i)] == 1;
    if (i < int(_BuyBtm.size()) && _BuyBtm[size_t(i)])
      _BuyBtm[size_t(i)]->object().setActive(!owned);
    if (i < int(_SelectedBtm.size()) && _SelectedBtm[size_t(i)])
      _SelectedBtm[size_t(i)]->object().setActive(owned);
  }
  _SelectedID = stored::selectedID.get();
  _SelectedPicture(_SelectedID);
  refreshCoinLabels();
}

void PlayerMovment::fixedUpdate() {
  const float dt = engine::time().deltaTime();
  if (_isPlay) {
    // The clock gains 0.2 a second and so reaches its cap of 40 after 200 seconds. Move adds a
    // fifth of it to speed, at most 8.
    _TimeCountSpeed = std::min(_TimeCountSpeed + dt * 0.2f, 40.0f);
    if (!BodyPart.empty()) Move();
#ifndef NDEBUG
    // Development key, never in a release build: grows the snake while held.
    if (engine::input().getKey(engine::Key::Q)) AddBodyPart();
#endif
    // Pending balls join one at a time, at most one per step and only once 0.01 s has gathered, so
    // a large token grows the snake over several steps.
    if (_increseCount > 0) {
      _TimeCount += engine::time().smoothDeltaTime();
      if (_TimeCount >= 0.01f) {
        AddBodyPart();
        --_increseCount;
        _TimeCount = 0;
      }
    }
  } else if (_isStart && !shown(_Relife) && !shown(_GameOver)) {
    // Reached when the last ball is gone and neither panel is up. The first end offers the revive
    // and marks it used; the second shows the game over and clears the mark. The panel then
    // showing keeps this branch from running again on the next step.
    if (GlobalValue::Record(4) == 0) {
      ShowRelife();
      GlobalValue::SetRecord(4, 1);
    } else {
      ShowGameOver();
      GlobalValue::SetRecord(4, 0);
    }
  }
}

void PlayerMovment::update() {
  engine::Input& in = engine::input();
  // The back key leaves from the start menu only.
  if (in.actionDown(engine::Action::Back) && MainMenu && MainMenu->activeInHierarchy() &&
      shown(_StartMainMenu)) {
    // The shop over the menu closes first, as the phone's back key closes the top screen.
    if (shown(Shop)) {
      ExitShop();
      return;
    }
    Back();
    return;
  }
  if (in.actionDown(engine::Action::SoundSwitch)) FlipSound();
  // The tap key starts a run where a tap on the start menu would.
  if (in.actionDown(engine::Action::Tap) && !_isStart && shown(_StartMainMenu) && !shown(Shop))
    _StartGame();

  if (relifeTimer >= 0) {
    relifeTimer -= engine::time().deltaTime();
    engine::ui::setCount(timeOutText.get(), int(relifeTimer + 1));
  } else if (relifeTimer != -1) {
    relifeTimer = -1;
    GlobalValue::SetRecord(4, 0);
    ShowGameOver();
  }
  _Coin = GlobalValue::Coin();
  refreshCoinLabels();
}

// --- runs ----------------------------------------------------------------------------------------

void PlayerMovment::_StartGame() {
  if (_isStart) return;  // a run is on (a second tap on the start button does nothing)
  _PlaythisSound(0);
  transform().setLocalPosition({0, -7.91f, 0});
  for (int i = 1; i < beginsize; ++i) AddBodyPart();
  if (CameraMove* cam = camera()) cam->_Ball = head();
  attachText();
  setActive(_StartMainMenu, false);
  setActive(_Relife, false);
  setActive(_GameOver, false);
  showHead(true);
  setActive(hudBar, true);
  _isPlay = true;
  _isStart = true;
  _Score = 0;
  engine::ui::setCount(_ScoreText.get(), 0);
  _TimeCountSpeed = 0;
  if (CameraMove* cam = camera()) cam->_isStop = false;
}

// Remembers how far the head is from the finger, so the snake does not jump to the touch. Head at
// x 0.5 and finger at -1 give an offset of 1.5; moving the finger to 0 then aims at 1.5, and one
// Move covers nine tenths of the way, to 1.4.
void PlayerMovment::_OnMouseDown() {
  if (_Touch) return;
  Object* h = head();
  engine::Camera* cam = engine::Camera::main();
  if (!h || !cam) return;
  offset = h->transform().position() - cam->screenToWorldPoint(engine::input().mousePosition());
  _Touch = true;
}

void PlayerMovment::_MouseUp() {
  _Touch = false;
}

// --- movement ------------------------------------------------------------------------------------

float PlayerMovment::advance(float z0, float z1, float x, const std::vector<Solid>& solids) const {
  // The nearest block in the head's lane sets how far it gets from z0 towards z1. With radius 0.25
  // and a front face at 5, a step from 4.70 to 4.80 ends at 4.747. A block exactly one radius away
  // sideways does not count.
  const float r = ballRadius();
  float limit = z1;
  for (const Solid& s : solids) {
    if (x <= s.minX - r || x >= s.maxX + r) continue;  // not in the head's way
    const float stopAt = s.minZ - r - kFrontGap;
    // The slack of 0.006 means a head resting 0.003 short of contact, or a hair beyond it, is
    // still held. A contact line further back belongs to a block the head is already beside, and
    // stopping for that one would freeze the run.
    if (s.minZ - r < z0 - kFrontGap * 2) continue;  // behind or beside the head already
    // The max with z0 leaves a head that is slightly too close where it is instead of pushing it
    // backwards.
    limit = std::min(limit, std::max(z0, stopAt));
  }
  return limit;
}

// Cuts the sideways move to the board first, then to the nearest block in that direction. With
// half width 2.5 and radius 0.25 the centre stays within 2.25 of the middle. std::clamp needs a
// radius no larger than boardHalfWidth.
float PlayerMovment::steerTowards(float x0, float x1, float z,
                                  const std::vector<Solid>& solids) const {
  const float r = ballRadius();
  float x = std::clamp(x1, -boardHalfWidth + r, boardHalfWidth - r);
  for (const Solid& s : solids) {
    // advance stops the head just short of minZ - r, so a block it presses against in front is not
    // beside it, and the head can slide off sideways.
    if (z <= s.minZ - r || z >= s.maxZ + r) continue;  // not beside the head
    // Moving right from 0 towards 2 with radius 0.25 and a left face at 1 ends at 0.72. The inner
    // max holds a head already inside the gap in place rather than shoving it left. The next line
    // mirrors this for a move left.
    if (x > x0 && s.minX >= x0 + r - kSideGap) x = std::min(x, std::max(x0, s.minX - r - kSideGap));
    if (x < x0 && s.maxX <= x0 - r + kSideGap) x = std::max(x, std::min(x0, s.maxX + r + kSideGap));
  }
  return x;
}

void PlayerMovment::Move() {
  Object* h = head();
  if (!h) return;
  const float dt = engine::time().deltaTime();
  const float v = speed + _TimeCountSpeed / 5;
  solids_.clear();
  collectSolids(solids_);

  Vec3 p = h->transform().position();
  p.z = advance(p.z, p.z + v * dt, p.x, solids_);
  h->transform().setPosition(p);
  h->transform().setRotation(engine::Quat::identity());

  for (size_t i = 1; i < BodyPart.size(); ++i) {
    Object* prev = BodyPart[i - 1].get();
    Object* ball = BodyPart[i].get();
    if (!prev || !ball) continue;
    const Vec3 pp = prev->transform().position();
    const Vec3 bp = ball->transform().position();
    const float d = Vec3::distance(pp, bp);
    if (d < followRadius_) continue;
    const float t = std::min(1.0f, v * dt * d / mindistance);
    ball->transform().setPosition(Vec3::lerp(bp, {pp.x, p.y, pp.z}, t));
    ball->transform().setRotation(
        engine::Quat::slerp(ball->transform().rotation(), prev->transform().rotation(), t));
  }

  float targetX = p.x;
  bool steering = false;
  if (_Touch) {
    if (engine::Camera* cam = engine::Camera::main()) {
      const Vec3 w = cam->screenToWorldPoint(engine::input().mousePosition()) + offset;
      targetX = engine::mathf::lerp(p.x, w.x, 0.9f);
      steering = true;
    }
  } else if (autoSteer) {
    targetX = engine::mathf::lerp(p.x, autoSteerX, 0.9f);
    steering = true;
  } else if (float axis = engine::input().steerAxis(); axis != 0) {
    // Keys steer as a finger dragged at a steady pace would.
    targetX = engine::mathf::lerp(p.x, p.x + axis * keySteerSpeed * dt / 0.9f, 0.9f);
    steering = true;
  }
  if (steering) {
    p.x = steerTowards(p.x, targetX, p.z, solids_);
    h->transform().setPosition(p);
  }
  placeCount();
}

void PlayerMovment::_Move() {
  if (CameraMove* cam = camera()) cam->_isStop = false;
}

// --- balls ---------------------------------------------------------------------------------------

void PlayerMovment::AddBodyPart() {
  if (BodyPart.empty() || !BodyPart.back()) return;
  Object* last = BodyPart.back().get();
  Object* ball = engine::instantiate(bodayprefab, last->transform().position(),
                                     last->transform().rotation(), &transform());
  BodyPart.push_back(ball);
  if (_Text)
    if (auto* t = _Text->getComponent<engine::TextMesh>())
      t->setText(std::to_string(BodyPart.size()));
  placeCount();  // a wider number may no longer fit where it was
  CheckPlayerSprite();
}

// Adds nothing itself: fixedUpdate works the count off, and only while a run is on.
void PlayerMovment::AddBodyPartByInt(int i) {
  _increseCount = i;
}

void PlayerMovment::CheckPlayerSprite() {
  // Drop balls destroyed behind our back (a scene reload midway).
  BodyPart.erase(std::remove_if(BodyPart.begin(), BodyPart.end(),
                                [](const engine::Ref<Object>& b) { return !b; }),
                 BodyPart.end());
  for (size_t i = 0; i < BodyPart.size(); ++i) {
    Object* ball = BodyPart[i].get();
    const bool isHead = i == 0;
    if (auto* s = ballSprite(ball)) {
      if (isHead)
        s->setPicture(_SelectedHeadSprite);
      else if (i + 1 == BodyPart.size())
        s->setPicture(_SelectedTailSprtie);
      else
        s->setPicture(_SelectedBodySprtie);
      s->setSortingOrder(isHead ? 12 : 10);
    }
    if (auto* sphere = ball->getComponent<engine::SphereCollider>()) sphere->setEnabled(isHead);
    // Every ball moves in the physics steps: drawn between them, so it moves every frame.
    ball->transform().setInterpolated(true);
    // Only the head collides, so only the head needs a body (moved by its transform).
    if (isHead && !ball->getComponent<engine::Rigidbody>()) {
      auto* body = ball->addComponent<engine::Rigidbody>();
      body->setIsKinematic(true);
      body->setUseGravity(false);
    }
  }
}

void PlayerMovment::_RemoveFirstIndex() {
  if (BodyPart.empty()) return;
  CameraMove* cam = camera();
  if (BodyPart.size() > 1) {
    Object* old = BodyPart[0].get();
    const Vec3 at = old->transform().position();
    if (!_Effect.name.empty() || _Effect.build)
      engine::destroy(engine::instantiate(_Effect, at, engine::Quat::identity()), 0.3f);
    BodyPart.erase(BodyPart.begin());
    _TempHead = old;
    if (cam) cam->_Ball = head();
    head()->transform().setRotation(engine::Quat::identity());
    attachText();  // before the old head goes: the count rides on it
    old->setActive(false);
    engine::destroy(old);
    CheckPlayerSprite();
    cancelInvoke();
    invoke("_Move", 0.1f, [this] { _Move(); });
    ++_Score;
    engine::ui::setCount(_ScoreText.get(), _Score);
  } else {
    ++_Score;
    engine::ui::setCount(_ScoreText.get(), _Score);
    engine::ui::setCount(showRelifeScore.get(), _Score);
    engine::ui::setCount(_ScoreTextOnOver.get(), _Score);
    refreshCoinLabels();
    showHead(false);
    _isPlay = false;
    if (cam) cam->_isStop = true;
  }
  _PlaythisSound(0);
}

void PlayerMovment::_PlaythisSound(int i) {
  if (!SoundOn()) return;
  Object* o = engine::find("AudioController");
  kit::AudioController* audio = kit::AudioController::instance();
  if (!audio && o) audio = o->getComponent<kit::AudioController>();
  if (!audio || i < 0 || i >= int(audio->_Sound.size())) return;
  if (engine::AudioSource* src = audio->source()) src->playOneShot(audio->_Sound[size_t(i)]);
}

// --- revive and game over ------------------------------------------------------------------------

void PlayerMovment::ShowRelife() {
  engine::time().setTimeScale(1);
  setActive(_Relife, true);
  if (countDownRunning_) stopRoutine(countDown_);
  countDown_ = startRoutine(RelifeCountDown());
  if (auto* img = RelifeBtn ? RelifeBtn->object().getComponent<engine::ui::Image>() : nullptr)
    img->setPicture(relifeBtnSprite[GlobalValue::VideoAppear() == 1 ? 1 : 0]);
  setText(reviveHint,
          GlobalValue::VideoAppear() == 1
              ? engine::tr("snake.revive.video")
              : engine::tr("snake.revive.coins", {{"n", std::to_string(kReviveCoins)}}));
  relifeTimer = 5;
  engine::ui::setCountIn(showRelifeHighScore.get(), stored::highScore.get(),
                         engine::tr("snake.revive.best"));
  engine::ui::setCount(showRelifeCoin.get(), GlobalValue::Coin());
  GlobalValue::SetRecord(1, 1);
}

engine::Routine PlayerMovment::RelifeCountDown() {
  countDownRunning_ = true;
  if (kit::AudioController* audio = kit::AudioController::instance())
    if (SoundOn()) audio->PlayTimerSound();
  float v = 1;
  while (v > 0) {
    if (auto* ring = adTimerImage.get()) ring->setFillAmount(v);
    co_await engine::wait::seconds(0.036f);
    v -= 0.01f;
  }
  if (kit::AudioController* audio = kit::AudioController::instance()) audio->StopTimerSound();
  countDownRunning_ = false;
}

void PlayerMovment::SpendCoinOrWatchAdToContinue() {
  if (GlobalValue::VideoAppear() == 1) {
    Service::CallVideo(7);
    return;
  }
  if (_Coin < kReviveCoins) {
    Service::CallShowToast(engine::tr("snake.toast.no_coins"));
    return;
  }
  GlobalValue::AddCoin(-kReviveCoins);
  _Coin = GlobalValue::Coin();
  _Continue();
  relifeTimer = -1;
}

void PlayerMovment::clearAhead() {
  Object* h = head();
  if (!h) return;
  const Vec3 p = h->transform().position();
  for (BlockScript* row : rows())
    for (auto& o : row->_BlockSet) {
      NormalBlock* b = o ? o->getComponent<NormalBlock>() : nullptr;
      if (!b || !b->solid()) continue;
      // The front face lies half the depth before the centre: a block at z 3.5 with depth 1 has it
      // at 3. With the head at 2 and reviveClearance 1.5, faces from 1.5 to 3.5 break, so this one
      // goes. The sideways position is not tested, so the whole width is cleared.
      const float front = b->transform().position().z - 0.5f * b->transform().lossyScale().z;
      if (front >= p.z - 0.5f && front <= p.z + reviveClearance) b->Break();
    }
}

void PlayerMovment::_Continue() {
  // Only while the offer shows: a repeated answer, or one that comes after the offer ran out
  // and the game-over panel paid the run, revives nothing.
  if (_isPlay || BodyPart.empty() || !shown(_Relife)) return;
  for (int i = 1; i < beginsize; ++i) AddBodyPart();
  if (CameraMove* cam = camera()) cam->_Ball = head();
  attachText();
  setActive(_StartMainMenu, false);
  shell::ui::hidePanel(_Relife.get());
  if (countDownRunning_) {
    stopRoutine(countDown_);
    countDownRunning_ = false;
  }
  if (kit::AudioController* audio = kit::AudioController::instance()) audio->StopTimerSound();
  setActive(_GameOver, false);
  showHead(true);
  clearAhead();
  _isPlay = true;
  _isStart = true;
  _TimeCountSpeed = 0;
  if (CameraMove* cam = camera()) cam->_isStop = false;
}

void PlayerMovment::ShowBeyond() {
  RankPercent = snake::RankPercent(rank, _Score);
  setText(RankText, snake::RankText(RankPercent));
}

void PlayerMovment::ShowGameOver() {
  setActive(_GameOver, true);
  setActive(_Relife, false);
  if (countDownRunning_) {
    stopRoutine(countDown_);
    countDownRunning_ = false;
    if (kit::AudioController* audio = kit::AudioController::instance()) audio->StopTimerSound();
  }
  ShowBeyond();
  const int earned = _Score >= kMinPaidScore ? _Score : 0;
  const int best = stored::highScore.get();
  engine::ui::setCountIn(_HighScoreTextOver.get(), best, engine::tr("snake.over.best"));
  engine::ui::setCountIn(_GetCoin.get(), earned, engine::tr("snake.over.got"));
  if (earned > 0) GlobalValue::AddCoin(earned);
  _Coin = GlobalValue::Coin();
  refreshCoinLabels();
  if (VideoBtn) VideoBtn->object().setActive(GlobalValue::VideoAppear() == 1);
  if (CommentBtn) CommentBtn->object().setActive(GlobalValue::CommentAppear() == 1);
  stored::highScore.offer(_Score);
  if (!Service::NoHost()) Service::CallShowAds();
}

// --- shop ----------------------------------------------------------------------------------------

void PlayerMovment::OpenShop() {
  setActive(Shop, true);
  setActive(ShopVideoBtn, GlobalValue::VideoAppear() == 1);
}

void PlayerMovment::ExitShop() {
  shell::ui::hidePanel(_BuyPanel.get());
  shell::ui::hidePanel(Shop.get());
}

void PlayerMovment::AskToBuy(int i) {
  if (i < 0 || i >= int(_PriceOnShop.size())) return;
  _BuyId = i;
  const size_t k = size_t(i);
  auto show = [](const engine::Ref<engine::ui::Image>& img, const auto& pictures, size_t k) {
    if (img && k < pictures.size()) img->setPicture(pictures[k]);
  };
  show(buyHeadImage, _HeadTexture, k);
  show(buyBodyImage, _BodyTexture, k);
  show(buyTailImage, _TailTexture, k);
  setText(buyNameText, k < skinNames.size() ? engine::tr(skinNames[k]) : "");
  setText(buyPriceText, engine::tr("snake.shop.price", {{"n", std::to_string(_PriceOnShop[k])}}));
  setActive(_BuyPanel, true);
}

void PlayerMovment::CloseBuyPanel() {
  shell::ui::hidePanel(_BuyPanel.get());
}

void PlayerMovment::_BuyThis(int i) {
  if (i < 0 || i >= int(_PriceOnShop.size()) || i >= int(_UnlockItem.size())) return;
  _BuyId = i;
  if (_Coin < _PriceOnShop[size_t(i)]) {
    Service::CallShowToast(engine::tr("snake.toast.no_coins_buy"));
    shell::ui::hidePanel(_BuyPanel.get());  // the toast answers; the offer does not stay behind
    return;
  }
  _ConfirmBuy();
}

void PlayerMovment::_ConfirmBuy() {
  const size_t i = size_t(_BuyId);
  if (i >= _PriceOnShop.size() || i >= _UnlockItem.size()) return;
  // Checked here too: the panel's button may come back after the coins were spent elsewhere.
  if (GlobalValue::Coin() < _PriceOnShop[i] || _UnlockItem[i] == 1) {
    shell::ui::hidePanel(_BuyPanel.get());
    return;
  }
  // The price and the skin are one change: a crash keeps both or neither.
  engine::Store::Batch purchase(engine::store());
  shell::stored::coin.add(-(long long)_PriceOnShop[i]);
  _Coin = GlobalValue::Coin();
  shell::ui::hidePanel(_BuyPanel.get());
  _UnlockItem[i] = 1;
  if (i < _BuyBtm.size() && _BuyBtm[i]) _BuyBtm[i]->object().setActive(false);
  if (i < _SelectedBtm.size() && _SelectedBtm[i]) _SelectedBtm[i]->object().setActive(true);
  _SelectedPicture(_BuyId);
  stored::unlockSave.set(unlock_save::Encode(_UnlockItem));
  _PlaythisSound(2);
  refreshCoinLabels();
}

void PlayerMovment::_SelectedPicture(int i) {
  if (i < 0 || i >= int(_HeadTexture.size()) || i >= int(_BodyTexture.size()) ||
      i >= int(_TailTexture.size()))
    i = 0;
  if (_HeadTexture.empty() || _BodyTexture.empty() || _TailTexture.empty()) return;
  // An owned skin only: a stored choice of a skin not owned (edited settings) shows skin 0.
  if (i < int(_UnlockItem.size()) && _UnlockItem[size_t(i)] != 1) i = 0;
  _SelectedHeadSprite = _HeadTexture[size_t(i)];
  _SelectedBodySprtie = _BodyTexture[size_t(i)];
  _SelectedTailSprtie = _TailTexture[size_t(i)];
  if (auto* img = _StartMenuHeadImage.get()) img->setPicture(_SelectedHeadSprite);
  for (size_t k = 0; k < _StartMenuBodyImage.size() && k < 3; ++k)
    if (auto* img = _StartMenuBodyImage[k].get()) img->setPicture(_SelectedBodySprtie);
  if (auto* img = _StartMenuTailImage.get()) img->setPicture(_SelectedTailSprtie);
  for (size_t k = 0; k < _SelectedBtm.size(); ++k)
    setButtonLabel(_SelectedBtm[k].get(),
                   engine::tr(int(k) == i ? "snake.shop.selected" : "snake.shop.select"));
  _SelectedID = i;
  stored::selectedID.set(i);
  CheckPlayerSprite();
}

// --- buttons -------------------------------------------------------------------------------------

void PlayerMovment::OnVideoBtnClick() {
  Service::CallVideo(1);
}

void PlayerMovment::OnCommentBtnClick() {
  Service::CallComment(1);
}

void PlayerMovment::Back() {
  engine::world().loadScene("Main");
}

void PlayerMovment::BackToMap() {
  engine::world().loadScene("Snake");
}

void PlayerMovment::FlipSound() {
  stored::sound.set(!SoundOn());
  refreshSoundSwitch();
}

}  // namespace snake
