// The date picker under a date field's editor: a month with its weekdays, stepped by a
// month at a time, whose day buttons give the date in the field's own pattern.

#include <algorithm>
#include <array>
#include <string>
#include <tuple>

#include "folium/ui/doc_view.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/widgets.hpp"
#include "loom/ui/gui/shadow.hpp"

namespace folium_ui::forms_ui {

namespace {

using namespace loom_ui::gui;

// Marked for translation with i18n::en and kept in English; month_name and the calendar's title
// translate an entry when they show it. The index is the month number less one.
constexpr std::array<const char*, 12> kMonths{
    i18n::en("January"), i18n::en("February"), i18n::en("March"),     i18n::en("April"),
    i18n::en("May"),     i18n::en("June"),     i18n::en("July"),      i18n::en("August"),
    i18n::en("September"), i18n::en("October"), i18n::en("November"), i18n::en("December")};

constexpr float kCellW = 28;
constexpr float kCellH = 22;
constexpr float kGapX = 4;
constexpr float kGapY = 2;
constexpr float kMargin = 8;

// Days from 1970-01-01 in the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, std::uint32_t m, std::uint32_t d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at its very end.
  y -= m <= 2 ? 1 : 0;
  // Integer division truncates toward zero, so a negative year is moved down by 399 first to round
  // toward the earlier era: for -1, -400 / 400 gives era -1 and the year of era below is 399,
  // never negative.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<std::uint32_t>(y - era * 400);
  // March becomes month 0, and the fraction yields the days before each month: 1 March gives (0 +
  // 2) / 5 = 0, 1 April gives (153 + 2) / 5 = 31.
  const std::uint32_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const std::uint32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. The last constant moves day 0 to 1970-01-01: that date
  // counts as year 1969, era 4, day of era 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// A month outside 1 to 12 is pulled to the nearer end, 0 to January and 13 to December, so that
// kMonths is not indexed out of range.
std::uint32_t shown_month_number(std::uint32_t m) { return std::clamp<std::uint32_t>(m, 1, 12); }

// The context lets a language use another form of the month's name inside a full date than it uses
// standing alone.
std::string_view month_name(std::uint32_t m, std::string_view context) {
  return i18n::tr_ctx(context, kMonths[shown_month_number(m) - 1]);
}

}  // namespace

// The length of the month is the distance between its first day and the first day of the next, so
// leap years need no case of their own here.
MonthGrid month_grid(std::int32_t year, std::uint32_t month) {
  month = shown_month_number(month);
  const std::int64_t first = days_from_civil(year, month, 1);
  const auto [ny, nm] = step_month(year, month, true);
  const std::int64_t next = days_from_civil(ny, nm, 1);
  MonthGrid g;
  // Day 0 was a Thursday, which is 4 when Sunday is 0. The second remainder keeps dates before
  // 1970 in 0 to 6. February 1970 starts on day 31, and 35 % 7 = 0 is a Sunday.
  g.first_weekday = static_cast<std::uint32_t>(((first + 4) % 7 + 7) % 7);
  g.days = static_cast<std::uint32_t>(next - first);
  // Rounds up to whole weeks: an offset of 6 with 31 days gives 43 / 7 = 6 rows, an offset of 0
  // with 28 days gives 34 / 7 = 4.
  g.rows = (g.first_weekday + g.days + 6) / 7;
  return g;
}

std::pair<std::int32_t, std::uint32_t> step_month(std::int32_t year, std::uint32_t month,
                                                  bool forward) {
  month = shown_month_number(month);
  if (forward) return month == 12 ? std::pair{year + 1, 1u} : std::pair{year, month + 1};
  return month == 1 ? std::pair{year - 1, 12u} : std::pair{year, month - 1};
}

// A month reached with the step buttons wins over the date typed in the field, or stepping would
// jump back at once; today's month serves when the text does not parse.
std::pair<std::int32_t, std::uint32_t> month_to_show(const Focus& focus, std::string_view pattern,
                                                     const folium_engine::dates::Day& today) {
  if (focus.shown_month) return *focus.shown_month;
  if (const auto d = folium_forms::af::parse_date(focus.text, pattern))
    return {static_cast<std::int32_t>(d->year), static_cast<std::uint32_t>(d->month)};
  return {static_cast<std::int32_t>(today.year), today.month};
}

std::optional<std::string> calendar(loom_ui::gui::Context& ctx, canvas::DocView& view,
                                    FormView& form, float x, float y, std::string_view pattern,
                                    const folium_engine::dates::Day& today) {
  if (!form.focus) return std::nullopt;
  // A copy, so the text read below does not depend on form.focus, which is tested again before it
  // is written at the end.
  const Focus focus = *form.focus;
  std::int32_t year = 0;
  std::uint32_t month = 1;
  std::tie(year, month) = month_to_show(focus, pattern, today);
  month = shown_month_number(month);
  const auto selected = folium_forms::af::parse_date(focus.text, pattern);
  const MonthGrid grid = month_grid(year, month);
  // Seven columns with six gaps between them and a margin on both sides: 196 + 24 + 16 = 236.
  const float width = 7 * kCellW + 6 * kGapX + 2 * kMargin;
  // Each day row is counted with the gap above it, so the last row ends exactly one margin above
  // the frame's bottom. Five rows give 8 + 22 + 6 + 22 + 120 + 8 = 186. A change to the spacing in
  // the drawing below has to be made here too.
  const float height = kMargin + kCellH + 6 + kCellH + static_cast<float>(grid.rows) * (kCellH + kGapY) +
                       kMargin;
  const Rect frame{x, y + 2, x + width, y + 2 + height};
  // The document's number keeps the layers of pickers in different documents apart.
  const std::string name = "date-picker#" + std::to_string(view.doc.value);
  // The layer is wider than the frame at the sides and below, which leaves room for the shadow.
  loom_ui::gui::Ui area = ctx.layer_ui(name.c_str(), {frame.x0 - 20, frame.y0, frame.x1 + 20, frame.y1 + 20});
  const theme::Tokens t = theme::Tokens::get(ctx);
  loom_ui::gui::paint_shadow(ctx, area.painter(), frame, t.shadow, 16);
  widgets::paint_popup_frame(area, t, frame);
  (void)area.interact("date-picker", frame, Role::Group, "", {false, false, false});
  const theme::FontId font{"proportional", 12};
  const theme::FontId strong{"semibold", 12};
  std::optional<std::string> picked;
  // The header: the two month steps and the month shown.
  const float hx = frame.x0 + kMargin;
  const float hy = frame.y0 + kMargin;
  const Rect prev{hx, hy, hx + kCellH, hy + kCellH};
  const Rect next{frame.x1 - kMargin - kCellH, hy, frame.x1 - kMargin, hy + kCellH};
  loom_ui::gui::WidgetFlags clickable;
  clickable.clickable = true;
  const auto step_button = [&](const char* salt, Rect r, std::string_view glyph,
                               std::string_view tip) {
    // The interaction comes before the painting because the fill depends on its hover state. The
    // tip serves both as the button's accessible name and as its hover text.
    auto b = area.interact(salt, r, Role::Button, std::string(i18n::t(tip)), {}, clickable);
    area.painter().rect_filled(r, b.hovered ? t.hover : t.raised, 4);
    const Vec2 s = theme::text_size(ctx, font, glyph);
    theme::paint_text(area, {(r.x0 + r.x1 - s.x) / 2, (r.y0 + r.y1 - s.y) / 2}, font, t.text,
                      glyph);
    widgets::hover_text(area, b, i18n::t(tip));
    return b.clicked;
  };
  if (step_button("previous-month", prev, "\u2039", i18n::en("Previous month")))
    std::tie(year, month) = step_month(year, month, false);
  if (step_button("next-month", next, "\u203a", i18n::en("Next month")))
    std::tie(year, month) = step_month(year, month, true);
  // month is a valid index here: it was clamped above, and step_month returns 1 to 12.
  const std::string title = i18n::fmt(
      i18n::t("{month} {y}"), {{"month", i18n::t(kMonths[month - 1])}, {"y", std::to_string(year)}});
  const Vec2 ts = theme::text_size(ctx, strong, title);
  theme::paint_text(area, {(frame.x0 + frame.x1 - ts.x) / 2, hy + (kCellH - ts.y) / 2}, strong,
                    t.text, title);
  // The weekdays, then the days; weeks start on Sunday.
  const std::array<std::string_view, 7> weekdays{
      i18n::tr_ctx("calendar weekday", "Su"), i18n::tr_ctx("calendar weekday", "Mo"),
      i18n::tr_ctx("calendar weekday", "Tu"), i18n::tr_ctx("calendar weekday", "We"),
      i18n::tr_ctx("calendar weekday", "Th"), i18n::tr_ctx("calendar weekday", "Fr"),
      i18n::tr_ctx("calendar weekday", "Sa")};
  const float gx = frame.x0 + kMargin;
  float gy = hy + kCellH + 6;
  for (std::size_t i = 0; i < 7; ++i) {
    const float cx = gx + static_cast<float>(i) * (kCellW + kGapX);
    const Vec2 s = theme::text_size(ctx, font, weekdays[i]);
    theme::paint_text(area, {cx + (kCellW - s.x) / 2, gy + (kCellH - s.y) / 2}, font,
                      t.text_muted, weekdays[i]);
  }
  gy += kCellH + kGapY;
  const std::uint32_t cells = grid.rows * 7;
  // Cell i lies in column i % 7 and row i / 7. With a first weekday of 3 and 30 days, cell 3 is
  // day 1 and cell 32 is day 30, in column 4 of row 4; cells outside 3 to 32 stay empty.
  for (std::uint32_t i = 0; i < cells; ++i) {
    if (i < grid.first_weekday || i >= grid.first_weekday + grid.days) continue;
    const std::uint32_t day = i - grid.first_weekday + 1;
    const float cx = gx + static_cast<float>(i % 7) * (kCellW + kGapX);
    const float cy = gy + static_cast<float>(i / 7) * (kCellH + kGapY);
    const Rect cell{cx, cy, cx + kCellW, cy + kCellH};
    const bool is_today = today.year == year && today.month == month && today.day == day;
    // Text that does not parse under the pattern leaves every day unselected.
    const bool is_selected = selected && selected->year == year &&
                             static_cast<std::uint32_t>(selected->month) == month &&
                             static_cast<std::uint32_t>(selected->day) == day;
    const std::string tip =
        i18n::fmt(i18n::t("{month} {day}, {y}"), {{"month", month_name(month, "calendar date")},
                                                  {"day", std::to_string(day)},
                                                  {"y", std::to_string(year)}});
    // A copy for each day, so the selected mark does not carry over to the next one.
    loom_ui::gui::WidgetFlags flags = clickable;
    flags.selected = is_selected;
    const std::string salt = "day-" + std::to_string(day);
    auto b = area.interact(salt.c_str(), cell, Role::Button, std::to_string(day), {}, flags);
    if (is_selected)
      area.painter().rect_filled(cell, t.accent, 4);
    else if (b.hovered)
      area.painter().rect_filled(cell, t.hover, 4);
    const std::string text = std::to_string(day);
    const theme::FontId& f = is_today ? strong : font;
    const Vec2 s = theme::text_size(ctx, f, text);
    theme::paint_text(area, {cx + (kCellW - s.x) / 2, cy + (kCellH - s.y) / 2}, f,
                      is_selected ? t.accent_text : t.text, text);
    widgets::hover_text(area, b, tip);
    if (b.clicked) {
      // Only the date parts are set; other parts a pattern may ask for come from DateTime's
      // defaults. The text is returned to the caller, and the focus text is left as it was.
      folium_forms::af::DateTime d;
      d.year = year;
      d.month = static_cast<decltype(d.month)>(month);
      d.day = static_cast<decltype(d.day)>(day);
      picked = folium_forms::af::format_date(d, pattern);
    }
  }
  if (form.focus) {
    // Remembers a step for the next call, where month_to_show reads it first.
    form.focus->shown_month = std::pair{year, month};
    form.focus->picker_rect = frame;
  }
  return picked;
}

}  // namespace folium_ui::forms_ui
