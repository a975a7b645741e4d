// Crash recovery in the application: when copies are made and under which key, which go
// with a save or a clean close, and how copies left behind come back as tabs.

#include <gtest/gtest.h>

#include "folium/testing/log_capture.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/app/create.hpp"
#include "folium/ui/documents/family.hpp"

namespace {

namespace fs = std::filesystem;
using folium_ui::FoliumApp;
using namespace folium_ui::recovery;

using folium_testing::bytes_of;

// Drives the recovery service with a made-up clock and process id, so that keys and times can be
// predicted. The usual path is enable with a store, an edit, then an autosave call whose copy a
// worker writes to folder. Tests read the files back through on_disk. Members are built in the
// order declared, so dir must stay ahead of folder, whose initial value uses it.
struct Recovery : ::testing::Test {
  folium_testing::TempDir dir;
  fs::path folder = dir / "Recovery";
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  std::uint64_t clock = 1000;

  // The clock is read through this at each call, so a test can move time on by assigning to the
  // member.
  void SetUp() override {
    document_files_of(*app).recovery().clock = [this] { return clock; };
    document_files_of(*app).recovery().pid = [] { return 77L; };
  }
  std::string write(const std::string& name, const std::string& body) {
    folium_testing::write_file(dir / name, body);
    return (dir / name).string();
  }
  // Opens a file and returns its document id.
  folium_engine::DocId open(const std::string& name, int pages = 1) {
    opener_of(*app).open_path(write(name, folium_testing::blank_pdf(pages)));
    return app->tabs.back()->view.doc;
  }
  // Both changes matter: modified marks unsaved work, while a new generation tells the service
  // that the last copy is out of date. A recovered document, for example, is modified but is not
  // copied again until its generation moves.
  void edit(folium_engine::DocId id) {
    auto* doc = app->session.get_mut(id);
    doc->modified = true;
    ++doc->generation;
  }
  // Imitates what a save does for recovery without writing the document's file.
  void saved(folium_engine::DocId id) {
    app->session.get_mut(id)->modified = false;
    document_files_of(*app).recovery().forget(id);
  }
  // Copies are written by a worker, so it has to finish before the folder is read. Without a store
  // there is no worker to wait for. A separate store does the listing, so the result reflects the
  // files and not the service's own state.
  std::vector<RecoveryMeta> on_disk() {
    EXPECT_TRUE(document_files_of(*app).recovery().worker == nullptr || document_files_of(*app).recovery().worker->drain(10));
    return RecoveryStore(folder).list();
  }
};

TEST_F(Recovery, CopiesOncePerMinuteOfInputTimeUnderOneKey) {
  document_files_of(*app).recovery().enable(RecoveryStore(folder));
  EXPECT_FALSE(app->dialog);  // nothing to offer
  const auto id = open("a.pdf");
  edit(id);
  edit(id);  // two edits in the same minute
  for (double t : {0.0, 30.0, 59.99}) document_files_of(*app).recovery().autosave_step(t);
  EXPECT_TRUE(on_disk().empty());
  document_files_of(*app).recovery().autosave_step(60.5);  // the first frame at or past a minute
  auto copies = on_disk();
  ASSERT_EQ(copies.size(), 1u);
  // A key is the clock at the first copy, the process id and the document id, joined by dashes;
  // the document with id 3 would get "1000-77-3".
  const std::string key = "1000-77-" + std::to_string(id.value);
  EXPECT_EQ(copies[0], (RecoveryMeta{key, "a.pdf", (dir / "a.pdf").string(), 1000, false}));
  // edit changes only the bookkeeping, so the copied bytes still equal the blank page.
  EXPECT_EQ(folium_testing::read_file(folder / (key + ".pdf")), folium_testing::blank_pdf());

  // This clock only stamps the copies. The minute between them is measured on the time passed to
  // autosave_step.
  clock = 1100;
  edit(id);
  document_files_of(*app).recovery().autosave_step(120.0);  // less than a minute after the last copy's frame
  EXPECT_EQ(on_disk()[0].saved_at, 1000u);
  // The last copy was made at 60.5, so 120.5 is exactly one minute later and the copy is due.
  document_files_of(*app).recovery().autosave_step(120.5);
  copies = on_disk();
  ASSERT_EQ(copies.size(), 1u);  // the same key, overwritten
  EXPECT_EQ(copies[0].key, key);
  EXPECT_EQ(copies[0].saved_at, 1100u);
  // autosave_now does not wait for the minute, but it still skips a document whose generation has
  // already been copied.
  document_files_of(*app).recovery().autosave_now();  // unchanged since its copy: nothing new
  clock = 1200;
  EXPECT_EQ(on_disk()[0].saved_at, 1100u);

  saved(id);  // a save deletes the copy
  EXPECT_TRUE(on_disk().empty());
  edit(id);
  document_files_of(*app).recovery().autosave_now();
  copies = on_disk();
  ASSERT_EQ(copies.size(), 1u);
  // Forgetting the old copy also dropped its key, so the next one is built from the current clock,
  // 1200.
  EXPECT_EQ(copies[0].key, "1200-77-" + std::to_string(id.value));
}

// The wait tells how long the caller may sleep before a frame is needed to make the copy; nullopt
// means that no copy is pending.
TEST_F(Recovery, AnUncopiedChangeNamesTheTimeItsCopyIsDue) {
  const auto id = open("a.pdf");
  edit(id);
  EXPECT_EQ(document_files_of(*app).recovery().autosave_wait(10), std::nullopt);  // no store, no copies
  document_files_of(*app).recovery().enable(RecoveryStore(folder));
  // Each step: the frame's time, whether the document changes before it, the wait asked
  // for after the frame's autosave step (none: every change is copied).
  struct Step {
    double at;
    bool change;
    std::optional<double> wait;
  };
  // The first copy is due at 60, so at 10 the wait is 50, and at 59.5 the remaining half second is
  // raised to 1. The copy at 60.5 moves the next due time to 120.5, so a change seen at 100 waits
  // 20.5 and is copied at 121.
  const Step steps[] = {
      {10, false, 50},             // the change waits for the first minute
      {59.5, false, 1},            // never less than a second: no loop of empty frames
      {60.5, false, std::nullopt}, // copied at this frame
      {90, false, std::nullopt},   // nothing changed since
      {100, true, 20.5},           // a minute after the last copy
      {121, false, std::nullopt},
  };
  for (const Step& step : steps) {
    if (step.change) edit(id);
    // The step runs before the wait is asked for, so a copy due at this very frame no longer
    // counts as pending.
    document_files_of(*app).recovery().autosave_step(step.at);
    EXPECT_EQ(document_files_of(*app).recovery().autosave_wait(step.at), step.wait) << step.at;
  }
  // Two copies were made, but under one key, so one remains on disk.
  EXPECT_EQ(on_disk().size(), 1u);
  saved(id);  // saved work needs no copy
  EXPECT_EQ(document_files_of(*app).recovery().autosave_wait(130), std::nullopt);
}

TEST_F(Recovery, ACleanCloseRemovesThisRunsCopiesOnly) {
  // Stands for a copy left by an earlier run. It must be on disk before enable, which lists the
  // folder and offers what it finds.
  ASSERT_TRUE(RecoveryStore(folder).write(RecoveryMeta{"1-1-1", "old.pdf", std::nullopt, 1, false},
                                          bytes_of(folium_testing::blank_pdf())));
  document_files_of(*app).recovery().enable(RecoveryStore(folder));
  EXPECT_EQ(app->dialog, folium_ui::Dialog{folium_ui::DialogId{"Recovery"}});
  ASSERT_EQ(document_files_of(*app).recovery().metas.size(), 1u);
  const auto a = open("a.pdf");
  const auto b = open("b.pdf");
  edit(a);
  edit(b);
  // Copies both documents at once, which with the old copy makes three.
  document_files_of(*app).recovery().autosave_now();
  ASSERT_EQ(on_disk().size(), 3u);

  document_files_of(*app).recovery().shutdown();  // unsaved work: every copy stays
  EXPECT_EQ(on_disk().size(), 3u);

  // The flags are cleared directly instead of through saved, which would forget the copies itself
  // and leave shutdown nothing to remove.
  app->session.get_mut(a)->modified = false;
  app->session.get_mut(b)->modified = false;
  document_files_of(*app).recovery().shutdown();
  const auto left = on_disk();
  ASSERT_EQ(left.size(), 1u);
  // The earlier run's copy has not been recovered or discarded, so a clean close must leave it for
  // the next start.
  EXPECT_EQ(left[0].key, "1-1-1");
}

// Covers a copy without an original path, one with a path, and a damaged file that has no record
// beside it.
TEST_F(Recovery, ARecoveredCopyOpensUnsavedWithItsRecordsPath) {
  const RecoveryStore store(folder);
  ASSERT_TRUE(store.write(RecoveryMeta{"5-1-1", "draft.pdf", std::nullopt, 5, false},
                          bytes_of(folium_testing::blank_pdf(2))));
  ASSERT_TRUE(store.write(RecoveryMeta{"6-1-2", "kept.pdf", "/docs/kept.pdf", 6, false},
                          bytes_of(folium_testing::blank_pdf())));
  folium_testing::write_file(folder / "7-1-3.pdf", "not a pdf at all");
  document_files_of(*app).recovery().enable(store);
  // The damaged file counts too: a PDF without a record is listed under a fallback one.
  ASSERT_EQ(document_files_of(*app).recovery().metas.size(), 3u);

  // The unknown key comes first and must not stop the others. The damaged copy fails with a
  // notice, while the two good ones open.
  document_files_of(*app).recovery().recover({"no-such-key", "5-1-1", "6-1-2", "7-1-3"});
  // The list is emptied even of the copy that failed to open, though its file stays on disk.
  EXPECT_TRUE(document_files_of(*app).recovery().metas.empty());
  ASSERT_EQ(app->tabs.size(), 2u);
  EXPECT_TRUE(app->document_requested);
  const auto* draft = app->session.get(app->tabs[0]->view.doc);
  const auto* kept = app->session.get(app->tabs[1]->view.doc);
  EXPECT_EQ(draft->name, "draft.pdf");
  // The draft had no original path, so it must not take on the path of its copy in the recovery
  // folder.
  EXPECT_FALSE(draft->path);
  EXPECT_TRUE(draft->modified);
  EXPECT_EQ(kept->path, std::optional<std::string>("/docs/kept.pdf"));
  // The document keeps the key of the copy it came from, and this is how a later save finds the
  // right file to delete.
  EXPECT_EQ(document_files_of(*app).recovery().keys.at(app->tabs[0]->view.doc.value), "5-1-1");
  ASSERT_TRUE(app->notice.text);
  EXPECT_TRUE(app->notice.text->starts_with("Couldn't recover 7-1-3.pdf: ")) << *app->notice.text;
  // Not copied again until edited.
  document_files_of(*app).recovery().autosave_now();
  // The two recovered copies and the damaged one are still there; opening a copy does not delete
  // it.
  EXPECT_EQ(on_disk().size(), 3u);
  EXPECT_EQ(folium_testing::read_file(folder / "5-1-1.pdf"), folium_testing::blank_pdf(2));
  // The fallback record of the damaged copy was not repaired: it did not open.
  EXPECT_FALSE(fs::exists(folder / "7-1-3.json"));
  // Saving the recovered document forgets the copy it came from.
  saved(app->tabs[0]->view.doc);
  // Left are 6-1-2, which is still unsaved, and the damaged 7-1-3.
  EXPECT_EQ(on_disk().size(), 2u);
  EXPECT_FALSE(fs::exists(folder / "5-1-1.pdf"));
}

TEST_F(Recovery, DiscardRemovesTheOfferedFiles) {
  const RecoveryStore store(folder);
  ASSERT_TRUE(store.write(RecoveryMeta{"5-1-1", "d.pdf", std::nullopt, 5, false},
                          bytes_of(folium_testing::blank_pdf())));
  document_files_of(*app).recovery().enable(store);
  // Discarding must clear both the offered list and the files, or the copy would be offered again
  // at the next start.
  document_files_of(*app).recovery().discard({"5-1-1"});
  EXPECT_TRUE(document_files_of(*app).recovery().metas.empty());
  EXPECT_TRUE(on_disk().empty());
  EXPECT_FALSE(fs::exists(folder / "5-1-1.pdf"));
}

TEST_F(Recovery, APasswordCopyWaitsForItsPromptAndComesBackWhenCancelled) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::string plain = write("plain.pdf", folium_testing::blank_pdf());
  // The file needs a password to open, so recovering its copy has to go through the prompt.
  const auto made = folium_testing::run_tool(
      {"qpdf", "--encrypt", "user", "owner", "256", "--", plain, (dir / "locked.pdf").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const RecoveryStore store(folder);
  const RecoveryMeta meta{"9-1-1", "locked.pdf", "/docs/locked.pdf", 9, false};
  ASSERT_TRUE(store.write(meta, bytes_of(folium_testing::read_file(dir / "locked.pdf"))));
  document_files_of(*app).recovery().enable(store);

  document_files_of(*app).recovery().recover({"9-1-1"});
  ASSERT_TRUE(document_files_of(*app).passwords().password_prompt);
  // The prompt carries the whole record, so the copy can be finished after the right password or
  // offered again after a cancel.
  EXPECT_EQ(document_files_of(*app).passwords().password_prompt->recovery, meta);
  EXPECT_TRUE(app->tabs.empty());
  document_files_of(*app).recovery().prompt_cancelled();
  EXPECT_FALSE(document_files_of(*app).passwords().password_prompt);
  // Cancelling puts the same record back on the list, which is what lets the second recover below
  // find it.
  EXPECT_EQ(document_files_of(*app).recovery().metas, std::vector<RecoveryMeta>{meta});

  // With the password given the copy opens and its record is repaired as encrypted.
  document_files_of(*app).recovery().recover({"9-1-1"});
  // Copied out so that the values stay usable whatever happens to the prompt during the next two
  // calls.
  auto prompt = *document_files_of(*app).passwords().password_prompt;
  // Opening and finishing are called one after the other here, without submit_password. finish
  // must come second, since it works on the document just opened.
  ASSERT_TRUE(opener_of(*app).try_open(prompt.name, prompt.path, prompt.bytes, "user", true));
  document_files_of(*app).recovery().finish(*prompt.recovery);
  ASSERT_EQ(app->tabs.size(), 1u);
  const auto* doc = app->session.get(app->tabs[0]->view.doc);
  // The path is the one in the record, not that of the copy in the recovery folder.
  EXPECT_EQ(doc->path, std::optional<std::string>("/docs/locked.pdf"));
  EXPECT_TRUE(doc->modified);
  const auto listed = on_disk();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_FALSE(listed[0].encrypted);  // a right key is left as it was
}

// Until enable is given a store, every recovery call must do nothing, even with an edited document
// open and a minute gone by.
TEST_F(Recovery, NoStoreWithoutAFolderOrWithAForeignOne) {
  const auto id = open("a.pdf");
  edit(id);
  document_files_of(*app).recovery().autosave_step(61);
  document_files_of(*app).recovery().autosave_now();
  document_files_of(*app).recovery().recover({"x"});
  document_files_of(*app).recovery().shutdown();
  EXPECT_FALSE(document_files_of(*app).recovery().worker);
  EXPECT_FALSE(fs::exists(folder));

  fs::create_directory(dir / "elsewhere");
  // The link leads to a real, usable folder, so it is refused for being a link and not for being
  // unreachable.
  fs::create_directory_symlink(dir / "elsewhere", folder);
  (void)folium_testing::captured_log().take();
  document_files_of(*app).recovery().enable(RecoveryStore(folder));
  // Refusing leaves the store unset, which keeps recovery off, and the reason goes to the log.
  EXPECT_FALSE(document_files_of(*app).recovery().store);
  EXPECT_EQ(
      folium_testing::captured_log().containing("is a link or belongs to another user").size(), 1u);
}

TEST_F(Recovery, AFailedCopyIsLoggedAndNotRetriedUntilAChange) {
  // A plain file sits where a parent folder is needed, so the recovery folder cannot be created.
  // enable does not report this; it shows when the worker tries to write.
  folium_testing::write_file(dir / "blocker", "a file where the folder should be");
  folder = dir / "blocker" / "Recovery";
  document_files_of(*app).recovery().enable(RecoveryStore(folder));
  const auto id = open("a.pdf");
  edit(id);
  (void)folium_testing::captured_log().take();
  document_files_of(*app).recovery().autosave_now();
  // The message is logged by the worker, so the log may be read only after it has finished.
  ASSERT_TRUE(document_files_of(*app).recovery().worker->drain(10));
  EXPECT_EQ(folium_testing::captured_log().containing("autosave failed: ").size(), 1u);
  // The document's generation has not moved since the failed try, so no second try is made and the
  // count stays at one.
  document_files_of(*app).recovery().autosave_now();
  ASSERT_TRUE(document_files_of(*app).recovery().worker->drain(10));
  EXPECT_EQ(folium_testing::captured_log().containing("autosave failed: ").size(), 1u);
  // A failed background copy is logged without disturbing the user.
  EXPECT_FALSE(app->notice.text);
}

// A run that ends without its clean exit (killed) leaves its copies; the next start
// through the creator offers them and recovers them as unsaved tabs.
TEST(RecoveryAcrossRuns, AKilledRunsUnsavedDocumentIsOfferedAtTheNextStart) {
  folium_testing::TempDir dir;
  const char* saved_local = std::getenv("LOCALAPPDATA");
  // The value is copied into a string because the pointer from getenv may no longer be valid once
  // setenv changes the variable.
  const std::optional<std::string> restore_local =
      saved_local ? std::optional<std::string>(saved_local) : std::nullopt;
  ::setenv("LOCALAPPDATA", (dir / "local").c_str(), 1);
  folium_testing::write_file(dir / "a.pdf", folium_testing::blank_pdf(2));
  {
    // The inner block ends the first application before the second starts, so nothing passes
    // between them except the files on disk.
    auto first = folium_ui::create_app({});
    ASSERT_TRUE(first);
    ASSERT_TRUE(document_files_of(**first).recovery().store);
    // With LOCALAPPDATA pointing into the temporary folder, the test cannot touch the real
    // recovery copies of whoever runs it.
    EXPECT_EQ(document_files_of(**first).recovery().store->folder(), dir / "local" / "Folium" / "Recovery");
    EXPECT_FALSE((*first)->dialog);
    opener_of(**first).open_path((dir / "a.pdf").string());
    auto* doc = (*first)->session.get_mut((*first)->tabs[0]->view.doc);
    doc->modified = true;
    ++doc->generation;
    // Exactly 60 already counts as a full minute, so this step makes the copy.
    document_files_of(**first).recovery().autosave_step(60);
    // Killed here: no clean exit, so nothing removes the copy.
  }
  auto second = folium_ui::create_app({});
  // The variable belongs to the whole process, so it is put back right after the second start and
  // ahead of the ASSERT below, which could leave the test early.
  if (restore_local)
    ::setenv("LOCALAPPDATA", restore_local->c_str(), 1);
  else
    ::unsetenv("LOCALAPPDATA");
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)->dialog, folium_ui::Dialog{folium_ui::DialogId{"Recovery"}});
  ASSERT_EQ(document_files_of(**second).recovery().metas.size(), 1u);
  // The original path comes from the record on disk, so the recovered tab still knows which file
  // it belongs to.
  EXPECT_EQ(document_files_of(**second).recovery().metas[0].path,
            std::optional<std::string>((dir / "a.pdf").string()));
  document_files_of(**second).recovery().recover({document_files_of(**second).recovery().metas[0].key});
  ASSERT_EQ((*second)->tabs.size(), 1u);
  const auto* doc = (*second)->session.get((*second)->tabs[0]->view.doc);
  // The recovered tab counts as unsaved, because its changes exist only in the copy and not in the
  // original file.
  EXPECT_TRUE(doc->modified);
  EXPECT_EQ(doc->path, std::optional<std::string>((dir / "a.pdf").string()));
  EXPECT_EQ(doc->info.pages.size(), 2u);
}

}  // namespace
