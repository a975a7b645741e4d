// The web writer: one self-contained HTML5 file, pictures embedded as data URLs.

#include "folium/platform/base64.hpp"
#include "folium/export/export.hpp"
#include "numbers.hpp"
#include "page_items.hpp"

namespace folium_export {

using detail::put;

namespace {


// Gives an empty string when `hex` yields no value, so callers can write the result inside a tag
// unconditionally; its leading space parts it from the tag name.
std::string colour_attribute(const std::array<double, 3>& color) {
  const auto rgb = hex(color);
  return rgb ? " style=\"color:#" + *rgb + "\"" : std::string();
}

// Escaping comes first, or the tags added here would be escaped too. Bold ends up outermost: bold
// italic "a" gives <strong><em>a</em></strong>.
std::string styled(std::string_view text, bool bold, bool italic) {
  std::string t = esc(text);
  if (italic) t = "<em>" + t + "</em>";
  if (bold) t = "<strong>" + t + "</strong>";
  return t;
}

}  // namespace

std::vector<std::uint8_t> html(std::span<const Page> pages, std::string_view title) {
  // Written straight into the result, sized from the text and pictures it will hold, so that
  // the output is held once.
  std::vector<std::uint8_t> out;
  // Only a guess at the size: escaping and table tags can exceed it, and the vector then grows as
  // usual.
  std::size_t estimate = 512 + title.size();
  for (const auto& page : pages) {
    for (const auto& b : page.blocks) estimate += b.text.size() + 24;
    // Base64 turns 3 bytes into 4 characters, so 300 bytes of picture count as 400, plus 64 for
    // the tag around them.
    for (const auto& image : page.images) estimate += image.data.size() / 3 * 4 + 64;
  }
  out.reserve(estimate);
  put(out, "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n");
  put(out, "<title>", esc(title), "</title>\n",
      "<style>body{max-width:46em;margin:2em "
      "auto;font-family:sans-serif;line-height:1.45}img{max-width:100%}"
      "hr{border:0;border-top:1px solid #ccc;margin:2em "
      "0}table{border-collapse:collapse;margin:1em 0}"
      "td,th{border:1px solid #999;padding:2px 6px;vertical-align:top}</style>\n</head>\n<body>\n");
  // The same stream as items() of all pages, made a page at a time.
  const double body = body_size(pages);
  std::vector<Item> stream;
  for (std::size_t j = 0; j < pages.size(); ++j) {
    // The items point into `pages`, and clearing keeps the vector's capacity for the next page.
    stream.clear();
    // Breaks go between pages only: three pages give two rules, and a single page none.
    if (j > 0) stream.push_back(Item{Item::PageBreak{}});
    // `body` is the size for the whole document, so the same text size is judged alike on every
    // page.
    detail::page_items(pages[j], body, stream);
    for (const auto& item : stream) {
      if (const auto* text = std::get_if<Item::Text>(&item.value)) {
        const Block& b = *text->block;
        // Bold is dropped inside headings, which browsers already show bold; italic is kept. This
        // `body` is the markup and hides the size of the same name.
        const auto body = styled(b.text, b.bold && text->level == 0, b.italic);
        if (text->level > 0)
          put(out, "<h", text->level, colour_attribute(b.color), ">", body, "</h", text->level,
              ">\n");
        else
          put(out, "<p", colour_attribute(b.color), ">", body, "</p>\n");
      } else if (const auto* table = std::get_if<Item::Table>(&item.value)) {
        put(out, "<table>\n");
        for (const auto& row : table->table.rows) {
          put(out, "<tr>");
          for (const auto& cell : row) {
            put(out, "<td");
            // A span of 0 or 1 means an ordinary cell and writes no attribute.
            if (cell.span >= 2) put(out, " colspan=\"", cell.span, "\"");
            put(out, colour_attribute(cell.color), ">", styled(cell.text, cell.bold, cell.italic),
                "</td>");
          }
          put(out, "</tr>\n");
        }
        put(out, "</table>\n");
      } else if (const auto* picture = std::get_if<Item::Image>(&item.value)) {
        const Image& image = *picture->image;
        // Any `ext` other than exactly "jpg" is declared as PNG.
        put(out, "<p><img alt=\"\" src=\"data:", image.ext == "jpg" ? "image/jpeg" : "image/png",
            ";base64,", folium_platform::base64::encode(image.data), "\"></p>\n");
      } else {
        put(out, "<hr>\n");
      }
    }
  }
  put(out, "</body>\n</html>\n");
  return out;
}

}  // namespace folium_export
