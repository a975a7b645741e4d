// The XFA script session. Targets: one FormCalc script on a form of 2,000 nodes (the
// snapshot of the live form, its flattening into the host's table and the run) under 2 ms;
// one JavaScript script on the same form under 10 ms after the first (the engine's start
// is paid once per process); the live form of a template of 200,000 objects under 300 ms.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "folium/engine/xfa_to_js.hpp"
#include "folium/js/formcalc.hpp"
#include "folium/js/xfa_session.hpp"
#include "folium/xfa/form_tree.hpp"

namespace xfa_session_bench {

using folium_xfa::model::Field;
using folium_xfa::model::Subform;
using folium_xfa::model::Template;

// form1 holding `rows` subforms of `fields` fields each, every field with a default value.
Template form_of(std::size_t rows, std::size_t fields) {
  Template t;
  t.root.common.name = "form1";
  for (std::size_t r = 0; r < rows; ++r) {
    Subform row;
    row.common.name = "row" + std::to_string(r);
    for (std::size_t f = 0; f < fields; ++f) {
      Field field;
      field.common.name = "f" + std::to_string(f);
      field.numeric = true;
      field.value = std::to_string(r * fields + f);
      row.children.emplace_back(std::move(field));
    }
    t.root.children.emplace_back(std::move(row));
  }
  return t;
}

void run_script(benchmark::State& state, const char* source, bool formcalc) {
  const auto live = folium_xfa::script::form_tree(form_of(100, 19), nullptr, {});
  folium_js::xfa_session::native::XfaSession session("Bench", 0, 1);
  auto once = [&] {
    auto s = std::make_unique<folium_js::xfa_session::Script>();
    s->root = folium_engine::xfa::to_js(live.root);
    s->source = source;
    s->event = {"click", "form1[0].row50[0].f3[0]", "", ""};
    const auto limits = folium_js::formcalc::limits_for("click");
    s->limit = limits.time_limit;
    s->loop_budget = limits.loop_limit;
    s->depth_limit = limits.recursion_limit;
    s->formcalc = formcalc;
    return session.run(std::move(s));
  };
  if (const auto first = once(); first.error) {
    state.SkipWithError(first.error->message().c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(once());
}

void FormCalcOn2000Nodes(benchmark::State& state) {
  run_script(state, "f4 = f1 + f2\n$host.messageBox(f4)\nSum(f0, f1, f2, f3)", true);
}
BENCHMARK(FormCalcOn2000Nodes)->Unit(benchmark::kMillisecond);

void JavaScriptOn2000Nodes(benchmark::State& state) {
  run_script(state,
             "f4.rawValue = f1.rawValue + f2.rawValue; xfa.host.messageBox(f4.rawValue);"
             "f0.rawValue + f1.rawValue + f2.rawValue + f3.rawValue",
             false);
}
BENCHMARK(JavaScriptOn2000Nodes)->Unit(benchmark::kMillisecond);

void FormTreeOf200000Objects(benchmark::State& state) {
  const Template t = form_of(1000, 199);
  for (auto _ : state) benchmark::DoNotOptimize(folium_xfa::script::form_tree(t, nullptr, {}));
}
BENCHMARK(FormTreeOf200000Objects)->Unit(benchmark::kMillisecond);

}  // namespace xfa_session_bench

BENCHMARK_MAIN();
