// Set latency and open time of a file-backed settings store.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/store.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A fresh directory for each benchmark call. Declare it before the store, so that the store is
// destroyed first and the directory removed after it.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp replaces the X's in place, so it needs this writable string, which then holds the
    // real path.
    std::string tmpl = (fs::temp_directory_path() / "playbox-store-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
  }
  ~TempDir() {
    // The error_code overload reports a failed removal without throwing, which in a destructor
    // would end the program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Reorders v but keeps its values, so it can be called again with another q. The rank rounds down:
// 200 values and q 0.99 give index 197.
double percentile(std::vector<double>& v, double q) {
  if (v.empty()) return 0;
  size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
  return v[i];
}

// Each iteration is one committed set; the counters give the median and tail of single sets,
// which the mean hides (a journal checkpoint now and then costs far more than a set).
void BM_SetInt(benchmark::State& state) {
  engine::logging::setStderr(false);
  TempDir tmp;
  auto store = engine::Store::open(tmp.path);
  if (!store->persistent()) {
    state.SkipWithError("store did not open a file");
    return;
  }
  std::vector<std::string> keys;
  for (int i = 0; i < 64; ++i) keys.push_back("game.setting." + std::to_string(i));
  std::vector<double> us;
  // Room for about a million samples, so that growing the vector rarely disturbs the loop.
  us.reserve(1 << 20);
  int n = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    // The mask cycles through the 64 keys, and n keeps growing, so a set never repeats the value
    // its key already holds.
    bool ok = store->setInt(keys[n & 63], n);
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(ok);
    ++n;
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  state.counters["median_us"] = percentile(us, 0.5);
  state.counters["p99_us"] = percentile(us, 0.99);
}
BENCHMARK(BM_SetInt)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Open10k(benchmark::State& state) {
  engine::logging::setStderr(false);
  TempDir tmp;
  {
    // The inner scope destroys this store before the timed loop opens the directory again.
    auto store = engine::Store::open(tmp.path);
    for (int i = 0; i < 10000; ++i) {
      // i is part of the key, so all 10,000 differ: 1234 gives level.12.item.1234, stored as the
      // float 308.5.
      std::string key = "level." + std::to_string(i / 100) + ".item." + std::to_string(i);
      switch (i % 3) {
        case 0:
          store->setInt(key, i);
          break;
        case 1:
          store->setFloat(key, static_cast<float>(i) * 0.25f);
          break;
        default:
          store->setString(key, "value of item " + std::to_string(i));
      }
    }
  }
  for (auto _ : state) {
    auto t0 = Clock::now();
    auto store = engine::Store::open(tmp.path);
    auto t1 = Clock::now();
    if (store->keys().size() != 10000) state.SkipWithError("wrong number of keys");
    // Only the open is reported; counting the keys and destroying the store fall outside it.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}
BENCHMARK(BM_Open10k)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
