// The page render job and the single-page renderer: raster sizes and limits, tiles, failures
// and their messages, limits on time, and the renderer's behaviour across calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>

#include "folium/render/raster/job.hpp"
#include "folium/render/raster/renderer.hpp"
#include "render_pdf_writer.hpp"

namespace {

using namespace folium_render::raster;
using render_tests::make_pdf;
using render_tests::PageSpec;
using render_tests::shared_bytes;

// NaN compares false with every number, so a check written as "scale <= 0" lets it through while
// "!(scale > 0)" catches it. The tests below feed it in both as a scale and as a page height.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// `page` counts from zero while the messages count from one: whole(1.0F, 5) is answered with "page
// 6 does not exist".
RenderRequest whole(float scale, std::size_t page = 0) {
  RenderRequest r;
  r.page = page;
  r.scale = scale;
  return r;
}

// The page stays at the request's default, which is the first page: a tile on a bad box is
// reported as "page 1". The tile's position and size are in pixels at `scale`, not in points.
RenderRequest tile(Tile t, float scale) {
  RenderRequest r;
  r.tile = t;
  r.scale = scale;
  return r;
}

// A spec holds the page's content, then its media box, then further page entries. A spec with
// content alone gives a 612 by 792 page, which the pixel positions in the tests below count on.
PageRenderer renderer_for(const std::vector<PageSpec>& pages, RenderConfig config = {}) {
  return PageRenderer(shared_bytes(make_pdf(pages)), std::move(config));
}

// Two limits show in the table. The longer side stops at 8192 pixels: 792 points at scale 100 fall
// back to 8192 / 792 = 10.343434, and the width, 612 * 10.343434 = 6330.2, is rounded up to 6331.
// The square page stops earlier, at 8000 by 8000, which is 64 million pixels, so its scale drops
// from 10 to 8. Fractions of a pixel round up too: 595.2756 becomes 596.
TEST(RasterJob, WholePageSizesFollowTheLimits) {
  struct Case {
    PageSize page;
    float scale;
    std::uint32_t width;
    std::uint32_t height;
    float used;
  };
  const Case cases[] = {
      {{612, 792}, 1.0F, 612, 792, 1.0F},
      {{612, 792}, 2.0F, 1224, 1584, 2.0F},
      {{612, 792}, 100.0F, 6331, 8192, 8192.0F / 792.0F},
      {{1000, 1000}, 10.0F, 8000, 8000, 8.0F},
      {{792, 612}, 1.0F, 792, 612, 1.0F},
      {{595.2756F, 841.8898F}, 1.0F, 596, 842, 1.0F},
  };
  for (const Case& c : cases) {
    // Strict scaling is off here, so a scale that is too large is lowered and the plan reports the
    // one it used. With strict scaling on, the same request fails, as the next test shows.
    auto plan = plan_raster(c.page, false, whole(c.scale));
    ASSERT_TRUE(std::holds_alternative<RasterPlan>(plan)) << c.scale;
    const RasterPlan& p = std::get<RasterPlan>(plan);
    EXPECT_EQ(p.width, c.width) << c.page.width << " at " << c.scale;
    EXPECT_EQ(p.height, c.height) << c.page.width << " at " << c.scale;
    EXPECT_FLOAT_EQ(p.scale, c.used);
  }
}

// The maximum in the strict messages is the page's own, 8192 / 792 for a height of 792 points, so
// it changes with the page size given below. The messages are compared whole, which also fixes how
// numbers are written: 100 without decimals, and NaN in this spelling.
TEST(RasterJob, ScaleFailuresHaveTheirMessages) {
  struct Case {
    float scale;
    bool strict;
    std::string message;
  };
  const Case cases[] = {
      {100.0F, true,
       "requested page 1 raster scale 100 exceeds renderer limits (maximum scale 10.343434)"},
      {0.0F, true,
       "requested page 1 raster scale 0 exceeds renderer limits (maximum scale 10.343434)"},
      {-1.0F, true,
       "requested page 1 raster scale -1 exceeds renderer limits (maximum scale 10.343434)"},
      {NaN, true,
       "requested page 1 raster scale NaN exceeds renderer limits (maximum scale 10.343434)"},
      // Without strict scaling a scale that is no positive number is refused rather than
      // drawn at the largest size.
      {0.0F, false, "requested page 1 raster scale 0 is not a positive number"},
      {-2.5F, false, "requested page 1 raster scale -2.5 is not a positive number"},
      {NaN, false, "requested page 1 raster scale NaN is not a positive number"},
  };
  for (const Case& c : cases) {
    auto plan = plan_raster({612, 792}, c.strict, whole(c.scale));
    ASSERT_TRUE(std::holds_alternative<JobFailed>(plan)) << c.message;
    EXPECT_EQ(std::get<JobFailed>(plan).message, c.message);
    // `crashed` is kept for a render that broke down; a request refused while planning leaves it
    // false.
    EXPECT_FALSE(std::get<JobFailed>(plan).crashed);
  }
  // Strict scaling refuses only what lies beyond the maximum: 10 is below 10.343434 and is
  // planned.
  EXPECT_TRUE(std::holds_alternative<RasterPlan>(plan_raster({612, 792}, true, whole(10.0F))));

  // A box wider than the largest float, and boxes below half a point.
  const double huge[4] = {-3e38, 0, 3e38, 100};
  // Each corner fits a float but the width does not: 3e38 + 3e38 = 6e38 is above the largest
  // float, about 3.4e38, and becomes infinity. The page size therefore has to be checked after the
  // subtraction, not only the corners.
  const PageSize wide = page_size(huge, huge, 1.0F, 0);
  const std::pair<PageSize, std::string> boxes[] = {
      {wide, "page 1 has an empty or invalid page box (inf\u00D7100 pt)"},
      {{0.25F, 100}, "page 1 has an empty or invalid page box (0.25\u00D7100 pt)"},
      {{100, NaN}, "page 1 has an empty or invalid page box (100\u00D7NaN pt)"},
  };
  for (const auto& [size, message] : boxes) {
    // A bad box fails a tile as well as a whole page, with the same message, although the tile's
    // own size would be fine.
    for (const RenderRequest& q : {whole(1.0F), tile({0, 0, 8, 8}, 1.0F)}) {
      auto failed = plan_raster(size, false, q);
      ASSERT_TRUE(std::holds_alternative<JobFailed>(failed));
      EXPECT_EQ(std::get<JobFailed>(failed).message, message);
    }
  }
}

// A tile's sides are held between 1 and 4096 pixels and its scale between 0.01 and 400. Strict
// scaling is on in these calls and still the scale is clamped, not refused: even 0, an error for a
// whole page, becomes 0.01.
TEST(RasterJob, TilesAreCutAndTheirScaleClamped) {
  struct Case {
    Tile tile;
    float scale;
    std::uint32_t width;
    std::uint32_t height;
    float used;
  };
  const Case cases[] = {
      {{0, 0, 0, 10}, 1.0F, 1, 10, 1.0F},          {{5, 7, 5000, 300}, 1.0F, 4096, 300, 1.0F},
      {{0, 0, 256, 256}, 0.001F, 256, 256, 0.01F}, {{0, 0, 256, 256}, 1000.0F, 256, 256, 400.0F},
      {{0, 0, 256, 256}, 0.0F, 256, 256, 0.01F},
  };
  for (const Case& c : cases) {
    auto plan = plan_raster({612, 792}, true, tile(c.tile, c.scale));
    ASSERT_TRUE(std::holds_alternative<RasterPlan>(plan));
    const RasterPlan& p = std::get<RasterPlan>(plan);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_FLOAT_EQ(p.scale, c.used);
    // The offset is the tile's own x, left as asked even where the width was cut from 5000 to
    // 4096, so the tile still starts where the caller put it.
    EXPECT_EQ(p.offset_x, static_cast<float>(c.tile.x));
  }
  // A tile of a huge page at scale 400 is allowed although the whole page is not.
  auto big = plan_raster({14400, 14400}, true, tile({100000, 100000, 512, 512}, 400.0F));
  // The whole page would be 14400 * 400 = 5,760,000 pixels a side; only the tile's 512 by 512
  // count against the limits.
  EXPECT_TRUE(std::holds_alternative<RasterPlan>(big));
}

// The crop box is cut to the media box: 50..662 by 60..852 inside 0..612 by 0..792 leaves 562 by
// 732. A crop box of no width gives the A4 size instead of an error, and a width of 0.5 is raised
// to 1. Quarter turns 1 and 3 swap the sides, and the user unit multiplies both.
TEST(RasterJob, PageSizeFromBoxesUserUnitAndRotation) {
  const double letter[4] = {0, 0, 612, 792};
  const double zero_wide[4] = {100, 0, 100, 792};
  const double half[4] = {0, 0, 0.5, 792};
  const double offset[4] = {50, 60, 662, 852};
  struct Case {
    const double* media;
    const double* crop;
    float unit;
    int turns;
    float width;
    float height;
  };
  const Case cases[] = {
      {letter, letter, 1.0F, 0, 612, 792},   {letter, letter, 1.0F, 1, 792, 612},
      {letter, letter, 1.0F, 3, 792, 612},   {letter, zero_wide, 1.0F, 0, 595.2756F, 841.8898F},
      {letter, half, 1.0F, 0, 1.0F, 792},    {letter, offset, 1.0F, 0, 562, 732},
      {letter, letter, 2.0F, 0, 1224, 1584},
  };
  for (const Case& c : cases) {
    const PageSize s = page_size(c.media, c.crop, c.unit, c.turns);
    EXPECT_FLOAT_EQ(s.width, c.width);
    EXPECT_FLOAT_EQ(s.height, c.height);
  }
}

TEST(RasterJob, RendersPagesAtTheirSizes) {
  PageRenderer r = renderer_for({
      {"0 0 1 rg 0 0 612 792 re f"},
      {"", "[0 0 612 792]", "/Rotate 90"},
      {"", "[0 0 612 792]", "/CropBox [100 0 100 792]"},
      {"", "[0 0 612 792]", "/UserUnit 0.25"},
  });
  struct Case {
    std::size_t page;
    std::uint32_t width;
    std::uint32_t height;
  };
  // Page 2 has a crop box of no width, so it is drawn as A4: 595.2756 * 2 = 1190.6, rounded up to
  // 1191. Page 3 has a user unit of 0.25 and yet comes out at the full 1224 by 1584: a unit below
  // 1 does not shrink the page.
  for (const Case& c :
       {Case{0, 1224, 1584}, Case{1, 1584, 1224}, Case{2, 1191, 1684}, Case{3, 1224, 1584}}) {
    const RenderedPage out = r.render(whole(2.0F, c.page));
    ASSERT_FALSE(out.error) << *out.error;
    EXPECT_EQ(out.width, c.width) << c.page;
    EXPECT_EQ(out.height, c.height) << c.page;
    // The buffer counts pixels, not bytes, and its rows follow each other without padding; pixel()
    // below relies on that.
    EXPECT_EQ(out.pixels.size(), std::size_t{c.width} * c.height);
  }
}

TEST(RasterJob, MissingPagesAndUnreadableBytes) {
  PageRenderer r = renderer_for({{""}, {""}, {""}});
  // Raster and text requests must give the same error, so a caller need not know which kind it
  // asked for.
  for (RequestKind kind : {RequestKind::Raster, RequestKind::Text}) {
    RenderRequest q = whole(1.0F, 5);
    q.kind = kind;
    const RenderedPage out = r.render(q);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(*out.error, "page 6 does not exist");
  }
  // Unreadable bytes do not make the constructor throw. The renderer exists without a document,
  // and each request answers with the error and nothing else: no pixels, warnings or text.
  PageRenderer junk(shared_bytes("this is not a PDF at all, only some words"), {});
  EXPECT_FALSE(junk.has_document());
  for (RequestKind kind : {RequestKind::Raster, RequestKind::Text}) {
    RenderRequest q = whole(1.0F);
    q.kind = kind;
    const RenderedPage out = junk.render(q);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(*out.error, "the document could not be parsed");
    EXPECT_TRUE(out.pixels.empty());
    EXPECT_TRUE(out.warnings.empty());
    EXPECT_FALSE(out.text);
  }
}

// Red, green, blue and alpha of one pixel, counted from the top left. The index is worked out in
// std::size_t so that y * width cannot overflow 32 bits. Nothing checks x and y: they must lie
// inside the raster.
std::array<std::uint8_t, 4> pixel(const RenderedPage& p, std::uint32_t x, std::uint32_t y) {
  const auto b = p.pixels.bytes();
  const std::size_t i = (std::size_t{y} * p.width + x) * 4;
  return {b[i], b[i + 1], b[i + 2], b[i + 3]};
}

TEST(RasterJob, TilesBeyondThePageStayTransparent) {
  PageRenderer r = renderer_for({{"1 0 0 rg 0 0 612 792 re f"}});
  // The tile straddles the page's right edge at x = 612.
  const RenderedPage out = r.render(tile({600, 0, 32, 8}, 1.0F));
  ASSERT_FALSE(out.error);
  ASSERT_EQ(out.width, 32U);
  EXPECT_EQ(pixel(out, 0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  // The page ends 612 - 600 = 12 columns into the tile, so column 11 is the last red one and
  // column 12 the first left at zero, alpha included.
  EXPECT_EQ(pixel(out, 11, 4), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(out, 12, 4), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(out, 31, 7), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  // Straddling the bottom edge at y = 792: whole rows of page, then whole rows beyond it.
  const RenderedPage low = r.render(tile({0, 780, 8, 24}, 1.0F));
  ASSERT_FALSE(low.error);
  EXPECT_EQ(pixel(low, 7, 11), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  for (std::uint32_t y = 12; y < 24; ++y)
    for (std::uint32_t x = 0; x < 8; ++x)
      ASSERT_EQ(pixel(low, x, y), (std::array<std::uint8_t, 4>{0, 0, 0, 0})) << x << "," << y;
  // A tile wholly off the page is no error; it is a raster of zeros.
  const RenderedPage outside = r.render(tile({2000, 2000, 16, 16}, 1.0F));
  ASSERT_FALSE(outside.error);
  for (std::uint32_t v : outside.pixels.data()) ASSERT_EQ(v, 0U);
}

TEST(RasterJob, BackgroundIsWhiteOrTheReadingBackground) {
  RenderConfig config;
  config.reading_colors =
      folium_render::reading::ReadingColors{{255, 255, 255}, {0, 0, 0}, false, true};
  PageRenderer r = renderer_for({{""}}, config);
  const RenderedPage dark = r.render(whole(0.25F));
  EXPECT_EQ(pixel(dark, 10, 10), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  RenderRequest own = whole(0.25F);
  // The bit sits in the request's generation beside the ordinary count, here 7, and turns the
  // reading colours off for this request alone; the renderer's configuration stays as it was.
  own.generation = no_reading_colors_bit | 7;
  const RenderedPage white = r.render(own);
  EXPECT_EQ(pixel(white, 10, 10), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
}

TEST(RasterJob, RendersAreRepeatable) {
  PageRenderer r =
      renderer_for({{"BT /F1 30 Tf 50 700 Td (Repeat) Tj ET 0 0.5 0 rg 10 10 300 300 re f"}});
  const RenderedPage a = r.render(whole(0.5F));
  const RenderedPage b = r.render(whole(0.5F));
  ASSERT_EQ(a.pixels.size(), b.pixels.size());
  EXPECT_TRUE(std::equal(a.pixels.data().begin(), a.pixels.data().end(), b.pixels.data().begin()));
  // The key comes from the request, not from the drawing: an equal request built separately gives
  // the same key.
  EXPECT_EQ(a.key, work_queue::Key::of(whole(0.5F)));
}

// One-point squares in a row 10 points above the page's bottom, black because no colour is set.
// The x position starts again after 600, so 20000 squares pass over each place at least 33 times.
std::string many_rectangles(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::to_string(i % 600) + " 10 1 1 re f\n";
  return s;
}

TEST(RasterJob, DeadlineAndCancelStopTheRender) {
  PageRenderer r = renderer_for({{many_rectangles(20000)}});
  // A deadline of now has passed by the time the render looks at it, so the test does not depend
  // on the machine's speed.
  const RenderedPage late = r.render(whole(0.5F), {nullptr, std::chrono::steady_clock::now()});
  ASSERT_TRUE(late.error);
  EXPECT_EQ(*late.error, "page 1 took longer than its time limit");
  RenderRequest text = whole(1.0F);
  text.kind = RequestKind::Text;
  const RenderedPage late_text = r.render(text, {nullptr, std::chrono::steady_clock::now()});
  ASSERT_TRUE(late_text.error);
  EXPECT_EQ(*late_text.error, "page 1 took longer than its time limit");

  // The flag is set before the render starts. Unlike a missed deadline, a cancelled render reports
  // no error, so a caller cannot tell from `error` that the picture is incomplete.
  auto cancel = std::make_shared<std::atomic<bool>>(true);
  const RenderedPage cancelled = r.render(whole(0.5F), {cancel, std::nullopt});
  ASSERT_FALSE(cancelled.error);
  // Nothing of the content was drawn: the page is its white background.
  EXPECT_EQ(pixel(cancelled, 5, cancelled.height - 6),
            (std::array<std::uint8_t, 4>{255, 255, 255, 255}));

  const RenderedPage in_time = r.render(whole(0.5F), RenderLimits::within(std::chrono::minutes(5)));
  EXPECT_FALSE(in_time.error);
  // At scale 0.5 the raster is 396 rows high and the squares, 10 to 11 points above the bottom,
  // fall in row 390, which is height - 6. One square covers only part of a pixel; the repeated
  // passes make it fully black.
  EXPECT_EQ(pixel(in_time, 5, in_time.height - 6), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}

TEST(RasterJob, ContentBeyondTheOperatorLimitIsOneWarning) {
  // Page content and an annotation appearance both exceed the limit.
  render_tests::PdfWriter w;
  const std::string body = many_rectangles(50);
  const std::string pdf =
      make_pdf({{body}},
               {{"<< /Type /Annot /Subtype /Square /Rect [0 0 100 100] /AP << /N << /Type /XObject "
                 "/Subtype /Form /BBox [0 0 100 100] /Length 0 >> >> >>"}});
  auto document = parse(shared_bytes(pdf), nullptr);
  ASSERT_TRUE(document);
  RenderCache cache;
  for (RequestKind kind : {RequestKind::Raster, RequestKind::Text}) {
    auto warnings = std::make_shared<WarningList>();
    InterpreterSettings settings = warning_settings(RenderConfig{}.settings(), warnings);
    // The 50 rectangles are 100 operators, `re` and `f` for each, well over 10. The job still ends
    // as done, with what was drawn up to the limit.
    settings.operator_limit = 10;
    RenderRequest q = whole(0.5F);
    q.kind = kind;
    const PageJobResult result = render_page(*document, cache, settings, false, std::nullopt, q);
    EXPECT_TRUE(std::holds_alternative<JobDone>(result));
    EXPECT_EQ(warnings->take(), std::vector<RenderWarning>{RenderWarning::ContentTruncated});
    // take() empties the list, so a warning is handed out once and does not turn up again with a
    // later render.
    EXPECT_TRUE(warnings->take().empty());
  }
  auto warnings = std::make_shared<WarningList>();
  // The same document and cache again, with a list of its own and the default limit: the earlier
  // cut-off renders must leave nothing behind that warns here.
  const InterpreterSettings settings = warning_settings(RenderConfig{}.settings(), warnings);
  (void)render_page(*document, cache, settings, false, std::nullopt, whole(0.5F));
  EXPECT_TRUE(warnings->take().empty());
}

TEST(RasterJob, PixelBuffersThatCannotBeHadAreRefused) {
  // At 4 bytes a pixel this is 4 TiB. For the next count the number of bytes does not even fit
  // std::size_t, so it must be refused and not wrapped round to a wrong size.
  EXPECT_FALSE(folium_render::pixels::Pixels::zeroed(std::size_t{1} << 40));
  EXPECT_FALSE(folium_render::pixels::Pixels::zeroed(std::numeric_limits<std::size_t>::max()));
  // Zero pixels is a valid, empty buffer, not a failure.
  auto none = folium_render::pixels::Pixels::zeroed(0);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  auto some = folium_render::pixels::Pixels::zeroed(3);
  ASSERT_TRUE(some);
  EXPECT_EQ(some->bytes().size(), 12U);
}

// A page-sized raster let go of on the thread that took it serves that thread's next raster
// of its size, which reads zero when asked for zeroed; a larger one never lands in it (the
// sanitizer would see the writes past its end), and a raster still held is not handed out.
TEST(RasterJob, ARasterLetGoServesTheThreadsNextOfItsSize) {
  using folium_render::pixels::Pixels;
  constexpr std::size_t page = std::size_t{1275} * 1650;
  const std::uint32_t* first = nullptr;
  {
    auto drawn = Pixels::unwritten(page);
    ASSERT_TRUE(drawn);
    // Filled with ones so that a reused buffer handed out without clearing would show in the check
    // for zeros below.
    std::ranges::fill(drawn->data(), 0xFFFFFFFFU);
    // Kept only to compare addresses; the buffer is given back at the end of this block, and the
    // pointer must not be read through after that.
    first = drawn->data().data();
  }
  auto next = Pixels::zeroed(page);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->data().data(), first);
  EXPECT_TRUE(std::ranges::all_of(next->data(), [](std::uint32_t v) { return v == 0; }));
  auto beside = Pixels::zeroed(page);
  ASSERT_TRUE(beside);
  EXPECT_NE(beside->data().data(), next->data().data());
  // Gives the page-sized buffer back first, so that a buffer too small for the larger request is
  // waiting when it is made.
  next.reset();
  auto larger = Pixels::unwritten(2 * page);
  ASSERT_TRUE(larger);
  std::ranges::fill(larger->data(), 0x01020304U);
  EXPECT_EQ(larger->data().back(), 0x01020304U);
}

TEST(RasterJob, PanicMessagesAndFinish) {
  // The text is taken from a standard exception, a std::string or a C string; a thrown value of
  // another type, such as the int, has no text to give.
  EXPECT_EQ(panic_message(std::make_exception_ptr(std::runtime_error("boom"))), "boom");
  EXPECT_EQ(panic_message(std::make_exception_ptr(std::string("owned"))), "owned");
  EXPECT_EQ(panic_message(std::make_exception_ptr("static")), "static");
  EXPECT_EQ(panic_message(std::make_exception_ptr(42)), "unknown panic");

  const auto started = std::chrono::steady_clock::now() - std::chrono::milliseconds(30);
  const RenderedPage failed =
      finish(whole(1.0F, 2), started, JobFailed{"renderer crashed on page 3: unknown panic", true},
             {RenderWarning::ContentTruncated});
  EXPECT_EQ(*failed.error, "renderer crashed on page 3: unknown panic");
  EXPECT_EQ(failed.warnings.size(), 1U);
  // At least 30, not exactly: the time since `started` goes on growing until finish() reads the
  // clock.
  EXPECT_GE(failed.elapsed_ms, 30U);
  EXPECT_EQ(failed.key.page, 2U);
  // A start an hour ahead gives a negative time, which must be held at 0; turned into an unsigned
  // count it would be enormous.
  const RenderedPage early =
      finish(whole(1.0F), std::chrono::steady_clock::now() + std::chrono::hours(1), JobDone{}, {});
  EXPECT_EQ(early.elapsed_ms, 0U);
  EXPECT_FALSE(early.error);
}

}  // namespace
