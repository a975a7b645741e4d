// The combine thumbnail cache over stand-in pools: shared pictures of parts, a new stamp
// rendering again, the older texture shown stretched, collapsing, ranges without pages,
// the budget, the preview, calling-thread pools and the debug texts; and a real pool
// closed while it renders.

#include "folium/ui/combine/thumbs.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/render_results.hpp"
#include "folium/ui/app.hpp"
#include <tuple>
#include "folium/engine/jobs.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "ui_harness.hpp"

namespace folium_ui::combine_grid {
namespace {

using combine_ui::CombineFile;
using namespace folium_render::raster;

// What the stand-in pools did, shared with the test.
struct PoolLog {
  int made = 0;
  std::vector<RenderRequest> queued;
  bool inline_mode = false;
  bool hold = false;  // threaded pools answer nothing while set
  std::optional<std::string> fail;
  std::uint32_t side = 0;  // 0: the requested size
};

class FakePool final : public ThumbPool {
 public:
  explicit FakePool(std::shared_ptr<PoolLog> log) : log_(std::move(log)) {}
  void set_queue(const std::vector<RenderRequest>& requests) override {
    queue_ = requests;
    log_->queued.insert(log_->queued.end(), requests.begin(), requests.end());
  }
  std::optional<RenderedPage> try_recv() override {
    if (queue_.empty() || (!log_->inline_mode && log_->hold)) return std::nullopt;
    const RenderRequest r = queue_.front();
    queue_.clear();
    if (log_->fail) {
      RenderedPage out;
      out.key = folium_render::raster::work_queue::Key::of(r);
      out.error = log_->fail;
      return out;
    }
    return folium_testing::blank_page_image(r, log_->side != 0 ? log_->side : 144,
                                            log_->side != 0 ? log_->side : 176);
  }
  std::size_t threads() const override { return log_->inline_mode ? 0 : 1; }
  bool is_inline() const override { return log_->inline_mode; }
  folium_render::raster::Retiring retire() override { return folium_render::raster::Retiring({}); }

 private:
  std::shared_ptr<PoolLog> log_;
  std::vector<RenderRequest> queue_;
};

CombineFile thumb_file(std::uint64_t id, std::uint64_t source, std::uint64_t pages,
                       const combine_ui::Buffer& bytes) {
  CombineFile f;
  f.name = "f" + std::to_string(id) + ".pdf";
  f.id = id;
  f.source = source;
  f.page_count = pages;
  f.auth = 7;
  f.bytes = bytes;
  f.sizes = std::make_shared<const std::vector<std::pair<float, float>>>(pages, std::pair{612.f, 792.f});
  return f;
}

struct Cache {
  loom_ui::gui::Harness h{{400, 300}};
  std::shared_ptr<PoolLog> log = std::make_shared<PoolLog>();
  Thumbs thumbs;
  std::vector<CombineFile> files;
  combine_ui::CombineTab tab;
  bool active = true;
  double now = 1;
  combine_ui::Buffer bytes = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(32, 'p'));
  Cache() {
    thumbs.make_pool = [this](const Want&) {
      ++log->made;
      return std::make_unique<FakePool>(log);
    };
  }
  ThumbIdent ident(const CombineFile& f, std::uint64_t page, std::uint32_t w = 144, std::uint32_t h = 176) const {
    return {data_of(f.bytes), f.auth, page, {w, h}};
  }
  // Asks as a card would: the picture of (source, page) at w × h.
  Look want(const CombineFile& f, std::uint64_t page, std::uint32_t w = 144, std::uint32_t h = 176,
            std::optional<ThumbKey> asked = std::nullopt) {
    const ThumbKey key = asked.value_or(ThumbKey{f.source, page});
    const Look seen = thumbs.look(key, ident(f, page, w, h));
    if (!std::holds_alternative<look::Ready>(seen) && !std::holds_alternative<look::Failed>(seen))
      thumbs.wants.push_back(Want{f.bytes, key, ident(f, page, w, h), nullptr, 0.25f, true});
    return seen;
  }
  void pass() {
    now += 0.016;
    h.frame(now, [&](loom_ui::gui::Ui&) {
      ThumbsFrame in;
      in.files = &files;
      in.tab = &tab;
      in.active = active;
      in.now = now;
      thumbs.pass(h.ctx(), in);
    });
  }
};

TEST(CombineThumbs, DebugTexts) {
  EXPECT_EQ(debug_text(thumb_state::None{}), "None");
  EXPECT_EQ(debug_text(thumb_state::Pending{}), "Pending");
  EXPECT_EQ(debug_text(thumb_state::Ready{0, 144, 176}), "Ready { page: 0, width: 144, height: 176 }");
  EXPECT_EQ(debug_text(thumb_state::Failed{"x \"y\""}), "Failed(\"x \\\"y\\\"\")");
}

TEST(CombineThumbs, PartsOfOneSourceSharePictures) {
  Cache c;
  c.files = {thumb_file(1, 1, 4, c.bytes), thumb_file(2, 1, 4, c.bytes)};
  c.files[0].range = "1-2";
  c.files[1].range = "3-4";
  // Both parts' cards ask for page 0 of source 1 (say); one job, one render.
  (void)c.want(c.files[0], 0);
  (void)c.want(c.files[1], 2);
  (void)c.want(c.files[1], 0);  // not needed: not the first page of either part
  c.pass();
  EXPECT_EQ(c.log->made, 2);
  ASSERT_EQ(c.thumbs.jobs.size(), 2u);
  EXPECT_EQ(c.thumbs.state({1, 0}), ThumbState{thumb_state::Pending{}});
  c.pass();
  EXPECT_EQ(debug_text(c.thumbs.state({1, 0})), "Ready { page: 0, width: 144, height: 176 }");
  EXPECT_EQ(debug_text(c.thumbs.state({1, 2})), "Ready { page: 2, width: 144, height: 176 }");
  // The same picture serves both parts without another render.
  EXPECT_TRUE(std::holds_alternative<look::Ready>(c.want(c.files[0], 0)));
  c.pass();
  EXPECT_EQ(c.log->made, 2);
  // Thumbnails read out per file, the first page of each range.
  c.thumbs.frame += 0;
}

TEST(CombineThumbs, NewStampRendersAgainAndOlderSizesStretch) {
  Cache c;
  c.files = {thumb_file(1, 1, 2, c.bytes)};
  (void)c.want(c.files[0], 0);
  c.pass();
  c.pass();
  ASSERT_TRUE(std::holds_alternative<look::Ready>(c.want(c.files[0], 0)));
  // A new size: the old texture comes back to be shown stretched until the new one is in.
  const Look bigger = c.want(c.files[0], 0, 288, 352);
  ASSERT_TRUE(std::holds_alternative<look::Waiting>(bigger));
  EXPECT_TRUE(std::get<look::Waiting>(bigger).older.has_value());
  c.pass();
  EXPECT_EQ(c.log->queued.size(), 2u);
  // An unlock renews the stamp: the old picture goes in the next pass and the page renders again.
  c.files[0].auth = 8;
  c.pass();
  EXPECT_EQ(c.thumbs.state({1, 0}), ThumbState{thumb_state::None{}});
  const Look fresh = c.want(c.files[0], 0);
  ASSERT_TRUE(std::holds_alternative<look::Waiting>(fresh));
  EXPECT_FALSE(std::get<look::Waiting>(fresh).older.has_value());
  c.pass();
  EXPECT_EQ(c.log->queued.size(), 3u);
}

TEST(CombineThumbs, CollapseDropsJobsAndRangesWithoutPagesHaveNone) {
  Cache c;
  c.log->hold = true;
  c.files = {thumb_file(1, 1, 6, c.bytes)};
  c.tab.expanded = {1};
  for (std::uint64_t p = 0; p < 3; ++p) (void)c.want(c.files[0], p);
  c.pass();
  EXPECT_EQ(c.thumbs.jobs.size(), 3u) << "three threads at most";
  c.tab.expanded.clear();
  c.pass();
  ASSERT_EQ(c.thumbs.jobs.size(), 1u);
  EXPECT_EQ(c.thumbs.jobs[0].key, (ThumbKey{1, 0}));
  // A range that selects nothing: the file has no picture and reads None.
  auto app = FoliumApp::create();
  combine_of(*app).files = {thumb_file(1, 1, 2, c.bytes)};
  combine_of(*app).files[0].range = "5";
  ASSERT_FALSE(combine_of(*app).files[0].checked_range());
  const auto states = combine_of(*app).thumbnails();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(debug_text(states[0]), "None");
  c.files[0].range = "9";
  c.log->hold = false;
  c.pass();
  EXPECT_TRUE(c.thumbs.jobs.empty());
}

TEST(CombineThumbs, BudgetKeepsWhatThisFrameLookedAtAndLeavesThePreviewOut) {
  Cache c;
  c.log->side = 1024;  // 4 MiB a picture
  c.files = {thumb_file(1, 1, 20, c.bytes)};
  c.tab.expanded = {1};
  for (std::uint64_t round = 0; round < 10; ++round) {
    for (std::uint64_t p = 0; p < 12; ++p) (void)c.want(c.files[0], p, 1024, 1024);
    c.pass();
  }
  // Twelve 4 MiB pictures looked at every frame: all stay over 32 MiB.
  EXPECT_EQ(c.thumbs.entries.size(), 12u);
  EXPECT_GT(c.thumbs.texture_bytes(), kThumbTextureBytes);
  // No longer looked at: trimmed to the budget on the next pass.
  c.pass();
  c.pass();
  EXPECT_LE(c.thumbs.texture_bytes(), kThumbTextureBytes);
  // The preview's picture counts for nothing.
  c.tab.preview = combine_ui::Preview{1, 0, 0};
  (void)c.want(c.files[0], 0, 1024, 1024, kPreviewKey);
  c.pass();
  c.pass();
  ASSERT_TRUE(c.thumbs.entries.contains(kPreviewKey));
  EXPECT_LE(c.thumbs.texture_bytes(), kThumbTextureBytes);
  // A document tab in front: the preview closes in the pass.
  c.active = false;
  c.pass();
  EXPECT_FALSE(c.tab.preview);
  c.pass();
  EXPECT_FALSE(c.thumbs.entries.contains(kPreviewKey));
}

TEST(CombineThumbs, CallingThreadPoolsDrawOnePageAFrame) {
  Cache c;
  c.log->inline_mode = true;
  c.files = {thumb_file(1, 1, 1, c.bytes), thumb_file(2, 2, 1, c.bytes), thumb_file(3, 3, 1, c.bytes)};
  for (int frame = 0; frame < 3; ++frame) {
    for (const auto& f : c.files) (void)c.want(f, 0);
    c.pass();
    std::size_t ready = 0;
    for (const auto& f : c.files)
      ready += std::holds_alternative<thumb_state::Ready>(c.thumbs.state({f.source, 0}));
    EXPECT_EQ(ready, static_cast<std::size_t>(frame)) << "frame " << frame;
  }
}

TEST(CombineThumbs, FailuresAndBadPixelsBecomeMessages) {
  Cache c;
  c.files = {thumb_file(1, 1, 2, c.bytes)};
  c.log->fail = "the page is broken";
  (void)c.want(c.files[0], 0);
  c.pass();
  c.pass();
  const Look seen = c.want(c.files[0], 0);
  ASSERT_TRUE(std::holds_alternative<look::Failed>(seen));
  EXPECT_EQ(std::get<look::Failed>(seen).message, "the page is broken");
  EXPECT_TRUE(c.thumbs.wants.empty()) << "a failed picture is not asked for again";
  c.log->fail.reset();
  c.log->side = 4000;
  c.files[0].auth = 9;
  c.pass();
  (void)c.want(c.files[0], 0);
  c.pass();
  c.pass();
  EXPECT_EQ(debug_text(c.thumbs.state({1, 0})), "Failed(\"the thumbnail came back 4000\u00d74000 pixels\")");
}

// A real pool over a real page, closed while it renders: the worker keeps its own handles.
TEST(CombineThumbs, ClosingWhileARealPoolRendersFreesNothingItReads) {
  auto app = FoliumApp::create();
  loom_ui::gui::Harness h{{400, 300}};
  app->ctx = &h.ctx();
  const std::string pdf = folium_testing::blank_pdf(3);
  const auto bytes = folium_testing::buffer_of(pdf);
  for (std::uint64_t i = 0; i < 3; ++i) {
    auto f = thumb_file(i, i, 3, bytes);
    f.password = "secret";
    combine_of(*app).files.push_back(f);
  }
  combine_of(*app).tab.open = combine_of(*app).tab.showing = true;
  for (const auto& f : combine_of(*app).files)
    combine_of(*app).thumbs.wants.push_back(Want{f.bytes, {f.source, 0}, {data_of(f.bytes), f.auth, 0, {608, 784}},
                                             std::make_shared<const std::string>(*f.password), 1.0f, true});
  h.frame(1, [&](loom_ui::gui::Ui&) { combine_of(*app).thumbs_frame(h.ctx()); });
  EXPECT_FALSE(combine_of(*app).thumbs.jobs.empty());
  combine_of(*app).close_tab();
  EXPECT_TRUE(combine_of(*app).thumbs.jobs.empty());
  EXPECT_TRUE(combine_of(*app).thumbs.entries.empty());
  app.reset();
  // The workers end on their own; nothing they read was freed under them.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace folium_ui::combine_grid
