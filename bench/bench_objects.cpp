// Page objects on a busy page: listing a page of 100,000 operations (paragraphs, pictures,
// an added box and filler paths), and moving 1,000 of its objects at once. Each move works
// on a fresh copy of the opened document, as an edit does.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/edit/objects.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

using folium_cos::document::Document;
namespace objects = folium_edit::objects;


std::string stream(const std::string& extra, const std::string& content) {
  return folium_testing::stream_object(content, "", extra);
}

// 1,000 one-word paragraphs (5,000 operations), 1,000 pictures (4,000), one added box (9) and
// filled squares up to `operations` in all.
std::string busy_page(int operations) {
  std::string content;
  for (int i = 0; i < 1000; ++i) {
    const std::string x = std::to_string(20 + i % 20 * 28), y = std::to_string(30 + i / 20 * 14);
    content += "BT /F1 8 Tf " + x + " " + y + " Td (w" + std::to_string(i) + ") Tj ET\n";
  }
  for (int i = 0; i < 1000; ++i) {
    const std::string x = std::to_string(i % 40 * 15), y = std::to_string(i / 40 * 30);
    content += "q 6 0 0 6 " + x + " " + y + " cm /Im0 Do Q\n";
  }
  for (int i = 0; i < (operations - 9000 - 9) / 2; ++i) content += "10 10 2 2 re f\n";
  const std::string box = "q 1 0 0 1 0 0 cm BT /F1 12 Tf 1 0 0 1 110 720 Tm (Box) Tj ET Q";
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> "
      "/XObject << /Im0 5 0 R >> >> /Contents [6 0 R 7 0 R] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /Length 1 >>\nstream\n\x80\nendstream",
      stream("", content),
      stream(" /FLMark /Added /FLAdded << /Kind /Text /Text (Box) /Rect [100 700 200 740] >>", box),
  });
}

void BM_ListAHundredThousandOperations(benchmark::State& state) {
  const Document doc = folium_testing::open_text(busy_page(100000));
  for (auto _ : state) {
    auto listed = objects::editable_objects(doc, 0);
    if (!listed) state.SkipWithError(listed.error().message().c_str());
    benchmark::DoNotOptimize(listed);
  }
}
BENCHMARK(BM_ListAHundredThousandOperations)->Unit(benchmark::kMillisecond);

// A moved picture gains three operations and the moved page must still list, so this page
// leaves room below the operation limit.
void BM_MoveAThousandTargets(benchmark::State& state) {
  const Document doc = folium_testing::open_text(busy_page(90000));
  auto listed = objects::editable_objects(doc, 0);
  if (!listed || listed->size() < 1000) {
    state.SkipWithError("the page lists fewer than 1000 objects");
    return;
  }
  // The added box, 499 paragraphs and 500 pictures.
  std::vector<objects::ObjectTarget> targets{(*listed)[0].target()};
  for (std::size_t i = 1; i < 500; ++i) targets.push_back((*listed)[i].target());
  for (std::size_t i = listed->size() - 500; i < listed->size(); ++i)
    targets.push_back((*listed)[i].target());
  for (auto _ : state) {
    state.PauseTiming();
    Document copy = doc;
    state.ResumeTiming();
    auto done = objects::move_objects(copy, 0, targets, 3, 2);
    if (!done) state.SkipWithError(done.error().message().c_str());
  }
}
BENCHMARK(BM_MoveAThousandTargets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
