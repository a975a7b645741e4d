#pragma once
// The stamp palette the tools panel shows for the stamp tool: the standard stamps in their
// categories and the user's custom stamps, each row arming its stamp.

#include <string>

#include "folium/annot/annot.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {
class CustomStamps;
namespace services {
class Workspace;
}  // namespace services
}  // namespace folium_ui

namespace folium_ui::panels {

// The standard stamps from `top` in their three categories, each row arming its stamp,
// then the custom stamps; returns the y below them. A row shows armed while the workspace's
// page tool is its stamp.
float stamp_palette(const services::Workspace& workspace, CustomStamps& stamps,
                    loom_ui::gui::Ui& ui, float top, const theme::Tokens& tokens);
// The label a stamp's preview shows in a row `row_width` wide: the box is at most 200
// points wide and the label is cut with "…" to fit it.
std::string stamp_preview_label(loom_ui::gui::Context& ctx, folium_annot::StampKind kind,
                                float row_width);

}  // namespace folium_ui::panels
