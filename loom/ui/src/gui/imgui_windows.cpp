/*
 * Wraps Dear ImGui windows, styling and tooltips behind the program's own geometry, colour and
 * callback types. Calls that take a Context make its ImGui context current while they work, then
 * put back the one that was current before, if any. The floating and pinned windows instead draw
 * in whichever context is already current and return false without one. A look is written into the
 * context's style and stays there, so windows drawn later pick it up until another look replaces
 * it.
 */
#include "loom/ui/gui/imgui_windows.hpp"

#include <imgui.h>

#include <algorithm>

#include "loom/ui/gui/context.hpp"

namespace loom_ui::gui {

namespace {

// Turns a premultiplied colour into straight-alpha floats: r 64 at a 128 gives 64/128 = 0.5. The
// clamp to 1 covers a channel larger than its alpha, and zero alpha returns early because it would
// divide by zero.
ImVec4 straight(Color c) {
  if (c.a == 0) return {0, 0, 0, 0};
  float a = c.a / 255.0f;
  return {std::min(1.0f, c.r / 255.0f / a), std::min(1.0f, c.g / 255.0f / a),
          std::min(1.0f, c.b / 255.0f / a), a};
}

}  // namespace

void set_window_look(Context& ctx, const WindowLook& look) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui());
  // Building on a default style rather than the current one means that anything not set below
  // returns to ImGui's default, so nothing of an earlier look lingers.
  ImGuiStyle st;
  if (look.dark)
    ImGui::StyleColorsDark(&st);
  else
    ImGui::StyleColorsLight(&st);
  st.WindowRounding = look.window_rounding;
  st.ChildRounding = look.child_rounding;
  st.PopupRounding = look.popup_rounding;
  st.FrameRounding = look.frame_rounding;
  st.GrabRounding = look.grab_rounding;
  st.TabRounding = look.tab_rounding;
  st.ScrollbarRounding = look.scrollbar_rounding;
  st.WindowBorderSize = look.window_border;
  st.PopupBorderSize = look.popup_border;
  st.FrameBorderSize = look.frame_border;
  st.ItemSpacing = {look.item_spacing.x, look.item_spacing.y};
  st.FramePadding = {look.frame_padding.x, look.frame_padding.y};
  st.ScrollbarSize = look.scrollbar_size;
  ImVec4* c = st.Colors;
  c[ImGuiCol_Text] = straight(look.text);
  c[ImGuiCol_TextDisabled] = straight(look.text_disabled);
  c[ImGuiCol_WindowBg] = straight(look.window_bg);
  c[ImGuiCol_ChildBg] = straight(look.child_bg);
  c[ImGuiCol_PopupBg] = straight(look.popup_bg);
  c[ImGuiCol_Border] = straight(look.border);
  c[ImGuiCol_FrameBg] = straight(look.frame_bg);
  c[ImGuiCol_FrameBgHovered] = straight(look.frame_bg_hovered);
  c[ImGuiCol_FrameBgActive] = straight(look.frame_bg_active);
  c[ImGuiCol_Button] = straight(look.button);
  c[ImGuiCol_ButtonHovered] = straight(look.button_hovered);
  c[ImGuiCol_ButtonActive] = straight(look.button_active);
  c[ImGuiCol_Header] = straight(look.header);
  c[ImGuiCol_HeaderHovered] = straight(look.header_hovered);
  c[ImGuiCol_HeaderActive] = straight(look.header_active);
  c[ImGuiCol_CheckMark] = straight(look.check_mark);
  c[ImGuiCol_TextSelectedBg] = straight(look.text_selected_bg);
  c[ImGuiCol_Separator] = straight(look.separator);
  c[ImGuiCol_ScrollbarBg] = straight(look.scrollbar_bg);
  c[ImGuiCol_NavHighlight] = straight(look.nav_highlight);
  c[ImGuiCol_ModalWindowDimBg] = straight(look.modal_dim);
  // GetStyle refers to the style of the current context, so this must come before the previous
  // context is put back.
  ImGui::GetStyle() = st;
  if (previous != nullptr) ImGui::SetCurrentContext(previous);
}

bool colour_picker(Context& ctx, Rect frame, const std::string& window_name, float rgb[3],
                   bool flush) {
  if (ctx.imgui() == nullptr) return false;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui());
  ImGui::SetNextWindowPos({frame.x0, frame.y0});
  ImGui::SetNextWindowSize({frame.width(), frame.height()});
  bool picked = false;
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
  if (flush) {
    // The pop after End runs under the same test, which keeps ImGui's style stack balanced.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    flags |= ImGuiWindowFlags_NoBackground;
  }
  if (ImGui::Begin(window_name.c_str(), nullptr, flags)) {
    ImGui::SetNextItemWidth(flush ? frame.width() : frame.width() - 16);
    picked = ImGui::ColorPicker3("##colour", rgb,
                                 ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_NoSidePreview |
                                     ImGuiColorEditFlags_NoInputs);
  }
  ImGui::End();
  if (flush) ImGui::PopStyleVar();
  ImGui::SetCurrentContext(previous);
  return picked;
}

bool floating_window(const std::string& title, Vec2 first_size, Vec2 min_size, bool& open,
                     const std::function<void()>& body) {
  if (ImGui::GetCurrentContext() == nullptr) return false;
  // The first size applies when ImGui has no stored size for this title, so a later resize by the
  // user stands.
  ImGui::SetNextWindowSize({first_size.x, first_size.y}, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints({min_size.x, min_size.y}, {1e6f, 1e6f});
  // Begin returns false for a collapsed or fully clipped window, so body may not run, yet End must
  // follow either way. The result therefore says that a context existed, not that body ran.
  if (ImGui::Begin(title.c_str(), &open)) body();
  ImGui::End();
  return true;
}

bool pinned_window(const std::string& title, Rect frame, const std::function<void()>& body) {
  if (ImGui::GetCurrentContext() == nullptr) return false;
  ImGui::SetNextWindowPos({frame.x0, frame.y0});
  // ImGui reads a size of 0 on an axis as a request to fit the content, so an empty frame is
  // raised to 1.
  ImGui::SetNextWindowSize({std::max(frame.width(), 1.0f), std::max(frame.height(), 1.0f)});
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoBringToFrontOnFocus;
  if (ImGui::Begin(title.c_str(), nullptr, flags)) body();
  ImGui::End();
  return true;
}

void tooltip(Context& ctx, const std::string& text) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui());
  // The fixed format keeps percent signs in the text from being read as conversions.
  ImGui::SetTooltip("%s", text.c_str());
  if (previous != nullptr) ImGui::SetCurrentContext(previous);
}

}  // namespace loom_ui::gui
