// Applying the redaction marks: the content under them taken out page by page, then the
// comments and fields they cover, an XFA form, the overlays in their place, and a second walk
// that makes sure nothing readable is left under them.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "folium/cos/catalog.hpp"
#include "folium/cos/names.hpp"
#include "folium/edit/tagged.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/forms/author.hpp"
#include "folium/forms/forms.hpp"
#include "folium/model/pages.hpp"
#include "folium/redact/interp.hpp"
#include "folium/redact/overlay.hpp"
#include "folium/redact/page.hpp"
#include "folium/redact/redact.hpp"

namespace folium_redact {

using namespace folium_cos::names;

namespace {

using Widgets = std::map<ObjRef, std::string>;



// Changes object `ref` (a dictionary or a stream's) in place through `change`.
std::expected<void, RedactError> update(Document& store, ObjRef ref, const auto& change) {
  // The change is made on a copy that is stored back last, so a reference that holds neither a
  // dictionary nor a stream fails with the store untouched.
  Object object = *store.get(ref.num);
  Dict* d = object.dict_view_mut();
  if (!d) return std::unexpected(RedactError::cos(CosError::not_dictionary(ref)));
  change(*d);
  store.set(ref.num, ref.gen, std::move(object));
  return {};
}

// Strict comparison: rectangles that only share an edge do not overlap. With x ranges 0..10 and
// 10..20 the test is 10 > 10, which fails. A rectangle of no width or height overlaps nothing for
// the same reason.
bool overlaps(const Rect& a, const Rect& m) {
  return std::min(a.x1, m.x1) > std::max(a.x0, m.x0) && std::min(a.y1, m.y1) > std::max(a.y0, m.y0);
}

// The first overlay text that the standard fonts cannot draw, refused before anything changes.
std::optional<RedactError> undrawable_text(const std::vector<Mark>& selected) {
  for (const Mark& mark : selected) {
    const auto c = folium_fonts::first_undrawable(mark.text);
    if (!c) continue;
    // Mark pages count from 0 and the message counts from 1, so a mark on page 0 is reported as
    // page 1.
    const std::string where =
        "the overlay text of a redaction mark on page " + std::to_string(mark.page + 1);
    return RedactError::refused(folium_fonts::undrawable_message(*c, where) +
                                "; change or clear that mark's overlay text, then apply again "
                                "(nothing was redacted)");
  }
  return std::nullopt;
}

std::vector<Rect> rects_on(const std::vector<Mark>& selected, std::size_t page) {
  std::vector<Rect> out;
  for (const Mark& mark : selected)
    if (mark.page == page) out.insert(out.end(), mark.rects.begin(), mark.rects.end());
  return out;
}

// The page's annotations over its marks go, with the marks themselves and every pop-up of
// what went; a covered widget's field is recorded for deletion as a whole. The page's
// thumbnail goes too: it still pictures the page as it was.
std::expected<void, RedactError> clear_annotations(Document& store, std::size_t index,
                                                   const std::vector<Mark>& selected,
                                                   const Widgets& widgets,
                                                   std::vector<std::string>& fields,
                                                   Tally& tally) {
  // The page list is read afresh because redact_page has already stored a changed page under this
  // index. An index past the end leaves nothing to do and counts as success.
  const auto pages = folium_model::pages(store);
  if (index >= pages.size()) return {};
  const ObjRef page = pages[index].reference;
  const std::vector<Rect> rects = rects_on(selected, index);
  std::set<ObjRef> marks;
  for (const Mark& mark : selected)
    if (mark.page == index) marks.insert(mark.id);
  const auto held = store.get(page.num);
  const Dict* page_dict = held->dict_view();
  const std::vector<Object> annots = page_dict ? annots_of(store, *page_dict) : std::vector<Object>{};
  std::set<ObjRef> removal;
  for (const Object& element : annots) {
    const auto ref = element.as_ref();
    if (!ref) continue;
    const auto target = store.get(ref->num);
    const Dict* d = target->dict_view();
    if (!d) continue;
    const auto subtype = d->name("Subtype");
    // Pop-ups are decided in the second loop by their Parent, not by where they lie: one that
    // overlaps a mark stays when the comment it belongs to stays.
    if (subtype == "Popup") continue;
    if (subtype == "Redact") {
      // Marks go by identity, not by overlap, so a Redact annotation that is not among the
      // selected ones stays even where it lies under one that is.
      if (marks.contains(*ref)) removal.insert(*ref);
      continue;
    }
    const auto rect = rect_of(store, d->get("Rect"));
    if (!rect || std::none_of(rects.begin(), rects.end(),
                              [&](const Rect& m) { return overlaps(*rect, m); }))
      continue;
    removal.insert(*ref);
    // Whatever is not a Widget counts as a comment here, a link included.
    if (subtype != "Widget") {
      ++tally.comments_removed;
    } else if (const auto field = widgets.find(*ref); field != widgets.end()) {
      // A field with several covered widgets is listed once, under the first one met. The list is
      // shared by all pages of the run and used only after the last of them, since one field may
      // have widgets on several pages.
      if (std::find(fields.begin(), fields.end(), field->second) == fields.end())
        fields.push_back(field->second);
    }
  }
  Array kept;
  // A second pass is needed because a pop-up may stand before its parent in Annots, when the
  // removal set is not yet complete. The Parent test is not limited to pop-ups. Elements written
  // directly in the array have no reference to test and are kept as they stand.
  for (const Object& element : annots) {
    if (const auto ref = element.as_ref()) {
      if (removal.contains(*ref)) continue;
      const auto target = store.get(ref->num);
      const Dict* d = target->dict_view();
      const auto parent = d ? d->reference("Parent") : std::nullopt;
      if (parent && removal.contains(*parent)) continue;
    }
    kept.push_back(element);
  }
  // The new list goes directly into the page even when Annots was a reference. The old array
  // object is left alone, so another page that points to it keeps its own annotations. With
  // nothing kept, the entry is removed rather than left as an empty array.
  return update(store, page, [&](Dict& d) {
    if (kept.empty()) d.remove("Annots");
    else d.set("Annots", Object(std::move(kept)));
    d.remove("Thumb");
  });
}

std::expected<void, RedactError> delete_fields(Document& store, const std::vector<std::string>& names,
                                               Tally& tally) {
  for (const std::string& name : names) {
    // The fields are listed again for each name because deleting one changes the form; a name that
    // is no longer there is passed over and not counted.
    const auto all = folium_forms::fields_with_adopted(store);
    if (std::none_of(all.list.begin(), all.list.end(),
                     [&](const folium_forms::Field& f) { return f.name == name; }))
      continue;
    if (auto done = folium_forms::author::delete_field(store, name); !done)
      return std::unexpected(RedactError::form(std::move(done.error())));
    ++tally.fields_removed;
  }
  return {};
}

// An XFA form would show the covered values again; its layout goes with it.
std::expected<void, RedactError> drop_xfa(Document& store, Tally& tally) {
  const auto catalog = folium_cos::document::catalog_view(store);
  if (!catalog) return {};
  const Object* acro = catalog->get("AcroForm");
  if (!acro) return {};
  const auto without_xfa = [](Dict& d) {
    d.remove("XFA");
    d.remove("FLXfaLayout");
  };
  // A form written directly in the catalog has no object of its own to change: a copy is edited
  // and put back in the same catalog update that drops NeedsRendering. A referenced form further
  // down takes two updates, one for the form and one for the catalog. Without an XFA entry both
  // paths return before changing anything, and xfa_removed stays false.
  if (const Dict* direct = acro->as_dict()) {
    if (!direct->get("XFA")) return {};
    Dict copy = *direct;
    without_xfa(copy);
    if (auto r = update(store, catalog->ref, [&](Dict& d) {
          d.set("AcroForm", Object(std::move(copy)));
          d.remove("NeedsRendering");
        });
        !r)
      return r;
    tally.xfa_removed = true;
    return {};
  }
  const auto ref = acro->as_ref();
  if (!ref) return {};
  const auto form = store.get(ref->num);
  const Dict* fd = form->dict_view();
  if (!fd || !fd->get("XFA")) return {};
  if (auto r = update(store, *ref, without_xfa); !r) return r;
  if (auto r = update(store, catalog->ref, [](Dict& d) { d.remove("NeedsRendering"); }); !r)
    return r;
  tally.xfa_removed = true;
  return {};
}

// What the marks still cover on the pages, overlays left out (this apply's and earlier ones).
std::expected<std::uint64_t, RedactError> still_found(Document& store,
                                                      const std::vector<Mark>& selected,
                                                      const std::vector<std::size_t>& pages) {
  std::uint64_t found = 0;
  for (std::size_t index : pages) {
    // Stamping the overlays has changed the pages since the content pass, so both the tree and the
    // streams are read again here.
    const auto all = folium_model::pages(store);
    if (index >= all.size()) continue;
    const std::vector<Rect> rects = rects_on(selected, index);
    auto streams = page_streams(store, all[index].dict, index);
    if (!streams) return std::unexpected(streams.error());
    std::vector<std::vector<std::uint8_t>> content;
    for (std::size_t i = 0; i < streams->elements.size(); ++i) {
      const auto value = store.resolve(streams->elements[i]);
      const auto* s = value->as_stream();
      // An overlay lies exactly under its mark, so counting its text would make each apply that
      // draws one fail its own check. Elements and decoded bytes run in parallel, so one index
      // serves both.
      if (s && s->dict.name("FLMark") == "Redaction") continue;
      content.push_back(std::move(streams->decoded[i]));
    }
    const Dict resources = interp::res_dict(store, all[index].dict, "Resources");
    // The walk needs a tally to write to; a throwaway one keeps the check out of the figures the
    // caller gets.
    Tally scratch;
    interp::Scope scope(rects, scratch);
    scope.count_only = true;
    found += interp::process(store, scope, content, resources, {}).found;
  }
  return found;
}

}  // namespace

// The order of steps matters: page content and annotations go first, then what was collected over
// all pages (unlinked XObjects, covered fields), then the overlays, and last the check, which must
// see the final pages. A failure at any step returns at once and undoes nothing already stored.
std::expected<Tally, RedactError> apply(Document& store,
                                        const std::optional<std::vector<std::size_t>>& pages) {
  std::vector<Mark> selected = marks(store);
  // No list selects every mark; an empty list selects none and so ends in the no-marks error. With
  // marks on pages 0, 2 and 2 and the list {2}, two marks remain.
  if (pages)
    std::erase_if(selected, [&](const Mark& m) {
      return std::find(pages->begin(), pages->end(), m.page) == pages->end();
    });
  if (selected.empty()) return std::unexpected(RedactError::no_marks());
  if (auto refused = undrawable_text(selected)) return std::unexpected(std::move(*refused));

  // Several marks on one page are handled in one visit: marks on pages 3, 1 and 3 give {1, 3},
  // with marks_applied 3 and pages_redacted 2.
  std::vector<std::size_t> todo;
  for (const Mark& m : selected) todo.push_back(m.page);
  std::sort(todo.begin(), todo.end());
  todo.erase(std::unique(todo.begin(), todo.end()), todo.end());
  Tally tally;
  tally.marks_applied = selected.size();
  tally.pages_redacted = todo.size();

  // Built before any page changes, while the widgets are still in the pages' Annots;
  // clear_annotations uses it to get from a covered widget to its field's name. A widget listed
  // under two fields keeps the first.
  Widgets widgets;
  for (const auto& field : folium_forms::fields_with_adopted(store).list)
    for (const auto& w : field.widgets) widgets.emplace(w.object, field.name);

  std::vector<std::string> fields;
  std::vector<ObjRef> unlinked;
  for (std::size_t index : todo) {
    const std::vector<Rect> rects = rects_on(selected, index);
    if (auto done = redact_page(store, index, rects, tally, unlinked); !done)
      return std::unexpected(done.error());
    if (auto done = clear_annotations(store, index, selected, widgets, fields, tally); !done)
      return std::unexpected(done.error());
  }
  // Runs only after the last page is redacted: before that, a page still waiting its turn could
  // draw an XObject that its own marks are about to take out, and would keep it.
  if (auto done = detach_undrawn(store, unlinked); !done) return std::unexpected(done.error());
  if (auto done = delete_fields(store, fields, tally); !done) return std::unexpected(done.error());
  if (auto done = drop_xfa(store, tally); !done) return std::unexpected(done.error());

  for (std::size_t index : todo) {
    std::vector<Mark> on_page;
    for (const Mark& m : selected)
      if (m.page == index) on_page.push_back(m);
    const std::string overlay = overlay_content(on_page);
    // Marks that yield no overlay content leave their page without an added stream.
    if (overlay.empty()) continue;
    if (auto done = folium_edit::stamp(store, index, "Redaction", overlay); !done)
      return std::unexpected(RedactError::edit(std::move(done.error())));
  }

  // The Redact annotations are gone by now; the check works from the rectangles copied into
  // `selected` at the start.
  auto found = still_found(store, selected, todo);
  if (!found) return std::unexpected(found.error());
  if (*found > 0) return std::unexpected(RedactError::unverified(*found));
  // Set only after the check has passed, so a failed run does not ask for the rewrite.
  store.needs_full_rewrite = true;
  return tally;
}

}  // namespace folium_redact
