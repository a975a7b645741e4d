// The XML reader: one forward pass over the text with an explicit stack of open elements,
// so that deep nesting costs heap, never call stack. Texts and attribute values point into
// the source unless a reference or a carriage return had to be rewritten.

#include "src/xml.hpp"

#include <cstring>
#include <utility>

#include "folium/cos/utf8.hpp"

namespace folium_xfa::xml {

namespace {

// Builds a flat node array from XML text and answers questions about its nodes. Document::parse()
// starts a Reader, whose run() calls step() until the text is used up; step() looks at the
// characters at pos_ and hands over to the reader of that construct, which moves pos_ past what it
// read or returns the error that ends the parse. Nodes lie in document order and link to each
// other by index through add(). The bottom entry of stack_ stands for no element, so a size of 1
// means outside the root. The source text must outlive the document, whose views point into it.
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// With "<" ending a name as well, "<a<b>" fails at the second "<" instead of taking it into the
// name.
bool ends_name(char c) { return is_space(c) || c == '/' || c == '>' || c == '=' || c == '<'; }

// The character of a reference body (between "&" and ";"), or none.
std::optional<std::uint32_t> reference(std::string_view body) {
  if (body == "lt") return '<';
  if (body == "gt") return '>';
  if (body == "amp") return '&';
  if (body == "apos") return '\'';
  if (body == "quot") return '"';
  if (body.size() < 2 || body[0] != '#') return std::nullopt;
  // Just the small "x" marks hexadecimal; "#X41" goes on as decimal and fails at the "X".
  const bool hex = body[1] == 'x';
  std::string_view digits = body.substr(hex ? 2 : 1);
  // Eight digits cannot overflow 32 bits: the largest hexadecimal value is FFFFFFFF, the largest
  // decimal one 99999999.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t cp = 0;
  for (char c : digits) {
    std::uint32_t d = 0;
    if (c >= '0' && c <= '9')
      d = static_cast<std::uint32_t>(c - '0');
    else if (hex && c >= 'a' && c <= 'f')
      d = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F')
      d = static_cast<std::uint32_t>(c - 'A' + 10);
    else
      return std::nullopt;
    // For "#x41" the value goes from 4 to 4 * 16 + 1 = 65, the letter A.
    cp = cp * (hex ? 16u : 10u) + d;
  }
  // Zero, surrogate halves and values beyond the last Unicode code point are no characters, so the
  // reference fails.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

}  // namespace

// Serves for one text: run() moves doc_ out when it succeeds. `limit` bounds the nodes of all
// kinds together, not just elements.
class Reader {
 public:
  Reader(std::string_view text, std::size_t limit) : text_(text), limit_(limit) {}

  std::expected<Document, ParseError> run();

 private:
  // An element whose end tag is still to come. `last` is its latest child, to which the next one
  // is linked, and `scope_mark` is the size scope_ had before the element's own declarations, to
  // which it is cut back at the end.
  struct Open {
    std::uint32_t node = kNone;
    std::uint32_t last = kNone;
    std::size_t scope_mark = 0;
  };

  // Here and in the readers below, an empty result means success. step() reads text_[pos_] at
  // once, so pos_ must be before the end of the text.
  std::optional<ParseError> step();
  std::optional<ParseError> start_tag();
  std::optional<ParseError> end_tag();
  std::optional<ParseError> add(NodeKind kind, std::size_t begin, std::size_t end,
                                std::uint32_t& index);
  // The resolved form of a text or attribute value, or the reference that failed.
  std::expected<std::string_view, ParseError> resolve(std::size_t begin, std::size_t end,
                                                      bool attribute);
  std::optional<ParseError> text_run(std::size_t begin, std::size_t end, bool raw);
  // A comment or processing instruction at pos_: `open` and `close` are its delimiters, and
  // the node keeps the text between them.
  std::optional<ParseError> delimited(NodeKind kind, std::string_view open,
                                      std::string_view close);

  std::string_view text_;
  std::size_t limit_;
  std::size_t pos_ = 0;
  Document doc_;
  std::vector<Open> stack_;
  // The namespace declarations in force, outermost first, so a search from the back meets the
  // innermost one first.
  std::vector<Namespace> scope_;
  std::vector<std::pair<std::string_view, std::string_view>>
      pending_;  // raw attribute names, values
};

// Appends a node as the last child of the element on top of stack_, which must not be empty.
// References into nodes_ may dangle after this call; callers keep the index.
std::optional<ParseError> Reader::add(NodeKind kind, std::size_t begin, std::size_t end,
                                      std::uint32_t& index) {
  // Tested before the append, so a limit of 5 admits five nodes and fails on the sixth.
  if (doc_.nodes_.size() >= limit_) return ParseError{ParseError::Kind::TooManyNodes, limit_};
  index = static_cast<std::uint32_t>(doc_.nodes_.size());
  NodeData& d = doc_.nodes_.emplace_back();
  d.kind = kind;
  d.begin_byte = begin;
  d.end_byte = end;
  // A subtree of one node until told otherwise; end_tag() moves this on for an element with
  // content.
  d.end = index + 1;
  Open& top = stack_.back();
  d.parent = top.node;
  // Nodes outside the root are linked as siblings too, through the bottom entry's `last`; they
  // merely have no parent to record a first child in.
  if (top.last != kNone)
    doc_.nodes_[top.last].next_sibling = index;
  else if (top.node != kNone)
    doc_.nodes_[top.node].first_child = index;
  top.last = index;
  return std::nullopt;
}

std::expected<std::string_view, ParseError> Reader::resolve(std::size_t begin, std::size_t end,
                                                            bool attribute) {
  std::string_view raw = text_.substr(begin, end - begin);
  bool plain = true;
  for (char c : raw) {
    // Line feeds and tabs matter in attribute values alone, where they turn into spaces.
    if (c == '&' || c == '\r' || (attribute && (c == '\n' || c == '\t'))) {
      plain = false;
      break;
    }
  }
  if (plain) return raw;
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '&') {
      const std::size_t semi = raw.find(';', i + 1);
      // The longest body reference() accepts is ten characters, "#x" and eight digits, so this
      // bound rejects no valid one and keeps a stray "&" from pairing with a distant ";".
      if (semi == std::string_view::npos || semi - i > 12)
        return std::unexpected(ParseError{ParseError::Kind::Reference, begin + i});
      const auto cp = reference(raw.substr(i + 1, semi - i - 1));
      if (!cp) return std::unexpected(ParseError{ParseError::Kind::Reference, begin + i});
      folium_cos::utf8::append_utf8(out, *cp);
      // The loop goes on after the semicolon and never looks at the decoded character again:
      // "&amp;lt;" gives the text "&lt;", and "&#10;" in an attribute stays a line feed.
      i = semi;
    } else if (c == '\r') {
      // A carriage return and line feed pair counts as one line end: "a\r\nb" becomes "a\nb", or
      // "a b" in an attribute.
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      out.push_back(attribute ? ' ' : '\n');
    } else if (attribute && (c == '\n' || c == '\t')) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  // Nodes and attributes keep this view, so the strings in owned_ must stay in place as it grows.
  return std::string_view(doc_.owned_.emplace_back(std::move(out)));
}

// Adds a text node for the bytes from `begin` to `end`. With `raw` these include the CDATA
// delimiters, which the node's byte range keeps and its text leaves out.
std::optional<ParseError> Reader::text_run(std::size_t begin, std::size_t end, bool raw) {
  std::uint32_t index = kNone;
  if (auto e = add(NodeKind::Text, begin, end, index)) return e;
  std::string_view value;
  if (raw) {
    // A CDATA section: only line ends are rewritten.
    const std::size_t from = begin + 9;
    // Nine is the length of "<![CDATA[" and three that of "]]>". For "<![CDATA[a]]>" at 0, `end`
    // is 13 and the body runs from 9 to 10.
    const std::size_t to = end - 3;
    std::string_view body = text_.substr(from, to - from);
    if (body.find('\r') == std::string_view::npos) {
      value = body;
    } else {
      std::string out;
      for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r') {
          if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
          out.push_back('\n');
        } else {
          out.push_back(body[i]);
        }
      }
      value = doc_.owned_.emplace_back(std::move(out));
    }
  } else {
    auto resolved = resolve(begin, end, false);
    if (!resolved) return resolved.error();
    value = *resolved;
  }
  doc_.nodes_[index].text = value;
  return std::nullopt;
}

// Closes the innermost open element. The name must equal the start tag's character for character,
// prefix included; white space is allowed just before the ">".
std::optional<ParseError> Reader::end_tag() {
  const std::size_t begin = pos_;
  const std::size_t close = text_.find('>', pos_ + 2);
  if (close == std::string_view::npos) return ParseError{ParseError::Kind::CutOff, begin};
  std::string_view name = text_.substr(pos_ + 2, close - pos_ - 2);
  while (!name.empty() && is_space(name.back())) name.remove_suffix(1);
  // With the bottom entry alone on the stack no element is open to close.
  if (stack_.size() < 2) return ParseError{ParseError::Kind::Malformed, begin};
  const Open top = stack_.back();
  NodeData& d = doc_.nodes_[top.node];
  // Prefix and local name are slices of one name in the source, so the span from the start of the
  // first to the end of the second gives "p:a" back, colon included, without a copy.
  const char* start = d.prefix.empty() ? d.local.data() : d.prefix.data();
  const std::string_view qname(start,
                               static_cast<std::size_t>(d.local.data() + d.local.size() - start));
  if (name != qname) return ParseError{ParseError::Kind::MismatchedEnd, begin};
  // All descendants have been appended by now, so the size is one past the last: an element at
  // index 4 with three descendants gets 8.
  d.end = static_cast<std::uint32_t>(doc_.nodes_.size());
  d.end_byte = close + 1;
  scope_.resize(top.scope_mark);
  stack_.pop_back();
  pos_ = close + 1;
  return std::nullopt;
}

// Reads the whole tag before adding its node, then enters its namespace declarations before
// looking up its own prefix, so that <p:a xmlns:p="u"> finds "u".
std::optional<ParseError> Reader::start_tag() {
  const std::size_t begin = pos_;
  const std::size_t n = text_.size();
  std::size_t i = pos_ + 1;
  while (i < n && !ends_name(text_[i])) ++i;
  if (i == pos_ + 1) return ParseError{ParseError::Kind::Malformed, begin};
  const std::string_view qname = text_.substr(pos_ + 1, i - pos_ - 1);
  pending_.clear();
  bool self_closing = false;
  for (;;) {
    while (i < n && is_space(text_[i])) ++i;
    // A tag that runs off the text is reported at its "<", not at the end of the text.
    if (i >= n) return ParseError{ParseError::Kind::CutOff, begin};
    if (text_[i] == '>') {
      ++i;
      break;
    }
    if (text_[i] == '/') {
      if (i + 1 >= n) return ParseError{ParseError::Kind::CutOff, begin};
      if (text_[i + 1] != '>') return ParseError{ParseError::Kind::Malformed, i};
      self_closing = true;
      i += 2;
      break;
    }
    const std::size_t name_begin = i;
    while (i < n && !ends_name(text_[i])) ++i;
    if (i == name_begin) return ParseError{ParseError::Kind::Malformed, i};
    const std::string_view name = text_.substr(name_begin, i - name_begin);
    while (i < n && is_space(text_[i])) ++i;
    if (i >= n) return ParseError{ParseError::Kind::CutOff, begin};
    if (text_[i] != '=') return ParseError{ParseError::Kind::Malformed, i};
    ++i;
    while (i < n && is_space(text_[i])) ++i;
    if (i >= n) return ParseError{ParseError::Kind::CutOff, begin};
    const char quote = text_[i];
    if (quote != '"' && quote != '\'') return ParseError{ParseError::Kind::Malformed, i};
    const std::size_t value_end = text_.find(quote, i + 1);
    if (value_end == std::string_view::npos) return ParseError{ParseError::Kind::CutOff, begin};
    const std::string_view raw = text_.substr(i + 1, value_end - i - 1);
    // Checked on the source characters, before references are resolved, so "&lt;" in a value is
    // still accepted.
    if (raw.find('<') != std::string_view::npos)
      return ParseError{ParseError::Kind::Malformed, i + 1 + raw.find('<')};
    auto value = resolve(i + 1, value_end, true);
    if (!value) return value.error();
    pending_.emplace_back(name, *value);
    i = value_end + 1;
    // Attributes need white space between them: a="1"b="2" fails at the "b".
    if (i < n && !is_space(text_[i]) && text_[i] != '>' && text_[i] != '/')
      return ParseError{ParseError::Kind::Malformed, i};
  }

  std::uint32_t index = kNone;
  if (auto e = add(NodeKind::Element, begin, i, index)) return e;
  // Taken before the element's own declarations are pushed, so cutting scope_ back to it removes
  // exactly those.
  const std::size_t scope_mark = scope_.size();
  // This reference holds to the end of the method because nothing below appends to nodes_.
  NodeData& d = doc_.nodes_[index];
  const std::size_t colon = qname.find(':');
  // A name splits at its first colon, and only with something on both sides: "a:b:c" gives "a" and
  // "b:c", while ":a" stays whole as the local name.
  if (colon != std::string_view::npos && colon > 0 && colon + 1 < qname.size()) {
    d.prefix = qname.substr(0, colon);
    d.local = qname.substr(colon + 1);
  } else {
    d.local = qname;
  }
  // The tag's attributes and declarations are appended in one go, so a start and a count are
  // enough to find them later.
  d.attr_begin = static_cast<std::uint32_t>(doc_.attributes_.size());
  d.ns_begin = static_cast<std::uint32_t>(doc_.namespaces_.size());
  for (const auto& [name, value] : pending_) {
    // The default namespace is stored with an empty prefix, so the lookup below finds it for
    // elements without a prefix. Declarations do not appear among the attributes.
    if (name == "xmlns") {
      doc_.namespaces_.push_back({{}, value});
      scope_.push_back({{}, value});
      continue;
    }
    const std::size_t c = name.find(':');
    if (c != std::string_view::npos && name.substr(0, c) == "xmlns") {
      doc_.namespaces_.push_back({name.substr(c + 1), value});
      scope_.push_back({name.substr(c + 1), value});
      continue;
    }
    Attribute a;
    if (c != std::string_view::npos && c > 0 && c + 1 < name.size()) {
      a.prefix = name.substr(0, c);
      a.local = name.substr(c + 1);
    } else {
      a.local = name;
    }
    a.value = value;
    doc_.attributes_.push_back(a);
  }
  d.attr_count = static_cast<std::uint32_t>(doc_.attributes_.size()) - d.attr_begin;
  d.ns_count = static_cast<std::uint32_t>(doc_.namespaces_.size()) - d.ns_begin;
  // The "xml" prefix is bound without any declaration, so it bypasses the scope.
  if (d.prefix == "xml") {
    d.uri = kXmlNamespace;
  } else {
    for (auto it = scope_.rbegin(); it != scope_.rend(); ++it) {
      if (it->prefix == d.prefix) {
        d.uri = it->uri;
        break;
      }
    }
  }
  if (doc_.root_ == kNone && stack_.size() == 1) doc_.root_ = index;
  pos_ = i;
  // No end tag will follow, so the declarations go out of scope here, and the subtree end set by
  // add() is already right.
  if (self_closing) {
    scope_.resize(scope_mark);
  } else {
    stack_.push_back({index, kNone, scope_mark});
  }
  return std::nullopt;
}

std::optional<ParseError> Reader::delimited(NodeKind kind, std::string_view open,
                                            std::string_view close) {
  // The search starts after the opening delimiter, so the dashes of "<!-->" cannot serve as the
  // closing ones too.
  const std::size_t inner = pos_ + open.size();
  const std::size_t found = text_.find(close, inner);
  if (found == std::string_view::npos) return ParseError{ParseError::Kind::CutOff, pos_};
  const std::size_t end = found + close.size();
  std::uint32_t index = kNone;
  if (auto e = add(kind, pos_, end, index)) return e;
  doc_.nodes_[index].text = text_.substr(inner, found - inner);
  pos_ = end;
  return std::nullopt;
}

std::optional<ParseError> Reader::step() {
  const std::size_t n = text_.size();
  if (text_[pos_] != '<') {
    const void* found = std::memchr(text_.data() + pos_, '<', n - pos_);
    const std::size_t end =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - text_.data()) : n;
    // Outside the root white space is skipped without a node, and the first other character is an
    // error.
    if (stack_.size() == 1) {
      for (std::size_t i = pos_; i < end; ++i)
        if (!is_space(text_[i])) return ParseError{ParseError::Kind::OutsideRoot, i};
    } else if (auto e = text_run(pos_, end, false)) {
      return e;
    }
    pos_ = end;
    return std::nullopt;
  }
  const std::string_view rest = text_.substr(pos_);
  // The longer openings must be tested before the plain "<!" below, which refuses whatever reaches
  // it.
  if (rest.starts_with("<!--")) return delimited(NodeKind::Comment, "<!--", "-->");
  if (rest.starts_with("<![CDATA[")) {
    if (stack_.size() == 1) return ParseError{ParseError::Kind::OutsideRoot, pos_};
    const std::size_t close = text_.find("]]>", pos_ + 9);
    if (close == std::string_view::npos) return ParseError{ParseError::Kind::CutOff, pos_};
    if (auto e = text_run(pos_, close + 3, true)) return e;
    pos_ = close + 3;
    return std::nullopt;
  }
  if (rest.starts_with("<!")) {
    // With document types refused, no text can declare entities of its own, and the five names in
    // reference() suffice.
    if (rest.starts_with("<!DOCTYPE")) return ParseError{ParseError::Kind::Doctype, pos_};
    return ParseError{ParseError::Kind::Malformed, pos_};
  }
  if (rest.starts_with("<?")) return delimited(NodeKind::Instruction, "<?", "?>");
  if (rest.starts_with("</")) return end_tag();
  return start_tag();
}

std::expected<Document, ParseError> Reader::run() {
  // A guess of one node per 16 bytes, plus 16, capped by the limit: 1600 bytes reserve 116 places.
  doc_.nodes_.reserve(std::min<std::size_t>(limit_, text_.size() / 16 + 16));
  // The bottom entry, with no node. It is never popped, so add() has a top to link to at any
  // point.
  stack_.push_back({});
  while (pos_ < text_.size())
    if (auto e = step()) return std::unexpected(*e);
  // The innermost element still open is the one reported, at its start tag.
  if (stack_.size() > 1)
    return std::unexpected(
        ParseError{ParseError::Kind::Unclosed, doc_.nodes_[stack_.back().node].begin_byte});
  if (doc_.root_ == kNone) return std::unexpected(ParseError{ParseError::Kind::NoElement, 0});
  return std::move(doc_);
}

std::expected<Document, ParseError> Document::parse(std::string_view text, std::size_t node_limit) {
  return Reader(text, node_limit).run();
}

std::string_view Node::prefix() const { return is_element() ? data().prefix : std::string_view(); }
std::string_view Node::namespace_uri() const {
  return is_element() ? data().uri : std::string_view();
}
std::string_view Node::text() const { return *this ? data().text : std::string_view(); }
// Unlike text(), this and end_byte() read the data without testing the node, so call them only on
// a node that tests true.
std::size_t Node::begin_byte() const { return data().begin_byte; }
std::size_t Node::end_byte() const { return data().end_byte; }

// The prefix plays no part, and the first match in source order wins: for p:x="1" x="2", asking
// for "x" gives "1".
std::optional<std::string_view> Node::attribute_any(std::string_view local) const {
  if (!is_element()) return std::nullopt;
  const NodeData& d = data();
  for (std::uint32_t i = 0; i < d.attr_count; ++i) {
    const Attribute* a = doc_->attribute_at(d.attr_begin + i);
    if (a->local == local) return a->value;
  }
  return std::nullopt;
}

// Use it together with attribute_count(); when that is 0 there is nothing to read at this pointer.
const Attribute* Node::attributes_begin() const {
  return is_element() ? doc_->attribute_at(data().attr_begin) : nullptr;
}
std::size_t Node::attribute_count() const { return is_element() ? data().attr_count : 0; }

std::vector<Namespace> Node::own_namespaces() const {
  std::vector<Namespace> out;
  if (!is_element()) return out;
  const NodeData& d = data();
  for (std::uint32_t i = 0; i < d.ns_count; ++i) out.push_back(doc_->namespace_at(d.ns_begin + i));
  return out;
}

// Walks from the node up to the root, so nearer declarations come first in the result and hide
// outer ones with the same prefix. The built-in "xml" binding is not added.
std::vector<Namespace> Node::in_scope_namespaces() const {
  std::vector<Namespace> out;
  for (Node n = *this; n; n = n.parent()) {
    for (const Namespace& ns : n.own_namespaces()) {
      bool shadowed = false;
      for (const Namespace& seen : out) shadowed = shadowed || seen.prefix == ns.prefix;
      if (!shadowed) out.push_back(ns);
    }
  }
  return out;
}

// The index one past the node's subtree: its descendants are the indexes after its own and below
// this one. An empty node gives 0.
std::uint32_t Node::descendants_end() const { return *this ? data().end : 0; }

// Looks at direct children only and ignores their prefix and namespace; the result keeps document
// order.
std::vector<Node> children_named(Node parent, std::string_view local) {
  std::vector<Node> out;
  for (Node c = parent.first_child_element(); c; c = c.next_sibling_element())
    if (c.local_name() == local) out.push_back(c);
  return out;
}

}  // namespace folium_xfa::xml
