// The Set Page Boxes dialog: the box, the unit, the four margins read from the current
// page, the pages, a preview of the page with its boxes, and the edit OK applies.

#include "folium/engine/edit.hpp"
#include "folium/ui/pages/page_boxes.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "folium/cos/decimal.hpp"
#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/engine/document.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/shared/dialog_services.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"
#include "pages/text_combo.hpp"

namespace folium_ui::pageboxes {

using Edit = folium_engine::Edit;
using folium_organize::boxes::PageBoxes;
using folium_organize::boxes::Rect;

// The page boxes are read again when the document id or the generation differs from the last read,
// so a change that left both alone would go unnoticed. The held flag covers the first call, when
// the stored id and generation describe no read yet. The result refers to the list kept in this
// object, and a later refresh replaces its contents.
const std::vector<PageBoxes>& BoxesRead::of(const folium_engine::Document& document) {
  if (!held || doc != document.id.value || generation != document.generation) {
    boxes = document.page_boxes();
    doc = document.id.value;
    generation = document.generation;
    held = true;
    ++reads;
  }
  return boxes;
}

namespace {

// Kind 1 and any number without a case give the crop box, so this never fails on an unexpected
// kind.
const Rect& box_of(const PageBoxes& boxes, std::uint8_t kind) {
  switch (kind) {
    case 0: return boxes.media;
    case 2: return boxes.bleed;
    case 3: return boxes.trim;
    case 4: return boxes.art;
    default: return boxes.crop;
  }
}

// Negative input becomes 0, so a box reaching outside the media box gives a margin of 0 on that
// side. For example, 12.346 becomes 12.35 and -3 becomes 0.
double hundredths(double v) {
  // Round half away from zero.
  return std::round(std::max(v, 0.0) * 100) / 100;
}

}  // namespace

// The order is left, bottom, right, top, and the other code indexes margins by it. With media 0 0
// 612 792 and a box of 36 18 576 756, the result is 36, 18, 36, 36. The media box is the reference
// itself, so its margins start at zero.
std::array<double, 4> margins_of(const PageBoxes& boxes, std::uint8_t kind) {
  if (kind == 0) return {0, 0, 0, 0};
  const Rect& m = boxes.media;
  const Rect& b = box_of(boxes, kind);
  return {hundredths(b[0] - m[0]), hundredths(b[1] - m[1]), hundredths(m[2] - b[2]),
          hundredths(m[3] - b[3])};
}

// Points per one unit: typed values are multiplied by this and shown values divided by it. One
// inch is 72 points and one millimetre about 2.83.
double points_per(units::Unit unit) {
  switch (unit) {
    case units::Unit::Millimetres: return 72 / 25.4;
    case units::Unit::Centimetres: return 72 / 2.54;
    case units::Unit::Points: return 1;
    case units::Unit::Inches: break;
  }
  return 72;
}

// Rounds to two places in the chosen unit, so the text can be coarser than the stored margin: 10
// points in inches shows as 0.14, which would read back as 10.08. This is why the draft keeps
// points and treats the text as display.
std::string shown_margin(double points, units::Unit unit) {
  return folium_cos::short_decimal(std::round(points / points_per(unit) * 100) / 100, 2);
}

// Accepts a comma or a point as the decimal mark and ignores spaces at either end, so " 1,5 " in
// inches gives 108 points. Blank text, trailing characters such as "5mm", a second mark as in
// "1,234.5", and infinite or NaN values give no result.
std::optional<double> typed_margin(std::string_view text, units::Unit unit) {
  std::string plain(text);
  std::replace(plain.begin(), plain.end(), ',', '.');
  const auto first = plain.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const auto last = plain.find_last_not_of(' ');
  plain = plain.substr(first, last - first + 1);
  double value = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // from_chars stops at the first character it can't use and still reports success, so the end
  // pointer must be checked as well as the error code.
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
    return std::nullopt;
  return value * points_per(unit);
}

// Gives no edit when the draft's page choice is empty. Otherwise the margins, still in points, go
// into the edit in their left, bottom, right, top order.
std::optional<Edit> edit_of(const BoxesDraft& draft, std::size_t current, std::size_t count) {
  auto pages = draft.pages(current, count);
  if (pages.empty()) return std::nullopt;
  Edit::SetPageBox set;
  set.pages = std::move(pages);
  set.box = static_cast<Edit::BoxKind>(std::min<std::uint8_t>(draft.kind, 4));
  const auto& m = draft.margins;
  const bool any = std::any_of(m.begin(), m.end(), [](double v) { return v != 0; });
  // For a box other than the media box, four zero margins mean removing the box rather than
  // setting it. The media box is sent as margins even when they are all zero.
  if (any || draft.kind == 0)
    set.setting.value = Edit::BoxSetting::Margins{m[0], m[1], m[2], m[3]};
  else
    set.setting.value = Edit::BoxSetting::Remove{};
  return Edit{std::move(set)};
}

}  // namespace folium_ui::pageboxes

namespace folium_ui::dialogs {

using i18n::fmt;
using i18n::t;
using namespace loom_ui::gui;
using pageboxes::BoxesDraft;
using PdfRect = folium_organize::boxes::Rect;

namespace {

constexpr float kBoxesRow = 30;
constexpr float kBoxesCombo = 120;  // the narrowest the box and unit drop-downs get

// The combo's entries in their order, with the draft's number of each box. The names
// are the keys the file writes.
struct BoxChoice {
  const char* name;
  std::uint8_t kind;
};
// The order here is the order in the combo, which differs from the kind numbers. Code must
// translate a combo index through this table: index 1 is TrimBox, whose kind is 3.
constexpr BoxChoice kBoxes[] = {
    {i18n::en("CropBox"), 1}, {i18n::en("TrimBox"), 3}, {i18n::en("BleedBox"), 2},
    {i18n::en("ArtBox"), 4},  {i18n::en("MediaBox"), 0}};

// The unit symbols read the same in every language.
constexpr std::pair<units::Unit::Value, const char*> kUnits[] = {{units::Unit::Inches, "in"},
                                                                 {units::Unit::Millimetres, "mm"},
                                                                 {units::Unit::Centimetres, "cm"},
                                                                 {units::Unit::Points, "pt"}};

// Rewrites the four texts from the stored points. It must follow any change of margins or unit
// made outside the text fields, or the fields would show stale numbers.
void show_margins(BoxesDraft& draft) {
  for (std::size_t i = 0; i < 4; ++i) draft.shown[i] = pageboxes::shown_margin(draft.margins[i], draft.unit);
}

// The reference page drawn with its media box and the chosen box inset by the margins.
float boxes_preview(Ui& ui, Vec2 at, float width, const BoxesDraft& draft, const PdfRect& media,
              const std::string& label, const theme::Tokens& tokens) {
  // A floor of one point keeps the scale below from dividing by zero when the media box is empty
  // or inverted.
  const double mw = std::max(media[2] - media[0], 1.0);
  const double mh = std::max(media[3] - media[1], 1.0);
  const float height = 180;
  // The smaller ratio keeps the whole page inside the space. For a 612 by 792 page in a width of
  // 300, the height decides: 180 / 792 is about 0.227, giving a drawing about 139 by 180.
  const float scale = static_cast<float>(std::min(width / mw, height / mh));
  const float pw = static_cast<float>(mw) * scale;
  const float ph = static_cast<float>(mh) * scale;
  const Rect page{at.x + (width - pw) / 2, at.y, at.x + (width + pw) / 2, at.y + ph};
  ui.painter().rect_filled(page, {255, 255, 255, 255});
  ui.painter().rect_stroke(page, tokens.border_strong, 1);
  const auto& m = draft.margins;
  // Left and bottom are limited to the page first, then right and top to what remains. The inner
  // rectangle can therefore shrink to nothing but not turn inside out, even while large margins
  // are being typed.
  const float l = std::clamp(static_cast<float>(m[0]) * scale, 0.0f, pw);
  const float b = std::clamp(static_cast<float>(m[1]) * scale, 0.0f, ph);
  const float r = std::clamp(static_cast<float>(m[2]) * scale, 0.0f, pw - l);
  const float tp = std::clamp(static_cast<float>(m[3]) * scale, 0.0f, ph - b);
  // Margins count from the page's bottom, while screen y grows downwards, so the top margin is
  // added to y0 and the bottom one taken from y1.
  const Rect inner{page.x0 + l, page.y0 + tp, page.x1 - r, page.y1 - b};
  if (draft.kind != 0) {
    // The part cut away is shaded, the box kept outlined.
    const theme::Color shade{0, 0, 0, 40};
    // The top and bottom bands span the full width and the side bands fill just the height between
    // them. The shade is translucent, so overlapping bands would show darker corners.
    ui.painter().rect_filled({page.x0, page.y0, page.x1, inner.y0}, shade);
    ui.painter().rect_filled({page.x0, inner.y1, page.x1, page.y1}, shade);
    ui.painter().rect_filled({page.x0, inner.y0, inner.x0, inner.y1}, shade);
    ui.painter().rect_filled({inner.x1, inner.y0, page.x1, inner.y1}, shade);
  }
  ui.painter().rect_stroke(inner, tokens.accent, 1.5f);
  const theme::FontId font = small_font(ui.ctx());
  const std::string caption = fmt(t("Page {label}"), {{"label", label}});
  const Vec2 size = theme::text_size(ui.ctx(), font, caption);
  theme::paint_text(ui, {at.x + (width - size.x) / 2, page.y1 + 6}, font, tokens.text_muted, caption);
  ui.interact("page-boxes-preview", page, Role::Label, caption, loom_ui::gui::Sense{false, false, false});
  // The height used, caption and its gap included, which the caller adds to the column.
  return ph + 6 + size.y;
}

}  // namespace

float draw_page_boxes(Ui& ui, Host& host, DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  auto* kept = host.draft<pageboxes::BoxesDialog>("PageBoxes");
  const auto id = host.services.documents.active();
  const folium_engine::Document* doc = id ? host.services.documents.document(*id) : nullptr;
  if (doc == nullptr || kept == nullptr) {
    outcome.close = true;
    return 0;
  }
  // 1. The boxes of every page and the reference page.
  BoxesDraft& draft = kept->draft;
  const auto& boxes = kept->read.of(*doc);
  const std::size_t count = std::max<std::size_t>(boxes.size(), 1);
  const std::size_t page = static_cast<std::size_t>(host.services.documents.page_shown(*id));
  // 2. The unit from the preference, and 3. the margins read again when the box or the
  // page changed.
  if (draft.cached_box == pageboxes::kNothingRead)
    draft.unit = host.services.prefs.preferences().units;
  // This runs before the combos are drawn, so a box picked there gets its margins on the next
  // draw. Typed margins survive while box and page stay the same. If the page has no entry in the
  // list, the cache is left alone and the read is tried again.
  if ((draft.cached_box == pageboxes::kNothingRead || draft.cached_box != draft.kind ||
       draft.cached_page != page) &&
      page < boxes.size()) {
    draft.margins = pageboxes::margins_of(boxes[page], draft.kind);
    draft.cached_page = page;
    draft.cached_box = draft.kind;
    show_margins(draft);
  }
  Column col{ui, ui.rect().y0};
  col.title(t("Set Page Boxes"));

  const auto font = body_font(ctx);
  const float line = theme::text_size(ctx, font, "Ag").y;
  const float value_x = col.x() + 80;
  // Draws at the column's current y without advancing it, so the field beside it shares the row
  // and the caller adds the space afterwards.
  const auto label = [&](const char* text, float x) {
    Ui cell = ui.child(widgets::Salt("boxes-label", text).c_str(), ui.rect());
    return widgets::wrapped_text(cell, {x, col.y + (kBoxesRow - line) / 2}, t(text), font,
                                 tokens.text_muted, false)
        .rect.x1;
  };

  label(i18n::en("Box"), col.x());
  {
    std::vector<std::string> names;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < std::size(kBoxes); ++i) {
      names.emplace_back(t(kBoxes[i].name));
      if (kBoxes[i].kind == draft.kind) chosen = i;
    }
    page_parts::text_combo(ui, "boxes-kind", {value_x, col.y}, kBoxesCombo, t("Box"), names,
                           chosen, [&](std::size_t i) { draft.kind = kBoxes[i].kind; });
  }
  col.space(kBoxesRow + 8);

  label(i18n::en("Units"), col.x());
  {
    std::vector<std::string> names;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < std::size(kUnits); ++i) {
      names.emplace_back(kUnits[i].second);
      if (kUnits[i].first == draft.unit) chosen = i;
    }
    // Changing the unit rewrites the texts from the stored points, so switching back and forth
    // doesn't accumulate rounding.
    page_parts::text_combo(ui, "boxes-unit", {value_x, col.y}, kBoxesCombo, t("Units"), names,
                           chosen, [&](std::size_t i) {
                             draft.unit = kUnits[i].first;
                             show_margins(draft);
                           });
  }
  col.space(kBoxesRow + 8);

  // The margins, two to a row: Top and Bottom, Left and Right.
  constexpr std::pair<const char*, std::size_t> kSides[] = {
      {i18n::en("Top"), 3}, {i18n::en("Bottom"), 1}, {i18n::en("Left"), 0}, {i18n::en("Right"), 2}};
  for (std::size_t row = 0; row < 2; ++row) {
    for (std::size_t k = 0; k < 2; ++k) {
      const auto& [name, side] = kSides[row * 2 + k];
      const float x = col.x() + static_cast<float>(k) * 190;
      label(name, x);
      Ui cell = ui.child(widgets::Salt("boxes-margin", name).c_str(), ui.rect());
      const float fx = x + 80;
      // Text that doesn't parse leaves the last good margin in place, and the preview and the edit
      // go on using that. The text itself isn't reformatted while typing.
      if (widgets::text_field(cell, Rect{fx, col.y, fx + 90, col.y + kBoxesRow}, t(name), draft.shown[side], 16)
              .changed)
        if (const auto points = pageboxes::typed_margin(draft.shown[side], draft.unit))
          draft.margins[side] = *points;
    }
    col.space(kBoxesRow + 8);
  }
  {
    Ui cell = ui.child("boxes-zero", ui.rect());
    if (widgets::pill_button(cell, {value_x, col.y}, t("Set to zero"), false).clicked) {
      draft.margins = {0, 0, 0, 0};
      show_margins(draft);
    }
  }
  col.space(kBoxesRow + 8);

  label(i18n::en("Pages"), col.x());
  page_range_rows(ui, col, value_x, draft.range, page, count,
                  {"boxes", kBoxesRow + 4, kBoxesRow});
  col.space(kBoxesRow + 12);

  if (page < boxes.size()) {
    const std::string page_label =
        page < doc->info.pages.size() ? doc->info.pages[page].label : std::to_string(page + 1);
    col.space(boxes_preview(ui, {col.x(), col.y}, col.width(), draft, boxes[page].media, page_label, tokens));
  }
  col.space(12);
  return dialog_footer(ui, col.y, host, outcome) - ui.rect().y0;
}

// Does nothing without an active document or a kept draft. Resetting cached_box makes the next
// draw take the unit from the preferences again and reload the margins, replacing what was typed.
void apply_page_boxes(Host& host) {
  const auto id = host.services.documents.active();
  if (!id) return;
  const folium_engine::Document* doc = host.services.documents.document(*id);
  const std::size_t count = doc ? doc->info.pages.size() : 0;
  const auto current = static_cast<std::size_t>(host.services.documents.page_shown(*id));
  auto* kept = host.draft<pageboxes::BoxesDialog>("PageBoxes");
  if (kept == nullptr) return;
  BoxesDraft& draft = kept->draft;
  if (auto edit = pageboxes::edit_of(draft, current, count))
    (void)host.operations.apply_edit(std::move(*edit));
  // Read back from the changed document.
  draft.cached_box = pageboxes::kNothingRead;
}



}  // namespace folium_ui::dialogs
