// Pages per second: rendering a text-heavy and an image-heavy page at 72, 150 and 300 dpi,
// and extracting the text of the text-heavy page; mutool draw and pdftotext on the same pages.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "folium/platform/memory.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/testing/bench_tools.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

using namespace folium_render::raster;
using folium_testing::write_pdf;

// The program's allocator policy, so that pages are measured as the program reads them.
const bool memory_policy = (folium_platform::keep_working_memory(), true);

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

// The outside judges on the same pages, so that both sides print beside each other. Skipped
// when the tool is not installed.

// mutool's own timing of `pages` renders of page 1 (its "total N ms" line), so process
// start-up is not counted; seconds per page.
void mutool_at(benchmark::State& state, const std::string& pdf) {
    const std::string path = folium_testing::temp_file("page.pdf", pdf);
    constexpr int pages = 10;
    std::string list = "1";
    for (int i = 1; i < pages; ++i) list += ",1";
    const std::string command = "mutool draw -q -s t -r " + std::to_string(state.range(0)) + " -c rgba " + path +
                                " " + list + " 2>&1";
    for (auto _ : state) {
        const auto out = folium_testing::run_command(command);
        const std::size_t at = out ? out->out.find("total ") : std::string::npos;
        if (at == std::string::npos) {
            state.SkipWithError("mutool draw did not run");
            break;
        }
        state.SetIterationTime(std::strtod(out->out.c_str() + at + 6, nullptr) / 1000.0 / pages);
    }
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

void BM_MutoolDrawTextPage(benchmark::State& state) { mutool_at(state, text_heavy()); }
BENCHMARK(BM_MutoolDrawTextPage)->Arg(72)->Arg(150)->Arg(300)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MutoolDrawImagePage(benchmark::State& state) { mutool_at(state, image_heavy()); }
BENCHMARK(BM_MutoolDrawImagePage)->Arg(72)->Arg(150)->Arg(300)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// pdftotext on a file of 101 copies of the text page less its time on the first page alone:
// seconds per page without process start-up.
void BM_PdftotextTextPage(benchmark::State& state) {
    constexpr int copies = 101;
    const std::string page = text_heavy();
    // The same page object listed many times in the page tree.
    std::string kids;
    for (int i = 0; i < copies; ++i) kids += "3 0 R ";
    std::string many = page;
    const std::string from = "/Kids [3 0 R] /Count 1";
    many.replace(many.find(from), from.size(), "/Kids [" + kids + "] /Count " + std::to_string(copies));
    const std::string one_path = folium_testing::temp_file("one.pdf", page);
    const std::string many_path = folium_testing::temp_file("many.pdf", many);
    for (auto _ : state) {
        const auto one = folium_testing::run_command("pdftotext -q " + one_path + " -");
        const auto all = folium_testing::run_command("pdftotext -q " + many_path + " -");
        if (!one || !all) {
            state.SkipWithError("pdftotext did not run");
            break;
        }
        state.SetIterationTime(std::max(all->seconds - one->seconds, 0.0) / (copies - 1));
    }
    std::filesystem::remove_all(std::filesystem::path(one_path).parent_path());
    std::filesystem::remove_all(std::filesystem::path(many_path).parent_path());
}
BENCHMARK(BM_PdftotextTextPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
