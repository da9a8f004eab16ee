// The voice-controlled bird game's scene, "SoundBird".
#pragma once

#include "engine/core/world.h"

namespace playbox {

/// Registers "SoundBird" under the build index of the bird descriptor (after the shell's
/// registration, it replaces the placeholder).
void registerBirdScenes();

namespace bird_scenes {
/// The obstacle group templates the spawners pick from, by name: "CandyWall", "EnemyGroup",
/// "GateGroup", "TwinGates".
const engine::Template& groupTemplate(const std::string& name);
}  // namespace bird_scenes

}  // namespace playbox
