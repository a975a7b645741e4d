// The datasets packet as a small owned tree, the data paths that place form objects in
// it, the tree's in-memory edits, and the lookups in the fields the XFA writer produced.

#include <algorithm>
#include <charconv>

#include "folium/cos/ascii.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/packets.hpp"
#include "src/text_util.hpp"
#include "src/xml.hpp"

namespace folium_xfa::data {

namespace {

// Checked against the raw text before the parser sees it, so markup nested deeper than this is
// turned away without being parsed.
constexpr std::size_t kMaxTextDepth = 1024;
constexpr std::size_t kMaxNodes = kMaxDataTreeNodes;
// Bounds the recursion of both to_node and named_within.
constexpr std::size_t kMaxTreeLevel = 64;
constexpr std::size_t kMaxJoined = 1000;
constexpr std::size_t kMaxSomIndex = 100000;

// Copies an element and what lies below it out of the XML document. Child elements win over text:
// once one child has been kept, text standing beside it is dropped and the value stays empty.
DataNode to_node(xml::Node element, std::size_t level) {
  DataNode out;
  out.name = std::string(element.local_name());
  // An element at level 64 keeps no children and becomes a leaf, which ends the recursion.
  if (level < kMaxTreeLevel) {
    for (xml::Node c = element.first_child_element(); c; c = c.next_sibling_element())
      out.children.push_back(to_node(c, level + 1));
  }
  if (!out.children.empty()) return out;
  for (xml::Node c = element.first_child(); c; c = c.next_sibling()) {
    switch (c.kind()) {
      case xml::NodeKind::Text:
      // The text of a comment counts towards the value just as plain text does.
      case xml::NodeKind::Comment:
        out.value += c.text();
        break;
      case xml::NodeKind::Element:
        // Reached only at the level limit, since above it a child element would have filled the
        // children and returned already. Just the leading text of each child is taken.
        if (xml::Node first = c.first_child(); first.is_text()) out.value += first.text();
        break;
      case xml::NodeKind::Instruction:
        break;
    }
  }
  return out;
}

// The index counts only siblings of the same name: among the children a, b, a the step a[1] finds
// the third node. The pointer leads into node.children, so adding or erasing siblings invalidates
// it.
const DataNode* child_at(const DataNode& node, const Step& step) {
  std::size_t seen = 0;
  for (const DataNode& c : node.children) {
    if (c.name != step.name) continue;
    if (seen++ == step.index) return &c;
  }
  return nullptr;
}

// The index of a SOM piece's brackets: an unsigned decimal, anything else 0, capped.
std::size_t som_index(std::string_view inside) {
  while (!inside.empty() && inside.back() == ']') inside.remove_suffix(1);
  // By now the closing brackets are gone: "3]" gives 3, "*]" gives 0 and "250000]" gives 100000.
  const auto n = text::parse_u64(inside);
  if (!n) return 0;
  return static_cast<std::size_t>(std::min<std::uint64_t>(*n, kMaxSomIndex));
}

// Searches below containers that have no name, trying a container's direct children before going
// deeper into it. The caller has already compared the names of the given nodes themselves.
const model::Node* named_within(const std::vector<model::Node>& nodes, std::string_view name,
                                std::size_t depth) {
  if (depth > kMaxTreeLevel) return nullptr;
  for (const model::Node& n : nodes) {
    // A named container closes the search: what it holds can be reached only by a path that goes
    // through its name.
    if (n.common().name) continue;
    const std::vector<model::Node>* kids = nullptr;
    if (const model::Subform* s = n.subform()) kids = &s->children;
    if (const model::Area* a = n.area()) kids = &a->children;
    if (!kids) continue;
    for (const model::Node& c : *kids)
      if (c.common().name && *c.common().name == name) return &c;
    if (const model::Node* found = named_within(*kids, name, depth + 1)) return found;
  }
  return nullptr;
}

}  // namespace

// Two steps, form1 with index 0 and row with index 2, become "form1[0].row[2]"; an empty path
// becomes an empty string.
std::string path_text(const DataPath& path) {
  std::string out;
  for (const Step& s : path) {
    if (!out.empty()) out += '.';
    out += s.name + '[' + std::to_string(s.index) + ']';
  }
  return out;
}

// An empty path leads to this node itself; the first step that finds no child ends the walk with
// null.
const DataNode* DataNode::walk(const DataPath& path) const {
  const DataNode* at = this;
  for (const Step& step : path) {
    at = child_at(*at, step);
    if (!at) return nullptr;
  }
  return at;
}

std::size_t DataNode::count(const DataPath& path, std::string_view child) const {
  const DataNode* at = walk(path);
  if (!at) return 0;
  return static_cast<std::size_t>(std::ranges::count_if(
      at->children, [&](const DataNode& c) { return c.name == child; }));
}

// The view points into the node, so it must not outlive the tree or an edit of that node. A node
// that is there but empty gives an empty view, not nothing.
std::optional<std::string_view> DataNode::text_at(const DataPath& path) const {
  const DataNode* at = walk(path);
  if (!at) return std::nullopt;
  return std::string_view(at->value);
}

std::optional<std::string> DataNode::value_at(const DataPath& path) const {
  const DataNode* at = walk(path);
  if (!at) return std::nullopt;
  // all_of holds for an empty range, so without the first test a leaf would be taken for a list
  // and lose its own value.
  const bool list = !at->children.empty() && std::ranges::all_of(at->children, [](const auto& c) {
    return c.name == "value";
  });
  // A node whose children are all named "value" is a list and is joined line by line with blank
  // entries left out: "A", " ", "B" gives "A" and "B" on two lines. Any other node answers with
  // its own value.
  if (!list) return at->value;
  std::string out;
  std::size_t kept = 0;
  for (const DataNode& c : at->children) {
    const std::string_view v = text::trim(c.value);
    if (v.empty()) continue;
    // The count goes up only for entries with text, so the join stops at the 1001st of those,
    // however many blank ones lie between.
    if (kept++ == kMaxJoined) break;
    if (!out.empty()) out += '\n';
    out += v;
  }
  return out;
}

// Walks the path and creates what is missing, giving null when a step's index is above the limit.
// Nodes made for the steps before that one stay in the tree.
DataNode* DataNode::ensure(const DataPath& path) {
  DataNode* at = this;
  for (const Step& step : path) {
    if (step.index > kMaxEnsureIndex) return nullptr;
    const std::size_t have = static_cast<std::size_t>(std::ranges::count_if(
        at->children, [&](const DataNode& c) { return c.name == step.name; }));
    // Earlier siblings are created too, because an index is only a position among equal names:
    // with one row present, row[3] adds three more.
    for (std::size_t i = have; i <= step.index; ++i) at->children.push_back({step.name, {}, {}});
    // Looked up only after the additions, as push_back may move the whole child vector and leave
    // older pointers dangling.
    at = const_cast<DataNode*>(child_at(*at, step));
  }
  return at;
}

void DataNode::apply(const DataOp& op) {
  if (const auto* set = std::get_if<Set>(&op)) {
    DataNode* at = ensure(set->path);
    // A value goes only into a leaf; a node with children is left as it is.
    if (at && at->children.empty()) at->value = set->value;
  } else if (const auto* inst = std::get_if<Instances>(&op)) {
    // Leaves before the subtraction below, which would wrap around for a count of zero.
    if (inst->count == 0) return;
    DataPath path = inst->path;
    // Asking for the last instance makes ensure add those before it, so a count of 3 asks for
    // index 2. Instances beyond the count are not taken away.
    path.push_back({inst->name, std::min(inst->count - 1, kMaxEnsureIndex)});
    (void)ensure(path);
  } else if (const auto* rm = std::get_if<Remove>(&op)) {
    if (rm->path.empty()) return;
    // For a path of one step this is empty and walk returns this node, so top-level children can
    // be removed too.
    const DataPath parent_path(rm->path.begin(), rm->path.end() - 1);
    DataNode* parent = const_cast<DataNode*>(walk(parent_path));
    if (!parent) return;
    const DataNode* target = child_at(*parent, rm->path.back());
    if (!target) return;
    // The pointer difference is the child's position in the vector. Later siblings of the same
    // name move down one index, which shifts the paths that name them.
    parent->children.erase(parent->children.begin() + (target - parent->children.data()));
  }
}

std::optional<DataNode> parse_datasets(std::string_view packets_text) {
  bool too_many = false;
  return parse_datasets(packets_text, too_many);
}

// Gives the "data" element as the root of the tree. The flag tells a text with too many nodes from
// the other failures, which all leave it false.
std::optional<DataNode> parse_datasets(std::string_view packets_text, bool& too_many) {
  too_many = false;
  if (xml_nesting_depth(packets_text) > kMaxTextDepth) return std::nullopt;
  auto doc = xml::Document::parse(packets_text, kMaxNodes);
  if (!doc) {
    too_many = doc.error().kind == xml::ParseError::Kind::TooManyNodes;
    return std::nullopt;
  }
  for (std::uint32_t i = 0; i < doc->size(); ++i) {
    const xml::Node n = doc->node(i);
    // Compares the local name, so the prefix in front of "datasets" does not matter.
    if (!n.is_element() || n.local_name() != "datasets") continue;
    const xml::Node data = n.child("data");
    // The first datasets element settles the result: without a data child the search ends instead
    // of trying another one.
    if (!data) return std::nullopt;
    return to_node(data, 0);
  }
  return std::nullopt;
}

// Pieces starting with '#' or '$' and empty pieces name no data node and are skipped, and a piece
// without brackets gets index 0: "$data.form1.#subform[0].row[2]" becomes form1[0], row[2].
DataPath som_to_path(std::string_view som) {
  DataPath out;
  std::size_t from = 0;
  while (from <= som.size()) {
    std::size_t dot = som.find('.', from);
    if (dot == std::string_view::npos) dot = som.size();
    const std::string_view piece = text::trim(som.substr(from, dot - from));
    // Stepping past the dot also ends the loop, since after the last piece this is one more than
    // the length.
    from = dot + 1;
    if (piece.empty() || piece.front() == '#' || piece.front() == '$') continue;
    const std::size_t open = piece.find('[');
    if (open == std::string_view::npos) {
      out.push_back({std::string(piece), 0});
    } else {
      out.push_back({std::string(piece.substr(0, open)), som_index(piece.substr(open + 1))});
    }
  }
  return out;
}

// A direct match wins over one inside a nameless container, even when that container comes
// earlier.
const model::Node* named(const std::vector<model::Node>& nodes, std::string_view name) {
  for (const model::Node& n : nodes)
    if (n.common().name && *n.common().name == name) return &n;
  return named_within(nodes, name, 1);
}

// Turns a form path into a data path by following the template and leaving out containers that
// have no level in the data. With an area named box, "form1[0].box[0].city[0]" becomes form1[0],
// city[0].
DataPath data_path(const model::Subform& root, std::string_view som) {
  DataPath out;
  const std::vector<model::Node>* current = nullptr;
  bool first = true;
  for (Step& step : som_to_path(som)) {
    if (!current) {
      // Only the first step may name the root. If it doesn't, there is no template level to follow
      // and the remaining steps are copied unchanged.
      if (first && root.common.name && *root.common.name == step.name) current = &root.children;
      first = false;
      out.push_back(std::move(step));
      continue;
    }
    first = false;
    const model::Node* found = named(*current, step.name);
    if (found && found->area()) {
      current = &found->area()->children;
      continue;
    }
    if (found && found->subform() && !found->subform()->data_level) {
      current = &found->subform()->children;
      continue;
    }
    // After a name that is no subform, or isn't found, the template gives no more guidance, so
    // later steps pass through as written.
    current = found && found->subform() ? &found->subform()->children : nullptr;
    out.push_back(std::move(step));
  }
  return out;
}

std::optional<std::string> text_of(const folium_cos::document::Document& store,
                                   const folium_cos::object::Dict& dict, std::string_view key) {
  const folium_cos::object::Object* v = dict.get(key);
  if (!v) return std::nullopt;
  const auto resolved = store.resolve(*v);
  if (const auto* s = resolved->as_string()) return s->to_text();
  return std::nullopt;
}

std::string som_of(const folium_cos::document::Document& store, const FieldDatum& field) {
  const auto obj = store.get(field.id.num);
  if (const auto* d = obj ? obj->dict_view() : nullptr)
    if (auto som = text_of(store, *d, "FLSom")) return *som;
  return field.name;
}

// Gives a check box's on and off values from the first two strings of the list. Other elements are
// skipped and hold no place, so the next string moves up.
std::pair<std::string, std::string> items_of(const folium_cos::document::Document& store,
                                             folium_cos::object::ObjRef field) {
  const auto obj = store.get(field.num);
  std::vector<std::string> texts;
  if (const auto* d = obj ? obj->dict_view() : nullptr) {
    if (const auto* items = d->get("FLItems")) {
      const auto resolved = store.resolve(*items);
      if (const auto* a = resolved->as_array())
        for (const auto& e : *a)
          if (const auto* s = e.as_string()) texts.push_back(s->to_text());
    }
  }
  if (texts.empty()) return {"1", ""};
  return {texts[0], texts.size() > 1 ? texts[1] : std::string()};
}

// An on value with text must match exactly, so "yes" against "1" is off. Against a blank on value,
// any text but the four negative words counts as on.
bool is_on(std::string_view value, std::string_view on) {
  const std::string_view v = text::trim(value);
  if (v == on) return true;
  if (v.empty()) return false;
  const std::string lower = folium_cos::ascii::ascii_lower(v);
  if (lower == "0" || lower == "no" || lower == "off" || lower == "false") return false;
  return text::trim(on).empty();
}

}  // namespace folium_xfa::data
