// A document's warnings: every kind has its template and a sample of each fills it; a
// value the file or a failing reader gave is shown bounded and is never filled again; a
// warning of a higher library is said through its own table.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "folium/feature/error.hpp"
#include "folium/render/inspect/warning.hpp"
#include "folium/testing/error_table.hpp"

namespace doc_warning_test {

using folium_render::inspect::DocWarning;
using folium_render::inspect::DocWarningKind;

struct HigherTag;
using HigherError = folium_feature::Error<HigherTag>;

#pragma GCC diagnostic error "-Wswitch"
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
      return DocWarning::other(folium_feature::AnyError(HigherError::not_built("laying out")));
  }
  return std::nullopt;
}

TEST(DocWarningTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<DocWarning>(warning_sample);
}

TEST(DocWarningTable, ValuesAreSaidAsTheyAreAndBounded) {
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
  EXPECT_EQ(DocWarning::inspection_crashed(std::string(300, 'x')).message(),
            "Document structure inspection crashed and was skipped: " + std::string(200, 'x') +
                "\u2026");
  // A higher library's warning goes through the same translation as the table's own.
  const auto marked = [](std::string_view text) -> std::string_view {
    return text == "{what} is not built yet" ? "<{what}>" : text;
  };
  EXPECT_EQ(folium_feature::say(DocWarning::other(folium_feature::AnyError(
                                    HigherError::not_built("laying out"))),
                                marked),
            "<laying out>");
}

TEST(DocWarningTable, WarningsAreEqualWhenTheirKindAndValuesAre) {
  const auto other = [](const char* what) {
    return DocWarning::other(folium_feature::AnyError(HigherError::not_built(what)));
  };
  EXPECT_EQ(other("a"), other("a"));
  EXPECT_NE(other("a"), other("b"));
  EXPECT_NE(DocWarning::labels_range_twice(1), DocWarning::labels_range_twice(2));
  EXPECT_NE(DocWarning::of(DocWarningKind::LabelsTooDeep), DocWarning::of(DocWarningKind::LabelsCycle));
  EXPECT_EQ(DocWarning::structure_pages(3, 2), DocWarning::structure_pages(3, 2));
}

}  // namespace doc_warning_test
