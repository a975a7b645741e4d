#pragma once
// Small changes made to a store through the object layer alone, so that a test sees the
// session's refreshes, saves and undo steps react to genuine changes the editing libraries
// did not make. For the tests and benchmarks that link the object and page-model libraries.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/model/pages.hpp"

namespace folium_testing::store_changes {

using Store = folium_cos::document::Document;

namespace detail {

using namespace folium_cos::object;

inline Object name(const char* n) { return Object::name(n); }

inline ObjRef catalog_ref(const Store& store) { return store.root().value_or(ObjRef{}); }

// The catalog's /AcroForm as a reference, made indirect when needed.
inline ObjRef acroform(Store& store) {
  const ObjRef root = catalog_ref(store);
  auto catalog = store.dict(*store.get(root.num));
  if (catalog) {
    if (auto ref = catalog->reference("AcroForm")) return *ref;
    if (const auto* direct = catalog->get("AcroForm")) {
      ObjRef made = store.add(*direct);
      (void)store.update_dict(root.num, root.gen, [&](Dict& d) { d.set("AcroForm", made); });
      return made;
    }
  }
  Dict form;
  form.set("Fields", Array{});
  ObjRef made = store.add(form);
  (void)store.update_dict(root.num, root.gen, [&](Dict& d) { d.set("AcroForm", made); });
  return made;
}

inline void append_field(Store& store, ObjRef field) {
  const ObjRef form = acroform(store);
  (void)store.update_dict(form.num, form.gen, [&](Dict& d) {
    Array fields;
    if (const auto* f = d.get("Fields"))
      if (auto held = store.resolve(*f); held->as_array()) fields = *held->as_array();
    fields.push_back(field);
    d.set("Fields", fields);
  });
}

// The object of page `index`, when there is such a page.
inline std::optional<ObjRef> page_at(const Store& store, std::size_t index) {
  const auto all = folium_model::page_list(store);
  if (index >= all->size()) return std::nullopt;
  return (*all)[index].reference;
}

}  // namespace detail

using namespace detail;

// Sets one entry of the document information (making the dictionary when absent).
inline void set_info(Store& store, const std::string& key, const std::string& value) {
  std::optional<ObjRef> info;
  if (const auto* entry = store.trailer.get("Info")) info = entry->as_ref();
  if (!info) {
    Dict d;
    if (const auto* entry = store.trailer.get("Info"))
      if (const auto* direct = entry->as_dict()) d = *direct;
    info = store.add(d);
    store.trailer.set("Info", *info);
  }
  (void)store.update_dict(info->num, info->gen,
                          [&](Dict& d) { d.set(key, PdfString::text(value)); });
}

// Sets /Rotate of the listed pages (0-based).
inline void rotate_pages(Store& store, const std::vector<std::size_t>& pages, int degrees) {
  std::vector<ObjRef> refs;
  {
    const auto all = folium_model::page_list(store);
    for (std::size_t i : pages)
      if (i < all->size()) refs.push_back((*all)[i].reference);
  }
  for (const ObjRef& ref : refs)
    (void)store.update_dict(ref.num, ref.gen, [&](Dict& d) { d.set("Rotate", degrees); });
}

// Appends one annotation of `subtype` to the page's /Annots; gives its index there.
inline std::size_t add_annotation(Store& store, std::size_t page, const std::string& subtype,
                           const std::string& contents,
                           const std::optional<std::string>& modified = std::nullopt) {
  const auto page_ref = page_at(store, page);
  if (!page_ref) return 0;
  Dict annot;
  annot.set("Type", name("Annot"));
  annot.set("Subtype", Object::name(subtype));
  annot.set("Rect", Array{Object(50), Object(50), Object(150), Object(150)});
  annot.set("Contents", PdfString::text(contents));
  annot.set("T", PdfString::text("Tester"));
  if (modified) annot.set("M", PdfString::text(*modified));
  annot.set("P", *page_ref);
  const ObjRef made = store.add(annot);
  std::size_t index = 0;
  (void)store.update_dict(page_ref->num, page_ref->gen, [&](Dict& d) {
    Array annots;
    if (const auto* a = d.get("Annots"))
      if (auto held = store.resolve(*a); held->as_array()) annots = *held->as_array();
    index = annots.size();
    annots.push_back(made);
    d.set("Annots", annots);
  });
  return index;
}

// Removes /Pages from the catalog: a store that no reader can show any more.
inline void drop_pages(Store& store) {
  const ObjRef root = catalog_ref(store);
  (void)store.update_dict(root.num, root.gen, [](Dict& d) { d.remove("Pages"); });
}

// Adds a signature field to the form, signed (with /V) or empty.
inline void add_signature_field(Store& store, const std::string& field_name, bool signed_field) {
  Dict field;
  field.set("FT", name("Sig"));
  field.set("T", PdfString::text(field_name));
  if (signed_field) {
    Dict sig;
    sig.set("Type", name("Sig"));
    sig.set("Filter", name("Adobe.PPKLite"));
    sig.set("Contents", PdfString{std::string(16, '\0'), true});
    field.set("V", store.add(sig));
  }
  append_field(store, store.add(field));
}

// Adds a check box field without a value.
inline void add_check_box(Store& store, const std::string& field_name) {
  Dict field;
  field.set("FT", name("Btn"));
  field.set("T", PdfString::text(field_name));
  append_field(store, store.add(field));
}

}  // namespace folium_testing::store_changes
