// Reading one cross-reference section: a classic table or a cross-reference stream.
// Strict on purpose: opening turns every refusal into a repair note or a rebuild.

#include <algorithm>
#include <limits>

#include "document_open.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/parser.hpp"

namespace folium_cos::document {

namespace {

constexpr std::int64_t MAX_SUBSECTION = 10000000;
constexpr std::uint64_t NUMBER_SPACE = 4294967296ull;
// Rows of a cross-reference stream: enough for any real file, bounded so that a hostile
// filter chain cannot make the reader allocate without limit.
constexpr std::uint64_t MAX_ROWS = 8388607;

// An unsigned decimal offset with an optional leading "+"; nothing on overflow.
std::optional<std::uint64_t> parse_offset(std::string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// A generation read as unsigned 32-bit and capped at 65535; 0 when it does not parse.
std::uint16_t parse_generation(std::string_view t) {
  if (t.empty()) return 0;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > 0xFFFFFFFFull) return 0;
  }
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(v, 0xFFFF));
}

// Where a section's entries go. An entry of a number already given is dropped either way:
// within a section the first one read counts.
struct MapSink {
  XrefMap& entries;
  // Numbers of a subsection ascend, so each new entry usually belongs at the end; the
  // hint keeps that insertion from walking the tree.
  void add(std::uint32_t num, const XrefEntry& e) { entries.emplace_hint(entries.end(), num, e); }
  void expect(std::size_t) {}
};
struct RowSink {
  XrefRows& rows;
  void add(std::uint32_t num, const XrefEntry& e) { rows.emplace_back(num, e); }
  // A stream's row count is known before its rows are read: the rows then fill one block
  // instead of growing through doubling copies, each on fresh pages.
  void expect(std::size_t count) { rows.reserve(rows.size() + count); }
};

template <class Sink>
std::expected<std::pair<Dict, bool>, CosError> read_table(parser::Lexer& lx, Sink entries) {
  for (;;) {
    if (lx.eat_keyword("trailer")) {
      auto obj = lx.object();
      if (!obj) return std::unexpected(obj.error());
      if (auto* d = obj->as_dict()) return std::pair{*d, false};
      if (auto* s = obj->as_stream()) return std::pair{s->dict, false};
      return std::unexpected(CosError::syntax("trailer is not a dictionary", lx.pos));
    }
    auto a = lx.object();
    if (!a) return std::unexpected(a.error());
    auto b = lx.object();
    if (!b) return std::unexpected(b.error());
    if (a->kind() != Object::Kind::Integer || b->kind() != Object::Kind::Integer)
      return std::unexpected(CosError::syntax("bad xref subsection header", lx.pos));
    std::int64_t start = *a->as_int(), count = *b->as_int();
    if (start < 0 || start > 0xFFFFFFFFll || count < 0 || count > MAX_SUBSECTION ||
        static_cast<std::uint64_t>(start) + static_cast<std::uint64_t>(count) > NUMBER_SPACE)
      return std::unexpected(CosError::syntax("invalid xref object range", lx.pos));
    for (std::int64_t i = 0; i < count; ++i) {
      lx.skip_ws();
      std::string_view off_tok = lx.token();
      lx.skip_ws();
      std::string_view gen_tok = lx.token();
      lx.skip_ws();
      std::string_view kind = lx.token();
      auto offset = parse_offset(off_tok);
      std::uint16_t gen = parse_generation(gen_tok);
      std::uint32_t num = static_cast<std::uint32_t>(start + i);
      if (kind == "n" && offset) {
        if (*offset != 0) entries.add(num, XrefEntry::in_use(gen, *offset));
      } else if (kind == "f") {
        entries.add(num, XrefEntry::free(gen));
      } else {
        return std::unexpected(CosError::syntax("bad xref entry", lx.pos));
      }
    }
  }
}

// An integer element of /W or /Index: an Integer or a finite whole Real.
std::optional<std::int64_t> int_of(const Object& o) {
  if (o.kind() != Object::Kind::Integer && o.kind() != Object::Kind::Real) return std::nullopt;
  return o.as_int();
}

template <class Sink>
std::expected<std::pair<Dict, bool>, CosError> read_stream(std::span<const std::uint8_t> input,
                                                           std::uint64_t limit,
                                                           std::uint64_t offset, Sink entries) {
  auto parsed = parser::parse_indirect_in(input, bytes::Buffer(), offset,
                                          parser::LengthResolver(parser::no_lengths));
  if (!parsed) return std::unexpected(parsed.error());
  const object::Stream* s = parsed->object.as_stream();
  if (!s) return std::unexpected(CosError::syntax("expected xref table or stream", offset));
  auto type = s->dict.name("Type");
  if (!type || *type != "XRef")
    return std::unexpected(CosError::syntax("stream at startxref is not /Type /XRef", offset));
  const Object* w = s->dict.get("W");
  const object::Array* warr = w ? w->as_array() : nullptr;
  if (!warr || warr->size() < 3)
    return std::unexpected(CosError::syntax("xref stream /W invalid", offset));
  std::uint64_t widths[3];
  for (int i = 0; i < 3; ++i)
    widths[i] =
        static_cast<std::uint64_t>(std::clamp<std::int64_t>(int_of((*warr)[i]).value_or(0), 0, 8));
  std::uint64_t row = widths[0] + widths[1] + widths[2];
  if (row == 0) return std::unexpected(CosError::syntax("xref stream row width 0", offset));

  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  const Object* index = s->dict.get("Index");
  if (index && index->as_array()) {
    std::vector<std::int64_t> nums;
    for (const auto& e : *index->as_array())
      if (auto v = int_of(e)) nums.push_back(*v);
    for (std::size_t i = 0; i + 1 < nums.size(); i += 2) ranges.emplace_back(nums[i], nums[i + 1]);
  } else {
    std::int64_t size = s->dict.integer("Size").value_or(0);
    ranges.emplace_back(0, size > 0 ? size : 0);
  }
  for (auto [first, count] : ranges) {
    if (first < 0 || first > 0xFFFFFFFFll || count < 0 ||
        static_cast<std::uint64_t>(first) + static_cast<std::uint64_t>(count) > NUMBER_SPACE)
      return std::unexpected(CosError::syntax("invalid xref object range", offset));
  }

  std::uint64_t cap = std::min(limit, row * MAX_ROWS);
  auto data = s->decoded_within(static_cast<std::size_t>(cap));
  if (!data) return std::unexpected(data.error());
  std::size_t rows = data->size() / row;
  // Data that stops short of the rows the ranges promise is a cut or damaged stream, not
  // a short table: the numbers it never reaches would silently read as absent. Refusing
  // it lets opening treat it like any broken table (a rebuild, or a stop in the chain).
  // A decoder that complained only after every row was out, or rows beyond the ranges,
  // leave the table whole.
  std::uint64_t needed = 0;
  for (const auto& range : ranges) needed += static_cast<std::uint64_t>(range.second);
  if (rows < needed)
    return std::unexpected(CosError::syntax("xref stream data ends after " + std::to_string(rows) +
                                                " of " + std::to_string(needed) + " rows",
                                            offset));

  entries.expect(static_cast<std::size_t>(std::min<std::uint64_t>(needed, rows)));
  auto field = [&](const std::uint8_t* p, std::uint64_t width, std::uint64_t dflt) {
    if (width == 0) return dflt;
    std::uint64_t v = 0;
    for (std::uint64_t i = 0; i < width; ++i) v = (v << 8) | p[i];
    return v;
  };
  std::size_t r = 0;
  for (auto [first, count] : ranges) {
    for (std::int64_t k = 0; k < count && r < rows; ++k, ++r) {
      const std::uint8_t* p = data->data() + r * row;
      std::uint64_t type_v = field(p, widths[0], 1);
      std::uint64_t f2 = field(p + widths[0], widths[1], 0);
      std::uint64_t f3 = field(p + widths[0] + widths[1], widths[2], 0);
      std::uint32_t num = static_cast<std::uint32_t>(first + k);
      if (type_v == 0) {
        entries.add(num, XrefEntry::free(
                             static_cast<std::uint16_t>(std::min<std::uint64_t>(f3, 0xFFFF))));
      } else if (type_v == 1) {
        if (f2 != 0)
          entries.add(num, XrefEntry::in_use(
                               static_cast<std::uint16_t>(std::min<std::uint64_t>(f3, 0xFFFF)), f2));
      } else if (type_v == 2) {
        entries.add(num, XrefEntry::compressed(
                             static_cast<std::uint32_t>(std::min<std::uint64_t>(f2, 0xFFFFFFFFull)),
                             static_cast<std::uint32_t>(std::min<std::uint64_t>(f3, 0xFFFFFFFFull))));
      }
    }
    if (r >= rows) break;
  }
  return std::pair{s->dict, true};
}

template <class Sink>
std::expected<std::pair<Dict, bool>, CosError> read_any(std::span<const std::uint8_t> input,
                                                        std::uint64_t decode_limit,
                                                        std::uint64_t offset, Sink entries) {
  std::size_t start = static_cast<std::size_t>(std::min<std::uint64_t>(offset, input.size()));
  parser::Lexer lx(input, start);
  if (lx.eat_keyword("xref")) return read_table(lx, entries);
  return read_stream(input, decode_limit, offset, entries);
}

bool by_number(const XrefRow& a, const XrefRow& b) { return a.first < b.first; }

}  // namespace

std::expected<std::pair<Dict, bool>, CosError> Document::read_section(
    std::span<const std::uint8_t> input, std::uint64_t decode_limit, std::uint64_t offset,
    XrefMap& entries) {
  return read_any(input, decode_limit, offset, MapSink{entries});
}

std::expected<std::pair<Dict, bool>, CosError> read_section_rows(std::span<const std::uint8_t> input,
                                                                 std::uint64_t decode_limit,
                                                                 std::uint64_t offset,
                                                                 XrefRows& rows) {
  rows.clear();
  auto read = read_any(input, decode_limit, offset, RowSink{rows});
  // The rows come in the order the section lists them, ascending in nearly every file; the
  // first row of a number wins, as it does when the section is read into a map.
  order_rows(rows);
  return read;
}

void order_rows(XrefRows& rows) {
  if (!std::is_sorted(rows.begin(), rows.end(), by_number))
    std::stable_sort(rows.begin(), rows.end(), by_number);
  rows.erase(std::unique(rows.begin(), rows.end(),
                         [](const XrefRow& a, const XrefRow& b) { return a.first == b.first; }),
             rows.end());
}

void merge_older_rows(XrefRows& newer, const XrefRows& older, bool older_fills_free) {
  if (older.empty()) return;
  if (newer.empty()) {
    newer = older;
    return;
  }
  XrefRows out;
  out.reserve(newer.size() + older.size());
  auto a = newer.begin();
  auto b = older.begin();
  while (a != newer.end() || b != older.end()) {
    if (b == older.end() || (a != newer.end() && a->first < b->first)) {
      out.push_back(*a++);
    } else if (a == newer.end() || b->first < a->first) {
      out.push_back(*b++);
    } else {
      out.push_back(older_fills_free && a->second.kind == XrefEntry::Kind::Free ? *b : *a);
      ++a;
      ++b;
    }
  }
  newer = std::move(out);
}

}  // namespace folium_cos::document
