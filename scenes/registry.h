// Every scene of the program, registered by name and build index.
#pragma once

namespace playbox {

/// Registers every scene (idempotent). The app and the tests call it once at start.
void registerAllScenes();

}  // namespace playbox
