// The file-dialog broker: one dialog at a time, answers taken in the frame, the target
// check, workers that cannot start or fail, and faults inside continuations.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "scripted_pickers.hpp"

namespace {

using folium_ui::FileDialogRequest;
using folium_ui::FoliumApp;
namespace pk = folium_ui::pickers;

// An application whose dialogs answer from a script, on the asking thread.
struct Broker : ::testing::Test {
  // A request goes through ask, ask_one or pick_files, which marks the broker busy and shows the
  // dialog. The answer then waits in a queue until take_file_dialog_results runs its continuation.
  // Tests call that method by hand where a frame would.
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  // The kind and request of each dialog shown, in order. A refused request leaves no entry.
  std::vector<std::pair<pk::AskKind, FileDialogRequest>> asked;
  // Scripted answers for the coming dialogs, in order. When none is left, the dialog counts as
  // cancelled.
  std::vector<pk::DialogAnswer> answers;
  // What pick_files handed on after the target check, recorded instead of being acted on.
  std::vector<std::pair<pk::PickFor, std::vector<std::string>>> used;

  // One test calls this again by hand to put the scripted dialogs back after replacing them.
  void SetUp() override {
    scripted_pickers::install(file_dialogs_of(*app).pickers, asked, answers);
    app->seams.use_paths = [this](pk::PickFor purpose, std::vector<std::string> paths) {
      used.emplace_back(purpose, std::move(paths));
    };
  }
  // Opens a blank page under the given name, with no path. The ASSERT returns from this helper
  // alone, not from the calling test.
  void open(const std::string& name) {
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus(name, std::nullopt,
                                                   folium_testing::blank_pdf_bytes(), true));
  }
  static pk::DialogAnswer paths(std::vector<std::string> p) { return scripted_pickers::paths(std::move(p)); }
};

// No answer is scripted for the first request, so its dialog is cancelled.
TEST_F(Broker, ACancelledDialogRunsNothingAndFreesTheBroker) {
  int runs = 0;
  EXPECT_TRUE(file_dialogs_of(*app).ask(pk::AskKind::OpenFile, {}, std::nullopt,
                                     [&](std::vector<std::string>) { ++runs; }));
  // The scripted dialog has already finished here, yet the broker stays busy until its result is
  // taken.
  EXPECT_TRUE(file_dialogs_of(*app).pickers.busy->load());
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(app->notice.text);
  EXPECT_FALSE(file_dialogs_of(*app).pickers.busy->load());
  answers.push_back(paths({"/a.pdf"}));
  // The comparison adds 1 on a match and 0 otherwise, so runs also proves which path arrived.
  EXPECT_TRUE(
      file_dialogs_of(*app).ask_one(pk::AskKind::OpenFile, {}, std::nullopt,
                                 [&](std::string p) { runs += p == "/a.pdf"; }));
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(runs, 1);
}

// The first dialog has answered but its answer has not been taken, and that alone is enough to
// refuse the second request.
TEST_F(Broker, ASecondRequestBeforeTheAnswerIsTakenIsRefusedAndLost) {
  answers = {paths({"/1.pdf"}), paths({"/2.pdf"})};
  std::vector<std::string> got;
  const auto keep = [&](std::string p) { got.push_back(p); };
  EXPECT_TRUE(file_dialogs_of(*app).ask_one(pk::AskKind::OpenFile, {}, std::nullopt, keep));
  EXPECT_FALSE(file_dialogs_of(*app).ask_one(pk::AskKind::OpenFile, {}, std::nullopt, keep));
  EXPECT_EQ(app->notice.text, "Another file dialog is still open. Finish with it first.");
  // The refused request showed no dialog, so "/2.pdf" is not used and got ends with "/1.pdf"
  // alone.
  EXPECT_EQ(asked.size(), 1u);
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(got, std::vector<std::string>{"/1.pdf"});
}

TEST_F(Broker, InsertPagesAnswersNeedTheSameUnchangedDocumentInFront) {
  const std::string changed =
      "The document changed while you were choosing a file, so nothing was changed.";
  open("A.pdf");
  open("B.pdf");
  // meanwhile is what happens between asking and taking the answer; used tells whether the answer
  // should still be accepted.
  struct Case {
    const char* what;
    std::function<void(FoliumApp&)> meanwhile;
    bool used;
  };
  // The closing row has to stay last, because it removes A.pdf and the other rows expect that
  // document at index 0. The edited row may come before it, since each request remembers the
  // generation found when it was made.
  const Case cases[] = {
      {"unchanged", [](FoliumApp&) {}, true},
      {"another tab in front", [](FoliumApp& a) { a.active_tab = 1; }, false},
      {"edited", [](FoliumApp& a) { ++a.session.get_mut(a.tabs[0]->view.doc)->generation; }, false},
      {"closed", [](FoliumApp& a) { closing_of(a).close_tab(0); }, false},
  };
  for (const auto& c : cases) {
    // Each row starts with A.pdf in front, which makes it the request's target.
    app->active_tab = 0;
    app->notice.text.reset();
    used.clear();
    answers = {paths({"/x.pdf"})};
    file_dialogs_of(*app).pick_files(pk::PickPurpose::InsertPages, true);
    c.meanwhile(*app);
    file_dialogs_of(*app).take_file_dialog_results();
    EXPECT_EQ(used.size(), c.used ? 1u : 0u) << c.what;
    // A dropped answer is explained by a notice, while an accepted one leaves the notice unset.
    EXPECT_EQ(app->notice.text.value_or(""), c.used ? "" : changed) << c.what;
    // The broker is freed whether the answer was used or dropped.
    EXPECT_FALSE(file_dialogs_of(*app).pickers.busy->load());
  }
  // With no document tab the request has no target: the answer is used whatever is in front.
  app->active_tab.reset();
  used.clear();
  answers = {paths({"/x.pdf"})};
  file_dialogs_of(*app).pick_files(pk::PickPurpose::ReplacePages, false);
  // A.pdf was closed by the last row, so index 0 is now B.pdf. It comes to the front after the
  // request, and the answer is still used.
  app->active_tab = 0;
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(used.size(), 1u);
  // Passing false to pick_files asks for a single file; with true the kind is OpenFiles, as the
  // Combine test shows.
  EXPECT_EQ(asked.back().first, pk::AskKind::OpenFile);
}

// Combining does not depend on the document in front, so the switch made below must not drop the
// answer, unlike for InsertPages.
TEST_F(Broker, CombineAnswersSurviveATabSwitchAndKeepTheirPurpose) {
  open("A.pdf");
  open("B.pdf");
  app->active_tab = 0;
  answers = {paths({"/1.pdf", "/2.png"})};
  file_dialogs_of(*app).pick_files(pk::PickPurpose::Combine, true);
  app->active_tab = 1;
  file_dialogs_of(*app).take_file_dialog_results();
  ASSERT_EQ(used.size(), 1u);
  EXPECT_EQ(used[0].first.purpose, pk::PickPurpose::Combine);
  EXPECT_EQ(used[0].second, (std::vector<std::string>{"/1.pdf", "/2.png"}));
  // The purposes' filters: set A for combining, "Text" for word lists, PDF otherwise.
  const auto& request = asked.back().second;
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0].first, "PDF, images and text");
  EXPECT_EQ(request.filters[0].second.size(), 13u);
  EXPECT_EQ(request.filters[1], (std::pair<std::string, std::vector<std::string>>{"PDF", {"pdf"}}));
  EXPECT_EQ(asked.back().first, pk::AskKind::OpenFiles);
  // This request adds to asked, which may move its elements, so request must not be read after it.
  // The decltype below only names its type.
  file_dialogs_of(*app).pick_files(pk::PickPurpose::WordList, false);
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(asked.back().second.filters, (decltype(request.filters){{"Text", {"txt"}}}));
}

// The inner ask_one returns true only if the broker is already free while a continuation runs, so
// busy must be cleared before the continuation is called.
TEST_F(Broker, AContinuationMayAskAgain) {
  answers = {paths({"/files.pdf"}), paths({"/folder"})};
  std::vector<std::string> got;
  file_dialogs_of(*app).ask_one(
      pk::AskKind::OpenFiles, {}, std::nullopt, [&](std::string p) {
        got.push_back(p);
        EXPECT_TRUE(file_dialogs_of(*app).ask_one(pk::AskKind::PickFolder, {}, std::nullopt,
                                            [&](std::string q) { got.push_back(q); }));
      });
  file_dialogs_of(*app).take_file_dialog_results();
  // The second call takes the answer of the dialog asked for by the first continuation.
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(got, (std::vector<std::string>{"/files.pdf", "/folder"}));
  EXPECT_FALSE(app->notice.text);
}

TEST_F(Broker, AWorkerThatCannotStartOrShowFreesTheBroker) {
  // Replaces the step that puts the dialog on a worker with one that reports that no thread could
  // be had. The request then fails at once, so ask returns false and no result needs taking.
  file_dialogs_of(*app).pickers.start =
      [](std::function<void()>) -> std::expected<void, folium_engine::jobs::JobsError> {
    return std::unexpected(folium_engine::jobs::JobsError::no_thread());
  };
  int runs = 0;
  EXPECT_FALSE(file_dialogs_of(*app).ask(pk::AskKind::SaveFile, {}, std::nullopt,
                                      [&](std::vector<std::string>) { ++runs; }));
  EXPECT_EQ(app->notice.text, "Couldn't show the file picker. Please try again.");
  EXPECT_FALSE(file_dialogs_of(*app).pickers.busy->load());

  // Puts back the scripted start that was replaced above.
  SetUp();
  app->notice.text.reset();
  answers = {pk::DialogAnswer{pk::DialogAnswer::State::Failed, {}}};
  // The worker did start, so ask returns true and the failure shows up only when the result is
  // taken.
  EXPECT_TRUE(file_dialogs_of(*app).ask(pk::AskKind::SaveFile, {}, std::nullopt,
                                     [&](std::vector<std::string>) { ++runs; }));
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(app->notice.text, "Couldn't show the file picker. Please try again.");
  EXPECT_FALSE(file_dialogs_of(*app).pickers.busy->load());

  // A dialog that throws on the worker never answers, and the broker is free again.
  file_dialogs_of(*app).pickers.show = [](pk::AskKind, const FileDialogRequest&) -> pk::DialogAnswer {
    throw std::runtime_error("dialog fault");
  };
  // The throw happens while ask is still running, because the scripted start works on the asking
  // thread. It must be caught there, and busy cleared, without a call to take_file_dialog_results.
  // The empty continuation is not called, as no answer is delivered.
  EXPECT_TRUE(file_dialogs_of(*app).ask(pk::AskKind::OpenFile, {}, std::nullopt, {}));
  EXPECT_FALSE(file_dialogs_of(*app).pickers.busy->load());
  EXPECT_EQ(runs, 0);
}

// Results are put straight into the queue, so three can wait at once, which the one-dialog rule
// would otherwise prevent.
TEST_F(Broker, AnswersRunInOrderAndAFaultStopsOnlyItsOwn) {
  std::vector<std::string> got;
  // Set by hand because ask, which normally marks the broker busy, is bypassed.
  file_dialogs_of(*app).pickers.busy->store(true);
  // NoTarget means that no document has to match when the answer is taken.
  pk::Pickers::deliver(*file_dialogs_of(*app).pickers.picked, pk::NoTarget{}, {"/1"},
                       [&](std::vector<std::string> p) { got.push_back(p[0]); });
  pk::Pickers::deliver(
      *file_dialogs_of(*app).pickers.picked, pk::NoTarget{}, {"/2"},
      [](std::vector<std::string>) { throw std::runtime_error("boom"); });
  pk::Pickers::deliver(*file_dialogs_of(*app).pickers.picked, pk::NoTarget{}, {"/3"},
                       [&](std::vector<std::string> p) { got.push_back(p[0]); });
  // One call empties the queue. The exception of "/2" is caught on its own, so "/3" still runs,
  // and its text ends up in the notice.
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(got, (std::vector<std::string>{"/1", "/3"}));
  EXPECT_EQ(app->notice.text, "That didn't work: an internal error stopped it (boom).");
  EXPECT_FALSE(file_dialogs_of(*app).pickers.busy->load());
  EXPECT_TRUE(file_dialogs_of(*app).pickers.picked->items.empty());
}

TEST_F(Broker, TheOpenDialogsAskWhatTheOpenCommandsNeed) {
  app->open_dialog();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, pk::AskKind::OpenFiles);
  const auto& filters = asked[0].second.filters;
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0].second, std::vector<std::string>{"pdf"});
  EXPECT_EQ(filters[1].second, std::vector<std::string>{"xml"});
  EXPECT_EQ(filters[2].second.size(), 12u);
  // Takes the cancelled result so that the broker is free; otherwise the next request would be
  // refused.
  file_dialogs_of(*app).take_file_dialog_results();
  // A tool that needs a document asks for one, titled by the command without its "…".
  app->open_then_run("create.multiple");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].first, pk::AskKind::OpenFile);
  EXPECT_EQ(asked[1].second.title, "Create PDF from multiple files");
}

TEST_F(Broker, PickedFilesToOpenOpenInTheDialogsOrder) {
  folium_testing::TempDir dir;
  const auto bytes = folium_testing::blank_pdf_bytes();
  for (const char* name : {"one.pdf", "two.pdf"})
    folium_testing::write_file(dir / name, std::string(bytes.begin(), bytes.end()));
  // The order is neither alphabetical nor the order of creation, so any sorting would show up in
  // the tabs.
  answers = {paths({(dir / "two.pdf").string(), (dir / "one.pdf").string()})};
  app->open_dialog();
  // Nothing opens when the dialog answers; the files open when the result is taken.
  EXPECT_TRUE(app->tabs.empty());
  file_dialogs_of(*app).take_file_dialog_results();
  ASSERT_EQ(app->tabs.size(), 2u);
  EXPECT_EQ(app->session.get(app->tabs[0]->view.doc)->name, "two.pdf");
  EXPECT_EQ(app->session.get(app->tabs[1]->view.doc)->name, "one.pdf");
}

TEST_F(Broker, TheRealWorkerAnswersFromItsOwnThread) {
  // Replaces the scripted start with the application's job system, so show now runs on another
  // thread.
  file_dialogs_of(*app).pickers.start = pk::Pickers::on_jobs(app->jobs);
  // Written by the worker and read here only after the answer has come through the queue.
  std::thread::id shown_on;
  file_dialogs_of(*app).pickers.show = [&](pk::AskKind, const FileDialogRequest&) {
    shown_on = std::this_thread::get_id();
    return paths({"/t.pdf"});
  };
  std::string got;
  ASSERT_TRUE(file_dialogs_of(*app).ask_one(pk::AskKind::OpenFile, {}, std::nullopt,
                                         [&](std::string p) { got = p; }));
  // Polls like a frame loop for up to 500 times 10 ms, about five seconds, and stops at the first
  // answer. If none comes, got stays empty and the check below fails.
  for (int i = 0; i < 500 && got.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    file_dialogs_of(*app).take_file_dialog_results();
  }
  EXPECT_EQ(got, "/t.pdf");
  EXPECT_NE(shown_on, std::this_thread::get_id());
  EXPECT_FALSE(file_dialogs_of(*app).pickers.busy->load());
}

}  // namespace
