#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/parser.hpp"
#include "folium/model/contents.hpp"

namespace {

using folium_cos::document::Document;
using namespace folium_cos::object;
using folium_model::content_parts;
using folium_model::joined_content;

Object parsed(std::string_view syntax) {
  folium_cos::parser::Lexer lx(syntax);
  auto obj = lx.object();
  EXPECT_TRUE(obj) << syntax;
  return obj ? *obj : Object{};
}

Object plain_stream(std::string_view bytes) {
  return Object(Stream::from_raw(Dict{}, std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
}

// Objects 3 "a", 4 "bb", 5 [3 0 R 4 0 R], 6 a number, 7 a Flate stream whose data is not
// Flate, 8 "a" Flate-compressed.
Document doc_with_streams() {
  Document doc = Document::new_empty();
  doc.add(plain_stream("a"));
  doc.add(plain_stream("bb"));
  doc.add(parsed("[3 0 R 4 0 R]"));
  doc.add(Object(42));
  Dict flate;
  flate.set("Filter", Object::name("FlateDecode"));
  doc.add(Object(Stream::from_raw(flate, std::vector<std::uint8_t>{'n', 'o', 't'})));
  doc.add(Object(Stream::flate(Dict{}, std::string_view("a"))));
  return doc;
}

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(PageContents, PartsAreTheEntriesAsThePageListsThem) {
  const Document doc = doc_with_streams();
  struct Case {
    const char* contents;  // nullptr: no /Contents
    std::vector<std::uint32_t> parts;  // the references' numbers
  };
  const Case cases[] = {
      {nullptr, {}},
      {"null", {}},
      {"3 0 R", {3}},
      {"[3 0 R 4 0 R]", {3, 4}},
      // A reference to an array gives the array's elements, still references.
      {"5 0 R", {3, 4}},
      // A reference to nothing is kept: a writer replaces what it names.
      {"99 0 R", {99}},
      {"[]", {}},
  };
  for (const auto& c : cases) {
    const Object contents = c.contents ? parsed(c.contents) : Object{};
    std::vector<std::uint32_t> got;
    for (const Object& part : content_parts(doc, c.contents ? &contents : nullptr)) {
      const auto ref = part.as_ref();
      ASSERT_TRUE(ref) << c.contents;
      got.push_back(ref->num);
    }
    EXPECT_EQ(got, c.parts) << (c.contents ? c.contents : "(none)");
  }
}

TEST(PageContents, JoinedStreamsShareOneBoundForThePage) {
  const Document doc = doc_with_streams();
  struct Case {
    const char* contents;
    std::size_t budget;
    std::optional<std::string> joined;  // nothing: refused
  };
  const Case cases[] = {
      {"[3 0 R 4 0 R]", 100, "a\nbb\n"},
      {"8 0 R", 100, "a\n"},
      // What is not a stream is passed over; a missing stream too.
      {"[6 0 R 3 0 R 99 0 R]", 100, "a\n"},
      // Each part fits, the page does not: one stream listed many times cannot decode
      // past the page's bound.
      {"[4 0 R 4 0 R 4 0 R 4 0 R]", 11, std::nullopt},
      {"[4 0 R 4 0 R 4 0 R 4 0 R]", 12, "bb\nbb\nbb\nbb\n"},
      // Decoding is strict: a stream that fails to decode fails the page.
      {"[3 0 R 7 0 R]", 100, std::nullopt},
  };
  for (const auto& c : cases) {
    const Object contents = parsed(c.contents);
    const auto joined = joined_content(doc, &contents, c.budget);
    if (c.joined) {
      ASSERT_TRUE(joined) << c.contents << ": " << joined.error().message();
      EXPECT_EQ(text(*joined), *c.joined) << c.contents;
    } else {
      ASSERT_FALSE(joined) << c.contents;
      EXPECT_EQ(joined.error().kind(), folium_cos::CosError::Kind::Decode) << c.contents;
    }
  }
}

}  // namespace
