// Opening a 5,000-page document into the session, in-process, and the stages of that open
// on their own: the object layer's open with its first page walk, the structure summary
// (the rasteriser's reader listing the pages, then the structure over the object layer),
// and the whole session open, with and without the page reads it holds back. The file is the one
// `bench/make_fixtures.py` writes as p5000_objstm.pdf and p5000_classic.pdf (one line of text a
// page, a flat tree), made here with the object layer's own writer. Beside them, the first object
// added after the open. Whole-process figures beside qpdf come from the `quire_probe` executable
// (see docs/performance.md); these are warm loops of one process and are not compared with any
// peer.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/engine/session.hpp"
#include "folium/model/pages.hpp"
#include "folium/render/inspect/inspect.hpp"
#include "keep_memory.hpp"
#include "folium/testing/buffers.hpp"

namespace {

using folium_cos::bytes::Buffer;
using folium_cos::document::Document;


constexpr int PAGES = 5000;

// The pages of make_fixtures.py with a classic cross-reference table.
std::string table_pdf() {
  std::vector<std::string> objects(4 + 2 * PAGES);
  objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
  std::string kids;
  for (int i = 0; i < PAGES; ++i) {
    const int page = 4 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    objects[page] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font "
        "<< /F1 3 0 R >> >> /Contents " +
        std::to_string(page + 1) + " 0 R >>";
    const std::string text = "BT /F1 12 Tf 72 720 Td (Page " + std::to_string(i + 1) + ") Tj ET";
    objects[page + 1] =
        "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream";
  }
  objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(PAGES) + " >>";
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets(objects.size());
  for (std::size_t n = 1; n < objects.size(); ++n) {
    offsets[n] = out.size();
    out += std::to_string(n) + " 0 obj\n" + objects[n] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size()) + "\n0000000000 65535 f \n";
  for (std::size_t n = 1; n < objects.size(); ++n) {
    std::string off = std::to_string(offsets[n]);
    out += std::string(10 - off.size(), '0') + off + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size()) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// The same pages written again with object streams and a cross-reference stream.
Buffer streams_pdf() {
  auto doc = Document::open(folium_testing::buffer_of(table_pdf()));
  if (!doc) return folium_testing::buffer_of("");
  folium_cos::writer::WriteOptions options;
  options.object_streams = true;
  auto written = folium_cos::writer::write_full(*doc, options);
  if (!written) return folium_testing::buffer_of("");
  return folium_cos::bytes::make_buffer(std::move(*written));
}

const Buffer& file(bool streams) {
  static const Buffer table = folium_testing::buffer_of(table_pdf());
  static const Buffer packed = streams_pdf();
  return streams ? packed : table;
}

const char* kind(bool streams) { return streams ? "object streams" : "classic table"; }

// The object layer's open and its first walk of the page tree, as the session opens a store,
// or nothing with the benchmark skipped.
std::optional<Document> store_opened_and_walked(benchmark::State& state, const Buffer& bytes) {
  auto store = Document::open_with_stream_limit(bytes, std::nullopt,
                                                folium_cos::document::FULL_DECODE_LIMIT);
  if (!store) {
    state.SkipWithError(store.error().message().c_str());
    return std::nullopt;
  }
  folium_model::number_direct_kids(*store);
  return std::move(*store);
}

void BM_StoreOpenAndWalk(benchmark::State& state) {
  const Buffer& bytes = file(state.range(0) != 0);
  for (auto _ : state) {
    auto store = store_opened_and_walked(state, bytes);
    if (!store) return;
    benchmark::DoNotOptimize(folium_model::page_list(*store)->size());
  }
  state.SetLabel(kind(state.range(0) != 0));
}

// The first object added after the open as the session's open leaves the store (walked, its
// object streams let go): its number lies above every number the file refers to, which the
// walk's readings of the object-stream members give for their streams, so that only the
// objects outside them are read for it.
void BM_FirstNewNumberAfterTheWalk(benchmark::State& state) {
  const Buffer& bytes = file(state.range(0) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    auto store = store_opened_and_walked(state, bytes);
    if (!store) return;
    store->release_object_streams();
    state.ResumeTiming();
    benchmark::DoNotOptimize(store->add(folium_cos::object::Dict{}));
  }
  state.SetLabel(kind(state.range(0) != 0));
}

// The structure summary alone, from a fresh read of the bytes.
void BM_InspectAlone(benchmark::State& state) {
  const Buffer& bytes = file(state.range(0) != 0);
  for (auto _ : state) {
    auto info = folium_render::inspect::inspect(bytes, std::nullopt);
    if (!info || info->pages.size() != PAGES) {
      state.SkipWithError("the summary lists the wrong pages");
      return;
    }
  }
  state.SetLabel(kind(state.range(0) != 0));
}

// The summary as the session's open reads it, over a store opened and walked once: the page
// list taken from the store's walk, the structure view's fields, and the fonts, comments,
// links and attachments left for their later readings, as a window's open leaves them.
void BM_SummaryOverTheOpenedStore(benchmark::State& state) {
  const Buffer& bytes = file(state.range(0) != 0);
  auto store = store_opened_and_walked(state, bytes);
  if (!store) return;
  for (auto _ : state) {
    folium_render::inspect::FontsReading fonts;
    folium_render::inspect::PartsReading parts;
    auto info =
        folium_render::inspect::inspect(bytes, std::nullopt, nullptr, &fonts, &parts, &*store);
    if (!info || info->pages.size() != PAGES || !fonts || !parts) {
      state.SkipWithError("the summary was not read over the store");
      return;
    }
  }
  state.SetLabel(kind(state.range(0) != 0));
}

// The whole open of the session (store, summary, render pool) with the page reads and the
// summary's parts it holds back taken in by the look-up (fields, comments, links, signatures).
void BM_SessionOpen(benchmark::State& state) {
  const Buffer& bytes = file(state.range(0) != 0);
  for (auto _ : state) {
    folium_engine::Session session;
    auto id = session.open("p5000.pdf", std::nullopt, bytes, std::nullopt);
    if (!id || session.get(*id)->info.pages.size() != PAGES) {
      state.SkipWithError("the session did not open the pages");
      return;
    }
  }
  state.SetLabel(kind(state.range(0) != 0));
}

// The session's open alone, asked only for its page count: what a caller that never looks at
// the fields, comments, links or signatures pays.
void BM_SessionOpenPageCount(benchmark::State& state) {
  const Buffer& bytes = file(state.range(0) != 0);
  for (auto _ : state) {
    folium_engine::Session session;
    auto id = session.open("p5000.pdf", std::nullopt, bytes, std::nullopt);
    if (!id || folium_engine::page_count(session, *id) != PAGES) {
      state.SkipWithError("the session did not open the pages");
      return;
    }
  }
  state.SetLabel(kind(state.range(0) != 0));
}

BENCHMARK(BM_StoreOpenAndWalk)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstNewNumberAfterTheWalk)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectAlone)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryOverTheOpenedStore)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionOpen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionOpenPageCount)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
