// The small values every writer of a laid-out form shares: numbers and colours of content
// streams, the standard font resource names, digests in hexadecimal, JavaScript actions,
// button state names and empty appearance streams.

#include <array>

#include "folium/cos/decimal.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/xfa/pdf.hpp"

namespace folium_xfa::pdf {

namespace {

using folium_cos::object::Array;
using folium_cos::object::Dict;
using folium_cos::object::Object;
using folium_cos::object::PdfString;

// The order matters: font_name computes an index into this table. Each family takes four
// consecutive entries: regular, bold, italic, bold italic.
constexpr std::array<FontName, 12> kFonts{{
    {"Helv", "Helvetica"},
    {"HeBo", "Helvetica-Bold"},
    {"HeOb", "Helvetica-Oblique"},
    {"HeBO", "Helvetica-BoldOblique"},
    {"Cour", "Courier"},
    {"CoBo", "Courier-Bold"},
    {"CoOb", "Courier-Oblique"},
    {"CoBO", "Courier-BoldOblique"},
    {"TiRo", "Times-Roman"},
    {"TiBo", "Times-Bold"},
    {"TiIt", "Times-Italic"},
    {"TiBI", "Times-BoldItalic"},
}};

// The characters that would end a PDF name, and '#', which starts an escape inside one.
bool state_delimiter(char32_t c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}' || c == '/' || c == '%' || c == '#';
}

}  // namespace

// Courier starts at 4 and Times at 8; other families use Helvetica at 0. Bold adds 1 and italic
// adds 2, so bold italic Times is 8 + 1 + 2 = 11, "TiBI".
FontName font_name(text::Family family, bool bold, bool italic) {
  std::size_t base = 0;
  const text::Family::Kind kind = family;
  if (kind == text::Family::Courier) base = 4;
  if (kind == text::Family::Times) base = 8;
  return kFonts[base + (bold ? 1 : 0) + (italic ? 2 : 0)];
}

std::span<const FontName> standard_fonts() { return kFonts; }

Dict standard_font(std::string_view base_font) { return folium_fonts::standard_font(base_font); }

std::string n(double value) { return folium_cos::short_decimal(value, 3); }

std::string rgb(const model::Color& color) {
  return n(color.r) + ' ' + n(color.g) + ' ' + n(color.b);
}

// Gives two lower-case digits per byte, high half first: 175 becomes "af". The 64 characters are
// the form read_digest expects.
std::string hex32(const Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (std::uint8_t b : digest) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

Dict js_action(std::string_view script) {
  Dict d;
  d.set("S", Object::name("JavaScript"));
  d.set("JS", PdfString{std::string(script), false});
  return d;
}

// Works by whole characters, so a multi-byte one is kept intact or replaced by a single
// underscore. " Item 1/2 " is trimmed and becomes "Item_1_2".
std::string state_name(std::string_view on_value) {
  const std::string_view trimmed = folium_cos::utf8::trim_white_space(on_value);
  std::string out;
  std::size_t i = 0;
  while (i < trimmed.size()) {
    const char32_t c = folium_cos::utf8::next_char(trimmed, i);
    if (folium_cos::utf8::is_white_space(c) || state_delimiter(c) || c < 32 ||
        (c >= 127 && c <= 159))
      out += '_';
    else
      folium_cos::utf8::append_utf8(out, c);
  }
  // "Off" is reserved for the unselected state, and a state needs some name, so both cases fall
  // back to "Yes".
  if (out.empty() || out == "Off") return "Yes";
  return out;
}

// A form without drawing operators paints nothing, yet still has a box of the given size.
folium_cos::object::ObjRef empty_form(folium_cos::document::Document& doc, double w, double h) {
  Dict d;
  d.set("Type", Object::name("XObject"));
  d.set("Subtype", Object::name("Form"));
  d.set("BBox", Array{Object(0.0), Object(0.0), Object(w), Object(h)});
  return doc.add(Object(folium_cos::object::Stream::from_raw(std::move(d), {})));
}

}  // namespace folium_xfa::pdf
