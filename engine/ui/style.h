// The house look in numbers: the palette, the rounded picture the panels and buttons are
// nine-sliced from, button sizes and the dimming layer under panels.
#pragma once

#include "engine/math/vec.h"

namespace engine::ui::style {

// Text near-black on light, coins gold with a darker rim, apples red, success green, violet
// accents, night-blue backgrounds.
inline constexpr Color ink = Color::hex(0x2b2b3a);
inline constexpr Color gold = Color::hex(0xffc93c);
inline constexpr Color goldRim = Color::hex(0xe0a100);
inline constexpr Color apple = Color::hex(0xff4d4d);
inline constexpr Color green = Color::hex(0x3ddc84);
inline constexpr Color greenEdge = Color::hex(0x26a862);
inline constexpr Color violet = Color::hex(0x6c5ce7);
inline constexpr Color violetEdge = Color::hex(0x4b3db8);
inline constexpr Color grey = Color::hex(0xd9d6e6);  // the quiet "close" and "no" buttons
inline constexpr Color greyEdge = Color::hex(0xaaa6bd);
inline constexpr Color cardEdge = Color::hex(0xc9c3ee);  // under white buttons and cards
inline constexpr Color panel = Color::hex(0xf7f5ff);
inline constexpr Color night = Color::hex(0x1e1b4b);

/// The layer under every panel: black at 55 %.
inline constexpr float dimAlpha = 0.55f;
inline constexpr Color dim = Color(0, 0, 0, dimAlpha);

/// Buttons: radius 32, at least 120 tall, a 6 px darker bottom edge.
inline constexpr float buttonRadius = 32;
inline constexpr float minButtonHeight = 120;
inline constexpr float buttonEdge = 6;

/// A white rounded picture and its nine-slice border (tinted by the image's colour).
struct Rounded {
  const char* picture;
  float border;
};
/// The engine's own rounded picture, radius 32.
inline constexpr Rounded round{"gallery_round", 32};

}  // namespace engine::ui::style
