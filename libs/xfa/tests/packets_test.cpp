// Finding the XFA entry and joining its packets, decoding single packets, and the nesting
// pre-scan.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/xfa/packets.hpp"
#include "xfa_fixtures.hpp"

namespace {

using namespace xfa_fixtures;
using folium_xfa::xml_nesting_depth;
using folium_xfa::packets::decode;
using folium_xfa::packets::encode;
using folium_xfa::packets::PacketEncoding;
using folium_xfa::packets::read_packets;

const std::string kTemplate = "<template><subform name=\"f\"/></template>";
const std::string kData = "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"/>";

// The builders capture nothing, so the lambdas below convert to a plain function pointer. Each
// gets the document because the streams it refers to have to be added to the same store that is
// read afterwards.
struct ArrayCase {
  const char* what;
  // Builds the XFA value inside the document.
  Object (*xfa)(FormDoc&);
  std::optional<std::string> text;  // none: no packets at all
};

TEST(ReadPackets, JoinsTheEntryAsItsShapeSays) {
  const std::vector<ArrayCase> cases = {
      {"named pairs, each text followed by a line feed",
       [](FormDoc& d) -> Object {
         return FormDoc::pairs(d, {{"template", kTemplate}, {"datasets", kData}});
       },
       kTemplate + "\n" + kData + "\n"},
      {"an array starting with an unnamed stream",
       [](FormDoc& d) -> Object {
         // A stream does not need a name before it. The array is therefore not read in fixed steps
         // of two, which would take the name "datasets" for the second stream here.
         Array a{d.store.add(raw_stream(kTemplate)), name_string("datasets"),
                 d.store.add(raw_stream(kData))};
         return a;
       },
       kTemplate + "\n" + kData + "\n"},
      {"a trailing name ends the array without error",
       [](FormDoc& d) -> Object {
         Array a = FormDoc::pairs(d, {{"template", kTemplate}});
         // A name with no stream after it adds nothing to the text, not even a line feed.
         a.push_back(name_string("postamble"));
         return a;
       },
       kTemplate + "\n"},
      {"a number where a stream should be is skipped",
       [](FormDoc& d) -> Object {
         // The number takes the place of preamble's stream. Reading has to pick up again at the
         // next name, or the template that follows would be lost.
         Array a{name_string("preamble"), Object(std::int64_t{7})};
         Array rest = FormDoc::pairs(d, {{"template", kTemplate}});
         a.insert(a.end(), rest.begin(), rest.end());
         return a;
       },
       kTemplate + "\n"},
      {"a single XDP stream is taken unchanged",
       [](FormDoc& d) -> Object {
         // A single stream is not a list of packets, so no line feed is added after it.
         return d.store.add(raw_stream("<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">" +
                                       kTemplate + "</xdp:xdp>"));
       },
       "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">" + kTemplate + "</xdp:xdp>"},
      {"a compressed stream is decoded",
       [](FormDoc& d) -> Object { return d.store.add(flate_stream(kTemplate)); }, kTemplate},
      {"a template only under a prefix gives an empty text",
       [](FormDoc& d) -> Object {
         // The name of the pair is "template", but the element inside carries a prefix. The
         // outcome is an empty text and not an absent result, so the entry still counts as found.
         return FormDoc::pairs(d, {{"template", "<t:template xmlns:t=\"urn:x\"/>"}});
       },
       ""},
      {"an empty array", [](FormDoc&) -> Object { return Array{}; }, ""},
      {"a number as the whole entry", [](FormDoc&) -> Object { return std::int64_t{3}; }, ""},
  };
  for (const auto& c : cases) {
    FormDoc doc(std::nullopt);
    // The value is built before the form's dictionary is opened for change, because building it
    // adds streams to the same store.
    Object xfa = c.xfa(doc);
    (void)doc.store.update_dict(doc.form.num, doc.form.gen,
                                [&](Dict& d) { d.set("XFA", std::move(xfa)); });
    const auto read = read_packets(doc.store);
    ASSERT_TRUE(read.has_value()) << c.what << ": " << read.error().message();
    // Two layers are checked in turn: the outer one tells an error from success, and the inner one
    // tells an XFA entry that was found from none at all. An empty text still means found.
    ASSERT_TRUE(read->has_value()) << c.what;
    EXPECT_EQ((*read)->text, *c.text) << c.what;
  }
}

TEST(ReadPackets, AMissingOrMalformedWayToTheEntryIsNoPackets) {
  {
    FormDoc doc(std::nullopt);  // an AcroForm without XFA
    EXPECT_EQ(read_packets(doc.store).value(), std::nullopt);
  }
  {
    FormDoc doc(raw_stream(kTemplate));
    // The catalog is copied out before the trailer is changed. It keeps its AcroForm, so the
    // lookup fails for the directness of Root alone.
    Dict catalog = *doc.store.get(doc.catalog.num)->as_dict();
    doc.store.trailer.set("Root", std::move(catalog));  // a direct dictionary
    EXPECT_EQ(read_packets(doc.store).value(), std::nullopt);
  }
  {
    Document empty;
    EXPECT_EQ(read_packets(empty).value(), std::nullopt);
  }
  {
    FormDoc doc(raw_stream(kTemplate));
    (void)doc.store.update_dict(doc.catalog.num, doc.catalog.gen,
                                [](Dict& d) { d.set("AcroForm", std::int64_t{1}); });
    EXPECT_EQ(read_packets(doc.store).value(), std::nullopt);
  }
}

TEST(ReadPackets, TheCatalogsBooleanDecidesNeedsRenderingFirst) {
  struct Case {
    std::optional<Object> catalog, form;
    bool expected;
  };
  // A boolean in the catalog decides even when it is false, so false over a form's true stays
  // false. A value of another type, such as the name "true", is passed over and the form is asked
  // instead. In the form too, the number 1 does not count as true.
  const std::vector<Case> cases = {
      {Object(false), Object(true), false},       {Object(true), Object(false), true},
      {Object::name("true"), Object(true), true}, {std::nullopt, Object(true), true},
      {std::nullopt, std::int64_t{1}, false},     {std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    FormDoc doc(Array{}, c.catalog, c.form);
    EXPECT_EQ(read_packets(doc.store).value()->needs_rendering, c.expected);
  }
}

TEST(ReadPackets, HasFieldsWhenFieldsIsANonEmptyArray) {
  // What the array holds is not looked at: the number 1 is no field reference, yet it makes the
  // array non-empty and the flag true.
  FormDoc with(Array{}, std::nullopt, std::nullopt, Array{Object(std::int64_t{1})});
  FormDoc empty(Array{}, std::nullopt, std::nullopt, Array{});
  FormDoc none(Array{});
  EXPECT_TRUE(read_packets(with.store).value()->has_fields);
  EXPECT_FALSE(read_packets(empty.store).value()->has_fields);
  EXPECT_FALSE(read_packets(none.store).value()->has_fields);
}

TEST(ReadPackets, RefusesPast64MegabytesInAll) {
  const std::size_t mib = 1024 * 1024;
  struct Case {
    std::vector<std::size_t> sizes;
    bool refused;
  };
  // The limit applies to the sum and not to each stream: 40 and 40 are refused together although
  // each would fit. Exactly 64 MiB is accepted, so the line feeds added when packets are joined
  // are not counted against it.
  const std::vector<Case> cases = {
      {{40 * mib, 40 * mib}, true},
      {{32 * mib, 32 * mib}, false},  // exactly 67,108,864 bytes
      {{32 * mib, 32 * mib, 1}, true},
  };
  for (const auto& c : cases) {
    FormDoc doc(std::nullopt);
    Array a;
    for (std::size_t size : c.sizes) {
      std::string text(size, ' ');
      // Overwrites the start of the filler so that the text begins like a template. For the size
      // of 1, the single character is replaced by nine, so that stream holds 9 bytes; any size
      // above 0 would take the sum past the limit.
      text.replace(0, 9, "<template");
      a.push_back(name_string("template"));
      a.push_back(doc.store.add(raw_stream(text)));
    }
    (void)doc.store.update_dict(doc.form.num, doc.form.gen, [&](Dict& d) { d.set("XFA", a); });
    const auto read = read_packets(doc.store);
    EXPECT_EQ(!read.has_value(), c.refused);
    if (!read) {
      EXPECT_EQ(read.error().message(), "the XFA packets are larger than 64 MB");
    }
  }
}

TEST(ReadPackets, AStreamThatDoesNotDecodeFailsWithTheObjectLayersError) {
  Dict unknown;
  unknown.set("Filter", Object::name("NoSuchDecode"));
  const std::vector<std::pair<const char*, Object>> cases = {
      {"an unsupported filter", Stream::from_raw(unknown, {1, 2, 3, 4, 5})},
      {"one stream past 64 MiB once decoded",
       Stream::flate(Dict{}, std::string(folium_xfa::packets::kMaxPacketBytes + 1, ' '))},
  };
  for (const auto& [what, stream] : cases) {
    FormDoc doc(std::nullopt);
    // A readable template stands before the failing stream. The read still fails as a whole and
    // does not return the part that was decoded.
    const ObjRef ok = doc.store.add(raw_stream(kTemplate));
    const ObjRef bad = doc.store.add(stream);
    (void)doc.store.update_dict(doc.form.num, doc.form.gen, [&](Dict& f) {
      f.set("XFA", Array{name_string("template"), ok, name_string("datasets"), bad});
    });
    const auto read = read_packets(doc.store);
    ASSERT_FALSE(read.has_value()) << what;
    EXPECT_EQ(read.error().kind(), folium_xfa::XfaError::Kind::Cos) << what;
    EXPECT_TRUE(read.error().message().starts_with("stream data could not be decoded"))
        << read.error().message();
  }
}

// Takes ints so that characters and hex values above 7F can be mixed in one list; each is cut down
// to a byte.
std::vector<std::uint8_t> bytes(std::initializer_list<int> list) {
  std::vector<std::uint8_t> out;
  for (int b : list) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

std::vector<std::uint8_t> utf16le(std::u16string_view units, bool bom) {
  std::vector<std::uint8_t> out;
  if (bom) out = {0xFF, 0xFE};
  for (char16_t u : units) {
    // The low byte goes first: U+003C becomes 3C 00. The mark FF FE is U+FEFF written in the same
    // order.
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return out;
}

TEST(PacketDecode, StrictlyByItsMarkAndRoundTripsThroughEncode) {
  using K = PacketEncoding::Kind;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> in;
    std::optional<std::string> text;
    PacketEncoding encoding;
  };
  // Without a mark, the zero byte beside a leading "<" gives the byte order: 00 3C is big-endian
  // and 3C 00 little-endian. The pair D83D DE00 joins into one character: 3D times 400 plus 200
  // plus 10000, in hex, is 1F600. Input with neither sign, including no bytes or a single one, is
  // taken as UTF-8.
  const std::vector<Case> cases = {
      {"UTF-16LE after FF FE",
       utf16le(u"<a>\u00e9</a>", true),
       "<a>\u00e9</a>",
       {K::Utf16Le, true}},
      {"UTF-16BE after FE FF",
       bytes({0xFE, 0xFF, 0x00, 0x3C, 0xD8, 0x3D, 0xDE, 0x00}),
       "<\U0001F600",
       {K::Utf16Be, true}},
      {"UTF-16BE from a bare <", bytes({0x00, 0x3C, 0x00, 0x61}), "<a", {K::Utf16Be, false}},
      {"UTF-16LE from a bare <", bytes({0x3C, 0x00, 0x61, 0x00}), "<a", {K::Utf16Le, false}},
      {"UTF-8 after its mark",
       bytes({0xEF, 0xBB, 0xBF, '<', 'a', '/', '>'}),
       "<a/>",
       {K::Utf8, true}},
      {"plain UTF-8", bytes({'<', 'b', 0xC3, 0xA9}), "<b\u00e9", {K::Utf8, false}},
      {"no bytes", {}, "", {K::Utf8, false}},
      {"one byte", bytes({'x'}), "x", {K::Utf8, false}},
      {"a stray low surrogate", utf16le(u"<a>\xDC00</a>", true), std::nullopt, {}},
      {"a high surrogate at the end", utf16le(u"<a\xD800", true), std::nullopt, {}},
      {"an odd UTF-16 length", bytes({0xFF, 0xFE, 0x3C}), std::nullopt, {}},
      {"invalid UTF-8", bytes({'<', 0xC3}), std::nullopt, {}},
      {"invalid UTF-8 after the mark", bytes({0xEF, 0xBB, 0xBF, 0xFF}), std::nullopt, {}},
  };
  for (const auto& c : cases) {
    const auto got = decode(c.in);
    ASSERT_EQ(got.has_value(), c.text.has_value()) << c.what;
    // Refused input has no text or encoding to check further.
    if (!got) continue;
    EXPECT_EQ(got->first, *c.text) << c.what;
    EXPECT_EQ(got->second, c.encoding) << c.what;
    // The encoding remembers whether there was a mark, so encoding gives back the same bytes, with
    // the mark where there was one and without it where there was none.
    EXPECT_EQ(encode(got->first, got->second), c.in) << c.what;
  }
}

TEST(PacketDecode, LenientReadingReplacesWhatStrictDecodingRefuses) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
    std::string text;
  };
  // One U+FFFD stands for each bad unit and reading goes on after it. In the second case the
  // unpaired high surrogate is replaced but the "x" behind it is kept, not swallowed as the
  // missing half of the pair.
  const std::vector<Case> cases = {
      {"a stray low surrogate in UTF-16LE", utf16le(u"<template>\xDC00</template>", true),
       "<template>\uFFFD</template>"},
      {"a high surrogate before a plain unit", utf16le(u"<template>\xD800x", true),
       "<template>\uFFFDx"},
      {"invalid UTF-8 behind its mark",
       [] {
         std::vector<std::uint8_t> v = bytes({0xEF, 0xBB, 0xBF});
         for (char c : std::string("<template>")) v.push_back(static_cast<std::uint8_t>(c));
         v.push_back(0xFF);
         return v;
       }(),
       "<template>\uFFFD"},
  };
  for (const auto& c : cases) {
    FormDoc doc(std::nullopt);
    const ObjRef s = doc.store.add(
        Stream::from_raw(Dict{}, std::vector<std::uint8_t>(c.data.begin(), c.data.end())));
    (void)doc.store.update_dict(doc.form.num, doc.form.gen, [&](Dict& d) { d.set("XFA", s); });
    // Goes through read_packets, which accepts a damaged stream that decode on its own would
    // refuse.
    EXPECT_EQ(read_packets(doc.store).value()->text, c.text) << c.what;
  }
}

TEST(NestingDepth, CountsOnlyElementsOutsideMarkupThatIsNotAnElement) {
  struct Case {
    std::string text;
    std::size_t depth;
  };
  // The depth is the largest number of elements open at once, and an element that closes itself
  // counts for its own moment: a, c and d make 3 in the first case. A stray end tag does not take
  // the count below 0, so "</a></a><b>" gives 1. A slash inside quotes does not close a tag, a
  // comment left open swallows the rest, and a lone "<" counts as one level.
  const std::vector<Case> cases = {
      {"<a><b/><c><d/></c></a>", 3},
      {"<a><!-- <b><c> --></a>", 1},
      {"<a attr=\"x>y\"><b></b></a>", 2},
      {"</a></a><b>", 1},
      {"<a><![CDATA[<b><c>]]></a>", 1},
      {"<?xml version=\"1.0\"?><a><?pi <b>?></a>", 1},
      {"<!DOCTYPE a><a/>", 1},
      {"<a><b attr='/'>", 2},
      {"<a><b /  >", 2},
      {"<a><!-- never closed <b>", 1},
      {"", 0},
      {"no markup", 0},
      {"<", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(xml_nesting_depth(c.text), c.depth) << c.text;
}

TEST(NestingDepth, AMillionLevelsAreMeasuredWithoutATree) {
  std::string text;
  const std::size_t levels = 1000000;
  // Each level takes seven bytes, three for the start tag and four for the end tag.
  text.reserve(levels * 7);
  for (std::size_t i = 0; i < levels; ++i) text += "<a>";
  for (std::size_t i = 0; i < levels; ++i) text += "</a>";
  EXPECT_EQ(xml_nesting_depth(text), levels);
}

}  // namespace
