#include <memory>
#include <unordered_set>
#include <utility>

#include "folium/model/pages.hpp"

namespace folium_model {

namespace {

constexpr std::size_t MAX_NODES = 1000000;
constexpr std::string_view INHERITABLE[] = {"Resources", "MediaBox", "CropBox", "Rotate"};

const Dict* dict_of(const Object& obj) {
  if (const Dict* d = obj.as_dict()) return d;
  if (const auto* s = obj.as_stream()) return &s->dict;
  return nullptr;
}

}  // namespace

std::vector<Page> pages(const Document& doc) {
  std::vector<Page> out;
  const auto root_ref = doc.trailer.reference("Root");
  if (!root_ref) return out;
  const auto catalog_obj = doc.get(root_ref->num);
  const Dict* catalog = dict_of(*catalog_obj);
  if (!catalog) return out;
  const auto tree = catalog->reference("Pages");
  if (!tree) return out;

  // Children share their parent's inherited values instead of each holding a copy: a
  // node with a million kids and a large direct Resources would otherwise copy it a
  // million times.
  using Inherited = std::shared_ptr<const Dict>;
  std::vector<std::pair<ObjRef, Inherited>> stack;
  stack.emplace_back(*tree, std::make_shared<const Dict>());
  std::unordered_set<ObjRef> visited;

  while (!stack.empty()) {
    auto [ref, inherited] = std::move(stack.back());
    stack.pop_back();
    if (!visited.insert(ref).second) continue;
    if (visited.size() > MAX_NODES) continue;
    const auto node_obj = doc.get(ref.num);
    const Dict* node = dict_of(*node_obj);
    if (!node) continue;

    std::shared_ptr<Dict> changed;
    for (auto key : INHERITABLE) {
      if (const Object* v = node->get(key)) {
        if (!changed) changed = std::make_shared<Dict>(*inherited);
        changed->set(key, *v);
      }
    }
    const Inherited below = changed ? Inherited(std::move(changed)) : inherited;

    const auto type = node->name("Type");
    const bool inner = type == "Pages" || (node->contains("Kids") && type != "Page");
    if (inner) {
      const auto kids = doc.resolve(*node->get("Kids"));
      if (const auto* arr = kids->as_array()) {
        for (auto it = arr->rbegin(); it != arr->rend(); ++it)
          if (const auto kid = it->as_ref()) stack.emplace_back(*kid, below);
      }
      continue;
    }

    Page page;
    page.reference = ref;
    page.dict = *node;
    for (auto key : INHERITABLE) {
      if (page.dict.contains(key)) continue;
      if (const Object* v = below->get(key)) page.dict.set(key, *v);
    }
    out.push_back(std::move(page));
  }
  return out;
}

}  // namespace folium_model
