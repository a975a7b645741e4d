// The session's optimize job: its stages and their share of the work, stopping, what it
// refuses, and that it works from the document as it was when the job was made.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/engine/optimizer.hpp"
#include "helpers.hpp"
#include "folium/sign/pdf.hpp"

namespace folium_engine::test {
namespace {

using optimizer::OptimizeStage;
using Kind = OptimizeStage::Kind;
using folium_optimize::OptimizeSettings;

// A reporter's return value decides whether the work goes on: true continues, false ends the job
// with the Cancelled error. Tests that expect some other failure use this one, so that a
// cancellation can't be mistaken for it.
const optimizer::Reporter kGoOn = [](const OptimizeStage&) { return true; };

// The images stage covers the span from 0.05 to 0.8 in proportion to done over total: 3 of 10
// gives 0.05 + 0.75 * 0.3 = 0.275. A count past the total (12 of 10) is held at 0.8, and a total
// of zero counts as finished, not as a division by zero. The other stages have one fixed value
// each.
TEST(OptimizeJob, StageFractions) {
  const std::vector<std::pair<OptimizeStage, float>> cases = {
      {{Kind::RemovingUserData}, 0.0f}, {{Kind::Images, 3, 10}, 0.275f}, {{Kind::Images, 12, 10}, 0.8f},
      {{Kind::Images, 0, 0}, 0.8f},     {{Kind::Images, 0, 10}, 0.05f},  {{Kind::CleaningUp}, 0.8f},
      {{Kind::Merging}, 0.85f},         {{Kind::Writing}, 0.9f},
  };
  for (const auto& [stage, fraction] : cases)
    EXPECT_NEAR(stage.fraction(), fraction, 1e-6) << static_cast<int>(stage.kind) << " " << stage.done;
}

TEST(OptimizeJob, ReportsFiveStagesInOrderAndStopsAtAnyOfThem) {
  Session s = test_session();
  const DocId id = open_ok(s, simple_pdf(2));
  std::vector<OptimizeStage> seen;
  // This first run goes to the end and records the stages, and the loop below takes its stopping
  // points from that list.
  auto job = s.optimize_job(id, OptimizeSettings::reduce_file_size(), {});
  ASSERT_TRUE(job);
  auto report = std::move(*job).work([&](const OptimizeStage& st) {
    seen.push_back(st);
    return true;
  });
  ASSERT_TRUE(report) << report.error().message();
  // These pages give the optimiser no images to work on, yet the stage is still reported once, as
  // 0 of 0.
  EXPECT_EQ(seen, (std::vector<OptimizeStage>{{Kind::RemovingUserData}, {Kind::Images, 0, 0},
                                              {Kind::CleaningUp}, {Kind::Merging}, {Kind::Writing}}));
  for (std::size_t stop = 0; stop < seen.size(); ++stop) {
    // Calling work on the moved job consumes it, so each stopping point needs a new one.
    auto again = s.optimize_job(id, OptimizeSettings::reduce_file_size(), {});
    std::size_t calls = 0;
    // The post-increment compares the calls made before this one: with stop at 2, the first two
    // reports return true and the third returns false.
    auto stopped = std::move(*again).work([&](const OptimizeStage&) { return calls++ != stop; });
    ASSERT_FALSE(stopped) << stop;
    EXPECT_EQ(stopped.error(), EditError(EditError::Cancelled{})) << stop;
    EXPECT_EQ(stopped.error().message(), "cancelled");
  }
}

TEST(OptimizeJob, AStopAtTheFirstStageRemovesNothing) {
  Session s = test_session();
  const DocId id = open_ok(s, simple_pdf());
  auto job = s.optimize_job(id, OptimizeSettings::reduce_file_size(),
                            {folium_redact::sanitize::Hidden::Metadata});
  ASSERT_TRUE(job);
  // The removal of hidden information refuses today: a stop before it never gets there.
  auto stopped = std::move(*job).work([](const OptimizeStage&) { return false; });
  ASSERT_FALSE(stopped);
  // The job would fail either way, so only the kind of error shows that the stop came before the
  // removal.
  EXPECT_EQ(stopped.error(), EditError(EditError::Cancelled{}));
}

TEST(OptimizeJob, RefusalsTable) {
  Session s = test_session();
  const DocId plain = open_ok(s, simple_pdf());
  const DocId signed_doc = open_ok(s, simple_pdf(), "signed.pdf");
  // The signature is put straight into the session's record of the document, so the refusal
  // follows from that list and needs no file that is really signed.
  s.get_mut(signed_doc)->signatures =
      std::make_shared<const std::vector<folium_sign::pdf::SignatureInfo>>(
          std::vector<folium_sign::pdf::SignatureInfo>{{.field_name = "Sig", .is_signed = true}});
  const DocId unreadable = open_ok(s, simple_pdf(), "unreadable.pdf");
  // Without an editor the document can't be edited, and the reason stored in edit_error becomes
  // the end of the refusal's message.
  s.get_mut(unreadable)->editor.reset();
  s.get_mut(unreadable)->edit_error = Reason::diagnostic("the cross-reference table is broken");
  const std::vector<std::pair<DocId, std::string>> cases = {
      {DocId(), "no such document"},
      {unreadable, "this document can't be edited: the cross-reference table is broken"},
      {signed_doc,
       "this document is signed: rewriting it would invalidate its signatures (save it "
       "incrementally instead)"},
  };
  for (const auto& [id, message] : cases) {
    auto job = s.optimize_job(id, OptimizeSettings::reduce_file_size(), {});
    ASSERT_FALSE(job) << message;
    EXPECT_EQ(job.error().message(), message);
    // The call that does the whole job at once must refuse with the same words as the one that
    // only makes the job.
    EXPECT_EQ(s.optimized_bytes(id, OptimizeSettings::reduce_file_size(), {}).error().message(), message);
  }
  // An unsigned, editable document in the same session still gets its job, so the refusals above
  // belong to the documents and not to the settings.
  EXPECT_TRUE(s.optimize_job(plain, OptimizeSettings::reduce_file_size(), {}));
}

TEST(OptimizeJob, TheOptimisersErrorReachesTheCallerWhole) {
  optimizer::OptimizeJob job{folium_cos::document::Document::new_empty(), {}, {},
                             OptimizeSettings::reduce_file_size()};
  // The page tree is reached through the trailer's Root entry, so removing it leaves the optimiser
  // no pages to find.
  job.document.trailer.remove("Root");
  auto report = std::move(job).work(kGoOn);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error(),
            EditError(EditError::Optimize{folium_optimize::OptimizeError::no_page_tree()}));
  EXPECT_EQ(report.error().message(), "the document has no page tree");
}

TEST(OptimizeJob, AFailingWriteSaysWhy) {
  Session s = test_session();
  const DocId id = open_ok(s, simple_pdf());
  auto job = s.optimize_job(id, OptimizeSettings::reduce_file_size(), {});
  ASSERT_TRUE(job);
  // A store read under a reduced decoding limit is never written whole.
  job->document.decode_limit = 1024;
  auto report = std::move(*job).work(kGoOn);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().message(),
            "the edited document could not be written: this document was opened read-only with a "
            "decode limit and cannot be saved");
}

TEST(OptimizeJob, AJobMadeBeforeAnEditGivesTheCopyWithoutIt) {
  Session s = test_session();
  const DocId id = open_ok(s, simple_pdf());
  auto job = s.optimize_job(id, OptimizeSettings::reduce_file_size(), {});
  ASSERT_TRUE(job);
  // The edit has to fall between making the job and running it; the copy then keeps the title
  // "Original" while the open document has "Edited".
  ASSERT_TRUE(s.apply(id, Edit::SetInfo{"Title", "Edited"}));
  auto report = std::move(*job).work(kGoOn);
  ASSERT_TRUE(report) << report.error().message();
  const DocId copy = open_ok(s, text_of(report->bytes), "copy.pdf");
  EXPECT_EQ(s.get(copy)->info_value("Title"), std::optional<std::string>("Original"));
  EXPECT_EQ(s.get(id)->info_value("Title"), std::optional<std::string>("Edited"));
  EXPECT_EQ(qpdf_check(text_of(report->bytes)), "");
}

TEST(OptimizeJob, AJobOutlivesItsDocument) {
  Session s = test_session();
  const DocId id = open_ok(s, simple_pdf(3));
  auto job = s.optimize_job(id, OptimizeSettings::reduce_file_size(), {});
  ASSERT_TRUE(job);
  // Closing comes before work, so the job can rely only on what it holds itself, and all three
  // pages must still come out.
  s.close(id);
  auto report = std::move(*job).work(kGoOn);
  ASSERT_TRUE(report) << report.error().message();
  const DocId copy = open_ok(s, text_of(report->bytes), "copy.pdf");
  EXPECT_EQ(s.get(copy)->info.pages.size(), 3u);
}

TEST(OptimizeJob, AnEncryptedCopyOpensWithTheSamePassword) {
  Session s = test_session();
  const DocId id = open_ok(s, qpdf_encrypt(simple_pdf(2, 4000)), "locked.pdf", "user");
  auto report = s.optimized_bytes(id, OptimizeSettings::reduce_file_size(), {});
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_EQ(qpdf_check(text_of(report->bytes), "user"), "");
  Session other = test_session();
  // Opening without a password must fail, which shows that the copy is still encrypted; the later
  // opening with the password wouldn't prove that alone.
  EXPECT_FALSE(other.open("x.pdf", std::nullopt, report->bytes, std::nullopt));
  const DocId reopened = open_ok(other, text_of(report->bytes), "copy.pdf", "user");
  EXPECT_EQ(other.get(reopened)->info.pages.size(), 2u);
}

}  // namespace
}  // namespace folium_engine::test
