// Object values: accessors, dictionary order and lookup, equality, byte ranges, errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "folium/cos/object.hpp"

using namespace folium_cos;
using namespace folium_cos::object;

namespace {

// Builds PDF values by hand and checks how they convert, compare, copy and look up, without
// parsing a file. Most cases sit in tables that a loop runs through, and two of these tables also
// use the row's position as an expected value. dict_of fills a dictionary through Dict::set and
// keys reads the order back, so the dictionary tests rest on set and iteration together. The copy
// tests then change one value and look at the other, which shows what two objects share: stream
// data, but not dictionaries or strings.
Dict dict_of(std::initializer_list<std::pair<const char*, Object>> pairs) {
  Dict d;
  for (const auto& [k, v] : pairs) d.set(k, v);
  return d;
}

// Collects the keys in iteration order, so one comparison shows both where a key stands and that
// setting it twice did not add a second entry.
std::vector<std::string> keys(const Dict& d) {
  std::vector<std::string> out;
  for (const auto& [k, v] : d) out.push_back(k);
  return out;
}

}  // namespace

// The order of the alternatives is part of the contract. A new kind needs a row here at the
// position it has in the variant.
TEST(ObjectValues, VariantOrderIsTheDocumentedOne) {
  const std::vector<std::pair<Object, Object::Kind>> cases = {
      {Object(), Object::Kind::Null},
      {Object(true), Object::Kind::Boolean},
      {Object(7), Object::Kind::Integer},
      {Object(1.5), Object::Kind::Real},
      {Object(PdfString{"a"}), Object::Kind::String},
      {Object::name("N"), Object::Kind::Name},
      {Object(Array{}), Object::Kind::Array},
      {Object(Dict{}), Object::Kind::Dictionary},
      {Object(Stream{}), Object::Kind::Stream},
      {Object(ObjRef{1, 0}), Object::Kind::Reference},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The row number is the expected index: Integer is the third row, so its variant index must be
    // 2.
    EXPECT_EQ(cases[i].first.value.index(), i);
    EXPECT_EQ(cases[i].first.kind(), cases[i].second);
  }
}

TEST(ObjectValues, AsIntTable) {
  const double big = 1e300;
  struct Case {
    Object in;
    std::optional<std::int64_t> out;
  };
  const std::vector<Case> cases = {
      {Object(42), 42},
      {Object(3.0), 3},
      {Object(-3.0), -3},
      {Object(3.5), std::nullopt},
      {Object(big), std::numeric_limits<std::int64_t>::max()},
      {Object(-big), std::numeric_limits<std::int64_t>::min()},
      {Object(9223372036854775808.0), std::numeric_limits<std::int64_t>::max()},
      {Object(std::numeric_limits<double>::infinity()), std::nullopt},
      {Object(std::nan("")), std::nullopt},
      {Object(ObjRef{3, 0}), std::nullopt},
      {Object(true), std::nullopt},
      {Object::name("3"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.in.as_int(), c.out);
}

TEST(ObjectValues, OtherAccessors) {
  EXPECT_EQ(Object(2).as_f64(), 2.0);
  EXPECT_EQ(Object(2.5).as_f64(), 2.5);
  EXPECT_EQ(Object::name("x").as_f64(), std::nullopt);
  EXPECT_EQ(Object::name("Type").as_name(), "Type");
  // A string with the same bytes as a name is still not a name.
  EXPECT_EQ(Object(PdfString{"Type"}).as_name(), std::nullopt);
  EXPECT_EQ(Object(ObjRef{12, 3}).as_ref(), (ObjRef{12, 3}));
  EXPECT_EQ(Object(12).as_ref(), std::nullopt);
  EXPECT_EQ(to_string(ObjRef{12, 0}), "12 0 R");
  // 2^63 does not fit a signed 64-bit integer, so the constructor clamps it to the maximum rather
  // than letting it wrap to a negative number.
  EXPECT_EQ(Object(std::uint64_t{1} << 63), Object(std::numeric_limits<std::int64_t>::max()));
  // 4000000000 is above the largest signed 32-bit value, 2147483647, and must be widened without
  // passing through a signed 32-bit type.
  EXPECT_EQ(Object(std::uint32_t{4000000000u}), Object(std::int64_t{4000000000}));
}

TEST(ObjectValues, DictSetKeepsFirstPlaceAndNeverRemoves) {
  Dict d = dict_of({{"A", 1}, {"B", 2}, {"C", 3}});
  d.set("B", Object(20));
  EXPECT_EQ(keys(d), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(d.integer("B"), 20);
  // Setting null stores a null value under the key. Only remove takes an entry out, so contains
  // stays true here.
  d.set("A", Object());
  EXPECT_TRUE(d.contains("A"));
  EXPECT_TRUE(d.get("A")->is_null());
  d.set("D", PdfString{"s"});
  EXPECT_EQ(keys(d), (std::vector<std::string>{"A", "B", "C", "D"}));
  // remove hands back the value it took out, which is the 20 set above and not the first 2. A
  // second call finds nothing, and the remaining keys keep their order.
  EXPECT_EQ(d.remove("B"), Object(20));
  EXPECT_EQ(d.remove("B"), std::nullopt);
  EXPECT_EQ(keys(d), (std::vector<std::string>{"A", "C", "D"}));
}

TEST(ObjectValues, DictLookupIsExactBytes) {
  const Dict d = dict_of({{"type", Object::name("Page")}, {"R", ObjRef{4, 0}}, {"F", 2.0}});
  EXPECT_FALSE(d.contains("Type"));
  // Keys are held without the leading slash of PDF syntax, so a lookup that includes it finds
  // nothing.
  EXPECT_FALSE(d.contains("/type"));
  EXPECT_EQ(d.name("type"), "Page");
  EXPECT_EQ(d.reference("R"), (ObjRef{4, 0}));
  // The typed lookup converts as as_int does: the real 2.0 is read as 2, while the reference under
  // R is not followed and gives nothing.
  EXPECT_EQ(d.integer("F"), 2);
  EXPECT_EQ(d.integer("R"), std::nullopt);
  EXPECT_EQ(d.integer("missing"), std::nullopt);
}

TEST(ObjectValues, FirstOfTakesTheFirstKeyPresentInTheCallersOrder) {
  const Dict d =
      dict_of({{"F", PdfString{"old.txt"}}, {"UF", PdfString{"new.txt"}}, {"N", Object()}});
  // Both sides are pointers, so this asks for the very entry stored in the dictionary and not for
  // an equal value. F stands first in the dictionary, yet UF wins because the caller names it
  // first.
  EXPECT_EQ(d.first_of({"UF", "F"}), d.get("UF"));
  EXPECT_EQ(d.first_of({"F", "UF"}), d.get("F"));
  EXPECT_EQ(d.first_of({"Missing", "F"}), d.get("F"));
  EXPECT_EQ(d.first_of({"N", "F"}), d.get("N")) << "a null value is present";
  EXPECT_EQ(d.first_of({"Missing", "Other"}), nullptr);
  EXPECT_EQ(d.first_of({}), nullptr);
}

TEST(ObjectValues, DictViewIsTheDictionaryOfADictionaryOrStreamOnly) {
  Object dict(dict_of({{"Type", Object::name("Page")}}));
  Object stream(Stream::from_raw(dict_of({{"Length", 3}}), {'a', 'b', 'c'}));
  // Pointers are compared again: the view must be the object's own dictionary, since a copy would
  // lose changes made through dict_view_mut.
  EXPECT_EQ(dict.dict_view(), dict.as_dict());
  EXPECT_EQ(stream.dict_view(), &stream.as_stream()->dict);
  // The last value is an array holding a dictionary; the view does not reach into containers.
  for (const Object& other : {Object(), Object(1), Object::name("Page"), Object(ObjRef{1, 0}),
                              Object(PdfString{"d"}), Object(Array{Object(dict)})}) {
    EXPECT_EQ(other.dict_view(), nullptr);
    // The loop variable is const, so the mutable view is asked of a temporary copy.
    EXPECT_EQ(Object(other).dict_view_mut(), nullptr);
  }
  // A change through the view lands in the stream, which keeps its data.
  stream.dict_view_mut()->set("Filter", Object::name("FlateDecode"));
  EXPECT_EQ(stream.as_stream()->dict.name("Filter"), "FlateDecode");
  EXPECT_EQ(stream.as_stream()->data.size(), 3u);
  dict.dict_view_mut()->set("Rotate", 90);
  EXPECT_EQ(dict.as_dict()->integer("Rotate"), 90);
}

TEST(ObjectValues, EqualityTable) {
  // Takes the bytes by value, so two calls give streams that are equal by content and not by
  // sharing a buffer.
  auto stream_over = [](std::vector<std::uint8_t> b) { return Stream::from_raw(Dict{}, b); };
  struct Case {
    const char* what;
    Object a, b;
    bool equal;
  };
  // Equality is stricter than the accessors: 1 and 1.0 differ although as_int reads both as 1.
  // Reals follow floating-point rules, so NaN differs from itself and 0.0 equals -0.0. The hex
  // flag of a string and the order of dictionary keys count too.
  const std::vector<Case> cases = {
      {"integer vs real", Object(1), Object(1.0), false},
      {"nan", Object(std::nan("")), Object(std::nan("")), false},
      {"signed zero", Object(0.0), Object(-0.0), true},
      {"literal vs hex", Object(PdfString{"a", false}), Object(PdfString{"a", true}), false},
      {"dict order", dict_of({{"A", 1}, {"B", 2}}), dict_of({{"B", 2}, {"A", 1}}), false},
      {"dict same", dict_of({{"A", 1}, {"B", 2}}), dict_of({{"A", 1}, {"B", 2}}), true},
      {"streams in different buffers", stream_over({1, 2, 3}), stream_over({1, 2, 3}), true},
      {"streams with other bytes", stream_over({1, 2, 3}), stream_over({1, 2, 4}), false},
      {"arrays", Array{1, Object::name("x")}, Array{1, Object::name("x")}, true},
      {"array length", Array{1}, Array{1, 1}, false},
      {"references", ObjRef{1, 0}, ObjRef{1, 1}, false},
      {"null", Object(), Object(), true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.what;
}

// Strings and streams are held out of line: copies (made or assigned, over any kind) must
// still be deep, with only stream data shared, and a moved-from value must stay readable.
TEST(ObjectValues, StringAndStreamCopiesAreDeepAndShareOnlyStreamData) {
  const Object stream = Stream::from_raw(dict_of({{"N", 1}}), {1, 2, 3});
  const Object text = PdfString{"long enough to live outside the string itself", true};
  for (const Object* original : {&stream, &text}) {
    Object made = *original;
    Object assigned = Object(PdfString{"other"});
    assigned = *original;
    // Assignment over a value of the same kind is tried separately, because storage is already
    // held there and must not end up shared with the source.
    Object over_same_kind = original->kind() == Object::Kind::Stream
                                ? Object(Stream::from_raw(Dict{}, {9}))
                                : Object(PdfString{"x"});
    over_same_kind = *original;
    for (Object* copy : {&made, &assigned, &over_same_kind}) {
      // Checked before the copy is changed. It also fails if a change to an earlier copy in this
      // loop has reached the original.
      ASSERT_EQ(*copy, *original);
      if (Stream* s = copy->as_stream_mut()) {
        EXPECT_EQ(s->data.buf, original->as_stream()->data.buf);
        s->dict.set("N", Object(2));
        EXPECT_EQ(original->as_stream()->dict.integer("N"), 1);
      } else {
        copy->as_string_mut()->bytes += "!";
        copy->as_string_mut()->hex = false;
        EXPECT_EQ(original->as_string()->bytes, "long enough to live outside the string itself");
        EXPECT_TRUE(original->as_string()->hex);
      }
      EXPECT_NE(*copy, *original);
    }
    Object from = *original;
    const Object to = std::move(from);
    EXPECT_EQ(to, *original);
    // The kind must survive the move, as the branch below picks its accessor by it. The moved-from
    // value is then read as empty and filled again.
    ASSERT_EQ(from.kind(), original->kind());  // NOLINT(bugprone-use-after-move): on purpose
    if (from.as_stream()) {
      EXPECT_TRUE(from.as_stream()->dict.empty());
      EXPECT_EQ(from.as_stream()->data.size(), 0u);
      from.as_stream_mut()->dict.set("A", Object(1));
      EXPECT_EQ(from.as_stream()->dict.integer("A"), 1);
    } else {
      EXPECT_TRUE(from.as_string()->bytes.empty());
      from.as_string_mut()->bytes = "again";
      EXPECT_EQ(from.as_string()->bytes, "again");
    }
  }
  EXPECT_NE(Object(Stream{}), Object(PdfString{}));
}

TEST(ObjectValues, ObjRefOrdersByNumberThenGeneration) {
  std::vector<ObjRef> refs = {{2, 0}, {1, 5}, {1, 0}};
  std::sort(refs.begin(), refs.end());
  EXPECT_EQ(refs, (std::vector<ObjRef>{{1, 0}, {1, 5}, {2, 0}}));
  // The same two numbers swapped must hash differently; a plain sum would give 1 for both.
  EXPECT_NE(std::hash<ObjRef>{}({1, 0}), std::hash<ObjRef>{}({0, 1}));
}

TEST(ByteRanges, InvalidRangesReadEmpty) {
  const auto buf = bytes::make_buffer({1, 2, 3, 4});
  // The end is exclusive: 1 to 3 covers the bytes at offsets 1 and 2.
  EXPECT_EQ(bytes::Bytes(buf, 1, 3).to_vec(), (std::vector<std::uint8_t>{2, 3}));
  const bytes::Bytes reversed(buf, 3, 1);
  const bytes::Bytes past_end(buf, 2, 9);
  const bytes::Bytes no_buffer(nullptr, 0, 4);
  for (const auto& b : {reversed, past_end, no_buffer}) {
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b, bytes::Bytes());
    // Empty ranges are equal whatever their buffer or offsets.
    EXPECT_EQ(b, bytes::Bytes(buf, 2, 2));
  }
}

TEST(ByteRanges, CopiesShareTheBuffer) {
  // Held by pointer so that the first stream can be destroyed while the copy lives on and keeps
  // the buffer alive alone.
  auto first = std::make_unique<Stream>(Stream::from_raw(Dict{}, {9, 8, 7}));
  const Stream copy = *first;
  EXPECT_EQ(copy.data.buf.get(), first->data.buf.get());
  EXPECT_EQ(copy.data.buf.use_count(), 2);
  first.reset();
  EXPECT_EQ(copy.data.to_vec(), (std::vector<std::uint8_t>{9, 8, 7}));
  EXPECT_EQ(copy.data.buf.use_count(), 1);
}

TEST(CosErrors, MessagesTable) {
  const std::vector<std::pair<CosError, std::string>> cases = {
      {CosError::not_pdf(), "not a PDF file (no %PDF- header)"},
      {CosError::syntax("unexpected byte 0x29", 3), "syntax error at byte 3: unexpected byte 0x29"},
      {CosError::missing_object(7), "object 7 is missing"},
      {CosError::not_dictionary({12, 0}), "object 12 0 R is not a dictionary"},
      {CosError::decode("unsupported filter: DCTDecode"),
       "stream data could not be decoded: unsupported filter: DCTDecode"},
      {CosError::password_required(), "the document is protected by a password"},
      {CosError::wrong_password(), "the password is incorrect"},
      {CosError::unsupported_security("revision 7"), "unsupported security: revision 7"},
      {CosError::poisoned(), "internal lock poisoned"},
      {CosError::read_only(),
       "this document was opened read-only with a decode limit and cannot be saved"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The row number is also the numeric value of the error kind, so a new error needs its row at
    // the matching position.
    EXPECT_EQ(static_cast<std::size_t>(cases[i].first.kind()), i);
    EXPECT_EQ(cases[i].first.message(), cases[i].second);
  }
}
