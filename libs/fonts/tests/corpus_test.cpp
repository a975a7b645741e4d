// Every font dictionary of the real-world corpus gives metrics without faults, and
// text that a font encodes decodes back to itself.

#include <gtest/gtest.h>

#include "folium/cos/document.hpp"
#include "folium/fonts/metrics.hpp"
#include "folium/testing/tools.hpp"

namespace fp = folium_fonts::pdf;
using folium_cos::document::Document;

TEST(FontCorpus, EveryFontReadsAndRoundTrips) {
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  // One string holding each byte value once. A font with one-byte codes sees its whole code space
  // in it, while one that reads two-byte codes would see the 128 pairs 0x0001, 0x0203 and so on.
  std::string all_bytes;
  for (int b = 0; b < 256; ++b) all_bytes.push_back(static_cast<char>(b));
  int fonts = 0;
  int round_trips = 0;
  for (const auto& path : files) {
    const std::string data = folium_testing::read_file(path);
    auto doc = Document::open(
        folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(data.begin(), data.end())));
    if (!doc) continue;
    for (const auto& item : doc->scan_objects()) {
      const auto* dict = item.object->dict_view();
      if (!dict) continue;
      const auto* type = dict->get("Type");
      if (!type || type->as_name() != "Font") continue;
      const auto m = fp::Metrics::from_dict(*doc, *dict);
      ++fonts;
      const std::string text = m.decode(all_bytes);
      for (const auto& code : m.codes(all_bytes)) {
        const double w = m.width(code.code);
        EXPECT_TRUE(w == w) << path.filename() << " " << item.ref.num;  // never NaN
      }
      // An empty result is no failure, since a font need not be able to encode its whole decoded
      // text. The count of successes is checked at the end instead. The comparison is on text, not
      // bytes, because two codes may decode to the same character and encoding can pick either.
      if (const auto again = m.encode(text)) {
        ++round_trips;
        EXPECT_EQ(m.decode(*again), text) << path.filename() << " font " << item.ref.num;
      }
      // Character by character: whatever encodes must decode to itself.
      for (std::size_t pos = 0, n = 0; pos < text.size() && n < 64; ++n) {
        // The lead byte gives the length of the UTF-8 sequence, so 0xD0 takes two bytes and 0xE2
        // three. At most 64 characters are tried per font.
        std::size_t len = 1;
        const auto lead = static_cast<unsigned char>(text[pos]);
        if (lead >= 0xF0)
          len = 4;
        else if (lead >= 0xE0)
          len = 3;
        else if (lead >= 0xC0)
          len = 2;
        const std::string one = text.substr(pos, len);
        pos += len;
        if (const auto b = m.encode(one)) {
          EXPECT_EQ(m.decode(*b), one) << path.filename() << " font " << item.ref.num;
        }
      }
    }
  }
  // Skipped files and fonts report nothing, so these floors keep the test from passing without
  // having compared anything.
  EXPECT_GT(fonts, 20);
  EXPECT_GT(round_trips, 0);
}

TEST(FontCorpus, FontsOfADocumentResolveThroughIt) {
  using folium_cos::object::Object;
  Document doc = Document::new_empty();
  const auto tu =
      doc.add(Object(folium_cos::object::Stream::flate({}, "beginbfchar <41> <0416> endbfchar")));
  // The widths and the ToUnicode map are separate objects, so the metrics must follow references
  // through the document to see them.
  const auto widths = doc.add(Object(folium_cos::object::Array{Object(640)}));
  folium_cos::object::Dict font;
  font.set("Type", Object::name("Font"));
  font.set("Subtype", Object::name("TrueType"));
  font.set("FirstChar", 65);
  font.set("Widths", Object(widths));
  font.set("ToUnicode", Object(tu));
  const auto m = fp::Metrics::from_dict(doc, font);
  // Code 0x41 is mapped to U+0416, which is D0 96 in UTF-8. Code 0x42 has no entry in the map and
  // falls back to its plain letter.
  EXPECT_EQ(m.decode("AB"),
            "\xD0\x96"
            "B");
  // Widths count in thousandths of the text unit: 640 / 1000 = 0.64, found at index 65 - FirstChar
  // = 0.
  EXPECT_DOUBLE_EQ(m.width(65), 0.64);
  EXPECT_EQ(m.encode("\xD0\x96"), "A");

  // A document read with a small decode limit keeps it for font streams.
  doc.decode_limit = 8;
  // The map is 33 bytes long when decoded, more than the limit of 8, so it goes unused and code
  // 0x41 reads as A rather than U+0416.
  EXPECT_EQ(fp::Metrics::from_dict(doc, font).decode("A"), "A");
}
