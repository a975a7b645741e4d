// The tag listing of a large tree and the figure listing of a page full of figures. Targets:
// `tags::tags` of 100,000 elements under 150 ms; `alt::figures` of 500 figures on one page
// under 1 s (each figure reads its page's content again, so the cost is figures × page).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "folium/a11y/alt.hpp"
#include "folium/a11y/tags.hpp"
#include "folium/cos/document.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"

// A namespace of its own: the test build compiles the benchmarks in batches.
namespace bench_a11y_tags {
namespace {

using folium_cos::document::Document;

Document open(const std::string& text) {
  auto doc = Document::open(folium_testing::buffer_of(text));
  return std::move(*doc);
}

// A root over 1,000 sections of 99 paragraphs each: 100,000 elements, every one its own
// object with a title.
const std::string& tree_pdf() {
  static const std::string text = [] {
    constexpr int kSections = 1000;
    constexpr int kParagraphs = 99;
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"};
    std::string sections;
    const int first = 5;
    for (int s = 0; s < kSections; ++s)
      sections += std::to_string(first + s * (kParagraphs + 1)) + " 0 R ";
    objects.push_back("<< /Type /StructTreeRoot /K [" + sections + "] >>");
    for (int s = 0; s < kSections; ++s) {
      const int section = first + s * (kParagraphs + 1);
      std::string kids;
      for (int p = 1; p <= kParagraphs; ++p) kids += std::to_string(section + p) + " 0 R ";
      objects.push_back("<< /S /Sect /P 4 0 R /Pg 3 0 R /K [" + kids + "] >>");
      for (int p = 1; p <= kParagraphs; ++p)
        objects.push_back("<< /S /P /P " + std::to_string(section) + " 0 R /T (Paragraph " +
                          std::to_string(p) + ") /K " + std::to_string(p) + " >>");
    }
    return folium_testing::write_pdf(objects);
  }();
  return text;
}

// One page drawing 500 images, each the marked content of its own figure.
const std::string& figures_pdf() {
  static const std::string text = [] {
    constexpr int kFigures = 500;
    std::string content;
    std::string kids;
    for (int i = 0; i < kFigures; ++i) {
      content += "q 10 0 0 10 " + std::to_string(i % 50 * 12) + " " + std::to_string(i / 50 * 12) +
                 " cm /Figure << /MCID " + std::to_string(i) + " >> BDC /Im1 Do EMC Q\n";
      kids += std::to_string(7 + i) + " 0 R ";
    }
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
        "/Resources << /XObject << /Im1 6 0 R >> >> >>",
        "<< /Type /StructTreeRoot /K [" + kids + "] >>",
        folium_testing::stream_object(content),
        "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8 /Length 1 >>\nstream\n\x01\nendstream"};
    for (int i = 0; i < kFigures; ++i)
      objects.push_back("<< /S /Figure /P 4 0 R /Pg 3 0 R /K " + std::to_string(i) + " >>");
    return folium_testing::write_pdf(objects);
  }();
  return text;
}

void BM_TagListing(benchmark::State& state) {
  const Document doc = open(tree_pdf());
  for (auto _ : state) {
    auto rows = folium_a11y::tags::tags(doc);
    benchmark::DoNotOptimize(rows.data());
    if (rows.size() != 100'000) state.SkipWithError("the tree lists 100,000 tags");
  }
}
BENCHMARK(BM_TagListing)->Unit(benchmark::kMillisecond);

void BM_FigureListing(benchmark::State& state) {
  const Document doc = open(figures_pdf());
  for (auto _ : state) {
    auto figures = folium_a11y::alt::figures(doc);
    benchmark::DoNotOptimize(figures.data());
    if (figures.size() != 500 || !figures.back().bbox) state.SkipWithError("500 figures with boxes");
  }
}
BENCHMARK(BM_FigureListing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_a11y_tags

BENCHMARK_MAIN();
