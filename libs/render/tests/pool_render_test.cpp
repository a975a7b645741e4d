// The render pool with the real page render job over small documents written here.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "folium/render/raster/render_pool.hpp"
#include "pool_collect.hpp"
#include "render_pdf_writer.hpp"

namespace {

using namespace folium_render::raster;
using namespace std::chrono_literals;

// Runs the pool with its built-in render job on PDFs generated in memory, so parsing, drawing and
// time limits are the real ones. Each test queues requests with set_queue and gathers answers in
// whatever order the workers finish, matching them by key. Failures come back as results with an
// error text, which is why the number of answers still has to equal the number of requests.
RenderRequest req(std::size_t page, float scale = 1.0F) {
  RenderRequest r;
  r.page = page;
  r.scale = scale;
  return r;
}

using pool_test::collect;
using pool_test::expect_every_answer_exhausted;

// A page that keeps the rasteriser busy far beyond any test's patience: every operator
// fills the whole page again.
std::string heavy_page() {
  // The page stays tiny to parse compared with its drawing cost: 200,000 fills of 612 by 792
  // points.
  std::string content = "1 0 0 rg\n";
  for (int i = 0; i < 200'000; ++i) content += "0 0 612 792 re f\n";
  return content;
}

TEST(RenderPoolRealThreads, RendersEveryPageOfADocument) {
  const auto bytes = render_tests::shared_bytes(
      render_tests::make_pdf({{"0 0 1 rg 10 10 100 100 re f"}, {""}, {"", "[0 0 300 400]"}}));
  RenderPool pool(bytes, 3, {});
  // Index 5 is past the three pages. Page 0 is requested twice, as raster and as text, which the
  // pool keeps apart by kind.
  std::vector<RenderRequest> list = {req(0), req(1), req(2), req(5)};
  RenderRequest text = req(0);
  text.kind = RequestKind::Text;
  list.push_back(text);
  pool.set_queue(list);
  auto results = collect(pool, list.size());
  ASSERT_EQ(results.size(), list.size());
  std::set<std::pair<std::size_t, RequestKind>> seen;
  for (const auto& r : results) {
    seen.insert({r.key.page, r.key.kind});
    if (r.key.page == 5) {
      // Messages count pages from 1, so index 5 is named page 6.
      EXPECT_EQ(r.error, "page 6 does not exist");
      continue;
    }
    ASSERT_FALSE(r.error.has_value()) << *r.error;
    if (r.key.kind == RequestKind::Text) {
      EXPECT_TRUE(r.text != nullptr);
      continue;
    }
    // The third page has its own 300 by 400 box; at scale 1 a point becomes one pixel.
    const std::uint32_t w = r.key.page == 2 ? 300 : 612;
    const std::uint32_t h = r.key.page == 2 ? 400 : 792;
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
    ASSERT_EQ(r.pixels.size(), std::size_t{w} * h);
    // Top-left corner is page background (opaque white).
    EXPECT_EQ(r.pixels.bytes()[0], 255);
    EXPECT_EQ(r.pixels.bytes()[3], 255);
  }
  // Five distinct page and kind pairs prove that no answer stood in for another.
  EXPECT_EQ(seen.size(), list.size());
}

TEST(RenderPoolRealThreads, UnreadableBytesAreReportedForEveryJob) {
  const auto bytes = render_tests::shared_bytes("this is not a PDF file at all");
  RenderPool pool(bytes, 3, {});
  pool.set_queue({req(0), req(1), req(2)});
  auto results = collect(pool, 3);
  ASSERT_EQ(results.size(), 3U);
  for (const auto& r : results) EXPECT_EQ(r.error, "the document could not be parsed");
}

TEST(RenderPoolRealThreads, HeavyPageTimesOutThenIsSkipped) {
  const auto bytes = render_tests::shared_bytes(render_tests::make_pdf({{heavy_page()}, {""}}));
  PoolOptions options;
  // Far below the drawing time of the heavy page, yet long enough for the empty page to finish.
  options.time_limit = 300ms;
  auto pool = RenderPool::with_options(bytes, 2, {}, false, std::move(options));
  pool.set_queue({req(0)});
  // The first time-out is on the shared document and is retried on a private copy; the
  // second names the page.
  auto first = collect(pool, 1);
  ASSERT_EQ(first.size(), 1U);
  EXPECT_EQ(first[0].error,
            "page 1 took longer than 1 s and was skipped; the page may be damaged or extremely "
            "complex");
  // Another scale does not give the page a new chance: the failure is remembered by page and kind.
  // Page 1 shows that the pool still works after losing workers.
  pool.set_queue({req(0, 2.0F), req(1)});
  auto again = collect(pool, 2);
  ASSERT_EQ(again.size(), 2U);
  for (const auto& r : again) {
    if (r.key.page == 0) {
      EXPECT_EQ(r.error, "page 1 was skipped earlier because rendering failed or took too long");
    } else {
      EXPECT_FALSE(r.error.has_value()) << *r.error;
    }
  }
}

TEST(RenderPoolRealThreads, OneWorkerWithoutReplacementsIsExhaustedByAHeavyPage) {
  const auto bytes = render_tests::shared_bytes(render_tests::make_pdf({{heavy_page()}, {""}}));
  PoolOptions options;
  options.time_limit = 300ms;
  auto pool =
      RenderPool::with_options(bytes, 1, {}, false, std::move(options)).without_replacements();
  // With no successor allowed, the silent retry cannot happen, so even the page that timed out
  // gets the exhaustion text instead of its own.
  expect_every_answer_exhausted(pool, {req(0), req(1)});
}

TEST(RenderPoolRealThreads, InlinePoolUsesTheSinglePageRenderer) {
  const auto bytes = render_tests::shared_bytes(render_tests::make_pdf({{""}}));
  auto pool = RenderPool::new_inline(bytes, {});
  EXPECT_FALSE(pool.try_recv().has_value());
  // An inline pool draws inside try_recv, so the very next poll returns the page without waiting.
  pool.set_queue({req(0)});
  auto r = pool.try_recv();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->width, 612U);
  EXPECT_EQ(r->height, 792U);
}

}  // namespace
