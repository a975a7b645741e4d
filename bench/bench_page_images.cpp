// Page pictures on busy pages: listing a page that draws 10,000 clipped pictures, and one
// transform on a page of 100,000 operations. Each transform works on a fresh copy of the
// opened document, as an edit does.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/edit/images.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

using folium_cos::document::Document;


std::string page_pdf(const std::string& content) {
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 4 0 R "
       ">> >> /Contents 5 0 R >>",
       "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
       "/BitsPerComponent 8 /Length 1 >>\nstream\n\x80\nendstream",
       folium_testing::stream_object(content)});
}

// Each picture in its own block, under a rectangle clip of its own.
std::string clipped_draws(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const std::string x = std::to_string(i % 60 * 10), y = std::to_string(i / 60 % 79 * 10);
    out += "q " + x + " " + y + " 8 8 re W n 8 0 0 8 " + x + " " + y + " cm /Im0 Do Q\n";
  }
  return out;
}

void BM_ListTenThousandClippedPictures(benchmark::State& state) {
  const Document doc = folium_testing::open_text(page_pdf(clipped_draws(10000)));
  for (auto _ : state) {
    auto images = folium_edit::images::page_images(doc, 0);
    if (!images || images->size() != 10000) state.SkipWithError("listing failed");
    benchmark::DoNotOptimize(images);
  }
}
BENCHMARK(BM_ListTenThousandClippedPictures)->Unit(benchmark::kMillisecond);

void BM_TransformOnAHundredThousandOperations(benchmark::State& state) {
  // 100,000 operations: 24,999 filled squares (four each) and one picture in the middle.
  std::string content;
  for (int i = 0; i < 12500; ++i) content += "0.5 g 10 10 20 20 re f Q\n";
  content += "q 100 0 0 100 50 50 cm /Im0 Do Q\n";
  for (int i = 0; i < 12499; ++i) content += "0.5 g 10 10 20 20 re f Q\n";
  const Document doc = folium_testing::open_text(page_pdf(content));
  const folium_edit::images::ImageChange move{
      folium_edit::images::ImageChange::Transform{{1, 0, 0, 1, 10, 10}}};
  for (auto _ : state) {
    state.PauseTiming();
    Document copy = doc;
    state.ResumeTiming();
    auto done = folium_edit::images::change_image(copy, 0, 0, move);
    if (!done) state.SkipWithError(done.error().message().c_str());
  }
}
BENCHMARK(BM_TransformOnAHundredThousandOperations)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
