// Laying out in Dear ImGui's own windows: every scope gives back exactly what it pushed,
// whatever nests inside it; the cursor goes where it is put and an empty item moves it
// on; a group is one item over its content; a table and a child window take their cells
// and content and are closed when their scopes end.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "loom/ui/gui/harness.hpp"
#include "loom/ui/gui/window_layout.hpp"

namespace loom_ui::gui {
namespace {

struct Stacks {
  int fonts, colours, vars, ids, groups, wraps;
  float wrap;
  friend bool operator==(const Stacks&, const Stacks&) = default;
};

Stacks stacks() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ImGuiWindow* w = g.CurrentWindow;
  return {g.FontStack.Size, g.ColorStack.Size,         g.StyleVarStack.Size, w->IDStack.Size,
          g.GroupStack.Size, w->DC.TextWrapPosStack.Size, w->DC.TextWrapPos};
}

TEST(WindowLayout, ScopesSetTheirValueAndGiveBackWhatTheyPushed) {
  Harness h;
  h.frame(0, [](Ui&) {
    const Stacks before = stacks();
    const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
    const ImGuiID outside = ImGui::GetID("x");
    {
      FontScope none(nullptr);
      EXPECT_EQ(stacks(), before) << "a null font pushes nothing";
      FontScope face(ImGui::GetFont());
      ColourScope text(WidgetColour::Text, {255, 0, 0, 255});
      ColourScope half(WidgetColour::Button, {0, 0, 64, 128});
      StyleScope gap(StyleValue::ItemSpacing, Vec2{3, 4});
      StyleScope round(StyleValue::FrameRounding, 7.0f);
      IdScope named("card");
      IdScope numbered(12);
      GroupScope group;
      TextWrapScope wrap(120);
      EXPECT_EQ(ImGui::GetStyle().ItemSpacing.x, 3);
      EXPECT_EQ(ImGui::GetStyle().ItemSpacing.y, 4);
      EXPECT_EQ(ImGui::GetStyle().FrameRounding, 7);
      EXPECT_EQ(ImGui::GetColorU32(ImGuiCol_Text), IM_COL32(255, 0, 0, 255));
      // Premultiplied in, straight out: half-covered dark blue is a full blue at half alpha.
      EXPECT_EQ(ImGui::GetColorU32(ImGuiCol_Button), IM_COL32(0, 0, 128, 128));
      EXPECT_NE(ImGui::GetID("x"), outside);
      EXPECT_EQ(ImGui::GetCurrentWindow()->DC.TextWrapPos, 120);
      const Stacks inside = stacks();
      EXPECT_EQ(inside.fonts, before.fonts + 1);
      EXPECT_EQ(inside.colours, before.colours + 2);
      EXPECT_EQ(inside.vars, before.vars + 2);
      EXPECT_EQ(inside.ids, before.ids + 2);
      EXPECT_EQ(inside.groups, before.groups + 1);
      EXPECT_EQ(inside.wraps, before.wraps + 1);
    }
    EXPECT_EQ(stacks(), before);
    EXPECT_EQ(ImGui::GetStyle().ItemSpacing.y, spacing.y);
    EXPECT_EQ(ImGui::GetID("x"), outside);
  });
}

TEST(WindowLayout, TheCursorMovesOnAfterAnItemAndAGroupIsOneItemOverItsContent) {
  Harness h;
  h.frame(0, [](Ui&) {
    StyleScope gap(StyleValue::ItemSpacing, Vec2{5, 6});
    set_layout_cursor({40, 50});
    EXPECT_EQ(layout_cursor(), (Vec2{40, 50}));
    {
      GroupScope group;
      spacer({30, 10});
      EXPECT_EQ(last_item_rect(), (Rect{40, 50, 70, 60}));
      EXPECT_EQ(layout_cursor(), (Vec2{40, 66})) << "the next line, one spacing down";
      spacer({10, 20});
      same_line(0, 2);
      EXPECT_EQ(layout_cursor(), (Vec2{52, 66}));
      spacer({4, 4});
    }
    EXPECT_EQ(last_item_rect(), (Rect{40, 50, 70, 86}));
    const Vec2 t = measure_text("Wide text");
    EXPECT_GT(t.x, measure_text("W").x);
    EXPECT_EQ(t.y, text_line_height());
  });
}

TEST(WindowLayout, TablesAndChildWindowsTakeTheirContentAndClose) {
  Harness h;
  // Columns fit what they held the frame before, so the second frame is the one looked at.
  auto draw = [](bool look) {
    const Stacks before = stacks();
    ImGuiWindow* outer = ImGui::GetCurrentWindow();
    {
      TableScope table("cells", 2, TableLook{.row_background = true, .fit_columns = true},
                       {200, 0});
      ASSERT_TRUE(table);
      table.fixed_column();
      table.fixed_column();
      for (int row = 0; row < 2; ++row) {
        table.next_row();
        table.next_column();
        const float first_x = layout_cursor().x;
        spacer({50, 10});
        table.next_column();
        if (look) {
          EXPECT_GE(layout_cursor().x, first_x + 50) << "the second column follows";
        }
        text_line("cell");
      }
    }
    EXPECT_EQ(ImGui::GetCurrentContext()->CurrentTable, nullptr);
    {
      ChildScope child("pane", true);
      EXPECT_TRUE(child);
      EXPECT_NE(ImGui::GetCurrentWindow(), outer);
      EXPECT_TRUE(ImGui::GetCurrentWindow()->Flags & ImGuiWindowFlags_HorizontalScrollbar);
    }
    EXPECT_EQ(ImGui::GetCurrentWindow(), outer);
    EXPECT_EQ(stacks(), before);
  };
  h.frame(0, [&](Ui&) { draw(false); });
  h.frame(0.1, [&](Ui&) { draw(true); });
}

}  // namespace
}  // namespace loom_ui::gui
