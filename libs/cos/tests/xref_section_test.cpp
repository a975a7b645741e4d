// One cross-reference section at a time: classic tables and streams, bytes in and
// entries or the exact refusal out.

#include <gtest/gtest.h>

#include <folium/cos/document.hpp>
#include <folium/filters/filters.hpp>

#include "document_fixtures.hpp"
#include "text_bytes.hpp"

namespace {

using namespace folium_cos::document;

using cos_tests::span_of;

// What one call of read gave. With `error` set the other two fields are not compared by the tests,
// since a section may be refused after some entries were already stored.
struct Read {
  std::optional<std::string> error;
  XrefMap entries;
  bool is_stream = false;
};

// Reads the single section at `offset` into a fresh map, so nothing from an earlier section can
// hide an entry. The refusal is kept as its full message, byte position included.
Read read(const std::string& bytes, std::uint64_t offset = 0) {
  Read r;
  auto res = Document::read_section(span_of(bytes), folium_cos::document::FULL_DECODE_LIMIT, offset,
                                    r.entries);
  if (!res)
    r.error = res.error().message();
  else
    r.is_stream = res->second;
  return r;
}

// Short forms for the expected maps. N takes the generation first and the offset second, the
// reverse of a table row: "0000000017 99999 n" is N(65535, 17), its generation capped at 16 bits.
XrefEntry F(std::uint16_t g) { return XrefEntry::free(g); }
XrefEntry N(std::uint16_t g, std::uint64_t off) { return XrefEntry::in_use(g, off); }
XrefEntry C(std::uint32_t s, std::uint32_t i) { return XrefEntry::compressed(s, i); }

TEST(XrefTable, Cases) {
  // Ends the tables that are to be accepted. Its /Size does not limit a table's entries: number
  // 4294967295 is still kept under /Size 9. Most refused tables stop before a trailer would be
  // reached.
  const std::string T = "trailer\n<< /Size 9 >>\n";
  // The positions in the messages lie just behind what was refused. In "xref\n4294967295 2\n" the
  // header starts at byte 5 and its 12 characters end at byte 17; the range is refused because its
  // second number would be 4294967296. In the bad kind row the entry starts at byte 9 and its "x"
  // ends at byte 27.
  struct Case {
    std::string name, bytes;
    XrefMap entries;
    std::optional<std::string> error;
  } cases[] = {
      {"free 65535 and capped generation",
       "xref\n0 2\n0000000000 65535 f \n0000000017 99999 n \n" + T,
       {{0, F(65535)}, {1, N(65535, 17)}}},
      {"offset zero leaves no entry",
       "xref\n0 2\n0000000000 65535 f \n0000000000 00000 n \n" + T,
       {{0, F(65535)}}},
      {"first subsection wins",
       "xref\n3 1\n0000000100 00000 n \n3 1\n0000000200 00000 n \n" + T,
       {{3, N(0, 100)}}},
      {"empty subsection", "xref\n5 0\n" + T, {}},
      {"plus sign and odd spacing", "xref\n1 1\n+000000042   00002\tn\r\n" + T, {{1, N(2, 42)}}},
      {"last number accepted",
       "xref\n4294967295 1\n0000000010 00000 n \n" + T,
       {{4294967295u, N(0, 10)}}},
      {"range past 32 bits",
       "xref\n4294967295 2\n",
       {},
       "syntax error at byte 17: invalid xref object range"},
      {"count too large",
       "xref\n0 10000001\n",
       {},
       "syntax error at byte 15: invalid xref object range"},
      {"trailer not a dictionary",
       "xref\n0 0\ntrailer\n[1 2]\n",
       {},
       "syntax error at byte 22: trailer is not a dictionary"},
      {"bad header", "xref\n0 /x\n", {}, "syntax error at byte 9: bad xref subsection header"},
      {"bad kind",
       "xref\n0 1\n0000000000 00000 x \n",
       {},
       "syntax error at byte 27: bad xref entry"},
      {"n without offset",
       "xref\n0 1\nabc 00000 n \n",
       {},
       "syntax error at byte 20: bad xref entry"},
  };
  for (const auto& c : cases) {
    Read r = read(c.bytes);
    EXPECT_EQ(r.error, c.error) << c.name;
    if (!c.error) {
      EXPECT_EQ(r.entries, c.entries) << c.name;
      EXPECT_FALSE(r.is_stream) << c.name;
    }
  }
}

// Builds an object starting at byte 0, which is why refusals of these streams name byte 0. `rows`
// are the decoded bytes; with `flate` they are compressed and the filter is added to the
// dictionary.
std::string xref_stream(const std::string& dict_inner, const std::string& rows,
                        bool flate = false) {
  std::string data = rows;
  std::string extra;
  if (flate) {
    auto z = folium_filters::encode_flate(span_of(rows));
    data.assign(z.begin(), z.end());
    extra = " /Filter /FlateDecode";
  }
  return "1 0 obj\n" + doc_fixtures::stream_body("/Type /XRef" + extra + " " + dict_inner, data) +
         "\nendobj\n";
}

// Takes ints because a braced list of char would reject constants such as 255 where char is
// signed. Each value should lie in 0 to 255, as the cast keeps one byte.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

TEST(XrefStream, Cases) {
  std::string ten_rows;
  // With /W [1 2 1] a row is type 1, a two-byte offset with the high byte first, and generation 0;
  // the ten rows hold offsets 10 to 19.
  for (int i = 0; i < 10; ++i) ten_rows += bytes({1, 0, 10 + i, 0});
  XrefMap ten;
  for (std::uint32_t i = 0; i < 5; ++i) ten[i] = N(0, 10 + i);
  // Rows run on across the ranges of /Index [0 5 10 5]: the sixth row, offset 15, belongs to
  // number 10, not 5.
  for (std::uint32_t i = 0; i < 5; ++i) ten[10 + i] = N(0, 15 + i);

  // Some rows worked out: /Index [0 /X 2 7] loses the name, leaving the pair 0 2 and a lone 7 that
  // is dropped. Width 9 read as 8 makes a row of 1 + 8 + 2 = 11 bytes, just what is given, with 33
  // as the offset. The six bytes 1 0 0 0 0 0 are 2^40, capped to 4294967295. A type 3 row stores
  // nothing but still uses up its number, so the next row is number 1.
  struct Case {
    std::string name, bytes;
    XrefMap entries;
    std::optional<std::string> error;
  } cases[] = {
      {"index pairs", xref_stream("/W [1 2 1] /Index [0 5 10 5]", ten_rows), ten},
      {"index with an odd tail and a name",
       xref_stream("/W [1 2 1] /Index [0 /X 2 7]", bytes({1, 0, 9, 0, 1, 0, 8, 0})),
       {{0, N(0, 9)}, {1, N(0, 8)}}},
      {"compressed",
       xref_stream("/W [1 1 1] /Size 2", bytes({0, 0, 7, 2, 5, 3}), true),
       {{0, F(7)}, {1, C(5, 3)}}},
      {"width 9 counts as 8",
       xref_stream("/W [1 9 2] /Size 1", bytes({1, 0, 0, 0, 0, 0, 0, 0, 33, 0, 1})),
       {{0, N(1, 33)}}},
      {"missing type field means in use",
       xref_stream("/W [0 2 0] /Size 2", bytes({0, 5, 0, 6})),
       {{0, N(0, 5)}, {1, N(0, 6)}}},
      {"huge stream number capped",
       xref_stream("/W [1 6 1] /Size 1", bytes({2, 1, 0, 0, 0, 0, 0, 4})),
       {{0, C(4294967295u, 4)}}},
      {"type 3 skipped",
       xref_stream("/W [1 1 1] /Size 2", bytes({3, 1, 1, 1, 9, 0, 1})),
       {{1, N(0, 9)}}},
      {"37 bytes with width 4 is 9 rows", xref_stream("/W [1 2 1] /Size 9", ten_rows.substr(0, 37)),
       [] {
         XrefMap m;
         // 37 bytes are nine rows of four and one byte over, which is ignored because /Size 9 asks
         // for no tenth row. The 39-byte case below is refused since its ranges name ten.
         for (std::uint32_t i = 0; i < 9; ++i) m[i] = N(0, 10 + i);
         return m;
       }()},
      {"rows beyond the size are ignored",
       xref_stream("/W [1 2 1] /Size 2", ten_rows),
       {{0, N(0, 10)}, {1, N(0, 11)}}},
      // Data that stops before the rows the ranges name is a cut stream: the numbers past
      // its end would otherwise read as absent.
      {"rows run out before the size",
       xref_stream("/W [1 1 1] /Size 4", bytes({3, 1, 1, 1, 9, 0, 1})),
       {},
       "syntax error at byte 0: xref stream data ends after 2 of 4 rows"},
      {"rows run out before the index",
       xref_stream("/W [1 2 1] /Index [0 5 10 5]", ten_rows.substr(0, 39)),
       {},
       "syntax error at byte 0: xref stream data ends after 9 of 10 rows"},
      {"ASCII85 data cut short",
       // Two whole groups and a final one of four digits: 11 bytes, two rows.
       "1 0 obj\n" +
           doc_fixtures::stream_body("/Type /XRef /Filter /A85 /W [1 2 1] /Size 3",
                                     "!<<H,!<<K-!<<N") +
           "\nendobj\n",
       {},
       "syntax error at byte 0: xref stream data ends after 2 of 3 rows"},
      {"two widths",
       xref_stream("/W [1 2] /Size 1", bytes({1, 0, 1})),
       {},
       "syntax error at byte 0: xref stream /W invalid"},
      {"no width",
       xref_stream("/W [0 0 0] /Size 1", ""),
       {},
       "syntax error at byte 0: xref stream row width 0"},
      {"not xref type",
       "1 0 obj\n" + doc_fixtures::stream_body("/Type /ObjStm", "x") + "\nendobj\n",
       {},
       "syntax error at byte 0: stream at startxref is not /Type /XRef"},
      {"not a stream",
       "1 0 obj\n<< /Type /XRef >>\nendobj\n",
       {},
       "syntax error at byte 0: expected xref table or stream"},
      {"bad index range",
       xref_stream("/W [1 2 1] /Index [4294967295 2]", ""),
       {},
       "syntax error at byte 0: invalid xref object range"},
      {"nothing there", "garbage", {}, "syntax error at byte 0: expected object header"},
  };
  for (const auto& c : cases) {
    Read r = read(c.bytes);
    EXPECT_EQ(r.error, c.error) << c.name;
    if (!c.error) {
      EXPECT_EQ(r.entries, c.entries) << c.name;
      // The flag tells the two section forms apart; the table cases expect it false.
      EXPECT_TRUE(r.is_stream) << c.name;
    }
  }
}

TEST(XrefStream, TrailerKeysBeyondTheSectionSurviveOpening) {
  // A file whose only section is a cross-reference stream.
  std::string out = "%PDF-1.5\n";
  auto offs = doc_fixtures::put_objects(out, {{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
                                              {2, 0, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                              {3, 0, "<< /Title (t) >>"}});
  // Taken before the stream object is appended, because both startxref and the stream's own row
  // need the offset at which it begins.
  std::size_t at = out.size();
  std::string rows = bytes({0, 0, 0, 255, 255});
  // Offsets fill three bytes with the high byte first, matching /W [1 3 1]; an offset of 300 would
  // be 0, 1, 44.
  for (std::uint32_t n = 1; n <= 3; ++n)
    rows += bytes({1, int(offs[n].first >> 16) & 255, int(offs[n].first >> 8) & 255,
                   int(offs[n].first) & 255, 0});
  // The stream lists itself as object 4, which completes the five rows /Size 5 calls for.
  rows += bytes({1, int(at >> 16) & 255, int(at >> 8) & 255, int(at) & 255, 0});
  out += "4 0 obj\n" +
         doc_fixtures::stream_body(
             "/Type /XRef /W [1 3 1] /Size 5 /Root 1 0 R /Info 3 0 R /ID [<01> <01>]", rows) +
         "\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  auto doc = Document::open(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(out.begin(), out.end())));
  ASSERT_TRUE(doc.has_value()) << doc.error().message();
  // With no repairs made, the checks below see the section as written and not a rebuilt one.
  EXPECT_TRUE(doc->repairs().empty());
  std::vector<std::string> keys;
  for (const auto& [k, v] : doc->trailer) keys.push_back(k);
  // Keys that describe the stream itself, such as /Type and /W, are left out, and the others keep
  // the dictionary's order.
  EXPECT_EQ(keys, (std::vector<std::string>{"Size", "Root", "Info", "ID"}));
  EXPECT_TRUE(doc->revisions()[0].is_stream);
  // Number 0 is free and so not listed; the cross-reference stream is an object like the others.
  EXPECT_EQ(doc->object_numbers(), (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

// The index of an open document finds each number it holds, and no other, however the
// numbers run: from 0 or from later, without gaps, with gaps before, between and after the
// places a number would stand at, and with none at all.
TEST(XrefIndex, FindsEachNumberItHoldsAndNoOther) {
  const std::vector<std::vector<std::uint32_t>> cases = {
      {},
      {0},
      {7},
      {0, 1, 2, 3, 4},
      {1, 2, 3, 4, 5},
      {3, 4, 5, 9, 10},
      {0, 2, 3, 4, 5},
      {1, 2, 4, 5, 6, 7},
      {5, 6, 7, 8, 100},
      {0, 4294967294u, 4294967295u},
  };
  for (const auto& numbers : cases) {
    XrefMap map;
    // Each number gets its own offset, so an entry found at the wrong place shows. The product
    // needs 64 bits: 4294967295 * 10 + 1 does not fit in 32.
    for (const std::uint32_t n : numbers) map[n] = XrefEntry::in_use(0, std::uint64_t{n} * 10 + 1);
    const XrefIndex index(map);
    // Asked in every case, so that even the empty index is searched, at both ends of the number
    // range.
    std::vector<std::uint32_t> asked = {0, 1, 2, 3, 4294967295u};
    // The neighbours up to two away probe the gaps around each number. A 64-bit `d` makes the sum
    // signed, so 0 - 2 is -2 and is skipped instead of wrapping to a large number.
    for (const std::uint32_t n : numbers)
      for (const std::int64_t d : {-2, -1, 0, 1, 2})
        if (n + d >= 0 && n + d <= 4294967295LL) asked.push_back(static_cast<std::uint32_t>(n + d));
    std::string what = "numbers";
    for (const std::uint32_t n : numbers) what += " " + std::to_string(n);
    for (const std::uint32_t n : asked) {
      const auto found = index.find(n);
      // The plain map gives the expected answer, whether the number is held or not.
      const auto held = map.find(n);
      if (held == map.end()) {
        EXPECT_EQ(found, index.end()) << what << ": " << n;
      } else {
        // Must stop the test on failure, as the next lines read through `found`.
        ASSERT_NE(found, index.end()) << what << ": " << n;
        EXPECT_EQ(found->first, n) << what;
        EXPECT_EQ(found->second, held->second) << what << ": " << n;
      }
    }
  }
}

}  // namespace
