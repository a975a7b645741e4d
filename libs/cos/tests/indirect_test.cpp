// Indirect objects and the location of stream data.
#include <gtest/gtest.h>

#include "folium/cos/parser.hpp"
#include "text_bytes.hpp"

using namespace folium_cos;
using namespace folium_cos::object;
using folium_cos::parser::parse_indirect_in;

namespace {

using cos_tests::span_of;

// Passing a null buffer means stream data in the result is held in its own copy, so the result
// does not depend on the lifetime of the text. With the default resolver an indirect /Length gets
// no answer.
std::expected<parser::Indirect, CosError> parse(
    std::string_view file, std::uint64_t offset = 0,
    const parser::LengthResolver& lengths = parser::no_lengths) {
  return parse_indirect_in(span_of(file), nullptr, offset, lengths);
}

// The marker text for a non-stream makes a wrong object type show up as a readable mismatch
// instead of a null dereference.
std::string data_of(const parser::Indirect& ind) {
  const Stream* s = ind.object.as_stream();
  return s ? std::string(s->data.view()) : "<not a stream>";
}

}  // namespace

TEST(IndirectObjects, HeadersAndBodies) {
  struct Case {
    std::string file;
    std::uint32_t num;
    std::uint16_t gen;
    // nullopt means the parse must fail, while Object() means it must succeed with the null
    // object. "3 0 obj endobj" is the second kind: an empty body counts as null, not as an error.
    std::optional<Object> object;
    std::string error;
  };
  // Numbers that are too large for their field are clamped: 4294967296 70000 becomes 4294967295
  // and 65535. A 20-digit number or a negative one rejects the header instead. Header errors give
  // the offset where parsing started, whereas later errors give the offending byte, such as 8 for
  // the ")" in "3 0 obj )".
  const std::vector<Case> cases = {
      {"3 0 obj endobj", 3, 0, Object(), ""},
      {"3 0 obj 5", 3, 0, Object(5), ""},
      {"  3 7 obj\n(x)\nendobj", 3, 7, Object(PdfString{"x"}), ""},
      {"+3 0 obj true", 3, 0, Object(true), ""},
      {"4294967296 70000 obj null", 4294967295u, 65535, Object(), ""},
      {"3 0 obj ) endobj", 0, 0, std::nullopt, "syntax error at byte 8: unexpected byte 0x29"},
      {"3 0 obj", 0, 0, std::nullopt, "syntax error at byte 7: unexpected end of data"},
      {"3 0 ob 5", 0, 0, std::nullopt, "syntax error at byte 4: expected 'obj'"},
      {"3 -1 obj 5", 0, 0, std::nullopt, "syntax error at byte 0: expected object header"},
      {"3 obj 5", 0, 0, std::nullopt, "syntax error at byte 0: expected object header"},
      {"99999999999999999999 0 obj 5", 0, 0, std::nullopt,
       "syntax error at byte 0: expected object header"},
      {"", 0, 0, std::nullopt, "syntax error at byte 0: expected object header"},
  };
  for (const auto& c : cases) {
    const auto r = parse(c.file);
    if (c.object) {
      // The streamed message is evaluated only when the assertion fails, so error() is never
      // called on a result that holds a value. A failing ASSERT also ends the whole test, leaving
      // later rows unchecked.
      ASSERT_TRUE(r.has_value()) << c.file << ": " << r.error().message();
      EXPECT_EQ(r->num, c.num) << c.file;
      EXPECT_EQ(r->gen, c.gen) << c.file;
      EXPECT_EQ(r->object, *c.object) << c.file;
    } else {
      ASSERT_FALSE(r.has_value()) << c.file;
      EXPECT_EQ(r.error().message(), c.error) << c.file;
    }
  }
  // The offset given is reported for a bad header, even past the end.
  EXPECT_EQ(parse("junk", 99).error().message(), "syntax error at byte 99: expected object header");
}

TEST(IndirectObjects, StreamDataTable) {
  struct Case {
    const char* what;
    std::string file;
    std::string data;  // or the error message
    // Rows that expect success can leave this out; a failure row sets it to false and puts the
    // message in data.
    bool ok = true;
  };
  // A declared length is kept when endstream follows it, with whitespace allowed between.
  // Otherwise the data runs to the first endstream, minus one line ending: "abc\r\n" gives "abc",
  // but "abc\n\r" loses only the CR. A space after the stream keyword belongs to the data. The
  // failure offsets, 31 and 21, are where the data starts, not where the search ended.
  const std::vector<Case> cases = {
      {"correct length", "1 0 obj << /Length 5 >> stream\nHelloendstream", "Hello"},
      {"length 10 with a space before endstream",
       "1 0 obj << /Length 10 >> stream\n0123456789 endstream", "0123456789"},
      {"length too long", "1 0 obj << /Length 40 >> stream\nabc\nendstream endobj", "abc"},
      {"length too short", "1 0 obj << /Length 1 >> stream\nabc\r\nendstream", "abc"},
      {"huge length", "1 0 obj << /Length 9999999999999 >> stream\nabc\nendstream", "abc"},
      {"negative length", "1 0 obj << /Length -2 >> stream\nabc\nendstream", "abc"},
      {"real length", "1 0 obj << /Length 3.0 >> stream\nabcd\nendstream", "abcd"},
      {"missing length", "1 0 obj << >> stream\r\nabc\r\nendstream", "abc"},
      {"CR LF after stream", "1 0 obj << /Length 3 >> stream\r\nabc endstream", "abc"},
      {"single CR after stream", "1 0 obj << /Length 3 >> stream\rabc endstream", "abc"},
      {"space after stream", "1 0 obj << /Length 4 >> stream abc endstream", " abc"},
      {"LF CR before endstream keeps the LF", "1 0 obj << >> stream\nabc\n\rendstream", "abc\n"},
      {"endstream inside the data needs the length",
       "1 0 obj << /Length 13 >> stream\nxendstreamxyz\nendstream", "xendstreamxyz"},
      {"without a length the first endstream ends the data",
       "1 0 obj << >> stream\nxendstreamxyz\nendstream", "x"},
      {"empty data", "1 0 obj << /Length 0 >> stream\nendstream", ""},
      {"no endstream", "1 0 obj << /Length 3 >> stream\nabc",
       "syntax error at byte 31: stream without endstream", false},
      {"too short for endstream", "1 0 obj << >> stream\nab",
       "syntax error at byte 21: stream without endstream", false},
  };
  for (const auto& c : cases) {
    const auto r = parse(c.file);
    if (!c.ok) {
      ASSERT_FALSE(r.has_value()) << c.what;
      EXPECT_EQ(r.error().message(), c.data) << c.what;
      continue;
    }
    ASSERT_TRUE(r.has_value()) << c.what << ": " << r.error().message();
    EXPECT_EQ(data_of(*r), c.data) << c.what;
    // The dictionary now holds the true length, directly.
    EXPECT_EQ(*r->object.as_stream()->dict.get("Length"),
              Object(static_cast<std::int64_t>(c.data.size())))
        << c.what;
  }
}

TEST(IndirectObjects, IndirectLengthIsResolvedAndMadeDirect) {
  const std::string file = "1 0 obj << /Length 6 0 R /Type /X >> stream\nabcdef\nendstream";
  std::vector<std::pair<std::uint32_t, std::uint16_t>> asked;
  auto resolver = [&](std::uint32_t n, std::uint16_t g) -> std::optional<std::uint64_t> {
    // Recording each request lets the test check both which object was asked for and how many
    // times.
    asked.emplace_back(n, g);
    return 6;
  };
  const auto r = parse(file, 0, resolver);
  ASSERT_TRUE(r.has_value());
  // Exactly one request is expected, for object 6 generation 0; a repeated lookup would fail here.
  EXPECT_EQ(asked, (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{6, 0}}));
  const Stream& s = *r->object.as_stream();
  EXPECT_EQ(s.data.view(), "abcdef");
  // The direct value takes the place of the reference, so /Length stays ahead of /Type instead of
  // moving to the end.
  EXPECT_EQ(s.dict.iter().front().first, "Length");
  EXPECT_EQ(*s.dict.get("Length"), Object(6));

  // A resolver that does not answer (or answers wrongly) falls back to the search.
  const auto wrong =
      parse(file, 0, [](std::uint32_t, std::uint16_t) { return std::optional<std::uint64_t>(2); });
  // The answer 2 points at "cdef", which is not endstream, so it is discarded and the search finds
  // all six bytes.
  ASSERT_TRUE(wrong.has_value());
  EXPECT_EQ(data_of(*wrong), "abcdef");
  const auto none = parse(file);
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(data_of(*none), "abcdef");
}

TEST(IndirectObjects, SharedBufferIsReferencedNotCopied) {
  const std::string text = "%PDF-1.4\n7 0 obj << /Length 3 >> stream\nabc\nendstream endobj\n";
  const auto buf = bytes::make_buffer(std::vector<std::uint8_t>(text.begin(), text.end()));
  // Offset 9 is the length of "%PDF-1.4\n", so parsing starts at the 7 of the object header. The
  // span and the buffer cover the same bytes, which lets positions in one serve as positions in
  // the other.
  const auto r = parse_indirect_in(*buf, buf, 9, parser::no_lengths);
  ASSERT_TRUE(r.has_value()) << r.error().message();
  EXPECT_EQ(r->num, 7u);
  const Stream& s = *r->object.as_stream();
  EXPECT_EQ(s.data.buf, buf);
  // The start counts from the beginning of the buffer, not of the object: 9 bytes before the
  // header plus 31 up to the data gives 40.
  EXPECT_EQ(s.data.start, text.find("abc"));
  EXPECT_EQ(s.data.view(), "abc");

  // Without the buffer the data is a copy in a buffer of its own.
  const auto copied = parse_indirect_in(*buf, nullptr, 9, parser::no_lengths);
  ASSERT_TRUE(copied.has_value());
  EXPECT_NE(copied->object.as_stream()->data.buf, buf);
  EXPECT_EQ(copied->object.as_stream()->data.size(), 3u);

  // A buffer that is shorter than the input cannot hold the data.
  const auto short_buf =
      bytes::make_buffer(std::vector<std::uint8_t>(text.begin(), text.begin() + 40));
  // The span still covers the whole text, so endstream is found; only the range check against the
  // buffer fails. The data needs bytes 40 to 42, but the buffer holds 0 to 39.
  const auto past = parse_indirect_in(*buf, short_buf, 9, parser::no_lengths);
  ASSERT_FALSE(past.has_value());
  EXPECT_EQ(past.error().message(),
            "syntax error at byte 40: stream data past the end of the file");
}
