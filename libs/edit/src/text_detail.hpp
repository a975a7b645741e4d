#pragma once
// How runs become lines, shared by the editing line builder and the reading walk.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/edit/text.hpp"
#include "folium/model/pages.hpp"

namespace folium_edit::text::detail {

// The smallest box holding both.
inline Box united(const Box& a, const Box& b) {
  return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]), std::max(a[3], b[3])};
}

// Operand `i` of `op`, or 0 where the operation has fewer.
inline Object operand_or_zero(const Op& op, std::size_t i) {
  return i < op.operands.size() ? op.operands[i] : Object(std::int64_t{0});
}

// The entries of the dictionary (or stream dictionary) `value` stands for; none otherwise.
inline Dict entries(const Document& doc, const Object* value) {
  if (!value) return {};
  auto d = doc.dict(*value);
  return d ? std::move(*d) : Dict{};
}

// What a rewrite of paragraph `block` takes out of the page: the operations that draw its
// lines, and those of every line drawn over one of them.
inline std::set<std::size_t> paragraph_ops(std::span<const TextLine> lines, const TextBlock& block) {
  std::vector<Box> boxes;
  std::set<std::size_t> remove;
  for (const std::size_t l : block.lines) {
    boxes.push_back(lines[l].bbox);
    remove.insert(lines[l].ops.begin(), lines[l].ops.end());
  }
  for (const std::size_t op : coincident_ops(lines, boxes)) remove.insert(op);
  return remove;
}

// Whether paragraph `block` was set justified: every line but the last reaches its right
// edge, and some of them only by word gaps wider than the font's space. `natural` gives a
// line's width in unscaled text space without its word spacing, when it can be measured.
bool justified_paragraph(const TextBlock& block, std::span<const TextLine> lines,
                         const std::function<std::optional<double>(const TextLine&)>& natural);

// A new line from its first run.
TextLine line_of(const Shown& run, std::size_t stream);
// Whether the run continues the line, `prev` being the run just before it; `split_invisible`
// keeps invisible text apart across wide gaps, as the editor wants it.
bool continues(const TextLine& line, const Shown& prev, const Shown& run, bool split_invisible);
// Appends the run to the line, with a space where the gap asks for one.
void join(TextLine& line, const Shown& prev, const Shown& run);

// What reading a page's lines took from it, kept for a rewrite that follows at once so
// that the content is parsed only once.
struct PageContent {
  folium_model::Page page;
  std::vector<ContentStream> streams;
  folium_content::Pieces pieces;
  folium_content::Parsed parsed;
  std::vector<Shown> runs;  // the shown runs the lines were built from, in content order
};
// `text_lines`, leaving the page, its content streams and their parse in `content`.
std::expected<std::vector<TextLine>, EditError> text_lines_of(const Document& doc, std::size_t page,
                                                              PageContent& content);

// `rewrite_block_with_limit` over the page's lines and content as `text_lines_of` read them
// from `doc` (or from the document `doc` is an unchanged copy of).
std::expected<std::optional<std::string>, EditError> rewrite_read(Document& doc, std::size_t page,
                                                                  std::size_t block,
                                                                  const std::optional<std::string>& text,
                                                                  const BlockStyle& style,
                                                                  const std::vector<TextLine>& lines,
                                                                  const PageContent& content);

// A line rewritten word by word: the operators that take the anchor's place and the font
// label when some word had to be drawn in another font.
struct WordSplice {
  std::vector<Op> ops;
  std::optional<std::string> label;
  double moved = 0;  // how much further the pen ends than before (unscaled text space)
};
// The line with only the words `text` changes rewritten, its other words, gaps and kerning
// written back as the page drew them; a new word the source font cannot draw goes to the
// standard or Type3 font, whose entry is put into `fonts`. Nothing when the line is not one
// show operator of plain left-to-right text, or when no word of it is kept. Refused when
// the words after the edit, pushed along, would run into a line beside it (`lines` are the
// page's). A `part` of a longer line may have all its words changed.
std::optional<std::expected<WordSplice, EditError>> splice_words(Document& doc, Dict& fonts, const TextLine& line,
                                                                 std::span<const TextLine> lines,
                                                                 const Op& anchor, const Metrics& metrics,
                                                                 const std::string& font, std::string_view text,
                                                                 double space_advance, bool source_only = false,
                                                                 bool part = false);
// A line of several show operators whose edit changes the words of one of them: that
// operator, rewritten as `splice_words` rewrites a line, and the pen put back where it
// ended so that the operators after it keep their places. Nothing when the changed words
// are not one operator's, when the line is rewritten whole, or when a wider operator would
// reach the next one.
struct RunSplice {
  std::size_t op = 0;
  WordSplice splice;
};
std::optional<std::expected<RunSplice, EditError>> splice_run(Document& doc, Dict& fonts, const TextLine& line,
                                                              std::span<const TextLine> lines,
                                                              std::span<const Shown> all, std::span<const Op> ops,
                                                              const Metrics& metrics,
                                                              const std::string& font, std::string_view text,
                                                              double space_advance, bool source_only);
// `replace_line` over the page's lines and content as `text_lines_of` read them. With
// `words_only`, nothing (and the page untouched) unless the line keeps some of its words and
// the source font draws the new ones: the paragraph editor's one-line edits take that path.
std::optional<std::expected<std::optional<std::string>, EditError>> replace_read(
    Document& doc, std::size_t page, std::size_t line_index, std::string_view text,
    const std::vector<TextLine>& lines, const PageContent& content, bool words_only);
// Whether the line, written afresh `new_width` wide (unscaled text space), would reach a
// line of its row that began after it.
bool rewritten_runs_into_neighbour(const TextLine& line, std::span<const TextLine> lines, double new_width);
// The space advance (per unit of size, before Tc and Tw) of the line's first word gap drawn
// as a TJ displacement; `fallback` when it has none.
double line_gap_advance(const Op& anchor, const TextLine& line, double fallback);

}  // namespace folium_edit::text::detail
