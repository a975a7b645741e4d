// The bookmarks: a walk over /First and /Next links that hostile files can make cyclic,
// endless or deep, bounded by an item count, a level count and a visited set.

#include <unordered_set>
#include <utility>
#include <vector>

#include "folium/render/inspect/summary.hpp"
#include "structure_names.hpp"

namespace folium_render::inspect {

namespace {

// A destination's page and view, kept only when the page belongs to this document.
std::optional<std::pair<std::size_t, DestView>> local_dest(const Inspector& in, const Object& obj) {
  auto d = in.dest(obj, 0);
  if (d && d->first >= in.page_count()) return std::nullopt;
  return d;
}

OutlineItem make_item(const Inspector& in, const Dict& d) {
  OutlineItem item;
  std::optional<std::pair<std::size_t, DestView>> target;
  if (const Object* dest = d.get("Dest")) target = local_dest(in, *dest);
  if (!target) {
    if (const Object* a = d.get("A")) {
      if (const Dict* action = in.dict(*a)) {
        if (const Object* inner = action->get("D")) target = local_dest(in, *inner);
      }
    }
  }
  if (target) {
    item.page = target->first;
    item.view = target->second;
  }
  const Object* count = d.get("Count");
  item.open = count && count->as_int() && *count->as_int() >= 1;
  item.title = in.text(d, "Title").value_or("");
  return item;
}

// Nests the walk's (depth, item) list into a tree.
std::vector<OutlineItem> nest(std::vector<std::pair<std::size_t, OutlineItem>> flat) {
  std::vector<OutlineItem> top;
  std::vector<std::pair<std::size_t, OutlineItem>> open;
  auto close_one = [&] {
    OutlineItem done = std::move(open.back().second);
    open.pop_back();
    if (open.empty()) {
      top.push_back(std::move(done));
    } else {
      open.back().second.children.push_back(std::move(done));
    }
  };
  for (auto& [depth, item] : flat) {
    while (!open.empty() && open.back().first >= depth) close_one();
    open.emplace_back(depth, std::move(item));
  }
  while (!open.empty()) close_one();
  return top;
}

}  // namespace

void read_outline(const Inspector& in, const Dict& catalog, DocInfo& info) {
  const Object* entry = catalog.get("Outlines");
  if (!entry) return;
  const Dict* root = in.dict(*entry);
  if (!root) return;
  const Object* first = root->get("First");
  if (!first) return;

  // One cursor per open level: the item still to visit there, or null once the level ended.
  std::vector<const Object*> cursors{first};
  std::unordered_set<ObjId> visited;
  std::vector<std::pair<std::size_t, OutlineItem>> flat;
  bool truncated = false;
  while (!cursors.empty()) {
    const Object* obj = cursors.back();
    cursors.back() = nullptr;
    if (!obj) {
      cursors.pop_back();
      continue;
    }
    const std::size_t depth = cursors.size() - 1;
    if (const ObjId* id = obj->as_ref()) {
      if (!visited.insert(*id).second) continue;
    }
    const Dict* d = in.dict(*obj);
    if (!d) continue;
    if (flat.size() >= MAX_OUTLINE_ITEMS) {
      truncated = true;
      break;
    }
    cursors.back() = d->get("Next");
    OutlineItem item = make_item(in, *d);
    if (const Object* child = d->get("First")) {
      if (cursors.size() >= MAX_OUTLINE_LEVELS) {
        truncated = true;
      } else {
        cursors.push_back(child);
      }
    }
    flat.emplace_back(depth, std::move(item));
  }
  info.outline = nest(std::move(flat));
  info.outline_truncated = truncated;
}

}  // namespace folium_render::inspect
