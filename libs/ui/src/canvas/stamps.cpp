// The stamp tools on the page: one click places one stamp.

#include "folium/engine/edit.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/stamps.hpp"

#include <algorithm>
#include <array>

#include "folium/cos/ascii.hpp"
#include "folium/ui/page_pointer.hpp"
#include "loom/ui/gui/cursor_images.hpp"

namespace folium_ui::canvas::stamps {

using folium_annot::StampKind;

namespace {

constexpr folium_annot::Color kGreen{0.13, 0.55, 0.13};
constexpr folium_annot::Color kRed{0.8, 0.1, 0.1};
constexpr folium_annot::Color kBlue{0.1, 0.3, 0.7};
constexpr folium_annot::Color kOrange{0.85, 0.35, 0.05};

// Indexed by the numeric value of the kind, so the entries must keep the enumerator order; a kind
// inserted in the middle shifts the colours of those after it.
constexpr std::array<folium_annot::Color, StampKind::COUNT> kColours{
    kGreen, kGreen, kRed,  kBlue,   kGreen, kBlue,   kBlue,  kBlue,  kRed,   kRed, kBlue,
    kRed,   kGreen, kOrange, kRed, kOrange, kOrange, kGreen, kRed,  kGreen, kGreen, kBlue};

}  // namespace

folium_annot::Color colour(StampKind kind) {
  // A value past the table is clamped to the last entry instead of reading beyond the array.
  return kColours[std::min<std::size_t>(kind.value, StampKind::COUNT - 1)];
}

// Relies on the dynamic kinds standing together at the end of the enumeration, from DynApproved
// on.
bool dynamic(StampKind kind) { return kind.value >= StampKind::DynApproved; }

// Accepts the short tool form in any letter case: "signhere" finds "FLSignHere". The prefix is
// dropped from the kind's own name only, not from the argument.
std::optional<StampKind> kind_named(std::string_view name) {
  for (std::size_t i = 0; i < StampKind::COUNT; ++i) {
    const StampKind kind{static_cast<StampKind::Value>(i)};
    std::string_view own = kind.name();
    if (own.starts_with("FL")) own.remove_prefix(2);
    if (folium_cos::ascii::ascii_iequal(own, name)) return kind;
  }
  return std::nullopt;
}

folium_annot::Rect standard_rect(const PageXform& xf, const folium_render::inspect::PageInfo& info,
                                 Vec2 pointer, StampKind kind) {
  // The click in points of the page as displayed (view rotation undone); the box's two
  // corners go to user space from there, so it stays upright on the screen.
  const Vec2 c = xf.screen_to_view(pointer);
  const auto [w, h] = kind.size();
  // The box is centred on the click: a 100 by 40 stamp clicked at (200, 100) has view corners
  // (150, 80) and (250, 120).
  const auto a = info.view_to_user(static_cast<float>(c.x - w / 2), static_cast<float>(c.y - h / 2));
  const auto b = info.view_to_user(static_cast<float>(c.x + w / 2), static_cast<float>(c.y + h / 2));
  // The change to user space can swap which corner is lower or further left, so the edges are
  // sorted again here.
  return {std::min<double>(a.first, b.first), std::min<double>(a.second, b.second),
          std::max<double>(a.first, b.first), std::max<double>(a.second, b.second)};
}

folium_engine::Edit standard_edit(std::size_t page, StampKind kind, const folium_annot::Rect& rect,
                                  std::string author, std::string by_line) {
  folium_annot::NewAnnotation a;
  a.page = static_cast<std::uint32_t>(page);
  a.color = colour(kind);
  a.opacity = 1;
  a.width = 2;
  a.author = std::move(author);
  folium_annot::Shape::Stamp stamp{kind, rect, std::nullopt};
  // For a kind that is not dynamic the by-line is dropped, whatever the caller passed.
  if (dynamic(kind)) stamp.by_line = std::move(by_line);
  a.shape = std::move(stamp);
  return folium_engine::Edit{folium_engine::Edit::AddAnnotation{std::move(a)}};
}

folium_engine::Edit custom_edit(std::size_t page, std::pair<double, double> at,
                                const stamps_ui::CustomStamp& stamp, std::string author) {
  folium_engine::Edit::AddStamp e;
  e.page = page;
  // Both corners are the click point, so the rectangle has a position but no size, unlike the full
  // box of a standard stamp.
  e.rect = {at.first, at.second, at.first, at.second};
  e.picture = folium_engine::MarkFile{stamp.file, stamp.data, static_cast<std::size_t>(stamp.page)};
  e.name = stamp.name;
  e.author = std::move(author);
  return folium_engine::Edit{std::move(e)};
}

// True means the pointer is taken, not that a stamp was placed; route_page stores it in used.area,
// which holds back the later steps that need a free pointer. turn.response must not be null, which
// route_page checks first.
bool place(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view) {
  const bool standard = in.tool.is(QuickTool::Kind::Stamp);
  const bool custom = in.tool.is(QuickTool::Kind::CustomStamp);
  if (!standard && !custom) return false;
  // Returning false here leaves the pointer to later steps when annotating is not permitted or the
  // page is not in the list.
  if (!in.permissions.may_annotate || in.pages == nullptr || turn.page >= in.pages->size())
    return false;
  auto& ctx = ui.ctx();
  const auto& input = ctx.frame_input();
  const Vec2 pointer = input.mouse;
  const bool over = input.mouse_known && known_point(pointer) && on_rect(turn.xform.rect, pointer);
  if (!over) return false;
  loom_ui::gui::set_shape(ctx, loom_ui::gui::Shape::Crosshair);
  // Hovering alone already claims the pointer, so nothing beneath reacts while a stamp tool is
  // over the page.
  if (!turn.response->clicked) return true;
  const auto& info = (*in.pages)[turn.page];
  if (standard) {
    // The name is tried through from_name first and then in its short form. If neither matches,
    // the click is still used up but queues nothing.
    auto kind = StampKind::from_name(in.tool.sub);
    if (!kind) kind = kind_named(in.tool.sub);
    if (!kind) return true;
    view.queued_edit = standard_edit(turn.page, *kind, standard_rect(turn.xform, info, pointer, *kind),
                                     in.author, dynamic(*kind) ? in.stamp_by_line : std::string());
  } else {
    // An index past the list (a stamp deleted meanwhile) places nothing.
    if (!in.custom_stamp) return true;
    // The same click conversion as in standard_rect, but only the point goes on to user space.
    const Vec2 v = turn.xform.screen_to_view(pointer);
    const auto u = info.view_to_user(v.x, v.y);
    view.queued_edit = custom_edit(turn.page, {u.first, u.second}, *in.custom_stamp, in.author);
  }
  // Reached only after an edit was queued; the early returns above leave the flag alone.
  tool_state(ctx, view).stamp_placed = true;
  return true;
}

}  // namespace folium_ui::canvas::stamps
