// The reading primitives every template reader shares.

#include <algorithm>
#include <cmath>

#include "reader.hpp"
#include "src/text_util.hpp"

namespace folium_xfa::parse {

// Turns attribute text and XML nodes into values the template readers can use, giving an empty
// result instead of failing. Lengths become points, and a number or unit that cannot be read
// yields nothing. Node lookups accept an empty node, and the text collector scans the document's
// flat node table by index, without recursion.
std::optional<double> measure(std::string_view input) {
  const std::string_view t = text::trim(input);
  std::size_t split = 0;
  while (split < t.size()) {
    const char c = t[split];
    if (c == '%' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) break;
    // Letters end the number, so "10mm" splits into 10 and "mm" and gives about 28.35, while "1e3"
    // is refused because "e3" is no unit. Units match in lower case only.
    ++split;
  }
  if (split == 0) return std::nullopt;
  const auto number = text::parse_double(text::trim(t.substr(0, split)));
  if (!number || !std::isfinite(*number)) return std::nullopt;
  const std::string_view unit = text::trim(t.substr(split));
  double factor = 0;
  if (unit.empty() || unit == "pt")
    factor = 1;
  else if (unit == "mm")
    factor = 72.0 / 25.4;
  else if (unit == "cm")
    factor = 72.0 / 2.54;
  else if (unit == "in")
    factor = 72;
  else if (unit == "px")
    factor = 0.75;
  else if (unit == "pc")
    factor = 12;
  else
    return std::nullopt;
  return std::clamp(*number * factor, -100000.0, 100000.0);
}

xml::Node child(xml::Node element, std::string_view local) {
  return element ? element.child(local) : xml::Node();
}

std::vector<xml::Node> children(xml::Node element, std::string_view local) {
  return element ? xml::children_named(element, local) : std::vector<xml::Node>{};
}

FirstChildren::FirstChildren(xml::Node element, std::initializer_list<std::string_view> names) {
  // Names past the eighth are dropped, and looking one up later gives an empty node. The views are
  // stored as passed, so their characters must outlive this object.
  for (std::string_view n : names)
    if (count_ < 8) names_[count_++] = n;
  std::size_t missing = count_;
  for (xml::Node c = element.first_child_element(); c && missing > 0;
       c = c.next_sibling_element()) {
    const std::string_view local = c.local_name();
    for (std::size_t i = 0; i < count_; ++i) {
      if (!found_[i] && names_[i] == local) {
        found_[i] = c;
        --missing;
        break;
      }
    }
  }
}

xml::Node FirstChildren::operator[](std::string_view name) const {
  for (std::size_t i = 0; i < count_; ++i)
    if (names_[i] == name) return found_[i];
  return {};
}

std::string text_of(xml::Node element) {
  std::string out;
  if (!element) return out;
  const xml::Document* doc = element.document();
  const std::uint32_t end = element.descendants_end();
  for (std::uint32_t i = element.index() + 1; i < end; ++i) {
    const xml::NodeData& d = doc->data(i);
    if (d.kind != xml::NodeKind::Text) continue;
    out += d.text;
    if (out.size() > kMaxText) {
      // Continuation bytes have 10 as their top bits. Moving the cut past them keeps the last
      // UTF-8 character whole, so the result can run up to three bytes over the limit.
      std::size_t cut = kMaxText;
      while (cut < out.size() && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) ++cut;
      out.resize(cut);
      break;
    }
  }
  return out;
}

}  // namespace folium_xfa::parse
