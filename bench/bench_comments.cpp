// Comment edits: adding a comment to a page that already holds 999 of them costs at most
// twice adding the first (target: x_first at most 2, so no edit reads the whole page
// again), and erasing across a drawing of 2,000 points (target: under 20 ms).

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "folium/annot/edit.hpp"
#include "folium/cos/document.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

using folium_cos::document::Document;

const folium_annot::Meta META{"6f1c2d3e-4a5b-4c6d-8e7f-8091a2b3c4d5", "D:20261219080000Z"};

Document blank() {
  const std::string text = folium_testing::blank_pdf(1);
  auto doc = Document::open(folium_testing::buffer_of(text));
  return std::move(*doc);
}

folium_annot::NewAnnotation rectangle(int i) {
  folium_annot::NewAnnotation a;
  const double x = (i % 20) * 30.0;
  const double y = (i / 20) * 15.0;
  a.shape = folium_annot::shapes::Rectangle{{x, y, x + 28, y + 14}};
  a.contents = "comment " + std::to_string(i);
  a.author = "Ana";
  return a;
}

// A page already holding `state.range(0)` comments; each run adds one more to a copy.
void BM_AddComment(benchmark::State& state) {
  Document base = blank();
  const int before = static_cast<int>(state.range(0));
  for (int i = 0; i < before; ++i) (void)folium_annot::add_annotation(base, rectangle(i), META);
  const folium_annot::NewAnnotation next = rectangle(before);
  for (auto _ : state) {
    state.PauseTiming();
    Document doc = base.clone();
    state.ResumeTiming();
    auto at = folium_annot::add_annotation(doc, next, META);
    benchmark::DoNotOptimize(at);
    state.PauseTiming();
    { Document gone = std::move(doc); }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddComment)->Arg(0)->Arg(999)->Unit(benchmark::kMicrosecond);

// One stroke of 2,000 points, rubbed across its middle.
void BM_EraseLongDrawing(benchmark::State& state) {
  Document base = blank();
  std::vector<folium_annot::Point> stroke;
  for (int i = 0; i < 2000; ++i) stroke.push_back({50 + i * 0.25, 400 + (i % 2) * 0.5});
  folium_annot::NewAnnotation ink;
  ink.shape = folium_annot::shapes::Ink{{stroke}};
  (void)folium_annot::add_annotation(base, ink, META);
  const std::vector<folium_annot::Point> rub{{300, 380}, {300, 420}};
  for (auto _ : state) {
    state.PauseTiming();
    Document doc = base.clone();
    state.ResumeTiming();
    auto changed = folium_annot::erase_ink(doc, 0, 0, rub, 2, META);
    benchmark::DoNotOptimize(changed);
    state.PauseTiming();
    { Document gone = std::move(doc); }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EraseLongDrawing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
