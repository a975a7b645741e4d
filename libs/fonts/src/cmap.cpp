/*
 * Reads PDF CMap programs into code tables and answers which text a character code stands for. The
 * lexer cuts the program into tokens; parse_cmap gathers code space and CID ranges from them,
 * while parse_to_unicode stores single codes and ranges in a Unicode, charging both to one budget
 * and numbering them with one rising order. build_index then turns the stored mappings into lookup
 * tables. append_text finds its ranges through those tables, so the index has to be rebuilt after
 * a change to the ranges or the explicit map.
 */
#include "folium/fonts/cmap.hpp"

#include <algorithm>
#include <numeric>
#include <queue>

#include "folium/cos/syntax.hpp"
#include "utf.hpp"

namespace folium_fonts::pdf {
namespace {

using folium_cos::syntax::hex_value;
using folium_cos::syntax::is_regular;
using folium_cos::syntax::is_white;

Tok word(std::string_view w) {
  Tok t;
  t.kind = TokKind::Word;
  t.word = w;
  return t;
}

Tok simple(TokKind kind) {
  Tok t;
  t.kind = kind;
  return t;
}

// Orders start at 1 and stop at the largest value instead of wrapping to 0, which would make a
// later mapping look older than an earlier one.
std::uint32_t bump(std::uint32_t& order) {
  if (order != 0xFFFFFFFF) ++order;
  return order;
}

}  // namespace

// Takes the last four bytes as a big-endian number, so the bytes 01 02 03 04 05 give 0x02030405.
// The length of the code is lost here: <41> and <0041> both give 0x41.
std::uint32_t Tok::code_value() const {
  std::uint32_t v = 0;
  const std::size_t from = hex.size() > 4 ? hex.size() - 4 : 0;
  for (std::size_t i = from; i < hex.size(); ++i) v = (v << 8) | static_cast<unsigned char>(hex[i]);
  return v;
}

// Nothing is returned only at the end of the input; a malformed hex string comes back as a Bad
// token, so the callers can go on after it.
std::optional<Tok> Lexer::next() {
  const std::size_t end = in_.size();
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(in_[i]); };
  for (;;) {
    while (pos_ < end && is_white(at(pos_))) ++pos_;
    if (pos_ < end && at(pos_) == '%') {
      while (pos_ < end && at(pos_) != '\n' && at(pos_) != '\r') ++pos_;
      // More white space or another comment may follow the line end, so skipping starts over.
      continue;
    }
    break;
  }
  if (pos_ >= end) return std::nullopt;
  const std::size_t start = pos_;
  const unsigned char b = at(pos_);
  switch (b) {
    case '(': {
      // Counts nested parentheses, so "(a(b)c)" is one word, kept with its parentheses and escapes
      // as written. A string that is not closed runs to the end of the input.
      int depth = 1;
      ++pos_;
      while (pos_ < end) {
        const unsigned char c = at(pos_++);
        if (c == '\\') {
          // The byte after a backslash is passed over, so an escaped parenthesis does not change
          // the depth.
          if (pos_ < end) ++pos_;
        } else if (c == '(') {
          ++depth;
        } else if (c == ')') {
          if (--depth == 0) break;
        }
      }
      return word(in_.substr(start, pos_ - start));
    }
    case ')':
    case '{':
    case '}':
      ++pos_;
      return word(in_.substr(start, 1));
    case '<': {
      if (pos_ + 1 < end && at(pos_ + 1) == '<') {
        pos_ += 2;
        return word(in_.substr(start, 2));
      }
      ++pos_;
      // After a bad digit the string is still consumed up to its '>', so that its remains are not
      // read as tokens of their own.
      bool valid = true;
      std::string digits;
      while (pos_ < end && at(pos_) != '>') {
        const unsigned char c = at(pos_++);
        if (is_white(c)) continue;
        if (hex_value(c) < 0) {
          valid = false;
        } else if (valid) {
          digits.push_back(static_cast<char>(c));
        }
      }
      if (pos_ >= end) return simple(TokKind::Bad);
      ++pos_;  // the '>'
      // An empty string or an odd number of digits, such as <123>, is Bad, so a Hex token from
      // here holds at least one byte.
      if (!valid || digits.empty() || digits.size() % 2 != 0) return simple(TokKind::Bad);
      Tok t = simple(TokKind::Hex);
      t.hex.reserve(digits.size() / 2);
      for (std::size_t i = 0; i < digits.size(); i += 2) {
        t.hex.push_back(static_cast<char>((hex_value(static_cast<unsigned char>(digits[i])) << 4) |
                                          hex_value(static_cast<unsigned char>(digits[i + 1]))));
      }
      return t;
    }
    case '>':
      if (pos_ + 1 < end && at(pos_ + 1) == '>') {
        pos_ += 2;
        return word(in_.substr(start, 2));
      }
      ++pos_;
      return word(in_.substr(start, 1));
    case '[':
      ++pos_;
      return simple(TokKind::Open);
    case ']':
      ++pos_;
      return simple(TokKind::Close);
    default:
      // The first byte is taken whatever it is, which guarantees progress and lets a "/" begin a
      // name: "/A/B" gives the words "/A" and "/B".
      ++pos_;
      while (pos_ < end && is_regular(at(pos_))) ++pos_;
      return word(in_.substr(start, pos_ - start));
  }
}

// Reads the `count` tokens of one block entry. At the end word or the end of the input it returns
// nothing, which ends the caller's loop; the end word is then consumed and a partly read entry is
// dropped. An array counts here only by its "[", and the caller has to read the rest.
std::optional<std::vector<Tok>> entry(Lexer& lexer, std::size_t count, std::string_view end) {
  std::vector<Tok> toks;
  toks.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto t = lexer.next();
    if (!t || t->is_word(end)) return std::nullopt;
    toks.push_back(std::move(*t));
  }
  return toks;
}

// Accepts decimal digits with an optional leading "+"; a minus sign, a decimal point or a value
// above 0xFFFFFFFF gives nothing.
std::optional<std::uint32_t> number(const Tok& tok) {
  if (tok.kind != TokKind::Word) return std::nullopt;
  std::string_view w = tok.word;
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  if (w.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : w) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after every digit keeps `v` below 2^32 before the next multiplication, so the 64-bit
    // sum cannot overflow however long the word is.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

std::vector<std::uint16_t> code_units(std::string_view bytes) {
  std::vector<std::uint16_t> units;
  units.reserve((bytes.size() + 1) / 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto hi = static_cast<unsigned char>(bytes[i]);
    // A last byte without a partner becomes the high half of its unit: 00 41 42 gives 0x0041 and
    // 0x4200.
    const auto lo = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    units.push_back(static_cast<std::uint16_t>((hi << 8) | lo));
  }
  return units;
}

std::string utf16(std::string_view bytes) {
  const auto units = code_units(bytes);
  return utf::utf16_units_to_utf8(units.data(), units.size());
}

std::string BfRange::text_at(std::uint32_t code) const {
  std::string out;
  append_text_at(code, out);
  return out;
}

void BfRange::append_text_at(std::uint32_t code, std::string& out) const {
  if (dest.empty()) return;
  const std::uint32_t offset = (code < first ? 0 : code - first) & 0xFFFF;
  // Only the last unit moves with the code, modulo 0x10000 and without a carry into the unit
  // before it. With first 0x10 and dest D835 DC00, code 0x12 gives D835 DC02.
  const auto last = static_cast<std::uint16_t>((dest.back() + offset) & 0xFFFF);
  // The common one-unit destination is converted straight from `last`, without copying the vector.
  if (dest.size() == 1) {
    out += utf::utf16_units_to_utf8(&last, 1);
    return;
  }
  std::vector<std::uint16_t> units = dest;
  units.back() = last;
  out += utf::utf16_units_to_utf8(units.data(), units.size());
}

// A single code costs one unit of the budget and replaces an earlier text of the same code, taking
// the newer order. False means the budget is spent and nothing was stored.
bool add_explicit(Unicode& unicode, std::uint32_t& budget, std::uint32_t& order, std::uint32_t code,
                  std::string text) {
  if (budget < 1) return false;
  budget -= 1;
  const std::uint32_t o = bump(order);
  unicode.explicit_map.insert_or_assign(code, std::make_pair(o, std::move(text)));
  return true;
}

// A range costs two units however many codes it covers. It draws its order from the same counter
// as the single codes, which lets append_text tell which of the two came later.
bool add_range(Unicode& unicode, std::uint32_t& budget, std::uint32_t& order, std::uint32_t first,
               std::uint32_t last, std::vector<std::uint16_t> units) {
  if (budget < 2) return false;
  budget -= 2;
  const std::uint32_t o = bump(order);
  unicode.ranges.push_back(BfRange{first, last, std::move(units), o});
  return true;
}

// Cuts the possibly overlapping ranges into consecutive spans, each lasting until the next one
// starts and served by the range with the highest index, that is the last one added. Ranges 0 = 10
// to 30 and 1 = 20 to 25 give spans at 10 (range 0), 20 (range 1), 26 (range 0) and 31 (unserved).
void Unicode::build_index() {
  range_spans.clear();
  range_table.clear();
  explicit_bits.clear();

  if (!ranges.empty()) {
    std::vector<std::uint64_t> bounds;
    bounds.reserve(ranges.size() * 2);
    for (const auto& r : ranges) {
      bounds.push_back(r.first);
      // The end is exclusive and held in 64 bits, because a range ending at 0xFFFFFFFF would
      // otherwise wrap to 0.
      bounds.push_back(std::uint64_t{r.last} + 1);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    std::vector<std::uint32_t> by_first(ranges.size());
    std::iota(by_first.begin(), by_first.end(), 0u);
    std::stable_sort(by_first.begin(), by_first.end(), [&](std::uint32_t a, std::uint32_t b) {
      return ranges[a].first < ranges[b].first;
    });

    // Sweep the boundaries keeping the started ranges in a max-heap by index; a
    // range that has ended is dropped only when it reaches the top, which keeps the
    // sweep at n log n however the ranges overlap.
    std::priority_queue<std::uint32_t> active;
    std::size_t k = 0;
    bool prev_served = false;
    std::uint32_t prev_range = NO_RANGE;
    for (const std::uint64_t b : bounds) {
      while (k < by_first.size() && ranges[by_first[k]].first <= b) active.push(by_first[k++]);
      while (!active.empty() && ranges[active.top()].last < b) active.pop();
      const bool served = !active.empty();
      const std::uint32_t idx = served ? active.top() : NO_RANGE;
      // A boundary that leaves the same range in charge adds no span, for example where a range of
      // lower index starts beneath the current one.
      if (served != prev_served || (served && idx != prev_range)) {
        // A span starting past the last 32-bit code serves nothing and is left out.
        if (b <= 0xFFFFFFFFull) range_spans.push_back({static_cast<std::uint32_t>(b), served, idx});
        prev_served = served;
        prev_range = idx;
      }
    }

    // The direct table reaches just past the last served code below 0x10000, so a font serving
    // 0x20 to 0x7E gets 0x7F entries and not 65536.
    std::uint32_t table_len = 0;
    for (std::size_t i = 0; i < range_spans.size(); ++i) {
      const auto& s = range_spans[i];
      if (!s.served || s.start >= 0x10000) continue;
      // The last span has no successor when its range ends at 0xFFFFFFFF, so it is taken to run up
      // to 2^32.
      const std::uint64_t next =
          i + 1 < range_spans.size() ? range_spans[i + 1].start : 0x100000000ull;
      table_len =
          std::max(table_len, static_cast<std::uint32_t>(std::min<std::uint64_t>(next, 0x10000)));
    }
    range_table.assign(table_len, NO_RANGE);
    for (std::size_t i = 0; i < range_spans.size(); ++i) {
      const auto& s = range_spans[i];
      if (!s.served || s.start >= 0x10000) continue;
      const std::uint64_t next =
          i + 1 < range_spans.size() ? range_spans[i + 1].start : 0x100000000ull;
      const auto stop = static_cast<std::uint32_t>(std::min<std::uint64_t>(next, table_len));
      std::fill(range_table.begin() + s.start, range_table.begin() + stop, s.range);
    }
  }

  // One bit per explicit code below 0x10000 spares append_text a map search for codes that have no
  // entry. A highest code of 130 needs three words and is bit 2 of the last.
  std::optional<std::uint32_t> highest;
  for (const auto& [code, _] : explicit_map) {
    if (code < 0x10000 && (!highest || code > *highest)) highest = code;
  }
  if (highest) {
    explicit_bits.assign(*highest / 64 + 1, 0);
    for (const auto& [code, _] : explicit_map) {
      if (code < 0x10000) explicit_bits[code / 64] |= std::uint64_t{1} << (code % 64);
    }
  }
}

// An empty string is a mapping to no text; nothing means that the code has no mapping.
std::optional<std::string> Unicode::text(std::uint32_t code) const {
  std::string out;
  if (!append_text(code, out)) return std::nullopt;
  return out;
}

// Looks for a range and an explicit entry, then falls back to the encoding map when neither
// exists. `out` is left as it was when the result is false.
bool Unicode::append_text(std::uint32_t code, std::string& out) const {
  const BfRange* range = nullptr;
  const std::pair<std::uint32_t, std::string>* exp = nullptr;
  if (code <= 0xFFFF) {
    if (code < range_table.size() && range_table[code] < ranges.size())
      range = &ranges[range_table[code]];
    const std::size_t w = code / 64;
    if (w < explicit_bits.size() && (explicit_bits[w] >> (code % 64)) & 1) {
      if (auto it = explicit_map.find(code); it != explicit_map.end()) exp = &it->second;
    }
  } else {
    // The first span starting after the code is found, so the one before it, if there is one, is
    // the span that holds the code.
    auto it = std::upper_bound(range_spans.begin(), range_spans.end(), code,
                               [](std::uint32_t c, const RangeSpan& s) { return c < s.start; });
    if (it != range_spans.begin()) {
      --it;
      if (it->served && it->range < ranges.size()) range = &ranges[it->range];
    }
    if (auto e = explicit_map.find(code); e != explicit_map.end()) exp = &e->second;
  }
  // When both name the code, the higher order wins: an explicit entry of order 3 gives way to a
  // range of order 5. An empty text still counts as found and keeps the encoding map out.
  if (exp && !(range && range->order >= exp->first)) {
    out += exp->second;
    return true;
  }
  if (range) {
    range->append_text_at(code, out);
    return true;
  }
  if (auto it = encoding_map.find(code); it != encoding_map.end()) {
    // Nearly every simple font's code names one byte of text: a push, not a general append.
    if (it->second.size() == 1) out.push_back(it->second.front());
    else out += it->second;
    return true;
  }
  return false;
}

// Blocks are read up to their end word, so the entry count written before a begin word is ignored.
// Entries past CMAP_LIST_LIMIT are still consumed, but not kept.
CMapRead parse_cmap(std::string_view data) {
  CMapRead out;
  Lexer lx(data);
  while (auto t = lx.next()) {
    if (t->kind != TokKind::Word) continue;
    if (t->word == "begincodespacerange") {
      while (auto e = entry(lx, 2, "endcodespacerange")) {
        const Tok& lo = (*e)[0];
        const Tok& hi = (*e)[1];
        // Both bounds must have the same number of bytes, since that number is stored as the code
        // length of the range.
        if (lo.kind == TokKind::Hex && hi.kind == TokKind::Hex && lo.hex.size() == hi.hex.size() &&
            out.code_space.size() < CMAP_LIST_LIMIT) {
          out.code_space.push_back({lo.hex.size(), lo.hex, hi.hex});
        }
      }
    } else if (t->word == "begincidrange") {
      while (auto e = entry(lx, 3, "endcidrange")) {
        const Tok& lo = (*e)[0];
        const Tok& hi = (*e)[1];
        const auto cid = number((*e)[2]);
        if (lo.kind == TokKind::Hex && hi.kind == TokKind::Hex && cid &&
            out.cid_ranges.size() < CMAP_LIST_LIMIT) {
          out.cid_ranges.push_back({lo.code_value(), hi.code_value(), *cid});
        }
      }
    } else if (t->word == "begincidchar") {
      while (auto e = entry(lx, 2, "endcidchar")) {
        const Tok& code = (*e)[0];
        const auto cid = number((*e)[1]);
        if (code.kind == TokKind::Hex && cid && out.cid_ranges.size() < CMAP_LIST_LIMIT) {
          // A single character is stored as a range of one code and shares the limit of the
          // ranges.
          out.cid_ranges.push_back({code.code_value(), code.code_value(), *cid});
        }
      }
    }
  }
  // Shorter codes come first, and the stable sort keeps file order among ranges of equal length.
  std::stable_sort(
      out.code_space.begin(), out.code_space.end(),
      [](const CodeSpaceRange& a, const CodeSpaceRange& b) { return a.bytes < b.bytes; });
  return out;
}

namespace {

// Reads an array-form bfrange destination after its "[". False when the budget ran out.
bool read_range_array(Lexer& lx, Unicode& u, std::uint32_t& budget, std::uint32_t& order,
                      std::uint32_t low, std::uint32_t high) {
  // A reversed range maps nothing, but its array is read through to the "]" so that its elements
  // are not taken for the next entries.
  if (high < low) {
    while (auto t = lx.next()) {
      if (t->kind == TokKind::Close) break;
    }
    return true;
  }
  // Held in 64 bits so that stepping past a `high` of 0xFFFFFFFF ends the range instead of
  // wrapping to 0.
  std::uint64_t code = low;
  while (auto t = lx.next()) {
    if (t->kind == TokKind::Close) break;
    if (code > high) continue;  // surplus destinations are passed over
    if (t->kind == TokKind::Hex) {
      if (!add_explicit(u, budget, order, static_cast<std::uint32_t>(code), utf16(t->hex)))
        return false;
    }
    // An element that is no hex string still uses up its code: [<0041> /x <0043>] from code 5 maps
    // 5 and 7.
    ++code;
  }
  return true;
}

}  // namespace

// When the budget runs out, reading stops for good, while the mappings stored so far stay and are
// indexed.
void parse_to_unicode(std::string_view data, Unicode& unicode) {
  std::uint32_t budget = TO_UNICODE_BUDGET;
  std::uint32_t order = 0;
  Lexer lx(data);
  bool more = true;
  while (more) {
    auto t = lx.next();
    if (!t) break;
    if (t->is_word("beginbfchar")) {
      while (auto e = entry(lx, 2, "endbfchar")) {
        const Tok& src = (*e)[0];
        const Tok& dst = (*e)[1];
        // A malformed pair is passed over and the block goes on with the next one.
        if (src.kind != TokKind::Hex || dst.kind != TokKind::Hex) continue;
        if (!add_explicit(unicode, budget, order, src.code_value(), utf16(dst.hex))) {
          more = false;
          break;
        }
      }
    } else if (t->is_word("beginbfrange")) {
      while (auto e = entry(lx, 3, "endbfrange")) {
        const Tok& lo = (*e)[0];
        const Tok& hi = (*e)[1];
        const Tok& dst = (*e)[2];
        if (lo.kind != TokKind::Hex || hi.kind != TokKind::Hex) break;  // the block is abandoned
        const std::uint32_t low = lo.code_value();
        const std::uint32_t high = hi.code_value();
        bool ok = true;
        if (dst.kind == TokKind::Hex) {
          // Reversed ranges and those spanning BFRANGE_SPAN_LIMIT or more are ignored. A range of
          // one code is stored as an explicit entry, at half the cost of a range.
          if (high >= low && high - low < BFRANGE_SPAN_LIMIT) {
            ok = high == low ? add_explicit(unicode, budget, order, low, utf16(dst.hex))
                             : add_range(unicode, budget, order, low, high, code_units(dst.hex));
          }
        } else if (dst.kind == TokKind::Open) {
          ok = read_range_array(lx, unicode, budget, order, low, high);
        }
        if (!ok) {
          more = false;
          break;
        }
      }
    }
  }
  unicode.build_index();
}

}  // namespace folium_fonts::pdf
