#pragma once
// Page text as the text editor and the export read it: the runs a page's content shows, the
// lines they form, the paragraphs the lines group into, and the small services every page
// edit shares (finding the page, writing numbers, writing changed content back).

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/content/matrix.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/edit/error.hpp"
#include "folium/fonts/metrics.hpp"
#include "folium/model/pages.hpp"

namespace folium_edit::text {

using folium_content::Matrix;
using folium_content::Op;
using folium_cos::document::Document;
using folium_cos::object::Dict;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;
using folium_fonts::pdf::Metrics;
using Box = std::array<double, 4>;  // x0 y0 x1 y1
using Rgb = std::array<double, 3>;

// The most decoded bytes one walk reads: a page's joined content, and each form it enters.
inline constexpr std::size_t CONTENT_BUDGET = 1073741824;
// Bounds of every walk over page content.
inline constexpr std::size_t MAX_MARKED_CONTENT = 256;
inline constexpr std::size_t MAX_ACTUAL_TEXT = 4'000'000;
inline constexpr std::size_t MAX_FORM_DEPTH = 12;
inline constexpr std::size_t MAX_FORMS = 4096;
inline constexpr std::size_t MAX_EDITED_TEXT = 4'000'000;

// ---- Pages and content ----

// The page at a zero-based index, or the error naming the missing page.
std::expected<folium_model::Page, EditError> page_dict(const Document& doc, std::size_t page);
// A number as content streams get it: integers without a point, else at most four decimals.
std::string pdf_num(double value);

// One /Contents element as the page holds it, and its decoded bytes.
using ContentStream = std::pair<Object, std::vector<std::uint8_t>>;
// The page's content streams in order. Together they decode to at most `budget` bytes: a
// stream past the budget, like one that is no stream or does not decode, has no bytes.
std::vector<ContentStream> content_streams(const Document& doc, const Dict& page,
                                           std::size_t budget = CONTENT_BUDGET);
// The streams' bytes as one content, as a page draws them one after another.
folium_content::Pieces joined_streams(std::span<const ContentStream> streams);
// The new value of /Contents: unchanged streams keep their objects, changed ones become new
// Flate streams added to the document.
Object rewritten_contents(Document& doc, std::span<const ContentStream> entries,
                          std::span<const std::vector<std::uint8_t>> contents);

// ---- Records ----

struct Ts;

// The text state in force for a line, as it is written back.
struct TextState {
  std::optional<std::pair<std::string, double>> font;  // resource name, size
  double char_spacing = 0;
  double word_spacing = 0;
  double horizontal_scale = 1;
  double leading = 0;
  double rise = 0;
  std::int64_t render_mode = 0;  // -1: the last Tr had no integral operand
  std::vector<Op> fill_ops;

  static TextState of(const Ts& ts);
  // Tf (with a font), Tc, Tw, Tz, TL, Ts, then the fill operators.
  std::vector<Op> ops() const;
  friend bool operator==(const TextState&, const TextState&) = default;
};

// The interpreter's graphics and text state, saved by q and restored by Q.
struct Ts {
  std::vector<Op> fill_ops;
  std::optional<std::pair<std::string, std::shared_ptr<const Metrics>>> font;
  std::optional<std::string> fallback_name;
  Matrix ctm;
  double size = 0;
  double char_spacing = 0;
  double word_spacing = 0;
  double horizontal_scale = 1;
  double leading = 0;
  double rise = 0;
  std::int64_t render_mode = 0;
};

// One visual line of page text, in the order the content draws it.
struct TextLine {
  std::optional<std::size_t> block;
  std::string text;
  std::string font;
  std::string base_font;
  std::vector<std::size_t> ops;
  TextState state;
  TextState bt_state;
  Matrix text_matrix;
  Matrix line_matrix;
  double scale = 1;
  Matrix ctm;
  double baseline = 0;
  double start = 0;
  std::size_t bt_op = 0;
  std::optional<std::string> fallback_name;
  Box bbox{};
  double size = 0;
  Rgb color{};
  std::size_t stream = 0;
  bool bold = false;
  bool italic = false;
  bool all_mapped = true;
  bool indic = false;
  bool rtl_actual = false;
  bool actual_text = false;
  friend bool operator==(const TextLine&, const TextLine&) = default;
};

// A byte range of a text and the line whose look it keeps.
struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t line = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

// One paragraph, built from rows of lines.
struct TextBlock {
  std::string flow_text;
  std::string base_font;
  std::vector<std::size_t> lines;
  std::vector<std::vector<std::size_t>> rows;
  std::string text;
  std::vector<Span> spans;
  Box bbox{};
  double size = 0;
  Rgb color{};
  double angle = 0;
  bool bold = false;
  bool italic = false;
  bool invisible = true;

  // Which source line's look each range of an edited version of `text` keeps: typed text
  // takes the look of the character before it, text after the change keeps its own.
  std::vector<Span> edited_spans(std::string_view edited) const;
  friend bool operator==(const TextBlock&, const TextBlock&) = default;
};

// A standard font: bold, family (0 Helvetica, 1 Times, 2 Courier), italic.
using StandardFont = std::tuple<bool, std::uint8_t, bool>;

// Formatting of one byte range of a new paragraph text.
struct RangeStyle {
  std::optional<double> size;
  std::optional<Rgb> color;
  std::optional<double> char_spacing;
  std::optional<double> horizontal_scale;
  std::optional<std::string> font;
  std::size_t start = 0;
  std::size_t end = 0;
  std::optional<StandardFont> standard_font;
  std::optional<bool> underline;
  friend bool operator==(const RangeStyle&, const RangeStyle&) = default;
};

// Formatting asked for a paragraph; an absent property keeps the source's. Equality is exact,
// so a NaN size is not equal to itself.
struct BlockStyle {
  std::optional<double> size;
  std::optional<Rgb> color;
  std::optional<double> line_spacing;
  std::optional<double> char_spacing;
  std::optional<double> horizontal_scale;
  std::optional<std::array<double, 2>> offset;
  std::optional<double> width;
  std::optional<Rgb> extra;  // the colour an invisible paragraph's old area is covered with
  std::vector<RangeStyle> ranges;
  std::optional<std::string> font;
  std::optional<StandardFont> standard_font;
  std::optional<bool> bold;
  std::optional<bool> underline;
  std::optional<std::uint8_t> align;  // 0 left, 1 centre, 2 right, 3 justified
  friend bool operator==(const BlockStyle&, const BlockStyle&) = default;
};

// Type3 fonts made for characters no document font can show.
struct Type3Fallback {
  std::vector<std::string> names;  // their /Font resource names, in the order they were made
  std::map<char32_t, std::pair<std::uint32_t, std::uint8_t>> codes;  // font index, byte code
  std::vector<std::pair<char32_t, double>> advances;                 // em fractions, glyph order
  std::string family;                                                // of the face drawn from
};

// ---- The interpreter ----

// The state carried from one call to the next.
struct Carry {
  Ts ts;
  std::vector<Ts> q;
  std::vector<std::optional<std::size_t>> structure;
};

// One run of shown text.
struct Shown {
  std::optional<std::size_t> block;
  std::vector<std::size_t> merged_ops;
  Ts state;
  Ts bt_state;
  std::string text;
  std::string font;
  std::string base_font;
  std::optional<std::string> fallback_name;
  std::size_t op = 0;
  double advance = 0;
  Matrix text_matrix;
  Matrix line_matrix;
  std::size_t bt_op = 0;
  Box bbox{};
  double baseline = 0;
  double start = 0;
  double end = 0;
  std::size_t text_object = 0;
  double size = 0;
  bool bold = false;
  bool italic = false;
  bool indic = false;
  bool all_mapped = true;
  bool rtl_actual = false;
  bool actual_text = false;
};

// Metrics and fallback name by font resource name, shared by calls over the same resources.
using FontCache =
    std::unordered_map<std::string,
                       std::pair<std::shared_ptr<const Metrics>, std::optional<std::string>>>;

// One Do: operator index, XObject name, the state at it.
struct DoCall {
  std::size_t op = 0;
  std::string name;
  Ts state;
};

// Walks the operators once, appending every run of shown text; never fails.
void interpret(std::vector<Shown>& out, const Document& doc, std::span<const Op> ops,
               const Dict& fonts, FontCache& cache, Carry& carry, std::vector<DoCall>* dos,
               bool use_actual_text);
// The runs of one content walked on its own: from the initial state, with fonts looked up
// afresh and no form XObjects entered.
std::vector<Shown> shown_runs(const Document& doc, std::span<const Op> ops, const Dict& fonts,
                              bool use_actual_text);

// A form XObject ready to be walked.
struct FormCall {
  std::vector<std::uint8_t> content;
  Dict resources;
  Matrix matrix;  // the form's matrix times the one in force
  std::optional<ObjRef> reference;
};

// A form's /Matrix: exactly six finite numbers, else none.
std::optional<Matrix> form_matrix(const Document& doc, const Object* value);
// The form named `name` in the resources, when it may be entered; counts it in `entered`. Its
// content decodes within `budget` bytes (empty past it).
std::optional<FormCall> form_call(const Document& doc, const Dict& resources, std::string_view name,
                                  const Matrix& in_force, std::span<const ObjRef> forms,
                                  std::size_t& entered, std::size_t budget = CONTENT_BUDGET);

// ---- Lines ----

// The page's text lines in content order; form XObjects are not entered.
std::expected<std::vector<TextLine>, EditError> text_lines(const Document& doc, std::size_t page);
// Whether a run of another text object may continue the line.
bool compatible_word(const TextLine& line, const Shown& run);
// The RGB fill colour the last fill-colour operator sets; black when there is none.
Rgb fill_color(std::span<const Op> ops);
// Whether every space-separated piece of the text encodes in the font and every code of it
// has a glyph the font draws (a subset's missing letters are there in its encoding but
// have no width).
bool source_encodes(const Metrics& metrics, std::string_view text);
// Whether the font draws `code`: a simple font with widths draws only the codes it gives a
// width above 0 and whose glyph its program holds where that was read; other fonts are
// taken at their word.
bool draws_code(const Metrics& metrics, std::uint32_t code);
// `metrics` of the simple font `font`, told which of its codes the embedded TrueType or
// OpenType program has no glyph for, so that a text edit never draws them as boxes.
void read_missing_glyphs(const Document& doc, const Dict& font, Metrics& metrics);
// Whether the font's space is a glyph that moves the pen: many embedded subsets map code 32
// to nothing or to a glyph of width 0.
bool draws_space(const Metrics& metrics);
// The size of the nearest Tf before `index`, when it is a number.
std::optional<double> font_size_before(std::span<const Op> ops, std::size_t index);
// The first page font (by ascending resource name) of the family that encodes the text.
std::optional<std::pair<std::string, std::shared_ptr<const Metrics>>> font_by_family(
    const std::map<std::string, std::shared_ptr<const Metrics>>& fonts, std::string_view family,
    std::string_view text);
// Metrics by resource name, read once from the font dictionaries.
class MetricsCache {
 public:
  std::shared_ptr<const Metrics> get(const Document& doc, const Dict& fonts,
                                     const std::string& name);

 private:
  std::map<std::string, std::shared_ptr<const Metrics>> entries_;
};

// ---- Paragraphs ----

// The page's paragraphs as the editor lists them.
std::expected<std::vector<TextBlock>, EditError> text_blocks(const Document& doc, std::size_t page);
// The page's paragraphs in reading order, form XObjects entered in place.
std::expected<std::vector<TextBlock>, EditError> reading_blocks(const Document& doc,
                                                                std::size_t page);
// The operation indices of every line drawn over one of the boxes.
std::vector<std::size_t> coincident_ops(std::span<const TextLine> lines, std::span<const Box> boxes);

namespace regions {
// Lines (in content order) into paragraphs; `mixed` lets fonts, sizes and colours share one.
std::vector<TextBlock> group_layout(std::span<const TextLine> lines, bool mixed);
bool same_plane(const TextLine& a, const TextLine& b);
bool same_style(const TextLine& a, const TextLine& b);
}  // namespace regions

namespace reading_lines {
// What one page's reading walk shares.
struct LineWalk {
  std::vector<TextLine> lines;
  std::vector<ObjRef> forms;
  const Document* document = nullptr;
  std::int64_t next_stream = -1;
  std::size_t forms_entered = 0;
  std::size_t budget = CONTENT_BUDGET;  // decoded bytes the forms may still take
};
// Appends the lines of the content and of the forms it draws, each form at its Do.
void walk(LineWalk& context, std::span<const Op> ops, const Dict& resources, Carry& carry,
          std::int64_t stream);
// Enters one form drawn by a Do.
void enter(LineWalk& context, const Dict& resources, std::string_view name, const Ts& at_do);
}  // namespace reading_lines

}  // namespace folium_edit::text
