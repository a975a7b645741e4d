// The object layer's error table: every kind has its template and a sample of each fills
// it; a reason read from the file is shown as data.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "folium/cos/error.hpp"
#include "folium/testing/error_table.hpp"

namespace folium_cos {
namespace {

#pragma GCC diagnostic error "-Wswitch"
std::optional<CosError> cos_sample(CosError::Kind kind) {
  using K = CosError::Kind;
  switch (kind) {
    case K::NotPdf:
      return CosError::not_pdf();
    case K::Syntax:
      return CosError::syntax("bad xref entry", 12);
    case K::MissingObject:
      return CosError::missing_object(7);
    case K::NotDictionary:
      return CosError::not_dictionary({4, 0});
    case K::Decode:
      return CosError::decode("bad code");
    case K::PasswordRequired:
      return CosError::password_required();
    case K::WrongPassword:
      return CosError::wrong_password();
    case K::UnsupportedSecurity:
      return CosError::unsupported_security("revision 9");
    case K::Poisoned:
      return CosError::poisoned();
    case K::ReadOnly:
      return CosError::read_only();
  }
  return std::nullopt;
}

TEST(CosErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<CosError>(cos_sample);
  EXPECT_EQ(CosError::syntax("bad xref entry", 12).message(),
            "syntax error at byte 12: bad xref entry");
  EXPECT_EQ(CosError::not_dictionary({4, 0}).message(), "object 4 0 R is not a dictionary");
}

TEST(CosErrorTable, AReasonFromTheFileIsShownAsDataAndBounded) {
  // A reason holding a placeholder or a format directive is shown as it is, and a long one
  // is cut to the notice's length.
  EXPECT_EQ(CosError::decode("{reason} %s").message(),
            "stream data could not be decoded: {reason} %s");
  const std::string long_reason(300, 'x');
  const std::string said = CosError::syntax(long_reason, 0).message();
  EXPECT_EQ(said, "syntax error at byte 0: " + std::string(200, 'x') + "\u2026");
  std::string wide;
  for (int i = 0; i < 250; ++i) wide += "\u00e9";
  EXPECT_EQ(folium_feature::data(wide).size(), 200 * 2 + std::string("\u2026").size());
}

}  // namespace
}  // namespace folium_cos
