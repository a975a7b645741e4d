// Text recognition's jobs with a stand-in engine: the document job's pages, its cancel
// between pages and its missing models; the files job's copies, its summary and its
// failures; and the application around them: one document job at a time, the progress,
// the recognised text applied as one undo step, the notice band's Cancel and Escape.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "../dialogs/dialog_screen.hpp"
#include "../documents/scripted_pickers.hpp"
#include "../held_jobs.hpp"
#include "../held_reads.hpp"
#include "../i18n_test_support.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/ocr.hpp"
#include "folium/engine/recognition.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/text_pages.hpp"
#include "folium/testing/tools.hpp"
#include "folium/testing/word_agreement.hpp"
#include "folium/ui/canvas/notice_bars.hpp"
#include "folium/ui/compare/family.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/ocr/recognition.hpp"

namespace {

namespace ou = folium_ui::ocr_ui;
namespace eo = folium_engine::ocr;
using folium_ocr::Line;
using folium_ocr::OcrError;
using folium_ocr::Word;
using folium_testing::TempDir;
using folium_testing::text_pages_pdf;
using loom_ui::gui::Role;

// The same `n` has to give the same bytes on every call, because tests compare the start of a
// written copy with a freshly made document.
std::string blank_pages(int n) { return text_pages_pdf(std::vector<std::string>(n, "")); }
// A page that already has text, one word of it, so the job skips it unless told otherwise.
const std::string kTextPage = "BT /F1 24 Tf 72 700 Td (Printed) Tj ET";

// A stand-in engine: each image read gives the words of `words` on one line, left to
// right; `on_call` runs before it answers, with the number of the call. As the real engine
// does between words, it asks whether to stop after `on_call` and gives up the page then,
// unless `finishes_pages` (the cancel came after its last word).
struct FakeEngine {
  std::vector<std::string> words = {"Hello", "world"};
  std::function<void(std::size_t)> on_call;
  // Counts the images handed to the engine, which is how the tests tell that a page was skipped or
  // not reached.
  std::shared_ptr<std::size_t> calls = std::make_shared<std::size_t>(0);
  bool finishes_pages = false;
  // Both lambdas keep `this`, so `words` and `on_call` may be changed after the source was
  // installed, and the engine must outlive every job that uses it. `cancelled` is copied because
  // the recognizer is called after this function has returned.
  ou::RecognizerSource source() {
    return [this](const ou::Cancelled& cancelled) -> std::expected<eo::Recognizer, OcrError> {
      return eo::Recognizer([this, cancelled](std::span<const std::uint8_t>, std::uint32_t w,
                                              std::uint32_t h)
                                -> std::expected<std::vector<Line>, OcrError> {
        // The hook gets the number before it is raised, so the first page is call 0 and the fourth
        // is call 3.
        if (on_call) on_call(*calls);
        ++*calls;
        // Asked after the hook, so a cancel set in `on_call` already counts for the page being
        // read. The call has been counted by then, even when the page is given up.
        if (!finishes_pages && cancelled && cancelled())
          return std::unexpected(OcrError::of(OcrError::Kind::Cancelled));
        Line line;
        // Boxes are in pixels of the image. At a width of 1000 the first word spans 100 to 200 and
        // the second 250 to 350, so the words stay apart.
        float x = 0.1f * static_cast<float>(w);
        for (const auto& text : words) {
          line.words.push_back(Word{text, {x, 0.1f * h, x + 0.1f * w, 0.14f * h}});
          x += 0.15f * static_cast<float>(w);
        }
        // An engine without words answers with no line at all, not with a line that is empty.
        if (line.words.empty()) return std::vector<Line>{};
        return std::vector<Line>{line};
      });
    };
  }
};

// The source itself fails, before there is a recognizer, so the failure belongs to the whole job
// and not to one page.
ou::RecognizerSource missing_models() {
  return [](const ou::Cancelled&) -> std::expected<eo::Recognizer, OcrError> {
    return std::unexpected(OcrError::not_installed());
  };
}

// Builds a job without an application. The session ends with this function, so the job has to live
// on the snapshot alone. The empty page list asks for all pages.
eo::OcrJob job_of(const std::string& pdf, const eo::OcrOptions& options = {}) {
  folium_engine::Session session;
  auto id = session.open("doc.pdf", std::nullopt, folium_testing::buffer_of(pdf), std::nullopt);
  // EXPECT and not ASSERT, since a fatal check returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(id);
  auto snapshot = session.snapshot(*id);
  EXPECT_TRUE(snapshot);
  return snapshot ? eo::job_of(*snapshot, {}, options) : eo::OcrJob{};
}

TEST(OcrDocumentJob, ACancelDuringAPageKeepsThatPageAndStopsBeforeTheNext) {
  // The cancel comes while the fourth page is read: an engine that finished that page
  // keeps it; one that stops between words gives it up, and the three before it stay.
  for (const bool finishes : {true, false}) {
    FakeEngine engine;
    engine.finishes_pages = finishes;
    ou::SharedOcr shared;
    shared.progress.total = 10;
    engine.on_call = [&](std::size_t call) {
      if (call == 3) {
        // The hook runs inside the job on the same thread, so `run_document_job` must not hold
        // this mutex while it calls the engine, or this lock could not be taken.
        std::lock_guard lock(shared.mutex);
        shared.progress.cancel = true;
      }
    };
    ou::run_document_job(job_of(blank_pages(10)), shared, engine.source());
    // The outer check says the job has ended and the inner one that it ended without an error. A
    // cancelled job passes both, because its finished pages are a normal result.
    ASSERT_TRUE(shared.progress.result);
    ASSERT_TRUE(*shared.progress.result);
    const auto& pages = **shared.progress.result;
    ASSERT_EQ(pages.size(), finishes ? 4u : 3u) << finishes;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      // The kept pages are the first ones in order, with no gap and no entry for the page given
      // up.
      EXPECT_EQ(pages[i].page, i);
      EXPECT_EQ(pages[i].words.size(), 2u);
    }
    // Four calls either way: the fourth page was begun in both rounds and the fifth in neither.
    // Only what became of the fourth differs.
    EXPECT_EQ(*engine.calls, 4u);
    EXPECT_TRUE(shared.progress.cancelled);
    // An ended job counts as fully done even when cancelled: 10 of 10, though at most four pages
    // were read.
    EXPECT_EQ(shared.progress.done, 10u);
    EXPECT_EQ(shared.progress.total, 10u);
  }
  // A job left to run to its end is not cancelled.
  FakeEngine engine;
  ou::SharedOcr whole;
  ou::run_document_job(job_of(blank_pages(2)), whole, engine.source());
  ASSERT_TRUE(whole.progress.result && *whole.progress.result);
  EXPECT_EQ((*whole.progress.result)->size(), 2u);
  EXPECT_FALSE(whole.progress.cancelled);
}

TEST(OcrDocumentJob, MissingModelsGiveTheirTextAndReadNoPage) {
  ou::SharedOcr shared;
  shared.progress.total = 2;
  ou::run_document_job(job_of(blank_pages(2)), shared, missing_models());
  ASSERT_TRUE(shared.progress.result);
  // The result is there but holds an error, which tells a job that failed from one still running,
  // whose result is empty.
  ASSERT_FALSE(*shared.progress.result);
  EXPECT_EQ(shared.progress.result->error(), OcrError::not_installed());
  // A job whose engine failed with an exception still ends, with the exception's text.
  ou::SharedOcr thrown;
  ou::run_document_job(job_of(blank_pages(1)), thrown,
                       [](const ou::Cancelled&) -> std::expected<eo::Recognizer, OcrError> {
                         // Thrown while the recognizer is being made. The job has to catch it and
                         // store a result, otherwise whoever waits for the result would see a job
                         // that does not end.
                         throw std::runtime_error("out of memory");
                       });
  ASSERT_TRUE(thrown.progress.result);
  EXPECT_EQ(thrown.progress.result->error(), OcrError::failed("out of memory"));
}

TEST(OcrDocumentJob, PagesWithTextAreSkippedUnlessTheSwitchSaysOtherwise) {
  for (const bool skip : {true, false}) {
    FakeEngine engine;
    ou::SharedOcr shared;
    ou::run_document_job(job_of(text_pages_pdf({kTextPage, kTextPage}), {"en", 300, skip}), shared,
                         engine.source());
    ASSERT_TRUE(shared.progress.result && *shared.progress.result);
    for (const auto& page : **shared.progress.result) {
      // A skipped page still has an entry, with a note and no words, so a summary can count the
      // pages that already had text.
      if (skip) {
        EXPECT_EQ(page.note, "the page already contains text");
        EXPECT_TRUE(page.words.empty());
      } else {
        EXPECT_FALSE(page.note);
        EXPECT_EQ(page.words.size(), 2u);
      }
    }
    // Skipping is decided before the engine is called: no image is read for the two pages with
    // text, and one for each when the switch is on.
    EXPECT_EQ(*engine.calls, skip ? 0u : 2u);
  }
}

// A files job run on this thread into a fresh folder.
struct FilesRun {
  TempDir dir;
  FakeEngine engine;
  // Shared with the job's input, which is moved away in `go`, so the progress and the message can
  // still be read here afterwards.
  std::shared_ptr<folium_ui::actions_ui::SharedRun> run =
      std::make_shared<folium_ui::actions_ui::SharedRun>();
  // Passed on to the job as it stands when `go` is called, so a test that counts reads has to set
  // it up first.
  folium_engine::Faults faults = folium_engine::Faults::defaults();
  std::string go(std::vector<folium_ui::actions_ui::InputFile> files, eo::OcrOptions options = {},
                 std::optional<ou::RecognizerSource> source = {}) {
    // The total is set here, as the job only counts towards it, and before `files` is moved into
    // the input.
    run->progress.total = files.size();
    ou::FilesInput input{std::move(files), options, dir.path(), folium_ui::i18n::Lang::english(),
                         run, faults};
    ou::run_files_job(std::move(input), source.value_or(engine.source()));
    // Holds for every run made through here: files that fail, and models that are missing, count
    // as done too.
    EXPECT_EQ(run->progress.done, run->progress.total);
    // The fallback text makes a job that left no message fail the comparison with something
    // readable.
    return run->progress.message.value_or("(none)");
  }
};

folium_ui::actions_ui::InputFile file(std::string name, const std::string& pdf) {
  return {std::move(name), folium_testing::bytes_of(pdf)};
}

TEST(OcrFilesJob, SumsUpTheWordsOfTheFilesItWrote) {
  struct Case {
    std::vector<std::string> names;
    std::string summary;
  };
  // Each file has two pages and the engine gives two words a page: 4 words for one file, 8 for
  // two. An empty list still ends with a summary.
  const std::vector<Case> cases = {
      {{"a.pdf"}, "Recognized 4 words in 1 file"},
      {{"a.pdf", "b.pdf"}, "Recognized 8 words in 2 files"},
      {{}, "Recognized 0 words in 0 files"},
  };
  for (const auto& c : cases) {
    FilesRun r;
    std::vector<folium_ui::actions_ui::InputFile> files;
    for (const auto& name : c.names) files.push_back(file(name, blank_pages(2)));
    EXPECT_EQ(r.go(std::move(files)), c.summary);
    for (const auto& name : c.names) {
      const std::string written = folium_testing::read_file(r.dir / name);
      // The copy begins with every byte of its source and is longer, so the words were appended
      // and nothing before them was rewritten.
      EXPECT_TRUE(written.starts_with(blank_pages(2))) << name;
      EXPECT_GT(written.size(), blank_pages(2).size()) << name;
    }
  }
}

TEST(OcrFilesJob, AFailedFileIsListedAndTheOthersStillCount) {
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  FilesRun r;
  // The good file comes first and both failures after it, one locked by a password and one that is
  // no PDF. The reasons follow in the order of the files. Only the start of the summary is
  // compared, which leaves the wording of the last reason open.
  const std::string summary = r.go({file("a.pdf", blank_pages(1)),
                                    file("b.pdf", folium_testing::qpdf_encrypt(blank_pages(1))),
                                    file("c.pdf", "not a pdf")});
  EXPECT_TRUE(
      summary.starts_with("Recognized 2 words in 1 file; failed: b.pdf: the document is "
                          "protected by a password; c.pdf: "))
      << summary;
  EXPECT_TRUE(std::filesystem::exists(r.dir / "a.pdf"));
  // A file that fails leaves nothing under its name in the folder.
  EXPECT_FALSE(std::filesystem::exists(r.dir / "b.pdf"));
  EXPECT_FALSE(std::filesystem::exists(r.dir / "c.pdf"));
}

TEST(OcrFilesJob, AFileWithoutNewWordsIsWrittenAsItWasPicked) {
  // No word found, and pages that have text while the switch is off.
  for (const bool text_pages : {false, true}) {
    FilesRun r;
    // The first round has a page to read but an engine that finds nothing. The second has an
    // engine with words but pages that are skipped.
    if (!text_pages) r.engine.words.clear();
    const std::string pdf = text_pages ? text_pages_pdf({kTextPage, kTextPage}) : blank_pages(1);
    EXPECT_EQ(r.go({file("a.pdf", pdf)}), "Recognized 0 words in 1 file");
    // Equal byte for byte: with no words to add, no empty update is appended either. The file is
    // still written and still counts in the summary.
    EXPECT_EQ(folium_testing::read_file(r.dir / "a.pdf"), pdf);
    EXPECT_EQ(*r.engine.calls, text_pages ? 0u : 1u);
  }
}

TEST(OcrFilesJob, ASourceInTheChosenFolderIsReplacedByItsSearchableCopy) {
  FilesRun r;
  const std::string pdf = blank_pages(1);
  // The source lies in the output folder under the name its copy will get, so writing the copy
  // replaces it.
  folium_testing::write_file(r.dir / "scan.pdf", pdf);
  EXPECT_EQ(r.go({file("scan.pdf", pdf)}), "Recognized 2 words in 1 file");
  const std::string written = folium_testing::read_file(r.dir / "scan.pdf");
  // Nothing of the source is lost: the copy is the source followed by an update.
  EXPECT_TRUE(written.starts_with(pdf));
  if (folium_testing::have_tool("pdftotext")) {
    const auto text =
        folium_testing::run_tool({"pdftotext", "-q", (r.dir / "scan.pdf").string(), "-"});
    EXPECT_EQ(folium_testing::words_of(text.out), (std::vector<std::string>{"Hello", "world"}));
  }
  // Only the copy is there: no temporary was left behind.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(r.dir.path()))
    ++entries;
  EXPECT_EQ(entries, 1u);
}

// Each file is opened for the job: recognising its pages and saving the words as an update
// make none of its page reads (no link and no signature is read, as they would be once the
// page reads were made). The copy keeps its links, which qpdf reads.
TEST(OcrFilesJob, EachFileIsOpenedForTheJobWithoutItsPageReads) {
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  FilesRun r;
  // Has to come before `go`, which copies `faults` into the job's input. The counts are shared, so
  // they can be read after the run.
  const auto counts = folium_ui::testing::count_reads(r.faults);
  // The page carries one link, so there is something to count if the job made the page reads.
  // Without it a count of zero would prove nothing.
  const std::string pdf = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
       "<< /Type /Annot /Subtype /Link /Rect [72 72 144 96] /URI (https://example.org) >>"});
  EXPECT_EQ(r.go({file("linked.pdf", pdf)}), "Recognized 2 words in 1 file");
  EXPECT_EQ(counts->links.load(), 0);
  EXPECT_EQ(counts->signatures.load(), 0);
  const std::string out = (r.dir / "linked.pdf").string();
  EXPECT_TRUE(folium_testing::read_file(out).starts_with(pdf));
  EXPECT_EQ(folium_testing::run_tool({"qpdf", "--check", out}).exit_code, 0);
  // The QDF form is written out in plain text, so the link's entry can be found by a simple
  // search.
  const auto shown = folium_testing::run_tool({"qpdf", "--qdf", out, "-"});
  EXPECT_NE(shown.out.find("/Subtype /Link"), std::string::npos);
}

TEST(OcrFilesJob, MissingModelsAreTheOnlyFailure) {
  FilesRun r;
  // The failure is told once and without a file name, since it came before any file was begun. No
  // plain copy is written in its place.
  EXPECT_EQ(r.go({file("a.pdf", blank_pages(1))}, {}, missing_models()),
            "Recognized 0 words in 0 files; failed: " + OcrError::not_installed().message());
  EXPECT_FALSE(std::filesystem::exists(r.dir / "a.pdf"));
}

TEST(OcrSummaries, CountWordsPagesAndPagesThatHadText) {
  struct Case {
    std::size_t words, pages, had_text;
    std::string text;
  };
  // One takes the singular, zero and the rest the plural. Pages that had text are counted apart
  // from the recognized ones, and their part is left out when there are none.
  const std::vector<Case> cases = {
      {1, 1, 0, "Recognized 1 word on 1 page"},
      {12, 3, 0, "Recognized 12 words on 3 pages"},
      {0, 0, 2, "Recognized 0 words on 0 pages; 2 pages already had text"},
      {5, 2, 1, "Recognized 5 words on 2 pages; 1 page already had text"},
  };
  for (const auto& c : cases) EXPECT_EQ(ou::document_summary(c.words, c.pages, c.had_text), c.text);
}

// The application with a stand-in engine, its jobs run at once or held until `release`.
struct OcrApp : folium_ui::testing::DialogScreen {
  FakeEngine engine;
  folium_ui::testing::HoldableJobs jobs{app->jobs};
  scripted_pickers::Asked asked;
  std::vector<folium_ui::pickers::DialogAnswer> answers;
  OcrApp() {
    app->prefs.language = "en";
    text_recognition_of(*app).recognizer = engine.source();
    text_recognition_of(*app).available = [] { return true; };
    // The script keeps hold of `asked` and `answers`, so a test can fill in the answers after the
    // fixture is built.
    scripted_pickers::install(file_dialogs_of(*app).pickers, asked, answers);
  }
  // The current language is shared by the whole process. Setting it back keeps one test's language
  // from reaching the next.
  ~OcrApp() { folium_ui::i18n::set_current(folium_ui::i18n::Lang::english()); }
  void release() { jobs.release(); }
  // Gives an empty string when there is no notice, so a missing notice fails a comparison instead
  // of ending the test run.
  std::string note() const { return app->notice.text.value_or(""); }
  const folium_engine::Document& document(std::size_t tab = 0) const {
    return *app->session.get(app->tabs[tab]->view.doc);
  }
};

TEST(OcrInTheApp, OneWordOnOnePageIsAppliedAsOneUndoStep) {
  OcrApp a;
  // Takes effect although the source was installed in the constructor, because the engine reads
  // its words at each call.
  a.engine.words = {"Single"};
  a.open(blank_pages(1));
  const auto before = a.document().generation;
  text_recognition_of(*a.app).start();
  EXPECT_EQ(a.note(), "Recognized 1 word on 1 page");
  EXPECT_FALSE(text_recognition_of(*a.app).progress);
  EXPECT_GT(a.document().generation, before);
  const auto id = a.app->tabs[0]->view.doc;
  auto undone = a.app->session.undo(id);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->text(), "Recognize text");
  // A second undo finds nothing, so adding the words did not leave a further step in the history.
  EXPECT_FALSE(a.app->session.undo(id));  // it was the only step
}

TEST(OcrInTheApp, TheDialogsButtonRecognisesTheChosenPages) {
  OcrApp a;
  a.open(text_pages_pdf({"", kTextPage, ""}));
  // Pages 1 and 2 of three: the first is blank and gets two words, the second has text and is
  // skipped, the third is blank but outside the range. One engine call shows that it was left
  // alone.
  text_recognition_of(*a.app).choices.pages = ou::PageChoice::Range;
  text_recognition_of(*a.app).choices.from = 1;
  text_recognition_of(*a.app).choices.to = 2;
  a.command("ocr.recognize");
  a.click(Role::Button, "Recognize text");
  EXPECT_FALSE(a.app->dialog);
  EXPECT_EQ(a.note(), "Recognized 2 words on 1 page; 1 page already had text");
  EXPECT_EQ(*a.engine.calls, 1u);
}

TEST(OcrInTheApp, OneDocumentJobAtATimeWhileAFilesJobMayStart) {
  OcrApp a;
  // Held, so both jobs stay unfinished while the second starts are tried. Otherwise the first
  // would be over before `start` returned.
  a.jobs.hold = true;
  a.open(blank_pages(3));
  text_recognition_of(*a.app).start();
  ASSERT_TRUE(text_recognition_of(*a.app).progress);
  ASSERT_TRUE(a.app->notice.progress);
  EXPECT_EQ(a.app->notice.progress->text, "Recognizing text\u2026 page 1 of 3");
  EXPECT_FALSE(a.app->notice.text);  // told once, by the progress notice
  text_recognition_of(*a.app).start();
  EXPECT_EQ(a.note(), "Text recognition is already running");
  TempDir dir;
  text_recognition_of(*a.app).ocr_files_into({file("a.pdf", blank_pages(1))}, dir.path(), {});
  EXPECT_TRUE(text_recognition_of(*a.app).files_progress);
  // Both run: the progress notice tells the document's.
  EXPECT_EQ(a.app->notice.progress->text, "Recognizing text\u2026 page 1 of 3");
  // The limit is one job of each kind: the files job was let in beside the document's, but a
  // second files job is turned away.
  text_recognition_of(*a.app).ocr_files_into({file("b.pdf", blank_pages(1))}, dir.path(), {});
  EXPECT_EQ(a.note(), "Text recognition is already running");
  a.release();
  // Running a job only fills its record. It is `poll` that applies the words, tells the outcome
  // and drops the record.
  text_recognition_of(*a.app).poll();
  EXPECT_FALSE(text_recognition_of(*a.app).files_progress);
  EXPECT_FALSE(text_recognition_of(*a.app).progress);
  EXPECT_FALSE(a.app->notice.progress);
  // Both jobs ended, and the notice left standing is the document's: three pages of two words.
  EXPECT_EQ(a.note(), "Recognized 6 words on 3 pages");
  EXPECT_TRUE(std::filesystem::exists(dir / "a.pdf"));
  // The refused files were not queued for later, so the release does not write them.
  EXPECT_FALSE(std::filesystem::exists(dir / "b.pdf"));
}

TEST(OcrInTheApp, TheFilesJobsProgressCountsFilesFromOneUntilItsSummary) {
  OcrApp a;
  a.jobs.hold = true;
  TempDir dir;
  text_recognition_of(*a.app).ocr_files_into({file("a.pdf", blank_pages(1)), file("b.pdf", blank_pages(1))},
                             dir.path(), {});
  ASSERT_TRUE(a.app->notice.progress);
  // No file is done yet while the job is held, and the text shows the one being worked on: 0 done
  // reads as file 1.
  EXPECT_EQ(a.app->notice.progress->text, "Recognizing text\u2026 file 1 of 2");
  a.release();
  text_recognition_of(*a.app).poll();
  EXPECT_EQ(a.note(), "Recognized 4 words in 2 files");
  EXPECT_FALSE(a.app->notice.progress);
  EXPECT_FALSE(text_recognition_of(*a.app).files_progress);
}

TEST(OcrInTheApp, AClosedDocumentABrokenRecordAndARefusedJobEndWithoutApplying) {
  {
    OcrApp a;
    a.jobs.hold = true;
    a.open(blank_pages(1));
    text_recognition_of(*a.app).start();
    // Closed in the session while the job is held, so its result comes back for a document that is
    // no longer there.
    a.app->session.close(a.app->tabs[0]->view.doc);
    // Cleared so that any notice found at the end must have come from `poll`.
    a.app->notice.text.reset();
    a.release();
    text_recognition_of(*a.app).poll();
    EXPECT_FALSE(text_recognition_of(*a.app).progress);
    EXPECT_FALSE(a.app->notice.text);
  }
  {
    // The jobs service refused the job (it was shutting down): it ends with the reason.
    OcrApp a;
    a.open(blank_pages(1));
    // Installed after the document is open, so the refusal meets the recognition job. It comes
    // back within `start`, and no `poll` is needed to drop the record.
    a.app->jobs.set_starter([](std::function<void()>) -> folium_engine::jobs::Started {
      return std::unexpected(folium_engine::jobs::JobsError::no_thread());
    });
    text_recognition_of(*a.app).start();
    EXPECT_FALSE(text_recognition_of(*a.app).progress);
    EXPECT_EQ(a.note(), "text recognition failed: no thread could start");
  }
  {
    // The same in Portuguese: the service's reason is translated with the failure.
    OcrApp a;
    a.open(blank_pages(1));
    // The language is switched after the fixture has set up English, and covers the start, where
    // the failure's text is made.
    const i18n_test::LanguageScope language("pt-br");
    a.app->jobs.set_starter([](std::function<void()>) -> folium_engine::jobs::Started {
      return std::unexpected(folium_engine::jobs::JobsError::no_thread());
    });
    text_recognition_of(*a.app).start();
    EXPECT_FALSE(text_recognition_of(*a.app).progress);
    EXPECT_EQ(a.note(),
              "o reconhecimento de texto falhou: n\u00e3o foi poss\u00edvel iniciar uma linha de execu\u00e7\u00e3o");
  }
  {
    // A page added while the job ran: the words would land on other pages.
    OcrApp a;
    a.jobs.hold = true;
    a.open(blank_pages(1));
    text_recognition_of(*a.app).start();
    const auto id = a.app->tabs[0]->view.doc;
    ASSERT_TRUE(a.app->session.apply(
        id, folium_engine::Edit{folium_engine::Edit::InsertBlankPage{0, 612, 792}}));
    // Taken after the page was inserted, so the equality below speaks only of what `poll` did: the
    // recognized words were not applied.
    const auto generation = a.document().generation;
    a.app->notice.text.reset();
    a.release();
    text_recognition_of(*a.app).poll();
    EXPECT_FALSE(text_recognition_of(*a.app).progress);
    EXPECT_FALSE(a.app->notice.text);
    EXPECT_EQ(a.document().generation, generation);
  }
  {
    // A record its job could not finish writing is dropped without a word.
    OcrApp a;
    a.jobs.hold = true;
    a.open(blank_pages(1));
    text_recognition_of(*a.app).start();
    a.app->notice.text.reset();
    {
      // The record is shared with the held job, so it is marked under its mutex, as a job that
      // broke off while writing would leave it.
      std::lock_guard lock(text_recognition_of(*a.app).progress->mutex);
      text_recognition_of(*a.app).progress->broken = true;
    }
    text_recognition_of(*a.app).poll();
    EXPECT_FALSE(text_recognition_of(*a.app).progress);
    EXPECT_FALSE(a.app->notice.text);
    a.release();  // the job, run late, stores nothing
  }
}

TEST(OcrInTheApp, AViewOnlyDocumentIsRefusedWithItsReason) {
  OcrApp a;
  a.open(blank_pages(1));
  auto* doc = a.app->session.get_mut(a.app->tabs[0]->view.doc);
  // Turns an open document into a view-only one: no editor, and a reason. That reason is what the
  // notice shows, and the refusal comes before any job is made.
  doc->editor.reset();
  doc->edit_error = folium_engine::Reason::diagnostic("this document is open for viewing only");
  text_recognition_of(*a.app).start();
  EXPECT_EQ(a.note(), "this document is open for viewing only");
  EXPECT_FALSE(text_recognition_of(*a.app).progress);
}

TEST(OcrInTheApp, TheNoticeBandsCancelAndEscapeStopTheJobAfterItsPage) {
  for (const bool escape : {false, true}) {
    OcrApp a;
    a.jobs.hold = true;
    a.open(blank_pages(4));
    text_recognition_of(*a.app).start();
    auto& view = a.app->tabs[0]->view;
    const auto band = [&] {
      // Each call draws one frame a little later than the last. Keys are handled first, as Escape
      // is read there and the Cancel button comes from the notices.
      folium_ui::testing::frame(a.h, a.now += 0.05, [&](folium_ui::Ui& ui) {
        a.app->handle_keys(a.h.ctx());
        (void)folium_ui::canvas::notices(*a.app, view, a.document(), ui);
      });
    };
    band();
    band();
    ASSERT_TRUE(a.has(Role::Button, "Cancel"));
    if (escape) {
      // The key press and the queued click both wait for the next frame, so `band` has to run once
      // more before the cancel can be seen.
      a.h.key(loom_ui::gui::Key::Escape, 0);
    } else {
      a.h.ctx().registry().queue(
          {a.node(Role::Button, "Cancel").id, folium_ui::ActionKind::Click, {}});
    }
    band();
    {
      // Here the cancel is only a request in the record. The job is still held and has not seen
      // it.
      std::lock_guard lock(text_recognition_of(*a.app).progress->mutex);
      EXPECT_TRUE(text_recognition_of(*a.app).progress->progress.cancel) << escape;
    }
    a.release();
    text_recognition_of(*a.app).poll();
    // The cancel was set before the job ran at all, so it stops ahead of its first page and the
    // summary counts nothing.
    EXPECT_EQ(a.note(), "Text recognition cancelled: Recognized 0 words on 0 pages") << escape;
    band();
    EXPECT_FALSE(a.has(Role::Button, "Cancel"));
  }
}

// Each tab's band stops only the job on its own document: a comparison on the newer version
// and the text being recognised on the older one are cancelled one at a time.
TEST(OcrInTheApp, EachBandsCancelStopsOnlyTheJobOnItsOwnDocument) {
  OcrApp a;
  a.jobs.hold = true;
  a.open(blank_pages(4));
  // Started while the first document is the active one. The second is opened afterwards and
  // becomes the newer side of the comparison.
  text_recognition_of(*a.app).start();
  a.open(blank_pages(4));
  const auto older = a.app->tabs[0]->view.doc, newer = a.app->tabs[1]->view.doc;
  comparing_of(*a.app).compare_old = older;
  comparing_of(*a.app).run_compare();
  ASSERT_TRUE(comparing_of(*a.app).running_on(newer));
  ASSERT_TRUE(text_recognition_of(*a.app).running_on(older));
  // Reads the flag under the record's mutex, as the job shares it.
  const auto ocr_cancelled = [&] {
    std::lock_guard lock(text_recognition_of(*a.app).progress->mutex);
    return text_recognition_of(*a.app).progress->progress.cancel;
  };
  // Draws the band of the given tab with that tab's own document, then clicks the Cancel found
  // there. Keys are not handled here, so the click is the only way to cancel.
  const auto press_cancel = [&](std::size_t tab) {
    auto& view = a.app->tabs[tab]->view;
    const auto band = [&] {
      folium_ui::testing::frame(a.h, a.now += 0.05, [&](folium_ui::Ui& ui) {
        (void)folium_ui::canvas::notices(*a.app, view, a.document(tab), ui);
      });
    };
    band();
    band();
    ASSERT_TRUE(a.has(Role::Button, "Cancel")) << tab;
    a.h.ctx().registry().queue({a.node(Role::Button, "Cancel").id, folium_ui::ActionKind::Click, {}});
    band();
  };
  // The comparison's tab goes first, and the recognition must still be running untouched after it.
  // Only then is its own band used.
  press_cancel(1);
  EXPECT_EQ(comparing_of(*a.app).running_on(newer), "Cancelling\u2026");
  EXPECT_FALSE(ocr_cancelled());
  press_cancel(0);
  EXPECT_TRUE(ocr_cancelled());
  a.release();
  // Only the comparison is polled, so the notice checked next is its ending and not that of the
  // recognition.
  comparing_of(*a.app).poll();
  EXPECT_EQ(a.note(), "Comparison cancelled");
}

TEST(OcrInTheApp, RecognizeBatchPicksTheFilesThenTheFolder) {
  OcrApp a;
  TempDir in;
  TempDir out;
  folium_testing::write_file(in / "one.pdf", blank_pages(1));
  folium_testing::write_file(in / "two.pdf", blank_pages(2));
  // Answers are used in the order of the questions: first the two files, then the output folder.
  a.answers = {scripted_pickers::paths({(in / "one.pdf").string(), (in / "two.pdf").string()}),
               scripted_pickers::paths({out.path().string()})};
  EXPECT_TRUE(a.app->execute("ocr.recognize_batch"));
  // The folder is asked for only once the picked files have been taken and read, so its answer
  // cannot come in the same round as theirs.
  for (int i = 0; i < 3; ++i) file_dialogs_of(*a.app).take_file_dialog_results();
  ASSERT_EQ(a.asked.size(), 2u);
  EXPECT_EQ(a.asked[0].first, folium_ui::pickers::AskKind::OpenFiles);
  EXPECT_EQ(a.asked[1].first, folium_ui::pickers::AskKind::PickFolder);
  EXPECT_EQ(a.asked[1].second.title, "Choose a folder for the searchable files");
  // One page and two pages at two words each make 6.
  EXPECT_EQ(a.note(), "Recognized 6 words in 2 files");
  EXPECT_TRUE(folium_testing::read_file(out / "two.pdf").starts_with(blank_pages(2)));
}

}  // namespace
