// Cross-reference sections: classic tables of 20-byte entries and compressed
// cross-reference streams with the Up predictor.

#include <algorithm>
#include <string>

#include "folium/cos/writer.hpp"
#include "writer_internal.hpp"

namespace folium_cos::writer {

namespace {

using detail::put;

void put_padded(Out& out, std::uint64_t v, std::size_t width) {
  std::string s = std::to_string(v);
  if (s.size() < width) out.insert(out.end(), width - s.size(), '0');
  put(out, s);
}

// Counts the bytes v takes without leading zeros: 256 gives 2, and 0 still gives 1. Stopping at 8
// keeps the shift below 64 bits, where it would be undefined.
std::size_t bytes_needed(std::uint64_t v) {
  std::size_t n = 1;
  while (n < 8 && (v >> (8 * n)) != 0) ++n;
  return n;
}

}  // namespace

// A free row falls through to 0 here, so it names no next free object.
std::uint64_t Row::field2() const {
  if (auto* u = std::get_if<InUse>(&value)) return u->offset;
  if (auto* c = std::get_if<Compressed>(&value)) return c->stream;
  return 0;
}

std::uint64_t Row::field3() const {
  if (auto* f = std::get_if<Free>(&value)) return f->gen;
  if (auto* u = std::get_if<InUse>(&value)) return u->gen;
  return std::get<Compressed>(value).index;
}

void write_xref_table(Out& out, const EntryMap& entries, bool with_free_head) {
  put(out, "xref\n");
  EntryMap head;
  const EntryMap* all = &entries;
  if (with_free_head) {
    head = entries;
    // Entry 0 is set in a copy, replacing any entry 0 there, so the caller's map stays as it was.
    head[0] = TableEntry{0, 65535, false};
    all = &head;
  }
  if (all->empty()) {
    put(out, "0 0\n");
    return;
  }
  auto it = all->begin();
  while (it != all->end()) {
    auto run_end = it;
    std::uint64_t first = it->first;
    std::uint64_t count = 0;
    // A gap in the numbers ends the subsection: entries 0, 3 and 4 give the headers "0 1" and "3
    // 2".
    while (run_end != all->end() && run_end->first == first + count) {
      ++run_end;
      ++count;
    }
    put(out, std::to_string(first) + " " + std::to_string(count) + "\n");
    for (; it != run_end; ++it) {
      put_padded(out, it->second.offset, 10);
      out.push_back(' ');
      put_padded(out, it->second.gen, 5);
      // The space before the newline makes the entry 10 + 1 + 5 + 4 = 20 bytes, the fixed size
      // readers use to seek.
      put(out, it->second.in_use ? " n \n" : " f \n");
    }
  }
}

void write_xref_stream(Out& out, std::uint64_t base, Dict& trailer, RowMap rows,
                       std::uint32_t num) {
  // Taken before anything is written, since both the stream's own row and startxref must give the
  // offset where its object begins.
  const std::uint64_t position = base + out.size();
  rows.insert_or_assign(num, Row(Row::InUse{0, position}));
  // Only a section without Prev gets the free head; an update leaves entry 0 to the older
  // sections.
  if (!trailer.contains("Prev") && !rows.contains(0)) rows.emplace(0, Row(Row::Free{65535}));

  std::size_t w2 = 1;
  std::size_t w3 = 1;
  object::Array index;
  std::int64_t run_first = -1;
  std::int64_t run_count = 0;
  for (const auto& [n, row] : rows) {
    // Widths must cover the largest value of all rows, so this pass ends before any row is
    // encoded.
    w2 = std::max(w2, bytes_needed(row.field2()));
    w3 = std::max(w3, bytes_needed(row.field3()));
    if (run_first >= 0 && static_cast<std::int64_t>(n) == run_first + run_count) {
      ++run_count;
    } else {
      if (run_first >= 0) {
        index.emplace_back(run_first);
        index.emplace_back(run_count);
      }
      run_first = n;
      run_count = 1;
    }
  }
  // The loop stores a run only when the next one starts, so the last is stored here.
  if (run_first >= 0) {
    index.emplace_back(run_first);
    index.emplace_back(run_count);
  }

  const std::size_t columns = 1 + w2 + w3;
  std::vector<std::uint8_t> data;
  data.reserve(rows.size() * (columns + 1));
  std::vector<std::uint8_t> prev(columns, 0);
  std::vector<std::uint8_t> raw(columns, 0);
  for (const auto& [n, row] : rows) {
    raw[0] = row.type();
    std::uint64_t f2 = row.field2();
    std::uint64_t f3 = row.field3();
    for (std::size_t i = 0; i < w2; ++i)
      raw[1 + i] = static_cast<std::uint8_t>(f2 >> (8 * (w2 - 1 - i)));
    for (std::size_t i = 0; i < w3; ++i)
      raw[1 + w2 + i] = static_cast<std::uint8_t>(f3 >> (8 * (w3 - 1 - i)));
    // Each row starts with its predictor tag, 2 for Up, which Columns does not count.
    data.push_back(2);
    // The difference wraps modulo 256: 1 after 255 is stored as 2, and the reader's addition wraps
    // back.
    for (std::size_t i = 0; i < columns; ++i)
      data.push_back(static_cast<std::uint8_t>(raw[i] - prev[i]));
    // The old row left in raw is harmless, as every byte is overwritten next time.
    prev.swap(raw);
  }

  const std::int64_t size = static_cast<std::int64_t>(num) + 1;
  Dict d = trailer;
  d.set("Type", Object::name("XRef"));
  d.set("Size", size);
  d.set("W", object::Array{Object(1), Object(static_cast<std::int64_t>(w2)),
                           Object(static_cast<std::int64_t>(w3))});
  d.set("Index", std::move(index));
  object::Stream stream = object::Stream::flate(std::move(d), data);
  Dict parms;
  parms.set("Predictor", 12);
  parms.set("Columns", static_cast<std::int64_t>(columns));
  stream.dict.set("DecodeParms", std::move(parms));

  write_indirect(num, 0, Object(std::move(stream)), out);
  put(out, "startxref\n" + std::to_string(position) + "\n%%EOF\n");
  // Of the keys set above, only Size goes back to the caller's trailer.
  trailer.set("Size", size);
}

}  // namespace folium_cos::writer
