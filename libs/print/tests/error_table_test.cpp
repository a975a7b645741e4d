// The printing error's table: every kind has its template and a sample of each fills it;
// what the user typed is quoted as data.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "folium/print/error.hpp"
#include "folium/testing/error_table.hpp"

namespace folium_print {
namespace {

#pragma GCC diagnostic error "-Wswitch"
std::optional<PrintError> print_sample(PrintErrorKind kind) {
  using K = PrintErrorKind;
  switch (kind) {
    case K::NoPages: return PrintError::NoPages{};
    case K::OutOfRange: return PrintError::OutOfRange{9, 2};
    case K::NotAPage: return PrintError::NotAPage{"x"};
    case K::ScaleNotPositive:
    case K::PagesPerSheet:
    case K::GridDoesNotFit:
    case K::PageSize:
    case K::PageSizeNotScalable:
    case K::TileScale:
    case K::OverlapTooLarge:
    case K::TooManySheets:
    case K::PaperSize: return PrintError::Layout{kind};
    case K::Spool: return PrintError::Spool{loom_print::Error(loom_print::Error::Kind::NoDefaultPrinter)};
    case K::Cos: return PrintError::Cos{folium_cos::CosError::not_pdf()};
  }
  return std::nullopt;
}

TEST(PrintErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<PrintError>(print_sample);
}

TEST(PrintErrorTable, TypedTextIsQuotedAsDataAndBounded) {
  EXPECT_EQ(PrintError(PrintError::NotAPage{"{n} %d"}).message(),
            "\"{n} %d\" is not a page number or label");
  const std::string said = PrintError(PrintError::NotAPage{std::string(400, '7')}).message();
  EXPECT_EQ(said, "\"" + std::string(200, '7') + "\u2026\" is not a page number or label");
}

}  // namespace
}  // namespace folium_print
