// The structure operations written once over `lookup`: reference chains, the catalog,
// the page-tree walk and the inherited page fonts. Each walk is bounded, so hostile
// trees (loops, deep chains) end with a result or an error, never by running away.

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "folium/render/structure/structure.hpp"

namespace folium_render::structure {

std::expected<Structure::Deref, StructError> Structure::dereference(const Object& obj) const {
  Deref out{std::nullopt, &obj};
  std::uint32_t lookups = 0;
  while (const ObjId* ref = out.object->as_ref()) {
    out.id = *ref;
    auto found = lookup(*ref);
    if (!found) return std::unexpected(found.error());
    ++lookups;
    if (lookups >= MAX_REFERENCE_LOOKUPS) return std::unexpected(StructError::reference_limit());
    out.object = *found;
  }
  return out;
}

std::expected<const Dict*, StructError> Structure::get_dictionary(ObjId id) const {
  auto obj = get_object(id);
  if (!obj) return std::unexpected(obj.error());
  auto followed = dereference(**obj);
  if (!followed) return std::unexpected(followed.error());
  const Object& target = *followed->object;
  if (const Dict* d = target.as_dict()) return d;
  return std::unexpected(StructError::wrong_type(ObjKind::Dictionary, target.kind()));
}

std::expected<const Object*, StructError> Structure::get_entry(ObjId id,
                                                               std::string_view key) const {
  auto dict = get_dictionary(id);
  if (!dict) return std::unexpected(dict.error());
  return (*dict)->get(key);
}

std::expected<const Dict*, StructError> Structure::catalog() const {
  const Object* root = trailer().get("Root");
  if (!root) return std::unexpected(StructError::missing_key("Root"));
  if (const ObjId* ref = root->as_ref()) return get_dictionary(*ref);
  return std::unexpected(StructError::wrong_type(ObjKind::Reference, root->kind()));
}

std::vector<ObjId> Structure::page_ids() const {
  std::vector<ObjId> pages;
  auto cat = catalog();
  if (!cat) return pages;
  const Object* root = (*cat)->get("Pages");
  if (!root || !root->as_ref()) return pages;

  // A page listed at two places is listed twice; a node that is its own ancestor is not
  // descended again, and the places taken off the stack (cut ones too) are bounded.
  constexpr std::size_t MAX_PLACES = 1000000;
  std::vector<std::pair<ObjId, std::uint32_t>> stack{{*root->as_ref(), 0}};
  std::vector<ObjId> path;
  std::size_t examined = 0;
  while (!stack.empty()) {
    auto [id, depth] = stack.back();
    stack.pop_back();
    if (depth > MAX_PAGE_TREE_DEPTH) continue;
    if (++examined > MAX_PLACES) break;
    path.resize(std::min<std::size_t>(path.size(), depth));
    if (std::find(path.begin(), path.end(), id) != path.end()) continue;
    auto node = get_dictionary(id);
    if (!node) continue;
    const Object* type = (*node)->get("Type");
    if (!type || !type->as_name()) continue;
    const std::string& kind = type->as_name()->bytes;
    if (kind == "Pages") {
      const Object* kids = (*node)->get("Kids");
      if (!kids) continue;
      auto followed = dereference(*kids);
      if (!followed) continue;
      const Array* list = followed->object->as_array();
      if (!list) continue;
      path.push_back(id);
      for (auto it = list->rbegin(); it != list->rend(); ++it) {
        if (const ObjId* kid = it->as_ref()) stack.emplace_back(*kid, depth + 1);
      }
    } else if (kind == "Page") {
      pages.push_back(id);
      if (pages.size() >= 0xFFFFFFFFull) break;
    }
  }
  return pages;
}

std::expected<std::map<std::string, const Dict*>, StructError> Structure::get_page_fonts(
    ObjId page) const {
  std::vector<const Dict*> resources;
  // At most MAX_PARENT_CHAIN nodes, mostly two or three: a look through them costs less
  // than a set.
  std::vector<ObjId> visited;
  ObjId node = page;
  while (true) {
    if (std::find(visited.begin(), visited.end(), node) != visited.end())
      return std::unexpected(StructError::reference_cycle(node));
    visited.push_back(node);
    if (visited.size() > MAX_PARENT_CHAIN) return std::unexpected(StructError::nesting_limit());
    auto res_entry = get_entry(node, "Resources");
    if (!res_entry) return std::unexpected(res_entry.error());
    if (const Object* res = *res_entry) {
      if (const ObjId* ref = res->as_ref()) {
        if (auto d = get_dictionary(*ref)) resources.push_back(*d);
      } else if (const Dict* direct = res->as_dict(); direct && node == page) {
        // Direct resources of an ancestor are not inherited here; only the page's own.
        resources.push_back(direct);
      }
    }
    auto parent_entry = get_entry(node, "Parent");
    if (!parent_entry) return std::unexpected(parent_entry.error());
    const Object* parent = *parent_entry;
    if (!parent || !parent->as_ref()) break;
    node = *parent->as_ref();
  }

  std::map<std::string, const Dict*> fonts;
  for (const Dict* res : resources) {
    const Object* font_entry = res->get("Font");
    if (!font_entry) continue;
    auto followed = dereference(*font_entry);
    if (!followed) continue;
    const Dict* font_dict = followed->object->as_dict();
    if (!font_dict) continue;
    for (const auto& [name, value] : *font_dict) {
      auto font = dereference(value);
      if (!font) continue;
      if (const Dict* d = font->object->as_dict()) fonts.emplace(name, d);
    }
  }
  return fonts;
}

}  // namespace folium_render::structure
