// Loading objects by number: edit slots, the shared cache, the file (at its offset,
// relative to a late header, or through the header index), object streams, decryption,
// the per-thread cycle guard and /Length memo, and the cache budgets.

#include <folium/crypt/security_handler.hpp>

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

#include "document_search.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/parser.hpp"
#include "folium/cos/security.hpp"
#include "folium/cos/syntax.hpp"

namespace folium_cos::document {

namespace {

// Nested loads allowed on one thread: deep enough for real /Length and object-stream
// chains, shallow enough that a hostile chain cannot exhaust the stack.
constexpr std::size_t MAX_NESTED_LOADS = 32;

constexpr std::size_t CACHE_MAX_OBJECTS = 1024;
constexpr std::uint64_t CACHE_SMALL_OBJECT = 0x40000;
constexpr std::uint64_t CACHE_MAX_BYTES = 33554432;
constexpr std::size_t STREAMS_MAX = 1024;
constexpr std::uint64_t STREAMS_MAX_BYTES = 33554432;
constexpr std::int64_t OBJSTM_MAX_MEMBERS = 1000000;
// The object streams skims keep parsed at once (see skim_streams_): enough for pages that
// take turns between many streams, a small part of what the shared cache may hold.
constexpr std::size_t SKIM_STREAMS_MAX = 64;
constexpr std::uint64_t SKIM_STREAMS_MAX_BYTES = 4194304;

// The notes of this thread's latest readings of object stream members, gathered while they
// fall in one word of one stream's note and handed to it together: a page walk reads a
// stream's members one after another, and handing each on its own took two atomic
// operations a page. The note is held weakly, so that a closed document's stream (and its
// file) is not kept for them; the notes of a thread's last word wait for its next reading
// of another word or for `release_object_streams` after a reading of every page, and a
// stream whose notes never arrive is only read again.
struct PendingMemberNotes {
  std::weak_ptr<const ObjStmData> note;
  std::size_t word = 0;
  std::uint64_t members = 0;
  std::uint32_t highest = 0;

  void add(const SharedObjStmData& to, std::size_t member, std::uint32_t references) {
    const std::size_t at = member / 64;
    if (at != word || note.owner_before(to) || to.owner_before(note)) {
      hand();
      note = to;
      word = at;
    }
    members |= std::uint64_t{1} << (member % 64);
    highest = std::max(highest, references);
  }
  void hand() {
    if (const auto to = note.lock(); to && members != 0)
      to->note_members_references(word, members, highest);
    note.reset();
    members = 0;
    highest = 0;
  }
  ~PendingMemberNotes() { hand(); }
};
thread_local PendingMemberNotes t_member_notes;

// The loading state of this thread: numbers being loaded (innermost last) and the
// indirect /Length values looked up while the outermost load runs. Documents never
// start loads of other documents, so bare numbers cannot mix.
thread_local std::vector<std::uint32_t> t_loading;
thread_local std::unordered_map<std::uint32_t, std::optional<std::int64_t>> t_lengths;

// A damaged dictionary object, read with its broken tokens left out: a value that does
// not parse is dropped together with its key (inside an array, the bad token alone), so
// that a catalog with one mangled reference still leads to its pages. Streams are never
// salvaged: their data cannot be trusted to be found. Each failed value may have been
// read to the end of the window, so an object with many bad tokens is given up on
// rather than read in quadratic time.
constexpr std::size_t SALVAGE_WINDOW = 256 * 1024;
constexpr std::size_t SALVAGE_MAX_SKIPS = 32;

struct Salvage {
  parser::Lexer lx;
  std::size_t skips = 0;

  bool given_up() const { return skips > SALVAGE_MAX_SKIPS; }

  bool at_text(std::string_view text) const {
    if (lx.input.size() - lx.pos < text.size()) return false;
    return std::equal(text.begin(), text.end(),
                      lx.input.begin() + static_cast<std::ptrdiff_t>(lx.pos));
  }

  // Skips one bad token, or one byte when a delimiter stands at the position.
  void skip_bad() {
    ++skips;
    lx.skip_ws();
    if (lx.at_end()) return;
    if (lx.token().empty()) ++lx.pos;
  }

  Dict dict_body(std::size_t depth) {
    Dict out;
    for (;;) {
      lx.skip_ws();
      if (lx.at_end() || given_up()) return out;
      if (at_text(">>")) {
        lx.pos += 2;
        return out;
      }
      if (lx.input[lx.pos] != '/') {
        skip_bad();
        continue;
      }
      ++lx.pos;
      std::string key = lx.name_body();
      lx.skip_ws();
      if (lx.at_end() || at_text(">>")) continue;
      if (auto v = value(depth + 1)) out.set(key, std::move(*v));
    }
  }

  object::Array array_body(std::size_t depth) {
    object::Array out;
    for (;;) {
      lx.skip_ws();
      if (lx.at_end() || given_up() || at_text(">>")) return out;
      if (lx.input[lx.pos] == ']') {
        ++lx.pos;
        return out;
      }
      if (auto v = value(depth + 1)) out.push_back(std::move(*v));
    }
  }

  std::optional<Object> value(std::size_t depth) {
    lx.skip_ws();
    if (depth > parser::MAX_DEPTH) {
      skip_bad();
      return std::nullopt;
    }
    if (at_text("<<")) {
      lx.pos += 2;
      return Object(dict_body(depth));
    }
    if (at_text("[")) {
      lx.pos += 1;
      return Object(array_body(depth));
    }
    std::size_t start = lx.pos;
    auto v = lx.object_depth(depth);
    if (v) return std::move(*v);
    lx.pos = start;
    skip_bad();
    return std::nullopt;
  }
};

std::optional<std::uint64_t> digits_value(std::string_view t) {
  if (t.empty() || t.size() > 10) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

// The dictionary of object `num` whose header stands at `at`, salvaged; nothing when
// the header names another object, the body is no dictionary, it is a stream, or it
// has too many bad tokens.
std::optional<parser::Indirect> salvage_dict_object(std::span<const std::uint8_t> input,
                                                    std::uint64_t at, std::uint32_t num) {
  if (at >= input.size()) return std::nullopt;
  std::size_t from = static_cast<std::size_t>(at);
  std::size_t to = std::min(input.size(), from + SALVAGE_WINDOW);
  if (auto end = detail::find(input, "endobj", from, to)) to = *end;
  Salvage sv{parser::Lexer(input.subspan(from, to - from))};
  auto nv = digits_value(sv.lx.token());
  sv.lx.skip_ws();
  auto gv = digits_value(sv.lx.token());
  if (!nv || !gv || *nv != num || !sv.lx.eat_keyword("obj")) return std::nullopt;
  sv.lx.skip_ws();
  if (!sv.at_text("<<")) return std::nullopt;
  sv.lx.pos += 2;
  Dict d = sv.dict_body(0);
  if (sv.given_up() || sv.lx.eat_keyword("stream")) return std::nullopt;
  return parser::Indirect{num, static_cast<std::uint16_t>(*gv > 0xFFFF ? 0 : *gv),
                          Object(std::move(d))};
}

// The next number and offset of an object stream's member list when both are plain digits
// that no reference reading takes (as `Lexer::object` reads two integers there), with the
// lexer moved past them; false, the lexer where it was, for anything else, which the
// general reading then reads.
constexpr std::array<std::uint8_t, 256> member_classes() {
  std::array<std::uint8_t, 256> out{};
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    out[b] = syntax::is_white(byte) ? 1 : syntax::is_regular(byte) ? 2 : 0;
  }
  return out;
}
constexpr std::array<std::uint8_t, 256> MEMBER_CLASSES = member_classes();

bool plain_member(parser::Lexer& lx, std::uint64_t& number, std::uint64_t& offset) {
  const std::uint8_t* in = lx.input.data();
  const std::size_t n = lx.input.size();
  const auto white = [in, n](std::size_t p) {
    while (p < n && MEMBER_CLASSES[in[p]] == 1) ++p;
    return p;
  };
  const auto regular = [in, n](std::size_t p) { return p < n && MEMBER_CLASSES[in[p]] == 2; };
  // Up to 18 digits ending at a byte that is not regular, as the lexer's plain integers.
  const auto digits = [&](std::size_t p, std::uint64_t& v) -> std::size_t {
    const std::size_t begin = p;
    v = 0;
    while (p < n && p - begin < 18 && syntax::is_digit(in[p])) v = v * 10 + (in[p++] - '0');
    return p == begin || regular(p) ? 0 : p;
  };
  // Whether the bytes at `p` would read on as "G R" after an integer (or a comment might).
  const auto reference_follows = [&](std::size_t p) {
    p = white(p);
    if (p < n && in[p] == '%') return true;
    if (p >= n || !syntax::is_digit(in[p])) return false;
    while (regular(p)) {
      if (!syntax::is_digit(in[p])) return false;
      ++p;
    }
    p = white(p);
    if (p < n && in[p] == '%') return true;
    return p < n && in[p] == 'R' && !regular(p + 1);
  };
  std::size_t p = white(lx.pos);
  if (p < n && in[p] == '%') return false;
  const std::size_t a_end = digits(p, number);
  if (a_end == 0) return false;
  p = white(a_end);
  if (p < n && in[p] == '%') return false;
  const std::size_t b_end = digits(p, offset);
  if (b_end == 0 || reference_follows(a_end) || reference_follows(b_end)) return false;
  lx.pos = b_end;
  return true;
}

}  // namespace

LoadGuard::LoadGuard(std::uint32_t num) { t_loading.push_back(num); }

LoadGuard::~LoadGuard() {
  if (!t_loading.empty()) t_loading.pop_back();
  if (t_loading.empty()) t_lengths.clear();
}

std::uint64_t ObjStm::budget_size() const {
  return detail::add_capped(detail::add_capped(reserved, reserved) * 8, data ? data->size() : 0);
}

namespace {

// Numbers, names, references, booleans and null own nothing that the budget counts.
bool may_own_bytes(const Object& obj) {
  switch (obj.kind()) {
    case Object::Kind::String:
    case Object::Kind::Array:
    case Object::Kind::Dictionary:
    case Object::Kind::Stream:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::uint64_t owned_bytes(const Object& obj, const bytes::Buffer& source, std::size_t depth) {
  if (depth >= 5) return 0;
  switch (obj.kind()) {
    case Object::Kind::String:
      return obj.as_string()->bytes.size();
    case Object::Kind::Array: {
      std::uint64_t sum = 0;
      for (const auto& e : *obj.as_array()) {
        if (may_own_bytes(e)) sum = detail::add_capped(sum, owned_bytes(e, source, depth + 1));
      }
      return sum;
    }
    case Object::Kind::Dictionary: {
      std::uint64_t sum = 0;
      for (const auto& [k, v] : *obj.as_dict()) {
        if (may_own_bytes(v)) sum = detail::add_capped(sum, owned_bytes(v, source, depth + 1));
      }
      return sum;
    }
    case Object::Kind::Stream: {
      const auto& s = *obj.as_stream();
      std::uint64_t sum = s.data.buf == source ? 0 : s.data.size();
      for (const auto& [k, v] : s.dict)
        sum = detail::add_capped(sum, owned_bytes(v, source, depth + 1));
      return sum;
    }
    default:
      return 0;
  }
}

Document::Document()
    : source_(bytes::make_buffer({})),
      identity_(std::make_shared<const int>(0)),
      xref_(std::make_shared<const XrefIndex>()),
      revisions_(std::make_shared<const std::vector<Revision>>()),
      repairs_(std::make_shared<const std::vector<std::string>>()),
      object_cache_(std::make_shared<detail::ObjectCache>()),
      stream_cache_(std::make_shared<detail::StreamCache>()),
      skim_streams_(std::make_shared<detail::StreamCache>()),
      stream_data_(std::make_shared<detail::StreamDataCache>()),
      header_index_(std::make_shared<detail::HeaderIndex>()) {}

void Document::reset_caches() {
  object_cache_ = std::make_shared<detail::ObjectCache>();
  stream_cache_ = std::make_shared<detail::StreamCache>();
  skim_streams_ = std::make_shared<detail::StreamCache>();
  stream_data_ = std::make_shared<detail::StreamDataCache>();
}

ObjStmData::ObjStmData(SharedObject stream, std::uint64_t limit, const bytes::Buffer& decoded)
    : stream_(std::move(stream)),
      limit_(limit),
      size_(decoded ? decoded->size() : 0),
      handed_(decoded) {}

void ObjStmData::gather_references(std::size_t room) {
  room_ = static_cast<std::uint32_t>(room);
  if (room > 64 * NOTED_IN_PLACE)
    noted_elsewhere_ = std::make_unique<std::atomic<std::uint64_t>[]>((room + 63) / 64);
}

std::atomic<std::uint64_t>* ObjStmData::noted() const {
  if (room_ == 0 || members_ > room_) return nullptr;
  return room_ > 64 * NOTED_IN_PLACE ? noted_elsewhere_.get() : noted_in_place_;
}

void ObjStmData::listed(std::size_t members) {
  members_ = static_cast<std::uint32_t>(std::min<std::size_t>(members, UINT32_MAX));
}

void ObjStmData::note_members_references(std::size_t word, std::uint64_t members,
                                         std::uint32_t highest) const {
  std::atomic<std::uint64_t>* const noted_words = noted();
  if (!noted_words || word >= (members_ + 63) / 64) return;
  std::uint32_t held = noted_highest_.load(std::memory_order_relaxed);
  while (held < highest &&
         !noted_highest_.compare_exchange_weak(held, highest, std::memory_order_relaxed)) {
  }
  // The bits are set after the number is raised: whoever sees every bit sees every number.
  noted_words[word].fetch_or(members, std::memory_order_release);
}

std::optional<std::uint32_t> ObjStmData::members_references(std::size_t members) const {
  std::atomic<std::uint64_t>* const noted_words = noted();
  if (!noted_words || members != members_) return std::nullopt;
  for (std::size_t w = 0; w < (members_ + 63) / 64; ++w) {
    const std::size_t bits = std::min<std::size_t>(64, members_ - w * 64);
    const std::uint64_t all = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    if ((noted_words[w].load(std::memory_order_acquire) & all) != all) return std::nullopt;
  }
  return noted_highest_.load(std::memory_order_relaxed);
}

bool ObjStmData::member_noted(std::size_t index, std::size_t members) const {
  std::atomic<std::uint64_t>* const noted_words = noted();
  if (!noted_words || members != members_ || index >= members_) return false;
  return (noted_words[index / 64].load(std::memory_order_acquire) >> (index % 64)) & 1;
}

std::expected<bytes::Buffer, CosError> ObjStmData::data() const {
  const std::lock_guard lock(mutex_);
  if (kept_) return kept_;
  if (auto handed = handed_.lock()) return handed;
  const object::Stream* stream = stream_ ? stream_->as_stream() : nullptr;
  if (!stream) return std::unexpected(CosError::syntax("no object stream data", 0));
  auto decoded = stream->decoded_within(static_cast<std::size_t>(limit_));
  if (!decoded) return std::unexpected(decoded.error());
  kept_ = bytes::make_buffer(std::move(*decoded));
  return kept_;
}

std::expected<SharedObject, CosError> Document::try_get(std::uint32_t num) const {
  if (auto it = slots.find(num); it != slots.end()) {
    if (it->second.kind == Slot::Kind::Live && it->second.object) return it->second.object;
    return std::make_shared<const Object>();
  }
  auto hit = object_cache_->lookup(num);
  if (!hit) return std::unexpected(hit.error());
  if (*hit) return **hit;

  if (t_loading.size() >= MAX_NESTED_LOADS ||
      std::find(t_loading.begin(), t_loading.end(), num) != t_loading.end()) {
    return std::unexpected(
        CosError::syntax("reference cycle while loading object " + std::to_string(num), 0));
  }
  LoadGuard guard(num);

  std::expected<SharedObject, CosError> loaded = std::make_shared<const Object>();
  auto entry = xref_->find(num);
  if (entry != xref_->end()) {
    if (entry->second.kind == XrefEntry::Kind::Compressed) {
      loaded = load_compressed(num, entry->second);
    } else if (entry->second.kind == XrefEntry::Kind::InUse) {
      loaded = load_from_file(num, entry->second);
    }
  }
  if (!loaded) return loaded;
  auto ins = object_cache_->insert(num, *loaded);
  if (!ins) return std::unexpected(ins.error());
  evict_editor_cache_if_over_budget(num, **loaded, *ins);
  return loaded;
}

SharedObject Document::get(std::uint32_t num) const {
  auto r = try_get(num);
  if (r) return *r;
  return std::make_shared<const Object>();
}

void Document::remember_loaded(std::uint32_t num, SharedObject obj) const {
  if (!obj || slots.contains(num)) return;
  auto ins = object_cache_->insert(num, obj);
  if (ins) evict_editor_cache_if_over_budget(num, *obj, *ins);
}

SharedObject Document::resolve(const Object& obj) const {
  if (auto r = obj.as_ref()) return get(r->num);
  return std::make_shared<const Object>(obj);
}

std::optional<Dict> Document::dict(const Object& obj) const {
  const SharedObject o = resolve(obj);
  if (const Dict* d = o->dict_view()) return *d;
  return std::nullopt;
}

std::optional<Dict> Document::dict(const Object* obj) const {
  if (obj == nullptr) return std::nullopt;
  return dict(*obj);
}

std::optional<ObjRef> Document::root() const { return trailer.reference("Root"); }

std::optional<XrefEntry> Document::xref_entry(std::uint32_t num) const {
  auto it = xref_->find(num);
  if (it == xref_->end()) return std::nullopt;
  return it->second;
}

std::uint16_t Document::generation(std::uint32_t num) const {
  if (auto it = slots.find(num); it != slots.end()) return it->second.gen;
  auto e = xref_entry(num);
  if (e && e->kind != XrefEntry::Kind::Compressed) return e->gen;
  return 0;
}

SourceIdentity Document::source_identity() const { return SourceIdentity(identity_); }

SharedHandler Document::output_handler() const {
  return security_changed ? new_security : security;
}

void Document::note_repair(std::string note) {
  auto copy = std::make_shared<std::vector<std::string>>(*repairs_);
  copy->push_back(std::move(note));
  repairs_ = std::move(copy);
}

std::optional<std::uint64_t> Document::resolve_length(std::uint32_t num) const {
  std::optional<std::int64_t> value;
  if (auto it = t_lengths.find(num); it != t_lengths.end()) {
    value = it->second;
  } else {
    auto r = try_get(num);
    if (r) value = (*r)->as_int();
    t_lengths[num] = value;
  }
  if (!value || *value < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*value);
}

std::expected<SharedObject, CosError> Document::load_from_file(std::uint32_t num,
                                                               const XrefEntry& entry) const {
  std::span<const std::uint8_t> input(*source_);
  parser::LengthResolver lengths = [this](std::uint32_t n, std::uint16_t) {
    return resolve_length(n);
  };
  auto read_at = [&](std::uint64_t off,
                     const parser::LengthResolver& lr) -> std::optional<parser::Indirect> {
    auto r = parser::parse_indirect_in(input, source_, off, lr);
    if (r && r->num == num) return std::move(*r);
    return std::nullopt;
  };

  std::optional<parser::Indirect> found = read_at(entry.offset, lengths);
  if (!found && header_offset != 0) {
    std::uint64_t off = entry.offset > std::numeric_limits<std::uint64_t>::max() - header_offset
                            ? std::numeric_limits<std::uint64_t>::max()
                            : entry.offset + header_offset;
    found = read_at(off, lengths);
  }
  if (!found) {
    // The index of object headers is built once per file, so a file full of wrong
    // offsets costs one pass, not one pass per object. The last header in the file wins.
    auto positions = header_index_->positions(input, num);
    for (auto it = positions.rbegin(); it != positions.rend() && !found; ++it)
      found = read_at(*it, parser::LengthResolver(parser::no_lengths));
  }
  if (!found) {
    // Every header of the number failed to parse: read the newest one leniently.
    auto positions = header_index_->positions(input, num);
    if (!positions.empty()) found = salvage_dict_object(input, positions.back(), num);
  }
  if (!found) return std::unexpected(CosError::missing_object(num));
  if (security && (!encrypt_num || *encrypt_num != num)) {
    return std::make_shared<const Object>(
        security::walk(found->object, *security, num, found->gen, true));
  }
  return std::make_shared<const Object>(std::move(found->object));
}

std::expected<SharedObject, CosError> Document::load_compressed(std::uint32_t num,
                                                                const XrefEntry& entry) const {
  auto stm = objstm(entry.stream);
  if (!stm) return std::unexpected(stm.error());
  const ObjStm& os = **stm;
  std::optional<std::uint64_t> offset;
  if (entry.index < os.entries.size() && os.entries[entry.index].first == num) {
    offset = os.entries[entry.index].second;
  } else {
    for (const auto& [n, off] : os.entries) {
      if (n == num) {
        offset = off;
        break;
      }
    }
  }
  if (!offset) return std::unexpected(CosError::missing_object(num));
  std::span<const std::uint8_t> data(*os.data);
  parser::Lexer lexer(data,
                      static_cast<std::size_t>(std::min<std::uint64_t>(*offset, data.size())));
  auto obj = lexer.object();
  if (!obj) return std::unexpected(obj.error());
  return std::make_shared<const Object>(std::move(*obj));
}

std::expected<SharedObjStm, CosError> Document::objstm(std::uint32_t num) const {
  auto hit = stream_cache_->lookup(num);
  if (!hit) return std::unexpected(hit.error());
  if (*hit) return **hit;
  SharedObjStm shared;
  auto recent = skim_streams_->lookup(num);
  if (!recent) return std::unexpected(recent.error());
  if (*recent) {
    shared = **recent;
  } else {
    auto parsed = parse_objstm(num);
    if (!parsed) return std::unexpected(parsed.error());
    shared = std::move(*parsed);
  }
  auto ins = stream_cache_->insert_weighed(num, shared, shared->budget_size());
  if (!ins) return std::unexpected(ins.error());
  evict_editor_streams_if_over_budget(num, ins->first, ins->second);
  return shared;
}

std::expected<SharedObjStm, CosError> Document::skimmed_objstm(std::uint32_t num) const {
  auto hit = stream_cache_->lookup(num);
  if (!hit) return std::unexpected(hit.error());
  if (*hit) return **hit;
  auto recent = skim_streams_->lookup(num);
  if (!recent) return std::unexpected(recent.error());
  if (*recent) return **recent;
  auto parsed = parse_objstm(num);
  if (!parsed) return std::unexpected(parsed.error());
  auto held = skim_streams_->insert_weighed(num, *parsed, (*parsed)->budget_size());
  if (!held) return std::unexpected(held.error());
  if (held->first > SKIM_STREAMS_MAX || held->second > SKIM_STREAMS_MAX_BYTES) {
    // The streams taken out are let go here, outside the cache's lock.
    (void)skim_streams_->take_all_over(0, num);
    (void)skim_streams_->reweigh([](const ObjStm& s) { return s.budget_size(); });
  }
  return std::move(*parsed);
}

std::expected<SharedObjStm, CosError> Document::parse_objstm(std::uint32_t num) const {
  auto loaded = try_get(num);
  if (!loaded) return std::unexpected(loaded.error());
  const object::Stream* stream = (*loaded)->as_stream();
  if (!stream) return std::unexpected(CosError::missing_object(num));
  std::int64_t n =
      std::clamp<std::int64_t>(stream->dict.integer("N").value_or(0), 0, OBJSTM_MAX_MEMBERS);
  std::int64_t first = std::max<std::int64_t>(stream->dict.integer("First").value_or(0), 0);
  auto decoded = stream->decoded_within(static_cast<std::size_t>(decode_limit));
  if (!decoded) return std::unexpected(decoded.error());

  auto out = std::make_shared<ObjStm>();
  out->reserved = static_cast<std::uint64_t>(n);
  out->data = bytes::make_buffer(std::move(*decoded));
  // The note outlives the parse: it is made, with its room for the members' references,
  // before the parse's passing buffers, so that it does not stand among them on the heap
  // (which kept a quarter of a megabyte more resident at 500 streams). Each member takes at
  // least two bytes of the data.
  auto again = std::make_shared<ObjStmData>(*loaded, decode_limit, out->data);
  if (!slots.contains(num))
    again->gather_references(
        std::min<std::size_t>(static_cast<std::size_t>(n), out->data->size() / 2 + 1));
  if (n >= 1) {
    parser::Lexer lexer(std::span<const std::uint8_t>(*out->data), 0);
    out->entries.reserve(static_cast<std::size_t>(std::min<std::int64_t>(n, 4096)));
    while (out->entries.size() < static_cast<std::size_t>(n)) {
      std::uint64_t plain_number = 0;
      std::uint64_t plain_rel = 0;
      if (plain_member(lexer, plain_number, plain_rel)) {
        std::uint64_t off = static_cast<std::uint64_t>(first);
        if (plain_rel >= 1) off = detail::add_capped(off, plain_rel);
        out->entries.emplace_back(static_cast<std::uint32_t>(plain_number), off);
        continue;
      }
      auto a = lexer.object();
      if (!a || a->kind() != Object::Kind::Integer) break;
      auto b = lexer.object();
      if (!b || b->kind() != Object::Kind::Integer) break;
      std::int64_t number = std::max<std::int64_t>(*a->as_int(), 0);
      std::int64_t rel = *b->as_int();
      std::uint64_t off = static_cast<std::uint64_t>(first);
      if (rel >= 1) off = detail::add_capped(off, static_cast<std::uint64_t>(rel));
      out->entries.emplace_back(static_cast<std::uint32_t>(number), off);
    }
  }
  again->listed(out->entries.size());
  out->again = std::move(again);
  if (auto noted = stream_data_->insert(num, out->again); !noted)
    return std::unexpected(noted.error());
  return SharedObjStm(std::move(out));
}

std::expected<std::uint64_t, CosError> Document::objstm_size(std::uint32_t num) const {
  auto hit = stream_cache_->lookup(num);
  if (!hit) return std::unexpected(hit.error());
  if (*hit) return (**hit)->data ? (**hit)->data->size() : 0;
  // A stream parsed before decodes to the same bytes under any limit they fit, unless the
  // number is edited since.
  if (!slots.contains(num)) {
    auto noted = stream_data_->lookup(num);
    if (!noted) return std::unexpected(noted.error());
    if (*noted && (**noted)->size() <= decode_limit) return (**noted)->size();
  }
  auto stm = objstm(num);
  if (!stm) return std::unexpected(stm.error());
  return (*stm)->data ? (*stm)->data->size() : 0;
}

void Document::release_object_streams() const {
  // A reading of every page ends here: the notes of its last members are handed now.
  t_member_notes.hand();
  // The catalog's stream is kept: nearly every reader asks for the catalog, and a load of it
  // past the object cache's budget would parse its stream again.
  std::optional<std::uint32_t> keep;
  if (const auto catalog = root(); catalog && !slots.contains(catalog->num))
    if (const auto entry = xref_entry(catalog->num);
        entry && entry->kind == XrefEntry::Kind::Compressed)
      keep = entry->stream;
  (void)stream_cache_->clear_except(keep);
  (void)skim_streams_->clear_except(std::nullopt);
}

std::optional<Skimmed> Document::skim(std::uint32_t num,
                                      std::span<const std::string_view> wanted) const {
  thread_local parser::WantedValues found;
  auto out = skim_into(num, wanted, found);
  if (out && out->count > 0) {
    out->values = std::make_unique<Object[]>(out->count);
    for (std::size_t i = 0; i < out->count; ++i) out->values[i] = std::move(found.values[i]);
  }
  return out;
}

std::optional<Skimmed> Document::skim_into(std::uint32_t num,
                                           std::span<const std::string_view> wanted,
                                           parser::WantedValues& found) const {
  if (security || slots.contains(num) || wanted.size() > Skimmed::MAX_KEYS) return std::nullopt;
  auto entry = xref_->find(num);
  if (entry == xref_->end()) return std::nullopt;
  auto hit = object_cache_->lookup(num);
  if (!hit || *hit) return std::nullopt;
  Skimmed out;
  std::span<const std::uint8_t> input;
  std::size_t at = 0;
  // The member's place in its object stream, when the index names that place.
  std::optional<std::size_t> member;
  if (entry->second.kind == XrefEntry::Kind::Compressed) {
    auto stm = skimmed_objstm(entry->second.stream);
    if (!stm) return std::nullopt;
    const ObjStm& os = **stm;
    // The member as `load_compressed` finds it: at its index, else the first of its number.
    std::optional<std::uint64_t> offset;
    const std::size_t index = entry->second.index;
    if (index < os.entries.size() && os.entries[index].first == num) {
      offset = os.entries[index].second;
      member = index;
    } else {
      for (const auto& [n, off] : os.entries) {
        if (n == num) {
          offset = off;
          break;
        }
      }
    }
    if (!offset || !os.data) return std::nullopt;
    if (!os.again) return std::nullopt;
    input = std::span<const std::uint8_t>(*os.data);
    at = static_cast<std::size_t>(std::min<std::uint64_t>(*offset, input.size()));
    out.stream = os.again;
  } else if (entry->second.kind == XrefEntry::Kind::InUse) {
    input = std::span<const std::uint8_t>(*source_);
    if (entry->second.offset >= input.size()) return std::nullopt;
    at = static_cast<std::size_t>(entry->second.offset);
    out.file = source_;
  } else {
    return std::nullopt;
  }
  out.offset = at;
  parser::Lexer lx(input, at);
  if (out.file) {
    // The header must name this number, as the load at the entry's offset requires.
    lx.skip_ws();
    const auto n = digits_value(lx.token());
    lx.skip_ws();
    const auto g = digits_value(lx.token());
    if (!n || !g || *n != num || !lx.eat_keyword("obj")) return std::nullopt;
  }
  lx.skip_ws();
  if (input.size() - lx.pos < 2 || input[lx.pos] != '<' || input[lx.pos + 1] != '<')
    return std::nullopt;
  lx.pos += 2;
  thread_local std::vector<std::string> others;
  others.clear();
  std::size_t deepest = 0;
  std::optional<std::uint32_t> references;
  if (!lx.dict_body_wanted(0, wanted, others, deepest, found, member ? &references : nullptr))
    return std::nullopt;
  if (member && references) t_member_notes.add(out.stream, *member, *references);
  // Nesting never passes the lexer's limit.
  out.deepest = static_cast<std::uint32_t>(deepest);
  for (const auto& key : others) {
    // A key holding a zero byte is rare enough to leave to the whole reading.
    if (key.find('\0') != std::string::npos) return std::nullopt;
    out.others += key;
    out.others.push_back('\0');
  }
  // A stream's data and its length are found only by reading it whole.
  if (out.file && lx.eat_keyword("stream")) return std::nullopt;
  out.count = static_cast<std::uint8_t>(found.count);
  std::copy_n(found.order, found.count, out.keys);
  return out;
}

Dict Skimmed::entries(std::span<const std::string_view> wanted) const {
  Dict out;
  for (std::size_t i = 0; i < count; ++i) out.set(wanted[keys[i]], values[i]);
  return out;
}

bool Skimmed::has_other(std::string_view key) const {
  std::size_t at = 0;
  while (at < others.size()) {
    const std::size_t end = others.find('\0', at);
    if (std::string_view(others).substr(at, end - at) == key) return true;
    at = end + 1;
  }
  return false;
}

std::vector<std::string_view> Skimmed::other_keys() const {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < others.size()) {
    const std::size_t end = others.find('\0', at);
    out.push_back(std::string_view(others).substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::expected<Object, CosError> Skimmed::whole() const {
  if (stream) {
    auto data = stream->data();
    if (!data) return std::unexpected(std::move(data.error()));
    if (!*data) return std::unexpected(CosError::syntax("no object stream data", offset));
    parser::Lexer lexer(std::span<const std::uint8_t>(**data), static_cast<std::size_t>(offset));
    return lexer.object();
  }
  if (!file) return std::unexpected(CosError::syntax("nothing was read", offset));
  auto read = parser::parse_indirect_in(std::span<const std::uint8_t>(*file), file, offset,
                                        parser::LengthResolver(parser::no_lengths));
  if (!read) return std::unexpected(std::move(read.error()));
  return std::move(read->object);
}

std::size_t Document::cached_objects() const { return object_cache_->size().value_or(0); }

std::size_t Document::cached_object_streams() const { return stream_cache_->size().value_or(0); }

void Document::evict_editor_cache_if_over_budget(std::uint32_t num, const Object& obj,
                                                 std::size_t count) const {
  if (count <= CACHE_MAX_OBJECTS &&
      (!may_own_bytes(obj) || owned_bytes(obj, source_) <= CACHE_SMALL_OBJECT))
    return;
  // Past the count budget the cache is emptied whatever its bytes come to; the objects are
  // let go here, outside the cache's lock.
  if (count > CACHE_MAX_OBJECTS) {
    auto taken = object_cache_->take_all_over(CACHE_MAX_OBJECTS, num);
    if (!taken || !taken->empty()) return;
  }
  auto listed = object_cache_->list();
  if (!listed) return;
  if (listed->size() <= CACHE_MAX_OBJECTS) {
    std::uint64_t sum = 0;
    for (const auto& [n, h] : *listed) sum = detail::add_capped(sum, owned_bytes(*h, source_));
    if (sum <= CACHE_MAX_BYTES) return;
  }
  (void)object_cache_->remove_listed(*listed, num);
}

void Document::evict_editor_streams_if_over_budget(std::uint32_t num, std::size_t count,
                                                   std::uint64_t weight) const {
  // The weight counted is never below the streams' own, so within both budgets nothing need
  // be listed: a reader going through a large document's streams would otherwise list the
  // whole cache at each one.
  if (count <= STREAMS_MAX && weight <= STREAMS_MAX_BYTES) return;
  const auto weigh = [](const ObjStm& s) { return s.budget_size(); };
  auto held = stream_cache_->reweigh(weigh);
  if (!held || (held->first <= STREAMS_MAX && held->second <= STREAMS_MAX_BYTES)) return;
  auto listed = stream_cache_->list();
  if (!listed) return;
  (void)stream_cache_->remove_listed(*listed, num);
  (void)stream_cache_->reweigh(weigh);
}

}  // namespace folium_cos::document
