#include "loom/ui/docking/surface.hpp"

#include <imgui.h>

#include <cmath>

namespace loom_ui::docking::surface {
namespace {

Color colour(const ImVec4& v) {
  auto ch = [](float x) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(x * 255.0f), 0l, 255l));
  };
  float a = std::clamp(v.w, 0.0f, 1.0f);
  // Premultiplied, as the painters take them.
  return {ch(v.x * a), ch(v.y * a), ch(v.z * a), ch(a)};
}

bool extent_ok(float v) { return std::isfinite(v) && v >= 0 && v <= 4096; }

}  // namespace

bool drawable(const Rect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1) &&
         r.width() > 0 && r.height() > 0 && r.width() <= kMaxExtent && r.height() <= kMaxExtent;
}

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

Rect clamp_float(Rect rect, Rect bounds) {
  if (!drawable(bounds)) return rect;
  float w = rect.width(), h = rect.height();
  if (std::isnan(w)) w = 1;
  if (std::isnan(h)) h = 1;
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
  ImVec2 s = font->CalcTextSizeA(size, 1e30f, 0.0f, text.data(), text.data() + text.size());
  return {s.x, s.y};
}

void paint_text(gui::Painter& painter, const DockStyle& style, Vec2 pos, Color colour,
                const std::string& text) {
  auto [font, size] = font_of(style);
  if (text.empty() || font == nullptr) return;
  ImDrawList* list = painter.draw_list();
  Rect clip = painter.clip();
  list->PushClipRect({clip.x0, clip.y0}, {clip.x1, clip.y1}, true);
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
  gui::Painter cut(painter.draw_list(), painter.clip().intersect(rect));
  paint_text(cut, style, {rect.x0 + 8, rect.y0 + (rect.height() - s.y) / 2}, style.text, text);
}

}  // namespace loom_ui::docking::surface
