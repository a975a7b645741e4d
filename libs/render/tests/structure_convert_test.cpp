// Copying object-layer objects into the structure model.

#include <gtest/gtest.h>

#include "folium/cos/object.hpp"
#include "folium/render/structure/structure.hpp"

namespace {

namespace cos = folium_cos::object;
namespace st = folium_render::structure;

// Each pass moves the value built so far into a new one-element array, so `inner` ends up under
// exactly `levels` arrays. With 0 levels it comes back bare.
cos::Object nested_arrays(int levels, cos::Object inner) {
  cos::Object o = std::move(inner);
  for (int i = 0; i < levels; ++i) o = cos::Object(cos::Array{std::move(o)});
  return o;
}

cos::Object nested_dicts(int levels, cos::Object inner) {
  cos::Object o = std::move(inner);
  // Same scheme as nested_arrays, but each level is a dictionary whose single key K holds the
  // previous value.
  for (int i = 0; i < levels; ++i) {
    cos::Dict d;
    d.set("K", std::move(o));
    o = cos::Object(std::move(d));
  }
  return o;
}

// The tests compare the whole message, so rewording it in the converter means changing it here
// too.
const std::string NESTING =
    "object graph traversal reached the nesting-depth limit, may indicate a reference cycle";

TEST(StructureConvert, ScalarsKeepTheirValuesAndForms) {
  EXPECT_EQ(*st::convert(cos::Object(cos::Null{}), 0), st::Object(st::Null{}));
  EXPECT_EQ(*st::convert(cos::Object(true), 0), st::Object(true));
  // This is -(2^53 + 1), which a double cannot hold: a detour through floating point would give
  // -9007199254740992 and fail here.
  EXPECT_EQ(*st::convert(cos::Object(std::int64_t{-9007199254740993}), 0),
            st::Object(std::int64_t{-9007199254740993}));
  // A real comes out as the nearest 32-bit value.
  auto real = st::convert(cos::Object(0.1), 0);
  ASSERT_TRUE(real && real->as_real());
  EXPECT_EQ(*real->as_real(), 0.1f);
  // Widening 0.1f to double gives about 0.10000000149, so this check fails if the value kept its
  // full double precision.
  EXPECT_NE(static_cast<double>(*real->as_real()), 0.1);

  // The flag beside the bytes has to survive as well as the bytes. \xFF is not valid UTF-8, so any
  // text conversion on the way would show.
  auto hex = st::convert(cos::Object(cos::PdfString{"\x01\xFF", true}), 0);
  EXPECT_EQ(*hex, st::Object(st::String{"\x01\xFF", true}));
  auto lit = st::convert(cos::Object(cos::PdfString{"abc", false}), 0);
  EXPECT_EQ(*lit, st::Object(st::String{"abc", false}));
  EXPECT_EQ(*st::convert(cos::Object::name("A B"), 0), st::Object::name("A B"));
  EXPECT_EQ(*st::convert(cos::Object(cos::ObjRef{12, 3}), 0), st::Object(st::ObjId{12, 3}));
}

TEST(StructureConvert, NestingStopsAtItsLimit) {
  // 100 arrays put the integer at depth 100: accepted; one more is refused.
  auto ok = st::convert(nested_arrays(100, cos::Object(7)), 0);
  ASSERT_TRUE(ok.has_value());
  const st::Object* at = &*ok;
  // Each step peels off one array, so after 100 steps `at` points at the integer itself.
  for (int i = 0; i < 100; ++i) at = &at->as_array()->front();
  EXPECT_EQ(*at, st::Object(7));

  auto deep = st::convert(nested_arrays(101, cos::Object(7)), 0);
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().message(), NESTING);

  // A dictionary level counts twice: 50 levels put the value at depth 100.
  EXPECT_TRUE(st::convert(nested_dicts(50, cos::Object(1)), 0).has_value());
  // 51 levels would put the integer at depth 102, past the limit of 100.
  EXPECT_EQ(st::convert(nested_dicts(51, cos::Object(1)), 0).error().message(), NESTING);
  // The trailer is converted as a dictionary at depth 0: its values sit at depth 1.
  cos::Dict trailer;
  trailer.set("Deep", nested_arrays(99, cos::Object(1)));
  EXPECT_TRUE(st::convert_dict(trailer, 0).has_value());
  // One level for the trailer plus 99 arrays makes depth 100, which was accepted above; with 100
  // arrays the integer would sit at depth 101.
  trailer.set("Deep", nested_arrays(100, cos::Object(1)));
  EXPECT_FALSE(st::convert_dict(trailer, 0).has_value());
}

TEST(StructureConvert, StreamsCarryTheirStoredBytesAndLength) {
  auto buf = folium_cos::bytes::make_buffer(
      std::vector<std::uint8_t>{'x', 'x', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'x'});
  struct Case {
    const char* what;
    cos::Object length;
    std::size_t start, end;
    std::string data;
  };
  // The buffer holds 10 bytes and ranges are half-open, so 2 to 9 covers the seven letters between
  // the x's. An end of 11 lies past the buffer and 9 to 2 runs backwards: both convert to a stream
  // with no data instead of an error.
  const Case cases[] = {
      {"direct wrong length", cos::Object(99), 2, 9, "abcdefg"},
      {"length by reference", cos::Object(cos::ObjRef{4, 0}), 2, 9, "abcdefg"},
      {"range past the buffer", cos::Object(3), 2, 11, ""},
      {"range reversed", cos::Object(3), 9, 2, ""},
  };
  for (const auto& c : cases) {
    cos::Dict d;
    // The letters are not valid Flate data, so getting them back unchanged shows that conversion
    // copies the stored bytes without decoding them.
    d.set("Filter", cos::Object::name("FlateDecode"));
    d.set("Length", c.length);
    d.set("Z", cos::Object(1));
    cos::Stream s{d, folium_cos::bytes::Bytes(buf, c.start, c.end)};
    auto out = st::convert(cos::Object(std::move(s)), 0);
    ASSERT_TRUE(out && out->as_stream()) << c.what;
    const auto* os = out->as_stream();
    EXPECT_EQ(std::string(os->data.begin(), os->data.end()), c.data) << c.what;
    // /Length is rewritten from the bytes actually copied: 99 and the reference 4 0 both become 7,
    // and the 3 of the two bad ranges becomes 0.
    EXPECT_EQ(*os->dict.get("Length"), st::Object(static_cast<std::int64_t>(c.data.size())))
        << c.what;
    // /Length keeps its place among the keys.
    ASSERT_EQ(os->dict.size(), 3u);
    EXPECT_EQ(os->dict.pairs()[1].first, "Length") << c.what;
  }
}

TEST(StructureConvert, ReferencesAreKeptNotFollowed) {
  // A dictionary that names itself converts: nothing is followed.
  cos::Dict d;
  d.set("Self", cos::Object(cos::ObjRef{5, 0}));
  d.set("Arr", cos::Object(cos::Array{cos::Object(cos::ObjRef{5, 0})}));
  auto out = st::convert_dict(d, 0);
  ASSERT_TRUE(out.has_value());
  // Object 5 is not supplied anywhere, so the conversion has nothing to look up: the reference
  // just turns into the model's own id with the same number and generation.
  EXPECT_EQ(*out->get("Self"), st::Object(st::ObjId{5, 0}));
  EXPECT_EQ(out->pairs()[0].first, "Self");
  EXPECT_EQ(out->pairs()[1].first, "Arr");
}

TEST(StructureModel, DictionariesKeepOrderAndReplaceInPlace) {
  st::Dict d;
  for (int i = 0; i < 100; ++i) d.set("K" + std::to_string(i), i);
  // Setting a key that exists must change its value and nothing else: the size stays 100 and K3
  // stays at position 3.
  d.set("K3", 300);
  d.set("K70", 7000);
  ASSERT_EQ(d.size(), 100u);
  EXPECT_EQ(d.pairs()[3].first, "K3");
  EXPECT_EQ(*d.get("K3"), st::Object(300));
  EXPECT_EQ(*d.get("K70"), st::Object(7000));
  EXPECT_EQ(d.get("K100"), nullptr);
  // The copy has to own its entries: writing K0 in it leaves 0 in the original, and a late key
  // such as K99 must still be found through the copy.
  st::Dict copy = d;
  copy.set("K0", -1);
  EXPECT_EQ(*d.get("K0"), st::Object(0));
  EXPECT_EQ(*copy.get("K0"), st::Object(-1));
  EXPECT_EQ(*copy.get("K99"), st::Object(99));
}

}  // namespace
