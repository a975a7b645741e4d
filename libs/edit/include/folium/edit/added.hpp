#pragma once
// The text boxes and pictures this program adds to pages, and the scan that finds them
// (and the page marks) again by their tagged content streams.
//
// An item is one content stream of its own in the page's /Contents, tagged FLMark /Added,
// whose FLAdded dictionary holds every setting of the item, so that any reader draws it and
// this program can edit it again. Item coordinates are in the page's view space.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/edit/error.hpp"
#include "folium/edit/marks.hpp"

namespace folium_edit::added {

// The font family of added text.
enum class Family : std::uint8_t { Helvetica, Times, Courier };

// The standard base-font name of a family and style, such as "Times-BoldItalic".
std::string_view base_font(Family family, bool bold, bool italic);
// A base-font name read back: Times or Courier by its start, else Helvetica; bold and
// italic by the words in it.
struct FamilyStyle {
  Family family = Family::Helvetica;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const FamilyStyle&, const FamilyStyle&) = default;
};
FamilyStyle from_base(std::string_view name);

// The text form of an added item.
struct TextContent {
  std::string text;
  std::array<double, 4> rect{};
  double font_size = 12.0;
  std::array<double, 3> color{0.0, 0.0, 0.0};
  bool bold = false;
  bool italic = false;
  std::uint8_t family = 0;     // 0 Helvetica, 1 Times, 2 Courier
  std::uint8_t alignment = 0;  // 0 left, 1 centred, 2 right, 3 justified
  friend bool operator==(const TextContent&, const TextContent&) = default;
};

// The picture form of an added item.
struct PictureContent {
  std::array<double, 4> rect{};
  folium_cos::object::ObjRef image;
  std::array<double, 4> crop{};     // fractions cut at the left, bottom, right and top edge
  std::uint8_t quarter_turns = 0;  // counter-clockwise
  bool flip_h = false;
  bool flip_v = false;
  friend bool operator==(const PictureContent&, const PictureContent&) = default;
};

// The content of an added item: a text box or a picture.
struct Content {
  std::variant<TextContent, PictureContent> form;
  friend bool operator==(const Content&, const Content&) = default;
};

// A text box or picture this program added, found by its tagged stream: its page, its
// number among the page's items (in /Contents order), whether it is a picture and its box,
// with the content read back and the reference of its stream.
struct Added {
  std::size_t page = 0;
  std::size_t number = 0;
  bool picture = false;
  std::array<double, 4> rect{0, 0, 0, 0};
  Content content;
  folium_cos::object::ObjRef id;
  friend bool operator==(const Added&, const Added&) = default;
};

// What a scan of the document found: the kinds of page marks it carries (each once, in the
// order first met) and the items this program added, in page and /Contents order.
struct Markers {
  std::vector<MarkKind> marks;
  std::vector<Added> added;
};
using MarkerScan = Markers;

// Scans every page's /Contents for marks and added items; what cannot be read is skipped.
std::expected<Markers, EditError> scan_markers(const folium_cos::document::Document& store);

// The items this program added, in page order.
std::expected<std::vector<Added>, EditError> list_added(
    const folium_cos::document::Document& store);

// The item-th added item of the page (both zero-based).
std::expected<Added, EditError> find(const folium_cos::document::Document& store,
                                     std::size_t page, std::size_t item);

// The numbers of an array value (resolved; integers and reals in order, anything else
// skipped); an empty list for anything that is not an array.
std::vector<double> nums(const folium_cos::document::Document& store,
                         const folium_cos::object::Object* value);

// Reads one FLAdded dictionary; nothing when it does not describe an item.
std::optional<Content> parse(const folium_cos::document::Document& store,
                             const folium_cos::object::Dict& properties);

// A copy of the item with its box replaced and every other setting kept.
Content with_rect(const Content& content, double x0, double y0, double x1, double y1);

// ---- Laying out the text of a box ----

// One line of a text box, top line first, in logical order; `right_to_left` is shared by
// every line of one paragraph.
struct WrappedLine {
  std::string text;
  bool right_to_left = false;
  friend bool operator==(const WrappedLine&, const WrappedLine&) = default;
};

// The lines of the box: paragraphs at line feeds, words at spaces, broken where the next
// word would pass the box width (never less than one em). A word wider than the box stands
// alone. Never empty.
std::vector<WrappedLine> wrapped(const TextContent& content);
// The same lines without their direction.
std::vector<std::string> lines(const TextContent& content);
// The width of `text` in the box's standard font, family, size and weight.
double standard_width(const TextContent& content, std::string_view text);
// The first character of the text that neither the standard fonts nor the shaping faces
// can draw.
std::optional<char32_t> first_undrawable(const TextContent& content);
// The refusal of Thai text: 0 no Thai face, 1 a character without a glyph, anything else
// glyphs too complex.
EditError thai_error(std::uint8_t kind, std::string_view text);
// The refusal of Arabic text by the same kinds.
EditError arabic_error(std::uint8_t kind, std::string_view text);

// ---- Writing, adding, changing and deleting items ----

// Checks the item, draws it and stores its stream: in place of `replace` when given, else
// as a new stream on top of page `page` (zero-based). Gives the stream's reference.
std::expected<folium_cos::object::ObjRef, EditError> write(
    folium_cos::document::Document& doc, std::size_t page, const Content& content,
    std::optional<folium_cos::object::ObjRef> replace);

// Adds the item on top of the page; gives its index among the page's items.
std::expected<std::size_t, EditError> add_content(folium_cos::document::Document& doc,
                                                  std::size_t page, const Content& content);
// Replaces the item-th item of the page, keeping its stream object and its place.
std::expected<void, EditError> update_content(folium_cos::document::Document& doc,
                                              std::size_t page, std::size_t item,
                                              const Content& content);
// Takes the item-th item off its page, with the fonts that only it used.
std::expected<void, EditError> delete_content(folium_cos::document::Document& doc,
                                              std::size_t page, std::size_t item);
// The shaped-text font resources (FLAr names) the item's stream draws with, in order.
std::vector<std::string> own_fonts(const folium_cos::document::Document& doc,
                                   std::uint32_t stream_number);
// Removes the names from the dictionary's /Font, which is stored back as a direct copy.
void drop_fonts(const folium_cos::document::Document& doc, folium_cos::object::Dict& resources,
                const std::vector<std::string>& names);

}  // namespace folium_edit::added
