// Our pixels judged against mutool's rendering of the same page.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "folium/render/raster/renderer.hpp"
#include "folium/testing/tools.hpp"
#include "render_pdf_writer.hpp"

namespace {

using namespace folium_render::raster;

struct Pam {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 0;
    std::string data;
};

// Reads the header fields and the samples of a PAM file.
Pam read_pam(const std::string& bytes) {
    Pam pam;
    const std::size_t end = bytes.find("ENDHDR\n");
    if (end == std::string::npos) return pam;
    const std::string header = bytes.substr(0, end);
    const auto field = [&](const std::string& name) -> std::uint32_t {
        const std::size_t at = header.find(name + " ");
        return at == std::string::npos ? 0 : static_cast<std::uint32_t>(std::strtoul(header.c_str() + at + name.size() + 1, nullptr, 10));
    };
    pam.width = field("WIDTH");
    pam.height = field("HEIGHT");
    pam.depth = field("DEPTH");
    pam.data = bytes.substr(end + 7);
    return pam;
}

std::string sample_page() {
    std::string c;
    c += "BT /F1 14 Tf 16 TL 50 740 Td ";
    for (int i = 0; i < 30; ++i) c += "(Line " + std::to_string(i) + ": The quick brown fox jumps over the lazy dog.) ' ";
    c += "ET ";
    c += "0.2 0.4 0.8 rg 350 500 200 120 re f ";
    c += "4 w 0.8 0.1 0.1 RG 360 300 m 540 460 l 540 300 l h S ";
    c += "q 0.5 0 0 0.5 0 0 cm 0 0.6 0 rg 700 100 150 150 re f Q ";
    c += "q 120 0 0 90 400 100 cm /Im Do Q ";
    std::string image;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            image += static_cast<char>(x * 16);
            image += static_cast<char>(y * 16);
            image += static_cast<char>(128);
        }
    render_tests::PdfWriter w;
    const int font = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const int im = w.add_stream("/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB /BitsPerComponent 8", image);
    const int contents = w.add_stream("", c);
    const int tree = w.reserve();
    const int page = w.add("<< /Type /Page /Parent " + std::to_string(tree) + " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 " +
                           std::to_string(font) + " 0 R >> /XObject << /Im " + std::to_string(im) + " 0 R >> >> /Contents " +
                           std::to_string(contents) + " 0 R >>");
    w.set(tree, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    return w.finish(w.add("<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>"));
}

TEST(RasterPixels, AgreeWithMutoolAt150Dpi) {
    FOLIUM_REQUIRE_TOOL("mutool");
    const std::string pdf = sample_page();
    folium_testing::TempDir dir;
    folium_testing::write_file(dir / "page.pdf", pdf);
    const auto drawn = folium_testing::run_tool(
        {"mutool", "draw", "-q", "-r", "150", "-c", "rgba", "-o", (dir / "page.pam").string(), (dir / "page.pdf").string(), "1"});
    ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
    const Pam pam = read_pam(folium_testing::read_file(dir / "page.pam"));
    ASSERT_EQ(pam.depth, 4U);

    PageRenderer renderer(render_tests::shared_bytes(pdf), {});
    RenderRequest q;
    q.scale = 150.0F / 72.0F;
    const RenderedPage ours = renderer.render(q);
    ASSERT_FALSE(ours.error);
    ASSERT_EQ(ours.width, pam.width);
    ASSERT_EQ(ours.height, pam.height);
    ASSERT_EQ(pam.data.size(), ours.pixels.bytes().size());
    const auto bytes = ours.pixels.bytes();
    std::size_t close = 0;
    std::size_t inked = 0;
    for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
        // mutool leaves the page transparent where nothing is drawn: put its premultiplied
        // pixels over our white background before comparing.
        bool same = bytes[i * 4 + 3] == 255;
        const int alpha = static_cast<unsigned char>(pam.data[i * 4 + 3]);
        for (std::size_t k = 0; k < 3; ++k) {
            const int a = bytes[i * 4 + k];
            const int b = static_cast<unsigned char>(pam.data[i * 4 + k]) + 255 - alpha;
            same = same && std::abs(a - b) <= 8;
        }
        close += same ? 1 : 0;
        inked += bytes[i * 4] != 255 ? 1 : 0;
    }
    // The page is not blank, and at least 99 % of the pixels agree within 8 levels.
    EXPECT_GT(inked, ours.pixels.size() / 20);
    EXPECT_GE(close * 100, ours.pixels.size() * 99) << close << " of " << ours.pixels.size();
}

}  // namespace
