#pragma once
// Laying widgets out in Dear ImGui's own windows: the cursor and the last item, text,
// buttons and headers, and the scopes that hold a font, a colour, a style value, an id,
// a group, a wrap, a child window or a table for as long as they live. Everything acts
// on the current Dear ImGui window; positions are screen coordinates unless told.

#include <string>
#include <string_view>

#include "loom/ui/gui/fonts.hpp"
#include "loom/ui/gui/types.hpp"

namespace loom_ui::gui {

// The cursor, where the next item goes.
Vec2 layout_cursor();
void set_layout_cursor(Vec2 at);
// The next item on the line of the last one: `offset` from the window's left edge when
// positive, else `spacing` after the last item (the style's spacing when negative).
void same_line(float offset = 0, float spacing = -1);
// An empty item of `size`: room taken, nothing drawn.
void spacer(Vec2 size);
// The room left for content from the cursor to the window's edges.
Vec2 available_room();
// Lowers the cursor so that text lines up with framed widgets on its line.
void align_text_to_frame();
// The last item's rectangle.
Rect last_item_rect();
// The current window's rectangle.
Rect current_window_rect();

// The style's padding in framed widgets, the spacing between items, one text line's height.
Vec2 frame_padding();
Vec2 item_spacing();
float text_line_height();
// The extent of `text` in the current font.
Vec2 measure_text(std::string_view text);

// Text, one line as given, or wrapped at the wrap edge (the window's right by default).
void text_line(std::string_view text);
void text_wrapped(const std::string& text);
// A button sized to its label when `size` is zero; true when clicked. A label may end in
// "##id" to hide that part.
bool push_button(const std::string& label, Vec2 size = {});
// A selectable label of `size`; true when clicked.
bool selectable(const std::string& label, bool selected, Vec2 size);
// A collapsing header; true while open. Open when first shown when `open_at_first`.
bool collapsing_header(const std::string& title, bool open_at_first);
// A line from `a` to `b` in the style's separator colour.
void separator_line(Vec2 a, Vec2 b);

// A font for what is laid out while the scope lives; none pushed for a null font.
class FontScope {
 public:
  explicit FontScope(Font* font);
  ~FontScope();
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  bool pushed_;
};

// The widget colours a scope can set.
enum class WidgetColour { Text, Button, ButtonHovered, ButtonActive };

// A widget colour (premultiplied) for what is laid out while the scope lives.
class ColourScope {
 public:
  ColourScope(WidgetColour which, Color colour);
  ~ColourScope();
  ColourScope(const ColourScope&) = delete;
  ColourScope& operator=(const ColourScope&) = delete;
};

// The style values a scope can set.
enum class StyleValue { FramePadding, FrameRounding, ItemSpacing, CellPadding };

// A style value for what is laid out while the scope lives: a pair for paddings and
// spacings, one number for roundings.
class StyleScope {
 public:
  StyleScope(StyleValue which, Vec2 value);
  StyleScope(StyleValue which, float value);
  ~StyleScope();
  StyleScope(const StyleScope&) = delete;
  StyleScope& operator=(const StyleScope&) = delete;
};

// An id mixed into those of the widgets laid out while the scope lives.
class IdScope {
 public:
  explicit IdScope(const char* id);
  explicit IdScope(int id);
  ~IdScope();
  IdScope(const IdScope&) = delete;
  IdScope& operator=(const IdScope&) = delete;
};

// Items laid out while the scope lives form one item, the group, once it ends.
class GroupScope {
 public:
  GroupScope();
  ~GroupScope();
  GroupScope(const GroupScope&) = delete;
  GroupScope& operator=(const GroupScope&) = delete;
};

// Wrapped text wraps at `x`, measured from the window's left edge less its scroll, while
// the scope lives.
class TextWrapScope {
 public:
  explicit TextWrapScope(float x);
  ~TextWrapScope();
  TextWrapScope(const TextWrapScope&) = delete;
  TextWrapScope& operator=(const TextWrapScope&) = delete;
};

// A child window filling the room left, borderless, with a horizontal scroll bar when
// asked; what is laid out while the scope lives goes into it when it is visible.
class ChildScope {
 public:
  ChildScope(const char* id, bool horizontal_scrollbar);
  ~ChildScope();
  ChildScope(const ChildScope&) = delete;
  ChildScope& operator=(const ChildScope&) = delete;
  explicit operator bool() const { return visible_; }

 private:
  bool visible_;
};

// How a table looks: alternating row backgrounds, columns fitted to their content.
struct TableLook {
  bool row_background = false;
  bool fit_columns = false;
};

// A table of `columns` columns and `size` (zero: the room left); cells are filled while
// the scope lives, when it is visible.
class TableScope {
 public:
  TableScope(const char* id, int columns, TableLook look, Vec2 size);
  ~TableScope();
  TableScope(const TableScope&) = delete;
  TableScope& operator=(const TableScope&) = delete;
  explicit operator bool() const { return open_; }
  // Declares the next column, unnamed and of a fixed width.
  void fixed_column();
  void next_row();
  void next_column();

 private:
  bool open_;
};

}  // namespace loom_ui::gui
