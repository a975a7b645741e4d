// Taking out what pointed at deleted pages: their widgets from the field tree, and every
// destination that led to them from named destinations, bookmarks, links and the open
// action.

#include "folium/organize/cleanup.hpp"

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "folium/cos/listed.hpp"
#include "folium/organize/outline.hpp"
#include "src/objects.hpp"

namespace folium_organize {
namespace {

using folium_cos::document::listed_refs;
using folium_cos::object::Array;
using Pages = std::unordered_set<ObjRef>;
using Names = std::unordered_set<std::string>;

bool leads_to(const Document& doc, const Object& destination, const Pages& removed) {
  const auto target = detail::target_page(doc, destination);
  return target && removed.contains(*target);
}

// The annotations of `subtype` that the page lists by reference; one that cannot be
// loaded counts as none.
std::vector<ObjRef> annotations_of(const Document& doc, ObjRef page, std::string_view subtype) {
  std::vector<ObjRef> out;
  const auto object = doc.get(page.num);
  const Dict* d = object->dict_view();
  if (!d) return out;
  for (const ObjRef ref : listed_refs(doc, d->get("Annots"))) {
    const auto annot = doc.get(ref.num);
    const Dict* a = annot->dict_view();
    if (a && a->name("Subtype") == std::optional<std::string_view>(subtype)) out.push_back(ref);
  }
  return out;
}

// `value` resolved, without every reference to `widget`; nothing when it held none.
std::optional<Array> without(const Document& doc, const Object* value, ObjRef widget) {
  if (!value) return std::nullopt;
  const auto held = doc.resolve(*value);
  const auto* list = held->as_array();
  if (!list) return std::nullopt;
  Array kept;
  bool dropped = false;
  for (const Object& item : *list) {
    if (item.as_ref() == std::optional<ObjRef>(widget))
      dropped = true;
    else
      kept.push_back(item);
  }
  if (!dropped) return std::nullopt;
  return kept;
}

std::expected<void, OrganizeError> store_changed(Document& doc, ObjRef ref, auto&& change) {
  if (!detail::rewrite(doc, ref, change))
    return std::unexpected(OrganizeError::not_dictionary(ref));
  return {};
}

// A top-level field leaves the form's Fields.
std::expected<void, OrganizeError> leave_form(Document& doc, ObjRef field) {
  const auto catalog = detail::catalog_entry(doc);
  if (!catalog) return {};
  const Object* form = catalog->second.get("AcroForm");
  if (!form) return {};
  if (const Dict* direct = form->as_dict()) {
    auto fields = without(doc, direct->get("Fields"), field);
    if (!fields) return {};
    Dict changed = *direct;
    changed.set("Fields", std::move(*fields));
    return store_changed(doc, catalog->first,
                         [&](Dict& d) { d.set("AcroForm", std::move(changed)); });
  }
  const auto ref = form->as_ref();
  if (!ref) return {};
  const auto object = doc.get(ref->num);
  const Dict* d = object->dict_view();
  if (!d) return {};
  auto fields = without(doc, d->get("Fields"), field);
  if (!fields) return {};
  return store_changed(doc, *ref, [&](Dict& f) { f.set("Fields", std::move(*fields)); });
}

// ---- Named destinations ----

// Drops the entries of a legacy Dests dictionary that lead to removed pages.
bool prune_legacy(const Document& doc, Dict& dests, const Pages& removed, Names& dropped) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : dests)
    if (leads_to(doc, value, removed)) keys.push_back(key);
  for (std::string& key : keys) {
    dests.remove(key);
    dropped.insert(std::move(key));
  }
  return !keys.empty();
}

// Drops the (key, value) pairs of the node's own Names that lead to removed pages; gives
// whether any went.
bool prune_names(const Document& doc, Dict& node, const Pages& removed, Names& dropped) {
  const Object* names = node.get("Names");
  if (!names) return false;
  const auto held = doc.resolve(*names);
  const auto* list = held->as_array();
  if (!list) return false;
  Array kept;
  std::size_t i = 0;
  for (; i + 1 < list->size(); i += 2) {
    const Object& key = (*list)[i];
    const Object& value = (*list)[i + 1];
    if (leads_to(doc, value, removed)) {
      const auto held_key = doc.resolve(key);
      if (const auto* text = held_key->as_string()) dropped.insert(text->bytes);
      continue;
    }
    kept.push_back(key);
    kept.push_back(value);
  }
  if (i < list->size()) kept.push_back(list->back());
  if (kept.size() == list->size()) return false;
  node.set("Names", std::move(kept));
  return true;
}

// Prunes the name-tree nodes reachable from `start`, each object once, with an explicit
// stack: a tree of any depth neither exhausts the call stack nor loops. Kids arrays stay as
// they are, even where a kid's Names became empty.
std::expected<void, OrganizeError> prune_tree_ref(Document& doc, std::vector<ObjRef> start,
                                                  const Pages& removed, Names& dropped,
                                                  Pages& visited) {
  std::vector<ObjRef> stack(start.rbegin(), start.rend());
  while (!stack.empty()) {
    const ObjRef ref = stack.back();
    stack.pop_back();
    if (!visited.insert(ref).second) continue;
    const auto object = doc.get(ref.num);
    const Dict* d = object->dict_view();
    if (!d) continue;
    Dict node = *d;
    if (prune_names(doc, node, removed, dropped)) {
      if (auto done = store_changed(doc, ref, [&](Dict& n) { n = node; }); !done) return done;
    }
    const auto kids = listed_refs(doc, node.get("Kids"));
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (!visited.contains(*it)) stack.push_back(*it);
  }
  return {};
}

// The name dictionary's Dests: a direct root changed gives its replacement; a root held by
// reference is pruned in place.
std::expected<std::optional<Dict>, OrganizeError> prune_tree_slot(Document& doc, const Object& slot,
                                                                  const Pages& removed,
                                                                  Names& dropped) {
  Pages visited;
  if (const Dict* direct = slot.as_dict()) {
    Dict node = *direct;
    const bool changed = prune_names(doc, node, removed, dropped);
    auto done = prune_tree_ref(doc, listed_refs(doc, node.get("Kids")), removed, dropped, visited);
    if (!done) return std::unexpected(done.error());
    if (changed) return node;
    return std::nullopt;
  }
  if (const auto ref = slot.as_ref()) {
    auto done = prune_tree_ref(doc, {*ref}, removed, dropped, visited);
    if (!done) return std::unexpected(done.error());
  }
  return std::nullopt;
}

std::expected<Names, OrganizeError> drop_named_destinations(Document& doc, const Pages& removed) {
  Names dropped;
  auto catalog = detail::catalog_entry(doc);
  if (!catalog) return dropped;
  const ObjRef catalog_ref = catalog->first;
  if (const Object* dests = catalog->second.get("Dests")) {
    if (const Dict* direct = dests->as_dict()) {
      Dict pruned = *direct;
      if (prune_legacy(doc, pruned, removed, dropped)) {
        auto done = store_changed(doc, catalog_ref, [&](Dict& d) { d.set("Dests", pruned); });
        if (!done) return std::unexpected(done.error());
      }
    } else if (const auto ref = dests->as_ref()) {
      const auto object = doc.get(ref->num);
      if (const Dict* d = object->dict_view()) {
        Dict pruned = *d;
        if (prune_legacy(doc, pruned, removed, dropped)) {
          auto done = store_changed(doc, *ref, [&](Dict& old) { old = pruned; });
          if (!done) return std::unexpected(done.error());
        }
      }
    }
  }
  // Re-read: the legacy step may have rewritten the catalog.
  catalog = detail::catalog_entry(doc);
  if (!catalog) return dropped;
  const Object* names = catalog->second.get("Names");
  if (!names) return dropped;
  if (const Dict* direct = names->as_dict()) {
    const Object* slot = direct->get("Dests");
    if (!slot) return dropped;
    auto replacement = prune_tree_slot(doc, *slot, removed, dropped);
    if (!replacement) return std::unexpected(replacement.error());
    if (*replacement) {
      Dict changed = *direct;
      changed.set("Dests", std::move(**replacement));
      auto done = doc.update_dict(catalog_ref.num, catalog_ref.gen,
                                  [&](Dict& d) { d.set("Names", std::move(changed)); });
      if (!done) return std::unexpected(OrganizeError::cos_error(done.error()));
    }
  } else if (const auto ref = names->as_ref()) {
    const auto object = doc.get(ref->num);
    const Dict* d = object->dict_view();
    if (!d || !d->get("Dests")) return dropped;
    const Object slot = *d->get("Dests");
    auto replacement = prune_tree_slot(doc, slot, removed, dropped);
    if (!replacement) return std::unexpected(replacement.error());
    if (*replacement) {
      auto done = doc.update_dict(ref->num, ref->gen,
                                  [&](Dict& n) { n.set("Dests", std::move(**replacement)); });
      if (!done) return std::unexpected(OrganizeError::cos_error(done.error()));
    }
  }
  return dropped;
}

// The outline items and the links on the kept pages: the places a destination can sit.
std::vector<ObjRef> destination_holders(const Document& doc, const PageList& kept) {
  std::vector<ObjRef> items;
  if (const auto root = outline::outline_root(doc)) {
    outline::Visited visited{*root};
    std::vector<ObjRef> stack{*root};
    while (!stack.empty()) {
      const ObjRef node = stack.back();
      stack.pop_back();
      for (const ObjRef& child : outline::children_of(doc, node, visited)) {
        items.push_back(child);
        stack.push_back(child);
      }
    }
  }
  for (const PageEntry& page : kept) {
    const auto links = annotations_of(doc, page.reference, "Link");
    items.insert(items.end(), links.begin(), links.end());
  }
  return items;
}

}  // namespace

std::expected<void, OrganizeError> drop_widgets(Document& doc, std::span<const ObjRef> removed) {
  std::vector<ObjRef> stack;
  for (const ObjRef& page : removed) {
    const auto widgets = annotations_of(doc, page, "Widget");
    stack.insert(stack.end(), widgets.begin(), widgets.end());
  }
  // Each push follows the removal of a reference from some array, so this ends.
  while (!stack.empty()) {
    const ObjRef widget = stack.back();
    stack.pop_back();
    const auto object = doc.get(widget.num);
    const Dict* d = object->dict_view();
    if (!d) continue;
    const auto parent = d->reference("Parent");
    if (!parent) {
      if (auto done = leave_form(doc, widget); !done) return done;
      continue;
    }
    const auto parent_object = doc.get(parent->num);
    const Dict* p = parent_object->dict_view();
    if (!p) continue;
    auto kids = without(doc, p->get("Kids"), widget);
    if (!kids) continue;
    if (kids->empty()) stack.push_back(*parent);
    if (auto done = store_changed(doc, *parent, [&](Dict& f) { f.set("Kids", std::move(*kids)); });
        !done)
      return done;
  }
  return {};
}

std::expected<void, OrganizeError> drop_destinations_to(Document& doc,
                                                        std::span<const ObjRef> removed,
                                                        const PageList& kept) {
  const Pages gone(removed.begin(), removed.end());
  auto dropped = drop_named_destinations(doc, gone);
  if (!dropped) return std::unexpected(dropped.error());
  const auto doomed = [&](const Object* value) {
    if (!value) return false;
    const auto resolved = doc.resolve(*value);
    if (const auto* text = resolved->as_string()) return dropped->contains(text->bytes);
    if (const auto name = resolved->as_name()) return dropped->contains(std::string(*name));
    return leads_to(doc, *resolved, gone);
  };
  std::vector<std::pair<ObjRef, const char*>> removals;
  for (const ObjRef& item : destination_holders(doc, kept)) {
    const auto object = doc.get(item.num);
    const Dict* d = object->dict_view();
    if (!d) continue;
    if (const Object* dest = d->get("Dest"); dest && doomed(dest))
      removals.push_back({item, "Dest"});
    if (const Object* action = d->get("A")) {
      const auto held = doc.resolve(*action);
      const Dict* a = held->dict_view();
      if (a && a->name("S") == std::optional<std::string_view>("GoTo") && doomed(a->get("D")))
        removals.push_back({item, "A"});
    }
  }
  if (const auto catalog = detail::catalog_entry(doc)) {
    if (const Object* open = catalog->second.get("OpenAction")) {
      const auto held = doc.resolve(*open);
      bool drop = false;
      if (const Dict* a = held->as_dict()) {
        if (a->name("S") == std::optional<std::string_view>("GoTo")) drop = doomed(a->get("D"));
      } else {
        drop = doomed(held.get());
      }
      if (drop) removals.push_back({catalog->first, "OpenAction"});
    }
  }
  for (const auto& [ref, key] : removals)
    if (auto done = store_changed(doc, ref, [&](Dict& d) { d.remove(key); }); !done) return done;
  return {};
}

}  // namespace folium_organize
