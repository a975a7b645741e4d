// Runs the built executable as a user would, each test in a fresh home folder.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "folium/platform/file_lock.hpp"
#include "folium/platform/local_socket.hpp"
#include "folium/testing/text_lines.hpp"
#include "folium/testing/tools.hpp"

namespace {

using folium_testing::lines_of;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using folium_testing::read_file;
using folium_testing::write_file;

// QUIRE_EXE must be defined when this file is compiled. It names the program under test, and the
// portable-mode tests copy that file elsewhere.
const fs::path kExe = QUIRE_EXE;
// Logged once a start has got as far as opening its window. The tests read it on standard error as
// the sign that a process went on by itself, and its absence as the sign that it handed its files
// over or that the log filter hid it.
constexpr const char* kWindowLine = "the window is not available yet";

// The code stays -1 unless the process ended by itself, so a failed spawn, a death by signal and a
// timeout all look alike and none can pass for a real exit status, which is 0 to 255.
struct Result {
  int code = -1;
  std::string out, err;
};

// A started process whose output goes to files; killed and reaped when dropped, so no
// test leaves a process behind.
class Child {
 public:
  // Standard output and error go to separate files rather than pipes, so a chatty process can't
  // block on a full pipe and a test can read what was logged while the process still runs.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        const fs::path& out, const fs::path& err)
      : out_(out), err_(err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn wants arrays of writable char pointers ended by a null. The strings are copied
    // first, and the pointers are taken only once the copies are complete, since they point into
    // these vectors and must stay valid until the call returns.
    std::vector<std::string> a = argv, e = env;
    std::vector<char*> ap, ep;
    for (auto& s : a) ap.push_back(s.data());
    ap.push_back(nullptr);
    for (auto& s : e) ep.push_back(s.data());
    ep.push_back(nullptr);
    // The first argument is used as the path itself, with no search through PATH. After a failed
    // spawn pid_ is -1, so wait() skips its loop and the destructor has nothing to kill.
    if (posix_spawn(&pid_, ap[0], &actions, nullptr, ap.data(), ep.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Runs also when an ASSERT leaves a test early. A positive pid_ means the process has not been
  // reaped yet; wait() sets it to -1 after reaping, because the system may give the number to
  // another process and the kill would then hit a stranger.
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Waits at most `limit`; a process still running then is killed and reported as -1.
  Result wait(std::chrono::milliseconds limit = 20s) {
    Result r;
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // Polls with WNOHANG, as waitpid itself has no time limit. The state is checked before the
    // clock, so a process that has already ended is reported properly even if the deadline has
    // passed too.
    while (pid_ > 0) {
      pid_t got = ::waitpid(pid_, &status, WNOHANG);
      if (got == pid_) {
        pid_ = -1;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the process did not end in time";
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(5ms);
    }
    // Read only after the process is gone, so the files hold all it wrote, also after a timeout.
    r.out = read_file(out_);
    r.err = read_file(err_);
    return r;
  }

  std::string err() const { return read_file(err_); }

  // Waits until standard error holds `text`; false after `limit`.
  bool wait_for_err(const std::string& text, std::chrono::milliseconds limit = 15s) const {
    // Reads the whole file anew on each round, because the process may still be appending to it.
    // Callers pass a text ending in a newline where a half-written record must not count as a
    // match.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (err().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
  fs::path out_, err_;
};

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa". The needle must not be empty.
std::size_t count(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

// "2025-03-04T09:05:07.042Z INFO  [thread] target: message"
bool is_record(const std::string& line) {
  // Here 'd' stands for any digit and every other character for itself. The shape is 25 characters
  // long, so the level fills positions 25 to 29 and the " [" is expected at 30. The length check
  // makes sure that these positions exist before they are read.
  const std::string shape = "dddd-dd-ddTdd:dd:dd.dddZ ";
  if (line.size() < shape.size() + 6) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != shape[i])
      return false;
  }
  std::string level = line.substr(shape.size(), 5);
  if (level != "ERROR" && level != "WARN " && level != "INFO " && level != "DEBUG" &&
      level != "TRACE")
    return false;
  // For "INFO  [main] folium: text" the thread name starts at 32, "] " is found at 36, the target
  // starts at 38 and ": " is found at 44. The thread name and the target must not be empty, and
  // the target may hold no space, so a colon further on in the message can't pass for the one
  // after the target.
  std::size_t open = shape.size() + 5;
  if (line.compare(open, 2, " [") != 0) return false;
  std::size_t close = line.find("] ", open + 2);
  if (close == std::string::npos || close == open + 2) return false;
  std::size_t colon = line.find(": ", close + 2);
  return colon != std::string::npos && colon > close + 2 &&
         line.substr(close + 2, colon - close - 2).find(' ') == std::string::npos;
}

// Everything below a folder, as sorted relative paths.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root))
    entries.push_back(fs::relative(e.path(), root).string());
  // Folder iteration has no fixed order, so two listings can be compared only once sorted.
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Sends one raw line to a socket and returns everything it answers before closing.
std::string exchange(const fs::path& socket, const std::string& line) {
  // A failed connection gives a text of its own, so that it can't be mistaken for the empty answer
  // a refused request gets.
  auto conn = folium_platform::LocalSocket::connect(socket);
  if (!conn) return "<no connection>";
  (void)conn->set_timeouts(10s, 10s);
  (void)conn->write_all(line);
  std::string answer;
  // Takes the answer in pieces of at most 64 until one is empty or fails. A timeout therefore ends
  // the loop as well, and what came before it is returned.
  for (;;) {
    auto piece = conn->read_line(64);
    if (!piece || piece->empty()) break;
    answer += *piece;
  }
  return answer;
}

// Gives each test its own set of home, settings, data and runtime folders under one temporary
// folder, and starts the program with an environment that points only there. run() waits for the
// end of a start, start() leaves it running, and serving() leaves one running that already takes
// requests, for tests with two processes at once.
class Quire : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"home", "config", "data", "local", "work"})
      fs::create_directories(dir_ / d);
    // The runtime folder is made accessible to its owner alone, as a login session would provide
    // it.
    fs::create_directory(run_dir());
    fs::permissions(run_dir(), fs::perms::owner_all);
  }

  fs::path run_dir() const { return dir_ / "run"; }
  fs::path socket_dir() const { return run_dir() / "Folium"; }
  fs::path logs() const { return dir_ / "config" / "Quire" / "data" / "logs"; }

  // Builds the environment from nothing rather than from the test's own, so that settings of the
  // developer's session can't change a result. Entries in extra replace those of the same name,
  // and "NAME=" sets an empty value instead of removing the name.
  std::vector<std::string> env(const std::vector<std::string>& extra) const {
    std::vector<std::string> e = {
        "PATH=/usr/bin:/bin",
        "HOME=" + (dir_ / "home").string(),
        "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
        "XDG_DATA_HOME=" + (dir_ / "data").string(),
        "XDG_RUNTIME_DIR=" + run_dir().string(),
        "LOCALAPPDATA=" + (dir_ / "local").string(),
        // These tests are about the start-up: they stop at the window step.
        "FOLIUM_TEST_SHELL=placeholder",
    };
    // Sanitizer options are the exception: without them a sanitizer build would run the child with
    // other settings than the test itself.
    for (const char* pass : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* v = std::getenv(pass)) e.push_back(std::string(pass) + "=" + v);
    }
    for (const auto& x : extra) {
      // The key keeps its '=', so "HOME=" can't match a longer name that starts with HOME. Each
      // extra entry must hold an '=': without one the key would be empty and match every entry.
      auto key = x.substr(0, x.find('=') + 1);
      std::erase_if(e, [&](const std::string& s) { return s.starts_with(key); });
      e.push_back(x);
    }
    return e;
  }

  std::unique_ptr<Child> start(std::vector<std::string> args,
                               const std::vector<std::string>& extra_env = {},
                               const fs::path& exe = kExe) {
    args.insert(args.begin(), exe.string());
    // Each start gets its own pair of output files. With shared names a second process would
    // truncate what the first, still running, has logged.
    ++runs_;
    auto out = dir_ / ("out" + std::to_string(runs_));
    auto err = dir_ / ("err" + std::to_string(runs_));
    return std::make_unique<Child>(args, env(extra_env), out, err);
  }

  Result run(std::vector<std::string> args, const std::vector<std::string>& extra_env = {},
             const fs::path& exe = kExe) {
    return start(std::move(args), extra_env, exe)->wait();
  }

  // A first instance that serves for a while; ready once it reached the window step.
  std::unique_ptr<Child> serving(const std::vector<std::string>& extra_env = {}) {
    auto env = extra_env;
    // The hold must outlast what the test does with the running instance. It is added last, so it
    // wins over a value in extra_env. A log filter that hides the window line would make the wait
    // below fail.
    env.push_back("FOLIUM_TEST_HOLD_MS=20000");
    auto child = start({}, env);
    EXPECT_TRUE(child->wait_for_err(kWindowLine)) << child->err();
    return child;
  }

  folium_testing::TempDir dir_;
  int runs_ = 0;
};

// The version option wins wherever it stands, even among other options, and the program must then
// leave no folder, log or socket behind.
TEST_F(Quire, VersionPrintsAndCreatesNothing) {
  for (const auto& args : {std::vector<std::string>{"--version"},
                           {"a.pdf", "--version"},
                           {"--version", "a.pdf"},
                           {"--zoom", "2", "--version", "--control"}}) {
    auto before = tree(dir_.path());
    auto r = run(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "Quire 0.7.1\n");
    EXPECT_EQ(r.err, "");
    auto after = tree(dir_.path());
    // The output files of the runs lie in the same temporary folder, so both listings drop them
    // before they are compared.
    std::erase_if(
        after, [](const std::string& s) { return s.starts_with("out") || s.starts_with("err"); });
    std::erase_if(
        before, [](const std::string& s) { return s.starts_with("out") || s.starts_with("err"); });
    EXPECT_EQ(after, before) << testing::PrintToString(args);
  }
}

// Each round adds a marker to the log after the program has ended. The next start has to move that
// file aside: after three rounds "start 3" is in folium.log, "start 2" in folium.1.log and "start
// 1" in folium.2.log.
TEST_F(Quire, ThreeStartsRotateTheLogFiles) {
  for (int i = 1; i <= 3; ++i) {
    auto r = run({});
    ASSERT_EQ(r.code, 0) << r.err;
    auto text = read_file(logs() / "folium.log");
    auto lines = lines_of(text);
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) EXPECT_TRUE(is_record(line)) << line;
    EXPECT_NE(text.find("INFO  [main] folium: Folium 0.7.1, log file " +
                        (logs() / "folium.log").string() + "\n"),
              std::string::npos);
    // Standard error carries the same records.
    EXPECT_NE(r.err.find("INFO  [main] folium: " + std::string(kWindowLine)), std::string::npos);
    folium_testing::write_file(logs() / "folium.log", text + "start " + std::to_string(i) + "\n");
  }
  EXPECT_NE(read_file(logs() / "folium.log").find("start 3\n"), std::string::npos);
  EXPECT_NE(read_file(logs() / "folium.1.log").find("start 2\n"), std::string::npos);
  EXPECT_NE(read_file(logs() / "folium.2.log").find("start 1\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(logs().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The window line is an INFO record, which makes it a probe for the filter: "off" silences
// everything, a blank value still lets INFO through, and a warn level for folium hides it.
TEST_F(Quire, LogFilterComesFromTheEnvironment) {
  EXPECT_EQ(run({}, {"FOLIUM_LOG=off"}).err, "");
  EXPECT_NE(run({}, {"FOLIUM_LOG=   "}).err.find(kWindowLine), std::string::npos);
  auto quiet = run({}, {"FOLIUM_LOG=folium=warn"});
  EXPECT_EQ(quiet.err.find(kWindowLine), std::string::npos) << quiet.err;
}

// The session name becomes part of the socket's name without its '#': "RDP-Tcp#12" gives
// "instance-RDP-Tcp12.sock".
TEST_F(Quire, ServesRawRequestsOnTheSessionSocket) {
  auto first = serving({"SESSIONNAME=RDP-Tcp#12"});
  const fs::path socket = socket_dir() / "instance-RDP-Tcp12.sock";
  struct stat st {};
  // lstat does not follow links, so a symbolic link to a socket would fail here.
  ASSERT_EQ(::lstat(socket.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  ASSERT_EQ(::stat(socket_dir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // An unknown key beside "open" is tolerated. An empty list, a value that is no object and a
  // relative path are each refused by closing without an answer, which makes the three refusals
  // counted below.
  EXPECT_EQ(exchange(socket, "{\"open\":[\"/tmp/a.pdf\"],\"x\":1}\n"), "ok\n");
  EXPECT_EQ(exchange(socket, "{\"open\":[]}\n"), "");
  EXPECT_EQ(exchange(socket, "[1]\n"), "");
  EXPECT_EQ(exchange(socket, "{\"open\":[\"relative.pdf\"]}\n"), "");
  EXPECT_TRUE(first->wait_for_err("handed over: /tmp/a.pdf\n"));
  const std::string refused =
      "WARN  [single-instance] folium::single_instance: single instance: a launch's request failed "
      "(not an open request)\n";
  EXPECT_TRUE(first->wait_for_err(refused));
  // wait_for_err returns at the first refusal, so the later ones need this time to reach the log
  // before they are counted.
  std::this_thread::sleep_for(300ms);  // the listener pauses after each refusal
  EXPECT_EQ(count(first->err(), refused), 3u) << first->err();
  EXPECT_EQ(count(first->err(), "handed over: "), 1u);
}

// The starting process does the conversion: the file address loses its scheme and host and has %20
// decoded, and the relative path is made absolute against its own working folder, which the
// running instance may not share.
TEST_F(Quire, SecondStartHandsItsPathsOver) {
  auto first = serving();
  auto second = run({"file://localhost/tmp/a%20b.pdf", "rel.pdf"});
  EXPECT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err.find(kWindowLine), std::string::npos);
  EXPECT_TRUE(first->wait_for_err("handed over: /tmp/a b.pdf\n")) << first->err();
  // The child's folder is the test binary's working folder.
  EXPECT_TRUE(
      first->wait_for_err("handed over: " + (fs::current_path() / "rel.pdf").string() + "\n"));
  // The start that handed over left the running instance's log alone.
  EXPECT_FALSE(fs::exists(logs() / "folium.1.log"));
  EXPECT_NE(read_file(logs() / "folium.log").find("handed over: /tmp/a b.pdf"), std::string::npos);
}

// An own-window option, a page option, no path at all and a path that isn't UTF-8 each make the
// start go on by itself, although an instance is there to take files.
TEST_F(Quire, StartsThatAskForTheirOwnWindowHandNothingOver) {
  auto first = serving();
  for (const auto& args : {std::vector<std::string>{"--new-window", "/tmp/a.pdf"},
                           {"--page", "2", "/tmp/a.pdf"},
                           {},
                           {"/tmp/\xff.pdf"}}) {
    auto r = run(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find(kWindowLine), std::string::npos) << testing::PrintToString(args) << r.err;
  }
  // Absence can't be waited for, so a late record gets a moment to arrive before the check.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(first->err().find("handed over"), std::string::npos) << first->err();
}

// The program starts without the text recognition engine's library: it is loaded when text
// is first recognised, so one that cannot be loaded leaves the start and the version alone.
TEST_F(Quire, StartsWithoutTheTextRecognitionEnginesLibrary) {
  fs::create_directories(dir_ / "lib");
  // LD_LIBRARY_PATH is searched before the system's default folders, so a load of this name at
  // start-up would meet a file that is no library.
  std::ofstream(dir_ / "lib" / "libtesseract.so.5") << "not a library";
  const std::string path = "LD_LIBRARY_PATH=" + (dir_ / "lib").string();
  auto version = run({"--version"}, {path});
  EXPECT_EQ(version.code, 0) << version.err;
  EXPECT_EQ(version.out, "Quire 0.7.1\n");
  auto started = run({}, {path, "FOLIUM_LOG=info"});
  EXPECT_NE(started.err.find(kWindowLine), std::string::npos) << started.err;
}

TEST_F(Quire, UnusableOptionTextIsAnError) {
  auto r = run({"--page", "\xff"});
  EXPECT_EQ(r.code, 1);
  // Arguments are counted with the program's name as 0, so "--page" is 1 and its value 2.
  // Comparing the whole text also proves that nothing was logged before the error.
  EXPECT_EQ(r.err, "Error: argument 2 is an option name or value that is not UTF-8 text\n");
}

// Only "ok" followed by a newline confirms a hand-over. Wrong case, a missing newline and another
// word each have to end in a window of the program's own, so that the user's file is not lost.
TEST_F(Quire, UnconfirmedHandOverOpensAWindow) {
  fs::create_directory(socket_dir());
  fs::permissions(socket_dir(), fs::perms::owner_all);
  for (const std::string answer : {"OK\n", "ok", "nope\n"}) {
    // Listens before the program starts, so that its connection can't come too early.
    auto listener = folium_platform::LocalSocket::listen(socket_dir() / "instance.sock");
    ASSERT_TRUE(listener);
    std::string received;
    std::thread fake([&] {
      auto conn = listener->accept();
      if (!conn) return;
      (void)conn->set_timeouts(10s, 10s);
      received = conn->read_line(4096).value_or("");
      (void)conn->write_all(answer);
    });
    auto r = run({"/tmp/a.pdf"});
    // The thread writes received, so it must be joined before that is read. The socket file is
    // then removed to free the path for the next round.
    fake.join();
    fs::remove(socket_dir() / "instance.sock");
    EXPECT_EQ(received, "{\"open\":[\"/tmp/a.pdf\"]}\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(
        r.err.find(
            "WARN  [main] folium::single_instance: couldn't hand the files to the running Folium "
            "(the running Folium didn't confirm); opening a new window\n"),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(kWindowLine), std::string::npos);
  }
}

// A socket file without a listener is what a killed instance leaves behind. It must not keep the
// next start from taking over the path.
TEST_F(Quire, StaleSocketIsClearedAndTheNewStartServes) {
  fs::create_directory(socket_dir());
  fs::permissions(socket_dir(), fs::perms::owner_all);
  const fs::path socket = socket_dir() / "instance.sock";
  {
    auto dead = folium_platform::LocalSocket::listen(socket);
    ASSERT_TRUE(dead);
  }  // closed, file stays
  ASSERT_TRUE(fs::is_socket(socket));
  auto first = serving();
  EXPECT_EQ(exchange(socket, "{\"open\":[\"/tmp/b.pdf\"]}\n"), "ok\n");
  EXPECT_TRUE(first->wait_for_err("handed over: /tmp/b.pdf\n"));
}

// Clearing a stale socket must never delete something else: an ordinary file at that path keeps
// its content, and the program merely runs without the single-instance service.
TEST_F(Quire, ForeignFileAtTheSocketPathIsKept) {
  fs::create_directory(socket_dir());
  fs::permissions(socket_dir(), fs::perms::owner_all);
  const fs::path socket = socket_dir() / "instance.sock";
  write_file(socket, "not a socket");
  auto r = run({"/tmp/a.pdf"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find("INFO  [main] folium::single_instance: single instance off: can't clear " +
                       socket.string() + " (the file there is not a socket of this user)\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(kWindowLine), std::string::npos);
  EXPECT_EQ(read_file(socket), "not a socket");
}

TEST_F(Quire, SocketPathTooLongRunsAlone) {
  // A Linux socket address holds 108 bytes for the path. Two folder names of 60 characters exceed
  // that by themselves, while each is still a legal file name.
  fs::path deep = dir_ / std::string(60, 'r') / std::string(60, 'u');
  fs::create_directories(deep);
  auto r = run({"/tmp/a.pdf"}, {"XDG_RUNTIME_DIR=" + deep.string()});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find("single instance off: can't listen at " +
                       (deep / "Folium" / "instance.sock").string() +
                       " (the socket path is too long for a local socket address)\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(kWindowLine), std::string::npos);
}

// An empty XDG_RUNTIME_DIR counts as none. The socket file can still be checked after run()
// because it outlasts the process.
TEST_F(Quire, WithoutRuntimeFolderTheSocketLivesInTheLocalFolder) {
  auto r = run({}, {"XDG_RUNTIME_DIR="});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::is_socket(dir_ / "local" / "Folium" / "instance.sock"));
}

// The marker is an empty file; its presence alone counts. Settings and logs then live beside the
// executable, the user's folders are neither created nor moved, and the socket has a name of its
// own, so a portable copy doesn't meet an ordinary instance.
TEST_F(Quire, MarkerBesideTheExecutableMakesItPortable) {
  const fs::path app = dir_ / "app";
  fs::create_directory(app);
  fs::copy_file(kExe, app / "quire");
  write_file(app / "portable.txt", "");
  // Folders of the former name stay where they are in portable mode.
  fs::create_directories(dir_ / "config" / "Stampwell" / "data");
  auto r = run({}, {}, app / "quire");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(app / "FoliumData" / "logs" / "folium.log"));
  EXPECT_FALSE(fs::exists(app / "FoliumData" / ".write-test"));
  EXPECT_NE(r.err.find("INFO  [main] folium_ui::portable: portable mode: settings are kept in " +
                       (app / "FoliumData").string() + "\n"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "config" / "Quire"));
  EXPECT_TRUE(fs::exists(dir_ / "config" / "Stampwell"));
  EXPECT_TRUE(fs::is_socket(socket_dir() / "portable-instance.sock"));
}

// Root writes through permission bits, so a read-only folder is stood in for by a file
// where the data folder should be: creating the folder fails as on a read-only medium.
TEST_F(Quire, UnwritableDataFolderTurnsPortableModeOff) {
  const fs::path app = dir_ / "app";
  fs::create_directory(app);
  fs::copy_file(kExe, app / "quire");
  write_file(app / "portable.txt", "");
  // With both markers present the warning has to name portable.txt.
  write_file(app / "Folium.portable", "");
  write_file(app / "FoliumData", "in the way");
  auto r = run({}, {}, app / "quire");
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string head =
      "WARN  [main] folium_ui::portable: portable mode is off: " + (app / "portable.txt").string() +
      " was found, but " + (app / "FoliumData").string() + " can't be written (";
  auto at = r.err.find(head);
  ASSERT_NE(at, std::string::npos) << r.err;
  auto tail = r.err.find("); settings are kept in the user folder instead\n", at);
  ASSERT_NE(tail, std::string::npos);
  // The system's error text differs between platforms, so the test only asks that something stands
  // between the opening bracket and the closing one.
  EXPECT_GT(tail, at + head.size()) << "the system's error text is named";
  EXPECT_TRUE(fs::is_regular_file(logs() / "folium.log"));
}

// The two roots differ in the new name: the settings folder becomes Quire and the local folder
// becomes Folium. The files inside show that the content moved along.
TEST_F(Quire, FoldersOfTheFormerNameMove) {
  fs::create_directories(dir_ / "config" / "Stampwell" / "data");
  write_file(dir_ / "config" / "Stampwell" / "data" / "kept", "x");
  fs::create_directories(dir_ / "local" / "Stampwell");
  write_file(dir_ / "local" / "Stampwell" / "kept", "y");
  auto r = run({});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(read_file(dir_ / "config" / "Quire" / "data" / "kept"), "x");
  EXPECT_EQ(read_file(dir_ / "local" / "Folium" / "kept"), "y");
  EXPECT_NE(r.err.find("INFO  [main] folium: moved " + (dir_ / "local" / "Stampwell").string() +
                       " to " + (dir_ / "local" / "Folium").string() + "\n"),
            std::string::npos)
      << r.err;
  // With the new folder present, the old one is left alone.
  fs::create_directories(dir_ / "local" / "Stampwell");
  run({});
  EXPECT_TRUE(fs::exists(dir_ / "local" / "Stampwell"));
}

// The test process holds the election lock itself. First it lets go after 400 ms, well within the
// program's patience, and then it holds on for good.
TEST_F(Quire, ElectionWaitsForTheLockButNotForever) {
  fs::create_directory(socket_dir());
  fs::permissions(socket_dir(), fs::perms::owner_all);
  auto lock = folium_platform::FileLock::open(socket_dir() / "instance.lock");
  ASSERT_TRUE(lock && lock->try_lock());

  auto begun = std::chrono::steady_clock::now();
  auto waiting = start({"/tmp/a.pdf"});
  std::this_thread::sleep_for(400ms);
  EXPECT_FALSE(fs::exists(socket_dir() / "instance.sock"))
      << "the election waits while another holds the lock";
  // Assigning another lock drops the one held until now, which lets the waiting start go on.
  lock = folium_platform::FileLock::open(socket_dir() / "other.lock");  // releases
  auto r = waiting->wait();
  EXPECT_EQ(r.code, 0);
  EXPECT_GE(std::chrono::steady_clock::now() - begun, 400ms);
  EXPECT_EQ(r.err.find("no election lock"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_socket(socket_dir() / "instance.sock"));

  // Held for good: after 5 s the start goes on without the lock.
  auto held = folium_platform::FileLock::open(socket_dir() / "instance.lock");
  ASSERT_TRUE(held && held->try_lock());
  begun = std::chrono::steady_clock::now();
  r = run({});
  auto took = std::chrono::steady_clock::now() - begun;
  EXPECT_EQ(r.code, 0);
  EXPECT_GE(took, 5s);
  // The upper bound leaves room for a slow machine yet stays below the 20 s after which wait()
  // would kill the process.
  EXPECT_LT(took, 15s);
  EXPECT_NE(r.err.find("INFO  [main] folium::single_instance: single instance: no election lock "
                       "(lock acquisition "
                       "failed because the operation would block)\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(kWindowLine), std::string::npos);
}

// Writing to a pipe that has no reader raises SIGPIPE, which by default ends a process. Child
// isn't used here because it sends standard error to a file.
TEST_F(Quire, ClosedStandardErrorDoesNotEndTheProgram) {
  int fds[2];
  // The read end has to be closed before the spawn. Otherwise the child would inherit it, the pipe
  // would still have a reader and the writes would succeed.
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);  // nobody will read what the program logs
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  std::vector<std::string> args = {kExe.string()}, e = env({});
  std::vector<char*> ap, ep;
  for (auto& a : args) ap.push_back(a.data());
  ap.push_back(nullptr);
  for (auto& x : e) ep.push_back(x.data());
  ep.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, ap[0], &actions, nullptr, ap.data(), ep.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal "
                                 << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::is_regular_file(logs() / "folium.log"));
}

}  // namespace
