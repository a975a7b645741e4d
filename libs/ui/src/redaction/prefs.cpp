// The settings new redaction marks are made with and the mark they make, the code set
// choices of the properties dialog, and the closing row the redaction dialogs share.

#include "folium/ui/redaction/prefs.hpp"

#include <algorithm>
#include <utility>

#include "folium/annot/annot.hpp"
#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::redact_ui {

namespace {

// Turns the redaction settings into edits that add marks, and supplies small parts of the dialogs
// around them. Whole-page marks go from a page range to zero-based indexes, then to one quad per
// page, then through the mark method that the text search also uses, so both kinds of mark look
// alike. Ticked codes belong to the chosen code set: changing the set drops them, and the overlay
// text is worked out afresh for each mark.
bool same_set(const folium_redact::codes::CodeSet& a, const folium_redact::codes::CodeSet& b) {
  return a.id == b.id && a.name == b.name && std::ranges::equal(a.codes, b.codes);
}

// 1 gives Times and 2 gives Courier; 0 and any other number fall to Helvetica, so an unexpected
// value still has a font.
folium_annot::OverlayFont font_of(std::uint8_t font) {
  switch (font) {
    case 1: return folium_annot::OverlayFont::Times;
    case 2: return folium_annot::OverlayFont::Courier;
    default: break;
  }
  return folium_annot::OverlayFont::Helvetica;
}

}  // namespace

std::string RedactPrefs::overlay_text() const {
  // With the overlay off, custom text and ticked codes are both ignored; custom text counts only
  // while codes are off.
  if (!use_overlay) return {};
  if (!use_codes) return custom_text;
  // A ticked code the set lacks would stand alone as the text: a mark carries none then.
  for (const std::string& code : codes)
    if (std::find(code_set.codes.begin(), code_set.codes.end(), code) == code_set.codes.end())
      return {};
  return code_set.overlay(codes);
}

folium_engine::Edit RedactPrefs::mark(std::size_t page, std::vector<Quad> quads,
                                      std::string author) const {
  folium_annot::Shape::Redaction shape;
  shape.font_size = style.font_size;
  shape.text_color = style.font_colour;
  shape.alignment = style.align;
  shape.font = font_of(style.font);
  shape.repeat = style.repeat;
  shape.quads = std::move(quads);
  shape.overlay_text = overlay_text();
  folium_annot::NewAnnotation annotation;
  annotation.fill = fill;
  annotation.color = {0.89, 0.13, 0.13};
  annotation.opacity = 1.0;
  annotation.width = 1.0;
  annotation.author = std::move(author);
  // The shape must be complete by here, because it is moved away and a field set on it later would
  // be lost.
  annotation.shape = std::move(shape);
  annotation.page = static_cast<std::uint32_t>(page);
  return folium_engine::Edit{folium_engine::Edit::AddAnnotation{std::move(annotation)}};
}

void choose_code_set(RedactPrefs& prefs, const folium_redact::codes::CodeSet& set) {
  // Choosing an equal set again keeps the ticks; a different id, name or order of codes clears
  // them.
  if (same_set(prefs.code_set, set)) return;
  prefs.code_set = set;
  prefs.codes.clear();
}

void tick_code(RedactPrefs& prefs, std::string_view code, bool ticked) {
  // Erasing first prevents duplicates and puts a code ticked again last: A, B with A ticked again
  // becomes B, A.
  std::erase(prefs.codes, code);
  if (ticked) prefs.codes.emplace_back(code);
}

Quad page_quad(const folium_render::inspect::PageInfo& page) {
  const auto& b = page.visible_box;
  // The box may give its corners in either order. The larger y leads in the quad: 0, 0, 612, 792
  // becomes 0, 792, 612, 792, 0, 0, 612, 0.
  const double x0 = std::min(b[0], b[2]), x1 = std::max(b[0], b[2]);
  const double y0 = std::min(b[1], b[3]), y1 = std::max(b[1], b[3]);
  return {x0, y1, x1, y1, x0, y0, x1, y0};
}

std::optional<folium_engine::Edit> pages_edit(const RedactPrefs& prefs, const PageRange& range,
                                              std::size_t current,
                                              const std::vector<folium_render::inspect::PageInfo>& pages,
                                              const std::string& author) {
  std::vector<std::size_t> chosen;
  if (range.current_page) {
    if (current < pages.size()) chosen.push_back(current);
  } else {
    // The range counts from 1 with both ends included: 2 to 4 of ten pages gives from 1 and to 4,
    // so indexes 1, 2 and 3.
    const std::size_t from = range.from_page > 0 ? static_cast<std::size_t>(range.from_page) - 1 : 0;
    // A negative to_page becomes 0 before the cast, which would otherwise make it huge; a reversed
    // range chooses nothing.
    const std::size_t to = std::min(static_cast<std::size_t>(std::max(range.to_page, 0)), pages.size());
    for (std::size_t i = from; i < to; ++i) chosen.push_back(i);
  }
  if (chosen.empty()) return std::nullopt;
  std::vector<folium_engine::Edit> edits;
  for (std::size_t i : chosen) edits.push_back(prefs.mark(i, {page_quad(pages[i])}, author));
  if (edits.size() == 1) return std::move(edits.front());
  return folium_engine::batch_of("Mark pages for redaction", std::move(edits));
}

Pressed buttons(dialogs::Column& col, std::string_view label) {
  Pressed pressed;
  if (const auto clicked = col.buttons({{i18n::t(label), true}, {i18n::t("Cancel"), false}})) {
    // The click is a position in the list above, so reordering the buttons means changing these
    // numbers.
    pressed.primary = *clicked == 0;
    pressed.cancel = *clicked == 1;
  }
  return pressed;
}

std::string apply_text(std::size_t n) {
  if (n == 1)
    return std::string(i18n::t(
        "You are about to apply 1 redaction mark. Text, images and drawings under the marks, and "
        "comments and form fields that overlap them, are removed permanently."));
  // The number is filled in after translation, so one translated sentence serves every count but
  // 1.
  return i18n::fmt(
      i18n::t("You are about to apply {n} redaction marks. Text, images and drawings under the "
              "marks, and comments and form fields that overlap them, are removed permanently."),
      {{"n", std::to_string(n)}});
}

}  // namespace folium_ui::redact_ui
