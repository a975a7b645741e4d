// The home screen drawn without a window: the header in every language, the XML viewer and
// recommended tools cards with their tiles, their wrapping and their shadow, the Recent
// block's rows, removal, "Clear" and the hint, and a click on a recent file that is open
// already or gone, read through the widget registry.

#include "../documents/scripted_pickers.hpp"
#include "folium/ui/home/home.hpp"

#include <gtest/gtest.h>

#include "folium/engine/catalog.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/home/family.hpp"
#include "folium/ui/home/pinned.hpp"
#include "folium/ui/look/logo.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "loom/ui/gui/shadow.hpp"
#include "ui_harness.hpp"
#include "folium/ui/panels/dock.hpp"
#include "screen_names.hpp"

namespace folium_ui::home {
namespace {

using namespace screen_test_names;

// Compared as it stands under every interface language, so the home screen must draw this sentence
// untranslated. Any change to the wording on screen has to be made here too.
constexpr std::string_view kSubtitle = "Visualizador e editor profissional de PDF e XML \u2014 Tessaly.";

// One app and one windowless harness per test. Members are destroyed in reverse order, so the app,
// which keeps a pointer to the harness's context, goes before the harness does.
struct Screen {
  // Mutable because node() and has() are const but still reach the context through h.ctx().
  mutable loom_ui::gui::Harness h;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  // The clock handed to each frame. It only moves forward, by 0.05 a frame, so a new Screen draws
  // its first two frames at 1.05 and 1.10.
  double now = 1;
  // The language is chosen before anything is drawn, and the image decoder and logo go into this
  // harness's own context, so each Screen has to install them again.
  explicit Screen(std::string_view language = "en", loom_ui::gui::Vec2 size = {1200, 1600})
      : h(size) {
    i18n::set_current(i18n::Lang::from_pref(language));
    icons::install_decoder(h.ctx());
    widgets::install_logo(h.ctx());
    app->ctx = &h.ctx();
    // This starter drops the job it is given and answers false, so work the pinned folders hand to
    // it never runs and the tests don't depend on the disk.
    pinned_of(*app).state.start = [](std::function<void()>) { return false; };
  }
  // The current language is shared by the whole process. Without this reset, a test that ends in
  // another language would leave its words to the next one, which looks widgets up by English
  // labels.
  ~Screen() { i18n::set_current(i18n::Lang::english()); }
  // Two frames for each call, so the second can build on what the first left in the context. Tests
  // call it before reading the registry and again after changing the app's state directly.
  void draw() {
    for (int i = 0; i < 2; ++i) {
      now += 0.05;
      testing::frame(h, now, [&](loom_ui::gui::Ui& ui) { home_of(*app).show(ui); });
    }
  }
  // Empty when no such widget was drawn, so callers assert on the result before they read its
  // bounds.
  std::optional<loom_ui::gui::WidgetNode> node(Role role, std::string_view label) const {
    return h.ctx().registry().find(role, label);
  }
  bool has(Role role, std::string_view label) const {
    return h.ctx().registry().find(role, label).has_value();
  }
  // The helper gets draw() as its way to run frames, so the press and release are seen by the same
  // home screen and the clock keeps advancing through the click.
  void click(Role role, std::string_view label) {
    folium_ui::testing::click_widget(h, role, label, [&] { draw(); });
  }
};

TEST(HomeScreen, TheHeaderIsTheSameInEveryLanguage) {
  for (const auto& lang : i18n::LANGUAGES) {
    Screen s(lang.code);
    s.draw();
    EXPECT_TRUE(s.has(Role::Label, "Quire")) << lang.code;
    EXPECT_TRUE(s.has(Role::Label, kSubtitle)) << lang.code;
  }
}

TEST(HomeScreen, AnEmptyRecentListShowsTheHintAndNoClear) {
  Screen s;
  s.draw();
  EXPECT_TRUE(s.has(Role::Label, "Recent"));
  EXPECT_FALSE(s.has(Role::Button, "Clear"));
  EXPECT_TRUE(s.has(Role::Label, "Files you open in Folium appear here. Drop a PDF anywhere to open it."));
  EXPECT_TRUE(s.has(Role::Label, "Folium works offline. No telemetry, no account, and no cloud "
                                 "processing unless you add a provider."));
  EXPECT_TRUE(s.has(Role::Label, "Folders"));
}

TEST(HomeScreen, RecentRowsRemoveAndClear) {
  Screen s;
  // Three records but only two paths: "a copy" has its own name yet shares /srv/a.pdf with the
  // first row.
  home_of(*s.app).recent() = {{"a.pdf", "/srv/a.pdf", 1, 1024}, {"b.pdf", "/srv/b.pdf", 0, 1048576},
                   {"a copy", "/srv/a.pdf", 3, 10}};
  s.draw();
  EXPECT_TRUE(s.has(Role::Button, "Clear"));
  EXPECT_TRUE(s.has(Role::Button, "b.pdf"));
  // Two records of one path go together.
  s.click(Role::Button, "Remove a.pdf from Recent");
  // Three records less the two at /srv/a.pdf leave one, which shows that removal goes by path and
  // not by name. The assertion also guards the index on the next line.
  ASSERT_EQ(home_of(*s.app).recent().size(), 1u);
  EXPECT_EQ(home_of(*s.app).recent()[0].path, "/srv/b.pdf");
  s.click(Role::Button, "Clear");
  EXPECT_TRUE(home_of(*s.app).recent().empty());
}

TEST(HomeScreen, ARecentFileOpenOrGone) {
  Screen s;
  // The document comes from bytes in memory, so /srv/open.pdf need not exist. The path serves to
  // match the recent row with the open tab.
  ASSERT_TRUE(opener_of(*s.app).open_bytes_with_focus("open.pdf", "/srv/open.pdf",
                                                   folium_testing::blank_pdf_bytes(1), true));
  // With no tab active, only the click below can make index 0 active again.
  s.app->active_tab.reset();
  home_of(*s.app).recent() = {{"open.pdf", "/srv/open.pdf", 1, 100}, {"gone.pdf", "/srv/no-such/gone.pdf", 2, 100}};
  s.draw();
  s.click(Role::Button, "open.pdf");
  // The click goes back to the tab that is already open. The tab count on the next line would be 2
  // if the file had been opened a second time.
  EXPECT_EQ(s.app->active_tab, 0u);
  EXPECT_EQ(s.app->tabs.size(), 1u);
  // A file that has gone: the opening says so and the row stays.
  s.app->active_tab.reset();
  // Cleared so that the notice read below can only come from the click on gone.pdf.
  s.app->notice.text.reset();
  s.draw();
  s.click(Role::Button, "gone.pdf");
  EXPECT_EQ(s.app->tabs.size(), 1u);
  ASSERT_TRUE(s.app->notice.text.has_value());
  // Searched as a part of the notice, so the rest of its wording is left free.
  EXPECT_NE(s.app->notice.text->find("Couldn't read gone.pdf"), std::string::npos) << *s.app->notice.text;
  EXPECT_EQ(home_of(*s.app).recent().size(), 2u);
}

// In drawing order, which the wrapping test relies on when it works out where each tile starts.
// "Open file" comes last and is the one tile with a different width.
constexpr std::string_view kTiles[] = {"Organize pages", "Add comments", "Prepare a form",
                                       "Edit a PDF", "Protect a PDF", "Open file"};

TEST(HomeCards, TheXmlCardAndTheToolTilesAreThere) {
  Screen s;
  s.draw();
  EXPECT_TRUE(s.has(Role::Label, "Visualizador de XML & NF-e"));
  EXPECT_TRUE(s.has(Role::Button, "Abrir XML\u2026"));
  for (const auto tile : kTiles) {
    const auto n = s.node(Role::Button, tile);
    ASSERT_TRUE(n) << tile;
    EXPECT_FLOAT_EQ(n->bounds.height(), 104) << tile;
    EXPECT_FLOAT_EQ(n->bounds.width(), tile == "Open file" ? 170 : 190) << tile;
    // Nothing is cut in English: no hover text.
    EXPECT_EQ(n->description, "") << tile;
  }
  // The cards sit between the header and the pinned folders, in that order.
  const auto xml = s.node(Role::Button, "Abrir XML\u2026");
  const auto first = s.node(Role::Button, "Organize pages");
  const auto folders = s.node(Role::Label, "Folders");
  ASSERT_TRUE(xml && first && folders);
  // y grows downwards, so the bottom edge (y1) of the upper widget must lie above the top edge
  // (y0) of the lower one.
  EXPECT_LT(xml->bounds.y1, first->bounds.y0);
  EXPECT_LT(first->bounds.y1, folders->bounds.y0);
}

TEST(HomeCards, TheTilesTakeTheirGroupsColours) {
  // Nothing is drawn here: each row goes from a group's id in the engine's catalogue to the colour
  // key it holds, and from there to the theme's colour.
  const std::pair<std::string_view, std::uint32_t> rows[] = {
      {"organize", 0x2D9D5B}, {"comment", 0xE88A1A}, {"form", 0x8E4EE6},
      {"edit", 0xD63B8F},     {"protect", 0x3A6FE8}};
  for (const auto& [id, rgb] : rows) {
    const auto* g = folium_engine::catalog::group(id);
    ASSERT_TRUE(g) << id;
    EXPECT_EQ(theme::group_colour(g->colour), theme::rgb(rgb)) << id;
  }
}

TEST(HomeCards, ANarrowWindowPutsEachTileOnItsOwnLine) {
  // 1200 wide: five tool tiles on the first line, the open-file tile wraps.
  Screen wide;
  wide.draw();
  const float top = wide.node(Role::Button, "Organize pages")->bounds.y0;
  // The five tool tiles take 5 × 190 = 950 of the 1200 points. Another 170 makes 1120 before gaps
  // and margins, which no longer fits, so "Open file" starts 104 + 14 = 118 lower.
  for (const auto tile : kTiles)
    EXPECT_FLOAT_EQ(wide.node(Role::Button, tile)->bounds.y0,
                    tile == "Open file" ? top + 104 + 14 : top)
        << tile;
  // Two tiles need at least 2 × 190 = 380 points, more than the whole window, so each line holds
  // one.
  Screen narrow("en", {330, 1600});
  narrow.draw();
  // The first tile's own top is the starting point, so the test doesn't depend on the height of
  // what lies above. The sixth tile is then expected 5 × 118 = 590 lower.
  float y = narrow.node(Role::Button, "Organize pages")->bounds.y0;
  for (const auto tile : kTiles) {
    const auto n = narrow.node(Role::Button, tile);
    ASSERT_TRUE(n) << tile;
    EXPECT_FLOAT_EQ(n->bounds.y0, y) << tile;
    EXPECT_FLOAT_EQ(n->bounds.x0, 36 + 18) << tile;
    y += 104 + 14;
  }
}

TEST(HomeCards, AToolTileSelectsItsGroupAndTheOpenTileAsksForAFile) {
  Screen s;
  s.draw();
  s.click(Role::Button, "Protect a PDF");
  // Null when the left panel shows something other than a tool, hence the assertion before the
  // group is read.
  const auto* tool = std::get_if<LeftPanel::Tool>(&dock_of(*s.app).state().left_panel.value);
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->group, "protect");
  EXPECT_TRUE(dock_of(*s.app).state().tools_panel_visible);

  std::vector<std::string> titles;
  std::vector<std::vector<std::pair<std::string, std::vector<std::string>>>> filters;
  file_dialogs_of(*s.app).pickers.start = scripted_pickers::in_place();
  // Records what each dialog would have asked for and answers with a default value, so no system
  // dialog opens.
  file_dialogs_of(*s.app).pickers.show = [&](pickers::AskKind, const pickers::DialogRequest& request) {
    titles.push_back(request.title);
    filters.push_back(request.filters);
    return pickers::DialogAnswer{};
  };
  s.click(Role::Button, "Open file");
  // The answer is collected after each click, before the next tile asks for a file.
  file_dialogs_of(*s.app).take_file_dialog_results();
  s.click(Role::Button, "Abrir XML\u2026");
  file_dialogs_of(*s.app).take_file_dialog_results();
  // One request per click. The second, at index 1, belongs to the XML card and is read below.
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_TRUE(s.app->document_requested);
  ASSERT_FALSE(filters[1].empty());
  EXPECT_EQ(filters[1][0].second, std::vector<std::string>{"xml"});
}

TEST(HomeCards, ACutTitleGainsTheHoverText) {
  // The protect tile's description holds the two tools of its first section.
  const auto* protect = folium_engine::catalog::group("protect");
  ASSERT_TRUE(protect);
  // The text expected for the protect tile is built from two tool names, so a change to that
  // section of the catalogue is reported here first.
  ASSERT_EQ(protect->sections.front().tools.size(), 2u);
  // Some language's title is wider than 132 points: its tile cuts it and explains itself.
  bool seen = false;
  for (const auto& lang : i18n::LANGUAGES) {
    Screen s(lang.code);
    s.draw();
    for (const std::string_view id : {"organize", "comment", "form", "edit", "protect"}) {
      const auto* g = folium_engine::catalog::group(id);
      // Translated under the language this Screen has just set. The registry holds the full title
      // as the label even when the tile draws it cut.
      const std::string title(i18n::t(g->title));
      const auto n = s.node(Role::Button, title);
      ASSERT_TRUE(n) << lang.code << " " << title;
      // Measured in semibold 13.5, which has to stay the face of the tile's title for the
      // comparison with 132 to mean anything.
      const float w = widgets::text_width(s.h.ctx(), title, theme::semibold(13.5f));
      if (w <= 132) continue;
      seen = true;
      // One character more than the title is compared, so the hover text must hold the whole title
      // followed directly by a line feed.
      EXPECT_EQ(n->description.substr(0, title.size() + 1), title + "\n") << lang.code;
      if (id == "protect") {
        EXPECT_EQ(n->description, title + "\n" + std::string(i18n::t("Protect with password")) +
                                      " \u00b7 " + std::string(i18n::t("Remove hidden information")));
      }
    }
  }
  // If every title fitted, the loop would check no hover text at all and still pass.
  EXPECT_TRUE(seen) << "no language has a title wider than a tile";
}

TEST(HomeCards, TheShadowLiftsWithHoverAndSinksWithPress) {
  // The two numbers given to lift are hover and press, from 0 to 1. It returns nothing when there
  // is no shadow to paint.
  const theme::Tokens light = theme::Tokens::light_set();
  EXPECT_FALSE(lift(light, 0, 0));     // at rest
  EXPECT_FALSE(lift(light, 1, 1));     // pressed all the way
  EXPECT_FALSE(lift(light, 0.04f, 0)); // too faint to paint
  const auto full = lift(light, 1, 0);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->colour, (theme::Color{0, 0, 0, 29}));  // 34 × 0.85, rounded
  EXPECT_FLOAT_EQ(full->blur, 14);
  const auto half = lift(light, 0.5f, 0);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->colour.a, 14);  // 34 × 0.425 + 0.5, cut
  // The blur follows hover as well: 14 × 0.5 = 7.
  EXPECT_FLOAT_EQ(half->blur, 7);
  // At full hover the dark theme's shadow has an alpha of 102 against 29 in the light theme.
  EXPECT_EQ(lift(theme::Tokens::dark_set(), 1, 0)->colour.a, 102);

  // The pointer on a tile paints the shadow through the toolkit's blurred texture, which
  // nothing else on the home screen uses.
  Screen s;
  s.draw();
  // The starting state: with no pointer on a tile the texture isn't there yet, so finding it later
  // proves that a shadow was painted.
  EXPECT_FALSE(s.h.ctx().textures().get(loom_ui::gui::kShadowAddress, loom_ui::gui::kShadowSide,
                                        loom_ui::gui::kShadowSide));
  const auto tile = s.node(Role::Button, "Edit a PDF");
  ASSERT_TRUE(tile);
  // Moving the pointer paints nothing by itself; the draw() that follows lets the tile notice the
  // hover.
  s.h.move(folium_ui::testing::centre(tile->bounds));
  s.draw();
  EXPECT_TRUE(s.h.ctx().textures().get(loom_ui::gui::kShadowAddress, loom_ui::gui::kShadowSide,
                                       loom_ui::gui::kShadowSide));
}

}  // namespace
}  // namespace folium_ui::home
