// Bringing a data file's values into a document, reading the values of a data file for a
// merge, and the merged table.

#include <unordered_map>

#include "folium/cos/bytes.hpp"
#include "folium/xfdf/xfdf.hpp"
#include "comments.hpp"
#include "src/fields.hpp"
#include "src/text.hpp"

namespace folium_xfdf {

namespace {

// The caller's view may end before the Document does, so the bytes are first copied into a buffer
// handed to it. Both readers of this file come through here, data_values() for a PDF as well, so
// FDF_DECODE_LIMIT applies to each and a failure is reported as fdf_unopened.
std::expected<Document, DataError> open_fdf(std::string_view bytes) {
  std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
  auto doc = Document::open_with_stream_limit(folium_cos::bytes::make_buffer(std::move(copy)),
                                              std::nullopt, FDF_DECODE_LIMIT);
  if (!doc) return std::unexpected(DataError::fdf_unopened(doc.error()));
  return std::move(*doc);
}

// The /Fields pairs of an FDF file.
std::expected<Pairs, DataError> fdf_pairs(const Document& fdf) {
  auto body = fdf_body(fdf);
  if (!body) return std::unexpected(body.error());
  Pairs pairs;
  // A missing /Fields, or one that is not an array, gives an empty list and no error, because an
  // FDF may carry only comments.
  if (const auto* fields = body->get("Fields")) {
    const auto list = fdf.resolve(*fields);
    if (const auto* arr = list->as_array()) walk_fdf(fdf, *arr, "", pairs, 0);
  }
  return pairs;
}

std::expected<Report, DataError> nonempty(Report report) {
  if (report.empty()) return std::unexpected(DataError::nothing_matches());
  return report;
}

// Either the text starts with "%PDF", or "%PDF-" begins at offset 1023 or earlier: the window is
// 1028 bytes so that the last allowed start still has room for its five bytes.
bool is_pdf(std::string_view bytes) {
  return bytes.starts_with("%PDF") || bytes.substr(0, 1023 + 5).find("%PDF-") != std::string_view::npos;
}

// A cell a spreadsheet program would take for a formula gets a leading apostrophe.
std::string defused(std::string text) {
  if (text.empty()) return text;
  const char c = text.front();
  // A signed number stays a number: "-12.5" is unchanged, while "-A1" becomes "'-A1" and "=1+1"
  // becomes "'=1+1".
  if ((c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r') &&
      !detail::is_decimal(text))
    text.insert(text.begin(), '\'');
  return text;
}

// The table quotes a carriage return too, unlike the field export.
std::string merge_cell(std::string text) { return detail::quoted(defused(std::move(text)), ",\"\n\r"); }

}  // namespace

std::expected<Report, DataError> import(Document& doc, std::string_view bytes) {
  if (bytes.size() >= 4 && bytes.starts_with("%FDF")) {
    auto fdf = open_fdf(bytes);
    if (!fdf) return std::unexpected(fdf.error());
    auto body = fdf_body(*fdf);
    if (!body) return std::unexpected(body.error());
    // The body and the pairs are read before the first change to `doc`, so an FDF that fails in
    // either leaves the document as it was.
    auto pairs = fdf_pairs(*fdf);
    if (!pairs) return std::unexpected(pairs.error());
    Report report;
    if (auto placed = detail::import_fdf_comments(doc, *fdf, *body, report); !placed)
      return std::unexpected(placed.error());
    apply_values(doc, *pairs, report);
    return nonempty(std::move(report));
  }
  const auto decoded = detail::utf8_lossy(bytes);
  const auto trimmed = detail::skip_space(detail::skip_boms(decoded));
  // The table reader gets `decoded`, not `trimmed`: a leading tab is an empty first cell, and
  // removing it as white space would shift the names against their values.
  if (!trimmed.starts_with('<')) {
    auto report = import_table(doc, decoded);
    if (!report) return report;
    return nonempty(std::move(*report));
  }
  // The nesting is measured on the raw text first, so that a too deep file is refused before a
  // tree is built from it.
  if (auto deep = check_form_xml_depth(trimmed); !deep) return std::unexpected(deep.error());
  auto tree = xml::parse(trimmed);
  if (!tree) return std::unexpected(DataError::unreadable(tree.error()));
  const auto root = tree->root();
  // XML with another root is taken as plain field data, where each child of the root is one field;
  // import_table() parses it again for that.
  if (root.local_name() != "xfdf") {
    auto report = import_table(doc, trimmed);
    if (!report) return report;
    return nonempty(std::move(*report));
  }
  Report report;
  if (auto placed = detail::import_xfdf_comments(doc, root, report); !placed)
    return std::unexpected(placed.error());
  if (const auto fields = root.child("fields")) {
    Pairs pairs;
    if (auto walked = walk_xfdf(fields, "", pairs, 0); !walked) return std::unexpected(walked.error());
    apply_values(doc, pairs, report);
  }
  return nonempty(std::move(report));
}

// Takes fewer kinds of input than import(): FDF, PDF and XFDF. Tables and XML with another root
// end in not_form_data, and so does text that does not parse. An XFDF without fields gives an
// empty list, not an error.
std::expected<Pairs, DataError> data_values(std::string_view bytes) {
  if (bytes.size() >= 4 && bytes.starts_with("%FDF")) {
    auto fdf = open_fdf(bytes);
    if (!fdf) return std::unexpected(fdf.error());
    return fdf_pairs(*fdf);
  }
  if (is_pdf(bytes)) {
    // Only read: the copy is opened for its fields and dropped; no script runs.
    auto pdf = open_fdf(bytes);
    if (!pdf) return std::unexpected(pdf.error());
    return detail::field_pairs(*pdf);
  }
  const auto decoded = detail::utf8_lossy(bytes);
  const auto trimmed = detail::skip_space(detail::skip_boms(decoded));
  if (auto deep = check_form_xml_depth(trimmed); !deep) return std::unexpected(deep.error());
  auto tree = xml::parse(trimmed);
  if (!tree) return std::unexpected(DataError::not_form_data());
  const auto root = tree->root();
  if (root.local_name() != "xfdf") return std::unexpected(DataError::not_form_data());
  Pairs pairs;
  if (const auto fields = root.child("fields")) {
    if (auto walked = walk_xfdf(fields, "", pairs, 0); !walked) return std::unexpected(walked.error());
  }
  return pairs;
}

// One header row, then one row per file. The columns are all names in the order first seen: files
// with {a, b} and {b, c} give a,b,c, and the second row starts with an empty cell. The header and
// the map hold views of the names in `files`, which outlives both.
std::string merge_csv(const std::vector<Pairs>& files) {
  std::vector<std::string_view> header;
  std::unordered_map<std::string_view, std::size_t> column;
  for (const auto& file : files)
    for (const auto& [name, values] : file)
      if (column.try_emplace(name, header.size()).second) header.push_back(name);
  std::string out;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (i) out += ',';
    out += merge_cell(std::string(header[i]));
  }
  out += '\n';
  for (const auto& file : files) {
    std::vector<const std::vector<std::string>*> cells(header.size(), nullptr);
    for (const auto& [name, values] : file) {
      // When a file repeats a name its first values win. at() finds every name, since the first
      // loop went over the same pairs.
      auto& cell = cells[column.at(name)];
      if (!cell) cell = &values;
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i) out += ',';
      if (cells[i]) out += merge_cell(detail::join(*cells[i], ", "));
    }
    out += '\n';
  }
  return out;
}

}  // namespace folium_xfdf
