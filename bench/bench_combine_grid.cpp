// The combine workspace's grid: one headless frame of the grid with 300 files and its
// thumbnail pass (target: under 2 ms of CPU); scrolling through 300 expanded two-page files
// with pictures of the size asked for (target: the thumbnail textures within 32 MiB plus
// the visible cards); and the first 20 thumbnails of real pages ready on the grid's pools
// against the document view's pool rendering the same pages at the same scale (target:
// within 1.5 times), once with the workers this machine gives that pool and once with those
// of a four-core machine (three, the thumbnails' own thread budget).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "folium/engine/session.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/render_results.hpp"
#include "folium/ui/app.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/combine/page.hpp"
#include "folium/ui/combine/thumbs.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

using namespace folium_ui::combine_grid;
using folium_ui::combine_ui::Incoming;

// Each file carries its index in /Lang, so no two have the same bytes. The page count comes from
// pages, so the scroll benchmark gets its two-page files here too.
std::vector<Incoming> one_page_pdfs(int n, int pages) {
  std::vector<Incoming> files;
  for (int i = 0; i < n; ++i) {
    std::string text = folium_testing::blank_pdf(pages, "/Lang (" + std::to_string(i) + ")");
    files.push_back(Incoming{"scan " + std::to_string(i) + ".pdf", folium_testing::buffer_of(text),
                             std::nullopt, std::nullopt});
  }
  return files;
}

// A pool that answers at once with blank pixels of the size the scale gives a letter page.
class InstantPool final : public ThumbPool {
 public:
  // Each call replaces the whole queue; nothing from an earlier call is kept.
  void set_queue(const std::vector<folium_render::raster::RenderRequest>& requests) override { queue_ = requests; }
  std::optional<folium_render::raster::RenderedPage> try_recv() override {
    if (queue_.empty()) return std::nullopt;
    // This has to be a copy, since clearing the queue destroys its front element. The clear also
    // drops the other requests, so each set_queue yields one picture at most and a full grid needs
    // many frames to fill.
    const auto r = queue_.front();
    queue_.clear();
    // Sizes round up to whole pixels: scale 0.25 gives 153 by 198, and scale 0.3 gives 184 by 238
    // from 183.6 by 237.6.
    return folium_testing::blank_page_image(r, static_cast<std::uint32_t>(std::ceil(612 * r.scale)),
                                            static_cast<std::uint32_t>(std::ceil(792 * r.scale)));
  }
  std::size_t threads() const override { return 1; }
  bool is_inline() const override { return false; }
  // The pool starts no threads, so it has nothing to hand over.
  folium_render::raster::Retiring retire() override { return folium_render::raster::Retiring({}); }

 private:
  std::vector<folium_render::raster::RenderRequest> queue_;
};

// The harness is declared before the app, so it is destroyed after it: the app holds a pointer to
// the harness's context and must not outlive it.
struct GridWindow {
  loom_ui::gui::Harness h{{1600, 1000}};
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  double now = 0;
  GridWindow(int files, int pages) {
    folium_ui::icons::install_decoder(h.ctx());
    app->ctx = &h.ctx();
    // False shows the grid; true would show the list.
    combine_of(*app).view = false;
    combine_of(*app).stage_with(one_page_pdfs(files, pages));
    combine_of(*app).tab.open = combine_of(*app).tab.showing = true;
  }
  void frame() {
    // A simulated clock of 16 ms a frame, independent of how long the frame really takes.
    now += 0.016;
    h.frame(now, [&](loom_ui::gui::Ui& ui) {
      // The page runs before the thumbnail pass within one frame, the same order in which
      // BM_FirstTwentyThumbnails looks first and then calls pass.
      combine_of(*app).page(ui);
      combine_of(*app).thumbs_frame(h.ctx());
    });
  }
};

void BM_CombineGridFrame(benchmark::State& state) {
  GridWindow w(300, 1);
  // Set before the first frame, so that no page is really rendered and the timing covers only the
  // grid's own work.
  combine_of(*w.app).thumbs.make_pool = [](const Want&) { return std::make_unique<InstantPool>(); };
  // Untimed frames let the fonts and the first thumbnails settle; the timed loop below no longer
  // prepares fonts.
  for (int i = 0; i < 60; ++i) {
    folium_ui::theme::prepare_fonts(w.h.ctx(), 1.0f);
    w.frame();
  }
  for (auto _ : state) w.frame();
  state.counters["files"] = static_cast<double>(combine_of(*w.app).files.size());
  state.counters["entries"] = static_cast<double>(combine_of(*w.app).thumbs.entries.size());
}
BENCHMARK(BM_CombineGridFrame)->Unit(benchmark::kMillisecond);

void BM_CombineGridScrollMemory(benchmark::State& state) {
  for (auto _ : state) {
    // A new window for each run, so the textures of an earlier run are not counted.
    GridWindow w(300, 2);
    combine_of(*w.app).thumbs.make_pool = [](const Want&) { return std::make_unique<InstantPool>(); };
    // With every file expanded, the 300 files offer 600 pages to show.
    for (const auto& f : combine_of(*w.app).files) combine_of(*w.app).tab.expanded.insert(f.id);
    folium_ui::theme::prepare_fonts(w.h.ctx(), 1.0f);
    w.frame();
    w.frame();
    std::uint64_t most = 0, visible_most = 0;
    w.h.move({800, 600});
    // The peaks are sampled after every one of the 1,200 scroll steps, not just at the end,
    // because textures may come and go on the way.
    for (int i = 0; i < 1200; ++i) {
      w.h.ctx().input().push({loom_ui::gui::InputEvent::Kind::Wheel, {}, 0, false, {0, -3}});
      w.frame();
      const auto& thumbs = combine_of(*w.app).thumbs;
      // Sums the entries used in the current frame or the one before: with thumbs.frame at 10, a
      // last use at 9 or 10 counts and one at 8 does not.
      std::uint64_t visible = 0;
      for (const auto& [key, e] : thumbs.entries)
        if (e.used + 1 >= thumbs.frame) visible += e.bytes;
      // The two peaks are tracked separately and may come from different frames.
      most = std::max(most, thumbs.texture_bytes());
      visible_most = std::max(visible_most, visible);
    }
    state.counters["most_MiB"] = static_cast<double>(most) / 1048576.0;
    state.counters["looked_at_MiB"] = static_cast<double>(visible_most) / 1048576.0;
    // Nothing fails when the bound is passed; most_MiB is to be compared with it by the reader. A
    // visible peak of 8 MiB gives a bound of 40.
    state.counters["bound_MiB"] = 32.0 + static_cast<double>(visible_most) / 1048576.0;
  }
}
BENCHMARK(BM_CombineGridScrollMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 20-page document whose pages have something to draw.
folium_cos::bytes::Buffer twenty_pages() {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  // Page i is object 3 + 2i and its content 4 + 2i, so the first page is 3 and 4 and the last 41
  // and 42. The pushes below must keep that order, page first and then stream.
  for (int i = 0; i < 20; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count 20 >>");
  for (int i = 0; i < 20; ++i) {
    std::string content;
    // Draws 20 columns by 20 rows of filled boxes; the last one ends at 598 by 777, inside the
    // page. The red level steps through fifths and is shifted by the page index.
    for (int k = 0; k < 400; ++k)
      content += std::to_string((k * 37 + i) % 5 / 5.0) + " 0.3 0.6 rg " + std::to_string(k % 20 * 30) + " " +
                 std::to_string(k / 20 * 39) + " 28 36 re f\n";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(4 + 2 * i) + " 0 R >>");
    objects.push_back(folium_testing::stream_object(content));
  }
  const std::string pdf = folium_testing::write_pdf(objects);
  return folium_testing::buffer_of(pdf);
}

// A letter page becomes 153 by 198 pixels, which fits the 160 by 208 asked for below.
constexpr float kThumbScale = 0.25f;

void BM_FirstTwentyThumbnails(benchmark::State& state) {
  const auto bytes = twenty_pages();
  for (auto _ : state) {
    loom_ui::gui::Harness h{{400, 300}};
    folium_ui::combine_grid::Thumbs thumbs;
    std::vector<folium_ui::combine_ui::CombineFile> files(1);
    auto& f = files[0];
    // The same id appears in the expanded set and in each look key below.
    f.id = f.source = 1;
    f.bytes = bytes;
    f.page_count = 20;
    f.auth = 1;
    f.sizes = std::make_shared<const std::vector<std::pair<float, float>>>(20, std::pair{612.f, 792.f});
    folium_ui::combine_ui::CombineTab tab;
    tab.expanded = {1};
    // Started before the first look, so whatever the pass does to set up its pools is included, as
    // the document pool's construction is below.
    const auto start = std::chrono::steady_clock::now();
    double now = 0;
    for (;;) {
      std::size_t ready = 0;
      // Every round looks at all twenty pages again and asks once more for those not ready; the
      // loop ends only on a round that finds them all.
      for (std::uint64_t p = 0; p < 20; ++p) {
        const folium_ui::combine_grid::ThumbIdent ident{folium_ui::combine_grid::data_of(bytes), 1, p, {160, 208}};
        const auto seen = thumbs.look({1, p}, ident);
        if (std::holds_alternative<folium_ui::combine_grid::look::Ready>(seen)) ++ready;
        else thumbs.wants.push_back(Want{bytes, {1, p}, ident, nullptr, kThumbScale, true});
      }
      if (ready == 20) break;
      h.frame(now += 0.016, [&](loom_ui::gui::Ui&) {
        folium_ui::combine_grid::ThumbsFrame in{&files, &tab, true, now, 8192};
        thumbs.pass(h.ctx(), in);
      });
      // The document pool's loop sleeps just as long between polls, so both figures carry the same
      // waiting error.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double grid_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Closing falls after grid_s is taken, so it is not measured, and before the document pools
    // start.
    thumbs.close(&h.ctx());
    // The document view's pool over the same bytes, the same pages at the same scale: with
    // the workers this machine gives it, and with those of a four-core machine, where it has
    // as many render threads as the thumbnails may use.
    const auto document_pool = [&](std::size_t workers) {
      const auto doc_start = std::chrono::steady_clock::now();
      folium_render::raster::RenderPool pool(bytes, workers, folium_render::raster::RenderConfig{});
      std::vector<folium_render::raster::RenderRequest> wanted;
      for (std::size_t p = 0; p < 20; ++p) {
        folium_render::raster::RenderRequest r;
        r.page = p;
        r.scale = kThumbScale;
        r.generation = 1;
        wanted.push_back(r);
      }
      pool.set_queue(wanted);
      std::size_t got = 0;
      while (got < 20) {
        while (pool.try_recv()) ++got;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // The time is computed before the pool's destructor runs, so shutting it down is not
      // counted.
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - doc_start).count();
    };
    const std::size_t workers = folium_engine::render_workers(std::thread::hardware_concurrency());
    const double doc_s = document_pool(workers);
    const std::size_t four_core_workers = folium_engine::render_workers(4);
    const double four_core_s = document_pool(four_core_workers);
    state.counters["grid_ms"] = grid_s * 1000;
    state.counters["document_ms"] = doc_s * 1000;
    // The benchmark's own time spans the grid and both pool runs, so these counters are the
    // figures to read. Each run overwrites them, and the last one's remain.
    state.counters["ratio"] = grid_s / doc_s;
    state.counters["doc_workers"] = static_cast<double>(workers);
    state.counters["document_4core_ms"] = four_core_s * 1000;
    state.counters["ratio_4core"] = grid_s / four_core_s;
  }
}
BENCHMARK(BM_FirstTwentyThumbnails)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
