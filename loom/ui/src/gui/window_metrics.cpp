/*
 * Reads display size, scale, double-click settings and popup state from ImGui, reporting an empty
 * optional, or false for the popup check, when no context exists.
 */
#include "loom/ui/gui/window_metrics.hpp"

#include <imgui.h>

#include "loom/ui/gui/context.hpp"

namespace loom_ui::gui {

std::optional<WindowMetrics> window_metrics(const Context& ctx) {
  if (ctx.imgui() == nullptr) return std::nullopt;
  // GetIO answers for whichever context is current, so ctx's own is swapped in, its values copied,
  // and the previous one put back.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui());
  const ImGuiIO& io = ImGui::GetIO();
  const WindowMetrics metrics{{io.DisplaySize.x, io.DisplaySize.y}, io.DisplayFramebufferScale.x};
  ImGui::SetCurrentContext(previous);
  return metrics;
}

std::optional<double> double_click_time() {
  if (ImGui::GetCurrentContext() == nullptr) return std::nullopt;
  return ImGui::GetIO().MouseDoubleClickTime;
}

std::optional<float> double_click_distance() {
  if (ImGui::GetCurrentContext() == nullptr) return std::nullopt;
  return ImGui::GetIO().MouseDoubleClickMaxDist;
}

bool imgui_popup_open() {
  return ImGui::GetCurrentContext() != nullptr &&
         ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

}  // namespace loom_ui::gui
