// Appearances for display: a page of 1,000 mixed comments without appearance built from
// nothing (target: under 50 ms), a second display of the same unchanged document, all
// streams taken from the cache (target: under 5 % of the first: x_first), and, for
// reference, a display after an edit elsewhere in the document, every stream a cache hit.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "folium/annot/upkeep.hpp"
#include "folium/cos/document.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

using folium_cos::document::Document;

// One page holding `count` comments of eight kinds, none with an appearance.
Document mixed_page(int count) {
  // The third entry holds the place of the page, object 3, whose /Annots list is known only after
  // the loop. Comment i therefore becomes object 4 + i.
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", ""};
  std::string refs;
  for (int i = 0; i < count; ++i) {
    // Twenty comments to a row, 30 points apart, with rows 15 points apart. For 1,000 comments the
    // last, i = 999, is at x = 570 and y = 735; its box of 28 by 14 ends at 598 and 749, inside
    // the page of 612 by 792. A count much higher would run off the top.
    const double x = (i % 20) * 30.0;
    const double y = (i / 20) * 15.0;
    const std::string rect =
        "/Rect [" + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 28) +
        " " + std::to_string(y + 14) + "] ";
    // The corners go upper left, upper right, lower left, lower right. Only the highlight uses
    // them.
    const std::string quad = "/QuadPoints [" + std::to_string(x) + " " + std::to_string(y + 14) +
                             " " + std::to_string(x + 28) + " " + std::to_string(y + 14) + " " +
                             std::to_string(x) + " " + std::to_string(y) + " " +
                             std::to_string(x + 28) + " " + std::to_string(y) + "] ";
    std::string body;
    // The kinds take turns, so 1,000 comments hold 125 of each.
    switch (i % 8) {
      case 0:
        body = "/Subtype /Square /C [1 0 0] /IC [0 0 1] /BS << /W 2 >>";
        break;
      case 1:
        body = "/Subtype /Circle /C [0 0.5 0]";
        break;
      case 2:
        body = "/Subtype /Line /C [0 0 0] /L [" + std::to_string(x) + " " + std::to_string(y) +
               " " + std::to_string(x + 28) + " " + std::to_string(y + 14) +
               "] /LE [/OpenArrow /ClosedArrow]";
        break;
      case 3:
        body = "/Subtype /Ink /C [0 0 1] /InkList [[" + std::to_string(x) + " " + std::to_string(y) +
               " " + std::to_string(x + 9) + " " + std::to_string(y + 7) + " " +
               std::to_string(x + 18) + " " + std::to_string(y + 3) + " " + std::to_string(x + 27) +
               " " + std::to_string(y + 12) + "]]";
        break;
      case 4:
        body = "/Subtype /Highlight /C [1 1 0] " + quad;
        break;
      case 5:
        body = "/Subtype /FreeText /DA (0 g /Helv 9 Tf) /Contents (A note of some words)";
        break;
      case 6:
        body = "/Subtype /Text /Name /Comment";
        break;
      default:
        body = "/Subtype /Stamp /Name /Approved /FLStamp true";
        break;
    }
    objects.push_back("<< /Type /Annot " + rect + body + " >>");
    refs += std::to_string(4 + i) + " 0 R ";
  }
  // Filled in before the objects are written, or the page would be an empty object and the
  // comments would hang on nothing.
  objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + refs + "] >>";
  const std::string text = folium_testing::write_pdf(objects);
  auto doc = Document::open(folium_testing::buffer_of(text));
  return std::move(*doc);
}

void BM_FirstDisplayOf1000Comments(benchmark::State& state) {
  const Document doc = mixed_page(1000);
  for (auto _ : state) {
    // A new cache in each iteration keeps the runs equal: one kept outside the loop would serve
    // the second iteration from the first one's streams.
    folium_annot::AppearanceCache cache;
    auto copy = folium_annot::with_missing_appearances_cached(doc, cache);
    benchmark::DoNotOptimize(copy);
    // The counter starts anew with the cache, so 1,000 means that each comment was built once in
    // this iteration.
    if (cache.builds != 1000) state.SkipWithError("not every comment was drawn");
  }
}
BENCHMARK(BM_FirstDisplayOf1000Comments)->Unit(benchmark::kMillisecond);

void BM_SecondDisplayOf1000Comments(benchmark::State& state) {
  const Document doc = mixed_page(1000);
  folium_annot::AppearanceCache cache;
  using Clock = std::chrono::steady_clock;
  // The first display runs before the benchmark loop, so its cost stays out of the reported time.
  // It is timed by hand because the ratio below needs it, and it fills the cache the loop reads.
  const auto t0 = Clock::now();
  (void)folium_annot::with_missing_appearances_cached(doc, cache);
  const double first = std::chrono::duration<double>(Clock::now() - t0).count();
  double total = 0;
  std::int64_t runs = 0;
  for (auto _ : state) {
    const auto t = Clock::now();
    auto copy = folium_annot::with_missing_appearances_cached(doc, cache);
    total += std::chrono::duration<double>(Clock::now() - t).count();
    ++runs;
    benchmark::DoNotOptimize(copy);
  }
  // The 1,000 builds are those of the first display; a higher count means that a later one missed
  // the cache.
  if (cache.builds != 1000) state.SkipWithError("the second display built streams");
  // The mean of the later displays over the first: with 40 ms for the first and a mean of 1 ms,
  // the counter shows 0.025, under the target of 0.05. If the loop never ran, it shows 0 and
  // avoids a division by zero.
  state.counters["x_first"] = runs ? (total / static_cast<double>(runs)) / first : 0;
}
BENCHMARK(BM_SecondDisplayOf1000Comments)->Unit(benchmark::kMillisecond);

// Two documents that differ in one object outside the comments, shown in turn: the last
// display's copy never fits, every comment's stream comes from the map.
void BM_DisplayAfterAnEditElsewhere(benchmark::State& state) {
  const Document doc = mixed_page(1000);
  // The clone keeps the comments as they are, and the added empty dictionary is the only
  // difference between the two documents.
  Document edited = doc.clone();
  edited.add(folium_cos::object::Dict{});
  folium_annot::AppearanceCache cache;
  (void)folium_annot::with_missing_appearances_cached(doc, cache);
  // The cache was last filled from `doc`, so the loop starts with `edited` and then alternates. No
  // display follows one of the same document, the first iteration included.
  bool flip = false;
  for (auto _ : state) {
    auto copy = folium_annot::with_missing_appearances_cached(flip ? doc : edited, cache);
    flip = !flip;
    benchmark::DoNotOptimize(copy);
  }
  // The count must still be that of the display before the loop, which shows that streams built
  // for one document also serve the other.
  if (cache.builds != 1000) state.SkipWithError("a display after an edit elsewhere built streams");
}
BENCHMARK(BM_DisplayAfterAnEditElsewhere)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
