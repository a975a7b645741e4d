#pragma once
// The application's modal dialogs: a container over a dimming backdrop on a layer of its
// own, and the shared frame every dialog draws its content in.

#include <functional>
#include <string_view>
#include <vector>

#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::widgets {

struct Modal {
  loom_ui::gui::Id id = 0;
  // The layer the dialog draws on, covering the whole window.
  loom_ui::gui::Ui ui;
  // The Escape key or a click on the backdrop outside the dialog asks to close.
  bool should_close = false;
  // The close was asked by a click on the backdrop (a stray click, as often as not).
  bool by_backdrop = false;
};

// The frame's rectangle `show_modal` stored last for this modal (empty before).
loom_ui::gui::Rect modal_frame_rect(loom_ui::gui::Context& ctx, loom_ui::gui::Id id);

// Declares the modal layers this frame draws, bottom first, before the first is drawn:
// their layers are kept in that order above the window, and only the last one takes
// Escape, backdrop clicks and the keyboard. Without a declaration in a frame every modal
// counts as the topmost one.
void declare_modals(loom_ui::gui::Context& ctx, const std::vector<std::string_view>& ids);
// Whether the modal with this layer id is the topmost of the frame's declared modals.
bool is_top_modal(loom_ui::gui::Context& ctx, loom_ui::gui::Id id);

// Opens the modal for `id_text`: its layer on top, the black backdrop at alpha 100, and
// whether the user asked it to close.
Modal modal(loom_ui::gui::Context& ctx, std::string_view id_text);

// The looks of widgets inside a dialog.
theme::Visuals modal_visuals(const theme::Visuals& visuals, const theme::Tokens& tokens);

// Draws the dialog centred in the window: the content `width` wide (the content gets a
// Ui whose rectangle starts at its top left and returns the height it used), inside a
// frame of `raised` with a 1-point `border_strong` outline, margins 20 and 16 and corner
// radius 10. The content rectangle grown by the margins is stored under the modal's id.
void show_modal(Modal& modal, float width, const std::function<float(loom_ui::gui::Ui&)>& content);

}  // namespace folium_ui::widgets
