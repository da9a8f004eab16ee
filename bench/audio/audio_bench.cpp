// Cost of sound: the mixer's callback work against its real-time budget, a frame of a scene
// full of sources, and the microphone's once-a-frame fill and read on a 999 s clip (with the
// memory that clip takes).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio.h"
#include "engine/audio/internal/audio_system.h"
#include "engine/audio/mixer.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

constexpr int kRate = 44100;

Clip tone(float seconds, int channels) {
  std::vector<float> s(size_t(seconds * kRate) * channels);
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(float(i) * 0.01f);
  return AudioClip::create("tone", std::move(s), channels, kRate);
}

// One device callback of 1024 frames (23 ms of sound) with N voices at a resampling step.
void BM_MixerCallback(benchmark::State& state) {
  const int voices = int(state.range(0));
  audio::Mixer mixer;
  Clip mono = tone(2, 1), stereo = tone(2, 2);
  std::vector<audio::MixVoice> list;
  for (int i = 0; i < voices; ++i)
    list.push_back(
        {uint64_t(i + 1), i % 2 ? stereo : mono, double(i * 100), 0.9 + 0.01 * i, 0.1f, true});
  mixer.publish(list);
  std::vector<float> out(2 * 1024);
  for (auto _ : state) {
    mixer.render(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024);
  state.counters["share_of_realtime"] =
      benchmark::Counter(double(state.iterations()) * 1024.0 / kRate,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixerCallback)->Arg(1)->Arg(16)->Arg(64);

// A frame with N playing sources (loops and one-shots) and the hand-over the speakers get.
void BM_FrameWithSources(benchmark::State& state) {
  Sim sim;
  Clip loop = tone(1, 1), hit = tone(0.2f, 1);
  std::vector<AudioSource*> sources;
  for (int i = 0; i < state.range(0); ++i) {
    auto* s = sim.world().createObject("S")->addComponent<AudioSource>();
    s->setClip(loop);
    s->setLoop(true);
    s->play();
    sources.push_back(s);
  }
  auto& system = sim.world().system<AudioSystem>();
  int n = 0;
  for (auto _ : state) {
    sources[size_t(n++) % sources.size()]->playOneShot(hit);
    sim.frame();
    benchmark::DoNotOptimize(system.mix(kRate));
  }
}
BENCHMARK(BM_FrameWithSources)->Arg(10)->Arg(200);

// The voice game's meter: a 999 s microphone clip fed from a file, filled and read (the
// latest 128 samples) once a frame.
void BM_MicrophoneFrame(benchmark::State& state) {
  auto wav = std::filesystem::temp_directory_path() / "playbox-bench-mic.wav";
  {
    std::vector<float> s(size_t(kRate) * 10);
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.2f * std::sin(float(i) * 0.02f);
    std::ofstream f(wav, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(uint32_t(36 + s.size() * 4));
    f.write("WAVEfmt ", 8);
    u32(16), u16(3), u16(1), u32(kRate), u32(kRate * 4), u16(4), u16(32);
    f.write("data", 4);
    u32(uint32_t(s.size() * 4));
    f.write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size() * 4));
  }
  Sim sim;
  audio::setMicrophoneFile(wav);
  const size_t before = mallinfo2().uordblks;
  Clip clip = Microphone::start("", true, 999, kRate);
  const size_t after = mallinfo2().uordblks;
  float window[128];
  for (auto _ : state) {
    sim.frame();
    clip->getData(window, 128, Microphone::getPosition("") - 129);
    benchmark::DoNotOptimize(window);
  }
  state.counters["clip_kB"] = double(after - before) / 1024.0;
  std::filesystem::remove(wav);
}
BENCHMARK(BM_MicrophoneFrame);

}  // namespace
