#pragma once
// The reading side of a document's interactive form: the AcroForm field tree and the
// widgets the pages list, read into flat `Field` records with their widgets in tab order.
// Reading is lenient: a damaged entry reads as absent and nothing here fails.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/error.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/cos/object.hpp"
#include "folium/forms/af.hpp"
#include "folium/forms/error.hpp"

namespace folium_forms {

using folium_cos::document::Document;
using folium_cos::object::Dict;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;

// Field flag bits (/Ff).
inline constexpr std::uint32_t FF_READ_ONLY = 1;
inline constexpr std::uint32_t FF_REQUIRED = 2;
inline constexpr std::uint32_t FF_MULTILINE = 0x1000;
inline constexpr std::uint32_t FF_PASSWORD = 0x2000;
inline constexpr std::uint32_t FF_NO_TOGGLE_TO_OFF = 0x4000;
inline constexpr std::uint32_t FF_RADIO = 0x8000;
inline constexpr std::uint32_t FF_PUSH_BUTTON = 0x10000;
inline constexpr std::uint32_t FF_COMBO = 0x20000;
inline constexpr std::uint32_t FF_EDIT = 0x40000;
inline constexpr std::uint32_t FF_MULTI_SELECT = 0x200000;
inline constexpr std::uint32_t FF_COMB = 0x1000000;

// How deep a field tree is read, and how many page-tree nodes are walked.
inline constexpr std::size_t MAX_TREE_DEPTH = 64;
inline constexpr std::size_t MAX_PAGE_NODES = 1'000'000;

enum class FieldKind : std::uint8_t { Text, CheckBox, Radio, PushButton, Combo, List, Signature };

// "Text", "CheckBox", ... as the variant is named.
std::string_view debug(FieldKind kind);

// A value a caller puts into a field: a text, a check state, a radio state (none: off) or
// the chosen items of a choice field, in that variant order.
struct FieldValue {
  std::variant<std::string, bool, std::optional<std::string>, std::vector<std::string>> value;

  static FieldValue text(std::string s) { return {std::move(s)}; }
  static FieldValue check(bool on) { return {on}; }
  static FieldValue radio(std::optional<std::string> state) { return {std::move(state)}; }
  static FieldValue choice(std::vector<std::string> items) { return {std::move(items)}; }
  friend bool operator==(const FieldValue&, const FieldValue&) = default;
};

// Text("…"), Check(true), Radio(Some("…")) or Radio(None), Choice(["…", "…"]).
std::string debug(const FieldValue& value);

// A text in double quotes with the escapes of the debug texts.
std::string quoted_name(std::string_view text);

struct Widget {
  std::optional<std::size_t> page;
  std::optional<std::string> on_state;
  std::optional<std::string> state;
  ObjRef object;
  std::array<double, 4> rect{0, 0, 0, 0};
  std::size_t tab = std::numeric_limits<std::size_t>::max();
  std::int32_t rotation = 0;
  bool locked = false;
  bool hidden = false;
  friend bool operator==(const Widget&, const Widget&) = default;
};

struct Field {
  std::string name;
  ObjRef object;
  FieldKind kind = FieldKind::Text;
  std::vector<std::string> value;
  std::vector<std::string> default_value;
  std::uint32_t flags = 0;
  std::optional<std::uint64_t> max_len;
  std::vector<std::pair<std::string, std::string>> options;  // (export value, display text)
  std::string da = "/Helv 0 Tf 0 g";
  std::int64_t quadding = 0;
  std::optional<std::string> tooltip;
  std::vector<Widget> widgets;
  af::Actions actions;
  std::optional<af::ButtonAction> button;

  // The on state that stands for `value`: a widget's own state, else the widget whose
  // /Opt export value at the same position is `value`.
  const std::string* state_for(std::string_view value) const;
  bool locked() const;
  friend bool operator==(const Field&, const Field&) = default;
};

struct Fields {
  std::vector<Field> list;
  std::size_t adopted = 0;  // read only through page annotations
  // Each field's own object as the reading found it, beside `list`: a writer of many
  // fields hands them back to the document's cache (`Document::remember_loaded`) instead
  // of having every one parsed again after a large form pushed it out.
  std::vector<folium_cos::document::SharedObject> objects;
};

// What a field node hands down to its kids while the tree is read.
struct Inherited {
  std::string name;
  std::optional<std::string> ft;
  std::optional<Object> v;
  std::optional<Object> dv;
  std::optional<std::string> da;
  std::optional<std::int64_t> q;
  std::optional<std::int64_t> max_len;
  std::optional<std::uint32_t> ff;
};

// Every field of the form, /Fields first, then those found only in page annotations.
Fields fields_with_adopted(const Document& doc);
std::vector<Field> fields(const Document& doc);
// A copy of the catalog's AcroForm dictionary.
std::optional<Dict> acroform(const Document& doc);
// The same dictionary read where it is stored, with the object that holds it (the catalog
// when the form is written inside it): a form's dictionary lists every field, so the
// write path reads it for each value without copying thousands of entries each time.
struct FormDict {
  folium_cos::document::SharedObject holder;
  const Dict* dict = nullptr;
};
FormDict acroform_in_place(const Document& doc);
// The page references in page-tree order.
std::vector<ObjRef> page_refs(const Document& doc);
// Where a GoTo destination array leads: its first element's index in `pages`; none when it
// is absent, empty, names no page or one not in the list.
std::optional<std::size_t> destination_page(const Object* dest, const std::vector<ObjRef>& pages);
std::vector<std::string> values_of(const Document& doc, const Object* value);

// A name's bytes as text ("#" escapes for what is not UTF-8), and back.
std::string name_text(std::string_view bytes);
std::string name_bytes(std::string_view text);

// The text of a string or a name; nothing for anything else.
std::optional<std::string> text_of(const Object& obj);
// An integer, or a real without fraction (saturating); nothing for anything else.
std::optional<std::int64_t> integer_of(const Object& obj);

// The JavaScript text of an action's /JS (a string, or a stream decoded within 1 GiB).
std::optional<std::string> script(const Document& doc, const Object& action);

// The recognised action of a push button, from FLXfaImage, /A or /AA /U of the field,
// else of its first widget that has one.
std::optional<af::ButtonAction> button_action(const Document& doc, const Dict& field,
                                              const std::vector<ObjRef>& widgets);

namespace appearance {
// The widget's /MK /R as 0, 90, 180 or 270.
std::int32_t mk_rotation(const Document& doc, const Dict& widget);
}  // namespace appearance

}  // namespace folium_forms
