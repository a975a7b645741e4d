// What a combined document takes from its parts besides their pages: the parts' outlines
// beneath one bookmark per part, and their embedded files in one name tree.

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "folium/organize/combine.hpp"
#include "src/objects.hpp"

namespace folium_organize::import {
namespace {

using folium_cos::object::Array;
using folium_cos::object::PdfString;

std::optional<std::int64_t> whole_count(const Object* count) {
  if (!count) return std::nullopt;
  if (const auto n = count->as_int(); n && count->kind() == Object::Kind::Integer) return n;
  if (count->kind() == Object::Kind::Real) {
    const double v = *count->as_f64();
    if (!std::isfinite(v) || v != std::floor(v)) return std::nullopt;
    if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
  }
  return std::nullopt;
}

bool holds_reference(const Object& value) {
  std::vector<const Object*> stack{&value};
  while (!stack.empty()) {
    const Object* o = stack.back();
    stack.pop_back();
    if (o->as_ref()) return true;
    if (const auto* a = o->as_array())
      for (const Object& e : *a) stack.push_back(&e);
    if (const Dict* d = o->dict_view())
      for (const auto& [k, v] : *d) stack.push_back(&v);
  }
  return false;
}

void read_names(const Document& doc, const Object& node, std::size_t depth,
                std::unordered_set<ObjRef>& visited, std::vector<NameEntry>& entries) {
  if (depth >= MAX_NAME_TREE_READ_DEPTH || entries.size() >= MAX_NAME_TREE_ENTRIES) return;
  if (const auto ref = node.as_ref())
    if (!visited.insert(*ref).second) return;
  const auto resolved = doc.resolve(node);
  const Dict* d = resolved->dict_view();
  if (!d) return;
  if (const Object* names = d->get("Names")) {
    const auto list = doc.resolve(*names);
    if (const auto* a = list->as_array()) {
      for (std::size_t i = 0; i + 1 < a->size(); i += 2) {
        if (entries.size() >= MAX_NAME_TREE_ENTRIES) return;
        const auto key = doc.resolve((*a)[i]);
        if (const auto* s = key->as_string()) entries.emplace_back(s->bytes, (*a)[i + 1]);
      }
    }
  }
  if (const Object* kids = d->get("Kids")) {
    const auto list = doc.resolve(*kids);
    if (const auto* a = list->as_array())
      for (const Object& kid : *a) read_names(doc, kid, depth + 1, visited, entries);
  }
}

}  // namespace

std::vector<OutlineNode> source_outline(const Document& source, const RefMap& page_map) {
  const auto catalog = detail::catalog_dict(source);
  if (!catalog) return {};
  const Object* outlines = catalog->get("Outlines");
  if (!outlines) return {};
  const auto root = source.resolve(*outlines);
  const Dict* d = root->dict_view();
  const auto first = d ? d->reference("First") : std::nullopt;
  if (!first) return {};
  // Only destinations are mapped, which writes nothing into the copier's target.
  Document scratch = Document::new_empty();
  Copier copier(source, scratch, {}, page_map);
  std::size_t budget = MAX_OUTLINE_ITEMS;
  return outline_level(copier, first, 0, budget);
}

std::vector<OutlineNode> outline_level(Copier& copier, std::optional<ObjRef> first,
                                       std::size_t depth, std::size_t& budget) {
  std::vector<OutlineNode> out;
  if (depth >= MAX_OUTLINE_DEPTH) return out;
  const Document& source = copier.source();
  std::unordered_set<ObjRef> visited;
  std::optional<ObjRef> current = first;
  while (current) {
    if (!visited.insert(*current).second || budget == 0) break;
    --budget;
    const auto object = source.get(current->num);
    const Dict* d = object->dict_view();
    if (!d) break;
    current = d->reference("Next");
    OutlineNode node;
    // Title, colour and flags are plain values; one that still holds a reference would
    // name an object of the source, so it is left out.
    const auto copied = [&](std::string_view key) -> std::optional<Object> {
      const Object* v = d->get(key);
      if (!v) return std::nullopt;
      Object value = *source.resolve(*v);
      if (holds_reference(value)) return std::nullopt;
      return value;
    };
    node.title = copied("Title");
    node.colour = copied("C");
    node.flags = copied("F");
    std::optional<Object> destination;
    if (const Object* dest = d->get("Dest")) {
      destination = *dest;
    } else if (const Object* a = d->get("A")) {
      const auto action = source.resolve(*a);
      if (const Dict* ad = action->dict_view())
        if (ad->name("S") == std::optional<std::string_view>("GoTo"))
          if (const Object* to = ad->get("D")) destination = *to;
    }
    if (destination) node.destination = copier.map_dest_depth(*destination, 0);
    const auto count = whole_count(d->get("Count"));
    node.open = count && *count > 0;
    if (const auto child = d->reference("First"))
      node.children = outline_level(copier, child, depth + 1, budget);
    out.push_back(std::move(node));
  }
  return out;
}

std::expected<WrittenLevel, OrganizeError> write_outline_level(
    Document& doc, ObjRef parent, const std::vector<OutlineNode>& nodes) {
  WrittenLevel level;
  for (const OutlineNode& node : nodes) {
    const ObjRef item = doc.add(Object{});
    Dict d;
    if (node.title) d.set("Title", *node.title);
    if (node.colour) d.set("C", *node.colour);
    if (node.flags) d.set("F", *node.flags);
    if (node.destination) d.set("Dest", *node.destination);
    d.set("Parent", parent);
    if (level.last) {
      d.set("Prev", *level.last);
      const ObjRef before = *level.last;
      auto linked = doc.update_dict(before.num, before.gen, [&](Dict& b) { b.set("Next", item); });
      if (!linked) return std::unexpected(OrganizeError::cos_error(linked.error()));
    }
    auto children = write_outline_level(doc, item, node.children);
    if (!children) return std::unexpected(children.error());
    if (children->count > 0) {
      d.set("First", *children->first);
      d.set("Last", *children->last);
      const auto n = static_cast<std::int64_t>(children->count);
      d.set("Count", node.open ? n : -n);
    }
    doc.set(item.num, item.gen, Object(std::move(d)));
    if (!level.first) level.first = item;
    level.last = item;
    ++level.count;
  }
  return level;
}

std::expected<void, OrganizeError> add_outline(Document& doc, const std::vector<Mark>& marks) {
  if (marks.empty()) return {};
  const ObjRef root = doc.add(Object{});
  std::vector<ObjRef> items;
  items.reserve(marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) items.push_back(doc.add(Object{}));
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Mark& mark = marks[i];
    Dict d;
    d.set("Title", Object(PdfString::text(mark.title)));
    d.set("Parent", root);
    d.set("Dest", Object(Array{Object(mark.first_page), Object::name("Fit")}));
    if (i > 0) d.set("Prev", items[i - 1]);
    if (i + 1 < items.size()) d.set("Next", items[i + 1]);
    auto written = write_outline_level(doc, items[i], mark.nodes);
    if (!written) return std::unexpected(written.error());
    if (written->count > 0) {
      d.set("First", *written->first);
      d.set("Last", *written->last);
      d.set("Count", -static_cast<std::int64_t>(written->count));
    }
    doc.set(items[i].num, items[i].gen, Object(std::move(d)));
  }
  Dict top;
  top.set("Type", Object::name("Outlines"));
  top.set("First", items.front());
  top.set("Last", items.back());
  top.set("Count", static_cast<std::int64_t>(marks.size()));
  doc.set(root.num, root.gen, Object(std::move(top)));
  const auto catalog = doc.root();
  if (!catalog) return std::unexpected(OrganizeError::no_page_tree());
  auto done = doc.update_dict(catalog->num, catalog->gen, [&](Dict& c) {
    c.set("Outlines", root);
    c.set("PageMode", Object::name("UseOutlines"));
  });
  if (!done) return std::unexpected(OrganizeError::cos_error(done.error()));
  return {};
}

void name_tree_entries(const Document& doc, const Object& node, std::size_t depth,
                       std::vector<NameEntry>& entries) {
  std::unordered_set<ObjRef> visited;
  read_names(doc, node, depth, visited, entries);
}

void collect_attachments(Document& target, const Document& source,
                         std::vector<NameEntry>& entries) {
  const auto catalog = detail::catalog_dict(source);
  if (!catalog) return;
  const Object* names = catalog->get("Names");
  if (!names) return;
  const auto resolved = source.resolve(*names);
  const Dict* d = resolved->dict_view();
  const Object* files = d ? d->get("EmbeddedFiles") : nullptr;
  if (!files) return;
  std::vector<NameEntry> found;
  name_tree_entries(source, *files, 0, found);
  Copier copier(source, target);
  for (auto& [name, value] : found)
    entries.emplace_back(std::move(name), copier.copy_value(value, std::nullopt));
}

std::expected<void, OrganizeError> set_attachments(Document& target,
                                                   std::vector<NameEntry> entries) {
  if (entries.empty()) return {};
  std::unordered_set<std::string> used;
  for (auto& entry : entries) {
    if (used.insert(entry.first).second) continue;
    for (std::size_t n = 2;; ++n) {
      std::string candidate = entry.first + " (" + std::to_string(n) + ")";
      if (used.insert(candidate).second) {
        entry.first = std::move(candidate);
        break;
      }
    }
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const NameEntry& a, const NameEntry& b) { return a.first < b.first; });
  Array list;
  list.reserve(entries.size() * 2);
  for (auto& [name, value] : entries) {
    list.emplace_back(PdfString{std::move(name), false});
    list.push_back(std::move(value));
  }
  Dict node;
  node.set("Names", Object(std::move(list)));
  const ObjRef tree = target.add(std::move(node));
  const auto catalog = target.root();
  if (!catalog) return std::unexpected(OrganizeError::no_page_tree());
  Object copy = *target.get(catalog->num);
  Dict* c = copy.dict_view_mut();
  if (!c) return std::unexpected(OrganizeError::not_dictionary(*catalog));
  Dict names;
  std::optional<ObjRef> held;
  if (const Object* n = c->get("Names")) {
    if (const Dict* direct = n->as_dict()) {
      names = *direct;
    } else if (const auto ref = n->as_ref()) {
      // A names dictionary of its own keeps its other trees where they are.
      const auto object = target.get(ref->num);
      if (const Dict* d = object->dict_view()) {
        names = *d;
        held = ref;
      }
    }
  }
  names.set("EmbeddedFiles", tree);
  if (held) {
    target.set(held->num, held->gen, Object(std::move(names)));
    return {};
  }
  c->set("Names", Object(std::move(names)));
  target.set(catalog->num, catalog->gen, std::move(copy));
  return {};
}

}  // namespace folium_organize::import
