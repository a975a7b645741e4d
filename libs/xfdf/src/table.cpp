// XML field data, CSV and tab-separated text: the writer, the readers and the depth scan.

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "folium/forms/forms.hpp"
#include "folium/xfdf/xfdf.hpp"
#include "src/fields.hpp"
#include "src/text.hpp"

namespace folium_xfdf {

namespace {

constexpr std::string_view TRANSITION_NS = "http://ns.adobe.com/xfdf-transition/";

// Makes an XML element name of a field name: letters, numeric characters, '-', '.' and '_' stay,
// and any other character becomes one '_'. A name that does not begin with a letter or '_' gets a
// '_' in front. "Total (EUR)" gives "Total__EUR_", "1st" gives "_1st" and an empty name gives "_".
std::string element_name(std::string_view name) {
  std::string out;
  std::int32_t i = 0;
  const auto len = static_cast<std::int32_t>(name.size());
  bool first = true;
  bool first_ok = false;
  while (i < len) {
    const auto start = i;
    UChar32 c = 0;
    // U8_NEXT moves `i` past a whole character and sets `c` negative for a malformed one, so a
    // character of several bytes is replaced by a single '_'.
    U8_NEXT(name.data(), i, len, c);
    const bool alpha = c >= 0 && u_isUAlphabetic(c);
    const bool keep = c >= 0 && (alpha || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE ||
                                 c == '-' || c == '.' || c == '_');
    if (first) first_ok = alpha || c == '_';
    first = false;
    if (keep) out.append(name.substr(start, i - start));
    else out += '_';
  }
  if (out.empty() || !first_ok) out.insert(out.begin(), '_');
  return out;
}

std::string csv_cell(std::string_view text) { return detail::quoted(text, ",\"\n"); }

// Tab text has no quoting, so a tab or line break inside a value would start a new cell or row.
// Each becomes a space, which does not come back on reading.
std::string tab_cell(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

// The CSV rows of a text, cells as read (quotes removed).
std::vector<std::vector<std::string>> csv_rows(std::string_view body) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    // Between quotes, commas and line breaks belong to the cell, and a doubled quote stands for
    // one: "a ""b""",c reads as the cells a "b" and c.
    if (quoted) {
      if (c == '"') {
        if (i + 1 < body.size() && body[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      // The string was moved from, and clearing it gives the next cell a known empty start.
      field.clear();
    } else if (c == '\n' || (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n')) {
      // A carriage return ends a row only together with the line feed after it; alone it is part
      // of the cell.
      if (c == '\r') ++i;
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      // Only the names and the values rows are ever used.
      if (rows.size() >= 2 && !(rows[0].size() == 1 && rows[0][0].empty()) &&
          !(rows[1].size() == 1 && rows[1][0].empty()))
        return rows;
    } else {
      field += c;
    }
  }
  // Closes a last row that has no line end. Text that does end in one gets an extra row of a
  // single empty cell here, which read_table() skips.
  row.push_back(std::move(field));
  rows.push_back(std::move(row));
  return rows;
}

std::expected<Pairs, DataError> xml_pairs(std::string_view body) {
  if (auto deep = check_form_xml_depth(body); !deep) return std::unexpected(deep.error());
  auto tree = xml::parse(body);
  if (!tree) return std::unexpected(DataError::unreadable(tree.error()));
  Pairs out;
  for (const auto& child : tree->root().children()) {
    // The attribute holds the real field name where export_data() had to alter it for the element.
    // Without it the element's own name is the field name.
    const auto original = child.attribute_local("original");
    out.push_back({std::string(original ? *original : child.local_name()),
                   {std::string(child.text())}});
  }
  return out;
}

}  // namespace

std::string export_data(const Document& doc, Format format) {
  const auto pairs = detail::flat_pairs(doc);
  std::string out;
  if (format == Format::Xml || format == Format::Xdp) {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fields xmlns:xfdf=\"";
    out += TRANSITION_NS;
    out += "\">\n";
    for (const auto& [name, value] : pairs) {
      const auto element = element_name(name);
      out += '<';
      out += element;
      // The name is repeated only where it was altered: "1st" is written as element _1st with the
      // original beside it, while "Name" needs no attribute. Without the attribute "a b" and "a_b"
      // would read back as the same field.
      if (element != name) {
        out += " xfdf:original=\"";
        out += esc(name);
        out += '"';
      }
      out += '>';
      out += esc(value);
      out += "</";
      out += element;
      out += ">\n";
    }
    out += "</fields>\n";
    return out;
  }
  const bool comma = format == Format::Csv;
  const auto cell = [&](const std::string& s) { return comma ? csv_cell(s) : tab_cell(s); };
  const char sep = comma ? ',' : '\t';
  // Two passes over the same pairs, names first and values second, so the columns agree. A
  // document without fields gives two empty lines.
  for (int line = 0; line < 2; ++line) {
    bool first = true;
    for (const auto& p : pairs) {
      if (!first) out += sep;
      out += cell(line == 0 ? p.first : p.second);
      first = false;
    }
    out += '\n';
  }
  return out;
}

// Reads the first line as names and the second as values; further lines are ignored. There must be
// something after the first line feed, otherwise the text is not form data.
std::expected<Pairs, DataError> tab_delimited(std::string_view text) {
  const auto line_end = [&](std::size_t from) {
    const auto lf = text.find('\n', from);
    return lf;
  };
  const auto lf = line_end(0);
  if (lf == std::string_view::npos || lf + 1 == text.size())
    return std::unexpected(DataError::not_form_data());
  auto names = text.substr(0, lf);
  if (names.ends_with('\r')) names.remove_suffix(1);
  const auto lf2 = line_end(lf + 1);
  auto values = text.substr(lf + 1, lf2 == std::string_view::npos ? std::string_view::npos : lf2 - lf - 1);
  if (lf2 != std::string_view::npos && values.ends_with('\r')) values.remove_suffix(1);
  const auto split = [](std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
      const auto tab = line.find('\t', start);
      // Empty cells are kept, so that positions still match: two tabs in a row give an empty cell
      // between them, and an empty line gives one empty cell.
      out.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    return out;
  };
  const auto n = split(names);
  const auto v = split(values);
  Pairs out;
  // Cells pair up by position; the surplus of the longer line is dropped.
  for (std::size_t i = 0; i < std::min(n.size(), v.size()); ++i)
    out.push_back({std::string(n[i]), {std::string(v[i])}});
  return out;
}

// Tells the kinds apart in a fixed order: XML by a leading '<', tab text by a tab in the first
// line, and CSV otherwise. Only the first line is searched for a tab, so one inside a CSV value
// does not change the kind.
std::expected<Pairs, DataError> read_table(std::string_view text) {
  const auto body = detail::skip_boms(text);
  if (detail::skip_space(body).starts_with('<')) return xml_pairs(body);
  auto first_line = body.substr(0, body.find('\n'));
  if (first_line.ends_with('\r')) first_line.remove_suffix(1);
  if (first_line.find('\t') != std::string_view::npos) return tab_delimited(body);
  // `names` and `values` point into `rows`, so it has to stay alive and unchanged until the pairs
  // are copied out.
  const auto rows = csv_rows(body);
  const std::vector<std::string>* names = nullptr;
  const std::vector<std::string>* values = nullptr;
  for (const auto& row : rows) {
    // A row of one empty cell is a blank line. Names and values are the first two rows that are
    // not blank.
    if (row.size() == 1 && row[0].empty()) continue;
    if (!names) names = &row;
    else if (!values) values = &row;
  }
  if (!values) return std::unexpected(DataError::not_form_data());
  // One name against several values means a single field whose value has unquoted commas. "City"
  // over "Paris, France" would lose everything after the comma as CSV; read as tab text, the value
  // stays whole.
  if (names->size() == 1 && values->size() >= 2) return tab_delimited(body);
  Pairs out;
  for (std::size_t i = 0; i < std::min(names->size(), values->size()); ++i)
    out.push_back({(*names)[i], {(*values)[i]}});
  return out;
}

// An empty report is passed on as it is; import() is what turns it into an error.
std::expected<Report, DataError> import_table(Document& doc, std::string_view text) {
  auto pairs = read_table(text);
  if (!pairs) return std::unexpected(pairs.error());
  Report report;
  apply_values(doc, *pairs, report);
  return report;
}

// Goes before each xml::parse() in this library's readers of form data, and belongs before any new
// one. A depth equal to MAX_XML_DEPTH still passes.
std::expected<void, DataError> check_form_xml_depth(std::string_view text) {
  const auto depth = xml::scan(text).depth;
  if (depth > MAX_XML_DEPTH)
    return std::unexpected(DataError::xml_too_deep(depth, MAX_XML_DEPTH));
  return {};
}

}  // namespace folium_xfdf
