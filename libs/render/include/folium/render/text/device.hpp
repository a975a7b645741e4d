#pragma once
// The glyph capture device: keeps every painted glyph that carries Unicode text, in page
// space, and folds the glyphs of an ActualText span into one glyph.

#include <array>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/render/text/actual_text.hpp"
#include "folium/render/text/page_text.hpp"

namespace folium_render::text {

/// An affine transform a, b, c, d, e, f.
using Affine = std::array<double, 6>;

/// One glyph as the interpreter paints it.
struct GlyphPaint {
  /// The glyph's Unicode text; nothing when the font gives none.
  std::optional<std::string> text;
  /// A Type3 glyph (else an outline glyph).
  bool type3 = false;
  /// A glyph of a font in vertical writing mode.
  bool vertical = false;
  /// Glyph space (1000 units per em) to text space, and text space to page space.
  Affine glyph_transform{1, 0, 0, 1, 0, 0};
  Affine transform{1, 0, 0, 1, 0, 0};
  /// The advance in glyph-space units, already measured by the caller.
  double width = 0.0;
};

/// Records the glyphs of one page's interpretation.
class TextDevice {
 public:
  /// One painted glyph.
  void glyph(const GlyphPaint& paint);

  /// Starts a run of glyphs that share `paint`'s kind, writing mode and transforms (its text,
  /// origin and width are not read): the parts of the placement common to the run are worked
  /// out once here instead of for every glyph.
  void begin_run(const GlyphPaint& paint);
  /// A glyph of the run begun last, with its text (null when the font gives none), its
  /// origin in text space (`glyph_transform`'s translation) and its advance: the same as
  /// `glyph` with the run's paint holding these.
  void run_glyph(const std::string_view* text, double x, double y, double width);
  /// Makes room for `count` more glyphs in the list the next glyphs go to, so that a text
  /// object of many glyphs is captured without the list moving its glyphs as it grows.
  /// Growth stays geometric, so calling it for every text object costs no more than letting
  /// the list grow by itself.
  void reserve(std::size_t count);
  /// A BMC or BDC operator.
  void begin_marked_content() noexcept;
  /// A BDC whose properties carry /ActualText, after its `begin_marked_content`.
  void actual_text(std::string_view raw_bytes);
  /// An EMC operator.
  void end_marked_content();
  /// Closes an open ActualText span, if any.
  void end_actual_text();
  /// Where the next captured glyph will go; see `repeat_since`.
  struct Mark {
    std::size_t events = 0;
    std::size_t size = 0;
  };
  [[nodiscard]] Mark mark() const noexcept;
  /// The glyphs captured since `m` were reported again, unchanged (text filled and then
  /// stroked): each copy is put right after its original, so that the copies of a glyph stay
  /// neighbours as when each glyph is painted twice in turn. False, with nothing done, when
  /// marked content began or ended since `m`.
  bool repeat_since(Mark m);
  /// The final glyph list, with repeated copies of replaced spans replaced too.
  [[nodiscard]] std::vector<CapturedGlyph> finish() &&;

  [[nodiscard]] const std::vector<CapturedGlyph>& glyphs() const noexcept { return glyphs_; }
  [[nodiscard]] const std::vector<Replaced>& replaced() const noexcept { return replaced_; }
  /// Glyphs painted outside an ActualText span with no text or no visible character.
  [[nodiscard]] std::size_t textless() const noexcept { return textless_; }

 private:
  struct Span {
    std::string text;
    std::size_t depth = 0;
    std::vector<CapturedGlyph> glyphs;
  };
  std::vector<CapturedGlyph> glyphs_;
  std::vector<Replaced> replaced_;
  std::optional<Span> span_;
  std::size_t depth_ = 0;
  std::size_t events_ = 0;
  std::size_t textless_ = 0;
  // FOLIUM_TEXT_DEBUG, read when the device is made: the environment of a running
  // extraction does not change, and reading it for every glyph was a tenth of the work.
  bool debug_ = std::getenv("FOLIUM_TEXT_DEBUG") != nullptr;
  // The advance direction worked out for the last glyph, by the bits of the vector it was
  // made from: the glyphs of a line share their matrix, and a square root and two
  // divisions for each were a quarter of the capture.
  // What `begin_run` keeps for the glyphs of a run: the paint without its per-glyph parts,
  // the linear part of the glyph-to-page matrix, and the corner terms that do not depend on
  // a glyph's origin or width.
  struct Run {
    bool type3 = false;
    bool vertical = false;
    Affine glyph_transform{1, 0, 0, 1, 0, 0};
    Affine transform{1, 0, 0, 1, 0, 0};
    std::array<double, 4> linear{1, 0, 0, 1};
    // The corner terms of the em box's two edges: x = 0 sums for both heights, then the
    // products of both heights with the matrix's second column.
    std::array<double, 4> left{};
    std::array<double, 4> rise{};
  };
  Run run_;
  std::uint64_t last_dx_bits_ = 0;
  std::uint64_t last_dy_bits_ = 0;
  bool has_last_direction_ = false;
  Vector2d last_direction_{1.0, 0.0};
  std::size_t last_quarter_ = 0;
};

}  // namespace folium_render::text
