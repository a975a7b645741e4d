// Replacing the text of one line inside the page's content.

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "folium/content/walk.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/edit/bidi.hpp"
#include "folium/edit/indic.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_edit.hpp"
#include "folium/edit/text_source.hpp"
#include "folium/edit/text_splice.hpp"
#include "folium/edit/text_type3.hpp"
#include "folium/fonts/sfnt.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "text_detail.hpp"
#include "page_resources.hpp"

namespace folium_edit::text {

namespace {

using folium_cos::object::PdfString;

using detail::entries;

Op tf(const std::string& name, double size) { return Op::create("Tf", {Object::name(name), op_number(size)}); }
Op tj(std::string bytes) { return Op::create("Tj", {Object(PdfString{std::move(bytes)})}); }

// The advance of the standard font's space, per unit of size.
double standard_space(const Metrics& standard) {
  const auto space = standard.encode(" ");
  const auto codes = space ? standard.codes(*space) : std::vector<folium_fonts::pdf::CodeAt>{};
  return codes.empty() ? 0.25 : standard.width(codes.front().code);
}

// The page with operation `anchor` replaced by the rewritten line and the operations of
// `remove` taken out; the resources written back when a font had to be added.
std::expected<std::optional<std::string>, EditError> write_line(
    Document& doc, const folium_model::Page& page, const std::vector<ContentStream>& streams,
    const folium_content::Pieces& pieces, const folium_content::Parsed& parsed, std::size_t anchor,
    detail::WordSplice line, std::set<std::size_t> remove, Dict resources, Dict fonts) {
  const auto rewritten = splice(pieces, parsed.ops, LineSplice{anchor, std::move(line.ops), std::move(remove)});
  Object contents = rewritten_contents(doc, streams, rewritten);
  PageUpdate update{std::move(contents), std::nullopt};
  if (line.label) {
    resources.set("Font", Object(std::move(fonts)));
    update.resources = std::move(resources);
  }
  auto stored = update_dict(doc, page.reference, std::move(update));
  if (!stored) return std::unexpected(std::move(stored.error()));
  return std::expected<std::optional<std::string>, EditError>(std::move(line.label));
}

}  // namespace

std::expected<std::optional<std::string>, EditError> replace_line(Document& doc, std::size_t page,
                                                                  std::size_t line_index, std::string_view text) {
  detail::PageContent content;
  const auto lines = detail::text_lines_of(doc, page, content);
  if (!lines) return std::unexpected(lines.error());
  return *detail::replace_read(doc, page, line_index, text, *lines, content, false);
}

std::optional<std::expected<std::optional<std::string>, EditError>> detail::replace_read(
    Document& doc, std::size_t page, std::size_t line_index, std::string_view text,
    const std::vector<TextLine>& all_lines, const PageContent& content, bool words_only) {
  std::string normalised(text);
  for (char& c : normalised)
    if (c == '\n' || c == '\r') c = ' ';

  const std::vector<TextLine>* lines = &all_lines;
  if (line_index >= lines->size())
    return std::unexpected(EditError::refused(EditError::Kind::NoLine,
        {{"page", std::to_string(page + 1)}, {"line", std::to_string(line_index + 1)}}));
  const TextLine line = (*lines)[line_index];

  const folium_model::Page* found = &content.page;
  // Resources the page inherits are copied too: written back on the page they must still
  // hold everything the page draws with.
  Dict resources = entries(doc, resources_entry(*found));
  Dict fonts = entries(doc, resources.get("Font"));

  const auto& streams = content.streams;
  const auto& pieces = content.pieces;
  const auto& parsed = content.parsed;
  if (line.ops.empty() || line.ops.front() >= parsed.ops.size())
    return std::unexpected(EditError::refused(EditError::Kind::PageContentChanged));
  const std::size_t anchor = line.ops.front();
  const Op& anchor_op = parsed.ops[anchor];

  // A resource name that is not UTF-8 reaches the line only in its readable form; the Tf in
  // force holds its bytes, which the font is found by and set back with.
  std::string font = line.font;
  if (!fonts.contains(font)) {
    for (std::size_t i = anchor; i-- > 0;) {
      if (folium_content::walk::operator_of(parsed.ops[i].operator_) != folium_content::walk::Operator::font) continue;
      if (!parsed.ops[i].operands.empty()) {
        const auto name = parsed.ops[i].operands[0].as_name();
        if (name && folium_cos::utf8::lossy_utf8(*name) == line.font) font = std::string(*name);
      }
      break;
    }
  }
  std::optional<Metrics> metrics;
  if (const Object* entry = fonts.get(font)) {
    if (auto dict = doc.dict(*entry)) {
      metrics = Metrics::from_dict(doc, *dict);
      read_missing_glyphs(doc, *dict, *metrics);
    }
  }
  const bool indic_text = (metrics && metrics->legacy_indic) || line.indic;
  const std::string source_visual = bidi::to_visual(indic_text ? indic::to_visual(normalised) : normalised);
  const bool own_font = metrics && source_encodes(*metrics, source_visual);

  std::vector<Op> ops;
  // The replaced operator also moved to the next line (and set the spacing): so must its stand-in.
  if (folium_content::walk::operator_of(anchor_op.operator_) == folium_content::walk::Operator::spaced_next_line_show) {
    ops.push_back(Op::create("Tw", {detail::operand_or_zero(anchor_op, 0)}));
    ops.push_back(Op::create("Tc", {detail::operand_or_zero(anchor_op, 1)}));
  }
  if (folium_content::walk::operator_of(anchor_op.operator_) == folium_content::walk::Operator::spaced_next_line_show || folium_content::walk::operator_of(anchor_op.operator_) == folium_content::walk::Operator::next_line_show) ops.push_back(Op::create("T*", {}));

  std::optional<std::string> label;
  std::optional<std::expected<detail::WordSplice, EditError>> by_words;
  double space = 0.33;
  if (metrics) {
    space = source_space(doc, fonts, *metrics);
    // The line's own word gap says best how far a typed space moves where the font's space
    // glyph is empty or missing.
    if (!draws_space(*metrics)) space = detail::line_gap_advance(anchor_op, line, space);
    by_words = detail::splice_words(doc, fonts, line, *lines, anchor_op, *metrics, font, normalised, space, words_only);
    if (!by_words && line.ops.size() > 1) {
      // A line of several operators: only the one holding the changed words is rewritten,
      // unless a copy drawn over the line (a shadow, say) would keep the old words.
      const Box boxes[] = {line.bbox};
      const auto over = coincident_ops(*lines, boxes);
      const bool alone = std::ranges::all_of(over, [&](std::size_t op) { return std::ranges::find(line.ops, op) != line.ops.end(); });
      auto in_run = alone ? detail::splice_run(doc, fonts, line, *lines, content.runs, parsed.ops, *metrics, font,
                                               normalised, space, words_only)
                          : std::nullopt;
      if (in_run && !*in_run) return std::unexpected(std::move(in_run->error()));
      if (in_run) return write_line(doc, *found, streams, pieces, parsed, (*in_run)->op, std::move((*in_run)->splice),
                                    {(*in_run)->op}, std::move(resources), std::move(fonts));
    }
  }
  if (words_only && !by_words) return std::nullopt;
  if (by_words) {
    if (!*by_words) return std::unexpected(std::move(by_words->error()));
    ops = std::move((*by_words)->ops);
    label = std::move((*by_words)->label);
  } else if (own_font) {
    const double size = line.state.font ? line.state.font->second : line.size;
    const double width =
        source_width(*metrics, source_visual, size, space, line.state.char_spacing, line.state.word_spacing);
    // A line written afresh stays out of the text beside it, as a line whose words are kept does.
    if (detail::rewritten_runs_into_neighbour(line, *lines, width))
      return std::unexpected(EditError::refused(EditError::Kind::RunsIntoNeighbour));
    auto shown = source_show(*metrics, source_visual, size, space, line.state.char_spacing, line.state.word_spacing);
    if (!shown) return std::unexpected(std::move(shown.error()));
    for (Op& op : *shown) ops.push_back(std::move(op));
  } else {
    const std::string visual = bidi::to_visual(normalised);
    const double size = font_size_before(parsed.ops, anchor).value_or(line.size);
    if (!needs_type3(normalised)) {
      std::string encoded = folium_fonts::win_ansi(visual);
      const auto chars = folium_fonts::sfnt::chars(visual);
      for (std::size_t i = 0; i < chars.size() && i < encoded.size(); ++i) {
        if (chars[i] != '?' && encoded[i] == '?')
          return std::unexpected(
              EditError::refused(EditError::Kind::StandardFontCannotShow,
                                 {{"text", normalised}, {"font", line.base_font}}));
      }
      const std::string base = base_font(source_family(line.base_font), line.bold, line.italic);
      const Metrics standard = Metrics::from_dict(doc, folium_fonts::measured_standard_font(base));
      const double width = source_width(standard, visual, size, standard_space(standard), line.state.char_spacing,
                                        line.state.word_spacing);
      if (detail::rewritten_runs_into_neighbour(line, *lines, width))
        return std::unexpected(EditError::refused(EditError::Kind::RunsIntoNeighbour));
      std::string name = "FLEd" + base;
      std::erase(name, '-');
      ops.push_back(tf(name, size));
      ops.push_back(tj(std::move(encoded)));
      ops.push_back(tf(font, size));
      fonts.set(name, Object(folium_fonts::standard_font(base)));
      label = base;
    } else {
      auto fallback = type3_font(doc, fonts, normalised);
      if (!fallback) return std::unexpected(std::move(fallback.error()));
      auto runs = type3_encode(*fallback, visual);
      if (!runs)
        return std::unexpected(
            EditError::refused(EditError::Kind::FallbackCannotShow,
                               {{"text", normalised}, {"family", fallback->family}}));
      for (auto& [font, codes] : *runs) {
        ops.push_back(tf(font, size));
        ops.push_back(tj(std::move(codes)));
      }
      ops.push_back(tf(font, size));
      label = fallback->family + " Type3";
    }
  }

  const Box boxes[] = {line.bbox};
  const auto coincident = coincident_ops(*lines, boxes);
  std::set<std::size_t> remove(coincident.begin(), coincident.end());
  remove.insert(line.ops.begin(), line.ops.end());
  return write_line(doc, *found, streams, pieces, parsed, anchor, detail::WordSplice{std::move(ops), std::move(label)},
                    std::move(remove), std::move(resources), std::move(fonts));
}

}  // namespace folium_edit::text
