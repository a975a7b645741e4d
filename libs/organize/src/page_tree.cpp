// The page-tree walk with its inherited values, and the flat rebuild every change of the
// page order or set goes through.

#include "folium/organize/page_tree.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "objects.hpp"

namespace folium_organize {
namespace {

using detail::dict_of;
using Shared = std::shared_ptr<const Dict>;

bool is_intermediate(const Dict& node) {
  const auto type = node.name("Type");
  if (type == std::optional<std::string_view>("Pages")) return true;
  return node.contains("Kids") && type != std::optional<std::string_view>("Page");
}

// The attributes a node passes down: those it received, with its own inheritable values
// in place of theirs. Nodes without any share their parent's copy.
Shared attributes_of(const Dict& node, const Shared& received) {
  bool own = false;
  for (const char* key : INHERITABLE) own = own || node.contains(key);
  if (!own) return received;
  auto mine = std::make_shared<Dict>(received ? *received : Dict{});
  for (const char* key : INHERITABLE)
    if (const Object* value = node.get(key)) mine->set(key, *value);
  return mine;
}

// Depth first with an explicit stack, so no tree is too deep; each node is used at its
// first visit only, so cycles end. `on_page` gets each page's reference, the attributes
// its ancestors pass down when `gather` is set (else null; the page's own values are not
// in them) and the page's dictionary as loaded here.
template <class OnPage>
std::expected<void, OrganizeError> traverse(const Document& doc, bool gather, OnPage&& on_page) {
  auto root = pages_root(doc);
  if (!root) return std::unexpected(root.error());
  struct Item {
    ObjRef ref;
    Shared attributes;
  };
  std::unordered_set<ObjRef> visited;
  std::vector<Item> stack{{*root, nullptr}};
  while (!stack.empty()) {
    Item item = std::move(stack.back());
    stack.pop_back();
    if (!visited.insert(item.ref).second) continue;
    // Past the cap every later node would be skipped too.
    if (visited.size() > MAX_TREE_NODES) break;
    const auto object = doc.get(item.ref.num);
    const Dict* node = dict_of(*object);
    if (!node) continue;
    if (!is_intermediate(*node)) {
      on_page(item.ref, item.attributes, *node);
      continue;
    }
    Shared attributes = gather ? attributes_of(*node, item.attributes) : nullptr;
    const Object* kids = node->get("Kids");
    if (!kids) continue;
    const auto held = doc.resolve(*kids);
    const auto* list = held->as_array();
    if (!list) continue;
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
      const auto kid = it->as_ref();
      if (kid && !visited.contains(*kid)) stack.push_back({*kid, attributes});
    }
  }
  return {};
}

}  // namespace

namespace detail {

std::expected<void, OrganizeError> each_page(
    const Document& doc,
    const std::function<void(ObjRef, const Dict* inherited, const Dict& page)>& on_page) {
  return traverse(doc, true, [&](ObjRef ref, const Shared& received, const Dict& page) {
    on_page(ref, received.get(), page);
  });
}

std::optional<ObjRef> target_page(const Document& doc, const Object& destination) {
  auto value = doc.resolve(destination);
  if (const Dict* d = dict_of(*value)) {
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
  const Dict* d = dict_of(*catalog);
  if (!d) return std::unexpected(OrganizeError::no_page_tree());
  const auto pages = d->reference("Pages");
  if (!pages) return std::unexpected(OrganizeError::no_page_tree());
  return *pages;
}

std::expected<PageList, OrganizeError> walk(const Document& doc) {
  PageList pages;
  auto done = traverse(doc, true, [&](ObjRef ref, const Shared& received, const Dict& page) {
    const Shared attributes = attributes_of(page, received);
    pages.push_back({ref, attributes ? *attributes : Dict{}});
  });
  if (!done) return std::unexpected(done.error());
  return pages;
}

std::expected<std::size_t, OrganizeError> page_count(const Document& doc) {
  std::size_t count = 0;
  auto done = traverse(doc, false, [&](ObjRef, const Shared&, const Dict&) { ++count; });
  if (!done) return std::unexpected(done.error());
  return count;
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
    // The same page twice would make a tree no reader can walk consistently.
    if (!listed.insert(entry.reference).second) continue;
    Object copy = *doc.get(entry.reference.num);
    Dict* d = dict_of(copy);
    if (!d) return std::unexpected(OrganizeError::not_dictionary(entry.reference));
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
  Dict* d = dict_of(copy);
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
