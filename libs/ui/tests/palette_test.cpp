// The command palette: scores, the ranked candidates, the selection, closing and the
// choice, driven through the widget registry.

#include <gtest/gtest.h>

#include "folium/engine/catalog.hpp"
#include "folium/engine/commands.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/palette.hpp"
#include "ui_harness.hpp"

namespace folium_ui {
namespace {

using folium_engine::commands::COMMANDS;
using loom_ui::gui::Action;
using loom_ui::gui::ActionKind;
using loom_ui::gui::InputEvent;
using loom_ui::gui::Role;
using loom_ui::gui::WidgetNode;

constexpr int kEscape = 256, kDown = 264, kUp = 265;

// A match inside the label scores its offset: "pages" starts at character 7 of "Rotate Pages", and
// a match at the start scores 0, as does an empty query. Letters that appear in order but apart,
// like "rtp", score 100, while "ptr" is out of order and gives no score at all. The last row
// checks that case is ignored beyond ASCII too.
TEST(PaletteScore, Table) {
  const std::tuple<std::string_view, std::string_view, std::optional<std::uint32_t>> rows[] = {
      {"Anything", "", 0},
      {"Save As\xE2\x80\xA6", "save", 0},
      {"Rotate Pages", "pages", 7},
      {"Rotate Pages", "rtp", 100},
      {"Rotate Pages", "ptr", std::nullopt},
      {"Über", "über", 0},
  };
  for (const auto& [text, query, want] : rows) EXPECT_EQ(palette::score(text, query), want) << text;
  EXPECT_EQ(palette::normalize("  SAVE As "), "save as");
}

// Bytes of a one-page document. The objects are numbered from 1 in list order, so the references 2
// 0 R and 3 0 R hold only while the three entries keep their places.
std::vector<std::uint8_t> pdf() {
  const std::string text = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"});
  return {text.begin(), text.end()};
}

TEST(PaletteCandidates, EmptyQueryShowsTheFirstTwelveEnabledCommands) {
  auto app = FoliumApp::create();
  const auto rows = palette::candidates(*app, "");
  std::vector<std::string> want;
  // No document is open here, so the expected rows are just the commands that are always enabled,
  // in table order and cut at twelve.
  for (const auto& spec : COMMANDS)
    if (spec.enablement.kind == folium_engine::commands::Enablement::Kind::Always &&
        want.size() < 12)
      want.emplace_back(spec.id);
  std::vector<std::string> got;
  for (const auto& [hit, s] : rows) {
    EXPECT_EQ(s, 0u);
    EXPECT_TRUE(hit.enabled);
    // A row without a command becomes "?", so it shows up as a mismatch in the comparison below.
    got.push_back(hit.command.value_or("?"));
  }
  EXPECT_EQ(got, want);
  // Every tool item scores 1: the full list has the items after all commands and groups.
  const auto all = palette::candidates(*app, "", SIZE_MAX);
  // Once a tool item has appeared, no enabled command or group may follow it. Disabled rows are
  // left out of this check.
  bool seen_item = false;
  for (const auto& [hit, s] : all) {
    const bool item = hit.tool && hit.command;
    EXPECT_EQ(s, item ? 1u : 0u);
    if (item)
      seen_item = true;
    else
      EXPECT_FALSE(seen_item && hit.enabled) << hit.label;
  }
}

TEST(PaletteCandidates, IdMatchesRankAfterLabelsAndCommandsBeforeEqualTools) {
  auto app = FoliumApp::create();
  const auto rows = palette::candidates(*app, "file.rev", SIZE_MAX);
  auto revert = std::find_if(rows.begin(), rows.end(),
                             [](const auto& c) { return c.first.command == "file.revert"; });
  ASSERT_NE(revert, rows.end());
  // An id match scores 50: behind a label match at a smaller offset, ahead of scattered letters at
  // 100.
  EXPECT_EQ(revert->second, 50u);
  // Checked in both directions: a row stands before file.revert exactly when its score is lower,
  // or when the score ties at 50 and only that row is enabled.
  for (auto it = rows.begin(); it != rows.end(); ++it)
    EXPECT_EQ(it < revert,
              it->second < 50u || (it->second == 50 && it->first.enabled && !revert->first.enabled))
        << it->first.label;
  // At equal score and enablement, table order holds: commands before tool entries.
  for (const auto& query : {"", "rotate", "page", "sign"}) {
    const auto ranked = palette::candidates(*app, query, SIZE_MAX);
    // Comparing neighbours is enough, because a tool placed before a command within a run of equal
    // rows must show up at some adjacent pair.
    for (std::size_t i = 1; i < ranked.size(); ++i) {
      const auto& a = ranked[i - 1];
      const auto& b = ranked[i];
      if (a.second == b.second && a.first.enabled == b.first.enabled) {
        EXPECT_FALSE(a.first.tool && !b.first.tool) << query << ": " << a.first.label;
      }
    }
  }
}

TEST(PaletteCandidates, CoverPageNeedsTwoPageView) {
  auto app = FoliumApp::create();
  ASSERT_TRUE(app->open_bytes_with_focus("doc.pdf", std::nullopt, pdf(), true));
  app->doc_views[0].layout = canvas::PageLayout::Single;
  const auto rows = palette::candidates(*app, "cover page", SIZE_MAX);
  auto cover = std::find_if(rows.begin(), rows.end(),
                            [](const auto& c) { return c.first.command == "view.layout.cover"; });
  ASSERT_NE(cover, rows.end());
  EXPECT_EQ(cover->first.label, "Show cover page in two-page view");
  EXPECT_FALSE(cover->first.enabled);
  app->doc_views[0].layout = canvas::PageLayout::TwoUp;
  // Taking the first row relies on the cover command being the best match for this query.
  EXPECT_TRUE(palette::candidates(*app, "cover page", SIZE_MAX)[0].first.enabled);
}

// Draws nothing but the palette, already open, on a 1000 by 800 screen, so tests can read its
// state back from the widget registry.
struct PaletteRig {
  testing::Harness h{{1000, 800}};
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 1;
  PaletteRig() { app->palette_open = true; }
  void frame() {
    testing::frame(h, now += 0.05, [&](testing::Ui&) { palette::window(*app, h.ctx()); });
  }
  // Reads what the last frame registered, so call frame() first. Each menu item counts as a
  // palette row, which holds because no other window is drawn.
  std::vector<WidgetNode> rows() {
    std::vector<WidgetNode> out;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == Role::MenuItem) out.push_back(n);
    return out;
  }
  // SIZE_MAX means that no row is selected, so it can't be mistaken for row 0.
  std::size_t selected() {
    const auto r = rows();
    for (std::size_t i = 0; i < r.size(); ++i)
      if (r[i].flags.selected) return i;
    return SIZE_MAX;
  }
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
  // Focus is checked only after this second frame.
  rig.frame();
  EXPECT_EQ(rig.h.ctx().focused(), field->id);
  // The window hangs 96 points below the top, centred.
  const auto first = rig.rows().at(0);
  // 500 is half the rig's screen width.
  EXPECT_NEAR((field->bounds.x0 + field->bounds.x1) / 2, 500, 0.5);
  EXPECT_GT(first.bounds.y0, 96);
  EXPECT_NEAR(field->bounds.width(), 560, 0.5);
  EXPECT_EQ(rig.selected(), 0u);
  // Up on the first row stays there instead of wrapping to the last.
  rig.h.key(kUp);
  rig.frame();
  EXPECT_EQ(rig.selected(), 0u);
  // Fourteen presses from row 0 would pass the end of the twelve rows, so the selection must stop
  // at index 11.
  for (int i = 0; i < 14; ++i) {
    rig.h.key(kDown);
    rig.frame();
  }
  EXPECT_EQ(rig.selected(), 11u);
  rig.h.key(kUp);
  rig.frame();
  EXPECT_EQ(rig.selected(), 10u);
  // The selection stands at row 10 here, so finding it at 0 afterwards shows that typing reset it.
  rig.type('s');
  EXPECT_EQ(rig.app->palette_query, "s");
  EXPECT_EQ(rig.selected(), 0u);
}

TEST(PaletteWindow, EscapeKeepsTheQueryAnOutsideClickEmptiesIt) {
  PaletteRig rig;
  rig.app->palette_query = "rotate";
  rig.frame();
  rig.h.key(kEscape);
  rig.frame();
  EXPECT_FALSE(rig.app->palette_open);
  EXPECT_EQ(rig.app->palette_query, "rotate");
  EXPECT_TRUE(rig.rows().empty());

  rig.app->palette_open = true;
  rig.frame();
  EXPECT_FALSE(rig.rows().empty());
  // A 560-wide window centred on a 1000-wide screen spans x from 220 to 780, so x = 20 lies
  // outside it.
  rig.h.click({20, 700});
  rig.frame();
  EXPECT_FALSE(rig.app->palette_open);
  EXPECT_EQ(rig.app->palette_query, "");
}

TEST(PaletteWindow, PickingARowRunsItsCommand) {
  PaletteRig rig;
  rig.app->palette_query = "about";
  rig.frame();
  const auto about = rig.h.ctx().registry().find(Role::MenuItem, "About Folium");
  ASSERT_TRUE(about);
  // The action names the widget by the id it had in the previous frame and takes effect in the
  // next one, so a frame is needed on both sides.
  rig.h.ctx().registry().queue(Action{about->id, ActionKind::Click, {}});
  rig.frame();
  EXPECT_FALSE(rig.app->palette_open);
  EXPECT_EQ(rig.app->palette_query, "");
  ASSERT_TRUE(rig.app->dialog);
  EXPECT_EQ(rig.app->dialog->kind, Dialog::About);
}

TEST(PaletteWindow, CombineWorkspaceHistoriesDecideUndo) {
  auto app = FoliumApp::create();
  ASSERT_TRUE(app->open_bytes_with_focus("doc.pdf", std::nullopt, pdf(), true));
  // With no active tab and the combine workspace in front, undo has to follow combine_undo,
  // although a document is still open.
  app->active_tab.reset();
  app->combine_open = app->combine_front = true;
  // Also false when the list has no edit.undo row, so only the later true result proves that the
  // row is there.
  auto undo = [&] {
    for (const auto& [hit, s] : palette::candidates(*app, "edit.undo", SIZE_MAX))
      if (hit.command == "edit.undo") return hit.enabled;
    return false;
  };
  EXPECT_FALSE(undo());
  app->combine_undo = 1;
  EXPECT_TRUE(undo());
}

}  // namespace
}  // namespace folium_ui
