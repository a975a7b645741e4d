// Documents signed through the probe as the program signs them, judged by pdfsig, openssl and
// qpdf; time-stamped against a local HTTP authority that openssl answers for.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "folium/sign/cms.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "tsa.hpp"

namespace {

using folium_testing::run_tool;
using signing_tests::SignedFile;

// A fresh RSA identity in its own temporary directory, with helpers that run the probe's "sign"
// command with it. `dir` must stay declared before `p12`, whose initializer uses it. Tests assert
// `ok` before anything else, since a failed "newid" or an unreadable certificate leaves nothing to
// sign with.
struct Probe {
  folium_testing::TempDir dir;
  std::string p12 = (dir / "id.p12").string();
  bool ok = false;
  // Size in bytes of the signer's certificate in DER; the tests use it to work out how much room
  // the signature is given.
  std::size_t cert_length = 0;

  Probe() {
    ok = run_tool({SIGN_PROBE_EXE, "newid", p12, "secret1", "Probe Signer", "rsa2048"}).exit_code == 0;
    // Only the certificate is taken out, as PEM, and piped through a second openssl that turns it
    // into DER to be measured.
    auto pem = run_tool({"openssl", "pkcs12", "-in", p12, "-nokeys", "-clcerts", "-passin",
                         "pass:secret1"});
    auto der = run_tool({"openssl", "x509", "-outform", "DER"}, pem.out);
    cert_length = der.out.size();
    ok = ok && cert_length > 0;
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  // Signs `in` (a file's text) into `out`; the run's result.
  folium_testing::ToolResult sign(const std::string& in_text, const std::string& out,
                                  std::vector<std::string> extra = {}) const {
    // Each call overwrites in.pdf, so after a run it holds the input of that run, which a test can
    // compare with the output.
    folium_testing::write_file(dir / "in.pdf", in_text);
    return sign_file(path("in.pdf"), out, std::move(extra));
  }
  // Takes a path, so that a file signed earlier can be the input of the next run. The extra
  // options go after the fixed arguments.
  folium_testing::ToolResult sign_file(const std::string& in, const std::string& out,
                                       std::vector<std::string> extra = {}) const {
    std::vector<std::string> argv = {SIGN_PROBE_EXE, "sign", in, out, p12, "secret1"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return run_tool(argv);
  }
};

// Whether openssl verifies the signature over the file's two byte ranges.
bool openssl_verifies(const Probe& p, const SignedFile& s) {
  // The signature is detached: the covered bytes and the CMS go into separate files, and -content
  // brings them together again.
  folium_testing::write_file(p.dir / "ranges.bin", signing_tests::text_of(s.signed_bytes));
  folium_testing::write_file(p.dir / "cms.der", signing_tests::text_of(s.cms));
  // -binary keeps openssl from translating line ends, which would change the digest. -noverify
  // leaves out the certificate chain, since this identity has no trusted issuer; the signature
  // itself is still checked.
  auto r = run_tool({"openssl", "cms", "-verify", "-binary", "-inform", "DER", "-noverify",
                     "-content", p.path("ranges.bin"), "-in", p.path("cms.der"), "-out",
                     p.path("content.out")});
  // The message is looked for in both streams, so it doesn't matter which one openssl writes it
  // to.
  return r.exit_code == 0 && (r.out + r.err).find("CMS Verification successful") != std::string::npos;
}

TEST(ProbeSigning, OutsideJudgesAcceptTheSignedFile) {
  FOLIUM_REQUIRE_TOOL("openssl");
  Probe p;
  ASSERT_TRUE(p.ok);
  const std::string input = folium_testing::blank_pdf(2);
  struct Case {
    std::string what;
    std::vector<std::string> options;
    std::string expect;  // in the signed file
  };
  // Certification levels outside 1 to 3 are brought to the nearest end: 0 is written as /P 1 and 7
  // as /P 3, while 2 stays 2. The expected text includes the following /V key, so the match can't
  // stop at the first digit of a longer number.
  const std::vector<Case> cases = {
      {"invisible", {}, "/T (Signature1)"},
      {"visible with a reason", {"--page", "2", "--rect", "50,50,250,100", "--reason", "Approved",
                                 "--location", "Porto"}, "/Reason (Approved)"},
      {"certified at level 0", {"--certify", "0"}, "/P 1/V /1.2"},
      {"certified at level 2", {"--certify", "2"}, "/P 2/V /1.2"},
      {"certified at level 7", {"--certify", "7"}, "/P 3/V /1.2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = p.path("out.pdf");
    auto run = p.sign(input, out, c.options);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string file = folium_testing::read_file(out);
    EXPECT_NE(file.find(c.expect), std::string::npos);
    // Signing must append and leave the input's bytes untouched at the front, or signatures
    // already in a document would break. cmp then confirms the same on disk.
    EXPECT_EQ(file.compare(0, input.size(), input), 0);
    EXPECT_EQ(run_tool({"cmp", "-n", std::to_string(input.size()), p.path("in.pdf"), out}).exit_code, 0);
    auto s = SignedFile::read(file);
    ASSERT_TRUE(s);
    // The first range starts at byte 0 and the second ends at the end of the file, so the gap
    // between them is the one part left unsigned.
    EXPECT_EQ(s->range[0], 0u);
    EXPECT_EQ(s->range[2] + s->range[3], file.size());
    // Room is reserved as the certificate's length plus 8192 bytes, written as two hex digits a
    // byte. For a certificate of 800 bytes that is 2 * (800 + 8192) = 17984 digits, however short
    // the real CMS is.
    EXPECT_EQ(s->contents_hex.size(), 2 * (p.cert_length + 8192));
    EXPECT_TRUE(openssl_verifies(p, *s));
    if (folium_testing::have_tool("qpdf")) {
      auto checked = run_tool({"qpdf", "--check", out});
      EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
    }
    if (folium_testing::have_tool("pdfsig")) {
      auto said = run_tool({"pdfsig", out});
      EXPECT_NE(said.out.find("Signature Type: ETSI.CAdES.detached"), std::string::npos) << said.out;
      EXPECT_NE(said.out.find("Signature Validation: Signature is Valid."), std::string::npos)
          << said.out;
    }
  }
}

TEST(ProbeSigning, FieldsAnnotsAndRefusals) {
  FOLIUM_REQUIRE_TOOL("openssl");
  Probe p;
  ASSERT_TRUE(p.ok);
  // Signed twice: the second signature is a new field, and the first stays valid.
  const std::string once = p.path("once.pdf");
  const std::string twice = p.path("twice.pdf");
  ASSERT_EQ(p.sign(folium_testing::blank_pdf(), once).exit_code, 0);
  auto again = p.sign_file(once, twice);
  ASSERT_EQ(again.exit_code, 0) << again.err;
  const std::string second = folium_testing::read_file(twice);
  // The first signing took the name Signature1, so the new field must take the next free number.
  EXPECT_NE(second.find("/T (Signature2)"), std::string::npos);
  if (folium_testing::have_tool("pdfsig")) {
    auto said = run_tool({"pdfsig", twice});
    EXPECT_NE(said.out.find("Signature #2"), std::string::npos) << said.out;
  }
  // A signed field is not signed again.
  auto signed_field = p.sign_file(once, p.path("x.pdf"), {"--field", "Signature1"});
  // Naming a signed field is an error; the probe must not fall back to making a new field.
  EXPECT_EQ(signed_field.exit_code, 1);
  EXPECT_EQ(signed_field.err, "the field \"Signature1\" is already signed\n");

  // An empty existing field is signed in place, on its own widget.
  const std::string with_field = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
       "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Approval) /Rect [300 400 100 350] /P 3 0 R >>"});
  // The field's /Rect lists its corners in reverse, [300 400 100 350], which PDF allows, so
  // signing has to cope with a rectangle that isn't in the usual order.
  auto in_place = p.sign(with_field, p.path("field.pdf"), {"--field", "Approval"});
  ASSERT_EQ(in_place.exit_code, 0) << in_place.err;
  const std::string field_file = folium_testing::read_file(p.path("field.pdf"));
  // The input's form has no /SigFlags. The value 3 sets both bits: signatures exist (1) and the
  // file may only be appended to (2).
  EXPECT_NE(field_file.find("/SigFlags 3"), std::string::npos);
  EXPECT_TRUE(openssl_verifies(p, *SignedFile::read(field_file)));

  // A page whose /Annots is an indirect array keeps that array, under its own number.
  const std::string indirect = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots 4 0 R >>", "[ ]"});
  ASSERT_EQ(p.sign(indirect, p.path("annots.pdf")).exit_code, 0);
  const std::string annots = folium_testing::read_file(p.path("annots.pdf"));
  // Only the appended part is searched, since the input itself already holds objects 3 and 4.
  const std::string update = annots.substr(indirect.size());
  EXPECT_NE(update.find("4 0 obj"), std::string::npos) << update;
  // The page (object 3) refers to the array (object 4) by number, so adding the widget changes the
  // array and the page needs no new copy.
  EXPECT_EQ(update.find("3 0 obj"), std::string::npos);

  struct Refusal {
    std::string what;
    std::string file;
    std::vector<std::string> options;
    std::string message;
  };
  // The /Note text has the form of the ByteRange placeholder, and a document that carries it is
  // refused rather than patched in a place that may be the wrong one. The restricted document has
  // an empty user password, so it opens without the owner's rights; it needs qpdf, and without
  // that its text is empty.
  const std::vector<Refusal> refusals = {
      {"no such page", folium_testing::blank_pdf(), {"--page", "3"}, "page 3 does not exist"},
      {"no such field", folium_testing::blank_pdf(), {"--field", "Nope"},
       "there is no signature field \"Nope\""},
      {"the placeholder twice",
       folium_testing::blank_pdf(1, "/Note (0 1111111111 2222222222 3333333333)"), {},
       "ByteRange placeholder not found"},
      {"a restricted document",
       folium_testing::have_tool("qpdf")
           ? folium_testing::qpdf_encrypt(folium_testing::blank_pdf(), "", "owner", {"--modify=none"})
           : std::string(),
       {},
       "the document's security settings don't allow adding new signature fields; open it with "
       "the permissions password, or sign an existing signature field"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    // Empty text marks a row whose input couldn't be made here.
    if (r.file.empty()) continue;
    const std::string out = p.path("refused.pdf");
    auto run = p.sign(r.file, out, r.options);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, r.message + "\n");
    // All rows share this path and none may create it, so a refusal has to come before any output
    // is written.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// A document protected by a password is opened with the one given, and signed through the
// session as the program signs it; a certification that permits no changes takes no further
// signature, and the file it refuses is never written.
TEST(ProbeSigning, ProtectedAndCertifiedDocuments) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Probe p;
  ASSERT_TRUE(p.ok);
  // The two passwords differ, so each way of opening the file is tested by itself.
  const std::string locked = folium_testing::qpdf_encrypt(folium_testing::blank_pdf(), "user", "owner");
  struct Case {
    std::string what;
    std::vector<std::string> options;
    bool signs;
  };
  const std::vector<Case> cases = {
      {"no password", {}, false},
      {"a wrong password", {"--password", "nope"}, false},
      {"the user password", {"--password", "user"}, true},
      {"the owner password", {"--password", "owner"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = p.path("locked_signed.pdf");
    // The rows share one output path; without this, a file from an earlier row would pass for the
    // result of this one.
    std::filesystem::remove(out);
    auto run = p.sign(locked, out, c.options);
    EXPECT_EQ(run.exit_code, c.signs ? 0 : 1) << run.err;
    EXPECT_EQ(std::filesystem::exists(out), c.signs);
    if (!c.signs) continue;
    // The signed file opens with the same password in qpdf, and its signature holds.
    auto checked = run_tool({"qpdf", "--password=user", "--check", out});
    // The row signed with the owner password is also opened with the user password here, which
    // shows that signing left the protection as it was.
    EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
    const auto signed_file = SignedFile::read(folium_testing::read_file(out));
    ASSERT_TRUE(signed_file);
    if (folium_testing::have_tool("openssl")) {
      EXPECT_TRUE(openssl_verifies(p, *signed_file));
    }
  }

  const std::string certified = p.path("certified.pdf");
  ASSERT_EQ(p.sign(folium_testing::blank_pdf(), certified, {"--certify", "1"}).exit_code, 0);
  // Level 1 permits no changes, so both an ordinary signature and another certification must be
  // refused.
  for (const auto& extra : {std::vector<std::string>{}, std::vector<std::string>{"--certify", "2"}}) {
    const std::string out = p.path("again.pdf");
    auto run = p.sign_file(certified, out, extra);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err,
              "this document is certified with no changes allowed; it can't be signed again\n");
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // Run after the refused attempts, so it also shows that they left the certified file intact.
  if (folium_testing::have_tool("pdfsig")) {
    auto said = run_tool({"pdfsig", certified});
    EXPECT_NE(said.out.find("Signature Validation: Signature is Valid."), std::string::npos)
        << said.out;
  }
}

// An HTTP authority on 127.0.0.1: a POST to /tsa is answered with openssl's reply to its body;
// /hop redirects to /tsa, /loop to itself, /away to the same port under another host name,
// and /big answers 5 MiB.
class HttpTsa {
 public:
  // The address is zeroed, so the port is 0 and the system picks a free one, which getsockname
  // reads back. If a step fails, port_ stays 0, ok() is false and no thread starts. The socket
  // listens before the constructor returns, so a client may connect at once. `tsa` is kept by
  // reference and must outlive this object.
  explicit HttpTsa(const signing_tests::OpensslTsa& tsa) : tsa_(tsa) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // The order matters: the flag ends the loop, join waits for it, and only then is the socket
  // closed, because the thread still polls it until it finishes.
  ~HttpTsa() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  std::string url(const std::string& path = "/tsa") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  bool ok() const { return port_ != 0; }

 private:
  // Serves one connection at a time and closes it after one answer, so a client that follows a
  // redirect comes back through accept.
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The wait is cut at 100 ms so that an idle server notices stop_ soon; accept is called only
      // once a connection is waiting.
      if (::poll(&p, 1, 100) <= 0) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string request;
      char buf[4096];
      // Full length of the request in bytes, or npos until the whole header has arrived.
      std::size_t need = std::string::npos;
      while (true) {
        const auto head = request.find("\r\n\r\n");
        if (head != std::string::npos && need == std::string::npos) {
          const auto cl = request.find("Content-Length: ");
          // The header's end, its four bytes of blank line and the body's length: a header ending
          // at 150 with "Content-Length: 59" needs 150 + 4 + 59 = 213 bytes. The 16 skips the
          // name, colon and blank. Without that header the body counts as empty.
          need = head + 4 + (cl == std::string::npos ? 0 : std::stoul(request.substr(cl + 16)));
        }
        if (need != std::string::npos && request.size() >= need) break;
        const auto n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      const auto head = request.find("\r\n\r\n");
      const std::string body = head == std::string::npos ? "" : request.substr(head + 4);
      const auto space = request.find(' ');
      // The path lies between the first two blanks: in "POST /tsa HTTP/1.1" they are at 4 and 9,
      // so 9 - 4 - 1 = 4 characters are taken from position 5.
      const std::string path = request.substr(space + 1, request.find(' ', space + 1) - space - 1);
      // The method isn't looked at, but the reply is made from the body, so after /hop the client
      // has to send its request body again to get a usable token.
      const auto redirect = [](const std::string& to) {
        return "HTTP/1.1 302 Found\r\nLocation: " + to +
               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      };
      const auto ok = [](const std::string& payload) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/timestamp-reply\r\nContent-Length: " +
               std::to_string(payload.size()) + "\r\nConnection: close\r\n\r\n" + payload;
      };
      std::string answer;
      if (path == "/hop") {
        answer = redirect("/tsa");
      } else if (path == "/loop") {
        answer = redirect("/loop");
      } else if (path == "/away") {
        answer = redirect("http://localhost:" + std::to_string(port_) + "/tsa");
      } else if (path == "/big") {
        // 5 << 20 is 5242880 bytes, above the 4194304 that the expected message names as the
        // limit.
        answer = ok(std::string(5 << 20, '0'));
      } else {
        answer = ok(signing_tests::text_of(tsa_.reply(signing_tests::bytes_of(body))));
      }
      std::size_t sent = 0;
      // send may take only part of a large answer, so it is repeated from where it stopped.
      while (sent < answer.size()) {
        // A client may hang up before the end, as with an answer over its limit. MSG_NOSIGNAL
        // makes that an error return; otherwise SIGPIPE would end the whole test program.
        const auto n = ::send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::close(c);
    }
  }

  const signing_tests::OpensslTsa& tsa_;
  int fd_ = -1;
  int port_ = 0;
  // Set by the thread that destroys the server and read by the serving thread, hence atomic.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(ProbeSigning, TimestampedThroughALocalAuthority) {
  FOLIUM_REQUIRE_TOOL("openssl");
  Probe p;
  ASSERT_TRUE(p.ok);
  signing_tests::OpensslTsa tsa;
  ASSERT_TRUE(tsa.ok());
  // Declared after `tsa`, so it is destroyed first and its thread has ended before the authority
  // it calls goes away.
  HttpTsa server(tsa);
  ASSERT_TRUE(server.ok());
  const std::string out = p.path("stamped.pdf");
  auto run = p.sign(folium_testing::blank_pdf(), out, {"--tsa", server.url()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string file = folium_testing::read_file(out);
  auto s = SignedFile::read(file);
  ASSERT_TRUE(s);
  // With a time stamp another 16384 bytes are reserved: a certificate of 800 bytes gives 2 * (800
  // + 8192 + 16384) = 50752 digits.
  EXPECT_EQ(s->contents_hex.size(), 2 * (p.cert_length + 8192 + 16384));
  EXPECT_TRUE(openssl_verifies(p, *s));
  if (folium_testing::have_tool("pdfsig")) {
    auto said = run_tool({"pdfsig", out});
    EXPECT_NE(said.out.find("Signature Validation: Signature is Valid."), std::string::npos)
        << said.out;
  }
  // The token's own check by openssl, against the authority's certificate.
  auto sd = folium_sign::cms::SignedData::parse(s->cms);
  ASSERT_TRUE(sd) << sd.error().message();
  ASSERT_TRUE(sd->signer.timestamp_token);
  folium_testing::write_file(p.dir / "token.der", signing_tests::text_of(*sd->signer.timestamp_token));
  // A signature time stamp covers the signature value, not the document, so the digest to compare
  // is SHA-256 over the signer's signature bytes.
  const auto imprint = folium_sign::keys::digest(folium_sign::keys::DigestAlg::Sha256, {sd->signer.signature});
  // -token_in says that the input is a bare token and not a whole response. The authority's one
  // certificate serves both as the trusted root and as the signer's certificate.
  auto verified = run_tool({"openssl", "ts", "-verify", "-in", p.path("token.der"), "-token_in",
                            "-digest", signing_tests::hex(*imprint), "-CAfile",
                            tsa.certificate().string(), "-untrusted", tsa.certificate().string()});
  EXPECT_EQ(verified.exit_code, 0) << verified.out << verified.err;
  EXPECT_NE((verified.out + verified.err).find("Verification: OK"), std::string::npos);

  // A redirect within the authority's own address is followed; others, a fourth one and an
  // answer over the limit end the signing.
  auto hopped = p.sign(folium_testing::blank_pdf(), p.path("hopped.pdf"), {"--tsa", server.url("/hop")});
  EXPECT_EQ(hopped.exit_code, 0) << hopped.err;
  struct Refused {
    std::string path;
    std::string message;
  };
  const std::string unreachable = "the timestamp authority couldn't be reached: ";
  // The first two fail while the authority is being reached and share that prefix. /big does
  // answer, so its error comes from the check on the response.
  for (const Refused& r :
       {Refused{"/loop", unreachable + "Number of redirects hit maximum amount"},
        Refused{"/away", unreachable + "it redirected to another address"},
        Refused{"/big", "malformed data: RFC 3161: response is empty or exceeds the 4 MiB limit"}}) {
    SCOPED_TRACE(r.path);
    auto run = p.sign(folium_testing::blank_pdf(), p.path("refused.pdf"), {"--tsa", server.url(r.path)});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, r.message + "\n");
    EXPECT_FALSE(std::filesystem::exists(p.path("refused.pdf")));
  }

  // An authority that refuses the digest fails the signing with its status.
  signing_tests::OpensslTsa strict("sha1");
  // This authority is set up with "sha1", while the probe's request carries a SHA-256 digest, so
  // the reply is a refusal: status 2 is "rejection" in RFC 3161.
  HttpTsa refusing(strict);
  ASSERT_TRUE(refusing.ok());
  const std::string refused = p.path("refused.pdf");
  auto no = p.sign(folium_testing::blank_pdf(), refused, {"--tsa", refusing.url()});
  EXPECT_EQ(no.exit_code, 1);
  EXPECT_EQ(no.err, "malformed data: RFC 3161: TSA rejected the request (status 2)\n");
  EXPECT_FALSE(std::filesystem::exists(refused));
  // Only HTTP and HTTPS are taken.
  auto ftp = p.sign(folium_testing::blank_pdf(), refused, {"--tsa", "ftp://127.0.0.1/tsa"});
  EXPECT_EQ(ftp.exit_code, 1);
  // Only the start of the message is fixed. Nothing needs to listen at that address.
  EXPECT_EQ(ftp.err.rfind("the timestamp authority couldn't be reached: ", 0), 0u) << ftp.err;
}

}  // namespace

namespace {

// One signed file is listed twice, with and without the signer's certificate as a trusted one, so
// the difference in the verdict comes from trust alone.
TEST(ProbeSigning, ListsWhatTheSignaturesAreWorth) {
  FOLIUM_REQUIRE_TOOL("openssl");
  Probe p;
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.sign(folium_testing::blank_pdf(), p.path("signed.pdf")).exit_code, 0);
  auto pem = run_tool({"openssl", "pkcs12", "-in", p.p12, "-nokeys", "-clcerts", "-passin",
                       "pass:secret1"});
  folium_testing::write_file(p.dir / "id.pem", pem.out);
  struct Case {
    std::string what;
    std::vector<std::string> trust;
    std::string first_line;
    std::string detail;
  };
  // Without trust the verdict is "unknown" and not a failure: the document is still reported as
  // unmodified, only the signer's identity stays open.
  const std::vector<Case> cases = {
      {"trusted", {"--trust", p.path("id.pem")}, "Signature1\tvalid",
       "  The signer's identity is valid.\n"},
      {"untrusted", {}, "Signature1\tunknown",
       "  This document has not been modified since this signature was applied.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> argv = {SIGN_PROBE_EXE, "list", p.path("signed.pdf")};
    argv.insert(argv.end(), c.trust.begin(), c.trust.end());
    const auto r = run_tool(argv);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Name and verdict stand on the first line with a tab between them; the indented details
    // follow below.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.first_line) << r.out;
    EXPECT_NE(r.out.find(c.detail), std::string::npos) << r.out;
  }
  // A field not signed yet is listed as such.
  const std::string unsigned_form = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
       "<< /T (Empty) /FT /Sig /Subtype /Widget /Rect [0 0 0 0] /P 3 0 R >>"});
  folium_testing::write_file(p.dir / "form.pdf", unsigned_form);
  const auto r = run_tool({SIGN_PROBE_EXE, "list", p.path("form.pdf")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The whole output is compared, so an unsigned field gets its one line and no details.
  EXPECT_EQ(r.out, "Empty\tunsigned\n");
}

}  // namespace
