// Every session error in its place with its message; wrapped errors keep theirs; every
// kind of the session's error and of its reasons has its template, which its values fill,
// a document's text shown as data.

#include "folium/engine/edit_error.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "folium/testing/error_table.hpp"

namespace {

using folium_engine::EditError;
using folium_engine::Label;
using folium_engine::Reason;
using folium_engine::ReasonKind;
using Err = EditError;

// A row's position is its kind's number, so rows must stay in the order of EditError::Kind. A new
// kind goes in at its own place, not at the end of the list.
TEST(EditError, EveryVariantInOrderWithItsMessage) {
  // Page numbers do not all start alike: no_such_page(7) says page 8 and the camera's no_page(3)
  // says page 4, as they take an index, while the redaction error shows the 2 it was given. A
  // bookmark's path is shown with its indexes unchanged. Print with an empty document name leaves
  // out the name and the colon.
  const std::vector<std::pair<EditError, std::string>> cases = {
      {Err::NoSuchDocument{}, "no such document"},
      {Err::CannotEdit{Reason::diagnostic("the xref is broken")}, "this document can't be edited: the xref is broken"},
      {Err::NotPermitted{"page changes"},
       "the document's security settings don't allow page changes; open it with the owner password "
       "to make "
       "this change"},
      {Err::Organize{folium_organize::OrganizeError::no_such_page(7)}, "page 8 does not exist"},
      {Err::Outline{folium_organize::outline::OutlineError::no_such_bookmark({0, 2})},
       "there is no bookmark at [0, 2]"},
      {Err::Annot{folium_annot::AnnotError::invalid("no such comment")}, "no such comment"},
      {Err::Measure{folium_measure::MeasureError::annot_error(
           folium_annot::AnnotError::invalid("annotation failed"))},
       "annotation failed"},
      {Err::Message{Reason::of(ReasonKind::NotProtected)}, "the document isn't protected"},
      {Err::WrongPassword{}, "the password is incorrect"},
      {Err::Form{folium_forms::FormError::of(folium_forms::FormError::Kind::AlreadyOnPages, "Total")},
       "Total is already on those pages"},
      {Err::Redact{folium_redact::RedactError::unreadable(2)},
       "page 2 has content that can't be read, so it can't be redacted safely"},
      {Err::Print{"", folium_print::PrintError::NoPages{}}, "there are no pages to print"},
      {Err::Accessibility{folium_a11y::A11yError::not_built("reading the tags")},
       "reading the tags is not built yet"},
      {Err::Data{folium_xfdf::DataError::nothing_matches()},
       "nothing in the file matches this document"},
      {Err::Editing{folium_edit::EditError::refused(folium_edit::EditErrorKind::NoImage,
                                                    {{"page", "2"}, {"image", "5"}})},
       "page 2 has no image 5"},
      {Err::Create{folium_create::CreateError("invalid page size or count")},
       "invalid page size or count"},
      {Err::WriteFailed{Reason::diagnostic("disk full")},
       "the edited document could not be written: disk full"},
      {Err::ReopenFailed{Reason::of(ReasonKind::SavedFileUnopenable)},
       "the edited document could not be reopened: the saved file can't be opened"},
      {Err::Source{"a.png", Reason::diagnostic("the file has no image")},
       "couldn't use a.png: the file has no image"},
      {Err::NothingToUndo{}, "nothing to undo"},
      {Err::NothingToRedo{}, "nothing to redo"},
      {Err::Sign{folium_sign::SignError::of(folium_sign::SignError::Kind::NoCatalog)},
       "the document has no catalog"},
      {Err::Optimize{folium_optimize::OptimizeError::no_page_tree()},
       "the document has no page tree"},
      {Err::Cancelled{}, "cancelled"},
      {Err::SignedDocument{"Apply redactions"},
       "Apply redactions isn't possible in a signed document: it would rewrite the file and "
       "invalidate the "
       "signatures"},
      {Err::SignedNeedsIncremental{},
       "this document is signed: rewriting it would invalidate its signatures (save it "
       "incrementally "
       "instead)"},
      {Err::Failed{Reason::faulted(Label::of("Rotate pages"), "boom")},
       "Rotate pages failed unexpectedly (boom); the document was not changed"},
      {Err::Recognition{folium_ocr::OcrError::load("ocr engine", "no memory")},
       "loading ocr engine: no memory"},
      {Err::Preflight{folium_preflight::PreflightError::cos_error(
           folium_cos::CosError::not_dictionary({4, 0}))},
       "object 4 0 R is not a dictionary"},
      {Err::Camera{folium_engine::camera::CameraError::no_page(3)}, "there is no page 4"},
  };
  // Together the two counts make the table complete: the loop covers the rows, and the variant may
  // hold no more alternatives than there are rows.
  ASSERT_EQ(cases.size(), 30u);
  ASSERT_EQ(std::variant_size_v<EditError::Value>, 30u);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [error, message] = cases[i];
    // Ties the order of the enumerators to the rows. Without it, two kinds swapped in the enum
    // would still give the right messages.
    EXPECT_EQ(static_cast<std::size_t>(error.kind()), i);
    EXPECT_EQ(error.message(), message) << i;
  }
  // The loop has shown that this row's kind is number 26; this line shows that the number belongs
  // to Failed.
  EXPECT_EQ(cases[26].first.kind(), EditError::Kind::Failed);
}

// The table above covers a measuring error that wraps an annotation error and shows that one's
// text. Here the error has a kind of its own and so its own words.
TEST(EditError, MeasureErrorOfItsOwnShowsItsText) {
  EditError e = Err::Measure{
      folium_measure::MeasureError::of(folium_measure::MeasureError::Kind::PageTransform)};
  EXPECT_EQ(e.message(), "invalid page transform");
}

// The action is put into the sentence as given, so it has to read well after "don't allow", as
// "comments" or "printing" do.
TEST(EditError, NotPermittedNamesAnyAction) {
  for (const char* action :
       {"changes to the document", "comments", "filling in form fields", "changing security",
        "copying text and images", "splitting the document", "extracting pages", "printing"}) {
    EXPECT_EQ(EditError::not_permitted(action).message(),
              std::string("the document's security settings don't allow ") + action +
                  "; open it with the owner password to make this change");
  }
}

TEST(EditError, SigningErrorIsKeptWhole) {
  const auto refusal = folium_sign::SignError::of(folium_sign::SignError::Kind::FieldSigned, "Ana");
  // The library's error converts without a cast, so a function that returns EditError can hand a
  // signing error straight on.
  const EditError e = refusal;
  EXPECT_EQ(e.kind(), EditError::Kind::Sign);
  ASSERT_TRUE(e.get_if<Err::Sign>());
  // Compares the whole error, not just its text: the kind and the field's name must survive the
  // wrapping for a caller that looks inside.
  EXPECT_EQ(e.get_if<Err::Sign>()->error, refusal);
  EXPECT_EQ(e.message(), "the field \"Ana\" is already signed");
}

TEST(EditError, LibraryErrorsNotBuiltKeepTheirWords) {
  // Mostly wrapped errors whose text must come through unchanged. The Optimize row goes two levels
  // deep, from the object error through the optimizer's to the session's. The last row builds its
  // expected text from PrintError's own message, so what it tests is the "Report: " put in front.
  const std::vector<std::pair<EditError, std::string>> cases = {
      {Err::Sign{folium_sign::SignError::not_built("signing")}, "signing is not built yet"},
      {Err::Optimize{folium_optimize::OptimizeError(folium_cos::CosError::not_dictionary({9, 0}))},
       "object 9 0 R is not a dictionary"},
      {Err::Editing{folium_edit::EditError::not_built("removing page marks")},
       "removing page marks is not built yet"},
      {Err::Measure{folium_measure::MeasureError::not_built("measuring")},
       "measuring is not built yet"},
      {Err::Accessibility{folium_a11y::A11yError::not_built("setting alternate text")},
       "setting alternate text is not built yet"},
      {Err::Print{"Report", folium_print::PrintError::OutOfRange{9, 2}},
       "Report: " + folium_print::PrintError(folium_print::PrintError::OutOfRange{9, 2}).message()},
  };
  for (const auto& [error, message] : cases) EXPECT_EQ(error.message(), message);
}

// Equality takes in the kind, the payload and whatever the payload wraps.
TEST(EditError, ComparesByVariantAndPayload) {
  EXPECT_EQ(EditError(Err::NothingToUndo{}), EditError(Err::NothingToUndo{}));
  EXPECT_NE(EditError(Err::NothingToUndo{}), EditError(Err::NothingToRedo{}));
  EXPECT_NE(EditError::failed(Reason::diagnostic("a")), EditError::failed(Reason::diagnostic("b")));
  // Both reasons hold the text "a", but one is a diagnostic and the other a passed sentence, so
  // equal words do not make them equal.
  EXPECT_NE(EditError::failed(Reason::diagnostic("a")), EditError::failed(Reason::passed("a")));
  // The print error is the same on both sides; the document's name alone tells them apart.
  EXPECT_NE(EditError(Err::Print{"x", folium_print::PrintError::NoPages{}}),
            EditError(Err::Print{"y", folium_print::PrintError::NoPages{}}));
  EXPECT_NE(EditError(Err::Sign{folium_sign::SignError::malformed("x")}),
            EditError(Err::Optimize{folium_optimize::OptimizeError::cancelled()}));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
std::optional<EditError> session_sample(EditError::Kind kind) {
  using K = EditError::Kind;
  switch (kind) {
    case K::NoSuchDocument: return Err::NoSuchDocument{};
    case K::CannotEdit: return Err::CannotEdit{Reason::diagnostic("the xref is broken")};
    case K::NotPermitted: return EditError::not_permitted("page changes");
    case K::Organize: return Err::Organize{folium_organize::OrganizeError::no_such_page(7)};
    case K::Outline: return Err::Outline{folium_organize::outline::OutlineError::no_such_bookmark({0, 2})};
    case K::Annot: return Err::Annot{folium_annot::AnnotError::invalid("no such comment")};
    case K::Measure: return Err::Measure{folium_measure::MeasureError::not_built("measuring")};
    // Where a kind carries a Reason, any reason will do in these samples, since reason_sample goes
    // through the reason kinds separately.
    case K::Message: return Err::Message{Reason::of(ReasonKind::NotProtected)};
    case K::WrongPassword: return Err::WrongPassword{};
    case K::Form: return Err::Form{folium_forms::FormError::of(folium_forms::FormError::Kind::AlreadyOnPages, "T")};
    case K::Redact: return Err::Redact{folium_redact::RedactError::unreadable(2)};
    case K::Print: return Err::Print{"Report", folium_print::PrintError::NoPages{}};
    case K::Accessibility: return Err::Accessibility{folium_a11y::A11yError::not_built("tags")};
    case K::Data: return Err::Data{folium_xfdf::DataError::nothing_matches()};
    case K::Editing: return Err::Editing{folium_edit::EditError::no_page(1)};
    case K::Create: return Err::Create{folium_create::CreateError("invalid page size or count")};
    case K::WriteFailed: return EditError::write_failed(Reason::cos(folium_cos::CosError::read_only()));
    case K::ReopenFailed: return EditError::reopen_failed(Reason::of(ReasonKind::SavedFileUnopenable));
    // Source holds two things, the name of the file and the reason it could not be used, and its
    // template needs both.
    case K::Source: return EditError::source("a.png", Reason::of(ReasonKind::FileUnreadable));
    case K::NothingToUndo: return Err::NothingToUndo{};
    case K::NothingToRedo: return Err::NothingToRedo{};
    case K::Sign: return Err::Sign{folium_sign::SignError::of(folium_sign::SignError::Kind::NoCatalog)};
    case K::Optimize: return Err::Optimize{folium_optimize::OptimizeError::no_page_tree()};
    case K::Cancelled: return Err::Cancelled{};
    case K::SignedDocument: return Err::SignedDocument{"Apply redactions"};
    case K::SignedNeedsIncremental: return Err::SignedNeedsIncremental{};
    case K::Failed: return EditError::failed(Reason::of(ReasonKind::NotLaidOutXfa));
    case K::Recognition: return Err::Recognition{folium_ocr::OcrError::not_installed()};
    case K::Preflight:
      return Err::Preflight{folium_preflight::PreflightError::cos_error(folium_cos::CosError::syntax("no catalog", 0))};
    case K::Camera:
      return Err::Camera{folium_engine::camera::CameraError::render(0, "the document could not be parsed")};
  }
  // Reached just for a number that is no enumerator. Without it such a value would run off the end
  // of the function, which is undefined.
  return std::nullopt;
}

// The same for the kinds of reason, under the same compile-time check. The values a template needs
// are given by name, and they have to match the placeholders in it.
std::optional<Reason> reason_sample(ReasonKind kind) {
  using K = ReasonKind;
  switch (kind) {
    case K::Diagnostic: return Reason::diagnostic("No space left on device");
    case K::Cos: return Reason::cos(folium_cos::CosError::missing_object(7));
    case K::Passed: return Reason::passed("there is nothing to remove");
    // This kind and the two after it are made from the renderer's error on opening a file, not
    // with Reason::of, so the sample takes the path that a real failure to open takes.
    case K::NotReadable: return Reason::open(folium_render::OpenError::page_tree("no trailer"));
    case K::NeedsPassword: return Reason::open(folium_render::OpenError::password_required());
    case K::WrongPassword: return Reason::open(folium_render::OpenError::wrong_password());
    // The label keeps its wording and the file name apart until the message is built, which then
    // reads "Insert pages from a.pdf failed unexpectedly (boom)".
    case K::EditFaulted: return Reason::faulted(Label::with("Insert pages from {name}", "a.pdf"), "boom");
    case K::XfaDataFaulted: return Reason::of(kind, {{"detail", "bad_alloc"}});
    case K::NotBuilt: return Reason::not_built(Label::of("Convert to PDF/A"));
    // These two kinds take the same value. Passing on the kind from the switch, instead of naming
    // one, gives each its own sample from the shared line.
    case K::XfaPictureType:
    case K::XfaPictureNotWritten: return Reason::of(kind, {{"field", "Photo"}});
    case K::DataEncoding: return Reason::of(kind, {{"encoding", "koi8-r"}});
    case K::NoEventScript: return Reason::of(kind, {{"node", "form1[0].go[0]"}, {"event", "click"}});
    // From here to PasswordsSameToReaders the kinds are fixed sentences and take no values. A kind
    // whose template gains a placeholder has to leave this group and get a line with its value.
    case K::SavedFileUnopenable:
    case K::FileUnreadable:
    case K::NotConvertible:
    case K::SourceNeedsPassword:
    case K::SourceBadPassword:
    case K::SourceCopyingRefused:
    case K::NotLaidOutXfa:
    case K::XdpNeedsXfa:
    case K::DataNotText:
    case K::JavaScriptOff:
    case K::NoRandomSource:
    case K::NotProtected:
    case K::NoPassword:
    case K::PasswordsSame:
    case K::PasswordEmpty:
    case K::AsciiPasswordsOnly:
    case K::PasswordIgnored:
    case K::PasswordsSameToReaders: return Reason::of(kind);
    // Values are text, so a number is turned into its digits before it is handed over.
    case K::NoSuchRevision: return Reason::of(kind, {{"count", "2"}});
    case K::Xfa: return Reason::xfa(folium_xfa::XfaError::not_xfa());
    case K::StructureUnreadable:
    case K::DocumentUnreadable:
    case K::NoLanguageGiven:
    case K::NoHiddenInfo: return Reason::of(kind);
    case K::BadLanguage: return Reason::of(kind, {{"lang", "english!!"}});
    case K::NoAutomaticFix: return Reason::of(kind, {{"rule", "Tagged PDF"}});
    // The comma is part of the value: the caller groups the digits, and the template shows them as
    // they are.
    case K::PageTreeTooDeep: return Reason::of(kind, {{"limit", "1,024"}});
    // Holds another library's error behind a common type. It wraps the same XFA error as the Xfa
    // sample above, but counts as a kind of its own.
    case K::Held: return Reason::held(folium_feature::AnyError(folium_xfa::XfaError::not_xfa()));
  }
  return std::nullopt;
}
#pragma GCC diagnostic pop

TEST(SessionErrorTable, EveryKindHasATemplateItsValuesFill) {
  // The session's errors and their reasons go through the same helper, each with its own sampler.
  // A Reason is also checked by itself here, outside any session error.
  folium_testing::expect_error_table<EditError>(session_sample);
  folium_testing::expect_error_table<Reason>(reason_sample);
}

TEST(SessionErrorTable, ReasonsKeepTheirWordsAndADocumentsTextIsData) {
  // Filling in is done once and not repeated over the result. The source named "%n{reason}" shows
  // it: a second pass would put the reason into the name as well. Long text from outside is cut to
  // 200 characters and an ellipsis, so 300 x's become 200 and the mark; a document's name in a
  // print error is cut in the same way.
  const std::vector<std::pair<EditError, std::string>> cases = {
      // A refused data file is named before the library's reason; a document that kept no
      // reason of its own says that its structure could not be read.
      {Err::Data{folium_xfdf::DataError::not_form_data(), "c.csv"},
       "c.csv: this file isn't XFDF, FDF, XML or text form data"},
      {EditError::cannot_edit(std::optional<Reason>{}),
       "this document can't be edited: the document structure could not be read for editing"},
      {EditError::failed(Reason::faulted(Label::with("Insert pages from {name}", "a.pdf"), "boom")),
       "Insert pages from a.pdf failed unexpectedly (boom); the document was not changed"},
      {EditError::write_failed(Reason::of(ReasonKind::XfaDataFaulted, {{"detail", "disk"}})),
       "the edited document could not be written: writing the XFA data failed unexpectedly (disk)"},
      {EditError::source("Two", Reason::of(ReasonKind::SourceBadPassword)),
       "couldn't use Two: the password is wrong"},
      {EditError::failed(Reason::not_built(Label::of("Convert to PDF/A"))),
       "Convert to PDF/A is not built yet"},
      // The XFA library's error is said by its own kind inside the session's.
      {EditError::write_failed(Reason::xfa(folium_xfa::XfaError::refused(
           folium_xfa::XfaReason::of(folium_xfa::XfaReasonKind::DataNotWritten)))),
       "the edited document could not be written: the data could not be written"},
      {EditError::reopen_failed(Reason::open(folium_render::OpenError::page_tree("no trailer"))),
       "the edited document could not be reopened: the file is not a readable PDF: the page tree "
       "could not be read: no trailer"},
      // A field's, a file's or an encoding's name with placeholders and format directives
      // stays as it is.
      {EditError::failed(Reason::of(ReasonKind::XfaPictureType, {{"field", "{detail} %s"}})),
       "{detail} %s: an XFA form keeps a PNG, JPEG or GIF picture; choose one of those"},
      {EditError::source("%n{reason}", Reason::of(ReasonKind::DataEncoding, {{"encoding", "{name}"}})),
       "couldn't use %n{reason}: the data file's encoding \"{name}\" is not supported (UTF-8, "
       "UTF-16 and ISO-8859-1 are)"},
      {Err::CannotEdit{Reason::diagnostic("{reason}")}, "this document can't be edited: {reason}"},
      {EditError::write_failed(Reason::diagnostic(std::string(300, 'x'))),
       "the edited document could not be written: " + std::string(200, 'x') + "\u2026"},
      {Err::Print{std::string(250, 'n'), folium_print::PrintError::NoPages{}},
       std::string(200, 'n') + "\u2026: there are no pages to print"},
  };
  for (const auto& [error, message] : cases) EXPECT_EQ(error.message(), message);
}

// The brackets show what was looked up and in what order things were put together. A template has
// to be looked up before its values go in, or a catalogue would not find it.
TEST(SessionErrorTable, EachTemplateIsTranslatedAndADocumentsTextNever) {
  // A stand-in catalogue that marks every template it is asked for.
  const folium_feature::Translate marked = [](std::string_view text) -> std::string_view {
    // The translator returns a view, so the marked text must outlive the call. A deque leaves its
    // elements where they are when it grows at the end; a vector would move them, and the views
    // already returned would dangle.
    static std::deque<std::string> kept;
    return kept.emplace_back("<" + std::string(text) + ">");
  };
  // Two pairs of brackets are two lookups: the session's template outside, the reason's inside it.
  // The file's name happens to look like a placeholder, and is neither marked nor filled.
  EXPECT_EQ(folium_feature::say(EditError::source("{name}", Reason::of(ReasonKind::FileUnreadable)),
                                marked),
            "<couldn't use {name}: <the file could not be read>>");
  // A sentence a feature entry hands over is looked up whole, inside the session's template.
  EXPECT_EQ(folium_feature::say(EditError::failed(Reason::passed("x")), marked), "<<<x>>>");
  // Failed adds no words of its own but still counts as a lookup, hence the outer pair around the
  // reason's. The passed sentence above has a third pair, for the sentence itself. The field's
  // name, Photo, gets none, because it comes from the document.
  EXPECT_EQ(folium_feature::say(EditError::failed(Reason::of(ReasonKind::XfaPictureType,
                                                             {{"field", "Photo"}})),
                                marked),
            "<<Photo: an XFA form keeps a PNG, JPEG or GIF picture; choose one of those>>");
}

}  // namespace
