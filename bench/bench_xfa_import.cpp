// Importing an XFA data file. Target: a data file of 5,000 values into a 20-page form
// (the import into the datasets, the relayout, the calculations and the values read back
// into the fields) under 500 ms in-process (ImportFiveThousandValues). The same through the
// session's edit, with its snapshot, incremental write and refresh, for comparison
// (ImportThroughTheSession).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/xfa_data_change.hpp"
#include "folium/engine/xfa_fields.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "folium/xfa/xfa.hpp"
#include "laid_out_form.hpp"
#include "timed_edit.hpp"

namespace xfa_import_bench {

constexpr int kColumns = 8;
constexpr int kRows = 625;  // 5,000 values, about 30 rows a page: 20 pages
// A repeating subform lays out at most 50 instances: the rows go in groups of 50, each its
// own repeating subform ("g0", "g1", …).
constexpr int kGroupRows = 50;
constexpr int kGroups = (kRows + kGroupRows - 1) / kGroupRows;

std::string group(int g) { return "g" + std::to_string(g); }

// The data rows, their values starting with `mark`.
std::string data_rows(const std::string& mark) {
  std::string d;
  for (int r = 0; r < kRows; ++r) {
    d += "<" + group(r / kGroupRows) + ">";
    for (int c = 0; c < kColumns; ++c)
      d += "<c" + std::to_string(c) + ">" + mark + std::to_string(r * kColumns + c) + "</c" +
           std::to_string(c) + ">";
    d += "</" + group(r / kGroupRows) + ">";
  }
  return d;
}

// form1 with qty, a total calculated from it and the groups of repeating rows, each row
// eight fields side by side.
std::string form_pdf() {
  std::string t =
      "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">"
      "<subform name=\"form1\" layout=\"tb\">"
      "<pageSet><pageArea name=\"Page1\"><contentArea x=\"0.5in\" y=\"0.5in\" w=\"7.5in\" "
      "h=\"10in\"/><medium stock=\"letter\" short=\"8.5in\" long=\"11in\"/></pageArea></pageSet>"
      "<field name=\"qty\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui></field>"
      "<field name=\"total\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui><calculate>"
      "<script contentType=\"application/x-formcalc\">qty * 2 + 1</script></calculate></field>";
  for (int g = 0; g < kGroups; ++g) {
    t += "<subform name=\"" + group(g) + "\" layout=\"tb\"><occur max=\"-1\"/>"
         "<subform w=\"7.5in\" h=\"23pt\">";
    for (int c = 0; c < kColumns; ++c)
      t += "<field name=\"c" + std::to_string(c) + "\" x=\"" + std::to_string(c * 90) +
           "pt\" y=\"0pt\" w=\"90pt\" h=\"20pt\"><ui><textEdit/></ui></field>";
    t += "</subform></subform>";
  }
  t += "</subform></template>";
  const std::string d =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
      "<qty>4</qty>" + data_rows("v") + "</form1></xfa:data></xfa:datasets>";
  return folium_testing::one_page_xfa_pdf(t, d);
}

// The data file: every value new, and qty changed so that the total follows.
std::string data_file() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<form1><qty>7</qty>" + data_rows("n") +
         "</form1>\n";
}

void ImportFiveThousandValues(benchmark::State& state) {
  auto laid_out = folium_bench::laid_out_form(form_pdf());
  if (!laid_out) {
    state.SkipWithError(laid_out.error().c_str());
    return;
  }
  const folium_cos::document::Document& opened = laid_out->doc;
  const folium_xfa::Report& report = laid_out->report;
  const auto& form = laid_out->form;
  const std::string text = data_file();
  double imported = 0;
  for (auto _ : state) {
    folium_cos::document::Document work = opened.clone();
    folium_engine::EditCtx ctx;
    ctx.template_ = form;
    ctx.page_count = report.pages;
    auto nodes = folium_xfa::import_data(work, text, ctx.xfa_state);
    if (!nodes) {
      state.SkipWithError(nodes.error().message().c_str());
      return;
    }
    folium_engine::xfa_after_data_change(work, ctx, true);
    imported = static_cast<double>(*nodes);
    if (!ctx.output.errors.empty()) {
      state.SkipWithError(ctx.output.errors.front().text().c_str());
      return;
    }
    benchmark::DoNotOptimize(work);
  }
  state.counters["pages"] = static_cast<double>(report.pages);
  state.counters["nodes_imported"] = imported;
  state.SetLabel("target under 500 ms");
}
BENCHMARK(ImportFiveThousandValues)->Unit(benchmark::kMillisecond);

void ImportThroughTheSession(benchmark::State& state) {
  folium_engine::Session s;
  auto id = s.open("form.pdf", std::nullopt, folium_testing::buffer_of(form_pdf()), std::nullopt);
  if (!id) {
    state.SkipWithError("the form did not open");
    return;
  }
  const auto data = folium_testing::buffer_of(data_file());
  folium_bench::time_applied_edit(state, s, *id, folium_engine::Edit::ImportData{"data.xml", data});
}
BENCHMARK(ImportThroughTheSession)->Unit(benchmark::kMillisecond);

}  // namespace xfa_import_bench

BENCHMARK_MAIN();
