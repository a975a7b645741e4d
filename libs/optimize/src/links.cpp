// Links and bookmarks leading nowhere, and named destinations nothing uses. Every walk is a
// worklist with a bound: name trees at 64 levels, outlines at 100,000 items.

#include "folium/cos/catalog.hpp"
#include "folium/optimize/links.hpp"
#include "folium/cos/names.hpp"
#include "named.hpp"

#include <algorithm>
#include <deque>

namespace folium_optimize::links {
namespace {

using namespace folium_cos::names;
using folium_optimize::detail::named;

// Gathers the names a destination may use, from both places a catalog can keep them: the keys of
// its /Dests dictionary and the strings of the name tree under /Names. The two share one set, so
// valid() cannot tell which of them a name came from. Without a catalog the set is empty, and
// every named destination then counts as invalid.
Names known_names(const Document& doc) {
  Names known;
  const auto catalog = folium_cos::document::catalog_dict(doc);
  if (!catalog) return known;
  if (const Object* dests = catalog->get("Dests")) {
    const auto held = doc.resolve(*dests);
    if (const Dict* d = held->as_dict())
      for (const auto& [key, value] : *d) known.insert(key);
  }
  if (const auto root = names_tree(doc, *catalog))
    for (auto& [name, value] : tree_entries(doc, *root)) known.insert(std::move(name));
  return known;
}

// Rebuilds each page's /Annots without the links whose destination fails valid(). A link for which
// destination() finds nothing, such as one with a URI action, is kept. An error returns at once,
// and pages already rewritten stay rewritten.
std::expected<std::size_t, CosError> drop_links(Document& doc, std::span<const ObjRef> pages,
                                                const PageSet& set, const Names& known) {
  std::size_t dropped_all = 0;
  for (const ObjRef& page : pages) {
    const auto held = doc.get(page.num);
    const Dict* d = held->dict_view();
    const Object* annots = d ? d->get("Annots") : nullptr;
    if (!annots) continue;
    const auto list_held = doc.resolve(*annots);
    const Array* list = list_held->as_array();
    if (!list) continue;
    Array kept;
    std::size_t dropped = 0;
    for (const Object& entry : *list) {
      const auto annot = doc.resolve(entry);
      const Dict* a = annot->as_dict();
      if (a && named(*a, "Subtype", "Link")) {
        const auto target = destination(doc, *a);
        if (target && !valid(*target, set, known)) {
          ++dropped;
          continue;
        }
      }
      // The entry goes back as it stood, not as the resolved annotation, so an indirect annotation
      // remains a reference to the same object.
      kept.push_back(entry);
    }
    // A page that lost no link is not written at all. Otherwise the new array is set directly in
    // the page, even where /Annots was a reference, and the array it referred to is not changed.
    if (dropped == 0) continue;
    auto done = doc.update_dict(page.num, page.gen, [&](Dict& p) { p.set("Annots", std::move(kept)); });
    if (!done) return std::unexpected(done.error());
    dropped_all += dropped;
  }
  return dropped_all;
}

// Walks the outline from its /First item and strips invalid destinations. The items themselves
// stay, since removing one would mean relinking its siblings and parent.
std::expected<std::size_t, CosError> clear_outline(Document& doc, const PageSet& set,
                                                   const Names& known) {
  const auto catalog = folium_cos::document::catalog_dict(doc);
  if (!catalog) return 0;
  const Object* outlines = catalog->get("Outlines");
  if (!outlines) return 0;
  const auto top = doc.resolve(*outlines);
  const Dict* o = top->as_dict();
  const auto first = o ? o->reference("First") : std::nullopt;
  if (!first) return 0;
  std::size_t cleared = 0;
  std::vector<ObjRef> stack{*first};
  std::unordered_set<ObjRef> visited;
  while (!stack.empty()) {
    const ObjRef at = stack.back();
    stack.pop_back();
    // The insert comes first, so an item met twice, as in a /Next loop, is passed over the second
    // time. Once the set has outgrown the limit nothing more is pushed, and what remains on the
    // stack is merely drained.
    if (!visited.insert(at).second || visited.size() > MAX_OUTLINE_ITEMS) continue;
    const auto held = doc.get(at.num);
    const Dict* item = held->dict_view();
    if (!item) continue;
    // /Next is pushed before /First, so the child is popped first and the walk goes down before it
    // goes across. Both are read before the item is updated below.
    if (const auto next = item->reference("Next")) stack.push_back(*next);
    if (const auto child = item->reference("First")) stack.push_back(*child);
    const auto target = destination(doc, *item);
    if (!target || valid(*target, set, known)) continue;
    auto done = doc.update_dict(at.num, at.gen, [](Dict& e) {
      // Both keys go, because destination() looks at /A as soon as there is no /Dest.
      e.remove("Dest");
      e.remove("A");
    });
    if (!done) return std::unexpected(done.error());
    ++cleared;
  }
  return cleared;
}

// Points the /Names dictionary's /Dests at `node`.
std::expected<void, CosError> point_tree(Document& doc, ObjRef catalog, ObjRef node) {
  const auto held = doc.get(catalog.num);
  const Dict* c = held->dict_view();
  const Object* names = c ? c->get("Names") : nullptr;
  // With an indirect /Names the change belongs in the object it refers to. Otherwise the
  // dictionary lies inside the catalog and is edited there through the catalog's own update.
  if (names && names->as_ref()) {
    const ObjRef n = *names->as_ref();
    return doc.update_dict(n.num, n.gen, [&](Dict& d) { d.set("Dests", node); });
  }
  return doc.update_dict(catalog.num, catalog.gen, [&](Dict& d) {
    if (Object* inner = d.get_mut("Names"))
      if (Dict* nd = inner->as_dict_mut()) nd->set("Dests", node);
  });
}

// Replaces the destination name tree by a single node holding the used entries, and returns how
// many were left out. When every entry is used the existing tree is left as it is.
std::expected<std::size_t, CosError> prune_tree(Document& doc, ObjRef catalog_ref,
                                                const Dict& catalog, const Names& used) {
  const auto root = names_tree(doc, catalog);
  if (!root) return 0;
  auto entries = tree_entries(doc, *root);
  std::vector<std::pair<std::string, Object>> kept;
  for (auto& e : entries)
    if (used.contains(e.first)) kept.push_back(std::move(e));
  // Moving an entry out leaves its emptied slot in the vector, so entries.size() is still the full
  // count: 5 entries with 3 used give 2 dropped.
  const std::size_t dropped = entries.size() - kept.size();
  if (dropped == 0) return 0;
  // Readers search a name tree by key order, and entries gathered from several nodes need not be
  // in it. The stable sort also keeps entries of equal name in the order they were found.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // A /Names array alternates key and value, hence twice the room: kept entries b and a become [a,
  // value of a, b, value of b].
  Array flat;
  flat.reserve(kept.size() * 2);
  for (auto& [name, value] : kept) {
    flat.push_back(Object(PdfString{std::move(name), false}));
    flat.push_back(std::move(value));
  }
  Dict node;
  node.set("Names", std::move(flat));
  const ObjRef added = doc.add(std::move(node));
  if (auto pointed = point_tree(doc, catalog_ref, added); !pointed)
    return std::unexpected(pointed.error());
  return dropped;
}

// The same pruning for the catalog's /Dests dictionary, whose keys are the names. It reads the
// catalog copy its caller took earlier but writes to the document's catalog, so a change
// prune_tree has made to /Names there survives.
std::expected<std::size_t, CosError> prune_dests(Document& doc, ObjRef catalog_ref,
                                                 const Dict& catalog, const Names& used) {
  const Object* dests = catalog.get("Dests");
  if (!dests) return 0;
  const auto held = doc.resolve(*dests);
  const Dict* d = held->dict_view();
  if (!d) return 0;
  Dict kept;
  std::size_t dropped = 0;
  for (const auto& [key, value] : *d) {
    if (used.contains(key))
      kept.set(key, value);
    else
      ++dropped;
  }
  if (dropped == 0) return 0;
  // An indirect dictionary is replaced under its own number and generation, so the catalog's
  // reference to it still holds. A direct one has to be set in the catalog.
  if (const auto ref = dests->as_ref()) {
    doc.set(ref->num, ref->gen, Object(std::move(kept)));
    return dropped;
  }
  auto done = doc.update_dict(catalog_ref.num, catalog_ref.gen,
                              [&](Dict& c) { c.set("Dests", std::move(kept)); });
  if (!done) return std::unexpected(done.error());
  return dropped;
}

}  // namespace

// A destination can be named by a string or by a name object. Both come out as plain bytes, so
// they compare equal in a Names set.
std::optional<std::string> dest_name(const Object& d) {
  if (const auto* s = d.as_string()) return s->bytes;
  if (const auto n = d.as_name()) return std::string(*n);
  return std::nullopt;
}

// Finds where a link or bookmark leads: /Dest first, and only without it the /D of a GoTo action.
// Other actions give nothing, which callers take as nothing to check, not as invalid. The result
// is a copy, so it outlives the object it was read from.
std::optional<Object> destination(const Document& doc, const Dict& entries) {
  if (const Object* dest = entries.get("Dest")) return *doc.resolve(*dest);
  const Object* action = entries.get("A");
  if (!action) return std::nullopt;
  const auto held = doc.resolve(*action);
  const Dict* a = held->dict_view();
  if (!a || !named(*a, "S", "GoTo")) return std::nullopt;
  const Object* d = a->get("D");
  if (!d) return std::nullopt;
  return *doc.resolve(*d);
}

// An explicit destination is judged by its first element alone: a reference must be one of the
// pages, an integer must be a page index. With 3 pages, 2 is valid while 3 and -1 are not.
// Anything else must be a known name.
bool valid(const Object& destination, const PageSet& pages, const Names& known) {
  if (const Array* a = destination.as_array()) {
    if (a->empty()) return false;
    const Object& first = (*a)[0];
    if (const auto ref = first.as_ref()) return pages.refs.contains(*ref);
    if (first.kind() == Object::Kind::Integer) {
      const std::int64_t n = *first.as_int();
      return n >= 0 && static_cast<std::uint64_t>(n) < pages.count;
    }
    return false;
  }
  if (const auto name = dest_name(destination)) return known.contains(*name);
  return false;
}

std::optional<Object> names_tree(const Document& doc, const Dict& catalog) {
  const Object* names = catalog.get("Names");
  if (!names) return std::nullopt;
  const auto held = doc.resolve(*names);
  const Dict* d = held->dict_view();
  const Object* dests = d ? d->get("Dests") : nullptr;
  // The entry is returned unresolved, so a reference stays one and tree_entries can mark the root
  // as visited.
  return dests ? std::optional<Object>(*dests) : std::nullopt;
}

// Reads the tree breadth first into name and value pairs, in the order met and with duplicates
// kept. Values are left unresolved.
std::vector<std::pair<std::string, Object>> tree_entries(const Document& doc, const Object& root) {
  std::vector<std::pair<std::string, Object>> out;
  std::deque<std::pair<Object, std::size_t>> queue{{root, 0}};
  std::unordered_set<ObjRef> visited;
  while (!queue.empty()) {
    auto [node, depth] = std::move(queue.front());
    queue.pop_front();
    // The root has depth 0, so nodes at the limit are still read and their kids are not. The
    // visited set below covers only nodes given by reference.
    if (depth > MAX_TREE_DEPTH) continue;
    if (const auto ref = node.as_ref(); ref && !visited.insert(*ref).second) continue;
    const auto held = doc.resolve(node);
    const Dict* d = held->dict_view();
    if (!d) continue;
    if (const Object* names = d->get("Names")) {
      const auto list_held = doc.resolve(*names);
      if (const Array* list = list_held->as_array()) {
        // The bound i + 1 keeps a last key without a value out: a list of 5 yields the pairs at 0
        // and 2.
        for (std::size_t i = 0; i + 1 < list->size(); i += 2) {
          const auto key = doc.resolve((*list)[i]);
          if (const auto* s = key->as_string()) out.emplace_back(s->bytes, (*list)[i + 1]);
        }
      }
    }
    if (const Object* kids = d->get("Kids")) {
      const auto kids_held = doc.resolve(*kids);
      if (const Array* list = kids_held->as_array())
        for (const Object& kid : *list) queue.emplace_back(kid, depth + 1);
    }
  }
  return out;
}

// Collects names from /Dest entries and from the /D of GoTo, GoToR and GoToE actions at any
// nesting depth. It does not follow references, so the caller passes it each object in turn. The
// stack holds pointers into `object`, which must not change during the walk.
void referenced_names(const Object& object, Names& names) {
  std::vector<const Object*> stack{&object};
  while (!stack.empty()) {
    const Object* at = stack.back();
    stack.pop_back();
    if (const Array* a = at->as_array()) {
      for (const Object& e : *a) stack.push_back(&e);
      continue;
    }
    const Dict* d = at->dict_view();
    if (!d) continue;
    if (const Object* dest = d->get("Dest"))
      if (auto n = dest_name(*dest)) names.insert(std::move(*n));
    const auto s = d->name("S");
    if (s && (*s == "GoTo" || *s == "GoToR" || *s == "GoToE"))
      if (const Object* dd = d->get("D"))
        if (auto n = dest_name(*dd)) names.insert(std::move(*n));
    for (const auto& [key, value] : *d) stack.push_back(&value);
  }
}

std::expected<std::pair<std::size_t, std::size_t>, CosError> remove_invalid(
    Document& doc, std::span<const ObjRef> pages) {
  PageSet set{{pages.begin(), pages.end()}, pages.size()};
  // Taken once for both steps, as neither of them alters the named destinations.
  const Names known = known_names(doc);
  auto links = drop_links(doc, pages, set, known);
  if (!links) return std::unexpected(links.error());
  auto items = clear_outline(doc, set, known);
  if (!items) return std::unexpected(items.error());
  return std::pair{*links, *items};
}

std::expected<std::size_t, CosError> remove_unreferenced_dests(Document& doc) {
  const auto root = doc.root();
  if (!root) return 0;
  const auto catalog = folium_cos::document::catalog_dict(doc).value_or(Dict{});
  Names used;
  // Every numbered object is scanned, whether or not anything leads to it, so a name used in an
  // unreachable object still keeps its entry.
  for (const std::uint32_t num : doc.object_numbers()) referenced_names(*doc.get(num), used);
  referenced_names(Object(catalog), used);
  auto tree = prune_tree(doc, *root, catalog, used);
  if (!tree) return std::unexpected(tree.error());
  auto dests = prune_dests(doc, *root, catalog, used);
  if (!dests) return std::unexpected(dests.error());
  // A name dropped from both the tree and the dictionary counts twice.
  return *tree + *dests;
}

}  // namespace folium_optimize::links
