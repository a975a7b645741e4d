// The page import: pages copied with everything they reach, repeated pages sharing their
// content, annotations pointed at the imported pages, fields and layers registered, and
// the new pages placed in the target's tree.

#include "folium/organize/import.hpp"

#include <algorithm>

#include "folium/organize/dedupe.hpp"
#include "folium/organize/field_names.hpp"
#include "folium/organize/page_tree.hpp"
#include "src/objects.hpp"

namespace folium_organize::import {
namespace {

using folium_cos::object::Array;

// Keys that tie a page to its old document. Parent leads up into the source's page tree, B to
// article beads that can sit on other pages, and StructParents is a key into a structure tree that
// does not come along.
constexpr std::string_view kLeftOut[] = {"B", "Thumb", "Parent", "PieceInfo", "StructParents"};

bool left_out(std::string_view key) {
  return std::find(std::begin(kLeftOut), std::end(kLeftOut), key) != std::end(kLeftOut);
}

// Appends `widget` to the Kids of the target field `parent`: to the array object Kids
// names, or to a direct array (made when missing).
std::expected<void, OrganizeError> add_kid(Document& target, ObjRef parent, ObjRef widget) {
  // Works on a copy and hands it back through set. When Kids is a reference, the list object alone
  // is rewritten and the parent field stays as it is.
  Object copy = *target.get(parent.num);
  Dict* d = copy.dict_view_mut();
  if (!d) return std::unexpected(OrganizeError::not_dictionary(parent));
  if (const auto kids = d->reference("Kids")) {
    Object list = *target.get(kids->num);
    // A Kids reference that does not lead to an array is given a new one-element list under the
    // same number.
    if (auto* a = list.as_array_mut())
      a->emplace_back(widget);
    else
      list = Object(Array{Object(widget)});
    target.set(kids->num, kids->gen, std::move(list));
    return {};
  }
  Array list;
  if (const Object* old = d->get("Kids"); old && old->as_array()) list = *old->as_array();
  list.emplace_back(widget);
  d->set("Kids", std::move(list));
  target.set(parent.num, parent.gen, std::move(copy));
  return {};
}

void append(std::vector<ObjRef>& to, const std::vector<ObjRef>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Points one copied annotation at its page and the imported pages: P from the annotation
// map, Dest and a GoTo action mapped (or removed), another action copied direct.
// `actions` copies the other actions: made from the main copier's map once the pages are
// copied, so what an action reaches that the pages brought is reused.
void fix_annotation(Document& target, const Copier& main, std::optional<Copier>& actions,
                    ObjRef annot, const std::unordered_map<ObjRef, ObjRef>& placed) {
  // The annotation is already a target object, but its Dest and A still hold source references, so
  // both are resolved in the source before they are mapped.
  Object copy = *target.get(annot.num);
  Dict* d = copy.dict_view_mut();
  if (!d) return;
  const Document& source = main.source();
  // An annotation that was copied but not listed on an imported page has no entry in the map and
  // keeps its P.
  if (auto it = placed.find(annot); it != placed.end()) d->set("P", it->second);
  if (const Object* dest = d->get("Dest")) {
    if (auto mapped = main.map_dest_depth(*source.resolve(*dest), 0))
      d->set("Dest", std::move(*mapped));
    else
      d->remove("Dest");
  }
  if (const Object* a = d->get("A")) {
    const auto action = source.resolve(*a);
    if (const Dict* ad = action->dict_view()) {
      if (ad->name("S") == std::optional<std::string_view>("GoTo")) {
        const Object* to = ad->get("D");
        // A GoTo action without D, or with a destination that cannot be mapped, loses its A entry
        // rather than pointing at a page that did not come along.
        auto mapped = to ? main.map_dest_depth(*source.resolve(*to), 0) : std::nullopt;
        if (mapped) {
          // The action is rebuilt from S and D alone; other entries of the source action are not
          // carried over.
          Dict go;
          go.set("S", Object::name("GoTo"));
          go.set("D", std::move(*mapped));
          d->set("A", std::move(go));
        } else {
          d->remove("A");
        }
      } else {
        // Created on first need and then shared by later annotations, so an object reached by two
        // actions can be found again in the same map.
        if (!actions) actions.emplace(source, target, main.object_map);
        d->set("A", actions->copy_dict(*ad, std::nullopt));
      }
    }
  }
  target.set(annot.num, annot.gen, std::move(copy));
}

}  // namespace

std::expected<Imported, OrganizeError> import_pages_mapped(Document& target,
                                                           const Document& source,
                                                           std::span<const std::size_t> pages,
                                                           std::size_t position,
                                                           bool keep_names) {
  auto from = walk(source);
  if (!from) return std::unexpected(from.error());
  return import_listed_pages(target, source, *from, pages, position, keep_names);
}

std::expected<Imported, OrganizeError> import_listed_pages(Document& target, const Document& source,
                                                           const PageList& source_pages,
                                                           std::span<const std::size_t> pages,
                                                           std::size_t position, bool keep_names) {
  const PageList* from = &source_pages;
  // The indexes, the target's page list and its tree root are checked before the first target.add,
  // so a bad index is reported with nothing added.
  for (std::size_t index : pages)
    if (index >= from->size()) return std::unexpected(OrganizeError::no_such_page(index));
  auto into = walk(target);
  if (!into) return std::unexpected(into.error());
  auto tree = pages_root(target);
  if (!tree) return std::unexpected(tree.error());

  Copier main(source, target);
  // `inherited` points into the caller's page list, which has to outlive the copying.
  struct Work {
    ObjRef source;
    ObjRef target;
    const Dict* inherited;
  };
  std::vector<Work> work;
  work.reserve(pages.size());
  for (std::size_t index : pages) {
    const PageEntry& entry = (*from)[index];
    // Page numbers are reserved for the whole list before any content is copied, so a link from
    // the first page to the last already finds its target. For pages {3, 5, 3} two objects are
    // reserved and three work items made, the third sharing the first's number.
    auto [it, fresh] = main.page_map.try_emplace(entry.reference, ObjRef{});
    if (fresh) it->second = target.add(Object{});
    work.push_back({entry.reference, it->second, &entry.inherited});
  }

  std::unordered_map<ObjRef, ObjRef> done;
  std::unordered_map<ObjRef, ObjRef> placed;  // annotation to the page it is on
  std::vector<ObjRef> made;
  made.reserve(work.size());
  for (const Work& w : work) {
    const bool repeat = done.contains(w.source);
    // The reserved object belongs to the first copy. A repeat takes a new one, otherwise it would
    // overwrite that page.
    const ObjRef page = repeat ? target.add(Object{}) : w.target;
    std::optional<Copier> again;
    // The second copier starts with an empty object map, so annotations are duplicated, but it
    // keeps the page map, so their links still lead to the imported pages.
    if (repeat) again.emplace(source, target, RefMap{}, main.page_map);
    const auto object = source.get(w.source.num);
    static const Dict kEmpty;
    const Dict* in = object->dict_view();
    // A page object that is no dictionary becomes a page holding just the inherited entries, Type
    // and Parent.
    if (!in) in = &kEmpty;

    Dict out;
    for (const auto& [key, value] : *in) {
      if (left_out(key)) continue;
      if (key != "Annots") {
        // The main copier serves repeats too; its map already knows the streams and resources of
        // the first copy, which is how the content comes to be shared.
        out.set(key, main.copy_value(value, std::nullopt));
        continue;
      }
      Array annots;
      const auto list = source.resolve(value);
      const auto* elements = list->as_array();
      // An Annots value that is not an array skips the loop and leaves an empty list.
      for (std::size_t i = 0; elements && i < elements->size(); ++i) {
        const Object& element = (*elements)[i];
        const auto annot = source.resolve(element);
        const Dict* ad = annot->dict_view();
        const bool widget = ad && ad->name("Subtype") == std::optional<std::string_view>("Widget");
        const auto parent = ad ? ad->reference("Parent") : std::nullopt;
        std::optional<ObjRef> copied;
        // The field was copied with the first page, and its Kids cannot know of this extra widget.
        // The widget is copied with the main map, so its Parent leads to that same field, and is
        // then added to Kids.
        if (widget && parent && repeat && main.object_map.contains(*parent)) {
          // One more widget of a field the first copy brought.
          const ObjRef extra = target.add(Object{});
          target.set(extra.num, extra.gen, main.copy_value(*annot, extra));
          if (auto added = add_kid(target, main.object_map.at(*parent), extra); !added)
            return std::unexpected(added.error());
          copied = extra;
        } else {
          // On a repeat, a widget without Parent is its own field and goes through the main
          // copier, so a referenced one stays a single field. Other annotations get their own
          // copy, which lets P differ between the pages. `again` is set only for repeats, the one
          // case that reaches it.
          Copier& by = (widget && !parent) || !repeat ? main : *again;
          if (const auto ref = element.as_ref()) {
            copied = by.copy_ref(*ref);
          } else if (element.as_dict()) {
            // A direct annotation becomes an object of its own, because `placed` and
            // fix_annotation address annotations by reference.
            const ObjRef direct = target.add(Object{});
            target.set(direct.num, direct.gen, by.copy_value(element, direct));
            copied = direct;
          }
        }
        if (!copied) continue;
        placed[*copied] = page;
        annots.emplace_back(*copied);
      }
      out.set("Annots", std::move(annots));
    }
    // The page leaves its source ancestors behind, so what it inherited is written onto it. This
    // comes after its own entries, which take precedence.
    for (const char* key : INHERITABLE)
      if (!out.contains(key))
        if (const Object* value = w.inherited->get(key))
          out.set(key, main.copy_value(*value, std::nullopt));
    out.set("Type", Object::name("Page"));
    out.set("Parent", *tree);
    target.set(page.num, page.gen, Object(std::move(out)));
    // The steps after the loop read only the main copier's lists, so what the repeat found must be
    // joined to them.
    if (again) {
      append(main.annots, again->annots);
      append(main.fields, again->fields);
      main.layers.insert(main.layers.end(), again->layers.begin(), again->layers.end());
    }
    done.emplace(w.source, page);
    made.push_back(page);
  }

  std::optional<Copier> actions;
  // Runs once the loop has ended, when `placed` and the main object map are complete.
  for (const ObjRef annot : main.annots) fix_annotation(target, main, actions, annot, placed);

  Imported result;
  // Conflicts are settled before register_fields, so the fields are registered under their final
  // names. With keep_names the list of renames stays empty.
  if (!keep_names) {
    auto renamed = resolve_field_conflicts(target, main.fields);
    if (!renamed) return std::unexpected(renamed.error());
    result.renames = std::move(*renamed);
  }
  if (auto ok = register_fields(target, main.fields); !ok) return std::unexpected(ok.error());
  if (auto ok = register_layers(target, source, main.layers); !ok)
    return std::unexpected(ok.error());

  PageList order = std::move(*into);
  // A position past the end appends: 99 in a document of 4 pages inserts at 4.
  const auto at = static_cast<std::ptrdiff_t>(std::min(position, order.size()));
  PageList fresh;
  fresh.reserve(made.size());
  // No inherited entries are passed, as the loop has already written them into the page.
  for (const ObjRef page : made) fresh.push_back({page, {}});
  order.insert(order.begin() + at, fresh.begin(), fresh.end());
  if (auto ok = rebuild(target, order); !ok) return std::unexpected(ok.error());

  result.pages = std::move(made);
  result.page_map = std::move(main.page_map);
  result.object_map = std::move(main.object_map);
  return result;
}

std::expected<std::pair<std::vector<ObjRef>, std::vector<std::pair<std::string, std::string>>>,
              OrganizeError>
import_pages_with(Document& target, const Document& source, std::span<const std::size_t> pages,
                  std::size_t position, bool keep_names) {
  const auto known = target.object_numbers();
  // Numbers from here up count as new, which takes the last known number to be the highest. With
  // 40 as the last, objects from 41 on are handed to the dedupe.
  const std::uint32_t first = known.empty() ? 1 : known.back() + 1;
  auto imported = import_pages_mapped(target, source, pages, position, keep_names);
  if (!imported) return std::unexpected(imported.error());
  std::vector<ObjRef> added;
  for (const std::uint32_t num : target.object_numbers())
    if (num >= first) added.push_back({num, target.generation(num)});
  (void)dedupe::dedupe_resources(target, added, true);
  return std::pair{std::move(imported->pages), std::move(imported->renames)};
}

std::expected<std::vector<ObjRef>, OrganizeError> import_pages(Document& target,
                                                               const Document& source,
                                                               std::span<const std::size_t> pages,
                                                               std::size_t position) {
  // Names are kept here, so there are no renames to hand back and the second half of the pair is
  // dropped.
  auto done = import_pages_with(target, source, pages, position, true);
  if (!done) return std::unexpected(done.error());
  return std::move(done->first);
}

}  // namespace folium_organize::import
