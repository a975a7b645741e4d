#pragma once
// The quick bar: the floating tool column at the top left of a tab's pages. It picks the
// window's page tool (Select, Hand, the three comment groups, Fill & Sign) and their
// menus, shows the Fill & Sign text size and the comment tool's controls, and passes a
// colour picked there on to the selected comment.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "folium/ui/quick_tool.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {
}

namespace folium_ui::canvas {

// Font sizes the Fill & Sign text field keeps to.
inline constexpr double kMinFillText = 4;
inline constexpr double kMaxFillText = 300;

// What the bar reads and changes of the window around it: the tool chosen (the bar's own
// and the pointer's Select and Hand), the tool each group button shows, the Fill & Sign
// text size, and what the families draw into the bar and its menus (the saved signature's
// entries, the comment tool's controls). The composition root implements it.
class QuickBarHost {
 public:
  virtual ~QuickBarHost() = default;
  // The bar's tool; brought in line with the pointer's Select and Hand, which their keys
  // switch, before the bar is drawn.
  virtual QuickTool tool() const = 0;
  virtual void follow_pointer() = 0;
  // Select (or Hand) clicked on the bar: the pointer's tool and the bar's, no page tool.
  virtual void pick_pointer(bool hand) = 0;
  // Whether a page tool of its own command (adding text, editing, …) rides on Select.
  virtual bool own_page_tool() const = 0;
  // The tool a group button shows and starts.
  virtual CommentTool group_tool(std::uint8_t group) const = 0;
  // The Fill & Sign text size, which the bar's field changes.
  virtual double fill_text_size() const = 0;
  virtual void set_fill_text_size(double size) = 0;
  // The Fill & Sign menu's entries below its tools: their height, and the entries drawn into
  // `region` from `y`, giving the command chosen.
  virtual float fill_entries_height() const = 0;
  virtual std::optional<std::string> fill_entries(loom_ui::gui::Ui& region, float y,
                                                  const theme::Tokens& tokens) = 0;
  // The comment tool's controls below the buttons: their height, and the controls drawn from
  // `at` into `column` (a colour picked there restyles the selected comment).
  virtual float controls_height(CommentTool tool) const = 0;
  virtual void controls(loom_ui::gui::Ui& column, loom_ui::gui::Vec2 at, CommentTool tool) = 0;
  // Runs the command `id` as its menu entry does.
  virtual void run(std::string_view id) = 0;
};

// Draws the bar for the tab being drawn, its top-left corner 14 points inside `area`.
void quick_bar(QuickBarHost& host, loom_ui::gui::Context& ctx, const theme::Tokens& tokens,
               loom_ui::gui::Rect area);

}  // namespace folium_ui::canvas
