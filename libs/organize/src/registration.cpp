// Registering copied root fields in the interactive form and copied layers in the
// optional content properties.

#include <algorithm>

#include "folium/organize/import.hpp"
#include "src/objects.hpp"

namespace folium_organize::import {
namespace {

using folium_cos::object::Array;

// The catalog's reference when it is a dictionary.
std::expected<ObjRef, OrganizeError> catalog_ref(const Document& doc) {
  const auto root = doc.root();
  if (!root || !doc.get(root->num)->dict_view())
    return std::unexpected(OrganizeError::no_page_tree());
  return *root;
}

// A catalog entry as it is taken for changing: the object it names, a copy of a direct
// dictionary, or a new one.
struct Entry {
  std::optional<ObjRef> object;
  Dict dict;
};

Entry entry_of(const Document& doc, ObjRef catalog, std::string_view key) {
  const auto held = doc.get(catalog.num);
  const Object* value = held->dict_view()->get(key);
  if (!value) return {};
  if (const auto ref = value->as_ref()) {
    const auto object = doc.get(ref->num);
    const Dict* d = object->dict_view();
    return {ref, d ? *d : Dict{}};
  }
  if (const Dict* d = value->as_dict()) return {std::nullopt, *d};
  return {};
}

// The array `value` resolves to, else an empty one.
Array array_of(const Document& doc, const Object* value) {
  if (!value) return {};
  const auto held = doc.resolve(*value);
  if (const auto* a = held->as_array()) return *a;
  return {};
}

bool listed(const Array& list, const Object& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Stores a changed entry back: into its object, or into the catalog (as a new object when
// `indirect`, else directly).
std::expected<void, OrganizeError> store(Document& doc, ObjRef catalog, std::string_view key,
                                         Entry entry, bool indirect) {
  if (entry.object) {
    const auto old = doc.get(entry.object->num);
    if (const auto* s = old->as_stream()) {
      folium_cos::object::Stream copy = *s;
      copy.dict = std::move(entry.dict);
      doc.set(entry.object->num, entry.object->gen, Object(std::move(copy)));
    } else {
      doc.set(entry.object->num, entry.object->gen, Object(std::move(entry.dict)));
    }
    return {};
  }
  Object value = indirect ? Object(doc.add(std::move(entry.dict))) : Object(std::move(entry.dict));
  if (!detail::rewrite(doc, catalog, [&](Dict& d) { d.set(key, std::move(value)); }))
    return std::unexpected(OrganizeError::not_dictionary(catalog));
  return {};
}

}  // namespace

std::expected<void, OrganizeError> register_fields(Document& target, std::span<const ObjRef> roots) {
  if (roots.empty()) return {};
  auto catalog = catalog_ref(target);
  if (!catalog) return std::unexpected(catalog.error());
  Entry form = entry_of(target, *catalog, "AcroForm");
  Array fields = array_of(target, form.dict.get("Fields"));
  for (const ObjRef root : roots)
    if (!listed(fields, Object(root))) fields.emplace_back(root);
  form.dict.set("Fields", std::move(fields));
  return store(target, *catalog, "AcroForm", std::move(form), true);
}

std::expected<void, OrganizeError> register_layers(
    Document& target, const Document& source, std::span<const std::pair<ObjRef, ObjRef>> layers) {
  if (layers.empty()) return {};
  // The source's default OFF list, read leniently.
  Array source_off;
  if (const auto props = detail::catalog_entry_dict(source, "OCProperties"))
    if (const Object* d = props->get("D")) {
      const auto config = source.resolve(*d);
      if (const Dict* c = config->dict_view()) source_off = array_of(source, c->get("OFF"));
    }
  auto catalog = catalog_ref(target);
  if (!catalog) return std::unexpected(catalog.error());
  Entry props = entry_of(target, *catalog, "OCProperties");
  Array ocgs = array_of(target, props.dict.get("OCGs"));
  Dict config;
  if (const Object* d = props.dict.get("D")) {
    const auto held = target.resolve(*d);
    if (const Dict* c = held->dict_view()) config = *c;
  }
  Array on = array_of(target, config.get("ON"));
  Array off = array_of(target, config.get("OFF"));
  Array order = array_of(target, config.get("Order"));
  for (const auto& [from, to] : layers) {
    const Object layer(to);
    if (listed(ocgs, layer)) continue;
    ocgs.push_back(layer);
    order.push_back(layer);
    (listed(source_off, Object(from)) ? off : on).push_back(layer);
  }
  props.dict.set("OCGs", std::move(ocgs));
  config.set("ON", std::move(on));
  config.set("OFF", std::move(off));
  config.set("Order", std::move(order));
  props.dict.set("D", std::move(config));
  return store(target, *catalog, "OCProperties", std::move(props), false);
}

}  // namespace folium_organize::import
