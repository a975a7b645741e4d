#pragma once
// The program's own button family and small shared widgets, drawn from the theme's
// tokens: pills, icon pills, ghost buttons, mode tabs, menu entries, the restyled check
// box and radio button, a radio row bound to a value and a one-line elided text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::widgets {

using loom_ui::gui::Rect;
using loom_ui::gui::Response;
using loom_ui::gui::Role;
using loom_ui::gui::Ui;
using loom_ui::gui::Vec2;

// A widget's id salt made from its kind and texts without allocating: the kind, the
// first bytes of the texts and a hash of them all.
class Salt {
 public:
  Salt(std::string_view kind, std::string_view a, std::string_view b = {});
  const char* c_str() const { return buf_; }

 private:
  char buf_[80];
};

// Sizes of the drawn buttons for a text of the given width.
Vec2 pill_size(float text_width);
Vec2 icon_pill_size(float text_width);
Vec2 ghost_size(float text_width, float height);
Vec2 mode_tab_size(float text_width);

// Fills of the drawn buttons for hover h and press p.
theme::Color pill_fill(const theme::Tokens& t, bool primary, float h, float p);
theme::Color ghost_fill(const theme::Tokens& t, float h, float p);
theme::Color mode_tab_fill(const theme::Tokens& t, bool selected, float h, float p);

// Each allocates its rectangle with its top left at `at`, paints and returns the response.
// A widget's id comes from its kind and texts under `ui`: two of the same kind and text
// side by side each need a child Ui of their own.
Response pill_button(Ui& ui, Vec2 at, std::string_view text, bool primary);
Response icon_pill(Ui& ui, Vec2 at, std::string_view icon, std::string_view text, bool primary);
Response ghost_button_sized(Ui& ui, Vec2 at, std::string_view icon, std::string_view text,
                            float height);
// `role` records it as a Tab where it switches the pages of a dialog.
Response mode_tab(Ui& ui, Vec2 at, std::string_view text, bool selected, Role role = Role::Button);
// A menu row over `rect`: the text, a flexible gap and the shortcut in the weak colour.
Response menu_item(Ui& ui, Rect rect, std::string_view text, std::string_view shortcut);

// A pop-up's raised fill and rounded border over `frame`, as menus and pickers draw them.
void paint_popup_frame(Ui& ui, const theme::Tokens& t, Rect frame);
// A pop-up's layer named `name` over `frame`, raised above the layers before it, with its
// frame painted.
Ui popup_layer(loom_ui::gui::Context& ctx, const theme::Tokens& t, const char* name, Rect frame);

// The toolkit-style check box and radio button that `toggle` restyles.
struct CheckBox {
  bool* checked;
  std::string label;
};
struct RadioButton {
  bool checked;
  std::string label;
};
using Toggleable = std::variant<CheckBox, RadioButton>;

// The widget looks inside a toggle's scope: the corner radius on all five states when
// given, the light theme's white field shown as `hover`, and missing strokes filled in.
theme::Visuals toggle_visuals(const theme::Visuals& visuals, const theme::Tokens& tokens,
                              std::optional<std::uint8_t> radius);
// Shows the check box or radio button with its label at `at`, enabled or greyed out; a
// check box flips on a click.
Response toggle(Ui& ui, Vec2 at, bool enabled, Toggleable widget,
                std::optional<std::uint8_t> radius = std::nullopt);

// A radio row bound to a value: a click on the unchecked row stores `value` and marks
// the response changed; a click on the checked row changes nothing.
template <class T>
Response radio_value(Ui& ui, Vec2 at, T& current, const T& value, std::string_view label) {
  bool checked = current == value;
  Response r = toggle(ui, at, true, RadioButton{checked, std::string(label)}, std::uint8_t{3});
  if (r.clicked && !checked) {
    current = value;
    r.changed = true;
  }
  return r;
}

// `text` cut (anywhere) to fit `max_width`, with "…" at the cut; unchanged when it fits.
std::string elide(loom_ui::gui::Context& ctx, std::string_view text, const theme::FontId& font,
                  float max_width);
// One row, left edge at x, centred on y, elided to max(width, 0); empty text paints nothing.
void row_text(Ui& ui, float x, float y, std::string_view text, const theme::FontId& font,
              theme::Color color, float max_width);

// Shows `text` as hover text once the pointer has rested on the widget for the style's
// tooltip delay.
void hover_text(Ui& ui, const Response& response, std::string_view text);

}  // namespace folium_ui::widgets
