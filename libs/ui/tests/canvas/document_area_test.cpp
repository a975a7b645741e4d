// The document area without a window: gesture zoom and the wheel, the page surface's
// painting band, placeholder, size cap and current page, and a whole frame of the
// application over a real document.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "folium/ui/comments/state.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/canvas/render.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/doc_view.hpp"
#include "i18n_test_support.hpp"
#include "canvas/surface_fixture.hpp"
#include "ui_harness.hpp"

namespace {

using folium_render::inspect::PageInfo;
using namespace folium_ui::canvas;

using folium_ui::testing::kCtrl;
using folium_ui::testing::kShift;

TEST(GestureZoom, ZoomsAboutThePointerOnlyWhenTheWindowIsFree) {
  struct Case {
    const char* name;
    float factor;
    bool palette;
    bool focused;
    Vec2 pointer;
    bool zooms;
  };
  for (const Case c : {Case{"over the pages", 1.1f, false, true, {300, 300}, true},
                       Case{"palette open", 1.1f, true, true, {300, 300}, false},
                       Case{"unfocused", 1.1f, false, false, {300, 300}, false},
                       Case{"factor one", 1.0f, false, true, {300, 300}, false},
                       Case{"outside", 1.1f, false, true, {900, 300}, false},
                       Case{"zero", 0.0f, false, true, {300, 300}, false}}) {
    DocView view;
    view.drawn.viewport = {0, 0, 800, 600};
    view.drawn.page_rects = {{0, {100, 100, 500, 600}}};
    ZoomGate gate;
    gate.palette_open = c.palette;
    gate.window_focused = c.focused;
    gate.pointer = c.pointer;
    gate.area = {0, 0, 800, 600};
    EXPECT_EQ(gesture_zoom(view, c.factor, gate), c.zooms) << c.name;
    EXPECT_EQ(view.fit.has_value(), !c.zooms) << c.name;
    if (c.zooms) {
      ASSERT_TRUE(view.scrolling.zoom_anchor) << c.name;
      EXPECT_FLOAT_EQ(view.scrolling.zoom_anchor->frac.x, 0.5f);
      EXPECT_FLOAT_EQ(view.scrolling.zoom_anchor->screen.y, 300);
    }
  }
  EXPECT_FLOAT_EQ(zoom_delta({{{0, 1}, WheelEvent::Unit::Line, kCtrl}}), 1.1f);
  EXPECT_FLOAT_EQ(zoom_delta({{{0, 1}, WheelEvent::Unit::Line, 0}}), 1.0f);
}

TEST(Wheel, PointUnitsHoldTheToolkitOffAndShiftScrollsSideways) {
  double hold = 0;
  auto out = plain_wheel({{{0, -3}, WheelEvent::Unit::Point, 0}}, 10.0, hold, false);
  EXPECT_DOUBLE_EQ(hold, 10.25);
  EXPECT_TRUE(out.toolkit_held);
  EXPECT_EQ(out.sum, (Vec2{0, -3}));
  out = plain_wheel({}, 10.2, hold, false);  // still held, nothing to apply
  EXPECT_TRUE(out.toolkit_held);
  out = plain_wheel({}, 10.3, hold, false);
  EXPECT_FALSE(out.toolkit_held);
  out = plain_wheel({{{1, 2}, WheelEvent::Unit::Point, kShift}}, 20.0, hold, false);
  EXPECT_EQ(out.sum, (Vec2{3, 0}));
  out = plain_wheel({{{0, 2}, WheelEvent::Unit::Line, 0}}, 20.1, hold, false);
  EXPECT_DOUBLE_EQ(hold, 0);  // a line wheel gives the scrolling back to the toolkit
  EXPECT_FALSE(out.toolkit_held);
  out = plain_wheel({{{0, 2}, WheelEvent::Unit::Point, kCtrl}}, 30.0, hold, false);
  EXPECT_EQ(out.sum, (Vec2{0, 0}));  // Ctrl+wheel zooms instead
}

TEST(DocumentAreaRules, PermissionsAndLiteralErrorTexts) {
  struct Case {
    bool editable;
    std::optional<std::uint32_t> p;
    DocPermissions want;
  };
  for (const Case c : {Case{false, {}, {}}, Case{true, {}, {true, true, true, true, true}},
                       Case{true, 0x20, {true, true, false, false, false}},
                       Case{true, 0x100, {false, true, false, false, false}},
                       Case{true, 0x400, {false, false, false, true, true}},
                       Case{true, 0x08, {false, false, true, true, true}}}) {
    EXPECT_EQ(permissions_from(c.editable, c.p), c.want) << (c.p ? *c.p : 0);
  }
  // A document's message goes into the failed-page text as it is.
  const std::string message = "bad {e} {} %s ## page";
  EXPECT_EQ(folium_ui::i18n::fmt("This page couldn't be displayed.\n{e}", {{"e", message}}),
            "This page couldn't be displayed.\n" + message);
}

// One page of 75 × 75 points (100 × 100 on screen at zoom 1) per rectangle given.
struct AreaSurface {
  std::vector<PageInfo> pages;
  Placement placement;
  SurfaceInput in;
  explicit AreaSurface(std::vector<Rect> rects) {
    pages.resize(rects.size());
    for (auto& p : pages) p.size = {75, 75};
    placement.rects = std::move(rects);
    for (std::size_t i = 0; i < placement.rects.size(); ++i) placement.shown.push_back(i);
    in.visible = {0, 0, 1000, 800};
    in.placement = &placement;
    in.pages = &pages;
    in.raster_scale = 4.0f / 3;
    in.scale_key = quantise(in.raster_scale);
  }
  SurfaceOutput run(folium_ui::testing::Harness& h, DocView& view, double now = 0) {
    return folium_ui::testing::surface_frame(h, in, view, now);
  }
};

TEST(PageSurface, PaintsWithin400PointsAndAsksOnlyForWhatItPaints) {
  folium_ui::testing::Harness h;
  AreaSurface s(
      {{100, 801 + 400, 200, 901 + 400}, {100, 799 + 400, 200, 899 + 400}, {100, 0, 200, 100}});
  DocView view;
  view.continuous = true;
  const auto out = s.run(h, view);
  EXPECT_EQ(out.painted, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(out.on_screen, std::vector<std::size_t>{2});
  ASSERT_EQ(out.wanted.size(), 2u);
  EXPECT_EQ(out.wanted[0].page, 1u);
  EXPECT_EQ(view.drawn.page_rects.size(), 1u);
  // A failed page shows its message, gets no placeholder and no want.
  DocView failed;
  failed.render.render_errors[2] = "broken";
  const auto f = s.run(h, failed);
  EXPECT_EQ(f.wanted.size(), 1u);
  EXPECT_FALSE(failed.render.waiting_since.contains(2));
}

// Beyond the painted band the surface asks, apart from what it paints, for the pages the
// next screenful of travel brings in, or at least the page just past the painted ones (a
// spread's worth), in the direction the current page last moved.
TEST(PageSurface, ThePagesAheadInTheDirectionOfTravelAreAskedForBeforeTheyShow) {
  const auto column = [](std::size_t n, float pitch) {
    std::vector<Rect> rects;
    for (std::size_t i = 0; i < n; ++i) {
      const float y = pitch * static_cast<float>(i);
      rects.push_back({100, y, 200, y + 100});
    }
    return rects;
  };
  struct Case {
    const char* what;
    float pitch;
    std::uint64_t from;  // the current page the frame before
    std::uint64_t page;
    float scrolled;
    PageLayout layout;
    std::optional<std::uint64_t> failed;
    std::vector<std::size_t> painted;
    std::vector<std::size_t> ahead;
  };
  const std::vector<Case> cases{
      {"first screen", 700, 0, 0, 0, PageLayout::Single, {}, {0, 1}, {2}},
      {"paged down", 700, 0, 3, 2100, PageLayout::Single, {}, {3, 4}, {5}},
      {"paged back up", 700, 3, 2, 1400, PageLayout::Single, {}, {2, 3}, {1}},
      {"the next page beyond a screenful", 3000, 0, 0, 0, PageLayout::Single, {}, {0}, {1}},
      {"a spread's worth", 3000, 0, 0, 0, PageLayout::TwoUp, {}, {0}, {1, 2}},
      {"the last page", 700, 0, 6, 4200, PageLayout::Single, {}, {6, 7}, {}},
      {"a failed page", 700, 0, 0, 0, PageLayout::Single, 2, {0, 1}, {}},
  };
  folium_ui::testing::Harness h;
  for (const Case& c : cases) {
    AreaSurface s(column(8, c.pitch));
    s.in.origin = {0, -c.scrolled};
    DocView view;
    view.continuous = true;
    view.layout = c.layout;
    view.render.travel_page = c.from;
    view.page = c.page;
    if (c.failed) view.render.render_errors[*c.failed] = "broken";
    const auto out = s.run(h, view);
    EXPECT_EQ(out.painted, c.painted) << c.what;
    std::vector<std::size_t> wanted, ahead;
    for (const auto& w : out.wanted) wanted.push_back(w.page);
    for (const auto& w : out.ahead) {
      ahead.push_back(w.page);
      EXPECT_EQ(w.key, s.in.scale_key) << c.what;
      EXPECT_FALSE(w.tile) << c.what;
    }
    EXPECT_EQ(wanted, c.painted) << c.what;  // what it paints, nothing more
    EXPECT_EQ(ahead, c.ahead) << c.what;
  }
}

TEST(PageSurface, PlaceholderSizeCapAndExactImage) {
  EXPECT_EQ(placeholder_text(6.0), "Rendering…");
  EXPECT_EQ(placeholder_text(6.001), "Still rendering — this page is unusually complex…");
  folium_ui::testing::Harness h;
  AreaSurface s({{100, 0, 200, 100}});
  DocView view;
  s.run(h, view, 3.0);
  EXPECT_DOUBLE_EQ(view.render.waiting_since.at(0), 3.0);
  s.run(h, view, 9.0);
  EXPECT_DOUBLE_EQ(view.render.waiting_since.at(0), 3.0);  // the first wait counts

  // The limit itself is not too big; one pixel more is.
  EXPECT_FALSE(page_too_big(1000, 4.096f, 8192));
  EXPECT_TRUE(page_too_big(1000, 4.097f, 8192));
  EXPECT_FALSE(page_too_big(100, 20.48f, 2048));
  EXPECT_TRUE(page_too_big(100, 20.49f, 2048));
  // A too-big page is asked for at the capped scale.
  AreaSurface big({{100, 0, 200, 100}});
  big.in.raster_scale = 100;
  big.in.scale_key = quantise(100);
  big.in.max_texture_side = 8192;
  DocView v2;
  const auto out = big.run(h, v2);
  ASSERT_GE(out.wanted.size(), 1u);  // the whole page first, then the tiles on screen
  EXPECT_FLOAT_EQ(out.wanted[0].scale, 2048.0f / 75);

  EXPECT_EQ(exact_image_rect({10, 20}, 200, 100, 2, 0), (Rect{10, 20, 110, 70}));
  EXPECT_EQ(exact_image_rect({10, 20}, 200, 100, 2, 90), (Rect{10, 20, 60, 120}));
  EXPECT_EQ(exact_image_rect({10, 20}, 200, 100, 2, 180), (Rect{10, 20, 110, 70}));
}

TEST(PageSurface, TheCurrentPageIsTheEarlierOfEqualOnesAndStaysWhileWhole) {
  folium_ui::testing::Harness h;
  AreaSurface s({{100, 100, 200, 200}, {100, 300, 200, 400}, {100, 750, 200, 950}});
  DocView view;
  view.page = 7;  // not painted: the page that shows most wins, the earlier of equals
  s.run(h, view);
  EXPECT_EQ(view.page, 0u);
  EXPECT_EQ(view.page_box_text, "1");
  view.page = 1;  // entirely visible: stays even though page 0 shows as much
  s.run(h, view);
  EXPECT_EQ(view.page, 1u);
  view.page = 2;  // half visible while others show whole
  s.run(h, view);
  EXPECT_EQ(view.page, 0u);
  DocView paged;
  paged.continuous = false;
  paged.page = 2;
  paged.page_box_text = "3";
  s.run(h, paged);
  EXPECT_EQ(paged.page, 2u);  // page-by-page: only navigation moves it
}

std::string box_pdf(int pages = 1) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(3 + pages) + " 0 R >>");
  const std::string content = "0 0 0 rg 100 100 412 592 re f";
  objects.push_back(folium_testing::stream_object(content));
  return folium_testing::write_pdf(objects);
}

using i18n_test::EnglishAfter;

// The application in a harness of 1200 × 900 with a file of `pages` boxed pages opened,
// its language set to English first when `english` says so.
struct BoxedApp {
  folium_testing::TempDir dir;
  EnglishAfter english_after;
  folium_ui::testing::Harness h{{1200, 900}};
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();

  BoxedApp(int pages, bool english) {
    folium_testing::write_file(dir / "box.pdf", box_pdf(pages));
    if (english) app->prefs.language = "en";
    opener_of(*app).open_path((dir / "box.pdf").string());
  }
};

// Frames of the whole window until `done` or 30 s of wall time.
template <class Done>
bool frames_until(folium_ui::testing::Harness& h, folium_ui::FoliumApp& app, Done done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  double now = 0;
  while (std::chrono::steady_clock::now() < give_up) {
    folium_ui::testing::frame(h, now, [&](loom_ui::gui::Ui& ui) {
      app.logic(ui.ctx());
      app.ui(ui.ctx());
    });
    now += 0.016;
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(DocumentArea, ARealDocumentShowsItsPageImageAndRegistersTheScrollArea) {
  BoxedApp boxed(3, false);
  auto& h = boxed.h;
  auto& app = boxed.app;
  ASSERT_EQ(app->tabs.size(), 1u);
  const auto& view = app->tabs[0]->view;
  ASSERT_TRUE(frames_until(h, *app, [&] { return view.render.textures.contains(0); }));
  EXPECT_EQ(view.render.textures.at(0).key, view.render.scale_key);
  EXPECT_TRUE(view.page_errors().empty());
  const auto node = h.ctx().registry().find(loom_ui::gui::Role::Group, "Pages");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->value.substr(0, 4), "0 0 ");
  // Fit width: the page fills the area less the margins.
  ASSERT_FALSE(view.drawn.page_rects.empty());
  EXPECT_NEAR(view.drawn.page_rects[0].second.width(), view.drawn.viewport.width() - 140, 0.5);
  // Ctrl+wheel over the page zooms and the scroll area follows.
  const Rect r = view.drawn.page_rects[0].second;
  h.move(folium_ui::testing::centre(r));
  h.ctx().input().push({loom_ui::gui::InputEvent::Kind::Modifiers, {}, 0, false, {}, {}, kCtrl});
  h.ctx().input().push({loom_ui::gui::InputEvent::Kind::Wheel, {}, 0, false, {0, 2}, {}, kCtrl});
  const float before = view.zoom;
  ASSERT_TRUE(frames_until(h, *app, [&] { return view.zoom != before; }));
  EXPECT_FALSE(view.fit);
  EXPECT_NEAR(view.zoom, before * 1.21f, 1e-3);
  // With animations off the frame's motion step gives the factor instead.
  app->prefs.animation_effects = folium_ui::motion::AnimationEffects::Off;
  h.ctx().input().push({loom_ui::gui::InputEvent::Kind::Wheel, {}, 0, false, {0, 1}, {}, kCtrl});
  const float again = view.zoom;
  ASSERT_TRUE(frames_until(h, *app, [&] { return view.zoom != again; }));
  const float line_points = h.ctx().current_style().wheel_line_points;
  EXPECT_NEAR(view.zoom / again, std::exp(line_points / 200.0f), 1e-3);
}

// A page deleted from the page's context menu while the last page is shown: the edit
// replaces the document's page list between the frame's stages, and the frames drawn
// after it (under the address sanitizer) read only the new list.
TEST(DocumentArea, APageDeletedFromItsMenuLeavesTheNextFramesOnTheNewPageList) {
  using loom_ui::gui::Role;
  BoxedApp boxed(3, true);
  auto& h = boxed.h;
  auto& app = boxed.app;
  ASSERT_EQ(app->tabs.size(), 1u);
  auto& view = app->tabs[0]->view;
  app->choose_right_panel(folium_ui::RightPanel::Pages);
  view.go_to_page(2);
  ASSERT_TRUE(frames_until(h, *app, [&] {
    return view.render.textures.contains(2) && h.ctx().registry().find(Role::Button, "Page 3").has_value();
  }));
  const auto third = h.ctx().registry().find(Role::Button, "Page 3");
  h.click(folium_ui::testing::centre(third->bounds),
          1);
  ASSERT_TRUE(frames_until(h, *app, [&] {
    return h.ctx().registry().find(Role::MenuItem, "Delete pages").has_value();
  }));
  const auto del = h.ctx().registry().find(Role::MenuItem, "Delete pages");
  h.ctx().registry().queue({del->id, loom_ui::gui::ActionKind::Click, {}});
  const auto* doc = app->session.get(view.doc);
  ASSERT_TRUE(doc);
  // The menu leaves the deletion in the view's queue, served once the frame's regions are
  // drawn; until then the document keeps its three pages.
  EXPECT_EQ(doc->info.pages.size(), 3u);
  const auto generation = doc->generation;
  ASSERT_TRUE(frames_until(h, *app, [&] { return doc->info.pages.size() == 2; }));
  // Applied by the application once, with its upkeep: the view takes the new count and
  // drops the page selection; the document stays where it was held.
  EXPECT_EQ(doc->generation, generation + 1);
  EXPECT_EQ(app->session.get(view.doc), doc);
  EXPECT_TRUE(view.selected_pages.empty());
  EXPECT_EQ(view.page_count, 2u);
  // Frames after the edit: each one follows the shorter list and paints its pages.
  int frames = 0;
  ASSERT_TRUE(frames_until(h, *app, [&] {
    EXPECT_LT(view.page, 2u);
    for (const auto& placed : view.drawn.page_rects) EXPECT_LT(placed.first, 2u);
    return ++frames == 5;
  }));
  EXPECT_EQ(view.page_count, 2u);
  EXPECT_LT(view.page, 2u);
  for (const auto& placed : view.drawn.page_rects) EXPECT_LT(placed.first, 2u);
  EXPECT_FALSE(h.ctx().registry().find(Role::Button, "Page 3"));
  EXPECT_TRUE(h.ctx().registry().find(Role::Group, "Pages"));
}

// Marks the page surface leaves for the document area (a drag of the Highlight tool) are
// applied in the middle of the frame: through the application, which selects the new
// highlight and opens its text entry, while the rest of the frame draws from the document
// as the edit left it.
TEST(DocumentArea, MarksMadeOnThePageGoInThroughTheApplicationsEdit) {
  BoxedApp boxed(3, true);
  auto& h = boxed.h;
  auto& app = boxed.app;
  ASSERT_EQ(app->tabs.size(), 1u);
  auto& view = app->tabs[0]->view;
  ASSERT_TRUE(frames_until(h, *app, [&] { return view.render.textures.contains(0); }));
  ASSERT_TRUE(folium_ui::canvas::start_quick_tool(*app, "comment.highlight"));
  const auto* doc = app->session.get(view.doc);
  ASSERT_TRUE(doc);
  ASSERT_TRUE(doc->info.annotations.empty());
  tool_state(h.ctx(), view).pending_markup =
      PendingMarkup{0, {{100, 700, 300, 700, 100, 680, 300, 680}}};
  int frames = 0;
  ASSERT_TRUE(frames_until(h, *app, [&] { return ++frames == 1; }));
  EXPECT_FALSE(tool_state(h.ctx(), view).pending_markup);
  ASSERT_EQ(doc->info.annotations.size(), 1u);
  EXPECT_EQ(doc->info.annotations[0].subtype, "Highlight");
  ASSERT_TRUE(view.selected_comment);
  EXPECT_EQ(view.selected_comment->first, 0u);
  EXPECT_EQ(view.selected_comment->second, doc->info.annotations[0].index);
  const auto& entry = folium_ui::comment_tools_of(*app, view.doc).comment_entry;
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->page, 0u);
  // Later frames draw the page and the selection as the edit left them.
  ASSERT_TRUE(frames_until(h, *app, [&] { return ++frames == 4; }));
  EXPECT_EQ(doc->info.annotations.size(), 1u);
  EXPECT_TRUE(h.ctx().registry().find(loom_ui::gui::Role::Group, "Pages"));
}

// Page Down through a file of pages taller than the window: once the pages ahead have
// arrived, no frame while the view moves shows a page on screen without its picture.
TEST(DocumentArea, PagingDownShowsEveryIncomingPageWithItsPictureAtOnce) {
  BoxedApp boxed(10, true);
  auto& h = boxed.h;
  auto& app = *boxed.app;
  const auto& view = app.tabs[0]->view;
  double now = 0;
  const auto step = [&] {
    folium_ui::testing::frame(h, now, [&](loom_ui::gui::Ui& ui) {
      app.logic(ui.ctx());
      app.ui(ui.ctx());
    });
    now += 0.016;
  };
  const auto until = [&](auto done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < give_up) {
      step();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };
  const auto last_on_screen = [&] {
    std::uint64_t last = 0;
    for (const auto& [p, r] : view.drawn.page_rects) last = std::max(last, p);
    return last;
  };
  ASSERT_TRUE(until([&] { return view.render.textures.contains(0); }));
  // At twice the size a page is taller than the window and the band painted beyond it, so
  // the page below is not painted before it comes into view.
  app.tabs[0]->view.fit.reset();
  app.tabs[0]->view.set_zoom(2.0f);
  ASSERT_TRUE(until([&] {
    return view.render.textures.contains(0) && view.render.textures.at(0).key == view.render.scale_key;
  }));
  ASSERT_GT(view.drawn.page_rects.at(0).second.height(), view.drawn.viewport.height() + 400);
  std::vector<std::uint64_t> blank_frames;
  for (int press = 0; press < 8; ++press) {
    const std::uint64_t next = std::min<std::uint64_t>(last_on_screen() + 1, 9);
    ASSERT_TRUE(until([&] { return view.render.textures.contains(next); })) << press;
    h.key(loom_ui::gui::Key::PageDown);
    for (int i = 0; i < 40; ++i) {
      step();
      for (const auto& [p, r] : view.drawn.page_rects)
        if (!view.render.textures.contains(p)) blank_frames.push_back(p);
    }
  }
  EXPECT_GE(view.page, 2u);
  EXPECT_EQ(blank_frames, std::vector<std::uint64_t>{});
}

TEST(DocumentArea, ADocumentWithoutPagesShowsOnlyItsLabel) {
  BoxedApp boxed(1, false);
  auto& h = boxed.h;
  auto& app = boxed.app;
  ASSERT_EQ(app->tabs.size(), 1u);
  // The structure summary as a document without pages gives it.
  app->session.get_mut(app->tabs[0]->view.doc)->info.pages.clear();
  int frames = 0;
  frames_until(h, *app, [&] { return ++frames == 3; });
  EXPECT_FALSE(h.ctx().registry().find(loom_ui::gui::Role::Group, "Pages"));
  EXPECT_TRUE(app->tabs[0]->view.render.requests.empty());
  EXPECT_TRUE(app->tabs[0]->view.render.queue.empty());
}

}  // namespace
