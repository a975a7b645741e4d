// The form-data error's table: every kind has its template and a sample of each fills it;
// the reader's diagnostic of a file is shown as data.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "folium/testing/error_table.hpp"
#include "folium/xfdf/error.hpp"

namespace folium_xfdf {
namespace {

#pragma GCC diagnostic error "-Wswitch"
std::optional<DataError> data_sample(DataError::Kind kind) {
  using K = DataError::Kind;
  switch (kind) {
    case K::NotFormData: return DataError::not_form_data();
    case K::Unreadable: return DataError::unreadable("no document element");
    case K::NothingMatches: return DataError::nothing_matches();
    case K::Cos: return DataError::cos(folium_cos::CosError::read_only());
    case K::FdfUnopened: return DataError::fdf_unopened(folium_cos::CosError::not_pdf());
    case K::NoRoot: return DataError::no_root();
    case K::FieldsTooDeep: return DataError::fields_too_deep(64);
    case K::XmlTooDeep: return DataError::xml_too_deep(5000, 1024);
  }
  return std::nullopt;
}

TEST(DataErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<DataError>(data_sample);
  EXPECT_EQ(DataError::fdf_unopened(folium_cos::CosError::not_pdf()).message(),
            "the file can't be read: not a PDF file (no %PDF- header)");
  // The reader's diagnostic is shown as it is, bounded.
  EXPECT_EQ(DataError::unreadable("{reason} %s").message(), "the file can't be read: {reason} %s");
  EXPECT_EQ(DataError::unreadable(std::string(250, 'x')).message(),
            "the file can't be read: " + std::string(200, 'x') + "\u2026");
}

}  // namespace
}  // namespace folium_xfdf
