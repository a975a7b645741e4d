// Text recognition, not written yet, refuses with its typed error and its words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/ocr/error.hpp"
#include "folium/ocr/ocr.hpp"

namespace {

using folium_ocr::OcrError;

TEST(OcrError, RecognitionIsNotWrittenYet) {
  folium_cos::document::Document store;
  for (const std::vector<std::size_t>& pages : {std::vector<std::size_t>{}, {0, 2}}) {
    auto read = folium_ocr::recognize(store, pages, {});
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), OcrError::not_built("text recognition"));
  }
}

}  // namespace
