// The change watch: the poller's settling and completeness checks on real files, and the
// application with its real thread reloading or flagging tabs.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/documents/saving.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/opening.hpp"
#include "loom/ui/gui/harness.hpp"
#include "folium/ui/documents/family.hpp"

namespace {

namespace fs = std::filesystem;
using folium_ui::FoliumApp;
using namespace folium_ui::file_watch;
namespace file_watch = folium_ui::file_watch;
namespace saving = folium_ui::saving;

// Rewrites a file so that its stamp surely changes (another size, a later time).
void rewrite(const fs::path& p, const std::string& body, int step = 1) {
  // The write comes first because it sets the file's time itself. The time is then pushed forward
  // from that value, so two writes within one tick of the file system's clock still get different
  // stamps, even at equal size.
  folium_testing::write_file(p, body);
  const auto t = fs::last_write_time(p) + std::chrono::seconds(step);
  fs::last_write_time(p, t);
}

// The poller is driven by hand, one tick at a time and without a thread, so the test can tell the
// tick that first sees a new stamp from the one that finds it unchanged and reads the file.
TEST(Watcher, ReportsAChangeOnlyOnceItHasSettledAndIsComplete) {
  folium_testing::TempDir dir;
  const fs::path file = dir / "a.pdf";
  folium_testing::write_file(file, folium_testing::blank_pdf());
  Watcher w;
  const folium_engine::DocId doc(4);
  // The entry starts with the file's present stamp, so the first tick has nothing to compare as
  // new.
  w.set({Watched{file.string(), Stamp::at(file.string()), doc}});
  EXPECT_TRUE(w.tick().changes.empty());

  struct Case {
    std::string name;
    std::string body;
    bool reported;
  } cases[] = {
      {"a complete file", folium_testing::blank_pdf(2), true},
      {"an empty file", "", false},
      {"no end marker in the last 1024 bytes",
       folium_testing::blank_pdf(3) + std::string(1100, ' '), false},
      {"an end marker just inside the tail", folium_testing::blank_pdf(3) + std::string(1000, ' '),
       true},
      {"shorter than the marker", "%%EO", false},
  };
  int step = 1;
  // The padded cases sit on either side of the 1024-byte tail: 1100 trailing spaces push the end
  // marker out of it, while 1000 leave 24 bytes, enough for the marker. The cases share one
  // watcher, so each also starts from the version the previous one left behind, reported or not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rewrite(file, c.body, step++);
    const auto first = w.tick();  // seen once: pending
    EXPECT_TRUE(first.busy);
    EXPECT_TRUE(first.changes.empty());
    const auto second = w.tick();  // seen twice: settled
    // This has to stop the test on a mismatch, because the first change is indexed just below.
    ASSERT_EQ(second.changes.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(second.changes[0].doc, doc);
      EXPECT_EQ(std::string(second.changes[0].bytes->begin(), second.changes[0].bytes->end()),
                c.body);
    }
    // Either way the new version is the one later changes are compared with.
    EXPECT_EQ(w.entries()[0].known, Stamp::at(file.string()));
    // A third tick stays quiet for rejected versions too: an incomplete file is dropped once and
    // not read again until its stamp changes.
    EXPECT_TRUE(w.tick().changes.empty());
  }
}

TEST(Watcher, ASlowWriterIsReadOnceItStops) {
  folium_testing::TempDir dir;
  const fs::path file = dir / "a.pdf";
  folium_testing::write_file(file, folium_testing::blank_pdf());
  Watcher w;
  w.set({Watched{file.string(), Stamp::at(file.string()), folium_engine::DocId(1)}});
  const std::string full = folium_testing::blank_pdf(4);
  // Each cut has another size and gets just one tick, so no stamp is ever seen twice and the wait
  // starts over with every write. The last cut lacks only the final 3 bytes.
  for (std::size_t cut : {full.size() / 3, full.size() / 2, full.size() - 3}) {
    rewrite(file, full.substr(0, cut));
    const auto t = w.tick();
    EXPECT_TRUE(t.busy);
    EXPECT_TRUE(t.changes.empty());
  }
  rewrite(file, full);
  // The finished file needs the same two ticks as any other change: the first only notes the new
  // stamp, the second reports it.
  EXPECT_TRUE(w.tick().changes.empty());
  EXPECT_EQ(w.tick().changes.size(), 1u);
}

TEST(Watcher, AGoneFileIsNothingUntilItComesBackChanged) {
  folium_testing::TempDir dir;
  const fs::path file = dir / "a.pdf";
  folium_testing::write_file(file, folium_testing::blank_pdf());
  const auto original = Stamp::at(file.string());
  Watcher w;
  w.set({Watched{file.string(), original, folium_engine::DocId(1)}});
  fs::remove(file);
  // Three ticks are more than the two a change needs to settle, so a missing file is shown not to
  // settle as a change. Its known stamp stays, and the file that comes back is compared with it.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.tick().changes.empty());
  EXPECT_EQ(w.entries()[0].known, original);
  rewrite(file, folium_testing::blank_pdf(2));
  (void)w.tick();
  EXPECT_EQ(w.tick().changes.size(), 1u);

  // A new list keeps a matching entry's known stamp when it brings none, drops the rest.
  w.set({Watched{file.string(), std::nullopt, folium_engine::DocId(1)},
         Watched{(dir / "b.pdf").string(), std::nullopt, folium_engine::DocId(2)}});
  // The stamp kept here is the one taken over when the two-page file was reported, not the one the
  // entry was first set with.
  EXPECT_EQ(w.entries()[0].known, Stamp::at(file.string()));
  w.set({});
  EXPECT_TRUE(w.entries().empty());
}

// Runs the watch step of a whole application against real files, without a window. The members'
// order matters: the application is destroyed before the harness whose context it points to, and
// the folder goes last.
struct Watching : ::testing::Test {
  folium_testing::TempDir dir;
  loom_ui::gui::Harness harness;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  void SetUp() override { app->ctx = &harness.ctx(); }
  std::string open(const std::string& name, int pages = 1) {
    const auto path = dir / name;
    folium_testing::write_file(path, folium_testing::blank_pdf(pages));
    opener_of(*app).open_path(path.string());
    return path.string();
  }
  // Runs the frame's watch step until `done` or `seconds` have passed.
  bool frames_until(const std::function<bool()>& done, double seconds = 2.0) {
    // The result is false only when the time runs out, so tests that expect no reload wait the
    // full period and then check for false.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      file_watch::watch_files(*app);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST_F(Watching, AnOutsideSaveReloadsACleanTabAndFlagsAnUnsavedOne) {
  const auto a = open("a.pdf");
  const auto b = open("b.pdf");
  // The flag is set directly, with no edit made, which is enough to make the second tab count as
  // unsaved.
  app->session.get_mut(app->tabs[1]->view.doc)->modified = true;
  const auto old_b = app->tabs[1]->view.doc;
  // The first step starts the thread and sends it both files before either is rewritten.
  file_watch::watch_files(*app);
  EXPECT_EQ(document_files_of(*app).watch().threads_started, 1u);
  EXPECT_EQ(document_files_of(*app).watch().sent.size(), 2u);
  rewrite(a, folium_testing::blank_pdf(3));
  rewrite(b, folium_testing::blank_pdf(3));
  EXPECT_TRUE(frames_until([&] { return app->tabs[0]->view.page_count == 3; }));
  EXPECT_TRUE(frames_until(
      [&] { return document_files_of(*app).tab_notices()[app->tabs[1]->view.doc].file_changed; }));
  // The same id and the old page count show that the flagged tab still holds the document it had.
  EXPECT_EQ(app->tabs[1]->view.doc, old_b);
  EXPECT_EQ(app->tabs[1]->view.page_count, 1u);
  EXPECT_EQ(app->tabs.size(), 2u);
  EXPECT_EQ(document_files_of(*app).watch().threads_started, 1u);

  // The user asks for the reload from the notice.
  document_files_of(*app).watch().reload_request = old_b;
  // A requested reload is done within this one call, so no frames have to be waited for.
  file_watch::watch_files(*app);
  EXPECT_EQ(app->tabs[1]->view.page_count, 3u);
  // The id is read from the tab again instead of using the old one, so the check also holds if the
  // reload gave the document a new id.
  EXPECT_FALSE(document_files_of(*app).tab_notices()[app->tabs[1]->view.doc].file_changed);
}

TEST_F(Watching, OurOwnSaveIsNotReloaded) {
  const auto a = open("a.pdf");
  file_watch::watch_files(*app);
  const auto id = app->tabs[0]->view.doc;
  ASSERT_TRUE(frames_until([&] { return !document_files_of(*app).watch().sent.empty(); }));
  // Saving a change rewrites the file (a new stamp); the watcher must take it for our own
  // version.
  const auto before = Stamp::at(a);
  // The pause lets the save get a later write time, so its stamp differs from the earlier one even
  // if the size happens to be equal.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(app->apply_edit(folium_engine::Edit::RotatePages{{0}, 90}));
  ASSERT_TRUE(saving::save_doc_to(*app, id, a));
  ASSERT_NE(Stamp::at(a), before);
  // The save itself must record the new stamp: no watch step has run since, and the next one would
  // otherwise meet an unknown version.
  EXPECT_EQ(document_files_of(*app).known().at(id.value), *Stamp::at(a));
  // A reload would put new bytes into the document.
  const auto* saved_bytes = app->session.get(id)->bytes.get();
  EXPECT_FALSE(frames_until([&] { return app->session.get(id)->bytes.get() != saved_bytes; }, 0.8));
  EXPECT_FALSE(document_files_of(*app).tab_notices()[app->tabs[0]->view.doc].file_changed);
  // Someone else's write afterwards is still noticed.
  rewrite(a, folium_testing::blank_pdf(2));
  EXPECT_TRUE(frames_until([&] { return app->tabs[0]->view.page_count == 2; }));
}

TEST_F(Watching, OffMeansNoThreadAndNoReload) {
  app->prefs.reload_changed_files = false;
  const auto a = open("a.pdf");
  file_watch::watch_files(*app);
  EXPECT_TRUE(file_watch::watched(*app).empty());
  rewrite(a, folium_testing::blank_pdf(2));
  EXPECT_FALSE(frames_until([&] { return app->tabs[0]->view.page_count == 2; }, 0.7));
  EXPECT_EQ(document_files_of(*app).watch().threads_started, 0u);
  // Switched on again, watching resumes.
  app->prefs.reload_changed_files = true;
  // The step of 2 puts this version's time after the previous one's, which was pushed ahead by 1
  // second. Its 3 pages also tell it apart from the 2-page version written while watching was off.
  rewrite(a, folium_testing::blank_pdf(3), 2);
  EXPECT_TRUE(frames_until([&] { return app->tabs[0]->view.page_count == 3; }));
}

TEST_F(Watching, AClosedTabDropsItsStampAndAGoneFileCannotBeReloaded) {
  const auto a = open("a.pdf");
  open("b.pdf");
  file_watch::watch_files(*app);
  // The id is copied first, because the tab that holds it is removed before the session closes the
  // document.
  const auto closed = app->tabs[1]->view.doc;
  ASSERT_TRUE(document_files_of(*app).known().contains(closed.value));
  app->tabs.pop_back();
  app->session.close(closed);
  file_watch::watch_files(*app);
  EXPECT_FALSE(document_files_of(*app).known().contains(closed.value));
  ASSERT_EQ(document_files_of(*app).watch().sent.size(), 1u);

  fs::remove(a);
  // The request names a tab whose file no longer exists: the same call answers it with a notice
  // and keeps the tab open.
  document_files_of(*app).watch().reload_request = app->tabs[0]->view.doc;
  file_watch::watch_files(*app);
  EXPECT_EQ(app->notice.text,
            std::optional<std::string>("Couldn't read a.pdf: No such file or directory"));
  EXPECT_EQ(app->tabs.size(), 1u);
}

TEST_F(Watching, WithoutAContextNothingStartsAndTheNextFrameTriesAgain) {
  // Undoes what the fixture's setup did, so the file is opened and the first watch step runs with
  // no context.
  app->ctx = nullptr;
  open("a.pdf");
  file_watch::watch_files(*app);
  EXPECT_EQ(document_files_of(*app).watch().threads_started, 0u);
  EXPECT_TRUE(document_files_of(*app).watch().sent.empty());
  app->ctx = &harness.ctx();
  // The tab opened earlier is picked up as it is, without being opened again.
  file_watch::watch_files(*app);
  EXPECT_EQ(document_files_of(*app).watch().threads_started, 1u);
  EXPECT_EQ(document_files_of(*app).watch().sent.size(), 1u);
}

}  // namespace
