// Ten minutes of "SoundBird" played by the autoplayer on the simulated clock (36,000 frames at
// 60 fps, restarts included): the frame-time counters of bench/support/frame_times.h (the cost
// stays flat over the run) and the objects alive after the first minute, at their most and at
// the end (they stay bounded). And the voice latency: frames from a loud sample
// entering the microphone's recording to the lift it causes. Run with the assets built:
// PLAYBOX_ASSETS=<build>/assets.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/frame_times.h"
#include "bird/bird_manager.h"
#include "bird/game_state.h"
#include "bird/scenes/bird_scenes.h"
#include "bird/shop.h"
#include "bird/stored_values.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/testing/sim.h"
#include "engine/ui/events.h"
#include "shell/scenes/shell_scenes.h"

namespace {

using playbox::bench::medianOf;

void BM_TenMinutesOfAutoplay(benchmark::State& state) {
  constexpr int kFrames = 60 * 60 * 10;
  constexpr int kMinute = 60 * 60;
  for (auto _ : state) {
    playbox::registerShellScenes();
    playbox::registerBirdScenes();
    engine::Sim sim;
    engine::application::setAutoplay(true);
    sim.loadScene("SoundBird");
    playbox::bench::FrameTimes times(kFrames);
    int flights = 0, best = 0;
    size_t objectsAfterFirstMinute = 0, mostObjects = 0;
    bird::SGameState last = bird::GameStateManager::GameState();
    for (int i = 0; i < kFrames; ++i) {
      times.time([&] { sim.frame(); });
      const bird::SGameState now = bird::GameStateManager::GameState();
      if (now == bird::SGameState::Playing && last != now) ++flights;
      last = now;
      best = std::max(best, bird::ScoreManagerScript::Score());
      mostObjects = std::max(mostObjects, sim.world().objectCount());
      if (i == kMinute) objectsAfterFirstMinute = sim.world().objectCount();
    }
    engine::application::setAutoplay(false);
    times.report(state, kMinute);
    state.counters["objects_after_1min"] = double(objectsAfterFirstMinute);
    state.counters["objects_most"] = double(mostObjects);
    state.counters["objects_at_end"] = double(sim.world().objectCount());
    state.counters["flights"] = flights;
    state.counters["best_score"] = best;
    state.counters["wallet"] = bird::stored::bill.get();
  }
}
BENCHMARK(BM_TenMinutesOfAutoplay)->Iterations(1)->Unit(benchmark::kSecond);

// A float WAV: silence with a 0.1 s loud buzz (the highest tone) every `every` samples from
// `first` on.
void writeBursts(const std::filesystem::path& path, int first, int every, int total) {
  std::vector<float> s(size_t(total), 0.0f);
  for (int i = first; i < total; i += every)
    for (int j = i; j < std::min(total, i + 4410); ++j) s[size_t(j)] = j % 2 ? -0.5f : 0.5f;
  const uint32_t bytes = uint32_t(s.size() * 4);
  auto u32 = [](std::string& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(char((v >> (8 * i)) & 0xff));
  };
  auto u16 = [](std::string& o, uint16_t v) {
    o.push_back(char(v & 0xff));
    o.push_back(char(v >> 8));
  };
  std::string f = "RIFF";
  u32(f, 36 + bytes);
  f.append("WAVEfmt ");
  u32(f, 16);
  u16(f, 3);  // IEEE float, mono, 44.1 kHz
  u16(f, 1);
  u32(f, 44100);
  u32(f, 44100 * 4);
  u16(f, 4);
  u16(f, 32);
  f.append("data");
  u32(f, bytes);
  std::ofstream out(path, std::ios::binary);
  out.write(f.data(), std::streamsize(f.size()));
  out.write(reinterpret_cast<const char*>(s.data()), std::streamsize(bytes));
}

// Loud bursts, each starting at a different place within a frame, 0.3 s apart: for each, the
// frames from the one whose recording first holds its first loud sample to the one that lifts
// the bird (0: the same frame).
void BM_VoiceLatency(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("bird-latency-" + std::to_string(getpid()) + ".wav");
  constexpr int kFirst = 44100, kEvery = 13241, kTotal = 44100 * 12;
  writeBursts(path, kFirst, kEvery, kTotal);
  for (auto _ : state) {
    playbox::registerShellScenes();
    playbox::registerBirdScenes();
    engine::Sim sim;
    engine::audio::setMicrophoneFile(path);
    sim.loadScene("SoundBird");
    auto* b = sim.world().find("Flappy")->getComponent<bird::BirdManager>();
    b->XSpeed = 0;
    auto tap = [&](const char* name) {
      if (engine::Object* o = sim.find(name))
        if (auto at = engine::ui::screenCentre(*o)) sim.tap(*at);
    };
    tap("ButtonStart");
    sim.tap(sim.point(0.5f, 0.45f));  // voice mode: the flight begins
    std::vector<double> latencies;
    int pending = -1, heardAt = 0;
    for (int frame = 0;
         frame < 60 * 10 && bird::GameStateManager::GameState() == bird::SGameState::Playing;
         ++frame) {
      const int lifts = b->lifts();
      sim.frame();
      const int p = engine::Microphone::getPosition("");
      const int next = pending < 0 ? kFirst + kEvery * int(latencies.size()) : pending;
      if (pending < 0 && p > next) {
        pending = next;
        heardAt = frame;
      }
      if (pending >= 0 && b->lifts() > lifts) {
        latencies.push_back(frame - heardAt);
        pending = -1;
      }
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["samples"] = double(latencies.size());
    state.counters["median_frames"] = latencies.empty() ? -1 : medianOf(latencies);
    state.counters["worst_frames"] = latencies.empty() ? -1 : latencies.back();
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_VoiceLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
