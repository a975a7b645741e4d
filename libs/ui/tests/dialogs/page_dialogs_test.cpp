// The page dialogs without a window, pressed through the widget registry: Split
// document's choices, count of files and plan; Replace Pages' clamps and check; Extract
// pages' count, name and kept choices; Rotate Pages' range and what OK rotates.

#include <gtest/gtest.h>

#include "dialogs/dialog_screen.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/pages/page_dialogs.hpp"
#include "screen_names.hpp"

namespace page_dialogs_tests {

using namespace screen_test_names;
namespace dialogs = folium_ui::dialogs;
using dialogs::SplitMode;

// `count` pages of the given sizes (612 × 792 when not given), with top-level bookmarks
// on the listed pages.
std::string pages_pdf(int count, const std::vector<int>& bookmarked = {},
                      const std::vector<std::pair<int, int>>& sizes = {}) {
  // Places for the catalog and the page tree, objects 1 and 2. Both are filled in last, because
  // the catalog depends on whether there are bookmarks and the tree on the list of kids.
  std::vector<std::string> objects{"", ""};
  std::string kids;
  for (int i = 0; i < count; ++i) {
    kids += std::to_string(3 + i) + " 0 R ";
    const auto size = i < static_cast<int>(sizes.size()) ? sizes[i] : std::pair{612, 792};
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(size.first) +
                      " " + std::to_string(size.second) + "] >>");
  }
  std::string catalog = "<< /Type /Catalog /Pages 2 0 R";
  if (!bookmarked.empty()) {
    // The outline root follows the pages, and its items follow it. With six pages and three
    // bookmarks the pages are objects 3 to 8, the root 9 and the items 10 to 12. The order of the
    // push_back calls has to match these numbers, or the references point to the wrong objects.
    const int root = 3 + count;
    catalog += " /Outlines " + std::to_string(root) + " 0 R";
    objects.push_back("<< /Type /Outlines /First " + std::to_string(root + 1) + " 0 R /Last " +
                      std::to_string(root + static_cast<int>(bookmarked.size())) + " 0 R >>");
    for (std::size_t k = 0; k < bookmarked.size(); ++k) {
      const int self = root + 1 + static_cast<int>(k);
      // Bookmarked pages count from 0, so page 2 is object 5.
      std::string item = "<< /Title (Part " + std::to_string(k + 1) + ") /Parent " +
                         std::to_string(root) + " 0 R /Dest [" + std::to_string(3 + bookmarked[k]) +
                         " 0 R /Fit]";
      // The items form a chain in both directions: the first has no /Prev and the last no /Next.
      if (k > 0) item += " /Prev " + std::to_string(self - 1) + " 0 R";
      if (k + 1 < bookmarked.size()) item += " /Next " + std::to_string(self + 1) + " 0 R";
      objects.push_back(item + " >>");
    }
  }
  objects[0] = catalog + " >>";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
  return folium_testing::write_pdf(objects);
}

// Puts recorders in place of the split and extract services, so a test sees what the dialog asks
// for and no files are written. Replacing and rotating aren't intercepted and really change the
// document.
struct Rig : folium_ui::testing::DialogScreen {
  std::vector<dialogs::SplitPlan> splits;
  int extracts = 0;
  int rotations = 0;
  Rig() {
    auto& s = app->dialog_host.services;
    // The callbacks hold this, so a Rig has to stay where it was built while its app can call
    // them.
    s.split_active = [this](const dialogs::SplitPlan& plan) { splits.push_back(plan); };
    s.extract_selection = [this] { ++extracts; };
  }
  // The newest tab, which matters in tests that open a second document in the same app.
  folium_ui::canvas::DocView& view() { return app->tabs.back()->view; }
  bool disabled(Role role, std::string_view label) { return node(role, label).flags.disabled; }
  void press(std::string_view button) { click(Role::Button, button); }
  void set(std::string_view field, std::string value) {
    act(Role::TextField, field, ActionKind::SetValue, std::move(value));
  }
  std::string value(std::string_view field) { return node(Role::TextField, field).value; }
};

// ---- Split document ----

TEST(SplitDialog, PreviewRows) {
  // Makes a new draft for each row. Selected pages and bookmarked pages count from 0.
  const auto files = [](SplitMode mode, std::uint32_t every, std::size_t pages,
                        std::vector<std::uint64_t> selected, std::vector<std::uint64_t> marks) {
    dialogs::SplitDraft draft;
    draft.mode = mode;
    draft.pages_per_file = every;
    return dialogs::split_preview(draft, pages, selected, marks);
  };
  // One file would be the whole document again, so the count is given but there is no plan to
  // carry out.
  EXPECT_EQ(files(SplitMode::PagesPerFile, 1, 1, {}, {}).files, 1u);
  EXPECT_FALSE(files(SplitMode::PagesPerFile, 1, 1, {}, {}).plan);
  // Five pages by twos make 2 + 2 + 1, so the short last file counts too.
  EXPECT_EQ(files(SplitMode::PagesPerFile, 2, 5, {}, {}).files, 3u);
  EXPECT_EQ(files(SplitMode::PagesPerFile, 2, 5, {}, {}).plan->every, 2u);
  // Cuts before 2 and 4 give the pages 0-1, 2-3 and 4.
  EXPECT_EQ(files(SplitMode::BeforeSelected, 1, 5, {2, 4}, {}).files, 3u);
  EXPECT_EQ(files(SplitMode::BeforeSelected, 1, 5, {2, 4}, {}).plan->before,
            (std::vector<std::uint64_t>{2, 4}));
  // A bookmark on page 0 adds no cut, as the first file starts there anyway. The one at 3 gives
  // 0-2 and 3-4.
  EXPECT_EQ(files(SplitMode::Bookmarks, 1, 5, {}, {0, 3}).files, 2u);
  // A size plan always goes, whatever its files will be.
  EXPECT_FALSE(files(SplitMode::FileSize, 1, 1, {}, {}).files);
  EXPECT_TRUE(files(SplitMode::FileSize, 1, 1, {}, {}).plan);

  // A megabyte is 1024 × 1024 bytes. Negative sizes become 0 and huge ones the largest value,
  // since converting a double that doesn't fit an integer is undefined in C++.
  EXPECT_EQ(dialogs::megabytes_to_bytes(2.0), 2097152u);
  EXPECT_EQ(dialogs::megabytes_to_bytes(-1), 0u);
  EXPECT_EQ(dialogs::megabytes_to_bytes(1e300), UINT64_MAX);
  EXPECT_EQ(dialogs::split_summary(SplitMode::PagesPerFile, 1, 1), "Creates 1 file from 1 pages.");
  EXPECT_EQ(dialogs::split_summary(SplitMode::PagesPerFile, 7, 4), "Creates 4 files from 7 pages.");
  // By size the number of files isn't known beforehand, so the summary gets no count and promises
  // none.
  EXPECT_EQ(dialogs::split_summary(SplitMode::FileSize, 7, std::nullopt),
            "Each file holds as many of the 7 pages as fit.");
}

TEST(SplitDialog, OnePageGivesOneFileAndSplitWaits) {
  Rig rig;
  rig.open(pages_pdf(1));
  rig.command("page.split");
  EXPECT_EQ(rig.app->dialog, Dialog{"Split"});
  EXPECT_TRUE(rig.shows("Split document"));
  EXPECT_TRUE(rig.shows("Creates 1 file from 1 pages."));
  // One file means no plan, and without a plan the button stays off.
  EXPECT_TRUE(rig.disabled(Role::Button, "Split"));
  // Without bookmarks or a selection those choices are greyed out; size is always there.
  EXPECT_TRUE(rig.disabled(Role::CheckBox, "Top-level bookmarks (0)"));
  EXPECT_TRUE(rig.disabled(Role::CheckBox, "Before each selected page (select pages in Organize)"));
  rig.click(Role::CheckBox, "File size");
  EXPECT_EQ(rig.draft<dialogs::SplitDraft>(DialogId{"Split"})->mode, SplitMode::FileSize);
  EXPECT_TRUE(rig.shows("Each file holds as many of the 1 pages as fit."));
  EXPECT_FALSE(rig.disabled(Role::Button, "Split"));
  // Only the field that belongs to the chosen mode can be edited.
  EXPECT_FALSE(rig.disabled(Role::TextField, "At most"));
  EXPECT_TRUE(rig.disabled(Role::TextField, "Pages per file"));
  // The size is held between 0.05 and 2000 MB, and the field shows the value kept, not the one
  // typed.
  rig.set("At most", "5000");
  EXPECT_EQ(rig.draft<dialogs::SplitDraft>(DialogId{"Split"})->max_mb, 2000.0);
  rig.set("At most", "0.01");
  EXPECT_EQ(rig.draft<dialogs::SplitDraft>(DialogId{"Split"})->max_mb, 0.05);
  EXPECT_EQ(rig.value("At most"), "0.05");
  rig.press("Split");
  ASSERT_EQ(rig.splits.size(), 1u);
  EXPECT_EQ(rig.splits[0].mode, SplitMode::FileSize);
  // Compared through the same conversion, as 0.05 MB is not a whole number of bytes.
  EXPECT_EQ(rig.splits[0].max_bytes, dialogs::megabytes_to_bytes(0.05));
  EXPECT_FALSE(rig.app->dialog);
  // The draft stays for the next opening.
  rig.command("page.split");
  EXPECT_EQ(rig.draft<dialogs::SplitDraft>(DialogId{"Split"})->mode, SplitMode::FileSize);
}

TEST(SplitDialog, SelectionAndBookmarkChoicesAndTheirPlans) {
  Rig rig;
  rig.open(pages_pdf(6, {0, 2, 4}));
  // Only the first page selected: no split point, and mode 1 falls back to mode 0.
  rig.view().selected_pages = {0};
  // Stands for a mode kept from an earlier opening that no longer fits the selection. Opening the
  // dialog has to correct it, or a choice that is greyed out would be the active one.
  rig.draft<dialogs::SplitDraft>(DialogId{"Split"})->mode = SplitMode::BeforeSelected;
  rig.command("page.split");
  EXPECT_EQ(rig.draft<dialogs::SplitDraft>(DialogId{"Split"})->mode, SplitMode::PagesPerFile);
  EXPECT_TRUE(rig.disabled(Role::CheckBox, "Before each selected page (select pages in Organize)"));
  // Still one page per file, the draft's starting value.
  EXPECT_TRUE(rig.shows("Creates 6 files from 6 pages."));
  // Six pages by fours make 4 + 2.
  rig.set("Pages per file", "4");
  EXPECT_TRUE(rig.shows("Creates 2 files from 6 pages."));
  // 99 comes down to 6, which puts the whole document in one file, so Split is off again.
  rig.set("Pages per file", "99");
  EXPECT_EQ(rig.draft<dialogs::SplitDraft>(DialogId{"Split"})->pages_per_file, 6u)
      << "at most the page count";
  EXPECT_TRUE(rig.disabled(Role::Button, "Split"));

  EXPECT_FALSE(rig.disabled(Role::CheckBox, "Top-level bookmarks (3)"));
  rig.click(Role::CheckBox, "Top-level bookmarks (3)");
  // Bookmarks on 0, 2 and 4 give three files of two pages. The label counts all three bookmarks
  // although the first makes no cut.
  EXPECT_TRUE(rig.shows("Creates 3 files from 6 pages."));
  rig.view().selected_pages = {0, 3};
  // The selection changed behind the open dialog. This frame lets the choice become available
  // before it is clicked.
  rig.draw();
  rig.click(Role::CheckBox, "Before each selected page (select pages in Organize)");
  EXPECT_TRUE(rig.shows("Creates 2 files from 6 pages."));
  rig.press("Split");
  ASSERT_EQ(rig.splits.size(), 1u);
  EXPECT_EQ(rig.splits[0].mode, SplitMode::BeforeSelected);
  // Page 0 was selected too but is left out of the plan, since nothing comes before it.
  EXPECT_EQ(rig.splits[0].before, std::vector<std::uint64_t>{3});
}

// ---- Replace Pages ----

TEST(ReplaceDialog, TheCheckTheClampsAndTheReplacementRange) {
  Rig rig;
  rig.open(pages_pdf(5));
  // The dialog takes the whole stretch from the first selected page to the last, 2 to 4, with the
  // unselected page 3 in it.
  rig.view().selected_pages = {1, 3};
  // Handed the name and bytes directly, so no file has to be chosen or read from disk.
  folium_ui::pages_of(*rig.app).start_replace(
      "two.pdf",
      std::make_shared<const folium_cos::bytes::Storage>(folium_testing::bytes_of(pages_pdf(2))));
  rig.settle();
  EXPECT_TRUE(rig.shows("Replace Pages"));
  EXPECT_EQ(rig.value("Original: replace pages"), "2");
  EXPECT_EQ(rig.value("to"), "4");
  EXPECT_TRUE(rig.shows("of 5"));
  EXPECT_TRUE(rig.shows("Replacement: pages of two.pdf"));
  // Three pages from a file of two: refused.
  EXPECT_TRUE(rig.shows("The replacement file doesn't have that many pages."));
  EXPECT_TRUE(rig.disabled(Role::Button, "OK"));
  // Moving the end below the start brings the start down.
  rig.set("to", "3");
  rig.draw();
  EXPECT_EQ(rig.value("Original: replace pages"), "2");
  rig.set("to", "1");
  rig.draw();
  EXPECT_EQ(rig.value("Original: replace pages"), "1");
  EXPECT_TRUE(rig.shows("to 1"));
  EXPECT_TRUE(rig.shows("of 2"));
  // One page of two: the start can be 1 or 2, and "to {n}" follows it.
  rig.set("Replacement: pages of two.pdf", "2");
  EXPECT_TRUE(rig.shows("to 2"));
  EXPECT_FALSE(rig.disabled(Role::Button, "OK"));
  EXPECT_TRUE(rig.shows("Only the page content changes: links, comments, form fields and "
                        "bookmarks on the original pages stay."));
  // Two of two: the start is fixed at 1.
  rig.set("to", "2");
  rig.draw();
  rig.set("Replacement: pages of two.pdf", "2");
  EXPECT_EQ(rig.value("Replacement: pages of two.pdf"), "1");
  EXPECT_TRUE(rig.shows("to 2"));
  rig.press("OK");
  EXPECT_FALSE(rig.app->dialog);
  // OK uses up the draft, unlike the split dialog, which keeps its own.
  EXPECT_FALSE(rig.draft<dialogs::ReplaceDraft>(DialogId{"ReplacePages"}));
  // One generation means one edit for both pages. If it fails, the message shows the app's own
  // notice.
  EXPECT_EQ(rig.app->session.get(rig.view().doc)->generation, 1u) << rig.app->notice.text.value_or("");
  // Without a draft the dialog closes itself.
  rig.app->dialog = Dialog{"ReplacePages"};
  rig.settle();
  EXPECT_FALSE(rig.app->dialog);
}

// The page dialogs that edit a kept draft close themselves when it is gone.
TEST(PageDialogs, EachClosesWithoutItsDraft) {
  for (const DialogId id :
       {DialogId{"ReplacePages"}, DialogId{"Extract"}, DialogId{"RotatePages"}}) {
    Rig rig;
    rig.open(pages_pdf(3));
    // Removes the draft in case opening the document or the app made one, then shows the dialog
    // without its command, which could make it again.
    rig.app->dialog_host.drafts.drop(id);
    rig.app->dialog = Dialog{id};
    rig.settle();
    EXPECT_FALSE(rig.app->dialog) << id.name();
  }
}

// ---- Extract pages ----

TEST(ExtractDialog, CountNameAndKeptChoices) {
  Rig rig;
  rig.open(pages_pdf(4), "Report.PDF");
  rig.command("page.extract");
  EXPECT_TRUE(rig.shows("Extract pages"));
  // Nothing was selected, yet there is one page to extract.
  EXPECT_TRUE(rig.shows("1 page selected."));
  EXPECT_EQ(rig.node(Role::TextField, "File name").value, "Report");
  // These two choices survive Cancel and the opening of another document, unlike the count and the
  // file name, which are taken anew.
  rig.click(Role::CheckBox, "Delete pages after extracting");
  rig.click(Role::CheckBox, "Extract pages as separate files");
  rig.press("Cancel");
  EXPECT_FALSE(rig.app->dialog);
  rig.open(pages_pdf(4), "Scan.Pdf");
  rig.view().selected_pages = {0, 2};
  rig.command("page.extract");
  EXPECT_TRUE(rig.shows("2 pages selected."));
  // The name stays whole here, while "Report.PDF" above lost its ending.
  EXPECT_EQ(rig.node(Role::TextField, "File name").value, "Scan.Pdf");
  EXPECT_TRUE(rig.node(Role::CheckBox, "Delete pages after extracting").flags.toggled);
  EXPECT_TRUE(rig.node(Role::CheckBox, "Extract pages as separate files").flags.toggled);
  rig.press("Extract");
  // One request for the whole selection, even with separate files chosen.
  EXPECT_EQ(rig.extracts, 1);
  EXPECT_FALSE(rig.app->dialog);
}

// ---- Rotate Pages ----

TEST(RotateDialog, RangeFieldsAndWhatOkRotates) {
  Rig rig;
  rig.open(pages_pdf(1));
  rig.command("page.rotate_dialog");
  EXPECT_TRUE(rig.shows("Rotate Pages"));
  EXPECT_TRUE(rig.shows("of 1"));
  EXPECT_TRUE(rig.disabled(Role::TextField, "From"));
  // The check box and the number field share the label "From", so the role tells them apart. The
  // fields are off until the range is chosen.
  rig.click(Role::CheckBox, "From");
  EXPECT_FALSE(rig.disabled(Role::TextField, "From"));
  rig.set("to", "5");
  EXPECT_EQ(rig.value("to"), "1") << "one page offers 1 to 1";

  // Page 1 is upright, page 2 wide and page 3 square. Pages 4 and 5 take the default size.
  rig.open(pages_pdf(5, {}, {{612, 792}, {792, 612}, {500, 500}}));
  rig.command("page.rotate_dialog");
  EXPECT_TRUE(rig.shows("of 5"));
  // Kept over several openings below, so the command has to reset this draft in place. Replacing
  // it would leave the reference dangling.
  auto& draft = *rig.draft<dialogs::RotateDraft>(DialogId{"RotatePages"});
  EXPECT_EQ(draft.range, 0u);
  rig.click(Role::CheckBox, "From");
  rig.set("From", "4");
  rig.set("to", "2");
  rig.draw();
  EXPECT_EQ(rig.value("to"), "4") << "the end follows the start";
  // "Odd Pages Only" over 2 to 2: nothing to rotate.
  rig.set("From", "2");
  rig.set("to", "2");
  rig.click(Role::Button, "Rotate:");
  rig.click(Role::MenuItem, "Odd Pages Only");
  EXPECT_EQ(draft.parity, folium_engine::PageParity::Odd);
  rig.press("OK");
  EXPECT_EQ(rig.app->notice.text.value_or(""), "No pages match those choices");
  // A choice that matches nothing gives a notice and no edit, so there is no empty undo step.
  EXPECT_EQ(rig.app->session.get(rig.view().doc)->generation, 0u);

  // The square page 3 is portrait, not landscape.
  rig.command("page.rotate_dialog");
  rig.click(Role::CheckBox, "From");
  rig.click(Role::Button, "Direction:");
  rig.click(Role::MenuItem, "180 degrees");
  rig.click(Role::Button, "Rotate:");
  // The odd choice was kept from the last opening. Page 3 is odd and would pass it, but clearing
  // it leaves orientation as the only reason for the refusal that follows.
  rig.click(Role::MenuItem, "Even and Odd Pages");
  rig.set("From", "3");
  rig.set("to", "3");
  // This combo is found by its current choice, so the label to click changes with the draft.
  rig.click(Role::Button, "Landscape and Portrait Pages");
  rig.click(Role::MenuItem, "Landscape Pages");
  rig.press("OK");
  EXPECT_EQ(rig.app->notice.text.value_or(""), "No pages match those choices");
  rig.command("page.rotate_dialog");
  EXPECT_EQ(draft.range, 0u) << "the command chooses All again";
  rig.click(Role::CheckBox, "From");
  // The command put the range back to All but left the start at 3, so this is 3 to 3. That is why
  // page 1, also portrait, isn't turned.
  rig.set("to", "3");
  rig.click(Role::Button, "Landscape Pages");
  rig.click(Role::MenuItem, "Portrait Pages");
  rig.press("OK");
  const auto& pages = rig.app->session.get(rig.view().doc)->info.pages;
  // The 180 degrees were chosen in the opening before and kept.
  EXPECT_EQ(pages[2].rotation, 180);
  EXPECT_EQ(pages[0].rotation, 0);
}

}  // namespace page_dialogs_tests
