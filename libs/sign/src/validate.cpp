// Listing a document's signatures and document time-stamps and validating each: the byte
// range and digest, the CMS signature, the chain against the user's trusted certificates,
// what the later updates changed, and the sentences that explain the verdict. Nothing here
// reaches the network: revocation answers come from the document's own security store.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "folium/cos/catalog.hpp"
#include "folium/annot/annot.hpp"
#include "folium/cos/names.hpp"
#include "folium/cos/resident.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/sign/cms.hpp"
#include "folium/sign/pdf.hpp"
#include "folium/sign/revocation.hpp"
#include "folium/sign/timestamp.hpp"

namespace folium_sign::pdf {

using folium_cos::bytes::Buffer;
using namespace folium_cos::names;
using folium_cos::document::XrefEntry;

namespace {

// 1 GiB, the decoding limit for a reopened revision and for each stream of revocation data.
constexpr std::uint64_t kDecodeLimit = 1'073'741'824;
// Caps the values dss_walk takes from its stack, and with them the time spent on a huge store.
constexpr std::size_t kDssWalkLimit = 100'000;
// Arrays that do not hold only references are searched element by element, so the cost grows with
// the product of both lengths.
constexpr std::size_t kOnlyGrewArrayLimit = 10'000;
constexpr std::size_t kDigestEntries = 64;
constexpr std::size_t kRevisionEntries = 9;

// The six white-space bytes of PDF: NUL, tab, line feed, form feed, carriage return and space.
bool pdf_white(std::uint8_t c) {
  return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

// The covered bytes of `entry`'s buffer equal those of `bytes`: the same buffer, or another
// one still alive whose first `length` bytes compare equal.
bool same_bytes(const std::weak_ptr<const folium_cos::bytes::Storage>& source, const Buffer& bytes,
                std::uint64_t length) {
  // The cache holds its source weakly, so it does not keep a closed file's bytes alive. Once they
  // are gone the entry can no longer be confirmed and counts as a miss.
  const auto held = source.lock();
  if (!held) return false;
  if (held == bytes) return true;
  // Both buffers must reach the compared length, or memcmp would read past the end of one.
  if (held->size() < length || bytes->size() < length) return false;
  return length == 0 || std::memcmp(held->data(), bytes->data(), length) == 0;
}

}  // namespace

// A quick key for the caches: SHA-256 over 64 windows of 1024 bytes spread evenly from start to
// end, and the length. Up to 64 KiB the windows leave no gap; in larger input a change between two
// windows goes unseen, which is why a cache hit is confirmed by same_bytes.
std::array<std::uint8_t, 32> fingerprint(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  std::vector<std::span<const std::uint8_t>> parts;
  parts.reserve(65);
  for (std::size_t i = 0; i < 64; ++i) {
    // The last window ends exactly at the end: for n = 2048, i = 0 starts at 0 and i = 63 at 1024.
    // The product is formed in 128 bits so that it cannot overflow. Input shorter than 1024 bytes
    // is taken whole each time.
    const std::size_t start = n >= 1024 ? static_cast<std::size_t>(
                                              (static_cast<unsigned __int128>(i) * (n - 1024)) / 63)
                                        : 0;
    parts.push_back(bytes.subspan(start, std::min<std::size_t>(1024, n - start)));
  }
  std::array<std::uint8_t, 8> length{};
  for (std::size_t i = 0; i < 8; ++i)
    length[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(n) >> (56 - 8 * i));
  parts.emplace_back(length);
  std::array<std::uint8_t, 32> out{};
  if (auto d = keys::digest(keys::DigestAlg::Sha256, parts); d && d->size() == 32)
    std::copy(d->begin(), d->end(), out.begin());
  return out;
}

// Digests the bytes before b and those from c to e, leaving out the signature's contents between
// them. The caller must have checked b <= c <= e and that e lies within the buffer, as read_range
// does.
std::expected<std::vector<std::uint8_t>, SignError> DigestCache::digest(keys::DigestAlg alg,
                                                                        const Buffer& bytes,
                                                                        std::uint64_t b,
                                                                        std::uint64_t c,
                                                                        std::uint64_t e) {
  const auto all = bytes->span();
  const DigestKey key{b, c, e, alg, fingerprint(all.first(e))};
  {
    std::lock_guard lock(digest_mutex_);
    // A matching key is only a hint; the bytes are compared before the stored digest is used.
    if (auto it = digests_.find(key); it != digests_.end() && same_bytes(it->second.source, bytes, e))
      return it->second.digest;
  }
  // Hashing runs without the lock, so a large file does not block other threads. Two threads may
  // then make the same digest, and the later one simply replaces the entry.
  auto made = keys::digest(alg, {all.subspan(0, b), all.subspan(c, e - c)});
  // Failures are not stored, so the next call tries again.
  if (!made) return made;
  ++digests_computed_;
  std::lock_guard lock(digest_mutex_);
  if (digests_.size() > kDigestEntries) digests_.clear();
  digests_[key] = DigestEntry{*made, bytes};
  return made;
}

// Opens the first `length` bytes as a document of their own, which is the file as it stood when
// those bytes were all of it. The length must not exceed the buffer.
std::optional<Document> DigestCache::revision(const Buffer& bytes, std::uint64_t length) {
  const auto all = bytes->span();
  const RevisionKey key{length, fingerprint(all.first(length))};
  {
    std::lock_guard lock(revision_mutex_);
    if (auto it = revisions_.find(key);
        it != revisions_.end() && same_bytes(it->second.source, bytes, length))
      return it->second.document;
  }
  // The prefix is copied into its own buffer, so that the reader finds the end of the earlier
  // revision where the file's end should be.
  auto cut = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(all.begin(), all.begin() + length));
  auto opened = Document::open_with_stream_limit(cut, std::nullopt, kDecodeLimit);
  if (!opened) return std::nullopt;
  ++revisions_opened_;
  std::lock_guard lock(revision_mutex_);
  // The cache is emptied as a whole when full; no order of use is kept.
  if (revisions_.size() >= kRevisionEntries) revisions_.clear();
  revisions_.insert_or_assign(key, RevisionEntry{*opened, bytes});
  return std::move(*opened);
}

// ---- The Document Security Store ----

namespace {

// Gives the catalog's entry as it stands, not resolved, so that dss_walk can report the reference
// itself.
std::optional<Object> dss_value(const Document& doc) {
  const auto catalog = folium_cos::document::catalog_dict(doc);
  if (!catalog) return std::nullopt;
  const Object* dss = catalog->get("DSS");
  if (!dss) return std::nullopt;
  return *dss;
}

}  // namespace

// Collects the decoded streams of one of the store's lists, such as CRLs or OCSPs. A missing
// store, a missing key or a value of the wrong type gives an empty list.
std::vector<std::vector<std::uint8_t>> check_dss_revocation(const Document& doc,
                                                            std::string_view key) {
  std::vector<std::vector<std::uint8_t>> out;
  const auto dss = dss_value(doc);
  if (!dss) return out;
  const auto value = doc.resolve(*dss);
  const Dict* d = value->dict_view();
  if (!d) return out;
  const Object* entry = d->get(key);
  if (!entry) return out;
  const auto list = doc.resolve(*entry);
  const Array* items = list->as_array();
  if (!items) return out;
  for (const Object& item : *items) {
    const auto resolved = doc.resolve(item);
    const auto* stream = resolved->as_stream();
    if (!stream) continue;
    // A stream that cannot be decoded within the limit is left out and the others still count.
    if (auto data = stream->decoded_within(kDecodeLimit)) out.push_back(std::move(*data));
  }
  return out;
}

// Lists the references reachable through the store, each with the role under which it was met. The
// same object may appear more than once, also under different roles, since no set of visited
// objects is kept.
std::vector<std::pair<ObjRef, DssRole>> dss_walk(const Document& doc) {
  std::vector<std::pair<ObjRef, DssRole>> out;
  const auto dss = dss_value(doc);
  if (!dss) return out;
  std::vector<std::pair<Object, DssRole>> stack{{*dss, DssRole::Dss}};
  std::size_t taken = 0;
  // Roles lead only downward, from Dss through Vri, VriEntry and Array to Item, so a cycle of
  // references ends by itself. The limit is for stores that are very wide.
  while (!stack.empty() && taken < kDssWalkLimit) {
    // The entry is moved out before the pop, because the pushes below may reallocate the stack.
    auto [object, role] = std::move(stack.back());
    stack.pop_back();
    ++taken;
    // A direct value has no object number to report, but its children are still followed.
    if (auto r = object.as_ref()) out.emplace_back(*r, role);
    const auto resolved = doc.resolve(object);
    const auto push = [&](const Dict& d, std::string_view key, DssRole as) {
      if (const Object* v = d.get(key)) stack.emplace_back(*v, as);
    };
    switch (role) {
      case DssRole::Dss:
        if (const Dict* d = resolved->as_dict()) {
          push(*d, "VRI", DssRole::Vri);
          push(*d, "CRLs", DssRole::Array);
          push(*d, "Certs", DssRole::Array);
          push(*d, "OCSPs", DssRole::Array);
        }
        break;
      case DssRole::Array:
        if (const Array* a = resolved->as_array())
          for (const Object& item : *a) stack.emplace_back(item, DssRole::Item);
        break;
      // A certificate, an answer or a time-stamp is an end point; nothing inside it is followed.
      case DssRole::Item:
        break;
      case DssRole::Vri:
        if (const Dict* d = resolved->as_dict())
          for (const auto& [k, v] : *d) stack.emplace_back(v, DssRole::VriEntry);
        break;
      case DssRole::VriEntry:
        if (const Dict* d = resolved->as_dict()) {
          // Inside a VRI entry the keys are singular (Cert, OCSP, CRL), while the store's own
          // lists above use the plural.
          push(*d, "TS", DssRole::Item);
          push(*d, "Cert", DssRole::Array);
          push(*d, "OCSP", DssRole::Array);
          push(*d, "CRL", DssRole::Array);
        }
        break;
    }
  }
  return out;
}

// ---- Changes after a signature ----

namespace {

// These names serve twice: permitted_class compares them, and the sentences about changes show
// them to the user. Changing one changes the text that is shown.
constexpr std::string_view kFormFill = "form fill";
constexpr std::string_view kComments = "comments";
constexpr std::string_view kSignature = "signature";
constexpr std::string_view kMetadata = "metadata";
constexpr std::string_view kDss = "document security store";
constexpr std::string_view kPageContent = "page content";
constexpr std::string_view kPages = "pages added or removed";
constexpr std::string_view kStructure = "document structure";
constexpr std::string_view kLinks = "links";
constexpr std::string_view kOther = "other changes";
// Not a class of change but the reason given when there is no signed version to compare with.
constexpr std::string_view kUnreadable = "the signed version could not be read";

// Streams whose data differs are decoded to be compared up to this size; larger ones
// count as changed.
constexpr std::size_t kCompareDecodedLimit = 64u << 20;

bool same_value(const Object& a, const Object& b);

// Whether two dictionaries hold the same keys with the same values, whatever their order,
// leaving out `skipped`.
bool same_entries(const Dict& a, const Dict& b, std::initializer_list<std::string_view> skipped = {}) {
  // Skipped keys are left out on both sides, here and in the count at the end.
  const auto kept = [&](const Dict::Pair& p) {
    return std::ranges::find(skipped, std::string_view(p.first)) == skipped.end();
  };
  std::size_t count = 0;
  for (const auto& pair : a) {
    if (!kept(pair)) continue;
    ++count;
    const Object* other = b.get(pair.first);
    if (!other || !same_value(pair.second, *other)) return false;
  }
  // The loop has proved that a's entries are in b. Equal counts then rule out keys that only b
  // has.
  return count == static_cast<std::size_t>(std::ranges::count_if(b, kept));
}

// Whether two values, read from two revisions of one file, mean the same: a writer may
// write an object again with its keys in another order, a number as 1.0 that was 1, a
// string in hex, a stream compressed anew. References are equal when they name the same
// object; streams when their dictionaries match (their /Length aside) and their decoded
// data is the same.
bool same_value(const Object& a, const Object& b) {
  using Kind = Object::Kind;
  const auto number = [](Kind k) { return k == Kind::Integer || k == Kind::Real; };
  if (number(a.kind()) && number(b.kind())) {
    // Two integers are compared as integers, because a double cannot tell apart neighbouring
    // values above 2^53.
    if (a.kind() == Kind::Integer && b.kind() == Kind::Integer) return *a.as_int() == *b.as_int();
    return a.as_f64() == b.as_f64();
  }
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::String:
      // Only the bytes count, so (A) and <41> are the same string.
      return a.as_string()->bytes == b.as_string()->bytes;
    case Kind::Array: {
      const Array& x = *a.as_array();
      const Array& y = *b.as_array();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!same_value(x[i], y[i])) return false;
      return true;
    }
    case Kind::Dictionary:
      return same_entries(*a.as_dict(), *b.as_dict());
    case Kind::Stream: {
      const auto& x = *a.as_stream();
      const auto& y = *b.as_stream();
      // Length is left out because the same data compressed anew may take more or fewer bytes.
      if (!same_entries(x.dict, y.dict, {"Length"})) return false;
      // Equal raw data under equal dictionaries needs no decoding, which spares the cost for the
      // usual case.
      if (x.data.size() == y.data.size() &&
          x.data.view() == y.data.view())
        return true;
      const auto dx = x.decoded_within(kCompareDecodedLimit);
      const auto dy = y.decoded_within(kCompareDecodedLimit);
      // If either side cannot be decoded within the limit, the streams count as different.
      return dx && dy && *dx == *dy;
    }
    default:
      // What is left, references among it, is compared directly; a reference is not followed, as
      // its target is judged as an object of its own.
      return a == b;
  }
}

// Two optional entries: both absent, or both present and the same value.
bool same_entry(const Object* a, const Object* b) {
  return (!a && !b) || (a && b && same_value(*a, *b));
}

// Tells whether the new value still holds what the old one held, with additions allowed. Used for
// the security store, where an update may add certificates and answers but not take any away.
bool only_grew(const Document& current, const Document& older, const Object& old_value,
               const Object& new_value, unsigned depth) {
  if (const Array* old_array = old_value.as_array()) {
    const Array* new_array = new_value.as_array();
    if (!new_array) return same_value(old_value, new_value);
    if (new_array->size() < old_array->size()) return false;
    const auto all_refs = [](const Array& a) {
      return std::ranges::all_of(a, [](const Object& o) { return o.as_ref().has_value(); });
    };
    // Reference arrays go through a set, so long lists stay cheap and order does not matter. Old
    // [5 0 R, 6 0 R] and new [6 0 R, 7 0 R, 5 0 R] pass; without 6 0 R the new one fails.
    if (all_refs(*old_array) && all_refs(*new_array)) {
      std::set<ObjRef> present;
      for (const Object& o : *new_array) present.insert(*o.as_ref());
      return std::ranges::all_of(*old_array,
                                 [&](const Object& o) { return present.contains(*o.as_ref()); });
    }
    // Beyond the limit the pairwise search would take too long, and the array is then treated as
    // not merely grown.
    if (old_array->size() > kOnlyGrewArrayLimit || new_array->size() > kOnlyGrewArrayLimit)
      return false;
    return std::ranges::all_of(*old_array, [&](const Object& o) {
      // Repeated elements are not counted: two equal old elements may both find the same new one.
      return std::ranges::find(*new_array, o) != new_array->end();
    });
  }
  const Dict* old_dict = old_value.as_dict();
  const Dict* new_dict = new_value.as_dict();
  if (old_dict && new_dict) {
    // Goes over the old keys only, so that new keys are free to appear while a dropped key fails.
    for (const auto& [key, value] : *old_dict) {
      const Object* now = new_dict->get(key);
      if (!now) return false;
      if (same_value(*now, value)) continue;
      // Bounds the recursion for nested or circular values; a difference deeper than this counts
      // as a real change.
      if (depth > 3) return false;
      // Each value is resolved in its own revision, since the same reference may lead to different
      // contents in the two.
      if (!only_grew(current, older, *older.resolve(value), *current.resolve(*now), depth + 1))
        return false;
    }
    return true;
  }
  // Values that are neither arrays nor dictionaries on both sides cannot grow, so they must be
  // equal.
  return same_value(old_value, new_value);
}

// Names the kind of change for one object that differs between the two revisions. The sets and
// references are filled by classify_changes from the signed version, so that an update cannot
// redefine what was a page or page content.
struct Classifier {
  const Document& current;
  const Document& older;
  // The pages of the signed version; objects in this set are judged as pages whatever Type they
  // now claim.
  std::set<ObjRef> pages;
  // The content streams of those pages, and arrays that list them where the array is an object of
  // its own.
  std::set<ObjRef> contents;
  // The document information dictionary of the signed trailer; a change to it counts as metadata.
  std::optional<ObjRef> info;
  // The catalog's metadata stream; other metadata streams are not covered by it.
  std::optional<ObjRef> metadata;

  std::string_view page_change(const Dict& now, const Dict& before) const {
    // Any difference outside Annots, such as a new box or other resources, counts as page content.
    if (!same_entries(now, before, {"Annots"})) return kPageContent;
    const auto old_refs = refs(older, before.get("Annots"));
    // References that only the current page lists; added_annots decides from them what kind of
    // change this is.
    std::vector<ObjRef> added;
    for (const auto& r : refs(current, now.get("Annots")))
      if (std::ranges::find(old_refs, r) == old_refs.end()) added.push_back(r);
    return added_annots(current, added);
  }

  // Gives no class for a change that is not worth telling. `before` is null when the signed
  // version did not have the object. The order of the tests matters: what the object was in the
  // signed version is tried before what it now says of itself.
  std::optional<std::string_view> classify(ObjRef ref, const Object& now,
                                           const Object* before) const {
    if (const auto* stream = now.as_stream()) {
      // Comes first, so that a replaced content stream is not taken for anything milder because of
      // its dictionary.
      if (contents.contains(ref)) return kPageContent;
      if (!before) return std::nullopt;
      if (const auto* old_stream = before->as_stream()) {
        const auto type = old_stream->dict.name("Type");
        // Cross-reference and object streams only hold the file's structure. The objects inside
        // them are compared under their own numbers.
        if (type == "XRef" || type == "ObjStm") return std::nullopt;
      }
      // The stream must both call itself metadata and be the one the signed catalog named; any
      // other changed stream ends as kOther.
      if (stream->dict.name("Type") == "Metadata" && metadata == ref) return kMetadata;
      return kOther;
    }
    const Dict* d = now.as_dict();
    if (!d) {
      // A plain value, such as a number or an array, that was there before and now differs cannot
      // be placed and so counts as kOther.
      if (before) return kOther;
      return std::nullopt;
    }
    const Dict* old_dict = before ? before->dict_view() : nullptr;
    // A page of the signed version is compared with its old dictionary; if it had none to compare
    // with, the whole page counts as changed content.
    if (pages.contains(ref)) {
      if (old_dict) return page_change(*d, *old_dict);
      return kPageContent;
    }
    if (before && info == ref) return kMetadata;
    // A new object may be a signature, but an existing one must have been signature data already.
    // Otherwise an update could overwrite any object, call it a signature and have the change
    // permitted.
    bool was_signature = !before;
    if (old_dict) {
      const auto type = old_dict->name("Type");
      was_signature = type == "Sig" || type == "SigRef" || type == "DocTimeStamp" ||
                      type == "TransformParams" || old_dict->name("FT") == "Sig";
    }
    if (const auto type = d->name("Type")) {
      if (*type == "Sig" || *type == "SigRef" || *type == "DocTimeStamp" ||
          *type == "TransformParams") {
        // If the old object was no signature, the function goes on to the tests below instead of
        // returning here.
        if (was_signature) return kSignature;
      } else if (*type == "Page") {
        if (old_dict) return page_change(*d, *old_dict);
        return kComments;
      } else if (*type == "Pages") {
        // A changed node of the page tree means pages were added, removed or moved.
        return old_dict ? kPages : kStructure;
      } else if (*type == "Catalog") {
        if (!old_dict) return kFormFill;
        // These five entries may change with signing, form filling or metadata edits and are
        // looked at below. A change in any other catalog entry, such as the page tree or the
        // names, is structural.
        if (!same_entries(*d, *old_dict, {"AcroForm", "DSS", "Perms", "Metadata", "NeedsRendering"}))
          return kStructure;
        if (!same_entry(d->get("AcroForm"), old_dict->get("AcroForm")))
          return acroform_kind(current, older, acroform(current).value_or(Dict{}),
                               acroform(older));
        // With everything else equal, a difference in Perms belongs to a certification. What
        // remains is DSS, Metadata or NeedsRendering, told as metadata.
        return same_entry(d->get("Perms"), old_dict->get("Perms")) ? kMetadata : kSignature;
      }
    }
    if (const auto subtype = d->name("Subtype")) {
      // Links have a class of their own, which permitted_class does not accept, so a changed link
      // is refused even without a certification.
      if (*subtype == "Link") return kLinks;
      if (*subtype == "Widget") {
        const auto ft = d->name("FT");
        // A signature field's widget counts as signature only when it is new or was a signature
        // field before; all other widgets are form filling.
        return ft == "Sig" && was_signature ? kSignature : kFormFill;
      }
      if (d->name("Type") == "Annot" || d->contains("Rect")) return kComments;
    }
    if (d->name("FT") == "Sig" && was_signature) return kSignature;
    // A dictionary with Fields is taken for the form itself, held as an object of its own and not
    // inside the catalog.
    if (d->contains("Fields"))
      return acroform_kind(current, older, *d,
                           old_dict ? std::optional<Dict>(*old_dict) : std::nullopt);
    if (d->contains("FT")) return kFormFill;
    // Field nodes that only group others have a name and children but no field type of their own.
    if (d->contains("T") && d->contains("Kids")) return kFormFill;
    if (d->contains("DR")) return kFormFill;
    // What matches no test is refused if it changed an existing object, and counts as part of a
    // form edit if it is new.
    return before ? kOther : kFormFill;
  }
};

// A certification that permits no changes is broken by every later change, a further
// signature or a metadata edit included: a signer who chose it promised the reader exactly
// the signed document.
bool permitted_class(std::string_view cls, bool nothing, bool no_comments, bool no_form_fill) {
  if (nothing) return false;
  if (cls == kFormFill) return !no_form_fill;
  if (cls == kComments) return !no_comments;
  // Classes not named here, among them page content, pages, structure, links and other changes,
  // are refused whether or not the document is certified.
  return cls == kSignature || cls == kMetadata || cls == kDss;
}

// A cheap test that spares reading the object: an incremental update appends, so an equal
// cross-reference entry points at the same bytes. False only means that the object must be
// compared.
bool unchanged_entry(const Document& current, const Document& older, std::uint32_t num) {
  if (current.is_edited(num)) return false;
  const auto now = current.xref_entry(num);
  const auto before = older.xref_entry(num);
  if (!now || !before || !(*now == *before)) return false;
  // For an object inside an object stream the entry gives the stream's number and not its place in
  // the file, so the stream itself must be unedited and have an equal entry as well.
  if (now->kind != XrefEntry::Kind::Compressed) return true;
  if (current.is_edited(now->stream)) return false;
  const auto stream_now = current.xref_entry(now->stream);
  const auto stream_before = older.xref_entry(now->stream);
  return stream_now && stream_before && *stream_now == *stream_before;
}

}  // namespace

// Compares every object of the current document with the signed revision and sorts the differences
// into permitted and refused classes. The level counts only when `certified` is set. One refused
// class is enough for the verdict NotPermitted.
Modification classify_changes(const Document& current, const std::optional<Document>& signed_revision,
                              bool certified, std::uint8_t level) {
  // Without the signed version nothing can be shown to be harmless, so the answer is the strict
  // one.
  if (!signed_revision) return {Modification::Kind::NotPermitted, {kUnreadable}};
  const Document& older = *signed_revision;
  Classifier c{current, older, {}, {}, {}, {}};
  if (auto pages = folium_annot::page_refs(older)) {
    for (const ObjRef& page : *pages) {
      c.pages.insert(page);
      const auto object = older.get(page.num);
      const Dict* d = object->dict_view();
      if (!d) continue;
      const Object* entry = d->get("Contents");
      if (!entry) continue;
      if (auto r = entry->as_ref()) {
        const auto target = older.resolve(*entry);
        if (target->as_stream()) {
          c.contents.insert(*r);
        } else if (const Array* parts = target->as_array()) {
          // Both the array and its streams are noted: replacing the array changes what the page
          // shows just as replacing a stream does.
          c.contents.insert(*r);
          for (const Object& part : *parts)
            if (auto pr = part.as_ref()) c.contents.insert(*pr);
        }
      } else if (const Array* parts = entry->as_array()) {
        for (const Object& part : *parts)
          if (auto pr = part.as_ref()) c.contents.insert(*pr);
      }
    }
  }
  if (const Object* info = older.trailer.get("Info")) c.info = info->as_ref();
  if (const auto root = older.root()) {
    const auto catalog = older.get(root->num);
    if (const Dict* d = catalog->dict_view())
      if (const Object* m = d->get("Metadata")) c.metadata = m->as_ref();
  }
  // Object numbers that belonged to the store when the signature was made; only these may change
  // as store objects.
  std::set<std::uint32_t> signed_dss;
  for (const auto& [r, role] : dss_walk(older)) signed_dss.insert(r.num);
  std::set<std::uint32_t> dss_additions;
  for (const auto& [r, role] : dss_walk(current)) {
    const auto object = current.get(r.num);
    // True when the dictionary has no key outside the allowed ones.
    const auto keys_among = [](const Dict& d, std::initializer_list<std::string_view> allowed) {
      return std::ranges::all_of(d, [&](const Dict::Pair& p) {
        return std::ranges::find(allowed, std::string_view(p.first)) != allowed.end();
      });
    };
    // An object is accepted as part of the store only if it has the shape its role asks for.
    // Otherwise any changed object could be excused by letting the store point at it. References
    // with the role Item stay unshaped and go through classify like other objects.
    bool shaped = false;
    if (role == DssRole::Dss) {
      const Dict* d = object->as_dict();
      shaped = d && keys_among(*d, {"VRI", "OCSPs", "Certs", "CRLs", "Type"});
    } else if (role == DssRole::Array) {
      const Array* a = object->as_array();
      // A list may hold nothing but references to streams.
      shaped = a && std::ranges::all_of(*a, [&](const Object& o) {
                 return o.as_ref() && current.resolve(o)->as_stream();
               });
    } else if (role == DssRole::Vri) {
      const Dict* d = object->as_dict();
      shaped = d && std::ranges::all_of(*d, [&](const Dict::Pair& p) {
                 return current.resolve(p.second)->as_dict() != nullptr;
               });
    } else if (role == DssRole::VriEntry) {
      const Dict* d = object->as_dict();
      shaped = d && keys_among(*d, {"TS", "TU", "CRL", "Cert", "OCSP", "Type"});
    }
    if (!shaped) continue;
    auto old_value = older.try_get(r.num);
    const bool absent = !old_value || (*old_value)->is_null();
    // Accepts an object that is new, or one that was already in the store and only gained entries.
    // A number that was a page in the signed version and is now reached through DSS matches
    // neither and is classified normally.
    if (absent || (signed_dss.contains(r.num) && only_grew(current, older, **old_value, *object, 0)))
      dss_additions.insert(r.num);
  }
  // Level 1 permits nothing, level 2 form filling and signing, level 3 comments too. At level 2,
  // for instance, no_comments is true and no_form_fill is false. Without a certification all three
  // are false.
  const bool nothing = certified && level == 1;
  const bool no_comments = certified && level != 3;
  const bool no_form_fill = certified && level != 2 && level != 3;
  std::vector<std::string_view> allowed;
  std::vector<std::string_view> refused;
  for (const std::uint32_t num : current.object_numbers()) {
    if (unchanged_entry(current, older, num)) continue;
    const ObjRef ref{num, current.generation(num)};
    auto now = current.try_get(num);
    if (!now) continue;
    auto before = older.try_get(num);
    // A null in the signed version means the same as no object, so what now stands there counts as
    // new.
    const Object* old_value = before && !(*before)->is_null() ? before->get() : nullptr;
    // An object written again as it was changes nothing.
    if (old_value && same_value(*old_value, **now)) continue;
    std::optional<std::string_view> cls;
    // The store's own objects are settled first; classify would take many of them for unknown
    // dictionaries or arrays.
    if (dss_additions.contains(num))
      cls = kDss;
    else
      cls = c.classify(ref, **now, old_value);
    if (!cls) continue;
    auto& list = permitted_class(*cls, nothing, no_comments, no_form_fill) ? allowed : refused;
    // Each class is named once, in the order it was first met, because the list is shown to the
    // user.
    if (std::ranges::find(list, *cls) == list.end()) list.push_back(*cls);
  }
  // When something is refused, only the refused classes are told; the permitted ones would hide
  // the reason.
  if (!refused.empty()) return {Modification::Kind::NotPermitted, std::move(refused)};
  // Updates that only wrote again what the signed version held changed nothing.
  if (allowed.empty()) return {};
  return {Modification::Kind::Permitted, std::move(allowed)};
}

// ---- Validation ----

bool is_doc_timestamp(const Dict& dict) {
  const Object* sub = dict.get("SubFilter");
  const Object* type = dict.get("Type");
  if (!sub || !type) return false;
  const auto s = sub->as_name();
  const auto t = type->as_name();
  return s == "ETSI.RFC3161" && (t == "Sig" || t == "DocTimeStamp");
}

namespace {

// The extended key usage that marks a certificate for time-stamping.
constexpr std::string_view kTimeStamping = "1.3.6.1.5.5.7.3.8";

// The signed bytes are [0, b) and [c, e), and the signature's contents with their angle brackets
// are [b, c). This differs from the file's ByteRange, which gives an offset and a length for each
// part.
struct Range {
  std::uint64_t b = 0;
  std::uint64_t c = 0;
  std::uint64_t e = 0;
};

// NotHex is found last, when the place of the contents is already known to be right.
enum class RangeFault : std::uint8_t { None, Missing, Mismatch, Brackets, NotHex };

// Turns a number from the file into an offset. Casting a double outside the target's range is
// undefined in C++, so NaN and negatives become 0 and large values the maximum. Fractions are cut
// off.
std::uint64_t saturated(double v) {
  if (!(v > 0)) return 0;
  // The literal rounds to 2^64 as a double, so everything that reaches the cast below fits.
  if (v >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

// The signed ranges of `dict` as the file holds them, and the Contents between them.
RangeFault read_range(const Document& doc, const Dict& dict, const Buffer& bytes, Range& range,
                      std::vector<std::uint8_t>& contents) {
  const auto numbers = nums(doc, dict, "ByteRange");
  // The comparison is written with a negation so that NaN is refused too.
  if (!numbers || numbers->size() != 4 ||
      std::ranges::any_of(*numbers, [](double v) { return !(v >= 0); }))
    return RangeFault::Missing;
  const std::uint64_t a = saturated((*numbers)[0]);
  const std::uint64_t b = saturated((*numbers)[1]);
  const std::uint64_t c = saturated((*numbers)[2]);
  const std::uint64_t d = saturated((*numbers)[3]);
  const std::uint64_t size = bytes->size();
  // The first part must start at byte 0, the parts must not overlap, and the gap needs room for
  // two brackets. The test of d against the maximum comes before c + d, which could otherwise wrap
  // round and seem to fit.
  if (a != 0 || c < b || d > std::numeric_limits<std::uint64_t>::max() - c || c + d > size ||
      c - b < 2)
    return RangeFault::Mismatch;
  const auto all = bytes->span();
  // The gap must be exactly the hex string. Without this, bytes beside the signature could be left
  // unsigned without notice.
  if (all[b] != '<' || all[c - 1] != '>') return RangeFault::Brackets;
  // With ByteRange [0 840 9034 960], b is 840, c is 9034 and e is 9994. The 8192 digits between
  // the brackets decode to 4096 bytes.
  auto decoded = unhex(std::string_view(reinterpret_cast<const char*>(all.data()) + b + 1, c - b - 2));
  range = {b, c, c + d};
  if (!decoded) return RangeFault::NotHex;
  contents = std::move(*decoded);
  return RangeFault::None;
}

void say(SignatureInfo& record, std::string_view sentence) {
  record.details.push_back(Detail::plain(sentence));
}
// Fills the sentence's {} with the text; `error` marks text that came from an error.
void say(SignatureInfo& record, std::string_view sentence, std::string text, bool error = false) {
  record.details.push_back(Detail::of(sentence, Detail::One{std::move(text), error}));
}

// The sentences that tell why the byte range of a signature or a timestamp cannot be
// checked, one for each fault of the range.
struct RangeSentences {
  std::string_view missing;
  std::string_view mismatch;
  std::string_view brackets;
  std::string_view not_hex;
};

constexpr RangeSentences kSignatureRange = {
    "The signature has no valid byte range.",
    "The signature's byte range does not match the file.",
    "The signature's byte range does not exclude exactly its contents.",
    "The signature contents are not hexadecimal.",
};
constexpr RangeSentences kTimestampRange = {
    "The timestamp has no valid byte range.",
    "The timestamp's byte range does not match the file.",
    "The timestamp's byte range does not exclude exactly its contents.",
    "The timestamp contents are not hexadecimal.",
};

// Tells a fault of the byte range, which makes the record invalid, and then answers false;
// a sound range says nothing.
bool say_range(SignatureInfo& record, RangeFault fault, const RangeSentences& sentences) {
  // Stays empty only for None, which returns before it is used.
  std::string_view sentence;
  switch (fault) {
    case RangeFault::None: return true;
    case RangeFault::Missing: sentence = sentences.missing; break;
    case RangeFault::Mismatch: sentence = sentences.mismatch; break;
    case RangeFault::Brackets: sentence = sentences.brackets; break;
    case RangeFault::NotHex: sentence = sentences.not_hex; break;
  }
  // A signature whose range is broken does not say which bytes it covers, so the record cannot be
  // better than Invalid.
  record.verdict = SignatureInfo::Invalid;
  say(record, sentence);
  return false;
}

// The sentences that tell what became of the document after a signature or a timestamp.
struct ChangeSentences {
  std::string_view unchanged;
  std::string_view permitted;      // filled with the classes of change
  std::string_view not_permitted;  // likewise
};

constexpr ChangeSentences kChangesSinceSignature = {
    "This document has not been modified since this signature was applied.",
    "The document has been modified since this signature was applied, but the changes are "
    "permitted ({}).",
    "The document has been altered since this signature was applied in ways it does not "
    "permit ({}).",
};
constexpr ChangeSentences kChangesSinceTimestamp = {
    "This document has not been modified since this timestamp was applied.",
    "The document has been modified since this timestamp was applied, but the changes are "
    "permitted ({}).",
    "The document has been altered since this timestamp was applied in ways it does not "
    "permit ({}).",
};

// Tells the record's changes; changes it does not permit make it invalid, and then this
// answers false.
bool say_changes(SignatureInfo& record, const ChangeSentences& sentences) {
  switch (record.changes.kind) {
    case Modification::Kind::Unchanged:
      say(record, sentences.unchanged);
      return true;
    case Modification::Kind::Permitted:
      record.details.push_back(
          Detail::of(sentences.permitted, Detail::List{record.changes.classes}));
      return true;
    case Modification::Kind::NotPermitted:
      record.details.push_back(
          Detail::of(sentences.not_permitted, Detail::List{record.changes.classes}));
      record.verdict = SignatureInfo::Invalid;
      return false;
  }
  return true;
}

// Counts the revisions up to the end of the signed range, which tells the version the signature
// belongs to. A prefix that cannot be opened counts as the first.
std::uint64_t revisions_at(DigestCache& cache, const Buffer& bytes, std::uint64_t length) {
  const auto doc = cache.revision(bytes, length);
  if (!doc) return 1;
  return std::max<std::uint64_t>(1, doc->revisions().size());
}

// Trust goes by the whole encoded certificate; an equal name or key is not enough.
bool trusted_der(const x509::Certificate& cert, const TrustStore& trust) {
  return std::ranges::any_of(trust.certificates,
                             [&](const x509::Certificate& t) { return t.der == cert.der; });
}

// An authority whose certificate names its purposes must name time-stamping among them.
bool stamps_time(const x509::Certificate& cert) {
  const auto& eku = cert.extensions.extended_key_usage;
  return !eku || std::ranges::find(*eku, kTimeStamping) != eku->end();
}

// An authority is trusted when it may stamp time and some certificate of its chain, itself
// included, is in the user's list.
bool authority_trusted(const x509::Certificate& authority, const std::vector<x509::Certificate>& pool,
                       const der::Time& at, const TrustStore& trust) {
  if (!stamps_time(authority)) return false;
  // The chain is built for the time of the stamp and not for today, so an authority that has since
  // expired can still be trusted.
  const auto chain = x509::build_chain_noted(authority, pool, at);
  return std::ranges::any_of(chain.certificates,
                             [&](const x509::Certificate* c) { return trusted_der(*c, trust); });
}

// Adds the user's certificates to those carried in the signature, so that a chain can reach a
// trusted root the signer did not include. Being in the pool does not make a certificate trusted.
std::vector<x509::Certificate> pool_of(std::vector<x509::Certificate> carried, const TrustStore& trust) {
  carried.insert(carried.end(), trust.certificates.begin(), trust.certificates.end());
  return carried;
}

// What the updates after `length` did: unchanged when only white space follows.
Modification changes_after(const Document& doc, const Buffer& bytes, DigestCache& cache,
                           std::uint64_t length, bool certified, std::uint8_t level) {
  const auto all = bytes->span();
  // A file that goes on with a line end after the signed range is still unmodified, and one that
  // ends there passes as well. Either way the signed revision need not be opened.
  if (std::all_of(all.begin() + static_cast<std::ptrdiff_t>(length), all.end(), pdf_white))
    return {};
  return classify_changes(doc, cache.revision(bytes, length), certified, level);
}

// What stays the same while one document is validated. It holds references only, so it must not
// outlive the call to list_signatures.
struct Context {
  const Document& doc;
  const Buffer& bytes;
  const TrustStore& trust;
  DigestCache& cache;
  // The current time in Unix seconds; without it, the checks against today are skipped.
  std::optional<std::int64_t> now;
};

// The common end for signatures whose cryptographic check has passed: it judges time, chain,
// revocation and later changes, and sets the verdict. Before it is called, record.trusted_time,
// has_timestamp, certified and docmdp_level must be filled in.
void finish_validation(const Context& cx, SignatureInfo& record, std::uint64_t signed_length,
                       x509::Certificate signer, const std::vector<x509::Certificate>& carried,
                       const std::optional<der::Time>& signing_time,
                       const std::optional<der::Time>& unverified) {
  record.claimed_time = signing_time;
  // The time inside the signature takes precedence over the date in the signature dictionary.
  if (!record.claimed_time && record.date_text) record.claimed_time = der::Time::from_pdf(*record.date_text);
  // A trusted time-stamp outweighs the signer's own claim. If neither exists, the current time is
  // used and the user is told so.
  std::optional<der::Time> judged = record.trusted_time ? record.trusted_time : record.claimed_time;
  if (!judged && cx.now) {
    judged = der::Time::from_unix(*cx.now);
    say(record, "No signing time is given; the signer's certificate was judged at the current time.");
  }
  const auto pool = pool_of(carried, cx.trust);
  const auto chain = x509::build_chain_noted(signer, pool, judged);
  // One trusted certificate anywhere in the chain is enough; it need not be the root.
  const bool trusted = std::ranges::any_of(
      chain.certificates, [&](const x509::Certificate* c) { return trusted_der(*c, cx.trust); });
  record.chain.clear();
  for (const auto* c : chain.certificates) record.chain.push_back(*c);
  record.signer_certificate = signer;
  // A note on how the chain was built matters only when no trusted certificate was reached.
  if (!trusted && chain.note) record.details.push_back(*chain.note);

  // Set once a step has settled the verdict. Later steps still add their sentences but may no
  // longer replace it, so a revoked certificate stays Invalid even if it has also expired. The
  // order of the steps below is therefore part of the result.
  bool decided = false;
  if (!record.chain.empty() && judged) {
    const x509::Certificate& subject = record.chain.front();
    // The next certificate in the chain is the issuer; a chain of one certificate is checked as
    // its own issuer.
    const x509::Certificate& issuer = record.chain.size() > 1 ? record.chain[1] : record.chain.front();
    std::vector<std::string_view> sources;
    bool good = false;
    std::optional<der::Time> revoked;
    // The store's answers of one kind, each that can be read named among the sources, up
    // to the first that tells of a revocation.
    const auto consult = [&](std::string_view key, std::string_view source, auto parse) {
      for (const auto& data : check_dss_revocation(cx.doc, key)) {
        auto answers = parse(data);
        // An answer that cannot be read is passed over and not named as a source.
        if (!answers) continue;
        sources.push_back(source);
        const auto answer = answers->check(subject, issuer, *judged);
        // A good answer does not end the search, since a later one may still report a revocation,
        // and that wins.
        if (answer.status == revocation::Status::Good) good = true;
        if (answer.status == revocation::Status::Revoked) {
          revoked = answer.revoked_at;
          return;
        }
      }
    };
    consult("CRLs", "CRL", &revocation::CertificateList::parse);
    // The OCSP answers are needed only if no revocation list has already settled the matter.
    if (!revoked) consult("OCSPs", "OCSP", &revocation::OcspResponse::parse);
    if (revoked) {
      std::string joined;
      // Two lists that could be read and an OCSP answer give "CRL, CRL, OCSP", followed by the
      // date of the revocation.
      for (const auto s : sources) joined += (joined.empty() ? "" : ", ") + std::string(s);
      record.verdict = SignatureInfo::Invalid;
      decided = true;
      record.details.push_back(Detail::of("The signer's certificate has been revoked ({}).",
                                          Detail::One{joined + ", " + revoked->display(), false}));
    } else if (good) {
      say(record,
          "The document's embedded revocation information shows that the signer's certificate "
          "has not been revoked.");
    }
  }

  // Must come after read_certification has filled in the record, since the certification decides
  // which updates are permitted.
  record.changes = changes_after(cx.doc, cx.bytes, cx.cache, signed_length, record.certified,
                                 record.docmdp_level);
  // say_changes has already set Invalid here, so the steps below may not soften it.
  if (!say_changes(record, kChangesSinceSignature)) decided = true;
  if (judged && !signer.valid_at(*judged)) {
    say(record, "The signer's certificate was not valid at the time of signing.");
    // Problems with the certificate's dates or purpose lead to Unknown, not Invalid: the document
    // itself still matches its signature.
    if (!decided) record.verdict = SignatureInfo::Unknown;
    decided = true;
  }
  // Without a trusted time-stamp the signing time is only the signer's word, which would let
  // any certificate that has since run out pass: the certificate is judged now as well, and
  // the claimed time is kept as what it is.
  if (!record.trusted_time && cx.now) {
    const bool expired = signer.not_after.unix_seconds() < *cx.now;
    // Expired and not yet valid cannot both hold for one certificate, so a single flag picks the
    // sentence.
    if (expired || *cx.now < signer.not_before.unix_seconds()) {
      say(record, expired ? "The signer's certificate has expired."
                          : "The signer's certificate is not yet valid.");
      if (record.claimed_time)
        say(record, "Signed, as the signer claims, on {}.", record.claimed_time->display());
      if (!decided) record.verdict = SignatureInfo::Unknown;
      decided = true;
    }
  }
  if (auto problem = signer.signing_problem()) {
    record.details.push_back(*problem);
    if (!decided) record.verdict = SignatureInfo::Unknown;
    decided = true;
  }
  if (trusted) {
    say(record, "The signer's identity is valid.");
    // Reached undecided only if no step above objected; this is the one place where the function
    // grants Valid.
    if (!decided) record.verdict = SignatureInfo::Valid;
  } else {
    say(record,
        "The signer's identity is unknown because it has not been included in your list of "
        "trusted certificates and none of its parent certificates are trusted certificates.");
    if (!decided) record.verdict = SignatureInfo::Unknown;
  }
  // Says only that a time-stamp is present. Whether it was accepted is told by the sentences that
  // follow.
  if (record.has_timestamp)
    say(record, "The signature includes an embedded timestamp.");
  else
    say(record, "Signing time is from the clock on the signer's computer.");
  if (record.trusted_time)
    say(record, "The embedded timestamp token is valid and its authority is trusted; trusted time is {}.",
        record.trusted_time->display());
  else if (unverified)
    say(record,
        "The signature carries an unverified timestamp ({}): the timestamp authority is not in "
        "your list of trusted certificates, so the signing time claimed by the signer is used "
        "instead.",
        unverified->display());
}

// Validates the old form in which the certificates stand in the dictionary's Cert entry and the
// contents are a bare RSA signature over a SHA-1 digest. No signed attributes exist here, so there
// is no signing time to pass on.
void validate_x509_rsa_sha1(const Context& cx, const Dict& sig, SignatureInfo& record,
                            const Range& range, const std::vector<std::uint8_t>& contents) {
  std::vector<x509::Certificate> certs;
  if (const Object* entry = sig.get("Cert")) {
    const auto value = cx.doc.resolve(*entry);
    // Points into resolved objects; `value` and `held` keep those objects alive until the
    // certificates have been parsed.
    std::vector<const folium_cos::object::PdfString*> strings;
    std::vector<std::shared_ptr<const Object>> held;
    if (const auto* s = value->as_string()) strings.push_back(s);
    if (const Array* list = value->as_array()) {
      for (const Object& item : *list) {
        auto r = cx.doc.resolve(item);
        if (const auto* s = r->as_string()) {
          strings.push_back(s);
          held.push_back(std::move(r));
        }
      }
    }
    for (const auto* s : strings) {
      const auto& raw = s->bytes;
      // Entries that do not parse are skipped. The first that does is taken for the signer's, and
      // the rest help to build the chain.
      if (auto cert = x509::Certificate::parse(
              std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size())))
        certs.push_back(std::move(*cert));
    }
  }
  if (certs.empty()) {
    say(record, "The signer's certificate is not in the signature.");
    record.verdict = SignatureInfo::Invalid;
    return;
  }
  const x509::Certificate signer = certs.front();
  auto value = [&]() -> std::expected<std::vector<std::uint8_t>, SignError> {
    // Only the first element is used, so the zeros that fill up the reserved space after it are
    // ignored.
    auto read = der::Tlv::read(contents, true);
    if (!read) return std::unexpected(read.error());
    return read->first.join("signature");
  }();
  if (!value) {
    say(record, "The signature could not be read ({}).", value.error().message(), true);
    return;
  }
  record.digest_alg = keys::DigestAlg::Sha1;
  record.algorithm = signer.public_key.describe() + " with SHA-1";
  record.signer_name = signer.subject.display_name();
  // The same bytes and algorithm may already be in the cache from an earlier call.
  auto digest = cx.cache.digest(keys::DigestAlg::Sha1, cx.bytes, range.b, range.c, range.e);
  if (!digest) {
    // The certificate is recorded on failure too, so that the user can still see who is named as
    // signer.
    record.signer_certificate = signer;
    say(record, "The signature could not be verified ({}).", digest.error().message(), true);
    return;
  }
  keys::Notes notes;
  const auto verdict = signer.public_key.verify_noting(
      keys::Scheme{keys::Scheme::Kind::RsaPkcs1}, keys::DigestAlg::Sha1, *digest, *value, notes);
  if (!verdict) {
    record.signer_certificate = signer;
    if (verdict.error().kind() == SignError::Kind::Unsupported) {
      // An algorithm that is not supported says nothing about the document, so the verdict is
      // Unknown.
      record.verdict = SignatureInfo::Unknown;
      say(record, "Folium can't check this signature yet: {}.", verdict.error().text, true);
    } else {
      say(record, "The signature could not be verified ({}).", verdict.error().message(), true);
    }
    return;
  }
  if (!*verdict) {
    record.signer_certificate = signer;
    record.verdict = SignatureInfo::Invalid;
    say(record, "The document has been altered or corrupted since the signature was applied.");
    return;
  }
  // Notes about oddities in the key or padding are passed on only once the signature has been
  // verified.
  for (const auto note : notes) say(record, note);
  say(record, "The signature uses the legacy adbe.x509.rsa_sha1 format.");
  say(record, cms::kSha1Note);
  finish_validation(cx, record, range.e, signer, certs, std::nullopt, std::nullopt);
}

// Validates a signature whose contents are a CMS structure. It first looks at the embedded
// time-stamp, then compares the document digest, then checks the signature with the signer's
// certificate, and hands over to finish_validation only if all of that holds.
void validate_cms(const Context& cx, SignatureInfo& record, const Range& range,
                  const std::vector<std::uint8_t>& contents) {
  auto sd = cms::SignedData::parse(contents);
  if (!sd) {
    if (sd.error().kind() == SignError::Kind::Unsupported) {
      record.verdict = SignatureInfo::Unknown;
      say(record, "Folium can't check this signature yet: {}.", sd.error().text, true);
    } else {
      record.verdict = SignatureInfo::Invalid;
      say(record, "The signature could not be read ({}).", sd.error().message(), true);
    }
    return;
  }
  for (const auto note : sd->notes) say(record, note);
  const cms::SignerInfo& signer = sd->signer;
  record.digest_alg = signer.digest;
  record.has_timestamp = signer.has_timestamp_attribute;
  std::optional<der::Time> unverified;
  // Faults of the time-stamp do not spoil the signature: they are told, and the signer's claimed
  // time is used instead.
  if (signer.timestamp_token) {
    auto token = timestamp::parse_token(*signer.timestamp_token);
    if (!token) {
      say(record, "The signature's timestamp token could not be verified ({}).",
          token.error().message(), true);
    } else if (auto covered = keys::digest(token->imprint_alg, {std::span(signer.signature)});
               !covered || *covered != token->imprint) {
      // The token must cover this signature's value. Otherwise a genuine token made for something
      // else could lend its time to the signature.
      say(record, "The signature's timestamp token does not cover the signature value.");
    } else {
      const auto pool = pool_of(timestamp::token_certs(*signer.timestamp_token), cx.trust);
      const auto authority = token->signer_certificate();
      // The authority must have been valid when it stamped and must lead to a trusted certificate.
      // If not, the time is kept apart as unverified and is only shown.
      if (authority && authority->valid_at(token->gen_time) &&
          authority_trusted(*authority, pool, token->gen_time, cx.trust))
        record.trusted_time = token->gen_time;
      else
        unverified = token->gen_time;
    }
  }
  std::expected<std::vector<std::uint8_t>, SignError> document_digest;
  // Here the CMS structure carries content: the SHA-1 digest of the byte range. The document is
  // checked against that digest, and the signer's digest is then made over the content and not
  // over the file.
  if (sd->content) {
    auto sha1 = cx.cache.digest(keys::DigestAlg::Sha1, cx.bytes, range.b, range.c, range.e);
    if (sha1 && *sha1 != *sd->content) {
      record.verdict = SignatureInfo::Invalid;
      say(record, "The document has been altered or corrupted since the signature was applied.");
      return;
    }
    // If the SHA-1 digest could not be made, its error is carried on and told below.
    document_digest = sha1 ? keys::digest(signer.digest, {std::span(*sd->content)}) : sha1;
  } else {
    document_digest = cx.cache.digest(signer.digest, cx.bytes, range.b, range.c, range.e);
  }
  if (!document_digest) {
    record.verdict = SignatureInfo::Invalid;
    say(record, "The signature could not be checked ({}).", document_digest.error().message(), true);
    return;
  }
  // Compared before the signature is verified, so that a changed document is told apart from a
  // corrupt signature value. Without the attribute, the digest goes straight into the signature
  // check.
  if (signer.message_digest && *signer.message_digest != *document_digest) {
    record.verdict = SignatureInfo::Invalid;
    say(record, "The document has been altered or corrupted since the signature was applied.");
    return;
  }
  const x509::Certificate* cert = sd->signer_certificate();
  if (!cert) {
    record.verdict = SignatureInfo::Invalid;
    say(record, "The signer's certificate is not in the signature.");
    return;
  }
  // The digest named by the signature algorithm is shown if it has one, otherwise the signer's
  // digest algorithm.
  record.algorithm = cert->public_key.describe() + " with " +
                     std::string(keys::name(signer.signature_algorithm.second.value_or(signer.digest)));
  record.signer_name = cert->subject.display_name();
  keys::Notes notes;
  const auto verdict = sd->verify_signature_noting(cert->public_key, *document_digest, notes);
  // Three cases need different words: an algorithm that is not supported, a check that could not
  // be carried out, and a signature that does not match.
  if (!verdict || !*verdict) {
    record.signer_certificate = *cert;
    if (!verdict && verdict.error().kind() == SignError::Kind::Unsupported) {
      record.verdict = SignatureInfo::Unknown;
      say(record, "Folium can't check this signature yet: {}.", verdict.error().text, true);
    } else if (!verdict) {
      record.verdict = SignatureInfo::Invalid;
      say(record, "The signature could not be checked ({}).", verdict.error().message(), true);
    } else {
      record.verdict = SignatureInfo::Invalid;
      say(record, "The signature value does not match the signer's certificate: the signature is corrupt.");
    }
    return;
  }
  for (const auto note : notes) say(record, note);
  // The certificates carried in the structure go along to build the chain, and so does a
  // time-stamp that could not be trusted.
  finish_validation(cx, record, range.e, *cert, sd->certificates, signer.signing_time, unverified);
}

// Validates a time-stamp over the whole document. Its contents are the token itself, so the proof
// is that the token's imprint equals the digest of the byte range. The same steps serve fields and
// time-stamps that no field names.
void validate_doc_timestamp(const Context& cx, const Dict& sig, SignatureInfo& record) {
  record.date_text = text(cx.doc, sig, "M");
  Range range;
  std::vector<std::uint8_t> token_bytes;
  if (!say_range(record, read_range(cx.doc, sig, cx.bytes, range, token_bytes), kTimestampRange))
    return;
  record.signed_length = range.e;
  record.revisions = revisions_at(cx.cache, cx.bytes, range.e);
  auto token = timestamp::parse_token(token_bytes);
  if (!token) {
    record.verdict = SignatureInfo::Invalid;
    return say(record, "The timestamp token could not be read ({}).", token.error().message(), true);
  }
  record.digest_alg = token->imprint_alg;
  record.trusted_time = token->gen_time;
  record.algorithm = "RFC 3161 timestamp (" + std::string(keys::name(token->imprint_alg)) + ")";
  // Uses the algorithm the token names, since the imprint can only be compared with a digest of
  // the same kind.
  auto imprint = cx.cache.digest(token->imprint_alg, cx.bytes, range.b, range.c, range.e);
  if (!imprint || *imprint != token->imprint) {
    record.verdict = SignatureInfo::Invalid;
    return say(record, "The document has been altered or corrupted since the timestamp was applied.");
  }
  const auto authority = token->signer_certificate();
  if (authority) {
    record.signer_name = authority->subject.display_name();
    record.signer_certificate = *authority;
    if (!authority->valid_at(token->gen_time)) {
      // Goes on after this, because changes to the document are still worth telling and may yet
      // make the record Invalid.
      record.verdict = SignatureInfo::Unknown;
      say(record, "The timestamp authority's certificate was not valid at the time of timestamping.");
    }
  }
  // A time-stamp certifies nothing, so the level passed here has no effect.
  record.changes = changes_after(cx.doc, cx.bytes, cx.cache, range.e, false, 2);
  // Returns before trust is looked at, so that a trusted authority cannot replace the verdict
  // Invalid.
  if (!say_changes(record, kChangesSinceTimestamp)) return;
  const auto pool = pool_of(timestamp::token_certs(token_bytes), cx.trust);
  const bool trusted = authority && authority_trusted(*authority, pool, token->gen_time, cx.trust);
  if (trusted && authority->valid_at(token->gen_time)) {
    record.verdict = SignatureInfo::Valid;
    say(record, "The timestamp token is valid and its authority is trusted.");
  } else if (trusted) {
    // The reason, a certificate not valid at the time of the stamp, has already been told above.
    record.verdict = SignatureInfo::Unknown;
  } else {
    record.verdict = SignatureInfo::Unknown;
    say(record,
        "The timestamp token is valid, but the timestamp authority is not in your list of trusted "
        "certificates.");
  }
}

// Which page each annotation reference sits on; a reference on several pages maps to the last.
std::map<ObjRef, std::size_t> page_map(const Document& doc) {
  std::map<ObjRef, std::size_t> out;
  auto pages = folium_annot::page_refs(doc);
  // Without a page list the map is empty, and field_record then finds no page through it.
  if (!pages) return out;
  for (std::size_t i = 0; i < pages->size(); ++i) {
    const auto page = doc.get((*pages)[i].num);
    const Dict* d = page->dict_view();
    if (!d) continue;
    for (const auto& r : refs(doc, d->get("Annots"))) out[r] = i;
  }
  return out;
}

// Reads the level a certification permits. A missing or unusable value gives 2, and integers
// outside the range are moved into it: 0 becomes 1 and 7 becomes 3.
std::uint8_t docmdp_level_of(const Document& doc, const Object& params) {
  const auto resolved = doc.resolve(params);
  const Dict* d = resolved->dict_view();
  if (!d) return 2;
  const Object* p = d->get("P");
  if (!p) return 2;
  const auto clamp = [](std::int64_t v) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 1, 3)); };
  if (p->kind() == Object::Kind::Integer) return clamp(*p->as_int());
  if (p->kind() == Object::Kind::Real) {
    // A writer may give 2.0 for 2, which is accepted; 2.5 is not a whole number and falls back to
    // 2. The bounds are applied before the cast so that a huge value cannot overflow it.
    const double v = *p->as_f64();
    if (std::isfinite(v) && v == std::floor(v)) return clamp(v > 3 ? 3 : v < 1 ? 1 : static_cast<std::int64_t>(v));
  }
  return 2;
}

// Looks through the signature's Reference array for a DocMDP transform, which is what makes a
// signature a certification. The record is left untouched if there is none.
void read_certification(const Document& doc, const Dict& sig, SignatureInfo& record) {
  const Object* entry = sig.get("Reference");
  if (!entry) return;
  const auto value = doc.resolve(*entry);
  const Array* list = value->as_array();
  if (!list) return;
  for (const Object& item : *list) {
    const auto ref = doc.resolve(item);
    const Dict* d = ref->dict_view();
    if (!d || d->name("TransformMethod") != "DocMDP") continue;
    record.certified = true;
    const Object* params = d->get("TransformParams");
    record.docmdp_level = params ? docmdp_level_of(doc, *params) : 2;
    // The first DocMDP entry decides; later ones are not read.
    return;
  }
}

// Builds the record for one signature field: where its widget stands, what the signature
// dictionary says, and the result of validating it. An unsigned field gives a record with its name
// and place only.
SignatureInfo field_record(const Context& cx, const Field& field,
                           const std::map<ObjRef, std::size_t>& pages) {
  SignatureInfo record;
  record.field_name = field.name;
  if (!field.widgets.empty()) {
    // A field may have several widgets; the first one gives page and rectangle.
    const auto& [ref, widget] = field.widgets.front();
    if (ref && pages.contains(*ref)) {
      record.page = pages.at(*ref);
    } else if (const Object* p = widget.get("P"); p && p->as_ref()) {
      // The widget is not in any page's annotation list, so the page it names itself is looked up
      // among the document's pages.
      if (auto all = folium_annot::page_refs(cx.doc)) {
        const auto at = std::ranges::find(*all, *p->as_ref());
        if (at != all->end()) record.page = static_cast<std::size_t>(at - all->begin());
      }
    }
    if (const Object* rect_entry = widget.get("Rect")) {
      const auto value = cx.doc.resolve(*rect_entry);
      if (const Array* list = value->as_array(); list && list->size() == 4) {
        std::array<std::optional<double>, 4> v;
        for (std::size_t i = 0; i < 4; ++i) v[i] = cx.doc.resolve((*list)[i])->as_f64();
        const auto pair = [&](std::size_t a, std::size_t b) {
          // Puts two opposite edges in order: [200 700 100 650] becomes x 100 to 200 and y 650 to
          // 700. If one number is missing the other stands in, which gives a width or height of 0;
          // if both are, the edges are 0.
          const double x = v[a].value_or(v[b].value_or(0));
          const double y = v[b].value_or(x);
          return std::pair{std::min(x, y), std::max(x, y)};
        };
        const auto [x1, x2] = pair(0, 2);
        const auto [y1, y2] = pair(1, 3);
        record.rect = std::array<double, 4>{x1, y1, x2, y2};
        // Signers write an empty rectangle for an invisible signature; half a unit in both
        // directions is the least that counts as visible.
        record.visible = x2 - x1 > 0.5 && y2 - y1 > 0.5;
      }
    }
  }
  const auto sig = Field::signature(field.dict, cx.doc);
  if (!sig) return record;
  record.is_signed = true;
  // Tested first, because a document time-stamp has neither a reason nor a certification to read
  // and is validated differently.
  if (is_doc_timestamp(*sig)) {
    record.subfilter = "ETSI.RFC3161";
    record.document_timestamp = true;
    record.has_timestamp = true;
    validate_doc_timestamp(cx, *sig, record);
    return record;
  }
  record.date_text = text(cx.doc, *sig, "M");
  record.reason = text(cx.doc, *sig, "Reason");
  record.location = text(cx.doc, *sig, "Location");
  record.contact_info = text(cx.doc, *sig, "ContactInfo");
  if (const Object* sub = sig->get("SubFilter"))
    if (auto n = sub->as_name()) record.subfilter = folium_cos::utf8::lossy_utf8(*n);
  // What the dictionary claims. The validation replaces it with the name in the certificate once
  // that has been found.
  record.signer_name = text(cx.doc, *sig, "Name");
  // Has to run before the validation below, which judges later changes by the certification.
  read_certification(cx.doc, *sig, record);
  // A signature stands at least in the first revision, even one whose range is broken:
  // the list numbers revisions from 1.
  record.revisions = 1;
  Range range;
  std::vector<std::uint8_t> contents;
  if (!say_range(record, read_range(cx.doc, *sig, cx.bytes, range, contents), kSignatureRange))
    return record;
  record.signed_length = range.e;
  record.revisions = revisions_at(cx.cache, cx.bytes, range.e);
  // Only this sub-filter has its own format; all others, unknown ones too, are tried as CMS, which
  // reports what it cannot read.
  if (record.subfilter == "adbe.x509.rsa_sha1")
    validate_x509_rsa_sha1(cx, *sig, record, range, contents);
  else
    validate_cms(cx, record, range, contents);
  return record;
}

bool contains(std::span<const std::uint8_t> bytes, std::string_view what) {
  return std::search(bytes.begin(), bytes.end(), what.begin(), what.end()) != bytes.end();
}

// Whether the file's text names a time-stamp's sub-filter, and object streams. The text is
// searched a stretch at a time, and each stretch leaves resident memory once searched: the
// search reads every byte of the file, which would otherwise stay resident for the rest of
// the run (a job over the file then holds it all, as well as what it works on).
struct Named {
  bool rfc3161 = false;
  bool objstm = false;
};
Named names_in(const folium_cos::bytes::Buffer& bytes) {
  constexpr std::size_t kStretch = std::size_t{4} << 20;
  // Searched past each stretch's end by a name's length, so that a name across the seam counts.
  constexpr std::size_t kSeam = 8;
  Named out;
  const auto all = bytes->span();
  // Once the sub-filter is found, object streams no longer matter.
  for (std::size_t at = 0; at < all.size() && !out.rfc3161; at += kStretch) {
    // Each part reaches 8 bytes into the next stretch, except at the end of the file.
    const auto part = all.subspan(at, std::min(all.size() - at, kStretch + kSeam));
    out.rfc3161 = out.rfc3161 || contains(part, "RFC3161");
    out.objstm = out.objstm || contains(part, "ObjStm");
    // Releases only the stretch itself and not the extra bytes, which the next round reads again.
    folium_cos::bytes::release_resident(
        folium_cos::bytes::Bytes(bytes, at, at + std::min(all.size() - at, kStretch)));
  }
  return out;
}

}  // namespace

// Answers the level of the first signed field that is a certification, or nothing. It reads what
// the signature says and does not validate it.
std::optional<std::uint8_t> certification_level(const Document& doc) {
  for (const Field& field : sig_fields(doc)) {
    const auto sig = Field::signature(field.dict, doc);
    if (!sig) continue;
    // Serves only to receive what read_certification finds.
    SignatureInfo record;
    read_certification(doc, *sig, record);
    if (record.certified) return record.docmdp_level;
  }
  return std::nullopt;
}

// Lists the signature fields in their order, signed or not, and after them the document
// time-stamps that no field names. The second part needs a search through the objects, whose
// result is kept in `digests` for the next call.
std::expected<std::vector<SignatureInfo>, SignError> list_signatures(
    const Document& store, const Buffer& bytes, const TrustStore& trust, DigestCache& digests,
    std::optional<std::int64_t> now_secs) {
  std::vector<SignatureInfo> out;
  // Without the file's bytes no range can be checked, so nothing is listed.
  if (!bytes) return out;
  const Context cx{store, bytes, trust, digests, now_secs};
  // The page of each widget is looked up only when there is a signature field: a large
  // document without one is not read page by page for nothing.
  const auto fields = sig_fields(store);
  const auto pages = fields.empty() ? std::map<ObjRef, std::size_t>{} : page_map(store);
  std::set<ObjRef> field_signatures;
  for (const Field& field : fields) {
    if (const Object* v = field.dict.get("V"))
      if (auto r = v->as_ref()) field_signatures.insert(*r);
    out.push_back(field_record(cx, field, pages));
  }
  // Document time-stamps that no field names: those found once among the objects this load
  // has not changed, and the changed objects read again on every call.
  constexpr std::size_t kCandidateLimit = 4096;
  const auto modified = store.modified_objects();
  // Objects changed since loading are kept apart, because the cached result covers only those that
  // were not.
  const std::set<std::uint32_t> changed(modified.begin(), modified.end());
  // Gives the reference if the object is a document time-stamp with a byte range. An object that
  // cannot be read is not one.
  const auto is_stamp = [&](std::uint32_t num) -> std::optional<ObjRef> {
    auto object = store.try_get(num);
    if (!object) return std::nullopt;
    const Dict* d = (*object)->dict_view();
    if (!d || !is_doc_timestamp(*d) || !d->contains("ByteRange")) return std::nullopt;
    return ObjRef{num, store.generation(num)};
  };
  std::vector<ObjRef> found;
  std::optional<std::vector<ObjRef>> unchanged;
  {
    // The list is copied out under the lock, and the work goes on without it. It counts only for
    // the same source, and not when so many objects have changed that a full scan is the better
    // way.
    std::lock_guard lock(digests.candidates_mutex);
    if (digests.candidates && digests.candidates->key == store.source_identity() &&
        changed.size() <= kCandidateLimit)
      unchanged = digests.candidates->unchanged;
  }
  if (unchanged) {
    for (const ObjRef& r : *unchanged)
      if (!changed.contains(r.num)) found.push_back(r);
    for (const std::uint32_t num : modified)
      if (auto r = is_stamp(num)) found.push_back(*r);
  } else {
    ++digests.full_scans;
    // The dictionaries stand in the file's text or inside object streams; a file with neither
    // holds none, and is not read object by object.
    std::vector<ObjRef> base;
    const Named named = names_in(bytes);
    // If the name is found in plain text, objects outside object streams must be read as well.
    const bool in_text = named.rfc3161;
    if (in_text || named.objstm) {
      // An object stream whose decoded bytes do not name the sub-filter holds no time-stamp,
      // and neither does an object of the file's text when the file does not: only the
      // members of the streams that do are parsed, each stream decoded once.
      std::map<std::uint32_t, bool> stream_names_it;
      // Tells cheaply whether an object is worth parsing. It may answer true for one that turns
      // out to be no time-stamp, but must not answer false for one that is.
      const auto may_hold = [&](std::uint32_t num) {
        if (changed.contains(num)) return true;
        const auto entry = store.xref_entry(num);
        if (!entry || entry->kind != folium_cos::document::XrefEntry::Kind::Compressed)
          return in_text;
        // The new entry starts as true, and `fresh` is set only at the first member of a stream,
        // so its decoded text is searched once for all its members.
        auto [at, fresh] = stream_names_it.try_emplace(entry->stream, true);
        if (fresh) {
          const auto stream = store.objstm(entry->stream);
          // A stream that cannot be opened counts as possible, so that its members are still
          // tried.
          at->second = !stream || contains((*stream)->data->span(), "RFC3161");
        }
        return at->second;
      };
      for (const std::uint32_t num : store.object_numbers()) {
        if (!may_hold(num)) continue;
        auto r = is_stamp(num);
        if (!r) continue;
        found.push_back(*r);
        // Only unchanged objects go into the list to be cached; the changed ones are looked at on
        // every call.
        if (!changed.contains(num)) base.push_back(*r);
      }
    } else {
      // Neither name is in the file's bytes, so only objects changed since loading can be
      // time-stamps.
      for (const std::uint32_t num : modified)
        if (auto r = is_stamp(num)) found.push_back(*r);
    }
    // Very long lists are not kept; the next call then scans again.
    if (changed.size() <= kCandidateLimit && base.size() <= kCandidateLimit) {
      std::lock_guard lock(digests.candidates_mutex);
      digests.candidates = DigestCache::TimestampCandidates{store.source_identity(), std::move(base)};
    }
  }
  // The cached and the changed objects were gathered separately; sorting gives the same order
  // whichever way they were found.
  std::ranges::sort(found);
  for (const ObjRef& ref : found) {
    if (field_signatures.contains(ref)) continue;
    auto object = store.try_get(ref.num);
    if (!object) continue;
    const Dict* d = (*object)->dict_view();
    if (!d) continue;
    SignatureInfo record;
    // No field gives it a name, so a fixed one stands in.
    record.field_name = "DocumentTimestamp";
    record.subfilter = "ETSI.RFC3161";
    record.is_signed = true;
    record.document_timestamp = true;
    record.has_timestamp = true;
    validate_doc_timestamp(cx, *d, record);
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace folium_sign::pdf
