#pragma once
// A document's field values as XFDF, FDF, XML field data, CSV and tab-separated text:
// writing them, reading them back, applying read values to the fields, and merging the
// values of many data files into one table.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/xfdf/error.hpp"
#include "folium/xfdf/format.hpp"
#include "folium/xfdf/xml.hpp"

namespace folium_xfdf {

using folium_cos::document::Document;

// The numbers of a list such as "10, 20;30": cut at commas, semicolons and spaces.
std::vector<double> csv(std::string_view text);

// XML escaping of names, values and references.
std::string esc(std::string_view text);

// A field's full name and its value texts.
using Pair = std::pair<std::string, std::vector<std::string>>;
using Pairs = std::vector<Pair>;

struct Report {
  std::vector<std::string> rejected;
  std::size_t annotations = 0;
  std::size_t fields = 0;
  bool empty() const { return rejected.empty() && annotations == 0 && fields == 0; }
  friend bool operator==(const Report&, const Report&) = default;
};

// The longest full field name the readers build; longer ones are passed over, so that a
// file of nested names cannot multiply its own size in memory.
inline constexpr std::size_t MAX_NAME_BYTES = 65536;

// ---- Applying values ----
// Sets each named field (no document script runs) and counts the outcome in `report`.
void apply_values(Document& doc, const Pairs& pairs, Report& report);

// ---- XML, CSV and tab-separated text ----
std::string export_data(const Document& doc, Format format);
std::expected<Report, DataError> import_table(Document& doc, std::string_view text);
std::expected<Pairs, DataError> tab_delimited(std::string_view text);
std::expected<Pairs, DataError> read_table(std::string_view text);
std::expected<void, DataError> check_form_xml_depth(std::string_view text);
inline constexpr std::size_t MAX_XML_DEPTH = 1024;

// ---- XFDF ----
namespace xfdf_fields {
struct Node {
  std::vector<std::string> values;
  std::vector<std::pair<std::string, Node>> children;
};
void write_node(const std::string& name, const Node& node, std::string& out);
}  // namespace xfdf_fields
inline constexpr std::size_t MAX_XFDF_DEPTH = 64;
std::string export_xfdf(const Document& doc, bool comments, bool fields, std::string_view href);
std::expected<void, DataError> walk_xfdf(const xml::Element& element, const std::string& prefix,
                                         Pairs& out, std::size_t depth);

// ---- FDF ----
inline constexpr std::size_t MAX_FDF_DEPTH = 32;
inline constexpr std::uint64_t FDF_DECODE_LIMIT = 1073741824;
std::string export_fdf(const Document& doc, bool annotations, bool fields, std::string_view name);
std::string pdf_string(std::string_view text);
std::expected<folium_cos::object::Dict, DataError> fdf_body(const Document& fdf);
void walk_fdf(const Document& fdf, const folium_cos::object::Array& list, const std::string& prefix,
              Pairs& out, std::size_t depth);

// ---- Import and merge ----
std::expected<Report, DataError> import(Document& doc, std::string_view bytes);
std::expected<Pairs, DataError> data_values(std::string_view bytes);
std::string merge_csv(const std::vector<Pairs>& files);

}  // namespace folium_xfdf
