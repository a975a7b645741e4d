// The window chrome without a window: names shortened by characters, the row's squeeze
// and scroll rules, and the strip and mode bar pressed through the widget registry.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "folium/ui/app/family_entries.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/fiscal/viewer.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/chrome/hooks.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/look/icons.hpp"
#include "app_window.hpp"
#include "ui_harness.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/chrome/family.hpp"

namespace folium_ui::chrome {
namespace {

// Appends whole strings rather than single chars, so a character of several bytes such as "é" can
// be repeated too. A count of zero gives an empty string.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The limit is 28 characters. A name of 29 keeps its first 27 and ends in an ellipsis, so it is 28
// long again. In UTF-8 "é" takes two bytes, so 28 of them are 56 bytes and would be cut if bytes
// were counted.
TEST(TabName, CountsCharactersNotBytes) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {repeat("a", 28), repeat("a", 28)},
      {repeat("a", 29), repeat("a", 27) + "…"},
      {repeat("é", 28), repeat("é", 28)},
      {repeat("é", 29), repeat("é", 27) + "…"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tab_name(c.name), c.shown) << c.name;
}

TEST(FitTabs, ExactRoomKeepsWidthsOnePointLessSqueezesTheWidest) {
  const std::vector<float> widths{100, 150, 300};
  // Three widths and the two gaps of 4 between them make 558, the least room in which nothing has
  // to give.
  const float exact = 100 + 150 + 300 + 2 * 4;
  auto fit = fit_tabs(exact, widths);
  EXPECT_FALSE(fit.scrolling);
  EXPECT_FALSE(fit.squeezed);
  // With 557 the widest tab alone gives way: 557 less the gaps (8) and the narrow tabs (250)
  // leaves it 299.
  fit = fit_tabs(exact - 1, widths);
  EXPECT_FALSE(fit.scrolling);
  ASSERT_TRUE(fit.squeezed);
  EXPECT_FLOAT_EQ(fit.cap, 299);  // the two narrow tabs keep their widths
  EXPECT_FALSE(fit_tabs(0, {}).squeezed);
  EXPECT_FALSE(fit_tabs(0, {}).scrolling);
}

TEST(FitTabs, ManyTabsScrollLoseTheArrowsRoomAndCapAtTheShareOrTheCap) {
  // Twenty tabs of 200 with 19 gaps need 4076. Even at 180 each they need 3676, far more than
  // 1000, so squeezing is not enough and the row has to scroll.
  const std::vector<float> widths(20, 200);
  const auto fit = fit_tabs(1000, widths);
  EXPECT_TRUE(fit.scrolling);
  // A scrolling row gives up 56 points to its two arrows, which leaves 944 for the tabs. An equal
  // share would be (944 - 76) / 20, about 43, so the cap stays at 180.
  EXPECT_FLOAT_EQ(fit.space, 1000 - 56);
  ASSERT_TRUE(fit.squeezed);
  EXPECT_FLOAT_EQ(fit.cap, 180);  // the share (about 43) is below the floor
  // Tabs that fit when capped do not scroll.
  EXPECT_FALSE(fit_tabs(180 * 3 + 8, {400, 400, 400}).scrolling);
  // Three tabs at 180 and two gaps take 548; at 547 they no longer fit even when capped.
  EXPECT_TRUE(fit_tabs(180 * 3 + 7, {400, 400, 400}).scrolling);
}

// Each pair is the present offset and the furthest one. A step is 184: 300 goes left to 116, while
// 100 would go below zero and stops at 0; 400 goes right to 584 and stops at 500.
TEST(TabScrollTargets, StepAndStopAtTheEnds) {
  EXPECT_FLOAT_EQ(scroll_left_target({100, 500}), 0);
  EXPECT_FLOAT_EQ(scroll_left_target({300, 500}), 116);
  EXPECT_FLOAT_EQ(scroll_right_target({0, 500}), 184);
  EXPECT_FLOAT_EQ(scroll_right_target({400, 500}), 500);
  // A NaN end sets no limit, so the step is taken in full: 10 + 184 = 194.
  EXPECT_FLOAT_EQ(scroll_right_target({10, std::nanf("")}), 194);
}

// The same input is filled in step by step, so each expectation adds one part to the text before
// it. The unsaved mark joins the last line and does not start a new one.
TEST(TabTooltip, NameSecondLineAndUnsavedChanges) {
  TabInput in;
  in.name = "Annual report";
  EXPECT_EQ(tab_tooltip(in), "Annual report");
  in.second_line = "report.pdf";
  EXPECT_EQ(tab_tooltip(in), "Annual report\nreport.pdf");
  in.modified = true;
  EXPECT_EQ(tab_tooltip(in), "Annual report\nreport.pdf — unsaved changes");
}

// The icon decoder is installed before the first frame, and two frames are drawn on Home, so a
// test can look for widgets at once.
struct Window : testing::AppWindow {
  Window() {
    icons::install_decoder(h.ctx());
    draw();
    draw();
  }
  // Opens a blank PDF from memory and gives it the focus; the path is only attached and no file is
  // written there. It draws nothing, so a test draws before it looks for the new tab.
  void open(std::string name, std::optional<std::string> path = std::nullopt) {
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus(std::move(name), std::move(path),
                                                   folium_testing::blank_pdf_bytes(), true));
  }
  // Returns copies in the order of the registry. They describe the frame drawn last before the
  // call, so a test has to ask again after drawing.
  std::vector<WidgetNode> all(Role role) {
    std::vector<WidgetNode> out;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == role) out.push_back(n);
    return out;
  }
  // The document tabs of the strip (the dock's own tabs lie lower).
  std::vector<WidgetNode> strip_tabs() {
    std::vector<WidgetNode> out;
    // A tab belongs to the strip when its lower edge is within the strip's height, with half a
    // point allowed for rounding.
    for (const auto& n : all(Role::Tab))
      if (n.bounds.y1 <= kStripHeight + 0.5f) out.push_back(n);
    return out;
  }
  // Moves the pointer to the middle of the widget and presses button 1, then draws two frames as
  // click does, so a menu it opens can be found on return. A missing label ends only this helper,
  // not the test that called it.
  void right_click(Role role, std::string_view label) {
    auto n = find(role, label);
    ASSERT_TRUE(n) << label;
    h.move(folium_ui::testing::centre(n->bounds));
    h.press(1);
    h.release(1);
    draw();
    draw();
  }
};

TEST_F(Window, HomeIsActiveWithNoDocumentAndThereAreNoArrows) {
  auto home = find(Role::Button, "Home");
  ASSERT_TRUE(home);
  EXPECT_TRUE(home->flags.selected);
  EXPECT_LE(home->bounds.y1, kStripHeight);
  EXPECT_FALSE(find(Role::Button, "Scroll tabs left"));
  EXPECT_FALSE(find(Role::Button, "Scroll tabs right"));
  EXPECT_TRUE(find(Role::Button, "Open"));
  EXPECT_TRUE(strip_tabs().empty());
}

TEST_F(Window, TabsAreNamedByTheDocumentAndKeptApartByTheirIds) {
  // The format mark and the runs of # have to reach the label unchanged.
  open("%d ## ###x.pdf");
  open("same.pdf");
  open("same.pdf");
  draw();
  const auto tabs = strip_tabs();
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_EQ(tabs[0].label, "%d ## ###x.pdf");
  EXPECT_EQ(tabs[1].label, "same.pdf");
  // Two documents of one name still need their own ids, or a press on one tab could not be told
  // from a press on the other.
  EXPECT_NE(tabs[1].id, tabs[2].id);
  EXPECT_TRUE(tabs[2].flags.selected);
  EXPECT_FALSE(find(Role::Button, "Home")->flags.selected);
  // The press goes to the tab's id, not its label, and takes effect in the next frame drawn.
  h.ctx().registry().queue(Action{tabs[0].id, ActionKind::Click});
  draw();
  EXPECT_EQ(app->active_tab, 0u);
  // Marks the document as changed without an edit; the label picks it up in the next frame.
  app->session.get_mut(app->tabs[1]->view.doc)->modified = true;
  draw();
  EXPECT_EQ(strip_tabs()[1].label, "same.pdf (edited)");
  click(Role::Button, "Home");
  // An empty active_tab stands for Home; the documents stay open behind it.
  EXPECT_FALSE(app->active_tab);
}

TEST_F(Window, ManyTabsScrollBetweenArrowsThatStopAtTheEnds) {
  for (int i = 0; i < 20; ++i) open("document number " + std::to_string(i) + ".pdf");
  // Each open made its own tab active. Going back to the first before anything is drawn lets the
  // row start at its left end.
  app->active_tab = 0;
  draw();
  // The first scrolling frame reads the record of a frame that still fitted.
  auto left = find(Role::Button, "Scroll tabs left");
  auto right = find(Role::Button, "Scroll tabs right");
  ASSERT_TRUE(left && right);
  EXPECT_TRUE(left->flags.disabled);
  EXPECT_TRUE(right->flags.disabled);
  draw();
  left = find(Role::Button, "Scroll tabs left");
  right = find(Role::Button, "Scroll tabs right");
  EXPECT_TRUE(left->flags.disabled);
  EXPECT_FALSE(right->flags.disabled);
  for (const auto& t : strip_tabs()) EXPECT_LE(t.bounds.width(), 180.5f);
  const float first = strip_tabs()[0].bounds.x0;
  click(Role::Button, "Scroll tabs right");
  // The step of 184 is the room of one tab at the 180 cap and its gap of 4.
  EXPECT_FLOAT_EQ(strip_tabs()[0].bounds.x0, first - 184);
  draw();  // the arrows read the record of the frame before
  EXPECT_FALSE(find(Role::Button, "Scroll tabs left")->flags.disabled);
  click(Role::Button, "Scroll tabs left");
  EXPECT_FLOAT_EQ(strip_tabs()[0].bounds.x0, first);
  // Forty steps of 184 cover 7360 points, more than the whole row at 3676, so the end is certainly
  // reached. The button is looked up again for each step, and one frame a step is enough.
  for (int i = 0; i < 40; ++i) {
    h.ctx().registry().queue(
        Action{find(Role::Button, "Scroll tabs right")->id, ActionKind::Click});
    draw();
  }
  draw();
  EXPECT_TRUE(find(Role::Button, "Scroll tabs right")->flags.disabled);
  // A newly active tab comes into view, centred.
  app->active_tab = 9;
  draw();
  const auto tab9 = strip_tabs()[9].bounds;
  // The visible part of the row lies between the inner edges of the arrows; the tab's middle may
  // be up to 8 points from the middle of that part.
  const float row_left = find(Role::Button, "Scroll tabs left")->bounds.x1;
  const float row_right = find(Role::Button, "Scroll tabs right")->bounds.x0;
  EXPECT_NEAR((tab9.x0 + tab9.x1) / 2, (row_left + row_right) / 2, 8);
}

TEST_F(Window, FullScreenHidesTheChromeOnlyOverADocument) {
  // The flag is set once and stays set. On Home it hides nothing; opening a document is what makes
  // it take effect.
  chrome_of(*app).state().full_screen = true;
  draw();
  EXPECT_TRUE(find(Role::Button, "Home"));
  open("a.pdf");
  draw();
  EXPECT_FALSE(find(Role::Button, "Home"));
  EXPECT_FALSE(find(Role::Button, "Find tools and commands"));
}

TEST_F(Window, CloseMarkClosesACleanTabAndKeepsItsPath) {
  open("a.pdf", "/tmp/quire-chrome-a.pdf");
  open("b.pdf");
  draw();
  click(Role::Button, "Close Tab");  // the first close mark: a.pdf
  ASSERT_EQ(app->tabs.size(), 1u);
  // The path is remembered on closing, although no file was ever written there.
  EXPECT_EQ(chrome_of(*app).state().recently_closed, (std::vector<std::string>{"/tmp/quire-chrome-a.pdf"}));
  EXPECT_EQ(strip_tabs()[0].label, "b.pdf");
}

TEST_F(Window, ReopenSwitchesToAnOpenFileAndKeepsAFailingOne) {
  const auto dir = std::filesystem::temp_directory_path() / "quire-chrome-reopen";
  std::filesystem::create_directories(dir);
  const auto path = (dir / "open.pdf").string();
  open("open.pdf", path);
  open("other.pdf");
  draw();
  // Reopen takes from the back of the list: first the path already open in tab 0, then
  // missing.pdf, which does not exist.
  chrome_of(*app).state().recently_closed = {(dir / "missing.pdf").string(), path};
  apply_tab_action(*app, {TabAction::Reopen, {}});
  // open.pdf was never written to disk either, so only the tab already open under that path can
  // answer. Its entry leaves the list.
  EXPECT_EQ(app->active_tab, 0u);
  EXPECT_EQ(chrome_of(*app).state().recently_closed.size(), 1u);
  apply_tab_action(*app, {TabAction::Reopen, {}});
  EXPECT_EQ(chrome_of(*app).state().recently_closed.size(), 1u);  // the failed open keeps it
  EXPECT_EQ(app->tabs.size(), 2u);
  std::filesystem::remove_all(dir);
}

TEST_F(Window, TheContextMenuOffersRevealOnlyWithAPath) {
  open("no-path.pdf");
  draw();
  right_click(Role::Tab, "no-path.pdf");
  auto reveal = find(Role::MenuItem, "Reveal in File Explorer");
  ASSERT_TRUE(reveal);
  EXPECT_TRUE(reveal->flags.disabled);
  // No tab has been closed yet, so there is nothing to reopen.
  EXPECT_TRUE(find(Role::MenuItem, "Reopen Closed Tab")->flags.disabled);
  EXPECT_FALSE(find(Role::MenuItem, "Close Tab")->flags.disabled);
  // The close mark on the tab has the same label but is a button; the role picks the menu's entry.
  click(Role::MenuItem, "Close Tab");
  EXPECT_TRUE(app->tabs.empty());
}

TEST_F(Window, RevealingADeletedFileSaysItNoLongerExists) {
  const auto dir = std::filesystem::temp_directory_path() / "quire-chrome-reveal";
  std::filesystem::create_directories(dir);
  const auto path = (dir / "gone.pdf").string();
  open("gone.pdf", path);
  draw();
  right_click(Role::Tab, "gone.pdf");
  // Having a path is enough to enable the entry. Whether the file exists is found out only when it
  // is chosen, and a notice then tells the user.
  EXPECT_FALSE(find(Role::MenuItem, "Reveal in File Explorer")->flags.disabled);
  click(Role::MenuItem, "Reveal in File Explorer");
  EXPECT_EQ(app->notice.text, "The file no longer exists");
  std::filesystem::remove_all(dir);
}

TEST_F(Window, TheThemeButtonCyclesAndItsMenuOnlyLeadsToSettings) {
  app->set_theme_preference(theme::ThemePreference::System);
  draw();
  const std::string labels[] = {"Display theme: Use system setting", "Display theme: Light gray",
                                "Display theme: Dark gray", "Display theme: Use system setting"};
  // The label names the theme in use, so each press finds its button only if the press before
  // moved on to the right theme. The third press comes back to the system setting.
  for (int i = 0; i < 3; ++i) click(Role::Button, labels[i]);
  EXPECT_EQ(app->prefs.theme, theme::ThemePreference::System);
  EXPECT_TRUE(find(Role::Button, labels[3]));
  right_click(Role::Button, labels[3]);
  const auto items = all(Role::MenuItem);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].label, "Appearance settings…");
  // Opening the menu with the other button must not move the cycle on.
  EXPECT_EQ(app->prefs.theme, theme::ThemePreference::System);
  click(Role::MenuItem, "Appearance settings…");
  EXPECT_EQ(app->dialog, Dialog{"Preferences"});
  click(Role::Button, "Keyboard shortcuts");
  EXPECT_EQ(app->dialog, Dialog{"Shortcuts"});
}

TEST_F(Window, TheXmlToggleAlternatesAndStaysPortuguese) {
  app->prefs.language = "en";
  draw();
  click(Role::Button, "Dados XML");
  EXPECT_TRUE(fiscal_of(*app).viewer_open);
  click(Role::Button, "Fechar XML");
  EXPECT_FALSE(fiscal_of(*app).viewer_open);
  // The change of language takes effect with the next frame, and this button keeps its Portuguese
  // label under German as it did under English.
  app->prefs.language = "de";
  draw();
  EXPECT_TRUE(find(Role::Button, "Dados XML"));
}

TEST_F(Window, QuickActionsWaitForADocumentAndTheSelectedModeSwitchesAgain) {
  // Holds all buttons of the frame, not just one for printing. Save is looked for by the start of
  // its label, as more text follows in brackets.
  const auto print = all(Role::Button);
  auto save = std::find_if(print.begin(), print.end(),
                           [](const WidgetNode& n) { return n.label.starts_with("Save ("); });
  ASSERT_NE(save, print.end());
  EXPECT_TRUE(save->flags.disabled);
  open("a.pdf");
  draw();
  draw();
  // The list taken before describes the frame without a document, so the buttons are read again.
  const auto now_enabled = all(Role::Button);
  save = std::find_if(now_enabled.begin(), now_enabled.end(),
                      [](const WidgetNode& n) { return n.label.starts_with("Save ("); });
  EXPECT_FALSE(save->flags.disabled);
  click(Role::Button, "Edit");
  EXPECT_EQ(app->mode, Mode::Edit);
  // The mode stays Edit while its panel is swapped for another and hidden. Pressing the selected
  // mode again has to bring the panel back, not leave the mode.
  dock_of(*app).state().left_panel.value = LeftPanel::AllTools{};
  dock_of(*app).state().tools_panel_visible = false;
  click(Role::Button, "Edit");
  EXPECT_EQ(dock_of(*app).state().left_panel, (LeftPanel{LeftPanel::Tool{"edit"}}));
  EXPECT_TRUE(dock_of(*app).state().tools_panel_visible);
  click(Role::Button, "Find tools and commands");
  EXPECT_TRUE(chrome_of(*app).state().palette_open);
}

TEST(RailDots, SelectedTogglesAndThumbnailsAndTagsNeverShowADot) {
  // All six dots are lit, so a tab that shows none does so by rule: it is selected, or it is a
  // kind that never has one.
  RailDots all{true, true, true, true, true, true};
  const struct {
    RightPanel tab;
    bool selected, dot;
  } cases[] = {
      {RightPanel::Comments, false, true},   {RightPanel::Comments, true, false},
      {RightPanel::Pages, false, false},     {RightPanel::Tags, false, false},
      {RightPanel::Signatures, false, true}, {RightPanel::Accessibility, false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(dot_shown(c.tab, all, c.selected), c.dot) << int(c.tab);
  EXPECT_FALSE(dot_shown(RightPanel::Comments, RailDots{}, false));
  // The zoom is shown in whole percent, so 0.004, which is 0.4 percent, reads 0%.
  EXPECT_EQ(zoom_text(1.25f), "125%");
  EXPECT_EQ(zoom_text(0.004f), "0%");
}

TEST_F(Window, TheRailFollowsADocumentTabAndItsMenuClosesOnAChoice) {
  EXPECT_FALSE(find(Role::Button, "Comments"));
  open("a.pdf");
  draw();
  auto comments = find(Role::Button, "Comments");
  ASSERT_TRUE(comments);
  EXPECT_FALSE(find(Role::Button, "Accessibility Checker"));
  // The window is 1280 wide and the rail stands at its right edge.
  EXPECT_GE(comments->bounds.x0, 1280 - kRailWidth);
  click(Role::Button, "Comments");
  EXPECT_EQ(dock_of(*app).state().right, RightPanel::Comments);
  EXPECT_TRUE(find(Role::Button, "Comments")->flags.selected);
  click(Role::Button, "Comments");
  // A second press on the selected button closes the panel and leaves none open.
  EXPECT_FALSE(dock_of(*app).state().right);

  // Starts away from 100%, so that the choice of actual size has something to change.
  app->tabs[0]->view.zoom = 2.0f;
  click(Role::Button, "Page display: Single page");
  ASSERT_TRUE(find(Role::MenuItem, "Actual size"));
  click(Role::MenuItem, "Actual size");  // not laid out yet: zooms around the origin
  EXPECT_FLOAT_EQ(app->tabs[0]->view.zoom, 1.0f);
  EXPECT_FALSE(find(Role::MenuItem, "Actual size"));
  click(Role::Button, "Page display: Single page");
  click(Role::MenuItem, "Read mode");
  EXPECT_EQ(app->mode, Mode::Read);
  EXPECT_FALSE(find(Role::MenuItem, "Read mode"));
  click(Role::Button, "Home");
  EXPECT_FALSE(find(Role::Button, "Comments"));
}

}  // namespace
}  // namespace folium_ui::chrome
