// Applying redaction marks on the UI thread: the 200 pages of two-column text, one mark over
// the first word of each page, applied whole (content pass, annotations, overlays and the
// verifying walk). Target (release): under 1.5 s; the memory the apply takes at its peak
// under 4 times the file's decoded content (the counter peak_over_content).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/names.hpp"
#include "folium/model/pages.hpp"
#include "folium/redact/page.hpp"
#include "folium/redact/redact.hpp"
#include "memory_in_use.hpp"
#include "two_columns.hpp"
#include "folium/testing/buffers.hpp"

namespace {

using namespace folium_cos::names;

// The document with a black mark over "Line" at the top of the left column of every page.
struct Marked {
  Document doc;
  double content = 0;
};

Marked marked() {
  const std::string pdf = bench_pages::two_column_pdf(200);
  auto doc = *Document::open(folium_testing::buffer_of(pdf));
  Marked out{std::move(doc), 0};
  const auto pages = folium_model::pages(out.doc);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const auto streams = folium_redact::page_streams(out.doc, pages[i].dict, i);
    if (streams)
      for (const auto& piece : streams->decoded) out.content += static_cast<double>(piece.size());
    Dict mark;
    mark.set("Type", Object::name("Annot"));
    mark.set("Subtype", Object::name("Redact"));
    mark.set("Rect", Object(Array{Object(39.0), Object(747.0), Object(58.0), Object(758.0)}));
    mark.set("IC", Object(Array{Object(0.0), Object(0.0), Object(0.0)}));
    const auto ref = out.doc.add(std::move(mark));
    Object page = *out.doc.get(pages[i].reference.num);
    page.as_dict_mut()->set("Annots", Object(Array{Object(ref)}));
    out.doc.set(pages[i].reference.num, pages[i].reference.gen, std::move(page));
  }
  return out;
}

void BM_RedactApply(benchmark::State& state) {
  const Marked fixture = marked();
  double worst = 0;
  std::size_t glyphs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Document working = fixture.doc;
    state.ResumeTiming();
    const std::int64_t before = folium_bench_memory::live.load();
    folium_bench_memory::peak.store(before);
    const auto done = folium_redact::apply(working, std::nullopt);
    const double grown = static_cast<double>(folium_bench_memory::peak.load() - before);
    if (!done) {
      state.SkipWithError(done.error().message().c_str());
      return;
    }
    worst = std::max(worst, grown / fixture.content);
    glyphs = done->glyphs_removed;
  }
  state.counters["glyphs_removed"] = static_cast<double>(glyphs);
  state.counters["peak_over_content"] = worst;
}
BENCHMARK(BM_RedactApply)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
