// Finding a page, writing numbers and writing changed content streams back.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "folium/edit/text.hpp"
#include "folium/testing/comma_locale.hpp"
#include "folium/testing/cos_documents.hpp"
#include "text_fixture.hpp"

namespace {

namespace text = folium_edit::text;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;

// Turns literal text into the byte vectors that the content functions take and return.
std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// With three pages index 2 is the last valid one, and its reference shows that the right object
// was found.
TEST(TextPage, PageIndexPastTheEndIsNamedFromOne) {
  const auto doc = folium_testing::open_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
       "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Parent 2 0 R >>"});
  const auto last = text::page_dict(doc, 2);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->reference, (ObjRef{5, 0}));
  const auto past = text::page_dict(doc, 3);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().message(), "page 4 does not exist");
  EXPECT_EQ(past.error(), folium_edit::EditError::no_page(3));  // the index itself is kept
}

TEST(TextPage, NumbersAsContentStreamsGetThem) {
  const std::vector<std::pair<double, std::string>> cases = {
      {1e-7, "0"},     {-0.00001, "-0"}, {100.25, "100.25"}, {100.0, "100"}, {12.5, "12.5"},
      {1.0 / 3, "0.3333"}, {2.99999, "3"}, {10.00001, "10"},  {-3, "-3"},     {0, "0"},
      {-0.0, "-0"},    {INFINITY, "0"},  {NAN, "0"},
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(text::pdf_num(value), want) << value;
}

// Content streams accept only a point as the decimal mark, whatever the locale of the process. The
// comma object has to stay alive during the checks, because it holds the locale in place.
TEST(TextPage, NumbersKeepThePointUnderACommaLocale) {
  const folium_testing::CommaDecimalLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a comma decimal mark is installed";
  const std::vector<std::pair<double, std::string>> cases = {
      {100.25, "100.25"}, {1.0 / 3, "0.3333"}, {-2.5, "-2.5"}, {612, "612"},
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(text::pdf_num(value), want) << value;
}

TEST(TextPage, ContentStreamsShareOneBudget) {
  const auto doc = text_fixture::page({std::string(100, 'a'), std::string(100, 'b'), std::string(100, 'c')});
  const auto page = text::page_dict(doc, 0);
  const auto all = text::content_streams(doc, page->dict);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].second.size(), 100u);
  // The fixture numbers its content streams from 8, which the tests below rely on as well.
  EXPECT_EQ(all[0].first, Object(ObjRef{8, 0}));
  // Past the budget a stream contributes nothing, and the streams keep their places.
  const auto limited = text::content_streams(doc, page->dict, 250);
  ASSERT_EQ(limited.size(), 3u);
  EXPECT_EQ(limited[0].second.size(), 100u);
  EXPECT_EQ(limited[1].second.size(), 100u);
  // The first two streams use 200 of the 250 bytes and the third would need 300, so it is dropped
  // whole rather than cut after 50.
  EXPECT_TRUE(limited[2].second.empty());
  // The entry and its reference remain, so that an index still means the same stream when contents
  // are written back.
  EXPECT_EQ(limited[2].first, Object(ObjRef{10, 0}));
}

TEST(TextPage, UnchangedStreamsKeepTheirObjects) {
  auto doc = text_fixture::page({"q Q", "BT ET", "1 g"});
  const auto page = text::page_dict(doc, 0);
  auto entries = text::content_streams(doc, page->dict);
  // The number the next new object would get; if it stays put, nothing was added to the document.
  const std::size_t before = doc.next_number;

  // One unchanged reference gives that reference and adds nothing.
  const std::vector<text::ContentStream> single = {entries[0]};
  const std::vector<std::vector<std::uint8_t>> same = {entries[0].second};
  // A single entry comes back as a bare reference, not as an array of one.
  EXPECT_EQ(text::rewritten_contents(doc, single, same), Object(ObjRef{8, 0}));
  EXPECT_EQ(doc.next_number, before);
  EXPECT_TRUE(doc.modified_objects().empty());

  // Only the second of three changed.
  const auto old_second = doc.get(9);
  // Streams and new contents are paired by index, so the unchanged ones are passed along with the
  // changed one.
  const std::vector<std::vector<std::uint8_t>> changed = {entries[0].second, bytes("0 g"), entries[2].second};
  const Object result = text::rewritten_contents(doc, entries, changed);
  const auto* array = result.as_array();
  ASSERT_TRUE(array);
  ASSERT_EQ(array->size(), 3u);
  EXPECT_EQ((*array)[0], Object(ObjRef{8, 0}));
  EXPECT_EQ((*array)[2], Object(ObjRef{10, 0}));
  const auto ref = (*array)[1].as_ref();
  ASSERT_TRUE(ref);
  // The changed stream gets a number of its own instead of replacing object 9.
  EXPECT_NE(ref->num, 9u);
  EXPECT_EQ(ref->gen, 0);
  const auto* stream = doc.get(ref->num)->as_stream();
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->dict.name("Filter"), "FlateDecode");
  EXPECT_EQ(*stream->decoded(), bytes("0 g"));
  // Other pages may refer to the same stream, so the old object has to stay exactly as it was.
  EXPECT_EQ(*doc.get(9), *old_second);
}

// The new bytes are compressed afresh, so nothing that described the old encoding may survive,
// while unrelated keys are carried over.
TEST(TextPage, ChangedStreamDropsItsOldFilterChain) {
  const std::string data = "x";
  auto doc = folium_testing::open_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
       "<< /Length 1 /Filter [/ASCIIHexDecode] /DecodeParms [null] /Keep 7 >>\nstream\n" + data + "\nendstream"});
  const auto page = text::page_dict(doc, 0);
  const auto entries = text::content_streams(doc, page->dict);
  // The lone x is not a hex digit, yet the stream still has its entry and can be replaced.
  ASSERT_EQ(entries.size(), 1u);
  const std::vector<std::vector<std::uint8_t>> changed = {bytes("BT ET")};
  const Object result = text::rewritten_contents(doc, entries, changed);
  const auto ref = result.as_ref();
  ASSERT_TRUE(ref);
  const auto* stream = doc.get(ref->num)->as_stream();
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->dict.name("Filter"), "FlateDecode");
  // Left behind, the old parameters would be applied to the new Flate filter.
  EXPECT_FALSE(stream->dict.contains("DecodeParms"));
  EXPECT_EQ(stream->dict.integer("Keep"), 7);
  EXPECT_EQ(*stream->decoded(), bytes("BT ET"));
}

}  // namespace
