// Changes merged into the datasets text by replacing byte ranges: every byte outside an
// edited element (declaration, comments, indentation, attribute quoting, entity
// references) stays as it was, and new elements are written compactly where they belong.

#include <algorithm>
#include <unordered_map>

#include "src/data_text.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/packets.hpp"
#include "reader.hpp"
#include "src/text_util.hpp"

namespace folium_xfa::data {

namespace {

using R = XfaReasonKind;

// Replaces the bytes from start up to, but not including, end. Equal offsets make an insertion.
// Offsets refer to the parsed text, never to a partly edited one.
struct Edit {
  std::string text;
  std::size_t start = 0;
  std::size_t end = 0;
};

void note_once(Notes& notes, XfaReason note) {
  if (std::ranges::find(notes, note) == notes.end()) notes.push_back(std::move(note));
}

// Where an element stands in the text: its bytes, the '>' of its start tag, its name when it
// is one empty-element tag, and else where the "</" of its end tag starts.
struct ElementSpan {
  std::size_t begin = 0, end = 0;
  std::size_t gt = 0;
  std::optional<std::string> empty_name;
  // Stays 0 for an empty-element tag, so look at empty_name first.
  std::size_t end_tag = 0;
};

// Gives nothing when the tags cannot be located in the bytes; callers then make no edit and most
// report it in a note.
std::optional<ElementSpan> element_span(std::string_view text, xml::Node element) {
  ElementSpan s{element.begin_byte(), element.end_byte()};
  s.gt = start_tag_end(text, s.begin, s.end);
  if (s.gt == std::string_view::npos) return std::nullopt;
  // A four-byte empty-element tag at 0 has its '>' at 3 and the slash at 2, and nothing follows
  // within the element.
  if (s.gt + 1 == s.end && s.gt > s.begin && text[s.gt - 1] == '/') {
    const auto name = qname(text, s.begin, s.end);
    if (!name) return std::nullopt;
    s.empty_name = std::string(*name);
    return s;
  }
  // Checked before substr, which throws when the start lies beyond the text.
  if (s.end > text.size() || !on_boundary(text, s.begin) || !on_boundary(text, s.end))
    return std::nullopt;
  // The element's own end tag is the last one inside its span, hence the search from the back.
  const std::size_t lt = text.substr(s.begin, s.end - s.begin).rfind("</");
  if (lt == std::string_view::npos) return std::nullopt;
  s.end_tag = s.begin + lt;
  return s;
}

// The edit that makes `markup` the element's last content.
std::optional<Edit> append_edit(std::string_view text, xml::Node element, std::string markup) {
  // For an empty-element tag only the closing slash and '>' are replaced, so its attributes stay.
  // Otherwise this is a pure insertion in front of the end tag.
  const auto s = element_span(text, element);
  if (!s) return std::nullopt;
  if (s->empty_name) return Edit{">" + markup + "</" + *s->empty_name + ">", s->gt - 1, s->end};
  return Edit{std::move(markup), s->end_tag, s->end_tag};
}

// The edit that replaces the content between the start and the end tag, or the whole
// empty-element tag by a start and an end tag around it.
std::optional<Edit> content_edit(std::string_view text, xml::Node element, std::string content,
                                 bool replace_empty_whole) {
  // With replace_empty_whole the new start tag of an empty element carries the name alone; without
  // it the existing start tag and its attributes are kept.
  const auto s = element_span(text, element);
  if (!s) return std::nullopt;
  if (s->empty_name) {
    const std::string& n = *s->empty_name;
    if (replace_empty_whole) return Edit{"<" + n + ">" + content + "</" + n + ">", s->begin, s->end};
    return Edit{">" + content + "</" + n + ">", s->gt - 1, s->end};
  }
  if (s->end_tag <= s->gt) return std::nullopt;
  return Edit{std::move(content), s->gt + 1, s->end_tag};
}

std::string direct_text(xml::Node element) {
  std::string out;
  for (xml::Node c = element.first_child(); c; c = c.next_sibling())
    if (c.is_text()) out += c.text();
  return out;
}

// Relies on a node's descendants having consecutive indexes right after its own, so no recursion
// is needed.
std::string subtree_text(xml::Node element) {
  std::string out;
  const xml::Document* doc = element.document();
  for (std::uint32_t i = element.index() + 1; i < element.descendants_end(); ++i)
    if (doc->data(i).kind == xml::NodeKind::Text) out += doc->data(i).text;
  return out;
}

// Counts from zero among children with this local name only, whatever their prefix. In the
// sequence a, b, a, index 1 of "a" is the third child.
xml::Node child_at(xml::Node parent, std::string_view name, std::size_t index) {
  std::size_t seen = 0;
  for (xml::Node c = parent.first_child_element(); c; c = c.next_sibling_element()) {
    if (c.local_name() != name) continue;
    if (seen++ == index) return c;
  }
  return {};
}

// With valid_names each step is looked up under the name that xml_name would have written for it.
// An empty path gives back the starting node.
xml::Node walk(xml::Node from, const DataPath& path, bool valid_names) {
  xml::Node at = from;
  for (const Step& s : path) {
    at = valid_names ? child_at(at, xml_name(s.name), s.index) : child_at(at, s.name, s.index);
    if (!at) return {};
  }
  return at;
}

// The start of the white space that ends just before `at`.
std::size_t trailing_space_start(std::string_view text, std::size_t at) {
  while (at > 0) {
    std::size_t len = 0;
    // A space may take up to three bytes. A length counts only if the character starting there has
    // exactly that length and so ends at the current position.
    for (std::size_t l = 1; l <= 3 && l <= at && !len; ++l)
      if (text::space_at(text, at - l) == l) len = l;
    if (!len) break;
    at -= len;
  }
  return at;
}

// The merge of one change over one parsed text.
class Merge {
 public:
  // The text must be the one the nodes were parsed from, because their byte offsets are used on it
  // directly, and it must outlive this object.
  Merge(std::string_view text, Notes& notes) : text_(text), notes_(notes) {}

  void values(xml::Node data, const std::vector<Want>& wants);
  void remove(xml::Node data, const DataPath& path);
  void import(xml::Node data, const std::vector<ImportNode>& nodes);
  void image(xml::Node data, const Image& change);
  void add(Edit e) { edits_.push_back(std::move(e)); }
  // Moves the collected edits out, so call it once, after the changes have been recorded.
  std::optional<std::string> apply(bool wrapped);

 private:
  using Index = std::unordered_map<std::string_view, std::vector<xml::Node>>;
  const Index& index_of(xml::Node element);
  void existing(xml::Node target, const Want& want, const Escaped& escaped);
  Build& pending(xml::Node element);

  std::string_view text_;
  Notes& notes_;
  std::vector<Edit> edits_;
  // Children grouped by local name, built once per element so that many wants under one parent do
  // not rescan it. The cache stays right because the parsed document is not changed; edits are
  // only recorded.
  std::unordered_map<std::uint32_t, Index> indexes_;
  // One tree per existing parent, so everything new under it becomes a single edit. Two edits on
  // one empty-element tag would overlap, and apply would keep only the first.
  std::vector<std::pair<xml::Node, Build>> pending_;
  // Shared by all trees of this merge, so spreading the new elements over many parents does not
  // raise the limit.
  std::size_t budget_ = kCreationBudget;
};

const Merge::Index& Merge::index_of(xml::Node element) {
  // References into an unordered_map survive later insertions, so the returned index stays usable
  // while others are added.
  auto [it, fresh] = indexes_.try_emplace(element.index());
  if (fresh)
    for (xml::Node c = element.first_child_element(); c; c = c.next_sibling_element())
      it->second[c.local_name()].push_back(c);
  return it->second;
}

// The reference holds only until the next call, as adding an entry may move the others.
Build& Merge::pending(xml::Node element) {
  for (auto& [e, b] : pending_)
    if (e == element) return b;
  pending_.emplace_back(element, Build{});
  return pending_.back().second;
}

void Merge::existing(xml::Node target, const Want& want, const Escaped& escaped) {
  // An element with child elements is never overwritten by a plain value. If its whole text
  // already equals the value apart from outer white space, nothing is lost and no note is made.
  if (target.first_child_element()) {
    if (text::trim(subtree_text(target)) != text::trim(want.value))
      skipped(notes_, R::SkippedStructured, want.name);
    return;
  }
  // An equal value makes no edit, so a merge without real changes ends with nothing to apply.
  if (direct_text(target) == want.value) return;
  if (auto e = content_edit(text_, target, escaped.text, false)) {
    add(std::move(*e));
  } else {
    skipped(notes_, R::SkippedStructured, want.name);
  }
  if (escaped.dropped) skipped(notes_, R::SkippedCharacters, want.name);
}

// Follows each path through existing elements as far as it goes, then either edits the element
// found or plans the rest in the pending tree of the last one reached. Pending trees become edits
// only after all wants are read.
void Merge::values(xml::Node data, const std::vector<Want>& wants) {
  for (const Want& want : wants) {
    const Escaped escaped = escape(want.value);
    xml::Node at = data;
    std::size_t step = 0, have = 0;
    for (; step < want.path.size(); ++step) {
      const Step& s = want.path[step];
      const Index& index = index_of(at);
      const auto it = index.find(s.name);
      // After a break this is the number of same-named elements already present at the level where
      // the path stopped.
      have = it == index.end() ? 0 : it->second.size();
      if (s.index >= have) break;
      at = it->second[s.index];
    }
    if (step == want.path.size()) {
      // With create set, an empty value only asks that the element exists, so its present content
      // is kept.
      if (want.create && want.value.empty()) continue;
      existing(at, want, escaped);
      continue;
    }
    // Clearing a value that has no element needs no change.
    if (want.value.empty() && !want.create) continue;
    DataPath missing(want.path.begin() + static_cast<std::ptrdiff_t>(step), want.path.end());
    // The pending tree counts only new elements, so those already present are taken off. With two
    // present and index 4 wanted, the new index is 2 and three elements are appended. Deeper steps
    // keep their index, since nothing exists below a new element.
    missing.front().index -= std::min(missing.front().index, have);
    if (Build* b = pending(at).at(missing, budget_)) {
      b->text = want.value;
    } else {
      skipped(notes_, R::SkippedTooDeep, want.name);
      continue;
    }
    if (escaped.dropped) skipped(notes_, R::SkippedCharacters, want.name);
  }
  for (auto& [element, build] : pending_) {
    std::string markup;
    build.write_children(markup);
    if (auto e = append_edit(text_, element, std::move(markup))) add(std::move(*e));
    else notes_.push_back(XfaReason::of(R::NoteNodesNotAdded));
  }
}

void Merge::remove(xml::Node data, const DataPath& path) {
  const xml::Node target = walk(data, path, false);
  // An empty path leads to the data element itself, which must stay.
  if (!target || target == data) return;
  // The white space before the element goes with it, so its line break and indentation leave no
  // blank line; white space after it stays.
  add(Edit{{}, trailing_space_start(text_, target.begin_byte()), target.end_byte()});
}

// Replaces the whole content of the data element. Imported names in the data namespace use the
// prefix found there, or "xfa" when there is none.
void Merge::import(xml::Node data, const std::vector<ImportNode>& nodes) {
  const std::string prefix(xfa_prefix(data).value_or("xfa"));
  std::string content;
  for (const ImportNode& n : nodes) serialize_node(n, prefix, content, 0);
  if (auto e = content_edit(text_, data, std::move(content), true)) add(std::move(*e));
  else notes_.push_back(XfaReason::of(R::NoteImportNotWritten));
}

// Rewrites the target from start tag to end tag, with the content type as its only attribute apart
// from a namespace declaration. A missing target is passed over without a note.
void Merge::image(xml::Node data, const Image& change) {
  const xml::Node target = walk(data, change.path, true);
  if (!target) return;
  if (target.first_child_element()) {
    skipped(notes_, R::SkippedStructured, path_text(change.path));
    return;
  }
  const std::string name(qname(text_, target.begin_byte(), target.end_byte()).value_or("value"));
  const std::string type = escape(change.content_type).text;
  const auto prefix = xfa_prefix(target);
  // Without a usable prefix the element declares xfa itself, so the attribute is bound wherever
  // the element stands.
  const std::string attrs =
      prefix ? std::string(*prefix) + ":contentType=\"" + type + "\""
             : "xmlns:xfa=\"" + std::string(kDataNamespace) + "\" xfa:contentType=\"" + type + "\"";
  add(Edit{"<" + name + " " + attrs + ">" + change.base64 + "</" + name + ">",
           target.begin_byte(), target.end_byte()});
}

// Returns nothing both when there was no edit and when the result could not be made; the notes
// tell the second case.
std::optional<std::string> Merge::apply(bool wrapped) {
  if (edits_.empty()) return std::nullopt;
  // The stable sort keeps insertions at the same offset in the order they were added.
  std::ranges::stable_sort(edits_, [](const Edit& a, const Edit& b) {
    return std::pair(a.start, a.end) < std::pair(b.start, b.end);
  });
  std::vector<Edit> kept;
  for (Edit& e : edits_) {
    // After an edit of 10 to 20, one starting at 15 is dropped, with a note if its text differs.
    // One starting at 20 only touches it and is kept.
    if (!kept.empty() && e.start < kept.back().end) {
      if (e.text != kept.back().text) note_once(notes_, XfaReason::of(R::NoteSameNode));
      continue;
    }
    kept.push_back(std::move(e));
  }
  // Offsets all refer to the parsed text, so the result is built in one forward pass: a
  // thousand edits of a large packet must not each move its tail.
  std::size_t size = text_.size();
  for (const Edit& e : kept) {
    // One bad range gives up the whole result rather than writing a part of the edits.
    if (e.start > e.end || e.end > text_.size() || !on_boundary(text_, e.start) ||
        !on_boundary(text_, e.end)) {
      notes_.push_back(XfaReason::of(R::NoteNotUpdated));
      return std::nullopt;
    }
    // The difference may wrap around, but unsigned arithmetic still gives the right sum: 100 bytes
    // with 30 replaced by 5 make 75.
    size += e.text.size() - (e.end - e.start);
  }
  std::string out;
  out.reserve(size);
  std::size_t at = 0;
  for (const Edit& e : kept) {
    out.append(text_.substr(at, e.start - at));
    out.append(e.text);
    at = e.end;
  }
  out.append(text_.substr(at));
  if (!wrapped) return out;
  const std::string open = wrap_open();
  // The length check keeps the opening and closing wrapper from sharing bytes, which would make
  // the subtraction below wrap around.
  if (!out.starts_with(open) || !out.ends_with(kWrapClose) ||
      out.size() < open.size() + kWrapClose.size()) {
    notes_.push_back(XfaReason::of(R::NoteNotUpdated));
    return std::nullopt;
  }
  return out.substr(open.size(), out.size() - open.size() - kWrapClose.size());
}

// The markup of the data element's content for a change made where there is none yet.
std::optional<std::string> fresh_content(const DatasetsChange& change, Notes& notes) {
  // Only values and imports can be written from nothing. Callers dereference the result, so they
  // must rule out the other changes first.
  if (const auto* v = std::get_if<Values>(&change)) return build_children(v->wants, notes);
  if (const auto* imp = std::get_if<Import>(&change)) {
    std::string out;
    for (const ImportNode& n : imp->nodes) serialize_node(n, "xfa", out, 0);
    return out;
  }
  return std::nullopt;
}

// Binds the xfa prefix that fresh_content uses for imported nodes. The content is inserted as
// markup and must be escaped already.
std::string datasets_packet(std::string_view content) {
  return "<xfa:datasets xmlns:xfa=\"" + std::string(kDataNamespace) + "\"><xfa:data>" +
         std::string(content) + "</xfa:data></xfa:datasets>";
}

}  // namespace

std::optional<std::string> merge(std::string_view text, bool whole_xdp,
                                 const DatasetsChange& change, Notes& notes) {
  // Nesting is measured on the raw text, so that text which is too deep never reaches the parser.
  if (xml_nesting_depth(text) > kMaxDataTextDepth) {
    notes.push_back(XfaReason::of(R::NoteTooDeep));
    return std::nullopt;
  }
  auto parsed = parse_datasets_text(text, !whole_xdp);
  if (!parsed) {
    notes.push_back(XfaReason::with(R::NoteUnreadable, {}, parse::xml_reason(parsed.error())));
    return std::nullopt;
  }
  // From here on use this text and not the argument: it may have a wrapper around it, and node
  // offsets count from its start.
  const std::string_view t = parsed->text;
  Merge m(t, notes);
  // Values and imports may create the datasets packet or its data element. A removal or an image
  // has nothing to act on without them and ends quietly.
  const bool structural = std::holds_alternative<Values>(change) ||
                          std::holds_alternative<Import>(change);
  const xml::Node datasets = find_datasets(parsed->doc, true);
  if (!datasets) {
    if (!structural) return std::nullopt;
    if (!whole_xdp) {
      notes.push_back(XfaReason::of(R::NoteNoDatasets));
      return std::nullopt;
    }
    auto e = append_edit(t, parsed->doc.root(), datasets_packet(*fresh_content(change, notes)));
    if (!e) {
      notes.push_back(XfaReason::of(R::NotePacketsNotExtended));
      return std::nullopt;
    }
    m.add(std::move(*e));
    return m.apply(parsed->is_wrapped());
  }
  const xml::Node data = datasets.child("data");
  if (!data) {
    if (!structural) return std::nullopt;
    const auto name = qname(t, datasets.begin_byte(), datasets.end_byte());
    std::string prefix;
    // The new element takes the prefix of its parent and with it the same namespace:
    // "xfa:datasets" gives "xfa:", and a name without a colon gives no prefix.
    if (name && name->find(':') != std::string_view::npos)
      prefix = std::string(name->substr(0, name->find(':'))) + ":";
    const std::string markup =
        "<" + prefix + "data>" + *fresh_content(change, notes) + "</" + prefix + "data>";
    auto e = append_edit(t, datasets, markup);
    if (!e) {
      notes.push_back(XfaReason::of(R::NoteDatasetsNotExtended));
      return std::nullopt;
    }
    m.add(std::move(*e));
    return m.apply(parsed->is_wrapped());
  }
  if (const auto* v = std::get_if<Values>(&change)) m.values(data, v->wants);
  else if (const auto* r = std::get_if<RemoveNode>(&change)) m.remove(data, r->path);
  else if (const auto* imp = std::get_if<Import>(&change)) m.import(data, imp->nodes);
  else if (const auto* img = std::get_if<Image>(&change)) m.image(data, *img);
  return m.apply(parsed->is_wrapped());
}

// Each change is merged into the result of the one before, so its paths see earlier insertions and
// removals. A change that yields nothing leaves the text as it was and the rest still run. Nothing
// is returned if none took effect.
std::optional<std::string> merge_all(std::string_view text, bool whole_xdp,
                                     const std::vector<DatasetsChange>& changes, Notes& notes) {
  std::optional<std::string> current;
  for (const DatasetsChange& c : changes) {
    // Held apart because merge reads a view of the current string, which may be replaced only
    // after the call returns.
    auto next = merge(current ? std::string_view(*current) : text, whole_xdp, c, notes);
    if (next) current = std::move(next);
  }
  return current;
}

}  // namespace folium_xfa::data
