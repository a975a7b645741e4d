// Text in the source font: the operators that show it, its advance, the space advance of
// subset fonts without a space glyph, and the standard family of a font name.

#include "folium/edit/text_source.hpp"

#include "folium/cos/ascii.hpp"
#include "folium/edit/text.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <cmath>
#include <utility>

namespace folium_edit::text {

namespace {

using folium_content::Op;
using folium_cos::object::Object;
using folium_cos::object::PdfString;
using folium_fonts::pdf::Metrics;

// The advance of already encoded bytes, Tc after every code; Tw only for the one-byte code
// 32, as PDF applies it.
double encoded_width(const Metrics& m, std::string_view bytes, double size, double tc, double tw,
                     bool word_spacing) {
  double w = 0;
  for (const auto& c : m.codes(bytes)) {
    // Widths are fractions of the font size: a code of width 0.5 at size 12 with a tc of 1 adds 7.
    w += m.width(c.code) * size + tc;
    if (word_spacing && c.len == 1 && c.code == 32) w += tw;
  }
  return w;
}

Op show_op(std::string bytes) { return Op::create("Tj", {Object(PdfString{std::move(bytes)})}); }

// Splits at every single space and keeps the empty pieces, so n spaces always give n + 1 pieces:
// two spaces between a and b yield a, an empty piece and b. source_show counts on this to make one
// pen move per space. The views point into `text`.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(' ', from);
    if (at == std::string_view::npos) {
      out.push_back(text.substr(from));
      return out;
    }
    out.push_back(text.substr(from, at - from));
    from = at + 1;
  }
}

// Cuts a subset tag, so ABCDEF+Name and GHIJKL+Name both compare as Name. A name without a plus
// sign comes back whole.
std::string_view after_tag(std::string_view name) {
  const std::size_t plus = name.rfind('+');
  return plus == std::string_view::npos ? name : name.substr(plus + 1);
}

std::optional<double> own_space(const Metrics& m) {
  // A space of width 0 or without a glyph would run the words together.
  if (!draws_space(m)) return std::nullopt;
  const auto space = m.encode(" ");
  if (!space) return std::nullopt;
  double w = 0;
  // The encoded space may be more than one code, so the widths are summed. The result is a
  // fraction of the font size.
  for (const auto& c : m.codes(*space)) w += m.width(c.code);
  return w;
}

}  // namespace

// Builds the names of PDF's standard fonts, which are not uniform: upright Times has the suffix
// -Roman where the others have none, and Times says Italic where they say Oblique.
std::string base_font(Family family, bool bold, bool italic) {
  switch (family) {
    case Family::Times:
      return bold ? (italic ? "Times-BoldItalic" : "Times-Bold") : (italic ? "Times-Italic" : "Times-Roman");
    case Family::Courier:
      return std::string("Courier") + (bold ? (italic ? "-BoldOblique" : "-Bold") : (italic ? "-Oblique" : ""));
    case Family::Helvetica:
      break;
  }
  return std::string("Helvetica") + (bold ? (italic ? "-BoldOblique" : "-Bold") : (italic ? "-Oblique" : ""));
}

Object op_number(double value) {
  // NaN has no form as a PDF number and is written as 0. Infinity is not caught here, so callers
  // check for it beforehand.
  if (std::isnan(value)) return Object(std::int64_t{0});
  // Rounded first, so that -1000 x 0.26, which lands a hair beside -260, is still -260.
  const double rounded = std::fabs(value) < 1e15 ? std::round(value * 10000.0) / 10000.0 : value;
  // Whole values are written as integers, so 12.00001 becomes 12. The bound of 1e15 keeps the cast
  // well inside the range of int64, and larger values stay real numbers.
  if (rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15) return Object(static_cast<std::int64_t>(rounded));
  return Object(rounded);
}

std::expected<std::vector<Op>, EditError> source_show(const Metrics& metrics, std::string_view text, double size,
                                                      double space_advance, double char_spacing,
                                                      double word_spacing) {
  const bool spaces_drawn = text.find(' ') == std::string_view::npos || draws_space(metrics);
  // A text that encodes whole is still turned down here if it has spaces the font does not draw,
  // as they would have no visible advance.
  if (auto whole = metrics.encode(text); whole && spaces_drawn) return std::vector<Op>{show_op(std::move(*whole))};
  // Usually a subset without a space glyph: the spaces become pen moves of the same length.
  const double v = -1000.0 * (space_advance + (char_spacing + word_spacing) / size);
  if (!std::isfinite(v)) return std::unexpected(EditError::refused(EditError::Kind::SpaceAdvanceInvalid));
  const Object adjust = op_number(v);
  std::vector<Op> out;
  const auto pieces = words(text);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out.push_back(Op::create("TJ", {Object(folium_cos::object::Array{adjust})}));
    // Skipped only after the move above, so doubled, leading and trailing spaces keep their
    // length.
    if (pieces[i].empty()) continue;
    auto bytes = metrics.encode(pieces[i]);
    if (!bytes) return std::unexpected(EditError::refused(EditError::Kind::SourceFontCannotShow));
    out.push_back(show_op(std::move(*bytes)));
  }
  return out;
}

double source_width(const Metrics& metrics, std::string_view text, double size, double space_advance,
                    double char_spacing, double word_spacing) {
  // Makes the same choice as source_show, so that a line is measured the way it will be drawn. The
  // result is in text units, before any horizontal scaling.
  const bool spaces_drawn = text.find(' ') == std::string_view::npos || draws_space(metrics);
  if (auto whole = metrics.encode(text); whole && spaces_drawn)
    return encoded_width(metrics, *whole, size, char_spacing, word_spacing, true);
  double w = 0;
  std::size_t spaces = 0;
  for (const auto piece : words(text)) {
    // A piece the font cannot encode adds nothing to the width, where source_show would refuse it.
    if (auto bytes = metrics.encode(piece)) w += encoded_width(metrics, *bytes, size, char_spacing, 0, false);
  }
  spaces = static_cast<std::size_t>(std::count(text.begin(), text.end(), ' '));
  return w + static_cast<double>(spaces) * (size * space_advance + char_spacing + word_spacing);
}

double source_space(const folium_cos::document::Document& doc, const folium_cos::object::Dict& fonts,
                    const Metrics& metrics) {
  // Tries the font's own space first, then that of another font on the page whose name is the same
  // once the tag is cut, as when one font is embedded as several subsets. Failing both, a fixed
  // 0.33 is used.
  if (auto own = own_space(metrics)) return *own;
  const std::string_view name = after_tag(metrics.base_font);
  for (const auto& [key, value] : fonts) {
    const auto font = doc.dict(value);
    if (!font) continue;
    const Metrics other = Metrics::from_dict(doc, *font);
    if (after_tag(other.base_font) != name) continue;
    if (auto space = own_space(other)) return *space;
  }
  return 0.33;
}

Family source_family(std::string_view base_name) {
  const std::string lower = folium_cos::ascii::ascii_lower(base_name);
  const auto has = [&](std::initializer_list<std::string_view> parts) {
    return std::ranges::any_of(parts, [&](std::string_view p) { return lower.find(p) != std::string::npos; });
  };
  // The order of the tests decides names that match several. One with both sans and mono is
  // Courier, and SansSerif is Helvetica because sans is tested before serif. A name that matches
  // nothing is Helvetica too.
  if (has({"courier", "mono", "consolas", "menlo", "monaco", "lucida console"})) return Family::Courier;
  if (has({"sans"})) return Family::Helvetica;
  if (has({"times", "serif", "roman", "mincho", "cambria", "georgia", "palatino", "garamond", "nimbusrom", "tinos",
           "minion", "caslon", "baskerville", "antiqua", "bodoni", "charter", "utopia"}))
    return Family::Times;
  return Family::Helvetica;
}

}  // namespace folium_edit::text
