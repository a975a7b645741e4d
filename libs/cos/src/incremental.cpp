// The incremental update: the file's bytes unchanged, then the edited objects and a
// cross-reference section of the newest section's kind pointing back with /Prev.

#include <folium/crypt/security_handler.hpp>

#include <cmath>
#include <iterator>
#include <map>
#include <vector>

#include "folium/filters/large_buffer.hpp"
#include "folium/cos/security.hpp"
#include "folium/cos/slot_diff.hpp"
#include "folium/cos/writer.hpp"
#include "writer_internal.hpp"

namespace folium_cos::writer {

namespace {

using detail::put;
using document::XrefEntry;

// The trailer's Size as an unsigned 32-bit number (low 32 bits), when it is a number.
std::optional<std::uint32_t> size_value(const Dict& trailer) {
  const Object* s = trailer.get("Size");
  if (!s) return std::nullopt;
  if (s->kind() == Object::Kind::Integer)
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(*s->as_int()));
  if (s->kind() == Object::Kind::Real) {
    double v = std::get<double>(s->value);
    if (!std::isfinite(v) || std::trunc(v) != v) return std::nullopt;
    // Whole values outside the 64-bit range keep only their low 32 bits, which fmod
    // gives exactly.
    double low = std::fmod(v, 4294967296.0);
    if (low < 0) low += 4294967296.0;
    return static_cast<std::uint32_t>(low);
  }
  return std::nullopt;
}

// The longest run of unchanged numbers listed between two changed ones.
constexpr std::uint32_t kJoinedGap = 64;

// The file's own entries of the numbers in short gaps between those of `listed`, for an
// update whose subsections are joined; a gap is left when one of its numbers has no entry
// or an entry the section's kind cannot state (an object stream's member in a table).
std::map<std::uint32_t, XrefEntry> joining_entries(const document::Document& doc,
                                                   const EntryMap& listed, bool table) {
  std::map<std::uint32_t, XrefEntry> out;
  std::vector<std::pair<std::uint32_t, XrefEntry>> gap;
  for (auto it = listed.begin(); it != listed.end(); ++it) {
    const auto next = std::next(it);
    if (next == listed.end()) break;
    const std::uint32_t from = it->first + 1, to = next->first;
    if (to <= from || to - from > kJoinedGap) continue;
    gap.clear();
    for (std::uint32_t n = from; n < to; ++n) {
      const auto e = doc.xref_entry(n);
      if (!e || (table && e->kind == XrefEntry::Kind::Compressed)) break;
      gap.emplace_back(n, *e);
    }
    if (gap.size() == to - from) out.insert(gap.begin(), gap.end());
  }
  return out;
}

}  // namespace

namespace {

// Whether an update can describe `doc`'s edits over the bytes it was read from.
bool updatable(const document::Document& doc) {
  return !doc.revisions().empty() && !doc.security_changed && !doc.needs_full_rewrite;
}

// The update of `slots` (an edited document's own, or the part of them a later copy
// changed) written after `over`, with `copy`'s trailer pointing back to `prev` and a Size of
// at least `least_size`. `joined` joins the subsections with the file's own entries, which
// only an update written over the file itself may take.
WrittenUpdate write_update(const document::Document& copy, const bytes::Buffer& over,
                           const std::map<std::uint32_t, document::Slot>& slots,
                           std::uint64_t prev, std::uint32_t least_size, bool joined_entries,
                           const WriteOptions& options) {
  const auto& head = *over;
  const bool separator = head.empty() || (head.back() != '\n' && head.back() != '\r');
  // Offsets are written in the frame the file's own sections use: a file with bytes before
  // its header whose tables count from the header gets an update that counts from there too,
  // or its /Prev and its new offsets would disagree.
  const std::uint64_t origin = std::min<std::uint64_t>(copy.offset_origin, copy.source()->size());
  // The update is written after its separating line end, from the file position `base`.
  const std::uint64_t base = head.size() - origin;

  document::SharedHandler handler = copy.output_handler();
  const auto enc_num = detail::encrypt_num_in_force(copy);
  std::unordered_set<ObjRef> exempt;
  if (handler && !copy.slots.empty())
    exempt = detail::encryption_set(copy.trailer, [&](std::uint32_t n) { return copy.get(n); });

  Out update;
  if (separator) update.push_back('\n');
  EntryMap entries;
  for (const auto& [num, slot] : slots) {
    if (slot.kind == document::Slot::Kind::Free) {
      entries[num] = TableEntry{0, slot.gen, false};
      continue;
    }
    entries[num] = TableEntry{base + update.size(), slot.gen, true};
    // Both sides named objects, so that the object is written where it lies rather than
    // copied first (a conditional of a named object and a temporary is a copy).
    static const Object null_object;
    const Object& obj = slot.object ? *slot.object : null_object;
    bool plain = !handler || (enc_num && *enc_num == num) || exempt.contains(ObjRef{num, slot.gen});
    if (plain) {
      write_indirect(num, slot.gen, obj, update);
    } else {
      write_indirect(num, slot.gen, security::walk(obj, *handler, num, slot.gen, false), update);
    }
  }

  Dict trailer = copy.trailer;
  if (!handler) ensure_file_id(trailer, options.tag, *copy.source());
  trailer.set("Prev", static_cast<std::int64_t>(prev));
  std::uint32_t size = std::max(copy.next_number, least_size);
  if (auto s = size_value(trailer)) size = std::max(size, *s);

  const bool table = !copy.revisions().back().is_stream;
  std::map<std::uint32_t, XrefEntry> joined;
  if (joined_entries && options.joined_subsections) joined = joining_entries(copy, entries, table);

  WrittenUpdate out;
  if (table) {
    for (const auto& [num, e] : joined)
      entries.emplace(num, e.kind == XrefEntry::Kind::InUse ? TableEntry{e.offset, e.gen, true}
                                                             : TableEntry{0, e.gen, false});
    trailer.set("Size", static_cast<std::int64_t>(size));
    out.end = UpdateEnd{base + update.size(), size};
    write_xref_table(update, entries, false);
    put(update, "trailer\n");
    write_dict(trailer, update);
    put(update, "\nstartxref\n" + std::to_string(out.end.xref_at) + "\n%%EOF\n");
  } else {
    RowMap rows;
    for (const auto& [num, e] : entries) {
      if (e.in_use) {
        rows.emplace(num, Row(Row::InUse{e.gen, e.offset}));
      } else {
        rows.emplace(num, Row(Row::Free{e.gen}));
      }
    }
    for (const auto& [num, e] : joined) {
      if (e.kind == XrefEntry::Kind::InUse)
        rows.emplace(num, Row(Row::InUse{e.gen, e.offset}));
      else if (e.kind == XrefEntry::Kind::Compressed)
        rows.emplace(num, Row(Row::Compressed{e.stream, e.index}));
      else
        rows.emplace(num, Row(Row::Free{e.gen}));
    }
    // The stream is numbered `size` and its trailer's Size is one more.
    out.end = UpdateEnd{base + update.size(), size + 1};
    write_xref_stream(update, base, trailer, std::move(rows), size);
  }

  // The bytes before are shared, not copied: the update is all that is new.
  out.bytes = bytes::append(over, update);
  return out;
}

}  // namespace

std::expected<WrittenUpdate, CosError> write_incremental_update(const document::Document& doc,
                                                                const WriteOptions& options) {
  if (doc.decode_limit < document::FULL_DECODE_LIMIT || !updatable(doc))
    return std::unexpected(CosError::read_only());
  document::Document copy = doc.clone();
  stamp_mod_date(copy, options);
  return write_update(copy, copy.source(), copy.slots, copy.revisions().back().offset, 0, true,
                      options);
}

std::expected<WrittenUpdate, CosError> write_update_over(const document::Document& doc,
                                                         const document::Document& before,
                                                         const WrittenUpdate& over,
                                                         std::size_t most,
                                                         const WriteOptions& options) {
  if (doc.decode_limit < document::FULL_DECODE_LIMIT || !updatable(doc) || !updatable(before) ||
      options.mod_date || doc.output_handler() || before.output_handler() || !over.bytes ||
      doc.source() != before.source() || &doc.xref() != &before.xref() ||
      doc.offset_origin != before.offset_origin || doc.revisions() != before.revisions())
    return std::unexpected(CosError::read_only());
  std::vector<std::uint32_t> differing;
  if (!document::each_differing_slot(doc.slots, before.slots, [&](std::uint32_t num) {
        differing.push_back(num);
        return differing.size() <= most;
      }))
    return std::unexpected(CosError::read_only());
  // The same copy again is the same bytes.
  if (differing.empty() && doc.trailer == before.trailer && doc.next_number == before.next_number)
    return over;
  std::map<std::uint32_t, document::Slot> slots;
  for (const std::uint32_t num : differing) {
    if (const auto it = doc.slots.find(num); it != doc.slots.end()) {
      slots.emplace(num, it->second);
      continue;
    }
    // An edit `before` made and `doc` does not: the object is the file's again, or free
    // where the file has none.
    const auto entry = doc.xref_entry(num);
    if (!entry || entry->kind == XrefEntry::Kind::Free) {
      slots.emplace(num, document::Slot{document::Slot::Kind::Free, entry ? entry->gen : std::uint16_t{0}, {}});
      continue;
    }
    auto obj = doc.try_get(num);
    if (!obj) return std::unexpected(obj.error());
    slots.emplace(num, document::Slot{document::Slot::Kind::Live, doc.generation(num), *obj});
  }
  return write_update(doc, over.bytes, slots, over.end.xref_at, over.end.size, false, options);
}

std::expected<bytes::Buffer, CosError> write_incremental_buffer(const document::Document& doc,
                                                                const WriteOptions& options) {
  if (doc.decode_limit < document::FULL_DECODE_LIMIT) return std::unexpected(CosError::read_only());
  if (!updatable(doc)) {
    auto full = write_full(doc, options);
    if (!full) return std::unexpected(full.error());
    return bytes::make_buffer(std::move(*full));
  }
  auto written = write_incremental_update(doc, options);
  if (!written) return std::unexpected(written.error());
  return std::move(written->bytes);
}

std::expected<std::vector<std::uint8_t>, CosError> write_incremental(const document::Document& doc,
                                                                     const WriteOptions& options) {
  auto written = write_incremental_buffer(doc, options);
  if (!written) return std::unexpected(written.error());
  std::vector<std::uint8_t> result;
  result.reserve((*written)->size());
  folium_filters::advise_large(result);
  result.insert(result.end(), (*written)->begin(), (*written)->end());
  return result;
}

}  // namespace folium_cos::writer
