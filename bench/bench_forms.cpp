// The forms library: reading 2,000 fields over 200 pages beside libqpdf's form helper
// reading the same fields (qpdf_ms, and x_qpdf: ours over qpdf's; the target is at most
// 2), and one value set in a form of 1,000 fields with 200 standard calculations (the
// write, the recalculation and the redraws; the target is under 50 ms).

#include <benchmark/benchmark.h>

// qpdf's own pointers are std::shared_ptr: the transition's last stage.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/forms/values.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "widget_form.hpp"

namespace {

// `pages` pages with `per_page` text fields each; with `calculated`, every fifth field of
// the first 1,000 sums the four before it.
std::string form_file(int pages, int per_page, int calculated) {
  int made = 0;
  return folium_testing::write_pdf(folium_bench::widget_form(pages, per_page, [&](int i, int page) {
    const int row = i % per_page;
    std::string field = "<< /T (f" + std::to_string(i) + ") /FT /Tx /V (" + std::to_string(i % 7) +
                        ") /Subtype /Widget /P " + std::to_string(page) + " 0 R /Rect [72 " +
                        std::to_string(700 - row * 20) + " 272 " + std::to_string(716 - row * 20) + "]";
    if (i % 5 == 4 && made < calculated) {
      field += " /AA << /C << /S /JavaScript /JS (AFSimple_Calculate\\(\"SUM\", \"f" +
               std::to_string(i - 4) + ", f" + std::to_string(i - 3) + ", f" + std::to_string(i - 2) +
               ", f" + std::to_string(i - 1) + "\"\\);) >> >>";
      ++made;
    }
    return field + " >>";
  }));
}

folium_cos::document::Document open_doc(const std::string& pdf) {
  auto buffer = std::make_shared<const folium_cos::bytes::Storage>(
      std::vector<std::uint8_t>(pdf.begin(), pdf.end()));
  return std::move(*folium_cos::document::Document::open(buffer));
}

std::size_t qpdf_read(const std::string& pdf) {
  QPDF q;
  q.processMemoryFile("form.pdf", pdf.data(), pdf.size());
  QPDFAcroFormDocumentHelper helper(q);
  std::size_t n = 0;
  for (auto& field : helper.getFormFields()) {
    n += field.getFullyQualifiedName().size() + field.getFieldType().size();
    n += field.getValueAsString().size();
    n += helper.getAnnotationsForField(field).size();
  }
  return n;
}

void BM_ReadTwoThousandFields(benchmark::State& state) {
  const std::string pdf = form_file(200, 10, 0);
  double ours = 0;
  for (auto _ : state) {
    // Each reading starts from the file, as opening a document does.
    const auto start = std::chrono::steady_clock::now();
    auto doc = open_doc(pdf);
    auto fields = folium_forms::fields_with_adopted(doc);
    benchmark::DoNotOptimize(fields.list.data());
    ours += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (fields.list.size() != 2000) state.SkipWithError("wrong field count");
  }
  ours /= static_cast<double>(state.iterations());
  double best = 1e300;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(qpdf_read(pdf));
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["ours_ms"] = ours;
  state.counters["qpdf_ms"] = best;
  state.counters["x_qpdf"] = ours / best;
  state.SetLabel("ours and libqpdf both in-process");
}
BENCHMARK(BM_ReadTwoThousandFields)->Unit(benchmark::kMillisecond);

// The form as a viewer finds it: its calculated fields agree with their inputs, so the
// set value changes one total while all 200 calculations run again.
void BM_SetOneValueWithTwoHundredCalculations(benchmark::State& state) {
  auto base = open_doc(form_file(100, 10, 200));
  if (!folium_forms::recalculate(base)) state.SkipWithError("the form does not recalculate");
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = base.clone();
    state.ResumeTiming();
    auto r = folium_forms::set_value(doc, "f0", folium_forms::FieldValue::text(std::to_string(10 + round++ % 50)));
    if (!r) state.SkipWithError(r.error().message().c_str());
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_SetOneValueWithTwoHundredCalculations)->Unit(benchmark::kMillisecond);

// The worst case: the calculated fields all disagree with their inputs, and nearly every
// one of the 200 changes and is redrawn ("changed" counts them).
void BM_RecalculateTwoHundredChangedFields(benchmark::State& state) {
  const auto base = open_doc(form_file(100, 10, 200));
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = base.clone();
    state.ResumeTiming();
    auto r = folium_forms::recalculate(doc);
    if (!r || *r == 0) state.SkipWithError("no calculated field changed");
    state.counters["changed"] = r ? static_cast<double>(*r) : 0;
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_RecalculateTwoHundredChangedFields)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
