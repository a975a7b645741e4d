// Opening a document from bytes: the header, startxref, the chain of sections along
// /Prev (tables, streams and hybrid files), the merged index and trailer,
// authentication and the catalog check, and the revision ends.

#include <algorithm>
#include <limits>
#include <set>

#include "document_open.hpp"
#include "folium/cos/security.hpp"
#include "document_search.hpp"
#include "folium/cos/parser.hpp"
#include "folium/cos/writer.hpp"

namespace folium_cos::document {

namespace {

// More sections than any real file has; a longer chain is a loop in disguise.
constexpr std::size_t MAX_SECTIONS = 10000;

// An Integer, or a finite whole Real, of at least 0.
std::optional<std::uint64_t> offset_value(const Object* o) {
  if (!o || (o->kind() != Object::Kind::Integer && o->kind() != Object::Kind::Real))
    return std::nullopt;
  auto v = o->as_int();
  if (!v || *v < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*v);
}

}  // namespace

void strip_section_keys(Dict& trailer) {
  for (const char* key :
       {"Prev", "XRefStm", "Type", "W", "Index", "Filter", "DecodeParms", "Length"})
    trailer.remove(key);
}

std::expected<void, CosError> Opener::read_chain(std::uint64_t startxref,
                                                 std::optional<CosError>& cause) {
  auto input = data();
  std::set<std::uint64_t> seen;
  std::vector<Revision> revs;
  XrefRows index;
  XrefRows section;
  // Rows of older sections not yet in the index, newest first. They are merged once they
  // come to an eighth of the index, and at the end: a long chain of small updates over a
  // large table then costs no pass over the whole index for each of them.
  XrefRows pending;
  const auto merge_pending = [&] {
    if (pending.empty()) return;
    order_rows(pending);
    merge_older_rows(index, pending, false);
    pending.clear();
  };
  std::optional<Dict> newest;
  std::uint64_t offset = startxref;
  // Whether some section was found only relative to the header. The newest one alone does
  // not tell: a linearized file's first-page table sits after the padding of its
  // linearization dictionary, so it is found from either frame, and only the main table
  // further back shows which frame the file counts in.
  bool header_frame = false;
  for (;;) {
    if (!seen.insert(offset).second || seen.size() > MAX_SECTIONS) {
      doc.note_repair("cross-reference chain loops at offset " + std::to_string(offset) +
                      "; stopped");
      break;
    }
    auto read = read_section_rows(input, doc.decode_limit, offset, section);
    if (!read) {
      if (doc.header_offset == 0) {
        if (revs.empty()) {
          cause = read.error();
          return {};
        }
        doc.note_repair("older cross-reference section at " + std::to_string(offset) +
                        " is unreadable: " + read.error().message());
        break;
      }
      doc.note_repair("xref at " + std::to_string(offset) + " unreadable (" +
                      read.error().message() + "); retrying relative to the header");
      read = read_section_rows(input, doc.decode_limit,
                               detail::add_capped(offset, doc.header_offset), section);
      if (!read) {
        cause = read.error();
        return {};
      }
      header_frame = true;
    }
    revs.push_back(Revision{offset, read->second});
    const Dict& section_trailer = read->first;

    if (auto hybrid = offset_value(section_trailer.get("XRefStm"))) {
      XrefRows extra;
      auto h = read_section_rows(input, doc.decode_limit, *hybrid, extra);
      if (!h) {
        doc.note_repair("hybrid /XRefStm at " + std::to_string(*hybrid) +
                        " unreadable: " + h.error().message());
      } else {
        merge_older_rows(section, extra, true);
      }
    }
    // Newer sections come first, so an entry already present wins, free ones included.
    if (index.empty()) {
      index.swap(section);
    } else {
      pending.insert(pending.end(), section.begin(), section.end());
      if (pending.size() * 8 >= index.size()) merge_pending();
    }
    if (!newest) newest = section_trailer;
    auto prev = offset_value(section_trailer.get("Prev"));
    if (!prev) break;
    offset = *prev;
  }
  if (header_frame) doc.offset_origin = doc.header_offset;
  std::reverse(revs.begin(), revs.end());
  set_revisions(std::move(revs));
  Dict trailer = newest ? *newest : Dict();
  strip_section_keys(trailer);
  doc.trailer = std::move(trailer);
  merge_pending();
  // The index keeps its rows for as long as the document is open: rows that grew by doubling
  // give their spare room back, but a block sized to its section is not copied again for the
  // few rows (free ones without a next generation, duplicates) that did not arrive.
  if (index.capacity() - index.size() > index.size() / 8) index.shrink_to_fit();
  set_xref(std::move(index));
  return {};
}

std::expected<void, CosError> Opener::authenticate_trailer() {
  const Object* enc = doc.trailer.get("Encrypt");
  if (!enc) return {};
  if (ignore_encryption) {
    if (auto read = read_encrypt_dict(doc, *enc)) ignored = std::move(read->values);
    doc.trailer.remove("Encrypt");
    return {};
  }
  if (authenticated_with && *authenticated_with == *enc) {
    // Already handled (the rebuild authenticates early); a missing dictionary was noted then.
    if (encrypt_missing) doc.trailer.remove("Encrypt");
    return {};
  }
  if (authenticated_with) {
    // A different dictionary: start from an undecrypted state.
    doc.security.reset();
    doc.encrypt_num.reset();
    clear_object_cache();
  }
  Object value = *enc;
  authenticated_with = value;
  auto r = doc.authenticate(value, password);
  encrypt_missing = r && !doc.trailer.contains("Encrypt");
  return r;
}

bool Opener::catalog_ok() {
  auto root = doc.trailer.get("Root");
  if (!root) return false;
  // A catalog written straight into the trailer reads like any other (qpdf and MuPDF take
  // it); it gets an object number so that every reader and writer finds it by reference.
  if (const Dict* direct = root->as_dict(); direct && is_catalog(*root)) {
    unnumbered_root = *direct;
    unnumbered_note = "the trailer's /Root is a direct dictionary; it is kept as object {}";
    return true;
  }
  // An FDF file's root holds its /FDF dictionary instead of a page tree; a direct one is
  // left as written, for the form-data reader to refuse.
  if (root->as_dict()) return is_fdf_root(*root);
  if (!root->as_ref()) return false;
  auto obj = doc.try_get(root->as_ref()->num);
  return obj && (is_catalog(**obj) || is_fdf_root(**obj));
}

void Opener::number_root() {
  if (!unnumbered_root) return;
  const ObjRef ref = doc.add(std::move(*unnumbered_root));
  unnumbered_root.reset();
  doc.trailer.set("Root", ref);
  std::string note = unnumbered_note;
  if (auto at = note.find("{}"); at != std::string::npos)
    note.replace(at, 2, std::to_string(ref.num));
  doc.note_repair(std::move(note));
}

void Opener::finish() {
  std::uint64_t highest = doc.xref_->empty() ? 0 : doc.xref_->rbegin()->first;
  std::uint64_t size_less_one = 0;
  if (const Object* size = doc.trailer.get("Size")) {
    if (size->kind() == Object::Kind::Integer || size->kind() == Object::Kind::Real) {
      if (auto v = size->as_int()) {
        std::uint32_t low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(*v));
        if (*v >= 1 && low >= 1) size_less_one = low - 1;
      }
    }
  }
  // The last object number has no successor: the next add then reuses it rather than
  // wrapping to 0.
  // A number the trailer refers to is taken even when no object carries it.
  writer::collect_refs(Object(doc.trailer), [&](const ObjRef& r) {
    highest = std::max<std::uint64_t>(highest, r.num);
  });
  std::uint64_t next = std::max(highest, size_less_one) + 1;
  doc.next_number = static_cast<std::uint32_t>(std::min<std::uint64_t>(next, 0xFFFFFFFFull));
}

std::expected<Document, CosError> Document::open(bytes::Buffer bytes) {
  return open_with_stream_limit(std::move(bytes), std::nullopt, FULL_DECODE_LIMIT);
}

std::expected<Document, CosError> Document::open_with_password(
    bytes::Buffer bytes, const std::optional<std::string>& password) {
  return open_with_stream_limit(std::move(bytes), password, FULL_DECODE_LIMIT);
}

std::expected<Document, CosError> Document::open_with_stream_limit(
    bytes::Buffer bytes, const std::optional<std::string>& password, std::uint64_t limit) {
  if (!bytes) bytes = bytes::make_buffer({});
  auto opened = Opener::read_file(bytes, password, limit, nullptr);
  if (opened || password || opened.error().kind() != CosError::Kind::PasswordRequired) return opened;
  // No password was given and the empty one does not open the file. Some files carry an
  // encryption dictionary that does not belong to their contents (one left over from an
  // earlier revision, or one damaged past use): their objects are plain. They open as
  // such only when reading them without decryption really gives a plain document;
  // anything else is a protected file and still asks for its password.
  std::optional<folium_crypt::EncryptDict> declared;
  auto plain = Opener::read_file(bytes, password, limit, &declared);
  if (!plain || !declared || !reads_as_plain(*plain, *declared)) return opened;
  plain->note_repair(std::string(security::IGNORED_ENCRYPTION_NOTE));
  return plain;
}

std::expected<Document, CosError> Opener::read_file(
    const bytes::Buffer& bytes, const std::optional<std::string>& password, std::uint64_t limit,
    std::optional<folium_crypt::EncryptDict>* ignored) {
  Document doc;
  doc.source_ = bytes;
  doc.decode_limit = std::min(limit, FULL_DECODE_LIMIT);
  Opener op{doc, password, std::nullopt};
  op.ignore_encryption = ignored != nullptr;
  auto input = op.data();

  if (auto header = detail::find_header(input)) {
    doc.header_offset = header->offset;
    doc.version = header->version;
  } else if (detail::has_object_marker(input)) {
    doc.version = "1.4";
    doc.header_offset = 0;
    doc.note_repair("the %PDF- header is missing; reading the file as PDF 1.4");
  } else {
    return std::unexpected(CosError::not_pdf());
  }

  std::optional<CosError> cause;
  std::optional<std::uint64_t> startxref;
  if (auto at = detail::find_startxref(input)) {
    parser::Lexer lx(input, *at + 9);
    auto value = lx.object();
    if (value && value->kind() == Object::Kind::Integer && *value->as_int() >= 0) {
      startxref = static_cast<std::uint64_t>(*value->as_int());
    } else {
      cause = CosError::syntax("bad startxref value", *at);
    }
  } else {
    cause = CosError::syntax("no startxref", input.size());
  }

  if (startxref) {
    auto chain = op.read_chain(*startxref, cause);
    if (!chain) return std::unexpected(chain.error());
  }
  if (cause) {
    auto r = op.rebuild(cause);
    if (!r) return std::unexpected(r.error());
  } else {
    auto auth = op.authenticate_trailer();
    if (!auth) return std::unexpected(auth.error());
    if (!op.catalog_ok()) {
      if (!doc.xref_->empty())
        doc.note_repair(
            "cross-reference data does not lead to a valid catalog; rebuilding from object "
            "headers");
      auto r = op.rebuild(std::nullopt);
      if (!r) return std::unexpected(r.error());
    }
  }
  op.finish();
  op.number_root();
  if (ignored) *ignored = std::move(op.ignored);
  return doc;
}

std::vector<std::uint64_t> Document::revision_ends() const {
  std::vector<std::uint64_t> ends;
  std::span<const std::uint8_t> input(*source_);
  for (const auto& rev : *revisions_) {
    std::uint64_t from =
        std::min<std::uint64_t>(input.size(), detail::add_capped(header_offset, rev.offset));
    auto end = detail::revision_end(input, static_cast<std::size_t>(from));
    if (!end) continue;
    if (ends.empty() || *end > ends.back()) ends.push_back(*end);
  }
  return ends;
}

}  // namespace folium_cos::document
