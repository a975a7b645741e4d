// One frame of the open Split document dialog over a 5,000-page document in "Number of
// pages" mode, which works out the file count with the split ranges every frame (target:
// under 1 ms of CPU). Cases with one page per file (5,000 ranges) and with 7.
#include <benchmark/benchmark.h>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

std::string blank_pages(std::size_t count) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (std::size_t i = 0; i < count; ++i) {
    kids += std::to_string(3 + i) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
  return folium_testing::write_pdf(objects);
}

void BM_SplitDialogFrame(benchmark::State& state) {
  loom_ui::gui::Harness h({1200, 900});
  folium_ui::icons::install_decoder(h.ctx());
  auto app = folium_ui::FoliumApp::create();
  app->ctx = &h.ctx();
  app->language = "en";
  const std::string pdf = blank_pages(5000);
  if (!app->open_bytes_with_focus("big.pdf", std::nullopt, {pdf.begin(), pdf.end()}, true)) {
    state.SkipWithError("the document did not open");
    return;
  }
  app->dialog_host.split_draft.pages_per_file = static_cast<std::uint32_t>(state.range(0));
  app->dialog = folium_ui::Dialog{folium_ui::Dialog::Split};
  double now = 0;
  auto frame = [&] {
    now += 0.016;
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(now, [&](loom_ui::gui::Ui&) {
      folium_ui::i18n::set_current(folium_ui::i18n::Lang::from_pref(app->language));
      folium_ui::dialogs::show(*app, h.ctx());
    });
  };
  for (int i = 0; i < 4; ++i) frame();
  for (auto _ : state) frame();
  const std::string summary = state.range(0) == 1 ? "Creates 5000 files from 5000 pages."
                                                  : "Creates 715 files from 5000 pages.";
  if (!h.ctx().registry().find(loom_ui::gui::Role::Label, summary))
    state.SkipWithError("the summary line was not drawn");
}
BENCHMARK(BM_SplitDialogFrame)->Arg(1)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
