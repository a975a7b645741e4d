// The bookmark tree: lenient reading by path, and the six changes with their relinking
// and recounting.

#include "folium/organize/outline.hpp"

#include <cmath>

#include <algorithm>
#include <limits>

#include "folium/organize/page_tree.hpp"
#include "src/objects.hpp"

namespace folium_organize::outline {
namespace {

using namespace folium_cos::object;

// Empty text counts as blank too, since all_of is true over nothing. Only these six ASCII
// characters are tested, so a title made of a no-break space passes as text.
bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  });
}

// Open means a Count that is a whole number above 0.
bool is_open(const Document& doc, ObjRef item) {
  const auto object = doc.get(item.num);
  const Dict* d = object->dict_view();
  if (!d) return false;
  const Object* count = d->get("Count");
  if (!count) return false;
  // as_int also takes a whole real, so a Count of 2.0 reads as open. Absent, zero and negative
  // counts all read as closed.
  const auto n = count->as_int();
  return n && *n > 0;
}

// Starts with a fresh visited set holding just the node, so each call reads the links as they
// stand now. The editing functions rely on this to see what an earlier relink wrote.
std::vector<ObjRef> children_here(const Document& doc, ObjRef node) {
  Visited visited{node};
  return children_of(doc, node, visited);
}

// A position past the end appends: position 9 among 3 children gives index 3. The index really
// used goes back through the last parameter, because callers build the returned path from it.
void insert_at(std::vector<ObjRef>& children, std::size_t position, ObjRef item,
               std::size_t& index) {
  index = std::min(position, children.size());
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(index), item);
}

void remove_all(std::vector<ObjRef>& children, ObjRef item) {
  children.erase(std::remove(children.begin(), children.end(), item), children.end());
}

// Needs b to be zero or more, because top - b would itself overflow for a negative b. The calls in
// recount pass 1 or an earlier sum, which keeps to that.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  constexpr auto top = std::numeric_limits<std::int64_t>::max();
  return a > top - b ? top : a + b;
}

}  // namespace

std::optional<ObjRef> outline_root(const Document& doc) {
  const auto catalog = detail::catalog_dict(doc);
  return catalog ? catalog->reference("Outlines") : std::nullopt;
}

// Follows First and then the Next links; Prev, Last and Parent are not consulted. The chain ends
// at the first item that is already in the visited set or is not a dictionary, and the items
// before it are still returned. Passing one set through several calls also stops a chain that
// leads back to an ancestor.
std::vector<ObjRef> children_of(const Document& doc, ObjRef node, Visited& visited) {
  std::vector<ObjRef> out;
  const auto object = doc.get(node.num);
  const Dict* d = object->dict_view();
  if (!d) return out;
  auto next = d->reference("First");
  while (next) {
    if (!visited.insert(*next).second) break;
    const auto item = doc.get(next->num);
    const Dict* i = item->dict_view();
    if (!i) break;
    out.push_back(*next);
    next = i->reference("Next");
  }
  return out;
}

// Each path element is a zero-based index among the children of the node before it: {1, 0} is the
// first child of the second top-level bookmark. The result holds the item first and its parent
// second, the parent being the outline root for a path of one element. An empty path names no
// bookmark and is an error.
std::expected<std::pair<ObjRef, ObjRef>, OutlineError> resolve_path(const Document& doc,
                                                                    const Path& path) {
  const auto root = outline_root(doc);
  if (!root || path.empty()) return std::unexpected(OutlineError::no_such_bookmark(path));
  Visited visited{*root};
  ObjRef node = *root, parent = *root;
  for (std::size_t index : path) {
    const auto children = children_of(doc, node, visited);
    if (index >= children.size()) return std::unexpected(OutlineError::no_such_bookmark(path));
    parent = node;
    node = children[index];
  }
  return std::pair{node, parent};
}

// The place new children go: the outline root for an empty path, otherwise the bookmark at the
// path. The root alone is created when missing, so callers do their other checks first to avoid
// leaving an empty outline behind on an error.
std::expected<ObjRef, OutlineError> container(Document& doc, const Path& path) {
  if (!path.empty()) {
    auto found = resolve_path(doc, path);
    if (!found) return std::unexpected(found.error());
    return found->first;
  }
  if (const auto root = outline_root(doc)) return *root;
  const auto catalog = doc.root();
  if (!catalog) return std::unexpected(OutlineError::organize_error(OrganizeError::no_page_tree()));
  // Tested before the new root is added, so that a failure adds no object. It also means the
  // rewrite below finds a dictionary to change.
  if (!doc.get(catalog->num)->dict_view())
    return std::unexpected(OutlineError::cos_error(folium_cos::CosError::not_dictionary(*catalog)));
  Dict root;
  root.set("Type", Object::name("Outlines"));
  const ObjRef made = doc.add(std::move(root));
  detail::rewrite(doc, *catalog, [&](Dict& d) { d.set("Outlines", made); });
  return made;
}

// Sets one entry, or removes it when no value is given. Removing from something that is not a
// dictionary succeeds, as there is nothing to remove, while setting there is an error.
std::expected<void, OutlineError> put(Document& doc, ObjRef item, std::string_view key,
                                      const std::optional<Object>& value) {
  const auto object = doc.get(item.num);
  const Dict* d = object->dict_view();
  const Object* current = d ? d->get(key) : nullptr;
  if (!current && !value) return {};
  // An equal value is not stored again, so relink and recount can go over whole lists and write
  // only the objects that really change.
  if (current && value && *current == *value) return {};
  if (!d) {
    if (!value) return {};
    return std::unexpected(OutlineError::cos_error(folium_cos::CosError::not_dictionary(item)));
  }
  detail::rewrite(doc, item, [&](Dict& changed) {
    if (value)
      changed.set(key, *value);
    else
      changed.remove(key);
  });
  return {};
}

// Makes the links agree with the given order. For children A, B, C the middle one gets Prev A and
// Next C, A loses any Prev, C loses any Next, and the parent gets First A and Last C. An empty
// list removes First and Last. Count is left alone, so a change of structure must be followed by
// recount. Links of an item no longer in the list are not touched.
std::expected<void, OutlineError> relink(Document& doc, ObjRef parent,
                                         std::span<const ObjRef> children) {
  const auto link = [](ObjRef ref) { return std::optional<Object>(std::in_place, ref); };
  for (std::size_t i = 0; i < children.size(); ++i) {
    const ObjRef child = children[i];
    if (auto done = put(doc, child, "Parent", link(parent)); !done) return done;
    auto prev = i > 0 ? link(children[i - 1]) : std::nullopt;
    if (auto done = put(doc, child, "Prev", prev); !done) return done;
    auto next = i + 1 < children.size() ? link(children[i + 1]) : std::nullopt;
    if (auto done = put(doc, child, "Next", next); !done) return done;
  }
  const auto first = children.empty() ? std::nullopt : link(children.front());
  const auto last = children.empty() ? std::nullopt : link(children.back());
  if (auto done = put(doc, parent, "First", first); !done) return done;
  return put(doc, parent, "Last", last);
}

// Recomputes every reachable Count bottom up with an explicit stack: a node is finished only after
// all its children have added to its visible total. An open node stores the total, a closed one
// its negative, and one without children stores no Count. The root is stored as positive whatever
// it held before.
std::expected<void, OutlineError> recount(Document& doc) {
  const auto root = outline_root(doc);
  if (!root) return {};
  struct Counting {
    std::vector<ObjRef> children;
    ObjRef node;
    std::size_t next_child = 0;
    std::int64_t visible = 0;
    bool is_root = false;
  };
  // One set serves the whole tree, so an item linked from two places is counted once and a loop
  // ends.
  Visited visited{*root};
  std::vector<Counting> stack;
  stack.push_back({children_of(doc, *root, visited), *root, 0, 0, true});
  while (!stack.empty()) {
    Counting& top = stack.back();
    if (top.next_child < top.children.size()) {
      const ObjRef child = top.children[top.next_child++];
      auto grandchildren = children_of(doc, child, visited);
      // Pushing may move the stack's storage, so top must not be used after this line. That is why
      // the child was taken and next_child advanced beforehand.
      stack.push_back({std::move(grandchildren), child, 0, 0, false});
      continue;
    }
    Counting done = std::move(top);
    stack.pop_back();
    std::optional<Object> count;
    if (!done.children.empty()) {
      // The old Count is still in place here, and its sign is the only record of whether the item
      // is open. It has to be read before the new value is written below.
      if (done.is_root || is_open(doc, done.node))
        count = Object(done.visible);
      else
        count = Object(-done.visible);
    }
    if (auto written = put(doc, done.node, "Count", count); !written) return written;
    if (done.is_root) continue;
    const auto object = doc.get(done.node.num);
    const Dict* d = object->dict_view();
    const auto now = d ? d->integer("Count") : std::nullopt;
    // A closed item adds just itself to its parent, an open one itself and its visible
    // descendants. Under one parent, an open item with 2 leaves adds 3 and a closed item with 3
    // leaves adds 1, so the parent's total is 4.
    const bool counted_open = now && *now > 0;
    Counting& parent = stack.back();
    parent.visible =
        saturating_add(parent.visible, counted_open ? saturating_add(1, done.visible) : 1);
  }
  return {};
}

// The three nulls stand for left, top and zoom; in an XYZ destination a null keeps the viewer's
// current value.
Object go_to(ObjRef page) {
  return Object(
      Array{Object(page), Object::name("XYZ"), Object(Null{}), Object(Null{}), Object(Null{})});
}

// The page is a zero-based index in walk order, turned into a reference so that the destination
// follows the page object when pages are reordered.
std::expected<Object, OutlineError> destination(const Document& doc, std::size_t page) {
  auto pages = walk(doc);
  if (!pages) return std::unexpected(OutlineError::organize_error(pages.error()));
  if (page >= pages->size())
    return std::unexpected(OutlineError::organize_error(OrganizeError::no_such_page(page)));
  return go_to((*pages)[page].reference);
}

std::expected<Path, OutlineError> add_bookmark(Document& doc, const Path& parent,
                                               std::size_t position, std::string_view title,
                                               std::size_t page) {
  if (blank(title)) return std::unexpected(OutlineError::of(OutlineError::Kind::EmptyTitle));
  // Title and page are checked before container runs, as that call may already add an outline root
  // to the document.
  auto dest = destination(doc, page);
  if (!dest) return std::unexpected(dest.error());
  auto holder = container(doc, parent);
  if (!holder) return std::unexpected(holder.error());
  auto children = children_here(doc, *holder);
  Dict item;
  item.set("Title", PdfString::text(title));
  item.set("Dest", std::move(*dest));
  std::size_t index = 0;
  insert_at(children, position, doc.add(std::move(item)), index);
  if (auto done = relink(doc, *holder, children); !done) return std::unexpected(done.error());
  // A parent that was closed or had no children is opened so that the new bookmark shows. The 1 is
  // provisional, as only its sign matters: a parent at -3 becomes 1 here, and recount then stores
  // the real total. The root needs no such step because recount treats it as open.
  if (!parent.empty() && !is_open(doc, *holder))
    if (auto done = put(doc, *holder, "Count", Object(1)); !done)
      return std::unexpected(done.error());
  if (auto done = recount(doc); !done) return std::unexpected(done.error());
  Path made = parent;
  made.push_back(index);
  return made;
}

std::expected<void, OutlineError> rename_bookmark(Document& doc, const Path& path,
                                                  std::string_view title) {
  if (blank(title)) return std::unexpected(OutlineError::of(OutlineError::Kind::EmptyTitle));
  auto found = resolve_path(doc, path);
  if (!found) return std::unexpected(found.error());
  // A title affects neither links nor counts, so no relink or recount follows.
  return put(doc, found->first, "Title", Object(PdfString::text(title)));
}

// Unlinks the item from its siblings, and its descendants go with it because they are reached only
// through it. The objects themselves are not freed. If it was the last child, relink removes the
// parent's First and Last and recount its Count.
std::expected<void, OutlineError> delete_bookmark(Document& doc, const Path& path) {
  auto found = resolve_path(doc, path);
  if (!found) return std::unexpected(found.error());
  auto [item, parent] = *found;
  auto children = children_here(doc, parent);
  remove_all(children, item);
  if (auto done = relink(doc, parent, children); !done) return done;
  return recount(doc);
}

std::expected<Path, OutlineError> move_bookmark(Document& doc, const Path& from,
                                                const Path& new_parent, std::size_t position) {
  // The item's path being a prefix of the new parent's path means the target is the item itself or
  // lies inside it: from {1} to {1, 2} is refused. An empty from is a prefix of everything and is
  // refused here too, which keeps from.end() - 1 below valid.
  if (from.size() <= new_parent.size() && std::equal(from.begin(), from.end(), new_parent.begin()))
    return std::unexpected(OutlineError::of(OutlineError::Kind::MoveIntoItself));
  auto found = resolve_path(doc, from);
  if (!found) return std::unexpected(found.error());
  auto [item, old_parent] = *found;
  auto siblings = children_here(doc, old_parent);
  remove_all(siblings, item);
  if (auto done = relink(doc, old_parent, siblings); !done) return std::unexpected(done.error());
  // The item's removal shifts its later siblings, and with them a path through one.
  Path to = new_parent;
  // Only a path that runs through a later sibling at the item's own level changes. Moving {0}
  // under {2, 1} gives {1, 1}, while moving {2} under {0} leaves {0} as it is.
  const std::size_t n = from.size();
  if (to.size() >= n && std::equal(from.begin(), from.end() - 1, to.begin()) &&
      to[n - 1] > from[n - 1])
    --to[n - 1];
  auto holder = container(doc, to);
  if (!holder) return std::unexpected(holder.error());
  // Read after the old siblings were relinked, so within one parent the position counts without
  // the moved item: moving A to position 1 in A, B, C gives B, A, C.
  auto children = children_here(doc, *holder);
  std::size_t index = 0;
  insert_at(children, position, item, index);
  if (auto done = relink(doc, *holder, children); !done) return std::unexpected(done.error());
  // Unlike add_bookmark, a move does not open the new parent; one that was not open ends up with a
  // negative Count.
  if (auto done = recount(doc); !done) return std::unexpected(done.error());
  to.push_back(index);
  return to;
}

std::expected<void, OutlineError> set_bookmark_page(Document& doc, const Path& path,
                                                    std::size_t page) {
  auto dest = destination(doc, page);
  if (!dest) return std::unexpected(dest.error());
  auto found = resolve_path(doc, path);
  if (!found) return std::unexpected(found.error());
  if (auto done = put(doc, found->first, "Dest", *dest); !done) return done;
  // An item should carry either Dest or an action in A, not both, so the old action is dropped
  // once the new destination is stored.
  return put(doc, found->first, "A", std::nullopt);
}

// Turns a flat list of entries with levels into a tree under one new titled bookmark, placed
// before the existing top-level ones; hence the returned path is {0}.
std::expected<Path, OutlineError> add_bookmark_tree(Document& doc, std::string_view title,
                                                    std::span<const OutlineEntry> entries) {
  if (entries.empty()) return std::unexpected(OutlineError::of(OutlineError::Kind::NoHeadings));
  auto pages = walk(doc);
  if (!pages) return std::unexpected(OutlineError::organize_error(pages.error()));
  std::vector<ObjRef> targets;
  targets.reserve(entries.size());
  // All pages are looked up before the first object is added, so a bad page number leaves the
  // document unchanged.
  for (const OutlineEntry& entry : entries) {
    if (entry.page >= pages->size())
      return std::unexpected(OutlineError::organize_error(OrganizeError::no_such_page(entry.page)));
    targets.push_back((*pages)[entry.page].reference);
  }
  struct Frame {
    ObjRef ref;
    std::uint8_t level = 0;
    std::vector<ObjRef> children;
  };
  Dict top_item;
  top_item.set("Title", PdfString::text(title));
  const ObjRef top = doc.add(std::move(top_item));
  std::vector<Frame> stack{{top, 0, {}}};
  std::vector<Frame> finished;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Dict d;
    d.set("Title", PdfString::text(entries[i].title));
    // Used only when both coordinates are finite; otherwise the entry leads to the page without a
    // position.
    if (const auto& at = entries[i].at; at && std::isfinite((*at)[0]) && std::isfinite((*at)[1]))
      d.set("Dest", Object(Array{Object(targets[i]), Object::name("XYZ"), Object((*at)[0]),
                                 Object((*at)[1]), Object(Null{})}));
    else
      d.set("Dest", go_to(targets[i]));
    if (entries[i].element) d.set("SE", *entries[i].element);
    const ObjRef made = doc.add(std::move(d));
    // Closes every frame at the same or a deeper level, so the new entry falls under the nearest
    // earlier one with a smaller level. Levels 1, 2, 2, 1 give two children under the first entry,
    // and the fourth becomes its sibling. A jump from 1 to 3 nests by just one step. The size test
    // keeps the titled bookmark at the bottom even for an entry of level 0.
    while (stack.size() > 1 && stack.back().level >= entries[i].level) {
      finished.push_back(std::move(stack.back()));
      stack.pop_back();
    }
    stack.back().children.push_back(made);
    stack.push_back({made, entries[i].level, {}});
  }
  for (Frame& frame : stack) finished.push_back(std::move(frame));
  for (const Frame& frame : finished) {
    if (auto done = relink(doc, frame.ref, frame.children); !done)
      return std::unexpected(done.error());
    // Marks each new item with children as open; recount replaces the 1 with the true number.
    if (!frame.children.empty() && frame.ref != top)
      if (auto done = put(doc, frame.ref, "Count", Object(1)); !done)
        return std::unexpected(done.error());
  }
  auto root = container(doc, {});
  if (!root) return std::unexpected(root.error());
  auto children = children_here(doc, *root);
  children.insert(children.begin(), top);
  if (auto done = relink(doc, *root, children); !done) return std::unexpected(done.error());
  // Has to precede recount, which would otherwise take the new top bookmark for closed and store a
  // negative Count.
  if (auto done = put(doc, top, "Count", Object(1)); !done) return std::unexpected(done.error());
  if (auto done = recount(doc); !done) return std::unexpected(done.error());
  return Path{0};
}

}  // namespace folium_organize::outline
