#pragma once
// A document's field values as XFDF, FDF, XML field data, CSV and tab-separated text:
// writing them, reading them back, applying read values to the fields, and merging the
// values of many data files into one table.

#include <array>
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

// ---- Comments ----
using folium_cos::object::Dict;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;

// The seventeen annotation subtypes that travel as comments, with their XFDF element names.
struct CommentKind {
  std::string_view subtype;
  std::string_view element;
};
extern const CommentKind COMMENT_KINDS[17];
bool is_comment_kind(std::string_view subtype);

// The number format of XFDF attributes: at most four decimals, no exponent, "0" for -0.
std::string n(double number);
// The numbers of an array value (resolved, and each element resolved); integers and reals.
std::vector<double> nums_of(const Document& doc, const Object* value);
// "#RRGGBB" (any number of leading "#", white space trimmed) as three components 0 to 1.
std::optional<std::array<double, 3>> parse_hex(std::string_view text);
// An array of four reals in the given order.
folium_cos::object::Array arr(double a, double b, double c, double d);
// The dictionary's /NM as text: a string decoded, a name's display text; else nothing.
std::optional<std::string> text_of(const Document& doc, const Dict& dict);

// One element line per comment of the document, in page order.
void xfdf_annots(const Document& doc, std::string& out);
// The annotation dictionary of one XFDF element, or nothing without a usable rect.
std::optional<Dict> annot_from_xml(const xml::Element& element, std::string_view subtype, ObjRef page);

// Numbers read from a data file are kept within this size, so that no coordinate or width
// taken from outside can reach the document as a value nothing can draw.
inline constexpr double MAX_DATA_NUMBER = 1e9;
// The most comments one import places; the rest of the file's comments are passed over
// (placing each looks through its page's list, so the count bounds the work).
inline constexpr std::size_t MAX_IMPORT_COMMENTS = 10000;
// The most objects `deep` copies for one value; what lies beyond becomes null.
inline constexpr std::size_t MAX_DEEP_OBJECTS = 10000;
inline constexpr std::size_t MAX_DEEP_DEPTH = 16;
// The most objects one FDF import copies for all its comments together.
inline constexpr std::size_t MAX_IMPORT_COPIES = 1000000;

// Adds one comment to a page, replacing an unlocked namesake of the same /NM in place.
std::expected<ObjRef, folium_cos::CosError> place(Document& doc, ObjRef page, Dict annot);
// The first comment listed by reference on a page whose /NM text is `name`.
std::optional<ObjRef> find_by_name(const Document& doc, std::string_view name);
// A copy of `obj` with the references of `source` replaced by the objects they name;
// streams and what lies past 16 levels (or past the object budget) become null.
Object deep(const Document& source, const Object& obj, std::size_t depth);

// ---- Import and merge ----
std::expected<Report, DataError> import(Document& doc, std::string_view bytes);
std::expected<Pairs, DataError> data_values(std::string_view bytes);
std::string merge_csv(const std::vector<Pairs>& files);

}  // namespace folium_xfdf
