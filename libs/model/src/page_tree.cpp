#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "folium/cos/parser.hpp"
#include "folium/model/kept_trees.hpp"
#include "folium/model/pages.hpp"
#include "record_arena.hpp"

namespace folium_model {

using detail::InUseAllocator;
using detail::RecordArena;
using folium_cos::document::SharedObject;

// One skimmed reading of a page object, shared by every walk that meets the number and by
// the kept tree objects: the whole object is read from it once, on the first ask. A large
// document keeps one for every page, so it holds only what the readers after the walk ask
// and what reading it whole takes, packed: its values and the keys of its other entries
// live in the walk's arena, and where it was read is one pointer with an offset.
// The values of Type, Parent and MediaBox that a run of pages has alike, held once for the
// run: the pages of one inner node mostly have one type, one parent and one size.
struct CommonValues {
  // Their places in `SKIMMED_KEYS`.
  static constexpr std::size_t SLOTS[] = {0, 1, 4};
  // In the order of `SLOTS`; empty where the run's pages lack the key.
  std::array<std::optional<Object>, std::size(SLOTS)> values;
  // Where `slot` stands in `SLOTS`, or -1.
  static constexpr int index(std::size_t slot) {
    return slot == 0 ? 0 : slot == 1 ? 1 : slot == 4 ? 2 : -1;
  }
};
static_assert(SKIMMED_KEYS[0] == "Type" && SKIMMED_KEYS[1] == "Parent" &&
                  SKIMMED_KEYS[4] == "MediaBox",
              "the keys a run of pages shares");

struct SkimRead {
  // `common` holds the values under the keys of `CommonValues` for this page and others,
  // with the same keys as this page has of them (null when it shares none).
  // The other values read are taken from `found`, into `arena`.
  SkimRead(const folium_cos::document::Skimmed& r, folium_cos::parser::WantedValues& found,
           std::shared_ptr<const CommonValues> common, RecordArena& arena);
  ~SkimRead();
  SkimRead(const SkimRead&) = delete;
  SkimRead& operator=(const SkimRead&) = delete;
  // Where each of `SKIMMED_KEYS` stands among the entries the page has of them, in the
  // page's order (`ABSENT` when the page lacks it), found once: the readers after the walk
  // ask each page for several of these keys, and a scan of the entries' keys for each ask
  // missed the cache on every page.
  static constexpr std::uint8_t ABSENT = 0xFF;
  std::array<std::uint8_t, std::size(SKIMMED_KEYS)> at{};
  std::uint8_t entry_count = 0;
  mutable std::atomic<bool> done{false};
  // The deepest nesting of the values it stepped over (`Skimmed::deepest`): at most the
  // lexer's limit and one.
  std::uint16_t deepest = 0;
  static_assert(folium_cos::parser::MAX_DEPTH < 0xFFFF, "a skim's depth fits its field");
  // Whether copies filled from its ancestors were made (`filled`): they are held beside the
  // records, as most pages inherit nothing they lack, or are never read whole.
  mutable bool has_copies = false;
  mutable std::once_flag once;
  // The size of the keys of its other entries, each ended by a zero byte
  // (`Skimmed::others`), which follow its values.
  std::uint32_t others_size = 0;
  // Its values in their order, but those held in `common`, and then the keys of its other
  // entries, in one piece. The values' keys are told by `at`, and a page holds no copy of them.
  Object* values = nullptr;
  std::shared_ptr<const CommonValues> common;
  mutable SharedObject object;

  // How many of its entries `common` holds.
  std::size_t common_count() const {
    if (!common) return 0;
    std::size_t n = 0;
    for (const std::size_t slot : CommonValues::SLOTS) n += at[slot] != ABSENT;
    return n;
  }
  std::size_t value_count() const { return entry_count - common_count(); }
  // The entry under the walk's key number `slot`, or null.
  const Object* own(std::size_t slot) const {
    const std::uint8_t i = at[slot];
    if (i == ABSENT) return nullptr;
    if (!common) return &values[i];
    if (const int c = CommonValues::index(slot); c >= 0) return &*common->values[c];
    std::size_t k = i;
    for (const std::size_t s : CommonValues::SLOTS) k -= at[s] != ABSENT && at[s] < i;
    return &values[k];
  }
  // Whether the node is an inner node of the tree, as `inner_node` tells from its entries.
  bool inner() const;
  // The entries as the skim read them: each key the page has, in its order.
  Dict entries() const {
    Dict out;
    for (std::uint8_t i = 0; i < entry_count; ++i)
      for (std::size_t slot = 0; slot < at.size(); ++slot)
        if (at[slot] == i) out.set(SKIMMED_KEYS[slot], *own(slot));
    return out;
  }

  // The whole dictionary with the values of `inherited` that it lacks filled in: the whole
  // one itself when it lacks none. Places below other ancestors get copies of their own.
  const Dict& filled(const std::shared_ptr<const Dict>& inherited) const;

  const SharedObject& whole() const {
    std::call_once(once, [this] {
      auto loaded = where().whole();
      if (loaded && loaded->as_dict()) {
        object = std::make_shared<const Object>(std::move(*loaded));
      } else {
        // The bytes read as a dictionary when skimmed and read the same again; should that
        // ever fail, the entries read stand for the page rather than no page at all.
        object = std::make_shared<const Object>(Object(entries()));
      }
      done.store(true, std::memory_order_release);
    });
    return object;
  }
  bool has_other(std::string_view key) const {
    if (others_size == 0) return false;
    const std::string_view keys(
        reinterpret_cast<const char*>(values) + value_count() * sizeof(Object), others_size);
    std::size_t from = 0;
    while (from < keys.size()) {
      const std::size_t end = keys.find('\0', from);
      if (keys.substr(from, end - from) == key) return true;
      from = end + 1;
    }
    return false;
  }
  // The object stream's data it was read from, or null when it was read from the file.
  folium_cos::document::SharedObjStmData stream() const {
    if (!in_stream()) return nullptr;
    return std::static_pointer_cast<const folium_cos::document::ObjStmData>(source_);
  }

 private:
  // The top bit of `offset_` tells a member of an object stream from an object of the file.
  static constexpr std::uint64_t IN_STREAM = std::uint64_t{1} << 63;
  bool in_stream() const { return (offset_ & IN_STREAM) != 0; }
  // Where it was read, as the skim told it: what reading it whole starts from.
  folium_cos::document::Skimmed where() const {
    folium_cos::document::Skimmed out;
    if (in_stream())
      out.stream = stream();
    else
      out.file = std::static_pointer_cast<const folium_cos::bytes::Storage>(source_);
    out.offset = offset_ & ~IN_STREAM;
    return out;
  }
  // The object stream's data or the file's bytes, and the offset there.
  std::shared_ptr<const void> source_;
  std::uint64_t offset_ = 0;
};

namespace {

// The common values of the page skimmed as `read` (its values in `found`): `last` when they
// are its own, else new ones; null when it has none or one that cannot be shared.
std::shared_ptr<const CommonValues> common_for(const folium_cos::document::Skimmed& read,
                                               const folium_cos::parser::WantedValues& found,
                                               const std::shared_ptr<const CommonValues>& last);

constexpr std::size_t MAX_NODES = 1000000;
constexpr std::string_view INHERITABLE[] = {"Resources", "MediaBox", "CropBox", "Rotate"};

// The place of `key` in `SKIMMED_KEYS`, or NOT_SKIMMED when the walk does not read it;
// asked at every look-up of a skimmed page, so told apart by length first.
constexpr std::size_t NOT_SKIMMED = std::size(SKIMMED_KEYS);
constexpr std::size_t skimmed_slot(std::string_view key) {
  // The bytes of keys of one length compared at once; a constant evaluation compares them
  // as text.
  const auto is = [key]<std::size_t N>(const char (&text)[N]) {
    if consteval {
      return key == std::string_view(text, N - 1);
    } else {
      return std::memcmp(key.data(), text, N - 1) == 0;
    }
  };
  switch (key.size()) {
    case 4:
      return is("Type") ? 0 : is("Kids") ? 2 : NOT_SKIMMED;
    case 5:
      return is("Count") ? 3 : NOT_SKIMMED;
    case 6:
      return is("Parent") ? 1 : is("Rotate") ? 6 : is("Annots") ? 8 : NOT_SKIMMED;
    case 7:
      return is("CropBox") ? 5 : NOT_SKIMMED;
    case 8:
      return is("MediaBox") ? 4 : is("UserUnit") ? 7 : is("Contents") ? 9 : NOT_SKIMMED;
    default:
      return NOT_SKIMMED;
  }
}
constexpr bool skimmed_key(std::string_view key) { return skimmed_slot(key) != NOT_SKIMMED; }
constexpr bool slots_match_keys() {
  for (std::size_t i = 0; i < std::size(SKIMMED_KEYS); ++i)
    if (skimmed_slot(SKIMMED_KEYS[i]) != i) return false;
  return true;
}
static_assert(slots_match_keys(), "every key the walk reads, at its place");
// The inheritable entries among them: MediaBox, CropBox and Rotate (Resources, the other,
// is read whole).
constexpr bool inherited_slot(std::size_t slot) { return slot >= 4 && slot <= 6; }
static_assert(SKIMMED_KEYS[4] == "MediaBox" && SKIMMED_KEYS[5] == "CropBox" &&
                  SKIMMED_KEYS[6] == "Rotate",
              "the inheritable keys the walk reads");

bool inner_node(const Dict& node) {
  const auto type = node.name("Type");
  return type == "Pages" || (node.contains("Kids") && type != "Page");
}

// `inner_node` of the entries a skim for `SKIMMED_KEYS` read.
bool skimmed_inner(const folium_cos::document::Skimmed& read,
                   const folium_cos::parser::WantedValues& found) {
  std::optional<std::string_view> type;
  bool kids = false;
  for (std::size_t i = 0; i < read.count; ++i) {
    if (read.keys[i] == skimmed_slot("Type")) type = found.values[i].as_name();
    if (read.keys[i] == skimmed_slot("Kids")) kids = true;
  }
  return type == "Pages" || (kids && type != "Page");
}

// A page from its node's dictionary (held by `object`) and the values its ancestors set.
Page make_page(ObjRef ref, const SharedObject& object, const Dict& node,
               std::shared_ptr<const Dict> inherited, ObjRef parent, std::size_t slot) {
  Page page;
  page.reference = ref;
  page.parent = parent;
  page.slot = slot;
  std::optional<Dict> filled;
  for (auto key : INHERITABLE) {
    if (node.contains(key)) continue;
    if (const Object* v = inherited->get(key)) {
      if (!filled) filled = node;
      filled->set(key, *v);
    }
  }
  page.dict = filled ? PageDict(std::move(*filled)) : PageDict(object, node);
  page.inherited = std::move(inherited);
  return page;
}

// A page read as `read`, a skim of its object, below ancestors that set `inherited`.
Page skimmed_page(ObjRef ref, std::shared_ptr<const SkimRead> read,
                  std::shared_ptr<const Dict> inherited, ObjRef parent, std::size_t slot) {
  Page page;
  page.reference = ref;
  page.parent = parent;
  page.slot = slot;
  page.dict = PageDict(std::move(read), inherited);
  page.inherited = std::move(inherited);
  return page;
}

// The nodes on the path from the root to the node being read: a node met again there is
// its own ancestor and is not descended again, while a node met again elsewhere (a page
// listed twice) is read at each place, as other readers list it.
class PathNodes {
 public:
  explicit PathNodes(const Document& doc) {
    std::size_t bound = 0;
    if (!doc.xref().empty()) bound = std::size_t{doc.xref().rbegin()->first} + 1;
    if (!doc.slots.empty()) bound = std::max(bound, std::size_t{doc.slots.rbegin()->first} + 1);
    bits_.resize(std::min(bound, MAX_BITS));
  }
  bool contains(ObjRef ref) const {
    if (ref.gen != 0 || ref.num >= bits_.size()) return others_.contains(ref);
    return bits_[ref.num];
  }
  // Cuts the path back to its first `depth` nodes, then appends `ref`.
  void enter(std::size_t depth, ObjRef ref) {
    leave(depth);
    path_.push_back(ref);
    if (ref.gen != 0 || ref.num >= bits_.size())
      others_.insert(ref);
    else
      bits_[ref.num] = true;
  }
  void leave(std::size_t depth) {
    while (path_.size() > depth) {
      const ObjRef last = path_.back();
      path_.pop_back();
      if (last.gen != 0 || last.num >= bits_.size())
        others_.erase(last);
      else
        bits_[last.num] = false;
    }
  }

 private:
  static constexpr std::size_t MAX_BITS = std::size_t{1} << 24;
  std::vector<bool> bits_;
  std::unordered_set<ObjRef> others_;
  std::vector<ObjRef> path_;
};

// Follows what the walk meets of the tree's shape into a `TreeShape`: the deepest nesting,
// the first node cut as its own ancestor, a branch past the depth limit, and whether each
// inner node's /Count is the pages listed below it (told when the walk leaves the node).
class ShapeCheck {
 public:
  explicit ShapeCheck(TreeShape& out) : out_(out) {}
  // Whether the kids of an inner node with `depth` nodes above it are walked.
  bool descends(std::size_t depth) {
    if (depth < MAX_TREE_DEPTH) return true;
    out_.too_deep = true;
    return false;
  }
  // The inner node at `depth` is entered, `listed` pages listed before its kids.
  void enter(std::size_t depth, const Dict& node, std::size_t listed) {
    leave(depth, listed);
    open_.push_back({node.integer("Count"), listed});
    out_.depth = std::max(out_.depth, open_.size());
  }
  // The walk is back at `depth`: the nodes below it are done, `listed` pages listed.
  void leave(std::size_t depth, std::size_t listed) {
    while (open_.size() > depth) {
      const Open& last = open_.back();
      if (!last.count || *last.count < 0 ||
          static_cast<std::uint64_t>(*last.count) != listed - last.first)
        out_.counts_differ = true;
      open_.pop_back();
    }
  }
  void looped(ObjRef at) {
    if (!out_.loop) out_.loop = at;
  }

 private:
  struct Open {
    std::optional<std::int64_t> count;
    std::size_t first = 0;
  };
  TreeShape& out_;
  std::vector<Open> open_;
};

// One object a walk read.
// One object a walk read; a large tree's walk makes one for every page.
struct Read {
  std::uint32_t num = 0;

  // The page this node gave, when it gave one: such a read can be done again on its own.
  // Every other read (catalog, inner node, Kids array, a node that was no dictionary)
  // shapes the tree.
  std::optional<std::uint32_t> page() const {
    if (page_ == NO_PAGE) return std::nullopt;
    return page_;
  }
  // `at` is below `MAX_NODES`, as every page of a walk is.
  void set_page(std::uint32_t at) { page_ = at; }

 private:
  static constexpr std::uint32_t NO_PAGE = ~std::uint32_t{0};
  static_assert(MAX_NODES < NO_PAGE, "every page index is told from no page");
  std::uint32_t page_ = NO_PAGE;
};

// One walk of the tree with what it read, for later walks to take or patch.
struct Walk {
  ObjRef root;
  // What it read, ascending by number: the same for a walk and the walks patched from it,
  // which share it.
  std::shared_ptr<const std::vector<Read>> shared_reads = std::make_shared<std::vector<Read>>();
  const std::vector<Read>& reads() const { return *shared_reads; }
  // Where each object came from. One read from the file stays the same for every store of
  // those bytes that does not edit the number; an edited one is valid only while a store's
  // slot holds that very object: the object each edited number held when it was read, held
  // weakly so that the walk keeps no object of a store alive.
  std::unordered_map<std::uint32_t, std::weak_ptr<const Object>> seen;
  std::vector<std::uint32_t> edited;  // indices of the edited reads
  std::shared_ptr<const PageList> pages;
  std::uint64_t cost = 0;        // estimated bytes the walk holds
  bool direct_kids = false;      // a /Kids array held a dictionary
  bool childless_inner = false;  // a /Type /Pages node had no /Kids
  bool stream_nodes = false;     // a node was a stream
  TreeShape shape;

  bool was_edited(std::uint32_t num) const { return seen.contains(num); }
  // Notes what the read of `num` from a store, which gave `object`, found.
  void saw(std::uint32_t num, bool edited_there, const SharedObject& object) {
    if (edited_there)
      seen[num] = object;
    else
      seen.erase(num);
  }
  // Takes `reads` as what the walk read.
  void take_reads(std::vector<Read> reads) {
    const auto by_num = [](const Read& a, const Read& b) { return a.num < b.num; };
    // A tree numbered in page order is read in order already.
    if (!std::is_sorted(reads.begin(), reads.end(), by_num))
      std::sort(reads.begin(), reads.end(), by_num);
    shared_reads = std::make_shared<const std::vector<Read>>(std::move(reads));
    list_edited();
  }
  void list_edited() {
    edited.clear();
    const auto& all = reads();
    const auto by_num = [](const Read& r, std::uint32_t n) { return r.num < n; };
    for (const auto& [num, object] : seen)
      for (auto it = std::lower_bound(all.begin(), all.end(), num, by_num);
           it != all.end() && it->num == num; ++it)
        edited.push_back(static_cast<std::uint32_t>(it - all.begin()));
  }
};

// The estimated bytes one page of a remembered walk holds.
std::uint64_t page_cost(const Object& node, const Document& doc) {
  return 256 + folium_cos::document::owned_bytes(node, doc.source());
}

// Whether `read` of `walk` found in `doc` what the walk found; `slot` is the doc's slot of
// the number.
bool reads_the_same(const Walk& walk, const Read& read, const folium_cos::document::Slot* slot) {
  const auto held = walk.seen.find(read.num);
  const bool edited = held != walk.seen.end();
  if (!slot) return !edited;
  if (!edited || slot->kind != folium_cos::document::Slot::Kind::Live || !slot->object)
    return false;
  return held->second.lock() == slot->object;
}

// The reads of `walk` that `doc` answers differently, when all of them are page reads;
// nothing when a read that shapes the tree differs.
std::optional<std::vector<std::uint32_t>> differing_reads(const Walk& walk, const Document& doc) {
  const std::vector<Read>& reads = walk.reads();
  std::vector<std::uint32_t> out;
  // Looked up from the smaller side: a store may have far more edits than its tree has
  // nodes, or the other way round.
  if (doc.slots.size() > reads.size()) {
    for (std::size_t i = 0; i < reads.size(); ++i) {
      const Read& read = reads[i];
      const auto slot = doc.slots.find(read.num);
      if (reads_the_same(walk, read, slot == doc.slots.end() ? nullptr : &slot->second)) continue;
      if (!read.page()) return std::nullopt;
      out.push_back(static_cast<std::uint32_t>(i));
    }
    return out;
  }
  const auto by_num = [](const Read& r, std::uint32_t n) { return r.num < n; };
  for (const auto& [num, slot] : doc.slots) {
    auto it = std::lower_bound(reads.begin(), reads.end(), num, by_num);
    for (; it != reads.end() && it->num == num; ++it) {
      if (reads_the_same(walk, *it, &slot)) continue;
      if (!it->page()) return std::nullopt;
      out.push_back(static_cast<std::uint32_t>(it - reads.begin()));
    }
  }
  for (std::uint32_t i : walk.edited) {
    const Read& read = reads[i];
    if (doc.is_edited(read.num)) continue;  // compared above
    if (!read.page()) return std::nullopt;
    out.push_back(i);
  }
  return out;
}

// Objects by number. The readers of a document's pages ask for them in page order, and page
// objects are mostly numbered in that order: a table indexed by number answers those asks in
// step through memory, where a hash map chased a node for each. A number far past those kept
// goes to the map, so the table stays within a few slots per kept object.
template <class Held>
class KeptByNumber {
 public:
  std::size_t size() const { return count_; }
  // The object `num`, or null.
  Held find(std::uint32_t num) const {
    if (num < dense_.size() && dense_[num]) return dense_[num];
    if (sparse_.empty()) return nullptr;
    auto it = sparse_.find(num);
    return it == sparse_.end() ? nullptr : it->second;
  }
  // Keeps `object` as `num` unless one is kept already; false then. A number the table
  // grew over after it went to the map stays there.
  bool insert(std::uint32_t num, Held object) {
    if (find(num)) return false;
    const std::size_t bound = SLOTS_PER_OBJECT * (count_ + 1) + MIN_SLOTS;
    if (num >= dense_.size() && num < bound)
      dense_.resize(std::max<std::size_t>(num + std::size_t{1},
                                          std::min(dense_.size() * 2, bound)));
    if (num < dense_.size())
      dense_[num] = std::move(object);
    else
      sparse_.emplace(num, std::move(object));
    ++count_;
    return true;
  }

 private:
  static constexpr std::size_t SLOTS_PER_OBJECT = 4;
  static constexpr std::size_t MIN_SLOTS = 4096;
  std::vector<Held> dense_;
  std::unordered_map<std::uint32_t, Held> sparse_;
  std::size_t count_ = 0;
};
using KeptObjects = KeptByNumber<SharedObject>;
using KeptSkims = KeptByNumber<std::shared_ptr<const SkimRead>>;

// The page-tree objects read from one source's file, kept beside the document's own
// object cache, and the last walks of the source's stores. That cache is emptied whenever
// it passes its object budget, so a walk of a tree with more nodes than the budget would
// empty it on every walk and find nothing the next time: a large document read its whole
// tree from the file for every walk. An object read from the file cannot change while the
// bytes, their index, their decryption and the decoding limit stay the same, so these are
// kept for every copy of a store; objects of edit slots are never kept (the document
// answers them from its slots).
class TreeObjects {
 public:
  explicit TreeObjects(const Document& doc)
      : source_(doc.source_identity()),
        xref_(&doc.xref()),
        security_(doc.security.get()),
        header_offset_(doc.header_offset),
        decode_limit_(doc.decode_limit) {}

  bool serves(const Document& doc) const {
    return serves_but_limit(doc) && decode_limit_ == doc.decode_limit;
  }
  bool serves_but_limit(const Document& doc) const {
    return source_ == doc.source_identity() && xref_ == &doc.xref() &&
           security_ == doc.security.get() && header_offset_ == doc.header_offset;
  }
  bool alive() const { return source_.alive(); }

  // The kept object `num`, or null. A page the walks skimmed is read whole here, once.
  SharedObject kept(std::uint32_t num) {
    std::shared_ptr<const SkimRead> skimmed;
    {
      const std::shared_lock lock(mutex_);
      if (SharedObject found = objects_.find(num)) return found;
      skimmed = skims_.find(num);
    }
    return skimmed ? skimmed->whole() : nullptr;
  }

  // The skimmed reading of `num` the walks kept, or null.
  std::shared_ptr<const SkimRead> skimmed(std::uint32_t num) {
    const std::shared_lock lock(mutex_);
    return skims_.find(num);
  }

  // A skimmed reading of object `num` of `doc`: a kept one, else one made (in `arena`) and
  // kept. Null when the number is edited, its whole object is kept already, or it cannot be
  // skimmed.
  std::shared_ptr<const SkimRead> skim(const Document& doc, std::uint32_t num, RecordArena& arena) {
    if (doc.is_edited(num)) return nullptr;
    std::shared_ptr<const CommonValues> last;
    {
      const std::shared_lock lock(mutex_);
      if (objects_.find(num)) return nullptr;
      if (auto found = skims_.find(num)) return found;
      last = last_common_;
    }
    thread_local folium_cos::parser::WantedValues found;
    auto read = doc.skim_into(num, SKIMMED_KEYS, found);
    if (!read) return nullptr;
    if (read->others.empty() && skimmed_inner(*read, found)) {
      // An inner node with no entry but the walk's keys was read whole: kept as the object
      // a load gives (its pairs in their order), it is not read again for its kids.
      Dict entries;
      for (std::size_t i = 0; i < read->count; ++i)
        entries.set(SKIMMED_KEYS[read->keys[i]], std::move(found.values[i]));
      auto whole = std::make_shared<const Object>(Object(std::move(entries)));
      doc.remember_loaded(num, whole);
      const std::uint64_t cost =
          OBJECT_OVERHEAD + folium_cos::document::owned_bytes(*whole, doc.source());
      const std::unique_lock lock(mutex_);
      if (objects_.size() < MAX_OBJECTS && bytes_ + cost <= MAX_BYTES) {
        if (objects_.insert(num, whole)) bytes_ += cost;
      }
      return nullptr;
    }
    const RecordArena::InUse in_use(arena);
    auto made = std::allocate_shared<const SkimRead>(InUseAllocator<SkimRead>(), *read, found,
                                                     common_for(*read, found, last), arena);
    const std::uint64_t cost = skim_cost(*made);
    const std::unique_lock lock(mutex_);
    if (made->common) last_common_ = made->common;
    if (auto found = skims_.find(num)) return found;
    if (skims_.size() < MAX_OBJECTS && bytes_ + cost <= MAX_BYTES) {
      if (skims_.insert(num, made)) bytes_ += cost;
    }
    return made;
  }

  // Object `num` of `doc`: from its edit slot, from here, or read and kept. A failed read
  // gives the null object and sets `failed`.
  SharedObject get(const Document& doc, std::uint32_t num, bool& failed) {
    if (doc.is_edited(num)) return doc.get(num);
    std::shared_ptr<const SkimRead> skimmed;
    {
      const std::shared_lock lock(mutex_);
      if (SharedObject found = objects_.find(num)) return found;
      skimmed = skims_.find(num);
    }
    if (skimmed) return skimmed->whole();
    auto loaded = doc.try_get(num);
    if (!loaded) {
      failed = true;
      return std::make_shared<const Object>();
    }
    if (!*loaded) return std::make_shared<const Object>();
    // Streams hold ranges of the file's bytes: keeping one would keep the whole file.
    if ((*loaded)->as_stream()) return *loaded;
    const std::uint64_t cost =
        OBJECT_OVERHEAD + folium_cos::document::owned_bytes(**loaded, doc.source());
    const std::unique_lock lock(mutex_);
    if (objects_.size() < MAX_OBJECTS && bytes_ + cost <= MAX_BYTES) {
      if (objects_.insert(num, *loaded)) bytes_ += cost;
    }
    return *loaded;
  }

  // The pages of `doc`, whose catalog is `root`: a remembered walk when `doc` reads what it
  // read, one patched where only pages differ, else a new walk.
  std::shared_ptr<const PageList> pages(const Document& doc, ObjRef root) {
    std::vector<std::shared_ptr<const Walk>> walks;
    {
      const std::shared_lock lock(mutex_);
      walks = walks_;
    }
    std::shared_ptr<const Walk> base;
    std::vector<std::uint32_t> patch;
    for (const auto& walk : walks) {
      if (walk->root != root) continue;
      auto differing = differing_reads(*walk, doc);
      if (!differing) continue;
      if (differing->empty()) {
        remember(walk);
        return walk->pages;
      }
      if (!base || differing->size() < patch.size()) {
        base = walk;
        patch = std::move(*differing);
      }
      // The walks are newest first, and an edit of one page leaves the newest a page apart:
      // none further back could be patched in fewer reads. Looking past it made a run of
      // one-page edits (a stamp on each page) check every edit so far against every walk.
      if (patch.size() <= 1) break;
    }
    bool failed = false;
    std::shared_ptr<const Walk> made;
    if (base) made = patched(doc, *base, patch, failed);
    if (!made) {
      failed = false;
      made = walked(doc, root, failed);
    }
    // A read that failed may succeed later: such a walk is not taken again.
    if (!failed) remember(made);
    return made->pages;
  }

 private:
  static constexpr std::size_t MAX_OBJECTS = 262144;
  static constexpr std::uint64_t MAX_BYTES = std::uint64_t{32} << 20;
  static constexpr std::uint64_t OBJECT_OVERHEAD = 256;
  // Remembered walks: a store and its undo steps differ in a few objects, so a few walks
  // serve a whole history.
  static constexpr std::size_t MAX_WALKS = 8;
  static constexpr std::uint64_t MAX_WALK_BYTES = std::uint64_t{64} << 20;
  static constexpr std::uint64_t READ_COST = sizeof(Read) + 2 * sizeof(PageList::Shared);
  // About what a skimmed page's records take in a walk's arena, until the pages listed tell;
  // told again every `RECORDS_RETOLD` pages.
  static constexpr std::size_t PAGE_RECORD_BYTES = 256;
  static constexpr std::size_t RECORDS_RETOLD = 256;

  // Whether inner node `node` lists `kid` in its /Kids (an indirect array read by `read`).
  template <class ReadFn>
  static bool lists(const Dict& node, ObjRef kid, const ReadFn& read) {
    const Object* entry = node.get("Kids");
    if (!entry) return false;
    const auto kids_ref = entry->as_ref();
    const SharedObject held = kids_ref ? read(kids_ref->num) : nullptr;
    const auto* kids = (held ? *held : *entry).as_array();
    if (!kids) return false;
    return std::any_of(kids->begin(), kids->end(),
                       [kid](const Object& k) { return k.as_ref() == kid; });
  }

  // The node a walk starts from: `named`, the catalog's /Pages, unless that is a page; then
  // the inner nodes above it, each listing the one below in its /Kids, as far up as they go
  // (the page alone when its /Parent does not list it), as other readers mend such a file.
  template <class ReadFn>
  ObjRef tree_root(const Document& doc, ObjRef named, const ReadFn& read, TreeShape& shape,
                   bool& failed) {
    const Dict* node = get(doc, named.num, failed)->dict_view();
    if (!node || inner_node(*node)) return named;
    shape.root_moved = true;
    ObjRef at = named;
    SharedObject held = read(named.num);
    std::unordered_set<ObjRef> climbed{named};
    while (climbed.size() <= MAX_TREE_DEPTH) {
      const Dict* below = held->dict_view();
      const auto parent = below ? below->reference("Parent") : std::nullopt;
      if (!parent || !climbed.insert(*parent).second) break;
      SharedObject up = read(parent->num);
      const Dict* inner = up->dict_view();
      if (!inner || !inner_node(*inner) || !lists(*inner, at, read)) break;
      at = *parent;
      held = std::move(up);
    }
    return at;
  }

  // A new walk of the whole tree.
  std::shared_ptr<const Walk> walked(const Document& doc, ObjRef root, bool& failed) {
    // The records of the walk's pages; each block outlives the walk while a record holds it.
    RecordArena arena;
    const RecordArena::InUse in_use(arena);
    auto walk = std::make_shared<Walk>();
    walk->root = root;
    std::vector<PageList::Shared> list;
    std::vector<Read> reads;
    const auto read = [&](std::uint32_t num) {
      SharedObject obj = get(doc, num, failed);
      Read r;
      r.num = num;
      walk->saw(num, doc.is_edited(num), obj);
      reads.push_back(r);
      walk->cost += READ_COST;
      return obj;
    };
    const auto done = [&] {
      walk->take_reads(std::move(reads));
      walk->pages =
          std::make_shared<const PageList>(std::move(list), walk->direct_kids,
                                           walk->childless_inner, walk->stream_nodes, walk->shape);
      return walk;
    };

    const auto catalog_obj = read(root.num);
    const Dict* catalog = catalog_obj->dict_view();
    if (!catalog) return done();
    const auto named = catalog->reference("Pages");
    if (!named) return done();
    const ObjRef tree = tree_root(doc, *named, read, walk->shape, failed);

    // Children share their parent's inherited values instead of each holding a copy: a
    // node with a million kids and a large direct Resources would otherwise copy it a
    // million times.
    using Inherited = std::shared_ptr<const Dict>;
    struct Item {
      ObjRef ref;
      Inherited inherited;
      std::size_t depth = 0;  // the nodes above it
      ObjRef parent;          // the node whose /Kids lists it, and where
      std::size_t slot = 0;
    };
    std::vector<Item> stack;
    stack.push_back({tree, std::make_shared<const Dict>(), 0, {}, 0});
    PathNodes path(doc);
    ShapeCheck shape(walk->shape);
    std::size_t examined = 0;
    std::size_t expected_pages = 0;
    // What the pages listed took foretells what the rest will.
    const auto listed = [&] {
      if (list.size() % RECORDS_RETOLD == 0 && expected_pages > list.size())
        arena.expect((expected_pages - list.size()) * (arena.carved_bytes() / list.size()));
    };
    const std::uint64_t objects = std::min<std::uint64_t>(
        doc.xref().size() + doc.slots.size(), MAX_NODES);

    while (!stack.empty()) {
      auto [ref, inherited, depth, parent, slot] = std::move(stack.back());
      stack.pop_back();
      // A tree whose nodes are shared can list far more places than it has objects, and
      // a shared node can list its ancestors again and again: every place taken off the
      // stack counts, the ones cut as cycles too.
      if (++examined > MAX_NODES) break;
      shape.leave(depth, list.size());
      path.leave(depth);
      if (path.contains(ref)) {
        shape.looped(ref);
        continue;
      }
      // A page is read for the entries the walk needs; an inner node, and an object that
      // cannot be skimmed, are read whole.
      if (auto skimmed = skim(doc, ref.num, arena); skimmed && !skimmed->inner()) {
        Read r;
        r.num = ref.num;
        r.set_page(static_cast<std::uint32_t>(list.size()));
        reads.push_back(r);
        walk->cost += READ_COST + skim_cost(*skimmed);
        list.push_back(std::allocate_shared<const Page>(
            InUseAllocator<Page>(),
            skimmed_page(ref, std::move(skimmed), std::move(inherited), parent, slot)));
        listed();
        continue;
      }
      const auto node_obj = read(ref.num);
      const std::size_t node_read = reads.size() - 1;
      const Dict* node = node_obj->dict_view();
      if (!node) continue;
      if (node_obj->as_stream()) walk->stream_nodes = true;

      if (inner_node(*node)) {
        // The root's /Count sizes the lists once instead of growing them page by page; a
        // count past the objects the file has is no more than a guess, and is not taken.
        if (depth == 0 && list.empty()) {
          const auto count = node->integer("Count");
          if (count && *count > 0 && static_cast<std::uint64_t>(*count) <= objects) {
            expected_pages = static_cast<std::size_t>(*count);
            list.reserve(expected_pages);
            arena.expect(expected_pages * PAGE_RECORD_BYTES);
            reads.reserve(static_cast<std::size_t>(*count) + reads.size() + 1);
          }
        }
        std::shared_ptr<Dict> changed;
        for (auto key : INHERITABLE) {
          if (const Object* v = node->get(key)) {
            if (!changed) changed = std::make_shared<Dict>(*inherited);
            changed->set(key, *v);
          }
        }
        const Inherited below = changed ? Inherited(std::move(changed)) : inherited;
        // A /Pages node without /Kids has no pages below it.
        const Object* kids_entry = node->get("Kids");
        if (!kids_entry) {
          walk->childless_inner = true;
          continue;
        }
        const auto kids_ref = kids_entry->as_ref();
        const SharedObject kids_held = kids_ref ? read(kids_ref->num) : nullptr;
        const Object& kids = kids_held ? *kids_held : *kids_entry;
        if (const auto* arr = kids.as_array(); arr && shape.descends(depth)) {
          path.enter(depth, ref);
          shape.enter(depth, *node, list.size());
          for (std::size_t at = arr->size(); at-- > 0;) {
            const Object& entry = (*arr)[at];
            if (const auto kid = entry.as_ref()) {
              stack.push_back({*kid, below, depth + 1, ref, at});
            } else if (entry.as_dict()) {
              walk->direct_kids = true;
            }
          }
        }
        continue;
      }

      reads[node_read].set_page(static_cast<std::uint32_t>(list.size()));
      walk->cost += page_cost(*node_obj, doc);
      list.push_back(std::allocate_shared<const Page>(
          InUseAllocator<Page>(),
          make_page(ref, node_obj, *node, std::move(inherited), parent, slot)));
      listed();
    }
    shape.leave(0, list.size());
    return done();
  }

  // `base` with the pages of the reads `patch` read again from `doc`; null when one of
  // them is no longer a page (the tree must be walked again). The new walk shares what
  // `base` read and its list of pages but those read again.
  std::shared_ptr<const Walk> patched(const Document& doc, const Walk& base,
                                      const std::vector<std::uint32_t>& patch, bool& failed) {
    auto walk = std::make_shared<Walk>();
    walk->root = base.root;
    walk->shared_reads = base.shared_reads;
    walk->seen = base.seen;
    walk->cost = base.cost;
    walk->stream_nodes = base.stream_nodes;
    std::vector<PageList::Patch> patches;
    patches.reserve(patch.size());
    for (std::uint32_t i : patch) {
      const Read& read = walk->reads()[i];
      const SharedObject obj = get(doc, read.num, failed);
      const Dict* node = obj->dict_view();
      if (!node || inner_node(*node)) return nullptr;
      if (obj->as_stream()) walk->stream_nodes = true;
      walk->saw(read.num, doc.is_edited(read.num), obj);
      const std::uint32_t at = *read.page();
      walk->cost += page_cost(*obj, doc);
      const Page& was = (*base.pages)[at];
      patches.push_back({at, std::make_shared<const Page>(make_page(
                                 was.reference, obj, *node, was.inherited, was.parent, was.slot))});
    }
    std::sort(patches.begin(), patches.end(),
              [](const PageList::Patch& a, const PageList::Patch& b) { return a.index < b.index; });
    walk->list_edited();
    walk->direct_kids = base.direct_kids;
    walk->childless_inner = base.childless_inner;
    walk->shape = base.shape;
    walk->pages = std::make_shared<const PageList>(base.pages, std::move(patches),
                                                   walk->stream_nodes);
    return walk;
  }

  // Puts `walk` first among the remembered walks, dropping the oldest past the limits. A
  // walk larger than half the budget is not remembered.
  void remember(const std::shared_ptr<const Walk>& walk) {
    if (walk->cost > MAX_WALK_BYTES / 2) return;
    const std::unique_lock lock(mutex_);
    std::erase(walks_, walk);
    walks_.insert(walks_.begin(), walk);
    std::uint64_t total = 0;
    std::size_t keep = 0;
    while (keep < walks_.size() && keep < MAX_WALKS && total + walks_[keep]->cost <= MAX_WALK_BYTES)
      total += walks_[keep++]->cost;
    walks_.resize(keep);
  }

  // The estimated bytes a skimmed reading holds before it is read whole.
  static std::uint64_t skim_cost(const SkimRead& read) {
    return OBJECT_OVERHEAD + sizeof(Dict::Pair) * read.entry_count + read.others_size;
  }

  folium_cos::document::SourceIdentity source_;
  const void* xref_;
  const void* security_;
  std::uint64_t header_offset_;
  std::uint64_t decode_limit_;
  // Shared by the readers of a document's pages, which run on several threads at once.
  std::shared_mutex mutex_;
  KeptObjects objects_;
  KeptSkims skims_;
  // The common values of the page skimmed last, for the next page to share.
  std::shared_ptr<const CommonValues> last_common_;
  std::uint64_t bytes_ = 0;
  std::vector<std::shared_ptr<const Walk>> walks_;  // newest first
};

// The kept tree objects and walks of the few sources walked last, newest first. A source
// whose documents are all gone is dropped at the next look-up.
constexpr std::size_t KEPT_SOURCES = 4;

std::mutex& kept_mutex() {
  static std::mutex mutex;
  return mutex;
}
// Never destroyed: at exit the process would otherwise free every kept object one by one
// (thousands for a large document) only for the system to reclaim the memory anyway.
std::list<std::shared_ptr<TreeObjects>>& kept_sources() {
  static auto* kept = new std::list<std::shared_ptr<TreeObjects>>();
  return *kept;
}

// The kept sources no document holds any more, taken out of the list under its lock (to be
// destroyed after it: thousands of objects for a large document).
std::list<std::shared_ptr<TreeObjects>> take_unheld(std::list<std::shared_ptr<TreeObjects>>& kept) {
  std::list<std::shared_ptr<TreeObjects>> gone;
  for (auto it = kept.begin(); it != kept.end();) {
    const auto next = std::next(it);
    if (!(*it)->alive()) gone.splice(gone.end(), kept, it);
    it = next;
  }
  return gone;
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

namespace {

// The copies of skimmed pages filled from their ancestors, by page, under one lock shared by
// every page: rare enough. Never destroyed, as the kept walks' records are not.
using FilledCopies =
    std::vector<std::pair<std::shared_ptr<const Dict>, std::unique_ptr<const Dict>>>;
struct FilledTable {
  std::mutex mutex;
  std::unordered_map<const SkimRead*, FilledCopies> copies;
};
FilledTable& filled_table() {
  static auto* table = new FilledTable();
  return *table;
}

}  // namespace

const Dict& SkimRead::filled(const std::shared_ptr<const Dict>& inherited) const {
  const Dict& own = *whole()->as_dict();
  bool lacks = false;
  for (auto key : INHERITABLE) lacks = lacks || (!own.contains(key) && inherited->get(key));
  if (!lacks) return own;
  FilledTable& table = filled_table();
  const std::lock_guard lock(table.mutex);
  FilledCopies& copies = table.copies[this];
  has_copies = true;
  for (const auto& [from, copy] : copies)
    if (from == inherited) return *copy;
  auto copy = std::make_unique<Dict>(own);
  for (auto key : INHERITABLE)
    if (!own.contains(key))
      if (const Object* v = inherited->get(key)) copy->set(key, *v);
  copies.emplace_back(inherited, std::move(copy));
  return *copies.back().second;
}

namespace {

// Whether `a` and `b` are arrays of the same numbers, element by element of the same kind
// and, for reals, the same bits (0 and -0 are two values here).
bool same_plain_array(const Object& a, const Object& b) {
  const auto* x = a.as_array();
  const auto* y = b.as_array();
  if (!x || !y || x->size() != y->size()) return false;
  for (std::size_t i = 0; i < x->size(); ++i) {
    const Object& e = (*x)[i];
    const Object& f = (*y)[i];
    if (const auto* i = std::get_if<std::int64_t>(&e.value)) {
      const auto* j = std::get_if<std::int64_t>(&f.value);
      if (!j || *i != *j) return false;
    } else if (const auto* r = std::get_if<double>(&e.value)) {
      const auto* q = std::get_if<double>(&f.value);
      if (!q || std::bit_cast<std::uint64_t>(*r) != std::bit_cast<std::uint64_t>(*q)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// Whether `a` and `b` are the same name, the same reference or `same_plain_array`.
bool same_value(const Object& a, const Object& b) {
  if (const auto name = a.as_name()) return name == b.as_name();
  if (const auto ref = a.as_ref()) return ref == b.as_ref();
  return same_plain_array(a, b);
}

// Whether another page may hold `value` for a page: a name, a reference or numbers, which
// `same_value` compares exactly.
bool shareable(const Object& value) {
  return value.as_name() || value.as_ref() || same_plain_array(value, value);
}

std::shared_ptr<const CommonValues> common_for(const folium_cos::document::Skimmed& read,
                                               const folium_cos::parser::WantedValues& found,
                                               const std::shared_ptr<const CommonValues>& last) {
  std::array<const Object*, std::size(CommonValues::SLOTS)> mine{};
  bool any = false;
  for (std::size_t i = 0; i < read.count; ++i)
    if (const int c = CommonValues::index(read.keys[i]); c >= 0) {
      mine[static_cast<std::size_t>(c)] = &found.values[i];
      any = true;
    }
  if (!any) return nullptr;
  if (last) {
    bool same = true;
    for (std::size_t c = 0; c < mine.size() && same; ++c)
      same = mine[c] ? last->values[c] && same_value(*mine[c], *last->values[c])
                     : !last->values[c];
    if (same) return last;
  }
  auto made = std::make_shared<CommonValues>();
  for (std::size_t c = 0; c < mine.size(); ++c) {
    if (!mine[c]) continue;
    if (!shareable(*mine[c])) return nullptr;
    made->values[c] = *mine[c];
  }
  return made;
}

}  // namespace

SkimRead::SkimRead(const folium_cos::document::Skimmed& r,
                   folium_cos::parser::WantedValues& found,
                   std::shared_ptr<const CommonValues> shared, RecordArena& arena)
    : deepest(static_cast<std::uint16_t>(std::min<std::size_t>(r.deepest, 0xFFFF))),
      common(std::move(shared)),
      source_(r.stream),
      offset_(r.offset) {
  if (r.stream)
    offset_ |= IN_STREAM;
  else
    source_ = r.file;
  at.fill(ABSENT);
  // The skim was asked for `SKIMMED_KEYS`: each key's place there is the walk's key number.
  entry_count = r.count;
  for (std::uint8_t i = 0; i < entry_count; ++i) at[r.keys[i]] = i;
  // The values and then the other keys, in one piece of the arena.
  const std::size_t kept = value_count();
  others_size = static_cast<std::uint32_t>(r.others.size());
  const std::size_t bytes = kept * sizeof(Object) + others_size;
  if (bytes == 0) return;
  char* piece = static_cast<char*>(arena.allocate(bytes, alignof(Object)));
  values = reinterpret_cast<Object*>(piece);
  std::size_t k = 0;
  for (std::uint8_t i = 0; i < entry_count; ++i)
    if (!common || CommonValues::index(r.keys[i]) < 0)
      ::new (static_cast<void*>(values + k++)) Object(std::move(found.values[i]));
  if (others_size > 0) std::memcpy(piece + kept * sizeof(Object), r.others.data(), others_size);
}

SkimRead::~SkimRead() {
  if (has_copies) {
    FilledTable& table = filled_table();
    const std::lock_guard lock(table.mutex);
    table.copies.erase(this);
  }
  const std::size_t kept = value_count();
  const std::size_t bytes = kept * sizeof(Object) + others_size;
  if (bytes == 0) return;
  std::destroy_n(values, kept);
  RecordArena::deallocate(values, bytes);
}

bool SkimRead::inner() const {
  const Object* type_entry = own(0);
  const auto type = type_entry ? type_entry->as_name() : std::nullopt;
  return type == "Pages" || (own(2) && type != "Page");
}

PageDict::PageDict(std::shared_ptr<const SkimRead> read, std::shared_ptr<const Dict> inherited)
    : at_(reinterpret_cast<std::uintptr_t>(read.get()) | SKIMMED),
      inherited_(std::move(inherited)) {
  static_assert(alignof(SkimRead) > SKIMMED && alignof(Dict) > SKIMMED,
                "the mark fits below either address");
  holder_ = std::move(read);
}

bool PageDict::skimmed() const {
  return skim() && !skim()->done.load(std::memory_order_acquire);
}

const Object* PageDict::skimmed_get(std::string_view key) const {
  if (const std::size_t slot = skimmed_slot(key); slot != NOT_SKIMMED) {
    if (const Object* own = skim()->own(slot)) return own;
    // MediaBox, CropBox and Rotate the page lacks come from its nearest ancestor.
    return inherited_slot(slot) ? inherited_->get(key) : nullptr;
  }
  if (skim()->has_other(key)) return skim()->filled(inherited_).get(key);
  // The one inheritable entry not skimmed for: the page lacks it, so an ancestor's stands.
  if (key == "Resources") return inherited_->get(key);
  return nullptr;
}

const Dict& PageDict::skimmed_value() const { return skim()->filled(inherited_); }

PageEntries PageDict::entries() const {
  PageEntries out;
  const Object** slots[] = {&out.type,      &out.parent,   &out.kids,   &out.count,
                            &out.media_box, &out.crop_box, &out.rotate, &out.user_unit};
  static_assert(std::size(slots) <= std::size(SKIMMED_KEYS));
  if (skim()) {
    for (std::size_t i = 0; i < std::size(slots); ++i) {
      *slots[i] = skim()->own(i);
      if (!*slots[i] && inherited_slot(i)) *slots[i] = inherited_->get(SKIMMED_KEYS[i]);
    }
    return out;
  }
  // One pass over the pairs, the first of a key standing as `Dict::get` finds it.
  for (const auto& [key, value] : dict()->iter()) {
    const std::size_t slot = skimmed_slot(key);
    if (slot < std::size(slots) && !*slots[slot]) *slots[slot] = &value;
  }
  return out;
}

PageList::PageList(std::shared_ptr<const PageList> base, std::vector<Patch> patches,
                   bool stream_nodes)
    : direct_kids_(base->direct_kids_),
      childless_inner_(base->childless_inner_),
      stream_nodes_(stream_nodes),
      shape_(base->shape_) {
  const auto by_index = [](const Patch& a, const Patch& b) { return a.index < b.index; };
  if (base->base_) {
    // The base's patches, and the new ones where both put a page.
    std::vector<Patch> merged;
    merged.reserve(base->patches_.size() + patches.size());
    auto mine = patches.begin();
    for (const Patch& theirs : base->patches_) {
      while (mine != patches.end() && mine->index < theirs.index) merged.push_back(*mine++);
      if (mine != patches.end() && mine->index == theirs.index) continue;
      merged.push_back(theirs);
    }
    merged.insert(merged.end(), mine, patches.end());
    std::sort(merged.begin(), merged.end(), by_index);
    patches = std::move(merged);
    base = base->base_;
  }
  // Past a sixteenth of the pages, a list of its own is read faster and holds little more.
  if (patches.size() > base->pages_.size() / 16) {
    pages_ = base->pages_;
    for (Patch& p : patches) pages_[p.index] = std::move(p.page);
    return;
  }
  base_ = std::move(base);
  patches_ = std::move(patches);
}

const PageList::Shared& PageList::patched(std::size_t i) const {
  const auto at = std::lower_bound(patches_.begin(), patches_.end(), i,
                                   [](const Patch& p, std::size_t n) { return p.index < n; });
  if (at != patches_.end() && at->index == i) return at->page;
  return base_->pages_[i];
}

namespace {

// The kept tree objects that serve `doc`, or null. Readers ask for every page of one
// document in turn: the ones found last on this thread are asked first, without the list's
// lock. Any kept objects that serve the document hold the same objects of its file.
// With `any_limit`, kept objects read under another decoding limit serve too (a view over a
// copy of the store); each kind remembers its own last find.
template <bool any_limit = false>
std::shared_ptr<TreeObjects> serving(const Document& doc) {
  const auto serves = [&doc](const TreeObjects& t) {
    return any_limit ? t.serves_but_limit(doc) : t.serves(doc);
  };
  thread_local std::weak_ptr<TreeObjects> last;
  std::shared_ptr<TreeObjects> found = last.lock();
  if (!found || !serves(*found)) {
    found = nullptr;
    {
      const std::lock_guard lock(kept_mutex());
      for (const auto& t : kept_sources())
        if (serves(*t)) found = t;
    }
    last = found;
  }
  return found;
}

}  // namespace

void drop_unheld_trees() {
  std::list<std::shared_ptr<TreeObjects>> gone;
  {
    const std::lock_guard lock(kept_mutex());
    gone = take_unheld(kept_sources());
  }
}

folium_cos::document::SharedObject kept_tree_object(const Document& doc, std::uint32_t num) {
  if (doc.is_edited(num)) return nullptr;
  const auto found = serving(doc);
  return found ? found->kept(num) : nullptr;
}

std::function<folium_cos::document::SharedObject(std::uint32_t)> kept_tree_objects(
    const Document& doc) {
  std::shared_ptr<TreeObjects> found;
  {
    const std::lock_guard lock(kept_mutex());
    for (const auto& t : kept_sources())
      if (t->serves(doc)) found = t;
  }
  if (!found) return nullptr;
  return [&doc, found = std::move(found)](std::uint32_t num) -> SharedObject {
    return doc.is_edited(num) ? nullptr : found->kept(num);
  };
}

folium_cos::document::SharedObject tree_object(const Document& doc, std::uint32_t num) {
  if (auto kept = kept_tree_object(doc, num)) return kept;
  return doc.get(num);
}

PageObject page_object(const Document& doc, std::uint32_t num) {
  PageObject out;
  if (!doc.is_edited(num)) {
    if (const auto found = serving(doc)) {
      if (auto skimmed = found->skimmed(num)) {
        out.skimmed_ = std::move(skimmed);
        return out;
      }
    }
  }
  out.object_ = tree_object(doc, num);
  out.dict_ = out.object_->dict_view();
  return out;
}

std::optional<PageObject> skimmed_page_object(const Document& doc, std::uint32_t num) {
  if (doc.is_edited(num)) return std::nullopt;
  const auto found = serving<true>(doc);
  if (!found) return std::nullopt;
  auto skimmed = found->skimmed(num);
  if (!skimmed) return std::nullopt;
  const auto stream = skimmed->stream();
  if (stream && stream->size() > doc.decode_limit) return std::nullopt;
  PageObject out;
  out.skimmed_ = std::move(skimmed);
  return out;
}

bool PageObject::answers(std::string_view key) const {
  return !skimmed_ || skimmed_key(key) || !skimmed_->has_other(key);
}

bool PageObject::all_skimmed_entries(bool (*each)(const Object&)) const {
  if (!skimmed_) return false;
  // Each key the skim read is held once (a key repeated in the page keeps one value), so
  // its values are the entries, in the page's order, with those shared with other pages
  // apart: no
  // look through every key the walk asks for, most of which a page lacks.
  const SkimRead& read = *skimmed_;
  const std::size_t own = read.value_count();
  for (std::size_t i = 0; i < own; ++i)
    if (!each(read.values[i])) return false;
  if (read.common)
    for (const auto& value : read.common->values)
      if (value && !each(*value)) return false;
  return true;
}

std::size_t PageObject::skipped_depth() const {
  return skimmed_ ? skimmed_->deepest : 0;
}

const Object* PageObject::get(std::string_view key) const {
  if (skimmed_) {
    if (const std::size_t slot = skimmed_slot(key); slot != NOT_SKIMMED) return skimmed_->own(slot);
    if (skimmed_->has_other(key)) return skimmed_->whole()->as_dict()->get(key);
    return nullptr;
  }
  return dict_ ? dict_->get(key) : nullptr;
}

std::shared_ptr<const PageList> page_list(const Document& doc) {
  const auto root = doc.trailer.reference("Root");
  if (!root) return std::make_shared<const PageList>();
  return tree_objects(doc)->pages(doc, *root);
}

std::vector<ObjRef> page_refs(const Document& doc) {
  const auto list = page_list(doc);
  std::vector<ObjRef> out;
  out.reserve(list->size());
  for (const Page& page : *list) out.push_back(page.reference);
  return out;
}

std::optional<ObjRef> own_page(Document& doc, std::size_t index) {
  const auto list = page_list(doc);
  if (index >= list->size()) return std::nullopt;
  const Page& page = (*list)[index];
  const ObjRef ref = page.reference;
  const auto places =
      std::count_if(list->begin(), list->end(), [&](const Page& p) { return p.reference == ref; });
  if (places < 2) return ref;

  const SharedObject parent_obj = doc.get(page.parent.num);
  const Dict* parent = parent_obj->dict_view();
  if (!parent) return std::nullopt;
  const Object* kids_entry = parent->get("Kids");
  if (!kids_entry) return std::nullopt;
  const auto kids_ref = kids_entry->as_ref();
  const SharedObject kids_held = kids_ref ? doc.get(kids_ref->num) : nullptr;
  const auto* kids = (kids_held ? *kids_held : *kids_entry).as_array();
  if (!kids || page.slot >= kids->size() || (*kids)[page.slot].as_ref() != ref) return std::nullopt;
  const SharedObject original = doc.get(ref.num);
  const Dict* own = original->as_dict();
  if (!own) return std::nullopt;

  Dict copy = *own;
  copy.set("Parent", page.parent);
  // The places share the annotation objects they listed, but each keeps a list of its
  // own: a comment added to one place stays off the other.
  if (const Object* annots = own->get("Annots"); annots && annots->as_ref()) {
    const auto listed = doc.resolve(*annots);
    if (listed->as_array()) copy.set("Annots", *listed);
  }
  const ObjRef made = doc.add(Object(std::move(copy)));
  folium_cos::object::Array listed = *kids;
  listed[page.slot] = Object(made);
  if (kids_ref) {
    doc.set(kids_ref->num, doc.generation(kids_ref->num), Object(std::move(listed)));
  } else {
    Dict updated = *parent;
    updated.set("Kids", std::move(listed));
    doc.set(page.parent.num, doc.generation(page.parent.num), Object(std::move(updated)));
  }
  return made;
}

std::size_t number_direct_kids(Document& doc) {
  if (!page_list(doc)->has_direct_kids()) return 0;
  const auto root = doc.trailer.reference("Root");
  if (!root) return 0;
  const auto catalog_obj = doc.get(root->num);
  const Dict* catalog = catalog_obj->dict_view();
  const auto tree = catalog ? catalog->reference("Pages") : std::nullopt;
  if (!tree) return 0;

  std::size_t numbered = 0;
  std::vector<ObjRef> stack{*tree};
  std::unordered_set<ObjRef> visited;
  while (!stack.empty()) {
    const ObjRef ref = stack.back();
    stack.pop_back();
    if (!visited.insert(ref).second || visited.size() > MAX_NODES) continue;
    const SharedObject node_obj = doc.get(ref.num);
    const Dict* node = node_obj->as_dict();
    if (!node || !inner_node(*node)) continue;
    const Object* kids_entry = node->get("Kids");
    if (!kids_entry) continue;
    const auto kids_ref = kids_entry->as_ref();
    const SharedObject kids_held = kids_ref ? doc.get(kids_ref->num) : nullptr;
    const auto* kids = (kids_held ? *kids_held : *kids_entry).as_array();
    if (!kids) continue;

    folium_cos::object::Array listed = *kids;
    bool changed = false;
    for (Object& kid : listed) {
      const Dict* direct = kid.as_dict();
      if (!direct) continue;
      Dict own = *direct;
      own.set("Parent", ref);
      kid = Object(doc.add(std::move(own)));
      changed = true;
      ++numbered;
    }
    if (changed) {
      if (kids_ref) {
        doc.set(kids_ref->num, doc.generation(kids_ref->num), Object(listed));
      } else {
        Dict updated = *node;
        updated.set("Kids", listed);
        doc.set(ref.num, doc.generation(ref.num), Object(std::move(updated)));
      }
    }
    // A numbered kid may be a /Pages node with direct kids of its own.
    for (auto it = listed.rbegin(); it != listed.rend(); ++it)
      if (const auto kid = it->as_ref()) stack.push_back(*kid);
  }
  if (numbered > 0)
    doc.note_repair("the page tree lists " + std::to_string(numbered) +
                    (numbered == 1 ? " dictionary" : " dictionaries") + " directly inside /Kids; " +
                    (numbered == 1 ? "it was" : "each was") + " given an object number");
  return numbered;
}

std::size_t note_tree_shape(Document& doc) {
  const TreeShape shape = page_list(doc)->shape();
  std::size_t notes = 0;
  if (shape.loop) {
    doc.note_repair("the page tree's branch at object " + std::to_string(shape.loop->num) +
                    " loops back to a node above it; the branch was skipped and the pages "
                    "before it kept");
    ++notes;
  }
  if (shape.too_deep) {
    doc.note_repair("the page tree is nested more than " + std::to_string(MAX_TREE_DEPTH) +
                    " levels deep; the pages below that depth were left out");
    ++notes;
  }
  return notes;
}

std::vector<Page> pages(const Document& doc) {
  const auto list = page_list(doc);
  return std::vector<Page>(list->begin(), list->end());
}

}  // namespace folium_model
