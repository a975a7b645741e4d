// The settings new redaction marks are made with and the mark they make, the code set
// choices of the properties dialog, and the closing row the redaction dialogs share.

#include "folium/ui/redaction/prefs.hpp"

#include <algorithm>
#include <utility>

#include "folium/annot/annot.hpp"
#include "folium/ui/dialog_parts.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::redact_ui {

namespace {

bool same_set(const folium_redact::codes::CodeSet& a, const folium_redact::codes::CodeSet& b) {
  return a.id == b.id && a.name == b.name && std::ranges::equal(a.codes, b.codes);
}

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
  annotation.shape = std::move(shape);
  annotation.page = static_cast<std::uint32_t>(page);
  return folium_engine::Edit{folium_engine::Edit::AddAnnotation{std::move(annotation)}};
}

void choose_code_set(RedactPrefs& prefs, const folium_redact::codes::CodeSet& set) {
  if (same_set(prefs.code_set, set)) return;
  prefs.code_set = set;
  prefs.codes.clear();
}

void tick_code(RedactPrefs& prefs, std::string_view code, bool ticked) {
  std::erase(prefs.codes, code);
  if (ticked) prefs.codes.emplace_back(code);
}

Pressed buttons(dialogs::Column& col, std::string_view label) {
  Pressed pressed;
  if (const auto clicked = col.buttons({{i18n::t(label), true}, {i18n::t("Cancel"), false}})) {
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
  return i18n::fmt(
      i18n::t("You are about to apply {n} redaction marks. Text, images and drawings under the "
              "marks, and comments and form fields that overlap them, are removed permanently."),
      {{"n", std::to_string(n)}});
}

}  // namespace folium_ui::redact_ui
