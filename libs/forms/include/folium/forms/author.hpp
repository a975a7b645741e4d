#pragma once
// Authoring a form: creating fields, deleting and duplicating them, changing their
// properties and looks, redrawing them and giving push buttons an icon. Every operation
// works on the document in place and writes as it goes; the session runs each one on a
// working copy, so a failure part-way leaves the document the user sees unchanged.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/object.hpp"
#include "folium/forms/actions.hpp"
#include "folium/forms/af.hpp"
#include "folium/forms/appearance.hpp"
#include "folium/forms/forms.hpp"

namespace folium_forms::author {

using folium_cos::object::Stream;
using Colour = std::array<double, 3>;
using Rect = std::array<double, 4>;

// ---- Creating fields ----

// The data of each kind of new field (kept outside `NewField` so that the kinds are
// complete, and default-constructible, where the variant needs them).
namespace new_field {
struct Text {
  bool multiline = false;
  friend bool operator==(const Text&, const Text&) = default;
};
struct Date {
  friend bool operator==(const Date&, const Date&) = default;
};
struct CheckBox {
  friend bool operator==(const CheckBox&, const CheckBox&) = default;
};
struct Radio {
  std::string export_value;          // the widget's on-state name
  std::optional<std::string> group;  // the radio group to join or create
  friend bool operator==(const Radio&, const Radio&) = default;
};
struct Combo {
  std::vector<std::string> options;
  bool editable = false;
  friend bool operator==(const Combo&, const Combo&) = default;
};
struct List {
  std::vector<std::string> options;
  bool multi_select = false;
  friend bool operator==(const List&, const List&) = default;
};
struct Button {
  std::string caption;
  friend bool operator==(const Button&, const Button&) = default;
};
struct Image {
  friend bool operator==(const Image&, const Image&) = default;
};
struct Signature {
  friend bool operator==(const Signature&, const Signature&) = default;
};
}  // namespace new_field

// The kind of field to create, with the data of that kind.
struct NewField {
  using Text = new_field::Text;
  using Date = new_field::Date;
  using CheckBox = new_field::CheckBox;
  using Radio = new_field::Radio;
  using Combo = new_field::Combo;
  using List = new_field::List;
  using Button = new_field::Button;
  using Image = new_field::Image;
  using Signature = new_field::Signature;
  std::variant<Text, Date, CheckBox, Radio, Combo, List, Button, Image, Signature> kind;

  // "Text", "Date", "Check Box", "Group", "Dropdown", "List Box", "Button", "Image",
  // "Signature": what generated names start with.
  std::string_view base_name() const;
  friend bool operator==(const NewField&, const NewField&) = default;
};

// A field of `request` on page `page` (from 0) at `rect` (two opposite corners); gives its
// full name (a radio button joining a group: the group's).
std::expected<std::string, FormError> add_field(Document& doc, std::size_t page, const Rect& rect,
                                                const NewField& request,
                                                const std::optional<std::string>& name);
// The catalog's /AcroForm as an indirect dictionary with /Fields, /DA and the fonts Helv,
// TiRo and Cour in /DR.
std::expected<ObjRef, FormError> ensure_form(Document& doc);
std::expected<void, FormError> add_to_fields(Document& doc, ObjRef form, std::uint32_t field);
std::expected<void, FormError> add_to_page(Document& doc, ObjRef page, std::uint32_t widget);
// "/Helv 9 Tf 0 0 1 rg": font 0 Helv, 1 TiRo, 2 Cour; the size held to 0..100.
std::string da_string(std::size_t font, double size, const Colour& colour);
// The first of base1, base2, ... that no field is named and no field name starts with
// followed by a period.
std::string free_name(const std::vector<Field>& fields, std::string_view base);

// ---- Deleting and duplicating ----

std::expected<void, FormError> delete_field(Document& doc, const std::string& name);
// Places further widgets of the field on `pages` (from 0) that do not show it yet; gives
// how many.
std::expected<std::size_t, FormError> duplicate_field(Document& doc, const std::string& name,
                                                      const std::vector<std::size_t>& pages);

// ---- Properties ----

enum class FieldFont : std::uint8_t { Helvetica, TimesRoman, Courier };
enum class BorderStyle : std::uint8_t { Solid, Dashed, Beveled, Inset, Underline };

// "Helv", "TiRo", "Cour".
std::string_view resource_name(FieldFont font);
// "S", "D", "B", "I", "U".
std::string_view style_letter(BorderStyle style);

struct Look {
  double border_width = 1;
  std::optional<Colour> border;
  std::optional<Colour> fill;
  BorderStyle border_style = BorderStyle::Solid;
  Colour text_colour{0, 0, 0};
  FieldFont font = FieldFont::Helvetica;
  friend bool operator==(const Look&, const Look&) = default;
};

// Parts of a look; absent parts stay as they are. An empty inner colour removes it.
struct LookPatch {
  std::optional<std::optional<Colour>> border;
  std::optional<std::optional<Colour>> fill;
  std::optional<double> border_width;
  std::optional<BorderStyle> border_style;
  std::optional<Colour> text_colour;
  std::optional<FieldFont> font;
  friend bool operator==(const LookPatch&, const LookPatch&) = default;
};

// One properties edit; absent members leave that property alone, and the members that
// are optional twice remove the property when present and empty.
struct FieldProps {
  std::optional<std::string> name;
  std::optional<std::string> tooltip;
  std::optional<bool> read_only;
  std::optional<bool> required;
  std::optional<bool> multiline;
  std::optional<std::optional<std::size_t>> max_len;
  std::optional<std::vector<std::string>> options;
  std::optional<double> font_size;
  std::optional<std::pair<std::size_t, Rect>> rect;
  std::optional<Look> look;
  std::optional<LookPatch> look_patch;
  std::optional<af::Format> format;
  std::optional<af::Validate> validate;
  std::optional<af::Calculate> calculate;
  std::vector<std::pair<std::uint32_t, bool>> flag_changes;
  std::optional<std::size_t> align;
  std::optional<std::optional<std::string>> default_value;
  std::optional<bool> locked;
  std::optional<actions::ActionList> field_actions;
  std::optional<CheckStyle> check_style;
  std::optional<std::pair<std::size_t, std::int64_t>> rotation;
  friend bool operator==(const FieldProps&, const FieldProps&) = default;
};

// Gives the field's full name after the edit.
std::expected<std::string, FormError> set_props(Document& doc, const std::string& name,
                                                const FieldProps& props);
// The look of the field's first widget.
Look look(const Document& doc, const Field& field);
std::expected<void, FormError> patch_widget_look(Document& doc, ObjRef widget,
                                                 const LookPatch& patch);
std::string patch_da(std::string_view da, bool size_given, double size, const LookPatch& patch);
Object rgb(const Colour& colour);
std::optional<Colour> rgb_of(const Document& doc, const Object* obj);

// ---- Redrawing and button icons ----

// New normal appearances for every widget of the field, by its kind.
std::expected<void, FormError> redraw_field(Document& doc, const std::string& name);
// The same for a field of the document's current field list, which a caller redrawing many
// fields reads once.
std::expected<void, FormError> redraw_field(Document& doc, const Field& field);
// Makes the image XObject `image` (`width` by `height` pixels) the icon of the push button.
std::expected<void, FormError> set_button_icon(Document& doc, const std::string& name, ObjRef image,
                                               std::uint32_t width, std::uint32_t height);
// The widget's background and 1-point border, and its form box.
std::pair<std::string, appearance::FormBox> frame_only(const Document& doc, const Widget& widget);
Stream form_stream(const appearance::FormBox& box, std::string content, Dict resources);

}  // namespace folium_forms::author

namespace folium_forms {

enum class TabOrder : std::uint8_t { Rows, Columns, Structure, Unset };

// Writes /Tabs on each listed page (from 0), in list order.
std::expected<void, FormError> set_tab_order(Document& doc, const std::vector<std::size_t>& pages,
                                             TabOrder order);
// Moves the field one place earlier or later among the fields of its page.
std::expected<void, FormError> move_in_tab_order(Document& doc, const std::string& name,
                                                 bool earlier);

}  // namespace folium_forms

namespace folium_forms::scripting {

// Sets (or with no source removes) the field's "keystroke", "format", "validate",
// "calculate" or "mouse_up" script.
std::expected<void, FormError> set_field_script(Document& doc, const std::string& name,
                                                std::string_view event,
                                                const std::optional<std::string>& source);
// Adds, replaces or (no source) removes the document-level script `name`.
std::expected<void, FormError> set_document_script(Document& doc, const std::string& name,
                                                   const std::optional<std::string>& source);

}  // namespace folium_forms::scripting
