#pragma once
// Reading of the CMap streams inside PDF font dictionaries: ToUnicode maps (code to
// text) and embedded Type0 encodings (code-space ranges and code-to-CID ranges).
// Both readers are lenient and bounded: they skip what they cannot read and stop
// at fixed budgets, so a hostile CMap costs a known amount of memory and time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace folium_fonts::pdf {

// Total cost one ToUnicode stream may spend: an explicit entry costs 1, a range 2.
inline constexpr std::uint32_t TO_UNICODE_BUDGET = 1'048'576;
// Most code-space ranges and most CID ranges an encoding CMap keeps (each).
inline constexpr std::size_t CMAP_LIST_LIMIT = 65'536;
// Most codes one bfrange entry may cover.
inline constexpr std::uint32_t BFRANGE_SPAN_LIMIT = 65'536;
inline constexpr std::uint32_t NO_RANGE = 0xFFFFFFFF;

enum class TokKind : std::uint8_t { Word, Hex, Open, Close, Bad };

// One CMap token. A Word is a slice of the input (regular word, name with its slash,
// literal string with its parentheses, "<<", ">>" or one of ")", "{", "}", ">");
// a Hex holds the decoded bytes of a valid hexadecimal string.
struct Tok {
  TokKind kind = TokKind::Bad;
  std::string_view word;  // Word only
  std::string hex;        // Hex only

  bool is_word(std::string_view w) const { return kind == TokKind::Word && word == w; }
  // The bytes read big-endian into 32 bits; of a longer string only the last 4 bytes.
  std::uint32_t code_value() const;
};

// The PostScript-like tokenizer of CMap streams.
class Lexer {
 public:
  explicit Lexer(std::string_view input) : in_(input) {}
  // The next token, or nothing at the end of input.
  std::optional<Tok> next();

 private:
  std::string_view in_;
  std::size_t pos_ = 0;
};

// Up to `count` (2 or 3) tokens of a block entry, or nothing when the block's end
// word (consumed) or the end of input comes first.
std::optional<std::vector<Tok>> entry(Lexer& lexer, std::size_t count, std::string_view end);

// An unsigned decimal Word (optional leading "+") that fits 32 bits.
std::optional<std::uint32_t> number(const Tok& tok);

// Big-endian 16-bit units (a last odd byte b is the unit b*256) decoded as UTF-16,
// unpaired surrogates as U+FFFD; the result is UTF-8.
std::string utf16(std::string_view bytes);
// The same pairing into units, without decoding.
std::vector<std::uint16_t> code_units(std::string_view bytes);

// One bfrange entry whose destination string covers several codes.
struct BfRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::vector<std::uint16_t> dest;
  std::uint32_t order = 0;

  // The text of `code`: the destination with its last unit advanced by the offset.
  std::string text_at(std::uint32_t code) const;
  void append_text_at(std::uint32_t code, std::string& out) const;
};

struct RangeSpan {
  std::uint32_t start = 0;
  bool served = false;
  std::uint32_t range = NO_RANGE;
};

// The code-to-text mapping of one font. Built once, then read-only.
struct Unicode {
  // Texts that a simple font's encoding gives (base table and /Differences).
  std::unordered_map<std::uint32_t, std::string> encoding_map;
  // bfchar entries and single-code or array-form bfrange entries: (order, text).
  std::unordered_map<std::uint32_t, std::pair<std::uint32_t, std::string>> explicit_map;
  // bfrange entries whose destination covers several codes, in reading order.
  std::vector<BfRange> ranges;
  // Index over `ranges` and `explicit_map`, made by `build_index`.
  std::vector<std::uint32_t> range_table;
  std::vector<RangeSpan> range_spans;
  std::vector<std::uint64_t> explicit_bits;

  // An empty mapping.
  static Unicode make_default() { return Unicode{}; }
  // The text of `code`: the ToUnicode definition read last wins; the encoding only
  // speaks for codes the ToUnicode map does not cover.
  std::optional<std::string> text(std::uint32_t code) const;
  // Appends the text of `code` to `out` without an intermediate copy; false when none.
  bool append_text(std::uint32_t code, std::string& out) const;
  // Rebuilds the lookup index after `explicit_map` or `ranges` changed.
  void build_index();
};

struct CodeSpaceRange {
  std::size_t bytes = 0;
  std::string low;
  std::string high;
  bool operator==(const CodeSpaceRange&) const = default;
};

struct CidRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint32_t cid = 0;
  bool operator==(const CidRange&) const = default;
};

struct CMapRead {
  std::vector<CodeSpaceRange> code_space;  // sorted by byte count, stable
  std::vector<CidRange> cid_ranges;        // in reading order
};

// Reads the code-space and CID ranges of an embedded encoding CMap.
CMapRead parse_cmap(std::string_view data);

// Reads the bfchar and bfrange entries of a ToUnicode CMap into `unicode` and
// builds its index; stops (keeping what was read) when the budget is spent.
void parse_to_unicode(std::string_view data, Unicode& unicode);

// Stores an explicit entry; false (nothing stored) when the budget is exhausted.
bool add_explicit(Unicode& unicode, std::uint32_t& budget, std::uint32_t& order, std::uint32_t code,
                  std::string text);
// Stores a range; false (nothing stored) when the budget is exhausted.
bool add_range(Unicode& unicode, std::uint32_t& budget, std::uint32_t& order, std::uint32_t first,
               std::uint32_t last, std::vector<std::uint16_t> units);

}  // namespace folium_fonts::pdf
