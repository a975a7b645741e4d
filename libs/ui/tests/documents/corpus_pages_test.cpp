// Every file of the outside corpus opened into a tab: its first page ends as a page image
// or as the failed-page text, never stuck and never crashing.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "i18n_test_support.hpp"
#include "ui_harness.hpp"
#include "folium/ui/documents/family.hpp"

namespace {

using i18n_test::EnglishAfter;

// Each corpus file gets a fresh application, while one harness and one frame clock run on through
// the whole loop. Frames are pumped until page 0 has a texture or a render error, and a page that
// reaches neither fails the test under its file name.
TEST(CorpusPages, TheFirstPageOfEveryFileEndsAsImageOrFailure) {
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  EnglishAfter english;
  folium_ui::testing::Harness h({1200, 900});
  std::size_t shown = 0, failed = 0, not_opened = 0;
  double now = 0;
  for (const auto& file : files) {
    auto app = folium_ui::FoliumApp::create();
    opener_of(*app).open_path(file.string());
    if (app->tabs.empty() || document_files_of(*app).passwords().password_prompt) {
      ++not_opened;  // refused or locked: no tab, nothing to paint
      continue;
    }
    const auto& view = app->tabs[0]->view;
    // A document with no pages also counts as ended, since no page 0 can ever arrive; it is
    // tallied neither as shown nor as failed.
    const auto ended = [&] {
      return view.page_count == 0 || view.render.textures.contains(0) || view.render.render_errors.contains(0);
    };
    // The limit is 60 seconds of real time for each file, independent of the simulated clock,
    // which moves 16 ms a frame.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ended() && std::chrono::steady_clock::now() < give_up) {
      folium_ui::testing::frame(h, now, [&](loom_ui::gui::Ui& ui) {
        app->logic(ui.ctx());
        app->ui(ui.ctx());
      });
      now += 0.016;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(ended()) << file.filename();
    if (view.render.render_errors.contains(0))
      ++failed;
    else if (view.render.textures.contains(0))
      ++shown;
  }
  // The division rounds down, so with 5 files at least 3 must show an image.
  EXPECT_GT(shown, files.size() / 2);
  std::printf("corpus: %zu shown, %zu failed pages, %zu not opened\n", shown, failed, not_opened);
}

}  // namespace
