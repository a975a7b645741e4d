// The object copier: references copied once through a work list, values copied with an
// explicit stack, and destinations mapped onto imported pages.

#include "folium/organize/copier.hpp"

#include <unordered_set>

#include "src/objects.hpp"

namespace folium_organize::import {
namespace {

using folium_cos::object::Array;

}  // namespace

bool is_annotation(const Dict& d) {
  if (const Object* type = d.get("Type")) return type->as_name() == std::optional<std::string_view>("Annot");
  return d.contains("Subtype") && d.contains("Rect");
}

bool is_field(const Dict& d) { return d.contains("FT") || (d.contains("T") && d.contains("Kids")); }

Copier::Copier(const Document& source, Document& target, RefMap objects, RefMap pages)
    : object_map(std::move(objects)), page_map(std::move(pages)), source_(&source),
      target_(&target) {}

ObjRef Copier::reserve(ObjRef ref) {
  if (auto it = object_map.find(ref); it != object_map.end()) return it->second;
  const ObjRef made = target_->add(Object{});
  // Recorded before anything is copied, so a cycle comes back to this entry.
  object_map.emplace(ref, made);
  pending_.emplace_back(ref, made);
  return made;
}

void Copier::drain() {
  if (draining_) return;
  draining_ = true;
  while (!pending_.empty()) {
    const auto [from, to] = pending_.back();
    pending_.pop_back();
    const auto object = source_->get(from.num);
    if (const Dict* d = object->dict_view();
        d && d->name("Type") == std::optional<std::string_view>("OCG"))
      layers.emplace_back(from, to);
    target_->set(to.num, to.gen, copy_tree(*object, to));
  }
  draining_ = false;
}

ObjRef Copier::copy_ref(ObjRef ref) {
  const ObjRef made = reserve(ref);
  drain();
  return made;
}

Object Copier::copy_value(const Object& value, std::optional<ObjRef> owner) {
  Object out = copy_tree(value, owner);
  drain();
  return out;
}

Dict Copier::copy_dict(const Dict& dict, std::optional<ObjRef> owner) {
  Object out = copy_value(Object(dict), owner);
  return std::move(*out.as_dict_mut());
}

Object Copier::copy_tree(const Object& value, std::optional<ObjRef> owner) {
  Object root = detail::map_tree(
      value,
      [&](const Object& v) -> Object {
        if (const auto ref = v.as_ref()) return reserve(*ref);
        return v;
      },
      [](const Dict& d) { return is_annotation(d); },
      [](bool annotation, std::string_view key) {
        if (!annotation) return detail::EntryRule::Walk;
        // The page and structure links belong to the source; the action and destination
        // are rewritten by the page import, which reads them in the source's numbering.
        if (key == "P" || key == "StructParent") return detail::EntryRule::Skip;
        if (key == "A" || key == "Dest") return detail::EntryRule::Keep;
        return detail::EntryRule::Walk;
      });
  if (owner) {
    if (const Dict* in = value.as_dict(); in && !in->empty()) {
      if (is_annotation(*in)) annots.push_back(*owner);
      if (is_field(*in) && !in->contains("Parent")) fields.push_back(*owner);
    }
  }
  return root;
}

std::optional<Object> Copier::map_dest_depth(const Object& destination, int depth) const {
  if (depth > MAX_DEST_DEPTH) return std::nullopt;
  if (const auto* s = destination.as_string()) {
    auto found = named_dest(*source_, s->bytes);
    return found ? map_dest_depth(*found, depth + 1) : std::nullopt;
  }
  if (const auto n = destination.as_name()) {
    auto found = named_dest(*source_, *n);
    return found ? map_dest_depth(*found, depth + 1) : std::nullopt;
  }
  if (const auto* a = destination.as_array()) {
    if (a->empty()) return std::nullopt;
    const auto page = a->front().as_ref();
    if (!page) return std::nullopt;
    const auto it = page_map.find(*page);
    if (it == page_map.end()) return std::nullopt;
    Array mapped = *a;
    mapped.front() = Object(it->second);
    return Object(std::move(mapped));
  }
  if (const auto* d = destination.as_dict()) {
    const Object* inner = d->get("D");
    return inner ? map_dest_depth(*inner, depth + 1) : std::nullopt;
  }
  if (destination.as_ref()) return map_dest_depth(*source_->resolve(destination), depth + 1);
  return std::nullopt;
}

namespace {

std::optional<Object> lookup(const Document& doc, const Object& node, std::string_view name,
                             int depth, std::unordered_set<ObjRef>& visited) {
  if (depth > MAX_NAME_TREE_DEPTH) return std::nullopt;
  if (const auto ref = node.as_ref(); ref && !visited.insert(*ref).second) return std::nullopt;
  const auto held = doc.resolve(node);
  const Dict* d = held->dict_view();
  if (!d) return std::nullopt;
  if (const Object* names = d->get("Names")) {
    const auto list = doc.resolve(*names);
    if (const auto* a = list->as_array()) {
      for (std::size_t i = 0; i + 1 < a->size(); i += 2) {
        const auto key = doc.resolve((*a)[i]);
        if (const auto* s = key->as_string(); s && s->bytes == name)
          return Object(*doc.resolve((*a)[i + 1]));
      }
    }
  }
  const Object* kids = d->get("Kids");
  if (!kids) return std::nullopt;
  const auto list = doc.resolve(*kids);
  const auto* a = list->as_array();
  if (!a) return std::nullopt;
  for (const Object& kid : *a)
    if (auto found = lookup(doc, kid, name, depth + 1, visited)) return found;
  return std::nullopt;
}

}  // namespace

std::optional<Object> name_tree_lookup(const Document& doc, const Object& node,
                                       std::string_view name, int depth) {
  std::unordered_set<ObjRef> visited;
  return lookup(doc, node, name, depth, visited);
}

std::optional<Object> named_dest(const Document& doc, std::string_view name) {
  const auto cat = detail::catalog_dict(doc);
  if (!cat) return std::nullopt;
  if (const Object* dests = cat->get("Dests")) {
    const auto held = doc.resolve(*dests);
    if (const Dict* d = held->dict_view())
      if (const Object* value = d->get(name)) return Object(*doc.resolve(*value));
  }
  if (const Object* names = cat->get("Names")) {
    const auto held = doc.resolve(*names);
    if (const Dict* d = held->dict_view())
      if (const Object* tree = d->get("Dests")) return name_tree_lookup(doc, *tree, name, 0);
  }
  return std::nullopt;
}

}  // namespace folium_organize::import
