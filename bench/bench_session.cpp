// The session's round trip after a small change: a document information edit refreshed
// in its own scope (no new render pool) and a full refresh after a page rotation, each
// followed by the incremental save, on a document of many pages.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "folium/testing/buffers.hpp"
#include "folium/testing/store_changes.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/session_steps.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

using folium_engine::Session;

// Object n sits at index n - 1. The page tree, object 2, is left empty at first because its Kids
// list is known only after the loop; object 3 is one empty content stream that every page shares.
// With two pages, kids becomes "4 0 R 5 0 R " and Count 2.
std::string pages_pdf(int pages) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "",
                                   "<< /Length 0 >>\nstream\n\nendstream"};
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    kids += std::to_string(4 + i) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R >>");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return folium_testing::write_pdf(objects, 1);
}

// The session is the return value, so the document's ID goes back through `id`. The processor hook
// is set before the open and answers two on every machine.
Session session_with(const std::string& pdf, folium_engine::DocId& id) {
  Session s;
  s.faults.processors = [] { return 2u; };
  id = *s.open("bench.pdf", std::nullopt, folium_testing::buffer_of(pdf), std::nullopt);
  return s;
}

void BM_InfoEditRefreshAndSave(benchmark::State& state) {
  const std::string pdf = pages_pdf(static_cast<int>(state.range(0)));
  folium_engine::DocId id;
  Session s = session_with(pdf, id);
  int n = 0;
  for (auto _ : state) {
    auto& doc = *s.get_mut(id);
    // The title changes each round ("Title 1", "Title 2"), so no round stores the value already
    // there. The edits pile up on one open document, and the edit itself is timed along with the
    // refresh and the save.
    folium_testing::store_changes::set_info(doc.editor->store, "Title",
                                            "Title " + std::to_string(++n));
    auto refreshed =
        folium_engine::detail::SessionSteps::refresh_scoped(s, doc, folium_engine::Scope::Info);
    auto saved = s.save_bytes(id);
    benchmark::DoNotOptimize(refreshed);
    benchmark::DoNotOptimize(saved);
  }
}
BENCHMARK(BM_InfoEditRefreshAndSave)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RotateFullRefreshAndSave(benchmark::State& state) {
  const std::string pdf = pages_pdf(static_cast<int>(state.range(0)));
  folium_engine::DocId id;
  Session s = session_with(pdf, id);
  int degrees = 0;
  for (auto _ : state) {
    auto& doc = *s.get_mut(id);
    // Runs through 90, 180, 270, 0 and round again, so the angle handed on always differs from
    // that of the round before.
    degrees = (degrees + 90) % 360;
    // Only one page is named, whether the document has 10 pages or 1000, so the difference between
    // the two arguments comes from the document's size and not from the size of the edit.
    folium_testing::store_changes::rotate_pages(doc.editor->store, {0}, degrees);
    auto refreshed = folium_engine::detail::SessionSteps::refresh(s, doc);
    auto saved = s.save_bytes(id);
    benchmark::DoNotOptimize(refreshed);
    benchmark::DoNotOptimize(saved);
  }
}
BENCHMARK(BM_RotateFullRefreshAndSave)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
