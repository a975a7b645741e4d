#include <algorithm>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "folium/cos/syntax.hpp"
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

bool inner_node(const Dict& node) {
  const auto type = node.name("Type");
  return type == "Pages" || (node.contains("Kids") && type != "Page");
}

// What a look at a tree node's bytes tells without parsing it: whether those bytes surely
// parse as a dictionary that is a page (as `inner_node` decides), and how many bytes it
// takes. Only a plain subset of the syntax is followed: names, numbers, references, true,
// false, null, arrays and dictionaries, between plain white space. Anything else (a
// string, a comment, an escape in a key, deep nesting, a defect) gives nothing, and the
// node is parsed as before: the look never decides differently from the parse.
class LeafScan {
 public:
  explicit LeafScan(std::span<const std::uint8_t> bytes) : in_(bytes) {}

  // `in_file`: the bytes follow an object header in the file, where "stream" after the
  // dictionary would make the object a stream (which the look leaves to the parse).
  std::optional<std::size_t> leaf(bool in_file) {
    skip_white();
    if (!opens_dict()) return std::nullopt;
    pos_ += 2;
    bool kids = false;
    std::optional<std::string_view> type;
    if (!dict(0, &kids, &type)) return std::nullopt;
    if (type == "Pages" || (kids && type != "Page")) return std::nullopt;
    const std::size_t end = pos_;
    if (in_file && (!skip_white() || run() == "stream")) return std::nullopt;
    return end;
  }

 private:
  static constexpr std::size_t MAX_SCAN_DEPTH = 16;
  static constexpr std::size_t MAX_DIGITS = 9;

  static bool white(std::uint8_t b) { return folium_cos::syntax::is_white(b); }
  static bool regular(std::uint8_t b) { return folium_cos::syntax::is_regular(b); }
  static bool digit(std::uint8_t b) { return folium_cos::syntax::is_digit(b); }

  bool at_end() const { return pos_ >= in_.size(); }
  // Skips white space; a comment stops the look (false).
  bool skip_white() {
    while (pos_ < in_.size() && white(in_[pos_])) ++pos_;
    return at_end() || in_[pos_] != '%';
  }
  bool opens_dict() const {
    return pos_ + 1 < in_.size() && in_[pos_] == '<' && in_[pos_ + 1] == '<';
  }
  bool closes_dict() const {
    return pos_ + 1 < in_.size() && in_[pos_] == '>' && in_[pos_ + 1] == '>';
  }
  std::string_view run() {
    const std::size_t begin = pos_;
    while (pos_ < in_.size() && regular(in_[pos_])) ++pos_;
    return {reinterpret_cast<const char*>(in_.data()) + begin, pos_ - begin};
  }
  static bool all_digits(std::string_view t, std::size_t at = 0) {
    if (t.size() <= at || t.size() - at > MAX_DIGITS) return false;
    for (std::size_t i = at; i < t.size(); ++i)
      if (!digit(static_cast<std::uint8_t>(t[i]))) return false;
    return true;
  }

  // A number token: plain digits (and the generation and R of a reference after them), or
  // a negative integer or a decimal with digits on both sides of its point.
  bool number() {
    const std::string_view t = run();
    if (all_digits(t)) {
      const std::size_t after = pos_;
      if (!skip_white()) return false;
      if (!at_end() && digit(in_[pos_])) {
        const std::string_view gen = run();
        const bool generation = gen.size() <= 18 && all_digits(gen, 0);
        if (!generation && gen.size() > MAX_DIGITS) return false;
        if (!skip_white()) return false;
        if (generation && !at_end() && in_[pos_] == 'R' &&
            (pos_ + 1 == in_.size() || !regular(in_[pos_ + 1]))) {
          ++pos_;
          return true;
        }
      }
      pos_ = after;
      return true;
    }
    std::string_view body = t;
    const bool negative = !body.empty() && body.front() == '-';
    if (negative) body.remove_prefix(1);
    const auto point = body.find('.');
    if (point == std::string_view::npos)
      return negative && all_digits(body) && body.front() != '0';
    return all_digits(body.substr(0, point)) && all_digits(body.substr(point + 1));
  }

  bool value(std::size_t depth) {
    if (depth > MAX_SCAN_DEPTH || !skip_white() || at_end()) return false;
    const std::uint8_t b = in_[pos_];
    if (b == '/') {
      ++pos_;
      run();
      return true;
    }
    if (b == '-' || digit(b)) return number();
    if (b == '[') {
      ++pos_;
      while (true) {
        if (!skip_white() || at_end()) return false;
        if (in_[pos_] == ']') {
          ++pos_;
          return true;
        }
        if (!value(depth + 1)) return false;
      }
    }
    if (opens_dict()) {
      pos_ += 2;
      return dict(depth, nullptr, nullptr);
    }
    const std::string_view word = run();
    return word == "true" || word == "false" || word == "null";
  }

  // The pairs after "<<" up to and past ">>"; at the top level, whether /Kids is there and
  // the name /Type gives (the last one wins, as in the parse).
  bool dict(std::size_t depth, bool* kids, std::optional<std::string_view>* type) {
    while (true) {
      if (!skip_white() || at_end()) return false;
      if (closes_dict()) {
        pos_ += 2;
        return true;
      }
      if (in_[pos_] != '/') return false;
      ++pos_;
      const std::string_view key = run();
      if (key.find('#') != std::string_view::npos) return false;
      if (!skip_white()) return false;
      const bool is_type = kids && key == "Type";
      if (kids && key == "Kids") *kids = true;
      if (closes_dict()) {
        if (is_type) *type = std::nullopt;
        continue;
      }
      const std::size_t begin = pos_;
      if (!value(depth + 1)) return false;
      if (is_type) {
        if (in_[begin] != '/') {
          *type = std::nullopt;
        } else {
          const std::string_view name(reinterpret_cast<const char*>(in_.data()) + begin + 1,
                                      pos_ - begin - 1);
          if (name.find('#') != std::string_view::npos) return false;
          *type = name;
        }
      }
    }
  }

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
};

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

// One object a walk read.
struct Read {
  std::uint32_t num = 0;
  // Where the object came from. One read from the file stays the same for every store of
  // those bytes that does not edit the number; an edited one is valid only while a store's
  // slot holds that very object (`seen`; held weakly, so that the walk keeps no object of
  // a store alive).
  bool edited = false;
  // The page this node gave, when it gave one: such a read can be done again on its own.
  // Every other read (catalog, inner node, Kids array, a node that was no dictionary)
  // shapes the tree.
  std::optional<std::uint32_t> page;
  std::weak_ptr<const Object> seen;
};

// One walk of the tree with what it read, for later walks to take or patch.
struct Walk {
  ObjRef root;
  std::vector<Read> reads;            // ascending by number
  std::vector<std::uint32_t> edited;  // indices of the edited reads
  // Per page, the values its ancestors set (shared between siblings).
  std::vector<std::shared_ptr<const Dict>> inherited;
  std::shared_ptr<const PageList> pages;
  std::uint64_t cost = 0;        // estimated bytes the walk holds
  bool direct_kids = false;      // a /Kids array held a dictionary
  bool childless_inner = false;  // a /Type /Pages node had no /Kids

  void sort_reads() {
    std::sort(reads.begin(), reads.end(),
              [](const Read& a, const Read& b) { return a.num < b.num; });
    list_edited();
  }
  void list_edited() {
    edited.clear();
    for (std::size_t i = 0; i < reads.size(); ++i)
      if (reads[i].edited) edited.push_back(static_cast<std::uint32_t>(i));
  }
};

// The estimated bytes one page of a remembered walk holds.
std::uint64_t page_cost(const Object& node, const Document& doc) {
  return 256 + folium_cos::document::owned_bytes(node, doc.source());
}

// Whether `read` found in `doc` what the walk found; `slot` is the doc's slot of the number.
bool reads_the_same(const Read& read, const folium_cos::document::Slot* slot) {
  if (!slot) return !read.edited;
  if (!read.edited || slot->kind != folium_cos::document::Slot::Kind::Live || !slot->object)
    return false;
  return read.seen.lock() == slot->object;
}

// The reads of `walk` that `doc` answers differently, when all of them are page reads;
// nothing when a read that shapes the tree differs.
std::optional<std::vector<std::uint32_t>> differing_reads(const Walk& walk, const Document& doc) {
  std::vector<std::uint32_t> out;
  // Looked up from the smaller side: a store may have far more edits than its tree has
  // nodes, or the other way round.
  if (doc.slots.size() > walk.reads.size()) {
    for (std::size_t i = 0; i < walk.reads.size(); ++i) {
      const Read& read = walk.reads[i];
      const auto slot = doc.slots.find(read.num);
      if (reads_the_same(read, slot == doc.slots.end() ? nullptr : &slot->second)) continue;
      if (!read.page) return std::nullopt;
      out.push_back(static_cast<std::uint32_t>(i));
    }
    return out;
  }
  const auto by_num = [](const Read& r, std::uint32_t n) { return r.num < n; };
  for (const auto& [num, slot] : doc.slots) {
    auto it = std::lower_bound(walk.reads.begin(), walk.reads.end(), num, by_num);
    for (; it != walk.reads.end() && it->num == num; ++it) {
      if (reads_the_same(*it, &slot)) continue;
      if (!it->page) return std::nullopt;
      out.push_back(static_cast<std::uint32_t>(it - walk.reads.begin()));
    }
  }
  for (std::uint32_t i : walk.edited) {
    const Read& read = walk.reads[i];
    if (doc.is_edited(read.num)) continue;  // compared above
    if (!read.page) return std::nullopt;
    out.push_back(i);
  }
  return out;
}

// Objects by number. The readers of a document's pages ask for them in page order, and page
// objects are mostly numbered in that order: a table indexed by number answers those asks in
// step through memory, where a hash map chased a node for each. A number far past those kept
// goes to the map, so the table stays within a few slots per kept object.
class KeptObjects {
 public:
  std::size_t size() const { return count_; }
  // The object `num`, or null.
  SharedObject find(std::uint32_t num) const {
    if (num < dense_.size() && dense_[num]) return dense_[num];
    if (sparse_.empty()) return nullptr;
    auto it = sparse_.find(num);
    return it == sparse_.end() ? nullptr : it->second;
  }
  // Keeps `object` as `num` unless one is kept already; false then. A number the table
  // grew over after it went to the map stays there.
  bool insert(std::uint32_t num, SharedObject object) {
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
  std::vector<SharedObject> dense_;
  std::unordered_map<std::uint32_t, SharedObject> sparse_;
  std::size_t count_ = 0;
};

// Pages a walk listed unread, in list order, read together on the first use of any of
// them: each page object read from the file, with what its ancestors set filled in as
// `make_page` does. The readers of a document's pages go through them side by side on
// several threads, so a page read alone would have them wait on one another at every page;
// a run of pages read at once has them meet once a run. Each object is read once, for the
// pages and for every other reader of the tree that asks for it (`TreeObjects::kept`).
class UnreadRun {
 public:
  static constexpr std::size_t PAGES = 128;

  explicit UnreadRun(std::shared_ptr<const Document> reader) : reader_(std::move(reader)) {}
  UnreadRun(const UnreadRun&) = delete;
  UnreadRun& operator=(const UnreadRun&) = delete;

  // While the walk makes the run, before anyone reads it.
  std::size_t add(std::uint32_t num, std::shared_ptr<const Dict> inherited) {
    pages_.push_back({num, std::move(inherited), nullptr, nullptr, nullptr});
    return pages_.size() - 1;
  }
  std::size_t size() const { return pages_.size(); }

  const Dict& dict(std::size_t i) const {
    read();
    return *pages_[i].dict;
  }
  SharedObject object(std::size_t i) const {
    read();
    return pages_[i].object;
  }
  bool ready() const { return state_.load(std::memory_order_acquire) == READ; }

 private:
  static constexpr int UNREAD = 0, READING = 1, READ = 2;
  struct Entry {
    std::uint32_t num;
    std::shared_ptr<const Dict> inherited;
    SharedObject object;
    std::shared_ptr<const Dict> filled;
    const Dict* dict;
  };

  void read() const {
    int state = state_.load(std::memory_order_acquire);
    if (state == READ) return;
    if (state == UNREAD &&
        state_.compare_exchange_strong(state, READING, std::memory_order_acq_rel)) {
      for (Entry& e : pages_) read(e);
      // Read once: the file need not stay for these pages any longer.
      reader_.reset();
      state_.store(READ, std::memory_order_release);
      state_.notify_all();
      return;
    }
    while ((state = state_.load(std::memory_order_acquire)) != READ)
      state_.wait(state, std::memory_order_acquire);
  }

  void read(Entry& e) const {
    e.object = reader_->get(e.num);
    const Dict* node = dict_of(*e.object);
    std::optional<Dict> filled;
    if (!node) filled.emplace();
    for (auto key : INHERITABLE) {
      if (node && node->contains(key)) continue;
      if (const Object* v = e.inherited->get(key)) {
        if (!filled) filled = *node;
        filled->set(key, *v);
      }
    }
    if (filled) {
      e.filled = std::make_shared<const Dict>(std::move(*filled));
      node = e.filled.get();
    }
    e.dict = node;
  }

  mutable std::shared_ptr<const Document> reader_;
  mutable std::vector<Entry> pages_;
  mutable std::atomic<int> state_{UNREAD};
};

// One page of a run, as its dictionary reads it.
class UnreadPageDict final : public PageDict::Deferred {
 public:
  UnreadPageDict(std::shared_ptr<const UnreadRun> run, std::size_t index)
      : run_(std::move(run)), index_(index) {}
  const Dict& value() const override { return run_->dict(index_); }
  bool ready() const override { return run_->ready(); }

 private:
  std::shared_ptr<const UnreadRun> run_;
  std::size_t index_;
};

// The pages listed unread by number: a table for the numbers a file usually has, a map past
// them.
class UnreadPages {
 public:
  struct Place {
    std::shared_ptr<const UnreadRun> run;
    std::size_t index = 0;
  };
  // Keeps `place` as `num` unless one is kept already.
  void insert(std::uint32_t num, Place place) {
    if (num >= MAX_DENSE) {
      far_.emplace(num, std::move(place));
      return;
    }
    if (num >= dense_.size())
      dense_.resize(std::max<std::size_t>(num + std::size_t{1}, 2 * dense_.size()));
    if (!dense_[num].run) dense_[num] = std::move(place);
  }
  Place find(std::uint32_t num) const {
    if (num < dense_.size()) return dense_[num];
    if (num < MAX_DENSE || far_.empty()) return {};
    const auto it = far_.find(num);
    return it == far_.end() ? Place{} : it->second;
  }

 private:
  static constexpr std::size_t MAX_DENSE = std::size_t{1} << 24;
  std::vector<Place> dense_;
  std::unordered_map<std::uint32_t, Place> far_;
};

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
        decode_limit_(doc.decode_limit),
        reader_(std::make_shared<const Document>(doc.file_reader())) {}

  bool serves(const Document& doc) const {
    return source_ == doc.source_identity() && xref_ == &doc.xref() &&
           security_ == doc.security.get() && header_offset_ == doc.header_offset &&
           decode_limit_ == doc.decode_limit;
  }
  bool alive() const { return source_.alive(); }

  // The kept object `num`, or null. A page a walk listed unread is read now and kept.
  SharedObject kept(std::uint32_t num) {
    UnreadPages::Place unread;
    {
      const std::shared_lock lock(mutex_);
      if (SharedObject found = objects_.find(num)) return found;
      unread = unread_.find(num);
    }
    return unread.run ? unread.run->object(unread.index) : nullptr;
  }

  // Object `num` of `doc`: from its edit slot, from here, or read and kept. A failed read
  // gives the null object and sets `failed`.
  SharedObject get(const Document& doc, std::uint32_t num, bool& failed) {
    if (doc.is_edited(num)) return doc.get(num);
    {
      const std::shared_lock lock(mutex_);
      if (SharedObject found = objects_.find(num)) return found;
    }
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

  // A new walk of the whole tree.
  std::shared_ptr<const Walk> walked(const Document& doc, ObjRef root, bool& failed) {
    auto walk = std::make_shared<Walk>();
    walk->root = root;
    std::vector<PageList::Shared> list;
    const auto read = [&](std::uint32_t num) {
      SharedObject obj = get(doc, num, failed);
      Read r;
      r.num = num;
      r.edited = doc.is_edited(num);
      if (r.edited) r.seen = obj;
      walk->reads.push_back(std::move(r));
      walk->cost += READ_COST;
      return obj;
    };
    // The pages listed unread, which `kept` reads for the other readers of the tree.
    std::vector<std::pair<std::uint32_t, UnreadPages::Place>> unread;
    std::shared_ptr<UnreadRun> run;
    std::shared_ptr<const Page> last_unread;
    const auto done = [&] {
      if (!unread.empty()) {
        const std::unique_lock lock(mutex_);
        for (auto& [num, page] : unread) unread_.insert(num, std::move(page));
      }
      walk->sort_reads();
      walk->pages = std::make_shared<const PageList>(std::move(list), walk->direct_kids,
                                                     walk->childless_inner);
      return walk;
    };

    const auto catalog_obj = read(root.num);
    const Dict* catalog = dict_of(*catalog_obj);
    if (!catalog) return done();
    const auto tree = catalog->reference("Pages");
    if (!tree) return done();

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
    stack.push_back({*tree, std::make_shared<const Dict>(), 0, {}, 0});
    PathNodes path(doc);
    std::size_t examined = 0;

    while (!stack.empty()) {
      auto [ref, inherited, depth, parent, slot] = std::move(stack.back());
      stack.pop_back();
      // A tree whose nodes are shared can list far more places than it has objects, and
      // a shared node can list its ancestors again and again: every place taken off the
      // stack counts, the ones cut as cycles too.
      if (++examined > MAX_NODES) break;
      path.leave(depth);
      if (path.contains(ref)) continue;
      // A page listed again and again at one node (a hostile kids array) shares one unread
      // dictionary, as the places of a page read whole share its object.
      const bool again = last_unread && last_unread->reference == ref &&
                         last_unread->inherited == inherited;
      const std::optional<std::size_t> bytes =
          again ? std::optional<std::size_t>(0) : leaf_bytes(doc, ref.num);
      if (bytes) {
        Read r;
        r.num = ref.num;
        r.page = static_cast<std::uint32_t>(list.size());
        walk->reads.push_back(std::move(r));
        walk->cost += READ_COST + (again ? 0 : 256 + *bytes);
        Page page;
        if (again) {
          page = *last_unread;
        } else {
          if (!run || run->size() == UnreadRun::PAGES) run = std::make_shared<UnreadRun>(reader_);
          const std::size_t index = run->add(ref.num, inherited);
          page.reference = ref;
          page.dict = PageDict(std::make_shared<const UnreadPageDict>(run, index));
          page.inherited = inherited;
          unread.emplace_back(ref.num, UnreadPages::Place{run, index});
        }
        page.parent = parent;
        page.slot = slot;
        last_unread = std::make_shared<const Page>(std::move(page));
        list.push_back(last_unread);
        walk->inherited.push_back(std::move(inherited));
        continue;
      }
      const auto node_obj = read(ref.num);
      const std::size_t node_read = walk->reads.size() - 1;
      const Dict* node = dict_of(*node_obj);
      if (!node) continue;

      if (inner_node(*node)) {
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
        if (const auto* arr = kids.as_array()) {
          path.enter(depth, ref);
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

      walk->reads[node_read].page = static_cast<std::uint32_t>(list.size());
      walk->cost += page_cost(*node_obj, doc);
      list.push_back(
          std::make_shared<const Page>(make_page(ref, node_obj, *node, inherited, parent, slot)));
      walk->inherited.push_back(std::move(inherited));
    }
    return done();
  }

  // The length of node `num`'s bytes when they surely make a page: an object of the file
  // or a member of an object stream, neither edited nor kept here.
  std::optional<std::size_t> leaf_bytes(const Document& doc, std::uint32_t num) {
    if (doc.is_edited(num)) return std::nullopt;
    {
      const std::shared_lock lock(mutex_);
      if (objects_.find(num)) return std::nullopt;
    }
    const auto object = doc.object_bytes(num);
    if (!object) return std::nullopt;
    return LeafScan(object->bytes).leaf(object->in_file);
  }

  // `base` with the pages of the reads `patch` read again from `doc`; null when one of
  // them is no longer a page (the tree must be walked again).
  std::shared_ptr<const Walk> patched(const Document& doc, const Walk& base,
                                      const std::vector<std::uint32_t>& patch, bool& failed) {
    auto walk = std::make_shared<Walk>();
    walk->root = base.root;
    walk->reads = base.reads;
    walk->inherited = base.inherited;
    walk->cost = base.cost;
    std::vector<PageList::Shared> list(base.pages->size());
    for (std::size_t i = 0; i < list.size(); ++i) list[i] = base.pages->shared(i);
    for (std::uint32_t i : patch) {
      Read& read = walk->reads[i];
      const SharedObject obj = get(doc, read.num, failed);
      const Dict* node = dict_of(*obj);
      if (!node || inner_node(*node)) return nullptr;
      read.edited = doc.is_edited(read.num);
      read.seen = read.edited ? std::weak_ptr<const Object>(obj) : std::weak_ptr<const Object>();
      const std::uint32_t at = *read.page;
      walk->cost += page_cost(*obj, doc);
      const Page& was = *list[at];
      list[at] = std::make_shared<const Page>(
          make_page(was.reference, obj, *node, walk->inherited[at], was.parent, was.slot));
    }
    walk->list_edited();
    walk->direct_kids = base.direct_kids;
    walk->childless_inner = base.childless_inner;
    walk->pages =
        std::make_shared<const PageList>(std::move(list), walk->direct_kids, walk->childless_inner);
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

  folium_cos::document::SourceIdentity source_;
  const void* xref_;
  const void* security_;
  std::uint64_t header_offset_;
  std::uint64_t decode_limit_;
  // Shared by the readers of a document's pages, which run on several threads at once.
  std::shared_mutex mutex_;
  KeptObjects objects_;
  std::uint64_t bytes_ = 0;
  // Reads the file's objects for the pages listed unread, which are here by number.
  std::shared_ptr<const Document> reader_;
  UnreadPages unread_;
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
  // Readers ask for every page of one document in turn: the kept objects found last on this
  // thread are asked first, without the list's lock. Any kept objects that serve the
  // document hold the same objects of its file.
  thread_local std::weak_ptr<TreeObjects> last;
  std::shared_ptr<TreeObjects> found = last.lock();
  if (!found || !found->serves(doc)) {
    found = nullptr;
    {
      const std::lock_guard lock(kept_mutex());
      for (const auto& t : kept_sources())
        if (t->serves(doc)) found = t;
    }
    last = found;
  }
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
  const Dict* parent = dict_of(*parent_obj);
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
  const Dict* catalog = dict_of(*doc.get(root->num));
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

std::vector<Page> pages(const Document& doc) {
  const auto list = page_list(doc);
  return std::vector<Page>(list->begin(), list->end());
}

}  // namespace folium_model
