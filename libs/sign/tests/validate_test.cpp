// Listing and validating the signatures of a document: files signed by the program and by
// openssl, altered, extended by later updates, and judged against the trusted certificates,
// with pdfsig as the outside judge of integrity.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/sign/pdf.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "identities.hpp"

namespace {

using namespace signing_tests;
namespace pdf = folium_sign::pdf;
using folium_cos::document::Document;
using folium_testing::run_tool;
using folium_testing::with_update;

// The sentences are compared whole with what the library says in English, so a change of wording
// there has to be made here too.
constexpr std::string_view kUnchanged =
    "This document has not been modified since this signature was applied.";
constexpr std::string_view kIdentityValid = "The signer's identity is valid.";
constexpr std::string_view kIdentityUnknown =
    "The signer's identity is unknown because it has not been included in your list of trusted "
    "certificates and none of its parent certificates are trusted certificates.";
constexpr std::string_view kAltered =
    "The document has been altered or corrupted since the signature was applied.";

// Both lists stay empty when the document does not open or has no signatures.
struct Listed {
  std::vector<pdf::SignatureInfo> records;
  std::vector<std::string> sentences;  // of the first record
};

// The cache comes from the caller, so a test can list several buffers through one cache and count
// the digests computed.
Listed list(const folium_cos::bytes::Buffer& buffer, const std::vector<x509::Certificate>& trusted,
            pdf::DigestCache& cache) {
  Listed out;
  auto doc = Document::open(buffer);
  EXPECT_TRUE(doc) << doc.error().message();
  // A function that returns a value cannot use ASSERT, so a failure is recorded above and an empty
  // result returned. The callers check the number of records before they index them.
  if (!doc) return out;
  auto records = pdf::list_signatures(*doc, buffer, {trusted}, cache, 1'720'000'000);
  EXPECT_TRUE(records);
  if (!records) return out;
  out.records = std::move(*records);
  // front() on an empty list would be undefined, and a document without signatures is a proper
  // result.
  if (!out.records.empty())
    for (const auto& d : out.records.front().details) out.sentences.push_back(d.said(pdf::in_english));
  return out;
}

// A new cache for each call, so no digest is carried from one case to the next.
Listed list(const std::string& file, const std::vector<x509::Certificate>& trusted) {
  pdf::DigestCache cache;
  return list(folium_cos::bytes::make_buffer(bytes_of(file)), trusted, cache);
}

// The sentence has to match as a whole; a part of a longer one does not count.
bool says(const Listed& l, std::string_view sentence) {
  return std::ranges::find(l.sentences, sentence) != l.sentences.end();
}

// One sentence per line, for the failure messages.
std::string joined(const Listed& l) {
  std::string out;
  for (const auto& s : l.sentences) out += s + "\n";
  return out;
}

// The identity is kept beside the file because the tests need its certificate to declare the
// signer trusted.
struct SignedCopy {
  folium_sign::pkcs12::DigitalId id;
  std::string file;
};

// Signs `file` with an identity named "Listed Signer". With `certify` set, the signature is a
// certification at that level; without it, an ordinary signature. A failure at any step gives
// nullopt, so callers assert on the result before they use it.
std::optional<SignedCopy> signed_file(const std::string& file,
                                      std::optional<std::uint8_t> certify = std::nullopt) {
  auto id = make_id(KeyKind::P256, "Listed Signer");
  if (!id) return std::nullopt;
  auto doc = Document::open(folium_cos::bytes::make_buffer(bytes_of(file)));
  if (!doc) return std::nullopt;
  pdf::SignOptions o;
  // A constant date, so that the claimed time can be compared with a known year.
  o.date = "D:20240315143000Z";
  o.certify = certify.has_value();
  o.certify_level = certify.value_or(0);
  auto bytes = pdf::sign(*doc, *id, o);
  if (!bytes) return std::nullopt;
  return SignedCopy{*id, text_of(*bytes)};
}

std::optional<SignedCopy> signed_blank(const std::string& extra = "",
                                       std::optional<std::uint8_t> certify = std::nullopt) {
  return signed_file(folium_testing::blank_pdf(1, extra), certify);
}

// A page whose /Annots is the indirect array 5 and a text field 4 that is its own widget.
constexpr std::string_view kTextField =
    "<< /FT /Tx /T (name) /Subtype /Widget /Rect [50 700 250 720] /P 3 0 R >>";
// Object numbers follow the order of this list, counting from 1: the page is 3, the field 4 and
// the array 5. The references in the text, and the tests that replace object 3 or 4, depend on
// that order.
std::string with_text_field() {
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots 5 0 R >>",
       std::string(kTextField), "[4 0 R]"});
}

// The signed file's text field 4 filled with a value, as one update.
std::string filled(const std::string& file) {
  std::string field(kTextField);
  // The text ends in ">>", so two characters before its end is the place just inside the
  // dictionary. The result ends in "/P 3 0 R /V (Ada) >>".
  field.insert(field.size() - 2, "/V (Ada) ");
  return with_update(file, {{4, field}});
}

// Output and errors are returned together and the exit code is ignored, as pdfsig's words are what
// the tests read. The caller makes sure that pdfsig is installed.
std::string pdfsig_says(const std::string& file) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "s.pdf", file);
  auto r = run_tool({"pdfsig", (dir / "s.pdf").string()});
  return r.out + r.err;
}

// The ByteRange of the last signature rewritten to `numbers`, padded to the same length.
std::string with_range(std::string file, const std::string& numbers) {
  // The last occurrence is taken, and the text is replaced up to but not including the closing
  // bracket. Padding with spaces keeps the file's length and all later offsets, so the range is
  // the only thing that changes. `numbers` must not be longer than the old ones, as resize would
  // cut it off.
  const auto at = file.rfind("/ByteRange [");
  const auto end = file.find(']', at);
  std::string replacement = "/ByteRange [" + numbers;
  replacement.resize(end - at, ' ');
  file.replace(at, end - at, replacement);
  return file;
}

TEST(Validation, SignedFilesAreJudgedByIntegrityAndTrust) {
  const auto made = signed_blank();
  ASSERT_TRUE(made);
  const auto& cert = made->id.certificate;
  std::string flipped = made->file;
  // The byte is changed to B if it is already A, so the copy differs whatever stood there.
  flipped[40] = flipped[40] == 'A' ? 'B' : 'A';
  struct Case {
    std::string what;
    std::string file;
    bool trusted;
    std::uint8_t verdict;
    std::vector<std::string_view> sentences;
    // Empty means that pdfsig is not asked about the case.
    std::optional<bool> pdfsig_intact;  // what pdfsig must say of integrity
  };
  // The first two rows differ in trust alone: an intact file from an unlisted signer is Unknown,
  // not Invalid. "0 100 101 10" covers bytes 0 to 99 and goes on at 101, so byte 100 is left out
  // with no signature in the gap. In the last row, 2^64 - 1 plus a length of 2 wraps to 1 in 64
  // bits, so an end computed by plain addition would look as if it lay inside the file.
  const std::vector<Case> cases = {
      {"trusted", made->file, true, pdf::SignatureInfo::Valid, {kUnchanged, kIdentityValid}, true},
      {"untrusted", made->file, false, pdf::SignatureInfo::Unknown, {kUnchanged, kIdentityUnknown},
       true},
      {"a byte flipped inside the signed range", flipped, true, pdf::SignatureInfo::Invalid,
       {kAltered}, false},
      {"a trailing line feed", made->file + "\n", true, pdf::SignatureInfo::Valid,
       {kUnchanged, kIdentityValid}, std::nullopt},
      {"a gap of one byte", with_range(made->file, "0 100 101 10"), true,
       pdf::SignatureInfo::Invalid, {"The signature's byte range does not match the file."},
       std::nullopt},
      {"a range of 2^64 - 1", with_range(made->file, "0 100 18446744073709551615 2"), true,
       pdf::SignatureInfo::Invalid, {"The signature's byte range does not match the file."},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto l = list(c.file, c.trusted ? std::vector{cert} : std::vector<x509::Certificate>{});
    ASSERT_EQ(l.records.size(), 1u);
    EXPECT_TRUE(l.records[0].is_signed);
    EXPECT_GE(l.records[0].revisions, 1u);  // counted from 1, a broken range included
    EXPECT_EQ(l.records[0].verdict, c.verdict) << joined(l);
    // The listed sentences must be present; others beside them are allowed.
    for (const auto s : c.sentences) EXPECT_TRUE(says(l, s)) << s << "\n" << joined(l);
    // pdfsig judges integrity without our list of trusted certificates, so it has to call the
    // untrusted file valid as well.
    if (c.pdfsig_intact && folium_testing::have_tool("pdfsig")) {
      const std::string said = pdfsig_says(c.file);
      EXPECT_EQ(said.find("Signature Validation: Signature is Valid.") != std::string::npos,
                *c.pdfsig_intact)
          << said;
    }
  }
  // A signature names its signer and the time it claims.
  const auto l = list(made->file, {cert});
  // The name is the one signed_file gives its identity.
  EXPECT_EQ(l.records[0].signer_name, "Listed Signer");
  EXPECT_EQ(l.records[0].algorithm, "ECDSA P-256 with SHA-256");
  // The claimed time is the date that signed_file passed to the signing.
  ASSERT_TRUE(l.records[0].claimed_time);
  EXPECT_EQ(l.records[0].claimed_time->year, 2024u);
}

// The references of the signed file's page's (object 3's) annotations, as the items of an
// array: "5 0 R 6 0 R ".
std::string page_annots(const Document& doc) {
  std::string annots;
  // pdf::refs takes the value as it stands, a direct array or a reference to one. The result ends
  // in a space, so a caller can put another reference straight after it. Object 3 must be a
  // dictionary, since the pointers are not checked.
  for (const auto& r : pdf::refs(doc, doc.get(3)->as_dict()->get("Annots")))
    annots += std::to_string(r.num) + " " + std::to_string(r.gen) + " R ";
  return annots;
}

TEST(Validation, LaterUpdatesAreClassified) {
  const auto made = signed_blank();
  ASSERT_TRUE(made);
  const auto& cert = made->id.certificate;
  auto doc = Document::open(folium_cos::bytes::make_buffer(bytes_of(made->file)));
  ASSERT_TRUE(doc);
  // One more than the last object number, so that the update adds an object. A number already in
  // use would replace one, which is a different change.
  const int next = static_cast<int>(doc->object_numbers().back()) + 1;
  const std::string annots = page_annots(*doc);
  // The page is written again with the references it already had, followed by the note's. Leaving
  // out an old one would be a second change beside the comment.
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" +
                           annots + std::to_string(next) + " 0 R] >>";
  const std::string note = "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (hi) >>";
  const auto* catalog = doc->get(1)->as_dict();
  ASSERT_TRUE(catalog);
  // A copy of the signed catalog with one key added, so the DSS is the only difference between the
  // two.
  auto dss_catalog = *catalog;
  dss_catalog.set("DSS", folium_cos::object::Object(folium_cos::object::ObjRef{
                             static_cast<std::uint32_t>(next), 0}));
  folium_cos::writer::Out written;
  folium_cos::writer::serialize(folium_cos::object::Object(dss_catalog), written);
  const std::string with_dss(written.begin(), written.end());
  struct Case {
    std::string what;
    std::string file;
    // What the later update amounts to, and below it the classes it is put in, which are compared
    // in order.
    pdf::Modification::Kind kind;
    std::vector<std::string_view> classes;
    const x509::Certificate* signer = nullptr;  // none: the blank's
  };
  // The DSS row replaces the catalog and adds two objects, and it reports two classes for that.
  // The changed page keeps its annotations and differs in its MediaBox, 300 by 300 in place of 612
  // by 792. The last row appends an update with no objects, which must count as no change at all.
  const std::vector<Case> cases = {
      {"a comment added to a direct Annots",
       with_update(made->file, {{3, page}, {next, note}}), pdf::Modification::Kind::Permitted,
       {"comments"}},
      {"a DSS added",
       with_update(made->file, {{1, with_dss}, {next, "<< /Certs [" + std::to_string(next + 1) +
                                                       " 0 R] >>"},
                                {next + 1, "<< /Length 1 >>\nstream\nA\nendstream"}}),
       pdf::Modification::Kind::Permitted, {"metadata", "document security store"}},
      {"a changed page", with_update(made->file, {{3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [" + annots + "] >>"}}),
       pdf::Modification::Kind::NotPermitted, {"page content"}},
      {"only a new cross-reference section", with_update(made->file, {}),
       pdf::Modification::Kind::Unchanged, {}},
  };
  // Copied because `cases` is const and two more rows follow.
  std::vector<Case> all = cases;
  // A field given its value, and a comment added through an indirect Annots array: the
  // array is an object of its own that no class of change accounts for.
  const auto with_field = signed_file(with_text_field());
  // A second signing with an identity of its own, so its rows carry a pointer to that certificate.
  // `with_field` lives to the end of the test and keeps the pointers valid.
  ASSERT_TRUE(with_field);
  auto field_doc = Document::open(folium_cos::bytes::make_buffer(bytes_of(with_field->file)));
  ASSERT_TRUE(field_doc);
  const int field_next = static_cast<int>(field_doc->object_numbers().back()) + 1;
  std::string array = "[";
  for (const auto& r : pdf::refs(*field_doc, field_doc->get(3)->as_dict()->get("Annots")))
    array += std::to_string(r.num) + " " + std::to_string(r.gen) + " R ";
  array += std::to_string(field_next) + " 0 R]";
  const auto annots_object = field_doc->get(3)->as_dict()->get("Annots")->as_ref();
  // The last row replaces the array object and leaves the page alone. If the signing had made the
  // array direct, there would be no such object to replace.
  ASSERT_TRUE(annots_object) << "the signing kept the page's Annots indirect";
  all.push_back({"a filled field", filled(with_field->file), pdf::Modification::Kind::Permitted,
                 {"form fill"}, &with_field->id.certificate});
  all.push_back({"a comment added to an indirect Annots",
                 with_update(with_field->file,
                             {{static_cast<int>(annots_object->num), array}, {field_next, note}}),
                 pdf::Modification::Kind::NotPermitted, {"other changes"},
                 &with_field->id.certificate});
  for (const auto& c : all) {
    SCOPED_TRACE(c.what);
    // Rows without a signer of their own were built from the blank file and trust its certificate.
    const auto l = list(c.file, {c.signer ? *c.signer : cert});
    ASSERT_EQ(l.records.size(), 1u);
    EXPECT_EQ(l.records[0].changes.kind, c.kind) << joined(l);
    EXPECT_EQ(l.records[0].changes.classes, c.classes) << joined(l);
    // The certificate is trusted in all rows, so the verdict turns on the changes alone: a change
    // that is not permitted makes the signature Invalid, though its signed bytes are intact.
    EXPECT_EQ(l.records[0].verdict, c.kind == pdf::Modification::Kind::NotPermitted
                                        ? pdf::SignatureInfo::Invalid
                                        : pdf::SignatureInfo::Valid);
  }
}

// `object` as written with its dictionary's keys in the reverse order, nested dictionaries too.
folium_cos::object::Object reversed(const folium_cos::object::Object& object) {
  const auto* d = object.as_dict();
  if (!d) return object;
  std::vector<folium_cos::object::Dict::Pair> pairs(d->begin(), d->end());
  folium_cos::object::Dict out;
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) out.set(it->first, reversed(it->second));
  return folium_cos::object::Object(std::move(out));
}

std::string written(const folium_cos::object::Object& object) {
  folium_cos::writer::Out out;
  folium_cos::writer::serialize(object, out);
  return {out.begin(), out.end()};
}

// Objects written again as they were, in another spelling (keys in another order, a whole
// number as a real, a string in hex), change nothing at any certification level; a comment
// beside them is still the comment that it is.
TEST(Validation, ObjectsWrittenAgainAsTheyWereChangeNothing) {
  FOLIUM_REQUIRE_TOOL("pdfsig");
  using Kind = pdf::Modification::Kind;
  // By position, the page is object 3, its content stream 4 and the font 5. The cases below
  // replace 3 and 5 and the catalog, 1.
  const std::string page_file = folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> /ProcSet [/PDF /Text] >> >>",
      folium_testing::stream_object("BT /F1 12 Tf 72 720 Td (Hi) Tj ET"),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /Name (F1) >>",
  });
  for (const std::uint8_t level : {2, 3}) {
    // Widened to int because a stream prints a uint8_t as a character.
    SCOPED_TRACE(int{level});
    const auto made = signed_file(page_file, level);
    ASSERT_TRUE(made);
    auto doc = Document::open(folium_cos::bytes::make_buffer(bytes_of(made->file)));
    ASSERT_TRUE(doc);
    // Taken from the signed file and not from the text above, so that whatever the signing added
    // to the page is kept.
    const std::string page = written(reversed(*doc->get(3)));
    // The font of `page_file` in the same meaning: its keys run backwards, 32 is written 32.0, and
    // (F1) is written as its two bytes in hex, 46 and 31.
    const std::string font =
        "<< /Name <4631> /FirstChar 32.0 /BaseFont /Helvetica /Subtype /Type1 /Type /Font >>";
    const int next = static_cast<int>(doc->object_numbers().back()) + 1;
    auto noted = reversed(*doc->get(3));
    const auto* annots = noted.as_dict()->get("Annots");
    // The old array is copied before set replaces the value that `annots` points into. A page
    // without a direct array starts with an empty one.
    folium_cos::object::Array listed = annots && annots->as_array() ? *annots->as_array()
                                                                    : folium_cos::object::Array{};
    listed.push_back(folium_cos::object::Object(
        folium_cos::object::ObjRef{static_cast<std::uint32_t>(next), 0}));
    noted.as_dict_mut()->set("Annots", folium_cos::object::Object(std::move(listed)));
    struct Case {
      std::string what;
      std::string file;
      Kind kind;
      std::vector<std::string_view> classes;
    };
    // The first three rows must be recognised as no change by comparing values, since the bytes
    // differ. In the last, the new key order adds no class of its own: what remains is the
    // comment, which level 3 permits and level 2 does not.
    const std::vector<Case> cases = {
        {"the page with its keys reordered", with_update(made->file, {{3, page}}), Kind::Unchanged,
         {}},
        {"the font in another spelling", with_update(made->file, {{5, font}}), Kind::Unchanged, {}},
        {"the catalog written again", with_update(made->file, {{1, written(*doc->get(1))}}),
         Kind::Unchanged, {}},
        {"a comment on the reordered page",
         with_update(made->file,
                     {{3, written(noted)},
                      {next, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (hi) >>"}}),
         level == 3 ? Kind::Permitted : Kind::NotPermitted, {"comments"}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const auto l = list(c.file, {made->id.certificate});
      ASSERT_EQ(l.records.size(), 1u);
      EXPECT_EQ(l.records[0].changes.kind, c.kind) << joined(l);
      EXPECT_EQ(l.records[0].changes.classes, c.classes) << joined(l);
      if (c.kind == Kind::Unchanged) {
        // The sentence for the user has to agree with the classification, so an update that only
        // respells objects reads as unmodified.
        EXPECT_TRUE(says(l, kUnchanged)) << joined(l);
      }
      EXPECT_EQ(l.records[0].verdict, c.kind == Kind::NotPermitted ? pdf::SignatureInfo::Invalid
                                                                   : pdf::SignatureInfo::Valid);
      // pdfsig agrees that the signature still covers its byte range.
      EXPECT_NE(pdfsig_says(c.file).find("Signature is Valid"), std::string::npos)
          << pdfsig_says(c.file);
    }
  }
}

TEST(Validation, CertificationLevelsLimitComments) {
  struct Case {
    std::uint8_t level;
    pdf::Modification::Kind kind;
  };
  // Comments are permitted from level 3 on.
  const std::vector<Case> cases = {{1, pdf::Modification::Kind::NotPermitted},
                                   {2, pdf::Modification::Kind::NotPermitted},
                                   {3, pdf::Modification::Kind::Permitted}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.level});
    const auto made = signed_blank("", c.level);
    ASSERT_TRUE(made);
    auto doc = Document::open(folium_cos::bytes::make_buffer(bytes_of(made->file)));
    ASSERT_TRUE(doc);
    const int next = static_cast<int>(doc->object_numbers().back()) + 1;
    // One update with two objects: the page with a reference added, and the note it refers to.
    const std::string file = with_update(
        made->file,
        {{3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + page_annots(*doc) +
                 std::to_string(next) + " 0 R] >>"},
         {next, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (hi) >>"}});
    const auto l = list(file, {made->id.certificate});
    ASSERT_EQ(l.records.size(), 1u);
    EXPECT_TRUE(l.records[0].certified);
    // The level is read back from the signed file, which shows that it was stored and not merely
    // passed to the signing.
    EXPECT_EQ(l.records[0].docmdp_level, c.level);
    EXPECT_EQ(l.records[0].changes.kind, c.kind) << joined(l);
    // The class is the same at all three levels; the level decides whether it is permitted, not
    // what it is called.
    EXPECT_EQ(l.records[0].changes.classes, std::vector<std::string_view>{"comments"}) << joined(l);
  }
  // Filling in a field is what the second and third levels allow, never the first.
  for (const std::uint8_t level : {1, 2, 3}) {
    SCOPED_TRACE(int{level});
    const auto made = signed_file(with_text_field(), level);
    ASSERT_TRUE(made);
    // Object 4, the field, is the one object rewritten, so "form fill" has to stand alone as the
    // class.
    const auto l = list(filled(made->file), {made->id.certificate});
    ASSERT_EQ(l.records.size(), 1u);
    EXPECT_EQ(l.records[0].changes.kind, level == 1 ? pdf::Modification::Kind::NotPermitted
                                                    : pdf::Modification::Kind::Permitted)
        << joined(l);
    EXPECT_EQ(l.records[0].changes.classes, std::vector<std::string_view>{"form fill"}) << joined(l);
  }
}

// The updates a later program may make to a certified file, written through the object layer:
// a note on the page, a second signature with its field, and a DSS. A certification that
// permits no changes is broken by each of them; the other levels keep their own rows.
TEST(Validation, EveryChangeBreaksACertificationThatPermitsNone) {
  using Kind = pdf::Modification::Kind;
  struct Change {
    std::string what;
    std::vector<std::string_view> classes;
    // Indexed by level - 1, so level 1 reads the first entry.
    std::array<Kind, 3> kinds;  // under levels 1, 2 and 3
  };
  // The order must match that of `files` below, as the two lists are paired by index. In the first
  // column nothing is permitted.
  const std::vector<Change> changes = {
      {"a note", {"comments"}, {Kind::NotPermitted, Kind::NotPermitted, Kind::Permitted}},
      {"a second signature", {"signature"}, {Kind::NotPermitted, Kind::Permitted, Kind::Permitted}},
      {"a DSS",
       {"metadata", "document security store"},
       {Kind::NotPermitted, Kind::Permitted, Kind::Permitted}},
  };
  for (const std::uint8_t level : {1, 2, 3}) {
    const auto made = signed_blank("", level);
    ASSERT_TRUE(made);
    auto doc = Document::open(folium_cos::bytes::make_buffer(bytes_of(made->file)));
    ASSERT_TRUE(doc);
    const int next = static_cast<int>(doc->object_numbers().back()) + 1;
    const std::string n = std::to_string(next);
    // Used by two of the updates. `next` is the note in one and the second signature's widget in
    // the other, so the page reads the same in both.
    const std::string page_with = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" +
                                  page_annots(*doc) + n + " 0 R] >>";
    const auto serialized = [](const folium_cos::object::Dict& d) {
      folium_cos::writer::Out written;
      folium_cos::writer::serialize(folium_cos::object::Object(d), written);
      return std::string(written.begin(), written.end());
    };
    auto catalog = *doc->get(1)->as_dict();
    // These are copies, from the outside in: the form out of the catalog, the fields out of the
    // form. A change in the array reaches the catalog only by setting each copy back into the one
    // around it, innermost first. The form has to be a direct dictionary of the catalog, since the
    // pointers are not checked.
    auto form = *catalog.get("AcroForm")->as_dict();
    auto fields = *form.get("Fields")->as_array();
    fields.push_back(folium_cos::object::Object(
        folium_cos::object::ObjRef{static_cast<std::uint32_t>(next), 0}));
    form.set("Fields", folium_cos::object::Object(fields));
    auto signed_catalog = catalog;
    signed_catalog.set("AcroForm", folium_cos::object::Object(form));
    // Starts from the untouched catalog and not from `signed_catalog`, so the DSS update does not
    // also bring in a second field.
    auto dss_catalog = catalog;
    dss_catalog.set("DSS", folium_cos::object::Object(
                               folium_cos::object::ObjRef{static_cast<std::uint32_t>(next), 0}));
    // In the same order as `changes`. The second signature is a field, its widget on the page and
    // a value object with an empty byte range; it stands for the act of signing and is not itself
    // judged below.
    const std::vector<std::string> files = {
        with_update(made->file,
                    {{3, page_with},
                     {next, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (hi) >>"}}),
        with_update(made->file,
                    {{1, serialized(signed_catalog)},
                     {3, page_with},
                     {next, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Second) /V " +
                                std::to_string(next + 1) + " 0 R /Rect [0 0 0 0] /P 3 0 R /F 132 >>"},
                     {next + 1, "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /ETSI.CAdES.detached "
                                "/ByteRange [0 0 0 0] /Contents <00> >>"}}),
        with_update(made->file, {{1, serialized(dss_catalog)},
                                 {next, "<< /Certs [" + std::to_string(next + 1) + " 0 R] >>"},
                                 {next + 1, "<< /Length 1 >>\nstream\nA\nendstream"}}),
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
      const auto& c = changes[i];
      SCOPED_TRACE(c.what + " under level " + std::to_string(level));
      const auto l = list(files[i], {made->id.certificate});
      // Not compared with 1, because the second signature's update leaves a further signature
      // field in the file. The certification is the first record.
      ASSERT_FALSE(l.records.empty());
      const auto& certification = l.records[0];
      EXPECT_TRUE(certification.certified);
      EXPECT_EQ(certification.changes.kind, c.kinds[level - 1u]) << joined(l);
      EXPECT_EQ(certification.changes.classes, c.classes) << joined(l);
      // Unchanged does not occur in this table, so whatever is not Permitted has to be Invalid.
      EXPECT_EQ(certification.verdict, c.kinds[level - 1u] == Kind::Permitted
                                           ? pdf::SignatureInfo::Valid
                                           : pdf::SignatureInfo::Invalid)
          << joined(l);
      // pdfsig checks the signed bytes and not what the level permits, so it finds the signature
      // valid where our verdict is Invalid. That shows the verdict to come from the later changes
      // and not from a damaged range.
      if (level == 1 && folium_testing::have_tool("pdfsig")) {
        // The outside reader still finds the certification and its intact signed bytes.
        const std::string said = pdfsig_says(files[i]);
        EXPECT_NE(said.find("Signature #1"), std::string::npos) << said;
        EXPECT_NE(said.find("Signature Validation: Signature is Valid."), std::string::npos) << said;
      }
    }
  }
}

TEST(Validation, HostileSecurityStoresEndTheWalk) {
  // Every reference names the same stream, object 5, so a small set of objects gives a walk of
  // 200'000 steps.
  std::string refs;
  for (int i = 0; i < 200'000; ++i) refs += "5 0 R ";
  const std::string file = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /DSS 4 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>", "<< /Certs [" + refs + "] >>",
       "<< /Length 1 >>\nstream\nA\nendstream"});
  auto doc = Document::open(folium_cos::bytes::make_buffer(bytes_of(file)));
  ASSERT_TRUE(doc);
  const auto walked = pdf::dss_walk(*doc);
  // The DSS and 99'998 streams, about half of the references: the walk stops at a bound of its
  // own, and repeated references are counted again.
  EXPECT_EQ(walked.size(), 99'999u);  // the DSS, then the streams; the direct array is no object
  EXPECT_EQ(walked.front().second, pdf::DssRole::Dss);
  // This check does not stop at that bound and has an entry for each of the 200'000 references. A
  // key that the DSS lacks, as below, gives an empty list.
  EXPECT_EQ(pdf::check_dss_revocation(*doc, "Certs").size(), 200'000u);
  EXPECT_TRUE(pdf::check_dss_revocation(*doc, "CRLs").empty());
}

TEST(Validation, DigestsAreComputedOncePerSignedVersion) {
  const auto made = signed_blank();
  ASSERT_TRUE(made);
  pdf::DigestCache cache;
  // Kept in a variable so that the second listing gets the very same buffer.
  const auto file = folium_cos::bytes::make_buffer(bytes_of(made->file));
  list(file, {made->id.certificate}, cache);
  const auto first = cache.digests_computed();
  // At least one and not an exact number, since what matters afterwards is that the count stays
  // where it is.
  EXPECT_GE(first, 1u);
  list(file, {made->id.certificate}, cache);
  EXPECT_EQ(cache.digests_computed(), first);
  // The same bytes read again are compared, not digested.
  list(folium_cos::bytes::make_buffer(bytes_of(made->file)), {made->id.certificate}, cache);
  EXPECT_EQ(cache.digests_computed(), first);
  // An appended update keeps the signed version's digests.
  const auto extended = list(folium_cos::bytes::make_buffer(bytes_of(with_update(made->file, {}))),
                             {made->id.certificate}, cache);
  // The file is longer now, but the signed version is a prefix of it with the same bytes, and the
  // cache has to recognise it as such.
  EXPECT_EQ(cache.digests_computed(), first);
  // at() throws on an empty list, where an index would be undefined.
  EXPECT_EQ(extended.records.at(0).verdict, pdf::SignatureInfo::Valid);
}

TEST(Validation, EqualFingerprintsStillCompareTheBytes) {
  // Two buffers of one length that differ in a byte no fingerprint window reads.
  std::vector<std::uint8_t> a(200'000, 'x');
  auto b = a;
  b[2000] = 'y';
  // The premise of the test: should the fingerprint come to read byte 2000, it stops here instead
  // of passing without testing anything.
  ASSERT_EQ(pdf::fingerprint(a), pdf::fingerprint(b));
  pdf::DigestCache cache;
  const auto first = folium_cos::bytes::make_buffer(a);
  const auto second = folium_cos::bytes::make_buffer(b);
  // Algorithm, range numbers, length and fingerprint are equal in both calls, so nothing but a
  // comparison of the bytes can tell the two entries apart. A cache that relied on the fingerprint
  // would return the first digest for the second buffer.
  const auto da = cache.digest(keys::DigestAlg::Sha256, first, 100, 200, a.size());
  const auto db = cache.digest(keys::DigestAlg::Sha256, second, 100, 200, b.size());
  ASSERT_TRUE(da && db);
  EXPECT_NE(*da, *db);
  // Two computations, so the second call was not answered from the first one's entry.
  EXPECT_EQ(cache.digests_computed(), 2u);
  // The same bytes in another buffer are found.
  const auto again = cache.digest(keys::DigestAlg::Sha256, folium_cos::bytes::make_buffer(b), 100,
                                  200, b.size());
  // A new buffer with the bytes of `b` gets the stored digest and the count stays at 2: entries
  // are matched by content and not by which buffer holds it.
  EXPECT_EQ(again, db);
  EXPECT_EQ(cache.digests_computed(), 2u);
}

}  // namespace
