// The generic XML report: every element that carries text or attributes, in document
// order, as a table on as many A4 pages as it needs.

#include "folium/fiscal/fill.hpp"
#include "folium/fiscal/danfe_pdf.hpp"
#include "folium/fiscal/xml_tree.hpp"
#include "src/number_text.hpp"
#include "folium/cos/writer.hpp"
#include "write_document.hpp"

namespace folium_fiscal::danfe_pdf {

namespace {

using number_text::d2;

// Rows are 18 points high and start under the heading's lower edge at 745, so the last of a full
// page ends at 745 - 38 * 18 = 61. A larger number needs lower rows in page.
constexpr std::size_t kRowsPerPage = 38;

// Holds copies, as the parsed tree ends with rows_of while the rows are used for all the pages.
struct Row {
  std::string tag;
  std::string attributes;
  std::string value;
};

std::vector<Row> rows_of(std::string_view xml) {
  std::vector<Row> rows;
  auto tree = parse_xml(xml);
  // XML that does not parse is no error here: the report becomes a single page with the heading
  // and a count of 0.
  if (!tree) return rows;
  const pugi::xml_node root = **tree;
  for (pugi::xml_node n = next_in_order(root, root); n; n = next_in_order(n, root)) {
    if (n.type() != pugi::node_element) continue;
    Row row;
    row.tag = std::string(local_name(n.name()));
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      // Namespace declarations are left out, so an element with xmlns and versao="4.00" shows just
      // "@versao=4.00".
      if (is_namespace_declaration(a)) continue;
      if (!row.attributes.empty()) row.attributes += ", ";
      row.attributes += folium_fiscal::fill("@{}={}", local_name(a.name()), a.value());
    }
    // Only a text or CDATA first child counts as a value, so an element that merely wraps others
    // has none and gets a row only if it has attributes.
    row.value = first_text(n).value_or(std::string{});
    if (!row.value.empty() || !row.attributes.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

void text(Buffer& out, double x, double y, bool bold, double size, std::string_view s, double r,
          double g, double b) {
  draw_text(out, x, y, bold ? "/F2" : "/F1", size, s, r, g, b);
}

// Page numbers p start at 1. The order of the calls matters, since later drawing covers earlier:
// bands come before the text on them.
void page(Buffer& out, std::string_view file_name, const std::vector<Row>& rows, std::size_t p,
          std::size_t pages) {
  draw_rect_fill(out, 800, 24, 0.15, 0.35, 0.65);
  text(out, 30, 807, true, 12, "RELATÓRIO DE DADOS ESTRUTURADOS XML", 1, 1, 1);
  text(out, 485.28, 807, false, 9, folium_fiscal::fill("Página {} / {}", p, pages), 1, 1, 1);
  draw_rect(out, 20, 770, kFrameWidth, 24);
  text(out, 28, 777, true, 9, "ARQUIVO:", 0.2, 0.2, 0.2);
  text(out, 80, 777, false, 9, file_name, 0, 0, 0);
  text(out, 380, 777, true, 9, "ELEMENTOS:", 0.2, 0.2, 0.2);
  text(out, 450, 777, false, 9, folium_fiscal::fill("{}", rows.size()), 0, 0, 0);
  draw_rect_fill(out, 745, 16, 0.9, 0.9, 0.9);
  draw_rect(out, 20, 745, kFrameWidth, 16);
  text(out, 26, 749.5, true, 8, "TAG / ELEMENTO", 0, 0, 0);
  text(out, 180, 749.5, true, 8, "ATRIBUTOS", 0, 0, 0);
  text(out, 350, 749.5, true, 8, "VALOR / CONTEÚDO", 0, 0, 0);
  double bottom = 745;
  const std::size_t first = (p - 1) * kRowsPerPage;
  for (std::size_t i = 0; i < kRowsPerPage && first + i < rows.size(); ++i) {
    const Row& row = rows[first + i];
    // The lower edge of the row: 727 for the first, 709 for the second.
    const double y = 745 - 18.0 * static_cast<double>(i + 1);
    // Shades the second, fourth and further even rows, before their rule and texts so that these
    // stay visible.
    if (i % 2 == 1)
      out += folium_fiscal::fill("{} {} {} rg {} {} {} {} re f\n", d2(0.97), d2(0.97), d2(0.98),
                                 d2(20), d2(y), d2(kFrameWidth), d2(18));
    draw_line(out, 20, y, kFrameRight, y, 0.3);
    // The three limits count characters, ellipsis included: a tag of 30 characters shows its first
    // 23.
    text(out, 26, y + 5, true, 8, truncate_text(row.tag, 24), 0.1, 0.1, 0.1);
    text(out, 180, y + 5, false, 7.5, truncate_text(row.attributes, 30), 0.4, 0.4, 0.4);
    text(out, 350, y + 5, false, 8, truncate_text(row.value, 42), 0, 0, 0);
    bottom = y;
  }
  // The outer frame reaches from the last row drawn up to 761, the top of the column headings (745
  // + 16). Without rows it encloses the headings alone.
  draw_rect(out, 20, bottom, kFrameWidth, 761 - bottom);
}

}  // namespace

// The file name is just printed in the heading; the content comes from xml.
std::expected<std::vector<std::uint8_t>, FiscalError> generate_generic_xml_report(
    std::string_view file_name, std::string_view xml) {
  auto doc = folium_cos::document::Document::new_empty();
  const auto resources = font_resources(doc);
  const std::vector<Row> rows = rows_of(xml);
  // Rounds up: 38 rows need one page, 39 need two. No rows still give one page.
  const std::size_t pages = rows.empty() ? 1 : (rows.size() + kRowsPerPage - 1) / kRowsPerPage;
  for (std::size_t p = 1; p <= pages; ++p) {
    Buffer out;
    page(out, file_name, rows, p, pages);
    if (auto added = add_page_to_doc(doc, resources, std::move(out)); !added)
      return std::unexpected(added.error());
  }
  return write_document(doc);
}

std::expected<std::vector<std::uint8_t>, FiscalError> write_document(
    const folium_cos::document::Document& doc) {
  folium_cos::writer::WriteOptions options;
  // "STAMPWEL", as every write of the session seeds its identifiers.
  options.tag = 0x5354414D5057454Cull;
  options.object_streams = true;
  auto bytes = folium_cos::writer::write_full(doc, options);
  if (!bytes)
    return std::unexpected(FiscalError::write_failed(bytes.error()));
  return std::move(*bytes);
}

}  // namespace folium_fiscal::danfe_pdf
