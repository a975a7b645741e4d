#pragma once
// Writing PDF files: objects in PDF syntax, cross-reference tables and streams, dates,
// the steps both writers share, the incremental update and the full rewrite.
//
// The byte-level functions append to a caller-owned buffer and never fail; the exact
// bytes matter (signatures hash ranges of files written here).

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/error.hpp"
#include "folium/cos/object.hpp"

namespace folium_cos::writer {

using object::Dict;
using object::Object;
using object::ObjRef;

// The buffer every function here appends to.
using Out = std::vector<std::uint8_t>;

// The writer tag "FLWRITER": its eight ASCII codes, most significant byte first.
inline constexpr std::uint64_t WRITER_TAG = 0x464C575249544552ull;

// What every caller of the two writers passes.
struct WriteOptions {
  // When present, stored as the document information's ModDate (a `pdf_date` text).
  std::optional<std::string> mod_date;
  // Seeds the file identifier that `ensure_id` makes.
  std::uint64_t tag = WRITER_TAG;
  // Full rewrite only: pack objects into object streams and close with an xref stream.
  bool object_streams = true;
  // Incremental only, for a copy that nothing but this program's own drawing reads: the
  // numbers in short gaps between the ones the update lists are listed too, with the
  // entries the file gives them, so that its cross-reference section is a few long
  // subsections instead of one for each scattered object (a reader keeping every subsection
  // apart takes time growing with the square of their count). Never for a saved file: a
  // checker of signatures counts every number an update lists as changed.
  bool joined_subsections = false;
};

// One row of a cross-reference stream.
struct Row {
  struct Free {
    std::uint16_t gen = 0;
  };
  struct InUse {
    std::uint16_t gen = 0;
    std::uint64_t offset = 0;
  };
  struct Compressed {
    std::uint32_t stream = 0;
    std::uint32_t index = 0;
  };
  std::variant<Free, InUse, Compressed> value;

  Row(Free f) : value(f) {}        // NOLINT: implicit on purpose
  Row(InUse u) : value(u) {}       // NOLINT
  Row(Compressed c) : value(c) {}  // NOLINT
  // The type field (0, 1 or 2) and the two values written after it.
  std::uint8_t type() const { return static_cast<std::uint8_t>(value.index()); }
  std::uint64_t field2() const;
  std::uint64_t field3() const;
};
using RowMap = std::map<std::uint32_t, Row>;

// One entry of a classic table: free entries carry offset 0 and their next generation.
struct TableEntry {
  std::uint64_t offset = 0;
  std::uint16_t gen = 0;
  bool in_use = false;
};
using EntryMap = std::map<std::uint32_t, TableEntry>;

// ---- Byte level ----

// Appends one object in PDF syntax (a stream with its actual data length as /Length).
void serialize(const Object& obj, Out& out);
// Appends "/" and the name's bytes, escaping delimiters, white space and non-ASCII.
void write_name(std::string_view name, Out& out);
// Appends "<<", key/value pairs in order, ">>".
void write_dict(const Dict& dict, Out& out);
// Appends "N G obj" LF, the object, LF "endobj" LF.
void write_indirect(std::uint32_t num, std::uint16_t gen, const Object& obj, Out& out);
// Appends an "xref" section for `entries`; `with_free_head` adds the free entry 0.
void write_xref_table(Out& out, const EntryMap& entries, bool with_free_head);
// Appends a cross-reference stream numbered `num` carrying `trailer`'s keys, then
// "startxref", its position and "%%EOF". `base` is the file position at which `out`
// begins. `trailer` gets Size = num + 1.
void write_xref_stream(Out& out, std::uint64_t base, Dict& trailer, RowMap rows, std::uint32_t num);
// "D:YYYYMMDDHHmmSSZ" for whole seconds since 1970 (UTC).
std::string pdf_date(std::int64_t seconds);

// ---- Steps both writers take ----

// Stores `options.mod_date` as ModDate of the document information (callers pass a
// copy of their document). Entries of a direct information dictionary are kept.
void stamp_mod_date(document::Document& doc, const WriteOptions& options);
// The same for a writer that numbers a new information dictionary itself: the dictionary
// that would be added (the document has none, or a direct one) is given back instead, and the
// trailer's /Info is left as it was.
std::optional<Dict> stamp_mod_date_apart(document::Document& doc, const WriteOptions& options);
// Gives `trailer` a two-element /ID derived from `seed` and the file bytes when it has
// none; an existing two-element /ID stays.
void ensure_id(Dict& trailer, std::uint64_t seed, std::span<const std::uint8_t> file);
// The same identifier for a file held in `file`. A large mapped file's samples are read
// without touching its mapping (`bytes::copy_out`): a gigabyte file's identifier would
// otherwise make a quarter of it resident, a run of pages around each sample.
void ensure_file_id(Dict& trailer, std::uint64_t seed, const bytes::Storage& file);

// ---- Writers ----

// The bytes the document was read from followed by an update holding its edits; hands
// over to `write_full` where an update cannot describe the document.
std::expected<std::vector<std::uint8_t>, CosError> write_incremental(const document::Document& doc,
                                                                     const WriteOptions& options);
// The same bytes as a shared buffer whose file part is the document's own bytes, not a
// copy of them: an edit of a large file costs the size of its update.
std::expected<bytes::Buffer, CosError> write_incremental_buffer(const document::Document& doc,
                                                                const WriteOptions& options);
// Where an update written by `write_incremental_update` or `write_update_over` ends: the
// position of its cross-reference section and the Size its trailer states, which an update
// written on top of it points back to and keeps above.
struct UpdateEnd {
  std::uint64_t xref_at = 0;
  std::uint32_t size = 0;
};
struct WrittenUpdate {
  bytes::Buffer bytes;
  UpdateEnd end;
};
// `write_incremental_buffer` with where its update ends; refused (`CosError::read_only`)
// where an update cannot describe the document, rather than handed over to `write_full`.
std::expected<WrittenUpdate, CosError> write_incremental_update(const document::Document& doc,
                                                                const WriteOptions& options);
// An update written on top of `over`, the bytes an update of `before` over the same file
// ended: only the objects `doc` holds otherwise than `before` (an object `doc` no longer
// edits is written as the file has it), so that a copy that differs from the last one by a
// few objects costs those objects, not all of its edits again. Refused, for a whole update
// instead, when the two are not edits of the same file through the same index, when `doc`
// encrypts what it writes, when the options stamp a date, or when more than `most` objects
// differ. A copy reading as `before` gives `over` back. For copies nothing but this
// program's own drawing reads.
std::expected<WrittenUpdate, CosError> write_update_over(const document::Document& doc,
                                                         const document::Document& before,
                                                         const WrittenUpdate& over,
                                                         std::size_t most,
                                                         const WriteOptions& options);
// A new self-contained file of the objects reachable from the trailer, renumbered
// breadth first, plain objects packed into object streams.
std::expected<std::vector<std::uint8_t>, CosError> write_full(const document::Document& doc,
                                                              const WriteOptions& options);

// ---- Pieces of the full rewrite ----

// The object stream being filled while a full rewrite writes its objects.
struct ObjectStreamBatch {
  Out header;  // "num offset " per member
  Out body;    // the members, each followed by LF
  std::uint32_t count = 0;

  // Writes the batch as one object stream numbered `next` (then advanced), encrypted
  // with the reader document's output handler; nothing when empty.
  std::expected<void, CosError> flush(const document::Document& reader_doc, std::uint32_t& next,
                                      RowMap& rows, Out& out);
};

using Renumbering = std::unordered_map<ObjRef, std::uint32_t>;

// The object `num` loaded again; a Syntax error when it is null or changed kind.
std::expected<document::SharedObject, CosError> reread(document::ObjectReader& reader,
                                                       std::uint32_t num, std::uint16_t gen,
                                                       bool was_stream);
// A deep copy of `obj` with references replaced by their new numbers (generation 0);
// a reference without a new number becomes null. Stream data is shared.
Object renumber(const Object& obj, const Renumbering& map);
// Appends `obj` as `serialize(renumber(obj, map), out)` would, without the copy.
void serialize_renumbered(const Object& obj, const Renumbering& map, Out& out);
// Appends `obj` as `write_indirect(num, 0, renumber(obj, map), out)` would, without the copy.
void write_renumbered(std::uint32_t num, const Object& obj, const Renumbering& map, Out& out);

// Hands every reference inside `obj` (arrays, dictionary values, stream dictionaries;
// not stream data) to `sink`, in order.
template <class Sink>
void collect_refs(const Object& obj, Sink&& sink) {
  switch (obj.kind()) {
    case Object::Kind::Reference:
      sink(*obj.as_ref());
      break;
    case Object::Kind::Array:
      for (const Object& e : *obj.as_array()) collect_refs(e, sink);
      break;
    case Object::Kind::Dictionary:
      for (const auto& [k, v] : *obj.as_dict()) collect_refs(v, sink);
      break;
    case Object::Kind::Stream:
      for (const auto& [k, v] : obj.as_stream()->dict) collect_refs(v, sink);
      break;
    default:
      break;
  }
}

}  // namespace folium_cos::writer
