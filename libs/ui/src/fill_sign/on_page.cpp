// Fill & Sign on the page: the tools' cursors and previews over a page, the marks their
// clicks make, and the text box typed on the page.

#include "folium/ui/fill_sign/on_page.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "folium/ui/page_pointer.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/fill_sign/family.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/look/presses.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/cursor_images.hpp"

namespace folium_ui::fill_sign {

namespace gui = loom_ui::gui;

namespace {

// Typed text of one mark is kept short enough for one line of a form.
constexpr std::size_t kMaxBoxChars = 2000;

struct BoxState {
  // The field held the keyboard since the box opened: losing it now ends the typing.
  bool had_focus = false;
};

BoxState& box_state(gui::Context& ctx, const canvas::DocView& view) {
  constexpr gui::Id kKey = 0x0f11'5160'7e47'b0c5ULL;
  return ctx.memory<BoxState>(gui::derive_id(kKey, view.doc.value));
}

// The picture caches of the hover previews: the signature's and the initials'.
PreviewCache& hover_cache(gui::Context& ctx, const canvas::DocView& view, bool initials) {
  constexpr gui::Id kKey = 0x0f11'5160'9e7e'0000ULL;
  return ctx.memory<PreviewCache>(gui::derive_id(kKey + (initials ? 1 : 0), view.doc.value));
}

// The picture of a saved signature or initials painted where a click would place it;
// false when there is no picture to show (the pointer keeps its crosshair then).
bool preview_picture(gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
                     canvas::DocView& view, std::array<double, 2> at, bool initials) {
  const std::optional<SavedSig>* saved = initials ? in.fill_initials : in.fill_signature;
  if (saved == nullptr || !*saved) return false;
  const auto* picture = std::get_if<Image>(&**saved);
  if (picture == nullptr) return false;
  const auto& info = (*in.pages)[turn.page];
  const auto rect = picture->image.rect(info, at[0], at[1], initials);
  if (!rect) return true;  // nothing to show, and no crosshair either
  void* texture = image_texture(ui, picture->image, hover_cache(ui.ctx(), view, initials),
                                initials ? "fill-initials-hover" : "fill-signature-hover");
  if (texture != nullptr) {
    const auto rotation = static_cast<std::uint16_t>(((info.rotation % 360) + 360) % 360);
    turn.xform.paint_user_image(ui.painter(), texture, info, *rect, rotation, {255, 255, 255, 255});
  }
  gui::set_shape(ui.ctx(), gui::Shape::Hidden);
  return true;
}

}  // namespace

std::vector<std::pair<std::uint32_t, PageInputResult>>& waiting(gui::Context& ctx,
                                                               const canvas::DocView& view) {
  constexpr gui::Id kKey = 0x0f11'5160'0a17'1e55ULL;
  return ctx.memory<std::vector<std::pair<std::uint32_t, PageInputResult>>>(
      gui::derive_id(kKey, view.doc.value));
}

bool page_step(gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
               const canvas::PageCx& cx, canvas::DocView& view) {
  if (!in.tool.is(canvas::QuickTool::Kind::FillSign) || !in.permissions.may_annotate) return false;
  if (in.pages == nullptr || turn.page >= in.pages->size() || turn.response == nullptr) return false;
  auto& ctx = ui.ctx();
  const auto& input = ctx.frame_input();
  // A mark of this tool under the pointer, or one being moved, belongs to the comment layer.
  {
    const canvas::Gesture* g = in.live_comment_gesture();
    std::optional<gui::Vec2> place;
    if (input.mouse_known && canvas::known_point(input.mouse)) place = input.mouse;
    if (input.buttons[0] && ctx.drag()) place = ctx.drag()->origin;
    if (canvas::fill_grabs(cx, g, view.selected_comment, place)) return false;
  }
  const gui::Vec2 pointer = input.mouse;
  if (!input.mouse_known || !canvas::known_point(pointer) || !canvas::on_rect(turn.xform.rect, pointer))
    return false;
  if (!turn.response->hovered && !turn.response->clicked) return false;
  const canvas::UserPoint at = cx.to_user(pointer);
  const FillTool tool = in.tool.fill;
  if (tool == FillTool::Text) {
    gui::set_shape(ctx, gui::Shape::Text);
  } else if ((tool == FillTool::Signature || tool == FillTool::Initials) &&
             preview_picture(ui, in, turn, view, at, tool == FillTool::Initials)) {
  } else {
    gui::set_shape(ctx, gui::Shape::Crosshair);
  }
  if (!turn.response->clicked) return true;
  PageInput page;
  page.tool = tool;
  page.page = static_cast<std::uint32_t>(turn.page);
  page.geometry = (*in.pages)[turn.page];
  page.point = at;
  page.clicked = true;
  page.text_size = in.fill_text_size;
  page.signature = in.fill_signature;
  page.initials = in.fill_initials;
  page.today = in.fill_today;
  page.author = in.author;
  const bool opens_box = tool == FillTool::Text;
  FillSignView frame_only;
  PageInputResult result =
      page_input(page, (in.fill_tools != nullptr ? *in.fill_tools : frame_only).type_box);
  if (opens_box) box_state(ctx, view) = {};
  if (!std::holds_alternative<NoAction>(result))
    waiting(ctx, view).emplace_back(page.page, std::move(result));
  return true;
}

void FillSign::take_waiting(gui::Context& ctx, canvas::DocView& view) {
  auto results = std::exchange(waiting(ctx, view), {});
  if (results.empty()) return;
  const folium_engine::DocId doc = view.doc;
  if (documents_.active() != doc) return;
  for (auto& [page, result] : results) {
    // An edit another tool left for this frame goes in first, in the order it came.
    if (view.queued_edit && !documents_.apply_queued(doc)) return;
    take(page, std::move(result));
    if (documents_.active() != doc) return;
  }
}

float box_width(double size, std::size_t chars, double scale) {
  const double n = static_cast<double>(std::max<std::size_t>(chars, 8));
  const double w = size * n * 0.6 * scale;
  if (!std::isfinite(w)) return 600;
  return static_cast<float>(std::clamp(w, 60.0, 600.0));
}

void FillSign::text_box(gui::Context& ctx, canvas::DocView& view,
                        const std::vector<PageInfo>& pages) {
  std::optional<TypeBox>& type_box = tools_[view.doc].type_box;
  if (!type_box) return;
  TypeBox& box = *type_box;
  const auto found = std::find_if(view.drawn.page_xforms.begin(), view.drawn.page_xforms.end(),
                                  [&](const auto& entry) { return entry.first == box.page; });
  // Scrolled out of view: it stays, but nothing is drawn.
  if (found == view.drawn.page_xforms.end() || box.page >= pages.size()) return;
  canvas::PageCx cx;
  cx.page = box.page;
  cx.xform = found->second;
  cx.pages = &pages;
  const gui::Vec2 spot = cx.to_screen(box.at);
  const canvas::PageXform& xf = found->second;
  const float shown_w = xf.rotation % 180 ? xf.size.y : xf.size.x;
  const double s = xf.rect.width() / std::max(shown_w, 1.0f);
  const float px = static_cast<float>(std::max(box.size * s, 8.0));
  const theme::FontId font{"proportional", px};
  const float width = box_width(box.size, widgets::char_count(box.text), s);
  const float height = px * 1.3f + 6;
  const gui::Rect rect{spot.x, spot.y, spot.x + width, spot.y + height};
  const std::string name = "fill-text#" + std::to_string(view.doc.value);
  gui::Ui area = ctx.layer_ui(name.c_str(), {rect.x0 - 2, rect.y0 - 2, rect.x1 + 2, rect.y1 + 2});
  gui::Ui cell = area.child("fill-text-edit", rect);
  const std::string hint(i18n::t("Type text"));
  gui::Response r = widgets::text_box(cell, rect, "field", hint, box.text, kMaxBoxChars);
  BoxState& state = box_state(ctx, view);
  if (box.focus) {
    ctx.request_focus(r.id);
    box.focus = false;
  }
  widgets::LineCaret& caret = widgets::line_caret(ctx, r.id, box.text);
  bool discard = false;
  if (r.has_focus) {
    state.had_focus = true;
    (void)widgets::edit_line(ctx, box.text, caret, widgets::field_clipboard(ctx), kMaxBoxChars);
    if (ctx.consume_key(gui::Key::Escape)) discard = true;
    // A press elsewhere ends the typing.
    if (widgets::primary_pressed(ctx) && !rect.contains(ctx.mouse())) ctx.surrender_focus();
  } else {
    widgets::release_line(caret);
  }
  auto painter = cell.painter();
  painter.rect_filled(rect, {230, 230, 230, 230}, 2);
  painter.rect_stroke(rect, r.has_focus ? theme::Tokens::get(ctx).focus : gui::Color{120, 120, 120, 255},
                      1, 2);
  widgets::paint_line(cell, rect.x0 + 3, (rect.y0 + rect.y1) / 2,
                      box.text.empty() && !r.has_focus ? std::string_view(hint) : std::string_view(box.text),
                      caret, font,
                      box.text.empty() && !r.has_focus ? gui::Color{110, 110, 110, 255}
                                                       : gui::Color{0, 0, 0, 255},
                      r.has_focus, width - 6);
  if (r.hovered) ctx.set_cursor(gui::Cursor::Text);
  if (discard) {
    type_box.reset();
    state = {};
    ctx.surrender_focus();
    return;
  }
  if (r.has_focus || !state.had_focus) return;
  // The keyboard went elsewhere: the text becomes a mark, a blank one is dropped.
  TypeBox done = std::move(*type_box);
  type_box.reset();
  state = {};
  auto edit = commit(done, std::string(prefs_.author()));
  if (!edit) return;
  if (view.queued_edit) (void)documents_.apply_queued(view.doc);
  view.queued_edit = std::move(*edit);
}

}  // namespace folium_ui::fill_sign

namespace folium_ui::canvas {

drag_preview::Cache* RouteInput::signature_drag() const {
  return fill_tools != nullptr ? &fill_tools->signature_drag : nullptr;
}

}  // namespace folium_ui::canvas
