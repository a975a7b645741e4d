// Signatures and time-stamps made by another tool (openssl) and placed into a PDF here: a
// detached CMS, the legacy adbe.x509.rsa_sha1 form, a document time-stamp, and a signer
// revoked by a CRL or an OCSP response that the document carries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/sign/cms.hpp"
#include "folium/sign/keys.hpp"
#include "folium/sign/timestamp.hpp"
#include "folium/sign/pdf.hpp"
#include "folium/sign/revocation.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "tsa.hpp"

namespace {

using namespace signing_tests;
namespace pdf = folium_sign::pdf;
namespace revocation = folium_sign::revocation;
namespace cms = folium_sign::cms;
namespace timestamp = folium_sign::timestamp;
using folium_cos::document::Document;
using folium_testing::run_tool;
using folium_testing::with_update;

// A blank page with one signature field whose value holds `entries`, a ByteRange that covers
// the whole file but the Contents, and Contents of zeros to be filled.
struct Placeholder {
  // The whole PDF. The two offsets below index into it, so an edit must keep its length or they no
  // longer point at Contents.
  std::string file;
  std::size_t start = 0;  // the "<" of Contents
  std::size_t end = 0;    // just after its ">"

  // Writes the file with marks ten characters wide in the ByteRange, measures where Contents
  // landed, then overwrites the marks at the same width. Measuring first works only because
  // filling moves no byte. With `named` false the field has no /V, so object 5 stays in the file
  // without a field that points to it.
  static Placeholder make(const std::string& entries, const std::string& catalog_extra = "",
                          bool named = true) {
    Placeholder p;
    p.file = folium_testing::write_pdf(
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /SigFlags 3 >>" +
             catalog_extra + " >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
         std::string("<< /T (Sig1) /FT /Sig") + (named ? " /V 5 0 R" : "") +
             " /Subtype /Widget /F 132 /Rect [0 0 0 0] /P 3 0 R >>",
         "<< " + entries + " /ByteRange [0 AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC] /Contents <" +
             std::string(16384, '0') + "> >>"});
    // "/Contents <" is 11 characters long, so adding 10 lands on the "<" itself. The search for
    // ">" starts there, which passes over any hex string in `entries`, such as the legacy form's
    // Cert.
    p.start = p.file.find("/Contents <") + 10;
    p.end = p.file.find('>', p.start) + 1;
    // Pads the number with spaces to the width of its mark, which PDF allows between array items:
    // 1234 becomes "1234" and six spaces.
    const auto fill = [&](const std::string& mark, std::size_t value) {
      std::string text = std::to_string(value);
      text.resize(10, ' ');
      p.file.replace(p.file.find(mark), 10, text);
    };
    fill("AAAAAAAAAA", p.start);
    fill("BBBBBBBBBB", p.end);
    // The last number is a length and not an offset: the bytes from `end` to the end of the file.
    // The array then reads 0, start, end, size - end.
    fill("CCCCCCCCCC", p.file.size() - p.end);
    return p;
  }
  // Exactly the bytes that the ByteRange names: everything except Contents with its angle
  // brackets. This is what the outside tool has to sign.
  std::string signed_bytes() const { return file.substr(0, start) + file.substr(end); }
  // Writes the signature as hex over the zeros of a copy, so one placeholder can carry several
  // signatures over the same bytes. The zeros that are left stay as padding. The 16384 digits hold
  // 8192 bytes, which is the most `der` may have.
  std::string with(const std::string& der) const {
    std::string out = file;
    const std::string h = hex(bytes_of(der));
    out.replace(start + 1, h.size(), h);
    return out;
  }
};

struct ForeignFiles {
  // The tools are given paths while the tests hold strings; read and write carry data between the
  // two through this directory. Files reuse fixed names, so a later call replaces what an earlier
  // one left.
  folium_testing::TempDir dir;
  std::string path(const std::string& name) const { return (dir / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    folium_testing::write_file(dir / name, text);
  }
  std::string read(const std::string& name) const { return folium_testing::read_file(dir / name); }
};

// Records a failure with the tool's output but does not end the test. Callers stop through the
// result, with ASSERT_TRUE or a chain of &&.
bool ok(const folium_testing::ToolResult& r) {
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  return r.exit_code == 0;
}

// Takes the first certificate of the file, so the file must hold at least one.
x509::Certificate cert_of(const ForeignFiles& f, const std::string& name) {
  auto certs = x509::load_certificates(bytes_of(f.read(name)));
  EXPECT_TRUE(certs);
  return certs->front();
}

// A CA, a signer it issued, and a CRL and OCSP answers made by `openssl ca` and `openssl ocsp`.
struct Authority {
  // The keys, certificates and the CA's database live here, and the methods pass state to each
  // other only through these files. A change to index.txt therefore shows in the next CRL or OCSP
  // answer, but not in one already returned.
  ForeignFiles f;
  // True only when every command in the constructor succeeded; a test asserts it before using the
  // rest.
  bool made = false;

  // Lays out the database files first, because `openssl ca` reads them, then issues the
  // certificates, and revokes the signer last.
  Authority() {
    const auto p = [&](const std::string& n) { return f.path(n); };
    f.write("index.txt", "");
    f.write("crlnumber", "01\n");
    // One file serves both `openssl ca` and the -extfile of `openssl x509`. The responder section
    // grants clientAuth and not OCSPSigning, which is why the delegate's answers are later
    // expected to count for nothing.
    f.write("ca.cnf", "[ ca ]\ndefault_ca = c\n[ c ]\ndatabase = " + p("index.txt") +
                          "\ncrlnumber = " + p("crlnumber") +
                          "\ndefault_md = sha256\ndefault_crl_days = 3650\n"
                          "[ signer ]\nkeyUsage = digitalSignature\n"
                          "[ responder ]\nextendedKeyUsage = clientAuth\n");
    // Each step needs the files of the one before, and && stops at the first failure. The
    // certificates are issued with `openssl x509`, which does not write index.txt, so the database
    // learns of the signer only through -revoke. Serial 0x9A has its top bit set, so DER puts a
    // zero byte before it; the serial comparison in the revocation test relies on that.
    made = ok(run_tool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                        p("ca.key"), "-out", p("ca.pem"), "-subj", "/CN=Test CA", "-days", "3650"})) &&
           ok(run_tool({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", p("s.key"),
                        "-out", p("s.csr"), "-subj", "/CN=Revoked Signer"})) &&
           ok(run_tool({"openssl", "x509", "-req", "-in", p("s.csr"), "-CA", p("ca.pem"), "-CAkey",
                        p("ca.key"), "-set_serial", "0x9A", "-days", "3650", "-out", p("s.pem"),
                        "-extfile", p("ca.cnf"), "-extensions", "signer"})) &&
           ok(run_tool({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", p("r.key"),
                        "-out", p("r.csr"), "-subj", "/CN=Delegate"})) &&
           ok(run_tool({"openssl", "x509", "-req", "-in", p("r.csr"), "-CA", p("ca.pem"), "-CAkey",
                        p("ca.key"), "-set_serial", "0x77", "-days", "3650", "-out", p("r.pem"),
                        "-extfile", p("ca.cnf"), "-extensions", "responder"})) &&
           ok(run_tool({"openssl", "ca", "-config", p("ca.cnf"), "-keyfile", p("ca.key"), "-cert",
                        p("ca.pem"), "-revoke", p("s.pem")}));
  }
  std::string crl() const {
    const auto p = [&](const std::string& n) { return f.path(n); };
    // The list is built from index.txt as it stands at the call. `openssl ca` writes it as PEM, so
    // a second command turns it into the DER that the parser and the DSS take.
    ok(run_tool({"openssl", "ca", "-config", p("ca.cnf"), "-keyfile", p("ca.key"), "-cert",
                 p("ca.pem"), "-gencrl", "-out", p("crl.pem")}));
    ok(run_tool({"openssl", "crl", "-in", p("crl.pem"), "-outform", "DER", "-out", p("crl.der")}));
    return f.read("crl.der");
  }
  // The answer about `subject` (the revoked signer unless told), signed by `signer` (the CA
  // or the delegate).
  std::string ocsp(const std::string& signer, const std::string& key, int days = 3650,
                   const std::string& subject = "s.pem") const {
    const auto p = [&](const std::string& n) { return f.path(n); };
    // This run only writes the request to a file; the next one plays the responder from index.txt,
    // so no server is needed. Without a nonce the answer is not tied to a single exchange and can
    // be stored in a document.
    ok(run_tool({"openssl", "ocsp", "-issuer", p("ca.pem"), "-cert", p(subject), "-no_nonce",
                 "-reqout", p("q.der")}));
    // -ndays sets how long the answer counts as fresh. The result is read back into a string, so
    // the next call may overwrite o.der.
    ok(run_tool({"openssl", "ocsp", "-index", p("index.txt"), "-rsigner", p(signer), "-rkey",
                 p(key), "-CA", p("ca.pem"), "-reqin", p("q.der"), "-respout", p("o.der"),
                 "-ndays", std::to_string(days)}));
    return f.read("o.der");
  }
  // Enters `name` in the CA's database as valid, so that its responder answers Good.
  void mark_valid(const std::string& name) const {
    const auto p = [&](const std::string& n) { return f.path(n); };
    // Has to run before ocsp() is asked about `name`: a certificate that was not issued through
    // `openssl ca` has no row in the database, and the responder would answer unknown.
    ok(run_tool({"openssl", "ca", "-config", p("ca.cnf"), "-keyfile", p("ca.key"), "-cert",
                 p("ca.pem"), "-valid", p(name)}));
  }
  // When the signer was revoked, as the CA's database wrote it (its third column, a UTC
  // time YYMMDDHHMMSSZ), in the details' form.
  std::string revoked_at() const {
    const std::string index = f.read("index.txt");
    std::vector<std::string> columns;
    std::size_t start = 0;
    // Runs one step past the last character so that a final column without a newline is still
    // stored; the size is tested first, so that step reads no character. Rows are not kept apart,
    // and columns[2] belongs to the first row, which is the signer's because the constructor
    // revokes it before anything else is entered.
    for (std::size_t i = 0; i <= index.size(); ++i)
      if (i == index.size() || index[i] == '\t' || index[i] == '\n') {
        columns.push_back(index.substr(start, i - start));
        start = i + 1;
      }
    // An empty result means that no revocation time was found: too few columns, or a third one
    // shorter than the twelve digits read below.
    if (columns.size() < 3 || columns[2].size() < 12) return {};
    const std::string& t = columns[2];
    // For example, 240315143000Z becomes "2024.03.15 14:30:00 UTC". The century is fixed, as these
    // certificates are made during the test run.
    return "20" + t.substr(0, 2) + "." + t.substr(2, 2) + "." + t.substr(4, 2) + " " +
           t.substr(6, 2) + ":" + t.substr(8, 2) + ":" + t.substr(10, 2) + " UTC";
  }
};

std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Renders the details in English, so the tests compare the sentences a reader would see and a
// change of wording shows up here.
std::vector<std::string> sentences(const pdf::SignatureInfo& record) {
  std::vector<std::string> out;
  for (const auto& d : record.details) out.push_back(d.said(pdf::in_english));
  return out;
}

std::string joined(const std::vector<std::string>& list) {
  std::string out;
  for (const auto& s : list) out += s + "\n";
  return out;
}

// Lists the signatures as judged at the current time, with a fresh cache. The same buffer goes to
// the parser and to the listing, so the byte ranges are taken from the bytes that were parsed. Any
// failure gives an empty list, so callers check the size or use at(0) before reading a record.
std::vector<pdf::SignatureInfo> list_foreign(const std::string& file,
                                             std::vector<x509::Certificate> trusted) {
  auto buffer = folium_cos::bytes::make_buffer(bytes_of(file));
  auto doc = Document::open(buffer);
  EXPECT_TRUE(doc) << doc.error().message();
  if (!doc) return {};
  pdf::DigestCache cache;
  auto records = pdf::list_signatures(*doc, buffer, {std::move(trusted)}, cache, now());
  return records ? *records : std::vector<pdf::SignatureInfo>{};
}

// Matches a whole sentence; has_prefix below is for those that end in a time or another value that
// varies between runs.
bool has(const std::vector<std::string>& list, std::string_view sentence) {
  return std::ranges::find(list, sentence) != list.end();
}

bool has_prefix(const std::vector<std::string>& list, std::string_view prefix) {
  return std::ranges::any_of(list, [&](const std::string& s) { return s.starts_with(prefix); });
}

// A DSS with one stream in `key`, added to the placeholder's catalog by an update.
std::string with_dss(const std::string& file, const std::string& key, const std::string& data) {
  // The update replaces the catalog as a whole, so Pages and AcroForm must be repeated or the
  // field would be lost. Objects 6 and 7 are free because the placeholder ends at 5. The new bytes
  // come after the signed ones, so the signature still covers what it covered before.
  return with_update(
      file,
      {{1,
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /SigFlags 3 >> "
        "/DSS 6 0 R >>"},
       {6, "<< /" + key + " [7 0 R] >>"},
       {7, folium_testing::stream_object(data)}});
}

std::string cms_over(const ForeignFiles& f, const Placeholder& p, const std::string& cert,
                     const std::string& key, const std::vector<std::string>& extra = {}) {
  // Leaves the signed bytes in tbs.bin and the result in sig.der, replacing those of an earlier
  // call.
  f.write("tbs.bin", p.signed_bytes());
  // -binary keeps openssl from converting line ends, which would change the digest. Without
  // -nodetach the content stays out of the CMS, as a detached signature requires.
  std::vector<std::string> argv = {"openssl", "cms", "-sign", "-binary", "-outform", "DER",
                                   "-md", "sha256", "-nosmimecap", "-in", f.path("tbs.bin"),
                                   "-signer", cert, "-inkey", key, "-out", f.path("sig.der")};
  // Options added by the caller go last; the revocation test uses this to put the CA's certificate
  // into the CMS.
  argv.insert(argv.end(), extra.begin(), extra.end());
  ok(run_tool(argv));
  return f.read("sig.der");
}

TEST(ForeignSignatures, OpensslSignaturesValidate) {
  FOLIUM_REQUIRE_TOOL("openssl");
  ForeignFiles f;
  // The signer is self-signed, so listing this one certificate as trusted is enough to vouch for
  // it.
  ASSERT_TRUE(ok(run_tool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                           f.path("k.pem"), "-out", f.path("c.pem"), "-subj", "/CN=OpenSSL Signer",
                           "-days", "30"})));
  // The legacy form carries the certificate in the signature dictionary as DER in hex, so the PEM
  // file will not do.
  ASSERT_TRUE(ok(run_tool({"openssl", "x509", "-in", f.path("c.pem"), "-outform", "DER", "-out",
                           f.path("c.der")})));
  const auto cert = cert_of(f, "c.pem");
  // A detached CMS over the byte ranges.
  const auto cms_p = Placeholder::make("/Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached");
  const std::string cms_file = cms_p.with(cms_over(f, cms_p, f.path("c.pem"), f.path("k.pem")));
  // The legacy form: a PKCS#1 SHA-1 signature in an OCTET STRING, the certificate in Cert.
  const auto legacy_p = Placeholder::make(
      "/Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.x509.rsa_sha1 /Cert <" +
      hex(bytes_of(f.read("c.der"))) + ">");
  f.write("legacy.bin", legacy_p.signed_bytes());
  ASSERT_TRUE(ok(run_tool({"openssl", "dgst", "-sha1", "-sign", f.path("k.pem"), "-out",
                           f.path("legacy.sig"), f.path("legacy.bin")})));
  const std::string raw = f.read("legacy.sig");
  // A 2048-bit RSA key gives a signature of 256 bytes. The length bytes written by hand below hold
  // only for that size.
  ASSERT_EQ(raw.size(), 256u);
  // The header of an OCTET STRING: tag 04, then 82 for two length bytes, then 01 00, which is 256.
  // The explicit count of 4 is needed because the last byte is a NUL, where a plain C string would
  // end.
  const std::string legacy_file = legacy_p.with(std::string("\x04\x82\x01\x00", 4) + raw);
  struct Case {
    std::string what;
    std::string file;
    bool trusted;
    std::uint8_t verdict;
    std::vector<std::string_view> said;
    bool pdfsig_reads = true;  // pdfsig reads CMS signatures only
  };
  // The two CMS cases share one file and differ only in the trusted list, so the step from Valid
  // to Unknown comes from trust alone. The legacy form names no signing time, and its sentences
  // say which time was used instead.
  const std::vector<Case> cases = {
      {"CMS, trusted", cms_file, true, pdf::SignatureInfo::Valid,
       {"This document has not been modified since this signature was applied.",
        "The signer's identity is valid."}},
      {"CMS, untrusted", cms_file, false, pdf::SignatureInfo::Unknown,
       {"The signer's identity is unknown because it has not been included in your list of "
        "trusted certificates and none of its parent certificates are trusted certificates."}},
      {"legacy, trusted", legacy_file, true, pdf::SignatureInfo::Valid,
       {"The signature uses the legacy adbe.x509.rsa_sha1 format.",
        "No signing time is given; the signer's certificate was judged at the current time.",
        "The signer's identity is valid."},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto records =
        list_foreign(c.file, c.trusted ? std::vector{cert} : std::vector<x509::Certificate>{});
    ASSERT_EQ(records.size(), 1u);
    const auto said = sentences(records[0]);
    EXPECT_EQ(records[0].verdict, c.verdict) << joined(said);
    for (const auto s : c.said) EXPECT_TRUE(has(said, s)) << s << "\n" << joined(said);
    // A second opinion that is skipped where pdfsig is not installed. The untrusted case expects
    // the same line, because it speaks of the signature and not of the signer's identity.
    if (c.pdfsig_reads && folium_testing::have_tool("pdfsig")) {
      f.write("judged.pdf", c.file);
      auto r = run_tool({"pdfsig", f.path("judged.pdf")});
      EXPECT_NE((r.out + r.err).find("Signature Validation: Signature is Valid."), std::string::npos)
          << r.out << r.err;
    }
  }
}

// A trusted signer whose certificate lasts one day, signed by openssl without a time-stamp:
// the time it claims proves nothing, so judged after its last day it has expired and
// before its first it is not yet valid, the claimed time kept among the details. Stamped by
// a trusted authority inside its day, the authority's time decides and it stays valid.
TEST(ForeignSignatures, ASignerOutsideItsValidityIsNotVouchedForByItsOwnClock) {
  FOLIUM_REQUIRE_TOOL("openssl");
  OpensslTsa tsa;
  ASSERT_TRUE(tsa.ok());
  ForeignFiles f;
  // -days 1 gives a validity short enough to step outside of by changing only the time the listing
  // is told to judge at.
  ASSERT_TRUE(ok(run_tool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                           f.path("k.pem"), "-out", f.path("c.pem"), "-subj", "/CN=Short Signer",
                           "-days", "1", "-addext", "keyUsage=critical,digitalSignature"})));
  const auto cert = cert_of(f, "c.pem");
  auto tsa_certs = x509::load_certificates(bytes_of(folium_testing::read_file(tsa.certificate())));
  ASSERT_TRUE(tsa_certs);
  const auto p = Placeholder::make("/Type /Sig /Filter /Adobe.PPKLite /SubFilter /ETSI.CAdES.detached");
  // This local hides the namespace alias in plain use only. A name before :: is looked up among
  // namespaces and types, so cms::SignedData below still resolves.
  const std::string cms = cms_over(f, p, f.path("c.pem"), f.path("k.pem"));
  const std::string plain = p.with(cms);
  // The authority's token over the signature value, as a signing with a time-stamp adds it.
  auto parsed = cms::SignedData::parse(bytes_of(cms));
  ASSERT_TRUE(parsed) << parsed.error().message();
  // The imprint is over the signature value and not the document, so the signature has to exist
  // before a token can be asked for.
  auto imprint = keys::digest(keys::DigestAlg::Sha256, {parsed->signer.signature});
  ASSERT_TRUE(imprint);
  auto query = timestamp::TimestampQuery::make(keys::DigestAlg::Sha256, *imprint);
  ASSERT_TRUE(query);
  auto request = query->encode();
  ASSERT_TRUE(request);
  // The same query that was encoded for the authority is handed over again beside its reply.
  auto token = timestamp::parse_response(tsa.reply(*request), *query);
  ASSERT_TRUE(token) << token.error().message();
  auto stamped_cms = cms::attach_timestamp_token(bytes_of(cms), token->der);
  ASSERT_TRUE(stamped_cms) << stamped_cms.error().message();
  // Both files come from one placeholder. Contents lies outside the signed ranges, so the longer
  // CMS with its token leaves the signed bytes as they were.
  const std::string stamped = p.with(text_of(*stamped_cms));
  constexpr std::int64_t kDays = 86400;
  struct Case {
    std::string what;
    // Points to `plain` or `stamped`, which outlive the table; the address also tells further down
    // whether the case carries a time-stamp.
    const std::string* file;
    std::int64_t judged;  // seconds after the certificate's first
    std::uint8_t verdict;
    // Empty when no complaint about the certificate's dates is expected.
    std::optional<std::string_view> said;
  };
  // The offsets count from the certificate's own first second and not from the clock, so the cases
  // do not depend on when the test runs.
  const std::int64_t start = cert.not_before.unix_seconds();
  // 60 seconds is inside the day; three days, 259200 seconds, is two days past its end. The last
  // case repeats that moment with the stamped file, so only the token explains its different
  // verdict.
  const std::vector<Case> cases = {
      {"judged inside its day", &plain, 60, pdf::SignatureInfo::Valid, std::nullopt},
      {"judged after its day", &plain, 3 * kDays, pdf::SignatureInfo::Unknown,
       "The signer's certificate has expired."},
      {"judged before its day", &plain, -3 * kDays, pdf::SignatureInfo::Unknown,
       "The signer's certificate is not yet valid."},
      {"time-stamped, judged after its day", &stamped, 3 * kDays, pdf::SignatureInfo::Valid,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto buffer = folium_cos::bytes::make_buffer(bytes_of(*c.file));
    auto doc = Document::open(buffer);
    ASSERT_TRUE(doc);
    pdf::DigestCache cache;
    // Signer and authority are trusted in all cases, which leaves the time as the only reason for
    // a verdict to change.
    std::vector<x509::Certificate> trusted{cert};
    trusted.insert(trusted.end(), tsa_certs->begin(), tsa_certs->end());
    // Called directly because list_foreign judges at the current time, while here the time is what
    // varies.
    auto records = pdf::list_signatures(*doc, buffer, {trusted}, cache, start + c.judged);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1u);
    const auto& record = (*records)[0];
    const auto said = sentences(record);
    EXPECT_EQ(record.verdict, c.verdict) << joined(said);
    ASSERT_TRUE(record.claimed_time);
    // Built from the record itself, since the time openssl wrote into the signature differs from
    // run to run.
    const std::string claimed = "Signed, as the signer claims, on " + record.claimed_time->display() + ".";
    if (c.said) {
      EXPECT_TRUE(has(said, *c.said)) << joined(said);
      EXPECT_TRUE(has(said, claimed)) << joined(said);
    } else {
      // When the signer is accepted, both the complaint and the claimed time must be missing from
      // the details.
      EXPECT_FALSE(has_prefix(said, "The signer's certificate has expired")) << joined(said);
      EXPECT_FALSE(has(said, claimed)) << joined(said);
    }
    // Compares addresses: only the stamped file may have a trusted time. The claimed time is
    // present in both and must not fill in for it.
    EXPECT_EQ(record.trusted_time.has_value(), c.file == &stamped);
  }
  // openssl agrees: verified at the signer's claimed time the signature holds, and at a
  // time after its day the certificate has expired.
  f.write("tbs.bin", p.signed_bytes());
  f.write("sig.der", cms);
  // The first time is inside the certificate's day and the second is two days past it, the same
  // offsets as in the table above.
  for (const auto& [at, holds] : {std::pair{start + 60, true}, std::pair{start + 3 * kDays, false}}) {
    // The signer's certificate is its own root for this check, and -attime takes the place of the
    // clock.
    auto r = run_tool({"openssl", "cms", "-verify", "-binary", "-inform", "DER", "-in",
                       f.path("sig.der"), "-content", f.path("tbs.bin"), "-CAfile", f.path("c.pem"),
                       "-attime", std::to_string(at), "-out", "/dev/null"});
    EXPECT_EQ(r.exit_code == 0, holds) << r.out << r.err;
    if (!holds) {
      EXPECT_NE((r.out + r.err).find("expired"), std::string::npos) << r.err;
    }
  }
}

TEST(ForeignSignatures, DocumentTimestampsValidate) {
  FOLIUM_REQUIRE_TOOL("openssl");
  OpensslTsa tsa;
  ASSERT_TRUE(tsa.ok());
  ForeignFiles f;
  const auto p = Placeholder::make("/Type /DocTimeStamp /SubFilter /ETSI.RFC3161");
  // The token covers the same ranges a signature would, so the query is made over the file without
  // its Contents.
  f.write("tbs.bin", p.signed_bytes());
  // -cert asks the authority to include its certificate in the token.
  ASSERT_TRUE(ok(run_tool({"openssl", "ts", "-query", "-data", f.path("tbs.bin"), "-sha256",
                           "-cert", "-no_nonce", "-out", f.path("q.tsq")})));
  const auto token = tsa.reply(bytes_of(f.read("q.tsq")), true);
  ASSERT_FALSE(token.empty());
  const std::string file = p.with(text_of(token));
  auto certs = x509::load_certificates(bytes_of(folium_testing::read_file(tsa.certificate())));
  ASSERT_TRUE(certs);
  // The stream need not hold a readable certificate: the case is about a DSS being added after the
  // time-stamp, which is a permitted change.
  const std::string with_store = with_dss(file, "Certs", "not a certificate");
  struct Case {
    std::string what;
    std::string file;
    bool trusted;
    std::uint8_t verdict;
    std::string_view said;
  };
  const std::vector<Case> cases = {
      {"trusted", file, true, pdf::SignatureInfo::Valid,
       "The timestamp token is valid and its authority is trusted."},
      {"untrusted", file, false, pdf::SignatureInfo::Unknown,
       "The timestamp token is valid, but the timestamp authority is not in your list of trusted "
       "certificates."},
      {"a DSS added after it", with_store, true, pdf::SignatureInfo::Valid,
       "The document has been modified since this timestamp was applied, but the changes are "
       "permitted (metadata, document security store)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Trust here means the authority's certificate; a document time-stamp has no other signer.
    const auto records =
        list_foreign(c.file, c.trusted ? *certs : std::vector<x509::Certificate>{});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].document_timestamp);
    const auto said = sentences(records[0]);
    EXPECT_EQ(records[0].verdict, c.verdict) << joined(said);
    EXPECT_TRUE(has(said, c.said)) << joined(said);
    // Expected in the untrusted case too: the token's time is recorded even though its authority
    // is not on the list.
    EXPECT_TRUE(records[0].trusted_time);
  }
  // A time-stamp no field names is found after the fields, and found again after an edit
  // without reading every object.
  const auto orphan = Placeholder::make("/Type /DocTimeStamp /SubFilter /ETSI.RFC3161", "", false);
  f.write("tbs.bin", orphan.signed_bytes());
  ASSERT_TRUE(ok(run_tool({"openssl", "ts", "-query", "-data", f.path("tbs.bin"), "-sha256",
                           "-cert", "-no_nonce", "-out", f.path("q.tsq")})));
  const auto orphan_token = tsa.reply(bytes_of(f.read("q.tsq")), true);
  const auto buffer = folium_cos::bytes::make_buffer(bytes_of(orphan.with(text_of(orphan_token))));
  auto doc = Document::open(buffer);
  ASSERT_TRUE(doc);
  // One cache serves both rounds; it is what lets the second find the time-stamp without another
  // scan.
  pdf::DigestCache cache;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto records = pdf::list_signatures(*doc, buffer, {*certs}, cache, now());
    ASSERT_TRUE(records);
    // The field comes first and unsigned, since it has no value; the loose time-stamp follows
    // under the fixed name checked below.
    ASSERT_EQ(records->size(), 2u);
    EXPECT_FALSE((*records)[0].is_signed);
    EXPECT_EQ((*records)[1].field_name, "DocumentTimestamp");
    EXPECT_EQ((*records)[1].verdict, pdf::SignatureInfo::Valid) << joined(sentences((*records)[1]));
    // Storing the page tree node unchanged counts as an edit of the open document while leaving
    // its content the same.
    doc->set(2, 0, *doc->get(2));
  }
  // Two listings with an edit between them, yet only the first read every object.
  EXPECT_EQ(cache.full_scans, 1u);

  // Packed into an object stream (by a full rewrite, which keeps what the catalog reaches),
  // a time-stamp no field names is found in the stream's decoded bytes: listed, and no
  // longer valid since its bytes moved.
  auto loose = Document::open(folium_cos::bytes::make_buffer(bytes_of(folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /Stamp 4 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       "<< /Type /DocTimeStamp /SubFilter /ETSI.RFC3161 /ByteRange [0 10 20 10] /Contents <00> >>"}))));
  ASSERT_TRUE(loose);
  // The rewrite keeps what the catalog reaches, so the /Stamp entry in it is what carries the
  // time-stamp over.
  const auto packed_bytes = folium_cos::writer::write_full(*loose, {});
  ASSERT_TRUE(packed_bytes);
  const auto packed = folium_cos::bytes::make_buffer(*packed_bytes);
  auto opened = Document::open(packed);
  ASSERT_TRUE(opened);
  // The time-stamp is looked up through the catalog, so the check does not rely on it still being
  // object 4.
  const auto root = opened->dict(*opened->get(opened->root()->num));
  const auto stamp = root->reference("Stamp");
  ASSERT_TRUE(stamp);
  // Makes sure the object really went into an object stream; otherwise the listing below would not
  // exercise that path.
  ASSERT_EQ(opened->xref_entry(stamp->num)->kind, folium_cos::document::XrefEntry::Kind::Compressed);
  // A new cache, because the earlier one remembers what was found in another document.
  pdf::DigestCache fresh;
  auto records = pdf::list_signatures(*opened, packed, {*certs}, fresh, now());
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 1u);
  EXPECT_EQ((*records)[0].field_name, "DocumentTimestamp");
  EXPECT_NE((*records)[0].verdict, pdf::SignatureInfo::Valid);
}

TEST(ForeignSignatures, RevocationAnswersComeFromTheDocument) {
  FOLIUM_REQUIRE_TOOL("openssl");
  // Building the authority already revokes the signer, so the CRL and the answers made below all
  // report it.
  Authority ca;
  ASSERT_TRUE(ca.made);
  const auto& f = ca.f;
  const auto signer = cert_of(f, "s.pem");
  const auto issuer = cert_of(f, "ca.pem");
  const std::string crl = ca.crl();
  const std::string by_ca = ca.ocsp("ca.pem", "ca.key");
  const std::string by_delegate = ca.ocsp("r.pem", "r.key");
  // Read after the CRL and both answers were made, so none of them begins later than this moment.
  const auto at = der::Time::from_unix(now());
  // The CRL lists serial 9A; the certificate's own serial is encoded 00 9A or 9A alike.
  auto parsed_crl = revocation::CertificateList::parse(bytes_of(crl));
  ASSERT_TRUE(parsed_crl) << parsed_crl.error().message();
  EXPECT_EQ(parsed_crl->check(signer, issuer, at).status, revocation::Status::Revoked);
  // The CA's own certificate is not on the list, and a current list that leaves a certificate out
  // means Good.
  EXPECT_EQ(parsed_crl->check(issuer, issuer, at).status, revocation::Status::Good);
  // openssl writes serial 0x9A as 00 9A; the same number without its sign byte still pairs.
  ASSERT_EQ(signer.serial, (x509::Bytes{0x00, 0x9A}));
  // A copy is changed, so `signer` keeps its encoded serial for the later checks.
  auto unsigned_serial = signer;
  unsigned_serial.serial = {0x9A};
  EXPECT_EQ(parsed_crl->check(unsigned_serial, issuer, at).status, revocation::Status::Revoked);
  auto ocsp = revocation::OcspResponse::parse(bytes_of(by_ca));
  ASSERT_TRUE(ocsp) << ocsp.error().message();
  EXPECT_EQ(ocsp->check(signer, issuer, at).status, revocation::Status::Revoked);
  EXPECT_EQ(ocsp->check(unsigned_serial, issuer, at).status, revocation::Status::Revoked);
  // The CA's answer about a certificate it issued and never revoked.
  const auto delegate = cert_of(f, "r.pem");
  ca.mark_valid("r.pem");
  // The delegate's certificate is only the subject here; the CA signs the answer, so its missing
  // responder right does not matter.
  auto good = revocation::OcspResponse::parse(bytes_of(ca.ocsp("ca.pem", "ca.key", 3650, "r.pem")));
  ASSERT_TRUE(good) << good.error().message();
  // Checked at a time after the answer was made: its thisUpdate is when openssl wrote it,
  // which a loaded machine can put seconds after `at`.
  const auto after_good = der::Time::from_unix(now());
  EXPECT_EQ(good->check(delegate, issuer, after_good).status, revocation::Status::Good);
  // Before its thisUpdate the answer says nothing.
  ASSERT_FALSE(ocsp->responses.empty());
  // One second before thisUpdate is the nearest time that must be refused. The assertion above
  // guards the index.
  const auto before = der::Time::from_unix(ocsp->responses[0].this_update.unix_seconds() - 1);
  EXPECT_EQ(ocsp->check(signer, issuer, before).status, revocation::Status::NoAnswer);
  // A delegate without id-kp-OCSPSigning is no responder.
  auto delegated = revocation::OcspResponse::parse(bytes_of(by_delegate));
  ASSERT_TRUE(delegated) << delegated.error().message();
  // The answer parses well and says revoked, but the check ignores it and does not pass on its
  // status.
  EXPECT_EQ(delegated->check(signer, issuer, at).status, revocation::Status::NoAnswer);
  // Refusals of the readers.
  const std::string try_later("\x30\x03\x0A\x01\x03", 5);
  struct Refusal {
    std::string what;
    std::string bytes;
    std::string message;
  };
  // 2'097'153 is 2 x 1024 x 1024 + 1, one byte over the limit. The filler is not valid DER, so the
  // size message shows that the length is tested before the content is parsed.
  const std::vector<Refusal> refusals = {
      {"status 3", try_later, "malformed data: revocation: responder reported an error (status 3)"},
      {"too large", std::string(2'097'153, '\x30'),
       "malformed data: revocation: OCSP response is empty or exceeds the 2 MiB limit"},
      {"empty", "", "malformed data: revocation: OCSP response is empty or exceeds the 2 MiB limit"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    auto parsed = revocation::OcspResponse::parse(bytes_of(r.bytes));
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().message(), r.message);
  }
  EXPECT_EQ(revocation::CertificateList::parse(bytes_of(std::string(2'097'153, '\x30'))).error().message(),
            "malformed data: revocation: CRL is empty or exceeds the 2 MiB limit");

  // A signature by the revoked signer, with the CRL or the OCSP answer in the DSS.
  const auto p = Placeholder::make("/Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached");
  // -certfile puts the CA's certificate into the CMS beside the signer's.
  const std::string file = p.with(cms_over(f, p, f.path("s.pem"), f.path("s.key"),
                                           {"-certfile", f.path("ca.pem")}));
  struct Case {
    std::string what;
    std::string file;
    std::string_view prefix;
    std::uint8_t verdict;
  };
  // The signed bytes are the same in all three cases. Without a DSS nothing in the document tells
  // of the revocation, so the signer counts as valid; either kind of evidence alone makes the
  // signature Invalid.
  const std::vector<Case> cases = {
      {"no DSS", file, "The signer's identity is valid.", pdf::SignatureInfo::Valid},
      {"a CRL", with_dss(file, "CRLs", crl), "The signer's certificate has been revoked (CRL, ",
       pdf::SignatureInfo::Invalid},
      {"an OCSP answer", with_dss(file, "OCSPs", by_ca),
       "The signer's certificate has been revoked (OCSP, ", pdf::SignatureInfo::Invalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Trust is given to the CA and not to the signer, so the signer is accepted through its
    // issuer.
    const auto records = list_foreign(c.file, {issuer});
    ASSERT_EQ(records.size(), 1u);
    const auto said = sentences(records[0]);
    EXPECT_EQ(records[0].verdict, c.verdict) << joined(said);
    EXPECT_TRUE(has_prefix(said, c.prefix)) << joined(said);
  }
  // The revoked signer's sentence in full, with the time the CA's database holds.
  const std::string when = ca.revoked_at();
  // An empty time would mean that the database row was not understood, and the sentence built from
  // it would be meaningless.
  ASSERT_FALSE(when.empty());
  // at(0) throws on an empty list, so a failed listing ends the test here and is not read as a
  // record.
  const auto said = sentences(list_foreign(with_dss(file, "CRLs", crl), {issuer}).at(0));
  const std::string whole = "The signer's certificate has been revoked (CRL, " + when + ").";
  EXPECT_NE(std::ranges::find(said, whole), said.end()) << whole << "\n" << joined(said);
}

}  // namespace
