// The zig-zag game's services, which survive scene loads once made (the first of each stays;
// a later copy's object is destroyed): the score keeper, the coin wallet "TARVIK_COINS", the
// sound service and the daily reward timer.
#pragma once

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"
#include "zigzag/game_state.h"

namespace TarvikGames {

/// Makes `self` the instance unless a live one exists; then its object goes and false returns.
/// The instance survives scene loads.
template <class T>
bool claimInstance(T* self) {
  if (!engine::SceneInstance<T>::claimIfNone(self)) {
    engine::world().destroy(&self->object());
    return false;
  }
  engine::world().dontDestroyOnLoad(&self->object());
  return true;
}

class ScoreManager : public engine::Component {
 public:
  struct Statics {
    zigzag::Event<int> ScoreUpdated, BestScoreUpdated;
  };
  static inline engine::Static<Statics> statics;
  static ScoreManager* Instance() { return engine::SceneInstance<ScoreManager>::get(); }

  int Score = 0;
  int BestScore1 = 0;
  bool HasNewBestScore = false;

  void Reset();
  void AddScore(int amount);
  void UpdateHighScore(int newHighScore);

  void awake() override;
  void start() override { Reset(); }
};

class CoinManager : public engine::Component {
 public:
  struct Statics {
    zigzag::Event<int> CoinsUpdated;
  };
  static inline engine::Static<Statics> statics;
  static CoinManager* Instance() { return engine::SceneInstance<CoinManager>::get(); }

  /// The balance when nothing is stored.
  int initialCoins = 0;

  int Coins() const { return coins_; }
  void SetCoins(int value) { coins_ = value; }  // in memory only
  void Reset();
  /// Change the balance by n and store it at once (saturating).
  void AddCoins(int amount);
  void RemoveCoins(int amount);

  void awake() override;

 private:
  int coins_ = 0;
};

class SoundManager : public engine::Component {
 public:
  struct Sound {
    engine::Clip clip;
    int simultaneousPlayCount = 0;
  };
  struct Statics {
    zigzag::Event<bool> MuteStatusChanged;
  };
  static inline engine::Static<Statics> statics;
  static SoundManager* Instance() { return engine::SceneInstance<SoundManager>::get(); }

  int maxSimultaneousSounds = 7;
  Sound button, coin, hitGround, hitCenterPoint, fallDown, explode, rewarded, unlock, tick;
  engine::Ref<engine::AudioSource> audioSource;

  void PlaySound(Sound& sound, bool autoScaleVolume = true, float maxVolumeScale = 1);
  engine::Routine CRPlaySound(Sound& sound, bool autoScaleVolume, float maxVolumeScale);
  bool IsMuted() const;
  void ToggleMute();

  void awake() override;
  void start() override;
};

/// Plays a sound of the service when there is one (the scenes' components call this).
void playSound(SoundManager::Sound SoundManager::*which);

class DailyRewardManager : public engine::Component {
 public:
  struct Statics {
    std::string lastBadText;  // logged once
  };
  static inline engine::Static<Statics> statics;
  static DailyRewardManager* Instance() { return engine::SceneInstance<DailyRewardManager>::get(); }

  int rewardHours = 6;
  int rewardMinutes = 0;
  int rewardSeconds = 0;
  /// The wait between rewards, in seconds.
  double interval() const { return rewardHours * 3600.0 + rewardMinutes * 60.0 + rewardSeconds; }
  int minRewardValue = 50;
  int maxRewardValue = 100;

  /// Local clock seconds since 1970 (kit/clock.h) of the next reward; now when nothing usable
  /// is stored.
  double NextRewardTime() const;
  /// Seconds from now to NextRewardTime (zero or less: ready).
  double TimeUntilNextReward() const;
  bool CanRewardNow() const { return TimeUntilNextReward() <= 0; }
  int GetRandomReward() const;
  void ResetNextRewardTime();

  /// "h:m:s" of a span (whole hours, then minutes and seconds, no leading zeros).
  static std::string SpanText(double seconds);
  /// The zone offset of the local clock (seconds east of UTC).
  static double ZoneOffset();

  void awake() override;
};

}  // namespace TarvikGames
