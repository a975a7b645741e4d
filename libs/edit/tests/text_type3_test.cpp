// Type3 fallback fonts: which text needs them, the refusals that build nothing, the glyph
// procedures, the fonts and their names, and the runs that show a text in them.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "folium/cos/utf8.hpp"
#include "folium/edit/text_type3.hpp"
#include "folium/fonts/loom.hpp"
#include "text_fixture.hpp"

namespace {

namespace text = folium_edit::text;
namespace loom = folium_fonts::loom;
using folium_cos::object::Dict;
using folium_cos::object::Object;

// Lets the cases spell characters as code points, including ones beyond U+FFFF such as U+2000B,
// where the bytes would be hard to read.
std::string utf8(char32_t c) {
  std::string s;
  folium_cos::utf8::append_utf8(s, c);
  return s;
}

// The machine's Japanese face as the only face, for the tests that draw glyphs.
class TextType3Faces : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running, so the tests may rely on the face being there.
  // Installing it alone makes names such as FLJp and the family name predictable.
  void SetUp() override {
    face_ = text::system_japanese_face();
    if (!face_) GTEST_SKIP() << "Noto Sans CJK JP (fonts-noto-cjk) is not installed";
    loom::install_faces_for_testing({*face_});
  }
  // The installed faces belong to no object and outlive a test, so the list is replaced here to
  // keep this face from reaching the next one. It runs after a skipped SetUp too.
  void TearDown() override { loom::install_faces_for_testing({}); }
  std::optional<loom::LoomFont> face_;
};

// The reference must lead to a stream that decodes: each step is dereferenced unchecked.
std::string stream_text(const folium_cos::document::Document& doc, const Object& ref) {
  const auto s = doc.resolve(ref);
  const auto bytes = s->as_stream()->decoded();
  return {bytes->begin(), bytes->end()};
}

// The euro sign is U+20AC, above Latin-1, and still needs no fallback, so the answer doesn't
// follow from the size of the code point. Among control characters, tab and line feed fall on
// different sides.
TEST(TextType3, WhichTextNeedsIt) {
  const struct {
    const char* text;
    bool want;
  } cases[] = {{"Plain ASCII\twith a tab", false}, {"caf\xC3\xA9 \xE2\x82\xAC", false},
               {"\xE3\x81\x82", true},             {"line\nfeed", true},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(text::needs_type3(c.text), c.want) << c.text;
}

TEST(TextType3, RefusalsBuildNothing) {
  // With no faces installed, the Hebrew letters and the Japanese kana both reach the missing-font
  // refusals, whatever the machine has.
  loom::install_faces_for_testing({});
  const std::string kHebrew =
      "this text needs Folium's Hebrew fallback font (Noto Sans Hebrew), which this build doesn't include (to "
      "build it in, set LOOM_FONTS_DIR to a loom-fonts checkout that has it)";
  // The order of the checks shows in the messages. U+05E9 with the point U+05C1 is refused for the
  // point although the Hebrew face is missing too, while the single character U+FB2A gets the
  // missing-font message.
  const struct {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"Hebrew with a point", utf8(0x05E9) + utf8(0x05C1),
       "Hebrew points (niqqud) can't be written into a PDF yet; type the text without them"},
      {"Hebrew letters", utf8(0x05E9) + utf8(0x05DC), kHebrew},
      {"a presentation form", utf8(0xFB2A), kHebrew},
      {"empty", "", "replacement text is empty"},
      {"no face", "\xE3\x81\x82",
       "this text needs Folium's Japanese fallback font, which this build doesn't include (official releases "
       "do; to build it in, set LOOM_FONTS_DIR to a loom-fonts checkout)"},
  };
  for (const auto& c : cases) {
    auto doc = text_fixture::page({""});
    Dict fonts = text_fixture::fonts(doc);
    // type3_font takes the dictionary by reference and adds fonts to it, so a copy from before the
    // call is needed to show that a refusal left it alone.
    const Dict before = fonts;
    const auto objects = doc.object_numbers().size();
    const auto made = text::type3_font(doc, fonts, c.text);
    ASSERT_FALSE(made) << c.what;
    EXPECT_EQ(made.error().message(), c.message) << c.what;
    EXPECT_EQ(doc.object_numbers().size(), objects) << c.what;
    EXPECT_EQ(fonts, before) << c.what;
  }
  loom::install_faces_for_testing({});
}

TEST(TextType3, ProceduresDrawTheOutline) {
  folium_fonts::script::GlyphOutline box;
  // Outlines are in em units and procedures in thousandths: x 0.1 becomes 100 and y 0.8 becomes
  // 800. The d1 line holds the advance, a zero, then the bounding box.
  box.polylines = {{{0.1, 0}, {0.9, 0}, {0.9, 0.8}, {0.1, 0.8}}};
  box.advance = 1.0;
  box.bounds = {0.1, 0, 0.9, 0.8};
  const auto [procedure, advance] = text::type3_procedure(box, U'A');
  EXPECT_EQ(procedure, "1000 0 100 0 900 800 d1\n100 0 m\n900 0 l\n900 800 l\n100 800 l\nh\nf\n");
  // The returned advance stays in em units, unlike the 1000 inside the procedure.
  EXPECT_EQ(advance, 1.0);

  // Greek keeps its own width: 0.05 em on either side of the ink.
  const auto [greek, greek_advance] = text::type3_procedure(box, U'\u03B1');
  // The ink runs from 0.1 to 0.9, so it is 0.8 wide and the advance becomes 0.05 + 0.8 + 0.05 =
  // 0.9. The outline moves left by 0.05, which puts the box at 50 to 850.
  EXPECT_EQ(greek.substr(0, greek.find('\n')), "900 0 50 0 850 800 d1");
  EXPECT_DOUBLE_EQ(greek_advance, 0.9);

  // With no polylines the box is written as zeros, even though bounds reaches 0.5. The advance is
  // kept, and the fill operator still ends the procedure.
  folium_fonts::script::GlyphOutline blank;
  blank.advance = 0.5;
  blank.bounds = {0, 0, 0.5, 0};
  EXPECT_EQ(text::type3_procedure(blank, U'\u3000').first, "500 0 0 0 0 0 d1\nf\n");
}

TEST(TextType3, RunsFollowTheFonts) {
  text::Type3Fallback f;
  f.names = {"FLJp", "FLJp1"};
  // Each character maps to an index into names and a one-byte code in that font. Codes repeat
  // between fonts: a and b are both 1.
  f.codes = {{U'a', {0, 1}}, {U'b', {1, 1}}, {U'c', {0, 2}}};
  const auto runs = text::type3_encode(f, "acba");
  ASSERT_TRUE(runs);
  // Neighbours in the same font share a run, so a and c join. Then b switches to FLJp1, and the
  // last a opens a second FLJp run, because runs keep the order of the text.
  const std::vector<text::Type3Run> want = {{"FLJp", "\x01\x02"}, {"FLJp1", "\x01"}, {"FLJp", "\x01"}};
  EXPECT_EQ(*runs, want);
  // One character without a code fails the whole text instead of being dropped, whereas empty text
  // succeeds with no runs.
  EXPECT_FALSE(text::type3_encode(f, "ax"));
  EXPECT_EQ(text::type3_encode(f, ""), std::vector<text::Type3Run>{});
}

TEST_F(TextType3Faces, FontsOf240Glyphs) {
  std::string chars;
  // U+4E00 to U+4EF0 is 241 characters, one more than a font holds, so the last one alone opens a
  // second font.
  for (char32_t c = 0x4E00; c < 0x4E00 + 241; ++c) chars += utf8(c);
  auto doc = text_fixture::page({""});
  Dict fonts = text_fixture::fonts(doc);
  // The text is doubled to show that a repeated character reuses its code: 482 characters give 241
  // advances.
  const auto made = text::type3_font(doc, fonts, chars + chars);
  ASSERT_TRUE(made) << made.error().message();
  EXPECT_EQ(made->names, (std::vector<std::string>{"FLJp", "FLJp1"}));
  EXPECT_EQ(made->family, "Noto Sans CJK JP");
  EXPECT_EQ(made->advances.size(), 241u);
  // Codes start at 1, so the 240th character gets 0xF0 and the 241st starts again at 1 in the font
  // with index 1.
  EXPECT_EQ(made->codes.at(0x4E00), (std::pair<std::uint32_t, std::uint8_t>{0, 1}));
  EXPECT_EQ(made->codes.at(0x4E00 + 239), (std::pair<std::uint32_t, std::uint8_t>{0, 0xF0}));
  EXPECT_EQ(made->codes.at(0x4E00 + 240), (std::pair<std::uint32_t, std::uint8_t>{1, 1}));

  const Dict first = *fonts.get("FLJp")->as_dict();
  const Dict second = *fonts.get("FLJp1")->as_dict();
  // Comparing a vector pins the order of the keys as well as their presence.
  std::vector<std::string> keys;
  for (const auto& [k, v] : first) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Subtype", "Name", "FontDescriptor", "FontBBox", "FontMatrix",
                                            "FirstChar", "LastChar", "Widths", "Encoding", "CharProcs",
                                            "ToUnicode"}));
  EXPECT_EQ(first.name("Subtype"), "Type3");
  EXPECT_EQ(first.integer("LastChar"), 240);
  EXPECT_EQ(second.integer("LastChar"), 1);
  // One width for each code from 1 to LastChar.
  EXPECT_EQ(first.get("Widths")->as_array()->size(), 240u);
  EXPECT_EQ(second.get("CharProcs")->as_dict()->size(), 1u);
  EXPECT_TRUE(second.get("CharProcs")->as_dict()->contains("g01"));
  const std::string map = stream_text(doc, *second.get("ToUnicode"));
  EXPECT_NE(map.find("1 beginbfchar\n<01> <4EF0>\nendbfchar\n"), std::string::npos) << map;
  EXPECT_EQ(map.substr(0, 37), "/CIDInit /ProcSet findresource begin\n");
  const auto descriptor = doc.dict(*first.get("FontDescriptor"));
  EXPECT_EQ(descriptor->name("FontName"), "NotoSansCJKJP-Regular");
  EXPECT_EQ(descriptor->integer("Flags"), 4);
}

TEST_F(TextType3Faces, NamesAndCodeUnits) {
  auto doc = text_fixture::page({""});
  Dict fonts = text_fixture::fonts(doc);
  // Plain integers are enough to occupy the names: the search goes by the key, not by what is
  // stored under it.
  fonts.set("FLJp", Object(std::int64_t{0}));
  fonts.set("FLJp1", Object(std::int64_t{0}));
  auto made = text::type3_font(doc, fonts, utf8(0x2000B));
  ASSERT_TRUE(made) << made.error().message();
  EXPECT_EQ(made->names, std::vector<std::string>{"FLJp2"});
  // U+2000B lies beyond the BMP, so its single code maps to a UTF-16 surrogate pair: 0x2000B -
  // 0x10000 = 0x1000B, which splits into D840 and DC0B.
  const std::string map = stream_text(doc, *fonts.get("FLJp2")->as_dict()->get("ToUnicode"));
  EXPECT_NE(map.find("<01> <D840DC0B>\n"), std::string::npos) << map;

  // Every name up to FLJp40 taken: the search still ends, at the first free one.
  Dict crowded;
  crowded.set("FLJp", Object(std::int64_t{0}));
  for (int i = 1; i <= 40; ++i) crowded.set("FLJp" + std::to_string(i), Object(std::int64_t{0}));
  made = text::type3_font(doc, crowded, "\xE3\x81\x82");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->names, std::vector<std::string>{"FLJp41"});
}

TEST_F(TextType3Faces, BlankAndMissingGlyphs) {
  // A space between Japanese words is a glyph that draws nothing, shown with its advance.
  {
    auto doc = text_fixture::page({""});
    Dict fonts = text_fixture::fonts(doc);
    const auto made = text::type3_font(doc, fonts, "\xE3\x81\x82 \xE3\x81\x84");
    ASSERT_TRUE(made) << made.error().message();
    ASSERT_EQ(made->advances.size(), 3u);
    // Advances follow first appearance in the text, so the space is second and its procedure is
    // g02.
    EXPECT_EQ(made->advances[1].first, U' ');
    EXPECT_GT(made->advances[1].second, 0);
    const auto procs = fonts.get("FLJp")->as_dict()->get("CharProcs")->as_dict();
    const std::string space = stream_text(doc, *procs->get("g02"));
    // Only the end is compared, since the width in front depends on the face.
    EXPECT_TRUE(space.ends_with(" 0 0 0 0 0 d1\nf\n")) << space;
  }

  auto doc = text_fixture::page({""});
  Dict fonts = text_fixture::fonts(doc);
  const auto objects = doc.object_numbers().size();
  // A private-use character no Japanese face draws: nothing is added.
  const auto made = text::type3_font(doc, fonts, "\xE3\x81\x82" + utf8(0xF0000));
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message(), "the Noto Sans CJK JP fallback font has no glyph for U+F0000");
  EXPECT_EQ(doc.object_numbers().size(), objects);
}

}  // namespace
