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
    case K::Cancelled:
      return OcrError::of(kind);
    case K::ModelUnreadable:
    case K::NotModelData:
      return OcrError::model(kind, "/m/a.traineddata");
    case K::EngineLoad:
    case K::EngineFailed:
      return OcrError::engine(kind, OcrProblem::NoLibrary);
  }
  return std::nullopt;
}

TEST(OcrErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<OcrError>(ocr_sample);
  EXPECT_EQ(OcrError::load("/m/{reason}.traineddata", "%s").message(),
            "loading /m/{reason}.traineddata: %s");
}

// Why the engine did not start is said inside the refusal, through the same catalogue; the
// library's file name is filled in as it is.
TEST(OcrErrorTable, WhyTheEngineDidNotStartIsSaidInsideTheRefusal) {
  EXPECT_EQ(OcrError::engine(OcrError::Kind::EngineLoad, OcrProblem::NoLibrary).message(),
            "loading ocr engine: the engine's library (libtesseract.so.5) could not be loaded");
  EXPECT_EQ(OcrError::engine(OcrError::Kind::EngineFailed, OcrProblem::NotStarted).message(),
            "text recognition failed: the engine could not be started with the models");
  EXPECT_EQ(OcrError::model(OcrError::Kind::NotModelData, "/m/{what}.traineddata").message(),
            "loading /m/{what}.traineddata: the file is not text recognition data");
  const folium_feature::Translate marked = [](std::string_view text) -> std::string_view {
    if (text == "loading ocr engine: {reason}") return "<{reason}>";
    if (text == "the engine could not be created") return "#created";
    return text;
  };
  EXPECT_EQ(folium_feature::say(OcrError::engine(OcrError::Kind::EngineLoad, OcrProblem::NotCreated),
                                marked),
            "<#created>");
}

}  // namespace
}  // namespace folium_ocr
