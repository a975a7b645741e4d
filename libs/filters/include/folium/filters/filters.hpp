#pragma once
// Stream filters: decode the encoded bytes of a PDF stream through its filter chain,
// every stage bounded by a byte limit, and compress bytes with Flate for the writer.
//
// Bytes: inputs are std::span<const std::uint8_t> (`ByteView`), outputs are owned
// std::vector<std::uint8_t> (`ByteVec`). Every function is pure and thread-safe.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace folium_filters {

using ByteView = std::span<const std::uint8_t>;
using ByteVec = std::vector<std::uint8_t>;

// One filter kind. Image codecs, Crypt and unknown names are recognised but never
// decoded here: a chain naming one is refused as a whole.
class Filter {
 public:
  enum class Kind : std::uint8_t {
    Flate,
    Lzw,
    AsciiHex,
    Ascii85,
    RunLength,
    Dct,
    Jpx,
    Jbig2,
    CcittFax,
    Crypt,
    Other,
  };

  // A known kind (for `Other` the name is empty; prefer `other`).
  Filter(Kind kind = Kind::Other) : kind_(kind) {}  // NOLINT: implicit on purpose
  // An unrecognised filter carrying its name as text.
  static Filter other(std::string name);
  // A filter name as raw bytes (one leading "/" dropped) to its kind; full names and
  // the usual abbreviations (Fl, LZW, AHx, A85, RL, DCT, CCF) are matched exactly.
  // Anything else is `Other` with the name as UTF-8 text (invalid bytes become U+FFFD).
  static Filter from_name(ByteView name);
  static Filter from_name(std::string_view name);

  Kind kind() const { return kind_; }
  // The name text of an `Other` filter (empty for every other kind).
  const std::string& other_name() const { return other_; }
  // The full name, also the display name in every message: "FlateDecode", ...;
  // for `Other` its own name text.
  std::string full_name() const;
  std::string display_name() const { return full_name(); }
  // True for the five kinds decoded here.
  bool decodable() const;

  bool operator==(const Filter&) const = default;

 private:
  Kind kind_;
  std::string other_;
};

// The five decode parameters of one filter, with their defaults.
struct Params {
  std::int64_t predictor = 1;           // /Predictor
  std::int64_t colors = 1;              // /Colors
  std::int64_t bits_per_component = 8;  // /BitsPerComponent
  std::int64_t columns = 1;             // /Columns
  std::int64_t early_change = 1;        // /EarlyChange
  bool operator==(const Params&) const = default;
};

// One (filter, parameters) stage; a chain is applied first pair first.
using Stage = std::pair<Filter, Params>;
using Chain = std::vector<Stage>;
using ChainView = std::span<const Stage>;

// The error of a filter stage. `message` gives its display text.
struct FilterError {
  enum class Kind : std::uint8_t { Corrupt, Limit, Unsupported };
  Kind kind = Kind::Corrupt;
  std::string name;       // Corrupt: the filter's full name; Unsupported: the filter's name
  std::string detail;     // Corrupt only
  std::size_t limit = 0;  // Limit only

  static FilterError corrupt(std::string name, std::string detail);
  static FilterError limit_exceeded(std::size_t limit);
  static FilterError unsupported(std::string name);

  // "{name}: corrupt data: {detail}", "decoded output exceeds the limit of {limit} bytes"
  // or "unsupported filter: {name}".
  std::string message() const;
  bool operator==(const FilterError&) const = default;
};

// The display text of an error (the same as `error.message()`).
std::string message(const FilterError& error);

// A stage that failed: the bytes it produced before the failure (always empty for a
// Limit error) and the error.
struct Failure {
  ByteVec partial;
  FilterError error;
};

// The result of tolerant decoding: the bytes and whether any stage reported corrupt data.
struct Decoded {
  ByteVec bytes;
  bool damaged = false;
};

// Strict decoding: the first failure of any stage is the result. `limit` bounds the
// output of every stage separately (exactly `limit` bytes pass, one more fails).
std::expected<ByteVec, FilterError> decode(ChainView chain, ByteView data, std::size_t limit);

// Tolerant decoding: a stage reporting corrupt data hands its partial output on and the
// result is marked damaged; Limit and Unsupported errors are still the result.
std::expected<Decoded, FilterError> decode_tolerant(ChainView chain, ByteView data,
                                                    std::size_t limit);

// The bytes compressed as a zlib stream (up to a kilobyte with the fixed codes, longer
// inputs by zlib at level 6). Never fails.
ByteVec encode_flate(ByteView data);

// The single decoders, each bounded by `limit` and reporting the output so far on
// corrupt data. Flate and LZW here do not apply a predictor.
namespace flate {
// Raw Deflate data (no zlib header) inflated.
std::expected<ByteVec, Failure> inflate_raw(ByteView data, std::size_t limit);
// A FlateDecode stage body: zlib-wrapped or raw Deflate, Adler-32 not checked.
std::expected<ByteVec, Failure> decode(ByteView data, std::size_t limit);
// Zlib compression, as `encode_flate`.
ByteVec encode(ByteView data);
}  // namespace flate

namespace lzw {
std::expected<ByteVec, Failure> decode(ByteView data, std::size_t limit, std::int64_t early_change);
}

namespace ascii_hex {
std::expected<ByteVec, Failure> decode(ByteView data, std::size_t limit);
}

namespace ascii85 {
std::expected<ByteVec, Failure> decode(ByteView data, std::size_t limit);
}

namespace runlength {
std::expected<ByteVec, Failure> decode(ByteView data, std::size_t limit);
}

namespace predictor {
// Undoes the TIFF (2) or PNG (10-15) predictor named by `params`; 1 returns the bytes
// unchanged. `filter_name` names the stage in error messages.
std::expected<ByteVec, Failure> decode(const Params& params, ByteView data,
                                       std::string_view filter_name);
}  // namespace predictor

}  // namespace folium_filters
