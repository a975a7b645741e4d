// The page-tree walk with its inherited values, and the flat rebuild every change of the
// page order or set goes through.

#include "folium/organize/page_tree.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "folium/model/pages.hpp"
#include "src/objects.hpp"

namespace folium_organize {
namespace {

// The inheritable values of a page of the model's list: its ancestors' in the order met
// from the top, its own (which its dictionary holds wherever it has one) in their place.
Dict inheritable_of(const folium_model::Page& page) {
  Dict out = page.inherited ? *page.inherited : Dict{};
  for (const char* key : INHERITABLE)
    if (const Object* value = page.dict.get(key)) out.set(key, *value);
  return out;
}

}  // namespace

namespace detail {

std::expected<void, OrganizeError> each_page(
    const Document& doc,
    const std::function<void(ObjRef, const Dict* inherited, const Dict& page)>& on_page) {
  auto root = pages_root(doc);
  if (!root) return std::unexpected(root.error());
  const auto list = folium_model::page_list(doc);
  for (const folium_model::Page& page : *list) on_page(page.reference, nullptr, page.dict);
  return {};
}

std::optional<ObjRef> target_page(const Document& doc, const Object& destination) {
  auto value = doc.resolve(destination);
  if (const Dict* d = value->dict_view()) {
    const Object* inner = d->get("D");
    if (!inner) return std::nullopt;
    auto resolved = doc.resolve(*inner);
    value = std::move(resolved);
  }
  const auto* array = value->as_array();
  if (!array || array->empty()) return std::nullopt;
  return array->front().as_ref();
}

}  // namespace detail

std::expected<ObjRef, OrganizeError> pages_root(const Document& doc) {
  const auto root = doc.root();
  if (!root) return std::unexpected(OrganizeError::no_page_tree());
  const auto catalog = doc.get(root->num);
  const Dict* d = catalog->dict_view();
  if (!d) return std::unexpected(OrganizeError::no_page_tree());
  const auto pages = d->reference("Pages");
  if (!pages) return std::unexpected(OrganizeError::no_page_tree());
  return *pages;
}

std::expected<PageList, OrganizeError> walk(const Document& doc) {
  auto root = pages_root(doc);
  if (!root) return std::unexpected(root.error());
  const auto list = folium_model::page_list(doc);
  PageList pages;
  pages.reserve(list->size());
  for (const folium_model::Page& page : *list)
    pages.push_back({page.reference, inheritable_of(page)});
  return pages;
}

std::expected<std::size_t, OrganizeError> page_count(const Document& doc) {
  auto root = pages_root(doc);
  if (!root) return std::unexpected(root.error());
  return folium_model::page_list(doc)->size();
}

std::expected<void, OrganizeError> rebuild(Document& doc, std::span<const PageEntry> pages) {
  auto found = pages_root(doc);
  if (!found) return std::unexpected(found.error());
  ObjRef root = *found;
  // A root that is itself a page cannot also hold the pages: they go under a new root.
  const bool root_is_page = std::any_of(pages.begin(), pages.end(),
                                        [&](const PageEntry& e) { return e.reference == root; });
  if (root_is_page) {
    const ObjRef catalog = *doc.root();
    root = doc.add(Dict{});
    if (!detail::rewrite(doc, catalog, [&](Dict& d) { d.set("Pages", root); }))
      return std::unexpected(OrganizeError::not_dictionary(catalog));
  }
  std::unordered_set<ObjRef> listed;
  folium_cos::object::Array kids;
  kids.reserve(pages.size());
  const Object parent(root);
  for (const PageEntry& entry : pages) {
    Object copy = *doc.get(entry.reference.num);
    Dict* d = copy.dict_view_mut();
    if (!d) return std::unexpected(OrganizeError::not_dictionary(entry.reference));
    // A page object listed again keeps its place, as a copy of its own: one object under
    // one parent twice would have two parents to set.
    if (!listed.insert(entry.reference).second) {
      for (const char* key : INHERITABLE)
        if (!d->contains(key))
          if (const Object* value = entry.inherited.get(key)) d->set(key, *value);
      d->set("Parent", parent);
      if (const Object* annots = d->get("Annots"); annots && annots->as_ref()) {
        const auto own = doc.resolve(*annots);
        if (own->as_array()) d->set("Annots", *own);
      }
      kids.push_back(doc.add(std::move(copy)));
      continue;
    }
    bool changed = false;
    for (const char* key : INHERITABLE) {
      if (d->contains(key)) continue;
      if (const Object* value = entry.inherited.get(key)) {
        d->set(key, *value);
        changed = true;
      }
    }
    if (const Object* old = d->get("Parent"); !old || *old != parent) {
      d->set("Parent", parent);
      changed = true;
    }
    // An unchanged page stays out of the next incremental update.
    if (changed) doc.set(entry.reference.num, entry.reference.gen, std::move(copy));
    kids.push_back(entry.reference);
  }
  Object copy = *doc.get(root.num);
  Dict* d = copy.dict_view_mut();
  if (!d) return std::unexpected(OrganizeError::not_dictionary(root));
  const auto count = static_cast<std::int64_t>(kids.size());
  d->set("Type", Object::name("Pages"));
  d->set("Kids", std::move(kids));
  d->set("Count", count);
  for (const char* key : INHERITABLE) d->remove(key);
  d->remove("Parent");
  doc.set(root.num, root.gen, std::move(copy));
  return {};
}

bool goes_to(const Document& doc, const Object& destination, std::span<const ObjRef> pages) {
  const auto target = detail::target_page(doc, destination);
  return target && std::find(pages.begin(), pages.end(), *target) != pages.end();
}

}  // namespace folium_organize
