// The View menu, the page display section, the rail's toggles and document controls,
// the tab title test and the search options, driven through the widget registry.

#include <gtest/gtest.h>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/chrome/view.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/panels/search_options.hpp"
#include "app_window.hpp"
#include "ui_harness.hpp"
#include "folium/ui/panels/dock.hpp"

namespace folium_ui::chrome {
namespace {

// Five pages labelled i to v.
std::vector<std::uint8_t> labelled_pdf(int pages = 5) {
  // One label range starts at page index 0 in style /r, lowercase roman numerals, so index 3
  // carries the label "iv" that the page box test types.
  return folium_testing::blank_pdf_bytes(pages, "/PageLabels << /Nums [0 << /S /r >>] >>");
}

// One menu body drawn into a fixed region each frame.
struct Menu : testing::AppWindow {
  // Once a frame reports the menu closed this stays true, as nothing sets it back. A check that
  // the menu is still open must therefore come before the first choice that closes it.
  bool closed = false;
  // What the region draws in each frame. The constructor puts the View menu here, and a test can
  // swap in another menu, as the page display test does.
  std::function<void(commands::MenuArea&)> body;
  Menu() : AppWindow({1280, 900}) {
    body = [&](commands::MenuArea& area) { view_menu(*app, {107, 107, 115, 255}, area); };
  }
  // Draws one frame and moves the clock on by 16 ms. The app's own logic step doesn't run here, so
  // the context is handed to the app before the body can use it.
  void draw() override {
    testing::frame(h, now, [&](loom_ui::gui::Ui& ui) {
      app->ctx = &ui.ctx();
      auto region = ui.child("menu", {20, 20, 300, 880});
      commands::MenuArea area(region);
      body(area);
      closed = closed || area.closed();
    });
    now += 0.016;
  }
  // The document has no path. A failed ASSERT_TRUE returns from this helper only, so the calling
  // test would go on without a tab.
  void open() {
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("a.pdf", std::nullopt, labelled_pdf(), true));
    draw();
    draw();
  }
  // Reads the last frame, so something must have been drawn first. Check boxes have another role
  // and are left out, which matters for the count of 11 on Home.
  std::vector<WidgetNode> rows() {
    std::vector<WidgetNode> out;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == Role::MenuItem) out.push_back(n);
    return out;
  }
  // Needs an opened document, because it indexes the first tab directly.
  canvas::DocView& view() { return app->tabs[0]->view; }
};

TEST_F(Menu, OnHomeOnlyTheTableEntriesAndTheTwoSubmenus) {
  draw();
  draw();
  std::vector<std::string> labels;
  for (const auto& n : rows()) labels.push_back(n.label);
  EXPECT_EQ(labels.size(), 11u);
  EXPECT_EQ(labels.front(), "Full screen mode");
  EXPECT_EQ(labels[9], "Display theme");
  EXPECT_EQ(labels[10], "Side panels");
  // Without a document the menu treats entries in two ways: Read mode is listed but disabled,
  // while Actual size is not listed at all.
  EXPECT_TRUE(find(Role::MenuItem, "Read mode")->flags.disabled);
  EXPECT_FALSE(find(Role::MenuItem, "Reset panel layout")->flags.disabled);
  EXPECT_FALSE(find(Role::MenuItem, "Actual size"));
  // The submenus work on Home as well.
  click(Role::MenuItem, "Side panels");
  click(Role::CheckBox, "Accessibility Checker");
  EXPECT_EQ(dock_of(*app).state().right, RightPanel::Accessibility);
}

TEST_F(Menu, TheDocumentHalfZoomsFitsRotatesAndShowsItsShortcuts) {
  open();
  EXPECT_EQ(find(Role::MenuItem, "Fit visible")->value, "Ctrl+3");
  // The bytes E2 88 92 are U+2212, the minus sign. An ASCII hyphen in the expected text would not
  // match.
  EXPECT_EQ(find(Role::MenuItem, "Zoom out")->value, "Ctrl+\xE2\x88\x92");
  EXPECT_EQ(find(Role::MenuItem, "Rotate view counterclockwise")->value, "Ctrl+Shift+Num \xE2\x88\x92");
  EXPECT_TRUE(find(Role::MenuItem, "Previous view")->flags.disabled);
  EXPECT_FALSE(find(Role::MenuItem, "Fit to height")->flags.disabled);
  // Rotation wraps both ways.
  view().view_rotation = 270;
  click(Role::MenuItem, "Rotate view clockwise");
  // Going on from 270 by a quarter turn gives 0, not 360, and the step back gives 270, not -90.
  EXPECT_EQ(view().view_rotation, 0);
  click(Role::MenuItem, "Rotate view counterclockwise");
  EXPECT_EQ(view().view_rotation, 270);
  EXPECT_FALSE(closed);
  // Actual size before any layout zooms about (0, 0).
  view().zoom = 3;
  view().drawn.viewport = {};
  click(Role::MenuItem, "Actual size");
  EXPECT_FLOAT_EQ(view().zoom, 1);
  // An explicit zoom and a fit mode exclude each other: Actual size clears the fit, and Fit to
  // height sets one again.
  EXPECT_FALSE(view().fit);
  click(Role::MenuItem, "Fit to height");
  EXPECT_EQ(view().fit, canvas::Fit::Height);
  // History: a recorded position enables Previous view, which goes back to it.
  view().history.back.push_back(3);
  // Flags are read from the last drawn frame, so the pushed position shows in the menu only after
  // another draw.
  draw();
  EXPECT_FALSE(find(Role::MenuItem, "Previous view")->flags.disabled);
  click(Role::MenuItem, "Previous view");
  EXPECT_EQ(view().page, 3u);
  // Going back leaves a position to return to, which enables the opposite entry.
  EXPECT_FALSE(find(Role::MenuItem, "Next view")->flags.disabled);
  // Fit visible closes the menu.
  click(Role::MenuItem, "Fit visible");
  EXPECT_TRUE(closed);
}

TEST_F(Menu, DisplayThemeHasExactlyOneSelectedRadio) {
  draw();
  click(Role::MenuItem, "Display theme");
  for (Theme t : {Theme::System, Theme::Light, Theme::Dark}) {
    // The preference is set directly, because clicking a choice closes the menu, as the end of
    // this test shows.
    app->prefs.theme = t;
    draw();
    int selected = 0;
    for (const auto& label : {"Use system setting", "Light gray", "Dark gray"})
      if (auto n = find(Role::CheckBox, label)) selected += n->flags.selected ? 1 : 0;
    // A row that isn't found adds 0, so the sum is 1 only when exactly one of the rows found is
    // selected.
    EXPECT_EQ(selected, 1);
  }
  click(Role::CheckBox, "Light gray");
  EXPECT_EQ(app->prefs.theme, Theme::Light);
  EXPECT_TRUE(closed);
}

TEST_F(Menu, PageDisplayOnlyReadsTheViewAndReturnsTheCommand) {
  open();
  std::optional<std::string_view> got;
  body = [&](commands::MenuArea& area) {
    // Only a frame with a choice writes the id, so it survives the frames drawn after the click.
    if (auto id = page_display_menu(area, view())) got = id;
  };
  view().layout = canvas::PageLayout::Single;
  view().first_page_alone = true;
  draw();
  EXPECT_TRUE(find(Role::CheckBox, "Single page")->flags.selected);
  EXPECT_FALSE(find(Role::CheckBox, "Two-page view")->flags.selected);
  const auto cover = find(Role::CheckBox, "Show cover page in two-page view");
  EXPECT_TRUE(cover->flags.disabled);
  EXPECT_TRUE(cover->flags.selected);  // the stored state still shows
  click(Role::CheckBox, "Single page");
  EXPECT_EQ(got, "view.layout.single");
  EXPECT_TRUE(closed);
  // Cleared so that the id of the last click can't pass for the result of the next one.
  got.reset();
  const bool continuous = view().continuous;
  click(Role::CheckBox, "Continuous scrolling");
  EXPECT_EQ(got, "view.continuous");
  // The menu hands back the id and leaves the flag as it was; running the command is up to the
  // caller.
  EXPECT_EQ(view().continuous, continuous);
  got.reset();
  click(Role::CheckBox, "Show cover page in two-page view");
  EXPECT_FALSE(got);
}

TEST(RailStepping, SinglePagesSpreadsAndSpreadsAfterACover) {
  canvas::DocView v;
  // Twenty pages keep every case below clear of the end, so no next page is limited by the page
  // count.
  v.page_count = 20;
  struct Case {
    canvas::PageLayout layout;
    bool cover;
    std::uint64_t from, next, previous;
  };
  using L = canvas::PageLayout;
  // Pages count from 0. Two-page spreads without a cover are (0,1), (2,3), (4,5): from 5 the next
  // target is 6 and the previous is 2, the first page of the spread before. With a cover, page 0
  // stands alone and the spreads are (1,2), (3,4): from 4 the targets are 5 and 1. At the start,
  // previous stays at 0.
  for (const Case c : {Case{L::Single, false, 0, 1, 0}, Case{L::Single, false, 5, 6, 4},
                       Case{L::TwoUp, false, 4, 6, 2}, Case{L::TwoUp, false, 5, 6, 2},
                       Case{L::TwoUp, false, 1, 2, 0}, Case{L::TwoUp, true, 0, 1, 0},
                       Case{L::TwoUp, true, 1, 3, 0}, Case{L::TwoUp, true, 2, 3, 0},
                       Case{L::TwoUp, true, 3, 5, 1}, Case{L::TwoUp, true, 4, 5, 1}}) {
    v.layout = c.layout;
    v.first_page_alone = c.cover;
    v.page = c.from;
    EXPECT_EQ(next_page_target(v), c.next) << c.from << " cover " << c.cover;
    EXPECT_EQ(previous_page_target(v), c.previous) << c.from << " cover " << c.cover;
  }
  EXPECT_EQ(typed_page("iv", {"i", "ii", "iii", "iv"}, 4), 3u);
  // No label reads "2", so the trimmed text counts as a page number from 1 and gives index 1.
  EXPECT_EQ(typed_page(" 2 ", {"i", "ii"}, 2), 1u);
  // A number past the last page, zero, a word and a number too large for 64 bits each give no
  // page, rather than the nearest one.
  EXPECT_FALSE(typed_page("9", {"i", "ii"}, 2));
  EXPECT_FALSE(typed_page("0", {}, 2));
  EXPECT_FALSE(typed_page("x", {}, 2));
  EXPECT_FALSE(typed_page("99999999999999999999999", {}, 2));
}

// Keeps the window and view access of Menu but draws the whole app, including its logic step, in
// place of the single menu region.
struct Rail : Menu {
  void draw_app() {
    testing::frame(h, now, [&](loom_ui::gui::Ui& ui) {
      app->logic(ui.ctx());
      app->ui(ui.ctx());
    });
    now += 0.016;
  }
  void press(std::string_view label, Role role = Role::Button) {
    // The callback draws the app twice for each step of the click, so the click meets the app's
    // own widgets and not the region that draw() paints.
    folium_ui::testing::click_widget(h, role, label, [&] {
      draw_app();
      draw_app();
    });
  }
};

TEST_F(Rail, TogglesControlsReadoutAndThePageBox) {
  icons::install_decoder(h.ctx());
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("a.pdf", std::nullopt, labelled_pdf(), true));
  draw_app();
  draw_app();
  for (const auto& label :
       {"Page thumbnails", "Zoom out (Ctrl+\xE2\x88\x92)", "Zoom in (Ctrl++)", "Next page",
        "Previous page", "Toggle fit page / fit width", "Rotate view clockwise (Ctrl+Shift+Num +)"})
    EXPECT_TRUE(find(Role::Button, label)) << label;
  // Comments: chosen, closed and chosen again.
  press("Comments");
  EXPECT_EQ(dock_of(*app).state().right, RightPanel::Comments);
  // Pressing the toggle of the chosen panel marks it closed; the next press clears that mark.
  press("Comments");
  EXPECT_TRUE(dock_of(*app).state().comments_closed);
  press("Comments");
  EXPECT_FALSE(dock_of(*app).state().comments_closed);
  // The fit toggle: an explicit zoom goes to fit width, fit width to fit page.
  view().fit.reset();
  draw_app();
  press("Toggle fit page / fit width");
  EXPECT_EQ(view().fit, canvas::Fit::Width);
  press("Toggle fit page / fit width");
  EXPECT_EQ(view().fit, canvas::Fit::Page);
  // The readout at both ends of the zoom range.
  view().fit.reset();
  view().zoom = canvas::kMinZoom;
  draw_app();
  EXPECT_TRUE(find(Role::Label, "8%"));
  view().zoom = canvas::kMaxZoom;
  draw_app();
  EXPECT_TRUE(find(Role::Label, "6400%"));
  // The page box: a label goes to its page, a bad text restores the number.
  const auto box = h.ctx().registry().node(page_box_id());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->role, Role::TextField);
  // A queued action takes effect only when frames are drawn.
  h.ctx().registry().queue(Action{page_box_id(), ActionKind::SetValue, "iv"});
  draw_app();
  draw_app();
  EXPECT_EQ(view().page, 3u);
  h.ctx().registry().queue(Action{page_box_id(), ActionKind::SetValue, "nowhere"});
  draw_app();
  // The refused text gives way to "4", the number of page index 3 counted from 1, and not to the
  // label "iv".
  EXPECT_EQ(view().page_box_text, "4");
  // A page display choice in the rail's menu closes it; its command runs after the rail.
  press("Page display: Single page");
  press("Two-page view", Role::CheckBox);
  EXPECT_EQ(view().layout, canvas::PageLayout::TwoUp);
  EXPECT_FALSE(find(Role::CheckBox, "Two-page view"));
  // The button's name carries the current layout, so after the choice it can no longer be found
  // under the name pressed above.
  EXPECT_TRUE(find(Role::Button, "Page display: Two-page view"));
  // In Read mode the chosen panel's toggle is selected whatever the dock shows.
  dock_of(*app).state().right = RightPanel::Bookmarks;
  app->mode = Mode::Read;
  draw_app();
  EXPECT_TRUE(find(Role::Button, "Bookmarks")->flags.selected);
  // "Go to page…" focuses the box.
  (void)app->execute("view.focus_page_input");
  draw_app();
  draw_app();
  EXPECT_EQ(h.ctx().focused(), page_box_id());
}

TEST(TabTitleFits, ExactWidthZeroWidthAndRightToLeft) {
  testing::Harness h;
  testing::frame(h, 0, [](loom_ui::gui::Ui&) {});
  const theme::FontId font = theme::medium(13);
  float w = 0;
  // The measured size is dropped: this frame only uses the font once before the width that counts
  // is taken.
  testing::frame(h, 0, [&](loom_ui::gui::Ui& ui) { (void)theme::text_size(ui.ctx(), font, "x"); });
  testing::frame(
      h, 0, [&](loom_ui::gui::Ui& ui) { w = theme::text_size(ui.ctx(), font, "Report.pdf").x; });
  testing::frame(h, 0, [&](loom_ui::gui::Ui& ui) {
    EXPECT_TRUE(tab_title_fits(ui.ctx(), font, w, "Report.pdf"));
    // The limit is inclusive: a width equal to the text's fits, and 0.01 less does not.
    EXPECT_FALSE(tab_title_fits(ui.ctx(), font, w - 0.01f, "Report.pdf"));
    EXPECT_TRUE(tab_title_fits(ui.ctx(), font, 0, ""));
    EXPECT_FALSE(tab_title_fits(ui.ctx(), font, 0, "a"));
    const std::string rtl = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D report";
    // The text is Hebrew followed by a Latin word. Its width is taken from the reordered form, the
    // one put on screen, and tab_title_fits must agree with that width. The copy into a string
    // outlives the temporary that visual() returns.
    const std::string shown(bidi::visual(rtl).view());
    const float shown_w = theme::text_size(ui.ctx(), font, shown).x;
    EXPECT_TRUE(tab_title_fits(ui.ctx(), font, shown_w, rtl));
    EXPECT_FALSE(tab_title_fits(ui.ctx(), font, shown_w - 0.01f, rtl));
  });
}

TEST(SearchOptions, CleaningAndAToggleEmptiesTheLastQuery) {
  using search::normalise_whitespace;
  EXPECT_EQ(normalise_whitespace("  a\n\tb  "), "a b");
  EXPECT_EQ(normalise_whitespace(" \t\n "), "");
  // The no-break space U+00A0 and the em space U+2003 count as whitespace too. The literal is
  // split because a hex escape takes in all hex digits that follow, so the letters b and c would
  // become part of it.
  EXPECT_EQ(normalise_whitespace("a\xC2\xA0"
                                 "b\xE2\x80\x83"
                                 "c"),
            "a b c");
  // The byte FF never occurs in valid UTF-8; such text comes back as it was.
  EXPECT_EQ(normalise_whitespace("\xFF x"), "\xFF x");
  testing::Harness h;
  search::SearchOptions state;
  state.last_query = "word";
  const auto row = [&](loom_ui::gui::Ui& ui) {
    search::search_options_row(ui, theme::style(ui.ctx()), state);
  };
  testing::frame(h, 0, row);
  // Drawing the row alone leaves the query as it is, so the emptying seen below comes from the
  // toggle.
  EXPECT_EQ(state.last_query, "word");
  auto box = h.ctx().registry().find(Role::CheckBox, "Case-sensitive");
  ASSERT_TRUE(box);
  EXPECT_TRUE(h.ctx().registry().find(Role::CheckBox, "Whole words only"));
  h.ctx().registry().queue(Action{box->id, ActionKind::Click});
  testing::frame(h, 0.1, row);
  EXPECT_TRUE(state.case_sensitive);
  EXPECT_EQ(state.last_query, "");
}

}  // namespace
}  // namespace folium_ui::chrome
