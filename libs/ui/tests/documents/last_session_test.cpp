// The last session: which tabs are recorded, how the settings text is read back, and
// which files open again at start and where.

#include <gtest/gtest.h>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "folium/ui/app/family_entries.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/documents/last_session.hpp"
#include "folium/ui/documents/family.hpp"

namespace {

namespace fs = std::filesystem;
using folium_ui::FoliumApp;
namespace last_session = folium_ui::last_session;
using nlohmann::json;

// Each test gets its own folder and application. The folder is declared first and so destroyed
// last, which keeps the files in place while the application is torn down.
struct LastSession : ::testing::Test {
  folium_testing::TempDir dir;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  std::string file(const std::string& name, int pages = 1) {
    folium_testing::write_file(dir / name, folium_testing::blank_pdf(pages));
    return (dir / name).string();
  }
  // A new application that read `app`'s settings.
  std::unique_ptr<FoliumApp> next_start() {
    // Only the settings text passes from one application to the other, so whatever the new one
    // reopens must have survived being written and read back.
    auto next = FoliumApp::create();
    next->restore(app->persist());
    return next;
  }
  std::vector<std::string> open_paths(const FoliumApp& a) {
    std::vector<std::string> out;
    // A document without a path gives an empty string, so the positions still match the tabs.
    for (const auto& v : views_of(a.tabs)) out.push_back(a.session.get(v.doc)->path.value_or(""));
    return out;
  }
};

TEST_F(LastSession, RecordsSixtyFourTabsWithPagesAndReopensThem) {
  app->prefs.reopen_last_session = true;
  std::vector<std::string> paths;
  // Seventy files go past the limit of 64, so f64.pdf to f69.pdf must drop out of the record.
  for (int i = 0; i < 70; ++i) {
    paths.push_back(file("f" + std::to_string(i) + ".pdf", 3));
    opener_of(*app).open_path(paths.back());
  }
  // Pages count from 0, so 2 is the last page of a three-page file. Tab 1 is among the 64 that are
  // kept, so it can be recorded as the active one.
  app->tabs[1]->view.page = 2;
  app->active_tab = 1;
  const auto record = last_session::open_session(*app);
  ASSERT_EQ(record.files.size(), 64u);
  // The tabs opened first are kept, not the newest ones.
  EXPECT_EQ(record.files[63].path, paths[63]);
  EXPECT_EQ(record.active, std::optional<std::string>(paths[1]));

  auto next = next_start();
  last_session::reopen_last_files(*next, {});
  // Reopening uses the record up: it is empty afterwards.
  EXPECT_TRUE(document_files_of(*next).sessions().last.files.empty());
  ASSERT_EQ(next->tabs.size(), 64u);
  EXPECT_EQ(open_paths(*next), std::vector<std::string>(paths.begin(), paths.begin() + 64));
  EXPECT_EQ(next->tabs[1]->view.page, 2u);
  EXPECT_EQ(next->active_tab, std::optional<std::size_t>(1));
}

TEST_F(LastSession, AFilelessTabIsNotRecordedAndOffWritesNull) {
  app->prefs.reopen_last_session = true;
  opener_of(*app).open_path(file("a.pdf"));
  const std::string body = folium_testing::blank_pdf();
  // The created document becomes the active tab but has no path. The record therefore holds one
  // file and no active entry, which is written as null.
  ASSERT_TRUE(opener_of(*app).open_created_bytes("new.pdf", folium_testing::buffer_of(body)));
  const auto record = last_session::open_session(*app);
  ASSERT_EQ(record.files.size(), 1u);
  EXPECT_FALSE(record.active);
  EXPECT_TRUE(json::parse(app->persist())["last_session"]["active"].is_null());

  // With the setting off the whole record is null rather than an empty list, and the next start
  // opens nothing.
  app->prefs.reopen_last_session = false;
  EXPECT_TRUE(json::parse(app->persist())["last_session"].is_null());
  auto next = next_start();
  last_session::reopen_last_files(*next, {});
  EXPECT_TRUE(next->tabs.empty());
}

TEST_F(LastSession, ReadsPagesAndPathsLeniently) {
  const std::string a = file("a.pdf", 3);
  struct Case {
    json page;
    // The page index expected in a three-page file: 99 is brought back to the last page, 2, while
    // a negative, fractional or text value gives 0.
    std::uint64_t shown;
  } cases[] = {{json(1), 1}, {json(99), 2}, {json(-1), 0}, {json(2.5), 0}, {json("x"), 0}};
  json files = json::array();
  // An empty path, a missing path and an entry that is no object are dropped, which leaves just
  // the entries made from the cases.
  files.push_back({{"path", ""}, {"page", 1}});
  files.push_back({{"page", 1}});
  files.push_back(json(3));
  for (const auto& c : cases) files.push_back({{"path", a}, {"page", c.page}});
  // The active entry is a number instead of a path. It is read as no active file and does not
  // spoil the rest.
  json settings = {{"reopen_last_session", true},
                   {"last_session", {{"files", files}, {"active", 7}}}};
  app->restore(settings.dump());
  ASSERT_EQ(document_files_of(*app).sessions().last.files.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The entries name the same file, and opening a path twice only brings its tab forward. Each
    // entry therefore gets an application of its own.
    auto one = FoliumApp::create();
    one->prefs.reopen_last_session = true;
    document_files_of(*one).sessions().last.files = {document_files_of(*app).sessions().last.files[i]};
    last_session::reopen_last_files(*one, {});
    ASSERT_EQ(one->tabs.size(), 1u);
    EXPECT_EQ(one->tabs[0]->view.page, cases[i].shown) << cases[i].page;
  }
  EXPECT_FALSE(document_files_of(*app).sessions().last.active);
}

TEST_F(LastSession, SkipsCommandLineFilesCopiesOnOfferAndOpenTabs) {
  app->prefs.reopen_last_session = true;
  const std::string cli = file("cli.pdf");
  const std::string copied = file("copied.pdf");
  const std::string open_now = file("open.pdf");
  const std::string plain = file("plain.pdf");
  document_files_of(*app).sessions().last.files = {{cli, 0}, {copied, 0}, {open_now, 0}, {plain, 0}};
  document_files_of(*app).sessions().last.active = plain;
  // A recovery copy of copied.pdf is on offer, so reopening leaves that file out.
  document_files_of(*app).recovery().metas.push_back({"1-1-1", "copied.pdf", copied, 1, false});
  opener_of(*app).open_path(open_now);
  app->active_tab.reset();
  last_session::reopen_last_files(*app, {cli});
  opener_of(*app).open_path(cli);  // the creator then opens the command line's files
  // open.pdf was there before, plain.pdf is the one file reopened, and cli.pdf comes from the call
  // just above. Had reopening taken cli.pdf as well, it would stand before plain.pdf, as it does
  // in the record.
  EXPECT_EQ(open_paths(*app), (std::vector<std::string>{open_now, plain, cli}));
}

TEST_F(LastSession, ARelativePathIsComparedAsStoredAndOpenedFromTheCurrentFolder) {
  file("rel.pdf", 2);
  // The current folder belongs to the whole process. It is put back before the first ASSERT,
  // because a failed ASSERT returns early and would leave later tests in a folder that is about to
  // be removed.
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  app->prefs.reopen_last_session = true;
  document_files_of(*app).sessions().last.files = {{"rel.pdf", 1}};
  // The active path matches because it is compared with the entry as stored, "rel.pdf" with
  // "rel.pdf", before any resolving.
  document_files_of(*app).sessions().last.active = "rel.pdf";
  last_session::reopen_last_files(*app, {});
  // The new record is taken while the folder is still the current one, since relative paths are
  // resolved against it. It holds the full path and so no longer depends on where the program
  // starts.
  const auto recorded = last_session::open_session(*app);
  fs::current_path(before);
  ASSERT_EQ(app->tabs.size(), 1u);
  EXPECT_EQ(app->tabs[0]->view.page, 1u);
  EXPECT_EQ(app->active_tab, std::optional<std::size_t>(0));
  EXPECT_EQ(recorded.files[0].path, (dir / "rel.pdf").string());
}

TEST_F(LastSession, OnlyTheFirstPasswordPromptIsKept) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  app->prefs.reopen_last_session = true;
  const std::string plain = file("plain.pdf");
  std::vector<std::string> locked;
  for (const char* name : {"l1.pdf", "l2.pdf"}) {
    locked.push_back((dir / name).string());
    // The user password "u" is not empty, so the file cannot be opened without asking.
    ASSERT_EQ(
        folium_testing::run_tool({"qpdf", "--encrypt", "u", "o", "256", "--", plain, locked.back()})
            .exit_code,
        0);
  }
  // The unlocked file comes last, to show that the locked ones before it do not stop the
  // reopening.
  document_files_of(*app).sessions().last.files = {{locked[0], 0}, {locked[1], 0}, {plain, 0}};
  last_session::reopen_last_files(*app, {});
  ASSERT_TRUE(document_files_of(*app).passwords().password_prompt);
  // The second locked file neither replaces the prompt nor gets a tab.
  EXPECT_EQ(document_files_of(*app).passwords().password_prompt->path, std::optional<std::string>(locked[0]));
  EXPECT_EQ(open_paths(*app), std::vector<std::string>{plain});
}

TEST_F(LastSession, QuittingWritesTheRecordTakenWhenTheCloseBegan) {
  app->prefs.reopen_last_session = true;
  const std::string a = file("a.pdf");
  opener_of(*app).open_path(a);
  // The record has to be taken while the tab is still open. After the tabs are closed the live
  // state is empty, as the end of this test shows once stored_current is off again.
  document_files_of(*app).sessions().stored =
      last_session::open_session(*app);       // the close flow, before it closes any tab
  document_files_of(*app).sessions().stored_current = true;         // quitting
  app->session.close(app->tabs[0]->view.doc);
  app->tabs.clear();
  const auto written = json::parse(app->persist())["last_session"];
  ASSERT_EQ(written["files"].size(), 1u);
  EXPECT_EQ(written["files"][0]["path"], a);
  EXPECT_EQ(written["active"], a);
  document_files_of(*app).sessions().stored_current = false;  // not quitting: the live tabs
  EXPECT_TRUE(json::parse(app->persist())["last_session"]["files"].empty());
}

TEST(LastSessionPaths, AbsoluteKeepsEmptyAndResolvesRelative) {
  EXPECT_EQ(folium_ui::last_session::absolute(""), "");
  // A path that is absolute already comes back unchanged, with its ".." left in. Only a relative
  // one is joined to the current folder.
  EXPECT_EQ(folium_ui::last_session::absolute("/a/../b.pdf"), "/a/../b.pdf");
  EXPECT_EQ(folium_ui::last_session::absolute("x/y.pdf"),
            (fs::current_path() / "x/y.pdf").string());
}

}  // namespace
