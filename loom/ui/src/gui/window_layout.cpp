/*
 * Puts Dear ImGui's layout cursor, stock widgets and style stacks behind the toolkit's own Vec2,
 * Rect and Color. The free functions act on ImGui's current window and keep no state here. The
 * scope classes begin or push in the constructor and end or pop in the destructor, so they must
 * nest: the last one made ends first, in the window it began in.
 */
#include "loom/ui/gui/window_layout.hpp"

#include <imgui.h>

namespace loom_ui::gui {

namespace {

ImVec2 im(Vec2 v) { return {v.x, v.y}; }
Vec2 vec(ImVec2 v) { return {v.x, v.y}; }

// Without a default label a compiler can warn about an enumerator left out; the return after the
// switch serves values outside the enum.
ImGuiCol colour_slot(WidgetColour which) {
  switch (which) {
    case WidgetColour::Text:
      return ImGuiCol_Text;
    case WidgetColour::Button:
      return ImGuiCol_Button;
    case WidgetColour::ButtonHovered:
      return ImGuiCol_ButtonHovered;
    case WidgetColour::ButtonActive:
      return ImGuiCol_ButtonActive;
  }
  return ImGuiCol_Text;
}

// FrameRounding holds one float and the other three hold a pair, so each goes with the StyleScope
// constructor of that type; ImGui asserts on a mismatch.
ImGuiStyleVar style_slot(StyleValue which) {
  switch (which) {
    case StyleValue::FramePadding:
      return ImGuiStyleVar_FramePadding;
    case StyleValue::FrameRounding:
      return ImGuiStyleVar_FrameRounding;
    case StyleValue::ItemSpacing:
      return ImGuiStyleVar_ItemSpacing;
    case StyleValue::CellPadding:
      return ImGuiStyleVar_CellPadding;
  }
  return ImGuiStyleVar_ItemSpacing;
}

}  // namespace

Vec2 layout_cursor() { return vec(ImGui::GetCursorScreenPos()); }
void set_layout_cursor(Vec2 at) { ImGui::SetCursorScreenPos(im(at)); }
void same_line(float offset, float spacing) { ImGui::SameLine(offset, spacing); }
void spacer(Vec2 size) { ImGui::Dummy(im(size)); }
Vec2 available_room() { return vec(ImGui::GetContentRegionAvail()); }
void align_text_to_frame() { ImGui::AlignTextToFramePadding(); }

Rect last_item_rect() {
  const ImVec2 a = ImGui::GetItemRectMin();
  const ImVec2 b = ImGui::GetItemRectMax();
  return {a.x, a.y, b.x, b.y};
}

Rect current_window_rect() {
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  return {pos.x, pos.y, pos.x + size.x, pos.y + size.y};
}

Vec2 frame_padding() { return vec(ImGui::GetStyle().FramePadding); }
Vec2 item_spacing() { return vec(ImGui::GetStyle().ItemSpacing); }
float text_line_height() { return ImGui::GetTextLineHeight(); }

// The end pointer is passed along, so the view needs no terminating zero.
Vec2 measure_text(std::string_view text) {
  return vec(ImGui::CalcTextSize(text.data(), text.data() + text.size()));
}

void text_line(std::string_view text) {
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
}
// The text goes in as an argument, so a percent sign in it is not read as a format.
void text_wrapped(const std::string& text) { ImGui::TextWrapped("%s", text.c_str()); }

// ImGui derives the widget's id from the label too: equal labels in one window need different
// IdScopes around them.
bool push_button(const std::string& label, Vec2 size) {
  return ImGui::Button(label.c_str(), im(size));
}

bool selectable(const std::string& label, bool selected, Vec2 size) {
  return ImGui::Selectable(label.c_str(), selected, 0, im(size));
}

// The flag counts only until ImGui has stored an open state for this header.
bool collapsing_header(const std::string& title, bool open_at_first) {
  return ImGui::CollapsingHeader(
      title.c_str(), open_at_first ? ImGuiTreeNodeFlags_DefaultOpen : ImGuiTreeNodeFlags_None);
}

void separator_line(Vec2 a, Vec2 b) {
  ImGui::GetWindowDrawList()->AddLine(im(a), im(b), ImGui::GetColorU32(ImGuiCol_Separator));
}

// A null font keeps the current one, and pushed_ then stops the destructor from popping a font it
// never pushed.
FontScope::FontScope(Font* font) : pushed_(font != nullptr) {
  if (pushed_) ImGui::PushFont(font);
}
FontScope::~FontScope() {
  if (pushed_) ImGui::PopFont();
}

ColourScope::ColourScope(WidgetColour which, Color colour) {
  // ImGui's style colours are straight alpha, hence the conversion first.
  ImGui::PushStyleColor(colour_slot(which), ImGui::ColorConvertU32ToFloat4(to_straight(colour)));
}
ColourScope::~ColourScope() { ImGui::PopStyleColor(); }

StyleScope::StyleScope(StyleValue which, Vec2 value) {
  ImGui::PushStyleVar(style_slot(which), im(value));
}
StyleScope::StyleScope(StyleValue which, float value) {
  ImGui::PushStyleVar(style_slot(which), value);
}
StyleScope::~StyleScope() { ImGui::PopStyleVar(); }

IdScope::IdScope(const char* id) { ImGui::PushID(id); }
IdScope::IdScope(int id) { ImGui::PushID(id); }
IdScope::~IdScope() { ImGui::PopID(); }

GroupScope::GroupScope() { ImGui::BeginGroup(); }
// Ending the group makes its contents one item, so last_item_rect then spans them all.
GroupScope::~GroupScope() { ImGui::EndGroup(); }

TextWrapScope::TextWrapScope(float x) { ImGui::PushTextWrapPos(x); }
TextWrapScope::~TextWrapScope() { ImGui::PopTextWrapPos(); }

ChildScope::ChildScope(const char* id, bool horizontal_scrollbar)
    : visible_(ImGui::BeginChild(id, {0, 0}, false,
                                 horizontal_scrollbar ? ImGuiWindowFlags_HorizontalScrollbar
                                                      : ImGuiWindowFlags_None)) {}
// EndChild is due even when BeginChild returned false, unlike EndTable below.
ChildScope::~ChildScope() { ImGui::EndChild(); }

TableScope::TableScope(const char* id, int columns, TableLook look, Vec2 size) {
  ImGuiTableFlags flags = ImGuiTableFlags_None;
  if (look.row_background) flags |= ImGuiTableFlags_RowBg;
  if (look.fit_columns) flags |= ImGuiTableFlags_SizingFixedFit;
  open_ = ImGui::BeginTable(id, columns, flags, im(size));
}
TableScope::~TableScope() {
  if (open_) ImGui::EndTable();
}
// Sets up the next column in order, so the calls belong before the first next_row, and only in a
// table that opened.
void TableScope::fixed_column() {
  ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed);
}
void TableScope::next_row() { ImGui::TableNextRow(); }
void TableScope::next_column() { ImGui::TableNextColumn(); }

}  // namespace loom_ui::gui
