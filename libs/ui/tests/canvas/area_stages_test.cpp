// The document area built from fake services and a host of the test, with no application:
// the steps installed at its stages run in the frame's order and see what the stages
// before them decided, and the view's keys give the selection's steps their turn before
// Escape's chain.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_services.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "ui_harness.hpp"

namespace area_stages_tests {

using folium_ui::canvas::AreaFrame;
using folium_ui::canvas::DocumentArea;
using folium_ui::canvas::QuickTool;
using folium_ui::fakes::FakeServices;

struct Host final : folium_ui::canvas::AreaHost {
  bool input_free() const override { return free; }
  QuickTool quick_tool() const override { return QuickTool::select(); }
  bool free = true;
};

struct Area : ::testing::Test {
  folium_ui::testing::Harness h{{900, 700}};
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  Host host;
  DocumentArea area{services, host};
  std::vector<std::string> ran;
  double now = 1;

  void SetUp() override { ASSERT_TRUE(fake.open_shown(3, 0)); }
  void frame() {
    folium_ui::testing::frame(h, now, [&](loom_ui::gui::Ui& ui) { area.draw(fake.the_view, ui); });
    now += 0.016;
  }
  // A step that notes its name, for each stage that takes one.
  auto note(std::string name) {
    return [this, name](AreaFrame&) { ran.push_back(name); };
  }
};

TEST_F(Area, StepsRunInTheFramesOrderAndReadWhatTheStagesBeforeLeft) {
  auto& stages = area.stages();
  float band_top = 0;
  float pages_top = 0;
  stages.above_pages.push_back([&](AreaFrame& f) {
    ran.push_back("band");
    band_top = f.area.y0;
    return 30.0f;
  });
  stages.instead_of_pages.push_back([&](AreaFrame&) {
    ran.push_back("grid");
    return false;
  });
  stages.before_pages.push_back([&](AreaFrame& f) {
    ran.push_back("before");
    pages_top = f.area.y0;
    // The pages are placed and scaled by now.
    EXPECT_GT(f.pixels_per_point, 0.0f);
  });
  stages.route.push_back([&](AreaFrame& f) {
    ran.push_back("route");
    // The area's own part of the routing is filled before the families'.
    EXPECT_NE(f.surface.route.pages, nullptr);
    EXPECT_NE(f.surface.route.fields, nullptr);
    EXPECT_TRUE(f.surface.route.tool.is(QuickTool::Kind::Select));
    EXPECT_FALSE(f.surface.route.dialog_open);
  });
  stages.after_surface.push_back([&](AreaFrame& f) {
    ran.push_back("after");
    EXPECT_FALSE(f.shown.painted.empty()) << "the surface has drawn";
    f.last.push_back([&] { ran.push_back("last"); });
  });
  stages.over_pages.push_back(note("editors"));
  stages.over_pages.push_back(note("bars"));
  frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"band", "grid", "before", "route", "after", "editors",
                                           "bars", "last"}));
  // The band's height is taken from the top of the pages' area.
  EXPECT_FLOAT_EQ(pages_top, band_top + 30);
}

TEST_F(Area, WhatStandsInPlaceOfThePagesOrALostDocumentEndsTheFrame) {
  auto& stages = area.stages();
  bool grid = true;
  stages.instead_of_pages.push_back([&](AreaFrame&) {
    ran.push_back("grid");
    return grid;
  });
  stages.before_pages.push_back(note("before"));
  stages.after_surface.push_back([&](AreaFrame& f) {
    ran.push_back("after");
    f.last.push_back([&] { ran.push_back("last"); });
  });
  // A step over the pages whose work closed the document: the frame reads it again and
  // stops, and what was left for its end is dropped with it.
  stages.over_pages.push_back([&](AreaFrame& f) {
    ran.push_back("closing");
    f.view.doc = folium_engine::DocId(999);
  });
  stages.over_pages.push_back(note("bars"));
  frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"grid"}));

  ran.clear();
  grid = false;
  frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"grid", "before", "after", "closing"}));
}

TEST_F(Area, TheSelectionsKeysComeBeforeEscapesChain) {
  struct Case {
    bool selection_takes_escape;
    bool find_open_after;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    DocumentArea keys_area{services, host};
    keys_area.stages().selection_keys.push_back(
        [&](loom_ui::gui::Context& ctx, folium_ui::canvas::DocView&) {
          if (c.selection_takes_escape) (void)ctx.consume_key(loom_ui::gui::Key::Escape);
        });
    fake.the_view.open_find(false);
    h.key(loom_ui::gui::Key::Escape, 0);
    folium_ui::testing::frame(
        h, now, [&](loom_ui::gui::Ui& ui) { keys_area.keys(ui.ctx(), fake.the_view, false); });
    now += 0.016;
    EXPECT_EQ(fake.the_view.find.has_value(), c.find_open_after) << c.selection_takes_escape;
  }
}

}  // namespace area_stages_tests
