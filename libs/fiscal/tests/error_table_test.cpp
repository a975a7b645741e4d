// The fiscal documents' error tables: every kind has its template and a sample of each
// fills it; the XML reader's description of a fault is shown as data.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "folium/fiscal/danfe_pdf.hpp"
#include "folium/fiscal/xml_tree.hpp"
#include "folium/testing/error_table.hpp"

namespace folium_fiscal {
namespace {

#pragma GCC diagnostic error "-Wswitch"
std::optional<danfe_pdf::FiscalError> fiscal_sample(danfe_pdf::FiscalErrorKind kind) {
  using danfe_pdf::FiscalError;
  switch (kind) {
    case danfe_pdf::FiscalErrorKind::NoPageTree: return FiscalError::no_page_tree();
    case danfe_pdf::FiscalErrorKind::WriteFailed:
      return FiscalError::write_failed(folium_cos::CosError::read_only());
  }
  return std::nullopt;
}

std::optional<XmlError> xml_sample(XmlErrorKind kind) {
  switch (kind) {
    case XmlErrorKind::Malformed: return XmlError{kind, "Start-end tags mismatch", 1, 8};
    case XmlErrorKind::DocumentType: return XmlError{kind, {}, 2, 1};
  }
  return std::nullopt;
}

TEST(FiscalErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<danfe_pdf::FiscalError>(fiscal_sample);
  folium_testing::expect_error_table<XmlError>(xml_sample);
  EXPECT_EQ(danfe_pdf::FiscalError::write_failed(folium_cos::CosError::poisoned()).message(),
            "the PDF could not be made: internal lock poisoned");
  // A parse fault reads as the reader describes it, with where it is.
  const auto refused = parse_xml("<a>\n<b></a>");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), XmlErrorKind::Malformed);
  EXPECT_EQ(refused.error().line, 2u);
  EXPECT_NE(refused.error().message().find(" (line 2, column "), std::string::npos)
      << refused.error().message();
  EXPECT_EQ((XmlError{XmlErrorKind::Malformed, "{line}", 1, 1}).message(), "{line} (line 1, column 1)");
}

}  // namespace
}  // namespace folium_fiscal
