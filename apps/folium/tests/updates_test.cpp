/*
 * Checks the update check from the HTTPS request to the text in the dialog. Rig makes a
 * certificate authority, a server certificate for localhost and an unrelated authority, and writes
 * the PEM files a client is told to use. Server answers from its own thread with a canned reply,
 * and an Endpoint built from its port points latest_release_from at it, so the Server has to exist
 * first. The rules for reset values and answer bodies are tested without a network through
 * rate_limited and read_answer.
 */
#include "updates.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <csignal>
#include <chrono>
#include <fstream>
#include <thread>

#include "folium/testing/tools.hpp"
#include "folium/ui/look/fonts.hpp"
#include "loom/ui/gui/harness.hpp"

namespace folium::updates {
namespace {

// A certificate authority made for the test, and server certificates it signs.
struct Issued {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  // Owns both objects. The two free functions accept null, so an Issued that was not filled can go
  // too. Pass it by reference: a copy would free the same pair again.
  ~Issued() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

// Without ca it makes a self-signed authority and leaves san unread; with ca it makes a server
// certificate signed by that authority.
void issue(Issued& out, const char* name, const Issued* ca, const char* san) {
  out.key = EVP_EC_gen("P-256");
  out.cert = X509_new();
  // The field counts from zero, so 2 means X.509 version 3, which extensions need.
  X509_set_version(out.cert, 2);
  // The authority has number 1 and the certificate it issues number 2, so they differ under the
  // same issuer.
  ASN1_INTEGER_set(X509_get_serialNumber(out.cert), ca ? 2 : 1);
  // Valid from an hour ago, which tolerates a small clock difference, until a day from now.
  X509_gmtime_adj(X509_getm_notBefore(out.cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(out.cert), 86400);
  X509_NAME* subject = X509_get_subject_name(out.cert);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
  X509_set_issuer_name(out.cert, ca ? X509_get_subject_name(ca->cert) : subject);
  // Must come before the extensions: the "hash" key identifier is computed from this public key.
  X509_set_pubkey(out.cert, out.key);
  X509V3_CTX v3;
  X509V3_set_ctx(&v3, ca ? ca->cert : out.cert, out.cert, nullptr, nullptr, 0);
  auto add = [&](int nid, const char* value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
    // Adding stores a copy, so the extension is still ours to free; -1 appends it at the end.
    X509_add_ext(out.cert, ext, -1);
    X509_EXTENSION_free(ext);
  };
  if (ca) {
    add(NID_basic_constraints, "critical,CA:FALSE");
    add(NID_subject_alt_name, san);
  } else {
    add(NID_basic_constraints, "critical,CA:TRUE");
    add(NID_key_usage, "critical,keyCertSign,cRLSign");
    add(NID_subject_key_identifier, "hash");
  }
  // Comes last because the signature covers all the fields and extensions set above.
  X509_sign(out.cert, ca ? ca->key : out.key, EVP_sha256());
}

std::string pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  // data points into the BIO's own memory and has no terminating zero, so the text is copied by
  // length before the BIO is freed.
  std::string s(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return s;
}

// One HTTPS connection on 127.0.0.1, answered with a canned reply.
class Server {
 public:
  Server(const Issued& leaf, std::string reply) : reply_(std::move(reply)) {
    // A client that refuses the certificate hangs up mid-handshake; the server's alert
    // then meets a closed socket. The program ignores SIGPIPE at start-up; so does this.
    std::signal(SIGPIPE, SIG_IGN);
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, leaf.cert);
    SSL_CTX_use_PrivateKey(ctx_, leaf.key);
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one and test runs don't collide; getsockname
    // reads it back below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Loopback only, so other machines can't connect.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 4);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, since serve() uses the context and the listening socket at once.
    thread_ = std::thread([this] { serve(); });
  }
  // The order matters: the thread has to end before the socket and the context it uses are
  // released. With no connection open, it notices stop_ after at most one 50 ms poll.
  ~Server() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
    SSL_CTX_free(ctx_);
  }
  int port() const { return port_; }
  bool connected() const { return connected_; }
  // serve() writes request_ on its own thread and sets done_ afterwards, so the wait has to come
  // before the read.
  std::string request() {
    thread_done_wait();
    return request_;
  }

 private:
  void thread_done_wait() {
    // 200 rounds of 10 ms: gives up after about two seconds, so a client that doesn't come can't
    // hang the test.
    for (int i = 0; i < 200 && !done_; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  void serve() {
    pollfd p{fd_, POLLIN, 0};
    while (!stop_) {
      // The timeout brings the loop back to check stop_; a plain accept would block until a client
      // came.
      if (::poll(&p, 1, 50) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      // Set before the TLS handshake, so it also records clients that go on to refuse the
      // certificate.
      connected_ = true;
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, c);
      // When the handshake fails, request_ stays empty, but the clean-up below still runs and
      // done_ is still set.
      if (SSL_accept(ssl) == 1) {
        std::string got;
        char buf[4096];
        // Reads up to the blank line after the headers; a GET request has no body to wait for.
        while (got.find("\r\n\r\n") == std::string::npos) {
          int n = SSL_read(ssl, buf, sizeof buf);
          if (n <= 0) break;
          got.append(buf, static_cast<std::size_t>(n));
        }
        request_ = got;
        std::size_t at = 0;
        while (at < reply_.size()) {
          // SSL_write takes an int and may write less than asked, so the reply goes out in pieces
          // of at most 65536 bytes and at moves on by what was written.
          int n = SSL_write(ssl, reply_.data() + at,
                            static_cast<int>(std::min<std::size_t>(reply_.size() - at, 65536)));
          // The client may hang up early, for example on an answer it finds too long.
          if (n <= 0) break;
          at += static_cast<std::size_t>(n);
        }
        SSL_shutdown(ssl);
      }
      SSL_free(ssl);
      ::close(c);
      done_ = true;
    }
  }
  SSL_CTX* ctx_ = nullptr;
  int fd_ = -1;
  int port_ = 0;
  std::string reply_;
  std::string request_;
  // Read by one thread while the other writes them, hence atomic.
  std::atomic<bool> stop_ = false, connected_ = false, done_ = false;
  std::thread thread_;
};

// extra must be whole header lines, each with its own \r\n, because the blank line that ends the
// headers follows directly.
std::string reply(int status, const std::string& body, const std::string& extra = "") {
  return "HTTP/1.1 " + std::to_string(status) +
         " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
         extra + "\r\n" + body;
}

struct Rig {
  Issued ca, leaf, other_ca;
  folium_testing::TempDir dir;
  std::string trusted, untrusted, empty;
  Rig() {
    issue(ca, "Quire Test CA", nullptr, nullptr);
    issue(leaf, "localhost", &ca, "DNS:localhost");
    issue(other_ca, "Someone Else", nullptr, nullptr);
    trusted = (dir / "trusted.pem").string();
    untrusted = (dir / "untrusted.pem").string();
    empty = (dir / "empty.pem").string();
    // A broken entry before the good one is skipped.
    std::ofstream(trusted)
        << "-----BEGIN CERTIFICATE-----\nnot base64!\n-----END CERTIFICATE-----\n"
        << pem(ca.cert);
    std::ofstream(untrusted) << pem(other_ca.cert);
    // The file exists but holds no certificate, which is a different case from a missing file.
    std::ofstream(empty) << "";
  }
  // Only the API address points at the local server; the release page stays the public one, since
  // links in the answers are compared with it.
  Endpoint endpoint(int port, const std::string& host = "localhost",
                    const std::string* ca_file = nullptr) {
    return {"https://" + host + ":" + std::to_string(port), "owner", "repo",
            "https://github.com/owner/repo/releases", ca_file ? *ca_file : trusted};
  }
  // Uses a new Server for each answer. The request is fetched after the check has returned, and
  // the wait for it happens only when a caller wants it.
  CheckResult fetch(const std::string& answer, std::string* request = nullptr) {
    Server s(leaf, answer);
    CheckResult r = latest_release_from(endpoint(s.port()));
    if (request) *request = s.request();
    return r;
  }
};

TEST(LatestRelease, AgainstALocalServer) {
  Rig rig;
  std::string request;
  auto ok = rig.fetch(
      reply(
          200,
          R"({"tag_name":"v1.0.0","html_url":"https://github.com/owner/repo/releases/tag/v1.0.0"})"),
      &request);
  ASSERT_TRUE(ok.has_value()) << ok.error().message();
  EXPECT_EQ(ok->tag, "v1.0.0");
  EXPECT_EQ(ok->url, "https://github.com/owner/repo/releases/tag/v1.0.0");
  EXPECT_TRUE(request.starts_with("GET /repos/owner/repo/releases/latest HTTP/1.1\r\n")) << request;
  EXPECT_NE(request.find("\r\nAccept: application/vnd.github+json\r\n"), std::string::npos);
  EXPECT_NE(request.find("\r\nUser-Agent: Folium/0.7.1\r\n"), std::string::npos);

  struct Row {
    std::string answer;
    std::string want;
  };
  const std::string timed =
      "GitHub is limiting update checks for now (shared hourly quota); try again in about ";
  const std::string later =
      "GitHub is limiting update checks for now (shared hourly quota); try again later";
  auto now = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count());
  // Header values are relative to the clock now. Minutes are rounded up, so with 300 seconds the
  // text stays at "5 minutes" even if the check itself takes some seconds.
  auto reset = [&](std::int64_t delta) {
    return "x-ratelimit-reset: " + std::to_string(now + delta) + "\r\n";
  };
  // Only status 403 is treated as the hourly limit: 429 with the same header is a plain status
  // error. The header name matches in either case and its value may have blanks around it. A
  // redirect is reported, not followed. The body of 1048577 bytes is one over the limit.
  const Row rows[] = {
      {reply(403, "{}", reset(300)), timed + "5 minutes"},
      {reply(403, "{}", "X-RateLimit-Reset:  " + std::to_string(now + 600) + " \r\n"),
       timed + "10 minutes"},
      {reply(403, "{}", reset(-5)), later},
      {reply(403, "{}"), later},
      {reply(404, "{}"), "couldn't reach GitHub (http status: 404)"},
      {reply(429, "{}", reset(300)), "couldn't reach GitHub (http status: 429)"},
      {reply(301, "", "Location: https://localhost/elsewhere\r\n"),
       "couldn't reach GitHub (http status: 301)"},
      {reply(200, std::string(1'048'577, ' ')),
       "unreadable answer (the answer is longer than 1048576 bytes)"},
      {reply(200, "{\"tag_name\":\"\xff\"}"), "unreadable answer (the answer is not UTF-8 text)"},
      {reply(200, R"({"tag_name":null})"), "no release found"},
  };
  for (const Row& r : rows) {
    auto got = rig.fetch(r.answer);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message(), r.want);
  }
  // The text in the brackets depends on the JSON parser, so just the start is compared.
  auto broken = rig.fetch(reply(200, "{\"tag_name\":"));
  ASSERT_FALSE(broken.has_value());
  EXPECT_TRUE(broken.error().message().starts_with("unreadable answer (")) << broken.error().message();
}

TEST(LatestRelease, RefusesUntrustedPeersAndWrongNamesAndNeedsCertificates) {
  Rig rig;
  {
    Server s(rig.leaf, reply(200, R"({"tag_name":"v1"})"));
    auto r = latest_release_from(rig.endpoint(s.port(), "localhost", &rig.untrusted));
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().message().starts_with("couldn't reach GitHub (")) << r.error().message();
  }
  {
    Server s(rig.leaf, reply(200, R"({"tag_name":"v1"})"));
    auto r = latest_release_from(
        rig.endpoint(s.port(), "127.0.0.1"));  // the certificate names localhost only
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().message().starts_with("couldn't reach GitHub (")) << r.error().message();
  }
  {
    Server s(rig.leaf, reply(200, R"({"tag_name":"v1"})"));
    auto r = latest_release_from(rig.endpoint(s.port(), "localhost", &rig.empty));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "no trusted certificates found on this system");
    // Gives the server's thread, which polls every 50 ms, time to accept, so that connected()
    // being false means no connection was tried.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(s.connected());
  }
  std::size_t count = 0;
  // Two entries stand in the file, but the broken one isn't counted.
  trusted_certificates(rig.trusted, count);
  EXPECT_EQ(count, 1u);
  // A missing file gives a count of 0 instead of a failure.
  trusted_certificates((rig.dir / "missing.pem").string(), count);
  EXPECT_EQ(count, 0u);
}

TEST(RateLimit, ResetValues) {
  // A fixed time, so the limits between minutes can be tested to the second.
  const std::uint64_t now = 1'700'000'000;
  const std::string timed =
      "GitHub is limiting update checks for now (shared hourly quota); try again in about ";
  const std::string later =
      "GitHub is limiting update checks for now (shared hourly quota); try again later";
  struct Row {
    std::optional<std::string> value;
    std::string want;
  };
  // Seconds are rounded up to minutes: 60 gives 1 and 61 gives 2. A reset at or before now gives
  // the text without a time. A leading plus is accepted if digits follow, and a number too large
  // for 64 bits counts as unreadable.
  const Row rows[] = {
      {std::to_string(now + 30), timed + "1 minute"},
      {std::to_string(now + 60), timed + "1 minute"},
      {std::to_string(now + 61), timed + "2 minutes"},
      {std::to_string(now + 120), timed + "2 minutes"},
      {" \t" + std::to_string(now + 30) + "  ", timed + "1 minute"},
      {"+" + std::to_string(now + 30), timed + "1 minute"},
      {std::to_string(now), later},
      {std::to_string(now - 1), later},
      {"+", later},
      {"", later},
      {"-5", later},
      {"12a", later},
      {std::to_string(now + 30) + "\xc3\xa9", later},
      {"99999999999999999999999", later},
      {std::nullopt, later},
  };
  for (const Row& r : rows) {
    std::optional<std::string_view> v;
    // A view into the row's own string, which outlives the call.
    if (r.value) v = *r.value;
    EXPECT_EQ(rate_limited(v, now).message(), r.want) << (r.value ? *r.value : "(none)");
  }
}

TEST(ReadAnswer, TagAndPageRules) {
  const std::string page = "https://github.com/owner/repo/releases";
  // Keeps everything but the body the same; page is also the address used when the answer's own
  // link isn't taken.
  auto tag_of = [&](const std::string& body) {
    return read_answer(200, std::nullopt, body, false, 0, page);
  };
  // 64 characters are the longest tag accepted; the first row below has 65.
  EXPECT_TRUE(tag_of(R"({"tag_name":")" + std::string(64, 'a') + R"("})").has_value());
  for (const std::string& body :
       {R"({"tag_name":")" + std::string(65, 'a') + R"("})", std::string(R"({"tag_name":""})"),
        std::string(R"({"tag_name":null})"), std::string(R"({"tag_name":1})"), std::string(R"([])"),
        std::string(R"({})")}) {
    auto r = tag_of(body);
    ASSERT_FALSE(r.has_value()) << body;
    EXPECT_EQ(r.error().message(), "no release found");
  }
  EXPECT_EQ(tag_of(R"({"tag_name":" v1 "})")->tag, " v1 ");  // used unchanged

  struct Row {
    std::string html;
    bool taken;
  };
  // A link is taken when it leads below the release page itself. The page alone, a longer name
  // such as "releasesx", dot segments, a query, a fragment, a backslash, blanks and control
  // characters are all turned down.
  const Row rows[] = {
      {page + "/tag/v1.0.0", true},  {page, false},
      {page + "/", false},           {page + "/tag/v1?x=1", false},
      {page + "/tag/v1#top", false}, {page + "/tag/v1\\x", false},
      {page + "/tag/v 1", false},    {page + "/tag/v1\t", false},
      {page + "/../../evil", false}, {page + "/%2E%2E/evil", false},
      {page + "/tag/v1\x01", false}, {"https://evil.example/owner/repo/releases/tag/v1", false},
      {page + "x/tag/v1", false},
  };
  for (const Row& r : rows) {
    // The library escapes the backslash, tab and control character, so the body is valid JSON and
    // the link rule alone decides.
    nlohmann::json doc = {{"tag_name", "v1"}, {"html_url", r.html}};
    auto got = tag_of(doc.dump());
    ASSERT_TRUE(got.has_value());
    // A refused link doesn't spoil the answer: the tag is still used and page takes the link's
    // place.
    EXPECT_EQ(got->url, r.taken ? r.html : page) << r.html;
  }
  EXPECT_EQ(tag_of(R"({"tag_name":"v1","html_url":5})")->url, page);
}

// The whole path: the command starts the worker, the request reaches the local server,
// the frame logic collects the answer and the dialog shows it.
TEST(UpdateDialog, ShowsEachStateOfARealCheck) {
  Rig rig;
  struct Row {
    std::string answer;
    std::string shown;
  };
  const Row rows[] = {
      {reply(
           200,
           R"({"tag_name":"v1.0.0","html_url":"https://github.com/owner/repo/releases/tag/v1.0.0"})"),
       "Folium 1.0.0 is available."},
      {reply(200, R"({"tag_name":"v0.7.1"})"), "Folium 0.7.1 is up to date."},
      {reply(404, "{}"), "Couldn't check for updates: couldn't reach GitHub (http status: 404)"},
      {reply(403, "{}"),
       "Couldn't check for updates: GitHub is limiting update checks for now (shared hourly "
       "quota); try again later"},
  };
  for (const Row& r : rows) {
    Server server(rig.leaf, r.answer);
    // Captured by value below, so the check running on a worker has its own copy.
    Endpoint endpoint = rig.endpoint(server.port());
    folium_engine::jobs::Jobs jobs;
    folium_ui::updates::UpdateFields app;
    app.update_source = std::make_shared<const folium_ui::updates::Source>(
        [endpoint] { return latest_release_from(endpoint); });
    std::vector<std::string> opened;
    app.open_url = [&](const std::string& u) { opened.push_back(u); };
    loom_ui::gui::Harness h({1000, 700});
    app.waker = folium_ui::updates::context_waker(h.ctx());
    auto draw = [&](double now) {
      folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
      h.frame(now, [&](loom_ui::gui::Ui& ui) {
        // Polled before the dialog is drawn, so an answer collected in this frame also shows in
        // it.
        folium_ui::updates::poll(app);
        folium_ui::updates::dialog(app, ui);
      });
    };
    auto shows = [&](std::string_view text) {
      return h.ctx().registry().find(loom_ui::gui::Role::Label, text).has_value();
    };
    folium_ui::updates::check_for_updates(app, jobs);
    draw(1);
    draw(1.01);
    // The local server may have answered within the first two frames, so the finished text is as
    // good as Checking here.
    EXPECT_TRUE(std::holds_alternative<folium_ui::updates::Checking>(app.updates) ||
                shows(r.shown));
    double now = 1.02;
    // Up to 1000 rounds of at least 5 ms, so a check that hangs ends in a failed expectation after
    // several seconds. Each round draws a frame, because the answer is collected by poll inside
    // it.
    for (int i = 0; i < 1000 && std::holds_alternative<folium_ui::updates::Checking>(app.updates);
         ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      draw(now += 0.01);
    }
    draw(now += 0.01);
    EXPECT_TRUE(shows(r.shown)) << r.shown;
    // The waker is tied to the harness's context, and h is destroyed before app, so it is shut
    // down while the context still exists.
    app.waker->shutdown();
  }
}

}  // namespace
}  // namespace folium::updates
