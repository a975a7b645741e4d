#pragma once
// An open PDF document: the file bytes it was read from (shared), its cross-reference
// index and revisions, its repair notes, two locked caches of loaded objects and object
// streams, the edit slots and the trailer. Objects load lazily and are handed out as
// shared read-only handles; copies made with `clone` share bytes, index, handlers and
// caches and may load on other threads.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/error.hpp"
#include "folium/cos/object.hpp"

namespace folium_crypt {
class SecurityHandler;
struct EncryptionSetup;
}  // namespace folium_crypt

namespace folium_cos::parser {
struct WantedValues;
}  // namespace folium_cos::parser

namespace folium_cos::document {

using object::Dict;
using object::Object;
using object::ObjRef;

// A loaded object: shared and never changed (copy it, change the copy, `set` it).
using SharedObject = std::shared_ptr<const Object>;
using SharedHandler = std::shared_ptr<const folium_crypt::SecurityHandler>;

// The limit meaning "no reduced limit": documents opened with it can be saved.
inline constexpr std::uint64_t FULL_DECODE_LIMIT = 0x40000000;

// The cross-reference entry of one object number. Held for every object of a large file
// (beside its number, `XrefIndex`), so packed to four-byte alignment: twenty bytes, and
// twenty-four with the number, where natural alignment took thirty-two.
#pragma pack(push, 4)
struct XrefEntry {
  enum class Kind : std::uint8_t { Free, InUse, Compressed };
  Kind kind = Kind::Free;
  std::uint16_t gen = 0;     // Free: generation of the next use; InUse: generation
  std::uint64_t offset = 0;  // InUse: byte offset of "N G obj"
  std::uint32_t stream = 0;  // Compressed: number of the object stream
  std::uint32_t index = 0;   // Compressed: index inside it

  static XrefEntry free(std::uint16_t g) { return {Kind::Free, g}; }
  static XrefEntry in_use(std::uint16_t g, std::uint64_t off) { return {Kind::InUse, g, off}; }
  static XrefEntry compressed(std::uint32_t s, std::uint32_t i) {
    return {Kind::Compressed, 0, 0, s, i};
  }
  friend bool operator==(const XrefEntry&, const XrefEntry&) = default;
};
#pragma pack(pop)
static_assert(sizeof(XrefEntry) == 20 && sizeof(std::pair<std::uint32_t, XrefEntry>) == 24,
              "an index entry of a large file's objects stays small");

using XrefMap = std::map<std::uint32_t, XrefEntry>;

// The cross-reference index of an open document: the entries of an `XrefMap`, made once when
// the file is read and never changed, in one array ordered by number. A large file's index
// then takes a half of what the tree took and is searched without chasing nodes.
class XrefIndex {
 public:
  using value_type = std::pair<std::uint32_t, XrefEntry>;
  using const_iterator = std::vector<value_type>::const_iterator;
  using const_reverse_iterator = std::vector<value_type>::const_reverse_iterator;

  XrefIndex() = default;
  explicit XrefIndex(const XrefMap& map) : entries_(map.begin(), map.end()) {}
  // Entries already ascending by number, each number once.
  explicit XrefIndex(std::vector<value_type> sorted) : entries_(std::move(sorted)) {}

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  const_reverse_iterator rbegin() const { return entries_.rbegin(); }
  const_reverse_iterator rend() const { return entries_.rend(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // The entry of `num`, or `end()`.
  const_iterator find(std::uint32_t num) const {
    // Most files number their objects without gaps from the first one: the entry of `num`
    // then stands `num - first` places in, and is found there without a search.
    if (!entries_.empty() && num >= entries_.front().first) {
      const std::size_t guess = num - entries_.front().first;
      if (guess < entries_.size() && entries_[guess].first == num)
        return entries_.begin() + static_cast<std::ptrdiff_t>(guess);
    }
    const auto at =
        std::lower_bound(entries_.begin(), entries_.end(), num,
                         [](const value_type& e, std::uint32_t n) { return e.first < n; });
    return at != entries_.end() && at->first == num ? at : entries_.end();
  }
  std::size_t count(std::uint32_t num) const { return find(num) == end() ? 0 : 1; }

  friend bool operator==(const XrefIndex&, const XrefIndex&) = default;

 private:
  std::vector<value_type> entries_;
};

// One cross-reference section read from the file: its offset as named by startxref or
// /Prev (never adjusted for a late header) and whether it was a stream.
struct Revision {
  std::uint64_t offset = 0;
  bool is_stream = false;
  friend bool operator==(const Revision&, const Revision&) = default;
};

// The edit of one object number: a stored object, or freed with the next generation.
struct Slot {
  enum class Kind : std::uint8_t { Live, Free };
  Kind kind = Kind::Live;
  std::uint16_t gen = 0;
  SharedObject object;  // Live only
};

// The decoded data of one object stream as the members read from it find it again after
// the stream cache let the stream go: the buffer the cache handed out while anyone still
// holds it, else the stream decoded again from the object it was loaded as, under the same
// limit, which gives the same bytes. Data decoded again is kept from then on: a member read
// whole is usually read with its neighbours.
// It also gathers what the readings of its members found of their references, so that the
// first new object's number (above every number the file refers to) needs no second
// decoding of a stream the open's page walk read member by member.
class ObjStmData {
 public:
  ObjStmData(SharedObject stream, std::uint64_t limit, const bytes::Buffer& decoded);
  ObjStmData(const ObjStmData&) = delete;
  ObjStmData& operator=(const ObjStmData&) = delete;
  // The size of the decoded data.
  std::uint64_t size() const { return size_; }
  std::expected<bytes::Buffer, CosError> data() const;
  // Notes that the members of the parse whose places are `word` * 64 plus each bit set in
  // `members`, each one whose number's index entry names this stream and this place, were
  // read whole in the plain syntax, their references naming at most `highest`. Safe from
  // any thread.
  void note_members_references(std::size_t word, std::uint64_t members,
                               std::uint32_t highest) const;
  // Once each of the parse's members was noted, and the parse listed `members`: the highest
  // number their references name (as stepping over each member from its place finds).
  std::optional<std::uint32_t> members_references(std::size_t members) const;
  // Whether member `index` was noted, the parse having listed `members`; and the highest
  // number the references of the members noted name, read after their notes were seen.
  bool member_noted(std::size_t index, std::size_t members) const;
  std::uint32_t noted_references() const { return noted_highest_.load(std::memory_order_relaxed); }

 private:
  friend class Document;
  // Makes room to note the references of up to `room` members, for a stream that is the
  // file's own object (not an edit of its number); `listed` then says how many the parse
  // listed (more than the room gathers nothing).
  void gather_references(std::size_t room);
  void listed(std::size_t members);

  SharedObject stream_;
  std::uint64_t limit_;
  std::uint64_t size_;
  mutable std::mutex mutex_;
  mutable std::weak_ptr<const bytes::Storage> handed_;
  mutable bytes::Buffer kept_;
  // A bit for each member noted, in place for the usual stream of up to 128 members: a long
  // document keeps a note for each of its streams.
  static constexpr std::size_t NOTED_IN_PLACE = 2;
  std::atomic<std::uint64_t>* noted() const;  // null when nothing is gathered
  std::uint32_t members_ = 0;
  std::uint32_t room_ = 0;
  mutable std::atomic<std::uint32_t> noted_highest_{0};
  mutable std::atomic<std::uint64_t> noted_in_place_[NOTED_IN_PLACE] = {};
  std::unique_ptr<std::atomic<std::uint64_t>[]> noted_elsewhere_;
};
using SharedObjStmData = std::shared_ptr<const ObjStmData>;

// One parsed object stream: members as (number, offset into `data`, /First included).
struct ObjStm {
  std::vector<std::pair<std::uint32_t, std::uint64_t>> entries;
  bytes::Buffer data;
  std::uint64_t reserved = 0;  // the /N count, clamped
  // Where `data` is found again once this parse is let go (null for a parse made elsewhere).
  SharedObjStmData again;
  // Its weight for the stream-cache budget: 16 bytes per member slot plus the data.
  std::uint64_t budget_size() const;
};
using SharedObjStm = std::shared_ptr<const ObjStm>;

// Identifies the source bytes together with their decryption state. Two handles are
// equal exactly when they come from the same token; a handle stops resolving once every
// document holding the token is gone.
class SourceIdentity {
 public:
  SourceIdentity() = default;
  explicit SourceIdentity(std::weak_ptr<const void> token) : token_(std::move(token)) {}
  bool alive() const { return !token_.expired(); }
  friend bool operator==(const SourceIdentity& a, const SourceIdentity& b) {
    return !a.token_.owner_before(b.token_) && !b.token_.owner_before(a.token_);
  }

 private:
  std::weak_ptr<const void> token_;
};

namespace detail {
// A map behind one mutex. The lock is held only for a lookup, an insertion, a listing
// or a removal pass. An internal fault while it is held leaves it poisoned: every later
// use fails with CosError::Poisoned.
template <class T>
class LockedCache {
 public:
  using Handle = std::shared_ptr<const T>;
  std::expected<std::optional<Handle>, CosError> lookup(std::uint32_t num) {
    return locked([&]() -> std::optional<Handle> {
      auto it = map_.find(num);
      if (it == map_.end()) return std::nullopt;
      return it->second;
    });
  }
  std::expected<std::size_t, CosError> insert(std::uint32_t num, Handle h) {
    return locked([&] {
      map_[num] = std::move(h);
      return map_.size();
    });
  }
  std::expected<std::size_t, CosError> size() {
    return locked([&] { return map_.size(); });
  }
  // `insert`, counting `weight` into the weight the cache holds; gives the new size and that
  // weight. The weight is never below what the entries weigh: an entry replaced or removed
  // stays counted until `reweigh`.
  std::expected<std::pair<std::size_t, std::uint64_t>, CosError> insert_weighed(
      std::uint32_t num, Handle h, std::uint64_t weight) {
    return locked([&] {
      map_[num] = std::move(h);
      weight_ = weight_ > UINT64_MAX - weight ? UINT64_MAX : weight_ + weight;
      return std::pair{map_.size(), weight_};
    });
  }
  // Sets the weight held to what the entries weigh by `weigh`; gives the size and weight.
  template <class Weigh>
  std::expected<std::pair<std::size_t, std::uint64_t>, CosError> reweigh(Weigh&& weigh) {
    return locked([&] {
      std::uint64_t sum = 0;
      for (const auto& [n, h] : map_) {
        const std::uint64_t w = weigh(*h);
        sum = sum > UINT64_MAX - w ? UINT64_MAX : sum + w;
      }
      weight_ = sum;
      return std::pair{map_.size(), weight_};
    });
  }
  std::expected<std::vector<std::pair<std::uint32_t, Handle>>, CosError> list() {
    return locked(
        [&] { return std::vector<std::pair<std::uint32_t, Handle>>(map_.begin(), map_.end()); });
  }
  // Removes the listed numbers (those still mapped to the listed handle), keeping `keep`.
  std::expected<void, CosError> remove_listed(
      const std::vector<std::pair<std::uint32_t, Handle>>& listed, std::uint32_t keep) {
    auto r = locked([&] {
      for (auto& [n, h] : listed) {
        if (n == keep) continue;
        auto it = map_.find(n);
        if (it != map_.end() && it->second == h) map_.erase(it);
      }
      return 0;
    });
    if (!r) return std::unexpected(r.error());
    return {};
  }
  // Past `max` entries, takes every entry but `keep` out and gives them to the caller, who
  // lets them go outside the lock; an empty map when the cache is within `max`.
  std::expected<std::unordered_map<std::uint32_t, Handle>, CosError> take_all_over(
      std::size_t max, std::uint32_t keep) {
    return locked([&] {
      std::unordered_map<std::uint32_t, Handle> taken;
      if (map_.size() <= max) return taken;
      taken.swap(map_);
      if (auto it = taken.find(keep); it != taken.end()) map_.emplace(keep, it->second);
      return taken;
    });
  }
  std::expected<void, CosError> clear_except(std::optional<std::uint32_t> keep) {
    auto r = locked([&] {
      Handle kept;
      if (keep) {
        auto it = map_.find(*keep);
        if (it != map_.end()) kept = it->second;
      }
      map_.clear();
      if (kept) map_.emplace(*keep, std::move(kept));
      return 0;
    });
    if (!r) return std::unexpected(r.error());
    return {};
  }

 private:
  template <class F>
  auto locked(F&& f) -> std::expected<decltype(f()), CosError> {
    std::lock_guard<std::mutex> lock(mutex_);
    if (poisoned_) return std::unexpected(CosError::poisoned());
    try {
      return f();
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }
  std::mutex mutex_;
  bool poisoned_ = false;
  std::unordered_map<std::uint32_t, Handle> map_;
  std::uint64_t weight_ = 0;  // see insert_weighed
};
using ObjectCache = LockedCache<Object>;
using StreamCache = LockedCache<ObjStm>;
using StreamDataCache = LockedCache<ObjStmData>;
class HeaderIndex;
}  // namespace detail

// Marks one number as being loaded on this thread; on destruction the number is popped
// and, when no load is left, the remembered /Length values are forgotten.
class LoadGuard {
 public:
  explicit LoadGuard(std::uint32_t num);
  ~LoadGuard();
  LoadGuard(const LoadGuard&) = delete;
  LoadGuard& operator=(const LoadGuard&) = delete;
};

// A dictionary object read for a few of its entries, with what reads it whole later.
struct Skimmed {
  // The values under the keys asked for, in the object's order: the i-th is the value of
  // the `keys[i]`-th key asked for. Null when there are none.
  static constexpr std::size_t MAX_KEYS = 16;
  std::unique_ptr<Object[]> values;
  std::uint8_t keys[MAX_KEYS] = {};
  std::uint8_t count = 0;
  // The deepest nesting met in the values of `others`: 1 for those values themselves, one
  // more for each array or dictionary around a value inside them; 0 without others. Held
  // beside `count` in what would be padding: a large document keeps a skim of every page.
  std::uint32_t deepest = 0;
  // The pairs under the keys asked for (`wanted`, as the skim was asked), as the object has
  // them.
  Dict entries(std::span<const std::string_view> wanted) const;
  // The keys of its other pairs, once each, each ended by a zero byte: one string, which a
  // page's few other keys usually fit without an allocation of their own.
  std::string others;
  bool has_other(std::string_view key) const;
  std::vector<std::string_view> other_keys() const;
  // The whole object, read again from the bytes the skim read: the object a load of the
  // number gives (a load that goes through the cache or the file reads those bytes the same).
  std::expected<Object, CosError> whole() const;

  // Where it was read: an object stream's data or the file's bytes, and the offset there.
  // The stream's data is not held: a skim needs it only to be read whole.
  SharedObjStmData stream;
  bytes::Buffer file;
  std::uint64_t offset = 0;
};

class ObjectReader;
class ObjectScan;

class Document {
 public:
  // ---- Opening ----
  // Opens without password and without a reduced decode limit.
  static std::expected<Document, CosError> open(bytes::Buffer bytes);
  static std::expected<Document, CosError> open_with_password(
      bytes::Buffer bytes, const std::optional<std::string>& password);
  // Opens with a password and a stream-decoding limit (lowered to FULL_DECODE_LIMIT).
  // Damaged files are repaired with notes; refused are files that are not PDF, files
  // without any object or catalog, and password failures. A file that encrypts only its
  // embedded files opens without a password, with a `security` handler that has no key
  // (`has_key()` false): its embedded files are read as stored and a full rewrite asks for
  // the password (PasswordRequired) until `unlock` is given it.
  static std::expected<Document, CosError> open_with_stream_limit(
      bytes::Buffer bytes, const std::optional<std::string>& password, std::uint64_t limit);
  // A new document holding an empty page tree (1) and a catalog (2).
  static Document new_empty();

  // Reads the cross-reference section at `offset` into `entries`: its trailer and
  // whether it is a stream. Strict: the first defect is the error.
  static std::expected<std::pair<Dict, bool>, CosError> read_section(
      std::span<const std::uint8_t> input, std::uint64_t decode_limit, std::uint64_t offset,
      XrefMap& entries);

  // Installs the security handler for the trailer's /Encrypt value (see open).
  std::expected<void, CosError> authenticate(const Object& encrypt,
                                             const std::optional<std::string>& password);

  // Where each revision of the file ends (after its %%EOF and line end), ascending.
  std::vector<std::uint64_t> revision_ends() const;

  // ---- Loading ----
  // The object with `num`: edits first, then the shared cache, then the file. Free and
  // unknown numbers give null. Errors are never cached.
  std::expected<SharedObject, CosError> try_get(std::uint32_t num) const;
  // `try_get` with any error replaced by null.
  SharedObject get(std::uint32_t num) const;
  // A reference's object (generation not compared), else a shared copy of `obj`.
  SharedObject resolve(const Object& obj) const;
  // Hands the cache back object `num` as an earlier `get` of this document gave it and a
  // reader still holds, so that the next `get` finds it instead of parsing it again after
  // the cache let it go. Nothing happens for an edited number: its slot is what `get`
  // gives. The cache budgets apply as for a load.
  void remember_loaded(std::uint32_t num, SharedObject obj) const;
  // The dictionary of `obj` resolved (a stream's dictionary for a stream).
  std::optional<Dict> dict(const Object& obj) const;
  // The same for an entry that may be absent (a `Dict::get` answer): nothing when it is.
  std::optional<Dict> dict(const Object* obj) const;
  // The trailer's /Root when it is a reference.
  std::optional<ObjRef> root() const;
  // The parsed object stream `num`.
  std::expected<SharedObjStm, CosError> objstm(std::uint32_t num) const;
  // The size of the decoded data of `objstm(num)`, with the error it gives; without
  // decoding the stream again when it was decoded before and let go.
  std::expected<std::uint64_t, CosError> objstm_size(std::uint32_t num) const;
  // Lets go of the parsed object streams the shared caches hold but the catalog's, for
  // after a reading of every page that no later reader repeats: objects skimmed from them
  // read their stream again only when read whole, and a later load parses a stream again.
  void release_object_streams() const;
  // Object `num` read for the entries `wanted` only, when it is a plain dictionary that a
  // load would read from its cross-reference entry as it stands (in an object stream, or at
  // its offset with a header naming it) in a document without edits of it or encryption.
  // Nothing otherwise, and when the cache holds it already: `get` then gives it at once.
  // The cache is left as it was. At most Skimmed::MAX_KEYS keys may be wanted.
  std::optional<Skimmed> skim(std::uint32_t num, std::span<const std::string_view> wanted) const;
  // `skim` leaving the values read in `found` for the caller to take (the skim's `values`
  // stay null; its `keys` and `count` tell them as ever).
  std::optional<Skimmed> skim_into(std::uint32_t num, std::span<const std::string_view> wanted,
                                   parser::WantedValues& found) const;
  std::optional<XrefEntry> xref_entry(std::uint32_t num) const;
  // The generation of a slot, else of a Free or InUse entry, else 0.
  std::uint16_t generation(std::uint32_t num) const;
  SourceIdentity source_identity() const;
  // The handler the writers encrypt with: `new_security` after a security change.
  SharedHandler output_handler() const;
  void note_repair(std::string note);

  // ---- Edits ----
  ObjRef add(Object obj);
  ObjRef add(Dict d);
  void set(std::uint32_t num, std::uint16_t gen, Object obj);
  void free(std::uint32_t num, std::uint16_t gen);
  // A stream over a small part of a foreign buffer gets a buffer of its own.
  Object adopt(Object obj) const;
  // Applies `change` to a copy of the dictionary (or stream dictionary) `num` and stores
  // it; CosError::NotDictionary for anything else, storing nothing.
  template <class F>
  std::expected<void, CosError> update_dict(std::uint32_t num, std::uint16_t gen, F&& change) {
    Object copy = *get(num);
    Dict* d = copy.as_dict_mut();
    if (!d) {
      if (auto* s = copy.as_stream_mut()) d = &s->dict;
    }
    if (!d) return std::unexpected(CosError::not_dictionary(ObjRef{num, gen}));
    change(*d);
    set(num, gen, std::move(copy));
    return {};
  }
  bool is_edited(std::uint32_t num) const { return slots.count(num) != 0; }
  // Numbers of all slots, ascending.
  std::vector<std::uint32_t> modified_objects() const;
  // Live slots plus InUse/Compressed entries without a slot, ascending.
  std::vector<std::uint32_t> object_numbers() const;

  // ---- Security changes (written by the next save, always in full) ----
  // New standard encryption for `setup`: a new /Encrypt object, a fresh /ID where the
  // level needs one, and the handler the writers encrypt with.
  std::expected<void, CosError> set_encryption(const folium_crypt::EncryptionSetup& setup);
  // The next save writes everything in the clear; reading still decrypts.
  void remove_encryption();
  // Lifts the restrictions of a document opened with its user password. A document opened
  // without the password of a file that encrypts only its embedded files takes any password
  // the file accepts, and reads its embedded files from then on.
  std::expected<void, CosError> unlock(const std::string& password);

  // ---- Scans ----
  ObjectReader object_reader() const;
  // Every object of `object_numbers`, in order, through one private reader.
  ObjectScan scan_objects() const;
  ObjectScan scan_objects_subset(std::vector<std::uint32_t> numbers) const;
  // As the file holds them, without the edits.
  ObjectScan scan_original_objects_subset(std::vector<std::uint32_t> numbers) const;

  // ---- Whole documents ----
  // A copy sharing bytes, index, repairs, handlers and caches; trailer and slots copied.
  Document clone() const { return *this; }

  // Cache budgets, applied after each insertion (public for the writers' readers).
  // `count`: the number of cached objects after `obj` went in.
  void evict_editor_cache_if_over_budget(std::uint32_t num, const Object& obj,
                                         std::size_t count) const;
  // `count` and `weight` are what the stream cache's `insert_weighed` gave.
  void evict_editor_streams_if_over_budget(std::uint32_t num, std::size_t count,
                                           std::uint64_t weight) const;

  // How many objects and object streams the shared caches hold now (for budget checks
  // and diagnostics; 0 for a poisoned cache).
  std::size_t cached_objects() const;
  std::size_t cached_object_streams() const;

  // ---- Record ----
  const bytes::Buffer& source() const { return source_; }
  const XrefIndex& xref() const { return *xref_; }
  const std::vector<Revision>& revisions() const { return *revisions_; }
  const std::vector<std::string>& repairs() const { return *repairs_; }

  Dict trailer;
  std::string version = "1.7";
  std::optional<std::uint32_t> encrypt_num;
  std::optional<std::uint32_t> new_encrypt_num;
  std::uint64_t decode_limit = FULL_DECODE_LIMIT;
  std::map<std::uint32_t, Slot> slots;
  std::uint64_t header_offset = 0;
  // Where the offsets of the file's cross-reference sections count from: 0, or header_offset
  // for a file with bytes before its header whose tables count from the header (a section
  // found only relative to it). An update appended to the file is written in this frame.
  std::uint64_t offset_origin = 0;
  SharedHandler security;
  SharedHandler new_security;
  std::uint32_t next_number = 1;
  bool security_changed = false;
  bool needs_full_rewrite = false;
  // The document information was removed on purpose: a save stamps no modification date,
  // which would bring an information dictionary back.
  bool info_removed = false;

  Document();

 private:
  friend class ObjectReader;
  friend struct Opener;

  std::expected<SharedObject, CosError> load_from_file(std::uint32_t num,
                                                       const XrefEntry& entry) const;
  std::expected<SharedObject, CosError> load_compressed(std::uint32_t num,
                                                        const XrefEntry& entry) const;
  std::optional<std::uint64_t> resolve_length(std::uint32_t num) const;
  // Object stream `num` parsed anew, noted in `stream_data_`, in no cache.
  std::expected<SharedObjStm, CosError> parse_objstm(std::uint32_t num) const;
  // Object stream `num` for a skim: from either cache, else parsed into `skim_streams_`.
  std::expected<SharedObjStm, CosError> skimmed_objstm(std::uint32_t num) const;
  void reset_caches();
  // The highest object number the file's own objects (not the edits) refer to.
  std::uint32_t highest_reference() const;

  bytes::Buffer source_;
  std::shared_ptr<const void> identity_;
  std::shared_ptr<const XrefIndex> xref_;
  std::shared_ptr<const std::vector<Revision>> revisions_;
  std::shared_ptr<const std::vector<std::string>> repairs_;
  std::shared_ptr<detail::ObjectCache> object_cache_;
  std::shared_ptr<detail::StreamCache> stream_cache_;
  // The last few object streams skims parsed: a walk of every page reads each stream's
  // members in a row, or in turn with a few others, and keeping every stream it met until
  // its end would hold all of them at once. A load takes a stream from here into the cache.
  std::shared_ptr<detail::StreamCache> skim_streams_;
  // Every object stream parsed, by number, for its size and data.
  std::shared_ptr<detail::StreamDataCache> stream_data_;
  std::shared_ptr<detail::HeaderIndex> header_index_;
};

// A copy of a document with private, empty caches and tighter budgets (127 objects,
// 127 object streams, 8 MiB each), for scans that touch every object once.
class ObjectReader {
 public:
  explicit ObjectReader(const Document& doc);
  std::expected<SharedObject, CosError> try_get(std::uint32_t num);
  SharedObject get(std::uint32_t num);
  Document& document() { return doc_; }
  const Document& document() const { return doc_; }

 private:
  // Keeps the private caches within their budgets after a load of `num`: `loaded` is what
  // the load gave when the object was not cached before it, `hit` that it was.
  void trim(std::uint32_t num, const SharedObject* loaded, bool hit);
  Document doc_;
  std::uint64_t streams_seen_ = 0;
  // The objects cached when the last load was trimmed, and the bytes they keep alive.
  std::uint64_t objects_seen_ = 0;
  std::uint64_t objects_weight_ = 0;
};

// A lazy sequence of (reference, object) over a list of numbers, loaded through one
// ObjectReader. `next` gives nothing at the end; range-for works too.
class ObjectScan {
 public:
  struct Item {
    ObjRef ref;
    SharedObject object;            // null object when loading failed
    std::optional<CosError> error;  // the load error (subset scans report it)
  };
  ObjectScan(ObjectReader reader, std::vector<std::uint32_t> numbers);
  std::optional<Item> next();

  class iterator {
   public:
    iterator() = default;
    explicit iterator(ObjectScan* scan) : scan_(scan) { ++*this; }
    const Item& operator*() const { return *item_; }
    const Item* operator->() const { return &*item_; }
    iterator& operator++() {
      item_ = scan_ ? scan_->next() : std::nullopt;
      if (!item_) scan_ = nullptr;
      return *this;
    }
    bool operator==(const iterator& o) const { return scan_ == o.scan_; }

   private:
    ObjectScan* scan_ = nullptr;
    std::optional<Item> item_;
  };
  iterator begin() { return iterator(this); }
  iterator end() { return iterator(); }
  ObjectReader& reader() { return reader_; }

 private:
  ObjectReader reader_;
  std::vector<std::uint32_t> numbers_;
  std::size_t at_ = 0;
};

// The bytes `obj` keeps alive apart from `source` (to depth 5), for the cache budgets.
std::uint64_t owned_bytes(const Object& obj, const bytes::Buffer& source, std::size_t depth = 0);

}  // namespace folium_cos::document
