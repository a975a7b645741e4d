// Unused-XObject pruning: the scan of page and form content, and the removal.

#include "folium/content/walk.hpp"
#include "folium/organize/prune.hpp"

#include <tuple>
#include <vector>

#include "folium/content/content.hpp"
#include "src/objects.hpp"

namespace folium_organize::prune {
namespace {

using folium_cos::object::Object;

// A Type 3 font without resources of its own draws its glyphs with these resources.
bool has_bare_type3(const Document& doc, const Dict& resources) {
  const Object* fonts = resources.get("Font");
  if (!fonts) return false;
  const auto resolved = doc.resolve(*fonts);
  const Dict* list = resolved->as_dict();
  if (!list) return false;
  for (const auto& [name, value] : *list) {
    const auto font = doc.resolve(value);
    const Dict* d = font->dict_view();
    if (d && d->name("Subtype") == std::optional<std::string_view>("Type3") &&
        !d->contains("Resources"))
      return true;
  }
  return false;
}

}  // namespace

// The key says where the XObject dictionary is stored, so that uses from several pages or forms
// meet under one key. Level 0 means it is the object ref itself; otherwise the level counts the
// dictionaries to pass through inside ref: 1 for XObject in a resources object, 2 for Resources
// and then XObject in a page or form.
std::optional<std::pair<Dict, XKey>> Pruner::xobjects(const Dict& resources, XKey owner) const {
  const Object* x = resources.get("XObject");
  if (!x) return std::nullopt;
  if (const auto ref = x->as_ref()) {
    const auto object = document->get(ref->num);
    if (const Dict* d = object->dict_view()) return std::pair{*d, XKey{0, *ref}};
    return std::nullopt;
  }
  if (const Dict* d = x->as_dict()) return std::pair{*d, XKey{owner.level + 1, owner.ref}};
  return std::nullopt;
}

// Marks the dictionary as one whose uses cannot be fully known; prune_unused then leaves it whole,
// whatever names were recorded for it.
void Pruner::distrust(const Dict& resources, XKey owner) {
  if (auto found = xobjects(resources, owner)) distrusted.insert(found->second);
}

void Pruner::content(std::span<const std::uint8_t> data, const Dict& resources, XKey owner,
                     std::size_t depth) {
  // Without an XObject dictionary there is nothing to prune and no form to descend into.
  auto found = xobjects(resources, owner);
  if (!found) return;
  const auto& [list, key] = *found;
  // Glyph procedures are not scanned, so a bare Type 3 font could draw names that would look
  // unused. The depth limit also ends the recursion of a form that draws itself.
  if (depth > MAX_FORM_DEPTH || has_bare_type3(*document, resources)) {
    distrusted.insert(key);
    return;
  }
  const auto parsed = folium_content::parse(data);
  for (const auto& op : parsed.ops) {
    if (folium_content::walk::operator_of(op.operator_) != folium_content::walk::Operator::xobject || op.operands.empty()) continue;
    const auto name = op.operands.front().as_name();
    if (!name) continue;
    // Recorded before the entry is looked up, so images count as well as forms.
    used[key].insert(std::string(*name));
    const Object* entry = list.get(*name);
    const auto ref = entry ? entry->as_ref() : std::nullopt;
    if (!ref) continue;
    const auto object = document->get(ref->num);
    const auto* form = object->as_stream();
    if (!form || form->dict.name("Subtype") != std::optional<std::string_view>("Form")) continue;
    // A form without Resources draws with those of its caller, so its names are recorded under the
    // caller's key.
    Dict inner = resources;
    XKey inner_owner = owner;
    if (const Object* r = form->dict.get("Resources")) {
      auto own = resources_of(*document, *r, *ref);
      if (!own) continue;
      std::tie(inner, inner_owner) = std::move(*own);
    }
    // Decoding is strict because partial content could hide a use; on failure the dictionary the
    // form draws from is distrusted instead.
    auto decoded = form->decoded_strict();
    if (!decoded) {
      distrust(inner, inner_owner);
      continue;
    }
    content(*decoded, inner, inner_owner, depth + 1);
  }
}

// Gives the owner key that xobjects builds on: level 0 when the resources are an object of their
// own, level 1 when they sit directly in holder.
std::optional<std::pair<Dict, XKey>> resources_of(const Document& doc, const Object& value,
                                                  ObjRef holder) {
  if (const auto ref = value.as_ref()) {
    const auto held = doc.get(ref->num);
    if (const Dict* d = held->dict_view()) return std::pair{*d, XKey{0, *ref}};
    return std::nullopt;
  }
  if (const Dict* d = value.as_dict()) return std::pair{*d, XKey{1, holder}};
  return std::nullopt;
}

// Names are gathered first because removing entries inside the loop would disturb the iteration.
// Returns how many went, so a caller can skip storing an unchanged dictionary.
std::size_t drop_unused(Dict& xobjects, const Names& used) {
  std::vector<std::string> gone;
  for (const auto& [name, value] : xobjects)
    if (!used.contains(name)) gone.push_back(name);
  for (const auto& name : gone) xobjects.remove(name);
  return gone.size();
}

}  // namespace folium_organize::prune
