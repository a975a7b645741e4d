// Action Wizard runs with a stand-in file-dialog broker: which dialogs are asked for, how
// unreadable inputs and a run already going on stop a start, the progress and the report
// texts, the names results get beside existing files, signed inputs, the JavaScript
// switch, and runs that end without a report.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <deque>
#include <thread>

#include "../documents/scripted_pickers.hpp"
#include "../held_jobs.hpp"
#include "../held_reads.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/actions/actions_ui.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include <mutex>
#include "folium/engine/jobs.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/i18n/languages.hpp"

namespace actions_run_tests {

namespace fs = std::filesystem;
using folium_engine::actions::Action;
using folium_engine::actions::Kind;
using folium_testing::read_file;
using folium_testing::TempDir;
using folium_testing::write_file;
namespace pk = folium_ui::pickers;
namespace au = folium_ui::actions_ui;

// A one-field form whose script step sets the field.
std::string form_pdf() {
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DA (/Helv 0 Tf 0 g) >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
       "<< /T (a) /FT /Tx /V (1) /Subtype /Widget /F 4 /Rect [72 700 272 720] /P 3 0 R >>"});
}

// A form with a signed signature field: its value is a signature dictionary.
std::string signed_pdf() {
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /SigFlags 3 >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
       "<< /T (sig) /FT /Sig /V 5 0 R /Subtype /Widget /F 4 /Rect [0 0 0 0] /P 3 0 R >>",
       "<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange [0 10 20 30] /Contents <00> >>"});
}

Action script_action(std::string script = "getField(\"a\").value = 20;") {
  return Action{"Fill", "", {{Kind::RunJavascript, std::move(script)}}, false};
}

// An application whose dialogs answer from a script of answers and whose worker runs on
// the calling thread when asked to.
struct Rig {
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  std::deque<pk::DialogAnswer> answers;
  std::vector<std::pair<pk::AskKind, folium_ui::FileDialogRequest>> asked;
  folium_ui::testing::HoldableJobs jobs{app->jobs};

  Rig() { scripted_pickers::install(file_dialogs_of(*app).pickers, asked, answers); }
  ~Rig() { folium_ui::i18n::set_current(folium_ui::i18n::Lang::english()); }
  void answer(std::vector<std::string> paths) {
    answers.push_back({pk::DialogAnswer::State::Paths, std::move(paths)});
  }
  void cancel() { answers.push_back({pk::DialogAnswer::State::Cancelled, {}}); }
  // Start in the wizard with `action` chosen, then the dialogs' answers.
  void start(const Action& action) {
    folium_ui::action_wizard_of(*app).actions() = {action};
    folium_ui::action_wizard_of(*app).wizard().selected = action.name;
    folium_ui::action_wizard_of(*app).start_selected();
    for (int i = 0; i < 3; ++i) file_dialogs_of(*app).take_file_dialog_results();
  }
  std::string note() const { return app->notice.text.value_or(""); }
};

TEST(ActionRunStart, UnreadableInputsCancelledDialogsAndARunGoingOnStartNothing) {
  TempDir dir;
  write_file(dir / "a.pdf", form_pdf());
  write_file(dir / "c.pdf", form_pdf());
  {
    Rig r;
    r.answer({(dir / "a.pdf").string(), (dir / "missing.pdf").string(), (dir / "c.pdf").string()});
    r.start(script_action());
    EXPECT_EQ(r.note(), "Couldn't read missing.pdf: " + std::string(std::strerror(ENOENT)));
    ASSERT_EQ(r.asked.size(), 1u);  // no folder asked for
    EXPECT_EQ(r.asked[0].first, pk::AskKind::OpenFiles);
    EXPECT_EQ(r.asked[0].second.title, "Files for Fill");
    EXPECT_EQ(r.asked[0].second.filters, (decltype(r.asked[0].second.filters){{"PDF", {"pdf"}}}));
    EXPECT_FALSE(folium_ui::action_wizard_of(*r.app).running());
  }
  for (int cancelled_at = 0; cancelled_at < 2; ++cancelled_at) {
    Rig r;
    if (cancelled_at == 0) {
      r.cancel();
    } else {
      r.answer({(dir / "a.pdf").string()});
      r.cancel();
    }
    r.start(script_action());
    EXPECT_EQ(r.asked.size(), static_cast<std::size_t>(cancelled_at + 1));
    EXPECT_FALSE(r.app->notice.text);
    EXPECT_FALSE(folium_ui::action_wizard_of(*r.app).running());
  }
  {
    // Start while a run goes on: the files are still asked for and read, then refused.
    Rig r;
    folium_ui::action_wizard_of(*r.app).running() = std::make_shared<au::SharedRun>();
    r.answer({(dir / "a.pdf").string()});
    r.answer({dir.path().string()});
    r.start(script_action());
    EXPECT_EQ(r.note(), "An action is already running");
    EXPECT_EQ(r.asked.size(), 1u);
    folium_ui::action_wizard_of(*r.app).run_into(script_action(), {}, dir.path());
    EXPECT_EQ(r.note(), "An action is already running");
  }
}

TEST(ActionRunProgress, CountsFilesFromOneAndEndsWithTheReport) {
  TempDir dir;
  Rig r;
  r.jobs.hold = true;
  std::vector<au::InputFile> files;
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"})
    files.push_back({name, folium_testing::bytes_of(form_pdf())});
  folium_ui::action_wizard_of(*r.app).run_into(script_action(), files, dir.path());
  ASSERT_TRUE(folium_ui::action_wizard_of(*r.app).running());
  EXPECT_EQ(r.note(), "Running action… file 1 of 4");
  {
    std::lock_guard lock(folium_ui::action_wizard_of(*r.app).running()->mutex);
    folium_ui::action_wizard_of(*r.app).running()->progress.done = 2;
  }
  folium_ui::action_wizard_of(*r.app).poll();
  EXPECT_EQ(r.note(), "Running action… file 3 of 4");
  ASSERT_EQ(r.jobs.held.size(), 1u);
  r.jobs.held[0]();
  folium_ui::action_wizard_of(*r.app).poll();
  EXPECT_EQ(r.note(), "Fill: 4 files done");
  EXPECT_FALSE(folium_ui::action_wizard_of(*r.app).running());
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"})
    EXPECT_TRUE(fs::exists(dir / name)) << name;

  // One file.
  r.jobs.held.clear();
  folium_ui::action_wizard_of(*r.app).run_into(script_action(), {files[0]}, dir.path());
  EXPECT_EQ(r.note(), "Running action… file 1 of 1");
  r.jobs.held[0]();
  folium_ui::action_wizard_of(*r.app).poll();
  EXPECT_EQ(r.note(), "Fill: 1 file done");
  EXPECT_TRUE(fs::exists(dir / "a (2).pdf"));
}

TEST(ActionRunReport, ListsEachFailureWithItsReasonAndCountsTheRest) {
  TempDir dir;
  struct Case {
    Action action;
    std::vector<au::InputFile> files;
    bool javascript_off;
    std::string report;
  };
  const auto pdf = folium_testing::bytes_of(form_pdf());
  const auto junk = folium_testing::bytes_of("not a pdf");
  const Case cases[] = {
      {script_action(), {{"a.pdf", pdf}}, false, "Fill: 1 file done"},
      {script_action(),
       {{"a.pdf", pdf}, {"notes.txt", junk}},
       false,
       "Fill: 1 file done; failed: notes.txt: the file is not a readable PDF: "},
      {script_action(), {{"x.pdf", junk}}, false, "Fill: 0 files done; failed: x.pdf: "},
      // A failed edit and a script error leave the file not done and not written.
      {Action{"Flat", "", {{Kind::AddWatermark, ""}, {Kind::RunJavascript, "var ok = 1;"}}, false},
       {{"b.pdf", pdf}},
       false,
       "Flat: 0 files done; failed: b.pdf: Add watermark: type the watermark text first"},
      {script_action("throw new Error('nope');"),
       {{"e.pdf", pdf}},
       false,
       "Fill: 0 files done; failed: e.pdf: Run a JavaScript: "},
      // The application's JavaScript switch holds for runs too.
      {script_action(),
       {{"off.pdf", pdf}},
       true,
       "Fill: 0 files done; failed: off.pdf: Run a JavaScript: JavaScript is turned off "
       "(Preferences \u25b8 JavaScript)"},
      {Action{"Empty", "", {}, false},
       {{"", pdf}},
       false,
       "Empty: 0 files done; failed: : invalid input parameter"},
  };
  for (const Case& c : cases) {
    Rig r;
    r.app->session.javascript_off = c.javascript_off;
    folium_ui::action_wizard_of(*r.app).run_into(c.action, c.files, dir.path());
    EXPECT_TRUE(r.note().starts_with(c.report)) << r.note() << "\nwanted: " << c.report;
    EXPECT_FALSE(folium_ui::action_wizard_of(*r.app).running());
  }
  EXPECT_TRUE(fs::exists(dir / "a.pdf"));
  EXPECT_FALSE(fs::exists(dir / "b.pdf"));
  EXPECT_FALSE(fs::exists(dir / "e.pdf"));
  EXPECT_FALSE(fs::exists(dir / "off.pdf"));
}

TEST(ActionRunReport, AGermanRunTranslatesTheSummaryAndTheFailures) {
  TempDir dir;
  Rig r;
  folium_ui::i18n::set_current(*folium_ui::i18n::Lang::from_code("de"));
  folium_ui::action_wizard_of(*r.app).run_into(script_action(),
                                               {{"a.pdf", folium_testing::bytes_of(form_pdf())},
                                                {"b.pdf", folium_testing::bytes_of("junk")}},
                                               dir.path());
  EXPECT_TRUE(r.note().starts_with(
      "Fill: 1 Datei erledigt; fehlgeschlagen: b.pdf: die Datei ist kein lesbares PDF: "))
      << r.note();
}

// In Brazilian Portuguese every part of a failed run's report is Portuguese: a built-in
// action's name, the summary, the step's label and the edit's reason; and a step is failed
// by what it did, not by how its English line reads.
TEST(ActionRunReport, ABrazilianRunWordsEveryPartOfItsFailures) {
  TempDir dir;
  Rig r;
  folium_ui::i18n::set_current(*folium_ui::i18n::Lang::from_code("pt-br"));
  Action confidential = folium_engine::actions::builtin()[3];
  ASSERT_EQ(confidential.name, "Mark as Confidential");
  confidential.steps = {{Kind::AddWatermark, ""}};
  folium_ui::action_wizard_of(*r.app).run_into(
      confidential, {{"b.pdf", folium_testing::bytes_of(form_pdf())}}, dir.path());
  EXPECT_EQ(r.note(),
            "Marcar como confidencial: 0 arquivos concluídos; falharam: b.pdf: Adicionar marca "
            "d'água: digite primeiro o texto da marca d'água")
      << r.note();
  EXPECT_FALSE(fs::exists(dir / "b.pdf"));
}

TEST(ActionRunReport, ARunThatCannotStartOrBreaksDoesNotStayInProgress) {
  TempDir dir;
  Rig r;
  r.app->jobs.set_starter([](std::function<void()>) -> folium_engine::jobs::Started {
    return std::unexpected(folium_engine::jobs::JobsError::no_thread());
  });
  folium_ui::action_wizard_of(*r.app).run_into(script_action(), {{"a.pdf", {}}}, dir.path());
  EXPECT_FALSE(folium_ui::action_wizard_of(*r.app).running());
  EXPECT_EQ(r.note(), "The action stopped before it finished.");

  folium_ui::action_wizard_of(*r.app).running() = std::make_shared<au::SharedRun>();
  folium_ui::action_wizard_of(*r.app).running()->broken = true;
  folium_ui::action_wizard_of(*r.app).poll();
  EXPECT_FALSE(folium_ui::action_wizard_of(*r.app).running());
  EXPECT_EQ(r.note(), "The action stopped before it finished.");
}

TEST(ActionRunThread, TheWorkerRunsOnItsOwnThreadAndThePollsSeeItsReport) {
  TempDir dir;
  auto app = folium_ui::FoliumApp::create();
  folium_ui::action_wizard_of(*app).run_into(
      script_action(), {{"a.pdf", folium_testing::bytes_of(form_pdf())}}, dir.path());
  for (int i = 0; i < 2000 && folium_ui::action_wizard_of(*app).running(); ++i) {
    folium_ui::action_wizard_of(*app).poll();
    if (folium_ui::action_wizard_of(*app).running())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(folium_ui::action_wizard_of(*app).running());
  EXPECT_EQ(app->notice.text, "Fill: 1 file done");
  EXPECT_EQ(folium_testing::run_tool({"qpdf", "--check", (dir / "a.pdf").string()}).exit_code, 0);
}

// Quitting while a run goes on: the jobs service stops it within its deadline, and every
// file in the folder is a whole result (no temporary, nothing cut short).
TEST(ActionRunThread, QuittingDuringARunOverFiftyFilesEndsInTimeAndLeavesNoPartialFile) {
  TempDir dir;
  auto app = folium_ui::FoliumApp::create();
  std::vector<au::InputFile> files;
  for (int i = 0; i < 50; ++i)
    files.push_back({"f" + std::to_string(i) + ".pdf", folium_testing::bytes_of(form_pdf())});
  folium_ui::action_wizard_of(*app).run_into(script_action(), std::move(files), dir.path());
  ASSERT_TRUE(folium_ui::action_wizard_of(*app).running());
  // Under way: the first file written, the second one in the works.
  const auto run = folium_ui::action_wizard_of(*app).running();
  for (int i = 0; i < 10000; ++i) {
    {
      std::lock_guard lock(run->mutex);
      if (run->progress.done >= 1) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(app->stop_jobs());
  EXPECT_LT(std::chrono::steady_clock::now() - start, folium_ui::FoliumApp::kJobsDeadline);
  app.reset();
  std::size_t written = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    EXPECT_FALSE(name.ends_with(".tmp") || name.starts_with(".")) << name;
    EXPECT_EQ(folium_testing::run_tool({"qpdf", "--check", e.path().string()}).exit_code, 0)
        << name;
    ++written;
  }
  EXPECT_GE(written, 1u);
  EXPECT_LT(written, 50u);  // stopped, not run to its end
  {
    std::lock_guard lock(run->mutex);
    EXPECT_FALSE(run->progress.message);  // no report after a stop
  }
}

TEST(ActionRunOutput, SignedFilesAreSavedIncrementallyAndOthersRewritten) {
  TempDir dir;
  const std::string signed_bytes = signed_pdf();
  const std::string plain = form_pdf();
  Rig r;
  folium_ui::action_wizard_of(*r.app).run_into(
      script_action("var nothing = 0;"),
      {{"signed.pdf", folium_testing::bytes_of(signed_bytes)},
       {"plain.pdf", folium_testing::bytes_of(plain)}},
      dir.path());
  EXPECT_EQ(r.note(), "Fill: 2 files done");
  EXPECT_TRUE(read_file(dir / "signed.pdf").starts_with(signed_bytes));
  const std::string rewritten = read_file(dir / "plain.pdf");
  EXPECT_FALSE(rewritten.starts_with(plain));
}

// Two pages, each with a link to the other.
std::string linked_pdf() {
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
       "<< /Type /Annot /Subtype /Link /Rect [72 72 144 96] /Dest [5 0 R /Fit] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R] >>",
       "<< /Type /Annot /Subtype /Link /Rect [72 72 144 96] /Dest [3 0 R /Fit] >>"});
}

// Each file of a run is opened for the job: a sanitize, a footer and a title go in and the
// file is written without the page reads (no link is read, as it would be once they were
// made); whether the file is signed is read alone, from its signatures. qpdf judges the
// results, and the footer and the title are in them.
TEST(ActionRunOutput, EachFileIsOpenedForTheJobWithoutItsPageReads) {
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  Rig r;
  const auto counts = folium_ui::testing::count_reads(r.app->session.faults);
  const Action action{"Tidy",
                      "",
                      {{Kind::Sanitize, ""},
                       {Kind::AddFooter, "Page <<1>> of <<n>>"},
                       {Kind::SetTitle, "Tidied"}},
                      false};
  folium_ui::action_wizard_of(*r.app).run_into(
      action,
      {{"a.pdf", folium_testing::bytes_of(linked_pdf())},
       {"b.pdf", folium_testing::bytes_of(form_pdf())}},
      dir.path());
  EXPECT_EQ(r.note(), "Tidy: 2 files done");
  EXPECT_EQ(counts->links.load(), 0);
  EXPECT_GE(counts->signatures.load(), 2);
  for (const char* name : {"a.pdf", "b.pdf"}) {
    SCOPED_TRACE(name);
    const fs::path out = dir / name;
    EXPECT_EQ(folium_testing::run_tool({"qpdf", "--check", out.string()}).exit_code, 0);
    const auto shown = folium_testing::run_tool({"qpdf", "--qdf", "--object-streams=disable",
                                                 out.string(), "-"});
    EXPECT_NE(shown.out.find("(Page 1 of "), std::string::npos);
    EXPECT_NE(shown.out.find("/Title (Tidied)"), std::string::npos);
  }
}

TEST(ActionRunOutput, ResultsNeverReplaceAFile) {
  TempDir dir;
  for (const char* name : {"report.pdf", "scan.final.pdf", "README", ".profile", "..x"})
    write_file(dir / name, "old");
  struct Case {
    std::string name, want;
  };
  const Case cases[] = {
      {"report.pdf", "report (2).pdf"},
      {"scan.final.pdf", "scan.final (2).pdf"},
      {"README", "README (2)"},
      {".profile", ".profile (2)"},
      {"new.pdf", "new.pdf"},
      {"/from/elsewhere/report.pdf", "report (2).pdf"},
      {"..x", ". (2).x"},
  };
  for (const Case& c : cases) {
    auto path = au::free_name(dir.path(), c.name);
    ASSERT_TRUE(path.has_value()) << c.name;
    EXPECT_EQ(path->filename().string(), c.want) << c.name;
  }
  // ".." names no file of its own: its own stem, no extension.
  auto dots = au::free_name(dir.path(), "..");
  EXPECT_TRUE(!dots.has_value() || dots->filename().string() == ".. (2)");
  EXPECT_EQ(au::free_name(dir.path(), "").error().text, "invalid input parameter");
  EXPECT_EQ(au::free_name(dir.path(), "folder/").error().text, "invalid input parameter");

  // A file made at the chosen name between the lookup and the write stays as it was.
  const auto bytes = folium_testing::bytes_of("%PDF-1.7 new");
  folium_ui::editing::detail::set_fault([&](std::string_view step) {
    if (step == "rename" && !fs::exists(dir / "late.pdf")) write_file(dir / "late.pdf", "theirs");
    return 0;
  });
  auto written = au::write_beside(dir.path(), "late.pdf", bytes);
  folium_ui::editing::detail::set_fault(nullptr);
  ASSERT_TRUE(written.has_value()) << written.error().text;
  EXPECT_EQ(written->filename().string(), "late (2).pdf");
  EXPECT_EQ(read_file(dir / "late.pdf"), "theirs");
  EXPECT_EQ(read_file(dir / "late (2).pdf"), "%PDF-1.7 new");
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();

  // Every counter taken.
  TempDir full;
  write_file(full / "r.pdf", "x");
  for (int k = 2; k <= 10000; ++k) write_file(full / ("r (" + std::to_string(k) + ").pdf"), "");
  EXPECT_EQ(au::free_name(full.path(), "r.pdf").error().text, "entity already exists");
  EXPECT_EQ(au::write_beside(full.path(), "r.pdf", bytes).error().text, "entity already exists");
}

}  // namespace actions_run_tests
