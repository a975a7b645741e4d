/*
 * Supplies docking with colours, text measuring and painting, rectangle helpers and a popup menu,
 * all on top of Dear ImGui. A menu frame runs open_menu, then Menu::item for each row, then
 * finish_menu. State between frames lives in context memory under keys derived from the dock id,
 * and the height saved by finish_menu is there for placing the menu later.
 */
#include "loom/ui/docking/surface.hpp"

#include <imgui.h>

#include <cmath>

namespace loom_ui::docking::surface {
namespace {

Color colour(const ImVec4& v) {
  auto ch = [](float x) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(x * 255.0f), 0l, 255l));
  };
  // Alpha is clamped before it scales the channels. White at alpha 0.5 becomes 128 in all four, as
  // 127.5 rounds up.
  float a = std::clamp(v.w, 0.0f, 1.0f);
  // Premultiplied, as the painters take them.
  return {ch(v.x * a), ch(v.y * a), ch(v.z * a), ch(a)};
}

// Zero is allowed here, unlike for header height and font size in DockStyle::valid.
bool extent_ok(float v) { return std::isfinite(v) && v >= 0 && v <= 4096; }

}  // namespace

bool drawable(const Rect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1) &&
         r.width() > 0 && r.height() > 0 && r.width() <= kMaxExtent && r.height() <= kMaxExtent;
}

// Reads ImGui's current style, not the argument, so an ImGui context must be current. The outline
// is at least 1 wide even when ImGui's window border is 0. Fields not set here keep their
// defaults.
DockStyle DockStyle::from_ui(const gui::Ui&) {
  DockStyle s;
  const ImGuiStyle& st = ImGui::GetStyle();
  s.outline = Stroke{std::max(st.WindowBorderSize, 1.0f), colour(st.Colors[ImGuiCol_Border])};
  s.body_fill = colour(st.Colors[ImGuiCol_WindowBg]);
  s.header_fill = colour(st.Colors[ImGuiCol_TitleBg]);
  s.active_fill = colour(st.Colors[ImGuiCol_ButtonActive]);
  s.text = colour(st.Colors[ImGuiCol_Text]);
  s.muted_text = colour(st.Colors[ImGuiCol_TextDisabled]);
  s.handle = colour(st.Colors[ImGuiCol_SeparatorActive]);
  s.accent = colour(st.Colors[ImGuiCol_NavHighlight]);
  return s;
}

bool DockStyle::valid() const {
  return std::isfinite(header_height) && header_height > 0 && header_height <= 4096 &&
         extent_ok(gap) && extent_ok(min_body) && extent_ok(outline.width) &&
         std::isfinite(font.size) && font.size > 0 && font.size <= 4096;
}

// Shrinks the rectangle to fit, then shifts it inside: x from 90 to 130 in bounds 0 to 100 becomes
// 60 to 100. Bounds that are not drawable leave it untouched.
Rect clamp_float(Rect rect, Rect bounds) {
  if (!drawable(bounds)) return rect;
  float w = rect.width(), h = rect.height();
  if (std::isnan(w)) w = 1;
  if (std::isnan(h)) h = 1;
  // Size is settled before position, which needs the final width. The bounds win over the minimum
  // of 1, so bounds.x1 - w cannot fall left of bounds.x0 beyond rounding.
  w = std::min(std::max(w, 1.0f), bounds.width());
  h = std::min(std::max(h, 1.0f), bounds.height());
  float x = std::isnan(rect.x0) ? bounds.x0 : rect.x0;
  float y = std::isnan(rect.y0) ? bounds.y0 : rect.y0;
  x = std::min(std::max(x, bounds.x0), bounds.x1 - w);
  y = std::min(std::max(y, bounds.y0), bounds.y1 - h);
  return {x, y, x + w, y + h};
}

Vec2 text_size(const std::string& text) {
  if (text.empty() || ImGui::GetCurrentContext() == nullptr) return {0, 0};
  ImVec2 s = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  return {s.x, s.y};
}

float text_width(const std::string& text) { return text_size(text).x; }

namespace {

// Prefers the style's own font source and falls back to ImGui's current font when the source is
// unset or returns null. A null font means there is no context, and callers then measure zero or
// paint nothing.
std::pair<ImFont*, float> font_of(const DockStyle& style) {
  if (style.font_source) {
    if (ImFont* f = style.font_source(style.font)) return {f, style.font.size};
  }
  if (ImGui::GetCurrentContext() == nullptr) return {nullptr, 0};
  return {ImGui::GetFont(), ImGui::GetFontSize()};
}

}  // namespace

Vec2 text_size(const DockStyle& style, const std::string& text) {
  auto [font, size] = font_of(style);
  if (text.empty() || font == nullptr) return {0, 0};
  // The huge maximum width and zero wrap width measure the text without cutting or wrapping it.
  ImVec2 s = font->CalcTextSizeA(size, 1e30f, 0.0f, text.data(), text.data() + text.size());
  return {s.x, s.y};
}

void paint_text(gui::Painter& painter, const DockStyle& style, Vec2 pos, Color colour,
                const std::string& text) {
  auto [font, size] = font_of(style);
  if (text.empty() || font == nullptr) return;
  ImDrawList* list = painter.draw_list();
  Rect clip = painter.clip();
  // Passing true intersects with the clip already on the list, so text cannot spill outside it.
  list->PushClipRect({clip.x0, clip.y0}, {clip.x1, clip.y1}, true);
  // Declared at this level because shown may refer to it until AddText has run.
  std::string reordered;
  const std::string& shown =
      style.glyph_order && style.glyph_order(text, reordered) ? reordered : text;
  list->AddText(font, size, {pos.x, pos.y}, gui::to_straight(colour), shown.data(),
                shown.data() + shown.size());
  list->PopClipRect();
}

void paint_menu_entry(gui::Painter& painter, const DockStyle& style, Rect rect, bool lit,
                      const std::string& text) {
  if (lit) painter.rect_filled(rect, style.active_fill);
  Vec2 s = text_size(style, text);
  // Narrows the clip to the row, so a long label is cut at its edge.
  gui::Painter cut(painter.draw_list(), painter.clip().intersect(rect));
  paint_text(cut, style, {rect.x0 + 8, rect.y0 + (rect.height() - s.y) / 2}, style.text, text);
}

// FloatRect holds origin and size while Rect holds two corners: {10, 20, 40, 60} becomes {10, 20,
// 30, 40}.
FloatRect to_float_rect(const Rect& r) { return {r.x0, r.y0, r.width(), r.height()}; }
Rect from_float_rect(const FloatRect& f) { return {f[0], f[1], f[0] + f[2], f[1] + f[3]}; }
targets::Rect to_target_rect(const Rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }
Rect from_target_rect(const targets::Rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

// Each call takes the next row down, so call order is display order. Interaction comes before
// painting because the highlight depends on its response.
gui::Response Menu::item(const char* salt, const std::string& text, const std::string& accessible_label) {
  Rect r{ui_.rect().x0, y_, ui_.rect().x0 + width_, y_ + kMenuItemHeight};
  y_ += kMenuItemHeight;
  gui::Response resp = ui_.interact(salt, r, gui::Role::MenuItem, accessible_label);
  auto p = ui_.painter();
  paint_menu_entry(p, *style_, r, resp.hovered || resp.has_focus, text);
  return resp;
}

namespace detail {

Id drag_key(Id dock) { return gui::derive_id(dock, "drag"); }
Id group_drag_key(Id dock) { return gui::derive_id(dock, "group-drag"); }
Id owned_key(Id dock) { return gui::derive_id(dock, "owned-interactions"); }
Id menu_key(Id dock) { return gui::derive_id(dock, "menu"); }
std::string layer_name(Id dock, const char* what, Id extra) {
  return "dock-" + std::to_string(dock) + "-" + what + "-" + std::to_string(extra);
}
float cap(float v) { return std::min(v, kMaxExtent); }

// Applies an upper bound only; negative values and NaN pass through, which clean_limits handles.
PanelLimits capped(PanelLimits l) {
  l.min_width = cap(l.min_width);
  l.min_height = cap(l.min_height);
  l.max_width = cap(l.max_width);
  l.max_height = cap(l.max_height);
  return l;
}

gui::Response interact_at(gui::Ui& ui, Id scope, Rect rect, gui::Role role, std::string label,
                          gui::Sense sense, gui::WidgetFlags flags, std::string value) {
  gui::Ui s(ui.ctx(), scope, ui.rect(), ui.clip(), ui.layer());
  s.set_enabled(ui.enabled());
  // The fixed "w" must match the one in widget_id, and it leaves room for one widget per scope.
  return s.interact("w", rect, role, std::move(label), sense, flags, std::move(value));
}
Id widget_id(Id scope) { return gui::derive_id(scope, "w"); }

// Looks for a change during this frame, not a held button, so a quick click can count as both
// pressed and released.
bool primary_pressed(const gui::FrameInput& in) {
  for (auto [b, down] : in.button_changes)
    if (b == 0 && down) return true;
  return false;
}
bool primary_released(const gui::FrameInput& in) {
  for (auto [b, down] : in.button_changes)
    if (b == 0 && !down) return true;
  return false;
}

std::optional<Menu> open_menu(gui::Context& ctx, Id dock, const DockStyle& style, MenuState& st) {
  auto& slot = ctx.memory<std::optional<MenuState>>(menu_key(dock));
  const gui::FrameInput& in = ctx.frame_input();
  Rect content_rect = ctx.content_rect();
  float height = std::max(st.height, kMenuItemHeight);
  Vec2 pos = st.pos;
  // The left and top edges win when the menu is larger than the content area.
  pos.x = std::max(content_rect.x0, std::min(pos.x, content_rect.x1 - kMenuWidth));
  pos.y = std::max(content_rect.y0, std::min(pos.y, content_rect.y1 - height));
  Rect area{pos.x, pos.y, pos.x + kMenuWidth, pos.y + height};
  Rect sub{area.x1, st.sub_y, area.x1 + kMenuWidth, st.sub_y + st.sub_height};
  bool inside =
      in.mouse_known && (area.contains(in.mouse) || (st.sub_open && sub.contains(in.mouse)));
  // The press that opened the menu is exempt, or it would close it at once. An open submenu counts
  // as inside.
  if (st.opened_frame != ctx.frame_number() && primary_pressed(in) && !inside) {
    // st may be the value held in this slot, so it must not be touched after the reset.
    slot.reset();
    return std::nullopt;
  }
  if (ctx.consume_key(gui::Key::Escape)) {
    slot.reset();
    return std::nullopt;
  }
  std::string name = layer_name(dock, "menu");
  // Reaches to the bottom of the content because the stored height may be out of date for the rows
  // about to be added.
  gui::Ui layer = ctx.layer_ui(name.c_str(), Rect{area.x0, area.y0, area.x1, content_rect.y1});
  ctx.raise_layer(layer.id());
  st.pos = pos;
  return Menu(std::move(layer), kMenuWidth, style);
}

void finish_menu(gui::Context& ctx, Id dock, const DockStyle& style, Menu& m, float top) {
  auto& slot = ctx.memory<std::optional<MenuState>>(menu_key(dock));
  // An empty slot means the menu was closed while its rows ran; writing the height would need a
  // live state.
  if (!slot) return;
  slot->height = m.bottom() - top;
  Rect bg{m.ui().rect().x0, top, m.ui().rect().x0 + m.width(), m.bottom()};
  m.ui().painter().rect_stroke(bg, style.outline.color, 1);
}

void close_menu(gui::Context& ctx, Id dock) { ctx.memory<std::optional<MenuState>>(menu_key(dock)).reset(); }

PanelLimits clean_limits(PanelLimits l) {
  auto fix = [](float v, float fallback) {
    // NaN is tested first because std::clamp would let it through. A NaN minimum becomes 0 and a
    // NaN maximum becomes kMaxExtent.
    return std::isnan(v) ? fallback : std::clamp(v, 0.0f, kMaxExtent);
  };
  l.min_width = fix(l.min_width, 0);
  l.min_height = fix(l.min_height, 0);
  l.max_width = fix(l.max_width, kMaxExtent);
  l.max_height = fix(l.max_height, kMaxExtent);
  return l;
}

}  // namespace detail

}  // namespace loom_ui::docking::surface
