#pragma once
// Signing a document and listing its signatures: who signs and how, the certificates a
// user trusts, and what the listing says of each signature field.

#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/sign/der.hpp"
#include "folium/sign/detail.hpp"
#include "folium/sign/error.hpp"
#include "folium/sign/graphic.hpp"
#include "folium/sign/keys.hpp"
#include "folium/sign/pkcs12.hpp"
#include "folium/sign/x509.hpp"

namespace folium_sign::pdf {

// What the updates after a signed revision did.
struct Modification {
  enum class Kind : std::uint8_t { Unchanged, Permitted, NotPermitted };
  Kind kind = Kind::Unchanged;
  std::vector<std::string_view> classes;  // each once, in the order first met
  friend bool operator==(const Modification&, const Modification&) = default;
};

// The certificates the user trusts as signers.
struct TrustStore {
  std::vector<x509::Certificate> certificates;
};

// The 32-byte key of a byte string: SHA-256 of 64 windows of 1024 bytes spread evenly over
// it, then its length as 8 bytes big-endian. Reads at most 64 KiB whatever the size.
std::array<std::uint8_t, 32> fingerprint(std::span<const std::uint8_t> bytes);

// The expensive results of listing a document's signatures again: digests of signed byte
// ranges and the signed versions opened. Each open document owns one, shared with the
// threads that validate its signatures; each cache has its own lock. Equal fingerprints only
// point at a candidate: an entry made from another buffer counts after its covered bytes
// compare equal, so that a same-length change outside the fingerprint's windows is seen.
class DigestCache {
 public:
  // The digest of [0, b) followed by [c, e); `e` must not exceed the bytes.
  std::expected<std::vector<std::uint8_t>, SignError> digest(keys::DigestAlg alg,
                                                             const folium_cos::bytes::Buffer& bytes,
                                                             std::uint64_t b, std::uint64_t c,
                                                             std::uint64_t e);
  // The document opened from the first `length` bytes; nothing when they do not open.
  std::optional<folium_cos::document::Document> revision(const folium_cos::bytes::Buffer& bytes,
                                                         std::uint64_t length);
  // How many digests and openings were computed rather than found.
  std::uint64_t digests_computed() const { return digests_computed_; }
  std::uint64_t revisions_opened() const { return revisions_opened_; }

  // The document time-stamps among the objects a load of the file did not change since, so
  // that listing again after an edit reads only the changed objects.
  struct TimestampCandidates {
    folium_cos::document::SourceIdentity key;  // the load they were found in
    std::vector<folium_cos::object::ObjRef> unchanged;
  };
  std::mutex candidates_mutex;
  std::optional<TimestampCandidates> candidates;
  std::atomic<std::uint64_t> full_scans{0};

 private:
  struct DigestEntry {
    std::vector<std::uint8_t> digest;
    std::weak_ptr<const folium_cos::bytes::Storage> source;
  };
  struct RevisionEntry {
    folium_cos::document::Document document;
    std::weak_ptr<const folium_cos::bytes::Storage> source;
  };
  using DigestKey = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, keys::DigestAlg,
                               std::array<std::uint8_t, 32>>;
  using RevisionKey = std::pair<std::uint64_t, std::array<std::uint8_t, 32>>;
  std::mutex digest_mutex_;
  std::map<DigestKey, DigestEntry> digests_;
  std::mutex revision_mutex_;
  std::map<RevisionKey, RevisionEntry> revisions_;
  std::atomic<std::uint64_t> digests_computed_{0};
  std::atomic<std::uint64_t> revisions_opened_{0};
};

// One entry of a document's signature list.
struct SignatureInfo {
  enum Verdict : std::uint8_t { Valid = 0, Unknown = 1, Invalid = 2 };

  std::string field_name;  // "DocumentTimestamp" for a document time-stamp no field names
  std::optional<std::size_t> page;
  std::optional<std::array<double, 4>> rect;  // (smaller x, smaller y, larger x, larger y)
  bool visible = false;
  bool is_signed = false;  // the field's value is a signature dictionary
  bool document_timestamp = false;
  bool has_timestamp = false;
  bool certified = false;
  std::uint8_t docmdp_level = 2;
  std::optional<std::string> signer_name;
  std::optional<std::string> date_text;
  std::optional<std::string> reason;
  std::optional<std::string> location;
  std::optional<std::string> contact_info;
  std::optional<std::string> subfilter;
  std::optional<std::string> algorithm;  // "{} with {}": the key and the digest
  std::optional<keys::DigestAlg> digest_alg;
  std::uint64_t revisions = 0;
  std::uint64_t signed_length = 0;
  std::optional<x509::Certificate> signer_certificate;
  std::vector<x509::Certificate> chain;
  std::optional<der::Time> claimed_time;
  std::optional<der::Time> trusted_time;
  Modification changes;
  std::vector<Detail> details;
  std::uint8_t verdict = Unknown;
};

// The five label texts of a visible signature.
struct AppearanceLabels {
  std::string signed_by = "Digitally signed by";
  std::string subject = "DN: ";
  std::string reason = "Reason: ";
  std::string location = "Location: ";
  std::string date = "Date: ";

  static AppearanceLabels defaults() { return {}; }
  friend bool operator==(const AppearanceLabels&, const AppearanceLabels&) = default;
};

// What one signing asks for.
struct SignOptions {
  std::optional<std::array<double, 4>> rect;  // a new field's widget (x1, y1, x2, y2); none: invisible
  std::string date;                           // a PDF date: /M, the new ModDate and the date line
  AppearanceLabels labels;
  std::optional<std::string> field;           // full name of an unsigned field to sign
  std::optional<std::string> new_field_name;  // /T of a new field; none: "Signature{n}"
  std::optional<std::string> reason;
  std::optional<std::string> location;
  std::optional<std::string> contact_info;
  std::optional<graphic::Graphic> graphic;
  std::size_t page = 0;  // the page a new field goes on, from 0
  bool certify = false;
  std::uint8_t certify_level = 0;
  bool show_name = true;
  bool show_date = true;
  bool show_reason = true;
  bool show_location = true;
  bool show_subject = false;
  bool show_labels = true;
};

// ---- Signature fields and PDF values ----

// One signature field of the field tree.
struct Field {
  std::string name;  // full name, partial names joined with "."
  folium_cos::object::Dict dict;
  std::vector<std::pair<std::optional<folium_cos::object::ObjRef>, folium_cos::object::Dict>> widgets;
  std::optional<folium_cos::object::ObjRef> reference;

  // The signature dictionary the field's own /V names, resolved.
  static std::optional<folium_cos::object::Dict> signature(const folium_cos::object::Dict& field,
                                                           const folium_cos::document::Document& doc);
  // /V holds something other than null or a dictionary.
  static bool has_foreign_value(const folium_cos::object::Dict& field,
                                const folium_cos::document::Document& doc);
};

// Every signature field in field-tree order; none without a usable tree.
std::vector<Field> sig_fields(const folium_cos::document::Document& doc);
// Two decimals, trailing zeros and point removed: "1.5", "3", "-0".
std::string fmt(double value);
std::optional<std::vector<double>> nums(const folium_cos::document::Document& doc,
                                        const folium_cos::object::Dict& dict, std::string_view key);
std::vector<folium_cos::object::ObjRef> refs(const folium_cos::document::Document& doc,
                                     const folium_cos::object::Object* value);
// A string or name value as trimmed text; nothing when empty or of another kind.
std::optional<std::string> text(const folium_cos::document::Document& doc,
                                const folium_cos::object::Dict& dict, std::string_view key);
std::optional<std::vector<std::uint8_t>> unhex(std::string_view hex);
std::optional<folium_cos::object::Dict> acroform(const folium_cos::document::Document& doc);
// "signature" when an AcroForm change only adds signature fields, else "form fill".
std::string_view acroform_kind(const folium_cos::document::Document& newer,
                               const folium_cos::document::Document& older,
                               const folium_cos::object::Dict& newer_acroform,
                               const std::optional<folium_cos::object::Dict>& older_acroform);
// "signature", "form fill" or "comments" for a set of added annotations.
std::string_view added_annots(const folium_cos::document::Document& doc,
                              const std::vector<folium_cos::object::ObjRef>& annots);
// "2024.03.15 14:30:00 +01'00'" for "D:20240315143000+01'00'".
std::string display_date(std::string_view date);

// ---- Signing ----

// The normal appearance of a signature widget of `rect`; an image graphic adds its objects
// to `doc`.
std::expected<folium_cos::object::Stream, SignError> appearance(
    folium_cos::document::Document& doc, const std::array<double, 4>& rect,
    std::string_view signer_name, const x509::Certificate& certificate, const SignOptions& options);

// Carries one RFC 3161 request to an authority and brings its answer back.
class TimestampTransport {
 public:
  virtual ~TimestampTransport() = default;
  virtual std::expected<std::vector<std::uint8_t>, SignError> send(
      std::span<const std::uint8_t> request) const = 0;
};

// The transport over HTTP or HTTPS to the authority at a user-given address: one POST, at
// most three redirects within the same scheme and host, 30 seconds, an answer of at most
// the response limit plus one byte (so that a larger one is refused, not held).
class HttpTimestampTransport : public TimestampTransport {
 public:
  explicit HttpTimestampTransport(std::string url) : url_(std::move(url)) {}
  std::expected<std::vector<std::uint8_t>, SignError> send(
      std::span<const std::uint8_t> request) const override;

 private:
  std::string url_;
};

// Where the placeholders of a written signature are: the ByteRange text, and the Contents
// string from its "<" to just after its ">".
struct Placeholders {
  std::size_t byte_range = 0;
  std::size_t start = 0;
  std::size_t end = 0;
};
std::expected<Placeholders, SignError> locate(std::span<const std::uint8_t> written,
                                              std::size_t contents_length);

// The signature fields of the document, then the document time-stamps no field names, with
// what each signature is worth, read from `bytes` (the file the store was opened from) against
// the trusted certificates. A signature that names no time of its own is judged at `now_secs`
// (seconds since 1970). Problems are details and verdicts of the records, never an error.
std::expected<std::vector<SignatureInfo>, SignError> list_signatures(
    const folium_cos::document::Document& store, const folium_cos::bytes::Buffer& bytes,
    const TrustStore& trust, DigestCache& digests, std::optional<std::int64_t> now_secs = {});

// ---- Validation parts ----

// The role of an object reached from the Document Security Store.
enum class DssRole : std::uint8_t { Dss = 0, Array = 1, Item = 2, Vri = 3, VriEntry = 4 };
// The decoded streams of the DSS's `key` array ("CRLs" or "OCSPs").
std::vector<std::vector<std::uint8_t>> check_dss_revocation(const folium_cos::document::Document& doc,
                                                            std::string_view key);
// Every indirect object of the DSS with its role, at most 100,000 taken.
std::vector<std::pair<folium_cos::object::ObjRef, DssRole>> dss_walk(
    const folium_cos::document::Document& doc);
// What the updates after the signed revision did, permitted or not (never unchanged).
Modification classify_changes(const folium_cos::document::Document& current,
                              const std::optional<folium_cos::document::Document>& signed_revision,
                              bool certified, std::uint8_t level);
// The permitted-changes level (1 to 3) of the document's certification, read from its
// signature fields' DocMDP references; none for a document that is not certified.
std::optional<std::uint8_t> certification_level(const folium_cos::document::Document& doc);
// A signature dictionary holding an RFC 3161 token over the document.
bool is_doc_timestamp(const folium_cos::object::Dict& dict);

// The bytes of the document signed (or certified) as one incremental update; the document
// itself is not changed. `sign` asks for no time-stamp.
std::expected<std::vector<std::uint8_t>, SignError> sign_inner(
    const folium_cos::document::Document& store, const pkcs12::DigitalId& id,
    const SignOptions& options, const TimestampTransport* timestamps);
std::expected<std::vector<std::uint8_t>, SignError> sign(const folium_cos::document::Document& store,
                                                         const pkcs12::DigitalId& id,
                                                         const SignOptions& options);

}  // namespace folium_sign::pdf
