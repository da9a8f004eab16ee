// The kit's wall clock: the real local time, or a frozen one for tests.
#include "kit/clock.h"

#include <chrono>
#include <ctime>

#include "engine/core/statics.h"

namespace kit::clock {
namespace {

struct State {
  bool frozen = false;
  double frozenAt = 0;
  double offset = 0;
};
engine::Static<State> state;

double realLocalSeconds() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t whole = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&whole, &local);
  // timegm reads the local fields as UTC: the local clock face as seconds since 1970.
  double face = double(timegm(&local));
  double fraction = duration<double>(now - system_clock::from_time_t(whole)).count();
  return face + fraction;
}

}  // namespace

double localSeconds() {
  return state->frozen ? state->frozenAt : realLocalSeconds() + state->offset;
}

void freeze(double seconds) {
  state->frozen = true;
  state->frozenAt = seconds;
}

void advance(double seconds) {
  if (state->frozen)
    state->frozenAt += seconds;
  else
    state->offset += seconds;
}

void release() {
  *state = State{};
}

}  // namespace kit::clock
