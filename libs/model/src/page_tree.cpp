#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "folium/model/pages.hpp"

namespace folium_model {

namespace {

using folium_cos::document::SharedObject;

constexpr std::size_t MAX_NODES = 1000000;
constexpr std::string_view INHERITABLE[] = {"Resources", "MediaBox", "CropBox", "Rotate"};

const Dict* dict_of(const Object& obj) {
  if (const Dict* d = obj.as_dict()) return d;
  if (const auto* s = obj.as_stream()) return &s->dict;
  return nullptr;
}

// The page-tree objects read from one source's file, kept beside the document's own
// object cache. That cache is emptied whenever it passes its object budget, so a walk of
// a tree with more nodes than the budget would empty it on every walk and find nothing
// the next time: a large document read its whole tree from the file for every walk. An
// object read from the file cannot change while the bytes, their index and their
// decryption stay the same, so these are kept for every copy of a store; objects of edit
// slots are never kept (the document answers them from its slots).
class TreeObjects {
 public:
  explicit TreeObjects(const Document& doc)
      : source_(doc.source_identity()),
        xref_(&doc.xref()),
        security_(doc.security.get()),
        header_offset_(doc.header_offset) {}

  bool serves(const Document& doc) const {
    return source_ == doc.source_identity() && xref_ == &doc.xref() &&
           security_ == doc.security.get() && header_offset_ == doc.header_offset;
  }
  bool alive() const { return source_.alive(); }

  // The kept object `num`, or null.
  SharedObject kept(std::uint32_t num) {
    const std::lock_guard lock(mutex_);
    auto it = objects_.find(num);
    return it == objects_.end() ? nullptr : it->second;
  }

  // Object `num` of `doc`: from its edit slot, from here, or read and kept.
  SharedObject get(const Document& doc, std::uint32_t num) {
    if (doc.is_edited(num)) return doc.get(num);
    {
      const std::lock_guard lock(mutex_);
      if (auto it = objects_.find(num); it != objects_.end()) return it->second;
    }
    auto loaded = doc.try_get(num);
    if (!loaded) return std::make_shared<const Object>();
    // Streams hold ranges of the file's bytes: keeping one would keep the whole file.
    if ((*loaded)->as_stream()) return *loaded;
    const std::uint64_t cost =
        OBJECT_OVERHEAD + folium_cos::document::owned_bytes(**loaded, doc.source());
    const std::lock_guard lock(mutex_);
    if (objects_.size() < MAX_OBJECTS && bytes_ + cost <= MAX_BYTES) {
      if (objects_.emplace(num, *loaded).second) bytes_ += cost;
    }
    return *loaded;
  }

 private:
  static constexpr std::size_t MAX_OBJECTS = 262144;
  static constexpr std::uint64_t MAX_BYTES = std::uint64_t{32} << 20;
  static constexpr std::uint64_t OBJECT_OVERHEAD = 256;

  folium_cos::document::SourceIdentity source_;
  const void* xref_;
  const void* security_;
  std::uint64_t header_offset_;
  std::mutex mutex_;
  std::unordered_map<std::uint32_t, SharedObject> objects_;
  std::uint64_t bytes_ = 0;
};

// The kept tree objects of the few sources walked last, newest first. A source whose
// documents are all gone is dropped at the next look-up.
constexpr std::size_t KEPT_SOURCES = 4;

std::mutex& kept_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::list<std::shared_ptr<TreeObjects>>& kept_sources() {
  static std::list<std::shared_ptr<TreeObjects>> kept;
  return kept;
}

std::shared_ptr<TreeObjects> tree_objects(const Document& doc) {
  auto& kept = kept_sources();
  const std::lock_guard lock(kept_mutex());
  kept.remove_if([](const auto& t) { return !t->alive(); });
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (!(*it)->serves(doc)) continue;
    kept.splice(kept.begin(), kept, it);
    return kept.front();
  }
  kept.push_front(std::make_shared<TreeObjects>(doc));
  if (kept.size() > KEPT_SOURCES) kept.pop_back();
  return kept.front();
}

}  // namespace

folium_cos::document::SharedObject kept_tree_object(const Document& doc, std::uint32_t num) {
  if (doc.is_edited(num)) return nullptr;
  std::shared_ptr<TreeObjects> found;
  {
    const std::lock_guard lock(kept_mutex());
    for (const auto& t : kept_sources())
      if (t->serves(doc)) found = t;
  }
  return found ? found->kept(num) : nullptr;
}

std::vector<Page> pages(const Document& doc) {
  std::vector<Page> out;
  const auto root_ref = doc.trailer.reference("Root");
  if (!root_ref) return out;
  const auto tree_cache = tree_objects(doc);
  TreeObjects& objects = *tree_cache;
  const auto catalog_obj = objects.get(doc, root_ref->num);
  const Dict* catalog = dict_of(*catalog_obj);
  if (!catalog) return out;
  const auto tree = catalog->reference("Pages");
  if (!tree) return out;

  // Children share their parent's inherited values instead of each holding a copy: a
  // node with a million kids and a large direct Resources would otherwise copy it a
  // million times.
  using Inherited = std::shared_ptr<const Dict>;
  std::vector<std::pair<ObjRef, Inherited>> stack;
  stack.emplace_back(*tree, std::make_shared<const Dict>());
  std::unordered_set<ObjRef> visited;

  while (!stack.empty()) {
    auto [ref, inherited] = std::move(stack.back());
    stack.pop_back();
    if (!visited.insert(ref).second) continue;
    if (visited.size() > MAX_NODES) continue;
    const auto node_obj = objects.get(doc, ref.num);
    const Dict* node = dict_of(*node_obj);
    if (!node) continue;

    std::shared_ptr<Dict> changed;
    for (auto key : INHERITABLE) {
      if (const Object* v = node->get(key)) {
        if (!changed) changed = std::make_shared<Dict>(*inherited);
        changed->set(key, *v);
      }
    }
    const Inherited below = changed ? Inherited(std::move(changed)) : inherited;

    const auto type = node->name("Type");
    const bool inner = type == "Pages" || (node->contains("Kids") && type != "Page");
    if (inner) {
      // A /Pages node without /Kids has no pages below it.
      const Object* kids_entry = node->get("Kids");
      if (!kids_entry) continue;
      const auto kids_ref = kids_entry->as_ref();
      const SharedObject kids_held = kids_ref ? objects.get(doc, kids_ref->num) : nullptr;
      const Object& kids = kids_held ? *kids_held : *kids_entry;
      if (const auto* arr = kids.as_array()) {
        for (auto it = arr->rbegin(); it != arr->rend(); ++it)
          if (const auto kid = it->as_ref()) stack.emplace_back(*kid, below);
      }
      continue;
    }

    Page page;
    page.reference = ref;
    page.dict = *node;
    for (auto key : INHERITABLE) {
      if (page.dict.contains(key)) continue;
      if (const Object* v = below->get(key)) page.dict.set(key, *v);
    }
    out.push_back(std::move(page));
  }
  return out;
}

}  // namespace folium_model
