// Pinned folders: the path rules, pinning with its messages, a real folder's listing
// (links, hidden files, names, order, the cut to 100), the location and cloud-drive texts,
// the scan's hand-back and its throttle through a worker the test runs itself, the folder
// picker, the stored list, and the relative times.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "../documents/scripted_pickers.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include <nlohmann/json.hpp>
#include <tuple>
#include "folium/ui/app/records.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/combine/model.hpp"
#include "folium/ui/home/pinned.hpp"
#include "folium/ui/home/folders.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::folders_ui {
namespace {

namespace fs = std::filesystem;

// The messages and texts compared below are the English ones, so a test that reads them makes one
// of these first.
struct English {
  English() { i18n::set_current(i18n::Lang::english()); }
};

// A folder of the test's own, removed afterwards.
struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "quire-folders-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so it needs the string's own writable
    // buffer. Afterwards `pattern` has the real path.
    path = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code form reports a failed removal instead of throwing, which in a destructor
    // would end the program.
    fs::remove_all(path, ec);
  }
  fs::path file(const std::string& name, std::int64_t seconds = 1700000000) const {
    const fs::path p = path / name;
    // The temporary stream is closed at the end of this statement, before the times are set. If it
    // were still open, its later flush would move the modified time to the present.
    std::ofstream(p) << "%PDF-1.7\n";
    // The first entry is the access time, the second the modified time; the listing tests order
    // their files by the latter.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
    return p;
  }
};

std::vector<std::string> names(const FolderListing& l) {
  std::vector<std::string> out;
  for (const auto& f : l.files) out.push_back(f.name);
  return out;
}

// Whitespace around the path goes, Unicode spaces included, and so do trailing slashes, except
// that "/" and "//" stay as they are. Relative and blank paths and one with a NUL inside give
// nothing.
TEST(PinnedFolders, CleanKeepsAbsolutePathsOnly) {
  // One slash and 4095 two-byte characters make 4096 characters in 8191 bytes. That is still
  // accepted, and the row with one more "x" is refused.
  const std::string at_limit = "/" + [] {
    std::string s;
    for (int i = 0; i < 4095; ++i) s += "\u00e9";  // characters, not bytes, are counted
    return s;
  }();
  const std::pair<std::string, std::optional<std::string>> rows[] = {
      {"  /srv/scans/  ", "/srv/scans"},
      {"\u00a0/srv/scans\u3000\n", "/srv/scans"},
      {"/srv/scans///", "/srv/scans"},
      {"/", "/"},
      {"//", "//"},
      {"scans", std::nullopt},
      {"./scans", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {std::string("/srv/a\0b", 8), std::nullopt},
      {at_limit, at_limit},
      {at_limit + "x", std::nullopt},
  };
  for (const auto& [in, want] : rows) EXPECT_EQ(clean(in), want) << in.substr(0, 40);
}

TEST(PinnedFolders, PinningAndItsMessages) {
  English english;
  auto app = FoliumApp::create();
  pinned_of(*app).pin("  /srv/scans/  ");
  EXPECT_EQ(pinned_of(*app).state.folders, std::vector<std::string>{"/srv/scans"});
  EXPECT_TRUE(pinned_of(*app).state.dirty);
  EXPECT_EQ(app->notice.text, "Pinned scans to Home");
  pinned_of(*app).pin("/");
  EXPECT_EQ(pinned_of(*app).state.folders.back(), "/");
  EXPECT_EQ(app->notice.text, "Pinned / to Home");
  // A relative path and an empty one are refused with a message of their own, and the count of 3
  // further down shows that neither was added.
  for (const char* refused : {"scans", ""}) {
    app->notice.text.reset();
    pinned_of(*app).pin(refused);
    EXPECT_EQ(app->notice.text, "Choose a folder on this computer to pin") << refused;
  }
  // Paths are compared byte for byte.
  pinned_of(*app).pin("/srv/Scans");
  EXPECT_EQ(pinned_of(*app).state.folders.size(), 3u);
  // Three folders are pinned by now, so five more reach the limit of 8 and "/srv/ninth" is
  // refused.
  for (int i = 0; i < 5; ++i) pinned_of(*app).pin("/srv/more" + std::to_string(i));
  ASSERT_EQ(pinned_of(*app).state.folders.size(), 8u);
  pinned_of(*app).pin("/srv/ninth");
  EXPECT_EQ(app->notice.text, "You can pin up to 8 folders. Unpin one first.");
  // The list is full here, yet the answer is "already pinned": that check comes before the limit,
  // and it compares the cleaned path, without the slash.
  pinned_of(*app).pin("/srv/scans/");
  EXPECT_EQ(app->notice.text, "scans is already pinned to Home");
  EXPECT_EQ(pinned_of(*app).state.folders.size(), 8u);

  // Unpinning takes the folder, its listing and its expanded mark, and nothing else.
  pinned_of(*app).state.listings = {{"/srv/scans", {}, 0, false}, {"/", {}, 0, true}};
  pinned_of(*app).state.expanded = {"/srv/scans", "/"};
  // Cleared so that the check below can tell that unpinning asks for no new scan.
  pinned_of(*app).state.dirty = false;
  app->notice.text.reset();
  pinned_of(*app).unpin("/srv/scans");
  EXPECT_EQ(pinned_of(*app).state.folders.size(), 7u);
  ASSERT_EQ(pinned_of(*app).state.listings.size(), 1u);
  EXPECT_EQ(pinned_of(*app).state.listings[0].folder, "/");
  EXPECT_EQ(pinned_of(*app).state.expanded, std::vector<std::string>{"/"});
  EXPECT_FALSE(pinned_of(*app).state.dirty);
  EXPECT_FALSE(app->notice.text.has_value());
}

TEST(PinnedFolders, ListingKeepsRegularPdfFilesNewestFirst) {
  TempFolder dir;
  dir.file("a.PDF", 1700000300);
  dir.file("b.pdf", 1700000200);
  dir.file(".c.pdf", 1700000400);
  dir.file("d.pdf.txt", 1700000500);
  dir.file("pdf", 1700000500);
  // A folder whose name ends in .pdf is not a file to list.
  fs::create_directory(dir.path / "e.pdf");
  // Links are never followed, to a file or to a folder.
  fs::create_symlink(dir.path / "b.pdf", dir.path / "f.pdf");
  fs::create_directory_symlink(dir.path / "e.pdf", dir.path / "g.pdf");
  const FolderListing l = list(dir.path.string());
  EXPECT_FALSE(l.unavailable);
  EXPECT_EQ(l.folder, dir.path.string());
  EXPECT_EQ(names(l), (std::vector<std::string>{"a.PDF", "b.pdf"}));
  EXPECT_EQ(l.total, 2u);
  EXPECT_EQ(l.files[0].path, (dir.path / "a.PDF").string());
  // Nine bytes is the length of the "%PDF-1.7" line with its newline, as file() writes it.
  EXPECT_EQ(l.files[0].size, 9u);
  EXPECT_EQ(l.files[0].modified, file_time(1700000300, 0));

  const FolderListing missing = list((dir.path / "no-such").string());
  EXPECT_TRUE(missing.unavailable);
  EXPECT_TRUE(missing.files.empty());
  EXPECT_EQ(missing.total, 0u);
  EXPECT_TRUE(list((dir.path / "a.PDF").string()).unavailable);  // not a folder
}

TEST(PinnedFolders, EqualTimesByNameAndTheCutToOneHundred) {
  TempFolder same;
  // With equal times the names decide, in byte order: capitals sort before small letters, so
  // "B.pdf" comes before "a.pdf".
  for (const char* name : {"a.pdf", "B.pdf", "A.pdf", "ab.pdf"}) same.file(name, 1700000000);
  EXPECT_EQ(names(list(same.path.string())),
            (std::vector<std::string>{"A.pdf", "B.pdf", "a.pdf", "ab.pdf"}));

  TempFolder many;
  // Each file is a second newer than the one before, so scan149 leads and the hundredth row is
  // scan(149 - 99), scan50. The total still counts all 150.
  for (int i = 0; i < 150; ++i) many.file("scan" + std::to_string(i) + ".pdf", 1700000000 + i);
  const FolderListing l = list(many.path.string());
  EXPECT_EQ(l.total, 150u);
  ASSERT_EQ(l.files.size(), 100u);
  EXPECT_EQ(l.files.front().name, "scan149.pdf");
  EXPECT_EQ(l.files.back().name, "scan50.pdf");
}

// With 30000 matching files the total stops at 20000, so for a folder that large it is how many
// the scan counted, not how many there are.
TEST(PinnedFolders, AScanExaminesTwentyThousandEntriesAtMost) {
  TempFolder big;
  for (int i = 0; i < 30000; ++i) std::ofstream(big.path / ("f" + std::to_string(i) + ".pdf"));
  const FolderListing l = list(big.path.string());
  EXPECT_EQ(l.total, 20000u);
  EXPECT_EQ(l.files.size(), 100u);
}

// The location is that of the parent, without the folder's own name. Under the home folder the
// home part is dropped, and "~" stands for the home folder itself. "/home/user2" must not match
// the home "/home/u", though it begins with the same letters.
TEST(PinnedFolders, LocationAndCloudDrives) {
  const std::optional<std::string> home = "/home/u";
  const std::tuple<std::string, std::optional<std::string>, std::string> rows[] = {
      {"/home/u/Scans", home, "~"},
      {"/home/u/Documents/Work/Scans", home, "Documents \u203a Work"},
      {"/srv/Scans", home, "/srv"},
      {"/Scans", home, "/"},
      {"/", home, "/"},
      {"/home/user2/Scans", home, "/home/user2"},
      {"/home/u/Library/CloudStorage/GoogleDrive-ana/My Drive/Scans", home,
       "Google Drive \u00b7 ana \u203a My Drive"},
      {"/home/u/Library/Mobile Documents/com~apple~CloudDocs/Scans", home, "iCloud Drive"},
      {"/home/u/Library/CloudStorage/Box", home, "Library \u203a CloudStorage"},
      {"/home/u/library/CloudStorage/Box/x", home, "library \u203a CloudStorage \u203a Box"},
      {"/home/u/Documents/Scans", std::nullopt, "/home/u/Documents"},
  };
  for (const auto& [path, at, want] : rows) EXPECT_EQ(location_in(path, at), want) << path;

  EXPECT_EQ(folder_name("/srv/scans"), "scans");
  EXPECT_EQ(folder_name("/"), "/");
  // An account name longer than 32 characters is cut to 31 and an ellipsis, and one of exactly 32
  // stays whole. The other rows show that the account ends at the next dash and that an empty one
  // leaves the drive's name alone.
  const std::string forty(40, 'x');
  const std::pair<std::string, std::string> drives[] = {
      {"GoogleDrive-ana", "Google Drive \u00b7 ana"},
      {"GoogleDrive-first-last", "Google Drive \u00b7 first"},
      {"OneDrive-SharedLibraries-Team", "SharePoint \u00b7 Team"},
      {"OneDrive-Personal", "OneDrive \u00b7 Personal"},
      {"Dropbox", "Dropbox"},
      {"Dropbox-", "Dropbox"},
      {"Box-" + forty, "Box \u00b7 " + std::string(31, 'x') + "\u2026"},
      {"Box-" + std::string(32, 'x'), "Box \u00b7 " + std::string(32, 'x')},
  };
  for (const auto& [name, want] : drives) EXPECT_EQ(cloud_drive(name), want) << name;
}

// The worker as the test runs it: the body is kept and run when the test says.
struct HeldWorker {
  std::vector<std::function<void()>> bodies;
  // Set, it plays a thread that cannot start: `start` returns false and the body is not kept.
  bool refuse = false;
  // The installed function refers to this object, so the worker has to be alive whenever a scan
  // may start.
  void install(PinnedFolders& pins) {
    pins.start = [this](std::function<void()> body) {
      if (refuse) return false;
      bodies.push_back(std::move(body));
      return true;
    };
  }
  void run_all() {
    // The bodies are moved out first, so one added while these run waits for the next call instead
    // of changing the vector being walked.
    auto held = std::move(bodies);
    bodies.clear();
    for (auto& b : held) b();
  }
};

TEST(PinnedFolders, ScansAreHandedBackAndThrottled) {
  TempFolder a, b;
  a.file("one.pdf");
  b.file("two.pdf");
  auto app = FoliumApp::create();
  HeldWorker worker;
  worker.install(pinned_of(*app).state);
  auto& pins = pinned_of(*app).state;
  pins.folders = {a.path.string(), b.path.string()};
  // The folders were written straight into the state, not through pin(), so the mark that asks for
  // a scan is set by hand.
  pins.dirty = true;

  pinned_of(*app).refresh(10.0);
  // One body covers both folders.
  ASSERT_EQ(worker.bodies.size(), 1u);
  EXPECT_TRUE(pins.pending);
  EXPECT_FALSE(pins.dirty);
  EXPECT_EQ(pins.last_scan, 10.0);
  // Unpinning while the scan runs: the result comes without that folder.
  pinned_of(*app).unpin(b.path.string());
  worker.run_all();
  // This refresh takes the finished result before it looks at the clock. The folder unpinned
  // meanwhile is dropped from it, and no new scan starts.
  pinned_of(*app).refresh(10.5);
  EXPECT_FALSE(pins.pending);
  ASSERT_EQ(pins.listings.size(), 1u);
  EXPECT_EQ(names(pins.listings[0]), std::vector<std::string>{"one.pdf"});
  EXPECT_TRUE(worker.bodies.empty());  // 0.5 s later: too early

  // The last scan started at 10.0, so 14.9 is 4.9 s on and still too early, while 15.0 is exactly
  // 5 s and enough.
  pinned_of(*app).refresh(14.9);
  EXPECT_TRUE(worker.bodies.empty());
  pinned_of(*app).refresh(std::nan(""));
  EXPECT_TRUE(worker.bodies.empty());  // no number: too early
  pinned_of(*app).refresh(15.0);
  EXPECT_EQ(worker.bodies.size(), 1u);  // 5 s later
  worker.run_all();
  // poll() takes the result without starting another scan, which leaves the slot free for the next
  // step.
  pinned_of(*app).poll();
  // A change of the set scans at once.
  pinned_of(*app).pin(b.path.string());
  // Only 0.1 s after the scan at 15.0, but pin() marked the set as changed, and that goes ahead of
  // the 5 s wait.
  pinned_of(*app).refresh(15.1);
  EXPECT_EQ(worker.bodies.size(), 1u);
  worker.run_all();
  pinned_of(*app).refresh(15.2);
  EXPECT_EQ(pins.listings.size(), 2u);
  // A clock that went back scans again.
  pinned_of(*app).refresh(3.0);
  // The last scan was at 15.1, so 3.0 lies before it. Waiting for 5 s to pass from 15.1 would hold
  // scans back until the clock caught up.
  EXPECT_EQ(worker.bodies.size(), 1u);

  // A worker that ends without a result frees the slot for the next scan.
  worker.bodies.clear();  // the body and its hold on the slot go
  pinned_of(*app).poll();
  EXPECT_FALSE(pins.pending);
  // A thread that cannot start: nothing pending, tried again 5 s later.
  worker.refuse = true;
  pins.dirty = true;
  pinned_of(*app).refresh(20.0);
  EXPECT_FALSE(pins.pending);
  worker.refuse = false;
  // The refused try at 20.0 counts as a scan for the throttle, so 21.0 is too early and 25.0
  // starts the next. Otherwise a thread that can't start would be tried on each refresh.
  pinned_of(*app).refresh(21.0);
  EXPECT_TRUE(worker.bodies.empty());
  pinned_of(*app).refresh(25.0);
  EXPECT_EQ(worker.bodies.size(), 1u);

  // No folders: no scan, and the listings go.
  worker.run_all();
  pinned_of(*app).poll();
  pins.folders.clear();
  // 40.0 is 15 s after the last scan, so it is the empty folder list that stops a new one, not the
  // throttle.
  pinned_of(*app).refresh(40.0);
  EXPECT_TRUE(pins.listings.empty());
  EXPECT_TRUE(worker.bodies.empty());
}

TEST(PinnedFolders, TheRealWorkerScansOnItsOwnThread) {
  TempFolder a;
  a.file("one.pdf");
  auto app = FoliumApp::create();
  pinned_of(*app).pin(a.path.string());
  pinned_of(*app).refresh(1.0);
  // Waits up to 500 times 10 ms, about 5 s, and stops as soon as the result is taken, so a worker
  // that never ends fails the test instead of hanging it.
  for (int i = 0; i < 500 && pinned_of(*app).state.pending; ++i) {
    usleep(10000);
    pinned_of(*app).poll();
  }
  ASSERT_EQ(pinned_of(*app).state.listings.size(), 1u);
  EXPECT_EQ(names(pinned_of(*app).state.listings[0]), std::vector<std::string>{"one.pdf"});
}

TEST(PinnedFolders, TheCommandPinsThePickedFolder) {
  English english;
  auto app = FoliumApp::create();
  std::string title;
  // Starts as another kind, so PickFolder can only come from the request itself.
  pickers::AskKind asked = pickers::AskKind::OpenFile;
  file_dialogs_of(*app).pickers.start = scripted_pickers::in_place();
  file_dialogs_of(*app).pickers.show = [&](pickers::AskKind kind,
                                        const pickers::DialogRequest& request) {
    asked = kind;
    title = request.title;
    // Two paths come back, and the check below expects the first alone to be pinned, cleaned of
    // its slash.
    return pickers::DialogAnswer{pickers::DialogAnswer::State::Paths, {"/srv/picked/", "/srv/other"}};
  };
  EXPECT_TRUE(app->execute("file.pin_folder"));
  // The folder is pinned once the dialog's answer is taken here, so the pins are read after this
  // call.
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(asked, pickers::AskKind::PickFolder);
  EXPECT_EQ(title, "Pin a folder to Home");
  EXPECT_EQ(pinned_of(*app).state.folders, std::vector<std::string>{"/srv/picked"});
  EXPECT_EQ(app->notice.text, "Pinned picked to Home");
}

TEST(PinnedFolders, TheStoredListIsCleanedAndCapped) {
  auto app = FoliumApp::create();
  pinned_of(*app).state.listings = {{"/old", {}, 0, false}};
  pinned_of(*app).state.expanded = {"/old"};
  // "scans" is relative, 7 is no string, and "/a" repeats "/a/" once cleaned. That leaves ten
  // folders, /a to /j, of which the first eight are kept. The listings and expanded marks of the
  // old list go, and a scan is asked for.
  app->restore(R"({"pinned_folders": ["scans", 7, "/a/", "/a", " /b ", "/c", "/d", "/e", "/f",
                                       "/g", "/h", "/i", "/j"]})");
  EXPECT_EQ(pinned_of(*app).state.folders,
            (std::vector<std::string>{"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h"}));
  EXPECT_TRUE(pinned_of(*app).state.listings.empty());
  EXPECT_TRUE(pinned_of(*app).state.expanded.empty());
  EXPECT_TRUE(pinned_of(*app).state.dirty);
  // What is written back is the cleaned list, not the one that was read.
  const auto written = nlohmann::json::parse(app->persist());
  EXPECT_EQ(written["pinned_folders"].size(), 8u);
  EXPECT_EQ(written["pinned_folders"][0], "/a");
}

// The unit is chosen before rounding, so 1048575 bytes, just under 1 MB, read "1024.0 KB". MB is
// the largest unit: 5 << 30 bytes are 5120.0 MB.
TEST(PinnedFolders, SizeTexts) {
  English english;
  const std::pair<std::uint64_t, std::string> rows[] = {
      {0, "0 bytes"},          {1, "1 byte"},          {1023, "1023 bytes"},
      {1024, "1.0 KB"},        {1536, "1.5 KB"},       {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"},     {std::uint64_t{5} << 30, "5120.0 MB"}, {UINT64_MAX, "17592186044416.0 MB"},
  };
  for (const auto& [bytes, want] : rows) EXPECT_EQ(size_text(bytes), want) << bytes;
}

TEST(RelativeTime, Ago) {
  English english;
  const std::int64_t now = file_time(1741176000, 0);  // 5 March 2025, noon UTC
  // File times count in steps of 100 ns, so one second is 10000000 of them.
  constexpr std::int64_t s = 10000000;
  // The rows sit on either side of the steps: 3599 s is still 59 minutes and 3600 s is an hour,
  // and one second short of 7 days is 6 days. Eight days before 5 March 2025 is given as a date,
  // 2025-02-25. A time ahead of now reads "just now". Times before 1970 give 1970-01-01, even
  // INT64_MIN, where a plain now - time would overflow.
  const std::pair<std::int64_t, std::string> rows[] = {
      {now - 59 * s, "just now"},
      {now + 3600 * s, "just now"},
      {now - 61 * s, "1 min ago"},
      {now - 3599 * s, "59 min ago"},
      {now - 3600 * s, "1 h ago"},
      {now - 25 * 3600 * s, "yesterday"},
      {now - 2 * 86400 * s, "2 days ago"},
      {now - (7 * 86400 - 1) * s, "6 days ago"},
      {now - 8 * 86400 * s, "2025-02-25"},
      {file_time(-5, 0), "1970-01-01"},
      {INT64_MIN, "1970-01-01"},
  };
  for (const auto& [time, want] : rows) EXPECT_EQ(combine_ui::ago(time, now), want) << time;
}

}  // namespace
}  // namespace folium_ui::folders_ui
