// One frame of the open Split document dialog over a 5,000-page document in "Number of
// pages" mode, which works out the file count with the split ranges every frame (target:
// under 1 ms of CPU). Cases with one page per file (5,000 ranges) and with 7.
#include <benchmark/benchmark.h>

#include "bench_dialogs.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/pages/page_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"

namespace {

void BM_SplitDialogFrame(benchmark::State& state) {
  folium_bench::DialogRig rig({1200, 900});
  auto& app = rig.app;
  const std::string pdf = folium_testing::blank_pdf(5000);
  if (!opener_of(*app).open_bytes_with_focus("big.pdf", std::nullopt, {pdf.begin(), pdf.end()},
                                          true)) {
    state.SkipWithError("the document did not open");
    return;
  }
  folium_ui::dialogs::draft<folium_ui::dialogs::SplitDraft>(*app, folium_ui::DialogId{"Split"})
      ->pages_per_file = static_cast<std::uint32_t>(state.range(0));
  app->dialog = folium_ui::Dialog{"Split"};
  for (int i = 0; i < 4; ++i) rig.frame();
  for (auto _ : state) rig.frame();
  const std::string summary = state.range(0) == 1 ? "Creates 5000 files from 5000 pages."
                                                  : "Creates 715 files from 5000 pages.";
  if (!rig.h.ctx().registry().find(loom_ui::gui::Role::Label, summary))
    state.SkipWithError("the summary line was not drawn");
}
BENCHMARK(BM_SplitDialogFrame)->Arg(1)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
