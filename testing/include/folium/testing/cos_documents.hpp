#pragma once
// Documents opened from object bodies, for the tests of libraries that read them through
// folium_cos (which those test binaries link).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace folium_testing {

// The document a whole file's text makes (failing the test when it does not open).
inline folium_cos::document::Document open_text(const std::string& text) {
  auto doc = folium_cos::document::Document::open(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(text.begin(), text.end())));
  EXPECT_TRUE(doc) << doc.error().message();
  return std::move(*doc);
}

// Objects 1 .. n from their bodies, object 1 the catalog.
inline folium_cos::document::Document open_objects(const std::vector<std::string>& objects) {
  return open_text(write_pdf(objects));
}

// The document saved as an incremental update, as text; empty, failing the test, when the
// writer refuses it.
inline std::string saved(const folium_cos::document::Document& doc) {
  auto bytes = folium_cos::writer::write_incremental(doc, {});
  EXPECT_TRUE(bytes) << bytes.error().message();
  if (!bytes) return {};
  return {bytes->begin(), bytes->end()};
}

}  // namespace folium_testing
