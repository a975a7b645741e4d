/*
 * Checks how a second start passes its paths to the instance already running: the socket and lock
 * names, the one-line JSON request, both ends of the connection and the batch the window takes.
 * The connection tests use real local sockets in a temporary folder. serve_connection reads a
 * request, puts the paths in the Inbox, calls its waker and answers "ok\n", which hand_over takes
 * as the confirmation. Where both ends must act at once, a thread plays one of them.
 */
#include <gtest/gtest.h>

#include <thread>

#include "folium/platform/folders.hpp"
#include "folium/platform/local_socket.hpp"
#include "folium/testing/tools.hpp"
#include "single_instance.hpp"

namespace folium::single_instance {
namespace {

using folium_platform::LocalSocket;
using Paths = std::vector<std::string>;

TEST(InstanceNames, FollowTheSessionTag) {
  // Characters that don't fit are dropped, not replaced: "RDP-Tcp#12" gives "RDP-Tcp12". An empty
  // tag also loses the hyphen before it.
  EXPECT_EQ(socket_name(folium_platform::sanitize_session_tag("RDP-Tcp#12"), false),
            "instance-RDP-Tcp12.sock");
  EXPECT_EQ(socket_name(folium_platform::sanitize_session_tag(":0"), false), "instance-0.sock");
  EXPECT_EQ(socket_name("", false), "instance.sock");
  EXPECT_EQ(socket_name("", true), "portable-instance.sock");
  EXPECT_EQ(socket_name("Console", true), "portable-instance-Console.sock");
  EXPECT_EQ(folium_platform::sanitize_session_tag(std::string(40, 'a')), std::string(32, 'a'));
  // Both bytes of the accented letter go, and so does the blank.
  EXPECT_EQ(folium_platform::sanitize_session_tag("w\xc3\xa9-1 x"), "w-1x");
  EXPECT_EQ(lock_path("/run/Folium/instance-Console.sock"), "/run/Folium/instance-Console.lock");
}

TEST(OpenRequest, WireFormIsCompactJson) {
  EXPECT_EQ(open_request_line({"/tmp/a.pdf", "/x/\"q\".pdf"}),
            "{\"open\":[\"/tmp/a.pdf\",\"/x/\\\"q\\\".pdf\"]}\n");
}

TEST(OpenRequest, AcceptsOnlyAbsolutePathLists) {
  // Unknown keys are allowed, but a repeated key is refused at any depth shown, even inside the
  // unknown "x". Trailing white space may include a no-break space. The last row is well-formed
  // JSON, refused for its 100 nested arrays.
  const std::pair<std::string, std::optional<Paths>> cases[] = {
      {"{\"open\":[\"/tmp/a.pdf\"]}\n", Paths{"/tmp/a.pdf"}},
      {"{\"open\":[\"/tmp/a.pdf\"],\"x\":1}", Paths{"/tmp/a.pdf"}},
      {"{\"open\":[\"/a\",\"/b\"]} \t\r\n\xc2\xa0", Paths{"/a", "/b"}},
      {" {\"open\" : [ \"/a\" ] }", Paths{"/a"}},
      {"{\"open\":[\"/caf\\u00e9\"]}", Paths{"/caf\xc3\xa9"}},
      {"{\"open\":[]}", std::nullopt},
      {"{\"open\":[1]}", std::nullopt},
      {"{\"open\":[\"\"]}", std::nullopt},
      {"{\"open\":[\"a.pdf\"]}", std::nullopt},
      {"{\"open\":[\"/a\\u0000b\"]}", std::nullopt},
      {"{\"open\":\"/a\"}", std::nullopt},
      {"{\"open\":[\"/a\"],\"open\":[\"/b\"]}", std::nullopt},
      {"{\"x\":{\"k\":1,\"k\":2},\"open\":[\"/a\"]}", std::nullopt},
      {"[1]", std::nullopt},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"{\"open\":[\"/a\"]", std::nullopt},
      {"{\"open\":[\"/a\"]} trailing", std::nullopt},
      {"{\"open\":[\"/\xff\"]}", std::nullopt},
      {"{\"x\":" + std::string(100, '[') + std::string(100, ']') + ",\"open\":[\"/a\"]}",
       std::nullopt},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(parse_open_request(line), expected) << line;

  std::string many = "{\"open\":[";
  // Counts up to and including kMaxPaths, which makes one path too many.
  for (std::size_t i = 0; i <= kMaxPaths; ++i) many += (i ? ",\"/p\"" : "\"/p\"");
  EXPECT_FALSE(parse_open_request(many + "]}"));
  // The last path added ,"/p" with its comma, 5 characters, so cutting 5 leaves exactly kMaxPaths.
  auto at_limit = parse_open_request(many.substr(0, many.size() - 5) + "]}");
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->size(), kMaxPaths);
}

// One listener and one client in the same thread: the kernel queues the connection
// until it is accepted, and every message fits the socket buffers.
struct Pair {
  LocalSocket listener, client, server;
};

Pair connected_pair(const std::filesystem::path& path) {
  auto listener = LocalSocket::listen(path);
  EXPECT_TRUE(listener);
  auto client = LocalSocket::connect(path);
  EXPECT_TRUE(client);
  // Comes after connect, because accepting with no connection queued could block this one thread.
  auto server = listener->accept();
  EXPECT_TRUE(server);
  return Pair{std::move(*listener), std::move(*client), std::move(*server)};
}

TEST(Listener, ConfirmsAfterThePathsAreInTheInbox) {
  folium_testing::TempDir dir;
  auto p = connected_pair(dir / "s.sock");
  Inbox inbox;
  int woken = 0;
  inbox.waker = [&] { ++woken; };
  ASSERT_TRUE(p.client.write_all("{\"open\":[\"/a\",\"/b\"]}\n"));
  ASSERT_TRUE(serve_connection(p.server, inbox));
  EXPECT_EQ(inbox.paths, (Paths{"/a", "/b"}));
  // Two paths arrive in one request and wake the window once.
  EXPECT_EQ(woken, 1);
  EXPECT_EQ(p.client.read_line(16).value(), "ok\n");
}

TEST(Listener, RefusesOtherRequestsWithoutAnAnswer) {
  folium_testing::TempDir dir;
  for (const char* request : {"{\"open\":[]}\n", "[1]\n", "not json\n", "\xff\n"}) {
    auto p = connected_pair(dir / "s.sock");
    // Frees the name for the next round's listener; the open connection no longer needs it.
    std::filesystem::remove(dir / "s.sock");
    Inbox inbox;
    ASSERT_TRUE(p.client.write_all(request));
    auto served = serve_connection(p.server, inbox);
    ASSERT_FALSE(served) << request;
    EXPECT_EQ(error_message(served.error()), "not an open request");
    EXPECT_TRUE(inbox.paths.empty());
    p.server = std::move(p.listener);  // closes the served connection
    // An empty line means the stream ended without an answer. The server's end had to be closed
    // first, or this read would wait.
    EXPECT_EQ(p.client.read_line(16).value(), "") << request;
  }
}

TEST(Listener, RefusesARequestCutAtTheLimit) {
  folium_testing::TempDir dir;
  auto p = connected_pair(dir / "s.sock");
  std::string request = "{\"open\":[\"/" + std::string(kMaxRequestBytes, 'a') + "\"]}\n";
  // The request is larger than kMaxRequestBytes and may not fit the socket buffers, so writing it
  // from this thread could block before anything reads.
  std::thread writer([&] { (void)p.client.write_all(request); });
  Inbox inbox;
  auto served = serve_connection(p.server, inbox);
  // Has to come before the join: closing the connection releases a writer still waiting to send
  // the unread rest.
  p.server = std::move(p.listener);
  writer.join();
  ASSERT_FALSE(served);
  EXPECT_EQ(error_message(served.error()), "not an open request");
}

TEST(HandOver, NeedsExactlyOkAndALineFeed) {
  folium_testing::TempDir dir;
  // Reading stops at the line feed, so "ok\nmore" confirms, while "ok" without one doesn't.
  const std::pair<std::string, bool> cases[] = {{"ok\n", true}, {"ok\nmore", true},
                                                {"ok", false},  {"OK\n", false},
                                                {"", false},    {"okay\n", false}};
  for (const auto& [answer, confirmed] : cases) {
    auto p = connected_pair(dir / "s.sock");
    std::filesystem::remove(dir / "s.sock");
    std::string received;
    std::thread fake([&, answer = answer] {
      // A failed read leaves "?", which then shows up in the comparison of the received text.
      received = p.server.read_line(1024).value_or("?");
      (void)p.server.write_all(answer);
      p.server = std::move(p.listener);  // closes the connection
    });
    auto sent = hand_over(p.client, {"/tmp/a.pdf"});
    // The thread writes received, so it must have ended before the text is compared.
    fake.join();
    EXPECT_EQ(received, "{\"open\":[\"/tmp/a.pdf\"]}\n");
    EXPECT_EQ(sent.has_value(), confirmed) << answer;
    if (!confirmed && !sent) {
      EXPECT_EQ(error_message(sent.error()), "the running Folium didn't confirm");
    }
  }
}

TEST(HandOver, RefusesPathsThatJsonCannotCarry) {
  folium_testing::TempDir dir;
  auto p = connected_pair(dir / "s.sock");
  // Nobody reads or answers at the other end: the byte 0xff can't be part of UTF-8, and the
  // refusal comes back without a reply.
  auto sent = hand_over(p.client, {"/tmp/\xff.pdf"});
  ASSERT_FALSE(sent);
  EXPECT_EQ(error_message(sent.error()), "a path is not UTF-8 text");
}

TEST(Drain, TakesEverythingAsOneBatchAndBringsTheWindowForward) {
  auto inbox = std::make_shared<Inbox>();
  // Stored before a window is connected, to show that early paths wait for the first drain.
  inbox->paths = {"/early"};
  Server server(inbox);
  int repaints = 0, forward = 0;
  auto drain = server.connect([&] { ++repaints; }, [&] { ++forward; });
  EXPECT_EQ(drain(), (std::vector<Paths>{{"/early"}}));
  EXPECT_EQ(forward, 1);
  // An empty drain must not bring the window forward, so the count stays at 1.
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(forward, 1);
  {
    // The waker runs while this lock is held, so the callback behind it must not wait for the
    // inbox.
    std::lock_guard lock(inbox->lock);
    inbox->paths = {"/a", "/b"};
    inbox->waker();
  }
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(drain(), (std::vector<Paths>{{"/a", "/b"}}));
}

}  // namespace
}  // namespace folium::single_instance
