// The translation layer's costs: parsing a full-size Arabic catalogue (display-order
// conversion included), the per-frame lookups (which must not allocate), template
// filling, plurals, and the right-to-left pass over Latin text (which must not copy).
#include <benchmark/benchmark.h>

#include <string>

#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/catalog.hpp"
#include "folium/ui/i18n/translate.hpp"

#include "count_allocations.hpp"

using folium_bench::allocations;

namespace {

using namespace folium_ui;

// 2,600 lines shaped like the shipped Arabic catalogue: plain texts, placeholders,
// shortcut tokens, contexts and six-form plurals.
const std::string& arabic_catalogue() {
  // The text is built on the first call and kept, so later calls return the same string. The parse
  // benchmark fetches it before its loop, which keeps the building out of the measured time.
  static const std::string text = [] {
    std::string out = "# Interface catalogue (benchmark)\n";
    for (int i = 0; i < 2600; ++i) {
      const auto n = std::to_string(i);
      // The remainder picks the shape, so the 2,600 lines hold 520 of each. The running number in
      // every source text keeps the entries distinct.
      switch (i % 5) {
        case 0:
          // A line is context, source text and translation, split by tabs. The leading tab leaves
          // the context empty, while the fourth shape fills it with "comment menu".
          out += "\tOpen document " + n + "\tفتح المستند رقم " + n + "\n";
          break;
        case 1:
          out += "\tSave {name} as " + n + "…\tحفظ {name} باسم " + n + "…\n";
          break;
        case 2:
          out += "\tShortcut " + n + ":\tاختصار ⌘⇧S " + n + ":\n";
          break;
        case 3:
          out += "comment menu\tReply " + n + "\tالرد على التعليق " + n + "\n";
          break;
        default:
          // Within a plural line the tabs part the marker, the source and the translation, and the
          // bars part the forms: two in the source, six in the Arabic.
          out += "@plural\t{n} thing " + n + "|{n} things " + n +
                 "\t{n} شيء|{n} شيء|{n} شيئان|{n} أشياء|{n} شيئًا|{n} شيء\n";
      }
    }
    return out;
  }();
  return text;
}

void BM_ParseArabicCatalogue(benchmark::State& state) {
  const auto& text = arabic_catalogue();
  for (auto _ : state) {
    // The 6 agrees with the six translated forms on each generated plural line. Change the two
    // together.
    auto parsed = i18n::catalog::parse(text, 6, true);
    // A generated line that the parser rejects turns the run into an error, so a malformed
    // catalogue is not reported as a parse time.
    if (!parsed.errors.empty()) state.SkipWithError(parsed.errors.front().c_str());
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseArabicCatalogue)->Unit(benchmark::kMillisecond);

// Runs `lookup` in Brazilian Portuguese and reports the allocations per call.
template <typename F>
void lookups(benchmark::State& state, F lookup) {
  // The current language outlives this function, hence the return to English at the end. Without
  // that, benchmarks run later would start in Portuguese.
  i18n::set_current(*i18n::Lang::from_code("pt-br"));
  benchmark::DoNotOptimize(i18n::t("warm up"));  // the one parse happens here
  // The count is read after the warm-up call, so what the first use allocates stays out of the
  // difference.
  const auto before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(lookup());
  // The growth of the counter is spread over the iterations: 0 means that no lookup allocated, and
  // one allocation in every call would show as 1.
  state.counters["allocs_per_call"] = benchmark::Counter(
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
  i18n::set_current(i18n::Lang::english());
}

// This times a hit only while the text is an entry of the Portuguese catalogue. If that entry is
// reworded, the string here has to follow.
void BM_TranslateHit(benchmark::State& state) {
  lookups(state, [] { return i18n::t("Resize panel window"); });
}
void BM_TranslateMiss(benchmark::State& state) {
  lookups(state, [] { return i18n::t("A text with no entry"); });
}
void BM_ContextHit(benchmark::State& state) {
  lookups(state, [] { return i18n::tr_ctx("key", "Space"); });
}
void BM_ContextMiss(benchmark::State& state) {
  lookups(state, [] { return i18n::tr_ctx("calendar date", "Nowhere"); });
}
BENCHMARK(BM_TranslateHit);
BENCHMARK(BM_TranslateMiss);
BENCHMARK(BM_ContextHit);
BENCHMARK(BM_ContextMiss);

// Both placeholders are filled on each pass, giving "Insert pages from report.pdf after page 12".
void BM_Fmt(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(i18n::fmt("Insert pages from {name} after page {page}",
                                       {{"name", "report.pdf"}, {"page", "12"}}));
}
BENCHMARK(BM_Fmt);

void BM_Trn(benchmark::State& state) {
  const auto lang = *i18n::Lang::from_code("ru");
  std::uint64_t n = 0;
  // The count grows with each call, starting at 1, so the choice of form is not timed for a single
  // number: in Russian 1, 2 and 5 each take a different form. The language is passed in, so the
  // current one does not matter here.
  for (auto _ : state) benchmark::DoNotOptimize(i18n::trn(lang, ++n, "{n} page", "{n} pages"));
}
BENCHMARK(BM_Trn);

void BM_VisualLatin(benchmark::State& state) {
  const std::string text =
      "Comment by Maria on page 12: please check the totals (see attached sheet).";
  // The baseline is taken once the sample string exists, so its own allocation is not charged to
  // the calls.
  const auto before = allocations.load();
  for (auto _ : state) {
    auto shown = bidi::visual(text);
    // A borrowed result still refers to the input text. Anything else means a copy was made, which
    // fails the benchmark even if the time looks good.
    if (!shown.borrowed()) state.SkipWithError("Latin text was copied");
    benchmark::DoNotOptimize(shown);
  }
  state.counters["allocs_per_call"] = benchmark::Counter(
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_VisualLatin);

// The counterpart that has reordering to do: right-to-left words around a left-to-right number,
// with brackets. Its byte rate does not compare letter for letter with the Latin one, as Arabic
// letters take two bytes each in UTF-8.
void BM_VisualArabic(benchmark::State& state) {
  const std::string text =
      "تعليق من ماريا في الصفحة 12: يرجى التحقق من المجاميع (انظر الورقة المرفقة).";
  for (auto _ : state) benchmark::DoNotOptimize(bidi::visual(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_VisualArabic);

}  // namespace

BENCHMARK_MAIN();
