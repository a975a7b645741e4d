// The user's words for every error kind: in English exactly the error's own message, and in
// each of the 21 other languages a translation for every kind.

#include "folium/ui/i18n/describe.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "folium/engine/exporting.hpp"
#include "folium/engine/page_images.hpp"
#include "folium/ui/i18n/catalog.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "i18n_test_support.hpp"

namespace describe_test {

using folium_engine::EditError;
using folium_engine::Reason;
using folium_engine::ReasonKind;
using folium_ui::i18n::describe;
using i18n_test::LanguageScope;
using Err = EditError;
namespace org = folium_organize;
using folium_annot::AnnotError;
using folium_cos::CosError;
using folium_forms::FormError;
using folium_render::OpenError;
using folium_xfdf::DataError;
using folium_render::structure::StructError;
using Blocked = folium_engine::links::BlockedLink;
using Remote = folium_engine::links::RemoteDocumentPathError;
using ExportError = folium_engine::exporting::ExportError;
using ExportKind = folium_engine::exporting::ExportErrorKind;
using ImageError = folium_engine::PageImageError;
using ImageKind = folium_engine::PageImageErrorKind;

// One error value: what it says in English through its own message and through describe.
struct Case {
  // Names the row in failure messages and has no other use, so it should tell the row apart from
  // its neighbours.
  std::string what;
  // Taken once, when the row is built, so it stays fixed while a test switches languages around
  // it.
  std::string message;
  // A function and not a finished string, because describe answers in the language that is current
  // when it is called. One row can so be asked again in every language.
  std::function<std::string()> described;
  // The template in kept.tsv when the words are the same in every language.
  std::string kept = {};
  // The session error's kind, for a session error.
  std::optional<std::size_t> session_kind = {};
};

// What the session says when an XFA form's data import meets a file rooted elsewhere.
EditError xfa_import_refused() {
  using folium_xfa::XfaReason;
  // Two values travel under their names: "root" is what the data file has and "expected" is what
  // the form wants. The test in Portuguese checks that each lands in its own place, since swapping
  // them would still give a readable sentence.
  return EditError(Err::Failed{Reason::xfa(folium_xfa::XfaError::refused(XfaReason::with(
      folium_xfa::XfaReasonKind::WrongDataRoot, {{"root", "order"}, {"expected", "form1"}})))});
}

// Builds a row from any error type that has a message() and an overload of describe. A new row
// therefore needs no code of its own, and both texts are sure to come from the same error value.
template <class E>
Case of(std::string what, const E& error, std::string kept = {}) {
  // The lambda captures the error by value. The argument is usually a temporary that is gone once
  // the row has been built, long before described() is called, so a reference would dangle.
  Case c{std::move(what), error.message(), [error] { return describe(error); }, std::move(kept)};
  // Only session errors are counted by the test of kinds; rows for a library's own error leave the
  // field empty. The branch is resolved at compile time, so other error types need no kind() that
  // converts to a number.
  if constexpr (std::is_same_v<E, EditError>) c.session_kind = static_cast<std::size_t>(error.kind());
  return c;
}

// A text-line edit's refusal that quotes values, as the editing library makes it.
folium_edit::EditError line_refusal(
    std::string_view english, std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  // The refusal of the kind whose template this is.
  for (const auto& row : folium_edit::kEditTemplates)
    if (row.text == english) return folium_edit::EditError::refused(row.kind, values);
  // Reached when the library's wording has changed and the text in the table has not. ADD_FAILURE
  // marks the test as failed and goes on, which is needed here because the ASSERT macros can't be
  // used in a function that returns a value.
  ADD_FAILURE() << "no kind has the template " << english;
  // Something has to be returned even then. Carrying the unmatched text along lets the rest of the
  // table be built, so the other rows are still checked in the same run.
  return folium_edit::EditError::not_built(std::string(english));
}

// A sentence the catalogues hold, for the kinds that carry only a finished sentence: it is
// translated whole.
constexpr const char* kHeld = "a document must keep at least one page";

// A syntax error of the object layer, as several libraries wrap it.
CosError syntax_error() { return CosError::syntax("unexpected byte 0x29", 3); }

// The object layer, opening a file and reading its structure.
std::vector<Case> object_layer_cases() {
  // Kinds with arguments get sample values, because a placeholder that is never filled shows up
  // only when the sentence is built. Details such as "bad zlib header" stay in English inside the
  // translated sentence; the check needs only the sentence as a whole to differ. The reader row
  // carries a finished sentence, so it has to be one the catalogues hold.
  return {
      // The object layer.
      of("cos not pdf", CosError::not_pdf()),
      of("cos syntax", syntax_error()),
      of("cos missing", CosError::missing_object(12)),
      of("cos not dictionary", CosError::not_dictionary({7, 0})),
      of("cos decode", CosError::decode("bad zlib header")),
      of("cos password required", CosError::password_required()),
      of("cos wrong password", CosError::wrong_password()),
      of("cos unsupported security", CosError::unsupported_security("/V 7")),
      of("cos poisoned", CosError::poisoned()),
      of("cos read-only", CosError::read_only()),
      // Opening.
      of("open not a PDF", OpenError::of(OpenError::Kind::NotAPdf)),
      of("open page tree", OpenError::page_tree("no trailer")),
      of("open crashed", OpenError::crashed(OpenError::Kind::ParserCrashed,
                                            folium_feature::Fault::threw("std::bad_alloc"))),
      of("open count changed", OpenError::page_count_changed(3, 2)),
      of("open password required", OpenError::password_required()),
      of("open wrong password", OpenError::wrong_password()),
      of("open unsupported encryption", OpenError::of(OpenError::Kind::UnsupportedAlgorithm)),
      // Reading a document's structure.
      of("struct not found", StructError::not_found({12, 0})),
      of("struct wrong type", StructError::wrong_type(folium_render::structure::ObjKind::Stream,
                                                      folium_render::structure::ObjKind::Dictionary)),
      of("struct missing key", StructError::missing_key("Annots")),
      of("struct reference limit", StructError::reference_limit()),
      of("struct nesting limit", StructError::nesting_limit()),
      of("struct reference cycle", StructError::reference_cycle({3, 1})),
      of("struct decode limit", StructError::decode_limit(1024)),
      of("struct reader", StructError::reader(kHeld)),
  };
}

// Exporting pages and copying their pictures.
std::vector<Case> export_cases() {
  // Three rows name the template "{detail}": their message is nothing but the text they were
  // given, so there are no words to translate and the result is the same in every language. The
  // unreadable row wraps an object-layer error, so describe has to translate through the export
  // error into the one inside it.
  return {
      // Exporting pages, text and pictures.
      of("export no page", ExportError::of_page(ExportKind::NoPage, 4)),
      of("export page failed", ExportError::of_page(ExportKind::PageFailed, 4, "bad stream")),
      of("export no text layer", ExportError::of_page(ExportKind::NoTextLayer, 4)),
      of("export not drawn", ExportError::of_page(ExportKind::NotDrawn, 4)),
      of("export no bytes", ExportError::of(ExportKind::NoBytes)),
      of("export unreadable", ExportError::unreadable(CosError::not_pdf())),
      of("export empty image", ExportError::of(ExportKind::EmptyImage)),
      of("export short image", ExportError::of(ExportKind::ShortImage)),
      of("export encoder", ExportError::encoder("out of memory"), "{detail}"),
      // Copying and saving a page's pictures.
      of("picture unreadable", ImageError::of(ImageKind::Unreadable)),
      of("picture copy refused", ImageError::copy_refused()),
      of("picture missing", ImageError::no_image(1, 4)),
      of("picture no object", ImageError::of(ImageKind::NoObject)),
      of("picture in artwork", ImageError::of(ImageKind::NoPicture)),
      of("picture not a bitmap", ImageError::of(ImageKind::NotBitmap)),
      of("picture format", ImageError::of(ImageKind::Format)),
      of("picture unreadable image", ImageError::of(ImageKind::ImageUnreadable)),
      of("picture empty", ImageError::of(ImageKind::Empty)),
      of("picture too large", ImageError::too_large(8001, 8000)),
      of("picture decode", ImageError::with_detail(ImageKind::Decode, "bad huffman table"), "{detail}"),
      of("picture extract", ImageError::with_detail(ImageKind::Extract, "no filter"), "{detail}"),
  };
}

// Links, page selections, page organisation and bookmarks.
std::vector<Case> page_cases() {
  // The link errors are plain aggregates, so a row names only the members its kind uses: the
  // length for TooLong, and a zero before the scheme for Scheme. Many of the other rows are
  // nested. "outline organize", for one, goes from the session error to the bookmark error to the
  // page error, and describe has to follow that whole path to find a sentence it can translate.
  return {
      // Links a document asks to follow.
      of("address empty", Blocked{Blocked::Kind::Empty}),
      of("address too long", Blocked{Blocked::Kind::TooLong, 5000}),
      of("address hidden", Blocked{Blocked::Kind::Hidden}),
      of("address incomplete", Blocked{Blocked::Kind::Incomplete}),
      of("address scheme", Blocked{Blocked::Kind::Scheme, 0, "javascript"}),
      of("address mail attachment", Blocked{Blocked::Kind::MailAttachment}),
      of("address mail encoded", Blocked{Blocked::Kind::MailEncoded}),
      of("remote empty", Remote{Remote::Kind::Empty}),
      of("remote too long", Remote{Remote::Kind::TooLong}),
      of("remote hidden", Remote{Remote::Kind::Hidden}),
      of("remote not local", Remote{Remote::Kind::NotLocal}),
      of("remote needs source", Remote{Remote::Kind::NeedsSource}),
      of("remote not pdf", Remote{Remote::Kind::NotPdf}),
      of("remote not regular", Remote{Remote::Kind::NotRegular}),
      of("remote too large", Remote{Remote::Kind::TooLarge}),
      of("remote unreadable", Remote{Remote::Kind::Unreadable, "Permission denied"}),
      // Page selections.
      of("print no pages", folium_print::PrintError(folium_print::PrintError::NoPages{})),
      of("print out of range", folium_print::PrintError(folium_print::PrintError::OutOfRange{0, 12})),
      of("print not a page", folium_print::PrintError(folium_print::PrintError::NotAPage{"x"})),
      // Page organisation, as the session wraps it.
      of("organize no page tree", EditError(Err::Organize{org::OrganizeError::no_page_tree()})),
      of("organize no such page", EditError(Err::Organize{org::OrganizeError::no_such_page(7)})),
      of("organize last page", EditError(Err::Organize{org::OrganizeError::last_page()})),
      of("organize media box", EditError(Err::Organize{org::OrganizeError::of(
                                   org::OrganizeError::Kind::MediaBoxRemoved)})),
      of("organize box too small", EditError(Err::Organize{org::OrganizeError::box_too_small(2)})),
      of("organize labels", EditError(Err::Organize{org::OrganizeError::of(
                                org::OrganizeError::Kind::LabelsTooDeep)})),
      of("organize invalid", EditError(Err::Organize{org::OrganizeError::invalid(kHeld)})),
      of("organize cos", EditError(Err::Organize{org::OrganizeError::cos_error(syntax_error())})),
      // Bookmarks.
      of("outline no bookmark",
         EditError(Err::Outline{org::outline::OutlineError::no_such_bookmark({0, 2})})),
      of("outline into itself", EditError(Err::Outline{org::outline::OutlineError::of(
                                    org::outline::OutlineError::Kind::MoveIntoItself)})),
      of("outline empty title", EditError(Err::Outline{org::outline::OutlineError::of(
                                    org::outline::OutlineError::Kind::EmptyTitle)})),
      of("outline no headings", EditError(Err::Outline{org::outline::OutlineError::of(
                                    org::outline::OutlineError::Kind::NoHeadings)})),
      of("outline organize", EditError(Err::Outline{org::outline::OutlineError::organize_error(
                                 org::OrganizeError::no_such_page(3))})),
      of("outline cos",
         EditError(Err::Outline{org::outline::OutlineError::cos_error(CosError::poisoned())})),
  };
}

// Comments, form fields and their data, and creating PDFs.
std::vector<Case> content_cases() {
  // The field name with quotation marks inside checks that a quoted value is shown the same way by
  // message() and by describe. The two rows for a named file differ on purpose: for a.jpg the
  // reason is a kind of its own, so the line is expected to change with the language, while the
  // a.png row is listed under the template "{name}: {reason}", which has no words to translate.
  return {
      // Comments.
      of("annot no page tree", EditError(Err::Annot{AnnotError::no_page_tree()})),
      of("annot no such page", EditError(Err::Annot{AnnotError::no_such_page(5)})),
      of("annot no such comment", EditError(Err::Annot{AnnotError::no_such_comment(0, 3)})),
      of("annot invalid", EditError(Err::Annot{AnnotError::invalid(kHeld)})),
      of("annot not restylable", EditError(Err::Annot{AnnotError::not_restylable("Sound")})),
      of("annot undrawable",
         EditError(Err::Annot{AnnotError::undrawable("the comment's text", U'\u03A9')})),
      of("annot cannot draw",
         EditError(Err::Annot{AnnotError::cannot_draw("the measurement label", U'\u4E2D')})),
      of("annot not resizable", EditError(Err::Annot{AnnotError::not_resizable("Ink")})),
      of("annot refusal", EditError(Err::Annot{AnnotError::of(AnnotError::Kind::NoWebAddress)})),
      of("annot cos", EditError(Err::Annot{AnnotError::cos_error(CosError::missing_object(4))})),
      of("annot locked", EditError(Err::Annot{AnnotError::locked()})),
      // Form fields.
      of("form no form", EditError(Err::Form{FormError::no_form()})),
      of("form no field", EditError(Err::Form{FormError::no_field("Total \"net\"")})),
      of("form read-only", EditError(Err::Form{FormError::read_only("Total")})),
      of("form sentence", EditError(Err::Form{FormError::sentence(kHeld)})),
      of("form cos", EditError(Err::Form{FormError(CosError::read_only())})),
      of("form locked", EditError(Err::Form{FormError::locked("Total")})),
      // Form data.
      of("data not form data", EditError(Err::Data{DataError::not_form_data()})),
      of("data unreadable", EditError(Err::Data{DataError::unreadable("line 3")})),
      of("data nothing matches", EditError(Err::Data{DataError::nothing_matches()})),
      of("data cos", EditError(Err::Data{DataError::cos(CosError::not_pdf())})),
      of("data fdf unopened", EditError(Err::Data{DataError::fdf_unopened(CosError::not_pdf())})),
      of("data xml too deep", EditError(Err::Data{DataError::xml_too_deep(2000, 1024)})),
      // Creating PDFs.
      of("create message", EditError(Err::Create{folium_create::CreateError(kHeld)})),
      of("create refusal", EditError(Err::Create{folium_create::CreateError::of(
                               folium_create::CreateError::Kind::NoImages)})),
      of("create undrawable", EditError(Err::Create{folium_create::CreateError::undrawable(U'\u4E2D', 4)})),
      of("create file refusal",
         EditError(Err::Create{folium_create::CreateError::file(
             "a.jpg", folium_create::CreateError::of(folium_create::CreateError::Kind::NotJpeg))})),
      of("create file", EditError(Err::Create{folium_create::CreateError::file("a.png", kHeld)}),
         "{name}: {reason}"),
  };
}

// The session's own kinds, and those of the libraries that give only their message.
std::vector<Case> session_cases() {
  // Together with the other groups, these rows must cover every alternative of the session error,
  // or the test that counts kinds fails; a new alternative needs a row here or in one of them.
  // Print appears twice because the file name changes the result: without one the reason stands
  // alone and is translated, with one the row goes by the kept template. The texts given to
  // line_refusal must match the library's templates exactly, since the kind is looked up by that
  // text.
  return {
      // The session's own kinds, and those of the libraries that give only their message.
      of("no such document", EditError(Err::NoSuchDocument{})),
      of("cannot edit", EditError(Err::CannotEdit{folium_engine::Reason::diagnostic("the xref is broken")})),
      of("cannot edit, no reason kept", EditError::cannot_edit(std::optional<Reason>{})),
      of("document unreadable", EditError::failed(Reason::of(ReasonKind::DocumentUnreadable))),
      of("data of a named file", EditError(Err::Data{DataError::not_form_data(), "c.csv"})),
      of("not permitted", EditError::not_permitted("page changes")),
      of("measure not built", EditError(Err::Measure{folium_measure::MeasureError::not_built("Measuring")})),
      of("measure of its own", EditError(Err::Measure{folium_measure::MeasureError::of(
                                   folium_measure::MeasureError::Kind::NoScale)})),
      of("measure annot", EditError(Err::Measure{folium_measure::MeasureError::annot_error(AnnotError::locked())})),
      of("message", EditError(Err::Message{Reason::of(ReasonKind::NotProtected)})),
      of("message of a revision",
         EditError(Err::Message{Reason::of(ReasonKind::NoSuchRevision, {{"count", "2"}})})),
      of("message of a password",
         EditError(Err::Message{Reason::of(ReasonKind::AsciiPasswordsOnly)})),
      of("wrong password", EditError(Err::WrongPassword{})),
      of("redact of an unreadable page", EditError(Err::Redact{folium_redact::RedactError::unreadable(2)})),
      of("print", EditError(Err::Print{"", folium_print::PrintError::NoPages{}})),
      of("print of a file", EditError(Err::Print{"a.pdf", folium_print::PrintError::NoPages{}}),
         "{name}: {reason}"),
      of("accessibility not built", EditError(Err::Accessibility{folium_a11y::A11yError::not_built("Tagging")})),
      of("editing not built", EditError(Err::Editing{folium_edit::EditError::not_built("Rotate pages")})),
      of("editing refused",
         EditError(Err::Editing{folium_edit::EditError::refused(folium_edit::EditErrorKind::NothingToRemove)})),
      of("line edit on changed content",
         EditError(Err::Editing{line_refusal("the page's content changed", {})})),
      of("line edit without a Japanese face",
         EditError(Err::Editing{line_refusal(
             "this text needs Folium's Japanese fallback font, which this build doesn't include (official "
             "releases do; to build it in, set LOOM_FONTS_DIR to a loom-fonts checkout)", {})})),
      of("line edit past the last line", EditError(Err::Editing{line_refusal(
                                             "page {page} has no line {line}",
                                             {{"page", "1"}, {"line", "4"}})})),
      of("line edit beyond a standard font",
         EditError(Err::Editing{line_refusal("\"{text}\" has characters neither {font} nor Helvetica can show",
                                             {{"text", "Ω"}, {"font", "Times-Roman"}})})),
      of("line edit beyond a fallback",
         EditError(Err::Editing{line_refusal("\"{text}\" can't be shown by the {family} fallback",
                                             {{"text", "Ω"}, {"family", "Noto Sans CJK JP"}})})),
      of("line edit with a complex glyph",
         EditError(Err::Editing{line_refusal("the {family} fallback glyph {character} is too complex",
                                             {{"family", "Noto Sans CJK JP"}, {"character", "U+9F98"}})})),
      of("line edit without a glyph",
         EditError(Err::Editing{line_refusal("the {family} fallback font has no glyph for {character}",
                                             {{"family", "Noto Sans CJK JP"}, {"character", "U+F0000"}})})),
      of("editing no page", EditError(Err::Editing{folium_edit::EditError::no_page(2)})),
      of("editing cos", EditError(Err::Editing{folium_edit::EditError::of_cos(CosError::missing_object(4))})),
      of("write failed", EditError(Err::WriteFailed{Reason::diagnostic("disk full")})),
      of("write failed in the object layer",
         EditError(Err::WriteFailed{Reason::cos(CosError::read_only())})),
      of("write failed in the XFA data",
         EditError(Err::WriteFailed{Reason::of(ReasonKind::XfaDataFaulted, {{"detail", "disk"}})})),
      of("reopen failed", EditError(Err::ReopenFailed{Reason::of(ReasonKind::SavedFileUnopenable)})),
      of("reopen unreadable", EditError(Err::ReopenFailed{Reason::open(OpenError::of(OpenError::Kind::NoPages))})),
      of("source", EditError(Err::Source{"a.png", Reason::diagnostic("the file has no image")})),
      of("source locked", EditError(Err::Source{"a.pdf", Reason::of(ReasonKind::SourceCopyingRefused)})),
      of("source not convertible", EditError(Err::Source{"a.odt", Reason::of(ReasonKind::NotConvertible)})),
      of("nothing to undo", EditError(Err::NothingToUndo{})),
      of("nothing to redo", EditError(Err::NothingToRedo{})),
      of("sign not built", EditError(Err::Sign{folium_sign::SignError::not_built("Signing")})),
      of("sign refused", EditError(Err::Sign{folium_sign::SignError::of(folium_sign::SignError::Kind::SecurityUnsaved)})),
      of("optimize cancelled", EditError(Err::Optimize{folium_optimize::OptimizeError::cancelled()})),
      of("optimize no page tree", EditError(Err::Optimize{folium_optimize::OptimizeError::no_page_tree()})),
      of("cancelled", EditError(Err::Cancelled{})),
      of("signed document", EditError(Err::SignedDocument{"Apply redactions"})),
      of("signed needs incremental", EditError(Err::SignedNeedsIncremental{})),
      of("failed", EditError(Err::Failed{Reason::passed(kHeld)})),
      of("failed inside an edit",
         EditError(Err::Failed{Reason::faulted(folium_engine::Label::of("Rotate pages"), "boom")})),
      of("failed not built",
         EditError(Err::Failed{Reason::not_built(folium_engine::Label::of("Convert to PDF/A"))})),
      of("failed on a form's picture",
         EditError(Err::Failed{Reason::of(ReasonKind::XfaPictureType, {{"field", "Photo"}})})),
      of("failed on a data file's encoding",
         EditError(Err::Failed{Reason::of(ReasonKind::DataEncoding, {{"encoding", "koi8-r"}})})),
      of("recognition", EditError(Err::Recognition{folium_ocr::OcrError::not_installed()})),
      of("PDF/A conversion stopped",
         EditError(Err::Preflight{folium_preflight::PreflightError::cos_error(
             folium_cos::CosError::not_dictionary({3, 0}))})),
      of("failed in the XFA library",
         EditError(Err::Failed{Reason::xfa(folium_xfa::XfaError::bad_template(
                                     folium_xfa::XfaReason::of(folium_xfa::XfaReasonKind::PacketsHoldNoTemplate)))})),
      of("an XFA data file refused by the form", xfa_import_refused()),
      of("an XFA form's data not exported", EditError::write_failed(Reason::xfa(folium_xfa::XfaError::not_xfa()))),
      of("headings not built",
         EditError(Err::Accessibility{folium_a11y::A11yError::not_built("Reading headings")})),
      of("camera page missing", EditError(Err::Camera{folium_engine::camera::CameraError::no_page(1)})),
      of("camera corners in a line",
         EditError(Err::Camera{folium_engine::camera::CameraError::of(folium_engine::camera::CameraErrorKind::NotConvex)})),
      of("camera page not encoded",
         EditError(Err::Camera{folium_engine::camera::CameraError::encode("libpng: out of memory")})),
  };
}

// Every kind of the redaction library's error, alone and as the session carries it.
std::vector<Case> redaction_cases() {
  using folium_redact::RedactError;
  // These rows call the overload of describe for the redaction error itself, and the last row
  // reaches it through the session error. The refusal with a free reason is nothing but that
  // reason, hence its kept template "{reason}". The wrapped editing, forms and object-layer errors
  // check that describe goes on into the inner error.
  return {
      of("redaction without marks", RedactError::no_marks()),
      of("redaction of an unreadable page", RedactError::unreadable(3)),
      of("redaction unverified", RedactError::unverified(2)),
      of("redaction refused with a reason", RedactError::refused("a reason"), "{reason}"),
      of("redaction of vertical text", RedactError::vertical_text(1)),
      of("redaction's editing error", RedactError::edit(folium_edit::EditError::no_page(2))),
      of("redaction's forms error", RedactError::form(FormError::no_form())),
      of("redaction's object-layer error", RedactError::cos(CosError::not_dictionary({7, 0}))),
      of("session's redaction without marks", EditError(Err::Redact{RedactError::no_marks()})),
  };
}

// The tag and figure edits' refusals, one row per kind, kept whole inside the session's
// error and said alone.
std::vector<Case> accessibility_cases() {
  using folium_a11y::A11yError;
  using folium_a11y::AltError;
  using folium_a11y::TagError;
  using TK = folium_a11y::TagErrorKind;
  using AK = folium_a11y::AltErrorKind;
  // Wraps twice, as the session does: the tag error goes into the accessibility error, and that
  // into the session error. It is taken by value so that it can be moved along.
  const auto tag = [](TagError e) { return EditError(Err::Accessibility{A11yError(std::move(e))}); };
  // The same two layers for a figure's error. It needs its own lambda because the inner type
  // differs, though both end in the same kind of session error.
  const auto alt = [](AltError e) { return EditError(Err::Accessibility{A11yError(std::move(e))}); };
  // All rows but the last share one session kind, so for the count of kinds they add a single
  // entry. The last one leaves the session out and calls the overload for the accessibility error
  // directly, with the same figure error as an earlier row.
  return {
      of("tag not found", tag(TagError::not_found({12, 0}))),
      of("bad tag type", tag(TagError::of(TK::BadType))),
      of("tag text too long", tag(TagError::of(TK::TooLong))),
      of("tags not siblings", tag(TagError::of(TK::NotSiblings))),
      of("tag parent", tag(TagError::of(TK::BadParent))),
      of("tag already there", tag(TagError::of(TK::AlreadyThere))),
      of("tag object layer", tag(TagError::of_cos(CosError::not_dictionary({5, 0})))),
      of("no tags", alt(AltError::of(AK::NoTags))),
      of("not a figure", alt(AltError::not_figure(7))),
      of("figure object layer", alt(AltError::of_cos(CosError::not_dictionary({9, 0})))),
      of("accessibility alone", A11yError(AltError::not_figure(7))),
  };
}

// Every kind of every error the screens describe, each with sample arguments.
std::vector<Case> cases() {
  // Built afresh on each call. Every test that uses it gets its own copy and can't disturb
  // another's.
  std::vector<Case> all;
  // Elements of a braced list are const and can't be moved from, so the loop variable is a copy,
  // taken by value. The move iterators then empty that copy into the result, which saves copying
  // each string and function a second time. With "const auto&" they would quietly copy.
  for (auto group : {object_layer_cases(), export_cases(), page_cases(), content_cases(),
                     session_cases(), redaction_cases(), accessibility_cases()})
    all.insert(all.end(), std::make_move_iterator(group.begin()),
               std::make_move_iterator(group.end()));
  return all;
}

// Collects the first column of the list of texts that may stay the same in every language. A file
// that can't be opened gives an empty set and no error here; the rows with a kept template then
// fail and name the text they were looking for.
std::set<std::string, std::less<>> kept_texts() {
  // The path is a macro that the build has to define. Binary mode hands the bytes over unchanged
  // on every platform.
  std::ifstream in(FOLIUM_I18N_KEPT, std::ios::binary);
  std::set<std::string, std::less<>> out;
  for (std::string line; std::getline(in, line);) {
    // The test for an empty line comes first because front() must not be called on an empty
    // string.
    if (line.empty() || line.front() == '#') continue;
    const auto tab = line.find('\t');
    // A line counts only with something after its tab. "abc" followed by a tab has the tab at 3
    // and a size of 4, so 3 + 1 >= 4 skips it; one more character lets it in.
    if (tab == std::string::npos || tab + 1 >= line.size()) continue;
    // The catalogue's own unescape is used, so an escaped line feed in the file equals a real one
    // in a template. A line with a bad escape is left out without a message.
    if (auto text = folium_ui::i18n::catalog::unescape(line.substr(0, tab))) out.insert(*text);
  }
  return out;
}

// No language is selected here, so English must be current when the test starts. Any test that
// switches has to put it back.
TEST(Describe, EnglishIsEachErrorsOwnMessage) {
  // Both sides come from one error value, so this catches a wording changed in a library but not
  // in describe, or the other way round.
  for (const auto& c : cases()) EXPECT_EQ(c.described(), c.message) << c.what;
  // The wrapped errors' words, spelled out for a few kinds.
  const std::vector<std::pair<EditError, std::string>> spelled = {
      {Err::Organize{org::OrganizeError::last_page()}, "a document must keep at least one page"},
      {Err::Annot{AnnotError::no_such_comment(0, 3)}, "there is no comment 4 on page 1"},
      {Err::Form{FormError::read_only("Total")}, "\"Total\" is read-only"},
      {Err::Annot{AnnotError::locked()}, "the comment is locked"},
  };
  // The loop above would pass if message() and describe were wrong in the same way; these
  // sentences are written out to rule that out. The second one also shows the counting: indexes 0
  // and 3 are said as page 1 and comment 4.
  for (const auto& [error, text] : spelled) EXPECT_EQ(describe(error), text);
}

TEST(Describe, TheTableHoldsEverySessionErrorKind) {
  // A set, because many rows share a kind and each kind must count once.
  std::set<std::size_t> seen;
  for (const auto& c : cases())
    if (c.session_kind) seen.insert(*c.session_kind);
  // The number of alternatives comes from the variant's type, so it grows by itself when a kind is
  // added. With no row for the new kind, the set stays one short and the test fails.
  EXPECT_EQ(seen.size(), std::variant_size_v<EditError::Value>);
}

TEST(Describe, EveryKindIsTranslatedInEveryLanguage) {
  const auto kept = kept_texts();
  // Built before any language is set, so each message is taken while English is current. Building
  // the table once also spares repeating the work for every language.
  const auto all = cases();
  // Starts at 1 because entry 0 is English, where the words must equal the message; here they must
  // differ.
  for (std::size_t i = 1; i < folium_ui::i18n::LANGUAGES.size(); ++i) {
    const auto code = folium_ui::i18n::LANGUAGES[i].code;
    // Lives for one turn of the loop, so described() has to be called inside it to answer in this
    // language.
    LanguageScope scope(code);
    for (const auto& c : all) {
      const std::string shown = c.described();
      // A row with a kept template reads the same everywhere, so the checks below would fail for
      // it. Its template must be listed in kept.tsv instead, which makes leaving a text
      // untranslated a recorded choice.
      if (!c.kept.empty()) {
        EXPECT_TRUE(kept.contains(c.kept)) << c.kept << " is not in kept.tsv";
        continue;
      }
      // A sentence without a translation falls back to English, and that is what equality gives
      // away. A translation that happens to be spelled like the English fails too.
      EXPECT_NE(shown, c.message) << code << ": " << c.what << " reads in English";
      // An empty string differs from the message as well, so the check above would let it through.
      EXPECT_FALSE(shown.empty()) << code << ": " << c.what;
      // A brace left over means a placeholder was not filled, perhaps because the translation
      // spells its name differently. This works because no sample value in the table contains a
      // brace, and a new row must keep to that.
      EXPECT_EQ(shown.find('{'), std::string::npos) << code << ": " << c.what << ": " << shown;
    }
  }
}

TEST(Describe, ARefusedMoveSaysWhatToDoNext) {
  using K = folium_edit::EditErrorKind;
  // Wraps a kind as the session would after a refused edit, so the cases below differ only in the
  // reason.
  const auto move = [](K why) {
    return folium_ui::i18n::describe_refused_move(EditError(Err::Editing{folium_edit::EditError::refused(why)}));
  };
  // This kind and the next get a sentence of their own, because the cause lies in what was
  // selected and a smaller move would not help.
  EXPECT_EQ(move(K::ClippingInGroup), "Text used as a clipping path cannot be moved with this selection.");
  EXPECT_EQ(move(K::VerticalInGroup), "Vertical text cannot be moved with this selection.");
  EXPECT_EQ(move(K::ObjectMoveTooLarge),
            "These objects could not be moved. Select them again and try a smaller move.");
  // An error that isn't from editing at all gets the same general sentence as a move that is too
  // large, so the function has words for errors it doesn't know.
  EXPECT_EQ(folium_ui::i18n::describe_refused_move(EditError(Err::Cancelled{})),
            "These objects could not be moved. Select them again and try a smaller move.");
  // Comes after the English checks because it changes the language for the rest of the function.
  LanguageScope scope("pt-br");
  EXPECT_NE(move(K::VerticalInGroup),
            "Vertical text cannot be moved with this selection.");
}

TEST(Describe, AnXfaDataFilesRefusalIsSaidInTheUsersLanguage) {
  LanguageScope scope("pt-br");
  // The two values have to keep their roles in the translation: "order" is the file's root and
  // "form1" the form's. Compared in full, since a search for each name alone would miss a swap.
  EXPECT_EQ(describe(xfa_import_refused()),
            "a raiz do arquivo de dados é <order>; a raiz de dados deste formulário é <form1>");
  // The value is the four characters x, backslash, quotation mark and y, chosen because code that
  // escapes quoted text would change two of them.
  const std::string encoding =
      describe(EditError(Err::Failed{Reason::of(ReasonKind::DataEncoding, {{"encoding", "x\\\"y"}})}));
  // The value must appear between quotation marks with nothing added: no second backslash and no
  // escape before the inner mark.
  EXPECT_NE(encoding.find("\"x\\\"y\""), std::string::npos) << encoding;
}

TEST(Describe, ArgumentsKeepTheirValuesInTheTranslation) {
  LanguageScope scope("pt-br");
  // The arguments are indexes counted from 0, so page index 1 and comment index 6 must be read as
  // page 2 and comment 7.
  const std::string page = describe(EditError(Err::Annot{AnnotError::no_such_comment(1, 6)}));
  // Only the digits are searched for, so a translator may reword the sentence without breaking the
  // test.
  EXPECT_NE(page.find('7'), std::string::npos) << page;
  EXPECT_NE(page.find('2'), std::string::npos) << page;
  const std::string field = describe(EditError(Err::Form{FormError::no_field("Total")}));
  // The field's name has to keep its quotation marks too, not just its letters.
  EXPECT_NE(field.find("\"Total\""), std::string::npos) << field;
  // A sentence the catalogues do not hold stays as it is.
  EXPECT_EQ(describe(EditError(Err::Message{Reason::passed("an unknown sentence")})), "an unknown sentence");
}

TEST(Describe, ALineEditRefusalIsFilledInTheUsersLanguage) {
  LanguageScope scope("pt-br");
  // The refusal is found by its English template but shown through the Portuguese one, with the
  // values 1 and 4 filled in by name. Here the values are already the numbers to show, so nothing
  // is added to them.
  EXPECT_EQ(describe(EditError(Err::Editing{
                line_refusal("page {page} has no line {line}", {{"page", "1"}, {"line", "4"}})})),
            "a página 1 não tem a linha 4");
  // The user's own text is filled in as typed, braces and all.
  EXPECT_EQ(describe(EditError(Err::Editing{line_refusal(
                "\"{text}\" can't be shown by the {family} fallback",
                {{"text", "olá {page}"}, {"family", "Noto Sans CJK JP"}})})),
            "\"olá {page}\" não pode ser mostrado pela fonte substituta Noto Sans CJK JP");
  // Unlike the refusal above, this kind holds an index counted from 0, so 2 is said as page 3.
  EXPECT_EQ(describe(EditError(Err::Editing{folium_edit::EditError::no_page(2)})),
            "a página 3 não existe");
}

}  // namespace describe_test
