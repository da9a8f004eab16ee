// Number labels.
#include "engine/ui/number_label.h"

#include <algorithm>

#include "engine/strings/strings.h"

namespace engine::ui {

std::string countText(int stored) {
  return std::to_string(std::max(stored, 0));
}

void setCount(Text* label, int stored, std::string_view prefix, std::string_view suffix) {
  if (!label) return;
  // Prefix "x" with a stored -5 gives "x0".
  std::string text(prefix);
  text += countText(stored);
  text += suffix;
  setNumberText(label, std::move(text));
}

void setCountIn(Text* label, int stored, std::string_view pattern) {
  const strings::AroundNumber around = strings::aroundNumber(pattern);
  setCount(label, stored, around.before, around.after);
}

void setNumberText(Text* label, std::string text) {
  if (!label) return;
  // Both setters return early on an unchanged value, so refreshing a label with the same number
  // every frame keeps its cached layout and fitted size.
  label->setFitOneLine(true);
  label->setText(std::move(text));
}

}  // namespace engine::ui
