// The visible appearance of a signature: its layout in the box, its graphics, and the texts
// and pictures it refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/sign/pdf.hpp"
#include "folium/testing/cos_documents.hpp"
#include "identities.hpp"

namespace {

using namespace signing_tests;
namespace pdf = folium_sign::pdf;
namespace graphic = folium_sign::graphic;
using folium_cos::object::Stream;

// Draws signature appearances with pdf::appearance and compares the form stream that comes back,
// or the sentence that refuses the drawing. Fixture supplies a one-object document and a P-256
// certificate; a test fills SignOptions, calls draw with a rectangle and reads the result through
// content_of, bbox and text_lines. Drawing a picture adds objects to the fixture's document, so
// the table of graphics makes a new Fixture for each case and counts the objects before and after.
std::string content_of(const Stream& s) {
  auto plain = s.decoded();
  EXPECT_TRUE(plain);
  return plain ? std::string(plain->begin(), plain->end()) : std::string();
}

std::vector<double> bbox(const Stream& s) {
  std::vector<double> out;
  // The stream must have a BBox array of numbers: the lookups are dereferenced directly.
  for (const auto& v : *s.dict.get("BBox")->as_array()) out.push_back(*v.as_f64());
  return out;
}

// The lines of the content that draw text, in order.
std::vector<std::string> text_lines(const std::string& content) {
  std::vector<std::string> out;
  std::size_t at = 0;
  // A slice starts at the font name, not at the start of its line. If no newline follows, `end` is
  // npos: substr then takes the rest and the next find ends the loop.
  while ((at = content.find("/Helv ", at)) != std::string::npos) {
    const auto end = content.find('\n', at);
    out.push_back(content.substr(at, end - at));
    at = end;
  }
  return out;
}

struct Fixture {
  folium_cos::document::Document doc = folium_testing::open_objects({"<< /Type /Catalog >>"});
  x509::Certificate cert;
  // gtest's ASSERT macros can't be used in a constructor, so a failed make_id is recorded by
  // EXPECT and `cert` stays default-made.
  Fixture() {
    auto id = make_id(KeyKind::P256, "Ana Example");
    EXPECT_TRUE(id);
    if (id) cert = id->certificate;
  }
  std::expected<Stream, folium_sign::SignError> draw(const std::array<double, 4>& rect,
                                                      const pdf::SignOptions& o) {
    return pdf::appearance(doc, rect, "Ana Example", cert, o);
  }
};

// All bytes 255 make opaque white RGBA pixels; index 3 is the alpha byte of the first pixel. The
// size_t factor comes first so that the product isn't computed in 32 bits.
graphic::Image image(std::uint32_t w, std::uint32_t h, bool one_transparent = false) {
  std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4, 255);
  if (one_transparent) rgba[3] = 0;
  return graphic::Image{w, h, folium_cos::bytes::make_buffer(std::move(rgba))};
}

TEST(SignatureAppearance, Layout) {
  Fixture f;
  pdf::SignOptions o;
  o.date = "D:20240315143000Z";
  o.show_reason = o.show_location = o.show_subject = false;
  auto drawn = f.draw({10, 20, 210, 70}, o);
  ASSERT_TRUE(drawn) << drawn.error().message();
  // The box is moved to the origin: 210 - 10 = 200 wide and 70 - 20 = 50 high.
  EXPECT_EQ(bbox(*drawn), (std::vector<double>{0, 0, 200, 50}));
  EXPECT_EQ(drawn->dict.name("Subtype"), "Form");
  EXPECT_EQ(drawn->dict.name("Filter"), "FlateDecode");
  const auto lines = text_lines(content_of(*drawn));
  // The name block on the left from x = m = 3, then the heading, the name and the date
  // (wrapped to the right half) from x = 103.
  ASSERT_GE(lines.size(), 4u) << content_of(*drawn);
  EXPECT_NE(lines[0].find(" Tm (Ana Example) Tj"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("1 0 0 1 3 "), std::string::npos) << lines[0];
  std::string right;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find("1 0 0 1 103 "), std::string::npos) << lines[i];
    const auto open = lines[i].find(" Tm (");
    // " Tm (" is five characters long, so open + 5 is the first character of the drawn string. The
    // bars keep the wrapped pieces apart in the comparison.
    right += lines[i].substr(open + 5, lines[i].rfind(") Tj") - open - 5) + "|";
  }
  EXPECT_EQ(right, "Digitally signed by|Ana Example|Date: 2024.03.15|14:30:00 Z|");

  // Without labels the empty heading goes and the name comes first.
  o.show_labels = false;
  const auto plain = text_lines(content_of(*f.draw({0, 0, 200, 50}, o)));
  ASSERT_GE(plain.size(), 3u);
  EXPECT_NE(plain[1].find("(Ana Example)"), std::string::npos) << plain[1];
  EXPECT_NE(plain[2].find("(2024.03.15"), std::string::npos) << plain[2];

  // A box of height 1 (or less) is invisible, whatever it would have shown.
  o.reason = "Αιτία";
  o.show_reason = true;
  // The same options draw an empty content stream here, and the BBox still reports the real 100 by
  // 1 box.
  auto invisible = f.draw({0, 0, 100, 1}, o);
  ASSERT_TRUE(invisible);
  EXPECT_EQ(content_of(*invisible), "");
  EXPECT_EQ(bbox(*invisible), (std::vector<double>{0, 0, 100, 1}));
}

TEST(SignatureAppearance, RefusedTexts) {
  Fixture f;
  pdf::SignOptions o;
  o.reason = "Aprovação ć";
  auto refused = f.draw({0, 0, 200, 50}, o);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), folium_sign::SignError::Kind::Unsupported);
  const std::string m = refused.error().message();
  // rfind with position 0 can match only at the start, which makes this a prefix test. Of the
  // accented letters just ć is named; ç and ã pass.
  EXPECT_EQ(m.rfind("not supported: the standard fonts can't draw \"ć\" (U+0107) in the reason of "
                    "the visible signature",
                    0),
            0u)
      << m;
  EXPECT_NE(m.find("; sign without a visible appearance, or leave the reason out of it"),
            std::string::npos);
  // The reason keeps its text, but a reason that isn't shown isn't refused.
  o.show_reason = false;
  EXPECT_TRUE(f.draw({0, 0, 200, 50}, o));
}

TEST(SignatureAppearance, Graphics) {
  struct Case {
    std::string what;
    graphic::Graphic g;
    std::string error;      // empty: drawn
    std::string contains;   // in the content when drawn
    std::size_t added = 0;  // objects added to the document
  };
  // One stroke of a single point, the shortest input that still draws something.
  graphic::Strokes dot{{{{5, 5}}}};
  graphic::Outline thin{{{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}}}};
  graphic::Outline triangle{{{{0, 0}, {10, 0}, {5, 10}}}};
  graphic::Strokes nan{{{{0, 0}, {std::nan(""), 1}}}};
  graphic::Strokes empty{{}};
  graphic::Strokes many{{std::vector<graphic::Point>(300001, {1, 1})}};
  // 8192 x 2049 is one row more than 8192 x 2048 = 16777216 pixels, while the side is still within
  // its limit. The opaque picture keeps its 2:1 shape at 70.4 x 35.2 and is centred: (150 - 70.4)
  // / 2 = 39.8 and (40 - 35.2) / 2 = 2.4. A single transparent pixel costs a second object.
  const std::vector<Case> cases = {
      {"a dot", dot, "", "m\n", 0},
      {"two-point outlines", thin, "has no outline that encloses anything", "", 0},
      {"a triangle", triangle, "", "h\nf*\nQ\n", 0},
      {"not a number", nan, "has a point that isn't a number", "", 0},
      {"no point", empty, "is empty", "", 0},
      {"too many points", many, "has 300001 points; at most 300000", "", 0},
      {"too many pixels", image(8192, 2049), "image is 8192 x 2049 pixels; at most 8192 per side and 16 megapixels", "", 0},
      {"pixels of the wrong size", graphic::Image{2, 2, folium_cos::bytes::make_buffer({1, 2, 3})},
       "image's pixels don't match its size", "", 0},
      {"an opaque picture", image(100, 50), "", "q 70.4 0 0 35.2 39.8 2.4 cm /Im1 Do Q\n", 1},
      {"a transparent pixel", image(100, 50, true), "", "/Im1 Do", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    pdf::SignOptions o;
    // With the name and date off, the content checks look at the graphic alone.
    o.show_name = o.show_date = false;
    o.graphic = c.g;
    const auto before = f.doc.modified_objects().size();
    auto drawn = f.draw({0, 0, 150, 40}, o);
    if (!c.error.empty()) {
      ASSERT_FALSE(drawn);
      EXPECT_EQ(drawn.error().message(), "the signature graphic " + c.error);
      continue;
    }
    ASSERT_TRUE(drawn) << drawn.error().message();
    const std::string content = content_of(*drawn);
    EXPECT_NE(content.find(c.contains), std::string::npos) << content;
    // The difference is taken because the fixture's document may already count modified objects.
    EXPECT_EQ(f.doc.modified_objects().size() - before, c.added);
    const bool picture = std::holds_alternative<graphic::Image>(c.g);
    EXPECT_EQ(drawn->dict.get("Resources")->as_dict()->contains("XObject"), picture);
  }
  // A dot is a line from its point to itself.
  Fixture f;
  pdf::SignOptions o;
  o.show_name = o.show_date = false;
  o.graphic = dot;
  const std::string content = content_of(*f.draw({0, 0, 150, 40}, o));
  // The first " m" operator ends the line that holds the start point. rfind gives npos if that
  // line is the first one, and npos + 1 wraps to 0, the right start.
  const auto m = content.find(" m\n");
  const auto start = content.rfind('\n', m) + 1;
  const std::string point = content.substr(start, m - start);
  EXPECT_NE(content.find("\n" + point + " l\n"), std::string::npos) << content;
  // The big square picture is drawn.
  o.graphic = image(4096, 4096);
  // 4096 x 4096 is 16777216 pixels, exactly the most that is accepted.
  EXPECT_TRUE(f.draw({0, 0, 150, 40}, o));
}

}  // namespace
