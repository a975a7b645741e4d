// The comment section of the page's context menu and its two submenus. Labels are the
// program's own texts; a comment's text only ever goes to the clipboard or the composer,
// never into a label, so whatever it holds shows nowhere as a format.

#include "folium/ui/comments/context_menu.hpp"

#include <algorithm>

#include "folium/engine/edit.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/comments/review.hpp"
#include "folium/ui/comments/state.hpp"
#include "folium/ui/comments/swatches.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/menu_parts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::comments {


namespace {

using folium_render::inspect::Annotation;

enum Sub : int { kNoSub, kStatusSub, kColourSub };

using menu_parts::row;
using menu_parts::separator;
using menu_parts::SubState;
using menu_parts::submenu;
using menu_parts::kMenuRow;

// Overwrites whatever the slot held: it carries a single action out of the menu.
void put(std::optional<CanvasAction>& slot, folium_engine::Edit edit) {
  slot = CanvasAction{CanvasAction::Apply{std::move(edit)}};
}

}  // namespace

// Finds the selected comment by page and index. A reply never matches, so selecting one gives the
// page entries instead. The result points into the list and is valid only as long as the list is
// unchanged.
const Annotation* menu_target(const std::vector<Annotation>& annotations,
                              std::optional<std::pair<std::uint64_t, std::uint64_t>> selected) {
  if (!selected) return nullptr;
  for (const auto& a : annotations)
    if (a.page == selected->first && a.index == selected->second && !a.in_reply_to) return &a;
  return nullptr;
}

// The last reply in the list that says Marked or Unmarked decides; replies with another state are
// passed over. With Marked, Unmarked and then some other state, reading from the end skips the
// last and stops at Unmarked, so the result is false.
bool checkmarked(const std::vector<Annotation>& annotations, const Annotation& comment) {
  // Without this, an unnamed comment would match each annotation that is no reply, as two empty
  // optionals compare equal.
  if (!comment.name) return false;
  for (auto it = annotations.rbegin(); it != annotations.rend(); ++it) {
    if (it->in_reply_to != comment.name || !it->state) continue;
    if (*it->state == "Marked") return true;
    if (*it->state == "Unmarked") return false;
  }
  return false;
}

// Draws the menu and handles its clicks in one pass. Each row moves y down, and the height
// reported is the distance covered. Without a selected comment only the page entries are drawn.
// Edits leave through the slot, while composer and default requests are left in tools.
MenuResult context_menu(Ui& ui, canvas::DocView& view, CommentView& tools, const MenuInput& in,
                        std::optional<CanvasAction>& slot) {
  auto& ctx = ui.ctx();
  MenuResult out;
  float y = ui.rect().y0;
  SubState& sub = menu_parts::sub_state(ctx, ui.id(), "page-menu-sub");
  // Static so that the reference below has an empty list to bind to, without a copy, when no
  // annotations are given.
  static const std::vector<Annotation> kNone;
  const std::vector<Annotation>& list = in.annotations ? *in.annotations : kNone;
  const Annotation* target = menu_target(list, view.selected_comment);
  const bool can = in.can_annotate;
  if (target == nullptr) {
    // The page entries.
    if (const auto anchor = tools.menu_anchor) {
      if (row(ui, y, 1, i18n::t("Add a sticky note here"), can).clicked) {
        Composer c;
        c.kind = Composer::Kind::Note;
        c.page = anchor->first;
        c.anchor = {anchor->second[0], anchor->second[1]};
        // Makes the composer's text box take the keyboard focus when it is first drawn.
        c.focus = true;
        tools.composer = std::move(c);
        out.close = true;
      }
    }
    if (row(ui, y, 2, i18n::t("Comments panel"), true).clicked) {
      slot = CanvasAction{CanvasAction::ShowPanel{}};
      out.close = true;
    }
    out.height = y - ui.rect().y0;
    return out;
  }
  // Copies: an acting entry may clear the selection the record was found by.
  const Annotation comment = *target;
  const std::size_t page = comment.page, index = comment.index;
  if (row(ui, y, 1, i18n::t("Edit text…"), can).clicked) {
    Composer c;
    c.kind = Composer::Kind::EditText;
    c.index = index;
    c.page = page;
    c.text = comment.contents.value_or("");
    // Anchors the composer at a corner of the comment's rectangle, not at the place where the menu
    // was opened.
    c.anchor = {static_cast<double>(comment.rect[2]), static_cast<double>(comment.rect[3])};
    c.focus = true;
    tools.composer = std::move(c);
    out.close = true;
  }
  if (row(ui, y, 2, i18n::t("Reply"), can).clicked) {
    // Reply writes no edit itself: it opens the comments panel and leaves this flag for it.
    tools.selection_from_page = true;
    slot = CanvasAction{CanvasAction::ShowPanel{}};
    out.close = true;
  }
  // The two submenus open while their entry is pointed at (or clicked), never while the
  // document may not be annotated; pointing at another entry closes them.
  std::optional<Rect> status_row, colour_row;
  {
    // Kept because row moves y on; the rectangle from here to the new y is what the submenu is
    // placed against.
    const float top = y;
    const auto status = row(ui, y, 3, i18n::t("Set status"), can);
    status_row = Rect{ui.rect().x0, top, ui.rect().x1, y};
    menu_parts::paint_submenu_marker(ui, *status_row, can);
    const float top2 = y;
    const auto colour = row(ui, y, 4, i18n::t("Colour"), can);
    colour_row = Rect{ui.rect().x0, top2, ui.rect().x1, y};
    menu_parts::paint_submenu_marker(ui, *colour_row, can);
    if (can && (status.hovered || status.clicked)) sub.open = kStatusSub;
    if (can && (colour.hovered || colour.clicked)) sub.open = kColourSub;
    // Also closes a submenu left open from an earlier frame, since the state outlasts the frame.
    if (!can) sub.open = kNoSub;
  }
  const bool marked = checkmarked(list, comment);
  const auto check = row(ui, y, 5, marked ? i18n::t("Remove checkmark") : i18n::t("Mark with checkmark"), can);
  if (check.clicked) {
    // The entry is a toggle: it sends the opposite of the state found above, matching the label
    // shown.
    put(slot, folium_engine::Edit{folium_engine::Edit::SetMarked{page, index, !marked,
                                                                 std::string(in.author)}});
    out.close = true;
  }
  const auto copy = row(ui, y, 6, i18n::t("Copy text"), true);
  if (copy.clicked) {
    if (in.copy_text) in.copy_text(comment.contents.value_or(""));
    out.close = true;
  }
  separator(ui, y);
  // A locked comment cannot be deleted from here even when the document may be annotated.
  const auto del = row(ui, y, 7, i18n::t("Delete"), can && !comment.locked);
  if (del.clicked) {
    // The selection names a page and index, which would no longer stand for this comment once it
    // is deleted.
    view.selected_comment.reset();
    put(slot, folium_engine::Edit{folium_engine::Edit::DeleteAnnotation{page, index}});
    out.close = true;
  }
  const auto props = row(ui, y, 8, i18n::t("Properties…"), can);
  if (props.clicked) {
    slot = CanvasAction{CanvasAction::Properties{page, index}};
    out.close = true;
  }
  // Depends on the comment matching a tool, not on the right to annotate: the entry only stores a
  // request about defaults and makes no edit to the document.
  const auto make_default =
      row(ui, y, 9, i18n::t("Make Current Properties Default"), tool_for(comment).has_value());
  if (make_default.clicked) {
    tools.default_request = std::pair<std::uint64_t, std::uint64_t>{page, index};
    out.close = true;
  }
  for (const auto* r : {&check, &copy, &del, &props, &make_default})
    if (r->hovered) sub.open = kNoSub;
  out.height = y - ui.rect().y0;
  // The open submenu.
  if (sub.open == kStatusSub) {
    out.covered.push_back(submenu(ctx, sub, *status_row, [&](Ui& layer, Vec2 at) {
      Ui rows = layer.child("status", {at.x, at.y, at.x + 150, at.y + kMenuRow * 5});
      float sy = at.y;
      for (std::size_t k = 0; k < kStatusMenuOrder.size(); ++k) {
        const ReviewState state = kStatusMenuOrder[k];
        // Ids start at 10, clear of the 1 to 9 used by the main rows. The rows are always enabled
        // because the submenu is closed when annotating is not allowed.
        if (row(rows, sy, 10 + k, i18n::t(status_name(state)), true).clicked) {
          put(slot, folium_engine::Edit{folium_engine::Edit::SetReviewState{
                        page, index, state, std::string(in.author)}});
          out.close = true;
        }
      }
      return Vec2{150, sy - at.y};
    }));
  } else if (sub.open == kColourSub) {
    out.covered.push_back(submenu(ctx, sub, *colour_row, [&](Ui& layer, Vec2 at) {
      Ui grid = layer.child("colour", layer.rect());
      std::optional<Rgb> current;
      // A comment without a colour leaves current empty, so the grid is given no current colour.
      if (comment.color)
        current = Rgb{(*comment.color)[0], (*comment.color)[1], (*comment.color)[2]};
      const SwatchPick pick = swatch_grid(grid, at, current);
      if (pick.chosen) {
        // Only the stroke is filled in with the chosen colour; the other style fields stay as the
        // edit type initialises them.
        folium_engine::Edit::SetAnnotationStyle edit;
        edit.page = page;
        edit.index = index;
        edit.stroke = *pick.chosen;
        put(slot, folium_engine::Edit{std::move(edit)});
        out.close = true;
      }
      return pick.size;
    }));
  }
  return out;
}

}  // namespace folium_ui::comments
