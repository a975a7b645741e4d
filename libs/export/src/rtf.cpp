// The rich-text writer: paragraphs with size, weight, slant and colour, tables as RTF rows,
// and a page break between pages, all in plain ASCII.

#include <algorithm>
#include <cmath>

#include "folium/cos/utf8.hpp"
#include "folium/export/export.hpp"
#include "numbers.hpp"

namespace folium_export {

using detail::put;

std::string rtf_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = folium_cos::utf8::next_char(text, i);
    if (c == '\t' || c == '\n' || c == '\r') {
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F || c == 0xFFFE || c == 0xFFFF) {
      continue;
    } else if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      const auto unit = [&](std::uint32_t u) {
        put(out, "\\u", static_cast<std::int16_t>(static_cast<std::uint16_t>(u)), "?");
      };
      if (c < 0x10000) {
        unit(c);
      } else {
        const std::uint32_t v = c - 0x10000;
        unit(0xD800 + (v >> 10));
        unit(0xDC00 + (v & 0x3FF));
      }
    }
  }
  return out;
}

namespace {

// A block's text with each of its line breaks written as an RTF line break: readers take a
// bare line feed for nothing, which would run the last word of a line into the next one.
std::string rtf_lines(std::string_view text) {
  std::string out;
  const std::string escaped = rtf_text(text);
  out.reserve(escaped.size());
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    if (c != '\n' && c != '\r') {
      out += c;
      continue;
    }
    // CR LF is one break.
    if (c == '\r' && i + 1 < escaped.size() && escaped[i + 1] == '\n') ++i;
    out += "\\line ";
  }
  return out;
}

using Rgb = std::array<std::int64_t, 3>;

Rgb rgb_of(const std::array<double, 3>& color) {
  Rgb out{};
  for (std::size_t k = 0; k < 3; ++k)
    out[k] = std::isfinite(color[k])
                 ? std::clamp<std::int64_t>(detail::round_i64(std::clamp(color[k], 0.0, 1.0) * 255),
                                            0, 255)
                 : 0;
  return out;
}

struct Colours {
  std::vector<Rgb> table;
  void note(const std::array<double, 3>& color) {
    const auto rgb = rgb_of(color);
    if (rgb == Rgb{} || std::find(table.begin(), table.end(), rgb) != table.end()) return;
    table.push_back(rgb);
  }
  std::string prefix(double size, bool bold, bool italic,
                     const std::array<double, 3>& color) const {
    std::string out;
    put(out, "\\fs", detail::round_i64(size * 2));
    if (bold) out += "\\b";
    if (italic) out += "\\i";
    const auto rgb = rgb_of(color);
    if (rgb != Rgb{})
      if (const auto it = std::find(table.begin(), table.end(), rgb); it != table.end())
        put(out, "\\cf", (it - table.begin()) + 1);
    return out;
  }
};

// A page side in twips, within what readers take (0.1 in to 22 in).
std::int64_t twips(double points) {
  if (!std::isfinite(points)) return 12240;
  return std::clamp<std::int64_t>(detail::round_i64(points * 20), 144, 31680);
}

// The size and margins of a page, for the document (`suffix` empty) or a section ("sxn"):
// an eighth of each side, at most an inch, as the word-processing export gives them.
std::string page_setup(const Page& page, std::string_view suffix) {
  const auto w = twips(page.width), h = twips(page.height);
  const auto side = std::min<std::int64_t>(w / 8, 1440), top = std::min<std::int64_t>(h / 8, 1440);
  const bool section = !suffix.empty();
  std::string out;
  put(out, section ? "\\pgwsxn" : "\\paperw", w, section ? "\\pghsxn" : "\\paperh", h);
  put(out, "\\margl", suffix, side, "\\margr", suffix, side, "\\margt", suffix, top, "\\margb",
      suffix, top);
  return out;
}

}  // namespace

std::vector<std::uint8_t> rtf(std::span<const Page> pages) {
  const auto stream = items(pages);
  Colours colours;
  for (const auto& item : stream) {
    if (const auto* text = std::get_if<Item::Text>(&item.value)) colours.note(text->block->color);
    if (const auto* table = std::get_if<Item::Table>(&item.value))
      for (const auto& row : table->table.rows)
        for (const auto& cell : row) colours.note(cell.color);
  }
  // Written straight into the result, sized from the text it will hold, so that the output
  // is held once.
  std::vector<std::uint8_t> out;
  std::size_t estimate = 64;
  for (const auto& page : pages)
    for (const auto& b : page.blocks) estimate += b.text.size() + 32;
  out.reserve(estimate);
  // The first page's size and margins are the document's; a later page of another size
  // starts a section of its own, so that wide pages are not cut on the reader's paper.
  put(out, "{\\rtf1\\ansi\\deff0", pages.empty() ? std::string() : page_setup(pages.front(), ""),
      "{\\fonttbl{\\f0 Helvetica;}}\n");
  std::size_t page_at = 0;
  if (!colours.table.empty()) {
    put(out, "{\\colortbl;");
    for (const auto& c : colours.table)
      put(out, "\\red", c[0], "\\green", c[1], "\\blue", c[2], ";");
    put(out, "}\n");
  }
  for (const auto& item : stream) {
    if (const auto* text = std::get_if<Item::Text>(&item.value)) {
      const Block& b = *text->block;
      put(out, "{\\pard", colours.prefix(b.size, b.bold, b.italic, b.color), " ", rtf_lines(b.text),
          "\\par}\n");
    } else if (const auto* entry = std::get_if<Item::Table>(&item.value)) {
      const Table& t = entry->table;
      const std::size_t n = t.columns.size();
      std::vector<std::int64_t> bounds(n);
      for (std::size_t k = 0; k < n; ++k)
        bounds[k] = detail::round_i64((k + 1 < n ? t.columns[k + 1] : t.x1) * 20);
      for (const auto& row : t.rows) {
        put(out, "\\trowd\\trgaph108");
        std::uint64_t sum = 0;
        for (const auto& cell : row) {
          sum += std::max<std::uint32_t>(cell.span, 1);
          const auto index = std::min<std::uint64_t>(n, sum);
          if (index >= 1 && index - 1 < n) put(out, "\\cellx", bounds[index - 1]);
        }
        for (const auto& cell : row)
          put(out, "{\\intbl", colours.prefix(cell.size, cell.bold, cell.italic, cell.color), " ",
              rtf_lines(cell.text), "}\\cell");
        put(out, "\\row\n");
      }
    } else if (std::holds_alternative<Item::PageBreak>(item.value)) {
      const Page& before = pages[page_at];
      ++page_at;
      const Page& next = pages[std::min(page_at, pages.size() - 1)];
      if (twips(next.width) == twips(before.width) && twips(next.height) == twips(before.height))
        put(out, "\\page\n");
      else
        put(out, "\\sect\\sectd", page_setup(next, "sxn"), "\n");
    }
  }
  put(out, "}");
  return out;
}

}  // namespace folium_export
