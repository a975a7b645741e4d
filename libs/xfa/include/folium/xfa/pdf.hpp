#pragma once
// Writing a laid-out XFA form as ordinary PDF: pages whose content streams paint the form
// in the twelve standard fonts, image XObjects written once per picture, and AcroForm
// fields and widgets that carry the XFA facts AcroForm has no key for under private keys
// (FLSom, FLItems, FLXfaClick, FLXfaImage, FLXfaSHA256, FLXfaLayout).

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/cos/object.hpp"
#include "folium/xfa/error.hpp"
#include "folium/xfa/layout.hpp"
#include "folium/xfa/text.hpp"

namespace folium_xfa::pdf {

using Digest = std::array<std::uint8_t, 32>;

// The most images indexed by digest, and the most kids and fields the writer scans.
inline constexpr std::size_t kMaxIndexedImages = 1000;
inline constexpr std::size_t kMaxScannedPages = 10000;
inline constexpr std::size_t kMaxScannedFields = 20000;
inline constexpr std::size_t kMaxFieldDepth = 32;

// The two objects of a signed signature field that a new layout keeps.
struct Signed {
  folium_cos::object::Object appearance;  // the field's AP, or its first kid's
  folium_cos::object::Object value;       // the field's V, unresolved
};

// A standard font's resource name and base font.
struct FontName {
  std::string_view resource;
  std::string_view base_font;
};
// The resource name and base font of a family in a style: Helv, HeBo, HeOb, HeBO, Cour, …
FontName font_name(text::Family family, bool bold, bool italic);
// Every one of the twelve, Helvetica, Courier and Times in turn, each regular, bold,
// italic, bold italic.
std::span<const FontName> standard_fonts();
// Type Font, Subtype Type1, BaseFont, Encoding WinAnsiEncoding.
folium_cos::object::Dict standard_font(std::string_view base_font);

// A number for PDF content: three decimals at most, trailing zeros and point dropped,
// magnitudes below 0.0005 and non-finite values 0, never "-0".
std::string n(double value);
// Three components 0 to 1 as "r g b", each through `n`.
std::string rgb(const model::Color& color);
// The 64 lower-case hexadecimal digits of a digest.
std::string hex32(const Digest& digest);

// A JavaScript action running `script`.
folium_cos::object::Dict js_action(std::string_view script);
// A button's on-state name: trimmed, white space, delimiters and controls as "_", and
// "Yes" for an empty name or "Off".
std::string state_name(std::string_view on_value);
// Adds an empty form XObject of the box 0 0 w h; its reference.
folium_cos::object::ObjRef empty_form(folium_cos::document::Document& doc, double w, double h);

// The writing state of one form writing run, shared by the pages and their widgets.
struct Emitter {
  folium_cos::document::Document& doc;
  std::map<Digest, folium_cos::object::ObjRef> images;
  std::map<std::string, Signed> signed_fields;
  std::vector<folium_cos::object::ObjRef> top_fields;
  std::map<std::string, std::pair<folium_cos::object::ObjRef,
                                  std::vector<folium_cos::object::ObjRef>>>
      radio_groups;
  std::map<std::string, std::string> radio_values;
  std::vector<std::string> warnings;
  std::size_t field_count = 0;

  // Writes one laid-out page under `parent`; the new page's reference.
  std::expected<folium_cos::object::ObjRef, XfaError> page(const layout::Page& page,
                                                           folium_cos::object::ObjRef parent);
  // Writes one widget of the page `page_num` of height `page_height`; its reference.
  folium_cos::object::ObjRef widget(const layout::Widget& widget, double page_height,
                                    std::uint32_t page_num);
  // The default appearance of a widget's text: "/Helv 10 Tf 0 0 0 rg".
  static std::string da(const text::TextStyle& style);

 private:
  void text_warning(std::string_view text);
  std::optional<folium_cos::object::ObjRef> picture(const layout::items::Image& image);
};

struct Written {
  std::vector<std::string> warnings;
  std::size_t pages = 0;
  std::size_t fields = 0;
};

// Replaces the document's pages by the laid-out form's, adds its widgets to the AcroForm
// with the standard fonts as default resources and stores the layout report. The AcroForm's
// XFA entry stays, so the document stays an XFA form. Objects added before a failure stay in
// the document: callers work on a copy.
std::expected<Written, XfaError> write_form(folium_cos::document::Document& doc,
                                            const layout::Form& form);

}  // namespace folium_xfa::pdf
