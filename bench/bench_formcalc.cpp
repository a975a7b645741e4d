// FormCalc's interpreter and parser. Targets: a loop of arithmetic and variable assignment
// runs 20 million steps a second or more (its "steps_per_second" counter; a million steps
// under 50 ms); a 256 KiB script parses in under 20 ms.

#include <benchmark/benchmark.h>

#include <string>

#include "folium/js/formcalc.hpp"
#include "folium/js/run.hpp"

namespace formcalc_bench {

using namespace folium_js::formcalc;

folium_js::xfa::XfaNode form() {
  folium_js::xfa::XfaNode f;
  f.name = "form1";
  f.som = "form1[0]";
  f.kind = static_cast<std::uint8_t>(folium_js::xfa::NodeKind::Subform);
  return f;
}

// About a million steps: each pass tests, multiplies, adds and assigns twice.
void LoopOfArithmetic(benchmark::State& state) {
  const auto stmts = parse(
      "var i = 0\nvar s = 0\n"
      "while (i < 62500) do\n  s = s + i * 2 - 1\n  i = i + 1\nendwhile\ns");
  if (!stmts) {
    state.SkipWithError(stmts.error().c_str());
    return;
  }
  std::uint64_t steps = 0;
  for (auto _ : state) {
    folium_js::xfa::XHost host(form(), "", "", 0, 1);
    Interp in(host);
    in.loops_left = 1'000'000;
    in.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto r = in.block(*stmts);
    benchmark::DoNotOptimize(r);
    steps += in.steps;
  }
  state.counters["steps_per_second"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
}
BENCHMARK(LoopOfArithmetic)->Unit(benchmark::kMillisecond);

// A calculate script as forms carry them, repeated to the largest source a run takes.
void Parse256KiB(benchmark::State& state) {
  const std::string piece =
      "; the row's total\n"
      "var total = 0\n"
      "if (Item[0].Quantity > 0 and Item[0].Price <> null) then\n"
      "  total = Item[0].Quantity * Item[0].Price - Discount.rawValue / 100\n"
      "elseif (Mode == \"flat\") then\n"
      "  total = 12.5\n"
      "else\n"
      "  total = 0\n"
      "endif\n"
      "for j = 1 upto 3 step 1 do total = total + j endfor\n"
      "$host.messageBox(\"The total is \" & total)\n";
  std::string source;
  while (source.size() + piece.size() <= folium_js::kMaxSourceBytes) source += piece;
  for (auto _ : state) {
    auto parsed = parse(source);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(Parse256KiB)->Unit(benchmark::kMillisecond);

}  // namespace formcalc_bench
