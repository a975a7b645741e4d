#pragma once
// The normal appearance streams of widgets: text, combo and list widgets with their
// font, layout and frame; check boxes and radio buttons with their six marks; and the
// small shared routines (the number format of every stream, default-appearance strings,
// the form box).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/object.hpp"
#include "folium/fonts/metrics.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/forms/forms.hpp"

namespace folium_forms::author {

// The mark of a check box or radio button, named in /MK /CA by one ZapfDingbats character.
enum class CheckStyle : std::uint8_t { Check, Circle, Cross, Diamond, Square, Star };

std::optional<CheckStyle> style_of_character(char c);
CheckStyle of_widget(const Document& doc, const Dict& widget, FieldKind kind);
// The style of the field's first widget.
CheckStyle check_style(const Document& doc, const Field& field);

}  // namespace folium_forms::author

namespace folium_forms::appearance {

using folium_cos::object::Stream;

// At most three decimals, trailing zeros and point cut, magnitudes below 0.0005 as 0.
std::string n(double value);

struct Da {
  std::string font = "Helv";
  std::string colour = "0 g";
  double size = 0;  // 0: automatic
  friend bool operator==(const Da&, const Da&) = default;
};
Da parse_da(std::string_view da);

struct FormBox {
  bool rotated = false;
  std::array<double, 6> matrix{1, 0, 0, 1, 0, 0};
  double width = 1;
  double height = 1;
};
FormBox form_box(const std::array<double, 4>& rect, std::int32_t rotation);
void set_form_box(Dict& dict, const FormBox& box);

struct FontText {
  struct WinAnsi {};
  struct Simple {
    std::shared_ptr<const folium_fonts::pdf::Metrics> metrics;
  };
  struct Unicode {
    folium_fonts::UnicodeCMap cmap;
  };
  std::variant<WinAnsi, Simple, Unicode> kind;

  bool can_encode(std::string_view text) const;
};

// The metrics of the fonts one pass over a document's widgets has read, by font object: a
// form draws all its widgets with a font or two, and reading a font's dictionary (widths,
// encoding, maps) costs more than drawing a widget. A font object the document gives anew
// (edited, or parsed again) is read again. For a pass that changes no font's objects.
class FontMetricsCache {
 public:
  // The metrics of `font`, the dictionary of `object`, which `entry` of the form's font
  // resources leads to.
  std::shared_ptr<const folium_fonts::pdf::Metrics> metrics(
      const Document& doc, const Object& entry, const folium_cos::document::SharedObject& object,
      const Dict& font);
  // How many font dictionaries were read.
  std::size_t reads() const { return reads_; }
  // The form's dictionary as `acroform_in_place` gives it, read again only once the catalog
  // or the form's own object is another (edited, or another catalog named): the catalog of a
  // large form lists every field, and a store short of room would parse it for each widget.
  FormDict form(const Document& doc);
  // How many times the form's dictionary was read.
  std::size_t form_reads() const { return form_reads_; }

 private:
  struct Held {
    folium_cos::document::SharedObject object;
    std::shared_ptr<const folium_fonts::pdf::Metrics> metrics;
  };
  // An object's edit as the document holds it: none, or the edit's object.
  struct Edited {
    bool edited = false;
    const Object* object = nullptr;
    friend bool operator==(const Edited&, const Edited&) = default;
  };
  static Edited edited(const Document& doc, std::uint32_t num);
  std::unordered_map<std::uint32_t, Held> by_number_;
  std::size_t reads_ = 0;
  std::optional<FormDict> form_;
  const Document* form_doc_ = nullptr;
  std::vector<std::pair<std::uint32_t, Edited>> form_read_;
  std::size_t form_reads_ = 0;
};

// The widget's normal appearance for `values` and the first character the chosen font
// could not draw. Reads the document only; `kept`, when given, keeps the fonts read.
std::pair<Stream, std::optional<char32_t>> field_appearance_drawn(const Document& doc,
                                                                  const Field& field,
                                                                  const Widget& widget,
                                                                  const std::vector<std::string>& values,
                                                                  bool formatted,
                                                                  FontMetricsCache* kept = nullptr);

// Background and border operators of a widget and the border width drawn (0: none).
std::pair<std::string, double> frame(const Document& doc, const Dict& widget, double w, double h);
std::optional<std::string> color_array(const Document& doc, const Dict* mk, std::string_view key);
std::string stroke_op(std::string_view fill);
std::string check_mark(const std::vector<std::pair<double, double>>& points);
// Adds the on and Off streams of a check box or radio widget; gives << /N << on Off >> >>.
Dict check_box_states(Document& doc, const Widget& widget, FieldKind kind, const std::string& on);

}  // namespace folium_forms::appearance
