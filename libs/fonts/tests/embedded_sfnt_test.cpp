// Taking font programs out of PDF fonts and repairing their character maps.
#include <gtest/gtest.h>

#include "embedding_test_support.hpp"
#include "folium/cos/document.hpp"
#include "folium/fonts/cmap_select.hpp"
#include "folium/fonts/embedded_sfnt.hpp"
#include "folium/fonts/source_shaping.hpp"

namespace {

using folium_cos::document::Document;
using namespace folium_cos::object;
using font_files::Font;
namespace sfnt = folium_fonts::sfnt;

// A cmap holding only a Macintosh (1,0) format 0 subtable: codes 65 to 70 give the
// glyphs `first` to `first` + 5.
std::vector<std::uint8_t> mac_cmap(std::uint8_t first) {
  // The first 12 bytes are the 4-byte cmap header and one 8-byte encoding record; the 262 after
  // them are the subtable's 6-byte header and 256 one-byte glyph ids. The zero fill supplies the
  // version, the language and glyph 0 for the codes left unmapped.
  Font t(12 + 262, 0);
  font_files::put16(t, 2, 1);
  font_files::put16(t, 4, 1);
  font_files::put16(t, 6, 0);
  font_files::put32(t, 8, 12);
  font_files::put16(t, 12, 0);
  font_files::put16(t, 14, 262);
  // Code c has its byte at 12 + 6 + c, so code 65 lands at offset 83. Glyph ids are single bytes
  // in this format, so `first` must not exceed 250.
  for (int c = 65; c <= 70; ++c) t[12 + 6 + c] = static_cast<std::uint8_t>(first + (c - 65));
  return t;
}

// A font dictionary whose descriptor's `key` holds `program` (Flate-compressed).
Dict font_dict(Document& doc, const Font& program, bool composite, const char* key = "FontFile2") {
  Dict file;
  // Length1 is the size of the program before compression.
  file.set("Length1", static_cast<std::int64_t>(program.size()));
  const auto file_ref =
      doc.add(Object(Stream::flate(std::move(file), std::span(program.data(), program.size()))));
  Dict descriptor;
  descriptor.set("Type", Object::name("FontDescriptor"));
  descriptor.set(key, Object(file_ref));
  const auto descriptor_ref = doc.add(std::move(descriptor));
  // The map covers just the codes 0x41 to 0x46, each standing for its own letter. These are the
  // same six codes that mac_cmap gives glyphs, so joining the two by code yields six pairs of
  // character and glyph.
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> "
      "<FF> "
      "endcodespacerange 6 beginbfchar <41> <0041> <42> <0042> <43> <0043> <44> <0044> <45> <0045> "
      "<46> <0046> "
      "endbfchar endcmap end end";
  const auto to_unicode = doc.add(Object(Stream::flate(Dict{}, cmap)));
  Dict font;
  font.set("Type", Object::name("Font"));
  // In a composite font the descriptor hangs on the descendant CIDFont and not on the Type0
  // dictionary, so finding the program takes one more step.
  if (composite) {
    Dict cid;
    cid.set("Type", Object::name("Font"));
    cid.set("Subtype", Object::name("CIDFontType2"));
    cid.set("FontDescriptor", Object(descriptor_ref));
    font.set("Subtype", Object::name("Type0"));
    font.set("Encoding", Object::name("Identity-H"));
    font.set("DescendantFonts", Array{Object(doc.add(std::move(cid)))});
  } else {
    font.set("Subtype", Object::name("TrueType"));
    font.set("FirstChar", 65);
    font.set("LastChar", 70);
    font.set("FontDescriptor", Object(descriptor_ref));
  }
  font.set("ToUnicode", Object(to_unicode));
  return font;
}

TEST(EmbeddedSfnt, UnicodeFontsComeBackUnchanged) {
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  Document doc = Document::new_empty();
  auto got = folium_fonts::pdf::embedded_sfnt(doc, font_dict(doc, dejavu, false));
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, dejavu);
  got = folium_fonts::pdf::embedded_sfnt(doc, font_dict(doc, dejavu, true));
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, dejavu);
  // A collection whose first font maps Unicode is returned as it is, though shaping
  // reads single fonts only.
  const Font ttc = font_files::collection(dejavu);
  got = folium_fonts::pdf::embedded_sfnt(doc, font_dict(doc, ttc, false));
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, ttc);
  EXPECT_FALSE(folium_fonts::source_shaping::shape(*got, "a"));
  // FontFile3 is tried when FontFile2 is missing; a bare CFF program is not a font.
  EXPECT_TRUE(folium_fonts::pdf::embedded_sfnt(doc, font_dict(doc, dejavu, false, "FontFile3")));
  FONT_OR_SKIP(inter, font_files::INTER_OTF);
  auto cff = sfnt::table(font_files::span(inter), sfnt::tag("CFF "));
  EXPECT_FALSE(folium_fonts::pdf::embedded_sfnt(
      doc, font_dict(doc, Font(cff->begin(), cff->end()), false, "FontFile3")));
  // The program itself is valid, but the key FontFile is not one of those searched for it.
  EXPECT_FALSE(folium_fonts::pdf::embedded_sfnt(doc, font_dict(doc, dejavu, false, "FontFile")));
  EXPECT_FALSE(folium_fonts::pdf::embedded_sfnt(doc, Dict{}));
}

TEST(EmbeddedSfnt, SubsetWithoutUnicodeMapGetsFormat12Subtable) {
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  const auto a_glyph =
      folium_fonts::cmap_select::map(*folium_fonts::cmap_select::preferred(
                                         *sfnt::table(font_files::span(dejavu), sfnt::tag("cmap"))),
                                     U'A');
  // Glyph 0 stands for a missing character, so the glyph arithmetic below would prove nothing with
  // it.
  ASSERT_GT(a_glyph, 0u);
  Font subset =
      font_files::replace_table(dejavu, "cmap", mac_cmap(static_cast<std::uint8_t>(a_glyph)));
  subset.push_back(0);  // an odd length: the repair pads before appending
  ASSERT_NE(subset.size() % 4, 0u);
  Document doc = Document::new_empty();
  auto got = folium_fonts::pdf::embedded_sfnt(doc, font_dict(doc, subset, false));
  ASSERT_TRUE(got);
  const auto bytes = std::span<const std::uint8_t>(*got);
  // The size rounded up to a multiple of four: 101 bytes would give 104. The new cmap is expected
  // to start exactly there.
  const std::size_t padded = (subset.size() + 3) / 4 * 4;
  // A table record is the tag, the checksum at +4, the offset at +8 and the length at +12.
  const auto rec = *font_files::record(*got, "cmap");
  EXPECT_EQ(sfnt::u32(bytes, rec + 8), padded);
  // The 28 bytes are the 4-byte cmap header, one 8-byte encoding record and the 16-byte format 12
  // header. Six groups of 12 bytes follow, 100 bytes in all.
  EXPECT_EQ(sfnt::u32(bytes, rec + 12), 28u + 12 * 6);
  const auto cmap = *sfnt::table(bytes, sfnt::tag("cmap"));
  EXPECT_EQ(sfnt::u32(bytes, rec + 4), sfnt::checksum(cmap));
  // The sfnt format asks that the whole file sum to this constant, which the adjustment field in
  // head makes up for. Appending a table changes the sum, so the repair has to renew that field as
  // well.
  EXPECT_EQ(sfnt::checksum(bytes), 0xB1B0AFBAu);
  auto sub = folium_fonts::cmap_select::preferred(cmap);
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->platform, 3);
  EXPECT_EQ(sub->encoding, 10);
  EXPECT_EQ(sub->format, 12);
  // The subtable begins at 12 and its group count is 12 bytes further in. The glyphs of A to F are
  // consecutive here, so a merging writer would have given 1.
  EXPECT_EQ(sfnt::u32(cmap, 12 + 12), 6u);  // one group per pair, never merged
  for (char32_t c = U'A'; c <= U'F'; ++c) EXPECT_EQ(sub->glyph(c), a_glyph + (c - U'A'));
  // G has neither a glyph in the Macintosh table nor an entry in ToUnicode, so it stays unmapped.
  EXPECT_EQ(sub->glyph(U'G'), 0u);
  // The old table stays in place, unreferenced.
  const auto old_at = font_files::table_at(subset, "cmap");
  const auto old = mac_cmap(static_cast<std::uint8_t>(a_glyph));
  EXPECT_TRUE(
      std::equal(old.begin(), old.end(), got->begin() + static_cast<std::ptrdiff_t>(old_at)));
  // The repaired program shapes.
  auto run = folium_fonts::source_shaping::shape(*got, "ABC");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->glyphs.size(), 3u);

  // The same program in a composite font is not repaired.
  EXPECT_FALSE(folium_fonts::pdf::embedded_sfnt(doc, font_dict(doc, subset, true)));
}

TEST(EmbeddedSfnt, RepairRefusesBrokenDirectories) {
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  // The pair is the same for each call, so the refusals come from the damaged directories.
  const std::vector<std::pair<char32_t, std::uint32_t>> pairs = {{U'A', 36}};
  Font no_tables = dejavu;
  // The table count is the 16-bit field at offset 4 of the file header.
  font_files::put16(no_tables, 4, 0);
  EXPECT_FALSE(folium_fonts::pdf::detail::with_unicode_cmap(no_tables, pairs));
  Font many = dejavu;
  font_files::put16(many, 4, 257);
  EXPECT_FALSE(folium_fonts::pdf::detail::with_unicode_cmap(many, pairs));
  // With the tag changed there is no cmap record left to point at a new table.
  EXPECT_FALSE(folium_fonts::pdf::detail::with_unicode_cmap(
      font_files::retag(dejavu, "cmap", "cmaq"), pairs));
  // Five bytes end before the 12-byte file header does.
  EXPECT_FALSE(folium_fonts::pdf::detail::with_unicode_cmap(std::span(dejavu.data(), 5), pairs));
  Font far_head = dejavu;
  // The offset of head now lies far beyond the end of the file. The repair needs that table to
  // renew the file checksum, so a good cmap record alone is not enough.
  font_files::put32(far_head, *font_files::record(far_head, "head") + 8, 0x7FFFFFF0u);
  EXPECT_FALSE(folium_fonts::pdf::detail::with_unicode_cmap(far_head, pairs));
}

}  // namespace
