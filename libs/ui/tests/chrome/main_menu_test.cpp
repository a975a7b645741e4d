// The Menu popup of the mode bar in a whole window without a display: its five titles, the
// bodies that open beside them, what each state enables and a choice closing the tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/look/icons.hpp"
#include "app_window.hpp"
#include "ui_harness.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/home/family.hpp"

namespace folium_ui::chrome {
namespace {

constexpr std::array<std::string_view, 5> kTitles{"File", "Edit", "Pages", "View", "Help"};

struct MainMenu : testing::AppWindow {
  MainMenu() {
    icons::install_decoder(h.ctx());
    draw();
    draw();
  }
  void open(const std::string& name) {
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus(name, std::nullopt,
                                                   folium_testing::blank_pdf_bytes(), true));
    draw();
  }
  // The five titles in the order they stand, top to bottom.
  std::vector<WidgetNode> titles() {
    std::vector<WidgetNode> out;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == Role::MenuItem &&
          std::find(kTitles.begin(), kTitles.end(), n.label) != kTitles.end())
        out.push_back(n);
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.bounds.y0 < b.bounds.y0; });
    return out;
  }
  // Opens the popup and the body of one title; the body's entries, top to bottom.
  std::vector<WidgetNode> body(std::string_view title) {
    if (titles().empty()) click(Role::Button, "Menu");
    click(Role::MenuItem, title);
    const auto shown = titles();
    EXPECT_EQ(shown.size(), 5u);
    if (shown.empty()) return {};
    std::vector<WidgetNode> out;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == Role::MenuItem && n.bounds.x0 >= shown[0].bounds.x1) out.push_back(n);
    return out;
  }
  static std::vector<std::string> enabled(const std::vector<WidgetNode>& items) {
    std::vector<std::string> out;
    for (const auto& n : items)
      if (!n.flags.disabled) out.push_back(n.label);
    return out;
  }
  static const WidgetNode* entry(const std::vector<WidgetNode>& items, std::string_view label) {
    for (const auto& n : items)
      if (n.label == label) return &n;
    return nullptr;
  }
};

TEST_F(MainMenu, FiveTitlesInOrderAtLeast230WideAndNothingOpenUntilPointedAt) {
  click(Role::Button, "Menu");
  const auto shown = titles();
  ASSERT_EQ(shown.size(), 5u);
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].label, kTitles[i]);
  // The rows lie inside the popup's frame: with its inset the popup is at least 230 wide.
  EXPECT_GE(shown[0].bounds.width() + 8, kMainMenuMinWidth);
  EXPECT_FALSE(find(Role::MenuItem, "Open…"));

  // The body follows the title pointed at.
  h.move(folium_ui::testing::centre(shown[1].bounds));
  draw();
  draw();
  EXPECT_TRUE(find(Role::MenuItem, "Preferences…"));
  EXPECT_FALSE(find(Role::MenuItem, "Open…"));
}

TEST_F(MainMenu, OnHomeOnlyTheEntriesThatNeedNoDocumentAreEnabled) {
  home_of(*app).recent().push_back({"a.pdf", "/tmp/a.pdf", 1, 1});
  const auto file = body("File");
  EXPECT_EQ(file.size(), 29u);
  EXPECT_EQ(enabled(file),
            (std::vector<std::string>{
                "Open…", "Open Recent", "New blank PDF", "Create PDF from file…",
                "Create PDF from multiple files…", "Create separate PDFs…",
                "Create PDF from images…", "Create PDF from clipboard", "Pin folder to Home…",
                "Combine files…"}));
  EXPECT_EQ(enabled(body("Edit")), std::vector<std::string>{"Preferences…"});
  const auto pages = body("Pages");
  EXPECT_EQ(pages.size(), 16u);
  EXPECT_TRUE(enabled(pages).empty());
  EXPECT_EQ(enabled(body("Help")),
            (std::vector<std::string>{"Keyboard shortcuts", "Check for updates\u2026", "About Folium"}));

  // Without recent files the entry is there, disabled, without a submenu.
  home_of(*app).recent().clear();
  const auto again = body("File");
  ASSERT_TRUE(entry(again, "Open Recent"));
  EXPECT_TRUE(entry(again, "Open Recent")->flags.disabled);
}

TEST_F(MainMenu, AChoiceRunsItsCommandAndClosesTheWholeTree) {
  body("Help");
  click(Role::MenuItem, "About Folium");
  ASSERT_TRUE(app->dialog);
  EXPECT_EQ(app->dialog->kind, DialogId{"About"});
  EXPECT_TRUE(titles().empty());
  EXPECT_FALSE(find(Role::MenuItem, "Keyboard shortcuts"));
  // Reopened, no body shows until a title is pointed at again.
  app->dialog.reset();
  click(Role::Button, "Menu");
  EXPECT_EQ(titles().size(), 5u);
  EXPECT_FALSE(find(Role::MenuItem, "Keyboard shortcuts"));
}

// Escape closes the topmost first: the open body, then the popup; while the popup is open
// the arrows and Escape are its own and never reach the document behind it.
TEST_F(MainMenu, EscapeClosesTheBodyThenThePopupAndTheDocumentKeepsStill) {
  open("doc.pdf");
  auto& view = app->tabs[0]->view;
  view.text_selection = std::pair{folium_ui::canvas::Selection{folium_ui::canvas::Selection::Range{0, 0}}, std::uint64_t{0}};
  body("Help");
  ASSERT_TRUE(find(Role::MenuItem, "Keyboard shortcuts"));
  h.key(loom_ui::gui::Key::Down);
  h.key(loom_ui::gui::Key::Escape);
  draw();
  draw();
  EXPECT_EQ(titles().size(), 5u);
  EXPECT_FALSE(find(Role::MenuItem, "Keyboard shortcuts"));
  EXPECT_FLOAT_EQ(view.scrolling.pending_scroll, 0);
  EXPECT_TRUE(view.text_selection);  // Escape was the menu's
  h.key(loom_ui::gui::Key::Escape);
  draw();
  draw();
  EXPECT_TRUE(titles().empty());
  EXPECT_TRUE(view.text_selection);
  // Closed, Escape is the document's again.
  h.key(loom_ui::gui::Key::Escape);
  draw();
  EXPECT_FALSE(view.text_selection);
}

// The arrows walk an open popup: Up and Down show each title's body in turn, Right or
// Enter goes into the body, Down and Up move along its entries (wrapping), Left goes back
// to the titles and Enter runs the entry the keys stand on; the page behind never moves.
TEST_F(MainMenu, ArrowsWalkTheTitlesAndABodyAndEnterRunsTheEntry) {
  open("doc.pdf");
  auto& view = app->tabs[0]->view;
  click(Role::Button, "Menu");
  const auto press = [&](loom_ui::gui::Key key) {
    h.key(key);
    draw();
    draw();
  };
  press(loom_ui::gui::Key::Down);
  EXPECT_TRUE(find(Role::MenuItem, "Open\u2026")) << "Down shows the first title's body";
  press(loom_ui::gui::Key::Up);
  EXPECT_TRUE(find(Role::MenuItem, "Keyboard shortcuts")) << "Up wraps to the last title";
  EXPECT_FALSE(find(Role::MenuItem, "Open\u2026"));
  press(loom_ui::gui::Key::Right);
  press(loom_ui::gui::Key::Down);
  press(loom_ui::gui::Key::Down);  // past the last entry: back to the first
  press(loom_ui::gui::Key::Left);
  press(loom_ui::gui::Key::Up);
  EXPECT_FALSE(find(Role::MenuItem, "Keyboard shortcuts")) << "Up from Help shows View";
  press(loom_ui::gui::Key::Down);  // Help again
  press(loom_ui::gui::Key::Enter);
  press(loom_ui::gui::Key::Down);
  press(loom_ui::gui::Key::Down);
  press(loom_ui::gui::Key::Enter);
  ASSERT_TRUE(app->dialog);
  EXPECT_EQ(app->dialog->kind, DialogId{"About"}) << "Enter ran the third Help entry";
  draw();
  EXPECT_TRUE(titles().empty());
  EXPECT_FLOAT_EQ(view.scrolling.pending_scroll, 0);
}

// In a low window the View menu's Side panels list, which would run past the bottom
// beside its row at the foot of the View body, is lifted to end inside the window.
struct SmallMainMenu : testing::AppWindow {
  SmallMainMenu() : AppWindow({900, 830}) {
    icons::install_decoder(h.ctx());
    draw();
    draw();
  }
};

TEST_F(SmallMainMenu, ASubmenuThatWouldLeaveTheWindowStaysInside) {
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(), true));
  draw();
  click(Role::Button, "Menu");
  click(Role::MenuItem, "View");
  click(Role::MenuItem, "Side panels");
  std::size_t rows = 0;
  for (const auto& n : h.ctx().registry().last_frame()) {
    if (n.role != Role::MenuItem && n.role != Role::CheckBox) continue;
    ++rows;
    EXPECT_GE(n.bounds.x0, 0) << n.label;
    EXPECT_LE(n.bounds.x1, 900) << n.label;
    EXPECT_GE(n.bounds.y0, 0) << n.label;
    EXPECT_LE(n.bounds.y1, 830) << n.label;
  }
  EXPECT_GT(rows, 10u);
}

// In a 900 x 600 window the View body is compact enough to end inside it, and the keys go
// into its nested submenus: Right on Side panels opens it, Down and Enter choose a panel,
// Escape closes the submenu, then the body, then the menu.
struct LowMainMenu : testing::AppWindow {
  LowMainMenu() : AppWindow({900, 600}) {
    icons::install_decoder(h.ctx());
    draw();
    draw();
  }
  void press(loom_ui::gui::Key key) {
    h.key(key);
    draw();
    draw();
  }
  // The menu rows and toggles shown, each checked to lie inside the window.
  std::set<std::string> shown_inside() {
    std::set<std::string> out;
    for (const auto& n : h.ctx().registry().last_frame()) {
      if (n.role != Role::MenuItem && n.role != Role::CheckBox) continue;
      out.insert(n.label);
      EXPECT_GE(n.bounds.x0, 0) << n.label;
      EXPECT_LE(n.bounds.x1, 900) << n.label;
      EXPECT_GE(n.bounds.y0, 0) << n.label;
      EXPECT_LE(n.bounds.y1, 600) << n.label;
    }
    return out;
  }
};

TEST_F(LowMainMenu, TheViewBodyEndsInsideAndTheKeysWalkIntoSidePanels) {
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(), true));
  draw();
  click(Role::Button, "Menu");
  h.move({895, 300});
  for (int i = 0; i < 4; ++i) press(loom_ui::gui::Key::Down);
  auto shown = shown_inside();
  for (const char* row : {"Actual size", "Rotate view counterclockwise", "Continuous scrolling",
                          "Reset panel layout", "Display theme", "Side panels"})
    EXPECT_TRUE(shown.count(row)) << row;
  // Into the body, up to its last entry, and into the submenu there.
  press(loom_ui::gui::Key::Right);
  press(loom_ui::gui::Key::Up);
  press(loom_ui::gui::Key::Right);
  shown = shown_inside();
  for (const char* row : {"Comments", "Bookmarks", "Compare", "Side panels"})
    EXPECT_TRUE(shown.count(row)) << row;
  press(loom_ui::gui::Key::Down);
  press(loom_ui::gui::Key::Enter);
  ASSERT_TRUE(dock_of(*app).state().right);
  EXPECT_EQ(*dock_of(*app).state().right, RightPanel::Bookmarks);
  press(loom_ui::gui::Key::Escape);
  shown = shown_inside();
  EXPECT_FALSE(shown.count("Compare")) << "Escape closes the submenu first";
  EXPECT_TRUE(shown.count("Side panels"));
  press(loom_ui::gui::Key::Escape);
  shown = shown_inside();
  EXPECT_FALSE(shown.count("Side panels")) << "then the body";
  EXPECT_TRUE(shown.count("View"));
  press(loom_ui::gui::Key::Escape);
  EXPECT_FALSE(shown_inside().count("View")) << "then the menu";
}

// One nested submenu at a time: pointing at a sibling entry closes the one opened before,
// and pointing back opens it again.
TEST_F(MainMenu, PointingAtASiblingSubmenuClosesTheOneOpenBefore) {
  open("doc.pdf");
  click(Role::Button, "Menu");
  // The pointer goes as a hand moves it: onto the entry and a little across it.
  const auto point_at = [&](std::string_view label) {
    const auto n = find(Role::MenuItem, label);
    ASSERT_TRUE(n) << label;
    for (int step = 0; step < 3; ++step) {
      h.move({(n->bounds.x0 + n->bounds.x1) / 2 + 4.0f * static_cast<float>(step),
              (n->bounds.y0 + n->bounds.y1) / 2});
      draw();
      draw();
    }
  };
  const auto shows = [&](std::string_view label) {
    const auto& nodes = h.ctx().registry().last_frame();
    return std::any_of(nodes.begin(), nodes.end(), [&](const auto& n) { return n.label == label; });
  };
  point_at("View");
  point_at("Side panels");
  EXPECT_TRUE(shows("Accessibility Checker"));
  EXPECT_FALSE(shows("Dark gray"));
  point_at("Display theme");
  EXPECT_TRUE(shows("Dark gray"));
  EXPECT_FALSE(shows("Accessibility Checker")) << "the side panels submenu closed";
  point_at("Side panels");
  EXPECT_TRUE(shows("Accessibility Checker"));
  EXPECT_FALSE(shows("Dark gray")) << "the theme submenu closed";
}

TEST_F(MainMenu, APressOutsideClosesItAndTheRecentSubmenuCountsAsInside) {
  home_of(*app).recent().push_back({"a.pdf", "/tmp/missing/a.pdf", 1, 1});
  body("File");
  click(Role::MenuItem, "Open Recent");
  auto file = find(Role::MenuItem, "a.pdf");
  ASSERT_TRUE(file);
  // A press on the recent file does not close the tree before its click lands.
  h.move(folium_ui::testing::centre(file->bounds));
  h.press();
  draw();
  EXPECT_EQ(titles().size(), 5u);
  h.release();
  draw();
  h.move({1200, 650});
  h.press();
  h.release();
  draw();
  draw();
  EXPECT_TRUE(titles().empty());
}

TEST_F(MainMenu, ADocumentEnablesItsEntriesAndViewHasABody) {
  open("doc.pdf");
  const auto file = body("File");
  for (std::string_view id : {"Save", "Save as…", "Close file", "Print…", "Export to text…"}) {
    ASSERT_TRUE(entry(file, id)) << id;
    EXPECT_FALSE(entry(file, id)->flags.disabled) << id;
  }
  EXPECT_TRUE(entry(file, "Revert")->flags.disabled);
  EXPECT_TRUE(entry(body("Edit"), "Clear form")->flags.disabled);
  EXPECT_FALSE(body("View").empty());
}

TEST_F(MainMenu, WithoutTheCopyRightExportsAndSnapshotAreOffAndSaveStaysOn) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "plain.pdf", folium_testing::blank_pdf());
  const auto made =
      folium_testing::run_tool({"qpdf", "--encrypt", "", "owner", "256", "--extract=n", "--",
                                (dir / "plain.pdf").string(), (dir / "locked.pdf").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  opener_of(*app).open_path((dir / "locked.pdf").string());
  ASSERT_EQ(app->tabs.size(), 1u);
  draw();
  const auto file = body("File");
  for (std::string_view off :
       {"Export to image…", "Export to text…", "Export to Word…", "Export to PowerPoint…",
        "Export to HTML…", "Export to RTF…", "Export all images…"}) {
    ASSERT_TRUE(entry(file, off)) << off;
    EXPECT_TRUE(entry(file, off)->flags.disabled) << off;
  }
  for (std::string_view on : {"Save", "Print…", "Reduce file size…", "Remove security"}) {
    ASSERT_TRUE(entry(file, on)) << on;
    EXPECT_FALSE(entry(file, on)->flags.disabled) << on;
  }
  EXPECT_TRUE(entry(body("Edit"), "Take a snapshot")->flags.disabled);
}

// The menu drawn alone in a language of our own, whose catalogue names "edit.undo".
TEST(MainMenuLabels, ACatalogueEntryForTheUndoIdWinsOverTheFilledTemplate) {
  static const i18n::LangInfo info{
      "xx-undo", "Test", "@id\tedit.undo\tReverse it\n\tUndo {action}\tBack out {action}\n",
      i18n::plural_one_other, false};
  auto app = FoliumApp::create();
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                    folium_testing::blank_pdf_bytes(), true));
  ASSERT_TRUE(
      app->session.apply(app->tabs[0]->view.doc, folium_engine::Edit::RotatePages{{0}, 90}));

  Harness h{{900, 700}};
  double now = 1;
  const auto draw = [&] {
    i18n::set_current(i18n::Lang(info));
    testing::frame(h, now += 0.1, [&](testing::Ui& root) {
      auto region = root.child("menu", {10, 30, 240, 30 + main_menu_height()});
      main_menu(region, *app, theme::Tokens::get(h.ctx()).text_muted);
    });
  };
  draw();
  auto edit = h.ctx().registry().find(Role::MenuItem, "Edit");
  ASSERT_TRUE(edit);
  h.ctx().registry().queue(Action{edit->id, ActionKind::Click});
  draw();
  draw();
  i18n::set_current(i18n::Lang::english());
  auto undo = h.ctx().registry().find(Role::MenuItem, "Reverse it");
  ASSERT_TRUE(undo);
  EXPECT_FALSE(undo->flags.disabled);
  EXPECT_FALSE(h.ctx().registry().find(Role::MenuItem, "Undo"));
}

}  // namespace
}  // namespace folium_ui::chrome
