// Form data: exporting and importing XFDF for a form of 5,000 text fields over 100 pages
// (the target is under 100 ms each), the XML nesting pre-scan over a 16 MiB file (the
// target is at least 200 MB/s), and the comments of 100 pages of 20 notes each written
// as XFDF and FDF and placed again on a document without them.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/xfdf/xfdf.hpp"
#include "widget_form.hpp"

namespace {

// Each document is written as PDF object text, opened through the testing helpers and passed to
// the exporters, or filled by the importer. The import benchmarks get their input by exporting a
// filled document before the loop, so they depend on the exporters working. They then import into
// a matching document that lacks the values or notes, copied anew for each iteration outside the
// timing, and compare the reported count with what was exported.
constexpr int PAGES = 100;
constexpr int PER_PAGE = 50;

// The filled and blank forms differ only in /V, so the names exported from one are found in the
// other. Field 149, for example, is group1.field149 with its Rect from y = 20 + 49 * 14 = 706 to
// 718.
std::string form_file(bool filled) {
  return folium_testing::write_pdf(folium_bench::widget_form(PAGES, PER_PAGE, [&](int i, int page) {
    const int y = 20 + (i % PER_PAGE) * 14;
    return "<< /T (group" + std::to_string(i / 100) + ".field" + std::to_string(i) +
           ") /FT /Tx /Subtype /Widget /P " + std::to_string(page) + " 0 R /Rect [50 " +
           std::to_string(y) + " 300 " + std::to_string(y + 12) + "]" +
           (filled ? " /V (value " + std::to_string(i) + ")" : "") + " >>";
  }));
}

void BM_ExportXfdf5000(benchmark::State& state) {
  const auto doc = folium_testing::open_text(form_file(true));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = folium_xfdf::export_xfdf(doc, false, true, "form.pdf");
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportXfdf5000)->Unit(benchmark::kMillisecond);

void BM_ImportXfdf5000(benchmark::State& state) {
  const auto text = folium_xfdf::export_xfdf(folium_testing::open_text(form_file(true)), false, true, "form.pdf");
  const auto blank = folium_testing::open_text(form_file(false));
  for (auto _ : state) {
    state.PauseTiming();
    // The import writes into its document, so without a new copy the later iterations would meet
    // fields that already hold the values.
    auto doc = blank;
    state.ResumeTiming();
    auto report = folium_xfdf::import(doc, text);
    if (!report || report->fields != PAGES * PER_PAGE) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_ImportXfdf5000)->Unit(benchmark::kMillisecond);

void BM_DepthPreScan(benchmark::State& state) {
  std::string xml = "<?xml version=\"1.0\"?><fields>";
  // Whole lines are added until the text reaches 16,777,216 bytes, so it may run past that by less
  // than a line. The entity and the comment give the scan more than plain tags to get through.
  while (xml.size() < (16u << 20))
    xml += "<field name=\"a.b &amp; c\"><value>some value text</value></field><!-- c -->\n";
  xml += "</fields>";
  for (auto _ : state) {
    auto ok = folium_xfdf::check_form_xml_depth(xml);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_DepthPreScan)->Unit(benchmark::kMillisecond);

// 100 pages of 20 named notes, each with a popup.
std::string commented_file() {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int p = 0; p < PAGES; ++p) kids += std::to_string(3 + p) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(PAGES) + " >>");
  constexpr int NOTES = 20;
  // Objects are numbered by their place in the vector, from 1: the catalog is 1, the page tree 2,
  // the pages 3 to 102, so the annotations start at 103. Adding an object earlier shifts all of
  // these.
  const int first = 3 + PAGES;
  for (int p = 0; p < PAGES; ++p) {
    std::string annots;
    // Each page owns 40 consecutive numbers, a note and its popup for each of 20 notes: page 0
    // lists 103 to 142, page 1 lists 143 to 182.
    for (int k = 0; k < 2 * NOTES; ++k) annots += std::to_string(first + p * 2 * NOTES + k) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>");
  }
  for (int p = 0; p < PAGES; ++p)
    for (int k = 0; k < NOTES; ++k) {
      // Must follow the order of the pushes below, the note first and its popup right after. For p
      // = 1 and k = 2 the note is 103 + 40 + 4 = 147 and the popup 148.
      const int at = first + p * 2 * NOTES + 2 * k;
      const int y = 20 + k * 30;
      objects.push_back("<< /Type /Annot /Subtype /Text /Rect [50 " + std::to_string(y) + " 70 " +
                        std::to_string(y + 20) + "] /NM (n" + std::to_string(at) + ") /T (Ann) /F 4 /C [1 1 0] " +
                        "/Contents (note " + std::to_string(at) + ") /Popup " + std::to_string(at + 1) + " 0 R >>");
      objects.push_back("<< /Type /Annot /Subtype /Popup /Rect [80 " + std::to_string(y) + " 280 " +
                        std::to_string(y + 100) + "] /Parent " + std::to_string(at) + " 0 R >>");
    }
  return folium_testing::write_pdf(objects);
}

// Has the same number and size of pages as the commented file, but no /Annots, so the import
// starts from pages without notes.
std::string blank_pages() {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int p = 0; p < PAGES; ++p) kids += std::to_string(3 + p) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(PAGES) + " >>");
  for (int p = 0; p < PAGES; ++p) objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  return folium_testing::write_pdf(objects);
}

void BM_ExportComments2000(benchmark::State& state) {
  const auto doc = folium_testing::open_text(commented_file());
  // The benchmark argument picks the format: 0 for XFDF, 1 for FDF.
  const bool fdf = state.range(0) != 0;
  for (auto _ : state) {
    auto text = fdf ? folium_xfdf::export_fdf(doc, true, false, "c.pdf")
                    : folium_xfdf::export_xfdf(doc, true, false, "c.pdf");
    benchmark::DoNotOptimize(text);
  }
  state.SetLabel(fdf ? "FDF" : "XFDF");
}
BENCHMARK(BM_ExportComments2000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ImportComments2000(benchmark::State& state) {
  const auto source = folium_testing::open_text(commented_file());
  const bool fdf = state.range(0) != 0;
  // Both formats go through the same import call below, which is given no hint of which one it
  // gets.
  const auto text = fdf ? folium_xfdf::export_fdf(source, true, false, "c.pdf")
                        : folium_xfdf::export_xfdf(source, true, false, "c.pdf");
  const auto blank = folium_testing::open_text(blank_pages());
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = blank;
    state.ResumeTiming();
    auto report = folium_xfdf::import(doc, text);
    // 100 pages of 20 notes make 2,000; the expected count leaves out the popups, though the
    // source file holds them as annotations of their own.
    if (!report || report->annotations != 2000) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(report);
  }
  state.SetLabel(fdf ? "FDF" : "XFDF");
}
BENCHMARK(BM_ImportComments2000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
