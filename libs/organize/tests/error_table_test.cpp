// The page-organisation and bookmark errors' tables: every kind has its template and a
// sample of each fills it, a wrapped error said in its own words.

#include <gtest/gtest.h>

#include <optional>

#include "folium/organize/error.hpp"
#include "folium/organize/outline_error.hpp"
#include "folium/testing/error_table.hpp"

namespace folium_organize {
namespace {

#pragma GCC diagnostic error "-Wswitch"
std::optional<OrganizeError> organize_sample(OrganizeError::Kind kind) {
  using K = OrganizeError::Kind;
  // There is no default branch on purpose: with -Wswitch raised to an error above, a kind added to
  // the enum without a case here stops the build. A default would silence that.
  switch (kind) {
    case K::NoPageTree: return OrganizeError::no_page_tree();
    // Page arguments are indexes from 0, while messages count from 1: 6 is reported as page 7.
    case K::NoSuchPage: return OrganizeError::no_such_page(6);
    case K::LastPage: return OrganizeError::last_page();
    case K::Invalid: return OrganizeError::invalid("the page's content changed");
    case K::Cos: return OrganizeError::cos_error(folium_cos::CosError::missing_object(9));
    case K::BoxTooSmall: return OrganizeError::box_too_small(1);
    case K::ReplaceCount: return OrganizeError::replace_count(2, 5);
    case K::PageContent:
      return OrganizeError::page_content(3, folium_cos::CosError::decode("bad zlib header"));
    // The kinds from here down are built from the kind alone, with no page, count or wrapped error
    // to fill in, so they share one factory call.
    case K::MediaBoxRemoved:
    case K::RectangleNotANumber:
    case K::NegativeMargins:
    case K::Rotation:
    case K::OutputIntentsSource:
    case K::LabelsCyclicReference:
    case K::LabelsTooManyEntries:
    case K::LabelsTooDeep:
    case K::LabelsRepeatedNode:
    case K::LabelsRawPrefix:
    case K::LabelsDecodedPrefix:
    case K::LabelsPrefixesTotal:
    case K::LabelsPrefixTooLong:
    case K::LabelsLabelTooLong:
    case K::LabelsFirstNumber:
    case K::LabelsPageNumberTooLarge:
    case K::LabelsPageNumberOverflows:
    case K::LabelsRangeNumbers:
    case K::LabelsRangeStarts:
      return OrganizeError::of(kind);
  }
  // Every named kind returns inside the switch, so only a number outside the enum gets here, and
  // it has no sample.
  return std::nullopt;
}

std::optional<outline::OutlineError> outline_sample(outline::OutlineError::Kind kind) {
  using outline::OutlineError;
  using K = OutlineError::Kind;
  // Kept without a default for the same reason as the switch in organize_sample.
  switch (kind) {
    // A bookmark is named by its path of indexes through the outline levels, here two levels deep.
    case K::NoSuchBookmark: return OutlineError::no_such_bookmark({0, 2});
    case K::Organize: return OutlineError::organize_error(OrganizeError::no_such_page(3));
    case K::Cos: return OutlineError::cos_error(folium_cos::CosError::poisoned());
    case K::MoveIntoItself:
    case K::EmptyTitle:
    case K::NoHeadings:
      return OutlineError::of(kind);
  }
  return std::nullopt;
}

TEST(OrganizeErrorTable, EveryKindHasATemplateItsValuesFill) {
  // The sample function is handed over as the source of errors, so one check serves both error
  // types.
  folium_testing::expect_error_table<OrganizeError>(organize_sample);
  folium_testing::expect_error_table<outline::OutlineError>(outline_sample);
  // A wrapped error is said in its own words, pages counted from 1.
  EXPECT_EQ(outline::OutlineError::organize_error(OrganizeError::no_such_page(3)).message(),
            "page 4 does not exist");
  // The empty path is an edge case of its own: it prints as bare brackets.
  EXPECT_EQ(outline::OutlineError::no_such_bookmark({}).message(), "there is no bookmark at []");
}

}  // namespace
}  // namespace folium_organize
