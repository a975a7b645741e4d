// The line editor's fonts and layout: the page's font programs registered as interface
// families, the sections of the edited text in the looks of its source lines, and the
// rows moved onto the source baselines.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <utility>

#include "folium/cos/utf8.hpp"
#include "folium/engine/session.hpp"
#include "folium/fonts/embedded_sfnt.hpp"
#include "folium/fonts/embedding.hpp"
#include "folium/fonts/sfnt.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/ui/edit_text/line_editor.hpp"
#include "folium/ui/look/fonts.hpp"

namespace folium_ui::edit_text_ui {

namespace gui = loom_ui::gui;
namespace rich = loom_ui::gui::rich;

namespace {

// The size the editor's fonts are asked for; sections scale them to their own size.
constexpr float kJobFontSize = 24;

// The family's atlas font draws the section; its files shape it, so the letters take the
// advances and kerning of the fonts themselves (the page's own, for a source family).
void use_family(gui::Context& ctx, rich::Section& s, const std::string& family) {
  auto& fonts = theme::interface_fonts(ctx);
  s.font = fonts.font({family, kJobFontSize});
  s.faces = fonts.shaping_faces(family);
}

// The interface family standing in for a standard family and weight: a Times-like text
// keeps its serifs where the machine lends a serif face, since the family is what a reader
// recognises first.
std::string generic_family(gui::Context& ctx, const TextContent& look) {
  // The tests run in order of what is kept first. Monospace wins over weight and slant, and a
  // serif look without a serif face falls through to the choices below. A bold italic look ends at
  // "semibold", and its slant then comes from the section's own italic flag.
  if (look.family == 2) return "monospace";
  if (look.family == 1 && theme::interface_fonts(ctx).definitions().families.contains("serif")) return "serif";
  if (look.bold) return "semibold";
  if (look.italic) return "italic";
  return "proportional";
}

// The standard font whose built-in advances the page draws `line` by: a standard Latin
// name, no program of the page's own shown in its place, and the line as wide as those
// advances make it (a font whose widths differ keeps the even fit below).
std::string page_metrics_of(const TextLine& line) {
  const std::string_view name = line.base_font;
  // A Courier name passes by its prefix whatever the width lookup gives; another name needs a
  // width table. An empty result tells `editor_job` to fit the line evenly instead.
  if (!folium_fonts::standard_widths(name) && !name.starts_with("Courier")) return {};
  // Spacing is kept in the line's unscaled text units, so `scale` brings it to page units, those
  // of the box it is compared with. The horizontal scale is a factor, and zero or less counts as
  // 1.
  const double tc = line.state.char_spacing * line.scale;
  const double tw = line.state.word_spacing * line.scale;
  const double th = line.state.horizontal_scale > 0 ? line.state.horizontal_scale : 1;
  double width = 0;
  for (const char32_t c : folium_cos::utf8::to_utf32(line.text)) {
    std::string one;
    folium_cos::utf8::append_utf8(one, c);
    // Character spacing follows every letter, the last one included, word spacing follows spaces
    // alone, and the horizontal scale stretches both along with the advance. A Helvetica "a" at
    // size 10 advances 5.56, so with 0.2 of character spacing and no stretch it adds 5.76.
    width += (folium_fonts::standard_text_width(name, one, line.size) + tc + (c == U' ' ? tw : 0)) * th;
  }
  const double drawn = line.bbox[2] - line.bbox[0];
  // The tolerance is one percent of the drawn width plus half a unit: a line drawn 200 wide may
  // differ by 2.5 and still count as set in the standard font.
  return std::abs(width - drawn) <= 0.01 * drawn + 0.5 ? std::string(name) : std::string();
}

// The machine's face of a standard font's own design and metrics, the one PDF viewers draw
// it in (URW's base 35), registered once as "pdf-standard-" + its name and followed by the
// proportional fonts; empty when the machine has none.
std::string standard_face_family(gui::Context& ctx, std::string_view base_font) {
  static constexpr std::pair<std::string_view, std::string_view> kFaces[] = {
      {"Times-Roman", "NimbusRoman-Regular"},      {"Times-Bold", "NimbusRoman-Bold"},
      {"Times-Italic", "NimbusRoman-Italic"},      {"Times-BoldItalic", "NimbusRoman-BoldItalic"},
      {"Helvetica", "NimbusSans-Regular"},         {"Helvetica-Bold", "NimbusSans-Bold"},
      {"Helvetica-Oblique", "NimbusSans-Italic"},  {"Helvetica-BoldOblique", "NimbusSans-BoldItalic"},
      {"Courier", "NimbusMonoPS-Regular"},         {"Courier-Bold", "NimbusMonoPS-Bold"},
      {"Courier-Oblique", "NimbusMonoPS-Italic"},  {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic"},
  };
  const auto face = std::ranges::find(kFaces, base_font, &std::pair<std::string_view, std::string_view>::first);
  // The name has to match the table exactly; a variant spelling gets no face and the caller falls
  // back to a generic family.
  if (face == std::end(kFaces)) return {};
  const std::string name = std::string(kStandardPrefix) + std::string(base_font);
  auto& fonts = theme::interface_fonts(ctx);
  if (fonts.definitions().families.contains(name)) return name;
  // A face the machine lacks is looked for once.
  static std::set<std::string> missing;
  // The set lives as long as the process, so a face installed while the program runs is not
  // noticed until the next start. Without the set, a missing file would be opened again at each
  // layout.
  if (missing.contains(name)) return {};
  const std::string file = "/usr/share/fonts/opentype/urw-base35/" + std::string(face->second) + ".otf";
  std::vector<std::uint8_t> data;
  if (std::ifstream in(file, std::ios::binary); in) {
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A file that does not open leaves `data` empty, and without tables it is turned down here just
  // like a damaged font.
  if (!usable_font_program(data)) {
    missing.insert(name);
    return {};
  }
  // Definitions are changed on a copy and handed back whole, so the fonts in use never show a
  // family whose data is not there yet.
  theme::FontDefinitions defs = fonts.definitions();
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
  // The span points into the vector that the shared pointer beside it keeps alive. Both have to be
  // stored together, and the vector is const so that its bytes cannot move.
  defs.font_data[name] = {std::span<const std::uint8_t>(bytes->data(), bytes->size()), bytes, 0, true};
  std::vector<std::string> family{name};
  // The face itself comes first so that it draws what it can; the proportional fonts after it
  // serve the characters it lacks.
  for (const auto& f : defs.families["proportional"])
    if (f != name) family.push_back(f);
  defs.families[name] = std::move(family);
  fonts.set_definitions(std::move(defs));
  return name;
}

// True while none of these settings differs from the source. The comparison is exact, so the
// smallest change counts and makes `editor_job` wrap the text.
bool settings_unchanged(const LineEditor& e) {
  return e.line_spacing == e.source_line_spacing && e.char_spacing == e.source_char_spacing &&
         e.horizontal_scale == e.source_horizontal_scale && e.underline == e.source_underline;
}

// Turns colour parts from 0 to 1 into bytes, rounding to the nearest: 0.5 gives 128. A part that
// is not finite becomes 0 first, because clamping lets NaN through and rounding NaN has no defined
// value.
gui::Color opaque(const std::array<double, 3>& c) {
  const auto byte = [](double v) {
    const double k = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
    return static_cast<std::uint8_t>(std::lround(k * 255));
  };
  return {byte(c[0]), byte(c[1]), byte(c[2]), 255};
}

// Keeps a section's size between 1 and 300 screen pixels; a size that is not finite becomes 1, so
// the layout never gets a zero or NaN size.
float clamp_size(double size) {
  return std::isfinite(size) ? static_cast<float>(std::clamp(size, 1.0, 300.0)) : 1.0f;
}

// UTF-8 continuation bytes have the form 10xxxxxx, and an index at one of them would split a
// character. In "é", two bytes long, 0 and 2 are boundaries and 1 is not. The end of the text
// counts as a boundary, an index past it does not.
bool on_boundary(const std::string& s, std::size_t i) {
  return i == s.size() || (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80);
}

// Counts characters by skipping continuation bytes, so "é" counts once although it takes two
// bytes.
std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The pointer borrows from `lines` and holds only while that vector is unchanged. An index out of
// range gives null, which callers have to test, since blocks refer to lines by index.
const TextLine* valid_line(const std::vector<TextLine>& lines, std::size_t i) {
  return i < lines.size() ? &lines[i] : nullptr;
}

// Judges centring from geometry: the left edges must differ by more than half the text size, and
// each row's middle must lie within one text size of the block's middle. At size 12, rows spanning
// 100 to 300 and 130 to 270 differ by 30 at the left and share the middle 200, so they count as
// centred. A single row shows no alignment and gives false.
bool centred_block(const TextBlock& block, const std::vector<TextLine>& lines) {
  if (block.rows.size() < 2) return false;
  std::vector<double> lefts;
  for (const auto& row : block.rows)
    if (!row.empty())
      if (const TextLine* l = valid_line(lines, row.front())) lefts.push_back(l->bbox[0]);
  if (lefts.empty()) return false;
  const auto [lo, hi] = std::ranges::minmax(lefts);
  // Written as a negation so that a NaN size or edge ends in "not centred"; the test of the
  // middles below does the same.
  if (!(hi - lo > block.size / 2)) return false;
  const double mid = (block.bbox[0] + block.bbox[2]) / 2;
  for (const auto& row : block.rows) {
    double x0 = std::numeric_limits<double>::infinity();
    double x1 = -x0;
    for (std::size_t i : row) {
      const TextLine* l = valid_line(lines, i);
      if (l == nullptr) return false;
      x0 = std::min(x0, l->bbox[0]);
      x1 = std::max(x1, l->bbox[2]);
    }
    if (row.empty() || !(std::abs((x0 + x1) / 2 - mid) < block.size)) return false;
  }
  return true;
}

// Letters of sections the page draws by a standard font's advances take those advances
// (size, character and word spacing, horizontal scale), so that a word shows no gaps the
// page does not have; the letters after them in the row move along.
void place_by_page_advances(rich::Galley& galley, const EditorJob& made, float scale) {
  for (auto& row : galley.rows) {
    float moved = 0;
    for (auto& g : row.glyphs) {
      // The shift is applied before the checks below, so that letters of sections without page
      // metrics also move along with those before them.
      g.x += moved;
      // The metrics lists can be shorter than the list of sections, since `editor_job` adds no
      // entry for an empty section. A section past their end keeps the advances the shaper gave.
      if (g.section >= made.page_metrics.size() || made.page_metrics[g.section].empty()) continue;
      if (g.section >= made.job.sections.size()) continue;
      const rich::Section& s = made.job.sections[g.section];
      // Widths are worked out in page units and scaled back afterwards. Dividing the section's
      // size, already clamped, gives the size the letters are really drawn at.
      const double size = s.size / scale;
      // The text's own character: a ligature's glyph stands for several.
      std::size_t at = g.byte;
      // `next_char` moves `at` forward, which is why it works on a copy of the glyph's byte. A
      // glyph standing past the text falls back to its own character.
      const char32_t c = at < made.job.text.size() ? folium_cos::utf8::next_char(made.job.text, at) : g.c;
      std::string one;
      folium_cos::utf8::append_utf8(one, c);
      const double em = folium_fonts::standard_text_width(made.page_metrics[g.section], one, size);
      const double word = c == U' ' ? made.word_spacing[g.section] : 0;
      // The section's letter spacing stands between the letters apart from the advance.
      const float advance = static_cast<float>((em * made.horizontal_scale[g.section] + word) * scale);
      if (!std::isfinite(advance)) continue;
      // Collects how far the following letters have to move. With a page advance of 5.56 at scale
      // 2 the letter takes 11.12; if the shaper gave 11, the rest of the row moves right by 0.12.
      moved += advance - g.advance;
      g.advance = advance;
      g.dx = 0;
    }
    row.rect.x1 += moved;
  }
  galley.recompute_rect();
}

}  // namespace

// Decides whether font bytes can be handed to the interface's font code: within the size limit,
// one font and not a collection, a table directory that fits the file, and the tables needed to
// map, measure and draw characters. It checks presence and minimum length, not the contents of the
// tables.
bool usable_font_program(const std::vector<std::uint8_t>& data) {
  namespace sfnt = folium_fonts::sfnt;
  if (data.size() > folium_fonts::pdf::FONT_PROGRAM_LIMIT) return false;
  const sfnt::Bytes file(data.data(), data.size());
  // The 16-bit number at offset 4 is the table count of the font header. A header announcing 12
  // tables of which 11 fit the file is turned down.
  if (!sfnt::is_single_font(file)) return false;
  // A record that does not fit the file is left out of the records: a cut file shows.
  if (sfnt::table_records(file).size() != sfnt::u16(file, 4)) return false;
  const auto at_least = [&](std::string_view t, std::size_t n) {
    const auto table = sfnt::table(file, sfnt::tag(t));
    return table && table->size() >= n;
  };
  // Outlines come either as TrueType, where `glyf` is no use without the `loca` index, or as CFF,
  // whose tag has four characters with a space at the end.
  const bool outlines = (at_least("glyf", 1) && at_least("loca", 2)) || at_least("CFF ", 4);
  return outlines && at_least("head", 54) && at_least("hhea", 36) && at_least("maxp", 6) &&
         at_least("hmtx", 4) && at_least("cmap", 4);
}

// Replaces the families of the page shown before with those of `fonts` and returns the family name
// for each usable font's resource name. A resource missing from the map has no usable program, and
// `editor_job` then picks a standard or generic family for its lines.
SourceFontMap install_source_fonts(gui::Context& ctx,
                                   const std::vector<folium_edit::text::TextEditorFont>& fonts) {
  SourceFontMap map;
  theme::FontDefinitions defs = theme::interface_fonts(ctx).definitions();
  const auto registered = [](const std::string& name) { return name.starts_with(kSourcePrefix); };
  std::erase_if(defs.font_data, [&](const auto& entry) { return registered(entry.first); });
  std::erase_if(defs.families, [&](const auto& entry) { return registered(entry.first); });
  std::vector<bool> usable(fonts.size(), false);
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    if (!usable_font_program(fonts[i].data)) continue;
    usable[i] = true;
    const std::string name = std::string(kSourcePrefix) + std::to_string(i);
    // The bytes are copied into shared storage because the definitions outlive the caller's list
    // of fonts.
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(fonts[i].data);
    defs.font_data[name] = {std::span<const std::uint8_t>(bytes->data(), bytes->size()), bytes, 0, true};
    map[fonts[i].resource] = name;
  }
  // With no usable font the changed copy is dropped, so the definitions in place stay as they are.
  if (map.empty()) return map;
  const std::vector<std::string> proportional = defs.families["proportional"];
  // A second pass is needed because a family may name fonts that come later in the list, and their
  // names have to be in the map first.
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    if (!usable[i]) continue;
    const std::string key = folium_fonts::embedding::face_key(fonts[i].display_name);
    std::vector<std::string> family{std::string(kSourcePrefix) + std::to_string(i)};
    // Subsets of one face stand in for each other's missing glyphs before the UI font.
    for (std::size_t j = 0; j < fonts.size(); ++j) {
      if (j == i || !usable[j] || fonts[j].resource == fonts[i].resource) continue;
      if (folium_fonts::embedding::face_key(fonts[j].display_name) != key) continue;
      const std::string& mapped = map[fonts[j].resource];
      if (std::ranges::find(family, mapped) == family.end()) family.push_back(mapped);
    }
    for (const auto& f : proportional)
      if (std::ranges::find(family, f) == family.end()) family.push_back(f);
    // The name at the front is read as the key before the assignment empties the vector, since
    // `std::move` by itself moves nothing.
    defs.families[family.front()] = std::move(family);
  }
  theme::interface_fonts(ctx).set_definitions(std::move(defs));
  return map;
}

SourceFontMap install_source_fonts(gui::Context& ctx, const folium_engine::Document& doc,
                                   std::size_t page) {
  const auto fonts = doc.text_editor_fonts(page);
  if (fonts.empty()) return {};
  return install_source_fonts(ctx, fonts);
}

// Builds the layout job for `text`, one section per source line span, along with lists of metrics,
// word spacing and horizontal scale that share the sections' indexes. Sizes in the job are screen
// pixels, page units times `scale`.
EditorJob editor_job(gui::Context& ctx, const LineEditor& editor, const std::string& text, float scale,
                     float wrap_width) {
  EditorJob out;
  rich::LayoutJob& job = out.job;
  job.text = text;
  job.max_rows = 0;
  job.overflow = "…";
  job.break_on_newline = true;
  job.align = rich::Align::Left;
  // Unchanged text is laid out without wrapping, so that a row coming out slightly wider in the
  // interface's font does not break where the page has no break. Once the text, format or settings
  // change, the rows wrap at the given width.
  const bool unchanged = text == editor.applied_text && editor.format == editor.source_format &&
                         settings_unchanged(editor);
  job.wrap_width = unchanged ? std::numeric_limits<float>::infinity() : wrap_width;
  const TextContent& f = editor.format;
  const TextContent& sf = editor.source_format;
  if (!editor.source) {
    rich::Section s;
    s.start = 0;
    s.end = text.size();
    use_family(ctx, s, generic_family(ctx, f));
    s.size = editor.display_size;
    s.color = opaque(f.color);
    s.italic = f.italic;
    job.sections.push_back(s);
    return out;
  }
  const auto& [block, lines] = *editor.source;
  out.centred = centred_block(block, lines);
  // Once the user picks another family, weight or slant, the page's own font program and advances
  // no longer describe the letters, so both are left aside for every section.
  const bool face_changed = f.family != sf.family || f.bold != sf.bold || f.italic != sf.italic;
  for (const auto& span : block.edited_spans(text)) {
    const TextLine* line = valid_line(lines, span.line);
    if (line == nullptr) continue;
    // A span that runs past the text or cuts a character cannot be shaped. An empty section takes
    // its place, so the spans after it are still laid out.
    if (span.start > span.end || span.end > text.size() || !on_boundary(text, span.start) ||
        !on_boundary(text, span.end)) {
      rich::Section empty;
      empty.start = empty.end = std::min(span.start, text.size());
      job.sections.push_back(empty);
      continue;
    }
    TextContent look = source_look(line->base_font, line->size, line->color, line->bold, line->italic);
    look.font_size = line->size;
    // Only what the user changed from the source format overrides the line's own look. In a block
    // with a heading at 14 and body text at 10, a new colour reaches both lines while each keeps
    // its size.
    if (f.family != sf.family) look.family = f.family;
    if (f.bold != sf.bold) look.bold = f.bold;
    if (f.italic != sf.italic) look.italic = f.italic;
    if (f.color != sf.color) look.color = f.color;
    if (!(f.font_size == sf.font_size)) look.font_size = f.font_size;
    rich::Section s;
    s.start = span.start;
    s.end = span.end;
    const auto registered = editor.source_fonts.find(line->font);
    const std::string metrics =
        !face_changed && registered == editor.source_fonts.end() ? page_metrics_of(*line) : std::string();
    std::string standard = metrics.empty() ? std::string() : standard_face_family(ctx, metrics);
    use_family(ctx, s,
               !face_changed && registered != editor.source_fonts.end() ? registered->second
               : !standard.empty()                                     ? standard
                                                                        : generic_family(ctx, look));
    s.size = clamp_size(look.font_size * scale);
    s.letter_spacing = static_cast<float>(editor.char_spacing * scale);
    // Fills the places of sections that got no entry, so that the entries pushed next land at this
    // section's index. If section 1 was empty, the lists grow to two entries before the one for
    // section 2 is added.
    out.page_metrics.resize(job.sections.size());
    out.word_spacing.resize(job.sections.size(), 0);
    out.horizontal_scale.resize(job.sections.size(), 1);
    out.page_metrics.push_back(metrics);
    out.word_spacing.push_back(line->state.word_spacing * line->scale);
    // The line holds a factor and the editor a percentage: 150 in the panel becomes 1.5 here.
    // While the user has not touched the setting, each line keeps its own factor.
    out.horizontal_scale.push_back(editor.horizontal_scale == editor.source_horizontal_scale
                                       ? (line->state.horizontal_scale > 0 ? line->state.horizontal_scale : 1)
                                       : editor.horizontal_scale / 100);
    if (!metrics.empty()) {
      // The letters stand where the page's own advances put them (see `editor_galley`).
      if (editor.char_spacing == editor.source_char_spacing)
        s.letter_spacing = static_cast<float>(line->state.char_spacing * line->scale * scale);
    } else if (!face_changed) {
      // Spread the interface font's letters so that the line is as wide as the page draws it.
      float w = 0;
      // The line's source text is laid out alone, without letter spacing, to measure its natural
      // width in the chosen font. Measuring the edited text instead would change the spacing with
      // every key.
      rich::LayoutJob alone{line->text, {{0, line->text.size(), s.font, s.size}}};
      alone.sections.front().faces = s.faces;
      for (const auto& g : rich::cached_layout(ctx, alone)->rows) w = std::max(w, g.rect.x1);
      const double gaps = std::max<double>(static_cast<double>(char_count(line->text)) - 1, 1);
      const double fitted = (look.font_size * (line->bbox[2] - line->bbox[0]) /
                                 std::max(line->size, 0.01) * scale - w) / gaps;
      if (std::isfinite(fitted)) s.letter_spacing += static_cast<float>(fitted);
    }
    s.color = opaque(look.color);
    s.italic = look.italic;
    s.underline = false;
    job.sections.push_back(s);
  }
  return out;
}

// Lays the text out, corrects the advances, then moves each row to the baseline of the source row
// with the same number. Rows beyond the source continue downwards by `pitch`. Without a source
// block the plain layout is returned as it is.
std::shared_ptr<const rich::Galley> editor_galley(gui::Context& ctx, const LineEditor& editor,
                                                  const std::string& text, float scale, float wrap_width) {
  EditorJob made = editor_job(ctx, editor, text, scale, wrap_width);
  auto plain = rich::cached_layout(ctx, made.job);
  if (!editor.source) return plain;
  // The cached layout is shared and const, so the letters are moved in a copy; otherwise later
  // users of the cache would get letters already moved.
  auto placed = std::make_shared<rich::Galley>(*plain);
  place_by_page_advances(*placed, made, scale);
  plain = placed;
  const auto& [block, lines] = *editor.source;
  struct SourceRow {
    double baseline = 0;
    folium_edit::text::Box box{};
  };
  // Each source row becomes the baseline of its first valid line and the box around its lines. A
  // row without a valid line is dropped.
  std::vector<SourceRow> rows;
  for (const auto& row : block.rows) {
    std::optional<SourceRow> made_row;
    for (std::size_t i : row) {
      const TextLine* l = valid_line(lines, i);
      if (l == nullptr) continue;
      if (!made_row) {
        made_row = SourceRow{l->baseline, l->bbox};
      } else {
        auto& b = made_row->box;
        b = {std::min(b[0], l->bbox[0]), std::min(b[1], l->bbox[1]), std::max(b[2], l->bbox[2]),
             std::max(b[3], l->bbox[3])};
      }
    }
    if (made_row) rows.push_back(*made_row);
  }
  // The loop at the end falls back on the last source row, so at least one has to exist.
  if (rows.empty()) return plain;
  double pitch = 0;
  const bool explicit_spacing = editor.line_spacing > 0;
  if (explicit_spacing) {
    // A line spacing chosen by the user is a multiple of the font size: 1.15 at size 12 puts added
    // rows 13.8 units apart.
    pitch = editor.line_spacing * editor.format.font_size;
  } else if (block.lines.size() == 1 && text.find('\n') == std::string::npos) {
    const TextLine* l = valid_line(lines, block.lines.front());
    pitch = l == nullptr             ? 1.2 * block.size
            : l->state.leading > 0 ? l->state.leading * l->scale
                                   : 1.2 * l->size;
  } else {
    pitch = 1.5 * block.size;
  }
  if (!explicit_spacing) {
    // Measures the distance between the last two rows on different baselines, which replaces the
    // estimate above. Rows sharing a baseline are passed over, since they would give a pitch of
    // zero. Baselines 700, 686 and 672 give 14.
    for (std::size_t n = rows.size(); n-- > 1;) {
      bool found = false;
      for (std::size_t m = n; m-- > 0;) {
        if (rows[m].baseline != rows[n].baseline) {
          pitch = std::abs(rows[n].baseline - rows[m].baseline);
          found = true;
          break;
        }
      }
      if (found) break;
    }
  }
  // Heights above and below the baseline grow with the font size: going from 12 to 15 multiplies
  // them by 1.25. The lower limit keeps a zero source size from dividing.
  const double k = editor.format.font_size == editor.source_format.font_size
                       ? 1.0
                       : editor.format.font_size / std::max(editor.source_format.font_size, 0.01);
  auto galley = std::make_shared<rich::Galley>(*plain);
  const double top = editor.block_box[3];
  const double left = editor.block_box[0];
  for (std::size_t r = 0; r < galley->rows.size(); ++r) {
    rich::Row& row = galley->rows[r];
    const SourceRow& src = r < rows.size() ? rows[r] : rows.back();
    const double b0 = src.baseline;
    // Page coordinates grow upwards, so added rows subtract the pitch. After two source rows
    // ending at 686 with a pitch of 14, the third row stands at 672 and the fourth at 658.
    const double b = r < rows.size() ? b0 : b0 - static_cast<double>(r - rows.size() + 1) * pitch;
    const double a = (src.box[3] - b0) * scale * k;
    const double d = (b0 - src.box[1]) * scale * k;
    const float height = static_cast<float>(std::max(a + d, 1.0));
    // Turns the baseline into the row's top edge in screen direction, measured from the block's
    // top. With the block's top at 710, a baseline at 700, the row's box reaching 709 and scale 2,
    // `a` is 18 and the row starts at 20 - 18 = 2.
    const float y = static_cast<float>((top - b) * scale - a);
    const float width = row.rect.width();
    const float x = made.centred ? (wrap_width - width) / 2 : static_cast<float>((src.box[0] - left) * scale);
    // A centred block measured with an infinite wrap width has no finite middle; the row then
    // stays where the layout put it.
    const float dx = std::isfinite(x) ? x - row.rect.x0 : 0;
    for (auto& g : row.glyphs) {
      g.x += dx;
      g.baseline = static_cast<float>(a);
    }
    row.rect = {row.rect.x0 + dx, std::isfinite(y) ? y : row.rect.y0, row.rect.x1 + dx,
                (std::isfinite(y) ? y : row.rect.y0) + height};
  }
  galley->recompute_rect();
  return galley;
}

}  // namespace folium_ui::edit_text_ui
