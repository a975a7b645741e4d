// The passes that walk page content, over the 200 pages of two-column text that
// `bench/make_fixtures.py` writes as text200.pdf (made here the same way): the text lines of
// every page, the redaction rewriter over every page with one mark, the accessibility check
// (its page content pass included), and the content walk alone with a visitor that only
// counts glyphs.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "folium/a11y/check.hpp"
#include "folium/cos/document.hpp"
#include "folium/edit/text.hpp"
#include "folium/model/pages.hpp"
#include "folium/redact/interp.hpp"
#include "folium/redact/page.hpp"
#include "folium/testing/buffers.hpp"
#include "two_columns.hpp"

#if __has_include("folium/content/walk.hpp")
#include "folium/content/walk.hpp"
#include "folium/fonts/walk_font.hpp"
// Set only where the walk header exists. The last benchmark and its helper classes depend on it;
// the ones before it build either way.
#define FOLIUM_BENCH_WALK 1
#endif

namespace {

namespace interp = folium_redact::interp;
using folium_cos::document::Document;

constexpr int kWalkedPages = 200;

const std::string& walked_pdf() {
  static const std::string text = bench_pages::two_column_pdf(kWalkedPages);
  return text;
}

// Each call opens a Document of its own from the shared PDF text.
Document open_walked() { return *Document::open(folium_testing::buffer_of(walked_pdf())); }

void BM_WalkedTextLinesEveryPage(benchmark::State& state) {
  const Document doc = open_walked();
  std::size_t lines = 0;
  for (auto _ : state) {
    // Reset in every iteration, so the counter reports the lines of one pass over the pages and
    // not a sum that grows with the number of iterations.
    lines = 0;
    for (int page = 0; page < kWalkedPages; ++page) {
      const auto found = folium_edit::text::text_lines(doc, static_cast<std::size_t>(page));
      // A page that gives no result adds nothing to the count and does not stop the pass.
      if (found) lines += found->size();
    }
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_WalkedTextLinesEveryPage)->Unit(benchmark::kMillisecond);

// The word "Line" that starts the left column, 9 pt Helvetica from (40, 739).
const std::vector<folium_redact::Rect> kWalkedMark = {{39.5, 736, 57.5, 748}};

void BM_WalkedRedactEveryPage(benchmark::State& state) {
  Document doc = open_walked();
  const auto pages = folium_model::pages(doc);
  std::vector<std::vector<std::vector<std::uint8_t>>> streams;
  std::vector<folium_cos::object::Dict> resources;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Decoding the streams and looking up the resources happen before the loop, so the timed part
    // is the rewriting alone.
    streams.push_back(folium_redact::page_streams(doc, pages[i].dict, i)->decoded);
    resources.push_back(interp::res_dict(doc, pages[i].dict, "Resources"));
  }
  std::size_t removed = 0;
  for (auto _ : state) {
    removed = 0;
    for (std::size_t i = 0; i < streams.size(); ++i) {
      // Tally and scope are new for every page. The scope is built on the tally, which is read
      // after process() returns and added to the total of the pass.
      folium_redact::Tally tally;
      interp::Scope scope(kWalkedMark, tally);
      auto out = interp::process(doc, scope, streams[i], resources[i], {});
      benchmark::DoNotOptimize(out.streams.data());
      removed += tally.glyphs_removed;
    }
  }
  state.counters["glyphs_removed"] = static_cast<double>(removed);
}
BENCHMARK(BM_WalkedRedactEveryPage)->Unit(benchmark::kMillisecond);

void BM_WalkedAccessibilityCheck(benchmark::State& state) {
  std::size_t failed = 0;
  for (auto _ : state) {
    // Opening the document is kept out of the time. A new one is needed per iteration so that
    // nothing a Document may hold from an earlier check can shorten the next; its destruction at
    // the end of the body is still timed.
    state.PauseTiming();
    Document doc = open_walked();
    state.ResumeTiming();
    failed = folium_a11y::check(doc, folium_a11y::Options{}).count(folium_a11y::Status::Failed);
  }
  state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_WalkedAccessibilityCheck)->Unit(benchmark::kMillisecond);

#ifdef FOLIUM_BENCH_WALK
namespace walk = folium_content::walk;

// Gives the walk its fonts, building each one on first request and handing out the same shared
// object afterwards. The cache key is the resource name alone, and such a name has a meaning only
// within one set of resources, so an instance must not serve pages whose resources differ.
class WalkedFonts final : public walk::FontSource {
 public:
  explicit WalkedFonts(const Document& doc) : doc_(doc) {}
  std::shared_ptr<const walk::Font> font(std::string_view name, const folium_cos::object::Dict& d,
                                         std::optional<folium_cos::object::ObjRef>) override {
    // operator[] inserts a null pointer for a new name, and the reference lets the code below fill
    // that slot without a second lookup. On a hit the dictionary passed in is not looked at.
    auto& held = cache_[std::string(name)];
    if (!held)
      held = std::make_shared<const folium_fonts::pdf::WalkFont>(
          std::make_shared<const folium_fonts::pdf::Metrics>(folium_fonts::pdf::Metrics::from_dict(doc_, d)), false);
    return held;
  }
  std::shared_ptr<const walk::Font> fallback() override {
    // Built only if the walk asks for it, then kept for later requests.
    if (!fallback_)
      fallback_ = std::make_shared<const folium_fonts::pdf::WalkFont>(
          std::make_shared<const folium_fonts::pdf::Metrics>(folium_fonts::pdf::Metrics::fallback()), false);
    return fallback_;
  }

 private:
  // Held by reference, so the document must outlive this object.
  const Document& doc_;
  std::unordered_map<std::string, std::shared_ptr<const walk::Font>> cache_;
  std::shared_ptr<const walk::Font> fallback_;
};

// Does next to no work per call, so the measured time is mostly that of the walk and the font
// lookups.
class GlyphCounter final : public walk::Visitor {
 public:
  std::size_t glyphs = 0;
  void text(const folium_content::Op&, const walk::Shown& shown, const walk::Machine&) override {
    glyphs += shown.glyphs.size();
  }
};

void BM_ContentWalkEveryPage(benchmark::State& state) {
  Document doc = open_walked();
  const auto pages = folium_model::pages(doc);
  std::vector<std::vector<folium_content::Op>> ops;
  std::vector<folium_cos::object::Dict> resources;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const auto streams = folium_redact::page_streams(doc, pages[i].dict, i)->decoded;
    // A page's content may be split between any two tokens, so operands can end one stream and
    // their operator begin the next. The streams are therefore joined before parsing.
    ops.push_back(folium_content::Pieces::join(streams).parse().ops);
    resources.push_back(interp::res_dict(doc, pages[i].dict, "Resources"));
  }
  std::size_t glyphs = 0;
  for (auto _ : state) {
    GlyphCounter counter;
    for (std::size_t i = 0; i < ops.size(); ++i) {
      // A new font source per page keeps one page's font names from answering for another's.
      // Building the metrics again for each page is thus part of the measured time.
      WalkedFonts fonts(doc);
      walk::walk(doc, ops[i], resources[i], fonts, counter);
    }
    // The counter starts at zero in each iteration, so this is the glyph count of one pass.
    glyphs = counter.glyphs;
  }
  state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_ContentWalkEveryPage)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
