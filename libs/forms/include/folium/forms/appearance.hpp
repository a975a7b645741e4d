#pragma once
// The normal appearance streams of widgets: text, combo and list widgets with their
// font, layout and frame; check boxes and radio buttons with their six marks; and the
// small shared routines (the number format of every stream, default-appearance strings,
// the form box).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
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
    folium_fonts::pdf::Metrics metrics;
  };
  struct Unicode {
    folium_fonts::UnicodeCMap cmap;
  };
  std::variant<WinAnsi, Simple, Unicode> kind;

  bool can_encode(std::string_view text) const;
};

// The widget's normal appearance for `values` and the first character the chosen font
// could not draw. Reads the document only.
std::pair<Stream, std::optional<char32_t>> field_appearance_drawn(const Document& doc,
                                                                  const Field& field,
                                                                  const Widget& widget,
                                                                  const std::vector<std::string>& values,
                                                                  bool formatted);

// Background and border operators of a widget and the border width drawn (0: none).
std::pair<std::string, double> frame(const Document& doc, const Dict& widget, double w, double h);
std::optional<std::string> color_array(const Document& doc, const Dict* mk, std::string_view key);
std::string stroke_op(std::string_view fill);
std::string check_mark(const std::vector<std::pair<double, double>>& points);
// Adds the on and Off streams of a check box or radio widget; gives << /N << on Off >> >>.
Dict check_box_states(Document& doc, const Widget& widget, FieldKind kind, const std::string& on);

}  // namespace folium_forms::appearance
