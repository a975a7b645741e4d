// The libraries' error templates in the catalogues: every template of every table is in
// each of the 21 catalogues with the same placeholders, and in the default language a
// refusal of each converted library reads with none of its English words, a document's
// own text filled in as data.

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "folium/edit/text_fonts.hpp"
#include "folium/engine/dates.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/engine/open_warning.hpp"
#include "folium/engine/signature_scan.hpp"
#include "folium/annot/annot.hpp"
#include "folium/create/create.hpp"
#include "folium/fiscal/danfe_pdf.hpp"
#include "folium/fiscal/xml_tree.hpp"
#include "folium/measure/error.hpp"
#include "folium/organize/error.hpp"
#include "folium/organize/outline_error.hpp"
#include "folium/ocr/error.hpp"
#include "folium/a11y/error.hpp"
#include "folium/redact/error.hpp"
#include "folium/testing/error_table.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app/screen_errors.hpp"
#include "folium/ui/documents/open_failure.hpp"
#include "folium/ui/clipboard_error.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/i18n/catalog.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/error_templates.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/xfa/error.hpp"
#include "folium/xfdf/error.hpp"
#include "i18n_test_support.hpp"

namespace error_table_test {

using folium_ui::i18n::describe;
using folium_ui::i18n::error_tables;
using folium_ui::i18n::LANGUAGES;
using i18n_test::LanguageScope;

// A catalogue is keyed by the English template itself: the text a table holds is the text plain_of
// looks up. Rewording a template therefore orphans its entry in each parsed catalogue until the
// entry's key is changed to match, letter for letter.
TEST(ErrorTemplates, EveryCatalogueHasEveryTemplateWithItsPlaceholders) {
  std::size_t templates = 0;
  // Counting starts at 1, so the first entry of LANGUAGES is not parsed here, and a language added
  // after it is covered without touching this test.
  for (std::size_t i = 1; i < LANGUAGES.size(); ++i) {
    const auto& info = LANGUAGES[i];
    // The plural rule and the right-to-left flag come from the same LANGUAGES entry as the text,
    // so a catalogue is parsed by the rules of its own language and not by those of the language
    // in force.
    const auto parsed = folium_ui::i18n::catalog::parse(
        info.catalog_text, folium_ui::i18n::plural_forms(info.plural), info.rtl);
    // Two lists are joined: the libraries' tables and the ones the screens own. A table that is in
    // neither list is not looked up by this test, so a new error type has to be registered in one
    // of them to be covered.
    std::vector<folium_ui::i18n::ErrorTable> tables = error_tables();
    for (auto& table : folium_ui::screen_error_tables()) tables.push_back(std::move(table));
    // The skip in this loop needs three things at once: a brace at the start, no second opening
    // brace and a closing brace at the end. "{detail}" is skipped, since it holds no words to
    // translate. "{a} and {b}" has a second brace and "{a} failed" does not end in one, so both
    // are looked up.
    for (const auto& table : tables)
      for (const auto templ : table.templates) {
        // A wrapped error or a passed-on sentence, said by its own words (kept.tsv).
        if (templ.starts_with('{') && templ.find('{', 1) == std::string_view::npos &&
            templ.ends_with('}'))
          continue;
        // Counted after the skip and across languages: three templates with words, checked in two
        // catalogues, add six.
        ++templates;
        const auto found = parsed.catalog.plain_of(templ);
        // Has to be an ASSERT, because found is dereferenced just below. It ends the whole test at
        // the first missing entry, so after one is added a further run may report the next.
        ASSERT_TRUE(found) << info.code << ": no entry for \"" << templ << "\" (" << table.library
                           << ")";
        // A translation may reorder its words freely but has to keep the placeholders' names as
        // they are: "{nome}" in place of "{name}" would leave the value with nowhere to go. A
        // mismatch does not stop the loop, so one run can report several.
        EXPECT_EQ(folium_testing::placeholders(*found), folium_testing::placeholders(templ))
            << info.code << ": " << templ;
      }
  }
  // With empty tables the loops above would run no check and the test would pass without having
  // looked at anything; this line makes that case fail.
  EXPECT_GT(templates, 0u);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
std::optional<folium_ui::ClipboardError> clipboard_sample(folium_ui::ClipboardErrorKind kind) {
  using K = folium_ui::ClipboardErrorKind;
  switch (kind) {
    // This kind carries a value, the name of an X display, and so has a maker of its own. The
    // kinds grouped below hold nothing but their kind and share of().
    case K::DisplayUnreachable: return folium_ui::ClipboardError::display_unreachable(":1");
    case K::NotHere:
    case K::NoDisplay:
    case K::TooLarge:
    case K::NotTaken:
    case K::NotServed:
    case K::NotEncoded:
    case K::FilesNotHere: return folium_ui::ClipboardError::of(kind);
  }
  // Reached only if kind holds a number that no enumerator has. The compiler still needs a return
  // here, since an enum variable can hold such a value and running off the end of the function
  // would be undefined behaviour.
  return std::nullopt;
}
#pragma GCC diagnostic pop

TEST(ErrorTemplates, TheClipboardsRefusalsHaveTemplatesAndTheDisplayIsData) {
  // Runs before the language is changed, so the table check does not depend on Portuguese; the
  // scope on the next line covers the sentence compared after it.
  folium_testing::expect_error_table<folium_ui::ClipboardError>(clipboard_sample);
  LanguageScope scope("pt-br");
  // The value holds the template's own placeholder name and a printf directive. Filling the
  // finished sentence a second time would replace "{display}" again, and using it as a format
  // string would consume "%s"; the expected text has both unchanged.
  EXPECT_EQ(describe(folium_ui::ClipboardError::display_unreachable("{display} %s")),
            "não é possível acessar a tela X {display} %s");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
// Covers three ways of carrying a cause: a path as text, an errno value as a number, and no data
// at all. The number matters, since it is what lets the reason be said in the reader's language
// instead of in the C library's words.
std::optional<folium_ui::image_pick::CopyFileError> copy_file_sample(
    folium_ui::image_pick::CopyFileErrorKind kind) {
  using K = folium_ui::image_pick::CopyFileErrorKind;
  using E = folium_ui::image_pick::CopyFileError;
  switch (kind) {
    case K::NotAFolder: return E::not_a_folder("/tmp/x");
    case K::NotWritten: return E::not_written(ENOSPC);
    case K::NoFolder:
    case K::BadName: return E::of(kind);
  }
  return std::nullopt;
}
#pragma GCC diagnostic pop

TEST(ErrorTemplates, ACopiedPicturesFileErrorsHaveTemplatesWithThePathAsDataAndTheSystemsWords) {
  folium_testing::expect_error_table<folium_ui::image_pick::CopyFileError>(copy_file_sample);
  LanguageScope scope("pt-br");
  EXPECT_EQ(describe(folium_ui::image_pick::CopyFileError::not_a_folder("/a/{path}")),
            "/a/{path} não é uma pasta");
  // The expected text is asked of system_reason and not written out, so the line holds whatever
  // wording the catalogue has for ENOSPC. It checks that the refusal adds nothing around the
  // system's reason.
  EXPECT_EQ(describe(folium_ui::image_pick::CopyFileError::not_written(ENOSPC)),
            folium_ui::i18n::system_reason(ENOSPC));
}

// The rule a fix was asked of is named in the reader's language, as the Accessibility tab
// names it.
TEST(ErrorTemplates, ARuleWithNoAutomaticFixIsNamedInTheReadersLanguage) {
  LanguageScope scope("pt-br");
  // The rule goes in under its English name, "Tagged PDF", and comes out as "PDF marcado". This
  // value is looked up in the catalogue before it is filled in, unlike a path or a display name,
  // which has to come through unchanged.
  EXPECT_EQ(describe(folium_engine::EditError::failed(folium_engine::Reason::of(
                folium_engine::ReasonKind::NoAutomaticFix, {{"rule", "Tagged PDF"}}))),
            "\"PDF marcado\" não tem correção automática");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
// Three of the kinds wrap an error of another library: one from opening, one from editing and one
// from making a document out of a picture. Each has to be built from an error of the matching
// type, while the remaining kinds are said by their own template and need only the kind.
std::optional<folium_ui::OpenFailure> open_failure_sample(folium_ui::OpenFailureKind kind) {
  using K = folium_ui::OpenFailureKind;
  switch (kind) {
    case K::Read: return folium_ui::OpenFailure(folium_render::OpenError::wrong_password());
    case K::Made:
      return folium_ui::OpenFailure(folium_engine::EditError::failed(
          folium_engine::Reason::of(folium_engine::ReasonKind::NoAutomaticFix, {{"rule", "Tagged PDF"}})));
    case K::Picture:
      return folium_ui::OpenFailure(folium_create::CreateError::of(folium_create::CreateErrorKind::NotJpeg));
    case K::NotShown:
    case K::NewNotShown:
    case K::PictureTooLarge: return folium_ui::OpenFailure::of(kind);
  }
  return std::nullopt;
}

// Selection wraps the print library's error for a page range, so its wording comes from that
// library's table and not from the range error's own.
std::optional<folium_ui::combine_ui::RangeError> range_sample(folium_ui::combine_ui::RangeErrorKind kind) {
  using K = folium_ui::combine_ui::RangeErrorKind;
  switch (kind) {
    case K::NoPages: return folium_ui::combine_ui::RangeError::no_pages();
    case K::Selection:
      return folium_ui::combine_ui::RangeError::selection(
          folium_print::PrintError(folium_print::PrintError::OutOfRange{3, 2}));
  }
  return std::nullopt;
}

// The parameter is spelled FitErrorKind and the cases F::Kind; they are the same type under two
// names, or the case labels would not compile. The same holds for the samples below that use
// E::Kind.
std::optional<folium_ui::canvas::FitError> fit_sample(folium_ui::canvas::FitErrorKind kind) {
  using F = folium_ui::canvas::FitError;
  switch (kind) {
    case F::Kind::NoDocument: return F::of(kind);
    // The second argument of with() names the placeholder and the third is the value for it, so
    // the name has to be spelled as it is in the template.
    case F::Kind::NotDrawn: return F::with(kind, "detail", "the content stream is damaged");
  }
  return std::nullopt;
}

std::optional<folium_ui::canvas::SnapshotError> snapshot_sample(
    folium_ui::canvas::SnapshotErrorKind kind) {
  using E = folium_ui::canvas::SnapshotError;
  switch (kind) {
    case E::Kind::NoDocument:
    case E::Kind::TooLarge:
    case E::Kind::NoPixels: return E::of(kind);
    // This kind and the next both fill "detail" but come from different failures, drawing the page
    // and handing the picture to the clipboard, so they are not merged into one case.
    case E::Kind::NotDrawn: return E::with(kind, "detail", "the content stream is damaged");
    case E::Kind::NotCopied: return E::with(kind, "detail", "the clipboard is taken");
  }
  return std::nullopt;
}

// A switch over a single kind looks needless, but it is what makes a second kind fail to compile
// until it gets a sample. The samples for RevealError and ScanStopped keep theirs for the same
// reason.
std::optional<folium_ui::comments::ToolOptionError> tool_option_sample(
    folium_ui::comments::ToolOptionErrorKind kind) {
  using E = folium_ui::comments::ToolOptionError;
  switch (kind) {
    case E::Kind::UnknownTool: return E::with(kind, "tool", "lasso");
  }
  return std::nullopt;
}

std::optional<folium_ui::prepare::ActionRefusal> action_sample(folium_ui::prepare::ActionRefusalKind kind) {
  using K = folium_ui::prepare::ActionRefusalKind;
  switch (kind) {
    case K::NeedsUrl:
    case K::NeedsPage:
    case K::NeedsFieldNames: return folium_ui::prepare::ActionRefusal::of(kind);
  }
  return std::nullopt;
}

std::optional<folium_ui::tab_context::RevealError> reveal_sample(folium_ui::tab_context::RevealErrorKind kind) {
  using K = folium_ui::tab_context::RevealErrorKind;
  switch (kind) {
    case K::NotShown: return folium_ui::tab_context::RevealError::of(kind);
  }
  return std::nullopt;
}
// The kinds split by what they fill in: a number of minutes, an HTTP status, a detail from below,
// or nothing. Numbers are passed as text, "5" and "404", because with() takes the value already
// written out.
std::optional<folium_ui::updates::UpdateError> update_sample(folium_ui::updates::UpdateErrorKind kind) {
  using E = folium_ui::updates::UpdateError;
  switch (kind) {
    case E::Kind::RateLimitedMinutes: return E::with(kind, "minutes", "5");
    case E::Kind::HttpStatus: return E::with(kind, "status", "404");
    case E::Kind::AnswerUnreadable:
    case E::Kind::Unreachable: return E::with(kind, "detail", "Connection refused");
    case E::Kind::RateLimited:
    // A wait of one minute is a kind of its own that takes no number, so its sentence can be
    // worded in the singular and RateLimitedMinutes does not have to handle a value of 1.
    case E::Kind::RateLimitedOneMinute:
    case E::Kind::AnswerTooLong:
    case E::Kind::AnswerNotText:
    case E::Kind::NoRelease:
    case E::Kind::NoCertificates:
    case E::Kind::ClientNotStarted:
    case E::Kind::Stopped: return E::of(kind);
  }
  return std::nullopt;
}
std::optional<folium_ui::fill_sign::ScanStopped> scan_stop_sample(folium_ui::fill_sign::ScanStopKind kind) {
  switch (kind) {
    case folium_ui::fill_sign::ScanStopKind::Stopped: return folium_ui::fill_sign::ScanStopped::of(kind);
  }
  return std::nullopt;
}
// The first three cases call the same constructor name with three different error types, and the
// type of the argument decides the kind that results. Passing the wrong wrapped error would still
// compile and give a sample of another kind.
std::optional<folium_ui::ocr_ui::FileError> ocr_file_sample(folium_ui::ocr_ui::FileErrorKind kind) {
  using E = folium_ui::ocr_ui::FileError;
  switch (kind) {
    case E::Kind::Opening: return E(folium_render::OpenError::password_required());
    case E::Kind::Editing: return E(folium_engine::EditError::cannot_edit(std::nullopt));
    // IoError takes the errno value and the C library's text for it. Both are given, as a real
    // failure would have them; the test of the Portuguese wording further down relies on the
    // number being the part that is translated.
    case E::Kind::Writing: return E(folium_ui::editing::IoError{EACCES, std::strerror(EACCES)});
    case E::Kind::Threw: return E::threw("std::bad_alloc");
    case E::Kind::NotRead:
    case E::Kind::Failed: return E::of(kind);
  }
  return std::nullopt;
}
std::optional<folium_ui::files::ReadFailure> read_sample(folium_ui::files::ReadFailureKind kind) {
  using E = folium_ui::files::ReadFailure;
  switch (kind) {
    // Only the errno value is passed here, with no text beside it, so the reason shown has to be
    // derived from the number.
    case E::Kind::System: return E::system(ENOENT);
    case E::Kind::NotRegular:
    case E::Kind::TooLarge:
    case E::Kind::NothingHandedOver: return E::of(kind);
  }
  return std::nullopt;
}
std::optional<folium_ui::panels::AttachmentError> attachment_sample(folium_ui::panels::AttachmentErrorKind kind) {
  using E = folium_ui::panels::AttachmentError;
  switch (kind) {
    case E::Kind::TooLarge: return E::too_large();
    case E::Kind::Unreadable:
      // The cause is an error of the document structure reader, kept whole inside the attachment's
      // error. That is what allows it to be said in the reader's language later, which a
      // ready-made English sentence would not.
      return E::unreadable(folium_render::structure::StructError::missing_key("EmbeddedFile"));
  }
  return std::nullopt;
}
// FieldGone fills "name" and Refused fills "reason", so the placeholder differs by kind. The
// reason is itself a full sentence from an earlier refusal, passed on as a value.
std::optional<folium_ui::bulk_fields::SharedPropsError> shared_props_sample(
    folium_ui::bulk_fields::SharedPropsErrorKind kind) {
  using E = folium_ui::bulk_fields::SharedPropsError;
  switch (kind) {
    case E::Kind::FieldGone: return E::with(kind, "name", "total");
    case E::Kind::Refused: return E::with(kind, "reason", "Change field properties failed: b is locked");
    case E::Kind::DialogClosed:
    case E::Kind::DocumentChanged:
    case E::Kind::DocumentClosed:
    case E::Kind::NotChanged: return E::of(kind);
  }
  return std::nullopt;
}
// No kind of layout error carries a value, so they all go through of() and the whole list is there
// for the compiler's check alone.
std::optional<folium_ui::docking::LayoutError> layout_sample(folium_ui::docking::LayoutErrorKind kind) {
  using K = folium_ui::docking::LayoutErrorKind;
  switch (kind) {
    case K::LimitExceeded:
    case K::DuplicatePanel:
    case K::MissingSource:
    case K::MissingDestination:
    case K::TabOutOfBounds:
    case K::InvalidGeometry:
    case K::UnsupportedPlacement:
    case K::NotAllowed:
    case K::NoDocumentView:
    case K::DocumentViewFloats:
    case K::DocumentViewShared:
    case K::DocumentViewCollapsed:
    case K::HiddenIdentity:
    case K::HiddenOverDocumentView: return folium_ui::docking::LayoutError::of(kind);
  }
  return std::nullopt;
}
#pragma GCC diagnostic pop

// The type in angle brackets picks the table and the argument supplies the examples, so the two
// have to belong to the same error. A sample function that is not passed to expect_error_table
// here or in a test above is not exercised, so a new one needs a line as well.
TEST(ErrorTemplates, TheScreensOwnRefusalsHaveTemplates) {
  folium_testing::expect_error_table<folium_ui::docking::LayoutError>(layout_sample);
  folium_testing::expect_error_table<folium_ui::bulk_fields::SharedPropsError>(shared_props_sample);
  folium_testing::expect_error_table<folium_ui::files::ReadFailure>(read_sample);
  folium_testing::expect_error_table<folium_ui::panels::AttachmentError>(attachment_sample);
  folium_testing::expect_error_table<folium_ui::ocr_ui::FileError>(ocr_file_sample);
  folium_testing::expect_error_table<folium_ui::fill_sign::ScanStopped>(scan_stop_sample);
  folium_testing::expect_error_table<folium_ui::updates::UpdateError>(update_sample);
  folium_testing::expect_error_table<folium_ui::OpenFailure>(open_failure_sample);
  folium_testing::expect_error_table<folium_ui::combine_ui::RangeError>(range_sample);
  folium_testing::expect_error_table<folium_ui::canvas::FitError>(fit_sample);
  folium_testing::expect_error_table<folium_ui::canvas::SnapshotError>(snapshot_sample);
  folium_testing::expect_error_table<folium_ui::comments::ToolOptionError>(tool_option_sample);
  folium_testing::expect_error_table<folium_ui::prepare::ActionRefusal>(action_sample);
  folium_testing::expect_error_table<folium_ui::tab_context::RevealError>(reveal_sample);
}

TEST(ErrorTemplates, TheScreensOwnRefusalsReadInPortugueseWithOutsideTextAsData) {
  LanguageScope scope("pt-br");
  // A wrapped refusal is said by its own translated template.
  EXPECT_EQ(describe(folium_ui::OpenFailure(folium_render::OpenError::wrong_password())),
            describe(folium_render::OpenError::wrong_password()));
  EXPECT_EQ(describe(folium_ui::OpenFailure::of(folium_ui::OpenFailureKind::NotShown)),
            "n\u00e3o foi poss\u00edvel abrir o documento");
  // Two layers are involved: the range error passes on the print library's error, which quotes the
  // typed text "x". The expected sentence is the print library's, with nothing added by the range
  // error.
  EXPECT_EQ(describe(folium_ui::combine_ui::RangeError::selection(
                folium_print::PrintError(folium_print::PrintError::NotAPage{"x"}))),
            "\"x\" n\u00e3o \u00e9 um n\u00famero nem um r\u00f3tulo de p\u00e1gina");
  // What the user or a lower layer wrote is shown as it is, bounded, never filled again.
  using E = folium_ui::comments::ToolOptionError;
  EXPECT_EQ(describe(E::with(E::Kind::UnknownTool, "tool", "{tool} %s")),
            "ferramenta desconhecida {tool} %s");
  // The limit applies to the value and not to the sentence. Of 300 letters 200 are kept and one
  // ellipsis is added, so after the 24 characters of "ferramenta desconhecida " the whole text
  // comes to 225.
  EXPECT_EQ(describe(E::with(E::Kind::UnknownTool, "tool", std::string(300, 'x'))),
            "ferramenta desconhecida " + std::string(200, 'x') + "\u2026");
  using F = folium_ui::canvas::FitError;
  // The detail reads like a text a catalogue could hold, yet it comes back in English and with
  // nothing around it: this refusal is said by its detail alone, and a detail is not looked up.
  EXPECT_EQ(describe(F::with(F::Kind::NotDrawn, "detail", "no document")), "no document");
  // A file left out of the searchable copies: the system's reason by its number, what the
  // recognition threw as data.
  using O = folium_ui::ocr_ui::FileError;
  EXPECT_EQ(describe(O(folium_ui::editing::IoError{EACCES, std::strerror(EACCES)})),
            describe(folium_ui::editing::IoError{EACCES, std::strerror(EACCES)}));
  EXPECT_EQ(describe(O::threw("text recognition failed {detail}")), "text recognition failed {detail}");
  // Unlike the thrown text just above, this kind has words of its own, so here a translation is
  // expected.
  EXPECT_EQ(describe(O::of(O::Kind::Failed)), "o reconhecimento de texto falhou");
  // A file that could not be read: the system's reason by its number, another reader's
  // words as data, the readers' own refusals by their kinds.
  using R = folium_ui::files::ReadFailure;
  EXPECT_EQ(describe(R::system(EACCES)), describe(folium_ui::editing::IoError{EACCES, std::strerror(EACCES)}));
  // The line above compares two results of describe and would also hold if both merely passed on
  // the C library's text. This one rules that out by requiring the sentence to differ from
  // strerror's.
  EXPECT_NE(describe(R::system(EACCES)), std::strerror(EACCES));
  EXPECT_EQ(describe(R::reason("gone {reason} %s")), "gone {reason} %s");
  EXPECT_EQ(describe(R::of(R::Kind::NotRegular)), "n\u00e3o \u00e9 um arquivo comum");
  // An attachment the structure refused: the structure reader's error in Portuguese too.
  using A = folium_ui::panels::AttachmentError;
  const auto missing = folium_render::structure::StructError::missing_key("EF");
  EXPECT_EQ(describe(A::unreadable(missing)), describe(missing));
  // message() is checked apart from describe(): the wrapper has to hand on the inner error's
  // untranslated text as well, without a prefix of its own.
  EXPECT_EQ(A::unreadable(missing).message(), missing.message());
  // A field's name in the shared properties' refusal is data; the layout's refusals are
  // the workspace's own words.
  using S = folium_ui::bulk_fields::SharedPropsError;
  EXPECT_EQ(describe(S::with(S::Kind::FieldGone, "name", "{name}")), "O campo {name} n\u00e3o existe mais.");
  using L = folium_ui::docking::LayoutError;
  EXPECT_EQ(describe(L::of(L::Kind::DocumentViewFloats)),
            "A visualiza\u00e7\u00e3o do documento n\u00e3o pode flutuar");
  // layout_error turns the docking model's own error into the workspace's LayoutError, which is
  // the type that has a catalogue template. The line checks the conversion and the wording
  // together.
  EXPECT_EQ(describe(folium_ui::docking::layout_error(loom_ui::docking::model::DockError::NotAllowed)),
            "este painel n\u00e3o permite a opera\u00e7\u00e3o de encaixe pedida");
  using U = folium_ui::updates::UpdateError;
  // The detail imitates both a catalogue text and this template's own placeholder. It has to
  // appear inside the parentheses in English with "{detail}" intact, while the sentence around it
  // is translated.
  EXPECT_EQ(describe(U::with(U::Kind::Unreachable, "detail", "no release found {detail}")),
            "n\u00e3o foi poss\u00edvel acessar o GitHub (no release found {detail})");
}

// The English words of a template (letters only, placeholders left out), lower case. A word
// written with a capital (a product's or a setting's name) is the same in every language.
std::set<std::string> words_of(std::string_view templ) {
  // A set, since the caller asks whether a word occurs and not how often. "invalid paper size"
  // gives "invalid", "paper" and "size"; a placeholder such as "{reason}" adds nothing, because
  // its name is not shown to the reader.
  std::set<std::string> out;
  std::string word;
  // State carried from one character to the next: whether the loop is between braces, and whether
  // the current word began with a capital.
  bool in_placeholder = false;
  bool named = false;
  const auto flush = [&] {
    // Short words, the names every language writes alike and runs of one letter (the date
    // codes "yyyy", "mmmm") say nothing about the language.
    const bool one_letter =
        !word.empty() && word.find_first_not_of(word.front()) == std::string::npos;
    // Words of up to three letters are dropped because they turn up by chance in other languages.
    // An empty word fails the same length test, so calling flush for two separators in a row adds
    // nothing.
    if (word.size() > 3 && word != "pdf" && !named && !one_letter) out.insert(word);
    word.clear();
    // The flag belongs to one word. Left set, it would make the following word count as a name and
    // drop out of the check.
    named = false;
  };
  for (const char c : templ) {
    // The order inside the loop matters: an opening brace is noted before the letter test and a
    // closing one after it. Both braces and the name between them thus take the else branch, which
    // ends the word before the placeholder and collects nothing from inside it.
    if (c == '{') in_placeholder = true;
    // The cast is needed because isalpha and its relatives are undefined for negative values, and
    // a byte of a UTF-8 letter is negative where char is signed.
    if (!in_placeholder && std::isalpha(static_cast<unsigned char>(c))) {
      // Looked at for the first letter only, so "PDF" and "Tagged" count as names while a capital
      // further inside a word does not matter.
      if (word.empty()) named = std::isupper(static_cast<unsigned char>(c)) != 0;
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      flush();
    }
    if (c == '}') in_placeholder = false;
  }
  // The loop ends a word on the character after it, so a template whose last character is a letter
  // still has a word pending here.
  flush();
  return out;
}

// The words of a shown text in lower case, but for those written with a capital, which
// are names.
std::set<std::string> words_in(std::string_view text) {
  // Looser than words_of: short words are kept, and two separators in a row insert an empty
  // string. Neither does harm, since the caller searches this set for words of at least four
  // letters.
  std::set<std::string> out;
  std::string word;
  bool named = false;
  const auto flush = [&] {
    // Dropping capitalised words keeps product names and the first word of a sentence out of the
    // comparison, as words_of does on the template's side. Both functions have to treat capitals
    // alike, or a name would be reported as untranslated English.
    if (!named) out.insert(word);
    word.clear();
    named = false;
  };
  for (const char c : text) {
    // In the C locale the bytes of an accented letter are not letters, so they split a word:
    // "página" becomes "p" and "gina". The pieces are not Portuguese words, but all that is asked
    // of the set is whether an English word stands in it.
    if (std::isalpha(static_cast<unsigned char>(c))) {
      if (word.empty()) named = std::isupper(static_cast<unsigned char>(c)) != 0;
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      flush();
    }
  }
  flush();
  return out;
}

// One row of the table that the Portuguese test walks: a sentence already said in the language in
// force, beside the English text whose words must not appear in it.
struct Refusal {
  // Used in the failure message to tell which row failed, so it should be distinct from the other
  // rows.
  std::string what;
  // A view that owns nothing: the text it points to has to last until the test has read the row.
  // The template tables do, whereas a string built on the spot for a row would not.
  std::string_view templ;
  // Filled when the row is built, so changing the language afterwards has no effect on it.
  std::string described;
};

// The refusals of the output: printing, writing, reading a protected file, recognition,
// measuring, signing and work the jobs service cannot take. Said in the language in force
// when called.
std::vector<Refusal> output_refusals(const folium_ui::editing::IoError& unwritable) {
  namespace fp = folium_print;
  // Gives the same kind of print error with different errno values, so that the rows for EBADF and
  // ECONNREFUSED differ in the system's reason alone. The text and the number are both passed, as
  // in an error from the spooler.
  const auto no_print_server = [](int code) {
    return fp::PrintError(fp::PrintError::Spool{
        loom_print::Error(loom_print::Error::Kind::NoSpooler, std::strerror(code), code)});
  };
  // Each of the two spooler failures gets two rows with the same sentence: one searches it for
  // this template's words and the other for strerror's. The sentence joins a template and a system
  // reason, and either half could stay in English by itself.
  const auto spooler_template =
      loom_print::Error::template_of(loom_print::Error::Kind::NoSpooler).english;
  // Rows that index a table by a bare position, such as kCosTemplates[6], depend on the order of
  // that table: inserting a template ahead of it pairs the row with another template's words. Rows
  // that go through template_of or cast the kind follow the kind instead and are the better model
  // for new ones.
  return {
      {"a print server that cannot be reached", spooler_template,
       describe(no_print_server(EBADF))},
      {"the system's reason a print server cannot be reached", std::strerror(EBADF),
       describe(no_print_server(EBADF))},
      {"a print server that refuses the connection", spooler_template,
       describe(no_print_server(ECONNREFUSED))},
      {"the system's reason a print server refuses the connection", std::strerror(ECONNREFUSED),
       describe(no_print_server(ECONNREFUSED))},
      {"an export to an unwritable folder", std::strerror(EACCES),
       folium_ui::i18n::describe(unwritable)},
      {"a wrong password", folium_cos::kCosTemplates[6].text,
       describe(folium_cos::CosError::wrong_password())},
      {"a missing object", folium_cos::kCosTemplates[2].text,
       describe(folium_cos::CosError::missing_object(40))},
      {"no pages to print", fp::kPrintTemplates[0].text,
       describe(fp::PrintError(fp::PrintError::NoPages{}))},
      {"a poster too large", fp::kPrintTemplates[10].text,
       describe(fp::PrintError(fp::PrintError::Layout{fp::PrintErrorKind::TooManySheets}))},
      {"a missing printer", loom_print::Error::template_of(loom_print::Error::Kind::PrinterUnavailable).english,
       describe(fp::PrintError(fp::PrintError::Spool{
           loom_print::Error(loom_print::Error::Kind::PrinterUnavailable, "Escritorio")}))},
      {"a recognition model that cannot load", folium_ocr::kOcrTemplates[1].text,
       describe(folium_ocr::OcrError::load("/models/text-recognition.traineddata", "truncated"))},
      {"missing recognition models", folium_ocr::kOcrTemplates[0].text,
       describe(folium_ocr::OcrError::not_installed())},
      {"a recognition engine whose library cannot load",
       folium_feature::template_of(folium_ocr::kOcrProblemTemplates, folium_ocr::OcrProblem::NoLibrary),
       describe(folium_ocr::OcrError::engine(folium_ocr::OcrErrorKind::EngineLoad,
                                             folium_ocr::OcrProblem::NoLibrary))},
      {"a measurement without a scale",
       folium_measure::kMeasureTemplates[static_cast<std::size_t>(
                                             folium_measure::MeasureError::Kind::NoScale)]
           .text,
       describe(folium_measure::MeasureError::of(folium_measure::MeasureError::Kind::NoScale))},
      {"an XFA form whose packets hold no template",
       folium_feature::template_of(folium_xfa::kXfaTemplates, folium_xfa::XfaErrorKind::Template),
       describe(folium_xfa::XfaError::bad_template(
           folium_xfa::XfaReason::of(folium_xfa::XfaReasonKind::PacketsHoldNoTemplate)))},
      {"a wrong PKCS #12 password", folium_sign::kSignTemplates[2].text,
       describe(folium_sign::SignError::wrong_password())},
      {"a protected document's new signature field",
       folium_sign::kSignTemplates[static_cast<std::size_t>(folium_sign::SignErrorKind::NewFieldForbidden)].text,
       describe(folium_sign::SignError::of(folium_sign::SignErrorKind::NewFieldForbidden))},
      {"a signature graphic with too many points",
       folium_sign::kSignTemplates[static_cast<std::size_t>(folium_sign::SignErrorKind::GraphicTooManyPoints)].text,
       describe(folium_sign::SignError::of(folium_sign::SignErrorKind::GraphicTooManyPoints, {}, 300001))},
      {"a document to sign whose pages cannot be listed",
       folium_sign::kSignTemplates[static_cast<std::size_t>(folium_sign::SignErrorKind::PageTree)].text,
       describe(folium_sign::SignError::of(folium_sign::SignErrorKind::PageTree))},
      {"work started while the window closes",
       folium_feature::template_of(folium_engine::jobs::kJobsTemplates,
                                   folium_engine::jobs::JobsErrorKind::ShutDown),
       describe(folium_engine::jobs::JobsError::shut_down())},
      {"work for which no thread could start",
       folium_feature::template_of(folium_engine::jobs::kJobsTemplates,
                                   folium_engine::jobs::JobsErrorKind::NoThread),
       describe(folium_engine::jobs::JobsError::no_thread())},
      {"no default printer",
       loom_print::Error::template_of(loom_print::Error::Kind::NoDefaultPrinter).english,
       describe(fp::PrintError(
           fp::PrintError::Spool{loom_print::Error(loom_print::Error::Kind::NoDefaultPrinter)}))},
  };
}

// The refusals of a document's content: text lines, forms, pages, comments, data, images,
// fiscal files, dates and warnings.
std::vector<Refusal> content_refusals() {
  // The values filled in are searched along with the sentence. A value holding a lower-case word
  // of four or more letters that its template also uses would make the row fail although the
  // translation is right, hence values such as "Pagamento", "E/S" or single letters. The date row
  // calls error() directly on the result of the check, so its pattern has to be one that is
  // refused.
  return {
      {"a text line that is not on the page", folium_edit::kEditTemplates[4].text,
       describe(folium_edit::EditError::refused(folium_edit::EditErrorKind::NoLine,
                                                {{"page", "1"}, {"line", "4"}}))},
      {"a form without fields",
       folium_feature::template_of(folium_forms::kFormTemplates, folium_forms::FormErrorKind::NoForm),
       describe(folium_forms::FormError::no_form())},
      {"a radio group left without a choice",
       folium_feature::template_of(folium_forms::kFormTemplates,
                                   folium_forms::FormErrorKind::KeepOneOption),
       describe(folium_forms::FormError::of(folium_forms::FormErrorKind::KeepOneOption, "Pagamento"))},
      {"a value out of a field's range",
       folium_feature::template_of(folium_forms::kFormTemplates, folium_forms::FormErrorKind::Between),
       describe(folium_forms::FormError::of(folium_forms::FormErrorKind::Between, {}, "0.5", "2"))},
      {"deleting the only page",
       folium_feature::template_of(folium_organize::kOrganizeTemplates,
                                   folium_organize::OrganizeError::Kind::LastPage),
       describe(folium_organize::OrganizeError::last_page())},
      {"a page label that cannot be written",
       folium_feature::template_of(folium_organize::kOrganizeTemplates,
                                   folium_organize::OrganizeError::Kind::LabelsRangeStarts),
       describe(folium_organize::OrganizeError::of(
           folium_organize::OrganizeError::Kind::LabelsRangeStarts))},
      {"a bookmark moved inside itself",
       folium_feature::template_of(folium_organize::outline::kOutlineTemplates,
                                   folium_organize::outline::OutlineError::Kind::MoveIntoItself),
       describe(folium_organize::outline::OutlineError::of(
           folium_organize::outline::OutlineError::Kind::MoveIntoItself))},
      {"a locked comment",
       folium_feature::template_of(folium_annot::kAnnotTemplates, folium_annot::AnnotError::Kind::Locked),
       describe(folium_annot::AnnotError::locked())},
      {"a link without a target",
       folium_feature::template_of(folium_annot::kAnnotTemplates,
                                   folium_annot::AnnotError::Kind::NoLinkTarget),
       describe(folium_annot::AnnotError::of(folium_annot::AnnotError::Kind::NoLinkTarget))},
      {"a comment the standard fonts cannot redraw",
       folium_feature::template_of(folium_annot::kAnnotTemplates,
                                   folium_annot::AnnotError::Kind::Undrawable),
       describe(folium_annot::AnnotError::undrawable(
           std::string(folium_annot::kUndrawablePlaces[1]), U'\u0416'))},
      {"form data nested too deep",
       folium_feature::template_of(folium_xfdf::kDataTemplates, folium_xfdf::DataErrorKind::XmlTooDeep),
       describe(folium_xfdf::DataError::xml_too_deep(5000, 1024))},
      {"an image that is not a JPEG",
       folium_feature::template_of(folium_create::kCreateTemplates, folium_create::CreateErrorKind::NotJpeg),
       describe(folium_create::CreateError::file(
           "scan.jpg", folium_create::CreateError::of(folium_create::CreateErrorKind::NotJpeg)))},
      {"a fiscal document that cannot be written",
       folium_feature::template_of(folium_fiscal::danfe_pdf::kFiscalTemplates,
                                   folium_fiscal::danfe_pdf::FiscalErrorKind::WriteFailed),
       describe(folium_fiscal::danfe_pdf::FiscalError::write_failed(folium_cos::CosError::read_only()))},
      {"an XML file with a document type",
       folium_feature::template_of(folium_fiscal::kXmlTemplates, folium_fiscal::XmlErrorKind::DocumentType),
       describe(folium_fiscal::XmlError{folium_fiscal::XmlErrorKind::DocumentType, {}, 2, 1})},
      {"a group move of clipping text",
       folium_feature::template_of(folium_edit::kEditTemplates, folium_edit::EditErrorKind::ClippingInGroup),
       describe(folium_edit::EditError::refused(folium_edit::EditErrorKind::ClippingInGroup))},
      {"an image that is not on the page",
       folium_feature::template_of(folium_edit::kEditTemplates, folium_edit::EditErrorKind::NoImage),
       describe(folium_edit::EditError::refused(folium_edit::EditErrorKind::NoImage, {{"page", "1"}, {"image", "6"}}))},
      {"a form field flattened over a character its font cannot draw",
       folium_feature::template_of(folium_edit::kEditTemplates, folium_edit::EditErrorKind::FieldUndrawable),
       describe(folium_edit::EditError::refused(folium_edit::EditErrorKind::FieldUndrawable,
                                                {{"page", "2"}, {"character", "\u0394"}, {"code", "0394"}}))},
      {"a font whose embedding is restricted",
       folium_feature::template_of(folium_edit::kEditTemplates, folium_edit::EditErrorKind::EmbedRestricted),
       describe(folium_edit::text::embedding_refusal(folium_fonts::embedding::EmbedError::Restricted))},
      {"a date pattern with a time letter",
       folium_feature::template_of(folium_engine::dates::kDateTemplates,
                                   folium_engine::dates::DateErrorKind::TimeLetter),
       describe(folium_engine::dates::check_date_format("dd/MM/yyyy").error())},
      {"today's date in letters the PDF's text cannot write",
       folium_feature::template_of(folium_engine::dates::kDateTemplates,
                                   folium_engine::dates::DateErrorKind::NotWritable),
       describe(folium_engine::dates::DateError(folium_engine::dates::DateErrorKind::NotWritable,
                                                "5 \u043c\u0430\u044f", "\u043c\u0430\u044f"))},
      {"a document structure that lists other pages",
       folium_feature::template_of(folium_render::inspect::kDocWarningTemplates,
                                   folium_render::inspect::DocWarningKind::StructurePages),
       describe(folium_render::inspect::DocWarning::structure_pages(3, 2))},
      {"page labels from a number tree too deep",
       folium_feature::template_of(folium_render::inspect::kDocWarningTemplates,
                                   folium_render::inspect::DocWarningKind::LabelsTooDeep),
       describe(folium_render::inspect::DocWarning::of(
           folium_render::inspect::DocWarningKind::LabelsTooDeep))},
      {"form values taken from another viewer's data",
       folium_feature::template_of(folium_engine::kOpenWarningTemplates,
                                   folium_engine::OpenWarningKind::ValuesTakenMore),
       describe(folium_engine::OpenWarning::values_taken({"a", "b", "c", "d", "e", "f"}))},
      {"a form whose data could not be read",
       folium_feature::template_of(folium_engine::kOpenWarningTemplates,
                                   folium_engine::OpenWarningKind::DataCrashed),
       describe(folium_engine::OpenWarning::crashed(folium_engine::OpenWarningKind::DataCrashed,
                                                    "E/S"))},
      {"a GIF whose picture has no colours",
       folium_feature::template_of(folium_create::kCreateTemplates,
                                   folium_create::CreateErrorKind::GifNoColourTable),
       describe(folium_create::CreateError::file(
           "logo.gif", folium_create::CreateError::of(folium_create::CreateErrorKind::GifNoColourTable)))},
      {"a TIFF of a colour type the reader does not take",
       folium_feature::template_of(folium_create::kCreateTemplates,
                                   folium_create::CreateErrorKind::TiffColourType),
       describe(folium_create::CreateError::tiff_colour_type(
           {8, folium_create::TiffColour::Palette, 3, 1}))},
      {"an accessibility rule with no automatic fix",
       folium_feature::template_of(folium_engine::kReasonTemplates,
                                   folium_engine::ReasonKind::NoAutomaticFix),
       describe(folium_engine::EditError::failed(folium_engine::Reason::of(
           folium_engine::ReasonKind::NoAutomaticFix, {{"rule", "Tagged PDF"}})))},
      {"a signature picture the decoder cannot read",
       folium_feature::template_of(folium_engine::signature_image::kSignatureImageTemplates,
                                   folium_engine::signature_image::SignatureImageErrorKind::Decode),
       describe(folium_engine::signature_image::SignatureImageError::decode("Not a JPEG"))},
      {"a photo frame without a signature",
       folium_feature::template_of(folium_engine::signature_scan::kScanTemplates,
                                   folium_engine::signature_scan::ScanErrorKind::NoSignature),
       describe(folium_engine::signature_scan::ScanError::no_signature())},
      {"a picture the export cannot write out yet",
       folium_feature::template_of(folium_create::kCreateTemplates,
                                   folium_create::CreateErrorKind::Jpeg2000Export),
       describe(folium_create::CreateError::of(folium_create::CreateErrorKind::Jpeg2000Export))},
  };
}

TEST(ErrorTemplates, ARefusalOfEachLibraryReadsInPortuguese) {
  // A write to a folder the user may not write in, as the writer reports it.
  folium_testing::TempDir dir;
  // The callback is asked at each named step of the write and returns an errno value, or 0 to let
  // the step go on. Failing the "write" step gives EACCES whatever rights the user running the
  // test has; a folder made read-only would not stop a superuser.
  folium_ui::editing::detail::set_fault(
      [](std::string_view step) { return step == "write" ? EACCES : 0; });
  const auto unwritable =
      folium_ui::editing::write_atomically((dir / "export.pdf").string(), std::vector<std::uint8_t>{'%'});
  // Removed before the check below, because a failed ASSERT leaves the test at once. The callback
  // is set for the process and not for this test, so one left in place would break later writes
  // too.
  folium_ui::editing::detail::set_fault(nullptr);
  // error() may be read only when the result holds one, so the test stops here if the write went
  // through.
  ASSERT_FALSE(unwritable);
  // Has to stand before the two calls below: they describe their errors while building the rows,
  // so a scope opened later would leave the sentences in the language in force before.
  LanguageScope scope("pt-br");
  std::vector<Refusal> refusals = output_refusals(unwritable.error());
  // The rows are moved out of a temporary list, which the range-for keeps alive until the loop
  // ends.
  for (Refusal& r : content_refusals()) refusals.push_back(std::move(r));
  for (const auto& r : refusals) {
    // Worked out once for each sentence and then searched for each English word of its template.
    const auto shown = words_in(r.described);
    for (const auto& english : words_of(r.templ))
      EXPECT_FALSE(shown.contains(english))
          << r.what << ": \"" << english << "\" in " << r.described;
    // A brace left in the sentence means a placeholder was not filled. This works because no value
    // in the rows contains one; a row with a brace in its data belongs in the tests that compare
    // the full sentence.
    EXPECT_EQ(r.described.find('{'), std::string::npos) << r.described;
  }
}

// Why the recognition engine did not start is translated inside the refusal that names it.
TEST(ErrorTemplates, WhyTheRecognitionEngineDidNotStartIsSaidInTheUsersLanguage) {
  LanguageScope scope("pt-br");
  using folium_ocr::OcrError;
  // Two templates are nested here: the outer one says that loading the engine failed and the inner
  // one why. Both come out in Portuguese, and the library's file name stays as it is.
  EXPECT_EQ(describe(OcrError::engine(OcrError::Kind::EngineLoad, folium_ocr::OcrProblem::NoLibrary)),
            "ao carregar o mecanismo de OCR: n\u00e3o foi poss\u00edvel carregar a biblioteca do "
            "mecanismo (libtesseract.so.5)");
  // The path is a value and the reason after the colon is derived from the kind, so the path is
  // copied as it is while the reason is translated.
  EXPECT_EQ(describe(OcrError::model(OcrError::Kind::ModelUnreadable, "/m/a.traineddata")),
            "ao carregar /m/a.traineddata: n\u00e3o \u00e9 poss\u00edvel ler o arquivo");
}

TEST(ErrorTemplates, AnOperationNotBuiltYetIsNamedInTheUsersLanguage) {
  LanguageScope scope("pt-br");
  // The operation is passed as an English phrase, "the accessibility check", and comes out as
  // "verificar a acessibilidade". The phrase is thus a catalogue text of its own, and a new
  // operation needs an entry for it besides the template around it.
  EXPECT_EQ(describe(folium_a11y::A11yError::not_built("the accessibility check")),
            "verificar a acessibilidade ainda n\u00e3o foi implementado");
}

TEST(ErrorTemplates, ADocumentsTextIsShownAsDataInTheTranslation) {
  LanguageScope scope("pt-br");
  // The user's text in an editing refusal, though it reads as a catalogue text and a
  // placeholder, is never looked up or filled.
  const auto line = [](std::string text) {
    // Text from the document goes in as the value of "line"; the quotation marks in the expected
    // sentences belong to the template.
    return describe(folium_edit::EditError::refused(folium_edit::EditErrorKind::LineCannotBeShown,
                                                    {{"line", text}}));
  };
  EXPECT_EQ(line("the page's content changed"), "\"the page's content changed\" não pode ser mostrado");
  EXPECT_EQ(line("{line} %s"), "\"{line} %s\" não pode ser mostrado");
  namespace fp = folium_print;
  // A printer's name that reads as a catalogue text, a placeholder and a format directive
  // is shown as it is, never translated or filled.
  const auto said = [](std::string name) {
    // The name takes the same argument that held strerror's text in the spooler rows above, but no
    // errno value comes with it, so there is no number to translate by and the text is shown as
    // given.
    return describe(fp::PrintError(fp::PrintError::Spool{
        loom_print::Error(loom_print::Error::Kind::PrinterUnavailable, std::move(name))}));
  };
  EXPECT_EQ(said("invalid paper size"), "a impressora não está disponível: invalid paper size");
  EXPECT_EQ(said("{reason} %s %n"), "a impressora não está disponível: {reason} %s %n");
  // Bounded to the notice's 200 characters.
  EXPECT_EQ(said(std::string(500, 'p')),
            "a impressora não está disponível: " + std::string(200, 'p') + "\u2026");
  // A signature field's name from the document, quoted as it is and bounded.
  namespace fs = folium_sign;
  EXPECT_EQ(describe(fs::SignError::of(fs::SignErrorKind::FieldSigned, "the document has no catalog")),
            "o campo \"the document has no catalog\" já está assinado");
  EXPECT_EQ(describe(fs::SignError::of(fs::SignErrorKind::NoSignatureField, "{field} %s")),
            "não há campo de assinatura \"{field} %s\"");
  // The cut falls in the middle of the sentence: after 200 letters and the ellipsis, the closing
  // quotation mark and the rest of the template still follow. Cutting the finished sentence
  // instead would lose the part that says what is wrong.
  EXPECT_EQ(describe(fs::SignError::of(fs::SignErrorKind::FieldNotSignature, std::string(300, 's'))),
            "o valor do campo \"" + std::string(200, 's') + "\u2026\" não é uma assinatura");
  // A form field's name and a script's own message, as the document has them.
  namespace ff = folium_forms;
  EXPECT_EQ(describe(ff::FormError::no_field("the document has no form fields")),
            "não há campo chamado \"the document has no form fields\"");
  EXPECT_EQ(describe(ff::FormError::read_only("{name} %s")), "\"{name} %s\" é somente leitura");
  // A script's message is the whole sentence, without quotation marks or words around it, because
  // the document's author wrote it for the reader.
  EXPECT_EQ(describe(ff::FormError::of(ff::FormErrorKind::ScriptMessage, "the field is too small")),
            "the field is too small");
  // Here too the template goes on after the shortened value: the closing bracket has to come after
  // the ellipsis.
  EXPECT_EQ(describe(ff::FormError::of(ff::FormErrorKind::FormatMismatch, std::string(300, 'c'))),
            "O valor digitado não corresponde ao formato do campo [ " + std::string(200, 'c') +
                "\u2026 ]");
  // A comment's subtype from the document, though it reads as a catalogue text and a
  // placeholder, is shown as it is; the place of an undrawable character is translated.
  namespace fa = folium_annot;
  EXPECT_EQ(describe(fa::AnnotError::not_resizable("invalid style {subtype}")),
            "coment\u00e1rios invalid style {subtype} n\u00e3o podem ser redimensionados");
  // The character reported is itself an opening brace, so it also tests the filling: it has to
  // appear as "{" and again as its code, U+007B, without being taken for the start of a
  // placeholder. The place is given by its position in kUndrawablePlaces and is translated, so
  // this line depends on the order of that list.
  EXPECT_EQ(describe(fa::AnnotError::cannot_draw(std::string(fa::kUndrawablePlaces[2]), U'{')),
            "as fontes padr\u00e3o n\u00e3o conseguem desenhar \"{\" (U+007B) no r\u00f3tulo da "
            "medi\u00e7\u00e3o; por enquanto, s\u00f3 caracteres da Europa Ocidental podem ser "
            "escritos ali");
  // A file's name and an image reader's diagnostic are shown as they are.
  namespace fc = folium_create;
  // The file's name is a value and keeps its braces, while the error inside is given as a kind and
  // becomes "nenhuma imagem".
  EXPECT_EQ(describe(fc::CreateError::file("no images {name}.png", fc::CreateError::of(fc::CreateErrorKind::NoImages))),
            "no images {name}.png: nenhuma imagem");
  // The counterpart of the line above: the reason is now a plain string from an image reader, so
  // the same English words, "no images", stay as they are. The type of the second argument decides
  // between translating and quoting.
  EXPECT_EQ(describe(fc::CreateError::file("a.gif", std::string("no images"))), "a.gif: no images");
  // The XML reader's description of a fault, whatever it holds.
  EXPECT_EQ(describe(folium_fiscal::XmlError{folium_fiscal::XmlErrorKind::Malformed, "{line} no images", 3, 9}),
            "{line} no images (linha 3, coluna 9)");
  // The typed page text of a selection, quoted.
  EXPECT_EQ(describe(fp::PrintError(fp::PrintError::NotAPage{"there are no pages to print"})),
            "\"there are no pages to print\" não é um número nem um rótulo de página");
}

}  // namespace error_table_test
