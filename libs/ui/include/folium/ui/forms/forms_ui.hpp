#pragma once
// Filling a form on the page: the editor over a text field's widget, the option list of
// combo and list boxes, the date picker, Tab order, the value a commit makes, what a click
// on each kind of field does, the push buttons' actions and the marks painted over the
// fields. Nothing here writes the document: every value goes into the tab's one pending
// edit, which the application applies after the frame.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/engine/dates.hpp"
#include "folium/engine/edit.hpp"
#include "folium/forms/forms.hpp"
#include "folium/ui/forms/focus.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/cursor_images.hpp"

namespace folium_ui::canvas {
struct PageCx;
struct PageXform;
}  // namespace folium_ui::canvas

namespace folium_ui::widgets {
struct Clipboard;
}  // namespace folium_ui::widgets
namespace folium_ui::forms_ui {

using Fields = std::vector<folium_forms::Field>;

// ---- The focus and its value ----

// The focus for widget `widget` of `field`: its first value as the text, all its values as
// the selection, asking for the keyboard.
Focus open_focus(const folium_forms::Field& field, std::size_t widget);
// The field's value as the document holds it now, taken into an editor nothing was typed in
// since it opened: a calculation that the previous field's change ran shows in the next
// field, and filling that field in never writes back the value it opened with.
void take_new_value(Focus& focus, const folium_forms::Field& field);
// The value edit committing `focus` would make ("Fill in {name}"); none when the value
// would not change or the field is gone.
std::optional<folium_engine::Edit> draft_edit(const Focus& focus, const Fields& fields);
// Closes the editor of `form`, the tab's record; its value, when it changed, becomes the
// view's pending edit and the focus the committed one.
void commit(canvas::DocView& view, FormView& form, const Fields& fields);

// The first field of that full name.
const folium_forms::Field* find_field(const Fields& fields, std::string_view name);

// The size the default appearance string asks for: the number before its first "Tf" when
// it is above 0; none for the automatic size or a string without one.
std::optional<double> da_size(std::string_view da);
// The editor's font size in points for a widget `height` points high.
double editor_points(std::string_view da, double height);
// On the screen at `scale` pixels a point, within 6 to 64 pixels.
float editor_pixels(double points, float scale);

// ---- Tab order ----

struct TabStop {
  std::size_t field = 0;
  std::size_t widget = 0;
  friend bool operator==(const TabStop&, const TabStop&) = default;
};
// The widgets Tab visits: every widget on a page and not hidden of the text, combo and
// list fields that are not read-only, by tab rank (ties in field and widget order).
std::vector<TabStop> tab_stops(const Fields& fields);
// Where Tab (or Shift+Tab) from the focus goes, wrapping at the ends; none when the
// focus's field is not among the stops.
std::optional<TabStop> tab_move(const Fields& fields, const Focus& focus, bool forward);

// ---- The date picker ----

// A month as the picker lays it out: the weekday of its first day (0 Sunday), its number
// of days and the rows of seven cells it takes.
struct MonthGrid {
  std::uint32_t first_weekday = 0;
  std::uint32_t days = 0;
  std::uint32_t rows = 0;
  friend bool operator==(const MonthGrid&, const MonthGrid&) = default;
};
MonthGrid month_grid(std::int32_t year, std::uint32_t month);
// One month back or forward.
std::pair<std::int32_t, std::uint32_t> step_month(std::int32_t year, std::uint32_t month,
                                                  bool forward);
// The month shown and the day selected for a focus text in `pattern`.
std::pair<std::int32_t, std::uint32_t> month_to_show(const Focus& focus, std::string_view pattern,
                                                     const folium_engine::dates::Day& today);
// Draws the picker under a date field's widget (left edge x, bottom edge y) while `form`
// has a focus, and gives the text of the day clicked this frame in the field's pattern.
std::optional<std::string> calendar(loom_ui::gui::Context& ctx, canvas::DocView& view,
                                    FormView& form, float x, float y, std::string_view pattern,
                                    const folium_engine::dates::Day& today);

// ---- Clicks on fields ----

// The widget under the screen point on this page: fields in field order, widgets in theirs,
// hidden ones and those of other pages never; (field, widget).
std::optional<TabStop> hit_widget(const Fields& fields, const canvas::PageXform& xform,
                                  const std::vector<folium_render::inspect::PageInfo>& pages,
                                  std::size_t page, loom_ui::gui::Vec2 point);
// The pointer over a widget of `field`.
loom_ui::gui::Shape field_cursor(const folium_forms::Field& field, bool may_fill);
// A primary click on widget `widget` of `field`: opens the editor, toggles a check box or a
// radio button, presses a button or asks for a signature, or records why it does nothing
// (in `form`, the tab's record).
void click_field(canvas::DocView& view, FormView& form, const Fields& fields,
                 const folium_forms::Field& field, std::size_t widget, bool may_fill);
// The form step of one page with the Select tool, over the tab's record the routing inputs
// carry (without one it does nothing): comments keep the pointer where they compete for it,
// then the cursor and the click on the widget under it. True when it used the pointer.
bool field_step(loom_ui::gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
                const canvas::PageCx& cx, canvas::DocView& view, const Fields& fields);

// ---- Buttons and what the document area carries out ----

// The full names a list of names addresses: each name itself and every field below it.
bool addressed(std::string_view full_name, const std::vector<std::string>& names);

// ---- The editors and the marks over the fields ----

// The editor of the focus of `form`, the tab's record, over its widget: the text box, the
// option list or the date picker; Escape, Tab and losing the keyboard close or move it.
// `clipboard` is the window's, which the typing cuts, copies and pastes through.
void overlay(loom_ui::gui::Context& ctx, const widgets::Clipboard& clipboard, canvas::DocView& view,
             FormView& form, const Fields& fields,
             const std::vector<folium_render::inspect::PageInfo>& pages,
             const theme::Tokens& tokens, const folium_engine::dates::Day& today);
// Tab (forward) or Shift+Tab from the focus: the focus is committed and opens on the next
// stop, whose page the view goes to when it is not on screen.
void tab_to(canvas::DocView& view, FormView& form, const Fields& fields, bool forward);
// The marks of form filling on one page: the focused widget's frame (of `form`, the tab's
// record, when there is one), values changed since the page image was made, the hover
// frame and, when asked for, every widget highlighted.
void field_overlays(loom_ui::gui::Ui& ui, const canvas::PageTurn& turn,
                    const std::vector<folium_render::inspect::PageInfo>& pages,
                    const canvas::DocView& view, const FormView* form, const Fields& fields);
// The text a repainted value shows: one "•" a character for a password field.
std::string shown_value(const folium_forms::Field& field);

}  // namespace folium_ui::forms_ui
