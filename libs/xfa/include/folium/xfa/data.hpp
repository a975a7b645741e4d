#pragma once
// The form data of an XFA form: the datasets packet read into a small tree, the data paths
// that place a form object in it, date pictures, and the writers that change the packet's
// XML text in place (values, added and removed instances, pictures, imported data files)
// and store it back into the document, keeping every byte nobody changed.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/cos/object.hpp"
#include "folium/xfa/error.hpp"
#include "folium/xfa/model.hpp"

namespace folium_xfa::data {

inline constexpr std::string_view kDataNamespace = "http://www.xfa.org/schema/xfa-data/1.0/";
inline constexpr std::string_view kXdpNamespace = "http://ns.adobe.com/xdp/";
inline constexpr std::string_view kXdpPdfNamespace = "http://ns.adobe.com/xdp/pdf/";

// ---- The data tree and data paths ----

// One step of a data path: among the children of this name, the one at this position.
struct Step {
  std::string name;
  std::size_t index = 0;
  friend bool operator==(const Step&, const Step&) = default;
};
using DataPath = std::vector<Step>;

// The path written out as the notes name it: "form1[0].row[2]".
std::string path_text(const DataPath& path);

// Give the node at `path` this value.
struct Set {
  DataPath path;
  std::string value;
  friend bool operator==(const Set&, const Set&) = default;
};
// Make at least `count` children named `name` exist under the node at `path`.
struct Instances {
  DataPath path;
  std::string name;
  std::size_t count = 0;
  friend bool operator==(const Instances&, const Instances&) = default;
};
// Remove the node at `path` with its subtree.
struct Remove {
  DataPath path;
  friend bool operator==(const Remove&, const Remove&) = default;
};
using DataOp = std::variant<Set, Instances, Remove>;

// The most instances of one name `ensure` makes at one step, less one.
inline constexpr std::size_t kMaxEnsureIndex = 9999;

// One element of the data tree: a node with children is a group and has no value.
struct DataNode {
  std::string name;
  std::string value;
  std::vector<DataNode> children;

  // The node at `path` from this one, or nullptr.
  const DataNode* walk(const DataPath& path) const;
  // The number of children named `child` under the node at `path`; 0 when it is missing.
  std::size_t count(const DataPath& path, std::string_view child) const;
  // The value of the node at `path`, as stored.
  std::optional<std::string_view> text_at(const DataPath& path) const;
  // The value of the node at `path`; a node whose children are all "value" elements gives
  // their trimmed, non-empty values joined by line feeds (a list's selected items).
  std::optional<std::string> value_at(const DataPath& path) const;
  // The node at `path`, missing nodes created on the way; nullptr past index 9999.
  DataNode* ensure(const DataPath& path);
  void apply(const DataOp& op);

  friend bool operator==(const DataNode&, const DataNode&) = default;
};

// The most XML nodes the packets text may hold for its data to be read.
inline constexpr std::size_t kMaxDataTreeNodes = 1000000;
// The warning of a form whose data was not read for holding more nodes than that.
inline constexpr std::string_view kDataTooLargeWarning =
    "the form's saved data has more than 1,000,000 XML nodes and was not loaded";

// The tree of the first datasets element's data element in the packets text, or nothing;
// `too_many` says the text held more than `kMaxDataTreeNodes` nodes.
std::optional<DataNode> parse_datasets(std::string_view packets_text);
std::optional<DataNode> parse_datasets(std::string_view packets_text, bool& too_many);

// The data path of a SOM expression: "#…" and "$…" levels left out, indices read as
// unsigned decimals (anything else is 0) and capped at 100,000.
DataPath som_to_path(std::string_view som);
// The data path of a SOM expression over the template: areas create no data level.
DataPath data_path(const model::Subform& root, std::string_view som);
// The node named `name` in `nodes`, else in their unnamed containers, depth first.
const model::Node* named(const std::vector<model::Node>& nodes, std::string_view name);

// An AcroForm field as the data layer sees it.
struct Text {
  std::string value;
  friend bool operator==(const Text&, const Text&) = default;
};
struct Check {
  bool on = false;
  friend bool operator==(const Check&, const Check&) = default;
};
struct Radio {
  std::optional<std::string> value;
  friend bool operator==(const Radio&, const Radio&) = default;
};
struct Unbound {
  friend bool operator==(const Unbound&, const Unbound&) = default;
};
using FieldData = std::variant<Text, Check, Radio, Unbound>;

struct FieldDatum {
  std::string name;  // the field's full name
  FieldData data;
  folium_cos::object::ObjRef id{};
};

// The SOM path the field was written for (its FLSom), else its full name.
std::string som_of(const folium_cos::document::Document& store, const FieldDatum& field);
// A check box's on and off values: its FLItems' first two texts, else "1" and "".
std::pair<std::string, std::string> items_of(const folium_cos::document::Document& store,
                                             folium_cos::object::ObjRef field);
// The text of a string entry of `dict`, references resolved.
std::optional<std::string> text_of(const folium_cos::document::Document& store,
                                   const folium_cos::object::Dict& dict, std::string_view key);
// Whether a data value turns on a check box with this on value.
bool is_on(std::string_view value, std::string_view on);

// ---- Date pictures ----

// The tokens of a picture: runs of d, m or y (any case) as one lower-case token each,
// every other character alone.
std::vector<std::string> date_tokens(std::string_view picture);
// An ISO date shown in the picture; any other value comes back unchanged.
std::string iso_to_pattern(std::string_view value, std::string_view picture);
// The ISO date a text in the picture stands for, or nothing.
std::optional<std::string> pattern_to_iso(std::string_view text, std::string_view picture);
// The picture of the field's date format action (AFDate_FormatEx("…")), or nothing.
std::optional<std::string> date_pattern_of(const folium_cos::document::Document& store,
                                           folium_cos::object::ObjRef field);

// ---- Change requests ----

// One value wanted in the data; `create` makes the element exist even for an empty value
// and never overwrites an existing element's content.
struct Want {
  std::string name;  // names the value in notes only
  DataPath path;
  std::string value;
  bool create = false;
  friend bool operator==(const Want&, const Want&) = default;
};

struct ImportAttribute {
  std::string name;
  std::optional<std::string> ns;
  std::string value;
  friend bool operator==(const ImportAttribute&, const ImportAttribute&) = default;
};

// One element of an imported data file.
struct ImportNode {
  std::string name;
  std::vector<ImportAttribute> attributes;
  std::string text;
  std::vector<ImportNode> children;
  std::optional<std::string> ns;
  friend bool operator==(const ImportNode&, const ImportNode&) = default;
};

struct Values {
  std::vector<Want> wants;
};
struct RemoveNode {
  DataPath path;
};
struct Import {
  std::vector<ImportNode> nodes;
};
struct Image {
  DataPath path;
  std::string content_type;
  std::string base64;
};
using DatasetsChange = std::variant<Values, RemoveNode, Import, Image>;

// ---- Markup ----

struct Escaped {
  std::string text;
  bool dropped = false;  // characters XML cannot hold were left out
};
// Text escaped for element content and attribute values alike.
Escaped escape(std::string_view text);
// A valid XML element name for a data path step's name.
std::string xml_name(std::string_view name);

// Notes for the user, in the order they arose; a group of skipped fields is one note.
using Notes = std::vector<XfaReason>;
// Adds `item` to the grouped note of `kind`: five items, then ", …".
void skipped(Notes& notes, XfaReasonKind kind, std::string_view item);

// The new elements to create under one existing element.
struct Build {
  std::string name;
  std::string text;
  std::vector<Build> children;
  std::unordered_map<std::string, std::vector<std::size_t>> index;

  // The element at `path`, created when missing within the creation budget; nullptr past
  // 64 steps, an index above 10,000 or the budget.
  Build* at(const DataPath& path, std::size_t& budget);
  // The children's markup, compact.
  void write_children(std::string& out) const;
};

inline constexpr std::size_t kCreationBudget = 20000;

// The markup of every element the wants need below an element without children.
std::string build_children(const std::vector<Want>& wants, Notes& notes);
// The markup of an imported node, the XFA data namespace written with `prefix`.
void serialize_node(const ImportNode& node, std::string_view prefix, std::string& out,
                    std::size_t depth);

// ---- Merging into the packet text ----

// The changes applied in order to the datasets text (the whole XDP when `whole_xdp`) by
// replacing byte ranges; nothing when none changed anything.
std::optional<std::string> merge_all(std::string_view text, bool whole_xdp,
                                     const std::vector<DatasetsChange>& changes, Notes& notes);
std::optional<std::string> merge(std::string_view text, bool whole_xdp,
                                 const DatasetsChange& change, Notes& notes);

// ---- Storing the packet back ----

// The largest datasets text stored.
inline constexpr std::size_t kMaxStoredBytes = 50331648;

struct DatasetsWrite {
  Notes notes;
  std::optional<folium_cos::object::ObjRef> stored;  // the object holding the packet now
  bool changed = false;
};

// Merges the changes into the document's datasets packet and stores it back in its own
// encoding; `prev` is the `stored` of the previous write to this document, whose stream
// is then overwritten instead of adding another.
std::expected<DatasetsWrite, XfaError> rewrite(
    folium_cos::document::Document& store, const std::vector<DatasetsChange>& changes,
    std::optional<folium_cos::object::ObjRef> prev);
// Whether the text may be stored: small enough and well-formed XML.
bool readable(std::string_view text, bool whole_xdp, Notes& notes);

// ---- The data writers ----

// The value the data holds for each field that has one, in the fields' order: a date shown
// in the field's picture, a check box on or off by its on value, a radio group's trimmed
// value (none when blank). Data paths are read over the template root when given, else over
// the document's own template, else from the SOM paths alone. Never fails.
std::vector<std::pair<std::string, FieldData>> read_values_with(
    const folium_cos::document::Document& store, const model::Subform* root,
    const std::vector<FieldDatum>& fields);
std::vector<std::pair<std::string, FieldData>> read_values(
    const folium_cos::document::Document& store, const std::vector<FieldDatum>& fields);
// Writes the fields' values into the datasets as one change; `prev` as for `rewrite`.
std::expected<DatasetsWrite, XfaError> write_datasets_with(
    folium_cos::document::Document& store, const model::Subform* root,
    const std::vector<FieldDatum>& fields, std::optional<folium_cos::object::ObjRef> prev);

// The field values the data should hold, as wants; the fields' SOM paths are read over the
// template when its root is given.
std::vector<Want> wanted(const folium_cos::document::Document& store,
                         const std::vector<FieldDatum>& fields, const model::Subform* root);
// Writes the operations of a script run: runs of values as one change, removals between.
std::expected<DatasetsWrite, XfaError> write_data_ops(
    folium_cos::document::Document& store, const std::vector<DataOp>& ops,
    std::optional<folium_cos::object::ObjRef> prev);

inline constexpr std::size_t kMaxPictureBytes = 8388608;
// Writes a picture into the data node at `path` as Base64 with its content type.
std::expected<DatasetsWrite, XfaError> write_data_image(
    folium_cos::document::Document& store, const DataPath& path, std::string_view content_type,
    std::span<const std::uint8_t> bytes, std::optional<folium_cos::object::ObjRef> prev);

// ---- Data files ----

inline constexpr std::size_t kMaxDataFileBytes = 16777216;
inline constexpr std::size_t kMaxDataFileDepth = 64;

// The form's data as a file: XDP (the datasets in xdp:xdp, then a pdf element naming
// `pdf_href`) or plain XML (the one record, or the whole data element).
std::expected<std::string, XfaError> export_data(const folium_cos::document::Document& store,
                                                 bool xdp, std::string_view pdf_href);
// The nodes of an XDP or XML data file to put into the data element.
std::expected<std::vector<ImportNode>, XfaError> parse_data_file(
    std::string_view text, const std::optional<std::string>& data_root);
// Every node of the trees, children included.
std::size_t import_count(const std::vector<ImportNode>& nodes);

struct Imported {
  DatasetsWrite write;
  std::size_t count = 0;
};
// Replaces the content of the form's data element by the file's nodes.
std::expected<Imported, XfaError> import_data(folium_cos::document::Document& store,
                                              std::string_view text,
                                              const std::optional<std::string>& data_root,
                                              std::optional<folium_cos::object::ObjRef> prev);

}  // namespace folium_xfa::data
