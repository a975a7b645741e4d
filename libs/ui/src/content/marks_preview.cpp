// The marks dialog's preview: the current page as a small sketch with the chosen marks on it,
// and the lines that say which page it shows and how many pages the marks go to.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "folium/ui/content/marks.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::marks_ui {

using i18n::fmt;
using i18n::t;
using loom_ui::gui::Color;

namespace {

// The sheet's longer side is kPage and the sheet is centred in a square of kSquare, which leaves
// (210 - 190) / 2 = 10 free at each end of that side.
constexpr float kSquare = 210;
constexpr float kPage = 190;
constexpr Color kGrey{128, 128, 128, 255};

// A colour of reals 0..1 at `alpha`, premultiplied as the painter takes it.
Color painted(const std::array<double, 3>& rgb, double alpha) {
  // Alpha is clamped before it multiplies the channels, so no channel exceeds alpha and each
  // product fits a byte. White at 0.5 gives 127.5, which rounds to 128 in all four bytes.
  const double a = std::clamp(alpha, 0.0, 1.0);
  const auto c = [a](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * a * 255)); };
  return {c(rgb[0]), c(rgb[1]), c(rgb[2]), static_cast<std::uint8_t>(std::lround(a * 255))};
}

theme::FontId face(Ui& ui) { return theme::style(ui.ctx()).text_styles.at(theme::TextStyle::Body); }

// `text` at `size` points with its centre at `centre`, turned by `degrees`.
void centred_text(Ui& ui, Vec2 centre, std::string_view text, float size, Color colour,
                  double degrees) {
  const theme::FontId font = face(ui);
  const Vec2 measured = theme::text_size(ui.ctx(), font, text);
  // The text is measured at the font's own size, so its extent needs the same factor as the
  // drawing; without it the text would sit off its centre.
  const float k = size / std::max(font.size, 1.0f);
  const Vec2 extent{measured.x * k, measured.y * k};
  auto painter = ui.painter();
  // Taken before the text is painted, so that turn_since turns only the vertices this text adds
  // and leaves the sheet under it alone.
  const int start = painter.vertex_count();
  theme::paint_text_scaled(ui, {centre.x - extent.x / 2, centre.y - extent.y / 2}, font, size,
                           colour, text);
  if (degrees != 0)
    painter.turn_since(start, centre, static_cast<float>(degrees * std::numbers::pi / 180));
}

void watermark_sketch(Ui& ui, Rect page, float u, const MarksDraft& draft) {
  const auto& w = draft.watermark;
  // The offsets are in page points and `u` scales them to the sketch. The vertical one is
  // subtracted because y grows downwards here, so a positive offset moves the mark up.
  const Vec2 centre{(page.x0 + page.x1) / 2 + static_cast<float>(w.offset_x) * u,
                    (page.y0 + page.y1) / 2 - static_cast<float>(w.offset_y) * u};
  if (draft.from_file) {
    // A picture shows as its outline with its name.
    const float side = static_cast<float>(w.scale) * std::min(page.width(), page.height());
    ui.painter().rect_stroke({centre.x - side / 2, centre.y - side / 2, centre.x + side / 2,
                              centre.y + side / 2},
                             kGrey, 1);
    if (draft.file) centred_text(ui, centre, draft.file->name, 10, kGrey, 0);
    return;
  }
  const std::string text = shown_watermark(draft);
  float size = 0;
  if (draft.fit) {
    // Fit aims at a text about half the sheet's diagonal long, counting 0.55 of the size as the
    // width of one byte of text. On a sheet of 147 by 190 the diagonal is about 240, so twelve
    // letters give 120 / 6.6, about 18.
    const float diagonal = std::hypot(page.width(), page.height());
    size = std::clamp(diagonal / 2 / std::max(0.55f * static_cast<float>(text.size()), 1.0f), 6.0f, 80.0f);
  } else {
    // A font_size still at 0 is drawn at 5 here, until watermark_text_rows replaces the 0 with 72.
    size = std::max(u * static_cast<float>(w.font_size), 5.0f);
  }
  centred_text(ui, centre, text, size, painted(w.color, w.opacity), w.rotation);
}

void background_sketch(Ui& ui, Rect page, const MarksDraft& draft) {
  const auto& b = draft.background;
  if (!draft.from_file) {
    // Laid over the white sheet, so a lower opacity lets more of the white through.
    ui.painter().rect_filled(page, painted(b.color, b.opacity));
    return;
  }
  ui.painter().rect_stroke({page.x0 + 6, page.y0 + 6, page.x1 - 6, page.y1 - 6}, kGrey, 1);
  if (draft.file)
    centred_text(ui, {(page.x0 + page.x1) / 2, (page.y0 + page.y1) / 2}, draft.file->name, 10,
                 kGrey, 0);
}

void header_footer_sketch(Ui& ui, Rect page, float u, const MarksDraft& draft) {
  const auto& hf = draft.header_footer;
  const theme::FontId font = face(ui);
  const float size = std::max(u * static_cast<float>(hf.font_size), 5.0f);
  const float k = size / std::max(font.size, 1.0f);
  const Color colour = painted(hf.color, 1);
  // Indexes 0 to 2 are the header and 3 to 5 the footer, and i % 3 picks left, centre or right.
  // header_footer_section lays out its fields in the same order, so the two must change together.
  for (std::size_t i = 0; i < 6; ++i) {
    if (hf.texts[i].find_first_not_of(" \t\r\n") == std::string::npos) continue;
    const std::string text = shown_text(hf.texts[i]);
    const Vec2 measured = theme::text_size(ui.ctx(), font, text);
    const float width = measured.x * k, height = measured.y * k;
    // The margin runs from the sheet's edge to the middle of the line, since the painting below
    // takes off half the height. With `u` at 0.24, a top margin of 36 points puts that middle 8.6
    // below the edge.
    const float line = i < 3 ? page.y0 + static_cast<float>(hf.margin_top) * u
                             : page.y1 - static_cast<float>(hf.margin_bottom) * u;
    // The left column's place is the default. The centre column ignores the side margins, and the
    // right one steps back by the text's width so that it ends at its margin.
    float x = page.x0 + static_cast<float>(hf.margin_left) * u;
    if (i % 3 == 1) x = (page.x0 + page.x1 - width) / 2;
    if (i % 3 == 2) x = page.x1 - static_cast<float>(hf.margin_right) * u - width;
    theme::paint_text_scaled(ui, {x, line - height / 2}, font, size, colour, text);
  }
}

}  // namespace

std::string shown_watermark(const MarksDraft& draft) {
  const std::string& text = draft.watermark_text;
  const auto first = text.find_first_not_of(" \t\r\n");
  // A blank text falls back to the same word the empty field shows as its hint. This return must
  // come before substr, which throws when its start is npos.
  if (first == std::string::npos) return std::string(t("CONFIDENTIAL"));
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

float preview(Ui& ui, float y, const MarksDraft& draft, MarksKind kind, std::size_t page,
              std::uint64_t count, std::array<double, 2> page_size) {
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  const float x0 = ui.rect().x0;
  const double w = std::max(page_size[0], 1.0), h = std::max(page_size[1], 1.0);
  // One scale for both sides keeps the page's proportions: 612 by 792 points gives 190 / 792,
  // about 0.24, and a sheet of about 147 by 190. The floor of 1 on the sizes keeps a zero page
  // size from dividing by zero.
  const float u = static_cast<float>(kPage / std::max(w, h));
  const float pw = static_cast<float>(w) * u, ph = static_cast<float>(h) * u;
  const Rect square{x0, y, x0 + kSquare, y + kSquare};
  const Rect sheet{x0 + (kSquare - pw) / 2, y + (kSquare - ph) / 2, x0 + (kSquare + pw) / 2,
                   y + (kSquare + ph) / 2};
  Ui sketch = ui.child("marks-preview", square);
  sketch.painter().rect_filled(square, tokens.sunken, 4);
  sketch.painter().rect_filled(sheet, {255, 255, 255, 255});
  switch (kind) {
    case MarksKind::Watermark:
      watermark_sketch(sketch, sheet, u, draft);
      break;
    case MarksKind::Background:
      background_sketch(sketch, sheet, draft);
      break;
    case MarksKind::HeaderFooter:
      header_footer_sketch(sketch, sheet, u, draft);
      break;
  }
  // Drawn after the marks, because a background fills the whole sheet and would paint over an
  // outline drawn earlier.
  sketch.painter().rect_stroke(sheet, tokens.border_strong, 1);
  // The lines beside it.
  const theme::FontId font = face(ui);
  float ly = y;
  // Each line moves `ly` to 6 below its own bottom, so a long translation that wraps pushes the
  // next line down.
  const auto line = [&](const char* salt, const std::string& text) {
    Ui cell = ui.child(salt, ui.rect());
    ly = widgets::wrapped_text(cell, {x0 + kSquare + 16, ly}, text, font, tokens.text_muted, false).rect.y1 + 6;
  };
  line("marks-preview-page", fmt(t("Preview: page {p} of {n}"),
                                 {{"p", std::to_string(page + 1)}, {"n", std::to_string(count)}}));
  // Counted from the list itself, so the range, the parity and the document's length are all taken
  // in; an empty selection reads as 0.
  const std::size_t chosen = draft.range.pages(count).size();
  line("marks-preview-count", fmt(i18n::trn(i18n::current(), chosen, "Applies to {n} page", "Applies to {n} pages"),
                                  {{"n", std::to_string(chosen)}}));
  if (draft.update) line("marks-preview-replace", std::string(t("Replaces the existing one on those pages.")));
  return y + kSquare;
}

}  // namespace folium_ui::marks_ui
