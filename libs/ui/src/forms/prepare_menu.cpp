// The page's context menu while a form is prepared: the field's properties, aligning,
// spreading and sizing the selected widgets to the primary, duplicating its field onto
// other pages and deleting the selection.

#include <array>

#include "folium/engine/edit.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/look/menu_parts.hpp"
#include "folium/ui/forms/prepare.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::prepare {

namespace {

using menu_parts::row;
using menu_parts::separator;
using menu_parts::submenu;
using menu_parts::SubState;
using O = ArrangeOp;

// Draws the context menu row by row and reports what was chosen. Properties and duplicating are
// passed back in the result, while deleting and arranging queue an edit on the view. The arrange
// submenus come from a table and appear only when more than the primary is selected. Which one is
// open is kept between frames in the shared submenu state, where 0 stands for none.
struct Group {
  int id;
  const char* label;
  std::array<O, 6> ops;
  // How many entries of ops are in use. The rest are value-initialised and still look like an
  // operation, so loops must stop here.
  std::size_t count;
};

// The submenus in their order, each with its items in menu order.
constexpr std::array<Group, 3> kGroups{{
    {1,
     i18n::en("Align"),
     {O::AlignLeft, O::AlignRight, O::AlignTop, O::AlignBottom, O::CenterVertically,
      O::CenterHorizontally},
     6},
    {2, i18n::en("Distribute"), {O::DistributeHorizontally, O::DistributeVertically}, 2},
    {3, i18n::en("Set Fields to Same Size"), {O::MatchHeight, O::MatchWidth, O::MatchBoth}, 3},
}};

}  // namespace

MenuResult context_menu(loom_ui::gui::Ui& ui, canvas::DocView& view, PrepareView& pv,
                        const Fields& fields,
                        bool may_modify) {
  auto& ctx = ui.ctx();
  MenuResult out;
  float y = ui.rect().y0;
  SubState& sub = menu_parts::sub_state(ctx, ui.id(), "prepare-menu-sub");
  if (!pv.primary) return out;
  // A copy, because delete_selected clears the selection while the submenu code below still needs
  // the key.
  const WidgetKey primary = *pv.primary;
  const auto properties = row(ui, y, 1, i18n::t("Properties\xe2\x80\xa6"), may_modify);
  if (properties.clicked) {
    out.properties = true;
    out.close = true;
  }
  std::array<std::optional<ScreenRect>, 3> group_rows;
  if (!pv.others.empty())
    for (std::size_t g = 0; g < kGroups.size(); ++g) {
      // row moves y down past itself, so the top is saved first to form the rectangle the submenu
      // is attached to.
      const float top = y;
      const auto r = row(ui, y, 10 + g, i18n::t(kGroups[g].label), may_modify);
      group_rows[g] = ScreenRect{ui.rect().x0, top, ui.rect().x1, y};
      menu_parts::paint_submenu_marker(ui, *group_rows[g], may_modify);
      if (may_modify && (r.hovered || r.clicked)) sub.open = kGroups[g].id;
    }
  const auto duplicate = row(ui, y, 2, i18n::t("Duplicate\xe2\x80\xa6"), may_modify);
  if (duplicate.clicked) {
    out.duplicate = primary.name;
    out.close = true;
  }
  separator(ui, y);
  const bool one = pv.others.empty();
  const auto del =
      row(ui, y, 3, one ? i18n::t("Delete") : i18n::t("Delete selected fields"), may_modify);
  if (del.clicked) {
    view.queued_edit = delete_selected(pv);
    out.close = true;
  }
  // Pointing at a plain row closes an open submenu. Leaving the rows altogether does not, so the
  // pointer can travel across into the submenu.
  for (const auto* r : {&properties, &duplicate, &del})
    if (r->hovered) sub.open = 0;
  if (!may_modify) sub.open = 0;
  // Measures the main rows alone; the areas of submenus are reported through covered.
  out.height = y - ui.rect().y0;
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    // The open id can outlast the selection it was opened for. Without a row drawn this frame
    // there is nothing to attach to, so the submenu is skipped.
    if (sub.open != kGroups[g].id || !group_rows[g]) continue;
    const Group& group = kGroups[g];
    out.covered.push_back(submenu(ctx, sub, *group_rows[g], [&](loom_ui::gui::Ui& layer, Vec2 at) {
      constexpr float kWidth = 190;
      loom_ui::gui::Ui rows = layer.child(
          "arrange", {at.x, at.y, at.x + kWidth, at.y + menu_parts::kMenuRow * group.count});
      float sy = at.y;
      for (std::size_t k = 0; k < group.count; ++k) {
        const O op = group.ops[k];
        // Enabled without a check, since a submenu is closed above when the document may not be
        // modified. Ids from 20 keep these rows apart from the main ones.
        if (row(rows, sy, 20 + k, i18n::t(arrange_label(op)), true).clicked) {
          // An arrangement that moves nothing leaves no edit waiting.
          view.queued_edit = arrange(fields, primary, pv.others, op);
          out.close = true;
        }
      }
      return Vec2{kWidth, sy - at.y};
    }));
  }
  return out;
}

}  // namespace folium_ui::prepare
