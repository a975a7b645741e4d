// Page marks and flattening over long documents: a footer with page numbers on every page of
// the 5,000-page fixture of make_fixtures.py (one line of text a page, a flat tree, each page
// with its own content stream), and 10,000 comments over 1,000 pages flattened into their
// pages. Each iteration works on a fresh copy of the opened document, as an edit does.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/edit/flatten.hpp"
#include "folium/edit/marks.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

using folium_cos::document::Document;


// `pages` pages, each drawing one line of text from its own stream, followed by `per_page`
// square comments a page sharing one appearance stream.
std::string pages_pdf(int pages, int per_page) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "",
                                   "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                   "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 15 "
                                   ">>\nstream\n0 0 10 10 re f\n\nendstream"};
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    const int page = static_cast<int>(objects.size()) + 1;
    kids += std::to_string(page) + " 0 R ";
    std::string annots;
    for (int a = 0; a < per_page; ++a) annots += std::to_string(page + 2 + a) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font "
                      "<< /F1 3 0 R >> >> /Contents " + std::to_string(page + 1) + " 0 R" +
                      (per_page ? " /Annots [" + annots + "]" : "") + " >>");
    const std::string text = "BT /F1 12 Tf 72 720 Td (Page " + std::to_string(i + 1) + ") Tj ET";
    objects.push_back(folium_testing::stream_object(text));
    for (int a = 0; a < per_page; ++a)
      objects.push_back("<< /Type /Annot /Subtype /Square /Rect [" + std::to_string(20 * a) +
                        " 100 " + std::to_string(20 * a + 15) + " 115] /AP << /N 4 0 R >> >>");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return folium_testing::write_pdf(objects);
}

void BM_FooterOnEveryPage(benchmark::State& state) {
  static const Document source = folium_testing::open_text(pages_pdf(5000, 0));
  std::vector<std::size_t> pages(5000);
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = i;
  folium_edit::HeaderFooter footer;
  footer.texts[4] = "Page <<1>> of <<n>>";
  footer.texts[5] = "<<Bates Number#6#1##>>";
  for (auto _ : state) {
    Document doc = source;
    auto done = folium_edit::add_header_footer(doc, pages, footer, true, {2024, 3, 5});
    if (!done) state.SkipWithError(done.error().message().c_str());
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_FooterOnEveryPage)->Unit(benchmark::kMillisecond);

void BM_FlattenTenThousandComments(benchmark::State& state) {
  static const Document source = folium_testing::open_text(pages_pdf(1000, 10));
  std::vector<std::size_t> pages(1000);
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = i;
  for (auto _ : state) {
    Document doc = source;
    auto drawn = folium_edit::flatten::flatten_which(doc, pages, folium_edit::flatten::COMMENTS,
                                                     false);
    if (!drawn || *drawn != 10000) state.SkipWithError("not every comment was flattened");
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_FlattenTenThousandComments)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
