#pragma once
// What the screens still draw through Dear ImGui's own windows: the look those windows
// take, a colour picker in a window of its own, a floating window, the tooltip.

#include <functional>
#include <string>

#include "loom/ui/gui/types.hpp"

namespace loom_ui::gui {

class Context;

// The look of Dear ImGui's own windows and widgets (menus, check boxes, tooltips),
// premultiplied colours, over its dark or light defaults.
struct WindowLook {
  bool dark = false;
  float window_rounding = 0, child_rounding = 0, popup_rounding = 0, frame_rounding = 0,
        grab_rounding = 0, tab_rounding = 0, scrollbar_rounding = 0;
  float window_border = 0, popup_border = 0, frame_border = 0;
  Vec2 item_spacing, frame_padding;
  float scrollbar_size = 0;
  Color text, text_disabled, window_bg, child_bg, popup_bg, border, frame_bg, frame_bg_hovered,
      frame_bg_active, button, button_hovered, button_active, header, header_hovered,
      header_active, check_mark, text_selected_bg, separator, scrollbar_bg, nav_highlight,
      modal_dim;
};
void set_window_look(Context& ctx, const WindowLook& look);

// Dear ImGui's RGB picker (no alpha, no preview, no inputs) in an undecorated window of
// its own over `frame` named `window_name`, editing `rgb` (0..1 each); true when the user
// changed it. A flush picker has no padding and no background and fills the frame's width;
// otherwise it stands 16 points narrower. Nothing without a Dear ImGui context.
bool colour_picker(Context& ctx, Rect frame, const std::string& window_name, float rgb[3],
                   bool flush);

// A movable Dear ImGui window titled `title`, `first_size` when first shown and never
// smaller than `min_size`; `body` draws its content while it is not collapsed, `open`
// turns false when its close box is pressed. False (and nothing drawn) without a current
// Dear ImGui context.
bool floating_window(const std::string& title, Vec2 first_size, Vec2 min_size, bool& open,
                     const std::function<void()>& body);

// A Dear ImGui window titled `title` that fills `frame` and stays there: no title bar, not
// movable or resizable, and never raised over the windows that open above it. `body` draws
// its content. False (and nothing drawn) without a current Dear ImGui context.
bool pinned_window(const std::string& title, Rect frame, const std::function<void()>& body);

// Dear ImGui's tooltip with `text`, as given (it shapes nothing), in the context's frame.
void tooltip(Context& ctx, const std::string& text);

}  // namespace loom_ui::gui
