#include "folium/ui/canvas/routing.hpp"

#include <algorithm>
#include <array>

#include "folium/cos/ascii.hpp"
#include "folium/ui/canvas/crop.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/drag_preview.hpp"
#include "folium/ui/canvas/links.hpp"
#include "folium/ui/canvas/marks.hpp"
#include "folium/ui/canvas/stamps.hpp"
#include "folium/ui/canvas/text.hpp"

namespace folium_ui::canvas {

ToolState& tool_state(loom_ui::gui::Context& ctx, const DocView& view) {
  constexpr loom_ui::gui::Id kKey = 0x7001'57a7'e000'0001ULL;
  return ctx.memory<ToolState>(loom_ui::gui::derive_id(kKey, view.doc.value));
}

std::optional<CommentTool> comment_tool_named(std::string_view name) {
  return comment_tool_of("comment." + std::string(name));
}

std::string_view comment_tool_name(CommentTool tool) {
  return tool_info(tool).command.substr(std::string_view("comment.").size());
}

namespace {

// `text` without every leading `prefix` (repeated while it still starts with it).
std::string_view strip_repeated_prefix(std::string_view text, std::string_view prefix) {
  while (!prefix.empty() && text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return text;
}

// A standard stamp's name as the tool is called: "FLSignHere" gives "signhere".
std::string stamp_tool_name(std::string_view stamp) {
  return folium_cos::ascii::ascii_lower(strip_repeated_prefix(stamp, "FL"));
}

}  // namespace

std::string quick_tool_name(const QuickTool& tool) {
  using K = QuickTool::Kind;
  switch (tool.kind) {
    case K::Select:
      return "select";
    case K::Hand:
      return "hand";
    case K::Comment:
      return std::string(comment_tool_name(tool.comment));
    case K::Measure:
      return "measure-" + tool.sub;
    case K::Crop:
      return "crop";
    case K::EnhanceCamera:
      return "enhance-camera";
    case K::FillSign:
      return "fill-" +
             std::string(strip_repeated_prefix(tool_info(tool.fill).command, "sign.fill."));
    case K::Field:
      return "field-" + std::string(strip_repeated_prefix(tool.sub, "form.add."));
    case K::Redact:
      return "redact";
    case K::AddText:
      return "add-text";
    case K::EditText:
      return "edit-text";
    case K::Stamp:
      return "stamp-" + stamp_tool_name(tool.sub);
    case K::CustomStamp:
      return "custom-stamp-" + std::to_string(tool.index);
    case K::Link:
      return "link";
    case K::SignArea:
      return tool.certify ? "certify" : "sign";
    case K::MarqueeZoom:
      return "marquee-zoom";
    case K::Snapshot:
      return "snapshot";
    case K::ColumnSelect:
      return "column-select";
  }
  return "select";
}

ToolPermissions tool_permissions(bool loaded, bool restricted, std::uint32_t p) {
  if (!loaded) return {};
  if (!restricted) return {true, true, true, true};
  ToolPermissions out;
  out.may_annotate = (p & 32u) != 0;
  out.may_fill = (p & (32u | 256u)) != 0;
  out.may_modify = (p & 8u) != 0;
  out.may_change_pages = (p & (8u | 1024u)) != 0;
  return out;
}

bool selects_text(const RouteInput& in) {
  using K = QuickTool::Kind;
  switch (in.tool.kind) {
    case K::Select:
      return !in.preparing;
    case K::ColumnSelect:
    case K::Redact:
      return true;
    case K::Comment:
      switch (in.tool.comment) {
        case CommentTool::Highlight:
        case CommentTool::Underline:
        case CommentTool::StrikeOut:
        case CommentTool::Squiggly:
        case CommentTool::Replace:
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

bool area_drag_applies(const RouteInput& in) {
  return (in.tool.is_comment(CommentTool::Highlight) && in.permissions.may_annotate) ||
         (in.tool.is(QuickTool::Kind::Redact) && in.permissions.may_modify);
}

namespace {

// Runs `steps` in order while `free` holds; what one used goes to `use`.
template <class Free>
void run_steps(loom_ui::gui::Ui& ui, const std::vector<PageStep>* steps, const RouteInput& in,
               const PageTurn& turn, const PageCx& cx, DocView& view, Free free, bool& use) {
  if (steps == nullptr) return;
  for (const PageStep& step : *steps)
    if (free()) use = step(ui, in, turn, cx, view);
}

}  // namespace

UseFlags route_page(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn,
                    DocView& view) {
  UseFlags used;
  // While the middle button pans, the surface is disabled: no step sees a click or drag.
  if (in.input_blocked || turn.response == nullptr) return used;
  // With Hand only the surface's panning reacts.
  if (in.tool.is(QuickTool::Kind::Hand)) return used;
  const PageCx cx{in.tool,           turn.page,         turn.xform,
                  in.pages,          in.comment_prefs,  in.permissions.may_annotate,
                  in.comments_hidden, in.annotations,   in.signature_drag()};
  const PageSteps* steps = in.steps;
  const auto nothing_used = [&] { return !used.form && !used.area; };
  const auto before_comments_free = [&] { return !used.before_comments(); };
  // Preparing a form takes the pointer first; its boxes are painted over the page.
  if (steps != nullptr)
    for (const PageStep& step : steps->first) used.form = step(ui, in, turn, cx, view) || used.form;
  // 1-3: the placing tools and the camera corners, then the crop rectangle; 4: the form
  // step (Prepare-a-form, or form filling with Select).
  if (!used.form) used.area = stamps::place(ui, in, turn, view);
  run_steps(ui, steps ? &steps->placing : nullptr, in, turn, cx, view, nothing_used, used.area);
  if (nothing_used()) used.area = crop::crop_page(ui, in, turn, view);
  if (nothing_used()) used.area = crop::sign_area_page(ui, in, turn, view);
  if (nothing_used()) used.area = crop::marquee_page(ui, in, turn, view);
  run_steps(ui, steps ? &steps->form : nullptr, in, turn, cx, view, nothing_used, used.form);
  // 5: the area drag where the page has no text under the pointer.
  if (nothing_used()) used.area = area_marks(ui, in, turn, view);
  // The Link tool draws, picks and opens links; with Select a right-click on a link only
  // marks it for the page menu.
  if (nothing_used()) used.area = link_tool(ui, in, turn, view);
  select_link_context(ui, in, turn, view);
  // 6: object selection, added content, text blocks and images, links; 7: the comment
  // layer, which runs only when none of those used the pointer; 8: the signature image
  // preview.
  run_steps(ui, steps ? &steps->editing : nullptr, in, turn, cx, view, before_comments_free,
            used.editing);
  run_steps(ui, steps ? &steps->comments : nullptr, in, turn, cx, view, before_comments_free,
            used.comments);
  drag_preview::page_step(ui, in, turn, cx, view);
  if (steps != nullptr && !steps->overlays.empty()) {
    const auto& input = ui.ctx().frame_input();
    std::optional<Vec2> pointer;
    if (input.mouse_known && input.mouse.x > -1e29f) pointer = input.mouse;
    for (const PageOverlay& overlay : steps->overlays) overlay(ui, in, turn, cx, view, pointer);
  }
  // 9: the text layer takes what no earlier step used.
  text_layer(ui, in, turn, cx, used, view);
  return used;
}

std::pair<double, double> screen_to_user(const PageXform& xf,
                                         const folium_render::inspect::PageInfo& info, Vec2 point) {
  const Vec2 v = xf.screen_to_view(point);
  const auto [x, y] = info.view_to_user(v.x, v.y);
  return {x, y};
}

}  // namespace folium_ui::canvas
