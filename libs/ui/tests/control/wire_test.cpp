// The control channel over a real loopback socket: authentication, line framing, reply
// shapes, the UI side's answers, its absence and its silence, and the limits that keep a
// hostile peer out (line lengths, nesting, connections, the time to authenticate).

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "folium/ui/control/channel.hpp"
#include "folium/ui/control/wire.hpp"

namespace folium_ui::control {
namespace {

using nlohmann::json;

// A client connection that reads reply lines with a time limit.
class WireClient {
 public:
  explicit WireClient(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~WireClient() { ::close(fd_); }
  bool connected() const { return connected_; }
  void write(std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void finish_sending() { ::shutdown(fd_, SHUT_WR); }
  // The next line with its LF; "EOF" when the server closed, "" when nothing came in time.
  std::string line(double seconds = 5) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string out = buffer_.substr(0, end + 1);
        buffer_.erase(0, end + 1);
        return out;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return "";
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
      char chunk[4096];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return "EOF";
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::string buffer_;
};

// The UI side played by a thread: each request is answered with itself, unless `silent`.
struct WireServer {
  folium_engine::jobs::Jobs jobs;  // the application's service in the program
  Control control = attach();
  Served served;
  std::atomic<bool> stop = false, silent = false;
  std::thread pump;
  explicit WireServer(Limits limits = {}) {
    auto started = serve(control, jobs, limits);
    EXPECT_TRUE(started) << started.error();
    if (started) served = *started;
    pump = std::thread([this, frames = control.frames.shared] {
      while (!stop) {
        std::deque<ControlRequest> requests;
        {
          std::lock_guard lock(frames->lock);
          if (!silent) requests.swap(frames->requests);
        }
        for (auto& r : requests) {
          if (r.request["method"] == "fail") {
            (void)r.reply->send(std::unexpected(std::string("it failed")));
          } else if (r.request["method"] == "quit") {
            // As the window does: the answer, then the services stopped at once.
            (void)r.reply->send(r.request);
            (void)jobs.shutdown(std::chrono::seconds(5));
          } else {
            (void)r.reply->send(r.request);
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~WireServer() {
    stop = true;
    pump.join();
  }
  std::string auth_line(const json& id = 1) const {
    return compact(json{{"id", id}, {"method", "auth"}, {"params", {{"token", served.token}}}}) +
           "\n";
  }
  // A connection that has authenticated.
  std::unique_ptr<WireClient> client() const {
    auto c = std::make_unique<WireClient>(served.port);
    c->write(auth_line());
    EXPECT_EQ(c->line(), "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{\"ok\":true}}\n");
    return c;
  }
};

const std::string kAuthFirst =
    "{\"error\":{\"code\":-32001,\"message\":\"authenticate first: auth {token}\"},";

TEST(ControlWire, TheTokenIsThirtyTwoHexDigitsAndTheRightOneAuthenticates) {
  WireServer server;
  EXPECT_EQ(server.served.token.size(), 32u);
  EXPECT_EQ(server.served.token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(server.control.shared->token, server.served.token);
  auto c = server.client();
  c->write("{\"id\":2,\"method\":\"ui.state\"}\n");
  EXPECT_EQ(
      c->line(),
      "{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{\"method\":\"ui.state\",\"params\":null}}\n");
}

TEST(ControlWire, AWrongAuthAnswersAuthenticateFirstAndCloses) {
  WireServer server;
  std::string upper = server.served.token;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::string last = server.served.token;
  last.back() = last.back() == '0' ? '1' : '0';
  const json bad_params[] = {
      {{"token", server.served.token.substr(0, 31)}},
      {{"token", last}},
      {{"token", upper}},
      json::array({server.served.token}),
      {{"token", 12345}},
  };
  for (const auto& params : bad_params) {
    WireClient c(server.served.port);
    c.write(compact(json{{"id", 7}, {"method", "auth"}, {"params", params}}) + "\n");
    EXPECT_EQ(c.line(), kAuthFirst + "\"id\":7,\"jsonrpc\":\"2.0\"}\n") << params.dump();
    EXPECT_EQ(c.line(), "EOF");
  }
  // Any other method first is refused the same way.
  WireClient other(server.served.port);
  other.write("{\"method\":\"ui.state\"}\n");
  EXPECT_EQ(other.line(), kAuthFirst + "\"id\":null,\"jsonrpc\":\"2.0\"}\n");
  EXPECT_EQ(other.line(), "EOF");
}

TEST(ControlWire, ParseErrorsCloseOnlyBeforeAuthentication) {
  WireServer server;
  WireClient before(server.served.port);
  before.write("hello\n");
  const std::string reply = before.line();
  EXPECT_TRUE(reply.starts_with("{\"error\":{\"code\":-32700,\"message\":\"parse error: "))
      << reply;
  EXPECT_TRUE(reply.ends_with("},\"id\":null,\"jsonrpc\":\"2.0\"}\n")) << reply;
  EXPECT_EQ(before.line(), "EOF");

  auto after = server.client();
  after->write("hello\n");
  EXPECT_TRUE(after->line().starts_with("{\"error\":{\"code\":-32700,"));
  after->write("{\"id\":3,\"method\":\"x\"}\n");
  EXPECT_TRUE(after->line().starts_with("{\"id\":3,"));
}

TEST(ControlWire, FramingIdsAndMethods) {
  WireServer server;
  WireClient c(server.served.port);
  // Blank lines get nothing before authentication either.
  c.write("\n   \n\t\n");
  c.write(server.auth_line());
  EXPECT_EQ(c.line(), "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{\"ok\":true}}\n");
  c.write("\n    \n");
  const std::pair<std::string, std::string> rows[] = {
      {"{\"method\":\"m\"}", "{\"id\":null,"},
      {"{\"id\":\"a\\\"b\",\"method\":\"m\"}", "{\"id\":\"a\\\"b\","},
      {"{\"id\":-12,\"method\":\"m\"}", "{\"id\":-12,"},
      {"{\"id\":1.5,\"method\":\"m\"}", "{\"id\":1.5,"},
      {"{\"id\":{\"z\":1,\"a\":[2]},\"method\":\"m\"}", "{\"id\":{\"a\":[2],\"z\":1},"},
      {"{\"id\":9,\"method\":\"m\"}\r", "{\"id\":9,"},
  };
  for (const auto& [request, start] : rows) {
    c.write(request + "\n");
    const std::string reply = c.line();
    EXPECT_TRUE(reply.starts_with(start)) << request << " -> " << reply;
  }
  // A method that is not a string is the empty name; params come through as given.
  c.write("{\"id\":4,\"method\":5,\"params\":[1,\"x\"]}\n");
  EXPECT_EQ(c.line(),
            "{\"id\":4,\"jsonrpc\":\"2.0\",\"result\":{\"method\":\"\",\"params\":[1,\"x\"]}}\n");
  c.write("{\"id\":5,\"method\":\"fail\"}\n");
  EXPECT_EQ(
      c.line(),
      "{\"error\":{\"code\":-32000,\"message\":\"it failed\"},\"id\":5,\"jsonrpc\":\"2.0\"}\n");
  // A last line without LF is answered once the client stops sending.
  c.write("{\"id\":6,\"method\":\"m\"}");
  c.finish_sending();
  EXPECT_TRUE(c.line().starts_with("{\"id\":6,"));
  EXPECT_EQ(c.line(), "EOF");
}

TEST(ControlWire, TwoConnectionsAuthenticateEachByItself) {
  WireServer server;
  auto first = server.client();
  WireClient second(server.served.port);
  second.write("{\"method\":\"m\"}\n");
  EXPECT_TRUE(second.line().starts_with(kAuthFirst));
  EXPECT_EQ(second.line(), "EOF");
  first->write("{\"id\":2,\"method\":\"m\"}\n");
  EXPECT_TRUE(first->line().starts_with("{\"id\":2,"));
}

TEST(ControlWire, InvalidUtf8EndsTheConnectionWithoutAReply) {
  WireServer server;
  auto c = server.client();
  c->write("{\"id\":2,\"method\":\"\xff\"}\n");
  EXPECT_EQ(c->line(), "EOF");
}

TEST(ControlWire, TheAppClosingAndTheAppNotAnswering) {
  WireServer server(Limits{.answer_seconds = 0.3});
  auto c = server.client();
  server.silent = true;
  c->write("{\"id\":2,\"method\":\"m\"}\n");
  EXPECT_EQ(c->line(),
            "{\"error\":{\"code\":-32002,\"message\":\"the app did not answer within 30 "
            "s\"},\"id\":2,\"jsonrpc\":\"2.0\"}\n");
  // A request queued when the window goes is dropped and answered at once.
  c->write("{\"id\":3,\"method\":\"m\"}\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  server.control.frames = Frames{};
  EXPECT_TRUE(c->line(0.25).starts_with("{\"error\":{\"code\":-32002,"));
  // Requests sent afterwards find the app gone.
  c->write("{\"id\":4,\"method\":\"m\"}\n");
  EXPECT_EQ(c->line(),
            "{\"error\":{\"code\":-32000,\"message\":\"the app has closed\"},\"id\":4,"
            "\"jsonrpc\":\"2.0\"}\n");
}

// The answer given just before the program stops its services reaches the peer, and the
// connection then ends; repeated, since the stop and the connection's write race.
TEST(ControlWire, TheLastAnswerBeforeTheStopIsWrittenAndTheConnectionThenEnds) {
  for (int round = 0; round < 20; ++round) {
    WireServer server;
    auto c = server.client();
    c->write("{\"id\":2,\"method\":\"quit\"}\n");
    const std::string answer = c->line();
    ASSERT_TRUE(answer.starts_with("{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":"))
        << "round " << round << ": " << answer;
    EXPECT_EQ(c->line(), "EOF") << "round " << round;
  }
}

TEST(ControlWire, LongLinesDeepNestingAndIdlePeersAreRefused) {
  WireServer server(Limits{.auth_seconds = 0.4});
  // Before authentication: 64 KiB of anything ends the connection without a reply.
  {
    WireClient c(server.served.port);
    c.write(std::string(kLineLimitBeforeAuth + 1, 'a'));
    EXPECT_EQ(c.line(), "EOF");
  }
  // A peer that never authenticates is let go.
  {
    WireClient idle(server.served.port);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(idle.line(3), "EOF");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
  auto c = server.client();
  // After authentication the limit is 16 MiB; the rest of that line is skipped.
  std::string huge = "{\"id\":1,\"method\":\"" + std::string(kLineLimit, 'x') + "\"}\n";
  std::thread writer([&] { c->write(huge); });
  EXPECT_EQ(c->line(20),
            "{\"error\":{\"code\":-32700,\"message\":\"parse error: the line is longer "
            "than 16 MiB\"},\"id\":null,\"jsonrpc\":\"2.0\"}\n");
  writer.join();
  c->write(std::string(100000, '[') + "\n");
  EXPECT_TRUE(
      c->line().starts_with("{\"error\":{\"code\":-32700,\"message\":\"parse error: the "
                            "request nests deeper than 64 levels\"}"));
  // Sixty-four levels are still read.
  c->write("{\"id\":2,\"method\":\"m\",\"params\":" + std::string(63, '[') + std::string(63, ']') +
           "}\n");
  EXPECT_TRUE(c->line().starts_with("{\"id\":2,"));
}

TEST(ControlWire, ConnectionsBeyondTheCapAreClosedAtOnce) {
  WireServer server(Limits{.connections = 2});
  auto a = server.client();
  auto b = server.client();
  WireClient third(server.served.port);
  third.write(server.auth_line());
  EXPECT_EQ(third.line(), "EOF");
  a.reset();
  // The freed place is taken again.
  for (int attempt = 0; attempt < 50; ++attempt) {
    WireClient again(server.served.port);
    again.write(server.auth_line());
    if (again.line().starts_with("{\"id\":1,")) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "a closed connection's place was not freed";
}

TEST(ControlWire, TokenComparisonAndUtf8) {
  EXPECT_TRUE(token_matches("abc", "abc"));
  EXPECT_FALSE(token_matches("abd", "abc"));
  EXPECT_FALSE(token_matches("ab", "abc"));
  EXPECT_FALSE(token_matches("", "abc"));
  for (std::string_view good : {"", "a", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"})
    EXPECT_TRUE(valid_utf8(good)) << good;
  for (std::string_view bad : {"\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80"})
    EXPECT_FALSE(valid_utf8(bad));
  EXPECT_FALSE(nests_deeper_than("\"[[[[[\"", 2));
  EXPECT_TRUE(nests_deeper_than("[[[", 2));
  EXPECT_EQ(rpc_result(nullptr, json{{"b", std::nan("")}, {"a", 100.0}}),
            "{\"id\":null,\"jsonrpc\":\"2.0\",\"result\":{\"a\":100.0,\"b\":null}}\n");
}

}  // namespace
}  // namespace folium_ui::control
