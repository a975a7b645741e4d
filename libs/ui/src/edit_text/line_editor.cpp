// The line editor's state: opening, the change test, the style it hands the rewrite, the
// baseline after an apply, the look of the source fonts and the geometry of picking blocks.

#include "folium/cos/ascii.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/edit_text/line_editor.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "folium/edit/text_source.hpp"

namespace folium_ui::edit_text_ui {

namespace {

using folium_edit::text::RangeStyle;

using folium_cos::ascii::ascii_lower;

// Holds the text block being edited as current values beside source values, and works out what to
// write by comparing the two. open_editor sets text and format alike on both sides, has_changes
// tells whether they have parted, and style passes on the fields that differ. Once an edit is
// applied, applied makes the current values the new source, and refresh_source takes over a newly
// read block. The free functions at the end serve dragging: they find the grabbed part of a block,
// turn a screen box into user space and build the edit from the old and new boxes.
bool has_any(const std::string& lower, std::initializer_list<std::string_view> words) {
  return std::ranges::any_of(words, [&](std::string_view w) { return lower.find(w) != std::string::npos; });
}

// Helvetica and any value not listed share the answer 0. The same numbers go into the StandardFont
// that style builds, so both have to agree.
std::uint8_t family_byte(folium_edit::text::Family f) {
  switch (f) {
    case folium_edit::text::Family::Times: return 1;
    case folium_edit::text::Family::Courier: return 2;
    case folium_edit::text::Family::Helvetica: break;
  }
  return 0;
}

std::array<float, 4> as_f32(const folium_edit::text::Box& b) {
  return {static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]),
          static_cast<float>(b[3])};
}

}  // namespace

// One character of three bytes becomes two or three letters, so byte offsets in the result can
// differ from those in the block's own text.
std::string editable_text(std::string_view text) {
  // The Latin ligatures a page's text may carry as one character: typed over, they are
  // their letters, and the interface faces have no glyph for the joined form.
  static constexpr std::pair<std::string_view, std::string_view> kLigatures[] = {
      {"\uFB00", "ff"}, {"\uFB01", "fi"},  {"\uFB02", "fl"}, {"\uFB03", "ffi"},
      {"\uFB04", "ffl"}, {"\uFB05", "st"}, {"\uFB06", "st"},
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    // Every one of them is three bytes, starting EF AC.
    if (text.size() - i >= 3 && text[i] == '\xEF' && text[i + 1] == '\xAC') {
      for (const auto& [joined, letters] : kLigatures)
        if (text.substr(i, 3) == joined) {
          out += letters;
          i += 3;
          replaced = true;
          break;
        }
    }
    // Copying byte by byte keeps other characters whole, because EF can only begin a UTF-8
    // sequence and never continues one.
    if (!replaced) out += text[i++];
  }
  return out;
}

TextContent source_look(std::string_view font_name, double size, const std::array<double, 3>& colour,
                        bool bold, bool italic) {
  const std::string lower = ascii_lower(font_name);
  TextContent look;
  look.text.clear();
  look.rect = {};
  // The family words are the rewrite's own, so that the preview and the written font agree.
  look.family = family_byte(folium_edit::text::source_family(font_name));
  // The flag or the name is enough: a font called "Arial-BoldItalic" counts as bold and italic
  // even when both flags are off.
  look.bold = bold || has_any(lower, {"bold", "black", "heavy", "semibold", "demi"});
  look.italic = italic || has_any(lower, {"italic", "oblique", "slanted"});
  // Sizes are kept to one decimal, so 11.96 is shown as 12.
  look.font_size = std::round(size * 10) / 10;
  look.color = colour;
  look.alignment = 0;
  return look;
}

LineEditor open_editor(std::size_t page, std::size_t index, const TextBlock& block,
                       std::vector<TextLine> lines, const OpenPlace& place, SourceFontMap fonts) {
  LineEditor e;
  e.text = editable_text(block.text);
  // The baseline is the converted text, not the block's own, so that taking ligatures apart does
  // not count as a change.
  e.applied_text = e.text;
  e.format = source_look(block.base_font, block.size, block.color, block.bold, block.italic);
  e.source_format = e.format;
  e.source.emplace(block, std::move(lines));
  e.page = page;
  e.block = index;
  e.screen_box = place.screen;
  e.block_box = as_f32(block.bbox);
  e.source_fonts = std::move(fonts);
  const float width = place.screen.width();
  e.wrap_width = width;
  // A single row may grow to the right before it wraps, up to 6 short of the page or viewport
  // edge, but never below its own width. A box from 100 to 300 with the edge at 506 gets a wrap
  // width of 400.
  if (block.rows.size() == 1) {
    const float right = std::min(place.page_right, place.viewport_right) - 6;
    e.wrap_width = std::max(width, right - place.screen.x0);
  }
  const double user_width = std::max(block.bbox[2] - block.bbox[0], 1.0);
  // Scales the font size as the block's width is scaled on screen: 204 pixels for a block 100
  // units wide at size 12 give (204 - 4) / 100 * 12 = 24.
  e.display_size = static_cast<float>(
      std::clamp((static_cast<double>(width) - 4) / user_width * block.size, 8.0, 72.0));
  // A NaN passes through clamp because every comparison with it fails, so it is caught here.
  if (!std::isfinite(e.display_size)) e.display_size = 8;
  e.multi_line = block.rows.size() >= 2;
  e.overflows = false;
  e.focus_pending = true;
  return e;
}

bool LineEditor::has_changes() const {
  // Doubles compare by value, so a NaN on either side counts as a change.
  return text != applied_text || !(format == source_format) || !(line_spacing == source_line_spacing) ||
         !(char_spacing == source_char_spacing) || !(horizontal_scale == source_horizontal_scale) ||
         underline != source_underline;
}

void LineEditor::show_selection_look() {
  // Once the user has changed the format, moving the selection must not overwrite that choice. An
  // unchanged selection needs no new look.
  if (!source || selection == look_of || !(format == source_format)) return;
  look_of = selection;
  const auto& [block, lines] = *source;
  TextContent look = source_look(block.base_font, block.size, block.color, block.bold, block.italic);
  if (selection) {
    for (const auto& span : block.edited_spans(text)) {
      // The ranges are half open: a span from 0 to 5 does not touch a selection starting at 5. The
      // first line that overlaps decides the look, even when the selection goes on into others.
      if (span.end <= selection->start || span.start >= selection->end || span.line >= lines.size()) continue;
      const TextLine& l = lines[span.line];
      look = source_look(l.base_font, l.size, l.color, l.bold, l.italic);
      break;
    }
  }
  // Alignment belongs to the whole block, and source_look answers 0 for it, so the current value
  // is put back.
  look.alignment = format.alignment;
  // Both sides get the same look, so showing it does not register as a change or reach style.
  format = look;
  source_format = look;
}

BlockStyle LineEditor::style() const {
  BlockStyle s;
  s.font = font_override;
  // Weight, family and slant travel together: changing only bold still hands over the current
  // family and italic.
  if (format.bold != source_format.bold || format.family != source_format.family ||
      format.italic != source_format.italic)
    s.standard_font = folium_edit::text::StandardFont{format.bold, format.family, format.italic};
  if (format.color != source_format.color) s.color = format.color;
  if (!(format.font_size == source_format.font_size)) s.size = format.font_size;
  if (!(char_spacing == source_char_spacing)) s.char_spacing = char_spacing;
  if (!(horizontal_scale == source_horizontal_scale)) s.horizontal_scale = horizontal_scale;
  if (underline != source_underline) s.underline = underline;
  if (!(line_spacing == source_line_spacing) && line_spacing > 0) s.line_spacing = line_spacing;
  if (format.alignment != source_format.alignment) s.align = format.alignment;
  // With a selection, the character settings move from the block into one range, and the exchange
  // leaves them unset on the block. Making 3 to 7 bold gives a range with that font and no font
  // for the rest. Line spacing and alignment stay with the block.
  if (selection && (s.font || s.standard_font || s.underline || s.size || s.color || s.char_spacing ||
                    s.horizontal_scale)) {
    RangeStyle r;
    r.start = selection->start;
    r.end = selection->end;
    r.font = std::exchange(s.font, std::nullopt);
    r.standard_font = std::exchange(s.standard_font, std::nullopt);
    r.underline = std::exchange(s.underline, std::nullopt);
    r.size = std::exchange(s.size, std::nullopt);
    r.color = std::exchange(s.color, std::nullopt);
    r.char_spacing = std::exchange(s.char_spacing, std::nullopt);
    r.horizontal_scale = std::exchange(s.horizontal_scale, std::nullopt);
    s.ranges.push_back(std::move(r));
  }
  return s;
}

void LineEditor::applied() {
  selection.reset();
  // The override has no source value to compare with, so it is cleared; otherwise style would pass
  // it on again with the next edit.
  font_override.reset();
  source_format = format;
  source_line_spacing = line_spacing;
  source_char_spacing = char_spacing;
  source_horizontal_scale = horizontal_scale;
  source_underline = underline;
  applied_text = text;
  focus_pending = true;
}

// Replaces the text on both sides, so anything typed and not yet applied is lost. Format and
// spacing are left as they are.
void LineEditor::refresh_source(const TextBlock& b, std::vector<TextLine> lines) {
  block_box = as_f32(b.bbox);
  multi_line = b.rows.size() > 1;
  text = editable_text(b.text);
  applied_text = text;
  source.emplace(b, std::move(lines));
}

std::optional<std::pair<std::size_t, LineGrab>> grab_at(const std::vector<Rect>& boxes, float x,
                                                        float y, bool edge_handles) {
  // Going from the last box to the first lets the later one win where boxes overlap.
  for (std::size_t n = boxes.size(); n-- > 0;) {
    const Rect& r = boxes[n];
    if (edge_handles && y >= r.y0 - kEdgeReach && y <= r.y1 + kEdgeReach) {
      // Inside the box an edge reaches at most a quarter of the width, so at least the middle half
      // remains for grabbing the body. Outside, the full kEdgeReach applies, above and below as
      // well.
      const float h = std::min((r.x1 - r.x0) * 0.25f, kEdgeReach);
      const float from_left = x - r.x0;
      const float from_right = r.x1 - x;
      const bool near_left = from_left >= -kEdgeReach && from_left <= h;
      const bool near_right = from_right >= -kEdgeReach && from_right <= h;
      if (near_left && near_right)
        return std::pair{n, from_left > from_right && from_right <= h ? LineGrab::RightEdge
                                                                      : LineGrab::LeftEdge};
      if (near_left) return std::pair{n, LineGrab::LeftEdge};
      if (near_right) return std::pair{n, LineGrab::RightEdge};
    }
    if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) return std::pair{n, LineGrab::Body};
  }
  return std::nullopt;
}

std::array<double, 4> user_box(const canvas::PageXform& xform,
                               const std::vector<folium_render::inspect::PageInfo>& pages,
                               std::size_t page, const Rect& screen) {
  if (page >= pages.size()) return {};
  const auto& info = pages[page];
  const auto corner = [&](float sx, float sy) {
    const loom_ui::gui::Vec2 v = xform.screen_to_view({sx, sy});
    // The position becomes a fraction of the page size, with a floor that prevents division by
    // zero.
    const double u = v.x / std::max<double>(info.size[0], 0.001);
    const double w = v.y / std::max<double>(info.size[1], 0.001);
    const auto [a, b] = folium_render::inspect::unturned_fraction(u, w, info.rotation);
    const auto& box = info.visible_box;
    // The second fraction counts from the top, so it is taken off the upper edge: in a visible box
    // of 600 by 800 at the origin, fractions 0.5 and 0.25 give (300, 600).
    return std::pair<double, double>{box[0] + a * (double{box[2]} - box[0]),
                                     box[3] - b * (double{box[3]} - box[1])};
  };
  const auto [ax, ay] = corner(screen.x0, screen.y0);
  const auto [bx, by] = corner(screen.x1, screen.y1);
  // fmin and fmax answer the other operand for a NaN one.
  return {std::fmin(ax, bx), std::fmin(ay, by), std::fmax(ax, bx), std::fmax(ay, by)};
}

std::optional<folium_engine::Edit> block_drag_edit(std::size_t page, std::size_t index,
                                                   const TextBlock& block, LineGrab grab,
                                                   const std::array<double, 4>& old_box,
                                                   const std::array<double, 4>& new_box) {
  namespace E = folium_engine;
  if (old_box == new_box) return std::nullopt;
  if (grab == LineGrab::Body) {
    E::Edit::MoveObjects move;
    move.page = page;
    move.objects = {{1, index}};
    move.offset = {new_box[0] - old_box[0], new_box[1] - old_box[1]};
    return E::Edit(std::move(move));
  }
  E::Edit::RewriteBlock rewrite;
  rewrite.page = page;
  rewrite.block = index;
  // The block's own text is passed on, not the converted one, so changing the width leaves its
  // ligatures alone.
  rewrite.text = block.text;
  // Dragging the left edge moves the start of the block and needs an offset; dragging the right
  // edge leaves it in place and sets none.
  if (const double shift = new_box[0] - old_box[0]; shift != 0) rewrite.style.offset = std::array<double, 2>{shift, 0};
  // Only the change in the box's width is added to the block's own width: a block 100 wide whose
  // box goes from 110 to 130 becomes 120.
  rewrite.style.width =
      (block.bbox[2] - block.bbox[0]) + (new_box[2] - new_box[0]) - (old_box[2] - old_box[0]);
  return E::Edit(std::move(rewrite));
}

}  // namespace folium_ui::edit_text_ui
