// The list of process resets run by each new simulated process.
#include "engine/core/statics.h"

#include <vector>

namespace engine {
namespace {
std::vector<std::function<void()>>& resets() {
  static std::vector<std::function<void()>> r;
  return r;
}
}  // namespace

void registerProcessReset(std::function<void()> reset) {
  resets().push_back(std::move(reset));
}

void resetProcessStatics() {
  for (auto& r : resets()) r();
}
}  // namespace engine
