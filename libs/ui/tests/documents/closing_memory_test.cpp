// Closing a document gives back what it held: twenty documents opened, drawn, edited and
// closed one after another in one application state leave the program's own counts where
// they were before the first, and the heap no bigger than after the first. What is still
// reachable is judged here; the leak checker at the end of the run finds what is not.

#include <gtest/gtest.h>

#include <malloc.h>

#include <chrono>
#include <thread>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/render/raster/pool_state.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/control_window.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/control/host.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/panels/panels.hpp"
#include "loom/ui/gui/harness.hpp"
#include "ui_harness.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOLIUM_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FOLIUM_TEST_ASAN 1
#endif
#ifdef FOLIUM_TEST_ASAN
// The sanitizer runtime's own answers (its headers are not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace folium_ui {
namespace {

using nlohmann::json;

// The bytes the program holds on the heap now.
std::size_t heap_in_use() {
#ifdef FOLIUM_TEST_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// Three letter pages of text, so that a page image, a text layer and a thumbnail exist.
std::string text_pdf() {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [4 0 R 5 0 R 6 0 R] /Count 3 >>",
                                   "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  const std::string content = "BT /F1 24 Tf 72 700 Td (The quick brown fox) Tj ET";
  for (int page = 0; page < 3; ++page)
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R "
        ">> >> /Contents 7 0 R >>");
  objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                    "\nendstream");
  return folium_testing::write_pdf(objects);
}

struct ClosingMemory : ::testing::Test {
  loom_ui::gui::Harness harness{{1280, 800}};
  folium_testing::TempDir dir;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  ControlWindow window{*app};
  control::Host host{window};
  double now = 1;

  void SetUp() override {
    closing_of(*app).close_window = [] {};
  }
  void frame() {
    testing::frame(harness, now += 0.05, [&](loom_ui::gui::Ui&) {
      app->logic(harness.ctx());
      app->ui(harness.ctx());
    });
  }
  json memory() { return host.memory(harness.ctx()); }
  // Frames until the active tab shows its first page's image (false after 30 s).
  bool drawn() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      frame();
      const auto tab = app->active_document();
      if (tab && app->tabs[*tab]->view.raster_memory().page_count > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Frames until the detached workers of closed pools have ended and the textures no
  // frame asked for are freed, so that the counts settle (false after 30 s).
  bool settled(std::size_t pools) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      frame();
      if (folium_render::raster::live_pools() <= pools) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Opens document `n`, draws it, makes one edit and closes it again.
  void cycle(int n) {
    const auto path = dir / ("doc" + std::to_string(n) + ".pdf");
    folium_testing::write_file(path, text_pdf());
    ASSERT_TRUE(host.open(path.string())) << n;
    // The Pages tab keeps state of its own for each document.
    ASSERT_TRUE(host.set("panel", "pages")) << n;
    ASSERT_TRUE(drawn()) << n;
    ASSERT_TRUE(app->session.apply(app->tabs.back()->view.doc,
                                   folium_engine::Edit::RotatePages{{0}, 90}));
    ASSERT_TRUE(drawn()) << n;
    const json open = memory();
    EXPECT_EQ(open["documents"], 1) << n;
    EXPECT_EQ(open["tabs"], 1) << n;
    EXPECT_EQ(open["undo_steps"], 1) << n;
    EXPECT_GT(open["images"].get<std::uint64_t>(), 0u) << n;
    EXPECT_GT(open["textures"].get<std::uint64_t>(), 0u) << n;
    EXPECT_FALSE(inspector_of(*app).pages.empty()) << n;
    closing_of(*app).close_tab(0);
  }
};

TEST_F(ClosingMemory, TwentyDocumentsOpenedAndClosedLeaveNothingOfThemBehind) {
  // The home screen's own textures and state come first.
  for (int i = 0; i < 3; ++i) frame();
  const std::size_t pools_before = folium_render::raster::live_pools();
  const json before = memory();
  ASSERT_EQ(before["documents"], 0);

  const auto settle_all = [&] {
    ASSERT_TRUE(settled(pools_before));
    for (int i = 0; i < 3; ++i) frame();
    malloc_trim(0);
  };
  // The first document also fills what every later one shares (fonts, glyph caches,
  // the rasteriser's tables): the heap after it is the one to keep to.
  const std::size_t heap_start = heap_in_use();
  cycle(0);
  settle_all();
  const std::size_t heap_after_one = heap_in_use();
  const json after_one = memory();
  // What one open document holds at its height, as the budget for all the others.
  const auto path = dir / "probe.pdf";
  folium_testing::write_file(path, text_pdf());
  ASSERT_TRUE(host.open(path.string()));
  ASSERT_TRUE(drawn());
  const std::size_t one_document = heap_in_use() - std::min(heap_in_use(), heap_after_one);
  closing_of(*app).close_tab(0);
  settle_all();

  for (int n = 1; n < 20; ++n) {
    cycle(n);
    if (HasFatalFailure()) return;
  }
  settle_all();

  const json after = memory();
  EXPECT_EQ(after["documents"], 0);
  EXPECT_EQ(after["tabs"], 0);
  EXPECT_EQ(after["undo_steps"], 0);
  EXPECT_EQ(after["images"], 0);
  EXPECT_EQ(after["image_bytes"], 0);
  EXPECT_EQ(after["textures"], after_one["textures"]) << before["textures"];
  EXPECT_EQ(folium_render::raster::live_pools(), pools_before);
  EXPECT_TRUE(inspector_of(*app).pages.empty());
  // Nineteen more documents may not add up to one: a share of each left behind would.
  const std::size_t heap_end = heap_in_use();
  EXPECT_LT(heap_end, heap_after_one + one_document)
      << "start " << heap_start << ", after one " << heap_after_one << ", one document "
      << one_document << ", after twenty " << heap_end;
}

}  // namespace
}  // namespace folium_ui
