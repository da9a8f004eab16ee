// The snake-and-blocks game's scene, "Snake".
#pragma once

namespace playbox {

/// Registers "Snake" under the build index of the snake descriptor.
void registerSnakeScenes();

}  // namespace playbox
