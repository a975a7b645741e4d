/*
 * Checks the platform layer against the real system: libraries loaded at run time, environment
 * variables, folder modes, sockets, file locks, thread names and processor masks. Tests that
 * create files do so in a TempDir of their own, and those that change the environment go through
 * an EnvGuard, which restores it when the test's scope ends. Some state outlives a test: the
 * installed logger, the loaded libraries and the portable decision belong to the process, so the
 * log test needs to run before anything else installs a logger. Fallible calls return a value or
 * an error, hence the ASSERT before a result is used.
 */
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "folium/platform/curl.hpp"
#include "folium/platform/gio.hpp"
#include "folium/platform/file_lock.hpp"
#include "folium/platform/folders.hpp"
#include "folium/platform/local_socket.hpp"
#include "folium/platform/log.hpp"
#include "folium/platform/portable.hpp"
#include "folium/platform/processors.hpp"
#include "folium/platform/thread_name.hpp"
#include "folium/testing/tools.hpp"

namespace folium_platform {
namespace {

// The system's libcurl is loaded on first use, once, and its URL parser answers through it.
TEST(CurlLibrary, LoadedOnceAndParsesAnAddress) {
  const curl::Library* lib = curl::library();
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(curl::library(), lib);
  CURLU* url = lib->url();
  ASSERT_NE(url, nullptr);
  // libcurl's parser refuses a space unless CURLU_ALLOW_SPACE is given, so OK here also shows that
  // the flag reaches it.
  EXPECT_EQ(lib->url_set(url, CURLUPART_URL, "https://example.org/a b", CURLU_ALLOW_SPACE),
            CURLUE_OK);
  char* host = nullptr;
  ASSERT_EQ(lib->url_get(url, CURLUPART_HOST, &host, 0), CURLUE_OK);
  EXPECT_STREQ(host, "example.org");
  // The host string was allocated by libcurl and belongs to the caller; it is released through the
  // same library, separately from the URL handle.
  lib->free(host);
  lib->url_cleanup(url);
}

// The system's GIO is loaded on first use, once, and GLib's functions, the variadic ones
// included, answer through its handle.
TEST(GioLibrary, LoadedOnceAndAnswersThroughGlib) {
  const gio::Library* lib = gio::library();
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(gio::library(), lib);
  gchar* uri = lib->filename_to_uri("/tmp/a b", nullptr, nullptr);
  ASSERT_NE(uri, nullptr);
  EXPECT_STREQ(uri, "file:///tmp/a%20b");
  gchar* path = lib->filename_from_uri(uri, nullptr, nullptr);
  EXPECT_STREQ(path, "/tmp/a b");
  lib->free(path);
  GVariantBuilder items;
  lib->variant_builder_init(&items, lib->variant_type("as"));
  lib->variant_builder_add(&items, "s", uri);
  // For "as" the variadic call takes the builder and for "s" a plain string. It also ends the
  // builder and releases what it holds, so the builder needs no clearing afterwards.
  GVariant* call = lib->variant_new("(ass)", &items, "");
  const gchar** read = nullptr;
  const gchar* rest = nullptr;
  // "^a&s" allocates only the array, ended by a null pointer; its strings and the one from "&s"
  // still belong to the variant. So the array alone is freed, and the strings must be read before
  // the variant is released.
  lib->variant_get(call, "(^a&s&s)", &read, &rest);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read[0], uri);
  EXPECT_EQ(read[1], nullptr);
  EXPECT_STREQ(rest, "");
  lib->free(read);
  lib->variant_unref(call);
  lib->free(uri);
}

namespace fs = std::filesystem;
using folium_testing::read_file;
using folium_testing::TempDir;
using folium_testing::write_file;

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
 public:
  // The old value is saved only on the first call for a name, so a test may set one variable many
  // times and still get back what stood before the first. A null value unsets the variable.
  void set(const char* name, const char* value) {
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name);
      // The text is copied because a later setenv may invalidate getenv's pointer. A nullopt
      // records that the variable was unset, which is not the same as empty.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Uses lstat, so a symbolic link gives its own mode and not its target's. The mask drops the file
// type and keeps the permission, setuid, setgid and sticky bits. A failed lstat marks the test as
// failed and yields 0.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

class RecordingLogger : public log::Logger {
 public:
  bool enabled(log::Level level, std::string_view target) const override {
    return target != "muted" && log::passes(level, log::LevelFilter::Trace);
  }
  void log(log::Level level, std::string_view target, std::string_view message) override {
    if (enabled(level, target)) records.push_back(std::string(target) + ":" + std::string(message));
  }
  void flush() override {}
  std::vector<std::string> records;
};

TEST(LogFacade, DropsUntilInstalledAndInstallsOnce) {
  // Static because the facade holds on to the pointer it is given: the first logger stays
  // installed after this test returns.
  static RecordingLogger first, second;
  log::info("t", "before");
  EXPECT_FALSE(log::enabled(log::Level::Error, "t"));
  ASSERT_TRUE(log::set_logger(&first));
  EXPECT_FALSE(log::set_logger(&second));
  EXPECT_EQ(log::logger(), &first);
  // Installing a logger is not enough: this message is dropped because the maximum level has not
  // been raised yet. The final comparison, with "t:kept" as the sole record, proves it.
  log::info("t", "max level still off");
  log::set_max_level(log::LevelFilter::Info);
  log::info("t", "kept");
  log::debug("t", "above the maximum");
  log::error("muted", "the logger says no");
  EXPECT_TRUE(log::enabled(log::Level::Warn, "t"));
  EXPECT_FALSE(log::enabled(log::Level::Debug, "t"));
  EXPECT_EQ(first.records, std::vector<std::string>{"t:kept"});
  EXPECT_TRUE(second.records.empty());
}

TEST(Folders, FollowTheEnvironment) {
  EnvGuard env;
  env.set("HOME", "/home/u");
  env.set("XDG_CONFIG_HOME", nullptr);
  env.set("XDG_DATA_HOME", nullptr);
  env.set("LOCALAPPDATA", nullptr);
  EXPECT_EQ(roaming_data_dir(), fs::path("/home/u/.config"));
  EXPECT_EQ(local_data_dir(), fs::path("/home/u/.local/share"));
  // A relative path and an empty value both count as unset, so the defaults below HOME apply
  // again.
  env.set("XDG_CONFIG_HOME", "relative/ignored");
  env.set("XDG_DATA_HOME", "");
  EXPECT_EQ(roaming_data_dir(), fs::path("/home/u/.config"));
  EXPECT_EQ(local_data_dir(), fs::path("/home/u/.local/share"));
  env.set("XDG_CONFIG_HOME", "/cfg");
  env.set("XDG_DATA_HOME", "/data");
  EXPECT_EQ(roaming_data_dir(), fs::path("/cfg"));
  EXPECT_EQ(local_data_dir(), fs::path("/data"));
  // LOCALAPPDATA wins although XDG_DATA_HOME is still "/data".
  env.set("LOCALAPPDATA", "/local");
  EXPECT_EQ(local_data_dir(), fs::path("/local"));
  env.set("HOME", nullptr);
  env.set("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(roaming_data_dir(), std::nullopt);

  TempDir dir;
  env.set("XDG_RUNTIME_DIR", dir.path().c_str());
  EXPECT_EQ(runtime_dir(), dir.path());
  // The runtime folder has no fallback: a path that does not exist gives nothing, just as an empty
  // one does.
  env.set("XDG_RUNTIME_DIR", (dir / "missing").c_str());
  EXPECT_EQ(runtime_dir(), std::nullopt);
  env.set("XDG_RUNTIME_DIR", "");
  EXPECT_EQ(runtime_dir(), std::nullopt);
}

TEST(Folders, SessionTagPrefersTheSessionThenTheDisplay) {
  EnvGuard env;
  env.set("SESSIONNAME", "RDP-Tcp#12");
  env.set("WAYLAND_DISPLAY", "wayland-0");
  env.set("DISPLAY", ":1");
  // Characters such as '#' and ':' are left out of the tag while the hyphen stays: "RDP-Tcp#12"
  // gives "RDP-Tcp12", and ":1" gives "1" below. An empty WAYLAND_DISPLAY is passed over in favour
  // of DISPLAY.
  EXPECT_EQ(session_tag(), "RDP-Tcp12");
  env.set("SESSIONNAME", nullptr);
  EXPECT_EQ(session_tag(), "wayland-0");
  env.set("WAYLAND_DISPLAY", "");
  EXPECT_EQ(session_tag(), "1");
  env.set("DISPLAY", nullptr);
  EXPECT_EQ(session_tag(), "");
}

TEST(Folders, ExecutablePathIsThisProgram) {
  auto exe = executable_path();
  ASSERT_TRUE(exe);
  EXPECT_TRUE(exe->is_absolute());
  // Tied to the name of the test binary: renaming that target means changing this string.
  EXPECT_EQ(exe->filename(), "folium_platform_tests");
}

TEST(PrivateDir, CreatesAndTightensButRefusesWhatIsNotOurs) {
  TempDir dir;
  ASSERT_TRUE(ensure_private_dir(dir / "a" / "b" / "c"));
  EXPECT_EQ(mode_of(dir / "a"), 0700u);
  EXPECT_EQ(mode_of(dir / "a" / "b" / "c"), 0700u);

  // The mode is set explicitly because what create_directory leaves depends on the umask.
  fs::create_directory(dir / "open");
  ::chmod((dir / "open").c_str(), 0755);
  ASSERT_TRUE(ensure_private_dir(dir / "open"));
  EXPECT_EQ(mode_of(dir / "open"), 0700u);

  // Creating below a shared folder leaves the shared folder's mode alone.
  fs::create_directory(dir / "shared");
  ::chmod((dir / "shared").c_str(), 0755);
  ASSERT_TRUE(create_missing_dirs(dir / "shared" / "new"));
  EXPECT_EQ(mode_of(dir / "shared"), 0755u);
  EXPECT_EQ(mode_of(dir / "shared" / "new"), 0700u);

  // The link's target is already a private folder that passed above, so the refusal is due to the
  // link itself.
  fs::create_directory_symlink(dir / "open", dir / "link");
  auto linked = ensure_private_dir(dir / "link");
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().kind, ErrorKind::UnsafeFolder);

  write_file(dir / "file", "x");
  auto file = ensure_private_dir(dir / "file");
  ASSERT_FALSE(file);
  EXPECT_EQ(error_message(file.error()), "Not a directory");
}

TEST(LocalSocketTest, ReportsWhyAConnectFailed) {
  TempDir dir;
  auto missing = LocalSocket::connect(dir / "none.sock");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ENOENT);

  { ASSERT_TRUE(LocalSocket::listen(dir / "dead.sock")); }
  // The listener was a temporary and is closed by now, but its socket file remains. Connecting
  // therefore finds a file with nobody behind it, and listening again fails because binding does
  // not replace an existing file.
  auto dead = LocalSocket::connect(dir / "dead.sock");
  ASSERT_FALSE(dead);
  EXPECT_EQ(dead.error().code, ECONNREFUSED);
  auto again = LocalSocket::listen(dir / "dead.sock");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, EADDRINUSE);

  // A Unix socket address on Linux holds 108 bytes, so a name of 120 is too long whatever the
  // temporary folder is called.
  fs::path long_path = dir / std::string(120, 'x');
  EXPECT_FALSE(fits_socket_address(long_path));
  EXPECT_EQ(LocalSocket::connect(long_path).error().kind, ErrorKind::PathTooLong);
  EXPECT_EQ(LocalSocket::listen(long_path).error().kind, ErrorKind::PathTooLong);
  EXPECT_FALSE(fits_socket_address(""));
  EXPECT_TRUE(fits_socket_address(dir / "ok.sock"));
}

TEST(LocalSocketTest, ReadsOneBoundedLineAndTimesOut) {
  TempDir dir;
  auto listener = LocalSocket::listen(dir / "s.sock");
  ASSERT_TRUE(listener);
  EXPECT_EQ(mode_of(dir / "s.sock") & 0777, 0600u);
  // Connecting before accept works in one thread because the kernel queues the connection on the
  // listening socket.
  auto client = LocalSocket::connect(dir / "s.sock");
  ASSERT_TRUE(client);
  auto server = listener->accept();
  ASSERT_TRUE(server);
  ASSERT_TRUE(client->write_all("first\nsecond"));
  EXPECT_EQ(server->read_line(100, 3).value(), "first\n");
  ASSERT_TRUE(client->write_all("0123456789"));
  ASSERT_TRUE(server->set_timeouts(std::chrono::milliseconds(50), std::chrono::milliseconds(50)));
  // No line feed comes within the first four bytes, so the limit ends the read, and the four bytes
  // are returned as a success rather than an error.
  auto bounded = server->read_line(4);
  EXPECT_EQ(bounded.value().size(), 4u);
  // The rest never ends with a line feed: the read time-out ends the wait.
  auto waited = server->read_line(1000);
  ASSERT_FALSE(waited);
  EXPECT_EQ(waited.error().code, EAGAIN);
}

TEST(StaleSocket, OnlyOurOwnSocketIsRemoved) {
  TempDir dir;
  EXPECT_TRUE(remove_stale_socket(dir / "missing.sock"));

  write_file(dir / "file.sock", "data");
  auto file = remove_stale_socket(dir / "file.sock");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind, ErrorKind::NotOurSocket);
  EXPECT_EQ(read_file(dir / "file.sock"), "data");

  { ASSERT_TRUE(LocalSocket::listen(dir / "real.sock")); }
  // A link is refused even when it leads to a socket of ours, and the socket behind it must
  // survive.
  fs::create_symlink(dir / "real.sock", dir / "link.sock");
  EXPECT_EQ(remove_stale_socket(dir / "link.sock").error().kind, ErrorKind::NotOurSocket);
  EXPECT_TRUE(fs::is_socket(dir / "real.sock"));

  EXPECT_TRUE(remove_stale_socket(dir / "real.sock"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "real.sock")));
}

TEST(FileLockTest, IsExclusiveAndKeepsTheFile) {
  TempDir dir;
  write_file(dir / "x.lock", "kept");
  auto first = FileLock::open(dir / "x.lock");
  // Both handles are in one process, so the lock has to belong to the open file; with a lock owned
  // by the process, the second attempt would succeed.
  auto second = FileLock::open(dir / "x.lock");
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->try_lock());
  auto blocked = second->try_lock();
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().kind, ErrorKind::WouldBlock);
  first = FileLock::open(dir / "y.lock");  // releases by closing
  EXPECT_TRUE(second->try_lock());
  EXPECT_EQ(read_file(dir / "x.lock"), "kept");
  EXPECT_EQ(mode_of(dir / "y.lock"), 0600u);
}

TEST(ThreadName, IsCutToWhatTheSystemKeeps) {
  // Exactly 15 bytes, the longest name that fits beside the terminator in Linux's 16, so nothing
  // is cut.
  EXPECT_EQ(short_thread_name("single-instance"), "single-instance");
  EXPECT_EQ(short_thread_name("render-worker-12345"), "render-worker-1");
  // "é" straddles the cut at byte 15: it goes whole.
  EXPECT_EQ(short_thread_name("abcdefghijklmn\xc3\xa9z"), "abcdefghijklmn");
  std::thread([] {
    // Linux lets a new thread inherit its creator's name, yet thread_name() reports nothing until
    // a name has been set through set_thread_name.
    EXPECT_EQ(thread_name(), std::nullopt);
    EXPECT_FALSE(is_main_thread());
    set_thread_name("a-very-long-thread-role");
    EXPECT_EQ(thread_name(), "a-very-long-thr");
    char buf[32] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    EXPECT_STREQ(buf, "a-very-long-thr");
  }).join();
  EXPECT_TRUE(is_main_thread());
}

// Pools are sized by the processors the process may run on: a thread confined to one or
// two of them counts those, whatever the machine has; the count follows the mask as it is.
TEST(Processors, CountTheAffinityMaskNotTheMachine) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int all = CPU_COUNT(&allowed);
  EXPECT_EQ(usable_processors(), static_cast<unsigned>(all));
  EXPECT_LE(usable_processors(), static_cast<unsigned>(sysconf(_SC_NPROCESSORS_ONLN)));
  // The allowed processors need not start at 0 or be adjacent. With a mask of {2, 3} the narrower
  // masks must be built from 2 and 3, since asking for processor 0 could be refused.
  std::vector<int> ids;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) ids.push_back(cpu);
  for (int want : {1, 2}) {
    if (want > all) continue;
    // Setting the affinity of 0 changes the calling thread alone, so a thread of its own takes the
    // narrow mask and the test's thread keeps the full one, as the last check confirms.
    std::thread([&] {
      cpu_set_t few;
      CPU_ZERO(&few);
      for (int i = 0; i < want; ++i) CPU_SET(ids[static_cast<std::size_t>(i)], &few);
      ASSERT_EQ(sched_setaffinity(0, sizeof few, &few), 0);
      EXPECT_EQ(usable_processors(), static_cast<unsigned>(want));
      // A thread started from here inherits the mask, and counts the same.
      std::thread([&] { EXPECT_EQ(usable_processors(), static_cast<unsigned>(want)); }).join();
    }).join();
  }
  EXPECT_EQ(usable_processors(), static_cast<unsigned>(all));
}

TEST(Portable, ResolvesFromTheMarkerBesideTheExecutable) {
  EXPECT_FALSE(portable::resolve(std::nullopt).data_folder);
  TempDir dir;
  EXPECT_FALSE(portable::resolve(dir.path()).data_folder);
  EXPECT_FALSE(portable::resolve(dir.path()).unwritable);

  // A folder named like the marker is no marker.
  fs::create_directory(dir / "portable.txt");
  auto folder_marker = portable::resolve(dir.path());
  EXPECT_FALSE(folder_marker.data_folder || folder_marker.unwritable);
  EXPECT_FALSE(fs::exists(dir / "FoliumData"));

  // An empty file is enough as a marker, and the folder named portable.txt, still present, does
  // not hide it.
  write_file(dir / "Folium.portable", "");
  EXPECT_EQ(portable::find_marker(dir.path()), dir / "Folium.portable");
  fs::create_directories(dir / "FoliumData" / "logs");
  write_file(dir / "FoliumData" / "logs" / "old.log", "old");
  // An existing data folder is taken over with its contents, and the file used to probe for
  // writing is gone afterwards.
  auto on = portable::resolve(dir.path());
  EXPECT_EQ(on.data_folder, dir / "FoliumData");
  EXPECT_FALSE(on.unwritable);
  EXPECT_EQ(read_file(dir / "FoliumData" / "logs" / "old.log"), "old");
  EXPECT_FALSE(fs::exists(dir / "FoliumData" / ".write-test"));
}

// Root writes through permission bits, so an unwritable folder is stood in for by
// things in the way: a file where the folder goes, or a folder where the probe goes.
TEST(Portable, UnusableDataFolderIsReportedWithBothNames) {
  TempDir a;
  write_file(a / "portable.txt", "");
  write_file(a / "Folium.portable", "");
  write_file(a / "FoliumData", "in the way");
  auto blocked = portable::resolve(a.path());
  EXPECT_FALSE(blocked.data_folder);
  ASSERT_TRUE(blocked.unwritable);
  // With both markers present, portable.txt is the one reported.
  EXPECT_EQ(blocked.unwritable->marker, a / "portable.txt");
  EXPECT_EQ(blocked.unwritable->folder, a / "FoliumData");
  EXPECT_FALSE(blocked.unwritable->error.empty());
  EXPECT_EQ(portable::text(*blocked.unwritable),
            "portable mode is off: " + (a / "portable.txt").string() + " was found, but " +
                (a / "FoliumData").string() + " can't be written (" + blocked.unwritable->error +
                "); settings are kept in the user folder instead");

  TempDir b;
  write_file(b / "Folium.portable", "");
  // Here the data folder itself is fine, but a folder occupies the probe's name, so opening the
  // probe as a file fails with the system's own wording.
  fs::create_directories(b / "FoliumData" / ".write-test");
  auto probe = portable::resolve(b.path());
  EXPECT_FALSE(probe.data_folder);
  ASSERT_TRUE(probe.unwritable);
  EXPECT_EQ(probe.unwritable->error, "Is a directory");
}

TEST(Portable, CurrentIsDecidedOnceForAllThreads) {
  const portable::Portable* seen[4] = {};
  std::vector<std::thread> threads;
  // Each thread writes its own array element, so no lock is needed; the joins come before the
  // reads. Equal addresses show that all threads got the same object, not merely equal values.
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = &portable::current(); });
  for (auto& t : threads) t.join();
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(portable::data_dir(), seen[0]->data_folder);
}

}  // namespace
}  // namespace folium_platform
