// The zig-zag services: score, wallet, sounds and the daily reward timer.
#include "zigzag/services.h"

#include <cmath>
#include <ctime>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "kit/clock.h"
#include "zigzag/stored_values.h"
#include "zigzag/tick_text.h"

namespace TarvikGames {

// --- ScoreManager ---------------------------------------------------------------------------

void ScoreManager::awake() {
  // Reset runs only for the copy that wins the claim; a losing copy is already being destroyed and
  // must not touch the score.
  if (claimInstance(this)) Reset();
}

void ScoreManager::Reset() {
  Score = 0;
  // The best score is read back from the store, so a reset clears the run but keeps the record.
  BestScore1 = zigzag::stored::bestScore.get();
  HasNewBestScore = false;
}

void ScoreManager::AddScore(int amount) {
  // The old best is kept aside because UpdateHighScore may raise BestScore1 to Score, after which
  // the two could no longer be compared. With a best of 10, going from 9 to 11 stores 11 and still
  // sets the flag, since 10 < 11.
  int bestBefore = BestScore1;
  Score += amount;
  statics->ScoreUpdated.raise(Score);
  if (Score > BestScore1) UpdateHighScore(Score);
  HasNewBestScore = bestBefore < Score;
}

void ScoreManager::UpdateHighScore(int newHighScore) {
  if (newHighScore <= BestScore1) return;
  BestScore1 = zigzag::stored::bestScore.offer(newHighScore);
  statics->BestScoreUpdated.raise(newHighScore);
}

// --- CoinManager ----------------------------------------------------------------------------

void CoinManager::awake() {
  if (claimInstance(this)) Reset();
}

void CoinManager::Reset() {
  // The scene-set starting balance stands in for a missing key.
  coins_ = engine::store().getInt(zigzag::stored::coins.key, initialCoins);
}

void CoinManager::AddCoins(int amount) {
  // coins_ takes what the store returns instead of a sum made here, so CoinsUpdated carries the
  // same balance that was stored.
  coins_ = engine::store().addInt(zigzag::stored::coins.key, amount, coins_);
  statics->CoinsUpdated.raise(coins_);
}

void CoinManager::RemoveCoins(int amount) {
  AddCoins(-amount);
}

// --- SoundManager ---------------------------------------------------------------------------

void SoundManager::awake() {
  claimInstance(this);
}

void SoundManager::start() {
  if (engine::AudioSource* s = audioSource.get()) s->setMute(IsMuted());
}

void SoundManager::PlaySound(Sound& sound, bool autoScaleVolume, float maxVolumeScale) {
  startRoutine(CRPlaySound(sound, autoScaleVolume, maxVolumeScale));
}

// The counter limits and softens overlapping plays of one sound. It rises before the division, so
// the divisor is at least 1: with a maximum of 1, a third overlapping play gets a volume of 1/3.
// The routine holds `sound` by reference across the wait, so the sound must outlive it.
engine::Routine SoundManager::CRPlaySound(Sound& sound, bool autoScaleVolume,
                                          float maxVolumeScale) {
  if (sound.simultaneousPlayCount >= maxSimultaneousSounds) co_return;
  ++sound.simultaneousPlayCount;
  float volume =
      autoScaleVolume ? maxVolumeScale / float(sound.simultaneousPlayCount) : maxVolumeScale;
  if (engine::AudioSource* s = audioSource.get(); s && sound.clip)
    s->playOneShot(sound.clip, volume);
  float length = sound.clip ? sound.clip->length() : 0.0f;
  // A slot is freed after 70% of the clip, so a 2 s clip counts for 1.4 s. Without a clip the
  // length is 0, and the count is still given back.
  co_await engine::wait::seconds(0.7f * length);
  --sound.simultaneousPlayCount;
}

bool SoundManager::IsMuted() const {
  return zigzag::stored::mute.get();
}

void SoundManager::ToggleMute() {
  bool mutedNow = !IsMuted();
  zigzag::stored::mute.set(mutedNow);
  statics->MuteStatusChanged.raise(mutedNow);
  if (engine::AudioSource* s = audioSource.get()) s->setMute(mutedNow);
}

void playSound(SoundManager::Sound SoundManager::*which) {
  if (SoundManager* s = SoundManager::Instance()) s->PlaySound(s->*which, true, 1);
}

// --- DailyRewardManager ---------------------------------------------------------------------

void DailyRewardManager::awake() {
  claimInstance(this);
}

double DailyRewardManager::ZoneOffset() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return double(local.tm_gmtoff);
}

double DailyRewardManager::NextRewardTime() const {
  double now = kit::clock::localSeconds();
  std::string text = zigzag::stored::dailyRewardTime.get();
  if (text.empty()) return now;
  std::optional<double> at = zigzag::tick_text::decodeLocal(text, ZoneOffset());
  if (!at) {
    // An unreadable time must not lock the reward away: it reads as now.
    if (statics->lastBadText != text) {
      // UIManager asks for the remaining time on every update, so the text is remembered to log
      // each bad value once and not once per frame.
      statics->lastBadText = text;
      engine::log("Daily reward: stored time '" + text + "' is not a tick count; reward ready");
    }
    return now;
  }
  // This game only ever stores one interval ahead, so a later time was stored under a clock
  // that has been set back since; waiting it out could take a year. The reward is ready.
  if (*at - now > interval() + 1) {
    if (statics->lastBadText != text) {
      statics->lastBadText = text;
      engine::log("Daily reward: stored time is more than one interval ahead; reward ready");
    }
    return now;
  }
  return *at;
}

double DailyRewardManager::TimeUntilNextReward() const {
  // The clock is read again after NextRewardTime, so a fallback to "now" gives zero or slightly
  // less, which CanRewardNow counts as ready.
  return NextRewardTime() - kit::clock::localSeconds();
}

int DailyRewardManager::GetRandomReward() const {
  int r = engine::random().range(minRewardValue, maxRewardValue + 1);
  // Rounds down to a multiple of 5: 73 pays 70, while 100 stays 100.
  return (r / 5) * 5;
}

void DailyRewardManager::ResetNextRewardTime() {
  double next = kit::clock::localSeconds() + interval();
  zigzag::stored::dailyRewardTime.set(zigzag::tick_text::encodeLocal(next, ZoneOffset()));
  engine::store().save();
}

std::string DailyRewardManager::SpanText(double seconds) {
  // Fractions are dropped and negative spans read as zero: 3725.9 gives "1:2:5".
  long long whole = (long long)std::trunc(seconds);
  if (whole < 0) whole = 0;
  long long h = whole / 3600, m = (whole / 60) % 60, s = whole % 60;
  return std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s);
}

}  // namespace TarvikGames
