// The snake-and-blocks game's scene, "Snake".
#pragma once

namespace playbox {

/// Registers "Snake", keeping the build index of the shell's placeholder.
void registerSnakeScenes();

}  // namespace playbox
