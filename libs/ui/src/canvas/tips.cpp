// The last overlays of a painted page: link and comment tips, comparison marks and the
// destination flash.

#include "folium/ui/canvas/tips.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "folium/cos/utf8.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "loom/ui/gui/cursor_images.hpp"
#include "folium/ui/page_pointer.hpp"

namespace folium_ui::canvas {

namespace {

using folium_render::inspect::LinkTarget;

constexpr char32_t kReplacement = 0xFFFD;
constexpr float kMarkGrow = 1.5f;
constexpr float kMarkRadius = 2;
constexpr float kFlashGrow = 4;
constexpr float kFlashWidth = 2.5f;
constexpr float kFlashRadius = 3;

Rect grown(Rect r, float by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

Rect user(const folium_render::inspect::Rect& r) { return {r[0], r[1], r[2], r[3]}; }

}  // namespace

std::string document_text(std::string_view text) {
  std::string out;
  out.reserve(std::min(text.size(), kTipChars * 4));
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size() && chars < kTipChars; ++chars) {
    bool ok = true;
    char32_t c = folium_cos::utf8::next_utf8(text, i, ok);
    // A tab, carriage return or escape from the document would move or hide the text
    // drawn after it; only the line feed keeps its meaning.
    if (!ok || (c < 0x20 && c != '\n') || (c >= 0x7F && c < 0xA0)) c = kReplacement;
    folium_cos::utf8::append_utf8(out, c);
  }
  return out;
}

std::string link_tip(const LinkTarget& target,
                     const std::vector<folium_render::inspect::PageInfo>& pages) {
  return std::visit(
      [&](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, LinkTarget::Page>) {
          const std::string label = v.page < pages.size() ? pages[v.page].label : "?";
          return i18n::fmt(i18n::t("Go to page {p}"), {{"p", document_text(label)}});
        } else if constexpr (std::is_same_v<T, LinkTarget::Uri>) {
          return document_text(v.address);
        } else if constexpr (std::is_same_v<T, LinkTarget::Layers>) {
          return std::string(i18n::t("Set layer visibility"));
        } else if constexpr (std::is_same_v<T, LinkTarget::Remote>) {
          return document_text(v.file);
        } else {
          return i18n::fmt(i18n::t("{s} action"), {{"s", document_text(v.kind)}});
        }
      },
      target.value);
}

std::string comment_tip(const folium_render::inspect::Annotation& annotation) {
  std::string text = annotation.author ? *annotation.author : annotation.subtype;
  if (annotation.contents && !annotation.contents->empty()) text += "\n" + *annotation.contents;
  return document_text(text);
}

loom_ui::gui::Color mark_fill(std::array<std::uint8_t, 4> colour) {
  const auto scale = [](std::uint8_t c) {
    const double v = static_cast<double>(c) * 0.28 + 0.5;
    return static_cast<std::uint8_t>(std::min(255.0, std::floor(v)));
  };
  return {scale(colour[0]), scale(colour[1]), scale(colour[2]), scale(colour[3])};
}

std::optional<std::uint8_t> flash_alpha(double elapsed) {
  if (!(elapsed < kFlashLimit)) return std::nullopt;
  const double a = (kFlashSeconds - elapsed) / kFlashSeconds * 255.0;
  return static_cast<std::uint8_t>(std::clamp(std::trunc(a), 0.0, 255.0));
}

loom_ui::gui::Color flash_colour(std::uint8_t alpha) {
  const auto channel = [alpha](int c) {
    return static_cast<std::uint8_t>(std::lround(c * static_cast<double>(alpha) / 255.0));
  };
  return {channel(27), channel(99), channel(224), alpha};
}

namespace {

// Which user-space rectangles may lie under a screen point: the point taken back into the
// page's user space (the inverse of the mapping `PageXform::user_rect` makes), with a
// margin far wider than that mapping's rounding. A rectangle this lets through is then
// tested on the screen exactly; one it turns away cannot hold the point.
class NearPoint {
 public:
  NearPoint(const std::vector<folium_render::inspect::PageInfo>& pages, std::size_t page,
            const PageXform& xform, Vec2 point) {
    const float rw = xform.rect.x1 - xform.rect.x0;
    const float rh = xform.rect.y1 - xform.rect.y0;
    if (page >= pages.size() || !(rw > 0) || !(rh > 0)) return;
    const auto& info = pages[page];
    const auto& box = info.visible_box;
    const float w = std::max(box[2] - box[0], 1.0f);
    const float h = std::max(box[3] - box[1], 1.0f);
    const auto back = [](std::uint16_t angle) {
      return static_cast<std::uint16_t>((360 - angle) % 360);
    };
    Vec2 f{(point.x - xform.rect.x0) / rw, (point.y - xform.rect.y0) / rh};
    f = PageXform::turn(PageXform::turn(f, back(xform.rotation)), back(info.rotation));
    x_ = box[0] + f.x * w;
    y_ = box[3] - f.y * h;
    slack_ = 1e-3f * std::max(w, h) + 1e-3f;
    known_ = std::isfinite(x_) && std::isfinite(y_);
  }
  bool may_hold(const folium_render::inspect::Rect& r) const {
    if (!known_) return true;
    return x_ >= std::min(r[0], r[2]) - slack_ && x_ <= std::max(r[0], r[2]) + slack_ &&
           y_ >= std::min(r[1], r[3]) - slack_ && y_ <= std::max(r[1], r[3]) + slack_;
  }

 private:
  bool known_ = false;
  float x_ = 0, y_ = 0, slack_ = 0;
};

}  // namespace

PointerHits hits_at(const std::vector<folium_render::inspect::Link>& links,
                    const std::vector<folium_render::inspect::Annotation>* annotations,
                    const std::vector<folium_render::inspect::PageInfo>& pages, std::size_t page,
                    const PageXform& xform, Vec2 point) {
  PointerHits out;
  const NearPoint near(pages, page, xform, point);
  const auto under = [&](const folium_render::inspect::Rect& r) {
    return near.may_hold(r) && on_rect(xform.user_rect(pages, page, user(r)), point);
  };
  // Overlapping links: the last one in the list is the one on top.
  for (std::size_t i = links.size(); i-- > 0;) {
    const auto& link = links[i];
    if (link.page == page && under(link.rect)) {
      out.link = i;
      break;
    }
  }
  // A link's tip wins over the comment under it.
  if (out.link || annotations == nullptr) return out;
  for (std::size_t i = 0; i < annotations->size(); ++i) {
    const auto& a = (*annotations)[i];
    if (a.page != page || a.in_reply_to) continue;
    if (under(a.rect)) {
      out.comment = i;
      break;
    }
  }
  return out;
}

void page_tips(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view,
               const UseFlags& tools, HoverTip& tip, std::optional<LinkTarget>& follow) {
  auto& ctx = ui.ctx();
  const auto& input = ctx.frame_input();
  const std::vector<folium_render::inspect::PageInfo> no_pages;
  const auto& pages = in.pages != nullptr ? *in.pages : no_pages;

  // 1. Tips, and the link a click follows; not through a bar or popup that covers the
  // page where the pointer is.
  const bool over_surface = turn.response == nullptr || turn.response->hovered;
  if (!in.tool.is(QuickTool::Kind::FillSign) && !in.dialog_open && input.mouse_known &&
      over_surface && in.links != nullptr) {
    const bool drawing = in.comment_gesture || in.tool.is_comment(CommentTool::Ink) ||
                         in.tool.is_comment(CommentTool::Eraser);
    const PointerHits hits = hits_at(*in.links, drawing ? nullptr : in.annotations, pages,
                                     turn.page, turn.xform, input.mouse);
    if (hits.link) {
      const auto& link = (*in.links)[*hits.link];
      loom_ui::gui::set_shape(ctx, loom_ui::gui::Shape::PointingHand);
      tip = HoverTip{input.mouse, link_tip(link.target, pages)};
      // A click of the Select tool: the pointer's (a release that completed it) or one
      // the keyboard or an assistive tool made; a middle or secondary click is no click.
      const bool clicked = turn.response != nullptr && turn.response->clicked;
      if (in.tool.is(QuickTool::Kind::Select) && !tools.comments && clicked) follow = link.target;
    } else if (hits.comment && !tip.text) {
      tip = HoverTip{input.mouse, comment_tip((*in.annotations)[*hits.comment])};
    }
  }

  auto painter = ui.painter();
  // 2. Comparison marks.
  if (in.compare_marks != nullptr)
    for (const CompareMark& mark : *in.compare_marks) {
      if (mark.page != turn.page) continue;
      const Rect r = turn.xform.user_rect(pages, turn.page, user(mark.rect));
      painter.rect_filled(grown(r, kMarkGrow), mark_fill(mark.colour), kMarkRadius);
    }

  // 3. The destination flash, timed from the first frame its page is on screen in.
  if (view.dest_flash && view.dest_flash->page == turn.page && turn.on_screen) {
    DestFlash& flash = *view.dest_flash;
    const double now = ctx.time();
    if (flash.start == 0) flash.start = now;
    if (const auto alpha = flash_alpha(now - flash.start)) {
      const Rect r = grown(turn.xform.user_rect(pages, turn.page, user(flash.rect)), kFlashGrow);
      // Dear ImGui strokes centred half a point inside the rectangle it is given: grow by
      // that and half the width, so that the whole stroke lies outside.
      const float out = kFlashWidth / 2 + 0.5f;
      painter.rect_stroke(grown(r, out), flash_colour(*alpha), kFlashWidth, kFlashRadius);
      ctx.request_repaint();
    } else {
      view.dest_flash.reset();
    }
  }
}

}  // namespace folium_ui::canvas
