#pragma once
// The input widgets that settings screens share: a combo box whose list opens on a popup
// layer of its own, a one-line text field, a number field changed by dragging or typing,
// a colour button with the toolkit's picker, and a selectable button. Each records
// itself in the widget registry: the combo box as a Button whose value is its closed
// text and its items as MenuItems, the fields as TextFields, the colour button as a
// Button, so that scripts and tests find them by label.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::widgets {

// The layer every combo box list is drawn on; only one list is open at a time.
loom_ui::gui::Id popup_layer_id();
// Whether a combo box list was open in this frame or the last one (Escape is its then).
bool combo_popup_open(loom_ui::gui::Context& ctx);

struct ComboItem {
  std::string label;
  bool selected = false;
};

// A combo box `width` wide with its top left at `at`: the closed text and a chevron;
// a click opens the list of `items` below it (above when there is no room). Choosing an
// item calls `choose` with its index; the list closes when `choose` returns true.
// Escape and a press outside the list close it. `label` names it for accessibility.
// Returns the button's response.
loom_ui::gui::Response combo(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at, float width,
                             std::string_view label, std::string_view closed_text,
                             const std::vector<ComboItem>& items,
                             const std::function<bool(std::size_t)>& choose);
// The width of a combo box that fits `text` whole.
float combo_width(loom_ui::gui::Context& ctx, std::string_view text);

// The characters of `text` (UTF-8), at most `max_chars` of them: a text is cut between
// characters, never inside one.
std::string clip_chars(std::string_view text, std::size_t max_chars);
std::size_t char_count(std::string_view text);

// The focusable text box `id` over `rect` of `cell` as the registry sees it, named `label` and
// showing `text`; a value set through the registry replaces `text`, cut to `max_chars`
// characters. `changed` when that changed the text.
loom_ui::gui::Response text_box(loom_ui::gui::Ui& cell, loom_ui::gui::Rect rect, const char* id,
                                std::string_view label, std::string& text,
                                std::size_t max_chars);

// A one-line text field over `text`, taking typing and Backspace while it has the
// keyboard focus and a value set through the registry; `max_chars` bounds it in
// characters. A press elsewhere gives the focus up. The text is painted as it is,
// never read as a format. Returns the response; `changed` when the text changed.
loom_ui::gui::Response text_field(loom_ui::gui::Ui& ui, loom_ui::gui::Rect rect,
                                  std::string_view label, std::string& text,
                                  std::size_t max_chars);

// A one-line masked field over `secret`: like `text_field`, but it paints one bullet per
// character, the registry never holds its value (a value set through it is taken and
// then wiped), and every removed character is wiped from memory.
loom_ui::gui::Response secret_field(loom_ui::gui::Ui& ui, loom_ui::gui::Rect rect,
                                    std::string_view label, std::string& secret,
                                    std::size_t max_chars);

// A whole-number field showing `value` followed by `suffix`: a horizontal drag moves it
// one step per point, typed digits replace it while it has the focus, registry steps
// add or take one, and every value is held within [lo, hi]. `changed` when it changed.
loom_ui::gui::Response number_field(loom_ui::gui::Ui& ui, loom_ui::gui::Rect rect,
                                    std::string_view label, int& value, int lo, int hi,
                                    std::string_view suffix);

// A decimal number field showing `value` with up to `decimals` decimals and `suffix`: a
// horizontal drag moves it `speed` per point, typed digits, a point and a leading minus
// replace it while it has the focus, a value set through the registry is read as a
// number, and every value is held within [lo, hi] (a text that reads as no finite number
// changes nothing). `changed` when it changed.
loom_ui::gui::Response drag_value(loom_ui::gui::Ui& ui, loom_ui::gui::Rect rect,
                                  std::string_view label, double& value, double lo, double hi,
                                  double speed, int decimals, std::string_view suffix);

// A button showing the opaque swatch of `rgb`, which opens the toolkit's colour picker
// (no alpha) below it; `changed` when the colour changed in this frame.
loom_ui::gui::Response color_button(loom_ui::gui::Ui& ui, loom_ui::gui::Rect rect,
                                    std::string_view label, std::array<std::uint8_t, 3>& rgb);

// A button that shows itself selected, sized to its text at `at`.
loom_ui::gui::Response selectable(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at,
                                  std::string_view text, bool selected);

// Overwrites a secret's bytes before emptying it, so that a typed password does not stay
// behind in memory that is later reused.
void wipe(std::string& secret);

}  // namespace folium_ui::widgets
