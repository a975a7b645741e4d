// FormCalc's interpreter, parser and built-ins. Targets: a loop of arithmetic and variable
// assignment runs 20 million steps a second or more (its "steps_per_second" counter; a
// million steps under 50 ms); a 256 KiB script parses in under 20 ms; 100,000 calls of Sum
// over ten arguments under 100 ms; Format and Num2Date 1 µs a call or less; a calculate
// script over 50 rows (Sum of a column, Round, Format) under 1 ms.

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
    state.SkipWithError(stmts.error().message().c_str());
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

// Runs `source` once per iteration on a fresh host over `f`; `calls` calls per run.
void run_script(benchmark::State& state, const std::string& source, folium_js::xfa::XfaNode f,
                std::int64_t calls) {
  const auto stmts = parse(source);
  if (!stmts) {
    state.SkipWithError(stmts.error().message().c_str());
    return;
  }
  for (auto _ : state) {
    folium_js::xfa::XHost host(f, "form1[0]", "", 0, 1);
    Interp in(host);
    in.loops_left = 1'000'000;
    auto r = in.block(*stmts);
    if (!r) state.SkipWithError(r.error().message().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * calls);
}

void SumOfTenArguments(benchmark::State& state) {
  run_script(state, "var s = 0\nfor i = 1 upto 100000 do s = Sum(i, 2, 3, 4, 5, 6, 7, 8, 9, 10) endfor\ns",
             form(), 100'000);
}
BENCHMARK(SumOfTenArguments)->Unit(benchmark::kMillisecond);

void FormatCalls(benchmark::State& state) {
  run_script(state, "for i = 1 upto 10000 do Format(\"$9,999.99\", i * 1.5) endfor", form(), 10'000);
}
BENCHMARK(FormatCalls)->Unit(benchmark::kMillisecond);

void Num2DateCalls(benchmark::State& state) {
  run_script(state, "for i = 1 upto 10000 do Num2Date(40000 + i, \"MMMM D, YYYY\") endfor", form(),
             10'000);
}
BENCHMARK(Num2DateCalls)->Unit(benchmark::kMillisecond);

// A table of 50 rows, each with a quantity and a price, totalled as forms do it.
void CalculateOverFiftyRows(benchmark::State& state) {
  folium_js::xfa::XfaNode f = form();
  for (int i = 0; i < 50; ++i) {
    folium_js::xfa::XfaNode row;
    row.name = "Row";
    row.kind = 1;
    row.repeatable = true;
    row.index = static_cast<std::uint64_t>(i);
    row.som = "form1[0].Row[" + std::to_string(i) + "]";
    folium_js::xfa::XfaNode amount;
    amount.name = "Amount";
    amount.kind = 2;
    amount.numeric = true;
    amount.value = std::to_string(10 + i) + ".25";
    amount.som = row.som + ".Amount[0]";
    row.children.push_back(std::move(amount));
    f.children.push_back(std::move(row));
  }
  run_script(state, "var t = Round(Sum(Row[*].Amount), 2)\nFormat(\"$9,999.99\", t)", f, 1);
}
BENCHMARK(CalculateOverFiftyRows)->Unit(benchmark::kMicrosecond);

}  // namespace formcalc_bench

BENCHMARK_MAIN();
