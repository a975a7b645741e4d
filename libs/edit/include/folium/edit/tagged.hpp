#pragma once
// Content this program adds to existing pages: each addition is a content stream of its own,
// tagged in its dictionary with the private key FLMark, so that later edits find, replace or
// remove exactly what was added without parsing the page's own content. The page's own
// content is wrapped once in a "q"/"Q" pair of streams when the first addition goes on top,
// so that a graphics state the page leaves behind never leaks into the overlays.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/content/matrix.hpp"
#include "folium/cos/document.hpp"
#include "folium/edit/error.hpp"
#include "folium/model/pages.hpp"

namespace folium_edit {

// The kinds of page marks a document can carry: 0 header and footer, 1 watermark,
// 2 background.
enum class MarkKind : std::uint8_t { HeaderFooter, Watermark, Background };

// The name of a mark kind: its marked-content subtype and its stream tag.
std::string_view mark_name(MarkKind kind);

// A picture a mark draws: an image XObject (pixel size) or a form made from an imported
// page (size in points).
struct Picture {
  folium_cos::object::ObjRef object;
  double width = 0;
  double height = 0;
  bool image = true;
  friend bool operator==(const Picture&, const Picture&) = default;
};

// The page's /Contents as a list. A stream written directly into the page becomes an
// object of its own so that the list can hold references only.
std::vector<folium_cos::object::Object> contents(folium_cos::document::Document& doc,
                                                 std::uint32_t page_number);

// The FLMark name of a content stream, or nothing for the page's own content.
std::optional<std::string> stream_tag(const folium_cos::document::Document& doc,
                                      const folium_cos::object::Object& item);

// The dictionary of a new tagged stream.
folium_cos::object::Dict tagged(std::string_view tag);

// Adds one tagged stream to the page: in front of everything when `behind`, else last, with
// the page's own content wrapped first when nothing wraps it yet.
std::expected<void, EditError> place_tagged(folium_cos::document::Document& doc,
                                            folium_cos::object::ObjRef page, std::string_view tag,
                                            std::string_view ops, bool behind);

// Gives the page FLHelv (and FLTimes or FLCour when `ops` names them) and, with an opacity,
// the graphics state FLGS{percent}. Shared resource dictionaries are copied, never changed.
std::expected<void, EditError> add_resources(folium_cos::document::Document& doc,
                                             const folium_model::Page& page,
                                             std::optional<double> opacity,
                                             std::optional<std::string_view> ops);

// Registers the picture as the XObject FLPic{object number} of the page.
std::expected<void, EditError> add_picture_resource(folium_cos::document::Document& doc,
                                                    folium_cos::object::ObjRef page,
                                                    const Picture& picture);

// A number as marks write it: at most three decimals, no trailing zeros, never an exponent,
// magnitudes below 0.0005 as 0.
std::string n(double value);
// The name of the graphics state of an opacity, clamped to 0..1: FLGS0 to FLGS100.
std::string opacity_state(double opacity);
// "{r} {g} {b} rg" with each component clamped to 0..1.
std::string rgb(const std::array<double, 3>& colour);
// The opening of a mark: q, the Artifact marked content naming kind and tag, the matrix.
std::string begin(MarkKind kind, std::string_view tag, const folium_content::Matrix& matrix);
// A picture fitted into a box of w × h at (x, y), scaled and turned about the box's centre.
std::string picture(const Picture& picture, double w, double h, double scale,
                    double rotation_degrees, double x, double y);
// "1 0 0 1 x y Tm (text) Tj" with the text in WinAnsi.
std::string text_op(double x, double y, std::string_view text);

// Puts finished content on top of page `page` (zero-based) under `tag`.
std::expected<void, EditError> stamp(folium_cos::document::Document& doc, std::size_t page,
                                     std::string_view tag, std::string_view ops);

// The refusal of a character the standard fonts cannot draw.
EditError undrawable(char32_t c);
// The first character of `text` that is neither a tab nor drawable in WinAnsi.
std::optional<char32_t> first_undrawable(std::string_view text);

}  // namespace folium_edit
