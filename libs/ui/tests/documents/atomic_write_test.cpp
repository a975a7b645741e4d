// Writing through a temporary file: the XML guard, temporary names, failures that leave
// the old file, kept modes and links, and the mail-cache folders.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>

#include "folium/cos/bytes.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/shared/atomic_write.hpp"

namespace {

namespace ed = folium_ui::editing;
namespace fs = std::filesystem;

using folium_testing::bytes_of;

// A directory's listing order is unspecified, so the names are sorted to make them comparable with
// a fixed list. Names with a leading dot are listed too, which is how a leftover temporary file
// would show up.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The thread key and the fault hook live outside the fixture, so a value set by one test would
// still be in force in the next. TearDown also runs after a failed ASSERT, which makes it the
// right place to clear both.
struct AtomicWrite : ::testing::Test {
  folium_testing::TempDir dir;
  void TearDown() override {
    ed::detail::set_thread_key(std::nullopt);
    ed::detail::set_fault(nullptr);
  }
};

TEST_F(AtomicWrite, XmlGuardRefusesOnlyPdfDataOverXmlNames) {
  struct Case {
    std::string name;
    std::string data;
    bool ok;
  };
  // Refusal takes both halves: an .xml extension in either letter case and data that starts as a
  // PDF. "%PDF" without the hyphen passes, and so does the bare name ".xml", which std::filesystem
  // treats as a stem with no extension.
  const Case cases[] = {
      {"nota.XML", "%PDF-1.7\n", false},      {"nota.xml", "<nfe/>", true},
      {"report.xml.pdf", "%PDF-1.7\n", true}, {"a.xml", "%PDF", true},
      {".xml", "%PDF-1.7\n", true},
  };
  for (const auto& c : cases) {
    const auto target = (dir / c.name).string();
    auto result = ed::write_atomically(target, bytes_of(c.data));
    EXPECT_EQ(result.has_value(), c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(result.error().code, EACCES);
      EXPECT_EQ(result.error().text, ed::kXmlOverPdf);
      // The refusal must come before anything is created under the target's name.
      EXPECT_FALSE(fs::exists(target));
    } else {
      EXPECT_EQ(folium_testing::read_file(target), c.data) << c.name;
    }
  }
  // A link named .pdf whose file is named .xml is guarded too.
  folium_testing::write_file(dir / "real.xml", "<x/>");
  // The relative link target is resolved from the link's own folder, so the current directory
  // plays no part. The guard has to judge the name the link leads to, not the one it was given.
  fs::create_symlink("real.xml", dir / "link.pdf");
  EXPECT_FALSE(ed::write_atomically((dir / "link.pdf").string(), bytes_of("%PDF-1.7")));
  EXPECT_EQ(folium_testing::read_file(dir / "real.xml"), "<x/>");
}

TEST_F(AtomicWrite, TemporaryNamesAreKeyedAndBounded) {
  // ^\.report\.pdf\.folium-[0-9a-f]{16}\.tmp$
  const auto shaped = [](const std::string& name) {
    const std::string head = ".report.pdf.folium-";
    // The head is 19 bytes, followed by 16 hex digits and the 4 bytes of ".tmp", 39 in all. The
    // length is compared first because the iterator arithmetic below relies on it.
    if (name.size() != head.size() + 16 + 4 || !name.starts_with(head) || !name.ends_with(".tmp"))
      return false;
    return std::all_of(name.begin() + head.size(), name.end() - 4,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  };
  for (std::uint64_t attempt : {0u, 1u, 15u})
    EXPECT_TRUE(shaped(ed::detail::temp_name("report.pdf", 1, 2, attempt)));
  // A check of the checker itself: four digits instead of sixteen give 27 bytes, which must not
  // pass.
  EXPECT_FALSE(shaped(".report.pdf.folium-0123.tmp"));
  EXPECT_NE(ed::detail::temp_name("report.pdf", 1, 2, 0),
            ed::detail::temp_name("report.pdf", 1, 2, 1));
  // The published SipHash-1-3 value of the empty message under the zero key.
  EXPECT_EQ(ed::detail::siphash13(0, 0, {}), 0xd1fba762150c532cULL);
  std::string long_name;
  // 200 letters of two bytes each make 400 bytes, far over the 128 that may be kept.
  for (int i = 0; i < 200; ++i) long_name += "é";
  const std::string t = ed::detail::temp_name(long_name, 1, 2, 0);
  // Cuts off the leading dot and the fixed 28-byte ending (8 for ".folium-", 16 digits, 4 for
  // ".tmp"), leaving what was kept of the long name.
  const std::string part =
      t.substr(1, t.size() - 1 - std::string(".folium-0123456789abcdef.tmp").size());
  EXPECT_LE(part.size(), 128u);
  EXPECT_EQ(part.size() % 2, 0u);  // "é" is two bytes: the cut is on a boundary
  EXPECT_EQ(part, long_name.substr(0, part.size()));
  // The byte 0xff never occurs in UTF-8, so the name is replaced by "save". The 13 bytes compared
  // are exactly ".save.folium-".
  EXPECT_EQ(ed::detail::temp_name("bad\xff", 1, 2, 0).substr(0, 13), ".save.folium-");
}

TEST_F(AtomicWrite, TakenNamesAreSkippedUntilAllSixteenAre) {
  // With the key fixed, the test can work out the same temporary names as the write by passing 7
  // and 9 to temp_name.
  ed::detail::set_thread_key(std::array<std::uint64_t, 2>{7, 9});
  const auto target = (dir / "report.pdf").string();
  // Occupies the name of attempt 0, so the write has to move on to a later attempt without
  // touching this file.
  folium_testing::write_file(dir / ed::detail::temp_name("report.pdf", 7, 9, 0), "mine");
  ASSERT_TRUE(ed::write_atomically(target, bytes_of("one")));
  EXPECT_EQ(folium_testing::read_file(target), "one");
  EXPECT_EQ(names_in(dir.path()).size(), 2u);  // the taken one and the target
  // Attempt 0 is already taken, so fifteen more files use up all sixteen names.
  for (int i = 1; i < 16; ++i)
    folium_testing::write_file(dir / ed::detail::temp_name("report.pdf", 7, 9, i), "mine");
  auto all_taken = ed::write_atomically(target, bytes_of("two"));
  ASSERT_FALSE(all_taken);
  // The extra parentheses keep the comma inside the braces from being read as a macro argument
  // separator.
  EXPECT_EQ(all_taken.error(), (ed::IoError{EEXIST, std::string(ed::kAllNamesTaken)}));
  EXPECT_EQ(folium_testing::read_file(target), "one");
  // Sixteen taken names and the target: the failed write neither added a file nor removed one that
  // belongs to somebody else.
  EXPECT_EQ(names_in(dir.path()).size(), 17u);
  EXPECT_EQ(folium_testing::read_file(dir / ed::detail::temp_name("report.pdf", 7, 9, 3)), "mine");
}

TEST_F(AtomicWrite, ABareNameIsWrittenInTheCurrentFolder) {
  // A bare name has an empty parent path, so the temporary file must be placed in the current
  // folder. That folder is process-wide state, hence it is put back before the ASSERT, which could
  // leave the test early.
  const auto before = fs::current_path();
  fs::current_path(dir.path());
  auto result = ed::write_atomically("out.pdf", bytes_of("%PDF-1.4 x"));
  fs::current_path(before);
  ASSERT_TRUE(result);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.pdf"});
}

TEST_F(AtomicWrite, FailuresLeaveTheOldFileAndNoTemporary) {
  const auto target = (dir / "report.pdf").string();
  folium_testing::write_file(target, "old");
  for (std::string_view step : {"write", "sync", "rename"}) {
    // The hook is asked at each named step, and a non-zero answer is the errno that step fails
    // with. For "sync", the write step gets 0 and goes ahead, so the failure comes with a
    // temporary file already written.
    ed::detail::set_fault([step](std::string_view at) { return at == step ? EIO : 0; });
    auto result = ed::write_atomically(target, bytes_of("new contents"));
    ASSERT_FALSE(result) << step;
    EXPECT_EQ(result.error().code, EIO);
    EXPECT_EQ(folium_testing::read_file(target), "old");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"report.pdf"}) << step;
  }
  // The failures below must come from the system itself, not from the hook.
  ed::detail::set_fault(nullptr);
  // A folder that does not exist, and one we may not write into.
  EXPECT_EQ(ed::write_atomically((dir / "none" / "a.pdf").string(), bytes_of("x")).error().code,
            ENOENT);
  // Root passes permission checks, so the write would not be refused.
  if (::geteuid() != 0) {
    fs::create_directory(dir / "ro");
    folium_testing::write_file(dir / "ro" / "a.pdf", "old");
    // The file itself stays writable, but without write permission on the folder no temporary file
    // can be created. EACCES and the old contents show that the file is not overwritten in place
    // instead.
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    auto denied = ed::write_atomically((dir / "ro" / "a.pdf").string(), bytes_of("new"));
    // Restored before the assertions, so that the folder can be emptied again even if one of them
    // ends the test.
    fs::permissions(dir / "ro", fs::perms::owner_all);
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().code, EACCES);
    EXPECT_EQ(folium_testing::read_file(dir / "ro" / "a.pdf"), "old");
    EXPECT_EQ(names_in(dir / "ro"), std::vector<std::string>{"a.pdf"});
  }
}

// Runs `write` in a child process whose file-size limit stands in for a full disk (writes
// past it fail with EFBIG) and expects the write to fail with EFBIG.
template <class Write>
void expect_full_disk_refuses(Write&& write) {
  // The size limit belongs to a process, and a lowered hard limit cannot be raised again without
  // privilege. A child takes it to its grave and the test process keeps its own.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal kills the process that writes past the limit. Once ignored, the write
    // returns EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The outcome travels back as the exit code, 0 for the expected EFBIG. The child must leave
    // through _exit: returning would have it run the rest of the test and the fixture's teardown
    // alongside the parent.
    auto result = write();
    ::_exit(!result && result.error().code == EFBIG ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal has no exit code to judge, so that case is told apart first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(AtomicWrite, AFullDiskLeavesTheOldFile) {
  const auto target = (dir / "big.pdf").string();
  folium_testing::write_file(target, "old");
  expect_full_disk_refuses([&] {
    // 64 KiB is sixteen times the 4096-byte limit, so the failure comes after part of the data
    // could be written.
    std::vector<std::uint8_t> data(64 * 1024, 'x');
    return ed::write_atomically(target, data);
  });
  EXPECT_EQ(folium_testing::read_file(target), "old");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"big.pdf"});
}

// A document's bytes as the session holds them (on the heap, or in mapped storage whose
// pages the system copies to the new file): the same file, the same guard, and a disk that
// fills part-way leaves the old file.
TEST_F(AtomicWrite, HeldBytesAreWrittenAsTheyAreWithTheSameGuards) {
  namespace by = folium_cos::bytes;
  // The extra 77 bytes keep the size from being a whole multiple of SHARE_MIN, so a copy made in
  // blocks has an odd end to deal with.
  std::vector<std::uint8_t> large(3 * by::SHARE_MIN + 77);
  // i * 7 alone repeats every 256 bytes. The shifted term adds one every 2048 bytes, so byte 0 is
  // 0 and byte 2048 is 1, and a block copied to the wrong place is noticed.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7 + (i >> 11));
  std::copy_n("%PDF-1.7\n", 9, large.begin());
  const std::vector<std::uint8_t> tail(5000, 'u');
  struct Case {
    const char* name;
    by::Buffer bytes;
  };
  // All three start with a PDF header, so the XML guard applies to each of them.
  const Case cases[] = {
      {"heap", folium_testing::buffer_of("%PDF-1.7\nsmall")},
      {"mapped", by::shareable(by::make_buffer(large))},
      {"update over mapped", by::append(by::shareable(by::make_buffer(large)), tail)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto target = (dir / "saved.pdf").string();
    folium_testing::write_file(target, "old");
    ASSERT_TRUE(ed::write_atomically(target, *c.bytes));
    EXPECT_TRUE(bytes_of(folium_testing::read_file(target)) == c.bytes->to_vec());
    const auto guarded = (dir / "nota.xml").string();
    auto refused = ed::write_atomically(guarded, *c.bytes);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, ed::kXmlOverPdf);
    EXPECT_FALSE(fs::exists(guarded));

    // The 5000-byte tail alone exceeds the 4096-byte limit, so even the small heap case (14 + 5000
    // bytes) fails part-way.
    expect_full_disk_refuses(
        [&] { return ed::write_atomically(target, *by::append(c.bytes, tail)); });
    EXPECT_TRUE(bytes_of(folium_testing::read_file(target)) == c.bytes->to_vec());
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"saved.pdf"});
  }
}

TEST_F(AtomicWrite, ModeLinksAndNewFilesAreKept) {
  const auto target = dir / "report.pdf";
  folium_testing::write_file(target, "old");
  // The rename puts a new file in the old one's place, so its mode survives only if it is carried
  // over.
  fs::permissions(target, fs::perms(0640));
  ASSERT_TRUE(ed::write_atomically(target.string(), bytes_of("new")));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, fs::perms(0640));

  fs::create_directory(dir / "real");
  folium_testing::write_file(dir / "real" / "a.pdf", "old");
  fs::create_symlink("real/a.pdf", dir / "link.pdf");
  ASSERT_TRUE(ed::write_atomically((dir / "link.pdf").string(), bytes_of("new")));
  EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
  EXPECT_EQ(folium_testing::read_file(dir / "real" / "a.pdf"), "new");
  // The temporary file for a linked target must not stay behind in the folder the link leads to.
  EXPECT_EQ(names_in(dir / "real"), std::vector<std::string>{"a.pdf"});

  // A hard link keeps the earlier version under its other name.
  fs::create_hard_link(dir / "real" / "a.pdf", dir / "other.pdf");
  ASSERT_TRUE(ed::write_atomically((dir / "real" / "a.pdf").string(), bytes_of("newer")));
  EXPECT_EQ(folium_testing::read_file(dir / "other.pdf"), "new");

  // A new file gets 0666 without the mask's bits: 0666 & ~027 is 0640. The mask is process-wide,
  // so it is restored before any assertion can leave the test.
  const mode_t old_mask = ::umask(027);
  auto fresh = ed::write_atomically((dir / "fresh.pdf").string(), bytes_of("x"));
  ::umask(old_mask);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fs::status(dir / "fresh.pdf").permissions() & fs::perms::mask, fs::perms(0640));
}

TEST_F(AtomicWrite, PrivateCopiesAreOwnerOnlyAndNeverWriteThroughALink) {
  const auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; };
  // A new copy and one replacing a wider file: both 0600.
  const auto fresh = dir / "k.pdf";
  ASSERT_TRUE(ed::write_atomically(fresh.string(), bytes_of("x"), ed::Access::OwnerOnly));
  EXPECT_EQ(mode(fresh), fs::perms(0600));
  // Widened on purpose: an ordinary write would keep 0644, while OwnerOnly must narrow it again.
  fs::permissions(fresh, fs::perms(0644));
  ASSERT_TRUE(ed::write_atomically(fresh.string(), bytes_of("y"), ed::Access::OwnerOnly));
  EXPECT_EQ(mode(fresh), fs::perms(0600));
  EXPECT_EQ(folium_testing::read_file(fresh), "y");

  // A link in the copy's place is replaced by the copy; its target is not touched.
  folium_testing::write_file(dir / "elsewhere.pdf", "keep");
  fs::create_symlink("elsewhere.pdf", dir / "k.json");
  ASSERT_TRUE(
      ed::write_atomically((dir / "k.json").string(), bytes_of("{}"), ed::Access::OwnerOnly));
  // The opposite of an ordinary write, which follows the link and leaves it standing.
  EXPECT_FALSE(fs::is_symlink(dir / "k.json"));
  EXPECT_EQ(folium_testing::read_file(dir / "elsewhere.pdf"), "keep");
  EXPECT_EQ(folium_testing::read_file(dir / "k.json"), "{}");
}

TEST(MailTempCopy, OutlookCacheFoldersOnly) {
  // Both separators and any letter case count. A folder called Content.Outlook is not enough
  // without the cache folder above it, and neither is a plain Outlook folder among the documents.
  const std::pair<std::string_view, bool> cases[] = {
      {R"(C:\Users\ana\AppData\Local\Microsoft\Windows\INetCache\Content.Outlook\X1Y2\invoice.pdf)",
       true},
      {"/home/ana/.local/share/microsoft/windows/inetcache/CONTENT.OUTLOOK/A/b.pdf", true},
      {R"(C:\Users\ana\Temporary Internet Files\Content.Outlook\Q\x.pdf)", true},
      {R"(C:\Users\ana\AppData\Local\Packages\Microsoft.OutlookForWindows_8w\x.pdf)", true},
      {R"(C:\Users\ana\Documents\Outlook\invoice.pdf)", false},
      {"/home/ana/Documents/Content.Outlook/a.pdf", false},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(ed::is_mail_temp_copy(path), want) << path;
}

}  // namespace
