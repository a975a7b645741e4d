// The command palette: scores, the ranked candidates, the selection, closing and the
// choice, driven through the widget registry.

#include <gtest/gtest.h>

#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/catalog.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include <tuple>
#include "folium/ui/doc_view.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/chrome/palette.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "ui_harness.hpp"
#include "folium/ui/chrome/family.hpp"

namespace folium_ui {
namespace {

constexpr loom_ui::gui::Key kEscape = loom_ui::gui::Key::Escape, kDown = loom_ui::gui::Key::Down, kUp = loom_ui::gui::Key::Up;

TEST(PaletteScore, Table) {
  // A query found whole scores its offset, so "pages" in "Rotate Pages" gives 7. Letters that only
  // occur in order score 100: r, t and p stand at 0, 2 and 7. For "ptr" no t follows the p, so
  // there is no match. An empty query matches anything with 0.
  const std::tuple<std::string_view, std::string_view, std::optional<std::uint32_t>> rows[] = {
      {"Anything", "", 0},
      {"Save As\xE2\x80\xA6", "save", 0},
      {"Rotate Pages", "pages", 7},
      {"Rotate Pages", "rtp", 100},
      {"Rotate Pages", "ptr", std::nullopt},
      {"Über", "über", 0},
  };
  for (const auto& [text, query, want] : rows) EXPECT_EQ(palette::score(text, query), want) << text;
  // Trims both ends and lowers the case but keeps white space inside the text. Some literals below
  // are split because the a of "As" would otherwise be read as part of the hex escape before it.
  EXPECT_EQ(palette::normalize("  SAVE As "), "save as");
  // Unicode white space is trimmed too: ideographic and no-break spaces.
  EXPECT_EQ(palette::normalize("\xE3\x80\x80Save\xC2\xA0"
                               "As\xC2\xA0\n"),
            "save\xC2\xA0"
            "as");
  // Text of nothing but white space becomes empty, which then counts as the empty query.
  EXPECT_EQ(palette::normalize("\xE3\x80\x80 \t"), "");
}

// Word by word only in a right-to-left interface, split at any white space.
TEST(PaletteScore, ArabicQueriesMatchWordByWord) {
  // The label reads "rotate pages" while the query below has the words the other way round, so it
  // cannot be found as one piece.
  const std::string label =
      "\xD8\xAA\xD8\xAF\xD9\x88\xD9\x8A\xD8\xB1 "                  // "rotate"
      "\xD8\xA7\xD9\x84\xD8\xB5\xD9\x81\xD8\xAD\xD8\xA7\xD8\xAA";  // "pages"
  const std::string pages = "\xD8\xA7\xD9\x84\xD8\xB5\xD9\x81\xD8\xAD\xD8\xA7\xD8\xAA";
  const std::string rotate = "\xD8\xAA\xD8\xAF\xD9\x88\xD9\x8A\xD8\xB1";
  // Tried with a plain space and with the ideographic space, since either must split the words.
  for (const std::string& gap : {std::string(" "), std::string("\xE3\x80\x80")}) {
    const std::string query = pages + gap + rotate;
    folium_ui::i18n::set_current(*folium_ui::i18n::Lang::from_code("ar"));
    EXPECT_EQ(palette::score(label, query), 0u);
    folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
    // In English the same query is a subsequence at best.
    EXPECT_NE(palette::score(label, query), 0u);
  }
  folium_ui::i18n::set_current(*folium_ui::i18n::Lang::from_code("ar"));
  // One word that the label lacks sinks the whole query, even though the other word is there.
  EXPECT_EQ(palette::score(label, pages + " " + "\xD9\x85\xD9\x84\xD9\x81"), std::nullopt);
  folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
}

TEST(PaletteCandidates, EmptyQueryShowsTheFirstTwelveEnabledCommands) {
  auto app = FoliumApp::create();
  const auto rows = palette::candidates(*app, "");
  // Rebuilds the expected list from the table: on Home only the Always commands are enabled, and
  // twelve is the default length of the list.
  std::vector<std::string> want;
  for (const auto& spec : folium_ui::commands::table())
    if (spec.enablement.kind == folium_engine::commands::Enablement::Kind::Always &&
        want.size() < 12)
      want.emplace_back(spec.id);
  std::vector<std::string> got;
  for (const auto& [hit, s] : rows) {
    EXPECT_EQ(s, 0u);
    EXPECT_TRUE(hit.enabled);
    // A row without a command, such as a tool group, shows as "?" and so fails the comparison
    // below.
    got.push_back(hit.command.value_or("?"));
  }
  EXPECT_EQ(got, want);
  // Every tool item scores 1: the full list has the items after all commands and groups.
  const auto all = palette::candidates(*app, "", SIZE_MAX);
  bool seen_item = false;
  for (const auto& [hit, s] : all) {
    // A row with both a tool and a command is a tool item; one with only a tool is a group, and
    // one with only a command is a plain command. Once an item has been seen, no enabled command
    // or group may follow.
    const bool item = hit.tool && hit.command;
    EXPECT_EQ(s, item ? 1u : 0u);
    if (item)
      seen_item = true;
    else
      EXPECT_FALSE(seen_item && hit.enabled) << hit.label;
  }
}

// Score of the row for one command id in the full list, with its position.
std::optional<std::pair<std::size_t, std::uint32_t>> ranked(
    const std::vector<palette::Candidate>& rows, std::string_view id) {
  // Tool items are passed over because they can carry the same command id as the command itself. A
  // row without a command never equals the id.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].first.command == id && !rows[i].first.tool) return std::pair(i, rows[i].second);
  return std::nullopt;
}

TEST(PaletteCandidates, EmptyQueryOrdersEnabledCommandsGroupsThenDisabledThenTools) {
  auto app = FoliumApp::create();
  const auto all = palette::candidates(*app, "", SIZE_MAX);
  // 0: enabled command, 1: enabled group, 2: disabled command or group, 3: tool item.
  int stage = 0;
  for (const auto& [hit, s] : all) {
    // The order of the tests matters: a tool item is kind 3 whether enabled or not, and a disabled
    // group must be caught as 2 before it could pass as 1.
    const int kind = hit.tool && hit.command ? 3 : !hit.enabled ? 2 : hit.tool ? 1 : 0;
    // Kinds may repeat or rise but never fall: 0, 0, 1, 2, 3 passes, while 0, 2, 1 fails at the
    // last row.
    EXPECT_GE(kind, stage) << hit.label;
    stage = std::max(stage, kind);
  }
  // Makes sure that tool items were reached, since a list without them would satisfy the loop too.
  EXPECT_EQ(stage, 3);
}

TEST(PaletteCandidates, SaveQueryAndIdOnlyMatches) {
  auto app = FoliumApp::create();
  // Both labels begin with the query and score 0, so the order of the command table has to decide
  // between them.
  const auto save = palette::candidates(*app, "save", SIZE_MAX);
  const auto plain = ranked(save, "file.save"), as = ranked(save, "file.save_as");
  ASSERT_TRUE(plain && as);
  EXPECT_EQ(plain->second, 0u);
  EXPECT_EQ(as->second, 0u);
  EXPECT_LT(plain->first, as->first);
  // The query is found in the id, not in the label. An id match scores 50 plus its offset:
  // "fit_visible" starts at 5 in "view.fit_visible", which makes 55.
  const auto fit = ranked(palette::candidates(*app, "fit_visible", SIZE_MAX), "view.fit_visible");
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->second, 55u);
}

// A language of our own: "Save" only as a subsequence, "About Folium" with the query at
// byte 120.
TEST(PaletteCandidates, ATranslatedSubsequenceStandsAndALateOffsetRanksAfterIt) {
  // Each catalogue line holds the English text and its translation, set off by tabs. "Sxaxvxe" has
  // the letters of "save" only in order, and the long one has the whole word after 120 bytes.
  static const std::string text =
      "\tSave\tSxaxvxe\n\tAbout Folium\t" + std::string(120, 'x') + "save\n";
  static const folium_ui::i18n::LangInfo info{"xx-palette", "Test", text,
                                              folium_ui::i18n::plural_one_other, false};
  folium_ui::i18n::set_current(folium_ui::i18n::Lang(info));
  auto app = FoliumApp::create();
  const auto rows = palette::candidates(*app, "save", SIZE_MAX);
  // English is restored as soon as the rows are taken, ahead of the ASSERT that could leave the
  // test early.
  folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
  const auto save = ranked(rows, "file.save"), about = ranked(rows, "help.about");
  ASSERT_TRUE(save && about);
  EXPECT_EQ(save->second, 100u);  // the English "Save" is not tried
  EXPECT_EQ(about->second, 120u);
  EXPECT_LT(save->first, about->first);
  // Rows are ordered by the number alone, so every subsequence match, at 100, must precede the
  // whole word found at 120.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].second == 100) {
      EXPECT_LT(i, about->first) << rows[i].first.label;
    }
}

TEST(PaletteCandidates, IdMatchesRankAfterLabelsAndCommandsBeforeEqualTools) {
  auto app = FoliumApp::create();
  const auto rows = palette::candidates(*app, "file.rev", SIZE_MAX);
  auto revert = std::find_if(rows.begin(), rows.end(),
                             [](const auto& c) { return c.first.command == "file.revert"; });
  ASSERT_NE(revert, rows.end());
  // The query starts at offset 0 of the id "file.revert", so the score is the bare 50 of an id
  // match.
  EXPECT_EQ(revert->second, 50u);
  // States exactly which rows may stand before revert: those scoring below 50, and those at 50
  // that are enabled while revert is not. Any other row, revert included, must not come earlier.
  for (auto it = rows.begin(); it != rows.end(); ++it)
    EXPECT_EQ(it < revert,
              it->second < 50u || (it->second == 50 && it->first.enabled && !revert->first.enabled))
        << it->first.label;
  // At equal score and enablement, table order holds: commands before tool entries.
  for (const auto& query : {"", "rotate", "page", "sign"}) {
    // This local list hides the helper function of the same name inside the loop.
    const auto ranked = palette::candidates(*app, query, SIZE_MAX);
    for (std::size_t i = 1; i < ranked.size(); ++i) {
      const auto& a = ranked[i - 1];
      const auto& b = ranked[i];
      // Only neighbours that tie on both counts are judged, because elsewhere score or enablement
      // has already set the order.
      if (a.second == b.second && a.first.enabled == b.first.enabled) {
        EXPECT_FALSE(a.first.tool && !b.first.tool) << query << ": " << a.first.label;
      }
    }
  }
}

TEST(PaletteCandidates, CoverPageNeedsTwoPageView) {
  auto app = FoliumApp::create();
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(), true));
  app->tabs[0]->view.layout = canvas::PageLayout::Single;
  const auto rows = palette::candidates(*app, "cover page", SIZE_MAX);
  auto cover = std::find_if(rows.begin(), rows.end(),
                            [](const auto& c) { return c.first.command == "view.layout.cover"; });
  // An unavailable command is still listed, only disabled, so the row has to be there.
  ASSERT_NE(cover, rows.end());
  EXPECT_EQ(cover->first.label, "Show cover page in two-page view");
  EXPECT_FALSE(cover->first.enabled);
  app->tabs[0]->view.layout = canvas::PageLayout::TwoUp;
  // The earlier rows keep the state they were built with, so the list is asked for again after the
  // layout change.
  EXPECT_TRUE(palette::candidates(*app, "cover page", SIZE_MAX)[0].first.enabled);
}

// Draws the palette window alone, without the rest of the app, so whatever the frame holds belongs
// to the palette.
struct PaletteRig {
  testing::Harness h{{1000, 800}};
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 1;
  // Opens the palette straight through the shared chrome state; a test may still set the query
  // before its first frame.
  PaletteRig() { chrome_of(*app).state().palette_open = true; }
  void frame() {
    testing::frame(h, now += 0.05, [&](testing::Ui&) { palette::window(*app, h.ctx()); });
  }
  // The palette is the only thing drawn, so the buttons of the last frame are its rows from top to
  // bottom. Empty when it is closed or has no hits.
  std::vector<WidgetNode> rows() {
    std::vector<WidgetNode> out;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == Role::Button) out.push_back(n);
    return out;
  }
  // Index of the first selected row, or SIZE_MAX when none is, which no expected index can equal
  // by chance.
  std::size_t selected() {
    const auto r = rows();
    for (std::size_t i = 0; i < r.size(); ++i)
      if (r[i].flags.selected) return i;
    return SIZE_MAX;
  }
  // Sends one character as a text event. The first frame puts it into the field.
  void type(char32_t c) {
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.codepoint = c;
    h.ctx().input().push(e);
    frame();
    frame();  // the next frame ranks the new query
  }
};

TEST(PaletteWindow, SelectionMovesWithinTheRowsAndResetsWhenTyping) {
  PaletteRig rig;
  rig.frame();
  ASSERT_EQ(rig.rows().size(), 12u);
  const auto field =
      rig.h.ctx().registry().find(Role::TextField, "Search tools and commands\xE2\x80\xA6");
  ASSERT_TRUE(field);
  // Focus is checked after a second frame, once the field has already been drawn.
  rig.frame();
  EXPECT_EQ(rig.h.ctx().focused(), field->id);
  // The window hangs 96 points below the top, centred.
  const auto first = rig.rows().at(0);
  // The harness is 1000 wide, so the middle lies at 500.
  EXPECT_NEAR((first.bounds.x0 + first.bounds.x1) / 2, 500, 0.5);
  EXPECT_GT(field->bounds.y0, 96);
  EXPECT_LT(field->bounds.y1, first.bounds.y0);
  EXPECT_NEAR(first.bounds.width(), 560, 0.5);
  EXPECT_NEAR(first.bounds.height(), 36, 0.5);
  EXPECT_NEAR(field->bounds.x1, first.bounds.x1, 0.5);
  EXPECT_EQ(rig.selected(), 0u);
  // Up on the first row must stay there and not wrap round to the last.
  rig.h.key(kUp);
  rig.frame();
  EXPECT_EQ(rig.selected(), 0u);
  // Eleven steps reach the last of twelve rows; the other three must leave the selection at index
  // 11.
  for (int i = 0; i < 14; ++i) {
    rig.h.key(kDown);
    rig.frame();
  }
  EXPECT_EQ(rig.selected(), 11u);
  rig.h.key(kUp);
  rig.frame();
  EXPECT_EQ(rig.selected(), 10u);
  // The selection stands at row 10 here, so the 0 below shows that typing resets it.
  rig.type('s');
  EXPECT_EQ(chrome_of(*rig.app).state().palette_query, "s");
  EXPECT_EQ(rig.selected(), 0u);
}

// The palette's field keeps the editing keys of any text field.
TEST(PaletteWindow, TheFieldSelectsAllCopiesCutsAndPastes) {
  PaletteRig rig;
  std::vector<std::string> copied;
  // The paste hook reads this by reference, so changing it further down changes what is pasted
  // next. The second line is there to be dropped.
  std::string held = "Dark gray\nsecond line";
  rig.app->shell.copy_text = [&](const std::string& t) { copied.push_back(t); };
  rig.app->shell.paste_text = [&] { return held; };
  constexpr auto ctrl = static_cast<unsigned>(loom_ui::gui::Modifier::Control);
  constexpr auto shift = static_cast<unsigned>(loom_ui::gui::Modifier::Shift);
  rig.frame();
  rig.type('a');
  rig.type('b');
  // Ctrl+A, then a letter replaces the whole text.
  rig.h.key(loom_ui::gui::Key::A, ctrl);
  rig.frame();
  rig.type('x');
  EXPECT_EQ(chrome_of(*rig.app).state().palette_query, "x");
  // Ctrl+C and Ctrl+X take the selection.
  rig.h.key(loom_ui::gui::Key::A, ctrl);
  rig.frame();
  rig.h.key(loom_ui::gui::Key::C, ctrl);
  rig.frame();
  EXPECT_EQ(copied, (std::vector<std::string>{"x"}));
  rig.h.key(loom_ui::gui::Key::X, ctrl);
  rig.frame();
  EXPECT_EQ(chrome_of(*rig.app).state().palette_query, "");
  // Cutting goes through the same copy hook, so it adds a second entry.
  EXPECT_EQ(copied.size(), 2u);
  // Ctrl+V and Shift+Insert paste the first line; after Ctrl+A a paste replaces.
  rig.h.key(loom_ui::gui::Key::V, ctrl);
  rig.frame();
  EXPECT_EQ(chrome_of(*rig.app).state().palette_query, "Dark gray");
  // Nothing is selected after the first paste and the caret stands at its end, so the text is
  // added and not replaced.
  rig.h.key(loom_ui::gui::Key::Insert, shift);
  rig.frame();
  EXPECT_EQ(chrome_of(*rig.app).state().palette_query, "Dark grayDark gray");
  rig.h.key(loom_ui::gui::Key::A, ctrl);
  rig.frame();
  held = "rotate";
  rig.h.key(loom_ui::gui::Key::V, ctrl);
  rig.frame();
  EXPECT_EQ(chrome_of(*rig.app).state().palette_query, "rotate");
  // Ctrl+A then Backspace empties it.
  rig.h.key(loom_ui::gui::Key::A, ctrl);
  rig.frame();
  rig.h.key(loom_ui::gui::Key::Backspace);
  rig.frame();
  EXPECT_EQ(chrome_of(*rig.app).state().palette_query, "");
}

TEST(PaletteWindow, EscapeKeepsTheQueryAnOutsideClickEmptiesIt) {
  PaletteRig rig;
  chrome_of(*rig.app).state().palette_query = "rotate";
  rig.frame();
  rig.h.key(kEscape);
  rig.frame();
  EXPECT_FALSE(chrome_of(*rig.app).state().palette_open);
  EXPECT_EQ(chrome_of(*rig.app).state().palette_query, "rotate");
  // A closed palette draws nothing, so there are no buttons left in the frame.
  EXPECT_TRUE(rig.rows().empty());

  // Only the flag is set again; the query kept from before gives the rows.
  chrome_of(*rig.app).state().palette_open = true;
  rig.frame();
  EXPECT_FALSE(rig.rows().empty());
  // The window is 560 wide and centred on 500, so it spans about 220 to 780, and x = 20 lies well
  // to its left.
  rig.h.click({20, 700});
  rig.frame();
  EXPECT_FALSE(chrome_of(*rig.app).state().palette_open);
  EXPECT_EQ(chrome_of(*rig.app).state().palette_query, "");
}

TEST(PaletteWindow, EnterWithoutHitsStaysOpenAndAPressInsideKeepsIt) {
  PaletteRig rig;
  // A query that matches no candidate, so Enter has no row to run.
  chrome_of(*rig.app).state().palette_query = "qqqqzzzz";
  rig.frame();
  EXPECT_TRUE(rig.rows().empty());
  rig.h.key(loom_ui::gui::Key::Enter);
  rig.frame();
  EXPECT_TRUE(chrome_of(*rig.app).state().palette_open);
  EXPECT_EQ(chrome_of(*rig.app).state().palette_query, "qqqqzzzz");

  chrome_of(*rig.app).state().palette_query = "rotate";
  rig.frame();
  const auto field =
      rig.h.ctx().registry().find(Role::TextField, "Search tools and commands\xE2\x80\xA6");
  ASSERT_TRUE(field);
  // A press on the field counts as inside the window, so unlike the outside click it must neither
  // close the palette nor empty the query.
  rig.h.click({field->bounds.x0 + 20, (field->bounds.y0 + field->bounds.y1) / 2});
  rig.frame();
  rig.frame();
  EXPECT_TRUE(chrome_of(*rig.app).state().palette_open);
  EXPECT_EQ(chrome_of(*rig.app).state().palette_query, "rotate");
}

TEST(PaletteWindow, PickingARowRunsItsCommand) {
  PaletteRig rig;
  chrome_of(*rig.app).state().palette_query = "about";
  rig.frame();
  const auto about = rig.h.ctx().registry().find(Role::Button, "About Folium");
  ASSERT_TRUE(about);
  // The click is queued on the row's id, so the test does not depend on where the row is drawn.
  rig.h.ctx().registry().queue(Action{about->id, ActionKind::Click, {}});
  rig.frame();
  EXPECT_FALSE(chrome_of(*rig.app).state().palette_open);
  // Choosing a row empties the query as an outside click does, whereas Escape keeps it.
  EXPECT_EQ(chrome_of(*rig.app).state().palette_query, "");
  ASSERT_TRUE(rig.app->dialog);
  EXPECT_EQ(rig.app->dialog->kind, DialogId{"About"});
}

TEST(PaletteWindow, FullScreenOverADocumentLeavesItOut) {
  testing::Harness h{{1000, 800}};
  auto app = FoliumApp::create();
  // The field is looked up by its English hint, so the language is fixed before the whole app is
  // drawn.
  app->prefs.language = "en";
  const auto hint = "Search tools and commands\xE2\x80\xA6";
  double now = 1;
  // Runs the full app, logic before ui, for two frames, because full screen is decided outside the
  // palette's own window.
  const auto draw = [&] {
    for (int i = 0; i < 2; ++i)
      testing::frame(h, now += 0.05, [&](testing::Ui& ui) {
        app->logic(ui.ctx());
        app->ui(ui.ctx());
      });
  };
  chrome_of(*app).state().palette_open = true;
  chrome_of(*app).state().full_screen = true;
  draw();
  EXPECT_TRUE(h.ctx().registry().find(Role::TextField, hint));  // Home is no document
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(), true));
  // Set again after opening the document, so that only full screen can be the reason the field is
  // missing.
  chrome_of(*app).state().palette_open = true;
  draw();
  EXPECT_FALSE(h.ctx().registry().find(Role::TextField, hint));
  // Only this flag changes before the next draw. The palette comes back, so it stayed open while
  // it was left out.
  chrome_of(*app).state().full_screen = false;
  draw();
  EXPECT_TRUE(h.ctx().registry().find(Role::TextField, hint));
  folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
}

TEST(PaletteWindow, CombineWorkspaceHistoriesDecideUndo) {
  auto app = FoliumApp::create();
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(), true));
  // Leaves the document open but not active, so that the Combine tab is in front.
  app->active_tab.reset();
  combine_of(*app).tab.open = combine_of(*app).tab.showing = true;
  // Reads the enabled flag from the undo row itself, picked by id because other rows may match the
  // query too.
  auto undo = [&] {
    for (const auto& [hit, s] : palette::candidates(*app, "edit.undo", SIZE_MAX))
      if (hit.command == "edit.undo") return hit.enabled;
    return false;
  };
  EXPECT_FALSE(undo());
  // The document has no edits, so undo can only become available through this step in the Combine
  // history.
  combine_of(*app).tab.undo.emplace_back();
  EXPECT_TRUE(undo());
}

}  // namespace
}  // namespace folium_ui
