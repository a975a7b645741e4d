// The stamp palette of the tools panel's "stamp" group: the 22 standard stamps as small
// previews in three categories, then the custom stamps.

#include <algorithm>
#include <array>

#include "folium/annot/annot.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/look/logo.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/comments/stamp_palette.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::panels {
namespace gui = loom_ui::gui;
using theme::Tokens;
using folium_annot::StampKind;

namespace {

// The category decides how preview() draws a stamp: SignHere gets a filled tag, the other two a
// framed box, and Dynamic adds a by-line to that box.
enum class Category : std::uint8_t { StandardBusiness, SignHere, Dynamic };

struct PaletteStamp {
  theme::Color colour;
  Category category;
};

constexpr theme::Color kGreen = theme::rgb(0x218c21);
constexpr theme::Color kRed = theme::rgb(0xcc1919);
constexpr theme::Color kBlue = theme::rgb(0x194cb2);
constexpr theme::Color kOrange = theme::rgb(0xd8590c);
constexpr Category kBusiness = Category::StandardBusiness;

// By kind, in `StampKind` order.
constexpr std::array<PaletteStamp, StampKind::COUNT> kStamps{{
    {kGreen, kBusiness},          {kGreen, kBusiness},          {kRed, kBusiness},
    {kBlue, kBusiness},           {kGreen, kBusiness},          {kBlue, kBusiness},
    {kBlue, kBusiness},           {kBlue, kBusiness},           {kRed, kBusiness},
    {kRed, kBusiness},            {kBlue, kBusiness},           {kRed, kBusiness},
    {kGreen, Category::SignHere}, {kOrange, Category::SignHere}, {kRed, Category::SignHere},
    {kOrange, Category::SignHere}, {kOrange, Category::SignHere}, {kGreen, Category::Dynamic},
    {kRed, Category::Dynamic},    {kGreen, Category::Dynamic},  {kGreen, Category::Dynamic},
    {kBlue, Category::Dynamic},
}};

// One titled run of the palette. The loop in stamp_palette() walks every value from first to last,
// so the kinds of a section must be consecutive in StampKind.
struct Section {
  std::string_view title;
  Category category;
  std::uint8_t first, last;  // kinds, inclusive
};
// Sections appear in this order, which is not the order of the kinds: the dynamic entries come
// last in kStamps but first on screen. A kind moved to another section needs its range here and
// its category in kStamps changed together.
constexpr std::array<Section, 3> kSections{{
    {i18n::en("Dynamic"), Category::Dynamic, StampKind::DynApproved, StampKind::DynRevised},
    {i18n::en("Sign Here"), Category::SignHere, StampKind::Accepted, StampKind::Witness},
    {i18n::en("Standard Business"), kBusiness, StampKind::Approved, StampKind::Void},
}};

// Leaves 5 points above and 5 below the 28-point box: 5 + 28 + 5 = 38.
constexpr float kStampRowHeight = 38;
constexpr float kBoxHeight = 28;
constexpr float kBoxWidth = 200;
// How far the tip of a Sign Here tag reaches into the box: 0.45 * 28 = 12.6 points.
constexpr float kTagPoint = 0.45f * kBoxHeight;
// The dynamic stamps' sample by-line, as the stamp shows it (not a sentence to translate).
constexpr std::string_view kByLine = "By name at time, date";

// `text` fitted to `width`, painted centred on `centre` and clipped to `clip`.
void centred(Ui& ui, const char* salt, std::string_view text, const theme::FontId& font,
             theme::Color colour, float width, gui::Vec2 centre, Rect clip) {
  // The fitted text is what gets measured and painted, so a shortened label is still centred.
  // Nothing is painted when no text is left.
  const std::string shown = widgets::left_text(ui.ctx(), text, font, width);
  if (shown.empty()) return;
  const gui::Vec2 s = theme::text_size(ui.ctx(), font, shown);
  // Intersected with the current clip, so a row partly scrolled out of view cannot paint its text
  // outside the visible area.
  Ui clipped = ui.child(salt, clip.intersect(ui.clip()));
  theme::paint_text(clipped, {centre.x - s.x / 2, centre.y - s.y / 2}, font, colour, shown);
}

void preview(Ui& ui, StampKind kind, Rect box) {
  // The kind's value is the index into kStamps, so it must be below StampKind::COUNT.
  const PaletteStamp& stamp = kStamps[kind.value];
  const float middle = (box.y0 + box.y1) / 2;
  const Rect text_clip{box.x0 + 3, box.y0 + 3, box.x1 - 3, box.y1 - 3};
  const theme::FontId label_font = theme::semibold(11);
  if (stamp.category == Category::SignHere) {
    auto painter = ui.painter();
    // Starts at the tip, halfway down the left edge, and goes clockwise on screen. The outline
    // must stay convex because convex_filled() fills it.
    const gui::Vec2 points[5] = {{box.x0, middle},
                              {box.x0 + kTagPoint, box.y0},
                              {box.x1, box.y0},
                              {box.x1, box.y1},
                              {box.x0 + kTagPoint, box.y1}};
    painter.convex_filled(points, {stamp.colour.r, stamp.colour.g, stamp.colour.b, 255});
    // Moved right by half the tip, 6.3 points, which centres the label in the rectangular part of
    // the tag rather than in the whole box.
    centred(ui, "stamp-label", kind.label(), label_font, theme::kWhite, box.width() - 10,
            {(box.x0 + box.x1) / 2 + kTagPoint / 2, middle}, text_clip);
    return;
  }
  ui.painter().rect_filled(box, theme::scale(stamp.colour, 26.0f / 255.0f), 5);
  ui.painter().rect_stroke(box, stamp.colour, 1.5f, 5);
  const bool dynamic = stamp.category == Category::Dynamic;
  // With a by-line, the label moves up 4 points. In a 28-point box its centre is then 10 points
  // from the top and the by-line's is at 22.
  centred(ui, "stamp-label", kind.label(), label_font, stamp.colour, box.width() - 10,
          {(box.x0 + box.x1) / 2, middle - (dynamic ? 4.0f : 0.0f)}, text_clip);
  if (dynamic)
    centred(ui, "stamp-by-line", kByLine, theme::proportional(7.5f), stamp.colour,
            box.width() - 8, {(box.x0 + box.x1) / 2, box.y1 - 6},
            {box.x0 + 2, box.y0 + 2, box.x1 - 2, box.y1 - 2});
}

// Compares the kind's name, not its label, because CustomStamps::arm() stores the name in the
// tool's sub. No armed tool means no stamp is selected.
bool armed(const services::Workspace& workspace, StampKind kind) {
  const canvas::QuickTool* tool = workspace.armed();
  return tool != nullptr && tool->is(canvas::QuickTool::Kind::Stamp) && tool->sub == kind.name();
}

}  // namespace

namespace {
// Takes 8 points off each side of the row. A 150-point row gives 134, a 300-point row is held at
// 200, and a row under 16 gives 0 rather than a negative width.
float box_width(float row_width) { return std::clamp(row_width - 16, 0.0f, kBoxWidth); }
}  // namespace

// Repeats the font and the width that preview() uses for its label, so it yields the text shown in
// the palette. Change the two together.
std::string stamp_preview_label(gui::Context& ctx, StampKind kind, float row_width) {
  return widgets::left_text(ctx, kind.label(), theme::semibold(11), box_width(row_width) - 10);
}

float stamp_palette(const services::Workspace& workspace, CustomStamps& stamps, Ui& ui, float top,
                    const Tokens& tokens) {
  auto& ctx = ui.ctx();
  const float x0 = ui.rect().x0;
  const float width = ui.rect().width();
  float y = top;
  for (const Section& section : kSections) {
    y = widgets::section_title(ui, {x0, y}, section.title);
    for (std::uint8_t k = section.first; k <= section.last; ++k) {
      const StampKind kind{static_cast<StampKind::Value>(k)};
      const Rect row{x0, y, x0 + width, y + kStampRowHeight};
      const bool selected = armed(workspace, kind);
      gui::WidgetFlags flags;
      flags.selected = selected;
      flags.clickable = true;
      // The kind is part of the id, so the "stamp" widget in each row stays distinct.
      Ui cell = ui.child(static_cast<std::uint64_t>(0x57a3'9000 + k), ui.rect());
      const auto response =
          cell.interact("stamp", row, gui::Role::Button, std::string(kind.label()), {}, flags);
      const auto [h, p] = theme::Press::track(ctx, response);
      theme::Color bg;
      if (selected) {
        // A selected row keeps its accent tint under the pointer: hovering moves it only 16% of
        // the way to the full accent.
        const theme::Color base = theme::mix(tokens.accent_tint, tokens.accent, 0.16f);
        bg = theme::mix(theme::mix(tokens.accent_tint, base, h), tokens.selection, p);
      } else {
        bg = theme::mix(theme::mix(theme::kTransparent, tokens.hover, h), tokens.pressed, p);
      }
      if (bg.a != 0) cell.painter().rect_filled(row, bg, 6);
      // The box moves down with p while the row itself stays put, so the press effect does not
      // change the area that takes the click.
      const Rect box{row.x0 + 8, row.y0 + 5 + p,
                     row.x0 + 8 + box_width(width),
                     row.y0 + 5 + p + kBoxHeight};
      preview(cell, kind, box);
      if (response.hovered) ctx.set_cursor(gui::Cursor::PointingHand);
      // `selected` was read before this click, so this row's highlight changes the next time the
      // palette is drawn.
      if (response.clicked) stamps.arm(kind);
      y = row.y1;
    }
  }
  return stamps.palette_section(ui, y, tokens.text_muted);
}

}  // namespace folium_ui::panels
