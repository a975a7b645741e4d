#pragma once
// The library's own XML reader: a read-only tree over a text, each node with its byte range,
// elements with their local name, prefix, namespace URI, own namespace declarations and
// attributes, text nodes with their references resolved (CDATA sections included). It
// refuses document type declarations (so no entity can be declared), stops past a node
// limit, and parses with an explicit stack so that no nesting reaches the call stack.
//
// The tree points into the text it was read from: the text must outlive the document.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folium_xfa::xml {

enum class NodeKind : std::uint8_t { Element, Text, Comment, Instruction };

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

struct Attribute {
  std::string_view prefix;  // empty when the name has none
  std::string_view local;
  std::string_view value;  // references resolved
};

struct Namespace {
  std::string_view prefix;  // empty for the default namespace
  std::string_view uri;
};

struct NodeData {
  NodeKind kind = NodeKind::Element;
  std::uint32_t parent = kNone;
  std::uint32_t first_child = kNone;
  std::uint32_t next_sibling = kNone;
  std::uint32_t end = 0;  // one past the last descendant: descendants are [index + 1, end)
  std::size_t begin_byte = 0;
  std::size_t end_byte = 0;
  std::string_view prefix;  // elements
  std::string_view local;   // elements
  std::string_view uri;     // elements: the resolved namespace URI, empty when none
  std::string_view text;    // text nodes: the resolved text; comments and instructions: their body
  std::uint32_t attr_begin = 0, attr_count = 0;
  std::uint32_t ns_begin = 0, ns_count = 0;
};

// Why a text could not be read, and where.
struct ParseError {
  enum class Kind : std::uint8_t {
    Doctype,
    TooManyNodes,
    CutOff,
    Malformed,
    MismatchedEnd,
    Unclosed,
    Reference,
    NoElement,
    OutsideRoot,
  };
  Kind kind = Kind::Malformed;
  std::size_t at = 0;  // byte offset, or the node limit for TooManyNodes
  friend bool operator==(const ParseError&, const ParseError&) = default;
};

class Document;

// A node of a document: a small handle, valid while its document lives.
class Node {
 public:
  Node() = default;
  Node(const Document* doc, std::uint32_t index) : doc_(doc), index_(index) {}

  explicit operator bool() const { return doc_ != nullptr && index_ != kNone; }
  std::uint32_t index() const { return index_; }
  const Document* document() const { return doc_; }
  NodeKind kind() const;
  bool is_element() const { return *this && kind() == NodeKind::Element; }
  bool is_text() const { return *this && kind() == NodeKind::Text; }

  std::string_view local_name() const;
  std::string_view prefix() const;
  std::string_view namespace_uri() const;
  // A text node's resolved text.
  std::string_view text() const;
  std::size_t begin_byte() const;
  std::size_t end_byte() const;

  // The value of the first unprefixed attribute with this local name.
  std::optional<std::string_view> attribute(std::string_view local) const;
  // The value of the first attribute with this local name, whatever its prefix.
  std::optional<std::string_view> attribute_any(std::string_view local) const;
  const Attribute* attributes_begin() const;
  std::size_t attribute_count() const;
  // The element's own namespace declarations; `in_scope` adds its ancestors' in effect.
  std::vector<Namespace> own_namespaces() const;
  std::vector<Namespace> in_scope_namespaces() const;

  Node parent() const;
  Node first_child() const;
  Node next_sibling() const;
  Node first_child_element() const;
  Node next_sibling_element() const;
  // The first child element with this local name.
  Node child(std::string_view local) const;
  // One past the last descendant, as a node index: descendants are (index, end).
  std::uint32_t descendants_end() const;

  // Handles of the same node are equal, and so are any two that name no node.
  friend bool operator==(const Node& a, const Node& b) {
    if (!a || !b) return !a && !b;
    return a.doc_ == b.doc_ && a.index_ == b.index_;
  }

 private:
  const NodeData& data() const;
  const Document* doc_ = nullptr;
  std::uint32_t index_ = kNone;
};

class Document {
 public:
  // Reads `text`; a document type declaration, a node past `node_limit` or malformed
  // markup refuses it. Several top-level elements are read in order (joined packets).
  static std::expected<Document, ParseError> parse(std::string_view text, std::size_t node_limit);

  // The first top-level element.
  Node root() const { return Node(this, root_); }
  std::size_t size() const { return nodes_.size(); }
  Node node(std::uint32_t index) const { return Node(this, index); }
  const NodeData& data(std::uint32_t index) const { return nodes_[index]; }
  const Attribute* attribute_at(std::uint32_t index) const { return &attributes_[index]; }
  const Namespace& namespace_at(std::uint32_t index) const { return namespaces_[index]; }

  Document() = default;
  Document(Document&&) = default;
  Document& operator=(Document&&) = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

 private:
  friend class Reader;
  std::vector<NodeData> nodes_;
  std::vector<Attribute> attributes_;
  std::vector<Namespace> namespaces_;
  std::deque<std::string> owned_;  // resolved texts that differ from the source
  std::uint32_t root_ = kNone;
};

// The walking and lookups every reader does per element, kept inline.
inline const NodeData& Node::data() const { return doc_->data(index_); }
inline NodeKind Node::kind() const { return data().kind; }
inline std::string_view Node::local_name() const {
  return is_element() ? data().local : std::string_view();
}
inline Node Node::parent() const { return *this ? Node(doc_, data().parent) : Node(); }
inline Node Node::first_child() const { return *this ? Node(doc_, data().first_child) : Node(); }
inline Node Node::next_sibling() const { return *this ? Node(doc_, data().next_sibling) : Node(); }

inline Node Node::first_child_element() const {
  if (!*this) return {};
  std::uint32_t i = data().first_child;
  while (i != kNone && doc_->data(i).kind != NodeKind::Element) i = doc_->data(i).next_sibling;
  return Node(doc_, i);
}

inline Node Node::next_sibling_element() const {
  if (!*this) return {};
  std::uint32_t i = data().next_sibling;
  while (i != kNone && doc_->data(i).kind != NodeKind::Element) i = doc_->data(i).next_sibling;
  return Node(doc_, i);
}

inline Node Node::child(std::string_view local) const {
  for (Node c = first_child_element(); c; c = c.next_sibling_element())
    if (c.data().local == local) return c;
  return {};
}

inline std::optional<std::string_view> Node::attribute(std::string_view local) const {
  if (!is_element()) return std::nullopt;
  const NodeData& d = data();
  for (std::uint32_t i = 0; i < d.attr_count; ++i) {
    const Attribute* a = doc_->attribute_at(d.attr_begin + i);
    if (a->prefix.empty() && a->local == local) return a->value;
  }
  return std::nullopt;
}

// The element children of `parent` with this local name, in document order.
std::vector<Node> children_named(Node parent, std::string_view local);

}  // namespace folium_xfa::xml
