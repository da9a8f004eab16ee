/*
 * Times laying out and measuring one short Chinese label through the shared `fonts()`, each after
 * an untimed first call, so the loops see the repeat cost.
 */
#include <benchmark/benchmark.h>

#include "engine/text/text.h"

namespace {

using engine::text::fonts;

// A typical 12-character label, glyphs already in the atlas: the per-frame cost of a UI label.
void BM_LayoutChineseLabelWarm(benchmark::State& state) {
  const std::string_view label = "今日挑战：历史最高分数榜";
  engine::text::TextStyle style;
  style.size = 48;
  style.hAlign = engine::text::HAlign::Center;
  style.vAlign = engine::text::VAlign::Middle;
  style.box = {600, 120};
  engine::text::TextLayout out;
  fonts().layout(style, label, out);
  // One quad per character, colon included, makes 12; with any other count the timed loop does not
  // run.
  if (out.quads.size() != 12) state.SkipWithError("font not available");
  for (auto _ : state) {
    fonts().layout(style, label, out);
    benchmark::DoNotOptimize(out.quads.data());
  }
}
BENCHMARK(BM_LayoutChineseLabelWarm);

void BM_MeasureChineseLabelWrapped(benchmark::State& state) {
  const std::string_view label = "今日挑战：历史最高分数榜";
  engine::text::TextStyle style;
  style.size = 48;
  // Four glyphs 48 wide take 192 of these 200, so twelve must wrap.
  style.wrapWidth = 200;
  fonts().measure(style, label);
  for (auto _ : state) benchmark::DoNotOptimize(fonts().measure(style, label));
}
BENCHMARK(BM_MeasureChineseLabelWrapped);

}  // namespace
