// Listing the outline: the depth-first walk, the titles and the target pages.

#include "folium/organize/outline_list.hpp"

#include <cmath>

#include "folium/cos/utf8.hpp"
#include "folium/organize/page_tree.hpp"
#include "src/objects.hpp"

namespace folium_organize::outline {
namespace {

// Accepts a string or a name, directly or through a reference; anything else gives an empty title.
std::string title_of(const Document& doc, const Dict& item) {
  const Object* t = item.get("Title");
  if (!t) return {};
  const auto value = doc.resolve(*t);
  std::string text;
  if (const auto* s = value->as_string())
    text = s->to_text();
  else if (const auto name = value->as_name())
    text = folium_cos::utf8::lossy_utf8(*name);
  // Strips NUL characters at both ends before the white space, since they would shield spaces from
  // the trim. For two NULs, Intro and one NUL, first is 2 and the last kept index is 6, so 5
  // characters remain. Text that is empty or all NULs returns early, which keeps the subtraction
  // below valid.
  const std::size_t first = text.find_first_not_of('\0');
  if (first == std::string::npos) return {};
  text = text.substr(first, text.find_last_not_of('\0') - first + 1);
  return std::string(folium_cos::utf8::trim_white_space(text));
}

bool open_count(const Dict& item) {
  const Object* count = item.get("Count");
  if (!count) return false;
  if (count->kind() == Object::Kind::Integer) return *count->as_int() > 0;
  if (count->kind() == Object::Kind::Real) {
    const double v = *count->as_f64();
    // Infinity equals its own floor, so it needs the separate finite test. 2.0 is open, 2.5 is
    // not.
    return std::isfinite(v) && v == std::floor(v) && v > 0;
  }
  return false;
}

}  // namespace

// Maps each page reference to its zero-based index. If the page tree cannot be walked the map
// stays empty and bookmarks are listed without pages.
Targets::Targets(const Document& doc) {
  auto list = walk(doc);
  if (!list) return;
  for (std::size_t i = 0; i < list->size(); ++i) pages[(*list)[i].reference] = i;
}

// Looks in the name tree first, then in the catalog's own Dests dictionary. The tree is flattened
// into a map on the first call and reused, so a Targets object must not outlive a change to the
// document's names.
std::optional<Object> Targets::named(const Document& doc, const std::string& name) {
  const std::optional<Dict> catalog = detail::catalog_dict(doc);
  if (!names) {
    // Filled in before the tree is sought, so a document without one is not searched again for the
    // next name.
    names.emplace();
    const Object* n = catalog ? catalog->get("Names") : nullptr;
    const auto resolved = n ? doc.resolve(*n) : nullptr;
    const Dict* nd = resolved ? resolved->dict_view() : nullptr;
    const Object* dests = nd ? nd->get("Dests") : nullptr;
    std::vector<std::pair<Object, std::size_t>> stack;
    if (dests) stack.emplace_back(*dests, 0);
    Visited seen;
    while (!stack.empty()) {
      auto [node, depth] = std::move(stack.back());
      stack.pop_back();
      // The depth limit bounds nested nodes, and the seen set keeps a node reached by reference
      // from being read twice, which also ends loops among Kids.
      if (depth > 32) continue;
      if (const auto ref = node.as_ref())
        if (!seen.insert(*ref).second) continue;
      const auto object = doc.resolve(node);
      const Dict* d = object->dict_view();
      if (!d) continue;
      if (const Object* list = d->get("Names")) {
        const auto pairs = doc.resolve(*list);
        if (const auto* a = pairs->as_array())
          for (std::size_t i = 0; i + 1 < a->size(); i += 2) {
            // Keys and values alternate, and a last key without a value is ignored. try_emplace
            // keeps the first value when a key repeats.
            const auto key = doc.resolve((*a)[i]);
            std::optional<std::string> bytes;
            if (const auto* s = key->as_string())
              bytes = s->bytes;
            else if (const auto nm = key->as_name())
              bytes = std::string(*nm);
            if (bytes) names->try_emplace(*bytes, (*a)[i + 1]);
          }
      }
      if (const Object* kids = d->get("Kids")) {
        const auto list = doc.resolve(*kids);
        // Pushed in reverse so that the leftmost kid is popped first; the first value for a key is
        // then the first in tree order.
        if (const auto* a = list->as_array())
          for (auto it = a->rbegin(); it != a->rend(); ++it) stack.emplace_back(*it, depth + 1);
      }
    }
  }
  if (auto it = names->find(name); it != names->end()) return it->second;
  const Object* dests = catalog ? catalog->get("Dests") : nullptr;
  if (!dests) return std::nullopt;
  const auto resolved = doc.resolve(*dests);
  if (const Dict* d = resolved->dict_view())
    if (const Object* v = d->get(name)) return *v;
  return std::nullopt;
}

// Returns the next item depth first, parents before children. The child level found in one call is
// pushed only at the start of the next, so between calls the stack describes exactly the path of
// the item just returned.
std::optional<ObjRef> Visit::step() {
  if (pending_child) {
    stack.push_back({pending_child, 0});
    pending_child.reset();
  }
  while (!stack.empty()) {
    Frame& top = stack.back();
    // Emptying current first means that a repeated item or one that is not a dictionary ends its
    // level: the next pass finds nothing there and pops the frame.
    const auto current = std::exchange(top.current, std::nullopt);
    if (!current) {
      stack.pop_back();
      continue;
    }
    if (visited.contains(*current)) continue;
    const auto object = document->get(current->num);
    const Dict* d = object->dict_view();
    if (!d) continue;
    visited.insert(*current);
    top.current = d->reference("Next");
    if (top.count < NO_LIMIT) ++top.count;
    const auto first = d->reference("First");
    // The stack size less one is the depth of this item, 0 at the top, so a max_depth of 0 never
    // descends.
    if (first && stack.size() - 1 < max_depth)
      pending_child = first;
    else
      pending_child.reset();
    return current;
  }
  return std::nullopt;
}

// Each name lookup and each D entry costs one step, so names that lead to each other end at the
// limit with no page. A name whose dictionary has a D array reaches the array at depth 2.
std::optional<std::size_t> page_of_dest(const Document& doc, Targets& targets,
                                        const Object& destination, std::uint8_t depth) {
  if (depth > MAX_DEST_STEPS) return std::nullopt;
  const auto value = doc.resolve(destination);
  if (const auto* s = value->as_string()) {
    auto found = targets.named(doc, s->bytes);
    return found ? page_of_dest(doc, targets, *found, depth + 1) : std::nullopt;
  }
  if (const auto name = value->as_name()) {
    auto found = targets.named(doc, std::string(*name));
    return found ? page_of_dest(doc, targets, *found, depth + 1) : std::nullopt;
  }
  if (const auto* a = value->as_array()) {
    if (a->empty()) return std::nullopt;
    const Object& first = a->front();
    // A number in place of a page reference is taken as a zero-based page index and must lie
    // within the known pages.
    if (first.kind() == Object::Kind::Integer) {
      const auto n = *first.as_int();
      if (n >= 0 && static_cast<std::uint64_t>(n) < targets.pages.size())
        return static_cast<std::size_t>(n);
      return std::nullopt;
    }
    if (const auto ref = first.as_ref()) {
      if (auto it = targets.pages.find(*ref); it != targets.pages.end()) return it->second;
    }
    return std::nullopt;
  }
  if (const Dict* d = value->as_dict()) {
    if (const Object* to = d->get("D")) return page_of_dest(doc, targets, *to, depth + 1);
  }
  return std::nullopt;
}

BookmarkListing list(const Document& doc, std::size_t max_depth, std::size_t skip,
                     std::size_t limit) {
  BookmarkListing out;
  const auto root = outline_root(doc);
  if (!root) return out;
  Visit visit;
  visit.document = &doc;
  visit.max_depth = max_depth;
  // Marking the root keeps a link that leads back to it from being listed as a bookmark.
  visit.visited.insert(*root);
  {
    const auto object = doc.get(root->num);
    const Dict* d = object->dict_view();
    visit.stack.push_back({d ? d->reference("First") : std::nullopt, 0});
  }
  // Skipping comes before Targets is built, so a skip beyond the end costs no walk over the pages.
  for (std::size_t i = 0; i < skip; ++i)
    if (!visit.step()) return out;
  Targets targets(doc);
  while (out.items.size() < limit) {
    const auto item = visit.step();
    if (!item) return out;
    Bookmark row;
    row.item = *item;
    // Each frame counts the items it has returned, so the index is one less: counts 2 and 1 give
    // the path {1, 0}.
    for (const auto& frame : visit.stack) row.path.push_back(frame.count > 0 ? frame.count - 1 : 0);
    const auto object = doc.get(item->num);
    // Needs no null test, because step returns only items whose object is a dictionary.
    const Dict& d = *object->dict_view();
    row.title = title_of(doc, d);
    row.open = open_count(d);
    if (const Object* dest = d.get("Dest")) row.page = page_of_dest(doc, targets, *dest, 0);
    // The action is consulted when Dest is absent and also when it led to no known page.
    if (!row.page)
      if (const Object* a = d.get("A")) {
        const auto action = doc.resolve(*a);
        if (const Dict* ad = action->dict_view())
          if (const Object* to = ad->get("D")) row.page = page_of_dest(doc, targets, *to, 0);
      }
    out.items.push_back(std::move(row));
  }
  // One extra step tells whether anything is left. With skip 20 and limit 10, next is 30, the skip
  // for the following call; the sum saturates at NO_LIMIT instead of wrapping.
  if (visit.step()) out.next = skip > NO_LIMIT - limit ? NO_LIMIT : skip + limit;
  return out;
}

std::vector<Bookmark> top_level_bookmarks(const Document& doc) {
  return list(doc, 0, 0, NO_LIMIT).items;
}

}  // namespace folium_organize::outline
