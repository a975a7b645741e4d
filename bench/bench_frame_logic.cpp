// The frame logic of an idle frame (no input, no worker results) with 20 open documents:
// the time of `FoliumApp::logic` alone, inside a headless frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/doc_view.hpp"
#include "logic_frames.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

std::vector<std::uint8_t> document(int pages) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  const std::string text = folium_testing::write_pdf(objects);
  return {text.begin(), text.end()};
}

void BM_IdleLogic(benchmark::State& state) {
  loom_ui::gui::Harness h({1440, 920});
  auto app = folium_ui::FoliumApp::create();
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i)
    (void)opener_of(*app).open_bytes_with_focus("doc" + std::to_string(i) + ".pdf", std::nullopt,
                                             document(10), true);
  double now = 1;
  // The first frame installs the theme; the idle frames come after it.
  bench_pages::logic_frame(h, *app, now);
  bench_pages::time_logic_frames(state, h, *app, now);
  state.counters["documents"] = static_cast<double>(app->tabs.size());
}
BENCHMARK(BM_IdleLogic)->Arg(20)->Apply(bench_pages::logic_frame_runs);

}  // namespace

BENCHMARK_MAIN();
