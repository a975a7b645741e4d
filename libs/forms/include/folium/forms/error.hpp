#pragma once
// The one error of the forms library, in the shared shape (folium/feature/kinds.hpp): a
// kind and the few values its template quotes, said through the table below. A field's
// name, a value typed into a field, an option of the document and a script's own message
// are data: bounded, quoted where the sentence quotes them, never looked up in a
// catalogue. An object-layer failure is kept whole.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "folium/cos/error.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_forms {

enum class FormErrorKind : std::uint8_t {
  NoForm,
  NoField,   // `name`, quoted
  ReadOnly,  // `name`, quoted
  Locked,    // `name`
  Sentence,  // `name`: a sentence of the session passed on whole
  Cos,
  ScriptMessage,  // `name`: the message a field's script gave when it refused a value
  // Filling in a field.
  WrongValue,  // `name`, `value`: the field's kind, `more`: the value offered
  TooLong,     // `name`, `n`: the character limit
  CheckBoxValue,
  RadioValue,
  KeepOneOption,
  NoOption,  // `name`, `value`: the option asked for, `more`: the options there are
  SingleValue,
  ButtonValue,
  SignatureValue,
  // The standard format and range checks.
  FormatMismatch,  // `name`
  DateMismatch,    // `name`, `value`: the format
  AtMost,          // `value`: the largest value
  AtLeast,         // `value`: the smallest value
  Between,         // `value`, `more`: the smallest and the largest value
  NotValid,        // `name`
  // Authoring fields.
  WidgetNotDictionary,
  NoWidgetNumber,  // `name`, `n`: the widget's index from 0
  FontSize,
  PatchAndLook,
  Colours,
  BorderWidth,
  Rotation,
  TooSmall,
  CombLimit,
  Alignment,
  NoOptions,
  CheckStyle,
  ScriptedKinds,
  EmptyOrPeriod,
  NameTaken,   // `name`, quoted
  NotAButton,  // `name`
  NoPage,       // `n`: the page's index from 0
  PageMissing,  // `n`: the page's index from 0
  NotOnAPage,   // `name`
  NoSuchPage,
  NoAnnotations,
  PeriodInName,
  RadioExport,
  NoWidget,      // `name`
  UnknownEvent,  // `name`: the event asked for, quoted
  NameTreeKids,
  UnknownTabOrder,
  AlreadyOnPages,  // `name`
};

inline constexpr folium_feature::Templates<FormErrorKind, 50> kFormTemplates{{
    {FormErrorKind::NoForm, "the document has no form fields"},
    {FormErrorKind::NoField, "there is no field named {name}"},
    {FormErrorKind::ReadOnly, "{name} is read-only"},
    {FormErrorKind::Locked, "{name} is locked: unlock it first"},
    {FormErrorKind::Sentence, "{sentence}"},
    folium_feature::carried_row(FormErrorKind::Cos),
    {FormErrorKind::ScriptMessage, "{message}"},
    {FormErrorKind::WrongValue, "{name} is a {kind} field and can't take {value}"},
    {FormErrorKind::TooLong, "{name} takes at most {count} characters"},
    {FormErrorKind::CheckBoxValue, "{name} is a check box: use true or false"},
    {FormErrorKind::RadioValue, "{name} is a radio group: choose one of its options"},
    {FormErrorKind::KeepOneOption, "{name} must keep one option selected"},
    {FormErrorKind::NoOption, "{name} has no option {option} (options: {options})"},
    {FormErrorKind::SingleValue, "{name} takes a single value"},
    {FormErrorKind::ButtonValue, "{name} is a button; it has no value"},
    {FormErrorKind::SignatureValue,
     "{name} is a signature field; sign it with Fill & Sign or a digital ID"},
    {FormErrorKind::FormatMismatch,
     "The value entered does not match the format of the field [ {field} ]"},
    {FormErrorKind::DateMismatch,
     "Invalid date/time: please ensure that the date/time exists. Field [ {field} ] should "
     "match format {format}"},
    {FormErrorKind::AtMost, "Invalid value: must be less than or equal to {max}."},
    {FormErrorKind::AtLeast, "Invalid value: must be greater than or equal to {min}."},
    {FormErrorKind::Between,
     "Invalid value: must be greater than or equal to {min} and less than or equal to {max}."},
    {FormErrorKind::NotValid, "The value entered is not valid for the field [ {field} ]"},
    {FormErrorKind::WidgetNotDictionary, "the widget is not a dictionary"},
    {FormErrorKind::NoWidgetNumber, "{name} has no widget {number}"},
    {FormErrorKind::FontSize, "font size must be a finite, non-negative number"},
    {FormErrorKind::PatchAndLook, "give an appearance patch or a complete look, not both"},
    {FormErrorKind::Colours, "appearance colours must be finite RGB values between 0 and 1"},
    {FormErrorKind::BorderWidth, "border width must be between 0 and 12 points"},
    {FormErrorKind::Rotation, "rotation must be 0, 90, 180 or 270 degrees"},
    {FormErrorKind::TooSmall, "the field is too small"},
    {FormErrorKind::CombLimit, "a comb of characters needs a character limit"},
    {FormErrorKind::Alignment, "alignment is 0 (left), 1 (centre) or 2 (right)"},
    {FormErrorKind::NoOptions, "a list needs at least one option"},
    {FormErrorKind::CheckStyle, "only check boxes and radio buttons have a check style"},
    {FormErrorKind::ScriptedKinds,
     "only text fields and drop-down lists have format, validate and calculate scripts"},
    {FormErrorKind::EmptyOrPeriod, "field names can't be empty or contain a period"},
    {FormErrorKind::NameTaken, "a field named {name} already exists"},
    {FormErrorKind::NotAButton, "{name} is not a button or image field"},
    {FormErrorKind::NoPage, "the document has no page {page}"},
    {FormErrorKind::PageMissing, "page {page} does not exist"},
    {FormErrorKind::NotOnAPage, "{name} is not on a page"},
    {FormErrorKind::NoSuchPage, "no such page"},
    {FormErrorKind::NoAnnotations, "the page has no annotations"},
    {FormErrorKind::PeriodInName, "field names can't contain a period"},
    {FormErrorKind::RadioExport, "a radio button needs an export value other than Off"},
    {FormErrorKind::NoWidget, "{name} has no widget"},
    {FormErrorKind::UnknownEvent,
     "unknown field event {event} (keystroke, format, validate, calculate, mouse_up)"},
    {FormErrorKind::NameTreeKids,
     "the document's JavaScript name tree has kids; edit it with a full editor"},
    {FormErrorKind::UnknownTabOrder, "unknown tab order"},
    {FormErrorKind::AlreadyOnPages, "{name} is already on those pages"},
}};
static_assert(folium_feature::in_kind_order(kFormTemplates));

class FormError : public folium_feature::ErrorBase<FormError, FormErrorKind, kFormTemplates> {
 public:
  FormError() = default;
  FormError(folium_cos::CosError error)  // NOLINT: an object-layer error converts unchanged
      : ErrorBase(Kind::Cos), cos_(std::move(error)) {}

  // A kind with the texts its template quotes (see the kinds for which it quotes).
  static FormError of(Kind k, std::string name = {}, std::string value = {},
                      std::string more = {}) {
    FormError e;
    e.set_kind(k);
    e.name_ = std::move(name);
    e.value_ = std::move(value);
    e.more_ = std::move(more);
    return e;
  }
  // A kind that quotes a number: a page's or a widget's index from 0, or a limit.
  static FormError numbered(Kind k, std::uint64_t n, std::string name = {}) {
    FormError e = of(k, std::move(name));
    e.n_ = n;
    return e;
  }
  static FormError no_form() { return of(Kind::NoForm); }
  static FormError no_field(std::string name) { return of(Kind::NoField, std::move(name)); }
  static FormError read_only(std::string name) { return of(Kind::ReadOnly, std::move(name)); }
  // A change other than unlocking to a field locked against changes.
  static FormError locked(std::string name) { return of(Kind::Locked, std::move(name)); }
  // A sentence of the session, filed with the form errors, passed on whole.
  static FormError sentence(std::string text) { return of(Kind::Sentence, std::move(text)); }

  // The field name of the kinds that name a field, the sentence or the script's message.
  const std::string& text() const { return name_; }
  const std::optional<folium_cos::CosError>& cos() const { return cos_; }

  // The named values of the kind's template; a wrapped object-layer error is said through
  // `translate` too.
  folium_feature::Args args(folium_feature::Translate translate) const;
  friend bool operator==(const FormError&, const FormError&) = default;

 private:
  std::string name_;
  std::string value_;
  std::string more_;
  std::uint64_t n_ = 0;
  std::optional<folium_cos::CosError> cos_;
};

}  // namespace folium_forms
