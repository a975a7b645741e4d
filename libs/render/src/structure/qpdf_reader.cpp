// The qpdf reader module: qpdf's reading of a document as plain values. qpdf reads a
// missing object as null, so existence is decided by its cross-reference table; it throws
// C++ exceptions, which stop here and become error values; its warnings are collected,
// never printed. Built as a module of its own that the program loads on first use.

#define POINTERHOLDER_TRANSITION 4
#include "qpdf_reader.hpp"

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>

namespace folium_qpdf_reader {

namespace {

// Collects decoded bytes and stops the decoder once more than `limit` bytes arrive:
// qpdf catches the exception and reports failure, and `exceeded` tells the two apart.
class LimitedSink final : public Pipeline {
 public:
  // The null next pipeline makes this the end of the chain: bytes stay here and are not passed on.
  explicit LimitedSink(std::uint64_t limit)
      : Pipeline("folium-limited-sink", nullptr), limit_(limit) {}
  void write(unsigned char const* data, size_t len) override {
    // bytes never outgrows limit_, so the subtraction cannot wrap, whereas adding len to the size
    // could. With a limit of 10 and 8 bytes held, a write of 3 is refused because 3 > 2, and
    // nothing of it is kept. Once exceeded is set, even an empty write throws.
    if (exceeded || len > limit_ - bytes.size()) {
      exceeded = true;
      throw std::length_error("decoded stream data over its limit");
    }
    bytes.insert(bytes.end(), data, data + len);
  }
  // Nothing is buffered and no next pipeline waits, so there is nothing to flush.
  void finish() override {}

  std::vector<std::uint8_t> bytes;
  bool exceeded = false;

 private:
  std::uint64_t limit_;
};

Error reader_error(std::string text) { return Error{Error::Kind::Reader, std::move(text), {}}; }

// Yields nothing for an id that does not fit the plain types: object numbers start at 1 and a
// generation must fit 16 bits, so 65535 passes and 65536 does not. The check must precede the
// casts, which would otherwise wrap silently.
std::optional<std::pair<std::uint32_t, std::uint16_t>> id_of(const QPDFObjGen& og) {
  if (og.getObj() <= 0 || og.getGen() < 0 ||
      og.getGen() > std::numeric_limits<std::uint16_t>::max()) {
    return std::nullopt;
  }
  return std::pair{static_cast<std::uint32_t>(og.getObj()),
                   static_cast<std::uint16_t>(og.getGen())};
}

// qpdf names carry their slash.
std::string strip_slash(const std::string& name) {
  return !name.empty() && name[0] == '/' ? name.substr(1) : name;
}

// Declared early because convert and convert_dict call each other.
Outcome<Value> convert(QPDFObjectHandle h, std::uint32_t depth, bool top);

// Fills `out`'s keys and items from dictionary `h`.
Outcome<void> convert_dict(QPDFObjectHandle h, std::uint32_t depth, Value& out) {
  // A dictionary costs two levels: convert passes depth + 1 here, and each value gets one more.
  // Dictionaries nested from depth 0 sit at 0, 2, 4 and so on, so the 50th, at 98, passes, while
  // the 51st, at 100, arrives here with 101 and is refused even when empty.
  if (depth > MAX_DEPTH) return std::unexpected(Error{Error::Kind::NestingLimit, {}, {}});
  for (auto& [key, value] : h.getDictAsMap()) {
    auto c = convert(value, depth + 1, false);
    if (!c) return std::unexpected(c.error());
    // Key and value are appended together, and only after the value converted, so keys[i] always
    // belongs to items[i].
    out.keys.push_back(strip_slash(key));
    out.items.push_back(std::move(*c));
  }
  return {};
}

Outcome<Value> convert(QPDFObjectHandle h, std::uint32_t depth, bool top) {
  if (depth > MAX_DEPTH) return std::unexpected(Error{Error::Kind::NestingLimit, {}, {}});
  Value out;
  // An object fetched by its number is itself indirect, so without top it would come back as a
  // reference to itself. Below the top, stopping at references is also what keeps cyclic documents
  // from recursing. A reference whose id does not fit stays Null.
  if (!top && h.isIndirect()) {
    if (auto id = id_of(h.getObjGen())) {
      out.kind = Value::Kind::Reference;
      out.num = id->first;
      out.gen = id->second;
    }
    return out;
  }
  switch (h.getTypeCode()) {
    case ::ot_boolean:
      out.kind = Value::Kind::Boolean;
      out.boolean = h.getBoolValue();
      break;
    case ::ot_integer:
      out.kind = Value::Kind::Integer;
      out.integer = static_cast<std::int64_t>(h.getIntValue());
      break;
    case ::ot_real:
      out.kind = Value::Kind::Real;
      out.real = h.getNumericValue();
      break;
    case ::ot_string:
      out.kind = Value::Kind::String;
      out.text = h.getStringValue();
      break;
    case ::ot_name:
      out.kind = Value::Kind::Name;
      out.text = strip_slash(h.getName());
      break;
    case ::ot_array: {
      out.kind = Value::Kind::Array;
      int n = h.getArrayNItems();
      // A negative count cast to size_t would ask for an enormous reservation.
      out.items.reserve(static_cast<std::size_t>(std::max(n, 0)));
      for (int i = 0; i < n; ++i) {
        auto c = convert(h.getArrayItem(i), depth + 1, false);
        if (!c) return std::unexpected(c.error());
        out.items.push_back(std::move(*c));
      }
      break;
    }
    case ::ot_dictionary: {
      out.kind = Value::Kind::Dictionary;
      if (auto d = convert_dict(h, depth + 1, out); !d) return std::unexpected(d.error());
      break;
    }
    case ::ot_stream: {
      out.kind = Value::Kind::Stream;
      // The stream's dictionary fills the same keys and items that a plain dictionary uses, and
      // costs the same two levels.
      if (auto d = convert_dict(h.getDict(), depth + 1, out); !d) {
        return std::unexpected(d.error());
      }
      // The bytes are copied because qpdf's buffer type must not cross the module boundary.
      // Without a buffer, data stays empty.
      if (auto raw = h.getRawStreamData()) {
        out.data.assign(raw->getBuffer(), raw->getBuffer() + raw->getSize());
      }
      break;
    }
    default:
      // Any other type code leaves the default Null.
      break;
  }
  return out;
}

class QpdfReader final : public Reader {
 public:
  const std::vector<std::pair<std::uint32_t, std::uint16_t>>& listed() const override {
    return listed_;
  }
  const Value& trailer() const override { return trailer_; }
  bool encrypted() const override { return encrypted_; }

  static Outcome<std::unique_ptr<Reader>> open(std::span<const std::uint8_t> bytes,
                                               const std::optional<std::string>& password);

  // Starts from a Null value that either the conversion or an error replaces. Both paths reach
  // drop_warnings, so a failed read leaves no warnings behind for a later call.
  Outcome<Value> object(std::uint32_t num, std::uint16_t gen) override {
    Outcome<Value> converted = Value{};
    try {
      converted = convert(qpdf_.getObjectByID(static_cast<int>(num), gen), 0, true);
    } catch (const std::exception& e) {
      converted = std::unexpected(reader_error(e.what()));
    } catch (...) {
      converted = std::unexpected(reader_error("the object could not be read"));
    }
    drop_warnings();
    return converted;
  }

  // Decodes afresh on each call and keeps no result. Failures are told apart in order: not a
  // stream, over the limit, then a filter failure.
  Outcome<std::vector<std::uint8_t>> decoded(std::uint32_t num, std::uint16_t gen,
                                             std::uint64_t limit) override {
    try {
      QPDFObjectHandle h = qpdf_.getObjectByID(static_cast<int>(num), gen);
      if (!h.isStream()) {
        // Converted only to learn the kind for the error; if that fails too, Null is reported.
        auto found = convert(h, 0, true);
        return std::unexpected(
            Error{Error::Kind::NotStream, {}, found ? found->kind : Value::Kind::Null});
      }
      // Empties the list first, so that the warnings fetched after the decode belong to this
      // stream and the last one can serve as its error message.
      drop_warnings();
      LimitedSink sink(limit);
      bool attempted = false;
      bool ok = h.pipeStreamData(&sink, &attempted, 0, qpdf_dl_specialized, false, false);
      auto warnings = qpdf_.getWarnings();
      // Must come before the test of ok: the sink's exception also makes qpdf report failure, and
      // the limit would then look like a broken filter.
      if (sink.exceeded) return std::unexpected(Error{Error::Kind::DecodeLimit, {}, {}});
      // When attempted is false the filters were not applied and the sink holds data that is still
      // encoded, so success alone is not enough.
      if (!ok || !attempted) {
        if (!warnings.empty()) return std::unexpected(reader_error(warnings.back().what()));
        return std::unexpected(reader_error("the stream's filters cannot be decoded"));
      }
      // A member of a local is not moved implicitly on return; without std::move the whole buffer
      // would be copied.
      return std::move(sink.bytes);
    } catch (const std::exception& e) {
      return std::unexpected(reader_error(e.what()));
    } catch (...) {
      return std::unexpected(reader_error("the stream could not be read"));
    }
  }

 private:
  // qpdf keeps every warning; clearing after each step keeps a damaged file's stream of
  // warnings from growing without bound.
  void drop_warnings() { (void)qpdf_.getWarnings(); }

  // Stays open for the reader's lifetime because object and decoded read from it on demand. The
  // three fields below are filled once, in open, and do not change afterwards.
  QPDF qpdf_;
  std::vector<std::pair<std::uint32_t, std::uint16_t>> listed_;
  Value trailer_;
  bool encrypted_ = false;
};

Outcome<std::unique_ptr<Reader>> QpdfReader::open(std::span<const std::uint8_t> bytes,
                                                  const std::optional<std::string>& password) {
  try {
    auto reader = std::make_unique<QpdfReader>();
    QPDF& qpdf = reader->qpdf_;
    // A logger of its own, because qpdf's default one is shared: discarding output there would
    // silence other users of qpdf in the process.
    auto logger = QPDFLogger::create();
    logger->setInfo(logger->discard());
    logger->setWarn(logger->discard());
    logger->setError(logger->discard());
    qpdf.setLogger(logger);
    qpdf.setSuppressWarnings(true);
    // An empty span may carry a null pointer, so qpdf gets the address of a real byte together
    // with size 0.
    static const char empty = 0;
    const char* data = bytes.empty() ? &empty : reinterpret_cast<const char*>(bytes.data());
    qpdf.processMemoryFile("document", data, bytes.size(), password ? password->c_str() : nullptr);
    for (const auto& [og, entry] : qpdf.getXRefTable()) {
      // Type 1 entries lie directly in the file and type 2 entries in an object stream; free
      // entries are skipped.
      if (entry.getType() != 1 && entry.getType() != 2) continue;
      if (auto id = id_of(og)) reader->listed_.push_back(*id);
    }
    reader->trailer_.kind = Value::Kind::Dictionary;
    // Enters at depth 0 without going through convert, so the trailer's values start at depth 1,
    // not 2.
    if (auto t = convert_dict(qpdf.getTrailer(), 0, reader->trailer_); !t) {
      return std::unexpected(t.error());
    }
    reader->encrypted_ = qpdf.isEncrypted();
    reader->drop_warnings();
    return std::unique_ptr<Reader>(std::move(reader));
  } catch (const QPDFExc& e) {
    // QPDFExc derives from a standard exception, so its handler has to stand first; the general
    // one would lose the error code that marks a password failure.
    if (e.getErrorCode() == qpdf_e_password) {
      return std::unexpected(Error{Error::Kind::Password, {}, {}});
    }
    return std::unexpected(reader_error(e.what()));
  } catch (const std::exception& e) {
    return std::unexpected(reader_error(e.what()));
  } catch (...) {
    return std::unexpected(reader_error("the document could not be read"));
  }
}

Outcome<std::unique_ptr<Reader>> open_reader(std::span<const std::uint8_t> bytes,
                                             const std::optional<std::string>& password) {
  try {
    return QpdfReader::open(bytes, password);
  } catch (...) {
    // Only the error value itself could throw here (out of memory).
    return std::unexpected(Error{});
  }
}

// Has static storage, so the pointer handed to the program stays valid while the module is loaded.
constexpr Entry ENTRY{INTERFACE_VERSION, &open_reader};

}  // namespace

}  // namespace folium_qpdf_reader

// C linkage keeps the symbol name unmangled, as ENTRY_SYMBOL spells it, and default visibility
// exports it even if the build hides other symbols.
extern "C" __attribute__((visibility("default"))) const folium_qpdf_reader::Entry*
folium_qpdf_reader_entry() {
  return &folium_qpdf_reader::ENTRY;
}
