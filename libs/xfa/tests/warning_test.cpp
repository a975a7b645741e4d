// The layout's warnings keep their kinds through the English words a stored report holds.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "folium/xfa/warning.hpp"

namespace folium_xfa {
namespace {

using K = LayoutWarningKind;
using Values = std::vector<std::pair<std::string, std::string>>;

// Every kind's words read back as that kind with its values, also when a value holds the
// words that follow its place (": the data holds") or is a quote; words no row makes stay
// whole as Other.
TEST(LayoutWarnings, ReadBackIntoTheirKindsAndValues) {
  struct Case {
    K kind;
    Values values;
  };
  const std::vector<Case> cases = {
      {K::BarcodeAsText, {}},
      {K::UnknownFieldBlank, {}},
      {K::LongText, {{"name", "essay"}}},
      {K::DataPictureTooLarge, {{"name", "form1[0].photo[0]"}}},
      {K::DataPictureNotBase64, {{"name", "photo: the data holds"}}},
      {K::DataPictureUnknownKind, {{"name", "foto"}}},
      {K::ImageTooLarge, {}},
      {K::ImageNotBase64, {}},
      {K::ChoiceListCut, {{"name", "Pick"}, {"limit", "1000"}}},
      {K::UnnamedChoiceListCut, {{"limit", "1000"}}},
      {K::RowsCut, {{"name", "rows"}, {"count", "120"}, {"limit", "50"}}},
      {K::UndrawableCharacters, {{"character", "\""}, {"code", "4E2D"}}},
      {K::ImageUnknownKind, {{"type", "image/bmp"}}},
      {K::UntypedImageUnknownKind, {}},
      {K::ImageNotReadableJpeg, {}},
      {K::ImageTooManyPixels, {}},
      {K::ImageUndecodable, {{"reason", "bad frame"}}},
      {K::UnsafeButtonAddress, {{"address", "file:///etc/passwd"}}},
      {K::DamagedData, {}},
      {K::DataTooLarge, {}},
  };
  ASSERT_EQ(cases.size() + 1, kLayoutWarningTemplates.size()) << "a kind without a case";
  for (const Case& c : cases) {
    const std::string text = warning_text(c.kind, c.values);
    SCOPED_TRACE(text);
    const LayoutWarning back = read_warning(text);
    EXPECT_EQ(back.kind(), c.kind);
    EXPECT_EQ(back.values(), c.values);
    EXPECT_EQ(back.message(), text);
  }
  for (const std::string text :
       {"a warning of another version", "", "rows: the data holds many rows"}) {
    const LayoutWarning other = read_warning(text);
    EXPECT_EQ(other.kind(), K::Other) << text;
    EXPECT_EQ(other.message(), text);
  }
}

}  // namespace
}  // namespace folium_xfa
