// Rewriting paragraphs that keep their looks: a 2,000-character paragraph with 100 formatting
// ranges (under 50 ms), a 200-character Arabic paragraph shaped with the document's own face
// and written glyph by glyph (under 30 ms), and the search of the installed fonts that offers
// faces to load (under 2 s, on its own thread in the program).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/names.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_paragraph.hpp"
#include "folium/engine/text_fonts.hpp"
#include "folium/fonts/embedding.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/tools.hpp"
#include "dense_page.hpp"
#include "keep_memory.hpp"

namespace {

using namespace folium_cos::names;
namespace text = folium_edit::text;


const char* const kArabicFace = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";

// One page with one paragraph of ten Helvetica lines, and `extra_fonts` beside /F1.
Document paragraph_page() {
  std::string content = "BT /F1 11 Tf 14 TL 72 700 Td";
  for (int line = 0; line < 10; ++line) {
    content += " (";
    for (int w = 0; w < 9; ++w) {
      if (w) content += ' ';
      content += bench_pages::kWords[(line * 9 + w) % bench_pages::kWords.size()];
    }
    content += ") Tj T*";
  }
  content += " ET";
  return folium_testing::open_text(folium_testing::helvetica_page_pdf(content));
}

std::string words(std::size_t size) {
  std::string out;
  for (std::size_t i = 0; out.size() < size; ++i) {
    if (!out.empty()) out += ' ';
    out += bench_pages::kWords[i % bench_pages::kWords.size()];
  }
  out.resize(size);
  return out;
}

// The first paragraph of a fresh copy of `doc` rewritten as `body` in `style`, timed without
// the copy; the first failure ends the benchmark with its message.
void time_rewrite(benchmark::State& state, const Document& doc, const std::string& body,
                  const text::BlockStyle& style) {
  for (auto _ : state) {
    state.PauseTiming();
    Document work = doc;
    state.ResumeTiming();
    auto done = text::rewrite_block(work, 0, 0, body, style);
    if (!done) {
      state.SkipWithError(done.error().message().c_str());
      return;
    }
    benchmark::DoNotOptimize(done);
  }
}

void BM_StyledRewriteWithRanges(benchmark::State& state) {
  const Document doc = paragraph_page();
  const std::string body = words(2000);
  text::BlockStyle style;
  // A hundred ranges of ten characters, every twentieth: sizes, colours and spacing.
  for (std::size_t i = 0; i < 100; ++i) {
    text::RangeStyle r;
    r.start = i * 20;
    r.end = i * 20 + 10;
    if (i % 3 == 0) r.size = 9 + static_cast<double>(i % 5);
    if (i % 3 == 1) r.color = text::Rgb{static_cast<double>(i % 7) / 7, 0.2, 0.4};
    if (i % 3 == 2) r.char_spacing = 0.5;
    style.ranges.push_back(r);
  }
  time_rewrite(state, doc, body, style);
}
BENCHMARK(BM_StyledRewriteWithRanges)->Unit(benchmark::kMillisecond);

void BM_ShapedArabicRewrite(benchmark::State& state) {
  if (!std::filesystem::exists(kArabicFace)) {
    state.SkipWithError("Noto Sans Arabic is not installed");
    return;
  }
  Document doc = paragraph_page();
  const std::string bytes = folium_testing::read_file(kArabicFace);
  const std::vector<std::uint8_t> face(bytes.begin(), bytes.end());
  const auto page = text::page_dict(doc, 0);
  Dict resources = *doc.dict(*page->dict.get("Resources"));
  Dict fonts = *doc.dict(*resources.get("Font"));
  const auto name = folium_fonts::embedding::embed(doc, fonts, face, "NotoSansArabic");
  if (!name) {
    state.SkipWithError("the Arabic face could not be embedded");
    return;
  }
  resources.set("Font", Object(std::move(fonts)));
  (void)doc.update_dict(page->reference.num, page->reference.gen,
                        [&](Dict& d) { d.set("Resources", Object(std::move(resources))); });
  // Words of joining letters (beh, teh, seen, meem, lam, alef), 200 characters in all.
  const std::vector<std::string> letters = {"\xD8\xA8", "\xD8\xAA", "\xD8\xB3", "\xD9\x85",
                                            "\xD9\x84", "\xD8\xA7"};
  std::string arabic;
  for (std::size_t count = 0; count < 200; ++count)
    arabic += count % 6 == 5 ? std::string(" ") : letters[count % letters.size()];
  text::BlockStyle style;
  style.font = *name;
  time_rewrite(state, doc, arabic, style);
}
BENCHMARK(BM_ShapedArabicRewrite)->Unit(benchmark::kMillisecond);

void BM_DiscoverInstalledFonts(benchmark::State& state) {
  for (auto _ : state) {
    auto found = folium_engine::text_fonts::discover({"/usr/share/fonts"});
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_DiscoverInstalledFonts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
