// New markup for the datasets packet: escaped values, element names made valid, the tree
// of elements still to be created with its limits, imported nodes with their namespaces,
// and the grouped notes that name the fields that were not written.

#include <algorithm>

#include "folium/xfa/data.hpp"

namespace folium_xfa::data {

namespace {

// at() refuses longer paths, which also bounds the recursion between write_build and
// write_children.
constexpr std::size_t kMaxBuildSteps = 64;
constexpr std::size_t kMaxBuildIndex = 10000;
// Depth counts from 0, so 65 levels are written; deeper nodes are left out, but their ancestors
// still get both tags.
constexpr std::size_t kMaxImportDepth = 64;
constexpr std::size_t kMaxAttributes = 256;
// Limits only the notes that skipped() adds; code that pushes a note directly does not look at it.
constexpr std::size_t kMaxNotes = 20;
constexpr std::size_t kMaxItemsBeforeEllipsis = 3;  // separators, so five items
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A continuation byte or an impossible lead byte counts as one, so a caller stepping by this
// length moves forward even in malformed text.
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xC0 && lead < 0xE0) return 2;
  return 1;
}

std::size_t occurrences(std::string_view s, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string_view::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// Text is written only when there are no children. The name needs no escaping because Build::at
// has passed it through xml_name.
void write_build(const Build& b, std::string& out) {
  out += '<';
  out += b.name;
  out += '>';
  if (b.children.empty()) out += escape(b.text).text;
  else b.write_children(out);
  out += "</";
  out += b.name;
  out += '>';
}

// Names for one element and its attributes. A new one is made for each element, so numbering
// restarts at n0 and a child may bind n0 to another namespace. The declared views point into the
// import node's strings, and xfa_prefix must already be bound where the markup goes.
struct Qualifier {
  std::string_view xfa_prefix;
  std::vector<std::string_view> declared;

  std::string name(std::string_view local, const std::optional<std::string>& ns) {
    if (!ns) return xml_name(local);
    if (*ns == kXmlNamespace) return "xml:" + xml_name(local);
    if (*ns == kDataNamespace) return std::string(xfa_prefix) + ":" + xml_name(local);
    // The first other namespace gets n0, the second n1, and a repeat of the first finds n0 again.
    // The position is computed before push_back, which may invalidate the iterator.
    auto it = std::ranges::find(declared, std::string_view(*ns));
    const std::size_t pos = static_cast<std::size_t>(it - declared.begin());
    if (it == declared.end()) declared.push_back(*ns);
    return "n" + std::to_string(pos) + ":" + xml_name(local);
  }
};

}  // namespace

// Works on bytes and serves both element content and double-quoted attribute values. The dropped
// flag tells the caller that the text no longer holds everything it was given, so that a note can
// be made.
Escaped escape(std::string_view text) {
  Escaped out;
  out.text.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '&': out.text += "&amp;"; continue;
      case '<': out.text += "&lt;"; continue;
      case '>': out.text += "&gt;"; continue;
      case '"': out.text += "&quot;"; continue;
      // A literal carriage return would be turned into a line feed when the XML is read again; the
      // character reference survives.
      case '\r': out.text += "&#xD;"; continue;
      case '\t':
      case '\n': out.text += static_cast<char>(c); continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      out.dropped = true;
      continue;
    }
    // U+0080 to U+009F are C2 followed by 80 to 9F in UTF-8, and both bytes go. A C2 at the very
    // end of the text is copied as it is.
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        out.dropped = true;
        ++i;
        continue;
      }
    }
    // U+FFFE and U+FFFF, which XML does not allow, are EF BF BE and EF BF BF.
    if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF) {
      const auto last = static_cast<unsigned char>(text[i + 2]);
      if (last == 0xBE || last == 0xBF) {
        out.dropped = true;
        i += 2;
        continue;
      }
    }
    out.text += static_cast<char>(c);
  }
  return out;
}

// Each character outside the ASCII set becomes one underscore, whatever its byte length, and a
// colon does too, so the result never carries a prefix. "1st" gives "_1st", and an empty name
// gives "_". Different names can meet: "a b" and "a_b" both give "a_b".
std::string xml_name(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 1);
  for (std::size_t i = 0; i < name.size();) {
    const char c = name[i];
    if (ascii_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_') {
      out += c;
      ++i;
    } else {
      out += '_';
      // The minimum keeps i inside the name when its last character is cut short.
      i += std::min(utf8_length(static_cast<unsigned char>(c)), name.size() - i);
    }
  }
  if (out.empty() || !(ascii_letter(out[0]) || out[0] == '_')) out.insert(out.begin(), '_');
  return out;
}

// Keeps one note per kind and rebuilds it with the longer list. Five items have four separators,
// so the sixth adds the ellipsis and later ones change nothing. A comma and space inside an item
// count as a separator too.
void skipped(Notes& notes, XfaReasonKind kind, std::string_view item) {
  for (XfaReason& note : notes) {
    if (note.kind() != kind) continue;
    std::string items = note.values().empty() ? std::string() : note.values().front().second;
    if (occurrences(items, ", ") > kMaxItemsBeforeEllipsis) {
      if (!items.ends_with(kEllipsis)) items += ", " + std::string(kEllipsis);
    } else {
      items += ", " + std::string(item);
    }
    note = XfaReason::with(kind, {{"items", std::move(items)}});
    return;
  }
  if (notes.size() >= kMaxNotes) return;
  notes.push_back(XfaReason::with(kind, {{"items", std::string(item)}}));
}

// Finds the element at the path, creating what is missing, or returns nullptr when a limit is hit.
// Creating may move sibling elements in memory, so use the returned pointer before the next call.
Build* Build::at(const DataPath& path, std::size_t& budget) {
  if (path.size() > kMaxBuildSteps) return nullptr;
  Build* current = this;
  for (const Step& step : path) {
    if (step.index > kMaxBuildIndex) return nullptr;
    std::string key = xml_name(step.name);
    // Holds positions in children rather than pointers, since children reallocates. Same-named
    // elements need not be adjacent.
    std::vector<std::size_t>& list = current->index[key];
    if (step.index < list.size()) {
      current = &current->children[list[step.index]];
      continue;
    }
    // With two elements present and index 4 wanted, missing is 2, three elements are created and
    // the budget falls by 3. The lower indexes have to exist for the wanted one to have its place.
    const std::size_t missing = step.index - list.size();
    if (missing >= budget) return nullptr;
    budget -= missing + 1;
    for (std::size_t i = 0; i <= missing; ++i) {
      list.push_back(current->children.size());
      current->children.push_back(Build{key, {}, {}, {}});
    }
    current = &current->children[list[step.index]];
  }
  return current;
}

void Build::write_children(std::string& out) const {
  for (const Build& c : children) write_build(c, out);
}

// One budget covers all wants. When two wants share a path, the later value replaces the earlier
// one.
std::string build_children(const std::vector<Want>& wants, Notes& notes) {
  Build tree;
  std::size_t budget = kCreationBudget;
  for (const Want& w : wants) {
    if (Build* b = tree.at(w.path, budget)) b->text = w.value;
    else skipped(notes, XfaReasonKind::SkippedTooDeep, w.name);
    // Escaped here only for the flag; write_build escapes the stored value when it writes it.
    if (escape(w.value).dropped) skipped(notes, XfaReasonKind::SkippedCharacters, w.name);
  }
  std::string out;
  tree.write_children(out);
  return out;
}

void serialize_node(const ImportNode& node, std::string_view prefix, std::string& out,
                    std::size_t depth) {
  if (depth > kMaxImportDepth) return;
  Qualifier q{prefix, {}};
  const std::string name = q.name(node.name, node.ns);
  // Attributes are collected apart, because their names can add namespaces that must be declared
  // in the start tag before it is finished.
  std::string attributes;
  const std::size_t n = std::min(node.attributes.size(), kMaxAttributes);
  for (std::size_t i = 0; i < n; ++i) {
    const ImportAttribute& a = node.attributes[i];
    attributes += ' ';
    attributes += q.name(a.name, a.ns);
    attributes += "=\"";
    attributes += escape(a.value).text;
    attributes += '"';
  }
  out += '<';
  out += name;
  // The number i is the position that Qualifier::name used for its prefix, so the two must keep
  // the same order.
  for (std::size_t i = 0; i < q.declared.size(); ++i) {
    out += " xmlns:n" + std::to_string(i) + "=\"";
    out += escape(q.declared[i]).text;
    out += '"';
  }
  out += attributes;
  if (node.text.empty() && node.children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  out += escape(node.text).text;
  for (const ImportNode& c : node.children) serialize_node(c, prefix, out, depth + 1);
  out += "</";
  out += name;
  out += '>';
}

}  // namespace folium_xfa::data
