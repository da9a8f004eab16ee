// Host messages from any bytes, posted to "Main Camera" in a simulated hub as the host's
// answers are: no crash or undefined behaviour, the wallet never goes below zero, and no
// answer raises it (nothing here asked the host for anything, so nothing is journalled). The
// first byte picks one of the methods the hub exposes (or takes the bytes up to the first
// newline as the method's name); the rest is the argument.
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/testing/sim.h"
#include "fuzz/fuzz_check.h"
#include "shell/global_value.h"
#include "shell/scenes/shell_scenes.h"

namespace {

const char* const kMethods[] = {"GetPayCallback",          "GetVideoCallback",
                                "GetCmCallback",           "GetBudanCallback",
                                "GetValueOfVideoCallback", "GetValueOfCommentCallback",
                                "GetValueOfHutuiCallback", "GetUIType",
                                "GetPercentCallback",      "GetShowAdsLevel"};
constexpr size_t kMethodCount = sizeof kMethods / sizeof kMethods[0];

struct Hub {
  engine::Sim sim;
  long long lines = 0, coinRises = 0;
  Hub() {
    playbox::registerShellScenes();
    // In memory: the store's own behaviour is fuzzed elsewhere, and disk commits are slow.
    engine::setStore(engine::Store::inMemory());
    sim.loadScene("Main");
    fuzz::check(engine::world().find("Main Camera") != nullptr, "the hub has its camera");
    if (std::getenv("PLAYBOX_FUZZ_REPORT")) std::atexit([] { report(); });
  }
  static void report();
};

Hub& hub() {
  static Hub h;
  return h;
}

void Hub::report() {
  std::fprintf(stderr, "host lines sent: %lld; lines after which the wallet rose: %lld\n",
               hub().lines, hub().coinRises);
}

}  // namespace

int fuzzOne(const unsigned char* data, size_t size) {
  Hub& h = hub();
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string method, arg;
  if (data[0] % (kMethodCount + 1) < kMethodCount) {
    method = kMethods[data[0] % (kMethodCount + 1)];
    arg = bytes;
  } else {
    size_t nl = bytes.find('\n');
    method = bytes.substr(0, nl);
    arg = nl == std::string::npos ? "" : bytes.substr(nl + 1);
  }
  // Now and then the other hub layout, and back, so both hubs' cameras hear the lines.
  if (++h.lines % 4096 == 0) h.sim.loadScene(h.lines % 8192 == 0 ? "Main" : "Main1");
  int before = shell::GlobalValue::Coin();
  engine::world().postMessage("Main Camera", method, arg);
  h.sim.frame();
  int after = shell::GlobalValue::Coin();
  fuzz::check(after >= 0, "the wallet never goes below zero");
  if (after > before) ++h.coinRises;
  fuzz::check(after <= before, "no coin without a journalled request");
  // Keep the log capture small: every refused line logs one.
  if (engine::logging::captured().size() > 1000) engine::logging::clearCaptured();
  return 0;
}
