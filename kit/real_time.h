// The kit's screens (dialogs, the toast) run on real time, so they still open, animate and close
// while the game is paused (time scale 0), as a pause dialog must. Animators step on scaled
// time; this tops one up to the real frame time.
#pragma once

#include "engine/anim/animator.h"

namespace kit {

/// Call once a frame from update(): advances `animator` (may be null) by the part of the real
/// frame time that the time scale held back.
void keepOnRealTime(engine::Animator* animator);

}  // namespace kit
