// The sections of the marks dialog: the watermark's text or picture with its look, the
// background's colour or picture, the picture file rows both share, and the header and
// footer's six texts with their tokens, font row and margins.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "folium/ui/content/marks.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/slider.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::marks_ui {

using i18n::t;

folium_edit::WatermarkStyle first_watermark() {
  folium_edit::WatermarkStyle w;
  w.scale = 0.5;
  // Zero stands for a size not chosen yet; watermark_text_rows turns it into 72 when the rows are
  // first drawn.
  w.font_size = 0;
  w.color = {0.6, 0.6, 0.6};
  w.opacity = 0.5;
  w.rotation = 45;
  return w;
}

folium_edit::BackgroundStyle first_background() {
  folium_edit::BackgroundStyle b;
  b.color = {1.0, 1.0, 0.85};
  b.opacity = 1.0;
  b.scale = 1.0;
  return b;
}

void insert_token(MarksDraft& draft, std::string_view token) {
  // The token goes to the end of the text, not to a cursor position. `focus` is the field
  // header_footer_section last saw with the focus, and the cap at 5 keeps a larger value inside
  // the six texts.
  draft.header_footer.texts[std::min<std::size_t>(draft.focus, 5)] += token;
}

void place_bates(MarksDraft& draft) {
  const auto& texts = draft.header_footer.texts;
  // Looks through all six texts, so a number the user has moved to another field is found and
  // calling this again adds no second one. Only the opening of the token is matched, which also
  // finds one whose remainder differs from kBatesToken.
  const bool held = std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
    return text.find("<<Bates") != std::string::npos;
  });
  // Takes the place of what the right footer held; it is not appended. The focus then moves there,
  // so the next inserted token follows it.
  if (!held) draft.header_footer.texts[5] = std::string(kBatesToken);
  draft.focus = 5;
}

std::string shown_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Drops doubled brackets and keeps single ones: "Page <<1>>" gives "Page 1", while "a < b"
    // stays as it is. Pairs are taken from the left, so "<<<" leaves one "<". The length test
    // comes first so that text[i + 1] stays inside the view.
    if (i + 1 < text.size() &&
        ((text[i] == '<' && text[i + 1] == '<') || (text[i] == '>' && text[i + 1] == '>'))) {
      ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

MarginUnit margin_unit(units::Unit unit) {
  // Each entry holds the label, the units in one point, the drag speed and the decimals shown. A
  // margin of 36 points reads as 36 * 25.4 / 72 = 12.7 mm, or 0.5 in. Inches also serve for a
  // value the switch does not name.
  switch (unit) {
    case units::Unit::Millimetres:
      return {"mm", 25.4 / 72, 0.5, 1};
    case units::Unit::Centimetres:
      return {"cm", 2.54 / 72, 0.01, 2};
    case units::Unit::Points:
      return {"pt", 1, 0.5, 1};
    case units::Unit::Inches:
      break;
  }
  return {"in", 1.0 / 72, 0.01, 2};
}

namespace {

constexpr float kRow = 30;
constexpr float kGap = 8;

theme::FontId body(Ui& ui) { return theme::style(ui.ctx()).text_styles.at(theme::TextStyle::Body); }

// A label centred on the row at `y`; gives its right edge.
float label(Ui& ui, std::string_view salt, float x, float y, std::string_view text) {
  const theme::FontId font = body(ui);
  const float line = theme::text_size(ui.ctx(), font, text).y;
  Ui cell = ui.child(widgets::Salt("marks-label", salt).c_str(), ui.rect());
  return widgets::wrapped_text(cell, {x, y + (kRow - line) / 2}, text, font,
                               theme::Tokens::get(ui.ctx()).text_muted, false)
      .rect.x1;
}

std::array<std::uint8_t, 3> bytes_of(const std::array<double, 3>& rgb) {
  std::array<std::uint8_t, 3> out{};
  for (std::size_t i = 0; i < 3; ++i)
    out[i] = static_cast<std::uint8_t>(std::lround(std::clamp(rgb[i], 0.0, 1.0) * 255));
  return out;
}

// A colour button over a colour of reals 0..1; gives its right edge.
float colour(Ui& ui, float x, float y, std::string_view name, std::array<double, 3>& rgb) {
  auto shown = bytes_of(rgb);
  // The colour is written back only on a change, because the trip through bytes is not exact: 0.85
  // becomes 216.75, then 217, and 217 / 255 is about 0.851. Storing it on each pass would alter a
  // colour nobody touched.
  if (widgets::color_button(ui, Rect{x, y, x + 44, y + kRow}, name, shown).changed)
    for (std::size_t i = 0; i < 3; ++i) rgb[i] = shown[i] / 255.0;
  return x + 44;
}

// A slider of a fraction shown as a percentage in lo..hi.
void percent(Ui& ui, float x, float y, std::string_view name, double& fraction, double lo,
             double hi) {
  // The clamp affects only what the slider shows. A fraction outside the range keeps its stored
  // value until the slider is moved, and then takes the shown percentage divided by 100.
  double shown = std::clamp(fraction * 100, lo, hi);
  Ui cell = ui.child(widgets::Salt("marks-slider", name).c_str(), ui.rect());
  if (widgets::slider(cell, Rect{x, y, x + 260, y + kRow}, name, shown, lo, hi, 1, 0, "%"))
    fraction = shown / 100;
}

bool is_pdf(const ChosenFile& file) {
  // Goes by the first four bytes, not by the file's name. The tests for missing and short contents
  // must stay in front, since the comparison reads four bytes unconditionally.
  return file.bytes && file.bytes->size() >= 4 && std::equal(file.bytes->begin(), file.bytes->begin() + 4,
                                                             std::string_view("%PDF").begin());
}

}  // namespace

// Draws the picture rows and moves the caller's `y` past them. The result says only that Browse
// was clicked in this pass; opening a file chooser is left to the caller.
bool file_source(Ui& ui, float& y, MarksDraft& draft, MarksKind kind) {
  const float x0 = ui.rect().x0;
  Ui browse_cell = ui.child("marks-browse", ui.rect());
  const auto browse = widgets::pill_button(browse_cell, {x0, y}, t("Browse…"), false);
  float x = browse.rect.x1 + 12;
  const std::string name = draft.file ? draft.file->name : std::string(t("No file chosen"));
  x = label(ui, "file-name", x, y, name) + 16;
  // The page number appears only for a PDF; for another picture the stored file_page is left as it
  // is.
  if (draft.file && is_pdf(*draft.file)) {
    x = label(ui, "file-page", x, y, t("Page number")) + kGap;
    // The clamped number is stored even without an edit when it differs from the draft's, so a
    // file_page of 0 becomes 1 as soon as the row is drawn.
    double page = std::clamp<double>(draft.file_page, 1, 9999);
    if (widgets::drag_value(ui, Rect{x, y, x + 80, y + kRow}, t("Page number"), page, 1, 9999, 1,
                            0, "")
            .changed || draft.file_page != static_cast<std::uint32_t>(page))
      draft.file_page = static_cast<std::uint32_t>(page);
  }
  // The button may be taller than a row, so the larger of the two heights keeps the scale row
  // clear of it.
  y += std::max(kRow, browse.rect.height()) + kGap;
  const float sx = label(ui, "file-scale", x0, y, t("Scale relative to target page")) + kGap;
  // A reference, so the slider edits the scale of the mark being set up and leaves the other
  // mark's scale alone.
  double& scale = kind == MarksKind::Background ? draft.background.scale : draft.watermark.scale;
  percent(ui, sx, y, t("Scale relative to target page"), scale, 5, 100);
  y += kRow + kGap;
  return browse.clicked;
}

namespace {

float watermark_text_rows(Ui& ui, float y, MarksDraft& draft) {
  const float x0 = ui.rect().x0;
  const float value_x = x0 + 130;
  auto& w = draft.watermark;
  // 1. The text, with its hint while empty.
  label(ui, "text", x0, y, t("Text"));
  {
    Ui field = ui.child("marks-text", ui.rect());
    // The text stays visible but cannot be edited while a file is the source, so switching back
    // finds it unchanged.
    field.set_enabled(!draft.from_file);
    const Rect r{value_x, y, value_x + 320, y + kRow};
    const auto typed = widgets::text_field(field, r, t("Text"), draft.watermark_text, 500);
    // The hint is painted over the field and is not part of watermark_text, which stays empty;
    // shown_watermark supplies the same word for the preview. It goes away once the field has the
    // focus.
    if (draft.watermark_text.empty() && !typed.has_focus) {
      const theme::FontId font = body(ui);
      // Measured on "Ag", a capital and a descender, so the height does not depend on the hint's
      // translation.
      const float line = theme::text_size(ui.ctx(), font, "Ag").y;
      theme::paint_text(field, {r.x0 + 8, r.y0 + (kRow - line) / 2}, font,
                        theme::Tokens::get(ui.ctx()).text_faint, t("CONFIDENTIAL"));
    }
  }
  y += kRow + kGap;
  // 2. Fit, size and colour.
  float x = value_x;
  {
    Ui fit = ui.child("marks-fit", ui.rect());
    x = widgets::toggle(fit, {x, y}, !draft.from_file, widgets::CheckBox{&draft.fit, std::string(t("Fit to page"))})
            .rect.x1 +
        16;
  }
  x = label(ui, "size", x, y, t("Size")) + kGap;
  {
    Ui size = ui.child("marks-size", ui.rect());
    // Fit works out its own size, so the number is locked but kept for when Fit is switched off.
    size.set_enabled(!draft.fit);
    // A size not chosen yet shows as 72 points and is kept so.
    if (w.font_size == 0) w.font_size = 72;
    (void)widgets::drag_value(size, Rect{x, y, x + 80, y + kRow}, t("Size"), w.font_size, 6, 300,
                              0.5, 1, " pt");
  }
  (void)colour(ui, x + 96, y, t("Text colour"), w.color);
  return y + kRow + kGap;
}

float watermark_look_rows(Ui& ui, float y, MarksDraft& draft) {
  const float x0 = ui.rect().x0;
  const float value_x = x0 + 130;
  auto& w = draft.watermark;
  // 3. Rotation: the three presets and any angle.
  label(ui, "rotation", x0, y, t("Rotation"));
  float x = value_x;
  // The angles are whole numbers, which a double holds exactly, so the equality test below is
  // reliable. Dragging the number to 45 lights up the preset as well, because both controls work
  // on w.rotation.
  const std::pair<double, std::string> presets[] = {
      {-45, "-45°"}, {0, std::string(t("None"))}, {45, "45°"}};
  for (const auto& [angle, text] : presets) {
    Ui cell = ui.child(widgets::Salt("marks-angle", text).c_str(), ui.rect());
    const auto r = widgets::selectable(cell, {x, y}, text, w.rotation == angle);
    if (r.clicked) w.rotation = angle;
    x = r.rect.x1 + 6;
  }
  (void)widgets::drag_value(ui, Rect{x + 6, y, x + 86, y + kRow}, t("Rotation"), w.rotation, -180,
                            180, 1, 0, "°");
  y += kRow + kGap;
  // 4. Opacity.
  label(ui, "opacity", x0, y, t("Opacity"));
  // The slider runs from 0 to 100 while the draft keeps a fraction: an opacity of 0.5 shows as
  // 50%.
  percent(ui, value_x, y, t("Opacity"), w.opacity, 0, 100);
  y += kRow + kGap;
  // 5. Behind or on top.
  label(ui, "location", x0, y, t("Location"));
  Ui behind = ui.child("marks-behind", ui.rect());
  // Both radios share w.behind, one standing for true and the other for false, so choosing one
  // clears the other.
  x = widgets::radio_value(behind, {value_x, y}, w.behind, true, t("Appear behind page")).rect.x1 + 16;
  Ui top = ui.child("marks-top", ui.rect());
  (void)widgets::radio_value(top, {x, y}, w.behind, false, t("Appear on top of page"));
  y += kRow + kGap;
  // 6. The offset from the centre, always in points.
  x = label(ui, "offset", x0, y, t("Offset from centre")) + 16;
  x = label(ui, "horizontal", x, y, t("Horizontal")) + kGap;
  (void)widgets::drag_value(ui, Rect{x, y, x + 100, y + kRow}, t("Horizontal"), w.offset_x, -20000,
                            20000, 1, 1, " pt");
  x = label(ui, "vertical", x + 116, y, t("Vertical")) + kGap;
  (void)widgets::drag_value(ui, Rect{x, y, x + 100, y + kRow}, t("Vertical"), w.offset_y, -20000,
                            20000, 1, 1, " pt");
  return y + kRow + kGap;
}

}  // namespace

float watermark_section(Ui& ui, float y, MarksDraft& draft, bool& browse) {
  const float x0 = ui.rect().x0;
  float x = label(ui, "source", x0, y, t("Source")) + 16;
  Ui text = ui.child("marks-source-text", ui.rect());
  // The choice lines up with the value column at 130, unless a longer translation of the label
  // needs more room.
  x = widgets::radio_value(text, {std::max(x, x0 + 130), y}, draft.from_file, false, t("Text")).rect.x1 + 16;
  Ui file = ui.child("marks-source-file", ui.rect());
  (void)widgets::radio_value(file, {x, y}, draft.from_file, true, t("File"));
  y += kRow + kGap;
  // file_source must stand on the left of the ||: it draws the rows and moves `y`, and a `browse`
  // already true would otherwise skip it. The || keeps an earlier request, so this function sets
  // the flag but does not clear it.
  if (draft.from_file) browse = file_source(ui, y, draft, MarksKind::Watermark) || browse;
  y = watermark_text_rows(ui, y, draft);
  return watermark_look_rows(ui, y, draft);
}

float background_section(Ui& ui, float y, MarksDraft& draft, bool& browse) {
  const float x0 = ui.rect().x0;
  Ui colour_choice = ui.child("marks-from-colour", ui.rect());
  float x = widgets::radio_value(colour_choice, {x0, y}, draft.from_file, false, t("From colour")).rect.x1 + 8;
  {
    Ui swatch = ui.child("marks-background-colour", ui.rect());
    // The swatch is off while a picture is the source, but the chosen colour stays in the draft.
    swatch.set_enabled(!draft.from_file);
    x = colour(swatch, x, y, t("Background colour"), draft.background.color) + 12;
  }
  Ui file = ui.child("marks-background-file", ui.rect());
  (void)widgets::radio_value(file, {x, y}, draft.from_file, true, t("File"));
  y += kRow + kGap;
  // The same order as in watermark_section, for the same reason: the rows must be drawn even when
  // `browse` is already true.
  if (draft.from_file) browse = file_source(ui, y, draft, MarksKind::Background) || browse;
  const float ox = label(ui, "background-opacity", x0, y, t("Opacity")) + kGap;
  percent(ui, std::max(ox, x0 + 130), y, t("Opacity"), draft.background.opacity, 0, 100);
  return y + kRow + kGap;
}

namespace {

// The texts' labels in grid order.
constexpr std::array<std::string_view, 6> kFieldLabels{
    i18n::en("Left Header Text"),  i18n::en("Center Header Text"), i18n::en("Right Header Text"),
    i18n::en("Left Footer Text"),  i18n::en("Center Footer Text"), i18n::en("Right Footer Text")};

float font_row(Ui& ui, float y, MarksDraft& draft, units::Unit unit) {
  const float x0 = ui.rect().x0;
  auto& hf = draft.header_footer;
  float x = label(ui, "font", x0, y, t("Font: Helvetica")) + 16;
  x = label(ui, "hf-size", x, y, t("Size")) + kGap;
  (void)widgets::drag_value(ui, Rect{x, y, x + 70, y + kRow}, t("Size"), hf.font_size, 4, 72, 0.5,
                            1, " pt");
  x += 86;
  Ui underline = ui.child("marks-underline", ui.rect());
  x = widgets::toggle(underline, {x, y}, true, widgets::CheckBox{&hf.underline, std::string(t("Underline"))})
          .rect.x1 +
      12;
  (void)colour(ui, x, y, t("Text colour"), hf.color);
  y += kRow + kGap;
  // The margins in the user's unit, stored back in points.
  const MarginUnit u = margin_unit(unit);
  const std::string heading = std::string(t("Margins")) + " (" + std::string(u.label) + ")";
  x = label(ui, "margins", x0, y, heading) + 16;
  // The pointers lead into the draft's own header and footer style, so one loop edits all four
  // margins in place.
  const std::pair<std::string_view, double*> sides[] = {{i18n::en("Top"), &hf.margin_top},
                                                        {i18n::en("Bottom"), &hf.margin_bottom},
                                                        {i18n::en("Left"), &hf.margin_left},
                                                        {i18n::en("Right"), &hf.margin_right}};
  for (const auto& [name, margin] : sides) {
    x = label(ui, name, x, y, t(name)) + 6;
    // Points are the stored form, and the unit only affects display. The limit of 720 points reads
    // as 10 in or 254 mm. Storing only on a change keeps a margin from drifting through repeated
    // conversion, or when the user switches units.
    double shown = *margin * u.per_point;
    if (widgets::drag_value(ui, Rect{x, y, x + 70, y + kRow}, t(name), shown, 0, 720 * u.per_point,
                            u.speed, u.decimals, "")
            .changed)
      *margin = shown / u.per_point;
    x += 82;
  }
  return y + kRow + kGap;
}

// A combo of the tokens without their brackets, `chosen` selected.
float token_choice(Ui& ui, const char* salt, float x, float y, std::string_view name,
                   std::span<const std::string_view> tokens, std::size_t& chosen) {
  std::vector<widgets::ComboItem> items;
  float width = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    items.push_back({shown_text(tokens[i]), i == chosen});
    width = std::max(width, widgets::combo_width(ui.ctx(), items.back().label));
  }
  // `tokens` must not be empty, as size() - 1 would wrap and items[chosen] would have nothing to
  // read. The cap is written to the caller's index, which header_footer_section then uses to pick
  // the token to insert.
  chosen = std::min(chosen, tokens.size() - 1);
  Ui cell = ui.child(salt, ui.rect());
  (void)widgets::combo(cell, {x, y}, width, name, items[chosen].label, items, [&chosen](std::size_t i) {
    chosen = i;
    return true;
  });
  return x + width;
}

}  // namespace

float header_footer_section(Ui& ui, float y, MarksDraft& draft, units::Unit unit) {
  const float x0 = ui.rect().x0;
  y = font_row(ui, y, draft, unit);
  // The grid of the six texts: a row of labels above each row of fields.
  const theme::FontId font = body(ui);
  const float line = theme::text_size(ui.ctx(), font, "Ag").y;
  for (std::size_t row = 0; row < 2; ++row) {
    for (std::size_t column = 0; column < 3; ++column) {
      // Row 1, column 2 gives 5, the right footer: the same numbering that place_bates and the
      // preview rely on.
      const std::size_t i = row * 3 + column;
      // A column is 230 wide and its field 220, which leaves 10 between neighbours.
      const float x = x0 + static_cast<float>(column) * 230;
      Ui cell = ui.child(widgets::Salt("marks-hf-label", kFieldLabels[i]).c_str(), ui.rect());
      (void)widgets::wrapped_text(cell, {x, y}, t(kFieldLabels[i]), font,
                                  theme::Tokens::get(ui.ctx()).text_muted, false);
      Ui field = ui.child(widgets::Salt("marks-hf-field", kFieldLabels[i]).c_str(), ui.rect());
      const Rect r{x, y + line + 4, x + 220, y + line + 44};
      // The last field worked in keeps taking tokens after the focus moves to a button.
      if (widgets::text_field(field, r, t(kFieldLabels[i]), draft.header_footer.texts[i], 500).has_focus)
        draft.focus = i;
    }
    // The label's line, a gap of 4 and a field 40 high end at line + 44; the last 4 separate the
    // two rows.
    y += line + 44 + 4;
  }
  y += kGap;
  // The tokens and the first number.
  float x = token_choice(ui, "marks-number-format", x0, y, t("Page number format"), kNumberTokens,
                         draft.number_format) + 6;
  Ui number = ui.child("marks-insert-number", ui.rect());
  const auto add_number = widgets::pill_button(number, {x, y}, t("Insert Page Number"), false);
  // Uses the index only after token_choice has capped it. The button takes the focus from the text
  // field, so the target comes from draft.focus and not from the field's present state.
  if (add_number.clicked) insert_token(draft, kNumberTokens[draft.number_format]);
  // The date format starts unset and gets its default the first time the section is drawn. This
  // must come before the two dereferences below; a format already chosen is kept.
  if (!draft.date_format) draft.date_format = first_date_token();
  x = token_choice(ui, "marks-date-format", add_number.rect.x1 + 12, y, t("Date format"), kDateTokens,
                   *draft.date_format) + 6;
  Ui date = ui.child("marks-insert-date", ui.rect());
  const auto add_date = widgets::pill_button(date, {x, y}, t("Insert Date"), false);
  if (add_date.clicked) insert_token(draft, kDateTokens[*draft.date_format]);
  y += std::max(kRow, add_date.rect.height()) + kGap;
  x = label(ui, "start", x0, y, t("Start page number")) + kGap;
  // The drag control works on a double, so the number is edited as a copy. Its limits of 1 to
  // 999999 fit the 32-bit field, and the cast drops any fraction.
  double start = draft.header_footer.first_number;
  if (widgets::drag_value(ui, Rect{x, y, x + 90, y + kRow}, t("Start page number"), start, 1, 999999,
                          1, 0, "")
          .changed)
    draft.header_footer.first_number = static_cast<std::uint32_t>(start);
  return y + kRow + kGap;
}

}  // namespace folium_ui::marks_ui
