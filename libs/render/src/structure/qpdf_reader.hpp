#pragma once
// The boundary between the structure library and the qpdf reader module, which is loaded
// the first time a document needs qpdf: libqpdf and the libraries it drags in (TLS,
// big numbers, IDN) cost every process several milliseconds before main when linked, and
// most processes never read a document through qpdf. Only standard types cross this
// boundary, no exception does, and the module links nothing of ours, so the module and
// the program agree on nothing but this header and the C++ runtime.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace folium_qpdf_reader {

// Bumped whenever anything in this header changes, so that a stale module is refused
// instead of misread.
inline constexpr std::uint32_t INTERFACE_VERSION = 1;

// Deepest nesting a conversion accepts, counted as the structure library counts it: an
// array level adds 1, a dictionary 2 (a stream's dictionary too).
inline constexpr std::uint32_t MAX_DEPTH = 100;

// One object as plain data. A reference is never followed: it stays a reference.
struct Value {
  enum class Kind : std::uint8_t {
    Null,
    Boolean,
    Integer,
    Real,
    String,
    Name,
    Array,
    Dictionary,
    Stream,
    Reference
  };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;
  double real = 0;
  // A string's bytes, a name's bytes without its slash.
  std::string text;
  // An array's items, or a dictionary's (a stream's dictionary's) values under `keys`.
  std::vector<std::string> keys;
  std::vector<Value> items;
  // A stream's data, still encoded.
  std::vector<std::uint8_t> data;
  std::uint32_t num = 0;
  std::uint16_t gen = 0;
};

struct Error {
  enum class Kind : std::uint8_t {
    Reader,        // text: qpdf's message, or a fixed one when it gave none
    Password,      // the document needs a password (another one than the one given)
    NestingLimit,  // an object nests deeper than MAX_DEPTH
    DecodeLimit,   // the decoded data grew past the caller's limit
    NotStream,     // found: the kind of the object that is no stream
  };
  Kind kind = Kind::Reader;
  std::string text;
  Value::Kind found = Value::Kind::Null;
};

template <class T>
using Outcome = std::expected<T, Error>;

// One document open in qpdf. The bytes given to `open` must outlive the reader.
class Reader {
 public:
  virtual ~Reader() = default;
  // The objects the cross-reference table lists as in use (in the file or in an object
  // stream), as number and generation.
  virtual const std::vector<std::pair<std::uint32_t, std::uint16_t>>& listed() const = 0;
  // The trailer's dictionary.
  virtual const Value& trailer() const = 0;
  virtual bool encrypted() const = 0;
  // Object `num` `gen` as qpdf reads it (null when absent); values inside that are
  // indirect stay references.
  virtual Outcome<Value> object(std::uint32_t num, std::uint16_t gen) = 0;
  // The data of stream `num` `gen` through qpdf's lossless filters, failing with
  // DecodeLimit as soon as more than `limit` bytes come out.
  virtual Outcome<std::vector<std::uint8_t>> decoded(std::uint32_t num, std::uint16_t gen,
                                                     std::uint64_t limit) = 0;
};

struct Entry {
  std::uint32_t version = 0;
  Outcome<std::unique_ptr<Reader>> (*open)(std::span<const std::uint8_t> bytes,
                                           const std::optional<std::string>& password) = nullptr;
};

// The one symbol the module exports.
inline constexpr const char* ENTRY_SYMBOL = "folium_qpdf_reader_entry";
using EntryFunction = const Entry* (*)();

}  // namespace folium_qpdf_reader
