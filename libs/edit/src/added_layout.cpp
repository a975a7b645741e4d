// Laying out the text of an added text box: paragraphs broken into lines that fit the box,
// the first character nothing can draw, and the refusals of Thai and Arabic text.

#include <algorithm>
#include <cmath>

#include <unicode/uchar.h>

#include "added_shaped.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/edit/added.hpp"
#include "folium/fonts/shaping.hpp"
#include "folium/fonts/win_ansi.hpp"

namespace folium_edit::added {

std::vector<char32_t> code_points_of(std::string_view text) {
  const std::u32string chars = folium_cos::utf8::to_utf32(text);
  return {chars.begin(), chars.end()};
}

namespace {

// What one paragraph contains; right_to_left is set only together with arabic.
struct ParagraphFlags {
  bool arabic = false;
  bool thai = false;
  bool right_to_left = false;
};

// The first strong direction decides the paragraph's direction; isolates are passed over.
bool first_strong_right_to_left(std::string_view text) {
  // Counts open isolates. Strong characters inside one do not decide the direction, and a closing
  // mark without an opening one is ignored so that the depth cannot go negative.
  int depth = 0;
  for (const char32_t c : code_points_of(text)) {
    const auto cls = u_charDirection(static_cast<UChar32>(c));
    switch (cls) {
      case U_LEFT_TO_RIGHT_ISOLATE:
      case U_RIGHT_TO_LEFT_ISOLATE:
      case U_FIRST_STRONG_ISOLATE:
        ++depth;
        break;
      case U_POP_DIRECTIONAL_ISOLATE:
        if (depth > 0) --depth;
        break;
      case U_LEFT_TO_RIGHT:
      case U_BLOCK_SEPARATOR:
        if (depth == 0) return false;
        break;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        if (depth == 0) return true;
        break;
      default:
        break;
    }
  }
  // A paragraph without a strong character outside isolates, digits alone for instance, runs left
  // to right.
  return false;
}

// Measures with the shaped layout when the paragraph has Arabic or Thai, and falls back on the
// standard font's widths when shaping gives no layout.
double text_width(const TextContent& content, std::string_view s, const ParagraphFlags& flags) {
  if (flags.arabic || flags.thai)
    if (auto laid = shaped_layout(content, s, flags.right_to_left)) return laid->width;
  return standard_width(content, s);
}

// Fills lines greedily and appends at least one, so an empty paragraph still takes up a line. Thai
// without Arabic may break between any two clusters, as it is written without spaces between
// words; everything else breaks at spaces, and a word wider than the box stays whole on its own
// line.
void wrap_paragraph(const TextContent& content, std::string_view paragraph, double width,
                    std::vector<WrappedLine>& out) {
  ParagraphFlags flags;
  for (const char32_t c : code_points_of(paragraph)) {
    flags.arabic = flags.arabic || is_arabic_range(c);
    flags.thai = flags.thai || is_thai(c);
  }
  flags.right_to_left = flags.arabic && !paragraph.empty() && first_strong_right_to_left(paragraph);

  if (flags.thai && !flags.arabic) {
    if (auto laid = shaped_layout(content, paragraph, false)) {
      WrappedLine line;
      double line_width = 0;
      const auto unit = [&](std::string_view text, double w) {
        // The check for an empty line keeps a cluster wider than the whole box from pushing a
        // blank line ahead of itself.
        if (!line.text.empty() && line_width + w > width) {
          out.push_back(std::move(line));
          line = {};
          line_width = 0;
        }
        line.text.append(text);
        line_width += w;
      };
      for (const Piece& piece : laid->pieces) {
        if (const auto* shaped = std::get_if<ShapedPiece>(&piece)) {
          // Cluster advances are per unit of font size: 0.5 at size 12 takes 6 units of the line.
          for (const auto& cluster : shaped->clusters)
            unit(cluster.text, cluster.advance * content.font_size);
        } else {
          const std::string& text = std::get<PlainPiece>(piece).text;
          // Plain text between Thai runs is added character by character, so a line can break
          // inside a Latin word here.
          for (const char32_t c : code_points_of(text)) {
            std::string one;
            folium_cos::utf8::append_utf8(one, c);
            unit(one, standard_width(content, one));
          }
        }
      }
      out.push_back(std::move(line));
      return;
    }
    flags.right_to_left = false;
  }

  const bool shaped = flags.arabic || flags.thai;
  const double space_width = text_width(content, " ", flags);
  std::string line;
  double line_width = 0;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = paragraph.find(' ', at);
    const std::string_view word =
        paragraph.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    // While the line is empty the word goes in without a space, so spaces at the start of a line
    // are not kept; two spaces between words are, since the empty word between them adds one of
    // its own.
    const std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    // A shaped line is measured by adding up, which saves shaping the whole line again for each
    // word. With 80 on the line, a space of 3 and a word of 20 the candidate is 103, and a box 100
    // wide sends the word to the next line.
    const double candidate_width =
        !shaped || line.empty() ? text_width(content, candidate, flags)
                                : line_width + space_width + text_width(content, word, flags);
    if (!line.empty() && candidate_width > width) {
      out.push_back({std::move(line), flags.right_to_left});
      line = std::string(word);
      line_width = text_width(content, word, flags);
    } else {
      line = candidate;
      line_width = candidate_width;
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  // The loop pushes a line when the next word overflows it, so the last one is still pending here.
  out.push_back({std::move(line), flags.right_to_left});
}

}  // namespace

bool is_thai(char32_t c) { return c >= 0x0E00 && c <= 0x0E7F; }

// The last range ends at U+FEFC, which leaves out U+FEFF, the byte order mark.
bool is_arabic_range(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
         (c >= 0x0870 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFC);
}

bool is_bidi_control(char32_t c) {
  return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// U+061C, the Arabic letter mark, lies within the Arabic range but is an invisible direction
// control, so it does not count as a letter.
bool is_arabic_letter(char32_t c) { return is_arabic_range(c) && c != 0x061C; }

double standard_width(const TextContent& content, std::string_view text) {
  // A family number above 2 is treated as 2, so a stray value does not reach the font lookup.
  const auto family = static_cast<Family>(std::min<std::uint8_t>(content.family, 2));
  return folium_fonts::standard_text_width(base_font(family, content.bold, content.italic), text,
                                           content.font_size);
}

std::vector<WrappedLine> wrapped(const TextContent& content) {
  // The box's extent, whichever corner comes first, so that a box drawn from right to left
  // wraps as the same box drawn from left to right.
  const auto& r = content.rect;
  double width = std::fabs(r[2] - r[0]);
  // The wrapping width is at least one font size: a box 5 wide with text at 12 wraps at 12.
  if (!std::isnan(content.font_size)) width = std::max(width, content.font_size);
  std::vector<WrappedLine> out;
  const std::string_view text = content.text;
  std::size_t at = 0;
  // Splits at line feeds and keeps empty paragraphs: "a\n" gives two lines, the second empty, and
  // an empty text gives one.
  while (true) {
    const std::size_t end = text.find('\n', at);
    wrap_paragraph(content,
                   text.substr(at, end == std::string_view::npos ? std::string_view::npos
                                                                 : end - at),
                   width, out);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return out;
}

std::vector<std::string> lines(const TextContent& content) {
  std::vector<std::string> out;
  for (auto& line : wrapped(content)) out.push_back(std::move(line.text));
  return out;
}

// The result goes by script before position: a Thai character without a glyph is reported first,
// then an Arabic letter, then anything without a WinAnsi byte, even if that one stands earlier in
// the text.
std::optional<char32_t> first_undrawable(const TextContent& content) {
  const auto chars = code_points_of(content.text);
  if (std::ranges::any_of(chars, is_thai)) {
    for (const char32_t c : chars)
      if (is_thai(c) && !folium_fonts::shaping::thai_has(c)) return c;
    TextContent rest = content;
    rest.text.clear();
    for (const char32_t c : chars)
      if (!is_thai(c)) folium_cos::utf8::append_utf8(rest.text, c);
    // The copy holds no Thai any more, so this call goes straight to the checks below and the
    // recursion is one level deep.
    return first_undrawable(rest);
  }
  for (const char32_t c : chars)
    if (is_arabic_letter(c) && !folium_fonts::shaping::arabic_has(c)) return c;
  for (const char32_t c : chars)
    if (c != U'\n' && c != U'\t' && !is_arabic_letter(c) && !folium_fonts::win_ansi_byte(c))
      return c;
  return std::nullopt;
}

// Kind 0 is a missing font and 1 a text that cannot be shown; any other number counts as too
// complex.
EditError thai_error(std::uint8_t kind, std::string_view text) {
  switch (kind) {
    case 0:
      return EditError::refused(EditError::Kind::NoThaiFont);
    case 1:
      return EditError::refused(EditError::Kind::ThaiCannotShow, {{"text", text}});
    default:
      return EditError::refused(EditError::Kind::ThaiTooComplex);
  }
}

// The default differs from thai_error: here 0 and unknown numbers mean a missing font, and too
// complex has to be exactly 2.
EditError arabic_error(std::uint8_t kind, std::string_view text) {
  switch (kind) {
    case 1:
      return EditError::refused(EditError::Kind::ArabicCannotShow, {{"text", text}});
    case 2:
      return EditError::refused(EditError::Kind::ArabicTooComplex, {{"text", text}});
    default:
      return EditError::refused(EditError::Kind::NoArabicFont);
  }
}

}  // namespace folium_edit::added
