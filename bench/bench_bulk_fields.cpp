// The Shared Field Properties draft over 1,000 selected fields: building it (every
// field's look, fonts, sizes and flags read from the document) and turning a draft with
// every General and Appearance row ticked into its 1,000 edits. Target: each under 20 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/forms/bulk_fields.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

constexpr std::size_t kFields = 1000;

// One page of `count` text fields, each merged with its widget, in alternating fonts.
std::string text_fields(std::size_t count) {
  // Entry n of this list is object n + 1. The catalog and the page stay empty here because both
  // need the finished list of references; the fields follow from object 4, which is why field i is
  // referred to as 4 + i.
  std::vector<std::string> objects{"", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", ""};
  std::string refs;
  for (std::size_t i = 0; i < count; ++i) {
    refs += std::to_string(4 + i) + " 0 R ";
    // Twenty fields to a row, 28 apart across and 14 up, each 26 by 12, so neighbours keep a gap
    // of 2. Field 999 falls in column 19, row 49: its corner is (552, 706) and its far corner
    // (578, 718), inside the 612 by 792 page.
    const std::size_t x = 20 + (i % 20) * 28, y = 20 + (i / 20) * 14;
    objects.push_back("<< /T (f" + std::to_string(i) + ") /FT /Tx /DA (/" + (i % 2 ? "TiRo" : "Helv") +
                      " 10 Tf 0 g) /MK << /BC [0 0 1] >> /Subtype /Widget /F 4 /P 3 0 R /Rect [" +
                      std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 26) + " " +
                      std::to_string(y + 12) + "] >>");
  }
  objects[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + refs + "] /DA (/Helv 0 Tf 0 g) >> >>";
  objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + refs + "] >>";
  return folium_testing::write_pdf(objects);
}

// The opened form that both benchmarks start from. A null doc is the sign that opening failed, so
// it must be checked before use; otherwise it points at the document looked up in the app's
// session and is good only while this object lives.
struct Form {
  // Declared before app, so it is destroyed after it: app->ctx points into this harness.
  loom_ui::gui::Harness h{{1200, 900}};
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  std::vector<std::string> names;
  const folium_engine::Document* doc = nullptr;

  Form() {
    app->ctx = &h.ctx();
    const std::string pdf = text_fields(kFields);
    if (!opener_of(*app).open_bytes_with_focus("form.pdf", std::nullopt, {pdf.begin(), pdf.end()},
                                            true))
      return;
    doc = app->session.get(app->tabs.back()->view.doc);
    // These must match the /T names that text_fields writes, f0 to f999.
    for (std::size_t i = 0; i < kFields; ++i) names.push_back("f" + std::to_string(i));
  }
};

void BM_BulkDraftCreate(benchmark::State& state) {
  Form form;
  if (form.doc == nullptr) {
    state.SkipWithError("the form did not open");
    return;
  }
  for (auto _ : state) {
    auto draft = folium_ui::bulk_fields::Draft::create(*form.doc, form.names);
    if (!draft) {
      state.SkipWithError(draft.error().shown().c_str());
      return;
    }
    benchmark::DoNotOptimize(draft);
  }
}
BENCHMARK(BM_BulkDraftCreate)->Unit(benchmark::kMillisecond);

void BM_BulkDraftEdits(benchmark::State& state) {
  Form form;
  if (form.doc == nullptr) {
    state.SkipWithError("the form did not open");
    return;
  }
  // Built once before the loop, so the timing covers only the making of edits.
  auto draft = folium_ui::bulk_fields::Draft::create(*form.doc, form.names);
  if (!draft) {
    state.SkipWithError(draft.error().shown().c_str());
    return;
  }
  draft->doc = form.app->tabs.back()->view.doc;
  draft->tooltip = {"Shared tip", false, true};
  draft->read_only = {true, false, true};
  draft->required = {true, false, true};
  draft->font = {folium_ui::bulk_fields::FieldFont::Courier, true, true};
  draft->font_size = {9, false, true};
  draft->border_color.apply = true;
  // Ticked with its value emptied, the border colour row is applied without a colour, while the
  // fields themselves carry a blue one.
  draft->border_color.value.reset();
  draft->border_width = {2, false, true};
  // Each flag is flipped from what the draft read, so none keeps the value it started with.
  for (auto& f : draft->flags) {
    f.apply = true;
    f.value = !f.value;
  }
  for (auto _ : state) {
    auto edits = draft->edits(*form.doc);
    // A wrong count ends the run with an error, so a time is not reported for work that left
    // fields out.
    if (!edits || edits->size() != kFields) {
      state.SkipWithError("not one edit per field");
      return;
    }
    benchmark::DoNotOptimize(edits);
  }
}
BENCHMARK(BM_BulkDraftEdits)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
