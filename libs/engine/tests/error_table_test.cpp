// The session's warnings about a form and the jobs service's refusals: every kind has its
// template and a sample of each fills it; the fields named are the first five, the rest counted; field names and what a
// failing step threw are data; a wrapped error keeps its own words.

#include "folium/engine/open_warning.hpp"

#include <gtest/gtest.h>

#include "folium/feature/fault.hpp"

#include <optional>
#include <string>
#include <vector>

#include "folium/engine/edit_error.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/engine/signature_preview.hpp"
#include "folium/engine/signature_scan.hpp"
#include "folium/engine/undrawn_field.hpp"
#include "folium/engine/xfa_notes.hpp"
#include "folium/forms/error.hpp"
#include "folium/testing/error_table.hpp"
#include "folium/xfa/error.hpp"

namespace open_warning_test {

using folium_engine::OpenWarning;
using folium_engine::OpenWarningKind;

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
// Gives one warning of the kind asked for, which the table test passes on to expect_error_table.
// The switch has no default, and -Wswitch is an error between the push and pop around these
// functions, so a new kind without a sample stops the build. A new sample function must stand
// inside that range to be held to the same rule.
std::optional<OpenWarning> open_warning_sample(OpenWarningKind kind) {
  using K = OpenWarningKind;
  switch (kind) {
    case K::LayoutCrashed:
    case K::DataCrashed: return OpenWarning::crashed(kind, "bad data");
    case K::NotLaidOut:
    case K::DataNotApplied:
      return OpenWarning::failed(kind, folium_xfa::XfaError::refused(folium_xfa::XfaReason::of(
                                           folium_xfa::XfaReasonKind::NoPagesLaidOut)));
    // values_taken() picks the kind from the number of names, so each sample needs the right
    // count: one name gives ValueTaken, two give ValuesTaken, and six, one past the five that are
    // listed, give ValuesTakenMore.
    case K::ValueTaken: return OpenWarning::values_taken({"Total"});
    case K::ValuesTaken: return OpenWarning::values_taken({"a", "b"});
    case K::ValuesTakenMore: return OpenWarning::values_taken({"a", "b", "c", "d", "e", "f"});
    case K::ScriptsChanged: return OpenWarning::scripts_changed({1, 2, 0});
    case K::Passed: return OpenWarning::passed("the data names no field");
  }
  // Reached when the value matches no enumerator, which an enum can hold after a cast; the empty
  // result then says there is no sample.
  return std::nullopt;
}

std::optional<folium_engine::jobs::JobsError> jobs_sample(folium_engine::jobs::JobsErrorKind kind) {
  using folium_engine::jobs::JobsError;
  switch (kind) {
    case JobsError::Kind::ShutDown: return JobsError::shut_down();
    case JobsError::Kind::NoThread: return JobsError::no_thread();
  }
  return std::nullopt;
}

std::optional<folium_engine::signature_image::SignatureImageError> picture_sample(
    folium_engine::signature_image::SignatureImageErrorKind kind) {
  using E = folium_engine::signature_image::SignatureImageError;
  switch (kind) {
    case E::Kind::Unsupported: return E::unsupported();
    case E::Kind::TooLarge: return E::too_large();
    case E::Kind::TooLargeToPreview: return E::too_large_to_preview();
    case E::Kind::Read: return E::read("Permission denied");
    case E::Kind::Decode: return E::decode("Not a JPEG file");
    // These four are built from the kind alone, so they can share a line; Read and Decode above
    // also need the text of the failure.
    case E::Kind::OutOfMemory:
    case E::Kind::SizeMismatch:
    case E::Kind::NoPixels:
    case E::Kind::NotReduced: return E::of(kind);
  }
  return std::nullopt;
}

// The cases return different types: Unreadable and Damaged belong to PreviewError itself, the
// others hand back an error or fault defined elsewhere. Each converts to PreviewError on return,
// so no factory is named.
std::optional<folium_engine::signature_image::PreviewError> preview_sample(
    folium_engine::signature_image::PreviewErrorKind kind) {
  using E = folium_engine::signature_image::PreviewError;
  switch (kind) {
    case E::Kind::Unreadable: return E::Unreadable{};
    case E::Kind::Damaged: return E::Damaged{};
    case E::Kind::Picture:
      return folium_engine::signature_image::SignatureImageError::too_large_to_preview();
    case E::Kind::Annot: return folium_annot::AnnotError::locked();
    case E::Kind::Create: return folium_create::CreateError::file("a.png", "bad data");
    case E::Kind::Cos: return folium_cos::CosError::read_only();
    case E::Kind::Faulted: return folium_feature::Fault::threw("std::bad_alloc");
  }
  return std::nullopt;
}

std::optional<folium_engine::signature_scan::ScanError> scan_sample(
    folium_engine::signature_scan::ScanErrorKind kind) {
  using E = folium_engine::signature_scan::ScanError;
  switch (kind) {
    case E::Kind::Unsupported: return E::unsupported();
    case E::Kind::TooLarge: return E::too_large();
    case E::Kind::NoSignature: return E::no_signature();
    case E::Kind::NotReduced: return E::not_reduced();
    case E::Kind::Read: return E::read("Permission denied");
    case E::Kind::Decode: return E::decode("Not a JPEG file");
    // Wraps a whole picture error instead of text. Its words come through with no prefix, as the
    // picture test below checks.
    case E::Kind::Image: return E::image(folium_engine::signature_image::SignatureImageError::too_large());
  }
  return std::nullopt;
}

// The switch stays even for a single kind, so a second one would not build until it has a sample.
// The character is given as one char32_t code point, not as UTF-8 text.
std::optional<folium_engine::UndrawnField> undrawn_sample(folium_engine::UndrawnFieldKind kind) {
  switch (kind) {
    case folium_engine::UndrawnFieldKind::Undrawable:
      return folium_engine::UndrawnField("Total", U'\u4E2D');
  }
  return std::nullopt;
}
std::optional<folium_engine::xfa::RunnerNote> runner_note_sample(
    folium_engine::xfa::RunnerNoteKind kind) {
  using folium_engine::xfa::RunnerNote;
  using folium_engine::xfa::StopReason;
  using K = folium_engine::xfa::RunnerNoteKind;
  switch (kind) {
    // The four click kinds share one factory, which must be passed the kind asked for; a fixed one
    // would be wrong for the other three.
    case K::ClickPrint:
    case K::ClickSave:
    case K::ClickLink:
    case K::ClickFocus: return RunnerNote::click_only(kind, "form1[0].go[0]", "change");
    case K::FormCut:
    case K::Relayouts:
    case K::TooMuchOutput:
    case K::ImportedNodes:
    case K::ValuesTaken: return RunnerNote::counted(kind, 7);
    case K::Stopped:
      return RunnerNote::stopped(StopReason::of(folium_engine::xfa::StopReasonKind::TooMany, 2000), 3);
    // The FormError goes in through AnyError, which lets a note hold errors of different types: a
    // FormError here, a Fault in the last case.
    case K::NotEmptied:
      return RunnerNote::not_emptied(
          "Total", folium_feature::AnyError(folium_forms::FormError::read_only("Total")));
    case K::NotValid: return RunnerNote::not_valid("form1[0].Total[0]");
    case K::RelayoutFaulted:
      return RunnerNote::relayout_faulted(folium_feature::Fault::threw("bad_alloc"));
    case K::ScriptFailed:
      return RunnerNote::script_failed("form1[0].total[0]", "calculate",
                                       folium_js::ScriptError::failed("TypeError: x is undefined"));
    case K::ScriptNoted:
      return RunnerNote::script_noted(
          "form1[0].total[0]", "click",
          folium_js::ScriptNote::of(folium_js::ScriptNoteKind::MessagesLeftOut, 100, 2));
    case K::NotRun:
    case K::NotApplied: return RunnerNote::failed(kind, "the XFA packets hold no template");
    case K::FailedOnOpening:
    case K::FailedOnEdit:
      return RunnerNote::failed(kind, folium_feature::AnyError(folium_feature::Fault::threw("boom")));
  }
  return std::nullopt;
}

std::optional<folium_engine::xfa::StopReason> stop_reason_sample(
    folium_engine::xfa::StopReasonKind kind) {
  using K = folium_engine::xfa::StopReasonKind;
  switch (kind) {
    case K::TooLong:
    case K::TooMany:
    case K::TooSlow: return folium_engine::xfa::StopReason::of(kind, 3);
  }
  return std::nullopt;
}
#pragma GCC diagnostic pop

// The switch warning catches a forgotten kind but not a forgotten type: a new error type needs its
// own line here as well as a sample function. StopReason is checked by itself although a Stopped
// note also carries one.
TEST(OpenWarningTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<folium_engine::xfa::RunnerNote>(runner_note_sample);
  folium_testing::expect_error_table<folium_engine::xfa::StopReason>(stop_reason_sample);
  folium_testing::expect_error_table<OpenWarning>(open_warning_sample);
  folium_testing::expect_error_table<folium_engine::jobs::JobsError>(jobs_sample);
  folium_testing::expect_error_table<folium_engine::signature_image::SignatureImageError>(
      picture_sample);
  folium_testing::expect_error_table<folium_engine::signature_scan::ScanError>(scan_sample);
  folium_testing::expect_error_table<folium_engine::signature_image::PreviewError>(preview_sample);
  folium_testing::expect_error_table<folium_engine::UndrawnField>(undrawn_sample);
}

TEST(SignaturePictureErrorTable, ACodecsWordsAreDataAndAPhotoSaysItsPicturesError) {
  using folium_engine::signature_image::SignatureImageError;
  // The codec's words hold both a brace placeholder and a printf mark, so the message would change
  // if it were filled or formatted again after they were put in.
  EXPECT_EQ(SignatureImageError::decode("{error} %s").message(),
            "Couldn't decode the signature image: {error} %s");
  EXPECT_EQ(folium_engine::signature_scan::ScanError::image(SignatureImageError::unsupported()).message(),
            "Choose a PNG or JPEG image.");
  // A drag preview says a lower library's error and a fault by their own words.
  using folium_engine::signature_image::PreviewError;
  // Compared with the wrapped error's own message, so new wording there does not break this check,
  // while a prefix added by PreviewError would.
  EXPECT_EQ(PreviewError(SignatureImageError::too_large_to_preview()).message(),
            SignatureImageError::too_large_to_preview().message());
  EXPECT_EQ(PreviewError(folium_feature::Fault::unknown()).message(), "unknown error");
  EXPECT_EQ(PreviewError(folium_feature::Fault::threw("{fault} %s")).message(), "{fault} %s");
}

TEST(OpenWarningTable, FieldsAreNamedAndCountedAsData) {
  struct Case {
    std::vector<std::string> names;
    OpenWarningKind kind;
    std::string said;
  };
  // The middle that the expected messages share. It starts with a space and ends with a colon and
  // a space, so the count and verb go before it and the names right after. The verb stays with the
  // cases because it turns from "was" to "were" above one.
  const std::string taken = " taken from this form's XFA data (filled in by another viewer): ";
  // The number in front is the full count: seven names give "7 form field values", then the first
  // five names, then 7 - 5 = 2 more. Five names are the edge, where all are listed and no rest is
  // counted. The temporary vector lives until the loop ends, so the reference to each case stays
  // valid.
  for (const Case& c : std::vector<Case>{
           {{"only"}, OpenWarningKind::ValueTaken, "1 form field value was" + taken + "only"},
           {{"a", "b", "c", "d", "e"}, OpenWarningKind::ValuesTaken,
            "5 form field values were" + taken + "a, b, c, d, e"},
           {{"a", "b", "c", "d", "e", "f", "g"}, OpenWarningKind::ValuesTakenMore,
            "7 form field values were" + taken + "a, b, c, d, e and 2 more"},
           // A field's name is the document's text: never filled, whatever it holds.
           {{"{names}", "%s"}, OpenWarningKind::ValuesTaken,
            "2 form field values were" + taken + "{names}, %s"},
       }) {
    const OpenWarning w = OpenWarning::values_taken(c.names);
    EXPECT_EQ(w.kind(), c.kind) << c.said;
    EXPECT_EQ(w.message(), c.said);
  }
  // Long names are cut at the notice's 200 characters.
  const std::string said = OpenWarning::values_taken({std::string(300, 'n')}).message();
  // The leading colon and space fix where the name starts, so exactly 200 of the 300 letters may
  // remain. Without them a longer run of n would also end in 200 of them and pass.
  EXPECT_TRUE(said.ends_with(": " + std::string(200, 'n') + "\u2026")) << said;
}

TEST(OpenWarningTable, AWrappedErrorKeepsItsWordsAndTheDocumentKeepsTheWarning) {
  // failed() puts the kind's sentence first, then a colon and the wrapped error's words. It
  // accepts more than one type of error: an XfaError here, a Reason below.
  const OpenWarning redraw = OpenWarning::failed(
      OpenWarningKind::NotLaidOut,
      folium_xfa::XfaError::refused(
          folium_xfa::XfaReason::of(folium_xfa::XfaReasonKind::NoPageArea)));
  EXPECT_EQ(redraw.message(),
            "This dynamic XFA form could not be laid out: the template has no page area");
  const OpenWarning commit = OpenWarning::failed(
      OpenWarningKind::DataNotApplied, folium_engine::Reason::diagnostic("the xref is broken"));
  EXPECT_EQ(commit.message(),
            "The values in this form's XFA data could not be applied: the xref is broken");
  // Kept among the document's warnings, it says the same and stays equal to itself only.
  EXPECT_EQ(redraw.warning().message(), redraw.message());
  EXPECT_EQ(redraw.warning(), redraw.warning());
  // These two differ both in kind and in the error they wrap, so the check does not show which of
  // the two the comparison goes by.
  EXPECT_NE(redraw.warning(), commit.warning());
  // The thrown text looks like a placeholder but comes out as it is, inside the parentheses of the
  // sentence.
  EXPECT_EQ(OpenWarning::crashed(OpenWarningKind::LayoutCrashed, "{fault}").message(),
            "This dynamic XFA form could not be laid out: laying it out failed unexpectedly "
            "({fault})");
}

}  // namespace open_warning_test
