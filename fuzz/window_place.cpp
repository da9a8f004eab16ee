// window.txt from any bytes: refused with a reason, or a place with a real size within the
// bounds, which writes back as text that reads as the same place.
#include <string>

#include "app/window_state.h"
#include "fuzz/fuzz_check.h"

int fuzzOne(const unsigned char* data, size_t size) {
  std::string why;
  const auto place =
      playbox::parseWindowPlace(std::string(reinterpret_cast<const char*>(data), size), why);
  if (!place) {
    fuzz::check(!why.empty(), "a refusal says why");
    return 0;
  }
  const auto& r = place->rect;
  fuzz::check(r.width > 0 && r.height > 0, "a real size");
  constexpr int kLargest = 1 << 20;
  for (int v : {r.x, r.y, r.width, r.height})
    fuzz::check(v >= -kLargest && v <= kLargest, "within the bounds");
  std::string again;
  const auto back = playbox::parseWindowPlace(playbox::windowPlaceText(*place), again);
  fuzz::check(back && back->rect.x == r.x && back->rect.y == r.y && back->rect.width == r.width &&
                  back->rect.height == r.height && back->fullscreen == place->fullscreen,
              "a place written reads back the same");
  return 0;
}
