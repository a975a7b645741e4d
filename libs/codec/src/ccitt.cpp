// Fax decoding: the run-length code tables of T.4 looked up thirteen bits at a time, the
// two-dimensional modes over the reference row's changing elements. Every read past the
// data's end is noticed; every mode code moves the row forward or ends the run, so a row
// cannot loop without consuming bits.

#include "folium/codec/ccitt.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <string_view>

namespace folium_codec {
namespace {

// Turns fax code bits into packed pixel rows in three steps. The code strings below are expanded
// once into lookup tables, from which `run` reads run lengths, while `mode` reads the
// two-dimensional codes. `row_1d` or `row_2d` then builds a row as a list of the columns where its
// colour changes, and `paint` turns that list into bits. `decode_ccitt` drives this row by row
// over one shared `Bits` cursor and swaps the finished list into `ref`, because a two-dimensional
// row can be read only against the row before it. The first row's reference is an empty list,
// meaning all white.
struct Code {
  std::string_view bits;
  int run;
};

// Terminating codes (runs 0 to 63) and make-up codes (multiples of 64).
constexpr Code kWhite[] = {
    {"00110101", 0},    {"000111", 1},      {"0111", 2},        {"1000", 3},
    {"1011", 4},        {"1100", 5},        {"1110", 6},        {"1111", 7},
    {"10011", 8},       {"10100", 9},       {"00111", 10},      {"01000", 11},
    {"001000", 12},     {"000011", 13},     {"110100", 14},     {"110101", 15},
    {"101010", 16},     {"101011", 17},     {"0100111", 18},    {"0001100", 19},
    {"0001000", 20},    {"0010111", 21},    {"0000011", 22},    {"0000100", 23},
    {"0101000", 24},    {"0101011", 25},    {"0010011", 26},    {"0100100", 27},
    {"0011000", 28},    {"00000010", 29},   {"00000011", 30},   {"00011010", 31},
    {"00011011", 32},   {"00010010", 33},   {"00010011", 34},   {"00010100", 35},
    {"00010101", 36},   {"00010110", 37},   {"00010111", 38},   {"00101000", 39},
    {"00101001", 40},   {"00101010", 41},   {"00101011", 42},   {"00101100", 43},
    {"00101101", 44},   {"00000100", 45},   {"00000101", 46},   {"00001010", 47},
    {"00001011", 48},   {"01010010", 49},   {"01010011", 50},   {"01010100", 51},
    {"01010101", 52},   {"00100100", 53},   {"00100101", 54},   {"01011000", 55},
    {"01011001", 56},   {"01011010", 57},   {"01011011", 58},   {"01001010", 59},
    {"01001011", 60},   {"00110010", 61},   {"00110011", 62},   {"00110100", 63},
    {"11011", 64},      {"10010", 128},     {"010111", 192},    {"0110111", 256},
    {"00110110", 320},  {"00110111", 384},  {"01100100", 448},  {"01100101", 512},
    {"01101000", 576},  {"01100111", 640},  {"011001100", 704}, {"011001101", 768},
    {"011010010", 832}, {"011010011", 896}, {"011010100", 960}, {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280},
    {"011011010", 1344}, {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536},
    {"010011010", 1600}, {"011000", 1664},   {"010011011", 1728},
};

// Separate from the white table because the same bits mean different runs: "11" opens several
// white codes but is a whole black run of 2. A caller therefore has to know the current colour
// before it can read a run.
constexpr Code kBlack[] = {
    {"0000110111", 0},    {"010", 1},           {"11", 2},            {"10", 3},
    {"011", 4},           {"0011", 5},          {"0010", 6},          {"00011", 7},
    {"000101", 8},        {"000100", 9},        {"0000100", 10},      {"0000101", 11},
    {"0000111", 12},      {"00000100", 13},     {"00000111", 14},     {"000011000", 15},
    {"0000010111", 16},   {"0000011000", 17},   {"0000001000", 18},   {"00001100111", 19},
    {"00001101000", 20},  {"00001101100", 21},  {"00000110111", 22},  {"00000101000", 23},
    {"00000010111", 24},  {"00000011000", 25},  {"000011001010", 26}, {"000011001011", 27},
    {"000011001100", 28}, {"000011001101", 29}, {"000001101000", 30}, {"000001101001", 31},
    {"000001101010", 32}, {"000001101011", 33}, {"000011010010", 34}, {"000011010011", 35},
    {"000011010100", 36}, {"000011010101", 37}, {"000011010110", 38}, {"000011010111", 39},
    {"000001101100", 40}, {"000001101101", 41}, {"000011011010", 42}, {"000011011011", 43},
    {"000001010100", 44}, {"000001010101", 45}, {"000001010110", 46}, {"000001010111", 47},
    {"000001100100", 48}, {"000001100101", 49}, {"000001010010", 50}, {"000001010011", 51},
    {"000000100100", 52}, {"000000110111", 53}, {"000000111000", 54}, {"000000100111", 55},
    {"000000101000", 56}, {"000001011000", 57}, {"000001011001", 58}, {"000000101011", 59},
    {"000000101100", 60}, {"000001011010", 61}, {"000001100110", 62}, {"000001100111", 63},
    {"0000001111", 64},     {"000011001000", 128},  {"000011001001", 192},
    {"000001011011", 256},  {"000000110011", 320},  {"000000110100", 384},
    {"000000110101", 448},  {"0000001101100", 512}, {"0000001101101", 576},
    {"0000001001010", 640}, {"0000001001011", 704}, {"0000001001100", 768},
    {"0000001001101", 832}, {"0000001110010", 896}, {"0000001110011", 960},
    {"0000001110100", 1024}, {"0000001110101", 1088}, {"0000001110110", 1152},
    {"0000001110111", 1216}, {"0000001010010", 1280}, {"0000001010011", 1344},
    {"0000001010100", 1408}, {"0000001010101", 1472}, {"0000001011010", 1536},
    {"0000001011011", 1600}, {"0000001100100", 1664}, {"0000001100101", 1728},
};

// The make-up codes both colours share, past 1728.
constexpr Code kShared[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},
    {"000000010010", 1984}, {"000000010011", 2048}, {"000000010100", 2112},
    {"000000010101", 2176}, {"000000010110", 2240}, {"000000010111", 2304},
    {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

// The length of the longest code in the tables. A longer entry would make `spare` in `fill`
// negative, so this has to grow with the tables.
constexpr int kPeek = 13;

// What a peek of `kPeek` bits resolves to: how many of those bits the code really uses, and the
// pixels it stands for. The largest run, 2560, fits the 16-bit field.
struct Entry {
  std::uint8_t length = 0;  // 0: no code starts with these bits
  std::int16_t run = 0;
};
using Table = std::array<Entry, 1u << kPeek>;

// Writes a code into each slot whose leading bits equal it, so one lookup finds it whatever
// follows. Black "11" has 11 spare bits and fills slots 6144 to 8191; a 13-bit code fills a single
// slot. No code is the start of another of the same colour, so the order of filling does not
// matter.
template <std::size_t N>
void fill(Table& table, const Code (&codes)[N]) {
  for (const Code& c : codes) {
    unsigned value = 0;
    for (char b : c.bits) value = value << 1 | (b == '1' ? 1u : 0u);
    const int spare = kPeek - static_cast<int>(c.bits.size());
    for (unsigned low = 0; low < (1u << spare); ++low)
      table[(value << spare) | low] = {static_cast<std::uint8_t>(c.bits.size()),
                                       static_cast<std::int16_t>(c.run)};
  }
}

// Both tables are function-local statics, built on the first call and shared by later ones. The
// shared make-up codes go into each, so `run` needs just one lookup per code.
const Table& table_for(bool black) {
  static const Table white = [] {
    Table t{};
    fill(t, kWhite);
    fill(t, kShared);
    return t;
  }();
  static const Table dark = [] {
    Table t{};
    fill(t, kBlack);
    fill(t, kShared);
    return t;
  }();
  return black ? dark : white;
}

// The V modes place the next change relative to b1: at it, or one to three pixels right (VR) or
// left (VL). Bad means that the next seven bits start no known mode.
enum class Mode { Pass, Horizontal, V0, VR1, VR2, VR3, VL1, VL2, VL3, Bad };

// Reads bits from the most significant down; a read past the end yields zeros and is
// remembered.
class Bits {
 public:
  // Holds a view and not a copy, so the data must stay alive while the reader is used.
  explicit Bits(std::span<const std::uint8_t> data) : data_(data) {}
  // Does not move the position. Callers may ask for more bits than remain, and so have to check
  // `short_of` or `over` before trusting a match near the end.
  unsigned peek(int n) const {
    unsigned v = 0;
    for (int i = 0; i < n; ++i) {
      const std::size_t at = pos_ + static_cast<std::size_t>(i);
      const std::size_t byte = at / 8;
      const unsigned bit = byte < data_.size() ? (data_[byte] >> (7 - at % 8)) & 1u : 0u;
      v = v << 1 | bit;
    }
    return v;
  }
  // Not clamped to the data's end; `over` relies on the position being able to pass it.
  void skip(std::size_t n) { pos_ += n; }
  // True only once more bits were consumed than exist. Having used exactly the last bit is not an
  // error, which is what sets this apart from `at_end`.
  bool over() const { return pos_ > data_.size() * 8; }
  bool at_end() const { return pos_ >= data_.size() * 8; }
  // Whether the next `n` bits reach past the end: a code that is none there was cut.
  bool short_of(int n) const { return pos_ + static_cast<std::size_t>(n) > data_.size() * 8; }
  // Rounds up to the next byte boundary: bit 9 becomes 16, while bit 8 stays where it is.
  void align() { pos_ = (pos_ + 7) / 8 * 8; }
  // Fill bits and an end-of-line code (eleven zeros and a one), when they come next.
  bool eol() {
    std::size_t zeros = 0;
    while (zeros < 4096 && pos_ + zeros < data_.size() * 8 && peek_at(pos_ + zeros) == 0) ++zeros;
    // Failing here leaves the position untouched, so the zeros just counted can still be read as
    // the start of an ordinary code. With four fill bits before the mark, `zeros` is 15 and 16
    // bits are consumed.
    if (zeros < 11 || pos_ + zeros >= data_.size() * 8) return false;
    pos_ += zeros + 1;
    return true;
  }

 private:
  unsigned peek_at(std::size_t at) const { return (data_[at / 8] >> (7 - at % 8)) & 1u; }
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

// Peeks seven bits, the longest mode code, and tests prefixes by shifting the unused low bits
// away: 0110101 shifted by 4 gives 011, so VR1 is returned and three bits are consumed. Bad
// consumes nothing, which lets `row_2d` measure `short_of(7)` from where the code began.
Mode mode(Bits& in) {
  const unsigned v = in.peek(7);
  auto take = [&](int n, Mode m) {
    in.skip(static_cast<std::size_t>(n));
    return m;
  };
  if (v & 0x40) return take(1, Mode::V0);
  if ((v >> 4) == 0b011) return take(3, Mode::VR1);
  if ((v >> 4) == 0b010) return take(3, Mode::VL1);
  if ((v >> 4) == 0b001) return take(3, Mode::Horizontal);
  if ((v >> 3) == 0b0001) return take(4, Mode::Pass);
  if ((v >> 1) == 0b000011) return take(6, Mode::VR2);
  if ((v >> 1) == 0b000010) return take(6, Mode::VL2);
  if (v == 0b0000011) return take(7, Mode::VR3);
  if (v == 0b0000010) return take(7, Mode::VL3);
  return Mode::Bad;
}

// One colour's run: make-up codes until a terminating one. -1 for a code that is none,
// -2 for one the data's end cut.
long run(Bits& in, bool black) {
  const Table& table = table_for(black);
  long total = 0;
  for (;;) {
    const Entry e = table[in.peek(kPeek)];
    // With fewer than 13 bits left the pattern was padded with zeros, so a miss counts as cut data
    // and not as a wrong code.
    if (e.length == 0) return in.short_of(kPeek) ? -2 : -1;
    // A match may also have used padding bits. A short code that fits in what remains is still
    // accepted, even though the peek reached past the end.
    if (in.short_of(e.length)) return -2;
    in.skip(e.length);
    total += e.run;
    // Runs below 64 are terminating codes and close the run. A run of 100 is the make-up code 64
    // followed by 36, and an exact 64 still needs the terminating code 0.
    if (e.run < 64) return total;
    // Stops an endless chain of make-up codes before the sum can overflow. The bound matches the
    // widest row `decode_ccitt` accepts.
    if (total > (1L << 24)) return -1;
  }
}

// `why` points at a string literal, and the row functions return pointers to static instances, so
// a failure stays valid after they return. A null pointer means success.
struct Failure {
  CodecErrorKind kind;
  const char* why;
};

// The changing elements of a row: where each run after the first begins, strictly
// increasing, the first at a change to black.
class Changes {
 public:
  void clear() { at_.clear(); }
  // A change at the place of the last one cancels it: a run of no pixels.
  void push(std::uint32_t x) {
    // Cancelling keeps the parity right: even entries turn black and odd ones white. A white run
    // of 0 pushes 0, so the row starts black; a black run of 0 after it removes that entry again.
    if (!at_.empty() && at_.back() == x) at_.pop_back();
    else at_.push_back(x);
  }
  std::size_t size() const { return at_.size(); }
  std::uint32_t operator[](std::size_t i) const { return at_[i]; }
  const std::vector<std::uint32_t>& all() const { return at_; }
  void reserve(std::size_t n) { at_.reserve(n); }
  void swap(Changes& other) { at_.swap(other.at_); }

 private:
  std::vector<std::uint32_t> at_;
};

// Takes entries in pairs, black from the even one up to the odd one, and a missing last entry
// means black to the row's edge. With 10 columns, changes 3 and 6 and `black_is_1`, the bytes are
// 0x1C 0x00. Padding bits after the last column keep the white value.
void paint(std::uint8_t* row, const Changes& changes, std::uint32_t columns, bool black_is_1) {
  // Start white everywhere, then each black run.
  const std::size_t bytes = (std::size_t{columns} + 7) / 8;
  std::fill(row, row + bytes, black_is_1 ? 0x00 : 0xFF);
  for (std::size_t i = 0; i < changes.size(); i += 2) {
    const std::uint32_t from = changes[i];
    const std::uint32_t to = i + 1 < changes.size() ? changes[i + 1] : columns;
    for (std::uint32_t x = from; x < to && x < columns; ++x) {
      const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
      if (black_is_1) row[x / 8] |= bit;
      else row[x / 8] &= static_cast<std::uint8_t>(~bit);
    }
  }
}

// A one-dimensional row: alternating runs from white.
const Failure* row_1d(Bits& in, Changes& cur, std::uint32_t columns) {
  static constexpr Failure bad{CodecErrorKind::Corrupt, "a run-length code is not valid"};
  static constexpr Failure cut{CodecErrorKind::Truncated, "the fax data ends early"};
  cur.clear();
  std::uint32_t x = 0;
  bool black = false;
  while (x < columns) {
    const long r = run(in, black);
    if (r < 0) return r == -2 ? &cut : &bad;
    // A run that overshoots is clipped to the row's edge. The edge itself is not stored as a
    // change, since `paint` and `row_2d` take `columns` wherever an entry is missing.
    x = static_cast<std::uint32_t>(std::min<long>(columns, x + r));
    if (x < columns) cur.push(x);
    black = !black;
  }
  return nullptr;
}

// A two-dimensional row against the reference row's changes.
const Failure* row_2d(Bits& in, const Changes& ref, Changes& cur, std::uint32_t columns) {
  static constexpr Failure bad{CodecErrorKind::Corrupt, "a two-dimensional code is not valid"};
  static constexpr Failure cut{CodecErrorKind::Truncated, "the fax data ends early"};
  cur.clear();
  // Starts one pixel left of the row, so that a reference change at column 0 still counts as right
  // of a0.
  long a0 = -1;
  bool black = false;
  // Only ever moves forward, which is sound because a0 never decreases within a row.
  std::size_t hint = 0;  // the reference changes before it lie left of a0
  const auto& r = ref.all();
  while (a0 < static_cast<long>(columns)) {
    // b1: the first change right of a0 to the colour opposite a0's; b2 the one after.
    while (hint < r.size() && static_cast<long>(r[hint]) <= a0) ++hint;
    std::size_t i = hint;
    // Even reference entries turn black, so a white a0 needs an even index and a black one an odd
    // index. The colours alternate, so one step is enough.
    if (i < r.size() && (i % 2 == 1) != black) ++i;
    const long b1 = i < r.size() ? r[i] : columns;
    const long b2 = i + 1 < r.size() ? r[i + 1] : columns;
    const Mode m = mode(in);
    // A mode code may have matched partly on padding zeros, so this check comes before the result
    // is used.
    if (in.over()) return &cut;
    long a1 = 0;
    switch (m) {
      case Mode::Pass:
        // Colour stays the same and no change is recorded: the current run simply continues
        // beneath b2, and the next code settles where it ends.
        a0 = b2;
        continue;
      case Mode::Horizontal: {
        const long first = run(in, black);
        const long second = first < 0 ? first : run(in, !black);
        if (second < 0) return second == -2 ? &cut : &bad;
        // Column -1 is only a notional start, so runs are measured from 0. At the row's start,
        // runs of 3 and 2 record changes at 3 and 5. After two runs the colour is back to what it
        // was, so `black` is not flipped.
        const long start = std::max(a0, 0L);
        const long x1 = std::min<long>(columns, start + first);
        const long x2 = std::min<long>(columns, x1 + second);
        if (x1 < columns) cur.push(static_cast<std::uint32_t>(x1));
        if (x2 < columns) cur.push(static_cast<std::uint32_t>(x2));
        a0 = x2;
        continue;
      }
      case Mode::V0: a1 = b1; break;
      case Mode::VR1: a1 = b1 + 1; break;
      case Mode::VR2: a1 = b1 + 2; break;
      case Mode::VR3: a1 = b1 + 3; break;
      case Mode::VL1: a1 = b1 - 1; break;
      case Mode::VL2: a1 = b1 - 2; break;
      case Mode::VL3: a1 = b1 - 3; break;
      case Mode::Bad: return in.short_of(7) ? &cut : &bad;
    }
    // Rejects a change left of a0 or outside the row, which would break the increasing order of
    // the list. Example: 8 columns, reference changes 3 and 6, bits 1 011 1. V0 gives 3, VR1 gives
    // 6 + 1 = 7, and V0 then lands on the edge, 8, so the new row's changes are 3 and 7.
    if (a1 < std::max(a0, 0L) || a1 > static_cast<long>(columns)) return &bad;
    if (a1 < static_cast<long>(columns)) cur.push(static_cast<std::uint32_t>(a1));
    a0 = a1;
    black = !black;
  }
  return nullptr;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, CodecError> decode_ccitt(std::span<const std::uint8_t> data,
                                                                  const CcittParams& params,
                                                                  std::uint32_t rows,
                                                                  const Limits& limits) {
  const std::uint64_t width = params.columns;
  // A height in the parameters takes precedence over the caller's `rows`.
  const std::uint64_t height = params.rows != 0 ? params.rows : rows;
  if (width == 0 || height == 0)
    return std::unexpected(CodecError{CodecErrorKind::Layout, "the fax picture has no size"});
  // Whole bytes per row: 1728 columns take 216 bytes, 10 columns take 2.
  const std::uint64_t stride = (width + 7) / 8;
  // Checked before anything is allocated. The fixed cap of 2^24 a side applies even when the
  // caller sets no limits, and keeps the column arithmetic in `long` within range.
  if ((limits.max_side != 0 && (width > limits.max_side || height > limits.max_side)) ||
      width > (1u << 24) || height > (1u << 24) || width * height > limits.max_pixels ||
      stride * height > limits.max_bytes)
    return std::unexpected(CodecError{CodecErrorKind::TooLarge, ""});
  std::vector<std::uint8_t> out;
  Changes ref, cur;
  try {
    out.resize(stride * height);
    ref.reserve(64);
    cur.reserve(64);
  } catch (const std::bad_alloc&) {
    return std::unexpected(CodecError{CodecErrorKind::NoMemory, "not enough memory for the rows"});
  }
  const auto columns = static_cast<std::uint32_t>(width);
  Bits in(data);
  for (std::uint64_t y = 0; y < height; ++y) {
    bool two_d = params.k < 0;
    if (params.k >= 0) {
      // An end-of-line code may lead any row, required or not; a run of them, or a row
      // that starts where the data ends, is the end of the picture.
      const bool had_eol = in.eol();
      // Twelve bits equal to 1 are a second end-of-line code directly after the first. Rows are
      // still owed inside this loop, so the end mark is reported as Truncated.
      if (had_eol && params.k == 0 && in.peek(12) == 1 && in.eol())
        return std::unexpected(CodecError{CodecErrorKind::Truncated, "the fax data ends early"});
      // When an end-of-line code was found, the row starts right after it, so alignment applies
      // only without one. The first row already starts on a byte.
      if (!had_eol && params.byte_align && y > 0) in.align();
      if (params.k > 0) {
        // In mixed coding one tag bit precedes each row: 1 for one-dimensional, 0 for
        // two-dimensional. It has to be consumed before looking for another end-of-line code,
        // because the tag sits between the two.
        two_d = in.peek(1) == 0;
        in.skip(1);
        if (had_eol && in.peek(12) == 1)
          return std::unexpected(CodecError{CodecErrorKind::Truncated, "the fax data ends early"});
      }
    } else {
      if (params.byte_align && y > 0) in.align();
      // The end-of-block mark: two end-of-line codes.
      if (in.peek(12) == 1 && in.eol())
        return std::unexpected(CodecError{CodecErrorKind::Truncated, "the fax data ends early"});
    }
    // Tested after marks and alignment were skipped, since either can use up the last bits.
    if (in.at_end())
      return std::unexpected(CodecError{CodecErrorKind::Truncated, "the fax data ends early"});
    const Failure* failed = two_d ? row_2d(in, ref, cur, columns) : row_1d(in, cur, columns);
    if (failed != nullptr) return std::unexpected(CodecError{failed->kind, failed->why});
    paint(out.data() + y * stride, cur, columns, params.black_is_1);
    // Done after painting, and for one-dimensional rows too, since the next row may be
    // two-dimensional. The old reference list becomes `cur`, which the row functions clear first,
    // so its storage is reused.
    ref.swap(cur);
  }
  return out;
}

}  // namespace folium_codec
