// One frame of the open Print dialog over a 1,000-page text document at four pages a sheet:
// the draft's settings, the sheet layout and the preview's choice of page images every
// frame (target: under 2 ms of CPU).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_dialogs.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/print/draft.hpp"
#include "folium/ui/print/family.hpp"

namespace {

// Objects are numbered by their place in the vector, starting at 1, so the catalog is 1, the page
// tree 2 and the shared font 3. The page tree's slot stays empty until the loop has gathered every
// page's reference.
std::string text_pages(std::size_t count) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "",
                                   "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string kids;
  for (std::size_t i = 0; i < count; ++i) {
    // The number this page gets once pushed; its content stream must follow directly as page + 1.
    // The first page is 4 with content 5, the thousandth 2002 with content 2003.
    const std::size_t page = objects.size() + 1;
    kids += std::to_string(page) + " 0 R ";
    const std::string content = "BT /F1 12 Tf 72 720 Td (Page " + std::to_string(i + 1) +
                                ": a line of text to print.) Tj ET";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(page + 1) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    objects.push_back(folium_testing::stream_object(content));
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
  return folium_testing::write_pdf(objects);
}

void BM_PrintDialogFrame(benchmark::State& state) {
  folium_bench::DialogRig rig({1200, 900});
  auto& app = rig.app;
  const std::string pdf = text_pages(1000);
  if (!opener_of(*app).open_bytes_with_focus("text.pdf", std::nullopt, {pdf.begin(), pdf.end()}, true)) {
    state.SkipWithError("the document did not open");
    return;
  }
  if (!app->execute("print.dialog")) {
    state.SkipWithError("the Print dialog did not open");
    return;
  }
  auto& draft = folium_ui::print_ui::draft_of(*app);
  draft.layout_tab = folium_ui::print_ui::LayoutTab::Multiple;
  draft.pages_per_sheet = 4;
  // Unmeasured frames, drawn after the layout change so that first-time work at four pages a sheet
  // stays out of the timing.
  for (int i = 0; i < 4; ++i) rig.frame();
  for (auto _ : state) rig.frame();
  // 1,000 pages at four a sheet make 250 sheets, so this label shows that the whole document
  // opened and the draft's settings reached the drawn dialog.
  if (!rig.h.ctx().registry().find(loom_ui::gui::Role::Label, "Sheet 1 of 250"))
    state.SkipWithError("the sheet count was not drawn");
}
BENCHMARK(BM_PrintDialogFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
