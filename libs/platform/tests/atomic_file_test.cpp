// Replacing a file through a temporary file: contents, modes, links and failures.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "folium/platform/atomic_file.hpp"
#include "folium/testing/tools.hpp"

namespace folium_platform {
namespace {

namespace fs = std::filesystem;
using folium_testing::read_file;
using folium_testing::TempDir;
using folium_testing::write_file;

// lstat reports on a link itself. The mask drops the file type bits, so 0100644 becomes 0644.
unsigned file_mode(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Sorted because directory order is unspecified. Names that start with a dot are listed too, so a
// forgotten temporary file shows up in the comparisons.
std::vector<std::string> entries_in(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AtomicFile, WritesNewAndReplacesOldWithTheModeAsked) {
  TempDir dir;
  const fs::path target = dir / "settings.json";
  struct Case {
    const char* what;
    AtomicWrite how;
    std::string data;
    unsigned mode;
  };
  // The umask belongs to the process and varies with the environment; a fixed 022 turns a creation
  // mode of 0666 into the 0644 expected below.
  const mode_t mask = ::umask(022);
  // The cases share one target and run in order, so each after the first replaces the file before
  // it. The last goes from 0640 back to 0644, which shows that the old mode is not kept unless
  // asked for. The binary case gives its length, as the string would otherwise end at the NUL.
  const std::vector<Case> cases = {
      {"new, the umask's mode", {}, "{\"a\":1}", 0644},
      {"replaced, owner only", {.mode = 0600}, "secret", 0600},
      {"replaced, no sync", {.mode = 0640, .sync = false}, std::string("\0\xff", 2), 0640},
      {"replaced by nothing", {}, "", 0644},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(write_atomically(target, c.data, c.how)) << c.what;
    EXPECT_EQ(read_file(target), c.data) << c.what;
    EXPECT_EQ(file_mode(target), c.mode) << c.what;
    EXPECT_EQ(entries_in(dir.path()), std::vector<std::string>{"settings.json"}) << c.what;
  }
  ::umask(mask);
}

// By default the rename acts on the link's own name: the link becomes a plain file and its old
// target keeps its contents.
TEST(AtomicFile, ReplacesALinkRatherThanWritingThroughIt) {
  TempDir dir;
  write_file(dir / "elsewhere", "kept");
  fs::create_symlink(dir / "elsewhere", dir / "token");
  ASSERT_TRUE(write_atomically(dir / "token", "new", {.mode = 0600}));
  EXPECT_FALSE(fs::is_symlink(dir / "token"));
  EXPECT_EQ(read_file(dir / "token"), "new");
  EXPECT_EQ(read_file(dir / "elsewhere"), "kept");
}

TEST(AtomicFile, AFailureLeavesTheTargetAndNoTemporaryFile) {
  TempDir dir;
  // A folder cannot be renamed over by a file: the old contents stay and nothing is left.
  fs::create_directory(dir / "busy");
  write_file(dir / "busy" / "inside", "old");
  auto over_folder = write_atomically(dir / "busy", "new");
  ASSERT_FALSE(over_folder);
  EXPECT_EQ(over_folder.error().kind, ErrorKind::System);
  EXPECT_EQ(over_folder.error().code, EISDIR);
  EXPECT_EQ(read_file(dir / "busy" / "inside"), "old");
  EXPECT_EQ(entries_in(dir.path()), std::vector<std::string>{"busy"});

  // A missing parent folder is an error and is not created.
  auto no_folder = write_atomically(dir / "missing" / "file", "new");
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error().code, ENOENT);

  // A path that ends in \"..\" names a folder, so there is no file name to write to.
  auto no_name = write_atomically(dir.path() / "..", "new");
  ASSERT_FALSE(no_name);
  EXPECT_EQ(no_name.error().code, EISDIR);
}

TEST(AtomicFile, KeepsTheOldModeAndFollowsLinksWhenAsked) {
  TempDir dir;
  fs::create_directory(dir / "real");
  write_file(dir / "real" / "a.pdf", "old");
  fs::permissions(dir / "real" / "a.pdf", fs::perms(0640));
  fs::create_symlink("real/a.pdf", dir / "link.pdf");
  // follow_links moves the write to the link's target and keep_owner carries over its mode, 0640.
  // The listing of \"real\" below checks that the temporary file didn't stay beside the target.
  ASSERT_TRUE(write_atomically(dir / "link.pdf", "new", {.keep_owner = true, .follow_links = true}));
  EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
  EXPECT_EQ(read_file(dir / "real" / "a.pdf"), "new");
  EXPECT_EQ(file_mode(dir / "real" / "a.pdf"), 0640u);
  EXPECT_EQ(entries_in(dir / "real"), std::vector<std::string>{"a.pdf"});
  // An asked mode wins over the kept one.
  ASSERT_TRUE(write_atomically(dir / "real" / "a.pdf", "x", {.mode = 0600, .keep_owner = true}));
  EXPECT_EQ(file_mode(dir / "real" / "a.pdf"), 0600u);

  // The two links point at each other, so following them never reaches a file and must end in
  // ELOOP rather than loop on.
  fs::create_symlink("loop2", dir / "loop1");
  fs::create_symlink("loop1", dir / "loop2");
  auto looped = write_atomically(dir / "loop1", "x", {.follow_links = true});
  ASSERT_FALSE(looped);
  EXPECT_EQ(looped.error().code, ELOOP);
  // A path with nothing there resolves to itself, so a file that doesn't exist yet can still be a
  // target.
  EXPECT_EQ(final_file(dir / "none").value(), dir / "none");
}

TEST(AtomicFile, NeverReplacesWhenToldNot) {
  TempDir dir;
  ASSERT_TRUE(write_atomically(dir / "fresh", "first", {.replace = false}));
  // The second write must fail with EEXIST, keep the first contents and still clean up its
  // temporary file.
  auto again = write_atomically(dir / "fresh", "second", {.replace = false});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, ErrorKind::System);
  EXPECT_EQ(again.error().code, EEXIST);
  EXPECT_EQ(read_file(dir / "fresh"), "first");
  EXPECT_EQ(entries_in(dir.path()), std::vector<std::string>{"fresh"});
}

TEST(AtomicFile, NamedTemporariesInjectedFaultsAndTakenNames) {
  TempDir dir;
  write_file(dir / "doc", "old");
  // Makes names predictable so that the test can occupy them: file \"doc\" at attempt 0 gives
  // \".doc.t0\".
  const auto named = [](std::string_view file, int attempt) {
    return "." + std::string(file) + ".t" + std::to_string(attempt);
  };
  for (const char* step : {"write", "sync", "rename"}) {
    // The fault hook is asked with a step's name: a nonzero answer is the errno to fail with, and
    // 0 lets the step run. Failing each step in turn shows that the old contents survive and the
    // temporary file is removed at all three points.
    AtomicWrite how{.temp_name = named,
                    .fault = [step](std::string_view at) { return at == step ? EIO : 0; }};
    auto failed = write_atomically(dir / "doc", "new", how);
    ASSERT_FALSE(failed) << step;
    EXPECT_EQ(failed.error().code, EIO) << step;
    EXPECT_EQ(read_file(dir / "doc"), "old") << step;
    EXPECT_EQ(entries_in(dir.path()), std::vector<std::string>{"doc"}) << step;
  }
  // With attempt 0 occupied, the write must move on to another name and still succeed.
  write_file(dir / ".doc.t0", "taken");
  ASSERT_TRUE(write_atomically(dir / "doc", "new", {.temp_name = named}));
  EXPECT_EQ(read_file(dir / "doc"), "new");
  // The loop adds .doc.t1 to .doc.t15 to the .doc.t0 already there, so 16 names are taken and the
  // write must give up with NamesTaken. The last check sees that a file in the way is not
  // overwritten.
  for (int i = 1; i < 16; ++i) write_file(dir / (".doc.t" + std::to_string(i)), "taken");
  auto all_taken = write_atomically(dir / "doc", "newer", {.temp_name = named});
  ASSERT_FALSE(all_taken);
  EXPECT_EQ(all_taken.error().kind, ErrorKind::NamesTaken);
  EXPECT_EQ(all_taken.error().code, EEXIST);
  EXPECT_EQ(read_file(dir / "doc"), "new");
  EXPECT_EQ(read_file(dir / ".doc.t3"), "taken");
}

// Contents written by the caller to the temporary file: they land whole as the bytes would,
// and a failure of the caller's write or of the step asked before it leaves the old file
// and nothing else.
TEST(AtomicFile, ContentsTheCallerWritesLandOrLeaveTheOldFile) {
  TempDir dir;
  write_file(dir / "doc", "old");
  int runs = 0;
  // Builds a callback that writes text to the descriptor and then returns fails, where 0 means
  // success and anything else is an errno. It counts its calls in runs and holds text as a view,
  // so the characters must outlive it; the literals passed here do.
  const auto writes = [&runs](std::string_view text, int fails) {
    return [&runs, text, fails](int fd) {
      ++runs;
      // Starts at the file's beginning: written there, the contents are the whole file.
      if (::lseek(fd, 0, SEEK_CUR) != 0) return EINVAL;
      if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return errno;
      // The failure comes after the bytes are written, so a complete temporary file has to be
      // discarded as well.
      return fails;
    };
  };
  struct Case {
    const char* name;
    int fails;             // what the caller's write gives
    int fault;             // what the step before it gives
    int expected;          // 0: written
    int expected_runs;
  };
  // In the third case the hook fails the \"write\" step before the callback's turn, so EIO comes
  // back and runs stays 0.
  for (const Case& c : {Case{"written", 0, 0, 0, 1}, Case{"write fails", ENOSPC, 0, ENOSPC, 1},
                        Case{"step fails", 0, EIO, EIO, 0}}) {
    SCOPED_TRACE(c.name);
    runs = 0;
    AtomicWrite how{.fault = [&c](std::string_view at) { return at == "write" ? c.fault : 0; }};
    auto done = write_atomically(dir / "doc", writes("new contents", c.fails), how);
    EXPECT_EQ(runs, c.expected_runs);
    ASSERT_EQ(done.has_value(), c.expected == 0);
    EXPECT_EQ(read_file(dir / "doc"), c.expected == 0 ? "new contents" : "old");
    if (!done) {
      EXPECT_EQ(done.error().code, c.expected);
    }
    EXPECT_EQ(entries_in(dir.path()), std::vector<std::string>{"doc"});
    // Puts the old contents back, since the successful case changed them and the next one compares
    // against \"old\".
    write_file(dir / "doc", "old");
  }
  // A new file gets the mode asked for, as with bytes.
  ASSERT_TRUE(write_atomically(dir / "fresh", writes("x", 0), {.mode = 0640, .replace = false}));
  EXPECT_EQ(file_mode(dir / "fresh"), 0640u);
}

}  // namespace
}  // namespace folium_platform
