// Edit slots (add, set, free), the queries over slots and index, and new documents.

#include <algorithm>

#include "document_search.hpp"
#include "number_syntax.hpp"
#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/parser.hpp"
#include "folium/cos/writer.hpp"

namespace folium_cos::document {

namespace {
constexpr std::uint32_t LAST_NUMBER = 0xFFFFFFFFu;
// Streams from this size on are compared with the one they replace.
constexpr std::size_t KEEP_EQUAL_STREAM_MIN = std::size_t{1} << 16;

// Whether `slot` already holds `obj`: a live stream of generation `gen` with the same
// dictionary and bytes.
bool holds_equal_stream(const Slot& slot, std::uint16_t gen, const Object& obj) {
  if (slot.kind != Slot::Kind::Live || slot.gen != gen || !slot.object) return false;
  const object::Stream* now = obj.as_stream();
  const object::Stream* had = slot.object->as_stream();
  if (!now || !had || now->data.size() < KEEP_EQUAL_STREAM_MIN ||
      now->data.size() != had->data.size())
    return false;
  return *now == *had;
}
}  // namespace

Object Document::adopt(Object obj) const {
  if (auto* s = obj.as_stream_mut()) {
    const auto& d = s->data;
    bool foreign = d.buf && d.buf != source_;
    if (foreign && !(d.start == 0 && d.end == d.buf->size())) {
      // A small stream must not keep another document's whole file alive.
      s->data = bytes::Bytes::from_vec(d.to_vec());
    }
  }
  return obj;
}

// The highest object number the file's own objects refer to. Each object is stepped over
// where it lies rather than loaded: nothing is built or cached, a stream's data is never
// reached, and each object stream is parsed once, its members read in a row. The file's own
// objects are read in the order they lie, and those of a file in memory files through a
// window of bytes copied from it, so that the pass does not make the whole file resident.
// An object whose header is not where the index says (a damaged file) is loaded as a load
// finds it.
std::uint32_t Document::highest_reference() const {
  std::uint32_t highest = 0;
  using Entry = XrefIndex::value_type;
  // The index's entries of `kind` in the order `before` puts them (each then by number): an
  // empty list where the index already gives them so, as most files' indexes do, and they
  // are read from it as they stand; else a list of them sorted.
  const auto order = [&](XrefEntry::Kind kind, auto before) {
    std::vector<const Entry*> sorted;
    const Entry* last = nullptr;
    bool in_order = true;
    for (const Entry& e : *xref_) {
      if (e.second.kind != kind) continue;
      in_order = in_order && !(last && before(e.second, last->second));
      last = &e;
    }
    if (in_order) return sorted;
    for (const Entry& e : *xref_)
      if (e.second.kind == kind) sorted.push_back(&e);
    std::ranges::stable_sort(sorted, [&](const Entry* x, const Entry* y) {
      return before(x->second, y->second);
    });
    return sorted;
  };
  // `body(entry, next)` for each entry of `kind` in its order, `next` the one after it or null.
  const auto each = [&](XrefEntry::Kind kind, const std::vector<const Entry*>& sorted, auto&& body) {
    if (!sorted.empty()) {
      for (std::size_t i = 0; i < sorted.size(); ++i)
        body(*sorted[i], i + 1 < sorted.size() ? sorted[i + 1] : nullptr);
      return;
    }
    const Entry* held = nullptr;
    for (const Entry& e : *xref_) {
      if (e.second.kind != kind) continue;
      if (held) body(*held, &e);
      held = &e;
    }
    if (held) body(*held, nullptr);
  };

  ObjectReader reader(*this);
  reader.document().slots.clear();
  const auto loaded = [&](std::uint32_t num) {
    auto got = reader.try_get(num);
    if (!got || !*got) return;
    writer::collect_refs(**got, [&](const ObjRef& r) { highest = std::max(highest, r.num); });
  };
  const std::span<const std::uint8_t> file(*source_);
  // Object `num` read at `offset` of `bytes`: its header, then the object, noted; false
  // when either is not there (or not plainly written, with `plain`).
  const auto noted = [&](std::span<const std::uint8_t> bytes, std::uint64_t offset,
                         std::uint32_t num, bool plain) {
    parser::Lexer lx(bytes, static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes.size())));
    lx.skip_ws();
    const auto number = folium_cos::detail::parse_u64_digits(lx.token());
    lx.skip_ws();
    const bool gen = folium_cos::detail::parse_u64_digits(lx.token()).has_value();
    if (!number || *number != num || !gen || !lx.eat_keyword("obj")) return false;
    return plain ? lx.skip_plain_noting_references(highest)
                 : lx.skip_noting_references(highest).has_value();
  };

  // The file's own objects, in the order they lie. Those of a file in memory files are read
  // in a window of bytes [window_at, window_at + window.size()) copied from it: an object
  // starting at least `REACH` bytes before the window's end (or at any place of a window that
  // reaches the file's end) is read there; what the window cuts short, or does not hold
  // plainly, is read over the file itself. A window is `WINDOW` bytes where the next object
  // lies within that, else the object's reach alone, so that objects between large streams
  // copy little.
  constexpr std::size_t WINDOW = std::size_t{64} << 10;
  constexpr std::size_t REACH = std::size_t{1} << 10;
  const bool windowed = source_->mapped();
  std::vector<std::uint8_t> window;
  std::size_t window_at = 0;
  const auto by_offset = [](const XrefEntry& x, const XrefEntry& y) { return x.offset < y.offset; };
  each(XrefEntry::Kind::InUse, order(XrefEntry::Kind::InUse, by_offset),
       [&](const Entry& at, const Entry* next) {
         const std::uint32_t num = at.first;
         const std::uint64_t offset = at.second.offset;
         if (windowed && offset < file.size()) {
           const std::size_t held_end = window_at + window.size();
           if (offset < window_at || (held_end < file.size() && offset + REACH > held_end)) {
             const bool near = next && next->second.offset >= offset &&
                               next->second.offset - offset < WINDOW - REACH;
             const std::size_t length = near ? WINDOW : REACH;
             window.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, file.size() - offset)));
             window.resize(bytes::copy_out(*source_, static_cast<std::size_t>(offset), window));
             window_at = static_cast<std::size_t>(offset);
           }
           if (noted(window, offset - window_at, num, true)) return;
         }
         if (noted(file, offset, num, false)) return;
         loaded(num);
       });

  // The members of object streams, each stream's together. A stream whose members the
  // open's readings all noted (each named by its number's index entry, and no other entry
  // naming the stream) gives what they found, without being decoded again; any other is
  // parsed once and its members stepped over in a row, but for those noted (a catalog read
  // whole beside a page tree's root that was noted, say).
  std::vector<const Entry*> members;
  const auto stepped_over = [&](std::uint32_t stream_num, const ObjStmData* note) {
    auto parsed = reader.document().parse_objstm(stream_num);
    const SharedObjStm stream = parsed ? std::move(*parsed) : nullptr;
    bool noted_ones = false;
    for (const Entry* at : members) {
      const std::uint32_t num = at->first;
      const XrefEntry& e = at->second;
      std::optional<std::uint64_t> offset;
      if (stream) {
        if (e.index < stream->entries.size() && stream->entries[e.index].first == num) {
          if (note && note->member_noted(e.index, stream->entries.size())) {
            noted_ones = true;
            continue;
          }
          offset = stream->entries[e.index].second;
        } else {
          for (const auto& [n, off] : stream->entries)
            if (n == num) offset = off;
        }
      }
      if (offset && stream->data) {
        const std::span<const std::uint8_t> data(*stream->data);
        parser::Lexer lx(data,
                         static_cast<std::size_t>(std::min<std::uint64_t>(*offset, data.size())));
        if (lx.skip_noting_references(highest)) continue;
      }
      loaded(num);
    }
    if (noted_ones) highest = std::max(highest, note->noted_references());
  };
  const auto by_stream = [](const XrefEntry& x, const XrefEntry& y) { return x.stream < y.stream; };
  each(XrefEntry::Kind::Compressed, order(XrefEntry::Kind::Compressed, by_stream),
       [&](const Entry& at, const Entry* next) {
         members.push_back(&at);
         const std::uint32_t stream_num = at.second.stream;
         if (next && next->second.stream == stream_num) return;
         SharedObjStmData note;
         if (auto data = stream_data_->lookup(stream_num);
             data && *data && (**data)->size() <= reader.document().decode_limit)
           note = **data;
         const auto noted = note ? note->members_references(members.size()) : std::nullopt;
         if (noted)
           highest = std::max(highest, *noted);
         else
           stepped_over(stream_num, note.get());
         members.clear();
       });
  return highest;
}

// A new object's number lies above every number the file's objects refer to, a missing
// object's number included, so that nothing the file already names comes to mean the new
// object (the trailer's references and /Size were counted at opening). The file's
// references are read on the first add of an opening, once for all its copies.
ObjRef Document::add(Object obj) {
  next_number = std::max(next_number, header_index_->reference_ceiling([&] {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{highest_reference()} + 1, LAST_NUMBER));
  }));
  std::uint32_t num = next_number;
  if (next_number < LAST_NUMBER) {
    ++next_number;
  } else if (slots.count(num) != 0 || xref_->count(num) != 0) {
    // The number space is used up to its last number: rather than wrap to 0 (no valid
    // number) or overwrite the object there, take the lowest number nothing uses.
    num = 1;
    while (num < LAST_NUMBER && (slots.count(num) != 0 || xref_->count(num) != 0)) ++num;
  }
  slots[num] = Slot{Slot::Kind::Live, 0, std::make_shared<const Object>(adopt(std::move(obj)))};
  return ObjRef{num, 0};
}

ObjRef Document::add(Dict d) { return add(Object(std::move(d))); }

void Document::set(std::uint32_t num, std::uint16_t gen, Object obj) {
  // A large stream set to what its slot already holds keeps the stored copy: the stores of
  // an edit history (every undo step keeps one) then share one copy of unchanged bytes
  // instead of holding one each.
  if (auto it = slots.find(num); it != slots.end() && holds_equal_stream(it->second, gen, obj)) {
    if (num >= next_number) next_number = num == LAST_NUMBER ? LAST_NUMBER : num + 1;
    return;
  }
  slots[num] = Slot{Slot::Kind::Live, gen, std::make_shared<const Object>(adopt(std::move(obj)))};
  if (num >= next_number) next_number = num == LAST_NUMBER ? LAST_NUMBER : num + 1;
}

void Document::free(std::uint32_t num, std::uint16_t gen) {
  std::uint16_t next = gen == 0xFFFF ? gen : static_cast<std::uint16_t>(gen + 1);
  slots[num] = Slot{Slot::Kind::Free, next, nullptr};
}

std::vector<std::uint32_t> Document::modified_objects() const {
  std::vector<std::uint32_t> out;
  out.reserve(slots.size());
  for (const auto& [n, s] : slots) out.push_back(n);
  return out;
}

std::vector<std::uint32_t> Document::object_numbers() const {
  std::vector<std::uint32_t> out;
  auto slot = slots.begin();
  auto entry = xref_->begin();
  // Both maps are ordered: merge them.
  while (slot != slots.end() || entry != xref_->end()) {
    if (entry == xref_->end() || (slot != slots.end() && slot->first <= entry->first)) {
      if (slot->second.kind == Slot::Kind::Live) out.push_back(slot->first);
      if (entry != xref_->end() && entry->first == slot->first) ++entry;
      ++slot;
    } else {
      if (entry->second.kind != XrefEntry::Kind::Free) out.push_back(entry->first);
      ++entry;
    }
  }
  return out;
}

Document Document::new_empty() {
  Document doc;
  doc.version = "1.7";
  doc.decode_limit = FULL_DECODE_LIMIT;
  doc.next_number = 1;
  Dict pages;
  pages.set("Type", Object::name("Pages"));
  pages.set("Kids", object::Array{});
  pages.set("Count", 0);
  ObjRef pages_ref = doc.add(std::move(pages));
  Dict catalog;
  catalog.set("Type", Object::name("Catalog"));
  catalog.set("Pages", pages_ref);
  ObjRef root = doc.add(std::move(catalog));
  doc.trailer.set("Root", root);
  return doc;
}

}  // namespace folium_cos::document
