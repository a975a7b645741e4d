// The hidden content pass: the redaction walk run with no marks, looking for text that can't
// be seen and content of hidden optional-content groups, page by page.

#include <algorithm>

#include "folium/cos/listed.hpp"
#include "folium/cos/names.hpp"
#include "folium/model/pages.hpp"
#include "folium/redact/hidden.hpp"
#include "folium/redact/interp.hpp"
#include "folium/redact/page.hpp"

namespace folium_redact::sanitize {

using namespace folium_cos::names;

namespace {

// The references of the array `dict`'s entry `key` holds or points to, in order.
std::vector<ObjRef> references(const Document& store, const Dict& dict, std::string_view key) {
  return folium_cos::document::listed_refs(store, dict.get(key));
}

bool listed(const std::vector<ObjRef>& refs, const ObjRef& ref) {
  return std::find(refs.begin(), refs.end(), ref) != refs.end();
}

// Writes page `page`'s rewritten streams and XObject names back; a page where nothing
// changed stays exactly as it was.
std::expected<void, RedactError> write_back(Document& store, const folium_model::Page& page,
                                            const PageStreams& streams, const Dict& resources,
                                            const interp::Output& out) {
  // Starts as the page's own elements, so a stream that did not change keeps its reference and its
  // place in the order.
  Array contents = streams.elements;
  bool changed = false;
  for (std::size_t i = 0; i < out.streams.size() && i < contents.size(); ++i) {
    // An empty entry means the walk left that stream as it was.
    if (!out.streams[i]) continue;
    const auto old = store.resolve(contents[i]);
    Dict dict = old && old->as_stream() ? old->as_stream()->dict : Dict{};
    // The other entries of the old dictionary carry over, but Length described the old data. The
    // result is added as a new object, which leaves the old stream intact for any other page that
    // uses it.
    dict.remove("Length");
    contents[i] = Object(store.add(Object(Stream::flate(std::move(dict), *out.streams[i]))));
    changed = true;
  }
  if (!changed && out.new_xobjects.empty() && out.dropped_xobjects.empty()) return {};
  Dict new_resources = resources;
  if (!out.new_xobjects.empty() || !out.dropped_xobjects.empty()) {
    Dict xobjects = interp::res_dict(store, resources, "XObject");
    // Pruning needs the page's content as it stands after the replacement above, so the streams
    // are decoded again from `contents`. One that cannot be decoded stands in as empty bytes.
    std::vector<std::vector<std::uint8_t>> now;
    for (const Object& element : contents) {
      const auto resolved = store.resolve(element);
      const auto* stream = resolved ? resolved->as_stream() : nullptr;
      auto decoded = stream ? stream->decoded_within(interp::kDecodeLimit)
                            : std::expected<std::vector<std::uint8_t>, folium_cos::CosError>{};
      now.push_back(decoded ? std::move(*decoded) : std::vector<std::uint8_t>{});
    }
    interp::prune(xobjects, out.dropped_xobjects, now);
    // New names are set after pruning, so that a name just added cannot be pruned away.
    for (const auto& [name, ref] : out.new_xobjects) xobjects.set(name, Object(ref));
    new_resources.set("XObject", Object(std::move(xobjects)));
  }
  Object object = *store.get(page.reference.num);
  Dict* d = object.dict_view_mut();
  if (d == nullptr)
    return std::unexpected(RedactError::cos(folium_cos::CosError::not_dictionary(page.reference)));
  // Contents and resources are both written directly into the page, so a resource dictionary it
  // shared or inherited is not changed for other pages.
  d->set("Contents", Object(std::move(contents)));
  d->set("Resources", Object(std::move(new_resources)));
  store.set(page.reference.num, page.reference.gen, std::move(object));
  return {};
}

}  // namespace

// Gives the reference along with a copy of the dictionary, so a caller can go on reading it after
// the store changes. A Root that is not a reference counts as no catalog.
std::optional<std::pair<ObjRef, Dict>> catalog(const Document& store) {
  const Object* root = store.trailer.get("Root");
  const auto ref = root ? root->as_ref() : std::nullopt;
  if (!ref) return std::nullopt;
  const auto object = store.get(ref->num);
  if (!object) return std::nullopt;
  if (const Dict* d = object->as_dict()) return std::pair{*ref, *d};
  if (const auto* s = object->as_stream()) return std::pair{*ref, s->dict};
  return std::nullopt;
}

std::optional<Dict> sub(const Document& store, const Dict& dict, std::string_view key) {
  return store.dict(dict.get(key));
}

std::vector<ObjRef> hidden_layers(const Document& store) {
  const auto root = catalog(store);
  if (!root) return {};
  const auto properties = sub(store, root->second, "OCProperties");
  if (!properties) return {};
  const auto config = sub(store, *properties, "D");
  if (!config) return {};
  const std::vector<ObjRef> groups = references(store, *properties, "OCGs");
  std::vector<ObjRef> hidden;
  const Object* base = config->get("BaseState");
  // The base state decides which list matters. With groups A, B, C, base state OFF and ON listing
  // B, A and C are hidden. With any other base state or none, the OFF list is taken instead, less
  // any entry that is not among the document's groups.
  if (base != nullptr && base->as_name() == std::optional<std::string_view>("OFF")) {
    const std::vector<ObjRef> on = references(store, *config, "ON");
    for (const ObjRef& group : groups)
      if (!listed(on, group)) hidden.push_back(group);
    return hidden;
  }
  for (const ObjRef& group : references(store, *config, "OFF"))
    if (listed(groups, group)) hidden.push_back(group);
  return hidden;
}

std::expected<std::uint64_t, RedactError> content_pass(Document& store, bool text, bool layers,
                                                       bool remove) {
  const std::vector<ObjRef> hidden = layers ? hidden_layers(store) : std::vector<ObjRef>{};
  // With no text wanted and no hidden group there is nothing to look for, so no page is walked.
  if (!text && hidden.empty()) return 0;
  const std::size_t count = folium_model::pages(store).size();
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Each page written back may replace page objects: the tree is walked again each time.
    const auto pages = folium_model::pages(store);
    if (i >= pages.size()) break;
    const folium_model::Page& page = pages[i];
    auto streams = page_streams(store, page.dict, i);
    if (!streams) {
      // When only counting, an unreadable page adds nothing; when removing, it stops the run,
      // since hidden content on it could not be taken out. Pages written back before it stay
      // changed.
      if (remove) return std::unexpected(RedactError::unreadable(i + 1));
      continue;
    }
    const Dict resources = interp::res_dict(store, page.dict, "Resources");
    Tally tally;
    // No rectangles are given, so nothing counts as lying under a mark; only the crop box and the
    // hidden groups set below steer the walk.
    interp::Scope scope({}, tally);
    if (text) {
      const auto box = page.crop(store);
      // The corners may come in either order, while a Rect needs its smaller coordinates first: x0
      // = 612 and x1 = 0 become 0..612.
      scope.crop = Rect{std::min(box.x0, box.x1), std::min(box.y0, box.y1), std::max(box.x0, box.x1),
                        std::max(box.y0, box.y1)};
    }
    scope.hidden = hidden;
    scope.count_only = !remove;
    const interp::Output out = interp::process(store, scope, streams->decoded, resources, {});
    // The walk reports through the scope, its output and the tally, so the three are added into
    // one figure whether it counts or removes.
    total += scope.hidden_removed + out.found + tally.glyphs_removed;
    if (!remove) continue;
    if (auto done = write_back(store, page, *streams, resources, out); !done)
      return std::unexpected(done.error());
  }
  return total;
}

namespace {

// The walks below share one budget of items visited: the bounds on each chain and on the
// nesting alone multiply, so a file whose items loop at every level would otherwise take
// longer than anyone waits.
std::size_t outline_walk(const Document& store, const Object* first, std::size_t depth,
                         std::size_t& budget,
                         const std::function<void(const Dict&)>* visit = nullptr) {
  // Three limits work together: nesting depth, the length of one chain of siblings, and the budget
  // shared with every nested call. Reaching one ends that walk quietly with what was counted so
  // far, so the result for a looping outline is a bounded figure and not an error.
  if (first == nullptr || depth > kOutlineDepth) return 0;
  std::size_t n = 0;
  Object current = *first;
  for (std::size_t step = 1; step <= kOutlineChain && budget > 0; ++step) {
    --budget;
    const auto item = store.resolve(current);
    const Dict* dict = item ? item->as_dict() : nullptr;
    if (dict == nullptr && item && item->as_stream()) dict = &item->as_stream()->dict;
    if (dict == nullptr) return n;
    // The visitor sees an item before its children, and its children before the next sibling.
    if (visit) (*visit)(*dict);
    // One for the item plus everything below it: an item with two childless children, followed by
    // one childless sibling, gives (1 + 2) + 1 = 4.
    n += 1 + outline_walk(store, dict->get("First"), depth + 1, budget, visit);
    const Object* next = dict->get("Next");
    if (next == nullptr) return n;
    // Copied, because `next` points into `item`, which goes away at the end of this step.
    current = *next;
  }
  return n;
}

std::size_t name_walk(const Document& store, const Dict& node, std::size_t depth,
                      std::size_t& budget) {
  if (depth > kNameTreeDepth || budget == 0) return 0;
  // The budget is spent per node, not per name, so a single node with a long Names array is still
  // counted in full.
  --budget;
  std::size_t n = 0;
  if (const Object* names = node.get("Names")) {
    const auto resolved = store.resolve(*names);
    // Names holds keys and values in turn, so 6 elements are 3 entries; a stray last key without a
    // value is rounded away.
    if (const Array* array = resolved ? resolved->as_array() : nullptr) n += array->size() / 2;
  }
  if (const Object* kids = node.get("Kids")) {
    const auto resolved = store.resolve(*kids);
    if (const Array* array = resolved ? resolved->as_array() : nullptr)
      for (const Object& kid : *array)
        if (const auto child = store.dict(kid)) n += name_walk(store, *child, depth + 1, budget);
  }
  return n;
}

}  // namespace

std::size_t outline_len(const Document& store, const Object* first, std::size_t depth) {
  // Each call from outside starts with a full budget; only the recursion within it shares one.
  std::size_t budget = kWalkItems;
  return outline_walk(store, first, depth, budget);
}

std::size_t outline_visit(const Document& store, const Object* first,
                          const std::function<void(const Dict&)>& visit) {
  std::size_t budget = kWalkItems;
  // Depth starts at 0 here, so `first` is taken as the top level of the outline.
  return outline_walk(store, first, 0, budget, &visit);
}

std::size_t name_tree_len(const Document& store, const Dict& node, std::size_t depth) {
  std::size_t budget = kWalkItems;
  return name_walk(store, node, depth, budget);
}

}  // namespace folium_redact::sanitize
