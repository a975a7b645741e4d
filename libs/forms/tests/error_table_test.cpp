// The form error's table: every kind has its template and a sample of each fills it; a
// field's name, a typed value and a script's message are shown as data.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "folium/forms/error.hpp"
#include "folium/testing/error_table.hpp"

namespace folium_forms {
namespace {

#pragma GCC diagnostic error "-Wswitch"
std::optional<FormError> form_sample(FormErrorKind kind) {
  using K = FormErrorKind;
  switch (kind) {
    case K::Cos: return FormError(folium_cos::CosError::missing_object(7));
    case K::Sentence: return FormError::sentence("the document isn't protected");
    case K::ScriptMessage: return FormError::of(kind, "Enter a date after 2020.");
    case K::WrongValue: return FormError::of(kind, "Total", "Text", "Check(true)");
    case K::TooLong: return FormError::numbered(kind, 5, "Zip");
    case K::NoOption: return FormError::of(kind, "Colour", "Mauve", "Red, Green");
    case K::DateMismatch: return FormError::of(kind, "when", "mm/dd/yyyy");
    case K::AtMost:
    case K::AtLeast: return FormError::of(kind, {}, "100");
    case K::Between: return FormError::of(kind, {}, "0.5", "2");
    case K::NoWidgetNumber: return FormError::numbered(kind, 1, "Total");
    case K::NoPage:
    case K::PageMissing: return FormError::numbered(kind, 2);
    case K::UnknownEvent: return FormError::of(kind, "blur");
    case K::NoField:
    case K::ReadOnly:
    case K::Locked:
    case K::CheckBoxValue:
    case K::RadioValue:
    case K::KeepOneOption:
    case K::SingleValue:
    case K::ButtonValue:
    case K::SignatureValue:
    case K::FormatMismatch:
    case K::NotValid:
    case K::NameTaken:
    case K::NotAButton:
    case K::NotOnAPage:
    case K::NoWidget:
    case K::AlreadyOnPages: return FormError::of(kind, "Total");
    case K::NoForm:
    case K::WidgetNotDictionary:
    case K::FontSize:
    case K::PatchAndLook:
    case K::Colours:
    case K::BorderWidth:
    case K::Rotation:
    case K::TooSmall:
    case K::CombLimit:
    case K::Alignment:
    case K::NoOptions:
    case K::CheckStyle:
    case K::ScriptedKinds:
    case K::EmptyOrPeriod:
    case K::NoSuchPage:
    case K::NoAnnotations:
    case K::PeriodInName:
    case K::RadioExport:
    case K::NameTreeKids:
    case K::UnknownTabOrder: return FormError::of(kind);
  }
  return std::nullopt;
}

TEST(FormErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<FormError>(form_sample);
  // The words the form probe, the scripts' peers and the tests read stay as they were.
  using K = FormErrorKind;
  const std::pair<FormError, std::string> spelled[] = {
      {FormError::of(K::NoOption, "Colour", "Mauve", "Red, Green"),
       "\"Colour\" has no option \"Mauve\" (options: Red, Green)"},
      {FormError::numbered(K::TooLong, 5, "Zip"), "\"Zip\" takes at most 5 characters"},
      {FormError::numbered(K::NoWidgetNumber, 1, "Total"), "Total has no widget 2"},
      {FormError::numbered(K::PageMissing, 2), "page 3 does not exist"},
      {FormError::of(K::Between, {}, "0.5", "2"),
       "Invalid value: must be greater than or equal to 0.5 and less than or equal to 2."},
      {FormError::locked("Total"), "Total is locked: unlock it first"},
      {FormError(folium_cos::CosError::missing_object(7)), "object 7 is missing"},
  };
  for (const auto& [error, text] : spelled) EXPECT_EQ(error.message(), text);
}

TEST(FormErrorTable, AFieldsNameATypedValueAndAScriptsMessageAreShownAsDataAndBounded) {
  using K = FormErrorKind;
  // Placeholders and format directives in the document's text are quoted as they are.
  EXPECT_EQ(FormError::no_field("{name} %s").message(), "there is no field named \"{name} %s\"");
  EXPECT_EQ(FormError::of(K::NoOption, "a", "{options}", "{name}").message(),
            "\"a\" has no option \"{options}\" (options: {name})");
  EXPECT_EQ(FormError::of(K::ScriptMessage, "{message} %n").message(), "{message} %n");
  // A script's message is never translated, however it reads: only the template is.
  const auto translate = [](std::string_view text) -> std::string_view {
    return text == "{message}" ? "<< {message} >>" : "TRANSLATED";
  };
  EXPECT_EQ(folium_feature::say(FormError::of(K::ScriptMessage, "the document has no form fields"),
                                translate),
            "<< the document has no form fields >>");
  EXPECT_EQ(folium_feature::say(FormError::no_field("the field is too small"), translate),
            "TRANSLATED");
  // A name from the document is bounded to a notice's length before it is quoted.
  EXPECT_EQ(FormError::read_only(std::string(300, 'n')).message(),
            "\"" + std::string(200, 'n') + "\u2026\" is read-only");
  EXPECT_EQ(FormError::of(K::FormatMismatch, std::string(250, 'f')).message(),
            "The value entered does not match the format of the field [ " + std::string(200, 'f') +
                "\u2026 ]");
}

}  // namespace
}  // namespace folium_forms
