#include "folium/engine/fakes/fakes.hpp"

#include "folium/cos/writer.hpp"
#include "folium/engine/session.hpp"
#include "folium/model/pages.hpp"

namespace folium_engine::fakes {
namespace {

using namespace folium_cos::object;

Object name(const char* n) { return Object::name(n); }

// A store without a root gives a default reference instead of an error.
ObjRef catalog_ref(const Store& store) { return store.root().value_or(ObjRef{}); }

// The catalog's /AcroForm as a reference, made indirect when needed.
ObjRef acroform(Store& store) {
  const ObjRef root = catalog_ref(store);
  auto catalog = store.dict(*store.get(root.num));
  if (catalog) {
    if (auto ref = catalog->reference("AcroForm")) return *ref;
    // A form written directly inside the catalog has no number to update it by, so it is copied
    // into an object of its own and the catalog is pointed at that.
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

void append_field(Store& store, ObjRef field) {
  const ObjRef form = acroform(store);
  (void)store.update_dict(form.num, form.gen, [&](Dict& d) {
    // The list is copied, extended and set back as a direct array, so /Fields may be direct or a
    // reference; a referenced array object itself is not changed. A missing entry or one that is
    // no array starts an empty list.
    Array fields;
    if (const auto* f = d.get("Fields"))
      if (auto held = store.resolve(*f); held->as_array()) fields = *held->as_array();
    fields.push_back(field);
    d.set("Fields", fields);
  });
}

// Gives a string's decoded text or a name's characters; null and other kinds of object give an
// empty string.
std::string text_of(const Store& store, const Object* obj) {
  if (!obj) return {};
  auto resolved = store.resolve(*obj);
  if (const auto* s = resolved->as_string()) return s->to_text();
  if (auto n = resolved->as_name()) return std::string(*n);
  return {};
}

// The top-level fields of the catalog's /AcroForm; none when it has no such array.
Array form_fields(const Store& store) {
  auto catalog = store.dict(*store.get(catalog_ref(store).num));
  if (!catalog || !catalog->get("AcroForm")) return {};
  auto form = store.dict(*catalog->get("AcroForm"));
  if (!form || !form->get("Fields")) return {};
  // Kept in a local because `fields` points into it until the array is copied out.
  const auto held = store.resolve(*form->get("Fields"));
  const auto* fields = held->as_array();
  return fields ? *fields : Array{};
}

// The object of page `index`, when there is such a page.
std::optional<ObjRef> page_at(const Store& store, std::size_t index) {
  const auto all = folium_model::page_list(store);
  if (index >= all->size()) return std::nullopt;
  return (*all)[index].reference;
}

}  // namespace

void set_info(Store& store, const std::string& key, const std::string& value) {
  // Stays empty when /Info is absent or is not a reference. A direct dictionary is then copied
  // into a new object, so its existing entries survive, and the trailer is pointed there before
  // the key is set.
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

void rotate_pages(Store& store, const std::vector<std::size_t>& pages, int degrees) {
  std::vector<ObjRef> refs;
  {
    // The references are collected before the first change, and the block ends the hold on the
    // page list. Indexes past the last page are skipped.
    const auto all = folium_model::page_list(store);
    for (std::size_t i : pages)
      if (i < all->size()) refs.push_back((*all)[i].reference);
  }
  for (const ObjRef& ref : refs)
    (void)store.update_dict(ref.num, ref.gen, [&](Dict& d) { d.set("Rotate", degrees); });
}

std::size_t add_annotation(Store& store, std::size_t page, const std::string& subtype,
                           const std::string& contents,
                           const std::optional<std::string>& modified) {
  const auto page_ref = page_at(store, page);
  // Without such a page nothing is added, and the result 0 equals the index of a first annotation.
  if (!page_ref) return 0;
  Dict annot;
  annot.set("Type", name("Annot"));
  annot.set("Subtype", Object::name(subtype));
  // A square of 100 points a side, its lower left corner at (50, 50).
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
    // Taken before the append: on a page with two annotations the new one gets index 2.
    index = annots.size();
    annots.push_back(made);
    d.set("Annots", annots);
  });
  return index;
}

// Only the catalog's entry goes; the page objects stay in the store.
void drop_pages(Store& store) {
  const ObjRef root = catalog_ref(store);
  (void)store.update_dict(root.num, root.gen, [](Dict& d) { d.remove("Pages"); });
}

void add_signature_field(Store& store, const std::string& field_name, bool signed_field) {
  Dict field;
  field.set("FT", name("Sig"));
  field.set("T", PdfString::text(field_name));
  if (signed_field) {
    // The presence of /V alone makes `list_signatures` report the field as signed; /Contents is
    // sixteen zero bytes, not a computed signature.
    Dict sig;
    sig.set("Type", name("Sig"));
    sig.set("Filter", name("Adobe.PPKLite"));
    sig.set("Contents", PdfString{std::string(16, '\0'), true});
    field.set("V", store.add(sig));
  }
  append_field(store, store.add(field));
}

void add_check_box(Store& store, const std::string& field_name) {
  Dict field;
  field.set("FT", name("Btn"));
  field.set("T", PdfString::text(field_name));
  append_field(store, store.add(field));
}

// Reads from `store` and writes to the clone, so the caller's store is unchanged. Only annotations
// listed by reference are handled, and nothing is returned when none lacked an appearance.
std::optional<Store> with_missing_appearances(const Store& store, folium_annot::AppearanceCache&) {
  Store copy = store.clone();
  bool made = false;
  const auto pages = folium_model::page_list(store);  // held: the loop would outlive a temporary
  for (const auto& page : *pages) {
    const auto* annots = page.dict.get("Annots");
    if (!annots) continue;
    const auto held = store.resolve(*annots);
    const auto* arr = held->as_array();
    if (!arr) continue;
    for (const auto& entry : *arr) {
      auto ref = entry.as_ref();
      if (!ref) continue;
      auto d = store.dict(*store.get(ref->num));
      // Any /AP counts as an appearance, whatever it holds.
      if (!d || d->contains("AP")) continue;
      // The form fills its whole 100 by 100 box with blue.
      Dict form;
      form.set("Type", name("XObject"));
      form.set("Subtype", name("Form"));
      form.set("BBox", Array{Object(0), Object(0), Object(100), Object(100)});
      const ObjRef stream = copy.add(Object(
          folium_cos::object::Stream::flate(form, std::string_view("0 0 1 rg 0 0 100 100 re f"))));
      Dict ap;
      ap.set("N", stream);
      (void)copy.update_dict(ref->num, ref->gen, [&](Dict& a) { a.set("AP", ap); });
      made = true;
    }
  }
  if (!made) return std::nullopt;
  return copy;
}

// Looks at top-level fields only, without descending into /Kids, and checks no signature:
// `is_signed` just means that /V exists.
std::vector<folium_sign::pdf::SignatureInfo> list_signatures(const Store& store, const Buffer&,
                                                             const folium_sign::pdf::TrustStore&,
                                                             folium_sign::pdf::DigestCache&) {
  std::vector<folium_sign::pdf::SignatureInfo> out;
  for (const auto& f : form_fields(store)) {
    auto d = store.dict(f);
    if (!d || d->name("FT") != std::optional<std::string_view>("Sig")) continue;
    out.push_back({.field_name = text_of(store, d->get("T")), .is_signed = d->contains("V")});
  }
  return out;
}

std::expected<Store, folium_create::CreateError> blank(double width, double height,
                                                       std::uint32_t count) {
  Store store = Store::new_empty();
  // Relies on the empty store keeping its page tree root as object 1, generation 0. The pages need
  // this reference as /Parent before the tree gets its /Kids; a count of 3 gives three kids and
  // /Count 3.
  const ObjRef tree{1, 0};
  Array kids;
  for (std::uint32_t i = 0; i < count; ++i) {
    Dict page;
    page.set("Type", name("Page"));
    page.set("Parent", tree);
    page.set("MediaBox", Array{Object(0), Object(0), Object(width), Object(height)});
    kids.push_back(store.add(page));
  }
  (void)store.update_dict(tree.num, tree.gen, [&](Dict& d) {
    d.set("Kids", kids);
    d.set("Count", static_cast<std::int64_t>(count));
  });
  return store;
}

// Does no cryptography: the identity lends only its name. The field is named by the options, else
// by the identity, else "Signature1". The edits go to a clone, which is written as an incremental
// update, and a writer error is passed on as a signing error.
std::expected<std::vector<std::uint8_t>, folium_sign::SignError> sign_inner(
    const Store& store, const folium_sign::pkcs12::DigitalId& id,
    const folium_sign::pdf::SignOptions& options) {
  Store copy = store.clone();
  add_signature_field(copy, options.new_field_name.value_or(id.name.value_or("Signature1")), true);
  if (!options.date.empty()) set_info(copy, "SigningDate", options.date);
  auto written = folium_cos::writer::write_incremental(copy, Session::write_options(std::nullopt));
  if (!written) return std::unexpected(folium_sign::SignError(written.error()));
  return std::move(*written);
}

Features features() {
  Features f = Features::defaults();
  f.with_missing_appearances = with_missing_appearances;
  f.list_signatures = list_signatures;
  f.blank = blank;
  f.sign_inner = sign_inner;
  return f;
}

}  // namespace folium_engine::fakes
