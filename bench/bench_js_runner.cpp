// One value change in a form of 50 fields with their own calculate scripts: the edit runs
// 50 scripts through the session's JavaScript runner over the form's 52 fields. Target:
// at most 50 times the one-run figure of the host over 52 fields, plus 20 %, so that the
// runner adds little beyond the runs themselves (field states, changes, recalculation).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/js/run.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "script_runs.hpp"

namespace {

constexpr int CALCULATED = 50;

std::string calculate_script(int i) {
  return "event.value = Number(getField(\"a\").value) + " + std::to_string(i) + ";";
}

// a and b typed, c0 to c49 calculated from a by their own scripts.
std::string form_pdf() {
  std::vector<std::string> objects{"", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", ""};
  std::string refs;
  std::string order;
  auto add = [&](const std::string& body) {
    const std::string ref = std::to_string(objects.size() + 1) + " 0 R ";
    objects.push_back(body);
    refs += ref;
    return ref;
  };
  add("<< /T (a) /FT /Tx /V (1) /Subtype /Widget /F 4 /P 3 0 R /Rect [10 10 60 20] >>");
  add("<< /T (b) /FT /Tx /V (2) /Subtype /Widget /F 4 /P 3 0 R /Rect [10 30 60 40] >>");
  for (int i = 0; i < CALCULATED; ++i) {
    std::string js = calculate_script(i);
    std::string escaped;
    for (char ch : js) {
      if (ch == '(' || ch == ')' || ch == '\\') escaped += '\\';
      escaped += ch;
    }
    order += add("<< /T (c" + std::to_string(i) +
                 ") /FT /Tx /Subtype /Widget /F 4 /P 3 0 R /Rect [100 10 160 20] /AA << /C << /S "
                 "/JavaScript /JS (" + escaped + ") >> >> >>");
  }
  objects[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + refs + "] /CO [" + order +
               "] /DA (/Helv 0 Tf 0 g) >> >>";
  objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + refs + "] >>";
  return folium_testing::write_pdf(objects);
}

std::vector<folium_js::FieldState> field_states() {
  std::vector<folium_js::FieldState> fields;
  for (const char* name : {"a", "b"}) {
    folium_js::FieldState f;
    f.name = name;
    f.values = {"1"};
    fields.push_back(std::move(f));
  }
  for (int i = 0; i < CALCULATED; ++i) {
    folium_js::FieldState f;
    f.name = "c" + std::to_string(i);
    fields.push_back(std::move(f));
  }
  return fields;
}

// The host's figure for one of those runs.
void BM_HostOneCalculateOver52Fields(benchmark::State& state) {
  const std::string script = calculate_script(7);
  folium_bench::time_script_runs(state, folium_js::run, script,
                                 folium_js::Event::field("Calculate", "c7", ""), field_states());
}
BENCHMARK(BM_HostOneCalculateOver52Fields)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The whole edit as the window applies it: the value, 50 calculate scripts, redraws.
void BM_ValueChangeWithFiftyCalculateScripts(benchmark::State& state) {
  const std::string pdf = form_pdf();
  folium_engine::Session session;
  auto id = session.open("form.pdf", std::nullopt, folium_testing::buffer_of(pdf), std::nullopt);
  if (!id) {
    state.SkipWithError("the form did not open");
    return;
  }
  int n = 0;
  for (auto _ : state) {
    auto done = session.apply(*id, folium_engine::Edit::SetFieldValue{
                                       "a", folium_forms::FieldValue::text(std::to_string(++n))});
    if (!done) {
      state.SkipWithError(done.error().message().c_str());
      return;
    }
  }
  const auto* doc = session.get(*id);
  if (doc && doc->fields && doc->fields->size() == CALCULATED + 2 &&
      doc->fields->back().value != std::vector<std::string>{std::to_string(n + CALCULATED - 1)})
    state.SkipWithError("the last field was not calculated");
}
BENCHMARK(BM_ValueChangeWithFiftyCalculateScripts)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
