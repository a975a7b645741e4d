// Writing a laid-out form into the document: the page tree's kids replaced by the new
// pages, the widgets joined to the AcroForm with the standard fonts as its default
// resources, the signed signatures and the pictures of an earlier layout kept, and the
// layout report stored under FLXfaLayout.

#include "folium/cos/names.hpp"
#include "folium/xfa/pdf.hpp"

namespace folium_xfa::pdf {

namespace {

using namespace folium_cos::names;

// A null pointer, an unresolvable reference and a value of another type all come back as nullopt,
// so callers need a single check. The array is returned as a copy, which stays valid while the
// document is being changed.
std::optional<Array> array_at(const Document& doc, const Object* obj) {
  if (!obj) return std::nullopt;
  const auto resolved = doc.resolve(*obj);
  const Array* a = resolved ? resolved->as_array() : nullptr;
  if (!a) return std::nullopt;
  return *a;
}

// Accepts exactly 64 hexadecimal digits in either case and turns each pair into one byte: "1f"
// gives 1 * 16 + 15 = 31. Another length or a single bad digit rejects the whole value. This is
// the inverse of hex32, which writes the key.
std::optional<Digest> read_digest(const Object* value) {
  const auto* s = value ? value->as_string() : nullptr;
  if (!s || s->bytes.size() != 64) return std::nullopt;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  Digest d{};
  for (std::size_t i = 0; i < 32; ++i) {
    const int hi = digit(s->bytes[2 * i]);
    const int lo = digit(s->bytes[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    d[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return d;
}

// The pictures an earlier layout wrote on the tree's direct kids, by digest.
std::map<Digest, ObjRef> image_index(const Document& doc, ObjRef tree) {
  std::map<Digest, ObjRef> out;
  const auto node = doc.get(tree.num);
  const Dict* nd = node ? node->dict_view() : nullptr;
  const auto kids = nd ? array_at(doc, nd->get("Kids")) : std::nullopt;
  if (!kids) return out;
  std::size_t taken = 0;
  for (const Object& kid : *kids) {
    const auto ref = kid.as_ref();
    if (!ref) continue;
    // Only kids that are references are counted. The increment comes after the comparison, so
    // exactly kMaxScannedPages of them are examined before the loop stops.
    if (taken++ == kMaxScannedPages) break;
    const auto page = doc.get(ref->num);
    const Dict* pd = page ? page->dict_view() : nullptr;
    const auto resources = pd ? doc.dict(pd->get("Resources")) : std::nullopt;
    const auto xobjects = resources ? doc.dict(resources->get("XObject")) : std::nullopt;
    if (!xobjects) continue;
    for (const auto& [name, value] : *xobjects) {
      const auto r = value.as_ref();
      if (!r) continue;
      const auto obj = doc.get(r->num);
      const auto* s = obj ? obj->as_stream() : nullptr;
      if (!s || s->dict.name("Subtype") != "Image") continue;
      // An image stream without a readable digest is passed over. When two streams carry the same
      // digest, the one met later replaces the earlier.
      if (const auto d = read_digest(s->dict.get("FLXfaSHA256"))) out.insert_or_assign(*d, *r);
      if (out.size() >= kMaxIndexedImages) return out;
    }
  }
  return out;
}

// The signed signature fields of the form as it stands, by full name; the fields of an
// earlier layout (FLSom) are passed over with their subtrees.
std::map<std::string, Signed> signed_index(const Document& doc, const Dict& acro) {
  std::map<std::string, Signed> out;
  const auto fields = array_at(doc, acro.get("Fields"));
  if (!fields || fields->empty()) return out;
  struct Entry {
    Object obj;
    std::string prefix;
    bool sig = false;
    std::size_t depth = 0;
  };
  // An explicit stack replaces recursion, so a deep field tree cannot exhaust the call stack. The
  // limits on entries taken and on depth also end the walk when kids refer back to their own
  // ancestors.
  std::vector<Entry> stack;
  for (const Object& f : *fields) stack.push_back({f, "", false, 0});
  std::size_t taken = 0;
  while (!stack.empty() && taken++ < kMaxScannedFields) {
    Entry e = std::move(stack.back());
    stack.pop_back();
    const auto d = doc.dict(e.obj);
    if (!d || d->contains("FLSom")) continue;
    std::string name = e.prefix;
    // Names are joined from the root down: a kid "sig" under "form" becomes "form.sig". A kid
    // without T keeps its parent's full name, as a bare widget of that field does.
    if (const auto* t = d->get("T"); t && t->as_string()) {
      const std::string part = t->as_string()->to_text();
      name = name.empty() ? part : name + "." + part;
    }
    // The field type is inheritable: a kid without its own FT keeps the flag passed down from its
    // parent.
    if (const auto ft = d->name("FT")) e.sig = *ft == "Sig";
    const auto kids = array_at(doc, d->get("Kids"));
    const Object* v = d->get("V");
    // V must resolve to a dictionary for the field to count as signed. The first entry stored
    // under a name stays; since the stack is popped from the back, that is the later of two
    // equally named top-level fields.
    if (e.sig && v && doc.dict(v) && !out.contains(name)) {
      const Object* ap = d->get("AP");
      std::optional<Dict> kid_dict;
      // A field whose widgets are separate kids has its appearance there, so the first kid with AP
      // supplies it. ap then points into kid_dict, which is declared outside the loop to keep that
      // pointer valid until the copy below.
      if (!ap && kids) {
        for (const Object& kid : *kids) {
          kid_dict = doc.dict(kid);
          if (kid_dict && kid_dict->get("AP")) {
            ap = kid_dict->get("AP");
            break;
          }
        }
      }
      if (ap) out.emplace(name, Signed{*ap, *v});
    }
    if (e.depth < kMaxFieldDepth && kids)
      for (const Object& kid : *kids) stack.push_back({kid, name, e.sig, e.depth + 1});
  }
  return out;
}

XfaError not_dictionary(ObjRef ref) {
  return XfaError::cos(folium_cos::CosError::not_dictionary(ref));
}

// Builds on copies of the form's own DR and Font dictionaries and adds only the names that are
// absent, so a font already registered as "Helv" is kept. The names added are those that
// Emitter::da writes into the fields' default appearances.
Dict default_resources(const Document& doc, const Dict& acro) {
  Dict dr = doc.dict(acro.get("DR")).value_or(Dict{});
  Dict fonts = doc.dict(dr.get("Font")).value_or(Dict{});
  for (const FontName& f : standard_fonts())
    if (!fonts.contains(f.resource)) fonts.set(f.resource, standard_font(f.base_font));
  if (!fonts.contains("ZaDb")) {
    Dict zadb;
    zadb.set("Type", Object::name("Font"));
    zadb.set("Subtype", Object::name("Type1"));
    zadb.set("BaseFont", Object::name("ZapfDingbats"));
    fonts.set("ZaDb", std::move(zadb));
  }
  dr.set("Font", std::move(fonts));
  return dr;
}

Dict report(const Written& w) {
  Dict d;
  d.set("Pages", static_cast<std::int64_t>(w.pages));
  d.set("Fields", static_cast<std::int64_t>(w.fields));
  Array warnings;
  for (const std::string& text : w.warnings) warnings.push_back(PdfString::text(text));
  d.set("Warnings", std::move(warnings));
  return d;
}

// Gives each radio group's parent its kids and chosen state.
std::expected<void, XfaError> finish_radios(Emitter& e) {
  // Must run after the last page: a group's buttons may be spread over several pages, and
  // radio_parent wrote the parent with an empty Kids array.
  for (const auto& [group, entry] : e.radio_groups) {
    const auto& [parent, kids] = entry;
    const auto obj = e.doc.get(parent.num);
    if (!obj || !obj->dict_view()) return std::unexpected(not_dictionary(parent));
    Object copy = *obj;
    Dict* d = copy.dict_view_mut();
    Array list;
    for (const ObjRef& k : kids) list.emplace_back(k);
    d->set("Kids", std::move(list));
    // A group without a chosen button has no entry here and keeps the V of Off it was created
    // with.
    if (const auto v = e.radio_values.find(group); v != e.radio_values.end())
      d->set("V", Object::name(v->second));
    e.doc.set(parent.num, parent.gen, std::move(copy));
  }
  return {};
}

}  // namespace

// Finds or creates the page tree, indexes what an earlier layout left, emits the pages with their
// widgets, and only then rewrites the tree, the form dictionary and, if needed, the catalog. A
// page or radio group that fails returns before any of those three is replaced.
std::expected<Written, XfaError> write_form(Document& doc, const layout::Form& form) {
  const auto root = doc.trailer.reference("Root");
  if (!root)
    return std::unexpected(XfaError::bad_template(XfaReason::of(XfaReasonKind::NoCatalog)));
  const auto cat_obj = doc.get(root->num);
  if (!cat_obj || !cat_obj->dict_view())
    return std::unexpected(
        XfaError::bad_template(XfaReason::of(XfaReasonKind::CatalogNotDictionary)));
  Object catalog = *cat_obj;
  Dict& cat = *catalog.dict_view_mut();
  // The catalog is edited as a copy. When AcroForm is a separate object, this flag decides whether
  // the catalog has to be stored at all.
  bool catalog_changed = false;
  std::optional<ObjRef> tree = cat.reference("Pages");
  if (tree) {
    // A Pages reference that does not lead to a dictionary is treated like a missing one, and a
    // new tree is made below.
    const auto t = doc.get(tree->num);
    if (!t || !t->dict_view()) tree.reset();
  }
  if (!tree) {
    Dict pages;
    pages.set("Type", Object::name("Pages"));
    tree = doc.add(std::move(pages));
    cat.set("Pages", *tree);
    catalog_changed = true;
  }
  const Object* acro_entry = cat.get("AcroForm");
  const std::optional<ObjRef> acro_ref = acro_entry ? acro_entry->as_ref() : std::nullopt;
  Dict acro = doc.dict(acro_entry).value_or(Dict{});

  // Both indexes have to be built before the tree's Kids and the form's Fields are replaced,
  // because they read the earlier pages and fields through them.
  Emitter e{doc, image_index(doc, *tree), signed_index(doc, acro), {}, {}, {}, {}, 0};
  Array kids;
  for (const layout::Page& page : form.pages) {
    auto ref = e.page(page, *tree);
    if (!ref) return std::unexpected(std::move(ref.error()));
    kids.push_back(*ref);
  }
  if (auto done = finish_radios(e); !done) return std::unexpected(std::move(done.error()));

  const auto node = doc.get(tree->num);
  if (!node || !node->dict_view()) return std::unexpected(not_dictionary(*tree));
  Object tree_obj = *node;
  Dict& td = *tree_obj.dict_view_mut();
  // Taken before kids is moved away. Every kid is a page itself, with no intermediate nodes, so
  // the number of kids is also the Count of the tree.
  const auto count = static_cast<std::int64_t>(kids.size());
  td.set("Type", Object::name("Pages"));
  td.set("Kids", std::move(kids));
  td.set("Count", count);
  // This node is the root of the page tree, and a root has no Parent.
  td.remove("Parent");
  doc.set(tree->num, tree->gen, std::move(tree_obj));

  Array fields = array_at(doc, acro.get("Fields")).value_or(Array{});
  for (const ObjRef& f : e.top_fields) fields.push_back(f);
  acro.set("Fields", std::move(fields));
  acro.set("DR", default_resources(doc, acro));
  if (!acro.contains("DA")) acro.set("DA", PdfString{"/Helv 0 Tf 0 g", false});
  // The emitter's warnings move into the result here, so the report has to be built from written
  // and not from e.
  Written written{std::move(e.warnings), form.pages.size(), e.field_count};
  acro.set("FLXfaLayout", report(written));
  // A form dictionary that is its own object is replaced under its number, leaving references to
  // it intact. A direct or missing one is set in the catalog, which must then be stored too.
  if (acro_ref) {
    doc.set(acro_ref->num, acro_ref->gen, std::move(acro));
    if (catalog_changed) doc.set(root->num, root->gen, std::move(catalog));
  } else {
    cat.set("AcroForm", std::move(acro));
    doc.set(root->num, root->gen, std::move(catalog));
  }
  return written;
}

}  // namespace folium_xfa::pdf
