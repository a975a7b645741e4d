// The text recognition error's table: every kind has its template and a sample of each
// fills it; a path and the engine's words are shown as data.

#include <gtest/gtest.h>

#include <optional>

#include "folium/ocr/error.hpp"
#include "folium/testing/error_table.hpp"

namespace folium_ocr {
namespace {

#pragma GCC diagnostic error "-Wswitch"
std::optional<OcrError> ocr_sample(OcrError::Kind kind) {
  using K = OcrError::Kind;
  switch (kind) {
    case K::NotInstalled:
      return OcrError::not_installed();
    case K::Load:
      return OcrError::load("/m/a.traineddata", "broken");
    case K::Failed:
      return OcrError::failed("out of memory");
    case K::EmptyImage:
      return OcrError::empty_image();
    case K::BadDataLength:
    case K::BadChannels:
    case K::TooLarge:
    case K::Unreadable:
      return OcrError::of(kind);
  }
  return std::nullopt;
}

TEST(OcrErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<OcrError>(ocr_sample);
  EXPECT_EQ(OcrError::load("/m/{reason}.traineddata", "%s").message(),
            "loading /m/{reason}.traineddata: %s");
}

}  // namespace
}  // namespace folium_ocr
