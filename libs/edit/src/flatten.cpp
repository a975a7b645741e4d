// Flattening annotations into page content.

#include "folium/edit/flatten.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "cos_names.hpp"
#include "src/fill.hpp"
#include "store.hpp"
#include "folium/annot/appearance.hpp"
#include "folium/annot/edit.hpp"
#include "folium/annot/upkeep.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/edit/tagged.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/model/pages.hpp"

namespace folium_edit::flatten {


namespace {

// An annotation without a Subtype gives an empty name, which under COMMENTS is selected like any
// comment.
std::string_view subtype(const Dict& annot) { return annot.name("Subtype").value_or(""); }

// Tests the Hidden (2) and NoView (32) flags. Flags of 4 give 4 & 34 = 0, so the annotation shows;
// flags of 6 give 2, so it does not. A missing or non-integer F counts as no flags.
bool visible(const Document& doc, const Dict& annot) {
  const Object* f = annot.get("F");
  if (!f) return true;
  const auto flags = doc.resolve(*f)->as_int();
  if (!flags) return true;
  return (*flags & (2 | 32)) == 0;
}

// The character as a debug view writes it: backslash escapes for the usual controls, the
// quotation marks and the backslash; \u{…} for a character that prints nothing.
std::string escaped(char32_t c) {
  switch (c) {
    case U'\0':
      return "\\0";
    case U'\t':
      return "\\t";
    case U'\n':
      return "\\n";
    case U'\r':
      return "\\r";
    case U'"':
      return "\\\"";
    case U'\'':
      return "\\'";
    case U'\\':
      return "\\\\";
    default:
      break;
  }
  const bool unprintable = c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) ||
                           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
                           c == 0xFEFF || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ||
                           (c >= 0xE000 && c <= 0xF8FF) || (c & 0xFFFE) == 0xFFFE;
  if (unprintable) return "\\u{" + detail::hex(static_cast<std::uint32_t>(c), 1, false) + "}";
  std::string out;
  folium_cos::utf8::append_utf8(out, c);
  return out;
}

// `page` counts from 0 and the message from 1. The code is padded to four digits, so 'A' is given
// as 0041.
EditError undrawable_in(bool widget, std::size_t page, char32_t c) {
  return EditError::refused(widget ? EditErrorKind::FieldUndrawable : EditErrorKind::CommentUndrawable,
                            {{"page", std::to_string(page + 1)},
                             {"character", escaped(c)},
                             {"code", detail::hex(static_cast<std::uint32_t>(c), 4)}});
}

// Returns a copy, so a caller can go on walking the list while it changes the document. An Annots
// entry that is absent or not an array gives an empty list.
std::vector<Object> annots_of(const Document& doc, const Dict& page) {
  const Object* annots = page.get("Annots");
  if (!annots) return {};
  const auto resolved = doc.resolve(*annots);
  if (const Array* a = resolved->as_array()) return *a;
  return {};
}

using detail::store_dict;

// The drawing of one annotation's appearance onto its rectangle, or nothing.
std::optional<std::string> placement(const Document& doc, const Dict& annot, ObjRef stream,
                                     const std::string& name) {
  const auto rect = nums(doc, annot.get("Rect"));
  if (!rect || rect->size() != 4) return std::nullopt;
  // Rect may name any two opposite corners, so they are sorted before the width and height are
  // taken.
  const double rx0 = std::min((*rect)[0], (*rect)[2]), rx1 = std::max((*rect)[0], (*rect)[2]);
  const double ry0 = std::min((*rect)[1], (*rect)[3]), ry1 = std::max((*rect)[1], (*rect)[3]);
  const auto form = doc.get(stream.num);
  const Dict* fd = form->dict_view();
  if (!fd) return std::nullopt;
  const auto bbox = nums(doc, fd->get("BBox"));
  if (!bbox || bbox->size() != 4) return std::nullopt;
  folium_content::Matrix m;
  if (const auto matrix = nums(doc, fd->get("Matrix")); matrix && matrix->size() == 6)
    m = {(*matrix)[0], (*matrix)[1], (*matrix)[2], (*matrix)[3], (*matrix)[4], (*matrix)[5]};
  // Do applies the form's own Matrix, so the scale is worked out from the BBox after that matrix.
  // A resulting box of 0 0 25 10 on a Rect of 100 200 150 220 gives a scale of 2 both ways and an
  // offset of 100 200.
  const auto box = m.bbox({(*bbox)[0], (*bbox)[1], (*bbox)[2], (*bbox)[3]});
  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  // Written as negated comparisons so that a NaN size is turned away too, along with boxes too
  // thin to divide by.
  if (!(w >= 1e-9) || !(h >= 1e-9)) return std::nullopt;
  const double sx = (rx1 - rx0) / w, sy = (ry1 - ry0) / h;
  const double tx = rx0 - sx * box.x0, ty = ry0 - sy * box.y0;
  // Very large coordinates over a tiny box can still overflow, and an infinity or NaN has no form
  // in a content stream.
  if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(tx) || !std::isfinite(ty))
    return std::nullopt;
  return detail::fill("q {} 0 0 {} {} {} cm /{} Do Q\n", {n(sx), n(sy), n(tx), n(ty), name});
}

// Takes the flattened widgets out of the form's field tree. A document with no root or no AcroForm
// has nothing to prune, which counts as success.
std::expected<void, EditError> prune_form(Document& doc, const std::set<ObjRef>& widgets) {
  const auto root = doc.root();
  if (!root) return {};
  const auto catalog_object = doc.get(root->num);
  const Dict* catalog = catalog_object->dict_view();
  if (!catalog) return std::unexpected(EditError::of_cos(CosError::not_dictionary(*root)));
  const Object* acro = catalog->get("AcroForm");
  if (!acro) return {};
  Dict form = doc.dict(*acro).value_or(Dict{});
  Array fields;
  if (const Object* f = form.get("Fields")) {
    const auto resolved = doc.resolve(*f);
    if (const Array* a = resolved->as_array()) fields = *a;
  }
  Array kept;
  // A field written directly in the array has no reference to look up in `widgets`, so it stays.
  // The others are walked from depth 0, and `keep` may rewrite their Kids on the way.
  for (const Object& field : fields)
    if (!field.as_ref() || prune_fields::keep(doc, *field.as_ref(), widgets, 0))
      kept.push_back(field);
  form.set("Fields", Object(std::move(kept)));
  // A form with its own object is replaced there and the catalog stays as it is; a form written
  // inside the catalog needs the catalog stored anew.
  if (const auto ref = acro->as_ref()) {
    doc.set(ref->num, ref->gen, Object(std::move(form)));
    return {};
  }
  Dict new_catalog = *catalog;
  new_catalog.set("AcroForm", Object(std::move(form)));
  return store_dict(doc, *root, std::move(new_catalog));
}

}  // namespace

// Finds the normal appearance as a reference to a stream, because the page's XObject entry has to
// point at an object. N is either that stream or a dictionary of states, of which AS names the
// current one, as for a check box.
std::optional<ObjRef> appearance(const Document& doc, const Dict& annot) {
  const Object* ap = annot.get("AP");
  if (!ap) return std::nullopt;
  const auto ap_object = doc.resolve(*ap);
  const Dict* ap_dict = ap_object->dict_view();
  if (!ap_dict) return std::nullopt;
  const Object* normal = ap_dict->get("N");
  if (!normal) return std::nullopt;
  // A reference that does not lead to a stream may still lead to the dictionary of states, so the
  // search goes on below.
  if (const auto ref = normal->as_ref())
    if (doc.get(ref->num)->as_stream()) return ref;
  const auto states_object = doc.resolve(*normal);
  const Dict* states = states_object->as_dict();
  if (!states) return std::nullopt;
  const auto state = annot.name("AS");
  if (!state) return std::nullopt;
  const Object* chosen = states->get(*state);
  if (!chosen) return std::nullopt;
  const auto ref = chosen->as_ref();
  if (!ref || !doc.get(ref->num)->as_stream()) return std::nullopt;
  return ref;
}

// Reads an array of numbers, following references for the array and its items. One item that is
// not a number voids the whole list, and the length is left for the caller to check.
std::optional<std::vector<double>> nums(const Document& doc, const Object* value) {
  if (!value) return std::nullopt;
  const auto resolved = doc.resolve(*value);
  const Array* array = resolved->as_array();
  if (!array) return std::nullopt;
  std::vector<double> out;
  out.reserve(array->size());
  for (const Object& item : *array) {
    const auto element = doc.resolve(item);
    if (element->kind() != Object::Kind::Integer && element->kind() != Object::Kind::Real)
      return std::nullopt;
    out.push_back(*element->as_f64());
  }
  return out;
}

// FILL_SIGN takes only non-widgets that `is_fill_sign` accepts. With another `which`, widgets
// depend on `fields` alone and the remaining kinds on COMMENTS. Links and popups are not selected;
// a popup is removed together with its parent in `flatten_which`.
bool selected(const Document& doc, const Dict& annot, std::uint8_t which, bool fields) {
  const std::string_view kind = subtype(annot);
  if (kind == "Link" || kind == "Popup") return false;
  if (which == FILL_SIGN) return kind != "Widget" && folium_annot::is_fill_sign(doc, annot);
  if (kind == "Widget") return fields;
  return which == COMMENTS;
}

namespace prune_fields {

// Tells whether a field stays in the tree and rewrites its Kids where some are gone. With kids 7
// and 8 and only 7 removed, Kids becomes [8] and the field stays; with both removed, the answer is
// false and the caller drops the field as well.
bool keep(Document& doc, ObjRef field, const std::set<ObjRef>& removed, std::size_t depth) {
  // Kids that lead back to an ancestor would recurse without end. Past this depth the field is
  // kept, since nothing shows that it should go.
  if (depth >= 65) return true;
  if (removed.contains(field)) return false;
  const auto object = doc.get(field.num);
  const Dict* d = object->dict_view();
  if (!d) return true;
  const Object* kids_value = d->get("Kids");
  if (!kids_value) return true;
  const auto kids_object = doc.resolve(*kids_value);
  const Array* kids = kids_object->as_array();
  if (!kids) return true;
  Array kept;
  for (const Object& kid : *kids)
    if (!kid.as_ref() || keep(doc, *kid.as_ref(), removed, depth + 1)) kept.push_back(kid);
  // The field is stored only when its own array got shorter; a change deeper down was already
  // stored by the inner call.
  if (kept.size() < kids->size()) {
    Dict changed = *d;
    const bool any = !kept.empty();
    changed.set("Kids", Object(std::move(kept)));
    (void)store_dict(doc, field, std::move(changed));
    return any;
  }
  return !kept.empty();
}

}  // namespace prune_fields

// Works in two passes, one that only checks and one that changes the document. Page numbers count
// from 0. A page listed twice does no harm to the count, since its flattened annotations are gone
// by the second visit.
std::expected<std::size_t, EditError> flatten_which(Document& doc,
                                                    const std::vector<std::size_t>& pages,
                                                    std::uint8_t which, bool fields) {
  if (which == FILL_SIGN) fields = false;
  const auto list = folium_model::page_list(doc);
  // Every page number is checked first, so a bad one is refused before any page is touched.
  for (const std::size_t p : pages)
    if (p >= list->size()) return std::unexpected(EditError::no_page(p));

  // Nothing changes until every chosen annotation is known to draw what it says.
  for (const std::size_t p : pages) {
    // Selects by the same tests as the drawing pass below; the two must stay in step, or an
    // annotation could be changed without having been checked.
    for (const Object& element : annots_of(doc, (*list)[p].dict)) {
      const auto resolved = doc.resolve(element);
      const Dict* annot = resolved->dict_view();
      if (!annot || !selected(doc, *annot, which, fields) || !visible(doc, *annot)) continue;
      const bool widget = subtype(*annot) == "Widget";
      if (auto c = folium_fonts::undrawn_mark(*annot))
        return std::unexpected(undrawable_in(widget, p, *c));
      // A comment that has an appearance stream is drawn from that stream, so its text matters
      // only when an appearance must still be made from it.
      if (!widget && !appearance(doc, *annot))
        if (auto u = folium_annot::appearance::undrawable_text(*annot))
          return std::unexpected(undrawable_in(false, p, u->character));
    }
  }

  // Counts the appearances drawn, which can be fewer than the annotations removed.
  std::size_t drawn = 0;
  std::set<ObjRef> removed_widgets;
  for (const std::size_t p : pages) {
    // The list is read again for each page because the pages done before have changed the
    // document.
    const folium_model::Page page = (*folium_model::page_list(doc))[p];
    const std::vector<Object> annots = annots_of(doc, page.dict);
    if (annots.empty()) continue;
    Dict resources = doc.dict(page.dict.get("Resources") ? *page.dict.get("Resources") : Object{})
                         .value_or(Dict{});
    Dict xobjects = resources.get("XObject") ? doc.dict(*resources.get("XObject")).value_or(Dict{})
                                             : Dict{};

    // Missing appearances are made before the drawing loop, which resolves each reference again
    // and so sees the new AP. Widgets are left out, and so are direct annotations, as
    // `set_appearance` needs a reference.
    for (const Object& element : annots) {
      const auto ref = element.as_ref();
      if (!ref) continue;
      const auto resolved = doc.resolve(element);
      const Dict* annot = resolved->dict_view();
      if (!annot || subtype(*annot) == "Widget" || !selected(doc, *annot, which, fields) ||
          !visible(doc, *annot) || appearance(doc, *annot))
        continue;
      (void)folium_annot::set_appearance(doc, *ref);
    }

    std::string content;
    std::map<std::string, ObjRef> names;
    std::size_t counter = 0;
    std::set<ObjRef> removed;
    std::set<std::size_t> removed_at;
    for (std::size_t i = 0; i < annots.size(); ++i) {
      const auto resolved = doc.resolve(annots[i]);
      const Dict* annot = resolved->dict_view();
      if (!annot || !selected(doc, *annot, which, fields) || !visible(doc, *annot)) continue;
      if (const auto stream = appearance(doc, *annot)) {
        std::string name;
        // `xobjects` holds the names the page already uses and `names` those given out in this
        // loop, which join `xobjects` only later. On a page that already has FLFl0, the first one
        // drawn becomes FLFl1.
        do {
          name = "FLFl" + std::to_string(counter++);
        } while (xobjects.contains(name) || names.contains(name));
        if (auto line = placement(doc, *annot, *stream, name)) {
          content += *line;
          names.emplace(name, *stream);
          ++drawn;
        }
      }
      // Removal does not depend on drawing: an annotation with no appearance or no usable
      // rectangle goes too. One with a reference is remembered by it, a direct one by its place in
      // `annots`, so that array must keep its order until `kept` is built.
      if (const auto ref = annots[i].as_ref()) {
        removed.insert(*ref);
        if (subtype(*annot) == "Widget") removed_widgets.insert(*ref);
      } else {
        removed_at.insert(i);
      }
    }
    if (removed.empty() && removed_at.empty()) continue;

    // Popups of flattened comments and replies to them go with them.
    for (const Object& element : annots) {
      const auto ref = element.as_ref();
      if (!ref || removed.contains(*ref)) continue;
      const auto resolved = doc.resolve(element);
      const Dict* annot = resolved->dict_view();
      if (!annot) continue;
      const auto parent = annot->reference("Parent");
      const auto irt = annot->reference("IRT");
      // Parent counts only on a Popup, because a widget uses the same key for its field. IRT is
      // the key by which a reply names the annotation it answers.
      if ((parent && removed.contains(*parent) && subtype(*annot) == "Popup") ||
          (irt && removed.contains(*irt)))
        removed.insert(*ref);
    }
    Array kept;
    for (std::size_t i = 0; i < annots.size(); ++i) {
      if (removed_at.contains(i)) continue;
      if (const auto ref = annots[i].as_ref(); ref && removed.contains(*ref)) continue;
      kept.push_back(annots[i]);
    }

    // With nothing drawn, the page's resources and content stay untouched and only its annotation
    // list is rewritten.
    if (!content.empty()) {
      for (const auto& [name, stream] : names) xobjects.set(name, Object(stream));
      resources.set("XObject", Object(std::move(xobjects)));
      if (auto stored = detail::set_entry(doc, page.reference, "Resources", Object(std::move(resources))); !stored)
        return std::unexpected(stored.error());
      if (auto placed = place_tagged(doc, page.reference, "Flattened", content, false); !placed)
        return std::unexpected(placed.error());
    }

    // The page is read again because storing the resources and content may have changed it;
    // building on the earlier `page.dict` would write the old entries back.
    const auto now = folium_model::page_list(doc);
    const ObjRef reference = p < now->size() ? (*now)[p].reference : page.reference;
    const auto object = doc.get(reference.num);
    const Dict* own = object->dict_view();
    if (!own) return std::unexpected(EditError::of_cos(CosError::not_dictionary(reference)));
    const Object* annots_entry = own->get("Annots");
    if (annots_entry && annots_entry->as_ref() &&
        doc.resolve(*annots_entry)->as_array()) {
      // An array with its own object is replaced in place, even by an empty one, so the page's
      // dictionary need not change. An array written in the page is stored with the page, and the
      // entry is dropped when nothing is left.
      const ObjRef array = *annots_entry->as_ref();
      doc.set(array.num, array.gen, Object(std::move(kept)));
    } else {
      Dict changed = *own;
      if (kept.empty())
        (void)changed.remove("Annots");
      else
        changed.set("Annots", Object(std::move(kept)));
      if (auto stored = store_dict(doc, reference, std::move(changed)); !stored)
        return std::unexpected(stored.error());
    }
  }

  // The form is pruned once, after the last page, because the widgets of one field can lie on
  // several pages.
  if (!removed_widgets.empty())
    if (auto pruned = prune_form(doc, removed_widgets); !pruned) return std::unexpected(pruned.error());
  return drawn;
}

}  // namespace folium_edit::flatten
