// The scene object every scene carries: "Main Camera", with the host bridge on it.
#pragma once

#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace shell {

/// Creates "Main Camera" (tag "MainCamera"): an orthographic camera of half-height 9.6
/// clearing to `background`, with the host bridge. Call it first in every scene builder.
engine::Object* AddMainCamera(engine::Color background = engine::Color::hex(0x1e1b4b));

}  // namespace shell
