// The redaction rewriter over one page of the 200-page two-column document, one mark over
// one word: the time a page takes, and the allocations per page, which should not grow as
// the walk moves through the pages.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "count_allocations.hpp"
#include "folium/cos/bytes.hpp"
#include "folium/model/pages.hpp"
#include "folium/redact/interp.hpp"
#include "folium/redact/page.hpp"
#include "folium/redact/redact.hpp"
#include "two_columns.hpp"
#include "folium/testing/buffers.hpp"

namespace {

using folium_bench::allocations;
namespace interp = folium_redact::interp;

struct Fixture {
  folium_cos::document::Document doc;
  std::vector<std::vector<std::vector<std::uint8_t>>> streams;
  std::vector<folium_cos::object::Dict> resources;
};

Fixture& fixture() {
  static Fixture f = [] {
    const std::string pdf = bench_pages::two_column_pdf(200);
    Fixture out{*folium_cos::document::Document::open(folium_testing::buffer_of(pdf)), {}, {}};
    const auto pages = folium_model::pages(out.doc);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      out.streams.push_back(folium_redact::page_streams(out.doc, pages[i].dict, i)->decoded);
      out.resources.push_back(interp::res_dict(out.doc, pages[i].dict, "Resources"));
    }
    return out;
  }();
  return f;
}

// The word "Line" that starts the left column, 9 pt Helvetica from (40, 739).
const std::vector<folium_redact::Rect> kMark = {{39.5, 736, 57.5, 748}};

void BM_RedactInterpPage(benchmark::State& state) {
  Fixture& f = fixture();
  std::size_t page = 0;
  std::int64_t first = -1, last = 0;
  std::size_t removed = 0;
  for (auto _ : state) {
    folium_redact::Tally tally;
    interp::Scope scope(kMark, tally);
    const auto before = allocations.load();
    auto out = interp::process(f.doc, scope, f.streams[page], f.resources[page], {});
    const auto used = allocations.load() - before;
    benchmark::DoNotOptimize(out.streams.data());
    removed = tally.glyphs_removed;
    if (first < 0) first = used;
    last = used;
    page = (page + 1) % f.streams.size();
  }
  state.counters["allocations_first_page"] = static_cast<double>(first);
  state.counters["allocations_last_page"] = static_cast<double>(last);
  // The characters the mark covers on the last page walked: the four of the word.
  state.counters["glyphs_removed"] = static_cast<double>(removed);
}
BENCHMARK(BM_RedactInterpPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
