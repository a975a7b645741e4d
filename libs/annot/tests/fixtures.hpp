#pragma once
// Dictionaries written in PDF syntax, documents built from object bodies, and the content
// of a generated appearance.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "folium/annot/annot.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/parser.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace folium_annot::test {

// The dictionary written as `text`, e.g. "<< /Subtype /Square >>".
inline Dict parse(const std::string& text) {
  folium_cos::parser::Lexer lexer(text);
  auto object = lexer.object();
  EXPECT_TRUE(object) << text;
  if (!object) return {};
  if (const Dict* d = object->as_dict()) return *d;
  ADD_FAILURE() << "not a dictionary: " << text;
  return {};
}

using folium_testing::open_objects;

// The decoded content of a stream.
inline std::string content_of(const Stream& s) {
  auto plain = s.decoded();
  EXPECT_TRUE(plain);
  if (!plain) return {};
  return std::string(plain->begin(), plain->end());
}

}  // namespace folium_annot::test
