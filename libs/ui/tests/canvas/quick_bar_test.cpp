// The quick bar and its menus driven through the widget registry: which button shows as
// selected, what a click runs, the menus' rows and the restyling of a selected comment.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "canvas/layer_paint.hpp"
#include "ui_harness.hpp"
#include "folium/ui/canvas/tools.hpp"

namespace {

using namespace folium_ui::canvas;
using loom_ui::gui::Role;

struct QuickBar : ::testing::Test {
  folium_ui::testing::Harness h{{1000, 800}};
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  double now = 1;

  void SetUp() override {
    folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                      folium_testing::blank_pdf_bytes(), true));
    app->ctx = &h.ctx();
  }
  void frame() {
    folium_ui::testing::frame(h, now, [&](loom_ui::gui::Ui& ui) {
      quick_bar(*app, folium_ui::theme::Tokens::get(ui.ctx()), ui.rect());
    });
    now += 0.016;
  }
  std::optional<loom_ui::gui::WidgetNode> button(std::string_view label) {
    return h.ctx().registry().find(Role::Button, label);
  }
  void click(std::string_view label, bool secondary = false) {
    const auto n = button(label);
    ASSERT_TRUE(n) << label;
    if (secondary) {
      const loom_ui::gui::Vec2 c = folium_ui::testing::centre(n->bounds);
      h.click(c, 1);
    } else {
      h.ctx().registry().queue({n->id, loom_ui::gui::ActionKind::Click, {}});
    }
    frame();
    frame();
  }
  std::vector<std::string> selected() {
    std::vector<std::string> out;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == Role::Button && n.flags.selected) out.push_back(n.label);
    return out;
  }
};

TEST_F(QuickBar, SelectedButtonsFollowTheTool) {
  frame();
  EXPECT_EQ(selected(), (std::vector<std::string>{"Select (V)"}));
  click("Hand (H)");
  EXPECT_EQ(tools_of(*app).quick_tool, QuickTool::hand());
  EXPECT_EQ(selected(), (std::vector<std::string>{"Hand (H)"}));
  // A tool the bar does not offer selects none, and shows no size field.
  tools_of(*app).quick_tool = QuickTool{QuickTool::Kind::Measure};
  frame();
  EXPECT_TRUE(selected().empty());
  EXPECT_FALSE(h.ctx().registry().find(Role::Slider, "Font size:"));
  for (const char* label : {"Add a sticky note", "Highlight", "Draw", "Fill & Sign"})
    EXPECT_TRUE(button(label)) << label;
  // A page tool set by its own command rides on Select: no button shows as selected, and
  // Select ends it.
  tools_of(*app).quick_tool = QuickTool::select();
  tools_of(*app).active_page_tool = folium_ui::PageTool::AddText;
  frame();
  EXPECT_TRUE(selected().empty());
  click("Select (V)");
  EXPECT_EQ(tools_of(*app).active_page_tool, folium_ui::PageTool::None);
  EXPECT_EQ(selected(), (std::vector<std::string>{"Select (V)"}));
}

// The bar sits 14 points in from the area's top-left corner on a soft shadow dropped 4
// points and blurred over 16, darker in the dark theme, painted before the bar's fill.
TEST_F(QuickBar, SitsInTheTopLeftCornerOverItsDroppedShadow) {
  for (const bool dark : {false, true}) {
    folium_ui::theme::apply(h.ctx(), dark);
    const auto tokens = folium_ui::theme::Tokens::get(h.ctx());
    const folium_ui::theme::Color shadow{0, 0, 0, static_cast<std::uint8_t>(dark ? 100 : 28)};
    const loom_ui::gui::Rect area{40, 60, 900, 700};
    folium_ui::testing::Painted painted;
    for (int i = 0; i < 2; ++i) {
      folium_ui::testing::frame(h, now, [&](loom_ui::gui::Ui& ui) {
        quick_bar(*app, tokens, area);
        painted = folium_ui::testing::layer_painted(ui.ctx(), "quick-bar");
      });
      now += 0.016;
    }
    // The fill's inner edge lies half a point inside the frame (anti-aliasing).
    const auto fill = painted.bounds_of(tokens.raised);
    const loom_ui::gui::Rect frame{fill.x0 - 0.5f, fill.y0 - 0.5f, fill.x1 + 0.5f, fill.y1 + 0.5f};
    EXPECT_NEAR(frame.x0, area.x0 + 14, 0.01) << dark;
    EXPECT_NEAR(frame.y0, area.y0 + 14, 0.01) << dark;
    EXPECT_NEAR(frame.x1 - frame.x0, 32 + 2 * 6, 0.01) << dark;
    folium_ui::testing::expect_bar_shadow(painted, frame, shadow, tokens.raised, dark);
  }
}

TEST_F(QuickBar, GroupButtonsRunTheirToolAndASelectedOneTogglesItsMenu) {
  tools_of(*app).quick_tool = QuickTool::of(CommentTool::Highlight);
  frame();
  EXPECT_EQ(selected(), (std::vector<std::string>{"Highlight"}));
  click("Draw");
  EXPECT_EQ(tools_of(*app).quick_tool, QuickTool::of(CommentTool::Ink));
  EXPECT_FALSE(button("Cloud"));  // the click ran the tool; no menu
  click("Draw");
  const auto connected = button("Connected lines");
  const auto polygon = button("Polygon");
  ASSERT_TRUE(connected && polygon);
  EXPECT_LT(connected->bounds.y0, polygon->bounds.y0);
  EXPECT_TRUE(button("Draw")->flags.selected);  // the row of the tool in use
  click("Cloud");
  EXPECT_EQ(tools_of(*app).quick_tool, QuickTool::of(CommentTool::Cloud));
  EXPECT_EQ(tools_of(*app).quick_tools[2], CommentTool::Cloud);
  ASSERT_TRUE(button("Cloud"));     // the group button now shows the cloud
  EXPECT_FALSE(button("Polygon"));  // and the menu closed
  click("Cloud");
  EXPECT_TRUE(button("Polygon"));
  click("Cloud");
  EXPECT_FALSE(button("Polygon"));
  // A secondary click opens a menu without changing the tool.
  click("Add a sticky note", true);
  EXPECT_TRUE(button("Attach file"));
  EXPECT_EQ(tools_of(*app).quick_tool, QuickTool::of(CommentTool::Cloud));
}

TEST_F(QuickBar, FillAndSignStartsTheTextToolAndShowsItsSize) {
  tools_of(*app).quick_tool = QuickTool::of(FillTool::Check);
  frame();
  EXPECT_EQ(selected(), (std::vector<std::string>{"Fill & Sign"}));
  EXPECT_FALSE(h.ctx().registry().find(Role::Slider, "Font size:"));
  tools_of(*app).quick_tool = QuickTool::select();
  frame();
  click("Fill & Sign");
  EXPECT_EQ(tools_of(*app).quick_tool, QuickTool::of(FillTool::Text));
  const auto size = h.ctx().registry().find(Role::Slider, "Font size:");
  ASSERT_TRUE(size);
  EXPECT_EQ(size->value, "10 pt");
  // The column widens for the label and the field, which start where the buttons do.
  const float label_w =
      folium_ui::theme::text_size(h.ctx(), {"proportional", 12}, "Font size:").x;
  EXPECT_EQ(size->bounds.x0, button("Select (V)")->bounds.x0);
  EXPECT_GE(size->bounds.x1 - size->bounds.x0, label_w);
  h.ctx().registry().queue({size->id, loom_ui::gui::ActionKind::SetValue, "1000"});
  frame();
  EXPECT_EQ(app->prefs.fill_text_size, kMaxFillText);
  // The menu lists the six marks in order.
  click("Fill & Sign");
  std::vector<float> tops;
  for (const char* label : {"Add text", "Cross", "Checkmark", "Dot", "Line", "Date"}) {
    const auto row = button(label);
    ASSERT_TRUE(row) << label;
    tops.push_back(row->bounds.y0);
  }
  EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
  click("Date");
  EXPECT_EQ(tools_of(*app).quick_tool, QuickTool::of(FillTool::Date));
}

// What is typed into the size box: a number (with its unit, or beyond the range) sets the
// size; text that is no finite number keeps the size there was.
TEST_F(QuickBar, TheSizeBoxTakesOnlyFiniteNumbers) {
  tools_of(*app).quick_tool = QuickTool::of(FillTool::Text);
  struct Case {
    const char* typed;
    double size;  // after typing over 12 pt
  };
  for (const Case c : {Case{"14", 14}, Case{" +16.5 pt", 16.5}, Case{"1e3", kMaxFillText},
                       Case{"-5", kMinFillText}, Case{"nan", 12}, Case{"NaN", 12}, Case{"inf", 12},
                       Case{"-infinity", 12}, Case{"1e999", 12}, Case{"-1e999", 12},
                       Case{"size", 12}, Case{"", 12}, Case{"+-3", 12}}) {
    app->prefs.fill_text_size = 12;
    frame();
    const auto box = h.ctx().registry().find(Role::Slider, "Font size:");
    ASSERT_TRUE(box) << c.typed;
    h.ctx().registry().queue({box->id, loom_ui::gui::ActionKind::SetValue, c.typed});
    frame();
    EXPECT_EQ(app->prefs.fill_text_size, c.size) << c.typed;
  }
}

TEST_F(QuickBar, AStylePickedForTheToolRestylesOnlyAMatchingSelectedComment) {
  auto* doc = app->session.get_mut(app->tabs[0]->view.doc);
  folium_render::inspect::Annotation line;
  line.subtype = "Line";
  folium_render::inspect::Annotation reply;
  reply.subtype = "Line";
  reply.index = 1;
  reply.in_reply_to = "1 0 R";
  doc->info.annotations = {line, reply};
  struct Case {
    CommentTool tool;
    std::uint64_t index;
    bool edits;
  };
  for (const Case c : {Case{CommentTool::Arrow, 0, true}, Case{CommentTool::Square, 0, false},
                       Case{CommentTool::Line, 1, false}}) {
    app->notice.text.reset();
    tools_of(*app).quick_tool = QuickTool::of(c.tool);
    app->tabs[0]->view.selected_comment = {0, c.index};
    frame();
    click("Colour");
    click("Blue");
    // The edit reaches the session, whose annotation layer answers through the seam.
    EXPECT_EQ(app->notice.text.value_or("").starts_with("Change comment properties"), c.edits)
        << static_cast<int>(c.tool) << " " << app->notice.text.value_or("");
  }
}

}  // namespace
