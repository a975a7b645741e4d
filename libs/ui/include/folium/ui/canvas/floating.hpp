#pragma once
// What floats over a tab's pages: the pointer hint, the find bar with what its host does
// with its answers, and the popup of actions under a finished text selection.

#include <cstdint>
#include <optional>
#include <string>

#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_engine {
struct Document;
}

namespace folium_ui::canvas {

// A short text next to the pointer that the page surface may leave for one frame.
struct PointerHint {
  Vec2 at;
  std::string text;
};

// The popup's place for a selection ending at the screen rectangle `last` in the area `a`;
// none when the rectangle lies outside the area.
std::optional<Vec2> selection_popup_at(Rect last, Rect a);

// The action a popup button records.
enum class SelectionAction : std::uint8_t {
  AddComment,
  Highlight,
  Underline,
  Strikethrough,
  ReplaceText,
  Copy
};
// Carries out an action on the view's selection; Copy is refused (with the notification)
// where the document forbids copying.
void selection_action(const AreaHost& host, services::Documents& documents, DocView& view,
                      const folium_engine::Document& doc, SelectionAction action);

// The popup of actions under a finished text selection, in `area`.
void selection_actions(const AreaHost& host, services::Documents& documents,
                       const services::Workspace& workspace, loom_ui::gui::Context& ctx,
                       DocView& view, const folium_engine::Document& doc, Rect area,
                       const DocPermissions& permissions);

// The soft shadow under a floating bar's frame: the frame dropped 4 points and blurred
// over 16, in black of the opacity `alpha`. It falls outside the frame, so it is clipped
// to the region the bar floats over rather than to the bar's own layer rectangle.
inline constexpr float kBarShadowDrop = 4;
inline constexpr float kBarShadowBlur = 16;
void bar_shadow(const loom_ui::gui::Ui& layer, Rect frame, Rect region, std::uint8_t alpha);

// The pointer hint, then the find bar, in the page view's region.
void floating_bars(const AreaHost& host, loom_ui::gui::Context& ctx, DocView& view,
                   const folium_engine::Document& doc, Rect region,
                   const std::optional<PointerHint>& hint);

}  // namespace folium_ui::canvas
