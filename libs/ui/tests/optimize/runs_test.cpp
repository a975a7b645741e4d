// A smaller copy from the window without a display: the stage texts and shares, the size and
// percentage texts, the copy's name and report, and the runs on the jobs service with their
// cancel, their refusals and their save.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/dialog_screen.hpp"
#include "documents/scripted_pickers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/optimize/optimize_ui.hpp"
#include "held_jobs.hpp"

namespace optimize_runs_tests {

namespace ou = folium_ui::optimize_ui;
using folium_engine::optimizer::OptimizeStage;
using Kind = OptimizeStage::Kind;

// Each row is checked twice, with the second argument false and then true. True swaps the text for
// "Cancelling…" and withdraws the cancel offer, but the fraction must stay the same, so the bar
// does not jump when a run is being stopped.
TEST(OptimizeProgress, EachStageSaysWhereTheRunIs) {
  const struct {
    OptimizeStage stage;
    const char* text;
    // The image stage fills 0.05 to 0.8 in proportion to the images done: 2 of 4 gives 0.05 + 0.75
    // * 0.5 = 0.425. The text names the image being worked on, done + 1, capped at the total, so 4
    // of 4 and 9 of 4 both read "image 4 of 4". A total of 0 reads "1 of 1" at 0.8, without a
    // division by zero.
    float fraction;
  } rows[] = {
      {{Kind::RemovingUserData, 0, 0}, "Optimizing… removing user data", 0},
      {{Kind::Images, 0, 0}, "Optimizing… image 1 of 1", 0.8f},
      {{Kind::Images, 0, 4}, "Optimizing… image 1 of 4", 0.05f},
      {{Kind::Images, 2, 4}, "Optimizing… image 3 of 4", 0.05f + 0.75f * 0.5f},
      {{Kind::Images, 4, 4}, "Optimizing… image 4 of 4", 0.8f},
      {{Kind::Images, 9, 4}, "Optimizing… image 4 of 4", 0.8f},
      {{Kind::CleaningUp, 0, 0}, "Optimizing… cleaning up", 0.8f},
      {{Kind::Merging, 0, 0}, "Optimizing… merging identical objects", 0.85f},
      {{Kind::Writing, 0, 0}, "Optimizing… writing the copy", 0.9f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const auto shown = ou::progress_of(row.stage, false);
    EXPECT_EQ(shown.text, row.text);
    EXPECT_NEAR(shown.fraction, row.fraction, 1e-6);
    EXPECT_TRUE(shown.cancel_offered);
    const auto stopping = ou::progress_of(row.stage, true);
    EXPECT_EQ(stopping.text, "Cancelling…");
    EXPECT_NEAR(stopping.fraction, row.fraction, 1e-6);
    EXPECT_FALSE(stopping.cancel_offered);
  }
}

TEST(OptimizeReport, SizesNamesPercentagesAndDetails) {
  const struct {
    std::uint64_t bytes;
    // Below 1024 the bytes are written whole, with a singular for 1. From there the steps are
    // powers of 1024 with one decimal: 1536 / 1024 = 1.5 KB and 2621440 / 1048576 = 2.5 MB.
    const char* text;
  } sizes[] = {{0, "0 bytes"},        {1, "1 byte"},          {900, "900 bytes"},
               {1023, "1023 bytes"},  {1024, "1.0 KB"},       {1536, "1.5 KB"},
               {2621440, "2.5 MB"},   {1048576, "1.0 MB"}};
  for (const auto& row : sizes) EXPECT_EQ(ou::size_text(row.bytes), row.text) << row.bytes;

  const struct {
    // The saving is (before - after) * 100 / before, rounded rather than cut: 3 to 1 is 66.67 and
    // gives 67, 3 to 2 is 33.33 and gives 33.
    std::uint64_t before, after, pct;
  } percents[] = {{1000, 875, 12},  // 12.5 goes to the even 12
                  {1000, 865, 14},  // 13.5 goes to 14
                  {1000, 500, 50}, {3, 2, 33}, {3, 1, 67}, {100, 100, 0}, {100, 0, 100}};
  for (const auto& row : percents)
    EXPECT_EQ(ou::percent_smaller(row.before, row.after), row.pct) << row.before << " " << row.after;

  // The origin picks the suffix. Only the last extension is taken off, so the inner dot of
  // "my.file.pdf" survives, and a name without an extension still ends in ".pdf".
  EXPECT_EQ(ou::copy_name("Report.pdf", ou::Origin::Preset), "Report (reduced).pdf");
  EXPECT_EQ(ou::copy_name("Report.pdf", ou::Origin::Dialog), "Report (optimized).pdf");
  EXPECT_EQ(ou::copy_name("my.file.pdf", ou::Origin::Preset), "my.file (reduced).pdf");
  EXPECT_EQ(ou::copy_name("Report", ou::Origin::Dialog), "Report (optimized).pdf");

  folium_engine::OptimizeReport report;
  // Downsampled and recompressed images are added up, 2 + 1 = 3, and so are the removed items over
  // their kinds, 1 + 3 = 4.
  report.counts.images_downsampled = 2;
  report.counts.images_recompressed = 1;
  report.removed = {{folium_redact::sanitize::Hidden::Metadata, 1},
                    {folium_redact::sanitize::Hidden::Comments, 3}};
  EXPECT_EQ(ou::detail_of(report, ou::Origin::Dialog), "; 3 images optimized, 4 items discarded");
  // The same full report gives no detail for the preset; only the dialog's runs list what was
  // done.
  EXPECT_EQ(ou::detail_of(report, ou::Origin::Preset), "");
  // With one part at zero its words and the comma go too, and with both at zero the leading
  // semicolon goes as well.
  report.counts = {};
  report.counts.images_recompressed = 1;
  report.removed.clear();
  EXPECT_EQ(ou::detail_of(report, ou::Origin::Dialog), "; 1 image optimized");
  report.counts = {};
  EXPECT_EQ(ou::detail_of(report, ou::Origin::Dialog), "");
}

// A page whose content is a long plain stream: the preset compresses it, so the copy is
// smaller.
std::string roomy_pdf() {
  std::string content;
  // 18 bytes a line make 36,000 bytes of repeated text, far more than the rest of the file, so
  // compression must show in the size.
  for (int i = 0; i < 2000; ++i) content += "0 0 m 100 100 l S\n";
  return folium_testing::helvetica_page_pdf(content);
}

// Unless a test sets `jobs.hold`, a run has ended by the time command() returns, which is why
// several tests go on without calling poll().
struct OptimizeApp : folium_ui::testing::DialogScreen {
  folium_ui::testing::HoldableJobs jobs{app->jobs};
  scripted_pickers::Asked asked;
  std::vector<folium_ui::pickers::DialogAnswer> answers;
  folium_testing::TempDir dir;
  OptimizeApp() {
    // The tests compare English texts, so the language must not depend on the machine.
    app->prefs.language = "en";
    // Answers pushed later still reach the pickers, so a test queues its answer just before the
    // command that will ask.
    scripted_pickers::install(file_dialogs_of(*app).pickers, asked, answers);
  }
  folium_ui::OptimizeRuns& runs() { return optimize_runs_of(*app); }
  // A missing notice and an empty one look alike here; a test that must tell them apart reads
  // `notice.text` itself.
  std::string note() const { return app->notice.text.value_or(""); }
  std::string progress() const { return app->notice.progress ? app->notice.progress->text : ""; }
  // The save dialog's answer taken up, as the frame does.
  void take_answers() { file_dialogs_of(*app).take_file_dialog_results(); }
  std::uint64_t size_of_document() const { return doc().bytes->size(); }
};

TEST(OptimizeRuns, ThePresetSavesASmallerCopyAndLeavesTheDocument) {
  OptimizeApp a;
  a.open(roomy_pdf(), "Report.pdf");
  const auto before = a.size_of_document();
  const auto path = (a.dir / "copy.pdf").string();
  // The answer has to be queued before the command, because the run finishes and asks for a path
  // inside it. The file is written only once take_answers() has run.
  a.answers.push_back(scripted_pickers::paths({path}));
  a.command("optimize.reduce");
  a.take_answers();
  ASSERT_EQ(a.asked.size(), 1u);
  EXPECT_EQ(a.asked[0].second.file_name, "Report (reduced).pdf");
  ASSERT_TRUE(std::filesystem::exists(path));
  // The expected notice is built from the real size on disk, so it does not depend on how well the
  // compressor does.
  const auto after = std::filesystem::file_size(path);
  EXPECT_LT(after, before);
  EXPECT_EQ(a.note(), "Saved " + path + ": " + ou::size_text(before) + " → " + ou::size_text(after) +
                          " (" + std::to_string(ou::percent_smaller(before, after)) + "% smaller)");
  EXPECT_FALSE(a.doc().modified);
  EXPECT_EQ(a.size_of_document(), before);
  EXPECT_FALSE(a.runs().running());
  EXPECT_FALSE(a.app->notice.progress);
}

TEST(OptimizeRuns, AFileThatCannotShrink) {
  OptimizeApp a;
  a.open(folium_testing::blank_pdf(1));
  const auto id = a.app->tabs[0]->view.doc;
  // The same settings are run directly through the session first, to prove that this document does
  // not shrink. If it did, the command below would open the save dialog and the test would check
  // another case.
  const auto made = a.app->session.optimized_bytes(id, folium_optimize::OptimizeSettings::reduce_file_size(), {});
  ASSERT_TRUE(made);
  const auto before = a.size_of_document();
  ASSERT_GE(made->bytes->size(), before) << "the fixture must not shrink";
  a.command("optimize.reduce");
  // The preset gives up before asking for a path, so the one request counted further down belongs
  // to the dialog run.
  EXPECT_TRUE(a.asked.empty());
  EXPECT_EQ(a.note(), "This file is already as small as it can be made (" + ou::size_text(before) +
                          "). No copy was saved.");
  // A dialog run on it saves anyway and says it is not smaller.
  const auto path = (a.dir / "same.pdf").string();
  a.answers.push_back(scripted_pickers::paths({path}));
  // Settings and document are the same as before; only the origin differs, and that alone decides
  // that a copy no smaller is still saved.
  a.runs().start(ou::Origin::Dialog, folium_optimize::OptimizeSettings::reduce_file_size(), {});
  a.take_answers();
  ASSERT_EQ(a.asked.size(), 1u);
  EXPECT_EQ(a.asked[0].second.file_name, "doc (optimized).pdf");
  EXPECT_TRUE(a.note().ends_with(" (not smaller)")) << a.note();
}

TEST(OptimizeRuns, ProgressCancelAndASecondStart) {
  OptimizeApp a;
  a.open(roomy_pdf());
  // Holding must start before the command, or the run would be over before its progress could be
  // read.
  a.jobs.hold = true;
  a.command("optimize.reduce");
  EXPECT_TRUE(a.runs().running());
  EXPECT_EQ(a.progress(), "Optimizing… removing user data");
  EXPECT_TRUE(a.app->notice.progress->cancel_offered);
  // The refusal only sets the notice text. The first run goes on, as its progress line shows after
  // the cancel.
  a.command("optimize.reduce");
  EXPECT_EQ(a.note(), "Optimization is already running");
  // Cancelling does not end the run: with the job still held, poll() can only change the progress
  // text. The run ends at the first poll() after the release.
  a.runs().cancel();
  a.runs().poll();
  EXPECT_EQ(a.progress(), "Cancelling…");
  EXPECT_FALSE(a.app->notice.progress->cancel_offered);
  a.jobs.release();
  a.runs().poll();
  EXPECT_FALSE(a.runs().running());
  EXPECT_EQ(a.note(), "Optimization cancelled");
  EXPECT_FALSE(a.app->notice.progress);
  EXPECT_TRUE(a.asked.empty());
}

TEST(OptimizeRuns, FailuresAndAClosedTab) {
  {
    // The tab closed while the job ran: nothing is said and nothing saved.
    OptimizeApp a;
    a.open(roomy_pdf());
    a.jobs.hold = true;
    a.command("optimize.reduce");
    // The document is closed in the session while its job is held, so the result comes back for an
    // id that no longer exists.
    a.app->session.close(a.app->tabs[0]->view.doc);
    // Cleared here so that a text found later can only come from the end of the run.
    a.app->notice.text.reset();
    a.jobs.release();
    a.runs().poll();
    EXPECT_FALSE(a.runs().running());
    EXPECT_FALSE(a.app->notice.text);
    EXPECT_TRUE(a.asked.empty());
  }
  {
    // A job that broke left no outcome.
    OptimizeApp a;
    a.open(roomy_pdf());
    // With this starter no job can begin, so the run fails inside the command and no poll() is
    // needed.
    a.app->jobs.set_starter([](folium_engine::jobs::Jobs::Task) -> folium_engine::jobs::Started {
      return std::unexpected(folium_engine::jobs::JobsError::no_thread());
    });
    a.command("optimize.reduce");
    EXPECT_FALSE(a.runs().running());
    EXPECT_EQ(a.note(), "Couldn't optimize the file: no thread could start");
  }
  {
    // The copy cannot be written where the user chose.
    OptimizeApp a;
    a.open(roomy_pdf());
    // The parent folder does not exist, so the run itself succeeds and only the write fails.
    const auto path = (a.dir / "no such folder" / "copy.pdf").string();
    a.answers.push_back(scripted_pickers::paths({path}));
    a.command("optimize.reduce");
    a.take_answers();
    EXPECT_TRUE(a.note().starts_with("Couldn't write " + path + ": ")) << a.note();
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  {
    // A signed document cannot be made smaller this way: the preparation says why.
    OptimizeApp a;
    a.open(roomy_pdf());
    // The error is handed straight to save() in place of a result, so no job runs. Only the start
    // of the notice is compared, since the reason after it comes from the error.
    a.runs().save(a.app->tabs[0]->view.doc, ou::Origin::Preset,
                  std::unexpected(folium_engine::EditError::no_such_document()));
    EXPECT_TRUE(a.note().starts_with("Couldn't optimize the file: ")) << a.note();
  }
}

}  // namespace optimize_runs_tests
