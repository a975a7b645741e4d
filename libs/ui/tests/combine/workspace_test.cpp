// The combine workspace inside the application: staging batches, open documents and
// folders, unlocking, the history with its cap, sorting and moves, the gestures of the
// action handler, and the combine itself judged by qpdf.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "folium/engine/edit.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include <set>
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::combine_ui {
namespace {

namespace fs = std::filesystem;
namespace act = action;

// Sets the current language when constructed and doesn't put the old one back. Tests that compare
// notices or problem texts need it first, so the fixtures declare it before the application.
struct WorkspaceEnglish {
  WorkspaceEnglish() { i18n::set_current(i18n::Lang::english()); }
};

// Makes a new buffer on each call. Files that are to share their bytes must be given the same
// Buffer, not two equal calls.
Buffer blank_buffer(int pages) {
  return folium_cos::bytes::make_buffer(folium_testing::blank_pdf_bytes(pages));
}

Incoming incoming(std::string name, int pages = 1) {
  return Incoming{std::move(name), blank_buffer(pages), std::nullopt, std::nullopt};
}

// Keeps the list's order, so comparing the result checks the order as well as the names.
std::vector<std::string> names_of(const FoliumApp& app) {
  std::vector<std::string> out;
  for (const auto& f : combine_of(app).files) out.push_back(f.name);
  return out;
}

// An application with these files staged, one batch.
std::unique_ptr<FoliumApp> staged(std::initializer_list<std::string> names) {
  auto app = FoliumApp::create();
  std::vector<Incoming> files;
  for (const auto& n : names) files.push_back(incoming(n));
  combine_of(*app).stage_with(std::move(files));
  return app;
}

// Two entries with one name and one buffer still become two files with their own numbers, and the
// unreadable third stays in the list with its problem. All three make up one undo step.
TEST(CombineStaging, ABatchIsOneStepAndShowsTheTab) {
  WorkspaceEnglish english;
  auto app = FoliumApp::create();
  // Set although no document is open, so that the check below shows staging clearing it.
  app->active_tab = 0;
  const Buffer bytes = blank_buffer(2);
  combine_of(*app).stage_with({Incoming{"same.pdf", bytes, {}, {}}, Incoming{"same.pdf", bytes, {}, {}},
                           Incoming{"broken.pdf", folium_cos::bytes::make_buffer({'x'}), {}, {}}});
  ASSERT_EQ(combine_of(*app).files.size(), 3u);
  EXPECT_TRUE(combine_of(*app).tab.open && combine_of(*app).tab.showing && !app->active_tab);
  EXPECT_NE(combine_of(*app).files[0].id, combine_of(*app).files[1].id);
  EXPECT_EQ(combine_of(*app).files[0].bytes, combine_of(*app).files[1].bytes) << "the bytes are shared";
  EXPECT_EQ(combine_of(*app).files[0].page_count, 2u);
  EXPECT_TRUE(combine_of(*app).files[2].problem->starts_with("Can't be read: "));
  EXPECT_EQ(combine_of(*app).tab.undo.size(), 1u);
  combine_of(*app).stage_with({incoming("c.pdf")});
  combine_of(*app).history_step(true);
  EXPECT_EQ(combine_of(*app).files.size(), 3u) << "one undo removes the whole later batch";
  // The second undo takes back the first batch, which leaves both the list and the undo stack
  // empty for the empty batch below.
  combine_of(*app).history_step(true);
  EXPECT_TRUE(combine_of(*app).files.empty());
  // An empty batch records nothing but still shows the tab.
  combine_of(*app).tab.showing = false;
  combine_of(*app).stage_with({});
  EXPECT_TRUE(combine_of(*app).tab.showing);
  EXPECT_TRUE(combine_of(*app).tab.undo.empty());
}

TEST(CombineStaging, NewFilesAreSortedIntoTheSortInForce) {
  auto app = staged({"c.pdf", "a.pdf"});
  // The first sort by a key is ascending, giving a, c; the file staged later has to land between
  // them, not at the end.
  combine_of(*app).apply(act::SortBy{SortKey::Name});
  combine_of(*app).stage_with({incoming("b.pdf")});
  EXPECT_EQ(names_of(*app), (std::vector<std::string>{"a.pdf", "b.pdf", "c.pdf"}));
}

TEST(CombineStaging, OpenDocumentsGetAPdfName) {
  WorkspaceEnglish english;
  auto app = FoliumApp::create();
  for (const char* name : {"report", "Scan.PDF"})
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus(name, std::nullopt,
                                                   folium_testing::blank_pdf_bytes(1), true));
  // The documents are added in the order asked for, so the second one opened comes first, and 7,
  // which matches no open document, is passed over. "report" gains an extension; "Scan.PDF"
  // already has one, whatever its case.
  combine_of(*app).add_open_documents({1, 0, 7});
  EXPECT_EQ(names_of(*app), (std::vector<std::string>{"Scan.PDF", "report.pdf"}));
  EXPECT_EQ(combine_of(*app).files[0].note, std::nullopt);
}

class CombineFolders : public ::testing::Test {
 protected:
  WorkspaceEnglish english;
  folium_testing::TempDir dir;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  // Creates the parent folders too, so a test can name a file inside a folder that isn't there
  // yet.
  void pdf(const fs::path& p, int pages = 1) {
    fs::create_directories(p.parent_path());
    folium_testing::write_file(p, folium_testing::blank_pdf(pages));
  }
};

TEST_F(CombineFolders, OnlyDotFoldersAndNamelessFilesAddNothing) {
  pdf(dir / ".git" / "inside.pdf");
  // The name is nothing but the extension. ".hidden.pdf" below has a name before its extension and
  // is taken, so a leading dot shuts out folders, not files.
  pdf(dir / ".pdf");
  combine_of(*app).add_folder_path(dir.path(), true);
  EXPECT_TRUE(combine_of(*app).files.empty());
  EXPECT_EQ(app->notice.text,
            "No PDFs, images or text files found in " + dir.path().filename().string());
  // The workspace comes to the front even when the folder gave it nothing.
  EXPECT_TRUE(combine_of(*app).showing());
  pdf(dir / ".hidden.pdf");
  // Opening a pipe for reading blocks until something opens it for writing. Were the folder scan
  // to open this one, the test would hang rather than fail.
  ASSERT_EQ(::mkfifo((dir / "waiting.pdf").c_str(), 0600), 0);
  combine_of(*app).add_folder_path(dir.path(), true);
  EXPECT_EQ(names_of(*app), (std::vector<std::string>{".hidden.pdf"}))
      << "the pipe is never opened";
  EXPECT_TRUE(combine_of(*app).files[0].modified);
}

TEST_F(CombineFolders, TwelveHundredFilesAddTheFirstThousand) {
  // The names run from p0 to p1199 without leading zeros, so natural order (p2 before p10) differs
  // from plain text order.
  for (int i = 0; i < 1200; ++i) pdf(dir / ("p" + std::to_string(i) + ".pdf"));
  combine_of(*app).add_folder_path(dir.path(), false);
  EXPECT_EQ(combine_of(*app).files.size(), 1000u);
  EXPECT_EQ(app->notice.text,
            "Added the first 1000 files in " + dir.path().filename().string());
  // The first thousand the folder lists, in natural order.
  for (std::size_t i = 1; i < combine_of(*app).files.size(); ++i)
    ASSERT_EQ(natural(combine_of(*app).files[i - 1].name, combine_of(*app).files[i].name),
              std::weak_ordering::less)
        << combine_of(*app).files[i].name;
  // A single undo takes back all thousand files, as a folder is one batch.
  combine_of(*app).history_step(true);
  EXPECT_TRUE(combine_of(*app).files.empty());
}

class CombineUnlocking : public ::testing::Test {
 protected:
  WorkspaceEnglish english;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  // Skipping in SetUp keeps the test body from running; locked() below needs the tool to encrypt
  // its files.
  void SetUp() override {
    if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  }
  Incoming locked(std::string name, const std::string& password, int pages = 2) {
    const std::string text = folium_testing::qpdf_encrypt(folium_testing::blank_pdf(pages), password);
    return Incoming{std::move(name), folium_testing::buffer_of(text), {}, {}};
  }
};

// Unlocking works on the source, not on the one file named: the password is given for the first
// part only, and both parts come out unlocked with the same stamp.
TEST_F(CombineUnlocking, PartsOfOneSourceShareOneStamp) {
  combine_of(*app).stage_with({locked("secret.pdf", "user", 4)});
  ASSERT_EQ(combine_of(*app).files[0].problem, "Password-protected");
  const std::uint64_t source = combine_of(*app).files[0].source;
  // Split into two parts, as a page move does.
  combine_of(*app).put_parts({Part{PageIndices{0, 1}, source, source}, Part{PageIndices{3}, 50, source}});
  ASSERT_EQ(combine_of(*app).files.size(), 2u);
  EXPECT_FALSE(combine_of(*app).unlock({combine_of(*app).files[0].id}, "wrong"));
  // The one step is the staging. Rebuilding from parts records nothing itself, and neither does
  // the failed unlock.
  EXPECT_EQ(combine_of(*app).tab.undo.size(), 1u) << "a wrong password records nothing";
  ASSERT_TRUE(combine_of(*app).unlock({combine_of(*app).files[0].id}, "user"));
  for (const auto& f : combine_of(*app).files) {
    EXPECT_FALSE(f.problem);
    EXPECT_EQ(f.password, "user");
    EXPECT_EQ(f.warnings, (std::vector<std::string>{
                              "Unlocked: the combined file won't be password-protected"}));
  }
  EXPECT_EQ(combine_of(*app).files[0].auth, combine_of(*app).files[1].auth);
  // The page index 3, written as a page number counted from one.
  EXPECT_EQ(combine_of(*app).files[1].range, "4") << "the part keeps its pages";
  EXPECT_FALSE(app->notice.text) << "one source: no count";
}

TEST_F(CombineUnlocking, UnlockedNOfMFiles) {
  combine_of(*app).stage_with(
      {locked("a.pdf", "s3cr3t-pw"), locked("b.pdf", "other"), locked("c.pdf", "s3cr3t-pw")});
  std::vector<std::uint64_t> ids;
  for (const auto& f : combine_of(*app).files) ids.push_back(f.id);
  // Succeeds as soon as one of the files opens; the notice then tells how many did, and the file
  // with the other password stays locked.
  ASSERT_TRUE(combine_of(*app).unlock(ids, "s3cr3t-pw"));
  EXPECT_EQ(app->notice.text, "Unlocked 2 of 3 files");
  EXPECT_EQ(combine_of(*app).files[1].lock, Lock::NeedsPassword);
  // The typed password never reaches the settings or the control channel's state.
  EXPECT_EQ(app->persist().find("s3cr3t"), std::string::npos);
}

// While the prompt is open an undo is ignored altogether: the list and the revision both stay.
// Clearing tab.unlock closes the prompt, and the same undo then goes through.
TEST_F(CombineUnlocking, UndoWaitsWhileThePromptIsOpen) {
  combine_of(*app).stage_with({locked("a.pdf", "user")});
  combine_of(*app).ask_password({combine_of(*app).files[0].id}, {10, 20});
  const auto revision = combine_of(*app).tab.revision;
  combine_of(*app).history_step(true);
  EXPECT_EQ(combine_of(*app).files.size(), 1u);
  EXPECT_EQ(combine_of(*app).tab.revision, revision);
  combine_of(*app).tab.unlock.reset();
  combine_of(*app).history_step(true);
  EXPECT_TRUE(combine_of(*app).files.empty());
}

// A list of plain files made by hand: ids 0.. in order, one page each unless told.
std::unique_ptr<FoliumApp> listed(std::size_t n) {
  // Fills the list without staging, so there is no undo step and no sort at the start. Names count
  // from one and numbers from zero: the file "1" has number 0. Each file states three pages,
  // whatever its bytes hold.
  auto app = FoliumApp::create();
  for (std::size_t i = 0; i < n; ++i) {
    CombineFile f;
    f.name = std::to_string(i + 1);
    f.id = f.source = i;
    f.page_count = 3;
    f.bytes = blank_buffer(1);
    f.sizes = std::make_shared<const std::vector<std::pair<float, float>>>(3, std::pair{612.f, 792.f});
    combine_of(*app).files.push_back(std::move(f));
  }
  // The numbers 0 to n - 1 are taken, so a part split off later gets one that no file has.
  combine_of(*app).tab.next_id = n;
  combine_of(*app).tab.open = combine_of(*app).tab.showing = true;
  return app;
}

// record() keeps the state before a change, so the snapshots hold the ranges "", "1", up to "100".
// The cap drops the first, and a hundred undos therefore end at "1" and not at the empty range.
TEST(CombineHistory, TheHundredAndFirstStepDropsTheOldest) {
  auto app = listed(1);
  for (int i = 1; i <= 101; ++i) {
    combine_of(*app).record();
    combine_of(*app).files[0].range = std::to_string(i);
  }
  EXPECT_EQ(combine_of(*app).tab.undo.size(), 100u);
  for (int i = 0; i < 100; ++i) combine_of(*app).history_step(true);
  EXPECT_EQ(combine_of(*app).files[0].range, "1") << "the state after the first step";
  const auto revision = combine_of(*app).tab.revision;
  combine_of(*app).history_step(true);
  EXPECT_EQ(combine_of(*app).tab.revision, revision) << "nothing left to undo";
  // The undo that found nothing left the redo steps alone, so the next redo still leads to "2".
  combine_of(*app).history_step(false);
  EXPECT_EQ(combine_of(*app).files[0].range, "2");
}

TEST(CombineHistory, SnapshotsShareTheRecordsOfUnchangedFiles) {
  // Each change of one file: the next snapshot holds a new record for it and the earlier
  // snapshot's records for the others, and undoing brings back the value it had.
  struct Row {
    // changed must be false for a file as listed() makes it and true after change; both answers
    // are checked below.
    const char* what;
    std::function<void(CombineFile&)> change;
    std::function<bool(const CombineFile&)> changed;
  };
  const Row rows[] = {
      {"range", [](CombineFile& f) { f.range = "2"; }, [](const CombineFile& f) { return f.range == "2"; }},
      {"name", [](CombineFile& f) { f.name = "renamed"; }, [](const CombineFile& f) { return f.name == "renamed"; }},
      {"password", [](CombineFile& f) { f.password = "pw"; }, [](const CombineFile& f) { return f.password.has_value(); }},
      {"problem", [](CombineFile& f) { f.problem = "Password-protected"; }, [](const CombineFile& f) { return f.problem.has_value(); }},
      {"lock", [](CombineFile& f) { f.lock = Lock::NeedsPassword; }, [](const CombineFile& f) { return f.lock != Lock::None; }},
      {"warnings", [](CombineFile& f) { f.warnings = {"w"}; }, [](const CombineFile& f) { return !f.warnings.empty(); }},
      {"note", [](CombineFile& f) { f.note = "n"; }, [](const CombineFile& f) { return f.note.has_value(); }},
      {"stamp", [](CombineFile& f) { f.auth = 77; }, [](const CombineFile& f) { return f.auth == 77; }},
      {"time", [](CombineFile& f) { f.modified = 5; }, [](const CombineFile& f) { return f.modified.has_value(); }},
      {"pages", [](CombineFile& f) { f.page_count = 9; }, [](const CombineFile& f) { return f.page_count == 9; }},
      {"bytes", [](CombineFile& f) { f.bytes = blank_buffer(2); }, [](const CombineFile& f) { return f.bytes->size() != blank_buffer(1)->size(); }},
  };
  for (const Row& row : rows) {
    auto app = listed(4);
    // Taken before the change and again after it, so the two snapshots differ in file 1 alone.
    combine_of(*app).record();
    row.change(combine_of(*app).files[1]);
    combine_of(*app).record();
    // Copies: the history steps below move the entries out of the stacks.
    const auto before = combine_of(*app).tab.undo[0].files;
    const auto after = combine_of(*app).tab.undo[1].files;
    ASSERT_EQ(after.size(), 4u) << row.what;
    // Compares the pointers, not the values: an equal copy of an unchanged file would fail.
    for (std::size_t i : {0u, 2u, 3u}) EXPECT_EQ(after[i].get(), before[i].get()) << row.what << " " << i;
    EXPECT_NE(after[1].get(), before[1].get()) << row.what;
    EXPECT_TRUE(row.changed(*after[1])) << row.what;
    // The second snapshot was taken after the change, so this undo still shows the new value; only
    // the next one brings back the old.
    combine_of(*app).history_step(true);
    EXPECT_TRUE(row.changed(combine_of(*app).files[1])) << row.what << ": the second snapshot";
    combine_of(*app).history_step(true);
    EXPECT_FALSE(row.changed(combine_of(*app).files[1])) << row.what << ": the first snapshot";
    // The redo entry of the restored state reuses the records it was restored from.
    combine_of(*app).history_step(false);
    EXPECT_EQ(combine_of(*app).tab.undo.back().files[1].get(), before[1].get()) << row.what;
  }

  // A moved file keeps its record; the range cache alone is no change.
  auto app = listed(3);
  combine_of(*app).record();
  const auto first = combine_of(*app).tab.undo.back().files;
  // Gap 3 is the end of a list of three, so the order becomes 2, 3, 1 and each record is looked
  // for at its file's new place.
  combine_of(*app).move_to_gap({0}, 3);
  (void)combine_of(*app).files[0].checked_range();
  combine_of(*app).record();
  const auto moved = combine_of(*app).tab.undo.back().files;
  EXPECT_EQ(moved[2].get(), first[0].get());
  EXPECT_EQ(moved[0].get(), first[1].get());
  // Changed after the last snapshot, so one undo clears the range again but keeps the moved order.
  combine_of(*app).files[0].range = "1";
  combine_of(*app).history_step(true);
  EXPECT_EQ(names_of(*app), (std::vector<std::string>{"2", "3", "1"}));
  EXPECT_EQ(combine_of(*app).files[0].range, "");
}

// Covers the sort's order for missing and equal values, moves into a gap, and the sort being given
// up by a move made by hand.
TEST(CombineHistory, SortsAndMoves) {
  auto app = listed(5);
  combine_of(*app).files[0].modified = 30;
  combine_of(*app).files[2].modified = 10;
  combine_of(*app).files[4].modified = 20;
  // Descending by time gives 30, 20, 10, which are the files 1, 5, 3; then come 2 and 4, which
  // have no time.
  combine_of(*app).sort(SortKey::Modified, false);
  EXPECT_EQ(names_of(*app), (std::vector<std::string>{"1", "5", "3", "2", "4"}))
      << "files without a time stay last";
  // Equal page counts fall back to ascending names whatever the direction.
  combine_of(*app).sort(SortKey::Pages, false);
  EXPECT_EQ(names_of(*app), (std::vector<std::string>{"1", "2", "3", "4", "5"}));

  app = listed(5);
  // The set holds file numbers, and the gap is counted in the list before the move: 5 is after the
  // last file. The moved files keep their order among themselves and become the selection.
  combine_of(*app).move_to_gap({0, 2}, 5);
  EXPECT_EQ(names_of(*app), (std::vector<std::string>{"2", "4", "5", "1", "3"}));
  EXPECT_EQ(combine_of(*app).tab.selected, (std::set<std::uint64_t>{0, 2}));
  const auto steps = combine_of(*app).tab.undo.size();
  // The two files now stand at indices 3 and 4, yet the same numbers 0 and 2 still name them.
  combine_of(*app).move_to_gap({0, 2}, 5);
  EXPECT_EQ(combine_of(*app).tab.undo.size(), steps) << "the gap they already fill records nothing";

  app = listed(3);
  combine_of(*app).apply(act::SortBy{SortKey::Name});
  combine_of(*app).apply(act::SelectAll{});
  // A move by hand breaks the sorted order, so the sort is no longer in force. The snapshot holds
  // the sort as well as the files, and undo brings both back.
  combine_of(*app).move_to_gap({2}, 0);
  EXPECT_FALSE(combine_of(*app).tab.sort);
  combine_of(*app).history_step(true);
  EXPECT_EQ(combine_of(*app).tab.sort, (Sort{{SortKey::Name, true}}));
}

// put_parts replaces the whole list with the parts it is given and writes each part's pages as a
// range text.
TEST(CombineHistory, RebuildingFromPartsWritesRanges) {
  auto app = listed(1);
  combine_of(*app).files[0].page_count = 10;
  combine_of(*app).files[0].range = "2-5";
  // All ten pages in their own order need no range, so the text is empty.
  combine_of(*app).put_parts({Part{PageIndices{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 0}});
  EXPECT_EQ(combine_of(*app).files[0].range, "");
  combine_of(*app).put_parts({Part{PageIndices{2, 1, 0}, 0, 0}});
  EXPECT_EQ(combine_of(*app).files[0].range, "3-1");
  // The text selects the same pages in the same order as the part, so it is kept as typed and not
  // rewritten as "3-1".
  combine_of(*app).files[0].range = " 3,2,1";
  combine_of(*app).put_parts({Part{PageIndices{2, 1, 0}, 0, 0}});
  EXPECT_EQ(combine_of(*app).files[0].range, " 3,2,1") << "a text that already says it stays";
  combine_of(*app).put_parts({Part{std::nullopt, 77, 77}});
  EXPECT_TRUE(combine_of(*app).files.empty()) << "a part without a template is dropped";
}

// The first flag of the modifiers is shift, the second command. Shift selects from the anchor to
// the file clicked, command adds a file to the selection.
TEST(CombineActions, SelectionGestures) {
  auto app = listed(5);
  const Modifiers shift{true, false}, command{false, true};
  combine_of(*app).apply(act::ClickFile{3, shift});
  EXPECT_EQ(combine_of(*app).selection(), (std::vector<std::size_t>{3})) << "no anchor yet";
  combine_of(*app).apply(act::ClickFile{1, {}});
  combine_of(*app).apply(act::ClickFile{3, shift});
  // The anchor stays at 1 through both shift clicks, so the range shrinks from 1 to 3 down to 1 to
  // 2.
  combine_of(*app).apply(act::ClickFile{2, shift});
  EXPECT_EQ(combine_of(*app).selection(), (std::vector<std::size_t>{1, 2})) << "from the plain click";
  combine_of(*app).apply(act::ClickFile{4, command});
  EXPECT_EQ(combine_of(*app).selection(), (std::vector<std::size_t>{1, 2, 4}));
  // There is no file at index 9, so the click leaves the selection as it is.
  combine_of(*app).apply(act::ClickFile{9, {}});
  EXPECT_EQ(combine_of(*app).selection(), (std::vector<std::size_t>{1, 2, 4}));

  app = listed(7);
  combine_of(*app).apply(act::Step{true, false, 3});
  EXPECT_EQ(combine_of(*app).selection(), (std::vector<std::size_t>{0})) << "no focus: the first";
  struct Row {
    std::size_t from;
    bool forward;
    std::size_t to;
  };
  // Seven files, steps of three. Forward past the end lands on the last file (5 + 3 = 8 gives 6),
  // but a step back that would pass the start doesn't move at all (from 1 it stays at 1, not 0).
  // From 4 it is a plain step to 1.
  for (const Row& row : {Row{5, true, 6}, Row{6, true, 6}, Row{1, false, 1}, Row{4, false, 1}}) {
    combine_of(*app).apply(act::ClickFile{row.from, {}});
    combine_of(*app).apply(act::Step{row.forward, false, 3});
    EXPECT_EQ(combine_of(*app).selection(), (std::vector<std::size_t>{row.to})) << row.from;
  }
  combine_of(*app).tab.focus.reset();
  combine_of(*app).apply(act::Step{false, false, 1});
  EXPECT_EQ(combine_of(*app).selection(), (std::vector<std::size_t>{6})) << "no focus: the last";
  // The second flag extends the selection instead of moving it, so the file it started from stays
  // selected.
  combine_of(*app).apply(act::Step{false, true, 1});
  EXPECT_EQ(combine_of(*app).selection(), (std::vector<std::size_t>{5, 6}));
}

TEST(CombineActions, OrderAndRemovalGestures) {
  auto app = listed(4);
  combine_of(*app).apply(act::ClickFile{0, {}});
  combine_of(*app).apply(act::MoveUp{});
  EXPECT_TRUE(combine_of(*app).tab.undo.empty()) << "already at the top";
  combine_of(*app).apply(act::ClickFile{1, {}});
  combine_of(*app).apply(act::ClickFile{2, {false, true}});
  combine_of(*app).apply(act::MoveUp{});
  EXPECT_EQ(names_of(*app), (std::vector<std::string>{"2", "3", "1", "4"}));
  // The first value is the file dragged, the second the file it is dropped on. Both are in the
  // selection here, so nothing moves.
  combine_of(*app).apply(act::DropOnFile{0, 1});
  EXPECT_EQ(names_of(*app), (std::vector<std::string>{"2", "3", "1", "4"})) << "onto the selection";
  // The file "4" isn't selected, so it moves alone and takes the place before the file it is
  // dropped on.
  combine_of(*app).apply(act::DropOnFile{3, 0});
  EXPECT_EQ(names_of(*app), (std::vector<std::string>{"4", "2", "3", "1"}));

  app = listed(5);
  combine_of(*app).apply(act::ClickFile{3, {}});
  combine_of(*app).apply(act::ClickFile{4, {true, false}});
  combine_of(*app).apply(act::RemoveSelected{});
  EXPECT_EQ(names_of(*app), (std::vector<std::string>{"1", "2", "3"}));
  // The files after the removed ones are gone too, so the selection falls back to index 2, the
  // last one left.
  EXPECT_EQ(combine_of(*app).selection(), (std::vector<std::size_t>{2})) << "the new last file";

  app = listed(1);
  combine_of(*app).apply(act::ClickFile{0, {}});
  combine_of(*app).apply(act::RemoveSelected{});
  EXPECT_TRUE(combine_of(*app).files.empty());
  EXPECT_FALSE(combine_of(*app).tab.focus || combine_of(*app).tab.anchor);

  // Two selected pages and no file: the pages go.
  app = listed(2);
  // Takes pages 0 and 2 of the first file; of its three pages only the middle one remains, which
  // the range writes as "2".
  combine_of(*app).tab.selected_pages = {{0, 0}, {0, 2}};
  combine_of(*app).apply(act::RemoveSelected{});
  EXPECT_EQ(combine_of(*app).files[0].range, "2");
  EXPECT_EQ(combine_of(*app).files.size(), 2u);
}

TEST(CombineActions, SortingTwiceAndStaleDrops) {
  auto app = listed(3);
  // Choosing the key already in force turns the direction round, so it goes ascending, descending,
  // ascending.
  for (bool ascending : {true, false, true}) {
    combine_of(*app).apply(act::SortBy{SortKey::Size});
    EXPECT_EQ(combine_of(*app).tab.sort, (Sort{{SortKey::Size, ascending}}));
  }
  // Moving a page away from its file splits it; a later join brings it back.
  combine_of(*app).apply(act::MovePages{combine_of(*app).tab.revision, 9, 0, 0});
  EXPECT_EQ(names_of(*app), (std::vector<std::string>{"1", "2", "3", "1"}));
  EXPECT_EQ(combine_of(*app).files[3].source, 0u);
  EXPECT_NE(combine_of(*app).files[3].id, 0u);
  // The undo below moves the revision on, so drops carrying this number were aimed at a list that
  // is no longer there and must change nothing.
  const auto stale = combine_of(*app).tab.revision;
  combine_of(*app).history_step(true);
  combine_of(*app).apply(act::MovePages{stale, 0, 1, 0});
  combine_of(*app).apply(act::DropAtGap{1, stale, 0});
  EXPECT_EQ(names_of(*app), (std::vector<std::string>{"1", "2", "3"})) << "drops against an older list";
  // Expanding takes files of 2 to 2000 pages.
  combine_of(*app).files[1].page_count = 1;
  // The cached range was worked out for three pages. As the page count is changed by hand, the
  // cache has to be cleared with it.
  combine_of(*app).files[1].range_cache.reset();
  combine_of(*app).apply(act::ExpandAll{true});
  EXPECT_EQ(combine_of(*app).tab.expanded, (std::set<std::uint64_t>{0, 2}));
}

class CombineRunning : public ::testing::Test {
 protected:
  WorkspaceEnglish english;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
};

TEST_F(CombineRunning, TwoPartsOfOneSourceCountOnce) {
  combine_of(*app).stage_with({incoming("first.pdf", 3), incoming("second.pdf", 1),
                           Incoming{"bad.pdf", folium_cos::bytes::make_buffer({'x'}), {}, {}}});
  const std::uint64_t source = combine_of(*app).files[0].source;
  // Staging numbered the files 0, 1 and 2. The list becomes page 3 of the first file, the whole
  // second file, page 1 of the first file as file 9, and the unreadable file; a part without pages
  // keeps its file as it was.
  combine_of(*app).put_parts({Part{PageIndices{2}, source, source}, Part{std::nullopt, 1, 1},
                          Part{PageIndices{0}, 9, source}, Part{std::nullopt, 2, 2}});
  combine_of(*app).staged();
  // Counts sources, not entries: the two parts of the first file are one, and the unreadable file
  // is left out.
  EXPECT_EQ(app->notice.text, "Combined 2 files");
  EXPECT_TRUE(combine_of(*app).files.empty());
  EXPECT_FALSE(combine_of(*app).tab.open);
  ASSERT_EQ(app->tabs.size(), 1u);
  const auto* doc = app->session.get(app->tabs[0]->view.doc);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->name, "Combined.pdf");
  EXPECT_FALSE(doc->path);
  // One page from each of the three readable entries.
  EXPECT_EQ(doc->info.pages.size(), 3u);
  // Returns instead of skipping the test, so the checks above count even where the tool isn't
  // installed.
  if (!folium_testing::have_tool("qpdf")) return;
  folium_testing::TempDir out;
  folium_testing::write_file(out / "c.pdf", std::string(doc->bytes->begin(), doc->bytes->end()));
  EXPECT_EQ(folium_testing::run_tool({"qpdf", "--check", (out / "c.pdf").string()}).exit_code, 0);
  const auto shown = folium_testing::run_tool(
      {"qpdf", "--json", "--json-key=outlines", (out / "c.pdf").string()});
  const auto outlines = nlohmann::json::parse(shown.out)["outlines"];
  std::vector<std::string> titles;
  for (const auto& o : outlines) titles.push_back(o["title"]);
  // The second part of the first file adds no bookmark of its own, and the titles go without the
  // extension.
  EXPECT_EQ(titles, (std::vector<std::string>{"first", "second"})) << "a bookmark per file";
}

TEST_F(CombineRunning, AFailingCombineKeepsTheList) {
  combine_of(*app).stage_with({incoming("a.pdf"), incoming("b.pdf")});
  // Swapped in after staging, so the file carries no problem and the failure only comes up in the
  // combine itself.
  combine_of(*app).files[1].bytes = folium_cos::bytes::make_buffer({'%', 'P', 'D', 'F'});
  const auto steps = combine_of(*app).tab.undo.size();
  combine_of(*app).staged();
  ASSERT_TRUE(app->notice.text);
  EXPECT_TRUE(app->notice.text->starts_with("Couldn't combine files: ")) << *app->notice.text;
  EXPECT_EQ(combine_of(*app).files.size(), 2u);
  EXPECT_EQ(combine_of(*app).tab.undo.size(), steps);
  EXPECT_TRUE(app->tabs.empty());
  // Only unreadable files: nothing happens.
  combine_of(*app).files[0].problem = combine_of(*app).files[1].problem = "Can't be read: x";
  app->notice.text.reset();
  combine_of(*app).staged();
  EXPECT_FALSE(app->notice.text);
}

TEST_F(CombineRunning, ClosingBumpsTheRevisionAndLeavesADocumentTabCurrent) {
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(1), true));
  combine_of(*app).stage_with({incoming("a.pdf")});
  EXPECT_FALSE(app->active_tab);
  const auto revision = combine_of(*app).tab.revision;
  combine_of(*app).close_tab();
  // Closing counts as a change of the list, so a drop begun before it is out of date.
  EXPECT_EQ(combine_of(*app).tab.revision, revision + 1);
  EXPECT_EQ(app->active_tab, 0u);
  EXPECT_FALSE(combine_of(*app).tab.open);
}

// One undo command serves two histories, and what is in front decides which of them it steps.
TEST(CombineUndoCommand, UndoOnADocumentTabWithTheCombineOpen) {
  WorkspaceEnglish english;
  auto app = staged({"a.pdf", "b.pdf"});
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(2), true));
  // Deletes the second of two pages; the undo below has to bring the document back to two and
  // leave the workspace's files alone.
  ASSERT_TRUE(app->apply_edit(folium_engine::Edit{folium_engine::Edit::DeletePages{{1}}}));
  ASSERT_TRUE(app->execute("edit.undo"));
  EXPECT_EQ(combine_of(*app).files.size(), 2u) << "the document's history, not the workspace's";
  EXPECT_EQ(app->session.get(app->tabs[0]->view.doc)->info.pages.size(), 2u);
  ASSERT_TRUE(app->notice.text);
  EXPECT_TRUE(app->notice.text->starts_with("Undid ")) << *app->notice.text;
  // With the workspace in front the same command steps its list.
  app->active_tab.reset();
  combine_of(*app).tab.showing = true;
  ASSERT_TRUE(app->execute("edit.undo"));
  // The two files were staged as one batch, so one undo empties the list and one redo brings both
  // back.
  EXPECT_TRUE(combine_of(*app).files.empty());
  ASSERT_TRUE(app->execute("edit.redo"));
  EXPECT_EQ(combine_of(*app).files.size(), 2u);
}

}  // namespace
}  // namespace folium_ui::combine_ui
