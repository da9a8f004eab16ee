// Number labels: a wallet, a score, a level or a clock on one line that shrinks to fit its box
// for any int, so a long-time player's numbers never wrap or overhang their pill.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/graphic.h"

namespace engine::ui {

/// What a label shows for a stored count that cannot be negative (a wallet, a score, a level,
/// a price): the value in decimal, or "0" for a negative one. The stored value is left alone.
std::string countText(int stored);

/// Shows prefix + countText(stored) + suffix on `label` as a number label: one line, shrunk to
/// fit its box. A null label does nothing.
void setCount(Text* label, int stored, std::string_view prefix = {}, std::string_view suffix = {});

/// setCount with the text around the number taken from a pattern that holds "{n}" where the
/// number goes (a table's "关卡 {n}").
void setCountIn(Text* label, int stored, std::string_view pattern);

/// Shows any other text made of numbers (a clock "02:03:04", "3/10") as a number label.
void setNumberText(Text* label, std::string text);

}  // namespace engine::ui
