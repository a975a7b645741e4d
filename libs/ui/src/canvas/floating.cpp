// The floating pieces over the pages: the pointer hint, the find bar's area and its
// host's steps, and the text-selection actions popup.

#include "folium/engine/edit.hpp"
#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/canvas/floating.hpp"
#include "folium/ui/canvas/find.hpp"

#include <algorithm>

#include "folium/engine/document.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/canvas/text.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "loom/ui/gui/shadow.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::canvas {

namespace {

constexpr float kPopupRoom = 520;  // width kept free right of the selection popup
// Free height wanted between the selection and the area's bottom before the popup goes below it.
// The gap of 6 and the popup's height of 40 make 46, so 48 is enough for both.
constexpr float kBelowRoom = 48;
// Hint text is wrapped at this width; a shorter hint gets a narrower frame, fitted to its widest
// line.
constexpr float kHintWidth = 320;

}  // namespace

// Gives the popup's top left corner for the selection rectangle r inside the area a, or nothing
// when r lies wholly outside a, so a selection scrolled out of view shows no popup. With a from
// 0,0 to 1000,800 and r from 700,100 to 760,120 the result is 480,126; with r's y range at 750 to
// 770 there is no room below, and y becomes 706.
std::optional<Vec2> selection_popup_at(Rect r, Rect a) {
  if (r.y0 > a.y1 || r.x1 < a.x0 || r.y1 < a.y0 || r.x0 > a.x1) return std::nullopt;
  // The inner max keeps the upper bound from dropping under the lower one in an area narrower than
  // 528, where std::clamp would be undefined; the popup then starts 8 from the left edge.
  const float x = std::clamp(r.x0, a.x0 + 8, std::max(a.x1 - kPopupRoom, a.x0 + 8));
  // Above the selection, 44 leaves a gap of 4 over the popup's height of 40. A selection reaching
  // from top to bottom of the area gets the popup over it, 6 below the area's top.
  const float y = a.y1 > r.y1 + kBelowRoom ? r.y1 + 6 : std::max(r.y0 - 44, a.y0 + 6);
  return Vec2{x, y};
}

// Copy leaves the selection in place; every other action clears it once its quads are known, then
// either queues an edit on the view or hands the quads to the host's composer.
void selection_action(const AreaHost& host, services::Documents& documents, DocView& view,
                      const folium_engine::Document& doc, SelectionAction action) {
  if (action == SelectionAction::Copy) {
    const auto text = view.selected_text();
    if (!text) return;
    // Copying is refused where the document's permissions forbid it.
    // (may_copy tells the user why when it refuses.)
    if (!documents.may_copy(view.doc)) return;
    if (const auto copy = host.clipboard().copy) copy(*text);
    // Remembering what was copied is what hides the bar: selection_actions draws nothing while
    // this equals the current selection, and shows it again once the selection differs.
    view.copied_selection = view.text_selection;
    return;
  }
  // Quads and page are held in locals before the selection is cleared, since all the steps below
  // work from them. With no quads the selection stays as it was.
  auto quads = view.selection_quads(doc.info.pages);
  if (!quads || quads->second.empty()) return;
  const std::uint64_t page = quads->first;
  view.text_selection.reset();
  // The edit is not applied here, only left in the view's queued_edit. If the host gives no
  // markup, nothing is queued, but the selection is already gone.
  const auto mark = [&](std::uint8_t kind, std::string_view command) {
    if (auto markup = host.markup_comment(page, quads->second, kind, command))
      view.queued_edit =
          folium_engine::Edit{folium_engine::Edit::AddAnnotation{std::move(*markup)}};
  };
  switch (action) {
    case SelectionAction::AddComment:
    case SelectionAction::ReplaceText:
      // Both actions open the same composer, and the last argument tells them apart. The quads are
      // moved out, so nothing after this call may read them.
      host.compose_on_selection(view.doc, page, std::move(quads->second),
                                action == SelectionAction::ReplaceText);
      break;
    case SelectionAction::Highlight:
      mark(0, "comment.highlight");
      break;
    case SelectionAction::Underline:
      mark(1, "comment.underline");
      break;
    case SelectionAction::Strikethrough:
      mark(2, "comment.strikeout");
      break;
    case SelectionAction::Copy:
      break;
  }
}

// Places, draws and runs the popup within one frame. Each early return means no popup this frame,
// and the checks that need the page's text layer and transform come after the cheap ones.
void selection_actions(const AreaHost& host, services::Documents& documents,
                       const services::Workspace& workspace, Context& ctx, DocView& view,
                       const folium_engine::Document& doc, Rect area,
                       const DocPermissions& permissions) {
  const PageTool page_tool = workspace.page_tool();
  // Column select is enough alone. Otherwise the quick bar must be on Select and no other page
  // tool may be active, so a selection left over from before a tool change shows no bar.
  const bool select_tool = page_tool == PageTool::ColumnSelect ||
                           (host.quick_bar_tool().kind == QuickTool::Kind::Select &&
                            (page_tool == PageTool::None || page_tool == PageTool::Select));
  if (!select_tool || !host.input_free() || !view.text_selection) return;
  // Copied, the selection needs no more actions: the bar would only catch the next click.
  if (view.copied_selection == view.text_selection) return;
  // Not while a drag is deciding the selection.
  const auto& input = ctx.frame_input();
  if (ctx.drag() && input.buttons[0]) return;
  const auto [selection, page] = *view.text_selection;
  const folium_render::text::PageText* layer = view.text_layer(page);
  if (layer == nullptr) return;
  const auto xf = std::find_if(view.drawn.page_xforms.begin(), view.drawn.page_xforms.end(),
                               [page](const auto& e) { return e.first == page; });
  if (xf == view.drawn.page_xforms.end()) return;
  const auto rects = selection.rects(*layer);
  const std::string text = selection.text(*layer);
  if (rects.empty() || text.empty()) return;
  // The popup is placed by the last of the selection's rectangles, not by the box around them all.
  const auto& r = rects.back();
  const PageXform& x = xf->second;
  // Corners go from page units to fractions of the page, are turned with the view, and are then
  // placed on screen: x0 of 153 on a page 612 wide becomes 0.25 before the turn.
  const Vec2 a = x.place(PageXform::turn({r.x0 / x.size.x, r.y0 / x.size.y}, x.rotation));
  const Vec2 b = x.place(PageXform::turn({r.x1 / x.size.x, r.y1 / x.size.y}, x.rotation));
  // After a turn, a need not be the top left corner any more. Without this sorting the overlap
  // test in selection_popup_at could reject a visible selection.
  const Rect screen{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  const auto at = selection_popup_at(screen, area);
  if (!at) return;
  struct Entry {
    std::string_view label;
    SelectionAction action;
    bool enabled;
  };
  // Only the annotating entries depend on this. Copy stays enabled because selection_action asks
  // may_copy on the click.
  const bool annotate = permissions.annotate;
  const Entry entries[] = {{i18n::en("Add comment"), SelectionAction::AddComment, annotate},
                           {i18n::en("Highlight"), SelectionAction::Highlight, annotate},
                           {i18n::en("Underline"), SelectionAction::Underline, annotate},
                           {i18n::en("Strikethrough"), SelectionAction::Strikethrough, annotate},
                           {i18n::en("Replace text"), SelectionAction::ReplaceText, annotate},
                           {i18n::en("Copy"), SelectionAction::Copy, true}};
  const theme::FontId font = theme::medium(12.5f);
  // The frame is needed before any pill is drawn, so the widths are summed first. Font, pill size
  // and gap of 4 must match the drawing loop below, or the pills will not fit the frame.
  float width = 8;
  for (const auto& e : entries)
    width += widgets::pill_size(theme::text_size(ctx, font, i18n::t(e.label)).x).x + 4;
  const Rect frame{at->x, at->y, at->x + width + 4, at->y + 28 + 12};
  const std::string id = "text-selection-actions-" + std::to_string(view.doc.value);
  Ui popup = widgets::popup_layer(ctx, theme::Tokens::get(ctx), id.c_str(), frame);
  (void)popup.interact("selection-actions-frame", frame, Role::Group, "", {false, false, false});
  // The choice is kept until the loop ends, so all the pills are drawn before the action changes
  // the view.
  std::optional<SelectionAction> chosen;
  float xpos = frame.x0 + 6;
  for (const auto& e : entries) {
    // The id follows the action, not the position, so reordering the entries leaves each pill's id
    // unchanged.
    Ui cell = popup.child(static_cast<std::uint64_t>(e.action) + 1, frame);
    cell.set_enabled(e.enabled);
    const std::string label(i18n::t(e.label));
    if (widgets::pill_button(cell, {xpos, frame.y0 + 6}, label, false).clicked) chosen = e.action;
    xpos += widgets::pill_size(theme::text_size(ctx, font, label).x).x + 4;
  }
  if (chosen) selection_action(host, documents, view, doc, *chosen);
}

void bar_shadow(const Ui& layer, Rect frame, Rect region, std::uint8_t alpha) {
  const Rect dropped{frame.x0, frame.y0 + kBarShadowDrop, frame.x1, frame.y1 + kBarShadowDrop};
  const float b = kBarShadowBlur / 2;
  // The blur spreads half its width past the dropped rectangle on each side. Clipping to this
  // reach within the region keeps the shadow off whatever lies beside the pages.
  const Rect reach{dropped.x0 - b, dropped.y0 - b, dropped.x1 + b, dropped.y1 + b};
  const loom_ui::gui::Painter painter =
      layer.painter().with_clip(reach.intersect(region).intersect(layer.ctx().content_rect()));
  loom_ui::gui::paint_shadow(layer.ctx(), painter, dropped, {0, 0, 0, alpha}, kBarShadowBlur);
}

void floating_bars(const AreaHost& host, Context& ctx, DocView& view,
                   const folium_engine::Document& doc, Rect region,
                   const std::optional<PointerHint>& hint) {
  const auto tokens = theme::Tokens::get(ctx);
  if (hint && !hint->text.empty()) {
    const theme::FontId font = theme::style(ctx).text_styles.at(theme::TextStyle::Body);
    const std::vector<std::string> lines = widgets::word_lines(ctx, hint->text, font, kHintWidth);
    float w = 0;
    for (const auto& l : lines) w = std::max(w, theme::text_size(ctx, font, l).x);
    // One height, measured on letters with an ascender and a descender, serves all lines, so the
    // spacing does not vary with their text.
    const float lh = theme::text_size(ctx, font, "Ag").y;
    const Rect frame{hint->at.x + 14, hint->at.y + 16, hint->at.x + 14 + w + 16,
                     hint->at.y + 16 + lh * static_cast<float>(lines.size()) + 12};
    Ui tip = ctx.layer_ui("pointer-hint", frame);
    ctx.raise_layer(tip.id());
    // Listed with its text, as a tooltip is for assistive tools.
    (void)tip.interact("pointer-hint-text", frame, Role::Label, hint->text, {false, false, false});
    tip.painter().rect_filled(frame, tokens.raised, 6);
    tip.painter().rect_stroke(frame, tokens.border, 1, 6);
    float y = frame.y0 + 6;
    for (const auto& l : lines) {
      theme::paint_text(tip, {frame.x0 + 8, y}, font, tokens.text, l);
      y += lh;
    }
  }
  // The Search tab shows the find while it is in front; another tab gives it back.
  if (view.find && view.find->in_panel && !host.search_panel_shown()) view.find->in_panel = false;
  if (!view.find || view.find->in_panel) return;
  const std::uint64_t pages = doc.info.pages.size();
  // Pages whose text failed count as searched too; otherwise the count could never reach the page
  // total.
  const std::uint64_t searched = view.render.text_layers.size() + view.render.text_failed.size();
  const float w = find_bar_width(ctx, *view.find, pages, searched);
  const Rect frame{region.x1 - 18 - w - 20, region.y0 + 12, region.x1 - 18,
                   region.y0 + 12 + 26 + 12};
  Ui layer = ctx.layer_ui("find-bar", frame);
  // The shadow has to come before the fill, which then covers the part of it under the bar.
  bar_shadow(layer, frame, region, tokens.dark ? 90 : 30);
  layer.painter().rect_filled(frame, tokens.raised, 10);
  layer.painter().rect_stroke(frame, tokens.border, 1, 10);
  (void)layer.interact("find-bar-frame", frame, Role::Group, "", {false, false, false});
  Ui row = layer.child("find-row", {frame.x0 + 10, frame.y0 + 6, frame.x1 - 10, frame.y1 - 6});
  FindNav nav = FindNav::None;
  bool close = false;
  find_bar(row, tokens, *view.find, pages, searched, nav, close, host.clipboard());
  if (close) {
    // The find is gone after this, and the steps below dereference it, hence the return.
    view.find.reset();
    return;
  }
  // A changed query is searched again before any step, so that typing and stepping in the same
  // frame moves through the new query's matches.
  if (view.find->query != view.find->last_query) view.rerun_find();
  if (nav != FindNav::None) view.step_find(nav == FindNav::Next);
}

}  // namespace folium_ui::canvas
