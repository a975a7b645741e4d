// Options by name and value: each row's effect or its exact error text, with and without
// an open document.

#include <gtest/gtest.h>

#include <functional>

#include "folium/ui/comments/state.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/app/options.hpp"
#include "folium/ui/documents/opener.hpp"
#include <atomic>
#include "folium/engine/session.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/app/create.hpp"
#include "i18n_test_support.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/canvas/document_area.hpp"

namespace folium_ui {
namespace {

// Applies options as name and value strings to real applications and checks either the state they
// change or the exact text of the refusal. A table covers most of them: each row gets its own
// application, with or without a three-page document, goes through `set_option`, and then runs its
// check or compares the error. A refused option must also leave the persisted settings as they
// were. Options that depend on an earlier one, on a document with layers or on start-up have tests
// of their own, the last of which goes through `create_app` and reads the log.
std::unique_ptr<FoliumApp> app_with_tab() {
  auto app = FoliumApp::create();
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(3), true));
  // Fixes the layout whatever the defaults are; the row that refuses the cover page outside
  // two-page view depends on it.
  app->tabs.at(0)->view.layout = canvas::PageLayout::Single;
  return app;
}

// One call and its expected outcome. `tab` chooses whether a document is open. A row with an error
// text has its `check` ignored; a row with neither text nor check asks only that the call
// succeeds.
struct Row {
  bool tab;
  std::string_view name;
  std::string_view value;
  std::string_view error;  // empty: success
  std::function<bool(FoliumApp&)> check = [](const FoliumApp&) { return true; };
};

// Only for rows with `tab` set, since it reads the first tab.
const canvas::DocView& view(const FoliumApp& a) { return a.tabs.at(0)->view; }

TEST(Options, EffectsAndErrors) {
  const std::string languages =
      "language must be one of auto, en, ja, zh-hans, zh-hant, cs, pt-br, de, es, fr, ru, kk, "
      "bg, te, hu, uk, it, ar, pl, sl, el, tr, lt";
  // Neighbouring rows show where the rules differ. Rotation 450 is one full turn plus 90 and gives
  // 90, but 65610, which is 182 turns plus 90, is refused. Pages count from 1 outside and from 0
  // inside, so "+3" gives 2, and "0" lands on the first page. NaN parses as a number and is then
  // refused by the range. An unknown `mode` falls back to All, while `default-mode` refuses the
  // same word. `language` accepts "DE", but `theme` does not accept "Dark".
  const Row rows[] = {
      {false, "nonsense", "1", "unknown option nonsense"},
      {false, "mode", "readx", "",
       [](const FoliumApp& a) { return a.mode == Mode::All && a.forced_mode == Mode::All; }},
      {false, "mode", "read", "", [](const FoliumApp& a) { return a.mode == Mode::Read; }},
      {false, "default-mode", "readx", "default-mode must be all, read, edit, convert or sign"},
      {false, "dialog", "abuot", "",
       [](const FoliumApp& a) { return a.dialog == Dialog{"About"}; }},
      {false, "dialog", "security", "",
       [](const FoliumApp& a) { return a.dialog == Dialog::on_page("Properties", "Security"); }},
      {false, "dialog", "sign", "", [](const FoliumApp& a) { return a.dialog == Dialog{"Sign"}; }},
      {true, "zoom", "150%", "",
       [](const FoliumApp& a) { return view(a).zoom == 1.5f && !view(a).fit; }},
      {false, "zoom", "150%", "`zoom` needs an open document"},
      {true, "zoom", "", "cannot parse float from empty string"},
      {true, "zoom", "big", "invalid float literal"},
      {true, "zoom", "NaN", "zoom must be a positive percentage"},
      {true, "rotate", "45", "rotate: 0, 90, 180 or 270"},
      {true, "rotate", "450", "", [](const FoliumApp& a) { return view(a).view_rotation == 90; }},
      {true, "rotate", "65610", "rotate: 0, 90, 180 or 270"},
      {true, "rotate", "ninety", "rotate: 0, 90, 180 or 270"},
      {true, "grid-zoom", "49", "grid-zoom must be between 50 and 300"},
      {true, "grid-zoom", "NaN", "grid-zoom must be between 50 and 300"},
      {true, "grid-zoom", "50%", "", [](const FoliumApp& a) {
         // The grid zoom is kept for each document apart from its view. The lookup may find
         // nothing, and the null test then fails the row instead of crashing. The value 50% is the
         // lower limit and is accepted, stored as 0.5.
         const auto* pages = pages_of(a).tabs().find(view(a).doc);
         return pages != nullptr && pages->grid.grid_zoom == 0.5f;
       }},
      {true, "cover", "on", "switch to two-page view first to show the cover page"},
      {true, "cover", "yes", "cover must be on or off"},
      {true, "layer", "Notes=on", "no layer named Notes"},
      {true, "layer", "Notes", "expected NAME=on|off"},
      {false, "layer", "Notes=on", "`layer` needs an open document"},
      {true, "page", "0", "", [](const FoliumApp& a) { return view(a).page == 0; }},
      {true, "page", "+3", "", [](const FoliumApp& a) { return view(a).page == 2; }},
      {true, "page", "two", "invalid digit found in string"},
      {true, "page", "", "cannot parse integer from empty string"},
      {true, "page", "99999999999999999999", "number too large to fit in target type"},
      {false, "scroll_speed", "FAST", "",
       [](const FoliumApp& a) { return a.prefs.scroll_speed == scroll_speed::ScrollSpeed::Fast; }},
      {false, "scroll_speed", "quick", "scroll_speed must be slow, normal, or fast"},
      {false, "theme", "Dark", "theme must be light, dark, or system"},
      {false, "theme", "dark", "", [](const FoliumApp& a) { return a.prefs.theme == Theme::Dark; }},
      {false, "language", "klingon", languages},
      {false, "language", "DE", "", [](const FoliumApp& a) { return a.prefs.language == "de"; }},
      {false, "combine-zoom", "201", "combine-zoom must be between 60 and 200"},
      {false, "combine-zoom", "x", "invalid float literal"},
      {false, "combine-zoom", "150%%", "",
       [](const FoliumApp& a) { return combine_of(a).zoom == 1.5f; }},
      {false, "ui-scale", "125%", "", [](const FoliumApp& a) { return a.prefs.ui_scale == 1.25f; }},
      {false, "ui-scale", "10", "ui-scale must be between 50% and 300%"},
      {false, "animation_effects", "OFF", "",
       [](const FoliumApp& a) {
         return a.prefs.animation_effects == motion::AnimationEffects::Off;
       }},
      {false, "animation_effects", "none", "animation_effects must be system, on, or off"},
      {false, "default-layout", "two-up", "",
       [](const FoliumApp& a) { return document_area_of(a).view_defaults().two_up; }},
      {false, "default-layout", "grid",
       "default-layout must be single, continuous, two-up or two-page"},
      {false, "default-zoom", "7",
       "default-zoom must be fit-width, fit-page or a percentage from 8 to 6400"},
      {false, "flatten-fill-sign", "on", "flatten-fill-sign must be true or false"},
      {false, "combine-view", "list", "", [](const FoliumApp& a) { return combine_of(a).view; }},
      {false, "tools-side", "top", "tools-side must be left or right"},
      // The side and the collapsed list are what the window then shows, not a note of them.
      {false, "tools-side", "right", "",
       [](const FoliumApp& a) { return dock_of(a).state().workspace.tools_on_right(); }},
      {false, "tools", "collapsed", "", [](const FoliumApp& a) { return !dock_of(a).state().all_tools_expanded; }},
      {false, "tools", "expanded", "", [](const FoliumApp& a) { return dock_of(a).state().all_tools_expanded; }},
      {false, "tool", "no_such_group", "unknown tool no_such_group"},
      {false, "panel", "comments", "",
       [](const FoliumApp& a) { return dock_of(a).state().right == RightPanel(RightPanel::Comments); }},
      {false, "panel", "Comments", "unknown panel Comments"},
      {false, "palette", "rotate", "",
       [](const FoliumApp& a) { return chrome_of(a).state().palette_open && chrome_of(a).state().palette_query == "rotate"; }},
      {true, "home", "", "", [](const FoliumApp& a) { return !a.active_tab; }},
      {false, "quick", "hand", "",
       [](const FoliumApp& a) { return tools_of(a).active_page_tool == PageTool::Hand; }},
      {false, "quick", "square", "",
       [](const FoliumApp& a) {
         // Choosing a comment tool has to update three places together: the current quick tool,
         // the slot at index 2 and the comment tool's name.
         return tools_of(a).quick_tool == canvas::QuickTool::of(canvas::CommentTool::Square) &&
                tools_of(a).quick_tools[2] == canvas::CommentTool::Square && tools_of(a).comment_tool == "square";
       }},
      {false, "quick", "note", "",
       [](const FoliumApp& a) { return tools_of(a).comment_tool == std::optional<std::string>("note"); }},
      {false, "quick", "stamp", "unknown tool stamp"},
      {false, "quick", "Note", "unknown tool Note"},
      {false, "quick", "custom-stamp-x", "bad stamp custom-stamp-x"},
      {false, "quick", "custom-stamp-0", "there are 0 custom stamps"},
      {true, "select", "3, 1-2", "",
       [](const FoliumApp& a) {
         // The input "3, 1-2" comes out in page order and counted from 0, not in the order typed.
         return view(a).selected_pages == std::vector<std::uint64_t>{0, 1, 2};
       }},
      {true, "select", "2-x", "\"x\" is not a page number or label"},
      {true, "select", "4", "page 4 is out of range (1\u20133)"},
      {true, "comment", " 2 : 1 ", "",
       [](FoliumApp& a) {
         // Both numbers count from 1 in the option and from 0 inside, so " 2 : 1 " means page
         // index 1 and comment index 0; the spaces around them are ignored.
         return folium_ui::comment_tools_of(a, view(a).doc).shown_comment ==
                std::pair<std::uint64_t, std::uint64_t>{1, 0};
       }},
      {true, "comment", "2", "comment: PAGE:INDEX"},
      {true, "layout", "two-up", "",
       [](const FoliumApp& a) { return view(a).layout == canvas::PageLayout::TwoUp; }},
      {true, "find", "needle", "",
       [](const FoliumApp& a) { return view(a).find && view(a).find->query == "needle"; }},
      {true, "fields", "yes", "", [](const FoliumApp& a) { return view(a).highlight_fields; }},
      {true, "continuous", "off", "", [](const FoliumApp& a) { return !view(a).continuous; }},
  };
  for (const Row& row : rows) {
    // A new application for each row keeps one option's effect from deciding the next row's
    // result.
    auto app = row.tab ? app_with_tab() : FoliumApp::create();
    // Taken before the call, so that a refusal can be shown to have changed nothing that is saved.
    const std::string before = app->persist();
    const auto result = options::set_option(*app, row.name, row.value);
    const std::string where = std::string(row.name) + " " + std::string(row.value);
    if (row.error.empty()) {
      // The streamed text is evaluated only when the expectation fails, so `error()` is not called
      // on a successful result, where it would be undefined.
      EXPECT_TRUE(result) << where << ": " << result.error();
      EXPECT_TRUE(row.check(*app)) << where;
    } else {
      // ASSERT because `error()` below needs a failed result; a row that wrongly succeeds
      // therefore ends the whole table here.
      ASSERT_FALSE(result) << where;
      EXPECT_EQ(result.error(), row.error) << where;
      EXPECT_EQ(app->persist(), before) << where << " changed the settings";
    }
  }
}

TEST(Options, CoverInTwoPageViewAndTheStartUpDoor) {
  auto app = app_with_tab();
  // The order counts: the cover page is refused in any single-page layout, as a row of the table
  // shows, so two-page view has to come first.
  ASSERT_TRUE(options::set_option(*app, "layout", "two-page"));
  ASSERT_TRUE(options::set_option(*app, "cover", "on"));
  EXPECT_TRUE(app->tabs[0]->view.first_page_alone);
  // Start-up applies the command line's pairs through the same door.
  const auto refused = options::set_option(*app, "rotate", "45");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "rotate: 0, 90, 180 or 270");
  // A valid value right after the refused one shows that the refusal leaves the option usable.
  EXPECT_TRUE(options::set_option(*app, "rotate", "180"));
  EXPECT_EQ(app->tabs[0]->view.view_rotation, 180);
}

TEST(Options, LayerShowsOrHidesByItsExactName) {
  // The strings become objects 1 to 4 in this order, and references such as `4 0 R` rely on it:
  // the catalog lists object 4, the layer named Notes, as switched on.
  const std::string text = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R] /D << /ON [4 0 R] >> >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       "<< /Type /OCG /Name (Notes) >>"});
  auto app = FoliumApp::create();
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("layers.pdf", std::nullopt,
                                                 {text.begin(), text.end()}, true));
  // Returns a copy of the layers at the time of the call, so it has to be called again after each
  // option to see the change.
  const auto layers = [&] { return app->session.get(app->tabs[0]->view.doc)->info.layers; };
  ASSERT_EQ(layers().size(), 1u);
  ASSERT_TRUE(layers()[0].visible);
  EXPECT_TRUE(options::set_option(*app, "layer", "Notes=off"));
  EXPECT_FALSE(layers()[0].visible);
  // The layer is hidden at this point, so its being visible afterwards is the work of this call.
  EXPECT_TRUE(options::set_option(*app, "layer", "Notes=maybe"));
  EXPECT_TRUE(layers()[0].visible);
  // Names are compared with their case, so "notes" does not find "Notes".
  EXPECT_EQ(options::set_option(*app, "layer", "notes=off"),
            std::unexpected("no layer named notes"));
  // The name ends at the last equals sign: "a=b=off" asks for a layer called "a=b", so a layer
  // name may itself contain one.
  EXPECT_EQ(options::set_option(*app, "layer", "a=b=off"), std::unexpected("no layer named a=b"));
}

TEST(Options, StartUpAppliesTheCommandLineLastOnTheOpenedDocuments) {
  folium_testing::TempDir dir;
  const auto bytes = folium_testing::blank_pdf_bytes(3);
  folium_testing::write_file(dir / "a.pdf", std::string(bytes.begin(), bytes.end()));
  (void)i18n_test::capture().take();
  CreateInput in;
  in.created = std::make_shared<std::atomic<bool>>(false);
  in.paths = {(dir / "a.pdf").string()};
  // All three need an open document, so they work only if applied after `paths` is opened. The
  // refused pair stands in the middle on purpose: page 2 must still be applied after it, giving
  // index 1.
  in.options = {{"zoom", "150"}, {"rotate", "45"}, {"page", "2"}};
  // A refused option does not make start-up fail; the application is still returned, with the
  // document open.
  auto app = create_app(std::move(in));
  ASSERT_TRUE(app);
  ASSERT_EQ((*app)->tabs.size(), 1u);
  EXPECT_EQ((*app)->tabs[0]->view.zoom, 1.5f);
  EXPECT_EQ((*app)->tabs[0]->view.page, 1u);
  std::string logged;
  // The capture was emptied before start-up, so these messages date from after that point. The
  // refusal is logged as the option with its value, followed by the same text `set_option`
  // returns.
  for (const auto& r : i18n_test::capture().take()) logged += r.message + "\n";
  EXPECT_NE(logged.find("--rotate 45: rotate: 0, 90, 180 or 270"), std::string::npos) << logged;
}

}  // namespace
}  // namespace folium_ui
