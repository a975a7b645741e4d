// Rich text: sections laid into rows, the galley cache and painting.

#include "loom/ui/gui/rich_text.hpp"

#include <hb.h>
#include <imgui.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace loom_ui::gui::rich {

namespace {

// The code point at `i` and its length; an invalid sequence reads as U+FFFD of one byte.
std::pair<char32_t, std::size_t> decode(const std::string& s, std::size_t i) {
  // The caller must keep i below s.size(). E2 82 AC decodes as 0x2000 | 0x80 | 0x2C = U+20AC.
  const auto b = static_cast<unsigned char>(s[i]);
  const auto cont = [&](std::size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
  };
  const auto at = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  if (b < 0x80) return {b, 1};
  if (b >= 0xC2 && b < 0xE0 && cont(1)) return {(static_cast<char32_t>(b & 0x1F) << 6) | at(1), 2};
  if (b >= 0xE0 && b < 0xF0 && cont(1) && cont(2)) {
    const char32_t c = (static_cast<char32_t>(b & 0x0F) << 12) | (at(1) << 6) | at(2);
    // Overlong forms and surrogates fail here and fall through to the replacement character, as do
    // values out of range in the four-byte case.
    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) return {c, 3};
  }
  if (b >= 0xF0 && b < 0xF5 && cont(1) && cont(2) && cont(3)) {
    const char32_t c = (static_cast<char32_t>(b & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
    if (c >= 0x10000 && c <= 0x10FFFF) return {c, 4};
  }
  // Consuming one byte guarantees progress and lets decoding pick up again at the next valid lead
  // byte.
  return {0xFFFD, 1};
}

// Distances from the baseline, both positive, so their sum is the height of a line.
struct Metrics {
  float ascent = 0;
  float descent = 0;
};

// With no section the values add up to 13, the size layout also falls back to. ImGui stores
// Descent as a negative number, hence the sign change.
Metrics metrics(const Section* s) {
  if (s == nullptr) return {10.4f, 2.6f};
  const float size = std::max(s->size, 0.0f);
  if (s->font == nullptr || s->font->FontSize <= 0) return {size * 0.8f, size * 0.2f};
  const float k = size / s->font->FontSize;
  return {s->font->Ascent * k, -s->font->Descent * k};
}

// The section styling byte `i`: the one that holds it, else the last one starting before
// it, else the first.
std::size_t section_at(const LayoutJob& job, std::size_t i) {
  std::size_t before = 0;
  bool found_before = false;
  for (std::size_t k = 0; k < job.sections.size(); ++k) {
    const Section& s = job.sections[k];
    if (s.start <= i && i < s.end) return k;
    if (s.start <= i) {
      before = k;
      found_before = true;
    }
  }
  // With no sections at all this is 0, which section_ptr then turns into null.
  return found_before ? before : 0;
}

const Section* section_ptr(const LayoutJob& job, std::size_t k) {
  return k < job.sections.size() ? &job.sections[k] : nullptr;
}

// One FNV-1a step per byte: xor, then multiply by the 64-bit prime.
std::uint64_t mix(std::uint64_t h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}
template <class T>
std::uint64_t mix_value(std::uint64_t h, const T& v) {
  // Hashes the raw bytes of v, so T must have no padding; that is why sections are fed in field by
  // field.
  return mix(h, &v, sizeof v);
}

// Covers what decides the look of a galley, with fonts and faces hashed by address. Equal hashes
// do not prove equal jobs, so GalleyCache compares the jobs as well.
std::uint64_t job_hash(const LayoutJob& job) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  h = mix(h, job.text.data(), job.text.size());
  for (const Section& s : job.sections) {
    h = mix_value(h, s.start);
    h = mix_value(h, s.end);
    h = mix_value(h, reinterpret_cast<std::uintptr_t>(s.font));
    h = mix_value(h, s.size);
    h = mix_value(h, std::bit_cast<std::uint32_t>(s.color));
    h = mix_value(h, s.letter_spacing);
    h = mix_value(h, static_cast<std::uint8_t>(s.italic | (s.underline << 1)));
    for (const auto& f : s.faces) h = mix_value(h, reinterpret_cast<std::uintptr_t>(f.get()));
  }
  h = mix_value(h, job.wrap_width);
  h = mix_value(h, job.max_rows);
  h = mix(h, job.overflow.data(), job.overflow.size());
  // The alignment sits in the low bits and the newline flag in bit 4, so alignment values must
  // stay below 16.
  h = mix_value(h, static_cast<std::uint8_t>(static_cast<std::uint8_t>(job.align) | (job.break_on_newline << 4)));
  return h;
}

// Where the row's last character ends (a mark ends with its base).
float end_x(const Row& row) {
  float x = row.glyphs.empty() ? 0 : row.glyphs.front().x;
  for (const Glyph& g : row.glyphs) x = std::max(x, g.x + g.advance);
  return x;
}

// Sets the row's height, its glyphs' baseline and its width from its glyphs.
void finish_row(const LayoutJob& job, Row& row, float top) {
  // An empty row borrows the metrics of the section at its start, which gives blank lines a
  // height. Otherwise the tallest ascent and the deepest descent win separately, so mixed sizes
  // share one baseline.
  Metrics m;
  if (row.glyphs.empty()) {
    m = metrics(section_ptr(job, section_at(job, row.start)));
  } else {
    for (const Glyph& g : row.glyphs) {
      const Metrics gm = metrics(section_ptr(job, g.section));
      m.ascent = std::max(m.ascent, gm.ascent);
      m.descent = std::max(m.descent, gm.descent);
    }
  }
  const float x0 = row.glyphs.empty() ? 0 : row.glyphs.front().x;
  for (Glyph& g : row.glyphs) {
    g.x -= x0;
    g.baseline = m.ascent;
  }
  const float width = row.glyphs.empty() ? 0 : end_x(row);
  float shift = 0;
  // An infinite wrap width leaves no edge to align to. With a width of 200 and a row of 120,
  // centring shifts by 40 and right alignment by 80.
  if (std::isfinite(job.wrap_width) && job.align != Align::Left) {
    const float room = job.wrap_width - width;
    shift = job.align == Align::Centre ? room / 2 : room;
  }
  for (Glyph& g : row.glyphs) g.x += shift;
  row.rect = {shift, top, shift + width, top + std::max(m.ascent + m.descent, 1.0f)};
}

}  // namespace

std::shared_ptr<const ShapeFace> ShapeFace::make(std::span<const std::uint8_t> bytes,
                                                 std::shared_ptr<const void> owner, int index) {
  // The length must fit HarfBuzz's unsigned count; a null result tells the caller that the face
  // cannot be used.
  if (bytes.empty() || bytes.size() > std::numeric_limits<unsigned>::max() || index < 0)
    return nullptr;
  std::shared_ptr<ShapeFace> f(new ShapeFace());
  f->owner_ = std::move(owner);
  // Read-only mode makes the blob refer to the caller's bytes without copying them, so owner_ has
  // to keep them alive as long as this face.
  f->blob_ = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                            static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr,
                            nullptr);
  f->face_ = hb_face_create(f->blob_, static_cast<unsigned>(index));
  if (hb_face_get_glyph_count(f->face_) == 0) return nullptr;
  f->font_ = hb_font_create(f->face_);
  const unsigned upem = std::max(hb_face_get_upem(f->face_), 1u);
  // With the scale equal to the units per em, shaping reports font units. Layout multiplies them
  // by size / upem: an advance of 500 at upem 1000 and size 16 is 8.
  hb_font_set_scale(f->font_, static_cast<int>(upem), static_cast<int>(upem));
  f->upem_ = static_cast<float>(upem);
  f->italic_ = hb_style_get_value(f->font_, HB_STYLE_TAG_ITALIC) > 0.5f ||
               hb_style_get_value(f->font_, HB_STYLE_TAG_SLANT_ANGLE) != 0;
  return f;
}

ShapeFace::~ShapeFace() {
  // Members are destroyed after this body, so owner_ still holds the bytes while the blob is
  // released.
  hb_font_destroy(font_);
  hb_face_destroy(face_);
  hb_blob_destroy(blob_);
}

std::uint32_t ShapeFace::glyph(char32_t c) const {
  // Glyph 0 is the font's missing glyph, so 0 doubles as "not in this face".
  hb_codepoint_t g = 0;
  return hb_font_get_nominal_glyph(font_, c, &g) ? g : 0;
}

char32_t ShapeFace::character(std::uint32_t glyph) const {
  // The reverse map is built on first use, and call_once makes that safe for concurrent callers.
  // Code points come in ascending order and try_emplace keeps the first, so when a space and a
  // no-break space share a glyph the result is U+0020. A glyph without a code point gives 0.
  std::call_once(mapped_, [this] {
    hb_set_t* set = hb_set_create();
    hb_face_collect_unicodes(face_, set);
    for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(set, &c);)
      if (const std::uint32_t g = this->glyph(c); g != 0) characters_.try_emplace(g, c);
    hb_set_destroy(set);
  });
  const auto it = characters_.find(glyph);
  return it == characters_.end() ? 0 : it->second;
}

float advance(const Font* font, float size, char32_t c) {
  // Without a usable atlas font, a character is taken as half its size wide.
  if (font == nullptr || font->FontSize <= 0) return size * 0.5f;
  const float k = size / font->FontSize;
  if (c > 0xFFFF) return font->FallbackAdvanceX * k;
  return const_cast<Font*>(font)->GetCharAdvance(static_cast<ImWchar>(c)) * k;
}

void Galley::recompute_rect() {
  if (rows.empty()) {
    rect = {};
    return;
  }
  // Starts from a real row rather than a zero rect, which would pull the union to the origin: a
  // centred row starting at 40 would otherwise report 0.
  rect = rows.front().rect;
  for (const Row& r : rows) {
    rect.x0 = std::min(rect.x0, r.rect.x0);
    rect.y0 = std::min(rect.y0, r.rect.y0);
    rect.x1 = std::max(rect.x1, r.rect.x1);
    rect.y1 = std::max(rect.y1, r.rect.y1);
  }
}

// A byte at a soft wrap belongs to the row after it, while the byte of a line feed belongs to the
// end of its own row. In "ab\ncd", 2 is the end of the first row and 3 the start of the second.
// Bytes past the text stay on the last row.
Rect Galley::caret_rect(std::size_t byte) const {
  if (rows.empty()) return {0, 0, 1, 1};
  const Row* row = &rows.back();
  for (const Row& r : rows) {
    if (byte < r.end || (byte == r.end && (r.ends_with_newline || &r == &rows.back()))) {
      row = &r;
      break;
    }
  }
  float x = row->rect.x0;
  bool placed = false;
  for (const Glyph& g : row->glyphs) {
    // A byte inside a multi-byte character has no glyph of its own, so the caret goes to the next
    // one.
    if (g.byte >= byte) {
      x = g.x;
      placed = true;
      break;
    }
  }
  if (!placed && !row->glyphs.empty()) x = end_x(*row);
  return {x, row->rect.y0, x + 1, row->rect.y1};
}

// Points above the text use the first row and points below it the last. The nearer side of a
// character wins: at x 10 with advance 8, a point at 13 gives its byte and one at 15 moves on. A
// mark sharing its base's x has no advance, so it cannot be picked once its base has been passed.
std::size_t Galley::byte_at(Vec2 point) const {
  if (rows.empty()) return 0;
  const Row* row = &rows.back();
  for (const Row& r : rows) {
    if (point.y < r.rect.y1) {
      row = &r;
      break;
    }
  }
  for (const Glyph& g : row->glyphs)
    if (point.x < g.x + g.advance / 2) return g.byte;
  return row->end;
}

// Splits the text into runs of one section and one face, shapes them with HarfBuzz, and turns the
// result into clusters that place wraps into rows. Characters without a face skip shaping and use
// atlas advances. Surplus rows are then cut, and finish_row settles positions last, because
// alignment needs the complete row.
std::shared_ptr<const Galley> layout(const LayoutJob& job) {
  auto galley = std::make_shared<Galley>();
  galley->job = job;
  std::vector<Row>& rows = galley->rows;
  Row row;
  float x = 0;
  std::size_t last_space = std::string::npos;
  const auto end_row = [&](std::size_t at, bool newline, std::size_t next_start) {
    row.end = at;
    row.ends_with_newline = newline;
    rows.push_back(std::move(row));
    // The moved-from row is replaced, and last_space is dropped because it indexes the glyphs of
    // the old row.
    row = Row{};
    row.start = next_start;
    x = 0;
    last_space = std::string::npos;
  };
  // Appends one cluster (its characters placed from 0) and the spacing after it, first
  // breaking the row after its last space when a word follows it, else before the cluster.
  const auto place = [&](std::vector<Glyph>& cluster, float width, float spacing) {
    if (cluster.empty()) return;
    // A cluster too wide for any row still goes on an empty one, so no empty row is made for it.
    // The spacing after a cluster is not counted here and cannot cause a break by itself.
    if (x + width > job.wrap_width && !row.glyphs.empty()) {
      std::vector<Glyph> carried;
      std::size_t cut = cluster.front().byte;
      // With characters 10 wide and a limit of 40, "aa bb" overflows at the second b. The first b,
      // at 30, is carried over, the cut is byte 3, and the new row continues at 40 - 30 = 10.
      if (last_space != std::string::npos && last_space + 1 < row.glyphs.size()) {
        carried.assign(row.glyphs.begin() + static_cast<std::ptrdiff_t>(last_space + 1),
                       row.glyphs.end());
        row.glyphs.resize(last_space + 1);
        cut = carried.front().byte;
      }
      // Both values are worked out before end_row resets x.
      const float moved = x - (carried.empty() ? x : carried.front().x);
      const float from = carried.empty() ? 0 : carried.front().x;
      end_row(cut, false, cut);
      for (Glyph& g : carried) {
        g.x -= from;
        row.glyphs.push_back(g);
      }
      x = moved;
    }
    // Must follow the break above, so that the index refers to the row the space actually lands
    // in.
    if (cluster.front().c == ' ') last_space = row.glyphs.size();
    for (Glyph& g : cluster) {
      g.x += x;
      row.glyphs.push_back(g);
    }
    x += width + spacing;
  };
  const std::string& text = job.text;
  hb_buffer_t* buffer = hb_buffer_create();
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  // Characters that get no caret stop of their own after a base, including the zero-width joiners
  // and the variation selectors.
  const auto is_mark = [&](char32_t c) {
    const auto cat = hb_unicode_general_category(unicode, c);
    return cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
           cat == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK || c == 0x200C || c == 0x200D ||
           (c >= 0xFE00 && c <= 0xFE0F);
  };
  // A character the layout draws (line feeds, tabs and other controls are handled apart).
  const auto drawn = [&](char32_t c) { return c >= 0x20 && c != 0x7F; };
  for (std::size_t i = 0; i < text.size();) {
    const auto [decoded, length] = decode(text, i);
    char32_t c = decoded;
    const std::size_t at = i;
    // The line feed lies outside both rows: this one ends before it and the next starts after it.
    // When breaking is off, it is dropped with the other controls below.
    if (c == '\n' && job.break_on_newline) {
      i += length;
      end_row(at, true, i);
      continue;
    }
    // A tab becomes one space and is kept out of shaped runs; decoded still remembers that it was
    // a tab.
    if (c == '\t') c = ' ';
    if (c < 0x20 || c == 0x7F) {
      i += length;
      continue;
    }
    const std::size_t k = section_at(job, at);
    const Section* s = section_ptr(job, k);
    const float size = s ? s->size : 13.0f;
    const float spacing = s ? s->letter_spacing : 0;
    // The face of the run: the first of the section's faces that has the character.
    const ShapeFace* face = nullptr;
    if (s != nullptr && decoded != '\t')
      for (const auto& f : s->faces)
        if (f && f->glyph(c) != 0) {
          face = f.get();
          break;
        }
    if (face == nullptr) {
      i += length;
      // One character forms its own cluster here, so a row can break after it.
      std::vector<Glyph> one{{c, at, 0, 0, advance(s ? s->font : nullptr, size, c), k}};
      place(one, one.front().advance, spacing);
      continue;
    }
    // The run goes on while the section and the face stay, a mark staying with its base.
    std::size_t run_end = i + length;
    while (run_end < text.size()) {
      const auto [next, next_length] = decode(text, run_end);
      if (!drawn(next) || next == '\t' || section_at(job, run_end) != k) break;
      // A mark or a replacement character missing from the face stays in the run, so that it is
      // shaped next to its neighbours.
      if (face->glyph(next) == 0 && !(is_mark(next) || next == 0xFFFD)) break;
      run_end += next_length;
    }
    i = run_end;
    hb_buffer_clear_contents(buffer);
    // The whole text is passed with a range, so HarfBuzz sees the context around the run, which
    // matters for joining scripts. Cluster values are thus byte offsets into the full text.
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()),
                       static_cast<unsigned>(at), static_cast<int>(run_end - at));
    hb_buffer_guess_segment_properties(buffer);
    // Spaced-out letters are not joined into ligatures (what browsers do too).
    static const hb_feature_t kNoLigatures[] = {{HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u},
                                                {HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u}};
    hb_shape(face->font(), buffer, spacing != 0 ? kNoLigatures : nullptr, spacing != 0 ? 2 : 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
    const float unit = size / face->units_per_em();
    // Clusters in the text's order (a right-to-left run comes out reversed).
    struct Cluster {
      std::size_t first = 0, last = 0;  // glyph indices, last exclusive
      std::size_t byte = 0;
    };
    std::vector<Cluster> clusters;
    // Neighbouring glyphs with the same cluster value were shaped together and must not be split
    // between rows.
    for (unsigned g = 0; g < count;) {
      unsigned h = g;
      while (h < count && info[h].cluster == info[g].cluster) ++h;
      clusters.push_back({g, h, info[g].cluster});
      g = h;
    }
    if (HB_DIRECTION_IS_BACKWARD(hb_buffer_get_direction(buffer))) std::ranges::reverse(clusters);
    std::ranges::stable_sort(clusters, {}, &Cluster::byte);
    for (std::size_t n = 0; n < clusters.size(); ++n) {
      const Cluster& cl = clusters[n];
      // A cluster reaches to the start of the next one, or to the end of the run. For an "fi"
      // ligature at byte 0 followed by a letter at 2, it covers bytes 0 and 1.
      const std::size_t cluster_end = n + 1 < clusters.size() ? clusters[n + 1].byte : run_end;
      struct Char {
        char32_t c;
        std::size_t byte;
      };
      std::vector<Char> chars;
      for (std::size_t b = cl.byte; b < cluster_end;) {
        const auto [cc, cl_length] = decode(text, b);
        chars.push_back({cc, b});
        b += cl_length;
      }
      if (chars.empty()) continue;
      float width = 0;
      for (std::size_t g = cl.first; g < cl.last; ++g)
        width += static_cast<float>(pos[g].x_advance) * unit;
      // The width is shared equally among the characters that are not marks: a ligature of two
      // letters 12 wide gets carets at 0 and 6. At least one stop avoids dividing by zero in a
      // cluster of marks alone.
      std::size_t stops = 0;
      for (const Char& ch : chars)
        if (!is_mark(ch.c)) ++stops;
      stops = std::max<std::size_t>(stops, 1);
      // Each shaped glyph drawn where it was shaped, as the character the map gives it
      // (a kerned letter, a placed mark, a composed letter, a ligature) when the atlas has
      // that character; else the text's characters at their carets.
      const std::size_t shaped = cl.last - cl.first;
      std::vector<char32_t> shown(shaped, 0);
      // Every shaped glyph needs a character's slot to be stored in, so more glyphs than
      // characters rules this way out.
      bool drawable = shaped <= chars.size() && s->font != nullptr;
      for (std::size_t j = 0; drawable && j < shaped; ++j) {
        const std::uint32_t gid = info[cl.first + j].codepoint;
        // The text's own character is preferred when the face maps it to this very glyph;
        // otherwise the reverse map supplies one, such as a composed letter.
        shown[j] =
            j < chars.size() && face->glyph(chars[j].c) == gid ? chars[j].c : face->character(gid);
        // A missing glyph does not block drawing; it keeps the text's character. The first other
        // failure ends the loop and sends the whole cluster to the fallback.
        drawable = gid == 0 || (shown[j] != 0 && has_glyph(*s->font, shown[j]));
        if (gid == 0) shown[j] = j < chars.size() ? chars[j].c : 0;
      }
      const float share = width / static_cast<float>(stops);
      std::vector<Glyph> cluster;
      std::size_t stop = 0;
      float pen = 0;
      for (std::size_t j = 0; j < chars.size(); ++j) {
        // The first character takes a stop even if it is a mark, so stop is at least 1 whenever 1
        // is subtracted.
        const bool mark = is_mark(chars[j].c) && j > 0;
        const std::size_t at_stop = mark ? stop - 1 : stop;
        if (!mark) ++stop;
        Glyph g{chars[j].c, chars[j].byte,    share * static_cast<float>(at_stop),
                0,          mark ? 0 : share, k};
        if (drawable) {
          // Characters beyond the shaped glyphs get 0, which paint skips; they remain for carets
          // and underlines.
          g.c = j < shaped ? shown[j] : 0;
          if (j < shaped) {
            const hb_glyph_position_t& p = pos[cl.first + j];
            // Carets use x, while dx moves only the drawing. With a pen at 10, an offset of -6 and
            // x 0, a mark is drawn at 4 and its caret stays at 0.
            g.dx = pen + static_cast<float>(p.x_offset) * unit - g.x;
            g.rise = static_cast<float>(p.y_offset) * unit;
            pen += static_cast<float>(p.x_advance) * unit;
          }
        }
        cluster.push_back(g);
      }
      place(cluster, width, spacing);
    }
  }
  hb_buffer_destroy(buffer);
  // The last row is added even when empty, so empty text has one row and text ending in a line
  // feed gets a blank row after it.
  row.end = text.size();
  rows.push_back(std::move(row));
  // A max_rows of 0 means no limit.
  if (job.max_rows > 0 && rows.size() > job.max_rows) {
    rows.resize(job.max_rows);
    galley->elided = true;
    Row& last = rows.back();
    const std::size_t k = last.glyphs.empty() ? section_at(job, last.start) : last.glyphs.back().section;
    const Section* s = section_ptr(job, k);
    float ox = end_x(last);
    for (std::size_t j = 0; j < job.overflow.size();) {
      const auto [c, length] = decode(job.overflow, j);
      j += length;
      const float adv = advance(s ? s->font : nullptr, s ? s->size : 13.0f, c);
      // The overflow characters carry the row's end as their byte, so a click on one maps to that
      // end. Being added before finish_row, they count in the alignment.
      last.glyphs.push_back({c, last.end, ox, 0, adv, k});
      ox += adv;
    }
  }
  float top = 0;
  for (Row& r : rows) {
    finish_row(job, r, top);
    top = r.rect.y1;
  }
  galley->recompute_rect();
  return galley;
}

// The first call of a frame sweeps out entries unused in the previous frame: at frame 10, one last
// used at 8 goes and one used at 9 stays. Callers holding a swept galley keep it alive through
// their shared pointer.
std::shared_ptr<const Galley> GalleyCache::get(const LayoutJob& job, std::uint64_t frame) {
  if (frame != swept_) {
    swept_ = frame;
    for (auto it = entries_.begin(); it != entries_.end();)
      it = it->second.used + 1 < frame ? entries_.erase(it) : std::next(it);
  }
  const std::uint64_t key = job_hash(job);
  auto [first, last] = entries_.equal_range(key);
  for (auto it = first; it != last; ++it) {
    // Different jobs can share a hash, so the full comparison decides.
    if (it->second.galley->job == job) {
      it->second.used = frame;
      return it->second.galley;
    }
  }
  auto galley = layout(job);
  entries_.emplace(key, Entry{galley, frame});
  return galley;
}

GalleyCache& galley_cache(Context& ctx) {
  // One cache for the context, under an id no widget derives.
  return ctx.memory<GalleyCache>(0x6761'6c6c'6579'0001ull);
}

std::shared_ptr<const Galley> cached_layout(Context& ctx, const LayoutJob& job) {
  return galley_cache(ctx).get(job, ctx.frame_number());
}

void paint(const Painter& painter, Vec2 origin, const Galley& galley) {
  ImDrawList* list = painter.draw_list();
  if (list == nullptr) return;
  const Rect clip = painter.clip();
  // The last argument intersects this clip with the one already on the list, so drawing cannot
  // escape an outer clip.
  list->PushClipRect({clip.x0, clip.y0}, {clip.x1, clip.y1}, true);
  for (const Row& row : galley.rows) {
    for (std::size_t n = 0; n < row.glyphs.size(); ++n) {
      const Glyph& g = row.glyphs[n];
      const Section* s = section_ptr(galley.job, g.section);
      if (s == nullptr || s->font == nullptr) continue;
      // RenderChar places a character by the top of its line, so the ascent is taken off the
      // baseline to find that top.
      const float ascent = s->font->FontSize > 0 ? s->font->Ascent * s->size / s->font->FontSize : 0;
      const float baseline = origin.y + row.rect.y0 + g.baseline;
      const ImU32 colour = to_straight(s->color);
      // Italic asked of an upright face: the letter leans about 11 degrees from its baseline.
      const bool slant =
          s->italic && (s->faces.empty() || !s->faces.front() || !s->faces.front()->italic());
      // Spaces and the empty slots of ligatures draw nothing but still reach the underline below,
      // which keeps the line unbroken.
      if (g.c != ' ' && g.c != 0) {
        // Marks where this character's vertices begin, so the slant moves those alone. A vertex 10
        // above the baseline shifts right by 2, one 5 below shifts left by 1.
        const int first = list->VtxBuffer.Size;
        const float y = baseline - g.rise;
        const_cast<Font*>(s->font)->RenderChar(list, s->size, {origin.x + g.x + g.dx, y - ascent},
                                               colour,
                                               static_cast<ImWchar>(g.c > 0xFFFF ? 0xFFFD : g.c));
        if (slant)
          for (int v = first; v < list->VtxBuffer.Size; ++v)
            list->VtxBuffer[v].pos.x += (y - list->VtxBuffer[v].pos.y) * 0.2f;
      }
      if (s->underline) {
        // At size 20 the line sits 1.6 below the baseline and is 1.2 thick; small text keeps at
        // least 1 for both.
        const float y = baseline + std::max(1.0f, s->size * 0.08f);
        list->AddLine({origin.x + g.x, y}, {origin.x + g.x + g.advance, y}, colour,
                      std::max(1.0f, s->size * 0.06f));
      }
    }
  }
  list->PopClipRect();
}

}  // namespace loom_ui::gui::rich
