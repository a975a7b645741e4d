// The interface-size setting, its hand-over to the toolkit and the number reader the
// options share.

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <expected>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <ranges>
#include <set>
#include <tuple>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/app/options.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/wheel.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/number_text.hpp"
#include "folium/ui/chrome/view.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/ui_scale.hpp"
#include "folium/ui/look/ui_scale_window.hpp"
#include "loom/ui/gui/harness.hpp"
#include "folium/ui/chrome/family.hpp"
#include "held_jobs.hpp"

namespace folium_ui {
namespace {

using ui_scale::Setting;

TEST(UiScale, Parse) {
  const std::string range = "ui-scale must be between 50% and 300%";
  const std::pair<std::string_view, std::expected<Setting, std::string>> rows[] = {
      {"AUTO", Setting{}},
      {" auto ", Setting{}},
      {"aUtO", Setting{}},
      {"auto%", std::unexpected("ui-scale must be auto or a percentage, not auto%")},
      {" 50 ", Setting{0.5f}},
      {"300%", Setting{3.0f}},
      {"125 %", Setting{1.25f}},
      {"125%%", Setting{1.25f}},
      {"+125", Setting{1.25f}},
      {"49", std::unexpected(range)},
      {"301%", std::unexpected(range)},
      {"%", std::unexpected("ui-scale must be auto or a percentage, not %")},
      {"", std::unexpected("ui-scale must be auto or a percentage, not ")},
      {"1e2", Setting{1.0f}},
      {"NaN", std::unexpected(range)},
      {"inf", std::unexpected(range)},
      {"12 5", std::unexpected("ui-scale must be auto or a percentage, not 12 5")},
  };
  for (const auto& [text, want] : rows) EXPECT_EQ(ui_scale::parse(text), want) << text;
}

TEST(UiScale, WantedFactor) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(ui_scale::wanted_factor({}, 2.0f, 2.0f), 2.0f);
  EXPECT_EQ(ui_scale::wanted_factor({}, 3.5f, 1.0f), 1.0f);
  EXPECT_EQ(ui_scale::wanted_factor({}, nan, 1.0f), 1.0f);
  EXPECT_EQ(ui_scale::wanted_factor({1.5f}, 1.0f, 2.0f), 0.75f);
  for (auto ppp : {std::optional<float>{}, std::optional(0.0f), std::optional(nan)})
    EXPECT_EQ(ui_scale::wanted_factor({1.5f}, 1.0f, ppp), 1.5f);
}

TEST(UiScale, SyncHandsOverOncePerChange) {
  loom_ui::gui::Harness h;
  ui_scale::SyncState state;
  auto& zoom = ui_scale::toolkit_zoom(h.ctx());
  ASSERT_TRUE(zoom.keyboard_zoom);
  // Already at 1.0: recorded, keyboard zoom off, nothing to apply.
  ui_scale::sync(h.ctx(), 1.0f, state);
  EXPECT_EQ(state, 1.0f);
  EXPECT_FALSE(zoom.keyboard_zoom);
  EXPECT_FALSE(zoom.next);
  ui_scale::sync(h.ctx(), 1.5f, state);
  EXPECT_EQ(zoom.next, 1.5f);
  EXPECT_EQ(zoom.factor, 1.0f);
  EXPECT_EQ(h.ctx().repaint_deadline(), 0.0);
  EXPECT_TRUE(ui_scale::begin_frame(h.ctx()));
  EXPECT_EQ(zoom.factor, 1.5f);
  ui_scale::sync(h.ctx(), 1.5f, state);
  EXPECT_FALSE(zoom.next);
  EXPECT_FALSE(ui_scale::begin_frame(h.ctx()));
}

TEST(UiScale, FrameStepTakesTheSettingOrTheInterfaceZoom) {
  loom_ui::gui::Harness h;
  auto app = FoliumApp::create();
  chrome_of(*app).state().interface_zoom = 2.0f;
  // The step as the frame logic runs it, over the application's setting and zoom.
  const auto step = [&](loom_ui::gui::Ui&) {
    ui_scale::frame_step(ui_scale::Setting{app->prefs.ui_scale}, chrome_of(*app).state().interface_zoom,
                         chrome_of(*app).state().ui_scale_sync, h.ctx());
  };
  h.frame(1, step);
  EXPECT_EQ(chrome_of(*app).state().ui_scale_sync, 2.0f);
  ASSERT_TRUE(options::set_option(*app, "ui-scale", "150%"));
  h.frame(2, step);
  EXPECT_EQ(chrome_of(*app).state().ui_scale_sync, 1.5f);  // the harness draws at 1 pixel per point
  EXPECT_EQ(ui_scale::toolkit_zoom(h.ctx()).next, 1.5f);
}

// A new interface size builds the fonts again for the pixels per point the frame is then
// drawn at. The toolkit's style stays as it was: the larger points enlarge it already,
// and scaling it as well would enlarge paddings twice.
TEST(UiScale, ANewSizeRebuildsTheFontsAtThatScale) {
  loom_ui::gui::Harness h;
  auto app = FoliumApp::create();
  ImGui::SetCurrentContext(h.ctx().imgui());
  app->prepare_frame(h.ctx(), 1.0f);
  EXPECT_FALSE(app->prepare_frame(h.ctx(), 1.0f));  // nothing changed: no build
  const ImGuiStyle base = ImGui::GetStyle();  // as the theme set it
  ui_scale::SyncState state = 1.0f;
  for (const float factor : {1.5f, 1.25f, 1.0f}) {
    ui_scale::sync(h.ctx(), factor, state);
    EXPECT_TRUE(app->prepare_frame(h.ctx(), 2.0f)) << factor;
    EXPECT_FLOAT_EQ(ui_scale::pixels_per_point(h.ctx(), 2.0f), 2.0f * factor);
    EXPECT_FLOAT_EQ(theme::interface_fonts(h.ctx()).pixels_per_point(), 2.0f * factor);
    EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 1.0f / (2.0f * factor));
    EXPECT_EQ(ImGui::GetStyle().FramePadding.x, base.FramePadding.x);
    EXPECT_EQ(ImGui::GetStyle().ScrollbarSize, base.ScrollbarSize);
  }
  // A window that reports no usable scale draws at the factor alone.
  ui_scale::sync(h.ctx(), 1.5f, state);
  ui_scale::begin_frame(h.ctx());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const float native : {0.0f, -1.0f, nan})
    EXPECT_FLOAT_EQ(ui_scale::pixels_per_point(h.ctx(), native), 1.5f) << native;
}

// The whole window as the shell runs it: fonts prepared for the native scale, then the
// frame laid out in points of the pixels per point the interface size gives, on a window
// of a fixed size in physical pixels.
struct ScaledWindow {
  explicit ScaledWindow(float native) : native(native) { app->prefs.language = "en"; }
  ~ScaledWindow() { i18n::set_current(i18n::Lang::english()); }
  loom_ui::gui::Harness h;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  float native;
  loom_ui::gui::Vec2 pixels{1440, 900};
  loom_ui::gui::Vec2 display;
  double now = 1;
  float ppp = 0;
  int atlas_builds = 0;

  void frame() {
    auto& ctx = h.ctx();
    if (app->prepare_frame(ctx, native)) ++atlas_builds;
    ppp = ui_scale::pixels_per_point(ctx, native);
    display = {pixels.x / ppp, pixels.y / ppp};
    ctx.run_font_rebuild();
    ctx.begin_frame(now += 0.05, display, ppp);
    app->logic(ctx);
    app->ui(ctx);
    ctx.end_frame();
  }
  void settle() {
    for (int i = 0; i < 4; ++i) frame();
  }
  // A widget's rectangle in physical pixels.
  std::optional<loom_ui::gui::Rect> pixels_of(loom_ui::gui::Role role, std::string_view label) {
    auto node = h.ctx().registry().find(role, label);
    if (!node) return std::nullopt;
    const auto b = node->bounds;
    return loom_ui::gui::Rect{b.x0 * ppp, b.y0 * ppp, b.x1 * ppp, b.y1 * ppp};
  }
};

TEST(UiScale, OneAndAHalfTimesTheSizeDrawsEverythingOneAndAHalfTimesAsLarge) {
  using loom_ui::gui::Role;
  struct Measured {
    float ppp = 0;
    float font_ppp = 0;
    loom_ui::gui::Vec2 display;
    std::map<std::string, loom_ui::gui::Rect> pixels;
  };
  const std::pair<Role, std::string> widgets[] = {
      {Role::Group, "Tab strip"},   {Role::Group, "Mode bar"}, {Role::Group, "Right rail"},
      {Role::Group, "Bottom bar"},  {Role::Tab, "Report.pdf"},
  };
  const auto measure = [&](const char* size) {
    ScaledWindow w(1.0f);
    EXPECT_TRUE(options::set_option(*w.app, "ui-scale", size));
    EXPECT_TRUE(opener_of(*w.app).open_bytes_with_focus("Report.pdf", std::nullopt,
                                                        folium_testing::blank_pdf_bytes(), true));
    w.app->mode = Mode::Read;
    w.settle();
    Measured m{w.ppp, theme::interface_fonts(w.h.ctx()).pixels_per_point(), w.display, {}};
    for (const auto& [role, label] : widgets) {
      auto r = w.pixels_of(role, label);
      EXPECT_TRUE(r) << size << " " << label;
      if (r) m.pixels[label] = *r;
    }
    return m;
  };
  const Measured normal = measure("100%");
  const Measured large = measure("150%");
  EXPECT_FLOAT_EQ(normal.ppp, 1.0f);
  EXPECT_FLOAT_EQ(large.ppp, 1.5f);
  EXPECT_FLOAT_EQ(large.font_ppp, 1.5f);  // text built for, and drawn at, the larger size
  // The same window holds two thirds as many points.
  EXPECT_FLOAT_EQ(normal.display.x, 1440);
  EXPECT_FLOAT_EQ(large.display.x, 960);
  EXPECT_FLOAT_EQ(large.display.y, 600);
  const auto height = [](const loom_ui::gui::Rect& r) { return r.y1 - r.y0; };
  const auto width = [](const loom_ui::gui::Rect& r) { return r.x1 - r.x0; };
  // The bars' heights, the rail's width and the tab's size; bars and rail span the window
  // the other way. A tab's width follows its measured text, rounded to whole points.
  const std::tuple<const char*, bool, float> sizes[] = {
      {"Tab strip", false, 0.01f}, {"Mode bar", false, 0.01f},   {"Bottom bar", false, 0.01f},
      {"Right rail", true, 0.01f}, {"Report.pdf", false, 0.01f}, {"Report.pdf", true, 3.0f},
  };
  for (const auto& [label, across, slack] : sizes) {
    if (!normal.pixels.contains(label) || !large.pixels.contains(label)) continue;
    const auto& a = normal.pixels.at(label);
    const auto& b = large.pixels.at(label);
    const float was = across ? width(a) : height(a);
    const float now = across ? width(b) : height(b);
    EXPECT_GT(was, 10) << label;
    EXPECT_NEAR(now, 1.5f * was, slack) << label << (across ? " width" : " height");
  }
  // Pinned to the right edge, the rail stays there.
  EXPECT_FLOAT_EQ(large.pixels.at("Right rail").x1, 1440);
}

// The window's own scale counts once: a percentage is physical pixels per point whatever
// the monitor's scale, while automatic follows the monitor.
TEST(UiScale, ThePercentageIsPhysicalPixelsPerPointOnAnyMonitor) {
  const std::tuple<float, const char*, float> rows[] = {
      {2.0f, "auto", 2.0f}, {2.0f, "150%", 1.5f}, {1.25f, "100%", 1.0f}, {1.0f, "50%", 0.5f}};
  for (const auto& [native, size, want] : rows) {
    ScaledWindow w(native);
    ASSERT_TRUE(options::set_option(*w.app, "ui-scale", size));
    w.settle();
    EXPECT_FLOAT_EQ(w.ppp, want) << native << " " << size;
    EXPECT_FLOAT_EQ(w.display.x, 1440 / want) << native << " " << size;
  }
}

// The page a document opens with is fitted to the page area of every frame: at 150 % a
// window that starts narrow and grows shows the page at the fit of each new area, and
// once the user zooms, growing the window leaves the chosen zoom alone.
TEST(UiScale, TheOpeningFitFollowsTheAreaUntilTheUserZooms) {
  using loom_ui::gui::InputEvent;
  ScaledWindow w(1.0f);
  w.pixels = {900, 920};
  ASSERT_TRUE(options::set_option(*w.app, "ui-scale", "150%"));
  ASSERT_TRUE(opener_of(*w.app).open_bytes_with_focus("Report.pdf", std::nullopt,
                                                      folium_testing::blank_pdf_bytes(), true));
  w.app->mode = Mode::Read;
  const auto& view = w.app->tabs[0]->view;
  float last = 0;
  for (const float width : {900.0f, 1100.0f, 1440.0f}) {
    w.pixels.x = width;
    w.frame();
    w.frame();
    ASSERT_TRUE(view.fit) << width;
    // Fit width: the page is as wide as the area less its 70-point margins.
    ASSERT_FALSE(view.drawn.page_rects.empty());
    EXPECT_NEAR(view.drawn.page_rects[0].second.width(), view.drawn.viewport.width() - 140, 0.5) << width;
    EXPECT_GT(view.zoom, last) << width;
    last = view.zoom;
  }
  // Ctrl+wheel over the page chooses a zoom of the user's own.
  const auto r = view.drawn.page_rects[0].second.intersect(view.drawn.viewport);
  const unsigned ctrl = static_cast<unsigned>(loom_ui::gui::Modifier::Control);
  w.h.ctx().input().push(
      {.kind = InputEvent::Kind::MouseMove, .pos = {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}});
  w.h.ctx().input().push({.kind = InputEvent::Kind::Modifiers, .mods = ctrl});
  w.h.ctx().input().push({.kind = InputEvent::Kind::Wheel, .wheel = {0, 1}, .mods = ctrl});
  for (int i = 0; i < 4 && view.fit; ++i) w.frame();
  ASSERT_FALSE(view.fit);
  const float chosen = view.zoom;
  EXPECT_NE(chosen, last);
  w.pixels.x = 1200;
  w.frame();
  w.frame();
  EXPECT_EQ(view.zoom, chosen);
  EXPECT_FALSE(view.fit);
}

// The rail's widgets this frame: each one that reaches into the rail, in points.
std::vector<loom_ui::gui::WidgetNode> rail_widgets(ScaledWindow& w, loom_ui::gui::Rect& rail) {
  const auto& registry = w.h.ctx().registry();
  const auto group = registry.find(loom_ui::gui::Role::Group, "Right rail");
  if (!group) return {};
  rail = group->bounds;
  std::vector<loom_ui::gui::WidgetNode> out;
  for (const auto& n : registry.last_frame()) {
    if (n.role == loom_ui::gui::Role::Group) continue;
    const auto& b = n.bounds;
    if (b.x1 > rail.x0 && b.x0 < rail.x1 && b.y1 > rail.y0 && b.y0 < rail.y1) out.push_back(n);
  }
  return out;
}

// Five pages, for a page count and page stepping in the rail.
std::vector<std::uint8_t> five_page_pdf() {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] "
                                   "/Count 5 >>"};
  for (int i = 0; i < 5; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  const std::string s = folium_testing::write_pdf(objects);
  return {s.begin(), s.end()};
}

// A rail shorter than its toggles and controls (150 % on a window 920 pixels high) cuts
// none of them: whatever it shows lies wholly inside it, clear of the others, and the
// wheel over it reaches every one; at 100 % all of them show at once.
TEST(UiScale, TheRailCutsNoControlAndTheWheelReachesEveryOne) {
  using loom_ui::gui::InputEvent;
  const std::vector<std::string> every = {
      "Comments",
      "Bookmarks",
      "Page thumbnails",
      "Form fields",
      "Layers",
      "Attachments",
      "Signatures",
      "Tags",
      "Zoom out (Ctrl+\xE2\x88\x92)",
      "Zoom in (Ctrl++)",
      "Page display: Single page",
      "Rotate view clockwise (Ctrl+Shift+Num +)",
      "Toggle fit page / fit width",
      "Next page",
      "Previous page",
      "100%",
      "Current page \xE2\x80\x94 type a page number or label (such as iv) and press Enter"};
  for (const char* size : {"100%", "150%"}) {
    SCOPED_TRACE(size);
    ScaledWindow w(1.0f);
    w.pixels = {1440, 920};
    ASSERT_TRUE(options::set_option(*w.app, "ui-scale", size));
    ASSERT_TRUE(
        opener_of(*w.app).open_bytes_with_focus("Report.pdf", std::nullopt, five_page_pdf(), true));
    w.app->mode = Mode::Read;
    w.settle();
    w.app->tabs[0]->view.fit.reset();
    w.app->tabs[0]->view.zoom = 1.0f;
    w.frame();
    std::set<std::string> seen;
    std::vector<std::set<std::string>> frames;
    for (int step = 0; step < 40; ++step) {
      loom_ui::gui::Rect rail;
      const auto widgets = rail_widgets(w, rail);
      ASSERT_FALSE(widgets.empty());
      std::set<std::string> here;
      for (std::size_t i = 0; i < widgets.size(); ++i) {
        const auto& a = widgets[i].bounds;
        EXPECT_TRUE(a.x0 >= rail.x0 && a.x1 <= rail.x1 && a.y0 >= rail.y0 - 0.01f &&
                    a.y1 <= rail.y1 + 0.01f)
            << widgets[i].label << " " << a.y0 << ".." << a.y1 << " in " << rail.y0 << ".."
            << rail.y1;
        for (std::size_t j = i + 1; j < widgets.size(); ++j) {
          const auto& b = widgets[j].bounds;
          EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1)
              << widgets[i].label << " overlaps " << widgets[j].label;
        }
        here.insert(widgets[i].label);
      }
      seen.insert(here.begin(), here.end());
      frames.push_back(here);
      // One notch down, over the middle of the rail.
      w.h.ctx().input().push({.kind = InputEvent::Kind::MouseMove,
                              .pos = {(rail.x0 + rail.x1) / 2, (rail.y0 + rail.y1) / 2}});
      w.h.ctx().input().push({.kind = InputEvent::Kind::Wheel, .wheel = {0, -1}});
      w.frame();
    }
    for (const auto& label : every) EXPECT_TRUE(seen.contains(label)) << label;
    const bool all_at_once = frames.front().size() == every.size();
    EXPECT_EQ(all_at_once, std::string_view(size) == "100%");
    // The wheel moved the column: the first frame and the last show different controls.
    EXPECT_EQ(frames.front() != frames.back(), std::string_view(size) == "150%");
  }
}

// "Go to page…" brings the page box into a scrolled rail: on a window 600 pixels high
// at 150 % the page box is out of view until then.
TEST(UiScale, GoToPageShowsThePageBoxInAShortRail) {
  ScaledWindow w(1.0f);
  w.pixels = {1440, 600};
  ASSERT_TRUE(options::set_option(*w.app, "ui-scale", "150%"));
  ASSERT_TRUE(
      opener_of(*w.app).open_bytes_with_focus("Report.pdf", std::nullopt, five_page_pdf(), true));
  w.app->mode = Mode::Read;
  w.settle();
  auto& registry = w.h.ctx().registry();
  EXPECT_FALSE(registry.node(chrome::page_box_id()));
  (void)w.app->execute("view.focus_page_input");
  w.frame();
  w.frame();
  EXPECT_EQ(w.h.ctx().focused(), chrome::page_box_id());
  const auto box = registry.node(chrome::page_box_id());
  const auto rail = registry.find(loom_ui::gui::Role::Group, "Right rail");
  ASSERT_TRUE(box && rail);
  EXPECT_GE(box->bounds.y0, rail->bounds.y0);
  EXPECT_LE(box->bounds.y1, rail->bounds.y1);
}

// Building the font atlas is most of a start's work: the first build already holds the
// fonts the home screen, a file still opening and a document tab draw with, so none follows
// until the interface size changes.
TEST(StartFonts, TheAtlasIsBuiltOnceAtStartUpAndAgainForANewSize) {
  enum class Shown { Home, Opening, Document };
  for (const Shown shown : {Shown::Home, Shown::Opening, Shown::Document}) {
    const char* name = shown == Shown::Home ? "home" : shown == Shown::Opening ? "opening" : "document";
    ScaledWindow w(1.0f);
    if (shown == Shown::Document) {
      ASSERT_TRUE(opener_of(*w.app).open_bytes_with_focus("Report.pdf", std::nullopt,
                                                          folium_testing::blank_pdf_bytes(), true));
    }
    // A long file's open still running while the window draws: the window says so.
    std::vector<std::function<void()>> held;
    if (shown == Shown::Opening) {
      folium_ui::testing::hold_jobs(w.app->jobs, held);
      opener_of(*w.app).open_on_jobs = true;
      const auto path = std::filesystem::temp_directory_path() / "quire-start-fonts-long.pdf";
      const auto bytes = folium_testing::blank_pdf_bytes();
      folium_testing::write_file(path, std::string(bytes.begin(), bytes.end()));
      opener_of(*w.app).open_path_later(path.string());
      std::filesystem::remove(path);
      ASSERT_EQ(opener_of(*w.app).opening().size(), 1u);
    }
    for (int i = 0; i < 6; ++i) w.frame();
    // All that while the open had not run: every frame drew the notice in place of home.
    if (shown == Shown::Opening) {
      EXPECT_EQ(opener_of(*w.app).opening().size(), 1u);
    }
    const auto& fonts = theme::interface_fonts(w.h.ctx());
    EXPECT_EQ(w.atlas_builds, 1) << name << ": " << fonts.font_count() << " fonts";
    ASSERT_TRUE(options::set_option(*w.app, "ui-scale", "150%"));
    for (int i = 0; i < 3; ++i) w.frame();
    EXPECT_EQ(w.atlas_builds, 2);
    EXPECT_FLOAT_EQ(fonts.pixels_per_point(), 1.5f);
  }
}

// The characters of `utf8` that the font has no glyph of.
std::size_t glyphs_missing(ImFont* f, std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    char32_t cp = len == 1 ? c : (c & (0x7F >> len));
    for (std::size_t k = 1; k < len; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    if (f->FindGlyphNoFallback(static_cast<ImWchar>(cp)) == nullptr) ++n;
    i += len;
  }
  return n;
}

// The one build of a start holds the interface language's own letters (Latin-1 in every
// language; the capitals its section titles show) and none of the scripts it does not draw,
// which would multiply the build's glyphs by the fonts: Latin extended-A comes with the
// languages that write in it or the first text that needs it.
TEST(StartFonts, TheFirstBuildHoldsTheLanguagesScriptAndNoOther) {
  struct Row {
    const char* language;
    const char* present;
  };
  const Row rows[] = {
      {"en", "Ação Çà ü ß"}, {"pt-br", "Ação Çà ü ß"}, {"pl", "Łódź ĆŚ"},
      {"cs", "íářčž ČŽ"},    {"hu", "áéíöő Ő"},        {"lt", "šėųžą ŠĖ"},
      {"sl", "čšž Č"},       {"tr", "ıüçşğ ŞĞ"},       {"de", "üäöß"},
      {"fr", "é’êàè"},       {"es", "áóíñú"},          {"it", "èà…’ò"},
      {"ru", "Привет"},      {"uk", "онаит"},          {"bg", "аенти"},
      {"kk", "аетір"},       {"el", "Γειά"},           {"ar", "العربية"},
      {"te", "తెలుగు"},      {"ja", "ひらがな カタカナ"}, {"zh-hans", "的文页。字"},
      {"zh-hant", "的頁文字。"},
  };
  // A letter of a script, and the languages whose texts draw it.
  const std::pair<const char*, const char*> scripts[] = {
      {"Ł", "pl"}, {"П", "ru uk bg kk"}, {"Γ", "el"}, {"ع", "ar"},
      {"ש", ""},   {"क", ""},            {"క", "te"}, {"あ", "ja"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.language);
    ScaledWindow w(1.0f);
    w.app->prefs.language = r.language;
    for (int i = 0; i < 4; ++i) w.frame();
    EXPECT_EQ(w.atlas_builds, 1);
    ImFont* f = theme::interface_fonts(w.h.ctx()).font({"proportional", 13});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(glyphs_missing(f, r.present), 0u);
    for (const auto& [letter, languages] : scripts) {
      bool drawn = false;
      for (const auto& word : std::views::split(std::string_view(languages), ' '))
        drawn = drawn || std::string_view(word) == r.language;
      if (!drawn) {
        EXPECT_EQ(glyphs_missing(f, letter), 1u) << letter;
      }
    }
  }
}

TEST(NumberText, WholeNumbers) {
  const std::pair<std::string_view, std::expected<std::uint64_t, std::string>> rows[] = {
      {"0", 0},
      {"+7", 7},
      {"18446744073709551615", UINT64_MAX},
      {"", std::unexpected("cannot parse integer from empty string")},
      {"two", std::unexpected("invalid digit found in string")},
      {"+", std::unexpected("invalid digit found in string")},
      {"-1", std::unexpected("invalid digit found in string")},
      {" 1", std::unexpected("invalid digit found in string")},
      {"18446744073709551616", std::unexpected("number too large to fit in target type")},
  };
  for (const auto& [text, want] : rows) EXPECT_EQ(number_text::parse_u64(text), want) << text;
}

TEST(NumberText, DecimalNumbers) {
  const std::pair<std::string_view, float> good[] = {
      {"150", 150.0f},
      {"+1.5", 1.5f},
      {"-.5", -0.5f},
      {"2.", 2.0f},
      {"1e2", 100.0f},
      {"1E-1", 0.1f},
      {"1e400", std::numeric_limits<float>::infinity()},
      {"1e-400", 0.0f},
      {"-inf", -std::numeric_limits<float>::infinity()},
      {"Infinity", std::numeric_limits<float>::infinity()},
  };
  for (const auto& [text, want] : good) EXPECT_EQ(number_text::parse_f32(text), want) << text;
  EXPECT_TRUE(std::isnan(*number_text::parse_f32("NaN")));
  EXPECT_EQ(number_text::parse_f32(""), std::unexpected("cannot parse float from empty string"));
  for (std::string_view bad : {".", "+", "1e", "1.2.3", "0x10", " 1", "1 ", "abc", "1,5"})
    EXPECT_EQ(number_text::parse_f32(bad), std::unexpected("invalid float literal")) << bad;
}

}  // namespace
}  // namespace folium_ui
