// Making documents: 10 MB of text laid out on pages (target: under 1 s), 10,000 blank pages,
// and a 6000 x 4000 PNG made into a page (target: peak memory under 3x the decoded picture,
// reported as the counter peak_over_decoded); writing 200 Flate RGB images of 1000 x 1000 out
// as PNG files (target: within 1.5x of pdfimages -png on the same file, timed beside it).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "folium/create/create.hpp"
#include "folium/cos/writer.hpp"
#include "folium/testing/bench_tools.hpp"
#include "folium/create/extract.hpp"
#include "folium/create/images.hpp"

namespace {

void BM_FromText10MB(benchmark::State& state) {
  std::string text;
  text.reserve(10 << 20);
  std::size_t line = 0;
  while (text.size() < (10u << 20))
    text += "Line " + std::to_string(line++) + " of a long plain text report, with words to wrap.\n";
  for (auto _ : state) {
    auto doc = folium_create::from_text("Report", text, 612, 792, 11);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FromText10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The most blank pages a new document takes, at once: each page joins the tree in a time
// that does not grow with the pages before it.
void BM_Blank10000Pages(benchmark::State& state) {
  for (auto _ : state) {
    auto doc = folium_create::blank(595, 842, 10000);
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_Blank10000Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_FromImagesPng6000x4000(benchmark::State& state) {
  const std::uint32_t w = 6000, h = 4000;
  std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4);
  for (std::size_t p = 0; p < std::size_t{w} * h; ++p) {
    rgba[p * 4] = static_cast<std::uint8_t>(p);
    rgba[p * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
    rgba[p * 4 + 2] = static_cast<std::uint8_t>(p >> 16);
    rgba[p * 4 + 3] = 255;
  }
  auto png = folium_create::png_from_rgba(rgba, w, h);
  rgba = {};
  rgba.shrink_to_fit();
  const std::vector<folium_create::ImageFile> files{{"big.png", std::move(*png)}};
  const long before = peak_kib();
  for (auto _ : state) {
    auto doc = folium_create::from_images(files);
    benchmark::DoNotOptimize(doc);
  }
  const double decoded_kib = static_cast<double>(w) * h * 3 / 1024;
  state.counters["peak_growth_MiB"] = static_cast<double>(peak_kib() - before) / 1024;
  state.counters["peak_over_decoded"] = static_cast<double>(peak_kib() - before) / decoded_kib;
}
BENCHMARK(BM_FromImagesPng6000x4000)->Unit(benchmark::kMillisecond)->Iterations(1);

// 200 pages, each with its own Flate RGB image of 1000 x 1000 (the same samples).
folium_create::Document two_hundred_images() {
  using folium_cos::object::Dict;
  using folium_cos::object::Object;
  std::vector<std::uint8_t> rgb(1000 * 1000 * 3);
  for (std::size_t k = 0; k < rgb.size(); ++k) rgb[k] = static_cast<std::uint8_t>((k * 7) ^ (k >> 9));
  auto doc = folium_create::Document::new_empty();
  const auto stream = folium_cos::object::Stream::flate(Dict{}, rgb);
  for (int i = 0; i < 200; ++i) {
    Dict d;
    d.set("Type", Object::name("XObject"));
    d.set("Subtype", Object::name("Image"));
    d.set("Width", 1000);
    d.set("Height", 1000);
    d.set("ColorSpace", Object::name("DeviceRGB"));
    d.set("BitsPerComponent", 8);
    d.set("Filter", Object::name("FlateDecode"));
    folium_cos::object::Stream s = stream;
    s.dict = std::move(d);
    const auto ref = doc.add(Object(std::move(s)));
    Dict x;
    x.set("Im0", ref);
    Dict res;
    res.set("XObject", std::move(x));
    (void)folium_create::add_page(doc, 1000, 1000, std::move(res), "q 1000 0 0 1000 0 0 cm /Im0 Do Q\n");
  }
  return doc;
}

void BM_ExtractImages200(benchmark::State& state) {
  const auto doc = two_hundred_images();
  std::vector<std::size_t> pages(200);
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = i;
  for (auto _ : state) {
    auto out = folium_create::extract::extract_images(doc, pages, 0);
    if (out.images.size() != 200) state.SkipWithError("not every image was exported");
    benchmark::DoNotOptimize(out);
  }
  // The peer on the same file, as a whole process writing its PNG files.
  auto bytes = folium_cos::writer::write_full(doc, {});
  const std::string pdf = folium_testing::temp_file(
      "images.pdf", std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  const auto dir = std::filesystem::path(pdf).parent_path();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = folium_testing::spawn_quiet("/usr/bin/pdfimages",
                                                {"-png", pdf, (dir / "img").string()}, {});
  const int rc = folium_testing::wait_exit(pid);
  const double peer = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (rc == 0) state.counters["pdfimages_ms"] = peer * 1000;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ExtractImages200)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
