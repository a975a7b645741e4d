// Moving, deleting, rotating and inserting pages, each as changes of one document.

#include <algorithm>
#include <unordered_set>

#include "folium/organize/cleanup.hpp"
#include "folium/organize/import.hpp"
#include "folium/organize/pages.hpp"
#include "src/objects.hpp"

namespace folium_organize {
namespace {

// Stops at the first page out of range; an empty selection passes. Callers run it before changing
// the document.
std::expected<void, OrganizeError> check(std::span<const std::size_t> pages, std::size_t count) {
  for (std::size_t page : pages)
    if (page >= count) return std::unexpected(OrganizeError::no_such_page(page));
  return {};
}

// An integer, or a real that is finite and whole (saturated into 64 bits).
std::optional<std::int64_t> whole(const Object& value) { return value.as_int(); }

// The Rotate a page receives from its list entry; a reference to a number counts as the
// number, anything else as 0.
std::int64_t effective_rotation(const Document& doc, const PageEntry& entry) {
  const Object* rotate = entry.inherited.get("Rotate");
  if (!rotate) return 0;
  return whole(*doc.resolve(*rotate)).value_or(0);
}

// Into 0..359 without overflow at the limits of 64 bits.
int quarter_turns_of(std::int64_t degrees) {
  // The result of % has the sign of degrees: -90 gives -90 and then 270, and 450 gives 90.
  const std::int64_t r = degrees % 360;
  return static_cast<int>(r < 0 ? r + 360 : r);
}

}  // namespace

// Moves the selected pages as one block, in document order whatever order they were named in. The
// target counts among the pages that stay: with pages 0 to 4, moving 1 and 3 to target 1 leaves 0,
// 2, 4 and gives 0, 1, 3, 2, 4.
std::expected<void, OrganizeError> move_pages(Document& doc, std::span<const std::size_t> pages,
                                              std::size_t target) {
  auto list = walk(doc);
  if (!list) return std::unexpected(list.error());
  if (auto ok = check(pages, list->size()); !ok) return ok;
  std::vector<std::size_t> sorted(pages.begin(), pages.end());
  std::sort(sorted.begin(), sorted.end());
  // Duplicates must go: the loop below advances next once per match, and the reserve for staying
  // subtracts this size from the page count.
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  PageList moved, staying;
  moved.reserve(sorted.size());
  staying.reserve(list->size() - sorted.size());
  auto next = sorted.begin();
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (next != sorted.end() && *next == i) {
      moved.push_back(std::move((*list)[i]));
      ++next;
    } else {
      staying.push_back(std::move((*list)[i]));
    }
  }
  // A target past the end puts the block last.
  const auto at = static_cast<std::ptrdiff_t>(std::min(target, staying.size()));
  staying.insert(staying.begin() + at, std::make_move_iterator(moved.begin()),
                 std::make_move_iterator(moved.end()));
  return rebuild(doc, staying);
}

// Works out what stays and what goes before touching the document, then rebuilds the tree, cleans
// up what refers to the removed pages and finally frees them.
std::expected<void, OrganizeError> delete_pages(Document& doc, std::span<const std::size_t> pages) {
  auto list = walk(doc);
  if (!list) return std::unexpected(list.error());
  if (auto ok = check(pages, list->size()); !ok) return ok;
  std::vector<bool> named(list->size(), false);
  for (std::size_t page : pages) named[page] = true;
  PageList kept;
  std::vector<ObjRef> removed;
  std::unordered_set<ObjRef> staying;
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (named[i]) {
      removed.push_back((*list)[i].reference);
    } else {
      kept.push_back((*list)[i]);
      staying.insert((*list)[i].reference);
    }
  }
  // A document must keep at least one page. This is tested before the first change, so a refusal
  // leaves the document as it was.
  if (kept.empty()) return std::unexpected(OrganizeError::last_page());
  // A page object also listed at a place that stays is the page of that place still.
  std::erase_if(removed, [&](const ObjRef& r) { return staying.contains(r); });
  std::sort(removed.begin(), removed.end());
  // The same object can be listed at two removed places; without this it would be freed twice.
  removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
  if (auto done = rebuild(doc, kept); !done) return done;
  if (auto done = drop_widgets(doc, removed); !done) return done;
  if (auto done = drop_destinations_to(doc, removed, kept); !done) return done;
  // Freed last, after both cleanups have worked with these references and nothing in the rebuilt
  // tree names the pages.
  for (const ObjRef& page : removed) doc.free(page.num, doc.generation(page.num));
  return {};
}

std::expected<void, OrganizeError> rotate_pages(Document& doc, std::span<const std::size_t> pages,
                                                std::int64_t degrees) {
  // Negative multiples of 90 pass as well, since their remainder is also 0.
  if (degrees % 90 != 0)
    return std::unexpected(OrganizeError::of(OrganizeError::Kind::Rotation));
  auto list = walk(doc);
  if (!list) return std::unexpected(list.error());
  if (auto ok = check(pages, list->size()); !ok) return ok;
  const int turn = quarter_turns_of(degrees);
  // A page named twice is turned twice, because each pass reads the object afresh and finds the
  // value the last one stored.
  for (std::size_t page : pages) {
    const PageEntry& entry = (*list)[page];
    Object copy = *doc.get(entry.reference.num);
    Dict* d = copy.dict_view_mut();
    if (!d) return std::unexpected(OrganizeError::not_dictionary(entry.reference));
    // The page's own Rotate is read from the current object, as the list was made before the loop
    // and may be out of date. When that entry is missing or is not a plain number, the value from
    // the list entry is used.
    std::optional<std::int64_t> own;
    if (const Object* rotate = d->get("Rotate")) own = whole(*rotate);
    const int current = quarter_turns_of(own ? *own : effective_rotation(doc, entry));
    // A sum of 360 wraps to 0, as with 270 and a turn of 90. The 0 is written out and not removed,
    // so that a Rotate inherited from an ancestor does not take effect again.
    d->set("Rotate", std::int64_t{(current + turn) % 360});
    doc.set(entry.reference.num, entry.reference.gen, std::move(copy));
  }
  return {};
}

std::expected<int, OrganizeError> page_rotation(const Document& doc, std::size_t page) {
  auto list = walk(doc);
  if (!list) return std::unexpected(list.error());
  if (page >= list->size()) return std::unexpected(OrganizeError::no_such_page(page));
  // Gives 0 to 359, not rounded to a quarter turn when the document holds another value.
  return quarter_turns_of(effective_rotation(doc, (*list)[page]));
}

std::expected<ObjRef, OrganizeError> insert_blank_page(Document& doc, std::size_t position,
                                                       double width, double height) {
  auto list = walk(doc);
  if (!list) return std::unexpected(list.error());
  // The root is found before the page is added, so a failure here leaves no stray page object.
  auto root = pages_root(doc);
  if (!root) return std::unexpected(root.error());
  Dict page;
  page.set("Type", Object::name("Page"));
  page.set("Parent", *root);
  page.set("MediaBox",
           folium_cos::object::Array{Object(0), Object(0), Object(width), Object(height)});
  // An empty dictionary of its own keeps the blank page from inheriting the resources of an
  // ancestor.
  page.set("Resources", Dict{});
  const ObjRef made = doc.add(std::move(page));
  const auto at = static_cast<std::ptrdiff_t>(std::min(position, list->size()));
  list->insert(list->begin() + at, PageEntry{made, Dict{}});
  if (auto done = rebuild(doc, *list); !done) return std::unexpected(done.error());
  return made;
}

// Imports the source pages at the end, copies their page entries into the target page objects and
// then deletes the imported pages. The targets keep their references, so bookmarks and links to
// them still lead to the same places. The two lists pair up by position and must be of equal,
// nonzero length.
std::expected<void, OrganizeError> replace_pages(Document& doc, std::span<const std::size_t> targets,
                                                const Document& source,
                                                std::span<const std::size_t> source_pages) {
  auto count = page_count(doc);
  if (!count) return std::unexpected(count.error());
  if (auto ok = check(targets, *count); !ok) return ok;
  if (targets.empty() || targets.size() != source_pages.size())
    return std::unexpected(OrganizeError::replace_count(source_pages.size(), targets.size()));
  // Importing at the old page count appends, so the target indices checked above still hold.
  auto imported = import::import_pages(doc, source, source_pages, *count);
  if (!imported) return std::unexpected(imported.error());
  // The list must be read again after the import, because entry_of looks for the imported pages in
  // it.
  auto list = walk(doc);
  if (!list) return std::unexpected(list.error());
  const auto entry_of = [&](ObjRef ref) -> const PageEntry* {
    for (const PageEntry& e : *list)
      if (e.reference == ref) return &e;
    return nullptr;
  };
  // Only these entries are replaced; the rest of the target page, such as its Annots, stays.
  constexpr const char* kOrder[] = {"Contents", "Resources", "MediaBox", "CropBox",
                                    "BleedBox", "TrimBox",   "ArtBox",   "Rotate"};
  for (std::size_t k = 0; k < targets.size() && k < imported->size(); ++k) {
    const ObjRef from = (*imported)[k];
    const auto incoming = doc.get(from.num);
    const Dict* own = incoming->dict_view();
    const PageEntry* entry = entry_of(from);
    if (targets[k] >= list->size()) continue;
    const ObjRef into = (*list)[targets[k]].reference;
    Object copy = *doc.get(into.num);
    Dict* d = copy.dict_view_mut();
    if (!d) return std::unexpected(OrganizeError::not_dictionary(into));
    for (const char* key : kOrder) {
      const Object* value = own ? own->get(key) : nullptr;
      // The imported page's own value comes first, then the one from its list entry. When neither
      // exists the key is removed, so that an old CropBox, say, does not clip the new content.
      if (!value && entry) value = entry->inherited.get(key);
      if (value)
        d->set(key, *value);
      else
        d->remove(key);
    }
    doc.set(into.num, into.gen, std::move(copy));
  }
  std::vector<std::size_t> added(imported->size());
  // The imported pages sit right after the old ones: with 10 pages before and 2 imported, the
  // indices are 10 and 11.
  for (std::size_t i = 0; i < added.size(); ++i) added[i] = *count + i;
  return delete_pages(doc, added);
}

// Puts the copies together after the last selected page, in document order: for pages 1 and 3 they
// start at index 4. A page named twice is copied once.
std::expected<void, OrganizeError> duplicate_pages(Document& doc,
                                                   std::span<const std::size_t> pages) {
  auto count = page_count(doc);
  if (!count) return std::unexpected(count.error());
  // Nothing selected is a success without change, and the early return keeps sorted.back() below
  // from being called on an empty list.
  if (pages.empty()) return {};
  if (auto ok = check(pages, *count); !ok) return ok;
  std::vector<std::size_t> sorted(pages.begin(), pages.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  // The copies come from the document as it stands, so they are new objects of their own.
  const Document copy = doc;
  auto imported = import::import_pages(doc, copy, sorted, sorted.back() + 1);
  if (!imported) return std::unexpected(imported.error());
  return {};
}

}  // namespace folium_organize
