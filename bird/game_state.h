// The bird game's process-wide state: the game state and the flags the bird, the start screen,
// the spawners and the displays share. All of it outlives scene loads (a restart reloads the
// scene and reads it back) and starts fresh in every simulated process.
#pragma once

#include "engine/core/statics.h"

namespace bird {

enum class SGameState { Intro = 0, Playing = 1, Dead = 2 };

/// The state every bird component reads. Only the restart routine sets it back to Intro
/// within a flight; a scene load that is not a restart starts a fresh intro (see BirdManager).
class GameStateManager {
 public:
  static SGameState& GameState() { return state->game; }

  struct Shared {
    SGameState game = SGameState::Intro;
    // BirdManager
    bool IsTouching = false;  // touch mode (false: voice mode)
    bool IsPLaying = false;   // start was pressed; a flight may begin
    // StartScreen
    bool IsCklicked = false;    // the next qualifying tap begins the flight
    bool IsMute = false;        // every sound muted
    bool IsRestarting = false;  // the restart routine reloaded the scene
    // spawners' turns
    bool IsOne = false;
    bool IsTwo = false;
    // displays
    int Score = 0;
    int Money = 0;
    bool IsTakin = false;  // a candy was taken this frame
    // the microphone level meter's output, and the room it measured before the flight
    float Loudness = 0;
    float RoomLevel = 0;
    float RoomSeconds = 0;
  };
  static inline engine::Static<Shared> state;
};

/// Short forms for the shared values.
inline GameStateManager::Shared& shared() {
  return *GameStateManager::state;
}

}  // namespace bird
