// Form data: exporting and importing XFDF for a form of 5,000 text fields over 100 pages
// (the target is under 100 ms each), and the XML nesting pre-scan over a 16 MiB file
// (the target is at least 200 MB/s).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/xfdf/xfdf.hpp"

namespace {

constexpr int PAGES = 100;
constexpr int PER_PAGE = 50;

std::string form_file(bool filled) {
  const int count = PAGES * PER_PAGE;
  std::vector<std::string> objects;
  std::string fields;
  for (int i = 0; i < count; ++i) fields += std::to_string(3 + PAGES + i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields +
                    "] /DA (/Helv 0 Tf 0 g) >> >>");
  std::string kids;
  for (int p = 0; p < PAGES; ++p) kids += std::to_string(3 + p) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(PAGES) + " >>");
  for (int p = 0; p < PAGES; ++p) {
    std::string annots;
    for (int k = 0; k < PER_PAGE; ++k) annots += std::to_string(3 + PAGES + p * PER_PAGE + k) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>");
  }
  for (int i = 0; i < count; ++i) {
    const int page = i / PER_PAGE;
    const int y = 20 + (i % PER_PAGE) * 14;
    objects.push_back("<< /T (group" + std::to_string(i / 100) + ".field" + std::to_string(i) +
                      ") /FT /Tx /Subtype /Widget /P " + std::to_string(3 + page) +
                      " 0 R /Rect [50 " + std::to_string(y) + " 300 " + std::to_string(y + 12) + "]" +
                      (filled ? " /V (value " + std::to_string(i) + ")" : "") + " >>");
  }
  return folium_testing::write_pdf(objects);
}

folium_cos::document::Document open(const std::string& pdf) {
  auto doc = folium_cos::document::Document::open(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf.begin(), pdf.end())));
  return std::move(*doc);
}

void BM_ExportXfdf5000(benchmark::State& state) {
  const auto doc = open(form_file(true));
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
  const auto text = folium_xfdf::export_xfdf(open(form_file(true)), false, true, "form.pdf");
  const auto blank = open(form_file(false));
  for (auto _ : state) {
    state.PauseTiming();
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

}  // namespace

BENCHMARK_MAIN();
