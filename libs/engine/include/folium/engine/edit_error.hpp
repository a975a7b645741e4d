#pragma once
// The one error of the session's operations after opening: applying an edit, undo and
// redo, saving, signing and the jobs. The errors of the feature libraries are kept whole
// inside it, so that their messages reach the user unchanged.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "folium/a11y/error.hpp"
#include "folium/annot/annot.hpp"
#include "folium/create/create.hpp"
#include "folium/edit/error.hpp"
#include "folium/forms/forms.hpp"
#include "folium/ocr/error.hpp"
#include "folium/measure/error.hpp"
#include "folium/optimize/error.hpp"
#include "folium/organize/error.hpp"
#include "folium/organize/outline_error.hpp"
#include "folium/print/error.hpp"
#include "folium/redact/error.hpp"
#include "folium/sign/error.hpp"
#include "folium/xfdf/error.hpp"

namespace folium_engine {

class EditError {
 public:
  // The variants, in their fixed order; `kind()` gives the one held.
  enum class Kind : std::uint8_t {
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
  };

  struct NoSuchDocument {
    friend bool operator==(const NoSuchDocument&, const NoSuchDocument&) = default;
  };
  // Why the document has no editor.
  struct CannotEdit {
    std::string text;
    friend bool operator==(const CannotEdit&, const CannotEdit&) = default;
  };
  // The refused kind of change, such as "page changes" (static storage).
  struct NotPermitted {
    std::string_view action;
    friend bool operator==(const NotPermitted&, const NotPermitted&) = default;
  };
  struct Organize {
    folium_organize::OrganizeError error;
    friend bool operator==(const Organize&, const Organize&) = default;
  };
  struct Outline {
    folium_organize::outline::OutlineError error;
    friend bool operator==(const Outline&, const Outline&) = default;
  };
  struct Annot {
    folium_annot::AnnotError error;
    friend bool operator==(const Annot&, const Annot&) = default;
  };
  struct Measure {
    folium_measure::MeasureError error;
    friend bool operator==(const Measure&, const Measure&) = default;
  };
  // A sentence shown as it is.
  struct Message {
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
  };
  struct WrongPassword {
    friend bool operator==(const WrongPassword&, const WrongPassword&) = default;
  };
  struct Form {
    folium_forms::FormError error;
    friend bool operator==(const Form&, const Form&) = default;
  };
  struct Redact {
    folium_redact::RedactError error;
    friend bool operator==(const Redact&, const Redact&) = default;
  };
  // A page selection the printing library refused, and the name of the file it was
  // typed for (shown before the error when not empty).
  struct Print {
    std::string source;
    folium_print::PrintError error;
    friend bool operator==(const Print&, const Print&) = default;
  };
  // A tag or alternate-text error.
  struct Accessibility {
    folium_a11y::A11yError error;
    friend bool operator==(const Accessibility&, const Accessibility&) = default;
  };
  struct Data {
    folium_xfdf::DataError error;
    friend bool operator==(const Data&, const Data&) = default;
  };
  struct Editing {
    folium_edit::EditError error;
    friend bool operator==(const Editing&, const Editing&) = default;
  };
  struct Create {
    folium_create::CreateError error;
    friend bool operator==(const Create&, const Create&) = default;
  };
  struct WriteFailed {
    std::string text;
    friend bool operator==(const WriteFailed&, const WriteFailed&) = default;
  };
  struct ReopenFailed {
    std::string text;
    friend bool operator==(const ReopenFailed&, const ReopenFailed&) = default;
  };
  // "name: reason".
  struct Source {
    std::string text;
    friend bool operator==(const Source&, const Source&) = default;
  };
  struct NothingToUndo {
    friend bool operator==(const NothingToUndo&, const NothingToUndo&) = default;
  };
  struct NothingToRedo {
    friend bool operator==(const NothingToRedo&, const NothingToRedo&) = default;
  };
  struct Sign {
    folium_sign::SignError error;
    friend bool operator==(const Sign&, const Sign&) = default;
  };
  struct Optimize {
    folium_optimize::OptimizeError error;
    friend bool operator==(const Optimize&, const Optimize&) = default;
  };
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
  // An operation that could not run (an internal fault, scripts off, ...): shown as it is.
  struct Failed {
    std::string text;
    friend bool operator==(const Failed&, const Failed&) = default;
  };
  // Text recognition could not run: the recognition library's error, kept whole.
  struct Recognition {
    folium_ocr::OcrError error;
    friend bool operator==(const Recognition&, const Recognition&) = default;
  };

  using Value =
      std::variant<NoSuchDocument, CannotEdit, NotPermitted, Organize, Outline, Annot, Measure,
                   Message, WrongPassword, Form, Redact, Print, Accessibility, Data, Editing,
                   Create, WriteFailed, ReopenFailed, Source, NothingToUndo, NothingToRedo, Sign,
                   Optimize, Cancelled, SignedDocument, SignedNeedsIncremental, Failed,
                   Recognition>;

  // Any variant converts: `EditError(EditError::NothingToUndo{})`.
  template <class T>
  requires std::is_constructible_v<Value, T&&> &&
      (!std::is_same_v<std::remove_cvref_t<T>, EditError>)EditError(T&& value)
      : value_(std::forward<T>(value)) {}  // NOLINT(google-explicit-constructor)

  // The signing error, kept whole.
  EditError(const folium_sign::SignError& error) : value_(Sign{error}) {}  // NOLINT

  // Shorthands for the variants that carry one text.
  static EditError no_such_document() { return NoSuchDocument{}; }
  static EditError cannot_edit(std::string text) { return CannotEdit{std::move(text)}; }
  static EditError not_permitted(std::string_view action) { return NotPermitted{action}; }
  static EditError write_failed(std::string text) { return WriteFailed{std::move(text)}; }
  static EditError reopen_failed(std::string text) { return ReopenFailed{std::move(text)}; }
  static EditError source(std::string text) { return Source{std::move(text)}; }
  static EditError failed(std::string text) { return Failed{std::move(text)}; }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  const Value& value() const { return value_; }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value_);
  }

  // The user-facing sentence, e.g. "nothing to undo".
  std::string message() const;

  friend bool operator==(const EditError&, const EditError&) = default;
  friend std::ostream& operator<<(std::ostream& out, const EditError& e) {
    return out << e.message();
  }

 private:
  Value value_;
};

}  // namespace folium_engine
