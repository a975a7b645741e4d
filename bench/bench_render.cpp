// Pages per second: rendering a text-heavy and an image-heavy page at 72, 150 and 300 dpi,
// and extracting the text of the text-heavy page.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "folium/render/raster/renderer.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

using namespace folium_render::raster;
using folium_testing::write_pdf;

std::string stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// One letter page of 60 lines of 9 pt text in two columns.
std::string text_heavy() {
    std::string c = "BT /F1 9 Tf 11 TL ";
    for (int col = 0; col < 2; ++col) {
        c += "1 0 0 1 " + std::to_string(40 + col * 280) + " 750 Tm ";
        for (int i = 0; i < 60; ++i)
            c += "(Line " + std::to_string(i) + " of a page full of words that wrap in columns.) ' ";
    }
    c += "ET";
    return write_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
                      stream("", c)},
                     1);
}

// One letter page with four 512 × 512 RGB images.
std::string image_heavy() {
    std::string pixels;
    pixels.reserve(512 * 512 * 3);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            pixels += static_cast<char>(x / 2);
            pixels += static_cast<char>(y / 2);
            pixels += static_cast<char>((x ^ y) & 0xFF);
        }
    std::string c;
    for (int i = 0; i < 4; ++i)
        c += "q 250 0 0 350 " + std::to_string(40 + (i % 2) * 280) + " " + std::to_string(40 + (i / 2) * 370) + " cm /Im Do Q ";
    return write_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im 4 0 R >> >> /Contents 5 0 R >>",
                      stream("/Type /XObject /Subtype /Image /Width 512 /Height 512 /ColorSpace /DeviceRGB /BitsPerComponent 8", pixels),
                      stream("", c)},
                     1);
}

SharedBytes bytes_of(const std::string& s) { return std::make_shared<const std::vector<std::uint8_t>>(s.begin(), s.end()); }

void render_at(benchmark::State& state, const std::string& pdf) {
    PageRenderer renderer(bytes_of(pdf), {});
    RenderRequest q;
    q.scale = static_cast<float>(state.range(0)) / 72.0F;
    for (auto _ : state) {
        RenderedPage out = renderer.render(q);
        benchmark::DoNotOptimize(out.pixels.bytes().data());
        if (out.error) state.SkipWithError(out.error->c_str());
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RenderTextPage(benchmark::State& state) {
    static const std::string pdf = text_heavy();
    render_at(state, pdf);
}
BENCHMARK(BM_RenderTextPage)->Arg(72)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_RenderImagePage(benchmark::State& state) {
    static const std::string pdf = image_heavy();
    render_at(state, pdf);
}
BENCHMARK(BM_RenderImagePage)->Arg(72)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_ExtractTextPage(benchmark::State& state) {
    PageRenderer renderer(bytes_of(text_heavy()), {});
    RenderRequest q;
    q.kind = RequestKind::Text;
    for (auto _ : state) {
        RenderedPage out = renderer.render(q);
        benchmark::DoNotOptimize(out.text);
        if (out.error) state.SkipWithError(out.error->c_str());
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExtractTextPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
