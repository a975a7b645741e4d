// Byte-exact output of the object writer, cross-reference sections, dates and the
// two steps both writers take (modification date, file identifier).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "folium/cos/document.hpp"
#include "folium/cos/parser.hpp"
#include "folium/cos/writer.hpp"
#include "text_bytes.hpp"

namespace {

using namespace folium_cos;
using namespace folium_cos::writer;
using namespace object;

// Feeds hand-built objects, cross-reference entries and trailers to the writer and compares the
// bytes it appends. text and ser turn that output into strings for direct comparison.
// Cross-reference streams are encoded, so read_xref parses and decodes them first and the tests
// compare fields and rows. The last two tests look at changed dictionaries and documents instead
// of bytes: the identifier put in a trailer and the date stamped into Info.
std::string text(const Out& out) { return std::string(out.begin(), out.end()); }

std::string ser(const Object& o) {
  Out out;
  serialize(o, out);
  return text(out);
}

using cos_tests::str;

// Without the hex flag, the strings here come out in the shorter form: the two bytes of "a\0" take
// 6 characters as <6100> but 7 as (a\000), while "ab\0c" takes 9 as a literal and 10 in hex.
// Numbers never use an exponent, which PDF syntax lacks, and NaN and the infinities become 0. In
// names, delimiters, # and bytes outside the range ! to ~ are written as # and two hex digits.
TEST(WriterFormat, ObjectsTable) {
  Dict page;
  page.set("Type", Object::name("Page"));
  page.set("Parent", ObjRef{3, 0});
  page.set("MediaBox", Array{Object(0), Object(0), Object(612), Object(792)});
  // Some inputs are split into two literals because a C++ \x escape takes in every hex digit that
  // follows: "\x0Bdef" would be read as one escape.
  struct Case {
    Object in;
    std::string out;
  } cases[] = {
      {Object(), "null"},
      {Object(true), "true"},
      {Object(false), "false"},
      {Object(0), "0"},
      {Object(-42), "-42"},
      {Object(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Object(2.0), "2"},
      {Object(-2.0), "-2"},
      {Object(-0.0), "0"},
      {Object(1e15), "1000000000000000"},
      {Object(999999999999999.0), "999999999999999"},
      {Object(1e20), "100000000000000000000"},
      {Object(0.1), "0.1"},
      {Object(-0.5), "-0.5"},
      {Object(1.0 / 3.0), "0.3333333333333333"},
      {Object(0.0000001), "0.0000001"},
      {Object(std::nan("")), "0"},
      {Object(std::numeric_limits<double>::infinity()), "0"},
      {Object(-std::numeric_limits<double>::infinity()), "0"},
      {str(""), "()"},
      {str("plain"), "(plain)"},
      {str(std::string("ab\0c", 4)), "(ab\\000c)"},
      {str(std::string("a\0", 2)), "<6100>"},
      {str("\x0B"), "<0B>"},
      {str("abc\x0B"
           "defgh"),
       "(abc\\013defgh)"},
      {str("a(b)c\\d"), "(a\\(b\\)c\\\\d)"},
      {str("\b\t\n\f\rxyzxyzxyzxyzxyz"), "(\\b\\t\\n\\f\\rxyzxyzxyzxyzxyz)"},
      {str("\x7F"
           "abcdefgh"),
       "(\\177abcdefgh)"},
      {str(std::string("\xFF\xFE\x00\x41", 4)), "<FFFE0041>"},
      {str("plain", true), "<706C61696E>"},
      {Object::name("A B"), "/A#20B"},
      {Object::name("\xE9"), "/#E9"},
      {Object::name("a#%()/<>[]{}~!"), "/a#23#25#28#29#2F#3C#3E#5B#5D#7B#7D~!"},
      {Object::name(std::string("\0\x7F", 2)), "/#00#7F"},
      {Object::name(""), "/"},
      {Array{}, "[]"},
      {Array{Object(1), Object::name("X"), Array{Object()}}, "[1 /X [null]]"},
      {Dict{}, "<<>>"},
      {page, "<</Type /Page/Parent 3 0 R/MediaBox [0 0 612 792]>>"},
      {ObjRef{12, 3}, "12 3 R"},
  };
  for (const auto& c : cases) EXPECT_EQ(ser(c.in), c.out) << c.out;
}

TEST(WriterFormat, StreamGetsActualLengthWithoutChangingTheStream) {
  Dict d;
  // Wrong on purpose. The writer puts the real size, 3, in the same place among the keys, and the
  // caller's stream still says 999 afterwards.
  d.set("Length", 999);
  d.set("Filter", Object::name("FlateDecode"));
  object::Stream s = object::Stream::from_raw(d, {'a', 'b', 'c'});
  Object o(s);
  EXPECT_EQ(ser(o), "<</Length 3/Filter /FlateDecode>>\nstream\nabc\nendstream");
  EXPECT_EQ(o.as_stream()->dict.integer("Length"), 999);

  // An invalid data range counts as empty.
  object::Stream broken;
  // The range 5 to 9 lies outside the two-byte buffer. Length is written although the dictionary
  // has no such key.
  broken.data = bytes::Bytes(bytes::make_buffer({1, 2}), 5, 9);
  EXPECT_EQ(ser(Object(broken)), "<</Length 0>>\nstream\n\nendstream");
}

TEST(WriterFormat, IndirectObject) {
  Out out;
  // Two calls on one buffer show that the writer appends and that each object ends with its own
  // line break.
  write_indirect(7, 2, Object(5), out);
  write_indirect(8, 0, Array{}, out);
  EXPECT_EQ(text(out), "7 2 obj\n5\nendobj\n8 0 obj\n[]\nendobj\n");
}

TEST(WriterFormat, XrefTable) {
  EntryMap m;
  // An entry holds the offset, the generation and whether the object is in use.
  m[1] = {17, 0, true};
  m[2] = {81, 0, true};
  m[7] = {190, 0, true};
  Out out;
  // With true, the free head, object 0, is added and joins 1 and 2 in one section of three.
  // Objects 3 to 6 are absent, so 7 starts a section of its own.
  write_xref_table(out, m, true);
  EXPECT_EQ(text(out),
            "xref\n0 3\n0000000000 65535 f \n0000000017 00000 n \n0000000081 00000 n \n"
            "7 1\n0000000190 00000 n \n");

  Out empty;
  write_xref_table(empty, {}, false);
  EXPECT_EQ(text(empty), "xref\n0 0\n");

  Out freed;
  // A freed object is written with f and its generation, here 1. With false, no head for object 0
  // is added.
  write_xref_table(freed, {{4, {0, 1, false}}}, false);
  EXPECT_EQ(text(freed), "xref\n4 1\n0000000000 00001 f \n");
}

// Reads the cross-reference stream object written at the start of `out`.
struct ReadXref {
  Dict dict;
  std::vector<std::uint8_t> rows;  // decoded (predictor removed)
};
// Parses from offset 0, so bytes standing before the object must be cut off first. The dictionary
// and the decoded rows are returned as copies that do not depend on the parsed object.
ReadXref read_xref(const Out& out) {
  auto parsed = parser::parse_indirect_in(out, nullptr, 0, parser::no_lengths);
  EXPECT_TRUE(parsed.has_value());
  const object::Stream* s = parsed->object.as_stream();
  EXPECT_NE(s, nullptr);
  auto decoded = s->decoded_strict();
  EXPECT_TRUE(decoded.has_value());
  return {s->dict, *decoded};
}

// A missing value or one that is no array gives an empty list, and an entry that is no integer
// gives -1, so a malformed W or Index shows up as a mismatch instead of stopping the test.
std::vector<std::int64_t> ints(const Object* o) {
  std::vector<std::int64_t> v;
  if (o && o->as_array())
    for (const auto& e : *o->as_array()) v.push_back(e.as_int().value_or(-1));
  return v;
}

// W gives the byte widths of the three fields in a row. The offset 70000 is above 65535 and needs
// three bytes; the head's generation 65535 needs two. Index lists pairs of first number and count:
// {1, 2, 9, 1} means objects 1 and 2, then 9, which is the stream itself.
TEST(WriterFormat, XrefStreamWidthsIndexAndRows) {
  struct Case {
    RowMap rows;
    bool prev;
    std::uint32_t num;
    std::vector<std::int64_t> w, index;
  } cases[] = {
      // Largest offset 70000 and generation 0, no free head (an appended update).
      {{{1, Row(Row::InUse{0, 70000})}, {2, Row(Row::Compressed{9, 3})}},
       true,
       9,
       {1, 3, 1},
       {1, 2, 9, 1}},
      // A complete file gets the free head of generation 65535.
      {{{1, Row(Row::InUse{0, 70000})}}, false, 2, {1, 3, 2}, {0, 3}},
      // Only its own row.
      {{}, true, 50, {1, 1, 1}, {50, 1}},
  };
  for (auto& c : cases) {
    Dict trailer;
    trailer.set("Root", ObjRef{1, 0});
    // Prev is what tells the two outputs apart: with it the section is an appended update, without
    // it a complete file that also needs row 0.
    if (c.prev) trailer.set("Prev", 123);
    Out out;
    write_xref_stream(out, 0, trailer, c.rows, c.num);
    ReadXref x = read_xref(out);
    EXPECT_EQ(ints(x.dict.get("W")), c.w);
    EXPECT_EQ(ints(x.dict.get("Index")), c.index);
    EXPECT_EQ(x.dict.integer("Size"), c.num + 1);
    // Size is one more than the highest number, and the writer sets it in the caller's trailer as
    // well as in the stream.
    EXPECT_EQ(trailer.integer("Size"), c.num + 1);
    EXPECT_EQ(x.dict.name("Type"), "XRef");
    EXPECT_EQ(x.dict.reference("Root"), (ObjRef{1, 0}));
    std::string tail = "startxref\n0\n%%EOF\n";
    EXPECT_EQ(text(out).substr(out.size() - tail.size()), tail);
  }
}

TEST(WriterFormat, XrefStreamRowBytesAndOwnPosition) {
  Dict trailer;
  RowMap rows{
      {1, Row(Row::InUse{0, 300})}, {2, Row(Row::Free{1})}, {3, Row(Row::Compressed{5, 2})}};
  Out out = {'x', 'x', 'x'};  // the stream starts at base 1000 + 3
  write_xref_stream(out, 1000, trailer, rows, 4);
  // Drops the three filler bytes, so that the object starts at offset 0 for read_xref.
  Out body(out.begin() + 3, out.end());
  ReadXref x = read_xref(body);
  // The offset 1003 and the head's generation 65535 need two bytes each. With one byte for the
  // type a row is 5 bytes long, which is the Columns value below.
  EXPECT_EQ(ints(x.dict.get("W")), (std::vector<std::int64_t>{1, 2, 2}));
  const Object* parms = x.dict.get("DecodeParms");
  ASSERT_TRUE(parms && parms->as_dict());
  EXPECT_EQ(parms->as_dict()->integer("Columns"), 5);
  EXPECT_EQ(parms->as_dict()->integer("Predictor"), 12);
  // Rows 0 (free head), 1, 2, 3 and the stream itself at 1003.
  std::vector<std::uint8_t> want = {0, 0, 0, 255, 255, 1, 1, 44, 0, 0,   0, 0, 0,
                                    0, 1, 2, 0,   5,   0, 2, 1,  3, 235, 0, 0};
  // Five bytes a row, high byte first: 300 is 1, 44 and 1003 is 3, 235. The row of type 2 names
  // object stream 5 and index 2 within it.
  EXPECT_EQ(x.rows, want);
  EXPECT_NE(text(out).find("startxref\n1003\n%%EOF\n"), std::string::npos);
}

// Seconds count from the start of 1970 in UTC. The rows cover a leap day in a century year, a
// negative time that must fall back to the day before, and the year 10000, which gets a fifth
// digit.
TEST(WriterFormat, PdfDates) {
  struct Case {
    std::int64_t s;
    const char* out;
  } cases[] = {{0, "D:19700101000000Z"},
               {1700000000, "D:20231114221320Z"},
               {951782400, "D:20000229000000Z"},
               {-1, "D:19691231235959Z"},
               {253402300799, "D:99991231235959Z"},
               {253402300800, "D:100000101000000Z"}};
  for (const auto& c : cases) EXPECT_EQ(pdf_date(c.s), c.out) << c.s;
}

TEST(WriterFormat, EnsureIdKeepsAPairAndReplacesAnythingElse) {
  std::vector<std::uint8_t> file(10000);
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 7);

  Dict keep;
  // An integer and a null are enough: an array of two is kept whatever its elements are.
  keep.set("ID", Array{Object(1), Object()});
  ensure_id(keep, WRITER_TAG, file);
  EXPECT_EQ(*keep.get("ID"), Object(Array{Object(1), Object()}));

  Dict one;
  one.set("Root", ObjRef{1, 0});
  one.set("ID", Array{str("x")});
  one.set("Size", 3);
  ensure_id(one, WRITER_TAG, file);
  // ID stood between Root and Size and must still be the second entry.
  ASSERT_EQ(one.iter()[1].first, "ID");  // replaced in place
  const Array& id = *one.get("ID")->as_array();
  ASSERT_EQ(id.size(), 2u);
  EXPECT_EQ(id[0], id[1]);
  EXPECT_TRUE(id[0].as_string()->hex);
  EXPECT_EQ(id[0].as_string()->bytes.size(), 16u);

  // Deterministic in the bytes and the tag; another tag or other bytes change it.
  Dict again, other_tag, other_bytes;
  ensure_id(again, WRITER_TAG, file);
  ensure_id(other_tag, WRITER_TAG + 1, file);
  auto changed = file;
  // Only the last of 10000 bytes changes, so the identifier has to depend on the input up to its
  // end.
  changed.back() ^= 1;
  ensure_id(other_bytes, WRITER_TAG, changed);
  EXPECT_EQ(*again.get("ID"), *one.get("ID"));
  EXPECT_NE(*other_tag.get("ID"), *one.get("ID"));
  EXPECT_NE(*other_bytes.get("ID"), *one.get("ID"));

  // An empty file: h is the seed mixed with the offset basis only.
  Dict empty;
  ensure_id(empty, 0, {});
  const std::string& b = empty.get("ID")->as_array()->at(0).as_string()->bytes;
  std::uint64_t h = 0;
  // Joins the first 8 of the 16 identifier bytes, high byte first. The tag 0 leaves the starting
  // value as it is.
  for (int i = 0; i < 8; ++i) h = (h << 8) | static_cast<std::uint8_t>(b[i]);
  EXPECT_EQ(h, 0xCBF29CE484222325ull);
}

TEST(WriterFormat, StampModDate) {
  using document::Document;
  WriteOptions none;
  // Cleared explicitly, so this case does not depend on the default of WriteOptions.
  none.mod_date.reset();
  WriteOptions with;
  with.mod_date = "D:20231114221320Z";
  const Object date = str("D:20231114221320Z");

  // Without a date nothing changes.
  Document untouched = Document::new_empty();
  stamp_mod_date(untouched, none);
  EXPECT_FALSE(untouched.trailer.contains("Info"));
  // An empty document already holds two slots, which is why the new Info object below gets number
  // 3.
  EXPECT_EQ(untouched.slots.size(), 2u);

  // No Info: a new dictionary holding only ModDate under the next number.
  Document fresh = Document::new_empty();
  stamp_mod_date(fresh, with);
  ObjRef info = *fresh.trailer.reference("Info");
  EXPECT_EQ(info, (ObjRef{3, 0}));
  Dict only;
  only.set("ModDate", date);
  EXPECT_EQ(*fresh.get(3), Object(only));

  // An Info reference: the same number and generation, ModDate replaced in place.
  Document referenced = Document::new_empty();
  Dict existing;
  existing.set("ModDate", str("old"));
  existing.set("Title", str("T"));
  referenced.set(9, 4, existing);
  referenced.trailer.set("Info", ObjRef{9, 4});
  stamp_mod_date(referenced, with);
  // The generation stays 4, since the reference in the trailer still names 9 4.
  EXPECT_EQ(referenced.slots.at(9).gen, 4);
  const Dict* d = referenced.get(9)->as_dict();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->iter()[0].first, "ModDate");
  EXPECT_EQ(*d->get("ModDate"), date);
  EXPECT_EQ(*d->get("Title"), str("T"));

  // A direct Info dictionary keeps its entries in the new object.
  Document direct = Document::new_empty();
  Dict inline_info;
  inline_info.set("Title", str("Kept title"));
  inline_info.set("Author", str("Kept author"));
  direct.trailer.set("Info", inline_info);
  stamp_mod_date(direct, with);
  // The trailer held the dictionary itself before; it must now hold a reference to a new object.
  ObjRef moved = *direct.trailer.reference("Info");
  const Dict* md = direct.get(moved.num)->as_dict();
  ASSERT_TRUE(md);
  EXPECT_EQ(*md->get("Title"), str("Kept title"));
  EXPECT_EQ(*md->get("Author"), str("Kept author"));
  EXPECT_EQ(*md->get("ModDate"), date);

  // An Info reference to something that is no dictionary changes nothing.
  Document odd = Document::new_empty();
  odd.trailer.set("Info", ObjRef{40, 0});
  stamp_mod_date(odd, with);
  // Object 40 was never set, so there is no dictionary to stamp. The reference stays and no object
  // is made under that number.
  EXPECT_EQ(odd.trailer.reference("Info"), (ObjRef{40, 0}));
  EXPECT_FALSE(odd.is_edited(40));
}

}  // namespace
