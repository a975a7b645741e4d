#pragma once
// The template readers over the XML tree, shared by the library's readers: the reading
// primitives, the property and field readers, rich text and the structure passes.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/xfa/model.hpp"
#include "folium/xfa/parse.hpp"
#include "src/xml.hpp"

namespace folium_xfa::parse {

using Warnings = std::vector<std::string>;

// The longest text `text_of` collects.
inline constexpr std::size_t kMaxText = 1048576;
// An image's Base64 text past this many characters is never decoded.
inline constexpr std::size_t kMaxImageText = 44739244;
inline constexpr std::size_t kMaxImageBytes = 33554432;
inline constexpr std::size_t kMaxItems = 1000;
inline constexpr std::size_t kMaxEvents = 64;
// Warnings are added only while the list holds fewer.
inline constexpr std::size_t kMaxWarnings = 100;

// The first child element with this local name.
xml::Node child(xml::Node element, std::string_view local);
std::vector<xml::Node> children(xml::Node element, std::string_view local);
// The text of every descendant text node in order, cut near 1 MiB.
std::string text_of(xml::Node element);

// The first child element of each of up to eight local names, found in one pass: the
// readers ask a node for many of its property elements.
class FirstChildren {
 public:
  FirstChildren(xml::Node element, std::initializer_list<std::string_view> names);
  xml::Node operator[](std::string_view name) const;

 private:
  std::string_view names_[8];
  xml::Node found_[8];
  std::size_t count_ = 0;
};

// The XML reader's refusal as a reason the screens can say.
XfaReason xml_reason(const xml::ParseError& e);

model::Common parse_common(xml::Node element);
model::Margin parse_margin(xml::Node element);
model::Field parse_field(xml::Node element, Warnings& warnings);
model::Value parse_value(xml::Node element, Warnings& warnings);
std::optional<model::Border> parse_border(xml::Node element);
model::Edge parse_edge(xml::Node element);
std::optional<model::Color> parse_fill(xml::Node element);
model::Font parse_font(xml::Node element);
model::Para parse_para(xml::Node element);
std::vector<model::Script> parse_events(xml::Node element);
model::Script parse_script(xml::Node element, std::string activity);
// The entry texts of one items element, at most 1000; `cut` is raised when more were there.
std::vector<std::string> parse_items(xml::Node element, bool& cut);

// Rich text from an element's content (a body, or the exData element without one).
model::RichText parse_rich(xml::Node element);

model::Subform parse_subform(xml::Node element, Warnings& warnings, std::size_t depth);
model::PageSet parse_page_set(xml::Node element, Warnings& warnings, std::size_t depth);
std::optional<model::Node> parse_node(xml::Node element, Warnings& warnings, std::size_t depth);
void apply_saved_state(std::vector<model::Node>& nodes, xml::Node state, std::size_t depth);
void collect_page_roles(const std::vector<model::Node>& nodes,
                        std::vector<std::pair<std::string, model::PageRole>>& roles,
                        std::size_t depth);

}  // namespace folium_xfa::parse
