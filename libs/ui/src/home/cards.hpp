#pragma once
// The home screen's two cards under its header, each drawn from its top and giving where
// it ends.

#include <vector>

#include "folium/ui/app/services.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::home {

// The fiscal XML viewer's card: its "Abrir XML…" button asks for an XML file to view.
float xml_card(loom_ui::gui::Ui& ui, float top, services::Dialogs& dialogs);
// The recommended tools: a tile per tool group (selecting it in the tools panel) and the
// open-file tile (which runs File ▸ Open), wrapping onto more lines as the width asks.
float tools_card(loom_ui::gui::Ui& ui, float top, services::Workspace& workspace);
// Where tiles of `widths` go in a row from x0 to x1 starting at y, 14 points apart each
// way, a tile that does not fit starting the next line (from the right when `rtl`).
std::vector<loom_ui::gui::Rect> tile_places(float x0, float x1, float y,
                                            const std::vector<float>& widths, bool rtl);

}  // namespace folium_ui::home
