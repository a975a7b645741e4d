// The XFDF document as written, and its field section read back.

#include "folium/xfdf/xfdf.hpp"
#include "src/fields.hpp"

namespace folium_xfdf {

namespace {
constexpr std::string_view XFDF_NS = "http://ns.adobe.com/xfdf/";
}  // namespace

// A field's own values come before its children, and a field may have both. A node without values
// only groups its children. Each level writes just its own part of the name; walk_xfdf() joins the
// parts again with dots.
void xfdf_fields::write_node(const std::string& name, const Node& node, std::string& out) {
  out += "<field name=\"";
  out += esc(name);
  out += "\">";
  for (const auto& v : node.values) {
    out += "<value>";
    out += esc(v);
    out += "</value>";
  }
  for (const auto& [child, sub] : node.children) write_node(child, sub, out);
  out += "</field>\n";
}

std::string export_xfdf(const Document& doc, bool comments, bool fields, std::string_view href) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xfdf xmlns=\"";
  out += XFDF_NS;
  out += "\" xml:space=\"preserve\">\n";
  if (comments) {
    out += "<annots>\n";
    xfdf_annots(doc, out);
    out += "</annots>\n";
  }
  if (fields) {
    xfdf_fields::Node root;
    for (auto& [name, values] : detail::field_pairs(doc)) {
      xfdf_fields::Node* at = &root;
      std::size_t start = 0;
      // Walks the dotted name down the tree and adds the levels that are missing: "a.b" and "a.c"
      // share one field "a", even if other names come between them. The children are searched in
      // order, so fields are written in the order first seen.
      for (;;) {
        const auto dot = name.find('.', start);
        const auto part = std::string_view(name).substr(
            start, dot == std::string::npos ? std::string::npos : dot - start);
        xfdf_fields::Node* next = nullptr;
        for (auto& [n, child] : at->children)
          if (n == part) {
            next = &child;
            break;
          }
        if (!next) {
          // Growing this list may move the children in it but not `at`, which lives in its
          // parent's list. `next` is therefore taken after the insertion.
          at->children.emplace_back(std::string(part), xfdf_fields::Node{});
          next = &at->children.back().second;
        }
        at = next;
        if (dot == std::string::npos) break;
        start = dot + 1;
      }
      // If the same full name comes twice, the later values replace the earlier ones.
      at->values = std::move(values);
    }
    out += "<fields>\n";
    for (const auto& [name, node] : root.children) xfdf_fields::write_node(name, node, out);
    out += "</fields>\n";
  }
  out += "<f href=\"";
  out += esc(href);
  out += "\"/>\n</xfdf>\n";
  return out;
}

std::expected<void, DataError> walk_xfdf(const xml::Element& element, const std::string& prefix,
                                         Pairs& out, std::size_t depth) {
  if (depth > MAX_XFDF_DEPTH)
    return std::unexpected(DataError::fields_too_deep(MAX_XFDF_DEPTH));
  for (const auto& child : element.children()) {
    if (child.local_name() != "field") continue;
    const auto name = child.attribute("name");
    // A field without a name is skipped together with everything below it, as its children would
    // have no full name.
    if (!name) continue;
    // The byte for the dot is counted even at the top level, where none is added, so a top-level
    // name may have at most MAX_NAME_BYTES - 1 bytes. A name that is too long takes its children
    // with it.
    if (prefix.size() + 1 + name->size() > MAX_NAME_BYTES) continue;
    std::string full = prefix.empty() ? std::string(*name) : prefix + "." + std::string(*name);
    std::vector<std::string> values;
    for (const auto& v : child.children())
      if (v.local_name() == "value") values.emplace_back(v.text());
    // A field that only groups others adds no pair, while an empty value element adds one with an
    // empty string, which is how a field can be cleared. `full` is copied here because the call
    // below still needs it as the prefix.
    if (!values.empty()) out.emplace_back(full, std::move(values));
    if (auto r = walk_xfdf(child, full, out, depth + 1); !r) return r;
  }
  return {};
}

}  // namespace folium_xfdf
