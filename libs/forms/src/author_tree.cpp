// Deleting a field by unlinking it and its widgets, and duplicating a field onto other
// pages as further widgets of the same field.

#include <algorithm>
#include <set>

#include "author_util.hpp"
#include "folium/cos/catalog.hpp"
#include "folium/forms/author.hpp"

namespace folium_forms::author {
namespace {

using namespace detail;

// The keys of a merged field and widget dictionary that belong to the widget.
constexpr std::string_view WIDGET_KEYS[] = {"Type", "Subtype", "Rect", "P",      "AP", "AS",
                                            "MK",   "F",       "BS",   "Border", "H",  "StructParent"};

// The array `entry` holds (a direct one, or the array object it names), changed by
// `change`; written back where it came from when `change` says it changed something.
// An entry that is neither is left alone. Gives whether anything was written.
template <class Change>
std::expected<bool, FormError> rewrite_array(Document& doc, ObjRef owner, std::string_view key,
                                             Change change) {
  const Dict od = object_dict(doc, owner.num);
  const Object* entry = od.get(key);
  if (!entry) return false;
  // With a named array only that object is written and the owner keeps its reference, so anything
  // else naming the array sees the change too.
  if (const auto named = entry->as_ref()) {
    const auto target = doc.get(named->num);
    const auto* arr = target->as_array();
    if (!arr) return false;
    // `change` gets a copy, so when it returns false the document is left exactly as it was.
    Array copy = *arr;
    if (!change(copy)) return false;
    doc.set(named->num, named->gen, Object(std::move(copy)));
    return true;
  }
  const auto* arr = entry->as_array();
  if (!arr) return false;
  Array copy = *arr;
  if (!change(copy)) return false;
  auto set = doc.update_dict(owner.num, owner.gen, [&](Dict& d) { d.set(key, std::move(copy)); });
  if (!set) return std::unexpected(FormError(set.error()));
  return true;
}

// Drops the references to `gone` from the array of `key` in `owner`, written as a direct
// array (a missing or non-array entry becomes an empty one).
std::expected<void, FormError> drop_from(Document& doc, ObjRef owner, std::string_view key,
                                         ObjRef gone) {
  const Dict od = object_dict(doc, owner.num);
  // When the entry names an array object, the owner ends up with its own direct copy and the named
  // object stays unchanged.
  Array list = resolved_array(doc, od.get(key)).value_or(Array{});
  std::erase_if(list, [&](const Object& item) { return is_ref_to(item, gone); });
  auto set = doc.update_dict(owner.num, owner.gen, [&](Dict& d) { d.set(key, std::move(list)); });
  if (!set) return std::unexpected(FormError(set.error()));
  return {};
}

}  // namespace

std::expected<void, FormError> delete_field(Document& doc, const std::string& name) {
  const auto list = fields_with_adopted(doc).list;
  const Field* field = find_field(list, name);
  if (!field) return std::unexpected(FormError::no_field(name));
  std::set<ObjRef> widgets;
  for (const auto& w : field->widgets) widgets.insert(w.object);
  // Goes through all pages rather than the page noted on each widget, so a widget listed on
  // several pages, or with no known page, is unlinked as well.
  for (const ObjRef page : page_refs(doc)) {
    auto done = rewrite_array(doc, page, "Annots", [&](Array& annots) {
      const auto before = annots.size();
      std::erase_if(annots, [&](const Object& item) {
        const auto r = item.as_ref();
        // Annotations written directly into the array are not references and stay.
        return r && widgets.contains(*r);
      });
      return annots.size() != before;
    });
    if (!done) return std::unexpected(done.error());
  }
  const Dict fd = object_dict(doc, field->object.num);
  // A field with a parent is listed in that parent's Kids, so the form's Fields array matters only
  // for fields at the top. Either way only links are removed: the field's object is not deleted,
  // and a parent left with no kids remains.
  if (const auto parent = fd.reference("Parent")) {
    // A parent that is no dictionary holds no kids to leave.
    if (!doc.get(parent->num)->dict_view()) return {};
    return drop_from(doc, *parent, "Kids", field->object);
  }
  const auto catalog = folium_cos::document::catalog_view(doc);
  if (!catalog) return std::unexpected(FormError::no_form());
  const Object* form = catalog->get("AcroForm");
  // With no form there is no Fields array to unlink from, which counts as success.
  if (!form) return {};
  // A direct form dictionary has no object number of its own, so the changed copy is written back
  // through the catalog.
  if (const auto* direct = form->as_dict()) {
    Dict copy = *direct;
    Array fields = resolved_array(doc, copy.get("Fields")).value_or(Array{});
    std::erase_if(fields, [&](const Object& item) { return is_ref_to(item, field->object); });
    copy.set("Fields", std::move(fields));
    auto set = doc.update_dict(catalog->ref.num, catalog->ref.gen,
                               [&](Dict& c) { c.set("AcroForm", std::move(copy)); });
    if (!set) return std::unexpected(FormError(set.error()));
    return {};
  }
  if (const auto ref = form->as_ref(); ref && doc.get(ref->num)->dict_view())
    return drop_from(doc, *ref, "Fields", field->object);
  return {};
}

std::expected<std::size_t, FormError> duplicate_field(Document& doc, const std::string& name,
                                                      const std::vector<std::size_t>& pages) {
  const auto list = fields_with_adopted(doc).list;
  const Field* found = find_field(list, name);
  if (!found) return std::unexpected(FormError::no_field(name));
  // A copy is taken because the splitting and the later steps go on using the field as it was
  // first read.
  const Field field = *found;
  if (field.widgets.empty()) return std::unexpected(FormError::of(FormError::Kind::NoWidget, name));
  const auto refs = page_refs(doc);
  // Page numbers count from zero and are all checked before anything is split or added: with three
  // pages, 2 is accepted and 3 fails the whole call.
  for (std::size_t p : pages)
    if (p >= refs.size())
      return std::unexpected(FormError::numbered(FormError::Kind::PageMissing, p));
  // Pages already showing the field are left out: if it is on page 0 and pages 0 and 2 are asked
  // for, only 2 is a target. A widget with no known page excludes nothing.
  std::set<std::size_t> shown;
  for (const auto& w : field.widgets)
    if (w.page) shown.insert(*w.page);
  std::vector<std::size_t> targets;
  for (std::size_t p : pages)
    if (!shown.contains(p)) targets.push_back(p);
  if (targets.empty()) return 0;

  const Widget& first = field.widgets.front();
  ObjRef templ = first.object;
  // Field and widget share one dictionary here, and a field with several widgets needs them as
  // separate kids. The field keeps its object number, so references from its parent or the form
  // still hold; the widget part moves to a new object.
  if (first.object == field.object) {
    const Dict merged = object_dict(doc, field.object.num);
    Dict wd;
    for (std::string_view key : WIDGET_KEYS)
      if (const auto* v = merged.get(key)) wd.set(key, *v);
    wd.set("Parent", field.object);
    const ObjRef w = doc.add(Object(std::move(wd)));
    auto split = doc.update_dict(field.object.num, field.object.gen, [&](Dict& d) {
      // Keys outside the list, such as FT, T and V, stay with the field. The new widget is its
      // only kid until the copies are appended below.
      for (std::string_view key : WIDGET_KEYS) d.remove(key);
      d.set("Kids", Array{Object(w)});
    });
    if (!split) return std::unexpected(FormError(split.error()));
    // The page still lists the old number, which now names a plain field, so it must be pointed at
    // the new widget. Replacing the item in place keeps the order of annotations.
    if (first.page) {
      auto moved = rewrite_array(doc, refs[*first.page], "Annots", [&](Array& annots) {
        bool changed = false;
        for (auto& item : annots)
          if (is_ref_to(item, field.object)) {
            item = Object(w);
            changed = true;
          }
        return changed;
      });
      if (!moved) return std::unexpected(moved.error());
    }
    templ = w;
  }
  // Read after the split, so the model is the widget alone. Its Rect is copied unchanged, which
  // puts each copy at the same coordinates on its page.
  const Dict model = object_dict(doc, templ.num);
  std::vector<ObjRef> copies;
  for (std::size_t p : targets) {
    Dict copy = model;
    copy.set("P", refs[p]);
    copy.set("Parent", field.object);
    // StructParent is the number that ties one annotation to its place in the structure tree, so
    // copies must not repeat it.
    copy.remove("StructParent");
    const ObjRef c = doc.add(Object(std::move(copy)));
    if (auto placed = add_to_page(doc, refs[p], c.num); !placed) return std::unexpected(placed.error());
    copies.push_back(c);
  }
  // Read again because a split has just given the field a Kids entry that the earlier data lacks.
  const Dict fd = object_dict(doc, field.object.num);
  const Object* kids = fd.get("Kids");
  std::optional<Array> direct;
  if (kids && kids->as_ref() && doc.get(kids->as_ref()->num)->as_array()) {
    // Kids kept in an array object of their own stay there.
    Array arr = *doc.get(kids->as_ref()->num)->as_array();
    arr.insert(arr.end(), copies.begin(), copies.end());
    doc.set(kids->as_ref()->num, kids->as_ref()->gen, Object(std::move(arr)));
  } else {
    // Starts from the direct kids, or from nothing if there are none, so existing widgets stay
    // ahead of the copies: after a split onto two pages the result is the moved widget followed by
    // the two copies.
    Array arr;
    if (kids)
      if (const auto* a = kids->as_array()) arr = *a;
    arr.insert(arr.end(), copies.begin(), copies.end());
    direct = std::move(arr);
  }
  auto written = doc.update_dict(field.object.num, field.object.gen, [&](Dict& d) {
    // `direct` is empty when the kids' own array object was written above, and the field's
    // reference to it is then kept.
    if (direct) d.set("Kids", std::move(*direct));
  });
  if (!written) return std::unexpected(FormError(written.error()));
  // Goes by name so that the field is listed afresh with its new widgets; `field` knows only the
  // old ones. It must run after Kids is written.
  if (auto redrawn = redraw_field(doc, name); !redrawn) return std::unexpected(redrawn.error());
  // Counts the new widgets only, not those the field already had.
  return copies.size();
}

}  // namespace folium_forms::author
