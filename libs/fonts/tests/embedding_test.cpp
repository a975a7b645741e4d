// Embedding whole fonts: the objects written, their limits, and documents judged by
// qpdf and mutool.
#include <gtest/gtest.h>

#include <regex>

#include "embedding_test_support.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/fonts/embedding.hpp"

namespace {

using folium_cos::document::Document;
using namespace folium_cos::object;
using namespace folium_fonts::embedding;
using font_files::Font;
namespace emb = folium_fonts::embedding;

const Dict& dict_of(const Document& doc, const Object& ref) {
  // The returned reference points into the resolved object, so the list holds on to that object
  // for the rest of the thread. Growing the list moves the handles and not the objects, which
  // keeps earlier references good. `ref` must resolve to a dictionary or a stream, as the view is
  // used unchecked.
  static thread_local std::vector<folium_cos::document::SharedObject> keep;
  keep.push_back(doc.resolve(ref));
  return *keep.back()->dict_view();
}

std::string stream_text(const Document& doc, const Object& ref) {
  auto o = doc.resolve(ref);
  const auto* s = o->as_stream();
  if (!s) return {};
  // The bytes are taken as stored, with no filter undone. The text checks on the maps therefore
  // rely on the embedder writing those streams uncompressed.
  auto d = s->data.slice();
  return std::string(d.begin(), d.end());
}

// The objects of one embedded font, found from its resource name.
struct Embedded {
  Dict type0, cid_font, descriptor;
  std::string unicode, glyph_cmap;
};

// Follows the chain from the resource name to the Type0 font, its single descendant and the
// descriptor. The entries are used unchecked, so call it only after an embedding has succeeded.
Embedded objects(const Document& doc, const Dict& fonts, const std::string& name) {
  Embedded e;
  e.type0 = dict_of(doc, *fonts.get(name));
  e.cid_font = dict_of(doc, e.type0.get("DescendantFonts")->as_array()->front());
  e.descriptor = dict_of(doc, *e.cid_font.get("FontDescriptor"));
  e.unicode = stream_text(doc, *e.type0.get("ToUnicode"));
  // Encoding is the plain name Identity-H for a TrueType font and a reference to a CMap stream for
  // a CFF font; `glyph_cmap` stays empty in the first case.
  if (e.type0.get("Encoding")->as_ref()) e.glyph_cmap = stream_text(doc, *e.type0.get("Encoding"));
  return e;
}

TEST(EmbedMapping, CMapLinesBlocksAndWidths) {
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  Document doc = Document::new_empty();
  Dict fonts;
  // One pair more than the 100 entries a bfchar block may hold, so the map must split into blocks
  // of 100 and 1.
  std::vector<Pair> pairs(101, Pair{"a", 68});
  pairs[0] = {"fi", 7};
  pairs[9] = {"\xF0\x9F\x98\x80", 9};
  auto name = emb::embed_mapping(doc, fonts, font_files::span(dejavu), "My Font!", pairs);
  ASSERT_TRUE(name) << message(name.error());
  EXPECT_EQ(*name, "FLFull0");
  const Embedded e = objects(doc, fonts, *name);
  // The space and the exclamation mark are dropped from BaseFont, while FontFamily keeps the name
  // as it was given.
  EXPECT_EQ(e.type0.name("BaseFont"), "MyFont");
  EXPECT_EQ(e.type0.name("Encoding"), "Identity-H");
  EXPECT_EQ(e.cid_font.name("Subtype"), "CIDFontType2");
  EXPECT_EQ(e.descriptor.get("FontFamily")->as_string()->bytes, "My Font!");
  // Codes start at 1, so pair 0 is code 0001. Its text has two characters, written as two UTF-16
  // units in one string.
  EXPECT_NE(e.unicode.find("<0001> <00660069>\n"), std::string::npos);
  // Pair 9 is code 10, hence 000A. U+1F600 lies beyond the 16-bit range and is written as the
  // surrogates D83D and DE00.
  EXPECT_NE(e.unicode.find("<000A> <D83DDE00>\n"), std::string::npos);
  EXPECT_NE(e.unicode.find("100 beginbfchar\n"), std::string::npos);
  // Pair 100 is code 101, hence 0065, alone in the second block.
  EXPECT_NE(e.unicode.find("1 beginbfchar\n<0065> <0061>\nendbfchar\n"), std::string::npos);
  EXPECT_TRUE(
      e.unicode.starts_with("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                            "/CMapName /FLUnicode def\n/CMapType 2 def\n1 begincodespacerange\n"
                            "<0000> <FFFF>\nendcodespacerange\n"));
  EXPECT_TRUE(
      e.unicode.ends_with("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n"));
  // CID i + 1 has pair i's width; the map sends it to pair i's glyph.
  const auto* w = e.cid_font.get("W")->as_array();
  // W has the form of a first CID followed by an array of widths: 1, then 101 numbers for the CIDs
  // 1 to 101.
  ASSERT_EQ(w->size(), 2u);
  EXPECT_EQ((*w)[0].as_int(), 1);
  ASSERT_EQ((*w)[1].as_array()->size(), 101u);
  const std::string map = stream_text(doc, *e.cid_font.get("CIDToGIDMap"));
  // Two bytes per CID, big-endian, for CID 0 and the 101 pairs. CID 0 goes to glyph 0 and CID 1 to
  // glyph 7, the glyph of the first pair.
  ASSERT_EQ(map.size(), 2u * 102);
  EXPECT_EQ(map.substr(0, 4), std::string("\0\0\0\x07", 4));
}

TEST(EmbedMapping, EmptyListGivesHeaderAndTrailerOnly) {
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  Document doc = Document::new_empty();
  Dict fonts;
  auto name = emb::embed_mapping(doc, fonts, font_files::span(dejavu), "DejaVuSans", {});
  ASSERT_TRUE(name);
  const Embedded e = objects(doc, fonts, *name);
  // The header is 156 bytes up to the end of the code space range and the trailer is 62 bytes, so
  // no bfchar block, not even an empty one, lies between them.
  EXPECT_EQ(e.unicode.size(), 156u + 62u);
  // CID 0 keeps its entry even when there are no pairs.
  EXPECT_EQ(stream_text(doc, *e.cid_font.get("CIDToGIDMap")), std::string("\0\0", 2));
  EXPECT_TRUE(e.cid_font.get("W")->as_array()->at(1).as_array()->empty());
}

TEST(EmbedMapping, LimitsAndMessagesLeaveTheDocumentAlone) {
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  const auto f = font_files::span(dejavu);
  // The glyph count is the 16-bit field at offset 4 of maxp. Glyph ids run from 0 to one less than
  // it.
  const std::uint32_t glyphs =
      folium_fonts::sfnt::u16(*folium_fonts::sfnt::table(f, folium_fonts::sfnt::tag("maxp")), 4);
  struct Case {
    std::vector<Pair> pairs;
    std::string name;
    std::string outcome;
  };
  // Most limits are tried on both sides: text of 4096 bytes passes and 4097 fails, a name of 128
  // characters passes and 129 fails, the last glyph passes and the id after it fails. Glyph 65536
  // does not fit in 16 bits and has its own message, apart from that for an id the font lacks. The
  // name made of spaces and exclamation marks has no character left to use.
  const std::vector<Case> cases = {
      {std::vector<Pair>(65535, Pair{"a", 68}), "F", "shaped font mapping exceeds its budget"},
      {{Pair{std::string(4097, 'a'), 68}}, "F", "shaped font mapping exceeds its budget"},
      {{Pair{std::string(4096, 'a'), 68}}, "F", "ok"},
      {{Pair{"a", 68}, Pair{"b", 65536}}, "F", "font glyph limit"},
      {{Pair{"a", 0}}, "F", "font contains an unavailable shaped glyph"},
      {{Pair{"a", glyphs}}, "F", "font contains an unavailable shaped glyph"},
      {{Pair{"a", glyphs - 1}}, "F", "ok"},
      {{Pair{"a", 68}}, " !!! ", "the font family name is invalid"},
      {{Pair{"a", 68}}, std::string(129, 'x'), "the font family name is invalid"},
      {{Pair{"a", 68}}, std::string(128, 'x'), "ok"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Document doc = Document::new_empty();
    Dict fonts;
    // An entry that was there before, so a refusal can be seen to leave the caller's font
    // resources at exactly one entry.
    fonts.set("Keep", 1);
    // Taken before the call, so that any object added ahead of a refusal shows up as a new number.
    const auto before = doc.object_numbers();
    auto r = emb::embed_mapping(doc, fonts, f, cases[i].name, cases[i].pairs);
    EXPECT_EQ(r ? std::string("ok") : std::string(message(r.error())), cases[i].outcome)
        << "case " << i;
    if (!r) {
      EXPECT_EQ(doc.object_numbers(), before) << "case " << i;
      EXPECT_EQ(fonts.size(), 1u) << "case " << i;
    }
  }
  // The largest list passes.
  Document doc = Document::new_empty();
  Dict fonts;
  // With code 0 set aside, these pairs take the codes 1 to 65534. One more pair is the refused
  // first case above.
  EXPECT_TRUE(emb::embed_mapping(doc, fonts, f, "F", std::vector<Pair>(65534, Pair{"a", 68})));
  // A font that fails its checks is refused with the check's message.
  Font restricted = dejavu;
  // Offset 8 of OS/2 holds the embedding permissions, and the value 2 means restricted licence
  // embedding.
  font_files::put16(restricted, font_files::table_at(restricted, "OS/2") + 8, 2);
  // The pair list is empty, which passes with a good font, so the refusal comes from the font's
  // own check.
  auto r = emb::embed_mapping(doc, fonts, font_files::span(restricted), "F", {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), EmbedError::Restricted);
}

TEST(Embed, ReusesTheFontFileAndPicksAFreeName) {
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  Document doc = Document::new_empty();
  Dict fonts;
  // With the numbers 0 and 2 taken, the first embedding fills the gap at 1. The second finds 0, 1
  // and 2 in use and goes on to 3.
  fonts.set("FLFull0", 1);
  fonts.set("FLFull2", 1);
  auto first = emb::embed(doc, fonts, font_files::span(dejavu), "DejaVuSans");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, "FLFull1");
  auto second = emb::embed(doc, fonts, font_files::span(dejavu), "DejaVuSans");
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, "FLFull3");
  int files = 0;
  for (const auto& item : doc.scan_objects()) {
    // The FLFullFont key marks a stream that holds a whole font program, so counting such streams
    // shows whether the second call wrote another copy.
    if (const auto* s = item.object->as_stream(); s && s->dict.contains("FLFullFont")) ++files;
  }
  EXPECT_EQ(files, 1);
  const Embedded a = objects(doc, fonts, *first), b = objects(doc, fonts, *second);
  EXPECT_EQ(a.descriptor.reference("FontFile2"), b.descriptor.reference("FontFile2"));
  // The program is shared, but each embedding has a Type0 font of its own.
  EXPECT_NE(fonts.reference(*first), fonts.reference(*second));
  // Every mapped character got a code.
  EXPECT_NE(a.unicode.find("> <0041>\n"), std::string::npos);
  const auto file = dict_of(doc, *a.descriptor.get("FontFile2"));
  EXPECT_EQ(file.integer("Length1"), static_cast<std::int64_t>(dejavu.size()));
}

// The code that the embedded font's ToUnicode map gives each character of `text`.
std::string codes_for(const std::string& unicode, std::string_view text) {
  // Looks the map up backwards, from character to code, and joins the four-digit codes into one
  // hex string. A character missing from the map empties the whole result, so the caller can tell
  // it from a partial one. `text` must be ASCII, because each char is taken as one code point of
  // four hex digits: H becomes 0048.
  std::string out;
  for (char c : text) {
    char want[8];
    std::snprintf(want, sizeof want, "%04X", static_cast<unsigned>(c));
    // The closing bracket and the line end force a match on the whole target, so a ligature entry
    // such as <00660069> cannot be taken for f.
    const std::regex line("<([0-9A-F]{4})> <" + std::string(want) + ">\n");
    std::smatch m;
    if (!std::regex_search(unicode, m, line)) return {};
    out += m[1].str();
  }
  return out;
}

// A one-page document showing `text` with the font registered under `name`.
std::vector<std::uint8_t> page_with_text(Document& doc, Dict fonts, const std::string& name,
                                         const std::string& text) {
  // The codes are looked up before `fonts` is moved into the resources further down.
  const Embedded e = objects(doc, fonts, name);
  const std::string hex = codes_for(e.unicode, text);
  EXPECT_FALSE(hex.empty());
  // The codes go in as a hex string, four digits for each character, with the text starting at 40,
  // 100 in a size of 36 points.
  const std::string content = "BT /" + name + " 36 Tf 40 100 Td <" + hex + "> Tj ET\n";
  const ObjRef contents = doc.add(
      Object(Stream::from_raw(Dict{}, std::vector<std::uint8_t>(content.begin(), content.end()))));
  Dict resources;
  resources.set("Font", std::move(fonts));
  Dict page;
  page.set("Type", Object::name("Page"));
  // Object 1 is taken to be the page tree root of a new document. The update below adds the page
  // to the same object, so parent and child name each other.
  page.set("Parent", Object(ObjRef{1, 0}));
  page.set("MediaBox", Array{Object(0), Object(0), Object(400), Object(200)});
  page.set("Resources", std::move(resources));
  page.set("Contents", Object(contents));
  const ObjRef page_ref = doc.add(std::move(page));
  auto updated = doc.update_dict(1, 0, [&](Dict& d) {
    d.set("Kids", Array{Object(page_ref)});
    d.set("Count", 1);
  });
  EXPECT_TRUE(updated);
  auto bytes = folium_cos::writer::write_full(doc, {});
  EXPECT_TRUE(bytes);
  // A failed write has been reported by now; the empty vector lets the caller go on without
  // reading a missing value.
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// qpdf accepts the file, mutool reads the text back and the page is not blank.
// With `named_glyphs`, the glyph names that mutool reports must be the letters' own.
void judge(const std::vector<std::uint8_t>& pdf, const std::string& text, bool named_glyphs) {
  folium_testing::TempDir dir;
  const auto path = dir / "font.pdf";
  folium_testing::write_file(path, std::string(pdf.begin(), pdf.end()));
  // qpdf checks the structure of the file. It does not judge how the text looks, which is what the
  // mutool runs are for.
  const auto check = folium_testing::run_tool({"qpdf", "--check", path.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  const auto txt =
      folium_testing::run_tool({"mutool", "draw", "-q", "-F", "txt", "-o", "-", path.string()});
  EXPECT_EQ(txt.exit_code, 0) << txt.err;
  EXPECT_NE(txt.out.find(text), std::string::npos) << txt.out;
  // mutool names every font it cannot load or read.
  EXPECT_EQ(txt.err.find("font"), std::string::npos) << txt.err;
  EXPECT_EQ(txt.err.find("error"), std::string::npos) << txt.err;
  // The glyphs drawn are the font's own glyphs for the letters (the TrueType test font
  // names the glyphs of Latin letters after the letter; for a CFF CID font mutool only
  // derives names from the text).
  const auto trace = folium_testing::run_tool({"mutool", "trace", path.string()});
  EXPECT_EQ(trace.exit_code, 0) << trace.err;
  // The pattern takes single letters and spaces only, so `text` must hold nothing else or `drawn`
  // could not equal it.
  const std::regex glyph_re("<g unicode=\"([A-Za-z ])\" glyph=\"([^\"]*)\"");
  std::string drawn;
  for (auto it = std::sregex_iterator(trace.out.begin(), trace.out.end(), glyph_re);
       it != std::sregex_iterator(); ++it) {
    const std::string letter = (*it)[1].str(), glyph = (*it)[2].str();
    // The space is left out of the name check because its glyph is not named by the character
    // itself.
    if (letter != " " && named_glyphs) {
      EXPECT_EQ(glyph, letter);
    }
    drawn += letter;
  }
  // The letters are joined in the order in which mutool traces them, so this also checks that none
  // is lost, doubled or moved.
  EXPECT_EQ(drawn, text);
  const auto image = dir / "page.pgm";
  // At 36 dots per inch a point is half a pixel, so the 400 by 200 page becomes an image of 200 by
  // 100. That is quick to draw and still leaves the 36-point letters with plenty of dark pixels.
  const auto draw = folium_testing::run_tool(
      {"mutool", "draw", "-q", "-r", "36", "-o", image.string(), path.string()});
  ASSERT_EQ(draw.exit_code, 0) << draw.err;
  const std::string pgm = folium_testing::read_file(image);
  // The header is three lines: P5, the size, the largest value.
  std::size_t at = 0;
  for (int lines = 0; lines < 3 && at != std::string::npos; ++lines) at = pgm.find('\n', at) + 1;
  ASSERT_LT(at, pgm.size());
  // Each byte after the header is one pixel, from 0 for black to 255 for white. Without the cast a
  // signed char would turn white into -1 and count it as dark.
  const auto dark = std::count_if(pgm.begin() + static_cast<std::ptrdiff_t>(at), pgm.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 128; });
  EXPECT_GT(dark, 20);
}

TEST(Embed, TrueTypeDocumentPassesOutsideJudges) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  Document doc = Document::new_empty();
  Dict fonts;
  auto name = emb::embed(doc, fonts, font_files::span(dejavu), "DejaVuSans");
  ASSERT_TRUE(name) << message(name.error());
  judge(page_with_text(doc, fonts, *name, "Hello Quire"), "Hello Quire", true);
}

TEST(Embed, CffFontBecomesCidFontType0) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  FONT_OR_SKIP(inter, font_files::INTER_OTF);
  Document doc = Document::new_empty();
  Dict fonts;
  auto name = emb::embed(doc, fonts, font_files::span(inter), "Inter-Regular");
  ASSERT_TRUE(name) << message(name.error());
  const Embedded e = objects(doc, fonts, *name);
  EXPECT_EQ(e.cid_font.name("Subtype"), "CIDFontType0");
  // A CIDToGIDMap belongs to TrueType descendants. For CFF the step from code to glyph is made by
  // the encoding CMap instead.
  EXPECT_FALSE(e.cid_font.contains("CIDToGIDMap"));
  ASSERT_TRUE(e.descriptor.contains("FontFile3"));
  EXPECT_FALSE(e.descriptor.contains("FontFile2"));
  EXPECT_EQ(dict_of(doc, *e.descriptor.get("FontFile3")).name("Subtype"), "OpenType");
  // The encoding is a CMap stream that names itself as one.
  const Dict& encoding = dict_of(doc, *e.type0.get("Encoding"));
  EXPECT_EQ(encoding.name("Type"), "CMap");
  EXPECT_EQ(encoding.name("CMapName"), "FLGlyphs");
  ASSERT_TRUE(encoding.get("CIDSystemInfo"));
  EXPECT_EQ(encoding.get("CIDSystemInfo")->as_dict()->get("Ordering")->as_string()->bytes,
            "Identity");
  // CMapType 1 marks a map from codes to CIDs; the ToUnicode maps carry type 2.
  EXPECT_TRUE(
      e.glyph_cmap.starts_with("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                               "/CMapName /FLGlyphs def\n/CMapType 1 def\n"));
  EXPECT_NE(e.glyph_cmap.find(" begincidchar\n"), std::string::npos);
  // W is keyed by glyph id, ascending.
  const auto* w = e.cid_font.get("W")->as_array();
  // Ids and width arrays alternate in W, so the entries at 0 and 2 are the first two ids, and at
  // least four elements are needed to compare them.
  ASSERT_GE(w->size(), 4u);
  EXPECT_LT((*w)[0].as_int(), (*w)[2].as_int());
  judge(page_with_text(doc, fonts, *name, "Hello Quire"), "Hello Quire", false);
}

// A minimal CID-keyed CFF: header, one name, a top DICT with ROS, charset and
// CharStrings, empty string and subroutine INDEXes, a format 2 charset giving glyphs 1
// and 2 the CIDs 100 and 101, and three glyphs. `dict_at` is where the top DICT starts.
std::vector<std::uint8_t> cid_keyed_cff(std::size_t& dict_at) {
  // The header gives version 1.0, its own size of 4 and an offset size of 1. The Name INDEX has
  // one entry, running from offset 1 to 2.
  std::vector<std::uint8_t> cff = {1, 0, 4, 1,           // header
                                   0, 1, 1, 1, 2, 'A'};  // Name INDEX
  const std::size_t top_at = cff.size();
  // Top DICT INDEX with one DICT of 13 bytes (offsets filled below).
  std::vector<std::uint8_t> top = {139, 139, 139, 12, 30,  // ROS 0 0 0
                                   28,  0,   0,   15,      // charset at (patched)
                                   28,  0,   0,   17};     // CharStrings at (patched)
  // An INDEX opens with a 16-bit count, the offset size and the offsets, which count from 1. The
  // one DICT of 13 bytes thus runs from 1 to 14, and it starts at byte 15 of the program.
  cff.insert(cff.end(), {0, 1, 1, 1, static_cast<std::uint8_t>(1 + top.size())});
  dict_at = cff.size();
  cff.insert(cff.end(), top.begin(), top.end());
  // An empty INDEX is nothing but its 16-bit zero count, so these four bytes are two of them.
  cff.insert(cff.end(), {0, 0, 0, 0});  // String INDEX, Global Subr INDEX
  const std::size_t charset_at = cff.size();
  // Format 2, first CID 100, and one more CID after it. Glyph 0 is left out of a charset by rule
  // and has CID 0.
  cff.insert(cff.end(), {2, 0, 100, 0, 1});  // glyphs 1 and 2 are CIDs 100 and 101
  const std::size_t glyphs_at = cff.size();
  // Three glyphs at offset size 1, with the offsets 1, 2, 3 and 4. Each one is the single byte 14,
  // the endchar operator.
  cff.insert(cff.end(), {0, 3, 1, 1, 2, 3, 4, 14, 14, 14});
  // The prefix byte 28 fixes each operand at two bytes, so filling in the offsets cannot change
  // the size of the DICT or move what follows it. The charset is at 32 and the CharStrings at 37,
  // which end up in the low bytes at +7 and +11.
  cff[dict_at + 6] = static_cast<std::uint8_t>(charset_at >> 8);
  cff[dict_at + 7] = static_cast<std::uint8_t>(charset_at);
  cff[dict_at + 10] = static_cast<std::uint8_t>(glyphs_at >> 8);
  cff[dict_at + 11] = static_cast<std::uint8_t>(glyphs_at);
  (void)top_at;
  return cff;
}

TEST(CffCharset, CidKeyedFontsMapGlyphsToCids) {
  std::size_t dict_at = 0;
  const auto cff = cid_keyed_cff(dict_at);
  auto info = emb::detail::read_cff(cff);
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->cid_keyed);
  EXPECT_EQ(info->cids, (std::vector<std::uint16_t>{0, 100, 101}));
  // Without a charset a CID-keyed program cannot be mapped and is refused.
  auto no_charset = cff;
  // An offset of 0 selects a predefined charset, which names glyphs and gives no CIDs.
  no_charset[dict_at + 6] = 0;
  no_charset[dict_at + 7] = 0;
  EXPECT_FALSE(emb::detail::read_cff(no_charset));
  // A name-keyed program draws glyph ids as they are.
  FONT_OR_SKIP(inter, font_files::INTER_OTF);
  auto table = folium_fonts::sfnt::table(font_files::span(inter), folium_fonts::sfnt::tag("CFF "));
  ASSERT_TRUE(table);
  auto plain = emb::detail::read_cff(*table);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->cid_keyed);
  // Truncated programs are refused, not read past their end.
  for (std::size_t n = 0; n < cff.size(); ++n) {
    // The last glyph ends on the last byte of the program, so even a cut of one byte loses data
    // that the offsets promise.
    EXPECT_FALSE(emb::detail::read_cff(std::span(cff.data(), n))) << n;
  }
}

TEST(Embed, CidKeyedCffCodesNameCids) {
  FONT_OR_SKIP(inter, font_files::INTER_OTF);
  std::size_t dict_at = 0;
  Font f = font_files::replace_table(inter, "CFF ", cid_keyed_cff(dict_at));
  f = font_files::replace_table(f, "cmap", font_files::cmap12({{'A', 1}, {'B', 2}}));
  // The replacement program has three glyphs, so the count in maxp is brought down to match it.
  font_files::put16(f, font_files::table_at(f, "maxp") + 4, 3);
  Document doc = Document::new_empty();
  Dict fonts;
  // B and b share glyph 2 but have different texts, so each needs a code of its own.
  auto name = emb::embed_mapping(doc, fonts, font_files::span(f), "CidFont",
                                 {{"A", 1}, {"B", 2}, {"b", 2}});
  ASSERT_TRUE(name) << message(name.error());
  const Embedded e = objects(doc, fonts, *name);
  EXPECT_EQ(e.cid_font.name("Subtype"), "CIDFontType0");
  // Codes follow the order of the pairs, while the targets are CIDs and not glyph ids: glyph 1
  // becomes 100, and glyph 2 becomes 101 for both codes 2 and 3.
  EXPECT_NE(e.glyph_cmap.find("<0001> 100\n<0002> 101\n<0003> 101\n"), std::string::npos)
      << e.glyph_cmap;
  const auto* w = e.cid_font.get("W")->as_array();
  // Widths belong to CIDs, so the shared glyph is listed once: 100 and its array, then 101 and its
  // array. An entry for each code would have made six elements.
  ASSERT_EQ(w->size(), 4u);
  EXPECT_EQ((*w)[0].as_int(), 100);
  EXPECT_EQ((*w)[2].as_int(), 101);
}

}  // namespace
