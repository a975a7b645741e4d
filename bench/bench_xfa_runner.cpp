// The XFA runner. Targets: an edit of a form of 50 fields with FormCalc calculate scripts
// (50 scripts, each sent with a snapshot of the form) under 50 ms; opening a 20-page form
// with its initialize and calculate scripts within twice the same open without scripts
// (compare OpenScriptedForm with OpenPlainForm).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/xfa_fields.hpp"
#include "folium/engine/xfa_runner.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "folium/xfa/xfa.hpp"
#include "laid_out_form.hpp"

namespace xfa_runner_bench {

const std::string kFormCalc = "application/x-formcalc";

// form1 with a qty field and `calculated` fields each calculated from it, then `groups`
// repeating subforms of `rows` data rows each (a form lays out at most 50 instances of one
// subform; 30 rows fill a page); the first subform's row field has an initialize script
// when `scripted` (one run per row), and the calculated fields only then have their scripts.
std::string form_pdf(int calculated, int groups, int rows, bool scripted) {
  std::string t =
      "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">"
      "<subform name=\"form1\" layout=\"tb\">"
      "<pageSet><pageArea name=\"Page1\"><contentArea x=\"0.5in\" y=\"0.5in\" w=\"7.5in\" "
      "h=\"10in\"/><medium stock=\"letter\" short=\"8.5in\" long=\"11in\"/></pageArea></pageSet>"
      "<field name=\"qty\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui></field>";
  for (int i = 0; i < calculated; ++i) {
    t += "<field name=\"c" + std::to_string(i) + "\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui>";
    if (scripted)
      t += "<calculate><script contentType=\"" + kFormCalc + "\">qty * 2 + " + std::to_string(i) +
           "</script></calculate>";
    t += "</field>";
  }
  for (int g = 0; g < groups; ++g) {
    t += "<subform name=\"row" + std::to_string(g) + "\" layout=\"tb\"><occur max=\"-1\"/>"
         "<field name=\"item\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui>";
    if (scripted && g == 0)
      t += "<event activity=\"initialize\"><script contentType=\"" + kFormCalc +
           "\">if ($.rawValue == \"r0\") then $.rawValue = \"first\" endif</script></event>";
    t += "</field></subform>";
  }
  t += "</subform></template>";
  std::string d =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
      "<qty>4</qty>";
  for (int g = 0; g < groups; ++g) {
    const std::string row = "row" + std::to_string(g);
    for (int i = 0; i < rows; ++i)
      d += "<" + row + "><item>r" + std::to_string(i) + "</item></" + row + ">";
  }
  d += "</form1></xfa:data></xfa:datasets>";
  return folium_testing::one_page_xfa_pdf(t, d);
}

// One edit's scripting: a value set, the 50 calculations, the flush into the document.
void EditWithFiftyCalculations(benchmark::State& state) {
  auto laid_out = folium_bench::laid_out_form(form_pdf(50, 1, 1, true));
  if (!laid_out) {
    state.SkipWithError(laid_out.error().c_str());
    return;
  }
  const folium_cos::document::Document& opened = laid_out->doc;
  const auto& form = laid_out->form;
  int n = 0;
  for (auto _ : state) {
    folium_cos::document::Document work = opened.clone();
    folium_engine::js::JsOutput output;
    folium_engine::xfa::RunnerShared shared{output, 1, std::nullopt, false};
    folium_engine::xfa::Runner runner(work, form, shared);
    runner.set_value("form1[0].qty[0]", std::to_string(++n));
    benchmark::DoNotOptimize(runner.calculates());
    auto done = folium_engine::xfa::Runner::finish(std::move(runner));
    benchmark::DoNotOptimize(done);
  }
  state.SetLabel("target under 50 ms");
}
BENCHMARK(EditWithFiftyCalculations)->Unit(benchmark::kMillisecond);

// 20 pages: the header fields and 12 subforms of 48 rows; scripted, 48 initialize scripts
// and 10 calculations run as it opens.
constexpr std::size_t kPages = 20;

void open_form(benchmark::State& state, bool scripted) {
  const std::string pdf = form_pdf(10, 12, 48, scripted);
  std::size_t pages = 0;
  for (auto _ : state) {
    folium_engine::Session s;
    auto id = s.open("form.pdf", std::nullopt, folium_testing::buffer_of(pdf), std::nullopt);
    if (!id) {
      state.SkipWithError("the form did not open");
      return;
    }
    const auto* doc = s.get(*id);
    pages = doc ? doc->info.pages.size() : 0;
    benchmark::DoNotOptimize(id);
  }
  state.counters["pages"] = static_cast<double>(pages);
  if (pages != kPages) state.SkipWithError("the form did not lay out into 20 pages");
}
void OpenScriptedForm(benchmark::State& state) {
  open_form(state, true);
  state.SetLabel("target within 2x OpenPlainForm");
}
void OpenPlainForm(benchmark::State& state) { open_form(state, false); }
BENCHMARK(OpenScriptedForm)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenPlainForm)->Unit(benchmark::kMillisecond);

}  // namespace xfa_runner_bench

BENCHMARK_MAIN();
