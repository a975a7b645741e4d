// The pinned-folders block drawn without a window: the cards' rows, "Show {n} more",
// "Show less" and the newest-files line, the three texts that stand for missing rows,
// and the clicks carried out after the last card, read through the widget registry.

#include <gtest/gtest.h>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/home/pinned.hpp"
#include "folium/ui/home/folders.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/icons.hpp"
#include "ui_harness.hpp"
#include "screen_names.hpp"

namespace folium_ui::folders_ui {
namespace {

using namespace screen_test_names;

// Builds a listing by hand, with no disk behind it. The modified times fall by one second per
// file, so f0.pdf is the newest and the rows are already newest first. `total` is given apart from
// `count`, so 100 files with a total of 150 stand for a folder whose list was cut.
FolderListing listing(const std::string& folder, std::size_t count, std::size_t total) {
  FolderListing l{folder, {}, total, false};
  for (std::size_t i = 0; i < count; ++i)
    l.files.push_back({"f" + std::to_string(i) + ".pdf", folder + "/f" + std::to_string(i) + ".pdf",
                       1024 * (i + 1), file_time(1700000000 - static_cast<std::int64_t>(i), 0)});
  return l;
}

// An application with the block drawn on its own. The harness is mutable because the const readers
// below go through its non-const context.
struct Block {
  mutable loom_ui::gui::Harness h{{900, 4400}};
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 1;
  Block() {
    i18n::set_current(i18n::Lang::english());
    icons::install_decoder(h.ctx());
    app->ctx = &h.ctx();
    // No scans: the listings are the test's.
    pinned_of(*app).state.start = [](std::function<void()>) { return false; };
  }
  // Runs two frames 0.05 s apart. The readers below look at the last frame's registry, so a change
  // to the state shows up in them after another draw.
  void draw() {
    for (int i = 0; i < 2; ++i) {
      now += 0.05;
      testing::frame(h, now, [&](loom_ui::gui::Ui& ui) {
        (void)section(ui, 10, pinned_of(*app), app->services().documents);
      });
    }
  }
  std::vector<std::string> labels(Role role) const {
    std::vector<std::string> out;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == role) out.push_back(n.label);
    return out;
  }
  // Tells file rows from the block's other buttons by label alone, so files must be named as
  // listing() names them: "f3.pdf" counts, "Unpin scans" doesn't.
  std::size_t file_rows() const {
    std::size_t n = 0;
    for (const auto& label : labels(Role::Button))
      if (label.starts_with("f") && label.ends_with(".pdf")) ++n;
    return n;
  }
  // Compares the whole label, so a text that is drawn cut short or with more words around it is
  // not found.
  bool shows(std::string_view text) const {
    for (const auto& l : labels(Role::Label))
      if (l == text) return true;
    return false;
  }
  void click(Role role, std::string_view label) {
    folium_ui::testing::click_widget(h, role, label, [&] { draw(); });
  }
};

// A folded card shows 8 rows, and its link counts the listed files left over, not the folder's
// total: with 100 listed of 150, the link says 100 - 8 = 92, not 142. Nine files leave one more,
// and eight leave no link in either state.
TEST(PinnedFoldersBlock, RowsAndFooters) {
  struct Case {
    std::size_t count, total, rows;
    std::optional<std::string> link;
    std::size_t expanded_rows;
    std::optional<std::string> expanded_link;
    bool newest_line;
  } cases[] = {
      {100, 150, 8, "Show 92 more", 100, "Show less", true},
      {9, 9, 8, "Show 1 more", 9, "Show less", false},
      {8, 8, 8, std::nullopt, 8, std::nullopt, false},
  };
  for (const auto& c : cases) {
    // A fresh block per case, so the expanded mark set further down doesn't reach the next one.
    Block b;
    pinned_of(*b.app).state.folders = {"/srv/scans"};
    pinned_of(*b.app).state.listings = {listing("/srv/scans", c.count, c.total)};
    b.draw();
    EXPECT_EQ(b.file_rows(), c.rows) << c.count;
    EXPECT_EQ(b.labels(Role::Link), c.link ? std::vector<std::string>{*c.link} : std::vector<std::string>{})
        << c.count;
    // The card is expanded through the state here; the next test does it with clicks.
    pinned_of(*b.app).state.expanded = {"/srv/scans"};
    b.draw();
    EXPECT_EQ(b.file_rows(), c.expanded_rows) << c.count;
    EXPECT_EQ(b.labels(Role::Link),
              c.expanded_link ? std::vector<std::string>{*c.expanded_link} : std::vector<std::string>{})
        << c.count;
    // The newest-files line is due when the total is above the number listed: 150 against 100
    // shows it, while 9 of 9 and 8 of 8 don't.
    EXPECT_EQ(b.shows("The newest 100 of 150 PDFs"), c.newest_line) << c.count;
  }
}

TEST(PinnedFoldersBlock, TheLinksToggleAndUnpinRemoves) {
  Block b;
  pinned_of(*b.app).state.folders = {"/srv/scans", "/srv/other"};
  // The second folder has 3 files, under the 8 a folded card shows, so the links found by label
  // belong to the first.
  pinned_of(*b.app).state.listings = {listing("/srv/scans", 100, 150), listing("/srv/other", 3, 3)};
  b.draw();
  // No draw() follows the clicks in this test: the checks read the frames that click_widget runs
  // through its callback.
  b.click(Role::Link, "Show 92 more");
  EXPECT_EQ(pinned_of(*b.app).state.expanded, std::vector<std::string>{"/srv/scans"});
  EXPECT_TRUE(b.shows("The newest 100 of 150 PDFs"));
  b.click(Role::Link, "Show less");
  EXPECT_TRUE(pinned_of(*b.app).state.expanded.empty());
  // Each card's button is named for its folder.
  const auto unpins = b.labels(Role::Button);
  // The label has the folder's last name, not its path, so two cards' buttons can be told apart.
  EXPECT_NE(std::ranges::find(unpins, "Unpin other"), unpins.end());
  b.click(Role::Button, "Unpin scans");
  EXPECT_EQ(pinned_of(*b.app).state.folders, std::vector<std::string>{"/srv/other"});
  // The three rows are those of /srv/other; the 100 of the unpinned folder are gone with its card.
  EXPECT_EQ(b.file_rows(), 3u);
}

TEST(PinnedFoldersBlock, TextsInsteadOfRows) {
  Block b;
  b.draw();
  EXPECT_TRUE(b.shows("Pin a folder to list its newest PDFs here, such as where your scanner or a "
                      "synced cloud drive saves them."));
  EXPECT_TRUE(b.shows("Folders"));
  pinned_of(*b.app).state.folders = {"/srv/a", "/srv/b", "/srv/c"};
  // /srv/a is left without a listing, as a folder not scanned yet, and gets the "Looking" text.
  // /srv/b is marked unavailable and /srv/c was read but has no files, so each of the three cards
  // shows a different text.
  pinned_of(*b.app).state.listings = {{"/srv/b", {}, 0, true}, {"/srv/c", {}, 0, false}};
  b.draw();
  EXPECT_TRUE(b.shows("Looking for PDFs\u2026"));
  EXPECT_TRUE(b.shows("This folder isn't available right now. It may have moved, or its drive or "
                      "cloud sync is offline."));
  EXPECT_TRUE(b.shows("No PDFs in this folder yet"));
  EXPECT_EQ(b.file_rows(), 0u);
}

TEST(PinnedFoldersBlock, AFileOpenInATabComesToTheFront) {
  Block b;
  const std::string folder = "/srv/scans";
  pinned_of(*b.app).state.folders = {folder};
  pinned_of(*b.app).state.listings = {listing(folder, 2, 2)};
  // Two open tabs, the second one the listed f1.pdf.
  for (const char* name : {"a.pdf", "f1.pdf"})
    ASSERT_TRUE(opener_of(*b.app).open_bytes_with_focus(name, folder + "/" + name,
                                                     folium_testing::blank_pdf_bytes(1), true));
  b.app->active_tab.reset();  // the home tab
  b.draw();
  // Counted once both files are open, so a click that opened f1.pdf a second time would show as a
  // third tab.
  const std::size_t tabs = b.app->tabs.size();
  b.click(Role::Button, "f1.pdf");
  // f1.pdf was opened second, so its tab has index 1.
  EXPECT_EQ(b.app->active_tab, 1u);
  EXPECT_EQ(b.app->tabs.size(), tabs);
  // A listed file that has gone is the opening's to report.
  b.app->active_tab.reset();
  b.app->notice.text.reset();
  b.draw();
  // f0.pdf is listed but neither open in a tab nor written to disk by the test. The click must add
  // no tab and leave a notice, which is why the old notice was cleared first.
  b.click(Role::Button, "f0.pdf");
  EXPECT_EQ(b.app->tabs.size(), tabs);
  EXPECT_TRUE(b.app->notice.text.has_value());
}


// The heading and its "Pin a folder…" button side by side in either direction: a
// right-to-left heading, set against the right edge, ends before the button.
TEST(PinnedFoldersBlock, TheHeadingLeavesItsButtonRoomInEitherDirection) {
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    Block b;
    // Set after the block is made, because its constructor switches to English.
    i18n::set_current(*i18n::Lang::from_code(code));
    b.draw();
    std::optional<loom_ui::gui::Rect> heading, button;
    for (const auto& n : b.h.ctx().registry().last_frame()) {
      // The labels are looked up in their translated form, so this loop has to run before the
      // language is put back.
      if (n.role == Role::Label && n.label == i18n::t("Folders")) heading = n.bounds;
      if (n.role == Role::Button && n.label == i18n::t("Pin a folder\u2026")) button = n.bounds;
    }
    // English comes back before the assertions, since a failing ASSERT leaves the function at once
    // and would leave Arabic set for the tests that follow.
    i18n::set_current(i18n::Lang::english());
    ASSERT_TRUE(heading.has_value());
    ASSERT_TRUE(button.has_value());
    EXPECT_LE(heading->x1, button->x0);
    // A heading squeezed to nothing would meet the check above, so its width is checked too.
    EXPECT_GT(heading->width(), 0);
  }
}

}  // namespace
}  // namespace folium_ui::folders_ui
