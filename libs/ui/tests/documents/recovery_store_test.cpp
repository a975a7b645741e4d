// The crash-recovery folder: listing with its fallbacks, writing, reading, repairing and
// removing copies, the record's exact text, and refused keys.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "folium/testing/log_capture.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/documents/recovery.hpp"

namespace {

namespace fs = std::filesystem;
using folium_testing::write_file;
using folium_ui::recovery::RecoveryMeta;
using folium_ui::recovery::RecoveryStore;

using folium_testing::bytes_of;

// Listing takes a copy's saved_at from its modification time when the record is no use, so tests
// pin that time here. AT_SYMLINK_NOFOLLOW would stamp a link itself, not its target. A failed
// ASSERT leaves only this helper; the calling test runs on.
void set_mtime(const fs::path& p, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Pastes both parts in unescaped, so `rest` must be ready JSON members without braces: record("z",
// "\"saved_at\": 3") gives {"key": "z", "saved_at": 3}. The key is free to differ from the file
// name, which is how the mismatch cases are made.
std::string record(std::string_view key, std::string_view rest) {
  return "{\"key\": \"" + std::string(key) + "\", " + std::string(rest) + "}";
}

// Keeps the permission bits only, so the result compares directly with 0700 or 0600. lstat reports
// a link's own mode, so a link in place of a file would show up. `st` starts zeroed and gives 0
// when lstat fails.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0);
  return st.st_mode & 0777;
}

TEST(RecoveryStore, ListsRecordsAndFallsBackForDamagedOnes) {
  folium_testing::TempDir dir;
  // The captured log may hold lines from earlier tests; they are taken out first because the
  // number of warnings is checked exactly at the end.
  auto& log = folium_testing::captured_log();
  (void)log.take();
  // Complete except for the key, so a case can put its own key, or one more member, in front.
  const std::string good = R"("name": "n", "saved_at": 900, "encrypted": true)";
  struct Case {
    std::string key;
    std::optional<std::string> json;     // none: no record file
    std::optional<RecoveryMeta> expect;  // none: the fallback
    std::string logged;                  // what the warning's error holds
  } cases[] = {
      {"a",
       record("a", R"("name": "A doc", "path": "/x/a.pdf", "saved_at": 800, "encrypted": true)"),
       RecoveryMeta{"a", "A doc", "/x/a.pdf", 800, true}, ""},
      {"b", std::nullopt, std::nullopt, "No such file or directory"},
      {"c", record("b", good), std::nullopt, "snapshot key mismatch"},
      {"d", record("d", R"("name": "n", "saved_at": 900)"), std::nullopt, "encrypted"},
      {"e", R"({"key": "e", "key": "e", "name": "n", "saved_at": 900, "encrypted": true})",
       std::nullopt, "duplicate member 'key'"},
      {"f", record("f", std::string(R"("path": null, )") + good),
       RecoveryMeta{"f", "n", std::nullopt, 900, true}, ""},
      {"g", record("g", std::string(R"("other": [1], )") + good),
       RecoveryMeta{"g", "n", std::nullopt, 900, true}, ""},
      {"h", record("h", R"("name": "n", "saved_at": -1, "encrypted": true)"), std::nullopt,
       "type must be unsigned number"},
      {"i", "[1]", std::nullopt, "cannot use at()"},
  };
  for (const auto& c : cases) {
    write_file(dir / (c.key + ".pdf"), "%PDF-1.7");
    // 500 appears in none of the records, so a listed saved_at of 500 can only come from the
    // file's time.
    set_mtime(dir / (c.key + ".pdf"), 500);
    if (c.json) write_file(dir / (c.key + ".json"), *c.json);
  }
  // A record that is a link is not followed: the copy falls back.
  write_file(dir / "j.pdf", "%PDF-1.7");
  set_mtime(dir / "j.pdf", 500);
  write_file(dir / "elsewhere.txt", record("j", good));
  fs::create_symlink(dir / "elsewhere.txt", dir / "j.json");
  // Not copies: upper-case extension, a name that is all extension, a folder, a link.
  write_file(dir / "A.PDF", "%PDF");
  // std::filesystem reads ".pdf" as a stem with an empty extension, so this name has no key to
  // offer.
  write_file(dir / ".pdf", "%PDF");
  fs::create_directory(dir / "x.pdf");
  // The link points at a real copy; following it would list an extra entry with the key "y".
  fs::create_symlink(dir / "a.pdf", dir / "y.pdf");

  const auto listed = RecoveryStore(dir.path()).list();
  // The nine cases and "j" make ten entries; the four names that are not copies must add none.
  ASSERT_EQ(listed.size(), std::size(cases) + 1);
  // The linked record is well formed and says 900 and encrypted, so 500 and false here prove that
  // its content was not used.
  EXPECT_NE(
      std::find(listed.begin(), listed.end(), RecoveryMeta{"j", "j.pdf", std::nullopt, 500, false}),
      listed.end());
  const auto records = log.take();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Several entries share a time and their order then depends on the folder, so each is looked
    // up by key.
    const auto found = std::find_if(listed.begin(), listed.end(),
                                    [&](const RecoveryMeta& m) { return m.key == c.key; });
    ASSERT_NE(found, listed.end());
    const std::string prefix =
        "recovering snapshot without metadata: " + (dir / (c.key + ".pdf")).string() + ": ";
    // Where `logged` is empty, find matches at once, so the count covers any warning about that
    // copy and must be 0.
    const auto warned = std::count_if(records.begin(), records.end(), [&](const auto& r) {
      return r.target == "folium_ui::recovery" && r.message.starts_with(prefix) &&
             r.message.find(c.logged) != std::string::npos;
    });
    if (c.expect) {
      EXPECT_EQ(*found, *c.expect);
      EXPECT_EQ(warned, 0);
    } else {
      // The fallback names the copy after its file, knows no original path, takes the file's time
      // and reports it as not encrypted, even where the damaged record says otherwise.
      EXPECT_EQ(*found, (RecoveryMeta{c.key, c.key + ".pdf", std::nullopt, 500, false}));
      EXPECT_EQ(warned, 1);
    }
  }
  // Six cases fall back (b, c, d, e, h, i) and "j" makes seven. The exact count also shows that
  // the skipped names are passed over without a log line.
  EXPECT_EQ(records.size(), 7u);
  // Newest first: the records of 900, then 800, then the fallbacks of 500.
  EXPECT_EQ(listed.front().saved_at, 900u);
  EXPECT_EQ(listed.back().saved_at, 500u);
}

// Only "r" has a later time (20 against 10), so it must come first while p, q and s stay as the
// folder gave them. A sort that does not keep equal elements in place could break this.
TEST(RecoveryStore, EqualTimesKeepTheListingOrder) {
  folium_testing::TempDir dir;
  for (const char* key : {"p", "q", "r", "s"}) {
    write_file(dir / (std::string(key) + ".pdf"), "%PDF");
    write_file(
        dir / (std::string(key) + ".json"),
        record(key, std::string(R"("name": "n", "saved_at": )") +
                        (std::string(key) == "r" ? "20" : "10") + R"(, "encrypted": false)"));
  }
  // The order of directory_iterator is unspecified, so the expected order is read from the folder
  // itself. If it yields q, r, p, s, the expected keys are r, q, p, s.
  std::vector<std::string> listing_order;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().extension() == ".pdf") listing_order.push_back(e.path().stem().string());
  std::erase(listing_order, "r");
  listing_order.insert(listing_order.begin(), "r");
  std::vector<std::string> keys;
  for (const auto& m : RecoveryStore(dir.path()).list()) keys.push_back(m.key);
  EXPECT_EQ(keys, listing_order);
}

TEST(RecoveryStore, WritesPrivateFilesAndTheExactRecord) {
  folium_testing::TempDir dir;
  // None of the three levels exists yet, so the write has to create them all.
  const fs::path folder = dir / "one" / "two" / "Recovery";
  const RecoveryStore store(folder);
  const RecoveryMeta meta{"17-42-3", "Report \"Q1\".pdf", "/home/u/r.pdf", 1700000000, false};
  ASSERT_TRUE(store.write(meta, bytes_of("%PDF-1.7 body")));
  // The parents made on the way must be as private as the last folder, hence a check of each
  // level.
  for (const fs::path& p : {dir / "one", dir / "one" / "two", folder}) EXPECT_EQ(mode_of(p), 0700u);
  EXPECT_EQ(mode_of(folder / "17-42-3.pdf"), 0600u);
  EXPECT_EQ(mode_of(folder / "17-42-3.json"), 0600u);
  // The text is compared byte for byte: two-space indent, fixed member order, escaped quotes and
  // no newline at the end.
  EXPECT_EQ(folium_testing::read_file(folder / "17-42-3.json"),
            "{\n  \"key\": \"17-42-3\",\n  \"name\": \"Report \\\"Q1\\\".pdf\",\n  \"path\": "
            "\"/home/u/r.pdf\",\n  \"saved_at\": 1700000000,\n  \"encrypted\": false\n}");
  EXPECT_EQ(*store.read("17-42-3"), bytes_of("%PDF-1.7 body"));
  // The copy was written just now, so getting 1700000000 back shows that the record's time wins
  // over the file's.
  EXPECT_EQ(store.list(), std::vector<RecoveryMeta>{meta});
  // No temporary file is left beside the copy.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);

  // A missing path is written as an explicit null; the member is not left out.
  const RecoveryMeta no_path{"k", "n", std::nullopt, 5, true};
  EXPECT_EQ(folium_ui::recovery::meta_text(no_path),
            "{\n  \"key\": \"k\",\n  \"name\": \"n\",\n  \"path\": null,\n  \"saved_at\": 5,\n  "
            "\"encrypted\": true\n}");
  EXPECT_EQ(*folium_ui::recovery::parse_meta(folium_ui::recovery::meta_text(meta)), meta);
}

TEST(RecoveryStore, RefusesKeysThatNameOtherFiles) {
  folium_testing::TempDir dir;
  // From the Recovery folder the key "../outside" would resolve to this file, so it shows whether
  // any of the calls below reached it.
  write_file(dir / "outside.pdf", "secret");
  const RecoveryStore store(dir / "Recovery");
  // The length 3 keeps the NUL inside the last key; without it the string would end there and
  // become the ordinary key "a".
  for (const std::string& key :
       {std::string(), std::string("."), std::string(".."), std::string("../outside"),
        std::string("a/b"), std::string("a\0b", 3)}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(store.write(RecoveryMeta{key, "n", std::nullopt, 1, false}, bytes_of("x")));
    EXPECT_FALSE(store.read(key));
    // remove returns nothing to check, so its refusal is seen in the outside file still being
    // there after the loop.
    store.remove(key);
  }
  EXPECT_EQ(folium_testing::read_file(dir / "outside.pdf"), "secret");
  // The key "." with ".json" appended would make this odd name.
  EXPECT_FALSE(fs::exists(dir / "Recovery" / "..json"));
}

TEST(RecoveryStore, RemoveIsSilentAndRepairKeepsARightKey) {
  folium_testing::TempDir dir;
  const RecoveryStore store(dir.path());
  store.remove("missing");  // nothing to remove: no error, nothing changes
  EXPECT_TRUE(fs::is_empty(dir.path()));

  // Name, time and encryption all differ from what repair_meta is given below; only the key
  // agrees, and that alone must keep the record byte for byte.
  const std::string right =
      record("k", R"("name": "other name", "saved_at": 3, "encrypted": false)");
  write_file(dir / "k.json", right);
  store.repair_meta(RecoveryMeta{"k", "n", "/p", 9, true});
  EXPECT_EQ(folium_testing::read_file(dir / "k.json"), right);

  const RecoveryMeta wanted{"m", "n", "/p", 9, true};
  // The key "z" does not belong to m.json, so the whole record is replaced, not just its key.
  write_file(dir / "m.json", record("z", R"("name": "n", "saved_at": 3, "encrypted": false)"));
  store.repair_meta(wanted);
  EXPECT_EQ(folium_testing::read_file(dir / "m.json"), folium_ui::recovery::meta_text(wanted));
  // With no record at all, repair writes a new one, although no new.pdf exists here.
  store.repair_meta(RecoveryMeta{"new", "n", std::nullopt, 1, false});
  EXPECT_TRUE(fs::exists(dir / "new.json"));

  write_file(dir / "m.pdf", "%PDF");
  // One call must take away both the copy and its record.
  store.remove("m");
  EXPECT_FALSE(fs::exists(dir / "m.pdf"));
  EXPECT_FALSE(fs::exists(dir / "m.json"));
}

TEST(RecoveryStore, DefaultFolderRule) {
  using P = std::optional<fs::path>;
  // The portable folder wins over the local one and gets Recovery directly beneath it, while the
  // local one gets Folium/Recovery. An empty local path counts as none, so no relative folder
  // comes out of it.
  struct Case {
    P portable, local, want;
  } cases[] = {
      {fs::path("/app/FoliumData"), fs::path("/l"), fs::path("/app/FoliumData/Recovery")},
      {std::nullopt, fs::path("/l"), fs::path("/l/Folium/Recovery")},
      {std::nullopt, fs::path(""), std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RecoveryStore::default_dir_for(c.portable, c.local), c.want);
}

TEST(RecoveryStore, AnUnreadableFolderListsNothing) {
  folium_testing::TempDir dir;
  EXPECT_TRUE(RecoveryStore(dir / "absent").list().empty());
  write_file(dir / "file", "x");
  EXPECT_TRUE(RecoveryStore(dir / "file").list().empty());
  // A folder cannot be created beneath a regular file, so the write has to report failure.
  EXPECT_FALSE(RecoveryStore(dir / "file" / "sub")
                   .write(RecoveryMeta{"k", "n", {}, 1, false}, bytes_of("x")));
}

TEST(RecoveryWorker, RunsInOrderAndDrains) {
  std::vector<int> seen;
  {
    // Locals are destroyed in reverse order: the worker goes first and can still drain through
    // `jobs`. `seen` is declared outside the block because tasks write to it until then.
    folium_engine::jobs::Jobs jobs;  // the application's service in the program
    folium_ui::recovery::Worker worker(jobs);
    for (int i = 0; i < 50; ++i) worker.post([&seen, i] { seen.push_back(i); });
    // `seen` has no lock, so it may be read only once drain has reported that the posted tasks are
    // done.
    EXPECT_TRUE(worker.drain(5));
    EXPECT_EQ(seen.size(), 50u);
    worker.post([&seen] { seen.push_back(99); });
  }  // the destructor drains
  // 50 numbers and the late 99 make 51; since 99 is larger than 0 to 49, a sorted list means that
  // posting order was kept.
  ASSERT_EQ(seen.size(), 51u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

}  // namespace
