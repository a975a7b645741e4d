// The colour swatches and the fill chooser. Every grid keeps whether its picker is open
// and the picker's working colour in the toolkit's memory under the grid's own id; the
// recent custom colours live under one fixed id that every grid of the window shares.

#include "folium/ui/look/swatches.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"
#include "loom/ui/gui/imgui_windows.hpp"

namespace folium_ui::swatches {

namespace {

using loom_ui::gui::Color;

constexpr std::size_t kRecentMax = 5;
constexpr float kDisc = 9;
constexpr float kRing = 11;
constexpr float kPickerSide = 162;
constexpr Color kOutline{0, 0, 0, 40};

// The palette names, listed for the catalogues.
[[maybe_unused]] constexpr const char* kNames[] = {
    i18n::en("Yellow"), i18n::en("Orange"),     i18n::en("Red"),   i18n::en("Pink"),
    i18n::en("Purple"), i18n::en("Blue"),       i18n::en("Light blue"), i18n::en("Green"),
    i18n::en("Gray"),   i18n::en("Black")};

struct RecentColours {
  std::vector<Rgb> list;
};
constexpr Id kRecentId = 0x7265'6365'6e74'636cULL;

struct GridState {
  bool open = false;
  std::optional<std::array<std::uint8_t, 3>> working;
};

double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

std::array<std::uint8_t, 3> seed(std::optional<Rgb> current) {
  return current ? to_rgb8(*current) : std::array<std::uint8_t, 3>{0, 0, 0};
}

void mark_ring(loom_ui::gui::Painter& painter, Vec2 c) {
  painter.circle_stroke(c, kRing, kMarkRing, 1.5f, 32);
}

// "#rrggbb" as a colour.
std::optional<std::array<std::uint8_t, 3>> parse_hex(std::string_view s) {
  if (s.size() != 7 || s[0] != '#') return std::nullopt;
  unsigned v = 0;
  const auto [end, ec] = std::from_chars(s.data() + 1, s.data() + 7, v, 16);
  if (ec != std::errc{} || end != s.data() + 7) return std::nullopt;
  return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(v >> 16),
                                     static_cast<std::uint8_t>(v >> 8),
                                     static_cast<std::uint8_t>(v)};
}

std::string hex8(const std::array<std::uint8_t, 3>& c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c[0], c[1], c[2]);
  return buf;
}

// "Other colour…": an empty circle with a plus; its selected state is the open flag.
Response other_button(Ui& ui, Vec2 at, bool open) {
  auto& ctx = ui.ctx();
  const Rect cell{at.x, at.y, at.x + kSwatchCell, at.y + kSwatchCell};
  loom_ui::gui::WidgetFlags flags;
  flags.selected = open;
  const std::string label(i18n::t("Other colour…"));
  Response r = ui.interact("other-colour", cell, Role::Button, label, {}, flags);
  const Color fg = theme::style(ctx).visuals.inactive.fg_stroke.color;
  const auto dim = [](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::lround(static_cast<double>(v) * 0.6));
  };
  const Color weak{dim(fg.r), dim(fg.g), dim(fg.b), dim(fg.a)};
  // Drawn in the clip the layer has: the ring stands out of the cell.
  auto painter = ui.painter().in_current_clip();
  const Vec2 c{(cell.x0 + cell.x1) / 2, (cell.y0 + cell.y1) / 2};
  painter.circle_stroke(c, kDisc, weak, 1, 32);
  painter.line({c.x - 4.5f, c.y}, {c.x + 4.5f, c.y}, fg, 1.5f);
  painter.line({c.x, c.y - 4.5f}, {c.x, c.y + 4.5f}, fg, 1.5f);
  if (open || r.hovered) mark_ring(painter, c);
  if (r.hovered) ctx.set_cursor(loom_ui::gui::Cursor::PointingHand);
  widgets::hover_text(ui, r, label);
  return r;
}

// The toolkit's picker over `frame` editing `rgb`; a "#rrggbb" value set through the
// registry on the picker's area takes the colour too.
void picker(Ui& ui, Rect frame, std::array<std::uint8_t, 3>& rgb) {
  auto& ctx = ui.ctx();
  const Response area = ui.interact("picker", frame, Role::Group, std::string(i18n::t("Other colour…")),
                                    loom_ui::gui::Sense{false, false, false}, {}, hex8(rgb));
  if (area.value_set)
    if (const auto typed = parse_hex(*area.value_set)) rgb = *typed;
  float value[3] = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f};
  const std::string name = "##swatch-picker" + std::to_string(ui.id());
  const bool picked = loom_ui::gui::colour_picker(ctx, frame, name, value, true);
  if (picked)
    for (int i = 0; i < 3; ++i)
      rgb[i] = static_cast<std::uint8_t>(std::lround(std::clamp(value[i], 0.0f, 1.0f) * 255));
}

}  // namespace

bool close_colours(const Rgb& a, const Rgb& b) {
  for (int i = 0; i < 3; ++i)
    if (!(std::abs(a[i] - b[i]) < kCloseColour)) return false;
  return true;
}

const NamedColour* palette_colour(const Rgb& c) {
  for (const auto& entry : PALETTE)
    if (close_colours(entry.rgb, c)) return &entry;
  return nullptr;
}

std::array<std::uint8_t, 3> to_rgb8(const Rgb& c) {
  std::array<std::uint8_t, 3> out{};
  for (int i = 0; i < 3; ++i) out[i] = static_cast<std::uint8_t>(std::lround(clamp01(c[i]) * 255.0));
  return out;
}

Rgb from_rgb8(const std::array<std::uint8_t, 3>& c) {
  return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0};
}

Color to_color(const Rgb& c) {
  const auto b = to_rgb8(c);
  return {b[0], b[1], b[2], 255};
}

std::string hex_name(const Rgb& c) { return hex8(to_rgb8(c)); }

Response swatch(Ui& ui, Vec2 at, const Rgb& colour, bool selected, std::string_view name,
                std::uint64_t salt) {
  auto& ctx = ui.ctx();
  const Rect cell{at.x, at.y, at.x + kSwatchCell, at.y + kSwatchCell};
  Ui own = ui.child(salt, cell);
  loom_ui::gui::WidgetFlags flags;
  flags.selected = selected;
  Response r = own.interact("swatch", cell, Role::Button, std::string(name), {}, flags);
  auto painter = own.painter().in_current_clip();
  const Vec2 c{(cell.x0 + cell.x1) / 2, (cell.y0 + cell.y1) / 2};
  painter.circle_filled(c, kDisc, to_color(colour), 32);
  painter.circle_stroke(c, kDisc, kOutline, 1, 32);
  if (selected || r.hovered) mark_ring(painter, c);
  if (r.hovered) ctx.set_cursor(loom_ui::gui::Cursor::PointingHand);
  widgets::hover_text(own, r, name);
  return r;
}

SwatchPick swatch_grid(Ui& ui, Vec2 at, std::optional<Rgb> current) {
  auto& ctx = ui.ctx();
  const Id key = loom_ui::gui::derive_id(ui.id(), "swatch-grid");
  GridState state = ctx.memory<GridState>(key);
  SwatchPick out;
  // The palette: Yellow … Purple and "Other colour…", then Blue … Black.
  const float step = kSwatchCell + kSwatchGap;
  for (std::size_t i = 0; i < PALETTE.size(); ++i) {
    const std::size_t row = i < 5 ? 0 : 1;
    const std::size_t col = i < 5 ? i : i - 5;
    const Vec2 p{at.x + step * static_cast<float>(col), at.y + step * static_cast<float>(row)};
    const bool marked = current && close_colours(*current, PALETTE[i].rgb);
    if (swatch(ui, p, PALETTE[i].rgb, marked, i18n::t(PALETTE[i].name), i + 1).clicked)
      out.chosen = PALETTE[i].rgb;
  }
  if (other_button(ui, {at.x + step * 5, at.y}, state.open).clicked) {
    state.open = !state.open;
    state.working = seed(current);
  }
  float width = step * 6 - kSwatchGap;
  float y = at.y + step * 2 - kSwatchGap;
  // The recent custom colours, when there are any.
  const std::vector<Rgb> recent = recent_custom_colours(ctx);
  if (!recent.empty()) {
    const theme::FontId font{"proportional", 12};
    y += kSwatchGap;
    const std::string_view label = i18n::t("Recent colours");
    const Vec2 size = theme::text_size(ctx, font, label);
    (void)ui.interact("recent-label", {at.x, y, at.x + size.x, y + size.y}, Role::Label,
                      std::string(label), loom_ui::gui::Sense{false, false, false});
    theme::paint_text(ui, {at.x, y}, font, theme::Tokens::get(ctx).text_muted, label);
    y += size.y + 4;
    float x = at.x;
    for (std::size_t i = 0; i < recent.size(); ++i) {
      if (x > at.x && x + kSwatchCell > at.x + width) {
        x = at.x;
        y += step;
      }
      const bool marked = current && close_colours(*current, recent[i]);
      if (swatch(ui, {x, y}, recent[i], marked, hex_name(recent[i]), 100 + i).clicked)
        out.chosen = recent[i];
      x += step;
    }
    y += kSwatchCell;
  }
  // The picker with "Apply", while open and nothing else was chosen.
  if (state.open && !out.chosen) {
    std::array<std::uint8_t, 3> working = state.working.value_or(seed(current));
    y += kSwatchGap;
    const Rect frame{at.x, y, at.x + kPickerSide, y + kPickerSide};
    picker(ui, frame, working);
    state.working = working;
    width = std::max(width, kPickerSide);
    y = frame.y1 + kSwatchGap;
    const Response apply = widgets::pill_button(ui, {at.x, y}, i18n::t("Apply"), true);
    y = apply.rect.y1;
    if (apply.clicked) {
      const Rgb made = from_rgb8(working);
      remember_custom_colour(ctx, made);
      out.chosen = made;
    }
  }
  if (out.chosen) state.open = false;
  ctx.memory<GridState>(key) = state;
  out.size = {width, y - at.y};
  return out;
}

FillPick fill_picker(Ui& ui, Vec2 at, std::optional<Rgb> current) {
  auto& ctx = ui.ctx();
  Ui own = ui.child("fill-picker", ui.rect());
  const float grid_w = (kSwatchCell + kSwatchGap) * 6 - kSwatchGap;
  const std::string_view none = i18n::t("No fill");
  const float none_w = theme::text_size(ctx, theme::style(ctx).text_styles.at(theme::TextStyle::Body), none).x + 20;
  const float column = std::max(grid_w, none_w);
  FillPick out;
  const Response r = widgets::selectable(own, {at.x + (column - none_w) / 2, at.y}, none, !current);
  if (r.clicked) out.choice = NoFill{};
  const float top = r.rect.y1 + kSwatchGap;
  const SwatchPick grid = swatch_grid(own, {at.x + (column - grid_w) / 2, top}, current);
  if (grid.chosen) out.choice = *grid.chosen;
  out.size = {std::max(column, grid.size.x), top + grid.size.y - at.y};
  return out;
}

std::vector<Rgb> recent_custom_colours(loom_ui::gui::Context& ctx) {
  return ctx.memory<RecentColours>(kRecentId).list;
}

void remember_custom_colour(loom_ui::gui::Context& ctx, const Rgb& colour) {
  for (double v : colour)
    if (!std::isfinite(v)) return;
  if (palette_colour(colour) != nullptr) return;
  const Rgb clamped{clamp01(colour[0]), clamp01(colour[1]), clamp01(colour[2])};
  auto& list = ctx.memory<RecentColours>(kRecentId).list;
  std::erase_if(list, [&](const Rgb& c) { return close_colours(c, clamped); });
  list.insert(list.begin(), clamped);
  if (list.size() > kRecentMax) list.resize(kRecentMax);
}

}  // namespace folium_ui::swatches
