// The structure summary of large documents: a 10,000-page file and a file whose single
// page carries 100,000 annotations.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/render/inspect/inspect.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "keep_memory.hpp"

namespace {

using folium_testing::write_pdf;

// 10,000 pages in a tree of 100 nodes of 100 pages, each page with a font, a link and a
// comment, an outline entry per page and page labels.
std::string many_pages() {
  // References are written as plain numbers, and an object's number is its place in the list,
  // counted from 1. The order of the pushes is therefore fixed: 1 catalogue, 2 page root, 3
  // outline root, 4 font, 5 to 104 the tree nodes, then the pages, then the outline items.
  constexpr int nodes = 100, per_node = 100;
  std::vector<std::string> o;
  // The labels have two ranges: the first ten pages are i to x in small roman numerals, and from
  // page index 10 on they run A-1, A-2 and so forth.
  o.push_back(
      "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R "
      "/PageLabels << /Nums [0 << /S /r >> 10 << /S /D /P (A-) >>] >> >>");
  std::string kids;
  for (int n = 0; n < nodes; ++n) kids += std::to_string(5 + n) + " 0 R ";
  o.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(nodes * per_node) +
              " >>");
  // With 100 nodes the first page is object 105. Each page takes three objects (page, link,
  // comment), so the outline items start at 105 + 30,000 = 30105. Adding an object per page means
  // changing every factor of 3 in this function.
  const int first_page = 5 + nodes;
  const int first_item = first_page + nodes * per_node * 3;
  o.push_back("<< /Type /Outlines /First " + std::to_string(first_item) + " 0 R >>");
  o.push_back("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial >>");
  for (int n = 0; n < nodes; ++n) {
    std::string page_kids;
    for (int k = 0; k < per_node; ++k)
      page_kids += std::to_string(first_page + 3 * (n * per_node + k)) + " 0 R ";
    // Node n lists the pages from n * 100 on: node 1 begins with object 105 + 3 * 100 = 405.
    o.push_back("<< /Type /Pages /Parent 2 0 R /Kids [" + page_kids + "] /Count " +
                std::to_string(per_node) + " >>");
  }
  for (int p = 0; p < nodes * per_node; ++p) {
    const int self = first_page + 3 * p;
    // The parent comes from integer division: page 250 belongs to node 2, which is object 7. This
    // has to match the kids listed above.
    o.push_back("<< /Type /Page /Parent " + std::to_string(5 + p / per_node) +
                " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Annots [" +
                std::to_string(self + 1) + " 0 R " + std::to_string(self + 2) + " 0 R] >>");
    // The link leads to its own page, so its destination is a page that exists.
    o.push_back("<< /Subtype /Link /Rect [0 0 10 10] /Dest [" + std::to_string(self) +
                " 0 R /Fit] >>");
    o.push_back("<< /Subtype /Text /Rect [0 0 10 10] /Contents (note) /M (D:20240101000000) >>");
  }
  for (int p = 0; p < nodes * per_node; ++p) {
    const int self = first_item + p;
    // The items form one flat chain through /Next, and the last has none, which ends it. Item 0 is
    // object 30105, titled "Page 1", and points to page object 105 and on to item 30106.
    o.push_back("<< /Title (Page " + std::to_string(p + 1) + ") /Dest [" +
                std::to_string(first_page + 3 * p) + " 0 R /Fit]" +
                (p + 1 < nodes * per_node ? " /Next " + std::to_string(self + 1) + " 0 R" : "") +
                " >>");
  }
  return write_pdf(o);
}

// 10,000 pages as direct kids of the root: every page lookup walks the one long list.
std::string flat_pages() { return folium_testing::blank_pdf(10'000); }

std::string many_annotations() {
  constexpr int count = 100'000;
  std::vector<std::string> o;
  o.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  o.push_back("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::string refs;
  // The annotations follow the catalogue, the page root and the page, so they are objects 4 to
  // 100003.
  for (int i = 0; i < count; ++i) refs += std::to_string(4 + i) + " 0 R ";
  o.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + refs + "] >>");
  for (int i = 0; i < count; ++i) {
    // As 7919 is 10 * 792 - 1, the top edge steps down by one: 0, 791, 790 and so on, back to 0 at
    // i = 792. The file order is thus not the order of position, and each height recurs over a
    // hundred times. The largest product, about 792 million, fits a 32-bit int.
    const int top = (i * 7919) % 792;
    // The doubled backslashes reach the PDF as the escapes \r\n, so each comment's text holds a CR
    // LF line break.
    o.push_back("<< /Subtype /Highlight /Rect [0 0 10 " + std::to_string(top) +
                "] /QuadPoints [0 0 1 0 0 1 1 1] /T (reader) /Contents (a\\r\\nb) >>");
  }
  return write_pdf(o);
}

void run(benchmark::State& state, const folium_cos::bytes::Buffer& bytes) {
  for (auto _ : state) {
    // Each pass starts again from the raw bytes, so reading the file structure is part of the
    // time.
    auto info = folium_render::inspect::inspect(bytes, std::nullopt);
    if (!info) state.SkipWithError(info.error().message().c_str());
    benchmark::DoNotOptimize(info);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes->size()));
}

void BM_InspectTenThousandPages(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count. The
  // static buffer is made once, ahead of the timed loop.
  static const auto bytes = folium_testing::buffer_of(many_pages());
  run(state, bytes);
}
BENCHMARK(BM_InspectTenThousandPages)->Unit(benchmark::kMillisecond);

void BM_InspectTenThousandFlatPages(benchmark::State& state) {
  static const auto bytes = folium_testing::buffer_of(flat_pages());
  run(state, bytes);
}
BENCHMARK(BM_InspectTenThousandFlatPages)->Unit(benchmark::kMillisecond);

void BM_InspectHundredThousandAnnotations(benchmark::State& state) {
  static const auto bytes = folium_testing::buffer_of(many_annotations());
  run(state, bytes);
}
BENCHMARK(BM_InspectHundredThousandAnnotations)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
