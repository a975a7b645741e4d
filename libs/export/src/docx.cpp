// The Word writer, and the escaping, colour and run rules the other writers share.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "folium/cos/utf8.hpp"
#include "folium/export/export.hpp"
#include "folium/export/zip.hpp"
#include "numbers.hpp"
#include "ooxml.hpp"

namespace folium_export {

using detail::put;

// Turns page models into a Word package, and supplies the escaping, colour and run helpers it
// builds on. docx writes the archive part by part; for each page, positioned decides whether
// write_positioned places the elements at fixed spots or write_flow lets them run as paragraphs,
// tables and inline pictures. Both append to one Writer, whose body is emptied for each page while
// its picture list and shape counter run on through the document. The picture numbers handed out
// there become the rIdImg ids in the body, so the relationships and media files are written after
// the last page from the same list.
std::string esc(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  // The loop has no step of its own: next_char moves i past the character it decodes.
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = folium_cos::utf8::next_char(text, i);
    switch (c) {
      case '&':
        out += "&amp;";
        continue;
      case '<':
        out += "&lt;";
        continue;
      case '>':
        out += "&gt;";
        continue;
      case '"':
        out += "&quot;";
        continue;
      // These three are below 0x20 and have to be caught here, or the control character test after
      // the switch would drop them.
      case '\t':
      case '\n':
      case '\r':
        out += static_cast<char>(c);
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F || c == 0xFFFE || c == 0xFFFF) continue;
    folium_cos::utf8::append_utf8(out, c);
  }
  return out;
}

std::optional<std::string> hex(const std::array<double, 3>& color) {
  std::array<std::int64_t, 3> bytes{};
  for (std::size_t k = 0; k < 3; ++k) {
    const double v = color[k];
    // A part that is not finite counts as 0, and the rest are clamped before scaling. For example
    // {1, 0.2, 0} gives 255, 51 and 0, written as FF3300.
    bytes[k] = std::isfinite(v) ? std::clamp<std::int64_t>(
                                      detail::round_i64(std::clamp(v, 0.0, 1.0) * 255), 0, 255)
                                : 0;
  }
  // The test is on the rounded bytes, so a nearly black 0.001 (0.255 after scaling) also gives
  // none, and run_xml then leaves the colour element out.
  if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0) return std::nullopt;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const auto b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::string run_xml(std::string_view text, double size, bool bold, bool italic,
                    const std::array<double, 3>& color) {
  std::string out = "<w:r><w:rPr>";
  if (bold) out += "<w:b/>";
  if (italic) out += "<w:i/>";
  if (const auto rgb = hex(color)) put(out, "<w:color w:val=\"", *rgb, "\"/>");
  // Word counts font sizes in half points: 11.5 points become 23. The limits stand for 1 and 1638
  // points, and a size that is not finite becomes 24, which is 12 points.
  const std::int64_t half_points =
      std::isfinite(size) ? std::clamp<std::int64_t>(detail::round_i64(size * 2), 2, 3276) : 24;
  // Without the preserve attribute, spaces at the ends of the text could be lost.
  put(out, "<w:sz w:val=\"", half_points, "\"/></w:rPr><w:t xml:space=\"preserve\">", esc(text),
      "</w:t></w:r>");
  return out;
}

namespace {

// A side from 1 inch (a word processor lays no line of text on a page of a few points: a
// 60 by 9 point label would show nothing) to 22 inches.
std::int64_t page_twips(double points) {
  // 12240 twips are 8.5 inches, used for a width and a height alike when the value is not finite.
  if (!std::isfinite(points)) return 12240;
  // A point is 20 twips and an inch 1440, so 612 points give 12240, and a side of 60 points (1200)
  // is raised to 1440.
  return std::clamp<std::int64_t>(detail::round_i64(points * 20), 1440, 31680);
}

// The paragraph properties are left open on purpose: the user of this string adds a section or
// nothing and then has to write the closing tag. The exact line height of 20 twips is one point,
// so the paragraph takes hardly any room.
constexpr std::string_view kTightParagraph =
    "<w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"20\" w:lineRule=\"exact\"/>";

// A picture to be stored later under this name. The image is not owned and points into the
// caller's pages, which have to stay alive until docx has added the media files.
struct Media {
  std::string name;
  const Image* image;
};

struct Writer {
  std::string body;
  std::vector<Media> media;
  std::uint64_t shapes = 0;

  // Numbers start at 1 and are shared by text and picture shapes. At the largest value the counter
  // stays put instead of wrapping to 0.
  std::uint64_t next_shape() {
    if (shapes < std::numeric_limits<std::uint64_t>::max()) ++shapes;
    return shapes;
  }
  // Gives the picture's number counted from 1, so picture n is media[n - 1]. The relationship ids
  // in docx are counted the same way, and entries must not be removed or reordered in between.
  std::size_t add_media(const Image& image) {
    const auto n = media.size() + 1;
    media.push_back({detail::media_name(n, image.ext), &image});
    return n;
  }
};

// The boxes have to share more than half a point in both directions, so neighbours that merely
// touch do not count: 100 to 200 against 199.7 to 300 shares 0.3 and gives false. Coordinates that
// make the shared size not finite also give false.
bool overlaps(double ax0, double ay0, double ax1, double ay1, const Block& b) {
  const double dx = std::min(ax1, b.x1) - std::max(ax0, b.x0);
  const double dy = std::min(ay1, b.y1) - std::max(ay0, b.y0);
  return std::isfinite(dx) && std::isfinite(dy) && dx > 0.5 && dy > 0.5;
}

// Rotated text, or a picture or large text lying over other text, cannot flow without
// losing its place: such a page is written with every element at its position.
bool positioned(const Page& page) {
  for (const auto& b : page.blocks)
    if (std::abs(b.angle) > 0.1) return true;
  const double body = std::max(body_size(std::span(&page, 1)), 1.0);
  // One budget for both searches below, which compare pairs and would grow with the square of the
  // block count. A page that uses it up before an overlap is found is written as flowing text.
  constexpr std::uint64_t kBudget = 1'000'000;
  std::uint64_t pairs = 0;
  for (const auto& image : page.images)
    for (const auto& b : page.blocks) {
      if (pairs++ >= kBudget) return false;
      if (overlaps(image.x0, image.y0, image.x1, image.y1, b)) return true;
    }
  for (std::size_t e = 0; e < page.blocks.size(); ++e) {
    const Block& large = page.blocks[e];
    // Written as a negated comparison so that a size that is not a number is skipped too. With 12
    // point body text, blocks from 24 points up are checked.
    if (!(large.size >= 2 * body)) continue;
    for (std::size_t k = 0; k < page.blocks.size(); ++k) {
      if (pairs++ >= kBudget) return false;
      if (k != e && overlaps(large.x0, large.y0, large.x1, large.y1, page.blocks[k])) return true;
    }
  }
  return false;
}

// 1584 points are 22 inches, the same limit as the longest page side in page_twips.
double clamp_position(double v) { return std::isfinite(v) ? std::clamp(v, -1584.0, 1584.0) : 0.0; }
// A width or height is at least one point, also when the box is empty or turned inside out.
double clamp_size(double v) {
  return std::isfinite(v) ? std::max(std::clamp(v, -1584.0, 1584.0), 1.0) : 1.0;
}

double rotation_of(double angle) {
  // The model's angles run counter-clockwise and VML's rotation clockwise, hence the minus sign:
  // 90 becomes -90 and then 270.
  double r = std::fmod(clamp_position(-angle), 360.0);
  if (r < 0) r += 360.0;
  // Adding 360 to a tiny negative remainder can round to exactly 360, which is brought back to 0.
  if (r >= 360.0) r = 0.0;
  return r;
}

void write_positioned(Writer& w, const Page& page) {
  // The same threshold as in positioned. Text this large gets z-index -2, behind pictures at -1
  // and other text at 1, so that it cannot cover them.
  const double big = 2 * std::max(body_size(std::span(&page, 1)), 1.0);
  // One tight paragraph anchors the shapes of the whole page; their places are relative to the
  // page, not to this paragraph.
  std::string p = "<w:p>";
  put(p, kTightParagraph, "</w:pPr>");
  for (const auto& b : page.blocks) {
    const auto number = w.next_shape();
    const double rotation = rotation_of(b.angle);
    const bool rotated = std::abs(b.angle) > 0.1;
    const double bw = clamp_size(b.x1 - b.x0), bh = clamp_size(b.y1 - b.y0);
    // A rotated block's box is the upright box around the slanted line, so its height says little
    // about the line and the font size stands in for it.
    const double h = rotated ? clamp_size(b.size) : bh;
    double width = bw;
    if (rotated) {
      const double rad = rotation * std::numbers::pi / 180.0;
      const double c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
      // Solves the upright box for the line's length: bw = c * width + s * h and bh = s * width +
      // c * h. Using the equation with the larger factor keeps the divisor away from 0. For a 12
      // point line at 90 degrees in a box 12 wide and 100 high, s is 1 and the width comes out as
      // 100.
      width = clamp_size(c >= s ? (bw - s * h) / c : (bh - c * h) / s);
    }
    // VML turns a shape about its centre, so the unrotated rectangle is centred on the box. In the
    // same example the left edge moves by (12 - 100) / 2 = -44 points.
    const double left = clamp_position(b.x0 + (bw - width) * 0.5);
    // The model measures upward from the bottom of the page and Word downward from the top, so the
    // distance is taken from the box's top edge y1.
    const double top = clamp_position((page.height - b.y1) + (bh - h) * 0.5);
    const int z = b.size >= big ? -2 : 1;
    put(p, "<w:r><w:pict><v:rect id=\"Text", number,
        "\" style=\"position:absolute;margin-left:", detail::fixed3(left),
        "pt;margin-top:", detail::fixed3(top), "pt;width:", detail::fixed3(width),
        "pt;height:", detail::fixed3(h), "pt;rotation:", detail::fixed3(rotation), ";z-index:", z,
        ";mso-position-horizontal-relative:page;mso-position-vertical-relative:page\" filled=\"f\" "
        "stroked=\"f\"><v:textbox inset=\"0,0,0,0\" "
        "style=\"mso-fit-shape-to-text:t\"><w:txbxContent><w:p>"
        "<w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr>",
        run_xml(b.text, b.size, b.bold, b.italic, b.color),
        "</w:p></w:txbxContent></v:textbox><w10:wrap type=\"none\"/></v:rect></w:pict></w:r>");
  }
  for (const auto& image : page.images) {
    const auto number = w.next_shape();
    // The picture's own size is used, not that of its bounding box, and the shape is centred on
    // the box so that the rotation brings it back into place.
    const double iw = clamp_size(image.width), ih = clamp_size(image.height);
    const double left = clamp_position((image.x0 + image.x1 - iw) * 0.5);
    const double top = clamp_position(page.height - (image.y0 + image.y1 + ih) * 0.5);
    const auto n = w.add_media(image);
    put(p, "<w:r><w:pict><v:rect id=\"Image", number,
        "\" style=\"position:absolute;margin-left:", detail::fixed3(left),
        "pt;margin-top:", detail::fixed3(top), "pt;width:", detail::fixed3(iw),
        "pt;height:", detail::fixed3(ih), "pt;rotation:", detail::fixed3(rotation_of(image.angle)),
        ";z-index:-1;mso-position-horizontal-relative:page;mso-position-vertical-relative:page\" "
        "stroked=\"f\"><v:imagedata r:id=\"rIdImg",
        n, "\"/><w10:wrap type=\"none\"/></v:rect></w:pict></w:r>");
  }
  p += "</w:p>";
  w.body += p;
}

void write_table(std::string& out, const Table& table) {
  const std::size_t n = table.columns.size();
  std::vector<std::int64_t> grid(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double next = i + 1 < n ? table.columns[i + 1] : table.x1;
    // A column reaches to the next left edge, the last one to the table's right edge, and counts
    // as at least 20 points wide. Columns at 72 and 200 with the right edge at 300 give 128 and
    // 100 points, or 2560 and 2000 twips.
    grid[i] = std::clamp<std::int64_t>(
        detail::round_i64(std::max(next - table.columns[i], 20.0) * 20), 60, 31680);
  }
  out += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>";
  // The borders are switched off, so the table shows as aligned text without lines.
  for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
    put(out, "<w:", side, " w:val=\"nil\"/>");
  out += "</w:tblBorders></w:tblPr><w:tblGrid>";
  for (const auto g : grid) put(out, "<w:gridCol w:w=\"", g, "\"/>");
  out += "</w:tblGrid>";
  for (const auto& row : table.rows) {
    out += "<w:tr>";
    std::uint64_t start = 0;
    for (const auto& cell : row) {
      std::int64_t width = 0;
      // Adds up the grid columns the cell covers. The second bound keeps a span that runs past the
      // last column from reading beyond the grid.
      for (std::uint64_t c = start; c < start + cell.span && c < n; ++c) width += grid[c];
      put(out, "<w:tc><w:tcPr><w:tcW w:w=\"", width, "\" w:type=\"dxa\"/>");
      if (cell.span >= 2) put(out, "<w:gridSpan w:val=\"", cell.span, "\"/>");
      put(out, "</w:tcPr><w:p>", run_xml(cell.text, cell.size, cell.bold, cell.italic, cell.color),
          "</w:p></w:tc>");
      start += cell.span;
    }
    // Fills a short row up to the full number of columns. The empty paragraph is needed because a
    // table cell has to contain one.
    for (std::uint64_t c = start; c < n; ++c)
      out += "<w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr><w:p/></w:tc>";
    out += "</w:tr>";
  }
  out += "</w:tbl>";
}

// Gives whether the page's last item was a table.
bool write_flow(Writer& w, const Page& page) {
  const auto width_twips = page_twips(page.width);
  // The same margin rule as in section, and the two have to stay alike or pictures are scaled for
  // the wrong text width. A 612 point page has 12240 twips, an eighth is capped at 1440, and
  // (12240 - 2880) / 20 leaves 468 points.
  const auto side = std::min<std::int64_t>(width_twips / 8, 1440);
  const double usable = static_cast<double>(width_twips - 2 * side) / 20.0;
  bool after_table = false;
  for (const auto& item : items(std::span(&page, 1))) {
    bool is_table = false;
    if (const auto* text = std::get_if<Item::Text>(&item.value)) {
      const Block& b = *text->block;
      w.body += "<w:p>";
      if (text->level == 1) w.body += "<w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>";
      if (text->level == 2) w.body += "<w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr>";
      put(w.body, run_xml(b.text, b.size, b.bold, b.italic, b.color), "</w:p>");
    } else if (const auto* table = std::get_if<Item::Table>(&item.value)) {
      // Word merges two tables that follow each other directly, so an empty paragraph goes between
      // them.
      if (after_table) w.body += "<w:p/>";
      write_table(w.body, table->table);
      is_table = true;
    } else if (const auto* picture = std::get_if<Item::Image>(&item.value)) {
      const Image& image = *picture->image;
      const double iw = std::max(image.x1 - image.x0, 1.0), ih = std::max(image.y1 - image.y0, 1.0);
      // Pictures are shrunk to the text width but not enlarged: with 468 points usable, one 936
      // points wide is halved. The flow uses the upright box and does not rotate the picture.
      const double scale = std::min(usable / iw, 1.0);
      // DrawingML lengths are in EMU, 12700 to the point.
      const auto cx = detail::trunc_i64(iw * scale * 12700),
                 cy = detail::trunc_i64(ih * scale * 12700);
      const auto n = w.add_media(image);
      put(w.body, "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"", cx, "\" cy=\"", cy,
          "\"/><wp:docPr id=\"", n, "\" name=\"Picture ", n, "\"/><a:graphic xmlns:a=\"",
          ooxml::kDrawingMain, "\"><a:graphicData uri=\"", ooxml::kDrawingPicture,
          "\"><pic:pic xmlns:pic=\"", ooxml::kDrawingPicture, "\"><pic:nvPicPr><pic:cNvPr id=\"", n,
          "\" name=\"", esc(w.media.back().name),
          "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImg", n,
          "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" "
          "y=\"0\"/>"
          "<a:ext cx=\"",
          cx, "\" cy=\"", cy,
          "\"/></a:xfrm><a:prstGeom "
          "prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
          "</a:graphic></wp:inline></w:drawing></w:r></w:p>");
    } else {
      w.body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    }
    after_table = is_table;
  }
  return after_table;
}

}  // namespace

std::string section(double width, double height) {
  const auto w = page_twips(width), h = page_twips(height);
  // Margins are an eighth of the side and at most an inch, so a small page keeps most of its area:
  // a side of 1440 twips has margins of 180 and 1080 left between them. Header and footer sit at
  // half the top margin.
  const auto s = std::min<std::int64_t>(w / 8, 1440), t = std::min<std::int64_t>(h / 8, 1440);
  const auto f = t / 2;
  std::string out;
  put(out, "<w:sectPr><w:type w:val=\"nextPage\"/><w:pgSz w:w=\"", w, "\" w:h=\"", h,
      "\"/><w:pgMar w:top=\"", t, "\" w:right=\"", s, "\" w:bottom=\"", t, "\" w:left=\"", s,
      "\" w:header=\"", f, "\" w:footer=\"", f, "\" w:gutter=\"0\"/></w:sectPr>");
  return out;
}

std::vector<std::uint8_t> docx(std::span<const Page> pages, std::string_view title) {
  using namespace ooxml;
  zip::Zip archive;
  std::string part = content_types_start();
  put(part,
      "<Override PartName=\"/word/document.xml\" "
      "ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
      "<Override PartName=\"/word/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/"
      "><Override "
      "PartName=\"/docProps/core.xml\" "
      "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
      "</Types>");
  archive.add("[Content_Types].xml", part, true);

  archive.add("_rels/.rels", package_rels("word/document.xml"), true);

  archive.add("docProps/core.xml", core_xml(esc(title)), true);

  // The body goes into the archive a page at a time, so the whole document's text is never
  // held at once.
  archive.begin("word/document.xml", true);
  part = kDeclaration;
  put(part, "<w:document xmlns:w=\"", kWordMain, "\" xmlns:r=\"", kRelationships, "\" xmlns:wp=\"",
      kWordDrawing, "\" xmlns:v=\"", kVml, "\" xmlns:w10=\"", kWordVml, "\"><w:body>");
  archive.write(part);
  // Declared outside the loop because its picture list is still needed for the relationships and
  // the media files.
  Writer w;
  for (std::size_t k = 0; k < pages.size(); ++k) {
    const Page& page = pages[k];
    w.body.clear();
    bool ends_with_table = false;
    if (positioned(page))
      write_positioned(w, page);
    else
      ends_with_table = write_flow(w, page);
    // WordprocessingML keeps a section's properties in the last paragraph of that section, except
    // for the final section, whose properties stand directly in the body.
    if (k + 1 < pages.size()) {
      put(w.body, "<w:p>", kTightParagraph, section(page.width, page.height), "</w:pPr></w:p>");
    } else {
      // The last page gets no section paragraph, so a closing one is added where the body would
      // otherwise end with a table or where the page has nothing on it.
      if (ends_with_table || (page.blocks.empty() && page.images.empty()))
        w.body +=
            "<w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"20\" "
            "w:lineRule=\"exact\"/></w:pPr></w:p>";
      w.body += section(page.width, page.height);
    }
    archive.write(w.body);
  }
  archive.write(std::string_view("</w:body></w:document>"));
  archive.end();

  part = kDeclaration;
  // The ids Heading1 and Heading2 have to match those that write_flow puts on its paragraphs.
  put(part, "<w:styles xmlns:w=\"", kWordMain,
      "\"><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name "
      "w:val=\"Normal\"/><w:pPr>"
      "<w:spacing w:after=\"120\"/></w:pPr></w:style><w:style w:type=\"paragraph\" "
      "w:styleId=\"Heading1\">"
      "<w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/><w:next "
      "w:val=\"Normal\"/><w:pPr><w:keepNext/>"
      "<w:spacing w:before=\"240\"/><w:outlineLvl "
      "w:val=\"0\"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading "
      "2\"/><w:basedOn "
      "w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr><w:keepNext/><w:spacing "
      "w:before=\"200\"/>"
      "<w:outlineLvl w:val=\"1\"/></w:pPr><w:rPr><w:b/></w:rPr></w:style></w:styles>");
  archive.add("word/styles.xml", part, true);

  std::string relationships;
  add_relationship(relationships, "rIdStyles", rel("styles"), "styles.xml");
  // Goes through the list in the order add_media filled it, so rIdImg1 is the first picture
  // placed. The name is escaped here because it goes into XML, while the archive entry below takes
  // it as it is.
  for (std::size_t n = 0; n < w.media.size(); ++n)
    add_relationship(relationships, "rIdImg" + std::to_string(n + 1), rel("image"),
                     "media/" + esc(w.media[n].name));
  archive.add("word/_rels/document.xml.rels", relationships_part(relationships), true);

  // Pictures are stored without Deflate, as JPEG and PNG data is already compressed.
  for (const auto& m : w.media) archive.add("word/media/" + m.name, m.image->data, false);
  return std::move(archive).finish();
}

}  // namespace folium_export
