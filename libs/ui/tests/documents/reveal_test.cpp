// Showing a tab's file in the file manager, and the one scan of the installed fonts.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/documents/revealer.hpp"
#include <mutex>
#include "folium/engine/jobs.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/reveal.hpp"

namespace {

namespace fs = std::filesystem;
using folium_ui::FoliumApp;

// Frames until the reveal's answer is in (at most two seconds).
void settle(FoliumApp& app) {
  for (int i = 0; i < 200 && revealer_of(app).reveal_slot; ++i) {
    revealer_of(app).poll_reveal();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST(Reveal, PassesThePathAsOneArgumentAndReportsFailure) {
  folium_testing::TempDir dir;
  const fs::path file = dir / "a b,c.pdf";
  folium_testing::write_file(file, "%PDF");
  auto app = FoliumApp::create();
  std::vector<std::string> asked;
  std::mutex mutex;
  revealer_of(*app).reveal_spawner = [&](const std::string& path) -> std::expected<void, folium_ui::tab_context::RevealError> {
    std::lock_guard lock(mutex);
    asked.push_back(path);
    using folium_ui::tab_context::RevealError;
    return std::unexpected(RevealError::of(RevealError::Kind::NotShown));
  };
  revealer_of(*app).reveal(file.string());
  settle(*app);
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(asked, std::vector<std::string>{file.string()});
  }
  EXPECT_EQ(app->notice.text, std::optional<std::string>(folium_ui::tab_context::kRevealFailed));

  // The fallback opener gets the folder as one argument, no shell and no quotes.
  EXPECT_EQ(folium_ui::tab_context::opener_argv(file.string()),
            (std::vector<std::string>{"xdg-open", dir.path().string()}));
}

TEST(Reveal, AGoneFileStartsNothing) {
  folium_testing::TempDir dir;
  auto app = FoliumApp::create();
  bool started = false;
  revealer_of(*app).reveal_spawner = [&](const std::string&) -> std::expected<void, folium_ui::tab_context::RevealError> {
    started = true;
    return {};
  };
  folium_ui::tab_context::reveal(*app, (dir / "gone.pdf").string());
  EXPECT_EQ(app->notice.text, std::optional<std::string>("The file no longer exists"));
  EXPECT_FALSE(revealer_of(*app).reveal_slot);
  EXPECT_FALSE(started);
}

// The scan's slot belongs to the whole process, and other tests of this binary fill it with
// fonts of their own: the body runs in a process of its own, where the slot is still empty.
void one_scan_fills_the_slot() {
  folium_ui::text_fonts::set_discover([](const std::vector<fs::path>& folders) {
    std::vector<folium_ui::text_fonts::FontFile> out;
    for (const auto& f : folders) out.push_back({f / "x.ttf", "X"});
    return out;
  });
  folium_engine::jobs::Jobs jobs(1);
  const auto first = folium_ui::files::installed_font_files(jobs, nullptr);
  const auto second = folium_ui::files::installed_font_files(jobs, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(folium_ui::files::font_scans_started(), 1u);
  std::optional<std::vector<folium_ui::text_fonts::FontFile>> fonts;
  for (int i = 0; i < 200 && !fonts; ++i) {
    {
      std::lock_guard lock(first->mutex);
      fonts = first->fonts;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(fonts);
  ASSERT_GE(fonts->size(), 3u);
  EXPECT_EQ((*fonts)[0].path, fs::path("/usr/share/fonts/x.ttf"));
  EXPECT_EQ((*fonts)[1].path, fs::path("/usr/local/share/fonts/x.ttf"));
}

TEST(InstalledFonts, OneScanPerProcessFillsTheSlot) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        one_scan_fills_the_slot();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
