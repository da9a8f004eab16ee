// Game2Manager: run state in engine statics, the rest straight through the stored settings.
#include "knife/game2_manager.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/render/camera.h"
#include "kit/clock.h"
#include "kit/sound_switches.h"
#include "knife/bridge.h"
#include "knife/game_play_manager.h"
#include "knife/home.h"
#include "knife/stored_values.h"

namespace knife {

namespace {

struct RunState {
  bool isGameOver = false;
  std::optional<engine::Template> selectedKnifePrefab;
  int score = 0;
  int stage = 0;
};
engine::Static<RunState> run;

constexpr int64_t kTicksPerSecond = 10'000'000;
// 11,644,473,600 seconds lie between the two epochs, times the ticks per second.
constexpr int64_t kUnixEpochTicks = 116'444'736'000'000'000;  // 1601 -> 1970

// Seconds the local clock is ahead of UTC at this moment.
double utcOffsetSeconds(double localSeconds) {
  std::time_t t = std::time_t(localSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff counts seconds east of UTC, so UTC+8 gives 28800. Local time is therefore UTC plus
  // this value, and the two converters below subtract or add it.
  return double(local.tm_gmtoff);
}

void refreshLabels() {
  // Score and level may be set while no game flow exists; the value is then kept and no label is
  // touched.
  if (GamePlayManager* g = GamePlayManager::instance()) g->UpdateLable();
}

}  // namespace

bool Game2Manager::isGameOver() {
  return run->isGameOver;
}
void Game2Manager::setIsGameOver(bool on) {
  run->isGameOver = on;
}
const std::optional<engine::Template>& Game2Manager::selectedKnifePrefab() {
  return run->selectedKnifePrefab;
}
void Game2Manager::setSelectedKnifePrefab(std::optional<engine::Template> knife) {
  run->selectedKnifePrefab = std::move(knife);
}
int Game2Manager::score() {
  return run->score;
}
void Game2Manager::setScore(int value) {
  // Stored before the refresh, so a label that reads score() gets the new value.
  run->score = value;
  refreshLabels();
}
int Game2Manager::Stage() {
  return run->stage;
}
void Game2Manager::setStage(int value) {
  run->stage = value;
  refreshLabels();
}

int Game2Manager::HighScore() {
  return stored::highScore.get();
}
void Game2Manager::setHighScore(int value) {
  stored::highScore.offer(value);
}
int Game2Manager::Apple() {
  return stored::playerApple.get();
}
void Game2Manager::setApple(int value) {
  stored::playerApple.set(value);
  if (GeneralFunction* g = GeneralFunction::intance()) g->showApples(bridge::apple());
}
int Game2Manager::SelectedKnifeIndex() {
  return stored::selectedKnifeIndex.get();
}
void Game2Manager::setSelectedKnifeIndex(int value) {
  stored::selectedKnifeIndex.set(value);
}
// The switches live in the kit: the shared sound player obeys them in both games.
bool Game2Manager::Sound() {
  return kit::GameSound();
}
void Game2Manager::setSound(bool on) {
  kit::SetGameSound(on);
}
bool Game2Manager::Vibration() {
  return kit::GameVibration();
}
void Game2Manager::setVibration(bool on) {
  kit::SetGameVibration(on);
}

// Whole seconds and the fraction apart, so the 100 ns ticks stay exact (they pass 2^53).
std::string Game2Manager::toFileTimeText(double localSeconds) {
  double utc = localSeconds - utcOffsetSeconds(localSeconds);
  // floor keeps the fraction between 0 and 1 before 1970 too: -0.25 splits into -1 and 0.75,
  // giving -10,000,000 + 7,500,000 = -2,500,000 ticks. A fraction that rounds up to a full second
  // simply carries over in the sum.
  double whole = std::floor(utc);
  int64_t ticks = int64_t(whole) * kTicksPerSecond + std::llround((utc - whole) * kTicksPerSecond) +
                  kUnixEpochTicks;
  return std::to_string(ticks);
}

std::optional<double> Game2Manager::fromFileTimeText(const std::string& text) {
  int64_t ticks = 0;
  auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), ticks);
  // The whole text has to be one number that fits 64 bits. Trailing characters, an empty text or
  // an overflowing count all give nullopt.
  if (err != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  // File times count from 1601; a negative count is no file time (and would overflow below).
  if (ticks < 0) return std::nullopt;
  int64_t sinceEpoch = ticks - kUnixEpochTicks;
  // Division and remainder both cut toward zero, so before 1970 the two parts share the minus sign
  // and still add up: -2,500,000 ticks give 0 seconds and a rest of -2,500,000, which is -0.25 s.
  int64_t seconds = sinceEpoch / kTicksPerSecond;
  int64_t rest = sinceEpoch % kTicksPerSecond;
  double utc = double(seconds) + double(rest) / double(kTicksPerSecond);
  return utc + utcOffsetSeconds(utc);
}

double Game2Manager::NextGiftTime() {
  double now = kit::clock::localSeconds();
  // With nothing stored the next gift time is the present moment, so there is practically no wait
  // left.
  if (!stored::lastBonusTime.has()) return now;
  std::string text = stored::lastBonusTime.get();
  std::optional<double> t = fromFileTimeText(text);
  // The unreadable text is left in the store, so each call logs it again until setNextGiftTime
  // writes a new one.
  if (!t) {
    engine::log("LastBonusTime is not a file time: " + text);
    return now;
  }
  return *t;
}

void Game2Manager::setNextGiftTime(double localSeconds) {
  // Saved in UTC, so the stored instant does not depend on the time zone of the device.
  stored::lastBonusTime.set(toFileTimeText(localSeconds));
}

double Game2Manager::RemendingTimeSpanForGift() {
  return NextGiftTime() - kit::clock::localSeconds();
}

bool Game2Manager::GiftAvalible() {
  // The span falls below zero once the gift time has passed and stays there until a later time is
  // set.
  return RemendingTimeSpanForGift() <= 0;
}

float Game2Manager::ScreenHeight() {
  engine::Camera* cam = engine::Camera::main();
  // The orthographic size is half the visible height: a size of 5 shows 10 world units.
  return cam ? cam->orthographicSize() * 2 : 0;
}

float Game2Manager::ScreenWidth() {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return 0;
  const engine::Screen& s = engine::screen();
  // Height times the screen's aspect ratio, in floats so that no integer division cuts it: 10
  // units on a 1080 x 1920 screen give a width of 5.625.
  return ScreenHeight() / float(s.height) * float(s.width);
}

}  // namespace knife
