// The comment tool's controls in the quick bar without a window: which controls each tool
// shows, their looks, what the popups store in the tool's style and when they close.

#include <gtest/gtest.h>

#include "folium/ui/comments/quick_controls.hpp"
#include "folium/ui/comments/swatches.hpp"
#include "folium/ui/comments/tools.hpp"
#include "ui_harness.hpp"

namespace {

using namespace folium_ui::comments;
using loom_ui::gui::Vec2;
namespace comments = folium_ui::comments;
using folium_ui::Role;

// Draws the quick bar's controls one frame at a time in the harness and reads the outcome from
// three places: the widget registry of the last frame, the colours painted, and the CommentPrefs
// that the controls write into. Each test builds its own Controls, runs a frame so that there are
// widgets to find, then clicks or sets values by label. The return value of quick_bar_controls is
// overwritten on each frame, so the click helpers copy it from picked into chose before they run
// one more frame.
struct Controls {
  folium_ui::testing::Harness h{{800, 600}};
  CommentPrefs prefs = CommentPrefs::make_default();
  CommentTool tool = CommentTool::Square;
  bool keep = false;
  // Result of the latest run(). It is empty again one frame after a choice, so it has to be read
  // before the next run().
  std::optional<Rgb> picked;
  std::optional<Rgb> chose;  // what the last click picked
  std::optional<folium_ui::testing::Painted> painted;
  double now = 0;
  void run() {
    now += 0.016;
    folium_ui::testing::frame(h, now, [&](folium_ui::Ui& ui) {
      painted = folium_ui::testing::painted_by(
          ui, [&] { picked = comments::quick_bar_controls(ui, {10, 10}, tool, prefs, keep); });
    });
  }
  // The const_cast is there to reach ctx() from a const method; the registry is only read. The
  // answer describes the last frame, so a change to tool or prefs doesn't show here until run() is
  // called.
  std::optional<folium_ui::WidgetNode> find(Role role, std::string_view label) const {
    return const_cast<Controls*>(this)->h.ctx().registry().find(role, label);
  }
  void click(std::string_view label, Role role = Role::Button) {
    folium_ui::testing::click_widget(h, role, label, [&] {
      run();
      chose = picked;
      run();  // the registry of the frame after the click
    });
  }
  // Uses real pointer input, with a frame each for move, press and release. chose takes the result
  // of the release frame, so a colour returned on the press alone would be missed.
  void pointer_click(Vec2 p) {
    h.move(p);
    run();
    h.press();
    run();
    h.release();
    run();
    chose = picked;
    run();
  }
  // Hands the text to the slider as typed input, so the control's own parsing and clamping are
  // what is tested. chose isn't updated.
  void set_value(std::string_view label, std::string value) {
    folium_ui::testing::act_on_widget(h, Role::Slider, label, folium_ui::ActionKind::SetValue,
                                      std::move(value), [&] { run(); });
  }
  // Labels in registry order. The tests compare the whole list, so adding, renaming or moving a
  // control changes what they expect.
  std::vector<std::string> buttons() const {
    std::vector<std::string> out;
    for (const auto& n : const_cast<Controls*>(this)->h.ctx().registry().last_frame())
      if (n.role == Role::Button) out.push_back(n.label);
    return out;
  }
  // Looks the style up afresh for the current tool, so it follows a change of tool. The pointer is
  // dereferenced unchecked: call this only while the tool has a stored style.
  comments::ToolStyle& style() { return *prefs.style(comments::command(tool)); }
};

TEST(QuickControls, EachToolShowsItsControls) {
  using V = std::vector<std::string>;
  const V three{"Keep tool selected", "Colour", "Opacity"};
  struct Case {
    CommentTool tool;
    V shown;
  };
  const Case cases[] = {
      {CommentTool::Note, three},
      {CommentTool::Highlight, three},
      {CommentTool::Callout, three},
      {CommentTool::Eraser, three},
      {CommentTool::Polyline, {"Keep tool selected", "Colour", "Opacity", "Line thickness"}},
      {CommentTool::Ink, {"Keep tool selected", "Colour", "Opacity", "Line thickness"}},
      {CommentTool::Square,
       {"Keep tool selected", "Colour", "Fill colour: none", "Opacity", "Line thickness"}},
      {CommentTool::Cloud,
       {"Keep tool selected", "Colour", "Fill colour: none", "Opacity", "Line thickness"}},
  };
  for (const auto& c : cases) {
    Controls k;
    k.tool = c.tool;
    k.run();
    EXPECT_EQ(k.buttons(), c.shown) << comments::command(c.tool);
    // control_count is asked separately from the drawing, so this holds the two together: 3 for
    // Note, 4 for Ink, 5 for Square.
    EXPECT_EQ(comments::control_count(c.tool), c.shown.size());
  }
}

TEST(QuickControls, DefaultSquareShowsItsRedDotAndTheNoFillSlash) {
  Controls k;
  k.run();
  k.run();
  EXPECT_TRUE(k.painted->has({227, 33, 33, 255}));
  EXPECT_TRUE(k.painted->has({211, 47, 47, 255}));
  const auto fill = k.find(Role::Button, "Fill colour: none");
  ASSERT_TRUE(fill);
  EXPECT_FLOAT_EQ(fill->bounds.width(), 32);
  // The slash runs corner to corner of the inner 16-point square.
  const auto slash = k.painted->bounds_of({211, 47, 47, 255});
  EXPECT_NEAR((slash.x0 + slash.x1) / 2, (fill->bounds.x0 + fill->bounds.x1) / 2, 1);
  EXPECT_NEAR(slash.width(), 16, 2.5);
  // 0.47 * 255 is 119.85 and 0.84 * 255 is 214.2, so the colour painted is (0, 120, 214). With a
  // fill set, the label also loses its ": none".
  k.style().fill = Rgb{0.0, 0.47, 0.84};
  k.run();
  EXPECT_TRUE(k.find(Role::Button, "Fill colour"));
  EXPECT_TRUE(k.painted->has({0, 120, 214, 255}));
}

TEST(QuickControls, PinTogglesAndNamesItsState) {
  Controls k;
  k.run();
  k.click("Keep tool selected");
  EXPECT_TRUE(k.keep);
  k.run();
  const auto pin = k.find(Role::Button, "Keep tool selected: on");
  ASSERT_TRUE(pin);
  EXPECT_TRUE(pin->flags.selected);
  // The label changes with the state, so the second click must use the longer one.
  k.click("Keep tool selected: on");
  EXPECT_FALSE(k.keep);
}

TEST(QuickControls, ColourPopupStoresAndReturnsThePickedColour) {
  Controls k;
  k.tool = CommentTool::Circle;
  k.run();
  k.click("Colour");
  const auto yellow = k.find(Role::Button, "Yellow");
  const auto dot = k.find(Role::Button, "Colour");
  ASSERT_TRUE(yellow);
  // The popup's top sits level with the control, to its right.
  EXPECT_GE(yellow->bounds.x0, dot->bounds.x1);
  EXPECT_NEAR(yellow->bounds.y0, dot->bounds.y0 + 8, 0.5);
  // The tool's own colour is marked.
  EXPECT_TRUE(k.find(Role::Button, "Red")->flags.selected);
  // Taken while the tool is Circle, to show that a choice made for one tool leaves the style of
  // another alone.
  const Rgb square_before = k.prefs.style("comment.square")->color;
  k.click("Green");
  ASSERT_TRUE(k.chose);
  EXPECT_EQ(*k.chose, (Rgb{0.18, 0.62, 0.36}));
  EXPECT_EQ(k.style().color, (Rgb{0.18, 0.62, 0.36}));
  EXPECT_EQ(k.prefs.style("comment.square")->color, square_before);
  EXPECT_FALSE(k.find(Role::Button, "Yellow"));  // closed after the choice
  k.run();
  EXPECT_FALSE(k.picked);  // only in the frame of the choice
  // The same colour again is still returned.
  k.click("Colour");
  k.click("Green");
  EXPECT_TRUE(k.chose);
}

TEST(QuickControls, ColourPopupClosesOnAnyClickAndOpacityStaysWhileDragged) {
  Controls k;
  k.run();
  k.click("Colour");
  const auto other = k.find(Role::Button, "Other colour…");
  ASSERT_TRUE(other);
  // This entry closes the popup like a colour does, but nothing is returned, so closing alone is
  // no sign of a choice.
  k.pointer_click(folium_ui::testing::centre(other->bounds));
  EXPECT_FALSE(k.find(Role::Button, "Yellow"));
  EXPECT_FALSE(k.chose);
  k.click("Opacity");
  const auto slider = k.find(Role::Slider, "Opacity");
  ASSERT_TRUE(slider);
  EXPECT_EQ(slider->value, "100 %");
  // A drag to the far left end and beyond stores 0.1; the popup stays open.
  const float cy = (slider->bounds.y0 + slider->bounds.y1) / 2;
  k.h.move({slider->bounds.x0 + 60, cy});
  k.run();
  k.h.press();
  k.run();
  // Offsets from the slider's left edge. The last lies 50 points outside it, and the drag goes on
  // because the button is still down.
  for (float x : {40.0f, 10.0f, -50.0f}) {
    k.h.move({slider->bounds.x0 + x, cy});
    k.run();
  }
  EXPECT_DOUBLE_EQ(k.style().opacity, 0.1);
  k.h.release();
  k.run();
  ASSERT_TRUE(k.find(Role::Slider, "Opacity"));
  EXPECT_EQ(k.find(Role::Slider, "Opacity")->value, "10 %");
  // A press outside closes it.
  k.pointer_click({700, 500});
  EXPECT_FALSE(k.find(Role::Slider, "Opacity"));
}

TEST(QuickControls, TypedValuesAreClampedIntoTheirRanges) {
  Controls k;
  // 0.825 is 82.5 percent; the slider shows whole percents, so it reads "83 %".
  k.style().opacity = 0.825;
  k.run();
  k.click("Opacity");
  EXPECT_EQ(k.find(Role::Slider, "Opacity")->value, "83 %");
  // Typed numbers are percents: 300 means 3.0 and is held at 1.0, while 5 means 0.05 and is raised
  // to 0.1.
  k.set_value("Opacity", "300");
  EXPECT_DOUBLE_EQ(k.style().opacity, 1.0);
  k.set_value("Opacity", "5");
  EXPECT_DOUBLE_EQ(k.style().opacity, 0.1);
  // 1e999 is too large for a double, so it is treated like a typed "inf". A refused text leaves
  // the stored value as it was.
  for (const char* not_finite : {"not a number", "nan", "inf", "-inf", "1e999", "-1e999"}) {
    k.set_value("Opacity", not_finite);
    EXPECT_DOUBLE_EQ(k.style().opacity, 0.1) << not_finite;
  }
  k.click("Line thickness");
  EXPECT_FALSE(k.find(Role::Slider, "Opacity"));  // one popup at a time
  // Thickness is stored in the unit typed, without a percent step, and kept between 0.5 and 12.
  k.set_value("Line thickness", "20");
  EXPECT_DOUBLE_EQ(k.style().width, 12.0);
  k.set_value("Line thickness", "0");
  EXPECT_DOUBLE_EQ(k.style().width, 0.5);
  for (const char* not_finite : {"nan", "inf", "1e999"}) {
    k.set_value("Line thickness", not_finite);
    EXPECT_DOUBLE_EQ(k.style().width, 0.5) << not_finite;
  }
  EXPECT_FALSE(k.picked);
  // Called directly, clamp_opacity turns NaN into 1.0; a "nan" typed into the slider above is
  // dropped instead.
  EXPECT_DOUBLE_EQ(comments::clamp_opacity(std::nan("")), 1.0);
  EXPECT_DOUBLE_EQ(comments::clamp_width(-3), 0.5);
}

TEST(QuickControls, FillPopupSetsAndClearsTheFill) {
  Controls k;
  k.tool = CommentTool::Circle;
  k.run();
  k.click("Fill colour: none");
  EXPECT_TRUE(k.find(Role::Button, "No fill")->flags.selected);
  k.click("Blue");
  EXPECT_EQ(k.style().fill, (Rgb{0.0, 0.47, 0.84}));
  EXPECT_FALSE(k.chose);  // a fill never reaches the selected comment
  EXPECT_FALSE(k.find(Role::Button, "No fill"));
  k.click("Fill colour");
  k.click("No fill");
  EXPECT_FALSE(k.style().fill);
  EXPECT_FALSE(k.find(Role::Button, "No fill"));
}

TEST(QuickControls, PopupGoesWhenItsControlIsNoLongerDrawn) {
  Controls k;
  k.run();
  k.click("Fill colour: none");
  ASSERT_TRUE(k.find(Role::Button, "No fill"));
  k.tool = CommentTool::Note;
  // Note has no fill control, so the popup loses the control it belongs to.
  k.run();
  k.run();
  EXPECT_FALSE(k.find(Role::Button, "No fill"));
  k.tool = CommentTool::Square;
  k.run();
  // The control is back but the popup stays shut: its open state was dropped, not merely hidden.
  EXPECT_FALSE(k.find(Role::Button, "No fill"));
}

TEST(QuickControls, AToolWithoutAStoredStyleShowsTheFallbackAndStoresNothing) {
  Controls k;
  k.prefs.styles.clear();
  k.run();
  k.run();
  EXPECT_TRUE(k.painted->has({255, 209, 0, 255}));
  k.click("Colour");
  k.click("Black");
  EXPECT_TRUE(k.chose);
  // The choice is returned although there is no style to write it to. A lookup that created a
  // missing entry would fail here.
  EXPECT_TRUE(k.prefs.styles.empty());
}

}  // namespace
