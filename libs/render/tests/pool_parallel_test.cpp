// Workers of one pool rendering pages of one shared document at the same time must give the
// pixels a single worker gives.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "folium/render/raster/job.hpp"
#include "folium/render/raster/render_pool.hpp"
#include "folium/render/text/extract.hpp"
#include "folium/render/text/queries.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "mupdf/document.hpp"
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
  c += "BT /F1 " + std::to_string(9 + i) + " Tf 72 740 Td (Page " + n +
       " of the shared parse) Tj ET\n";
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
    annots.push_back(
        {"<< /Type /Annot /Subtype /Highlight /Rect [70 390 300 440] /C [1 1 0] "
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

// What one job gave: the pixels' hash and size, or the page's plain text.
struct Outcome {
  std::uint64_t hash = 0;
  std::uint32_t width = 0;
  std::string text;
  std::string error;
};

Outcome run_job(ParsedDocument& document, RenderCache& cache, const RenderConfig& config,
                const RenderRequest& request) {
  Outcome out;
  auto result = render_page(document, cache, config.settings(), false, std::nullopt, request);
  if (auto* failed = std::get_if<JobFailed>(&result)) {
    out.error = failed->message;
    return out;
  }
  auto& done = std::get<JobDone>(result);
  out.hash = fnv1a(done.pixels.bytes().data(), done.pixels.bytes().size());
  out.width = done.width;
  if (done.text) out.text = folium_render::text::plain_text(*done.text);
  return out;
}

// A worker that finds the shared document busy opens a reader of its own and draws and reads
// there: the same pixels and text as the shared document gives, its layer choices honoured,
// and the reader kept for the worker's next jobs.
TEST(RenderPoolParallelThreads, AWorkerFindingTheDocumentBusyUsesItsOwnReader) {
  const std::string layered = folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R] /D << /OFF [4 0 R] >> >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 5 0 R /Resources << "
      "/Properties << /A 4 0 R >> /Font << /F1 6 0 R >> >> >>",
      "<< /Type /OCG /Name (Red) >>",
      "<< /Length 77 >>\nstream\n"
      "/OC /A BDC 1 0 0 rg 0 0 100 100 re f BT /F1 12 Tf 10 50 Td (Alpha) Tj ET EMC\n"
      "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
  });
  RenderConfig shown;
  shown.layers =
      std::make_shared<const std::vector<LayerChoice>>(std::vector<LayerChoice>{{4, 0, true}});
  struct Case {
    std::string pdf;
    RenderConfig config;
    std::size_t pages;
  };
  const std::vector<Case> cases = {
      {shared_document(), {}, 4}, {layered, {}, 1}, {layered, shown, 1}};
  for (const Case& c : cases) {
    auto document = parse(render_tests::shared_bytes(c.pdf), nullptr);
    ASSERT_TRUE(document);
    for (std::size_t page = 0; page < c.pages; ++page) {
      for (const RequestKind kind : {RequestKind::Raster, RequestKind::Text}) {
        RenderRequest request;
        request.page = page;
        request.kind = kind;
        RenderCache plain;
        const Outcome expected = run_job(*document, plain, c.config, request);
        ASSERT_EQ(expected.error, "");
        EXPECT_FALSE(plain.reader) << "a cache that is not a worker's opens no reader";

        RenderCache worker = RenderCache::for_worker();
        Outcome busy;
        {
          // Another job holds the shared document meanwhile.
          const std::lock_guard held(document->mutex);
          std::thread([&] { busy = run_job(*document, worker, c.config, request); }).join();
        }
        EXPECT_EQ(busy.error, "");
        EXPECT_EQ(busy.hash, expected.hash) << "page " << page;
        EXPECT_EQ(busy.width, expected.width);
        EXPECT_EQ(busy.text, expected.text);
        ASSERT_TRUE(worker.reader);
        const OwnReader* reader = worker.reader.get();
        // Later jobs of the worker stay on its reader, lock free or not.
        const Outcome again = run_job(*document, worker, c.config, request);
        EXPECT_EQ(again.hash, expected.hash);
        EXPECT_EQ(again.text, expected.text);
        EXPECT_EQ(worker.reader.get(), reader);
      }
    }
  }
}

// The first worker to read the shared document keeps it; a second worker reads its own from
// its first job although the shared document is free, and both give the same pixels and text.
TEST(RenderPoolParallelThreads, OneWorkerKeepsTheSharedDocument) {
  auto document = parse(render_tests::shared_bytes(shared_document()), nullptr);
  ASSERT_TRUE(document);
  RenderCache first = RenderCache::for_worker();
  RenderCache second = RenderCache::for_worker();
  for (const RequestKind kind : {RequestKind::Raster, RequestKind::Text}) {
    RenderRequest request;
    request.kind = kind;
    const Outcome a = run_job(*document, first, {}, request);
    const Outcome b = run_job(*document, second, {}, request);
    ASSERT_EQ(a.error, "");
    ASSERT_EQ(b.error, "");
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.text, b.text);
    EXPECT_FALSE(first.reader);
    EXPECT_TRUE(second.reader);
  }
}

}  // namespace
