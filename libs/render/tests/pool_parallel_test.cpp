// Workers of one pool rendering pages of one shared document at the same time must give the
// pixels a single worker gives.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "folium/render/raster/render_pool.hpp"
#include "render_pdf_writer.hpp"

namespace {

using namespace folium_render::raster;
using namespace std::chrono_literals;

constexpr std::size_t PAGES = 16;

// Page `i`: text in several sizes, filled and stroked shapes, a clip and an inline image, all
// placed by the page number so that no two pages look alike.
std::string page_content(std::size_t i) {
    const std::string n = std::to_string(i);
    const std::string x = std::to_string(40 + 17 * i);
    std::string c;
    c += "q 0." + std::to_string(i % 10) + " 0.3 0.7 rg " + x + " 500 180 120 re f Q\n";
    c += "q 2 w 0.8 0.1 0.1 RG 60 " + x + " m 300 700 400 100 550 " + x + " c S Q\n";
    c += "q 100 100 200 200 re W n 0 0.6 0 rg 0 0 612 792 re f Q\n";
    c += "BT /F1 " + std::to_string(9 + i) + " Tf 72 740 Td (Page " + n + " of the shared parse) Tj ET\n";
    c += "BT /F1 30 Tf 0 0 1 rg 72 400 Td (ABC " + n + ") Tj ET\n";
    std::string image;
    for (int p = 0; p < 16; ++p) {
        image += static_cast<char>((p * 16 + static_cast<int>(i) * 9) & 0xFF);
        image += static_cast<char>(p * 13);
        image += static_cast<char>(255 - p * 15);
    }
    c += "q 120 0 0 80 " + x + " 250 cm BI /W 4 /H 4 /CS /RGB /BPC 8 ID " + image + " EI Q\n";
    return c;
}

std::string shared_document() {
    std::vector<render_tests::PageSpec> pages;
    std::vector<std::vector<std::string>> annots;
    for (std::size_t i = 0; i < PAGES; ++i) {
        pages.push_back({page_content(i)});
        annots.push_back({"<< /Type /Annot /Subtype /Highlight /Rect [70 390 300 440] /C [1 1 0] "
                          "/QuadPoints [70 440 300 440 70 390 300 390] >>"});
    }
    return render_tests::make_pdf(pages, annots);
}

std::uint64_t fnv1a(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ULL;
    }
    return h;
}

// The hash of every page's pixels as `workers` workers render them.
std::map<std::size_t, std::uint64_t> page_hashes(std::size_t workers, float scale) {
    const auto bytes = render_tests::shared_bytes(shared_document());
    RenderPool pool(bytes, workers, {});
    std::vector<RenderRequest> requests;
    for (std::size_t i = 0; i < PAGES; ++i) {
        RenderRequest r;
        r.page = i;
        r.scale = scale;
        requests.push_back(r);
    }
    pool.set_queue(requests);
    std::map<std::size_t, std::uint64_t> out;
    const auto give_up = std::chrono::steady_clock::now() + 120s;
    while (out.size() < PAGES && std::chrono::steady_clock::now() < give_up) {
        auto r = pool.try_recv();
        if (!r) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        EXPECT_FALSE(r->error.has_value()) << "page " << r->key.page << ": " << *r->error;
        EXPECT_EQ(r->pixels.size(), std::size_t{r->width} * r->height);
        out[r->key.page] = fnv1a(r->pixels.bytes().data(), r->pixels.bytes().size());
    }
    return out;
}

TEST(RenderPoolParallelThreads, FourWorkersDrawTheSamePixelsAsOne) {
    const auto one = page_hashes(1, 0.75F);
    const auto four = page_hashes(4, 0.75F);
    ASSERT_EQ(one.size(), PAGES);
    ASSERT_EQ(four.size(), PAGES);
    std::set<std::uint64_t> distinct;
    for (std::size_t i = 0; i < PAGES; ++i) {
        EXPECT_EQ(one.at(i), four.at(i)) << "page " << i;
        distinct.insert(one.at(i));
    }
    // Every page has its own drawing: equal hashes would mean pages were mixed up or blank.
    EXPECT_EQ(distinct.size(), PAGES);
}

}  // namespace
