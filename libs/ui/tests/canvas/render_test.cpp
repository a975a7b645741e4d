// Render requests and the image caches of a tab: admission within the budgets, thumbnails,
// page text, results applied within the per-frame upload limits, and stale pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "folium/testing/render_results.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/render.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

using folium_render::inspect::PageInfo;
using namespace folium_render::raster;
using namespace folium_ui::canvas;
using folium_testing::blank_page_image;
using folium_testing::QueuedRenderPort;

std::vector<PageInfo> sized_pages(std::size_t n, float w = 612, float h = 792) {
  std::vector<PageInfo> pages(n);
  for (auto& p : pages) p.size = {w, h};
  return pages;
}

DocView render_view(std::size_t n) {
  DocView view;
  view.doc = folium_engine::DocId(1);
  view.page_count = n;
  return view;
}

RenderRequest whole(std::size_t page, float scale) {
  RenderRequest r;
  r.page = page;
  r.scale = scale;
  r.generation = quantise(scale);
  return r;
}

// Pages 0 .. `pages` - 1 of `view`, each shown and queued whole at `scale`, with a blank
// `side` × `side` image for each waiting in `port`.
void queue_shown_pages(DocView& view, QueuedRenderPort& port, std::size_t pages, float scale,
                       std::uint32_t side) {
  for (std::size_t p = 0; p < pages; ++p) {
    const auto r = whole(p, scale);
    view.render.queue.push_back(r);
    view.render.visible.insert(p);
    port.results.push_back(blank_page_image(r, side, side));
  }
}

std::uint64_t map_total(const std::map<std::uint64_t, PageTex>& map) {
  std::uint64_t total = 0;
  for (const auto& [page, tex] : map) total += tex.bytes();
  return total;
}

std::size_t count_kind(const std::vector<RenderRequest>& list, bool text) {
  return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [text](const auto& r) {
    return (r.kind == RequestKind::Text) == text;
  }));
}

TEST(RenderQueue, AdmitsTheFirstWantOfAPageAndAtMost24OffScreenPages) {
  const auto pages = sized_pages(40, 10, 10);
  DocView view = render_view(40);
  view.render.requests = {whole(3, 2.0f), whole(3, 1.0f)};
  auto out = view.prepare_render_queue(pages, 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].scale, 2.0f);

  for (std::size_t p = 0; p < 25; ++p) view.render.requests.push_back(whole(p, 1.0f));
  out = view.prepare_render_queue(pages, 1);
  ASSERT_EQ(out.size(), 24u);  // small pages: the count ends it, not the bytes
  EXPECT_EQ(out.back().page, 23u);
  // A visible page is admitted beyond the count.
  view.render.visible = {30};
  for (std::size_t p = 0; p < 24; ++p) view.render.requests.push_back(whole(p, 1.0f));
  view.render.requests.push_back(whole(30, 1.0f));
  out = view.prepare_render_queue(pages, 1);
  EXPECT_EQ(out.size(), 25u);
  // Pages beyond the document are never asked for.
  view.render.requests = {whole(40, 1.0f)};
  EXPECT_TRUE(view.prepare_render_queue(pages, 1).empty());
}

TEST(RenderQueue, ThumbnailsShareTheirBudgetAndWishesAreCapped) {
  const auto pages = sized_pages(300);
  DocView view = render_view(300);
  for (std::uint64_t p = 0; p < 200; ++p) view.need_thumbnail(p, false);
  const auto out = view.prepare_render_queue(pages, 1);
  ASSERT_EQ(out.size(), 200u);
  const float k = 0.98f * std::sqrt(98304.0f / 307200.0f);
  const float s = std::min(240.0f / 612, 320.0f / 792) * k;
  for (const auto& r : out) {
    EXPECT_EQ(r.scale, s);
    EXPECT_EQ(r.generation, kThumbBit | std::bit_cast<std::uint32_t>(s));
    const auto [w, h] = pixel_size(612, 792, r.scale);
    EXPECT_LE(image_bytes(w, h), 98'304u);
  }
  view.render.thumbs_wanted.clear();
  for (std::uint64_t p = 0; p < 256; ++p) view.need_thumbnail(p, p == 0);
  view.need_thumbnail(256, false);
  EXPECT_FALSE(view.render.thumbs_wanted.contains(256));
  view.need_thumbnail(257, true);
  EXPECT_TRUE(view.render.thumbs_wanted.contains(257));
  EXPECT_EQ(view.render.thumbs_wanted.size(), 256u);
  view.need_thumbnail(299, true);
  view.need_thumbnail(500, true);  // beyond the document
  EXPECT_FALSE(view.render.thumbs_wanted.contains(500));
}

TEST(RenderQueue, TextRequestsFollowTheVisiblePagesAndTheFind) {
  struct Case {
    const char* name;
    bool hand;
    bool find;
    const char* query;
    std::size_t text;
  };
  for (const Case c :
       {Case{"select", false, false, "", 2}, Case{"hand", true, false, "", 0},
        Case{"blank find", true, true, "   ", 0}, Case{"find", true, true, "x", 5}}) {
    DocView view = render_view(5);
    view.page = 3;
    if (c.find) view.find = Find{.last_query = c.query};
    RenderStepInput in;
    in.visible = {3, 4};
    in.page_count = 5;
    in.hand_tool = c.hand;
    render_step(view, in);
    EXPECT_EQ(count_kind(view.render.requests, true), c.text) << c.name;
    if (std::string_view(c.name) == "find") {
      EXPECT_EQ(view.render.requests.front().page, 3u);  // from the current page, wrapping
      EXPECT_EQ(view.render.requests.back().page, 2u);
    }
  }
  // While a visible page still lacks its image, text waits.
  DocView view = render_view(2);
  view.render.visible = {0};
  view.render.requests = {whole(0, 1.0f)};
  RenderRequest text;
  text.page = 0;
  text.kind = RequestKind::Text;
  text.generation = kTextKey;
  view.render.requests.push_back(text);
  EXPECT_EQ(count_kind(view.prepare_render_queue(sized_pages(2), 1), true), 0u);
}

TEST(RenderStep, TilesNearTheCurrentPageStayAndSlowPagesWaitWhileTheViewMoves) {
  DocView view = render_view(10);
  view.page = 5;
  view.render.render_scale = 2.0f;
  view.render.scale_key = quantise(2.0f);
  view.render.tiles[{5, view.render.scale_key, 0, 0}] = PageTex{"a", 1, 1, nullptr, view.render.scale_key};
  view.render.tiles[{9, view.render.scale_key, 0, 0}] = PageTex{"far", 1, 1, nullptr, view.render.scale_key};
  view.render.tiles[{6, quantise(1.0f), 0, 0}] = PageTex{"old", 1, 1, nullptr, quantise(1.0f)};
  view.render.tiles[{7, quantise(1.0f), 0, 0}] = PageTex{"kept", 1, 1, nullptr, quantise(1.0f)};
  retain_tiles(view, {{7, view.render.scale_key, 2.0f, Tile{0, 0, 64, 64}}}, 2.0f, view.render.scale_key);
  EXPECT_EQ(view.render.tiles.size(), 2u);
  EXPECT_TRUE(view.render.tiles.contains({5, view.render.scale_key, 0, 0}));
  EXPECT_TRUE(view.render.tiles.contains({7, quantise(1.0f), 0, 0}));

  // Stand-ins of other zooms fit in what this zoom's tiles leave of the tile budget, the
  // nearest zooms first: 1 MiB tiles, a 3 MiB budget and one tile of this zoom keep two.
  struct Row {
    std::uint64_t budget;
    std::vector<float> kept;
  };
  const Row rows[] = {
      {3u << 20, {1.5f, 3.0f}},
      {1u << 20, {}},
      {kTileBudget, {1.5f, 3.0f, 0.5f}},
  };
  for (const auto& r : rows) {
    DocView zoomed = render_view(10);
    zoomed.page = 5;
    zoomed.render.scale_key = quantise(2.0f);
    zoomed.render.tiles[{5, zoomed.render.scale_key, 0, 0}] = PageTex{"now", 512, 512, nullptr, zoomed.render.scale_key};
    for (float scale : {0.5f, 1.5f, 3.0f})
      zoomed.render.tiles[{5, quantise(scale), 0, 0}] = PageTex{"old", 512, 512, nullptr, quantise(scale)};
    retain_tiles(zoomed, {{5, zoomed.render.scale_key, 2.0f, Tile{0, 0, 512, 512}}}, 2.0f,
                 zoomed.render.scale_key, r.budget);
    EXPECT_TRUE(zoomed.render.tiles.contains({5, zoomed.render.scale_key, 0, 0})) << r.budget;
    EXPECT_EQ(zoomed.render.tiles.size(), r.kept.size() + 1) << r.budget;
    for (float scale : r.kept)
      EXPECT_TRUE(zoomed.render.tiles.contains({5, quantise(scale), 0, 0})) << r.budget << " " << scale;
  }

  // A slow page that shows an image is not rendered again until the zoom settles.
  DocView slow = render_view(3);
  slow.render.slow_pages = {0};
  slow.render.textures[0] = PageTex{"p", 1, 1, nullptr, 1};
  EXPECT_TRUE(update_render_scale(slow, 1, 10.0));
  const auto step = [&](double now) {
    RenderStepInput in;
    in.now = now;
    in.wanted = {{0, slow.render.scale_key, slow.render.render_scale, std::nullopt},
                 {1, slow.render.scale_key, slow.render.render_scale, std::nullopt}};
    in.visible = {0, 1};
    in.page_count = 3;
    in.hand_tool = true;
    render_step(slow, in);
    return slow.render.requests.size();
  };
  EXPECT_EQ(step(10.1), 1u);
  EXPECT_EQ(slow.render.requests[0].page, 1u);
  EXPECT_EQ(step(10.4), 2u);
  EXPECT_FALSE(update_render_scale(slow, 1, 10.5));
}

// The counts and byte marks, not the 4 ms time mark: a loaded machine may take that long
// over one upload under the sanitizers.
constexpr double kNoTimeMark = 60.0;

TEST(RenderResults, EightPerFrameAndALargeOneEndsTheFrame) {
  loom_ui::gui::Harness h;
  DocView view = render_view(20);
  QueuedRenderPort port;
  queue_shown_pages(view, port, 9, 0.1f, 8);
  h.frame(0, [&](loom_ui::gui::Ui& ui) { receive(view, ui.ctx(), port, 8192, kNoTimeMark); });
  EXPECT_EQ(view.render.textures.size(), 8u);
  EXPECT_EQ(port.results.size(), 1u);
  EXPECT_EQ(view.render.textures[0].name, "page-DocId(1)-0");

  DocView big = render_view(3);
  QueuedRenderPort two;
  queue_shown_pages(big, two, 2, 3.0f, 2100);  // 17.6 MB each
  h.frame(1, [&](loom_ui::gui::Ui& ui) { receive(big, ui.ctx(), two, 8192, kNoTimeMark); });
  EXPECT_EQ(big.render.textures.size(), 1u);
  EXPECT_EQ(two.results.size(), 1u);
}

TEST(RenderResults, BudgetsRefusalsErrorsAndStaleResults) {
  loom_ui::gui::Harness h;
  DocView view = render_view(10);
  // The cache is full of visible pages: an off-screen image cannot evict them.
  view.render.visible = {0, 1};
  view.render.textures[0] = PageTex{"a", 8192, 4096, nullptr, 1};
  view.render.textures[1] = PageTex{"b", 8192, 100, nullptr, 1};
  QueuedRenderPort port;
  const auto off = whole(5, 0.1f);
  const auto on = whole(1, 0.1f);
  const auto gone = whole(2, 0.1f);
  const auto huge = whole(0, 9.0f);
  view.render.queue = {off, on, huge};
  port.results.push_back(blank_page_image(off, 8, 8));
  port.results.push_back(blank_page_image(gone, 8, 8));  // no longer wanted
  auto failed = blank_page_image(on, 0, 0);
  failed.pixels = {};
  failed.error = "bad {} ## page";
  port.results.push_back(std::move(failed));
  port.results.push_back(blank_page_image(huge, 9000, 1));  // wider than the renderer takes
  h.frame(0, [&](loom_ui::gui::Ui& ui) { receive(view, ui.ctx(), port, 8192, kNoTimeMark); });
  EXPECT_FALSE(view.render.textures.contains(5));
  EXPECT_FALSE(view.render.textures.contains(2));
  EXPECT_EQ(view.page_errors(),
            (std::vector<std::pair<std::uint64_t, std::string>>{{1, "bad {} ## page"}}));
  EXPECT_TRUE(view.render.textures.contains(0));  // the old picture stays
  EXPECT_EQ(view.render.textures[0].key, 1u);
  // A failed page is not asked for again as a thumbnail.
  view.need_thumbnail(1, true);
  EXPECT_TRUE(view.prepare_render_queue(sized_pages(10), 1).empty());
}

// A page whose new picture is still on its way shows the one it had: a request at another
// zoom or after an edit leaves it held, and a result with no room left for it does not
// take the old one away.
TEST(RenderResults, APageWhosePictureIsPendingKeepsItsPreviousPicture) {
  loom_ui::gui::Harness h;
  DocView view = render_view(10);
  view.render.textures[4] = PageTex{"old", 8, 8, nullptr, quantise(0.5f)};
  // Asked for at a new zoom: the request goes out, the old picture stays meanwhile.
  view.render.visible = {4};
  view.render.requests = {whole(4, 1.0f)};
  const auto out = view.prepare_render_queue(sized_pages(10), 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].generation, quantise(1.0f));
  ASSERT_TRUE(view.render.textures.contains(4));
  EXPECT_EQ(view.render.textures.at(4).name, "old");
  // An edit marks it stale; it still shows until its new picture comes.
  view.page_changed(4);
  ASSERT_TRUE(view.render.textures.contains(4));
  EXPECT_EQ(view.render.textures.at(4).key, kStaleKey);
  // The cache is full of a visible page: the page's new, larger picture off screen finds
  // no room, and the picture it had stays.
  view.render.visible = {0};
  view.render.textures[0] = PageTex{"full", 8192, 4096, nullptr, 1};
  view.render.textures[4] = PageTex{"old", 8, 8, nullptr, quantise(0.5f)};
  QueuedRenderPort port;
  const auto larger = whole(4, 1.0f);
  view.render.queue = {larger};
  port.results.push_back(blank_page_image(larger, 16, 16));
  h.frame(0, [&](loom_ui::gui::Ui& ui) { receive(view, ui.ctx(), port, 8192, kNoTimeMark); });
  ASSERT_TRUE(view.render.textures.contains(4));
  EXPECT_EQ(view.render.textures.at(4).name, "old");
  EXPECT_TRUE(view.render.textures.contains(0));
}

// A page's picture that comes while the page is out of view (rendered ahead of a scroll) is
// kept without asking for a frame: the screen shows nothing new until the page comes into
// view, and the scroll that brings it asks for that frame. A picture of a page in view and
// a page's text each ask for the next frame.
TEST(RenderResults, OnlyAResultThatShowsNowAsksForTheNextFrame) {
  RenderRequest text;
  text.page = 6;
  text.kind = RequestKind::Text;
  text.generation = kTextKey;
  struct Case {
    const char* what;
    RenderRequest request;
    bool in_view;
    bool drawn_now;  // taken before the frame lays the pages out
    bool asks;
  };
  const Case cases[] = {
      {"a picture of a page in view", whole(6, 0.1f), true, false, true},
      {"a picture of a page ahead", whole(6, 0.1f), false, false, false},
      {"the text of a page ahead", text, false, false, true},
      {"a picture of a page in view, taken before the pages are drawn", whole(6, 0.1f), true,
       true, false},
      {"the text of a page in view, taken before the pages are drawn", text, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loom_ui::gui::Harness h;
    h.frame(0, [](loom_ui::gui::Ui&) {});
    DocView view = render_view(10);
    view.render.visible = {c.in_view ? 6u : 2u};
    view.render.queue = {c.request};
    QueuedRenderPort port;
    port.results.push_back(blank_page_image(c.request, 8, 8));
    h.frame(1, [&](loom_ui::gui::Ui& ui) {
      receive(view, ui.ctx(), port, 8192, kNoTimeMark, c.drawn_now);
    });
    EXPECT_TRUE(port.results.empty());
    if (c.request.kind != RequestKind::Text) EXPECT_TRUE(view.render.textures.contains(6));
    EXPECT_EQ(h.ctx().repaint_deadline() <= 1.0, c.asks);
  }
}

// Drawing in software the textures are in the process's own memory: the same wants and
// results keep fewer page images and tiles, the nearest to the current page, while the
// visible pages are still all admitted.
TEST(RenderBudget, TexturesInProcessMemoryKeepTheNearestPagesWithinTheSmallerBudget) {
  EXPECT_EQ(raster_budget(false), (RasterBudget{kPageBudget, kPageLimit, kTileBudget}));
  const RasterBudget soft = raster_budget(true);
  EXPECT_EQ(soft, (RasterBudget{kSoftwarePageBudget, kPageLimit, kSoftwareTileBudget}));
  EXPECT_LT(soft.page_bytes, kPageBudget);
  EXPECT_LT(soft.tile_bytes, kTileBudget);
  const auto pages = sized_pages(40);
  const std::uint64_t each = image_bytes(1224, 1584);  // a US Letter page at scale 2, 7.8 MB
  struct Case {
    bool in_process;
    std::size_t admitted;  // of ten off-screen wants
    std::size_t kept;      // of eight held images, none wanted
    bool far_page_evicted;
    std::size_t tiles;  // of ten off-screen tile wants of 1024 × 1024
  };
  for (const Case c : {Case{false, 10, 8, false, 10}, Case{true, 4, 4, true, 8}}) {
    SCOPED_TRACE(c.in_process ? "in process" : "on a graphics processor");
    const RasterBudget budget = raster_budget(c.in_process);
    DocView view = render_view(40);
    view.page = 20;
    for (std::size_t p = 20; p < 30; ++p) view.render.requests.push_back(whole(p, 2.0f));
    EXPECT_EQ(view.prepare_render_queue(pages, 1, budget).size(), c.admitted);
    // The visible pages come in beyond any budget.
    view.render.visible = {30, 31, 32, 33, 34};
    for (std::size_t p = 30; p < 35; ++p) view.render.requests.push_back(whole(p, 2.0f));
    EXPECT_EQ(view.prepare_render_queue(pages, 1, budget).size(), 5u);
    view.render.visible.clear();
    // Held images nobody asks for: the nearest to the current page stay.
    for (std::uint64_t p = 12; p < 20; ++p)
      view.render.textures[p] = PageTex{"p" + std::to_string(p), 1224, 1584, nullptr, 1};
    (void)view.prepare_render_queue(pages, 1, budget);
    EXPECT_EQ(view.render.textures.size(), c.kept);
    EXPECT_TRUE(view.render.textures.contains(19));
    EXPECT_LE(map_total(view.render.textures), budget.page_bytes);
    // Tiles off screen.
    for (std::uint32_t x = 0; x < 10; ++x) {
      RenderRequest t = whole(21, 2.0f);
      t.tile = Tile{x * 1024, 0, 1024, 1024};
      view.render.requests.push_back(t);
    }
    EXPECT_EQ(view.prepare_render_queue(pages, 1, budget).size(), c.tiles);
    // A result off screen makes room by evicting the farthest image.
    loom_ui::gui::Harness h;
    view.render.textures.clear();
    for (std::uint64_t p = 17; p < 21; ++p)
      view.render.textures[p] = PageTex{"p" + std::to_string(p), 1224, 1584, nullptr, 1};
    const auto next = whole(21, 2.0f);
    view.render.queue = {next};
    QueuedRenderPort port;
    port.results.push_back(blank_page_image(next, 1224, 1584));
    h.frame(0, [&](loom_ui::gui::Ui& ui) {
      ui.ctx().textures().set_in_process_memory(c.in_process);
      receive(view, ui.ctx(), port, 8192, kNoTimeMark);
    });
    EXPECT_TRUE(view.render.textures.contains(21));
    EXPECT_EQ(!view.render.textures.contains(17), c.far_page_evicted);
    EXPECT_LE(map_total(view.render.textures), c.in_process ? budget.page_bytes : 5 * each);
  }
}

TEST(RenderCaches, PageChangeKeepsCurrentTilesStaleAndTextLayersAreTrimmed) {
  DocView view = render_view(100);
  view.render.scale_key = 65536;
  view.render.tiles[{4, 65536, 0, 0}] = PageTex{"t1", 64, 64, nullptr, 65536};
  view.render.tiles[{4, 65536, 64, 0}] = PageTex{"t2", 64, 64, nullptr, 65536};
  view.render.tiles[{4, 131072, 0, 0}] = PageTex{"t3", 64, 64, nullptr, 131072};
  view.render.textures[4] = PageTex{"p", 10, 10, nullptr, 65536};
  view.render.render_errors[4] = "x";
  view.page_changed(4);
  EXPECT_EQ(view.render.tiles.size(), 2u);
  EXPECT_EQ(view.render.stale_tiles.size(), 2u);
  EXPECT_EQ(view.render.textures[4].key, kStaleKey);
  EXPECT_TRUE(view.render.render_errors.empty());

  DocView layers = render_view(100);
  layers.page = 50;
  for (std::uint64_t p = 0; p < 30; ++p) layers.render.text_layers[p * 3] = nullptr;  // 0, 3, … 87
  layers.render.visible = {0, 3, 6, 9};
  (void)layers.prepare_render_queue(sized_pages(100), 1);
  EXPECT_EQ(layers.render.text_layers.size(), 28u);
  for (std::uint64_t p : {0, 3, 6, 9}) EXPECT_TRUE(layers.render.text_layers.contains(p)) << p;
  // The farthest from page 50 among the rest go: 12 and 87.
  EXPECT_FALSE(layers.render.text_layers.contains(12));
  EXPECT_FALSE(layers.render.text_layers.contains(87));
}

TEST(RenderCaches, AfterInvalidationAnEqualListIsHandedOverAgain) {
  loom_ui::gui::Harness h;
  auto app = folium_ui::FoliumApp::create();
  app->tabs.push_back(make_tab(*app, render_view(3)));
  app->active_tab = 0;
  struct Counting final : folium_ui::RenderPort {
    int sets = 0;
    void set_queue(const std::vector<RenderRequest>&) override { ++sets; }
    bool try_recv_discard() override { return false; }
    bool is_inline() const override { return false; }
  } port;
  app->seams.pool_of = [&](folium_engine::DocId) -> folium_ui::RenderPort* { return &port; };
  const auto frame = [&](double now) {
    begin_render_frame(*app);
    app->tabs[0]->view.render.requests = {whole(0, 1.0f)};
    h.frame(now, [&](loom_ui::gui::Ui& ui) { app->finish_render_frame(ui.ctx(), 1.0f); });
  };
  frame(0);
  frame(0.1);
  EXPECT_EQ(port.sets, 1);
  app->tabs[0]->view.invalidate_content();
  frame(0.2);
  EXPECT_EQ(port.sets, 2);
  EXPECT_EQ(app->tabs[0]->view.raster_memory().pending_requests, 1u);
  // A scale that is not a number never equals the list handed before.
  const auto nan_frame = [&](double now) {
    begin_render_frame(*app);
    auto r = whole(0, 1.0f);
    r.scale = std::nanf("");
    app->tabs[0]->view.render.requests = {r};
    h.frame(now, [&](loom_ui::gui::Ui& ui) { app->finish_render_frame(ui.ctx(), 1.0f); });
  };
  nan_frame(0.3);
  nan_frame(0.4);
  EXPECT_EQ(port.sets, 4);
}

}  // namespace
