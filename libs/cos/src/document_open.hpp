#pragma once
// The steps of opening a document, shared by the reading of the section chain and the
// rebuild from object headers.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <folium/crypt/security_handler.hpp>

#include "folium/cos/document.hpp"

namespace folium_cos::document {

// A section's entries as rows ascending by number, each number once.
using XrefRow = XrefIndex::value_type;
using XrefRows = std::vector<XrefRow>;

// `Document::read_section` into rows: the same entries, the same trailer and errors.
std::expected<std::pair<Dict, bool>, CosError> read_section_rows(std::span<const std::uint8_t> input,
                                                                 std::uint64_t decode_limit,
                                                                 std::uint64_t offset,
                                                                 XrefRows& rows);
// Sorts `rows` by number, keeping of each number the row that came first.
void order_rows(XrefRows& rows);
// Adds to `newer` the rows of `older` whose numbers it lacks; with `older_fills_free`, a
// number free in `newer` takes the row of `older` too (a hybrid file's stream completing its
// table).
void merge_older_rows(XrefRows& newer, const XrefRows& older, bool older_fills_free);

struct Opener {
  Document& doc;
  const std::optional<std::string>& password;
  // The /Encrypt value the document was authenticated with, if any.
  std::optional<Object> authenticated_with;
  // Whether that value named no dictionary (the file then reads as unencrypted).
  bool encrypt_missing = false;
  // Set for the second reading of a file that no password given opens: its /Encrypt is
  // left out and the dictionary kept here, for the test that the file really is plain.
  bool ignore_encryption = false;
  std::optional<folium_crypt::EncryptDict> ignored;
  // A catalog that has no object number yet: a direct /Root dictionary, or one made over a
  // page tree that no catalog leads to. It becomes an object once the numbering is known.
  std::optional<Dict> unnumbered_root;
  // The repair note for it, with {} for the number it gets.
  std::string unnumbered_note;

  // One reading of the file. With `ignored` given, the trailer's /Encrypt is left out and
  // the dictionary it names is handed back there.
  static std::expected<Document, CosError> read_file(
      const bytes::Buffer& bytes, const std::optional<std::string>& password, std::uint64_t limit,
      std::optional<folium_crypt::EncryptDict>* ignored);

  std::span<const std::uint8_t> data() const { return std::span<const std::uint8_t>(*doc.source_); }

  // Reads the section chain from the startxref offset; a cause when it cannot start.
  std::expected<void, CosError> read_chain(std::uint64_t startxref, std::optional<CosError>& cause);
  // Authenticates with the trailer's /Encrypt when it has one and the document was not
  // already authenticated with that same value.
  std::expected<void, CosError> authenticate_trailer();
  // Whether the trailer's /Root leads to a catalog (a direct one is set aside for numbering).
  bool catalog_ok();
  // Rebuilds the index from object headers (with the cause's note when given).
  std::expected<void, CosError> rebuild(const std::optional<CosError>& cause);
  void finish();
  // Gives `unnumbered_root` its object number and points the trailer at it.
  void number_root();

  void set_xref(const XrefMap& map) { doc.xref_ = std::make_shared<const XrefIndex>(map); }
  void set_xref(XrefRows rows) { doc.xref_ = std::make_shared<const XrefIndex>(std::move(rows)); }
  void set_revisions(std::vector<Revision> revs) {
    doc.revisions_ = std::make_shared<const std::vector<Revision>>(std::move(revs));
  }
  void clear_object_cache() { doc.reset_caches(); }
};

// An /Encrypt value read: the dictionary, the number of the object holding it (none for a
// direct one) and the handler's view of it.
struct ReadEncrypt {
  Dict dict;
  std::optional<std::uint32_t> num;
  folium_crypt::EncryptDict values;
};
// Nothing when the value names no dictionary.
std::optional<ReadEncrypt> read_encrypt_dict(const Document& doc, const Object& encrypt);

// Whether `doc`, read without the encryption that `declared` describes, is a plain
// document: the dictionary says streams are encrypted, its page tree reads in full, and
// every content stream of its pages decodes and reads as content, with enough of it that
// ciphertext could not pass by chance.
bool reads_as_plain(const Document& doc, const folium_crypt::EncryptDict& declared);

// A dictionary with /Type /Catalog or a /Pages key.
bool is_catalog(const Object& obj);
// The root of an FDF file: a dictionary with /FDF.
bool is_fdf_root(const Object& obj);

// Removes the keys that belong to a cross-reference section, not to the document.
void strip_section_keys(Dict& trailer);

}  // namespace folium_cos::document
