// The page list of a plain document from our object layer. Every rule here follows what
// the rasteriser's reader does with the same entries (its page count is the root's /Count,
// its boxes and /Rotate are inherited through /Parent, its boxes read the first four
// numbers, ordered); whatever would need a judgement of that reader (a repair, a
// reference to a reference, an entry of an unexpected kind) gives nothing, and the
// reader itself is asked.

#include "plain_pages.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace folium_render::inspect::detail {
namespace {

using folium_cos::document::Document;
using folium_cos::document::SharedObject;
using folium_cos::object::Dict;
using folium_cos::object::Object;

// As deep as the reader's own walk of the tree goes before it looks pages up one by one.
constexpr std::size_t MAX_TREE_DEPTH = 64;
// Inherited entries are looked for this many /Parent steps up, no further.
constexpr std::size_t MAX_PARENT_STEPS = 10;

// An object and what keeps it alive (an object of the document, or a page of the object
// layer's walk).
struct Held {
  std::shared_ptr<const void> holder;
  const Object* object = nullptr;
};

class Reader {
 public:
  Reader(const Document& doc, const structure::LazyStructure::Kept& kept) : doc_(doc), kept_(kept) {}

  // Object `num` as the document loads it; nothing when it cannot be loaded. The last
  // object is remembered: the pages of a flat tree ask for their one parent in turn.
  // One past the largest object number the document answers for.
  std::size_t number_bound() const {
    std::size_t bound = 0;
    if (!doc_.xref().empty()) bound = std::size_t{doc_.xref().rbegin()->first} + 1;
    if (!doc_.slots.empty())
      bound = std::max(bound, std::size_t{doc_.slots.rbegin()->first} + 1);
    return bound;
  }

  // Whether `ref` names its object as the structure view does: by the generation of its
  // edit, else of its cross-reference entry (0 inside an object stream).
  bool current(const folium_cos::object::ObjRef& ref) const {
    return doc_.generation(ref.num) == ref.gen;
  }

  SharedObject load(std::uint32_t num) const {
    if (last_ && last_num_ == num) return last_;
    SharedObject o = kept_ ? kept_(doc_, num) : nullptr;
    if (!o) {
      auto loaded = doc_.try_get(num);
      if (!loaded) return nullptr;
      o = std::move(*loaded);
    }
    last_num_ = num;
    last_ = o;
    return o;
  }

  // `value` (held by `owner`) with one reference followed; nothing for a reference that
  // cannot be loaded or that leads to another reference.
  std::optional<Held> follow(const std::shared_ptr<const void>& owner, const Object& value) const {
    const auto r = value.as_ref();
    if (!r) return Held{owner, &value};
    auto o = load(r->num);
    if (!o || o->as_ref()) return std::nullopt;
    const Object* p = o.get();
    return Held{std::move(o), p};
  }

 private:
  const Document& doc_;
  const structure::LazyStructure::Kept& kept_;
  mutable std::uint32_t last_num_ = 0;
  mutable SharedObject last_;
};

// The object numbers one walk met: a bit for each number the document answers for (every
// node is one of those), a set for any other.
class SeenNumbers {
 public:
  explicit SeenNumbers(std::size_t bound) : bits_(std::min(bound, MAX_BITS)) {}
  // False when `num` was met before.
  bool insert(std::uint32_t num) {
    if (num >= bits_.size()) return others_.insert(num).second;
    if (bits_[num]) return false;
    bits_[num] = true;
    return true;
  }

 private:
  static constexpr std::size_t MAX_BITS = std::size_t{1} << 24;
  std::vector<bool> bits_;
  std::unordered_set<std::uint32_t> others_;
};

// A page-tree node: its object number and dictionary.
struct Node {
  std::uint32_t num = 0;
  std::uint16_t gen = 0;
  std::shared_ptr<const void> holder;
  // Null for a page the object layer's walk listed: its entries are read through the walk's
  // dictionary, which answers them without the whole page, as the page is met.
  const Dict* dict = nullptr;
};

std::optional<Node> node_at(const Reader& reader, const Object& entry) {
  const auto r = entry.as_ref();
  if (!r) return std::nullopt;
  auto o = reader.load(r->num);
  if (!o) return std::nullopt;
  const Dict* d = o->as_dict();
  if (!d) return std::nullopt;
  return Node{r->num, r->gen, std::move(o), d};
}

struct NodeInfo {
  bool intermediate = false;
  // /Type is /Pages on an inner node, /Page on a page.
  bool typed = false;
  std::size_t kids = 0;
  std::int64_t count = 0;
  std::optional<Held> kid_array;
};

// The node as the reader classifies it: /Type /Pages, or no /Type with /Kids and no
// /MediaBox, is an inner node.
std::optional<NodeInfo> node_info(const Reader& reader, const Node& node) {
  NodeInfo out;
  const Object* type = node.dict->get("Type");
  if (type && !type->as_name()) return std::nullopt;
  const Object* kids = node.dict->get("Kids");
  if (type) {
    out.intermediate = *type->as_name() == "Pages";
    out.typed = out.intermediate || *type->as_name() == "Page";
  } else {
    out.intermediate = kids != nullptr && node.dict->get("MediaBox") == nullptr;
  }
  if (kids) {
    auto held = reader.follow(node.holder, *kids);
    if (!held || !held->object->as_array()) return std::nullopt;
    out.kids = held->object->as_array()->size();
    out.kid_array = std::move(held);
  }
  if (const Object* count = node.dict->get("Count")) {
    auto held = reader.follow(node.holder, *count);
    if (!held || held->object->kind() != Object::Kind::Integer) return std::nullopt;
    out.count = std::get<std::int64_t>(held->object->value);
  }
  return out;
}

// An inner node being walked: its kids from `next` on are still to come.
struct WalkFrame {
  Node node;
  NodeInfo info;
  std::size_t next = 0;
  std::size_t pages_before = 0;

  // Whether the node's /Count is the number of pages listed below it, `pages` being the
  // walk's count now that its last kid is done.
  bool counts(std::size_t pages) const {
    return info.count >= 0 && pages - pages_before == static_cast<std::uint64_t>(info.count);
  }
};

// Pops the frames on top whose kids are all walked, each checked against the `pages` found
// so far; false when one's /Count is not the number of pages below it. After it the stack is
// empty or its top frame has a kid still to come.
bool pop_walked(std::vector<WalkFrame>& stack, std::size_t pages) {
  while (!stack.empty() && stack.back().next == stack.back().info.kids) {
    if (!stack.back().counts(pages)) return false;
    stack.pop_back();
  }
  return true;
}

// The inheritable entries the page list reads: each the value on the page or on the
// nearest /Parent that has it (null when none has it).
struct Inherited {
  Held media, crop, rotate;
};

// The page's entry in the page list as `found` gives its inheritable entries, `user_unit`
// its own /UserUnit; nothing when one is written in a way the reader would judge.
std::optional<PageInfo> page_info(const Reader& reader, const Inherited& found,
                                  const Object* user_unit, std::size_t index);

// Page `index`'s label in the page list: its number, counted from 1.
std::string page_number_label(std::size_t index) {
  char text[24];
  const auto end = std::to_chars(std::begin(text), std::end(text), index + 1).ptr;
  return std::string(text, end);
}

// The labels of pages met in order, each the one before counted on in its digits: writing
// every number out anew cost more than the rest of a page's entry.
class PageNumbers {
 public:
  const std::string& label(std::size_t index) {
    if (index != next_) {
      text_ = page_number_label(index);
    } else {
      std::size_t at = text_.size();
      while (at > 0 && text_[at - 1] == '9') text_[--at] = '0';
      if (at == 0)
        text_.insert(text_.begin(), '1');
      else
        ++text_[at - 1];
    }
    next_ = index + 1;
    return text_;
  }

 private:
  std::string text_ = "0";
  std::size_t next_ = 0;
};

// The entries of the page met last whose values are held by the caller's page list, and
// the page list's entry they gave: pages in a row mostly hold the very same values (one
// media box shared between them, the same ancestors' entries), which give the same entry
// but for its label.
struct LastPageInfo {
  const Object* media = nullptr;
  const Object* crop = nullptr;
  const Object* rotate = nullptr;
  const Object* user_unit = nullptr;
  // Whether a page was met. One whose entry could not be made drops the list, which then
  // asks no more.
  bool held = false;
  PageInfo info;

  bool same(const Inherited& found, const Object* unit) const {
    return held && found.media.object == media && found.crop.object == crop &&
           found.rotate.object == rotate && unit == user_unit;
  }
};

// The page nodes of one walk.
struct Walked {
  std::vector<Node> pages;
  // The inner nodes, when every node is typed and named by its current generation: the
  // structure view's page walk then meets these nodes and lists these pages.
  std::optional<std::vector<structure::ObjId>> inner;
  // The pages are the object layer's, whose dictionaries hold what their ancestors set:
  // what the /Parent chain would give is already on each page.
  bool filled = false;
  // Then their entries in the page list, read as each page was met (its entries looked at
  // once), or, when one of them is written in a way the reader would judge, nothing.
  std::optional<std::vector<PageInfo>> infos;
};

// Where both walks of the tree begin: the root on the stack and seen, the pages its /Count
// promises, and the inner nodes met while the walk is still the structure view's.
struct WalkStart {
  bool as_structure = false;
  std::vector<structure::ObjId> inner;
  std::uint64_t expected = 0;
  std::vector<WalkFrame> stack;
  SeenNumbers seen;

  // The pages of a finished walk, when they are as many as the root promised.
  std::optional<Walked> finish(Walked out) {
    if (out.pages.size() != expected) return std::nullopt;
    if (as_structure) out.inner = std::move(inner);
    return out;
  }
};

// Nothing when the root is no inner node with a count.
std::optional<WalkStart> start_walk(const Reader& reader, const Node& root) {
  auto root_info = node_info(reader, root);
  if (!root_info || !root_info->intermediate || root_info->count < 0) return std::nullopt;
  WalkStart start{root_info->typed && reader.current({root.num, root.gen}),
                  {{root.num, root.gen}},
                  static_cast<std::uint64_t>(root_info->count),
                  {},
                  SeenNumbers(reader.number_bound())};
  start.stack.push_back({root, std::move(*root_info), 0, 0});
  start.seen.insert(root.num);
  return start;
}

// The page nodes in one walk, when the tree is consistent as the reader's own walk
// requires; nothing otherwise.
std::optional<Walked> walk(const Reader& reader, const Node& root) {
  auto start = start_walk(reader, root);
  if (!start) return std::nullopt;
  auto& [as_structure, inner, expected, stack, seen] = *start;
  std::vector<Node> pages;
  while (true) {
    if (!pop_walked(stack, pages.size())) return std::nullopt;
    if (stack.empty()) break;
    WalkFrame& top = stack.back();
    const auto& kids = *top.info.kid_array->object->as_array();
    auto kid = node_at(reader, kids[top.next++]);
    if (!kid || !seen.insert(kid->num)) return std::nullopt;
    auto info = node_info(reader, *kid);
    if (!info) return std::nullopt;
    if (as_structure && !(info->typed && reader.current({kid->num, kid->gen})))
      as_structure = false;
    if (info->intermediate) {
      if (as_structure) inner.push_back({kid->num, kid->gen});
      if (stack.size() >= MAX_TREE_DEPTH) return std::nullopt;
      const std::size_t before = pages.size();
      stack.push_back({std::move(*kid), std::move(*info), 0, before});
    } else {
      pages.push_back(std::move(*kid));
      if (pages.size() > expected) return std::nullopt;
    }
  }
  return start->finish(Walked{std::move(pages), std::nullopt});
}

// The cross-reference entries of numbers asked mostly in rising order, as the pages of a
// tree are numbered: a few steps forward from the last one found, else a search.
class Entries {
 public:
  explicit Entries(const folium_cos::document::XrefIndex& xref) : xref_(xref), at_(xref.begin()) {}
  const folium_cos::document::XrefEntry* find(std::uint32_t num) {
    std::size_t steps = 0;
    while (at_ != xref_.end() && at_->first < num && steps++ < MAX_STEPS) ++at_;
    if (at_ == xref_.end() || at_->first != num) at_ = xref_.find(num);
    return at_ == xref_.end() ? nullptr : &at_->second;
  }

 private:
  static constexpr std::size_t MAX_STEPS = 8;
  const folium_cos::document::XrefIndex& xref_;
  folium_cos::document::XrefIndex::const_iterator at_;
};

// The walk `walk` would make, taken from `listed`, the object layer's own walk of the same
// unedited tree, whose pages are read already: only the inner nodes are read here, each page
// is checked where the tree lists it. Nothing whenever the two walks could differ: then
// `walk` reads the tree itself. They agree when every page stands where the object layer
// listed it, as a /Type /Page dictionary with no /Kids or /Count, whose /Parent and every
// inner node's /Parent name the node that lists it (so that the /Parent chain is the path
// the object layer inherited along, and the root has none), at most MAX_PARENT_STEPS below
// the root, and when the object's stream, for a page stored in one, decodes within the
// document's limit, as a load of the page would require.
std::optional<Walked> walk_listed(const Reader& reader, const Document& doc, const Node& root,
                                  const folium_model::PageList& listed) {
  if (!doc.slots.empty() || listed.has_direct_kids() || listed.has_stream_nodes() ||
      root.dict->get("Parent"))
    return std::nullopt;
  auto start = start_walk(reader, root);
  if (!start || listed.size() != start->expected) return std::nullopt;
  auto& [as_structure, inner, expected, stack, seen] = *start;
  Entries entries(doc.xref());
  // Each object stream met, whether it decodes within the limit. Pages alternate between a
  // few streams, and a look in the stream cache costs far more than one here.
  std::unordered_map<std::uint32_t, bool> within;
  std::uint32_t last_stream = 0;
  const bool* last_within = nullptr;
  // Whether the page object `num` loads as a load by `reader` would, and its generation as
  // the structure view names it.
  const auto loads = [&](std::uint32_t num, std::uint16_t& gen) {
    const auto* entry = entries.find(num);
    if (!entry) return false;
    if (entry->kind != folium_cos::document::XrefEntry::Kind::Compressed) {
      gen = entry->gen;
      return true;
    }
    gen = 0;
    // Pages in a row mostly lie in the same stream.
    if (last_within && last_stream == entry->stream) return *last_within;
    auto [at, fresh] = within.try_emplace(entry->stream, false);
    if (fresh) {
      // Judged by the stream's size alone: asking the objects already loaded for a member
      // would read that member whole, and its stream again once the open has let it go.
      const auto size = doc.objstm_size(entry->stream);
      at->second = size && *size <= doc.decode_limit;
    }
    last_stream = entry->stream;
    last_within = &at->second;
    return at->second;
  };
  std::vector<Node> pages;
  pages.reserve(listed.size());
  std::optional<std::vector<PageInfo>> infos(std::in_place);
  infos->reserve(listed.size());
  LastPageInfo last;
  PageNumbers numbers;
  while (true) {
    if (!pop_walked(stack, pages.size())) return std::nullopt;
    if (stack.empty()) break;
    WalkFrame& top = stack.back();
    const std::size_t at = top.next++;
    const auto& kids = *top.info.kid_array->object->as_array();
    const auto ref = kids[at].as_ref();
    if (!ref) return std::nullopt;
    const std::uint32_t parent = top.node.num;
    if (pages.size() < listed.size()) {
      const folium_model::Page& page = listed[pages.size()];
      if (page.reference == *ref && page.parent.num == parent && page.slot == at) {
        if (stack.size() > MAX_PARENT_STEPS || !seen.insert(ref->num)) return std::nullopt;
        const folium_model::PageDict& dict = page.dict;
        const folium_model::PageEntries found = dict.entries();
        const auto up = found.parent ? found.parent->as_ref() : std::nullopt;
        std::uint16_t gen = 0;
        if (!found.type || found.type->as_name() != "Page" || found.kids || found.count || !up ||
            up->num != parent || !loads(ref->num, gen))
          return std::nullopt;
        if (gen != ref->gen) as_structure = false;
        // Its entries are read here, held by `listed`, which the caller keeps past the page
        // list: no count is taken on a page that the store's other readers are counting on
        // other threads, and no page is looked at a second time.
        pages.push_back({ref->num, ref->gen, nullptr, nullptr});
        if (infos) {
          Inherited boxes;
          if (found.media_box) boxes.media.object = found.media_box;
          if (found.crop_box) boxes.crop.object = found.crop_box;
          if (found.rotate) boxes.rotate.object = found.rotate;
          // The values are the listed pages', alive until the list is done: the same
          // addresses are the same values, read the same way.
          if (last.same(boxes, found.user_unit)) {
            infos->push_back(PageInfo{numbers.label(pages.size() - 1), last.info.visible_box,
                                      last.info.size, last.info.rotation});
            continue;
          }
          auto info = page_info(reader, boxes, found.user_unit, pages.size() - 1);
          last.media = boxes.media.object;
          last.crop = boxes.crop.object;
          last.rotate = boxes.rotate.object;
          last.user_unit = found.user_unit;
          last.held = true;
          if (info) {
            last.info = *info;
            infos->push_back(std::move(*info));
          } else {
            infos.reset();
          }
        }
        continue;
      }
    }
    // Not the next page listed: an inner node, or the walks differ.
    auto kid = node_at(reader, kids[at]);
    if (!kid || !seen.insert(kid->num)) return std::nullopt;
    auto info = node_info(reader, *kid);
    const auto up = kid->dict->reference("Parent");
    if (!info || !info->intermediate || !info->typed || !up || up->num != parent ||
        stack.size() >= MAX_PARENT_STEPS)
      return std::nullopt;
    if (as_structure && !reader.current({kid->num, kid->gen})) as_structure = false;
    if (as_structure) inner.push_back({kid->num, kid->gen});
    const std::size_t before = pages.size();
    stack.push_back({std::move(*kid), std::move(*info), 0, before});
  }
  return start->finish(Walked{std::move(pages), std::nullopt, true, std::move(infos)});
}

// One walk up the /Parent chain for all three entries; false when the chain cannot be
// followed plainly.
bool inherited(const Reader& reader, const Node& page, Inherited& out) {
  const Node* node = &page;
  Node parent_node;
  // At most MAX_PARENT_STEPS + 1 numbers: a look through them costs less than a set.
  std::array<std::uint32_t, MAX_PARENT_STEPS + 1> visited{page.num};
  std::size_t visited_count = 1;
  for (std::size_t step = 0;; ++step) {
    for (auto [key, slot] : {std::pair<std::string_view, Held*>{"MediaBox", &out.media},
                             {"CropBox", &out.crop},
                             {"Rotate", &out.rotate}})
      if (!slot->object)
        if (const Object* v = node->dict->get(key)) *slot = Held{node->holder, v};
    if (out.media.object && out.crop.object && out.rotate.object) return true;
    const Object* parent = node->dict->get("Parent");
    if (!parent) return true;
    if (step == MAX_PARENT_STEPS) return false;
    auto next = node_at(reader, *parent);
    if (!next) return false;
    const auto seen_end = visited.begin() + visited_count;
    if (std::find(visited.begin(), seen_end, next->num) != seen_end) return false;
    visited[visited_count++] = next->num;
    parent_node = std::move(*next);
    node = &parent_node;
  }
}

// A box as the reader reads it: the first four numbers, ordered; `out` is left alone
// when no node has the box. False when the entry is written in any other way.
bool box(const Reader& reader, const Held& found, std::array<float, 4>& out) {
  if (!found.object) return true;
  auto held = reader.follow(found.holder, *found.object);
  if (!held) return false;
  const auto* arr = held->object->as_array();
  if (!arr || arr->size() < 4) return false;
  std::array<float, 4> v{};
  for (std::size_t i = 0; i < 4; ++i) {
    const Object& e = (*arr)[i];
    if (e.kind() != Object::Kind::Integer && e.kind() != Object::Kind::Real) return false;
    v[i] = static_cast<float>(*e.as_f64());
  }
  out = {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
  return true;
}

// The page's entry as `found` gives its inheritable entries.
std::optional<PageInfo> page_info(const Reader& reader, const Inherited& found,
                                  const Object* user_unit, std::size_t index) {
  // Letter when no node has a /MediaBox; the crop box is the media box when absent.
  std::array<float, 4> media{0, 0, 612, 792};
  if (!box(reader, found.media, media)) return std::nullopt;
  std::array<float, 4> crop = media;
  if (!box(reader, found.crop, crop)) return std::nullopt;
  std::int64_t rotate = 0;
  if (found.rotate.object) {
    auto held = reader.follow(found.rotate.holder, *found.rotate.object);
    if (!held || held->object->kind() != Object::Kind::Integer) return std::nullopt;
    rotate = std::get<std::int64_t>(held->object->value);
    if (rotate < std::numeric_limits<int>::min() || rotate > std::numeric_limits<int>::max())
      return std::nullopt;
  }
  float unit = 1.0F;
  if (const Object* u = user_unit) {
    if (u->kind() != Object::Kind::Integer && u->kind() != Object::Kind::Real) return std::nullopt;
    unit = static_cast<float>(*u->as_f64());
  }
  return PageInfo::make(page_number_label(index), media, crop, rotate, unit);
}

bool digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// "d.d" as the reader's version number (17 for "1.7"), else nothing.
std::optional<int> version_of(std::string_view text) {
  if (text.size() != 3 || !digit(text[0]) || text[1] != '.' || !digit(text[2])) return std::nullopt;
  return (text[0] - '0') * 10 + (text[2] - '0');
}

}  // namespace

std::optional<PlainPages> plain_pages(std::span<const std::uint8_t> bytes, const Document& doc,
                                      const structure::LazyStructure::Kept& kept,
                                      const folium_model::PageList* listed) {
  // The header: "%PDF-d.d" at the very start, ending the line or followed by a space.
  constexpr std::string_view HEAD = "%PDF-";
  if (bytes.size() < 9 || std::memcmp(bytes.data(), HEAD.data(), HEAD.size()) != 0)
    return std::nullopt;
  const std::string_view header(reinterpret_cast<const char*>(bytes.data()) + 5, 3);
  auto version = version_of(header);
  const std::uint8_t after = bytes[8];
  if (!version || !(after == '\r' || after == '\n' || after == ' ' || after == '\t'))
    return std::nullopt;
  if (!doc.repairs().empty() || doc.security || doc.trailer.get("Encrypt")) return std::nullopt;

  const Reader reader(doc, kept);
  const auto root_ref = doc.root();
  if (!root_ref) return std::nullopt;
  const auto catalog = reader.load(root_ref->num);
  if (!catalog || !catalog->as_dict()) return std::nullopt;
  const Dict& cat = *catalog->as_dict();
  if (const Object* v = cat.get("Version")) {
    // The catalog's /Version wins over the header when it is a name.
    if (v->as_ref()) return std::nullopt;
    if (const auto name = v->as_name()) {
      version = version_of(*name);
      if (!version) return std::nullopt;
    }
  }
  const Object* pages_entry = cat.get("Pages");
  if (!pages_entry) return std::nullopt;
  const auto root = node_at(reader, *pages_entry);
  if (!root) return std::nullopt;
  auto walked = listed ? walk_listed(reader, doc, *root, *listed) : std::nullopt;
  if (!walked) walked = walk(reader, *root);
  if (!walked || walked->pages.empty()) return std::nullopt;
  const auto* nodes = &walked->pages;

  PlainPages out;
  out.from_listed = walked->filled;
  const int c = std::clamp(*version, 10, 29);
  out.version = std::to_string(c / 10) + "." + std::to_string(c % 10);
  if (walked->filled) {
    if (!walked->infos) return std::nullopt;
    out.pages = std::move(*walked->infos);
  } else {
    out.pages.reserve(nodes->size());
    for (std::size_t i = 0; i < nodes->size(); ++i) {
      const Node& node = (*nodes)[i];
      Inherited found;
      if (!inherited(reader, node, found)) return std::nullopt;
      auto page = page_info(reader, found, node.dict->get("UserUnit"), i);
      if (!page) return std::nullopt;
      out.pages.push_back(std::move(*page));
    }
  }
  // The catalog too must be named by its current generation for the view to reach it.
  if (walked->inner && reader.current(*root_ref)) {
    PageTree tree;
    tree.inner = std::move(*walked->inner);
    tree.pages.reserve(nodes->size());
    for (const Node& n : *nodes) tree.pages.push_back({n.num, n.gen});
    out.tree = std::move(tree);
  }
  return out;
}

}  // namespace folium_render::inspect::detail
