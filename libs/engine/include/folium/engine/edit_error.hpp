#pragma once
// The one error of the session's operations after opening: applying an edit, undo and
// redo, saving, signing and the jobs. The errors of the feature libraries are kept whole
// inside it, so that their messages reach the user unchanged; the session's own refusals
// and failures are kinds of the shared shape (folium/feature/kinds.hpp), each with its
// English template, so that the screens say them in the user's language.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "folium/a11y/error.hpp"
#include "folium/annot/annot.hpp"
#include "folium/create/create.hpp"
#include "folium/cos/error.hpp"
#include "folium/edit/error.hpp"
#include "folium/engine/camera_error.hpp"
#include "folium/engine/label.hpp"
#include "folium/feature/any_error.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/fault.hpp"
#include "folium/feature/error_base.hpp"
#include "folium/forms/forms.hpp"
#include "folium/ocr/error.hpp"
#include "folium/measure/error.hpp"
#include "folium/optimize/error.hpp"
#include "folium/organize/error.hpp"
#include "folium/organize/outline_error.hpp"
#include "folium/preflight/error.hpp"
#include "folium/print/error.hpp"
#include "folium/redact/error.hpp"
#include "folium/render/inspect/open_error.hpp"
#include "folium/sign/error.hpp"
#include "folium/xfa/error.hpp"
#include "folium/xfdf/error.hpp"

namespace folium_engine {

// Why a session operation was refused or failed, in the session's own words.
enum class ReasonKind : std::uint8_t {
  // A library's or the system's own diagnostic, shown as data.
  Diagnostic,
  // The object layer's error, said by its own kind (the XFA library's is `Xfa`, below).
  Cos,
  // A sentence a feature entry still hands over as text, looked up whole until it has a kind.
  Passed,
  // Why a document could not be opened, said by the inspector's error.
  NotReadable,
  NeedsPassword,
  WrongPassword,
  // An operation that failed inside: the fault's own text is data.
  EditFaulted,
  XfaDataFaulted,
  NotBuilt,
  // Saving and reading back.
  SavedFileUnopenable,
  // A file used as a source.
  FileUnreadable,
  NotConvertible,
  SourceNeedsPassword,
  SourceBadPassword,
  SourceCopyingRefused,
  // Forms, their data and scripts.
  NotLaidOutXfa,
  NoEventScript,  // `node`, `event`: a form node and an event it has no script for
  XfaPictureType,
  XfaPictureNotWritten,
  XdpNeedsXfa,
  DataEncoding,
  DataNotText,
  JavaScriptOff,
  // Protecting a document.
  NoRandomSource,
  NotProtected,
  NoPassword,
  PasswordsSame,
  PasswordEmpty,
  AsciiPasswordsOnly,
  PasswordIgnored,
  PasswordsSameToReaders,
  // A revision the document does not have.
  NoSuchRevision,
  // The XFA forms library's error, said by its own kind.
  Xfa,
  // Why a document opened for viewing only: the object layer failed inside while reading it.
  StructureUnreadable,
  // Why a document opened for viewing only: its page tree is nested deeper than the
  // session's walk descends (`limit` levels), so the pages shown are not all the walk's.
  PageTreeTooDeep,
  // A question about a document that has no structure to read.
  DocumentUnreadable,
  // An accessibility finding's fix: the language it needs, or a rule with no fix.
  NoLanguageGiven,
  BadLanguage,     // `lang`: the text given
  NoAutomaticFix,  // `rule`: the rule's name
  // Removing hidden information found none of the kinds asked for.
  NoHiddenInfo,
  // A lower library's error held without naming its type (what stopped a form's event
  // scripts), said by its own kind.
  Held,
};

inline constexpr folium_feature::Templates<ReasonKind, 41> kReasonTemplates{{
    {ReasonKind::Diagnostic, "{detail}"},
    folium_feature::carried_row(ReasonKind::Cos),
    {ReasonKind::Passed, "{text}"},
    folium_feature::carried_row(ReasonKind::NotReadable),
    {ReasonKind::NeedsPassword, "the document is protected by a password"},
    {ReasonKind::WrongPassword, "the password is incorrect"},
    {ReasonKind::EditFaulted, "{edit} failed unexpectedly ({detail}); the document was not changed"},
    {ReasonKind::XfaDataFaulted, "writing the XFA data failed unexpectedly ({detail})"},
    folium_feature::not_built_row(ReasonKind::NotBuilt),
    {ReasonKind::SavedFileUnopenable, "the saved file can't be opened"},
    {ReasonKind::FileUnreadable, "the file could not be read"},
    {ReasonKind::NotConvertible,
     "this file type can't be converted; use a PDF, an image or a .txt file"},
    {ReasonKind::SourceNeedsPassword, "it is password-protected"},
    {ReasonKind::SourceBadPassword, "the password is wrong"},
    {ReasonKind::SourceCopyingRefused, "its security settings don't allow copying pages"},
    {ReasonKind::NotLaidOutXfa, "this is not a laid-out XFA form, or JavaScript is off"},
    {ReasonKind::NoEventScript, "{node} has no {event} script"},
    {ReasonKind::XfaPictureType,
     "{field}: an XFA form keeps a PNG, JPEG or GIF picture; choose one of those"},
    {ReasonKind::XfaPictureNotWritten, "{field}: the picture could not be written into the form's data"},
    {ReasonKind::XdpNeedsXfa,
     "XDP holds XFA form data; this document is not an XFA form (use .xml, .csv or .txt)"},
    {ReasonKind::DataEncoding,
     "the data file's encoding \"{encoding}\" is not supported (UTF-8, UTF-16 and ISO-8859-1 are)"},
    {ReasonKind::DataNotText, "the data file is not UTF-8, UTF-16 or ISO-8859-1 text"},
    {ReasonKind::JavaScriptOff, "JavaScript is turned off (Preferences \u25b8 JavaScript)"},
    {ReasonKind::NoRandomSource,
     "the system's random source could not be read; the document was not protected"},
    {ReasonKind::NotProtected, "the document isn't protected"},
    {ReasonKind::NoPassword,
     "enter a password to open the document, a permissions password, or both"},
    {ReasonKind::PasswordsSame, "the open password and the permissions password must be different"},
    {ReasonKind::PasswordEmpty, "passwords can't be empty"},
    {ReasonKind::AsciiPasswordsOnly,
     "this compatibility level supports only plain ASCII passwords; use AES-256 (Acrobat X and "
     "later)"},
    {ReasonKind::PasswordIgnored,
     "passwords can't be empty or made only of characters that passwords ignore, such as soft "
     "hyphens"},
    {ReasonKind::PasswordsSameToReaders,
     "the open password and the permissions password must be different (PDF readers treat these "
     "two as the same password)"},
    {ReasonKind::NoSuchRevision, "the document has {count} revision(s)"},
    folium_feature::carried_row(ReasonKind::Xfa),
    {ReasonKind::StructureUnreadable, "the document structure could not be read for editing"},
    {ReasonKind::PageTreeTooDeep, "the page tree is nested more than {limit} levels deep"},
    {ReasonKind::DocumentUnreadable, "the document can't be read"},
    {ReasonKind::NoLanguageGiven, "give the document language (for example en-US)"},
    {ReasonKind::BadLanguage,
     "\"{lang}\" is not a language tag: write letters and digits in hyphen-separated parts of "
     "at most 8, the first of 2 or 3 letters, such as en-US or pt-BR"},
    {ReasonKind::NoAutomaticFix, "\"{rule}\" has no automatic fix"},
    {ReasonKind::NoHiddenInfo, "this document has none of the chosen hidden information"},
    folium_feature::carried_row(ReasonKind::Held),
}};
static_assert(folium_feature::in_kind_order(kReasonTemplates));

// A reason: its kind and the values its template names. A value is the document's or the
// system's text (a field's name, an encoding's name, a fault's text), shown as data; an
// edit's name is its label, said in the user's language.
class Reason : public folium_feature::ErrorBase<Reason, ReasonKind, kReasonTemplates> {
 public:
  Reason() = default;
  // A reason of `kind` (`NotBuilt` and `EditFaulted` take `with_edit`).
  static Reason of(Kind kind,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> named = {}) {
    Reason r;
    r.set_kind(kind);
    for (const auto& [name, value] : named) r.values_.emplace_back(name, value);
    return r;
  }
  static Reason diagnostic(std::string detail) {
    return of(Kind::Diagnostic, {{"detail", detail}});
  }
  // A fault said alone, or filling the "{detail}" of `kind` (`EditFaulted` takes `faulted`).
  static Reason fault(folium_feature::Fault fault, Kind kind = Kind::Diagnostic) {
    Reason r;
    r.set_kind(kind);
    r.fault_ = std::move(fault);
    return r;
  }
  static Reason cos(folium_cos::CosError error) {
    Reason r;
    r.set_kind(Kind::Cos);
    r.cos_ = std::move(error);
    return r;
  }
  static Reason xfa(folium_xfa::XfaError error) {
    Reason r;
    r.set_kind(Kind::Xfa);
    r.xfa_ = std::move(error);
    return r;
  }
  static Reason held(folium_feature::AnyError error) {
    Reason r;
    r.set_kind(Kind::Held);
    r.held_.emplace(std::move(error));
    return r;
  }
  static Reason passed(std::string sentence) {
    Reason r;
    r.set_kind(Kind::Passed);
    r.text_ = std::move(sentence);
    return r;
  }
  // Why the inspector could not open a file: a password kind by the session's words, any
  // other by the inspector's own.
  static Reason open(const folium_render::OpenError& error) {
    using K = folium_render::OpenError::Kind;
    if (error.kind() == K::PasswordRequired) return of(Kind::NeedsPassword);
    if (error.kind() == K::WrongPassword) return of(Kind::WrongPassword);
    Reason r;
    r.set_kind(Kind::NotReadable);
    r.open_ = error;
    return r;
  }
  static Reason not_built(Label edit) {
    Reason r;
    r.set_kind(Kind::NotBuilt);
    r.edit_ = std::move(edit);
    return r;
  }
  static Reason faulted(Label edit, std::string detail) {
    Reason r = of(Kind::EditFaulted, {{"detail", detail}});
    r.edit_ = std::move(edit);
    return r;
  }
  static Reason faulted(Label edit, folium_feature::Fault fault) {
    Reason r = Reason::fault(std::move(fault), Kind::EditFaulted);
    r.edit_ = std::move(edit);
    return r;
  }

  folium_feature::Args args(folium_feature::Translate translate) const {
    folium_feature::Args out;
    if (kind() == Kind::Cos && cos_)
      out.push_back({"error", folium_feature::say(*cos_, translate)});
    if (kind() == Kind::Xfa && xfa_)
      out.push_back({"error", folium_feature::say(*xfa_, translate)});
    if (kind() == Kind::Held && held_) out.push_back({"error", held_->said(translate)});
    if (kind() == Kind::Passed) out.push_back({"text", std::string(translate(text_))});
    if (fault_) out.push_back({"detail", folium_feature::say(*fault_, translate)});
    if (kind() == Kind::NotReadable && open_)
      out.push_back({"error", folium_feature::say(*open_, translate)});
    if (edit_)
      out.push_back({kind() == Kind::NotBuilt ? "what" : "edit",
                     edit_->said(translate(edit_->template_text()))});
    // A rule's name is the checker's own word, said in the reader's language; other values
    // are the document's or the user's data.
    for (const auto& [name, value] : values_)
      out.push_back({name, kind() == Kind::NoAutomaticFix && name == "rule"
                               ? std::string(translate(value))
                               : folium_feature::data(value)});
    return out;
  }
  friend bool operator==(const Reason&, const Reason&) = default;

 private:
  std::vector<std::pair<std::string, std::string>> values_;
  std::optional<folium_cos::CosError> cos_;
  std::optional<folium_xfa::XfaError> xfa_;
  std::optional<folium_feature::AnyError> held_;
  std::optional<folium_feature::Fault> fault_;
  std::optional<folium_render::OpenError> open_;
  std::optional<Label> edit_;
  std::string text_;
};

// The variants, in their fixed order; `EditError::kind()` gives the one held.
enum class EditErrorKind : std::uint8_t {
  NoSuchDocument,
  CannotEdit,
  NotPermitted,
  Organize,
  Outline,
  Annot,
  Measure,
  Message,
  WrongPassword,
  Form,
  Redact,
  Print,
  Accessibility,
  Data,
  Editing,
  Create,
  WriteFailed,
  ReopenFailed,
  Source,
  NothingToUndo,
  NothingToRedo,
  Sign,
  Optimize,
  Cancelled,
  SignedDocument,
  SignedNeedsIncremental,
  Failed,
  Recognition,
  Preflight,
  Camera,
};

// A wrapped error and a reason are said by their own words.
inline constexpr folium_feature::Templates<EditErrorKind, 30> kSessionTemplates{{
    {EditErrorKind::NoSuchDocument, "no such document"},
    {EditErrorKind::CannotEdit, "this document can't be edited: {reason}"},
    {EditErrorKind::NotPermitted,
     "the document's security settings don't allow {action}; open it with the owner password to "
     "make this change"},
    folium_feature::carried_row(EditErrorKind::Organize),
    folium_feature::carried_row(EditErrorKind::Outline),
    folium_feature::carried_row(EditErrorKind::Annot),
    folium_feature::carried_row(EditErrorKind::Measure),
    folium_feature::message_row(EditErrorKind::Message),
    {EditErrorKind::WrongPassword, "the password is incorrect"},
    folium_feature::carried_row(EditErrorKind::Form),
    folium_feature::carried_row(EditErrorKind::Redact),
    folium_feature::carried_row(EditErrorKind::Print),
    folium_feature::carried_row(EditErrorKind::Accessibility),
    folium_feature::carried_row(EditErrorKind::Data),
    folium_feature::carried_row(EditErrorKind::Editing),
    folium_feature::carried_row(EditErrorKind::Create),
    {EditErrorKind::WriteFailed, "the edited document could not be written: {reason}"},
    {EditErrorKind::ReopenFailed, "the edited document could not be reopened: {reason}"},
    {EditErrorKind::Source, "couldn't use {name}: {reason}"},
    {EditErrorKind::NothingToUndo, "nothing to undo"},
    {EditErrorKind::NothingToRedo, "nothing to redo"},
    folium_feature::carried_row(EditErrorKind::Sign),
    folium_feature::carried_row(EditErrorKind::Optimize),
    {EditErrorKind::Cancelled, "cancelled"},
    {EditErrorKind::SignedDocument,
     "{operation} isn't possible in a signed document: it would rewrite the file and invalidate "
     "the signatures"},
    {EditErrorKind::SignedNeedsIncremental,
     "this document is signed: rewriting it would invalidate its signatures (save it "
     "incrementally instead)"},
    folium_feature::message_row(EditErrorKind::Failed),
    folium_feature::carried_row(EditErrorKind::Recognition),
    folium_feature::carried_row(EditErrorKind::Preflight),
    folium_feature::carried_row(EditErrorKind::Camera),
}};
static_assert(folium_feature::in_kind_order(kSessionTemplates));

// A file given before a printing error, "{name}: {reason}".
inline constexpr std::string_view kNamedReason = "{name}: {reason}";

// A lower library's error kept whole as one kind of the session's error, said alone through
// its own template.
template <class E>
struct Kept {
  E error;
  friend bool operator==(const Kept&, const Kept&) = default;
};

class EditError {
 public:
  using Kind = EditErrorKind;
  static constexpr const auto& templates = kSessionTemplates;

  struct NoSuchDocument {
    friend bool operator==(const NoSuchDocument&, const NoSuchDocument&) = default;
  };
  // Why the document has no editor.
  struct CannotEdit {
    Reason reason;
    friend bool operator==(const CannotEdit&, const CannotEdit&) = default;
  };
  // The refused kind of change, such as "page changes" (static storage).
  struct NotPermitted {
    std::string_view action;
    friend bool operator==(const NotPermitted&, const NotPermitted&) = default;
  };
  using Organize = Kept<folium_organize::OrganizeError>;
  using Outline = Kept<folium_organize::outline::OutlineError>;
  using Annot = Kept<folium_annot::AnnotError>;
  using Measure = Kept<folium_measure::MeasureError>;
  // A refusal said by its reason alone.
  struct Message {
    Reason reason;
    friend bool operator==(const Message&, const Message&) = default;
  };
  struct WrongPassword {
    friend bool operator==(const WrongPassword&, const WrongPassword&) = default;
  };
  using Form = Kept<folium_forms::FormError>;
  using Redact = Kept<folium_redact::RedactError>;
  // A page selection the printing library refused, and the name of the file it was
  // typed for (shown before the error when not empty).
  struct Print {
    std::string source;
    folium_print::PrintError error;
    friend bool operator==(const Print&, const Print&) = default;
  };
  // A tag or alternate-text error.
  using Accessibility = Kept<folium_a11y::A11yError>;
  // A data file the form-data library refused, and the name of that file (shown before the
  // error when not empty).
  struct Data {
    folium_xfdf::DataError error;
    std::string source;
    friend bool operator==(const Data&, const Data&) = default;
  };
  using Editing = Kept<folium_edit::EditError>;
  using Create = Kept<folium_create::CreateError>;
  struct WriteFailed {
    Reason reason;
    friend bool operator==(const WriteFailed&, const WriteFailed&) = default;
  };
  struct ReopenFailed {
    Reason reason;
    friend bool operator==(const ReopenFailed&, const ReopenFailed&) = default;
  };
  // A file that could not serve, by its name (data) and why.
  struct Source {
    std::string name;
    Reason reason;
    friend bool operator==(const Source&, const Source&) = default;
  };
  struct NothingToUndo {
    friend bool operator==(const NothingToUndo&, const NothingToUndo&) = default;
  };
  struct NothingToRedo {
    friend bool operator==(const NothingToRedo&, const NothingToRedo&) = default;
  };
  using Sign = Kept<folium_sign::SignError>;
  using Optimize = Kept<folium_optimize::OptimizeError>;
  struct Cancelled {
    friend bool operator==(const Cancelled&, const Cancelled&) = default;
  };
  // The refused operation, such as "Apply redactions".
  struct SignedDocument {
    std::string operation;
    friend bool operator==(const SignedDocument&, const SignedDocument&) = default;
  };
  struct SignedNeedsIncremental {
    friend bool operator==(const SignedNeedsIncremental&, const SignedNeedsIncremental&) = default;
  };
  // An operation that could not run (an internal fault, scripts off, ...).
  struct Failed {
    Reason reason;
    friend bool operator==(const Failed&, const Failed&) = default;
  };
  // Text recognition could not run: the recognition library's error, kept whole.
  using Recognition = Kept<folium_ocr::OcrError>;
  // A PDF/A conversion the object layer stopped, the PDF/A library's error kept whole.
  using Preflight = Kept<folium_preflight::PreflightError>;
  // A camera page that could not be straightened or cleaned into a scan.
  using Camera = Kept<camera::CameraError>;

  using Value =
      std::variant<NoSuchDocument, CannotEdit, NotPermitted, Organize, Outline, Annot, Measure,
                   Message, WrongPassword, Form, Redact, Print, Accessibility, Data, Editing,
                   Create, WriteFailed, ReopenFailed, Source, NothingToUndo, NothingToRedo, Sign,
                   Optimize, Cancelled, SignedDocument, SignedNeedsIncremental, Failed,
                   Recognition, Preflight, Camera>;

  // Any variant converts: `EditError(EditError::NothingToUndo{})`.
  template <class T>
  requires std::is_constructible_v<Value, T&&> &&
      (!std::is_same_v<std::remove_cvref_t<T>, EditError>)EditError(T&& value)
      : value_(std::forward<T>(value)) {}  // NOLINT(google-explicit-constructor)

  // The signing error, kept whole.
  EditError(const folium_sign::SignError& error) : value_(Sign{error}) {}  // NOLINT

  // Shorthands.
  static EditError no_such_document() { return NoSuchDocument{}; }
  static EditError cannot_edit(Reason reason) { return CannotEdit{std::move(reason)}; }
  // A document's own reason, or that its structure could not be read when it kept none.
  static EditError cannot_edit(const std::optional<Reason>& why) {
    return CannotEdit{why.value_or(Reason::of(ReasonKind::StructureUnreadable))};
  }
  static EditError not_permitted(std::string_view action) { return NotPermitted{action}; }
  static EditError write_failed(Reason reason) { return WriteFailed{std::move(reason)}; }
  static EditError reopen_failed(Reason reason) { return ReopenFailed{std::move(reason)}; }
  static EditError source(std::string name, Reason reason) {
    return Source{std::move(name), std::move(reason)};
  }
  static EditError failed(Reason reason) { return Failed{std::move(reason)}; }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  const Value& value() const { return value_; }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value_);
  }

  // The named values of the kind's template through `translate`: a wrapped error and a
  // reason are said through the same `translate`, a document's text is shown as data.
  folium_feature::Args args(folium_feature::Translate translate) const;

  // The user-facing sentence in English, e.g. "nothing to undo".
  std::string message() const { return folium_feature::say(*this); }

  friend bool operator==(const EditError&, const EditError&) = default;
  friend std::ostream& operator<<(std::ostream& out, const EditError& e) {
    return out << e.message();
  }

 private:
  Value value_;
};

}  // namespace folium_engine
