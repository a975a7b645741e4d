#pragma once
// Rich text laid out in sections: byte ranges of one text, each with its own font, size,
// colour, letter spacing and underline, broken into rows at line feeds and at a wrap
// width. A section that names the font files behind its font is shaped by HarfBuzz (the
// files' own advances, kerning, ligatures and mark positions); the atlas font draws the
// letters. The laid-out galley keeps every glyph's place and byte offset, so the program
// may move its rows and find carets and selections by byte. Galleys come from a cache in
// the context keyed by the whole job, kept while a frame asks for them.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/fonts.hpp"
#include "loom/ui/gui/types.hpp"

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace loom_ui::gui::rich {

// One face of a font file as HarfBuzz shapes it. The bytes are borrowed: `owner` keeps
// them alive as long as the face.
class ShapeFace {
 public:
  static std::shared_ptr<const ShapeFace> make(std::span<const std::uint8_t> bytes,
                                               std::shared_ptr<const void> owner, int index = 0);
  ~ShapeFace();
  ShapeFace(const ShapeFace&) = delete;
  ShapeFace& operator=(const ShapeFace&) = delete;

  // The glyph the face's character map gives `c`, 0 when it has none.
  std::uint32_t glyph(char32_t c) const;
  // A character the character map gives `glyph` (the lowest), 0 when none: a composed
  // letter or a ligature drawn by the atlas as that character.
  char32_t character(std::uint32_t glyph) const;
  // Whether the face is an italic or oblique design (its style bits).
  bool italic() const { return italic_; }
  float units_per_em() const { return upem_; }
  hb_font_t* font() const { return font_; }

 private:
  ShapeFace() = default;
  std::shared_ptr<const void> owner_;
  hb_blob_t* blob_ = nullptr;
  hb_face_t* face_ = nullptr;
  hb_font_t* font_ = nullptr;
  float upem_ = 1000;
  bool italic_ = false;
  mutable std::once_flag mapped_;
  mutable std::map<std::uint32_t, char32_t> characters_;
};

struct Section {
  std::size_t start = 0;  // byte range of the job's text
  std::size_t end = 0;
  const Font* font = nullptr;  // none: measured at half an em, not drawn
  float size = 13;
  Color color{0, 0, 0, 255};
  bool italic = false;
  float letter_spacing = 0;  // added after every character but a row's last
  bool underline = false;
  // The files behind `font` in the order its glyphs come from them; a character none of
  // them has, or a section without any, is placed by the atlas font's advances. Italic
  // over a face that is not italic is drawn slanted.
  std::vector<std::shared_ptr<const ShapeFace>> faces;
  friend bool operator==(const Section&, const Section&) = default;
};

enum class Align : std::uint8_t { Left, Centre, Right };

struct LayoutJob {
  std::string text;
  std::vector<Section> sections;
  float wrap_width = std::numeric_limits<float>::infinity();
  std::size_t max_rows = 0;      // 0: no limit
  std::string overflow = "…";    // ends the last row when rows were cut
  bool break_on_newline = true;
  Align align = Align::Left;
  friend bool operator==(const LayoutJob&, const LayoutJob&) = default;
};

// One character of the text: what is drawn for it, where it starts in the text, its
// caret's place from the galley's left, its baseline from its row's top, its advance, and
// the section that styles it. Shaped glyphs are drawn `dx` right of the caret and `rise`
// above the baseline (a kerned pair, a placed mark) as the character the face maps to them
// (a ligature, a composed letter; 0 for the characters after the first it covers). The
// characters of a ligature share its advance evenly and a mark takes its base's caret.
struct Glyph {
  char32_t c = 0;
  std::size_t byte = 0;
  float x = 0;
  float baseline = 0;
  float advance = 0;
  std::size_t section = 0;
  float dx = 0;
  float rise = 0;
};

// One row: its rectangle in galley space, its glyphs, the text bytes it covers, and
// whether a line feed ends it.
struct Row {
  Rect rect;
  std::vector<Glyph> glyphs;
  std::size_t start = 0;
  std::size_t end = 0;
  bool ends_with_newline = false;
};

struct Galley {
  LayoutJob job;
  std::vector<Row> rows;
  Rect rect;  // the union of the rows
  bool elided = false;

  Vec2 size() const { return {rect.width(), rect.height()}; }
  // The union of the rows' rectangles, after rows were moved.
  void recompute_rect();
  // A caret before the byte (the end of the text past it): a line one row high.
  Rect caret_rect(std::size_t byte) const;
  // The byte nearest a point of galley space: a row by its height, a glyph by its middle.
  std::size_t byte_at(Vec2 point) const;
};

// The advance of `c` in `font` at `size` points.
float advance(const Font* font, float size, char32_t c);

// Lays the job out, uncached.
std::shared_ptr<const Galley> layout(const LayoutJob& job);

// Galleys by job, each kept while it was asked for in this frame or the last one.
class GalleyCache {
 public:
  std::shared_ptr<const Galley> get(const LayoutJob& job, std::uint64_t frame);
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::shared_ptr<const Galley> galley;
    std::uint64_t used = 0;
  };
  std::multimap<std::uint64_t, Entry> entries_;
  std::uint64_t swept_ = 0;
};

// The context's galley cache.
GalleyCache& galley_cache(Context& ctx);
// `layout` through the context's cache.
std::shared_ptr<const Galley> cached_layout(Context& ctx, const LayoutJob& job);

// Paints the galley with its top-left at `origin`: each glyph in its section's font and
// colour, underlines under their glyphs.
void paint(const Painter& painter, Vec2 origin, const Galley& galley);

}  // namespace loom_ui::gui::rich
