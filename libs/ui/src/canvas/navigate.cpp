// Moving through a tab's pages: going to a page or a destination, the typed page box, the
// view history, stepping by pages or spreads, and turning pages with the wheel.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "look/ascii_text.hpp"
#include "folium/cos/ascii.hpp"
#include "folium/ui/doc_view.hpp"

namespace folium_ui::canvas {

namespace {

using folium_render::inspect::DestView;
using folium_render::inspect::PageInfo;

constexpr double kGestureGap = 1.0;     // seconds without events that end a gesture
constexpr double kContinueGap = 0.1;    // a new gesture this soon after an end continues it
constexpr double kStepGap = 0.15;       // a plain wheel after this pause may turn at once
constexpr double kPointTurnGap = 0.02;  // fine wheels this close are one movement
constexpr float kPointTurn = 8;         // points that turn at once after a pause
constexpr float kTurnDistance = 40;     // accumulated points that turn a page
constexpr float kLeft = 70;             // a destination's left edge lands this far in

// The first page of the spread that holds `p` in two-page display.
std::uint64_t spread_first(std::uint64_t p, bool cover) {
  // With a cover the spreads are 0, then 1-2, then 3-4, so page 4 gives 3. Without one they are
  // 0-1, then 2-3, so page 3 gives 2.
  if (cover) return p == 0 ? 0 : (p % 2 == 1 ? p : p - 1);
  return p - p % 2;
}

// A fraction from a coordinate: absent when not finite, else clamped to 0..1.
std::optional<float> fraction(std::optional<float> coordinate, float origin, float extent,
                              bool from_top) {
  if (!coordinate) return std::nullopt;
  // A top coordinate is measured down from the box's upper edge: 600 in a box from 0 to 800 gives
  // 0.25.
  const float f = from_top ? (origin - *coordinate) / extent : (*coordinate - origin) / extent;
  if (!std::isfinite(f)) return std::nullopt;
  return std::clamp(f, 0.0f, 1.0f);
}

// The horizontal and vertical fractions turned into the view by a quarter-turn angle.
std::pair<std::optional<float>, std::optional<float>> turn(std::optional<float> a,
                                                           std::optional<float> b,
                                                           std::uint16_t r) {
  return folium_render::inspect::turned_fraction(a, b, r);
}

}  // namespace

// An index past the end goes to the last page, which lets callers step forward without a check.
// Only a real change of page is recorded in the history, and it drops the forward entries.
void DocView::go_to_page(std::uint64_t index) {
  const std::uint64_t target = page_count == 0 ? 0 : std::min(index, page_count - 1);
  if (target != page) {
    auto& back = history.back;
    if (back.empty() || back.back() != page) back.push_back(page);
    while (back.size() > kHistoryLimit) back.erase(back.begin());
    history.forward.clear();
  }
  // Movement gathered on the old page must not count towards turning the new one.
  scrolling.wheel.accumulated = 0;
  scrolling.scroll_to = ScrollTo{target, 0.0f};
  page = target;
  page_box_text = std::to_string(target + 1);
}

// Moves one entry between the two stacks. With back holding 0, 3 and page 7 shown, going back
// leaves 0 in back, puts 7 in forward and shows 3. It doesn't use go_to_page, which would clear
// the forward entries.
bool DocView::view_history(bool forward_dir) {
  auto& from = forward_dir ? history.forward : history.back;
  auto& to = forward_dir ? history.back : history.forward;
  if (from.empty()) return false;
  const std::uint64_t e = from.back();
  from.pop_back();
  to.push_back(page);
  const std::uint64_t target = page_count == 0 ? 0 : std::min(e, page_count - 1);
  scrolling.scroll_to = ScrollTo{target, 0.0f};
  page = target;
  page_box_text = std::to_string(target + 1);
  return true;
}

// Labels are tried before numbers: when the fifth page is labelled "1", typing 1 goes there and
// not to the first page. Of equal labels the first wins.
bool DocView::go_to_typed(std::string_view typed, const std::vector<std::string>& labels) {
  const std::string_view text = ascii::trim(typed);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (labels[i].empty() || !folium_cos::ascii::ascii_iequal(labels[i], text)) continue;
    if (i >= page_count) return false;
    go_to_page(i);
    return true;
  }
  std::string_view digits = text;
  // std::from_chars takes no plus sign, so one is removed by hand.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return false;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return false;
  // Zero is tested first because n - 1 would wrap round in unsigned arithmetic.
  if (n == 0 || n - 1 >= page_count) return false;
  go_to_page(n - 1);
  return true;
}

void DocView::step_page(bool fwd) {
  if (layout == PageLayout::Single) {
    if (fwd)
      go_to_page(page + 1);
    else
      go_to_page(page == 0 ? 0 : page - 1);
    return;
  }
  const std::uint64_t f = spread_first(page, first_page_alone);
  if (fwd) {
    // The cover stands alone, so its next spread starts at 1, not 2. From page 4 the spread starts
    // at 3 and the step goes to 5.
    go_to_page(first_page_alone && page == 0 ? 1 : f + 2);
    return;
  }
  if (first_page_alone)
    go_to_page(f >= 2 ? f - 2 : 0);
  else
    go_to_page(page >= 2 ? f - 2 : 0);
}

// Returns true only when the page changed. A gesture value of 0 means freshly started, 1 continued
// from one just ended, and 2 none in progress; last_turn holds 1 for forward, 0 for back and 2 for
// no turn yet.
bool DocView::single_page_wheel(PagingEvent event, double time, bool allowed) {
  using Phase = PagingEvent::Phase;
  using Unit = PagingEvent::Unit;
  if (continuous || !std::isfinite(time)) return false;
  const double gap = time - scrolling.wheel.last_event;
  scrolling.wheel.last_event = time;
  if (gap > kGestureGap) scrolling.wheel.gesture = 2;
  if (event.phase == Phase::End || event.phase == Phase::Cancel) {
    // Only a gesture that wasn't itself a continuation can be continued, so a chain of quick
    // restarts becomes a fresh gesture at the second restart.
    scrolling.wheel.ended_fresh = scrolling.wheel.gesture == 0;
    scrolling.wheel.end_time = time;
    scrolling.wheel.gesture = 2;
    return false;
  }
  if (event.phase == Phase::Start) {
    if (scrolling.wheel.ended_fresh && time - scrolling.wheel.end_time <= kContinueGap) {
      // The gathered distance and last_turn are kept here, so the continuation can't turn a second
      // page the same way.
      scrolling.wheel.gesture = 1;
    } else {
      scrolling.wheel.gesture = 0;
      scrolling.wheel.accumulated = 0;
      scrolling.wheel.last_turn = 2;
    }
    scrolling.wheel.ended_fresh = false;
    return false;
  }
  const float delta = event.delta;
  if (delta == 0 || !std::isfinite(delta)) return false;
  const std::uint8_t direction = delta < 0 ? 1 : 0;
  const auto turn_page = [&] {
    // At the first or last page a step may change nothing, and the comparison reports that as no
    // turn.
    const std::uint64_t before = page;
    step_page(delta < 0);
    return page != before;
  };
  if (scrolling.wheel.gesture == 2) {
    if (time - scrolling.wheel.last_step > kStepGap) {
      // After a pause, a move of 10 points turns at once, while one of 5 is gathered below.
      const bool at_once =
          event.unit == Unit::Pages || (event.unit == Unit::Lines && std::fabs(delta) >= 1) ||
          (event.unit == Unit::Points && std::fabs(delta) >= kPointTurn && gap >= kPointTurnGap);
      if (at_once) {
        if (!allowed) return false;
        scrolling.wheel.accumulated = 0;
        scrolling.wheel.last_turn = direction;
        // This leaves last_step alone, so the next whole line step can turn another page at once.
        return turn_page();
      }
    } else if (gap > kStepGap) {
      scrolling.wheel.accumulated = 0;
      scrolling.wheel.last_turn = 2;
    }
  }
  scrolling.wheel.last_step = time;
  if (!allowed) {
    scrolling.wheel.accumulated = 0;
    return false;
  }
  // After a turn, more movement the same way is ignored until the direction reverses or last_turn
  // is cleared, so one long swipe turns one page.
  if (scrolling.wheel.last_turn != 2 && scrolling.wheel.last_turn == direction) return false;
  const float scaled = event.unit == Unit::Points ? delta : delta * kTurnDistance;
  // One event counts for at most one page. Moves of 25 and 20 points make 45 and turn the page,
  // and the 5 left over are dropped; half a line counts as 20.
  scrolling.wheel.accumulated += std::clamp(scaled, -kTurnDistance, kTurnDistance);
  if (std::fabs(scrolling.wheel.accumulated) < kTurnDistance) return false;
  scrolling.wheel.accumulated = 0;
  scrolling.wheel.last_turn = direction;
  return turn_page();
}

void DocView::go_to_dest(std::uint64_t index, const DestView& dest,
                         const std::vector<PageInfo>& pages) {
  go_to_page(index);
  // The old target goes, so a destination that sets none ends at the top of the page that
  // go_to_page chose.
  scrolling.dest_target.reset();
  if (page >= pages.size()) return;
  const PageInfo& info = pages[page];
  const auto& box = info.visible_box;
  const float w = std::max(box[2] - box[0], 0.001f);
  const float h = std::max(box[3] - box[1], 0.001f);
  const auto r = static_cast<std::uint16_t>((info.rotation + view_rotation) % 360);
  const auto turned = [&](std::optional<float> left, std::optional<float> top) {
    return turn(fraction(left, box[0], w, false), fraction(top, box[3], h, true), r);
  };
  const auto target_at = [&](std::optional<float> left, std::optional<float> top) {
    const auto [x, y] = turned(left, top);
    // With neither coordinate there is no target; with one, the other stays absent.
    if (x || y) scrolling.dest_target = DestTarget{x, y, page, {kLeft, 0}};
  };
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, DestView::Xyz>) {
          // Without a zoom, the present zoom and fit mode stay.
          if (v.zoom) {
            zoom = std::clamp(*v.zoom, kMinZoom, kMaxZoom);
            fit.reset();
            scrolling.zoom_anchor.reset();
          }
          target_at(v.left, v.top);
        } else if constexpr (std::is_same_v<T, DestView::Fit>) {
          fit = Fit::Page;
        } else if constexpr (std::is_same_v<T, DestView::FitH>) {
          fit = Fit::Width;
          target_at(std::nullopt, v.top);
        } else if constexpr (std::is_same_v<T, DestView::FitV>) {
          fit = Fit::Height;
          target_at(v.left, std::nullopt);
        } else if constexpr (std::is_same_v<T, DestView::FitR>) {
          const auto [ax, ay] = turned(v.left, v.top);
          const auto [bx, by] = turned(v.right, v.bottom);
          // This leaves only the visitor: the page has already changed, and zoom and fit stay as
          // they were.
          if (!ax || !ay || !bx || !by) return;
          float pw = info.size[0];
          float ph = info.size[1];
          // The size already follows the page's own rotation, so only the view's quarter turns
          // swap it.
          if (view_rotation == 90 || view_rotation == 270) std::swap(pw, ph);
          const float vw = std::fabs(*bx - *ax) * pw;
          const float vh = std::fabs(*by - *ay) * ph;
          if (vw >= 1 && vh >= 1 && drawn.viewport_width >= 1 && drawn.viewport_height >= 1) {
            const float zx = drawn.viewport_width / (vw * kPointScale);
            const float zy = drawn.viewport_height / (vh * kPointScale);
            // The smaller zoom shows the whole rectangle: if the width allows 4 and the height 6,
            // it takes 4.
            const float z = std::isnan(zy) ? zx : std::min(zx, zy);
            zoom = std::clamp(z, kMinZoom, kMaxZoom);
            fit.reset();
            scrolling.zoom_anchor.reset();
          }
          // The rectangle's centre is aimed at the middle of the viewport, even when the zoom was
          // left alone.
          scrolling.dest_target = DestTarget{
              (*ax + *bx) / 2, (*ay + *by) / 2, page, {drawn.viewport_width / 2, drawn.viewport_height / 2}};
        }
      },
      dest.value);
}

}  // namespace folium_ui::canvas
