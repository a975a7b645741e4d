// A document's warnings: every kind has its template and a sample of each fills it; a
// value the file or a failing reader gave is shown bounded and is never filled again; a
// warning of a higher library is said through its own table.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "folium/feature/error.hpp"
#include "folium/render/inspect/open_error.hpp"
#include "folium/render/inspect/warning.hpp"
#include "folium/render/reading/reading_colors.hpp"
#include "folium/testing/error_table.hpp"

namespace doc_warning_test {

using folium_render::inspect::DocWarning;
using folium_render::inspect::DocWarningKind;

// Declared but never defined: it only makes `HigherError` a type of its own, playing the part of
// an error from a library above this one.
struct HigherTag;
using HigherError = folium_feature::Error<HigherTag>;

#pragma GCC diagnostic error "-Wswitch"
// Gives one filled warning per kind for the table check. The switch has no default on purpose:
// with -Wswitch raised to an error, a new enumerator without a case stops the build here.
std::optional<DocWarning> warning_sample(DocWarningKind kind) {
  using K = DocWarningKind;
  switch (kind) {
    case K::StructureUnreadable:
      return DocWarning::structure_unreadable(
          folium_render::structure::StructError::missing_key("Kids"));
    case K::StructurePages:
      return DocWarning::structure_pages(3, 2);
    case K::InspectionCrashed:
      return DocWarning::inspection_crashed("out of memory");
    // The kinds in this group carry no values, so the kind alone makes a complete sample.
    case K::LabelsUnresolved:
    case K::LabelsTooMany:
    case K::LabelsTooDeep:
    case K::LabelsCycle:
    case K::LabelsPending:
    case K::LabelsRawPrefix:
    case K::LabelsPrefix:
    case K::LabelsPrefixTotal:
    case K::LabelsOverflow:
    case K::LabelsTotal:
      return DocWarning::of(kind);
    case K::LabelsRangeTwice:
      return DocWarning::labels_range_twice(4);
    case K::LabelsTooLong:
      return DocWarning::labels_too_long(2, 1024);
    case K::Other:
      // The higher library's error is wrapped in `AnyError`, so the warning can carry it without
      // its type being one of the table's own.
      return DocWarning::other(folium_feature::AnyError(HigherError::not_built("laying out")));
  }
  // Reached only when `kind` holds a number that names no enumerator, since every case above
  // returns.
  return std::nullopt;
}

TEST(DocWarningTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<DocWarning>(warning_sample);
}

TEST(DocWarningTable, ValuesAreSaidAsTheyAreAndBounded) {
  // The reader's own message follows the colon as the value, including the quotes around the key
  // name.
  EXPECT_EQ(DocWarning::structure_unreadable(
                folium_render::structure::StructError::missing_key("Kids"))
                .message(),
            "Some document structure (bookmarks, comments, fields) could not be read: missing "
            "required dictionary key \"Kids\"");
  EXPECT_EQ(DocWarning::labels_too_long(7, 1024).message(),
            "Page labels: labels from page 7 exceed 1024 UTF-8 bytes; those pages show their "
            "physical page numbers.");
  // What a crashed reader threw is data: no placeholder in it is filled, and it is cut at
  // the notice's 200 characters.
  EXPECT_EQ(DocWarning::inspection_crashed("{fault} %s").message(),
            "Document structure inspection crashed and was skipped: {fault} %s");
  // The limit counts the value alone: of 300 characters 200 stay and the ellipsis comes on top,
  // while the fixed sentence before them is not counted.
  EXPECT_EQ(DocWarning::inspection_crashed(std::string(300, 'x')).message(),
            "Document structure inspection crashed and was skipped: " + std::string(200, 'x') +
                "\u2026");
  // A higher library's warning goes through the same translation as the table's own.
  const auto marked = [](std::string_view text) -> std::string_view {
    // Matches the template before it is filled, so the placeholder is still in the text. The
    // replacement "<{what}>" is then filled with "laying out" and gives "<laying out>". Any other
    // text is returned unchanged.
    return text == "{what} is not built yet" ? "<{what}>" : text;
  };
  EXPECT_EQ(folium_feature::say(DocWarning::other(folium_feature::AnyError(
                                    HigherError::not_built("laying out"))),
                                marked),
            "<laying out>");
}

TEST(DocWarningTable, WarningsAreEqualWhenTheirKindAndValuesAre) {
  // Builds a new wrapped error on each call, so the equality below has to come from the values
  // inside and not from a shared object.
  const auto other = [](const char* what) {
    return DocWarning::other(folium_feature::AnyError(HigherError::not_built(what)));
  };
  EXPECT_EQ(other("a"), other("a"));
  EXPECT_NE(other("a"), other("b"));
  EXPECT_NE(DocWarning::labels_range_twice(1), DocWarning::labels_range_twice(2));
  // Neither kind carries values, so the kind alone has to make these two differ.
  EXPECT_NE(DocWarning::of(DocWarningKind::LabelsTooDeep), DocWarning::of(DocWarningKind::LabelsCycle));
  EXPECT_EQ(DocWarning::structure_pages(3, 2), DocWarning::structure_pages(3, 2));
}

#pragma GCC diagnostic error "-Wswitch"
// Works like `warning_sample`: no default, so a new open error kind without a case here does not
// compile.
std::optional<folium_render::OpenError> open_sample(folium_render::OpenErrorKind kind) {
  using folium_render::OpenError;
  using K = folium_render::OpenErrorKind;
  switch (kind) {
    case K::ParserCrashed:
    case K::PageTreeCrashed:
    case K::ReadFaulted:
      // The three crash kinds share one factory, which takes the kind along with the fault that
      // was caught.
      return OpenError::crashed(kind, folium_feature::Fault::threw("std::bad_alloc"));
    case K::PageTree: return OpenError::page_tree("object 3 is missing");
    case K::PageCountChanged: return OpenError::page_count_changed(3, 2);
    case K::NotAPdf:
    case K::OutOfMemory:
    case K::TooManyPages:
    case K::NoPages:
    case K::PasswordRequired:
    case K::WrongPassword:
    case K::UnsupportedAlgorithm:
    case K::InvalidEncryption:
    case K::ReadFailed:
    case K::NotOpen:
    case K::VersionNotKept:
      return OpenError::of(kind);
  }
  return std::nullopt;
}

// The -Wswitch error set above is still in force, so this switch must name every kind as well.
std::optional<folium_render::reading::ReadingColorsError> reading_sample(
    folium_render::reading::ReadingColorsErrorKind kind) {
  using K = folium_render::reading::ReadingColorsErrorKind;
  using E = folium_render::reading::ReadingColorsError;
  switch (kind) {
    case K::UnknownMode: return E(kind, "sepia");
    // These kinds report a missing choice, so there is no given text to quote.
    case K::NeedsBoth:
    case K::NeedsBackground:
    case K::NeedsText: return E(kind);
    case K::InvalidText:
    // The sample colour has five hex digits, one short of the six that #rrggbb needs.
    case K::InvalidBackground: return E(kind, "#00ff0");
  }
  return std::nullopt;
}

TEST(ReadingColorsErrorTable, EveryKindHasATemplateAndWhatWasGivenIsQuotedData) {
  folium_testing::expect_error_table<folium_render::reading::ReadingColorsError>(reading_sample);
  using K = folium_render::reading::ReadingColorsErrorKind;
  using E = folium_render::reading::ReadingColorsError;
  // The given text contains the placeholder's own name. It must come out literally, which shows
  // that a filled value is not scanned for placeholders again.
  EXPECT_EQ(E(K::InvalidBackground, "{value} %s").message(),
            "invalid background colour \"{value} %s\"; expected #rrggbb (six hex digits, e.g. #00ff00)");
  const std::string said = E(K::UnknownMode, std::string(300, 'm')).message();
  // The opening quote counts towards the 200 characters, so 199 of the 300 letters remain. The cut
  // also drops the closing quote, which is why the ellipsis is followed directly by the template's
  // semicolon.
  EXPECT_NE(said.find("\"" + std::string(199, 'm') + "\u2026;"), std::string::npos) << said;
}

TEST(OpenErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<folium_render::OpenError>(open_sample);
}

// Only the bytes themselves being unreadable sends the opener to its unreadable path: a
// password is asked for, an encryption the reader cannot use is said as it is.
TEST(OpenErrorTable, TheReadersMessageAndAFaultAreDataAndOnlyUnreadableBytesAreUnreadable) {
  using folium_render::OpenError;
  using K = folium_render::OpenErrorKind;
  // The reason comes from the reader, so a placeholder or a format sign in it is shown as it
  // stands.
  EXPECT_EQ(OpenError::page_tree("{reason} %s").message(),
            "the file is not a readable PDF: the page tree could not be read: {reason} %s");
  EXPECT_EQ(OpenError::page_tree(std::string(300, 'r')).message(),
            "the file is not a readable PDF: the page tree could not be read: " +
                std::string(200, 'r') + "\u2026");
  EXPECT_EQ(OpenError::crashed(K::ReadFaulted, folium_feature::Fault::unknown()).message(),
            "the file is not a readable PDF: reading it failed unexpectedly (unknown error)");
  // A fault's words pass through the same translation as the template.
  const auto marked = [](std::string_view text) -> std::string_view {
    // Only the fault's words are replaced; the template comes back unchanged, so the marked result
    // shows that the fault was passed through the translation separately.
    return text == "unknown error" ? "<unknown>" : text;
  };
  // A default-constructed fault reads as "unknown error", the same words that `Fault::unknown()`
  // gives above.
  EXPECT_EQ(folium_feature::say(OpenError::crashed(K::ParserCrashed, folium_feature::Fault{}), marked),
            "the file is not a readable PDF: the parser crashed: <unknown>");
  // Walks the kinds by their number, which relies on the enumerators counting up from 0 in step
  // with the template table. A kind added with its template is covered without a change to the
  // loop.
  for (unsigned u = 0; u < folium_render::kOpenTemplates.size(); ++u) {
    const auto kind = static_cast<K>(u);
    // These four kinds mean that the bytes were read but the encryption stands in the way. A new
    // kind of that sort has to be added here, or the loop expects it to be unreadable.
    const bool asks_or_refuses = kind == K::PasswordRequired || kind == K::WrongPassword ||
                                 kind == K::UnsupportedAlgorithm || kind == K::InvalidEncryption;
    // `of` is used even for kinds that normally carry values, because only the kind matters to
    // this question. The printed number tells which kind failed.
    EXPECT_EQ(OpenError::of(kind).unreadable(), !asks_or_refuses) << u;
  }
}

}  // namespace doc_warning_test
