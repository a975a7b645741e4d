#pragma once
// The inspector's Fields tab, drawn by the forms family: the document's fields by page,
// and while a form is prepared the selection of its widgets and their tab order. It keeps
// the inspector's names, as the inspector's other tabs do.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/ui/forms/prepare.hpp"
#include "folium/ui/inspector_nav.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/shared/panel_parts.hpp"

namespace folium_ui::panels {

using loom_ui::gui::Ui;
using theme::Tokens;

// A field's value as a row shows it: more than 18 characters become the first 17 and "…".
std::string field_row_value(std::string_view value);
// The hover text of a field's row: its kind, its alternate name and whether it has scripts.
std::string field_row_tooltip(const folium_render::inspect::Field& field);
// The summary's fields in the panel's order: by page (unplaced first), then by the first
// tab position of the field's widgets; ties keep the summary's order.
std::vector<std::size_t> field_row_order(const folium_render::inspect::DocInfo& info,
                                         const prepare::Fields& fields);
// The Fields tab's body: the fields grouped by page. A click shows the field; while a form
// is prepared rows select widgets with the page and their arrows move a field in the tab
// order. Gives the widget whose properties were asked for. `generation` is the document's
// revision, which the row order is kept for.
std::optional<prepare::WidgetKey> fields(Column& col, const Tokens& tokens,
                                         const folium_render::inspect::DocInfo& info,
                                         const prepare::Fields& form_fields,
                                         std::uint64_t generation, bool preparing,
                                         prepare::PrepareView& view,
                                         std::optional<NavAction>& navigation,
                                         std::optional<folium_engine::Edit>& edit);

}  // namespace folium_ui::panels
