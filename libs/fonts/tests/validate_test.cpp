// Font file checks and face names, on patched copies of a real font.
#include <gtest/gtest.h>

#include <functional>

#include "embedding_test_support.hpp"
#include "folium/fonts/embedding.hpp"
#include "folium/fonts/loom.hpp"

namespace {

using folium_fonts::embedding::EmbedError;
using folium_fonts::embedding::message;
using font_files::Font;
namespace emb = folium_fonts::embedding;

std::string outcome(const std::expected<void, EmbedError>& r) {
  return r ? std::string("ok") : std::string(message(r.error()));
}

Font with_fs_type(Font f, std::uint16_t fs) {
  // fsType, the embedding permission bits, is the 16-bit field at offset 8 of OS/2. The font is
  // taken by value, so the caller's copy is not changed.
  font_files::put16(f, font_files::table_at(f, "OS/2") + 8, fs);
  return f;
}

// A name table (format 0) of Windows Unicode records: (language id, name id, text).
std::vector<std::uint8_t> name_table(
    const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::string>>& recs) {
  std::vector<std::uint8_t> storage;
  // Six header bytes and twelve for each record, zeroed, which also sets format 0. Offset 4 gets
  // the size at this point because the strings are appended directly behind the records.
  Font t(6 + 12 * recs.size());
  font_files::put16(t, 2, static_cast<std::uint16_t>(recs.size()));
  font_files::put16(t, 4, static_cast<std::uint16_t>(t.size()));
  for (std::size_t i = 0; i < recs.size(); ++i) {
    const auto& [lang, id, text] = recs[i];
    const std::size_t at = 6 + 12 * i;
    // Platform 3 with encoding 1 means UTF-16 big-endian text. Length and offset are in bytes and
    // the offset counts from the string area, so "Ad" is stored as 00 41 00 64 with length 4.
    font_files::put16(t, at, 3);
    font_files::put16(t, at + 2, 1);
    font_files::put16(t, at + 4, lang);
    font_files::put16(t, at + 6, id);
    font_files::put16(t, at + 8, static_cast<std::uint16_t>(text.size() * 2));
    font_files::put16(t, at + 10, static_cast<std::uint16_t>(storage.size()));
    for (char c : text) {  // ASCII only in these fixtures
      storage.push_back(0);
      storage.push_back(static_cast<std::uint8_t>(c));
    }
  }
  t.insert(t.end(), storage.begin(), storage.end());
  return t;
}

const std::string OFL = "Licensed under the SIL Open Font License";

TEST(Validate, EachCheckGivesItsMessage) {
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  // The unpatched font has to pass; otherwise a failing case below would prove nothing about its
  // own patch.
  ASSERT_EQ(outcome(emb::validate(font_files::span(dejavu))), "ok");
  // Zeros added at the end change the file size and leave the tables where they are, so the size
  // check is tested on its own.
  auto padded = [&](std::size_t size) {
    Font f = dejavu;
    f.resize(size, 0);
    return f;
  };
  std::vector<std::pair<int, std::uint32_t>> many, fewer;
  // 65535 characters share glyph 3, so the limit under test counts mappings and not distinct
  // glyphs. fewer holds 65534, the largest accepted number.
  for (std::uint32_t c = 0; c < 65535; ++c) many.emplace_back(0x10000 + c, 3);
  fewer.assign(many.begin(), many.end() - 1);

  // Each entry is a function, so a patched font, some of them 16 MiB, is built only when its case
  // runs. Several cases come in pairs on both sides of a limit, such as 16777216 and 16777217
  // bytes.
  const std::vector<std::pair<std::function<Font()>, std::string>> cases = {
      {[&] { return padded(16777217); }, "the selected font exceeds 16 MiB"},
      {[&] { return padded(16777216); }, "ok"},
      {[&] { return Font(dejavu.begin(), dejavu.begin() + 11); },
       "select a standalone TrueType/OpenType font (not a font collection)"},
      {[&] { return font_files::collection(dejavu); },
       "select a standalone TrueType/OpenType font (not a font collection)"},
      {[&] { return font_files::retag(dejavu, "GPOS", "fvar"); },
       "select a static instance of this variable font before embedding"},
      {[&] {
         // The table is one byte shorter than an fvar header, so the font is not taken for a
         // variable one. The case before it keeps the full length and is refused.
         return font_files::resize_table(font_files::retag(dejavu, "GPOS", "fvar"), "fvar", 15);
       },
       "ok"},
      {[&] { return font_files::retag(dejavu, "glyf", "glyx"); },
       "the selected font has no usable TrueType/CFF outlines and metrics"},
      {[&] { return font_files::resize_table(dejavu, "head", 53); },
       "the selected font has no usable TrueType/CFF outlines and metrics"},
      {[&] { return font_files::resize_table(dejavu, "hhea", 35); },
       "the selected font has no usable TrueType/CFF outlines and metrics"},
      {[&] { return font_files::retag(dejavu, "hmtx", "hmtz"); },
       "the selected font has no usable TrueType/CFF outlines and metrics"},
      {[&] { return with_fs_type(dejavu, 0x0002); },
       "this font's embedding permissions prohibit editable outline embedding"},
      {[&] { return with_fs_type(dejavu, 0x0004); },
       "this font's embedding permissions prohibit editable outline embedding"},
      {[&] { return with_fs_type(dejavu, 0x0200); },
       "this font's embedding permissions prohibit editable outline embedding"},
      {[&] { return with_fs_type(dejavu, 0x0008); }, "ok"},
      {[&] { return with_fs_type(dejavu, 0x0100); }, "ok"},
      {[&] { return font_files::resize_table(with_fs_type(dejavu, 0x0004), "OS/2", 77); }, "ok"},
      {[&] {
         // Zero units per em would make scaling by the em meaningless; the field is at head + 18.
         Font f = dejavu;
         font_files::put16(f, font_files::table_at(f, "head") + 18, 0);
         return f;
       },
       "the selected font has no Unicode mapping or valid units per em"},
      {[&] {
         // Four zero bytes are a cmap with version 0 and no subtables: the table exists but maps
         // nothing.
         return font_files::replace_table(dejavu, "cmap", {0, 0, 0, 0});
       },
       "the selected font has no Unicode mapping or valid units per em"},
      {[&] {
         std::vector<std::pair<std::uint32_t, std::uint32_t>> p(many.begin(), many.end());
         return font_files::replace_table(dejavu, "cmap", font_files::cmap12(p));
       },
       "the selected font has too many Unicode mappings for one PDF font"},
      {[&] {
         std::vector<std::pair<std::uint32_t, std::uint32_t>> p(fewer.begin(), fewer.end());
         return font_files::replace_table(dejavu, "cmap", font_files::cmap12(p));
       },
       "ok"},
      {[&] {
         // Entries leading to glyph 0 are enough for validate, although covers treats the same
         // characters as missing.
         return font_files::replace_table(dejavu, "cmap",
                                          font_files::cmap12({{0x41, 0}, {0x42, 0}}));
       },
       "ok"},
      {[&] {
         Font f = dejavu;
         // With the glyph count set to 5 the valid ids are 0 to 4, while the untouched cmap still
         // points far beyond them.
         font_files::put16(f, font_files::table_at(f, "maxp") + 4, 5);
         return f;
       },
       "the selected font maps Unicode to a glyph outside its program"},
  };
  // Kept in a variable because validate gets only a view of the bytes; the index names the failing
  // case.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Font f = cases[i].first();
    EXPECT_EQ(outcome(emb::validate(font_files::span(f))), cases[i].second) << "case " << i;
  }
}

TEST(Validate, CffOutlinesMustParse) {
  FONT_OR_SKIP(inter, font_files::INTER_OTF);
  EXPECT_EQ(outcome(emb::validate(font_files::span(inter))), "ok");
  Font broken = inter;
  // The table is still there with its full length, so the refusal must come from reading its
  // content and not from a missing tag.
  broken[font_files::table_at(broken, "CFF ")] = 9;  // an unknown major version
  EXPECT_EQ(outcome(emb::validate(font_files::span(broken))),
            "the selected font has no usable TrueType/CFF outlines and metrics");
}

TEST(Names, FamilyAndPostScriptName) {
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  auto n = emb::names(font_files::span(dejavu));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->first, "DejaVu Sans");
  EXPECT_EQ(n->second, "DejaVuSans");

  // The table has a family record and no PostScript name; the name is then made from the family
  // with its space removed.
  const Font no_ps = font_files::replace_table(dejavu, "name", name_table({{0x409, 1, "My Font"}}));
  n = emb::names(font_files::span(no_ps));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->second, "MyFont");

  // The English record decides even when it is too long and another one would do.
  const Font long_family = font_files::replace_table(
      dejavu, "name", name_table({{0x40C, 1, "Court"}, {0x409, 1, std::string(129, 'a')}}));
  // The French record "Court" would be acceptable, but the English one with 129 characters is
  // chosen first and then refused. The next font shows that 128 characters pass.
  n = emb::names(font_files::span(long_family));
  ASSERT_FALSE(n);
  EXPECT_EQ(message(n.error()), "the font has no family name");
  const Font exact =
      font_files::replace_table(dejavu, "name", name_table({{0x409, 1, std::string(128, 'a')}}));
  EXPECT_TRUE(emb::names(font_files::span(exact)));

  // The name table is intact here: names applies the embedding permission check too and passes its
  // error on.
  const Font refused = with_fs_type(dejavu, 0x0002);
  n = emb::names(font_files::span(refused));
  ASSERT_FALSE(n);
  EXPECT_EQ(n.error(), EmbedError::Restricted);
}

TEST(ValidateDocumentInput, PolicyChecks) {
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  EXPECT_EQ(outcome(emb::validate_document_input(font_files::span(dejavu))), "ok");
  using Recs = std::vector<std::tuple<std::uint16_t, std::uint16_t, std::string>>;
  const std::vector<std::pair<Recs, std::string>> cases = {
      {{{0x409, 1, "Noto Sans"}, {0x409, 13, OFL}}, "ok"},
      {{{0x409, 1, "Noto Sans CJK JP"}, {0x409, 13, OFL}},
       "this font family is excluded by the project's asset policy"},
      {{{0x409, 1, "Source Han Serif"}, {0x409, 13, OFL}},
       "this font family is excluded by the project's asset policy"},
      {{{0x409, 1, "Plain"}, {0x409, 0, "Copyright ADOBE Systems"}, {0x409, 13, OFL}},
       "Adobe-authored font assets are excluded by the project's asset policy"},
      {{{0x409, 1, "Plain"}, {0x409, 8, "Ad"}, {0x409, 8, "obe"}, {0x409, 13, OFL}},
       "Adobe-authored font assets are excluded by the project's asset policy"},
      {{{0x409, 1, "Plain"}},
       "select an openly licensed font whose name table declares its licence (OFL, Apache, Ubuntu, "
       "Bitstream Vera "
       "or MIT)"},
      {{{0x409, 1, "Plain"}, {0x409, 13, "licensed under the sil open font license"}},
       "select an openly licensed font whose name table declares its licence (OFL, Apache, Ubuntu, "
       "Bitstream Vera "
       "or MIT)"},
      {{{0x409, 1, "Plain"}, {0x409, 13, "Apache "}, {0x409, 13, "License 2.0"}}, "ok"},
      {{{0x409, 13, OFL}}, "the font has no family name"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Replacing just the name table keeps outlines and permissions valid, so the outcome depends
    // on the names.
    const Font f = font_files::replace_table(dejavu, "name", name_table(cases[i].first));
    EXPECT_EQ(outcome(emb::validate_document_input(font_files::span(f))), cases[i].second)
        << "case " << i;
  }
}

TEST(FaceKey, NormalisesNames) {
  // The key is what follows the last plus sign, in lower case, with spaces, punctuation and
  // non-ASCII letters dropped. "a+b+C_d" gives "cd", "Name+" gives nothing, and the é of "Café"
  // disappears without becoming an e.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ABCDEF+Open Sans-Bold", "opensansbold"},
      {"Name+", ""},
      {"Noto Sans CJK JP", "notosanscjkjp"},
      {"Café Noir 2", "cafnoir2"},
      {"a+b+C_d", "cd"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(emb::face_key(in), out) << in;
}

TEST(MatchingFaces, ByFamilyOrFamilyAndStyle) {
  using folium_fonts::loom::LoomFont;
  folium_fonts::loom::install_faces_for_testing({});
  EXPECT_TRUE(emb::matching_faces("Anything").empty());
  folium_fonts::loom::install_faces_for_testing(
      {LoomFont{"Loom Sans", "Bold", {"Latn"}, nullptr},
       LoomFont{"Loom Serif", "Regular", {"Latn"}, nullptr},
       LoomFont{"Loom Sans", "Regular", {"Latn"}, nullptr}});
  // The key "loomsans" equals the key of the family, so both styles match, in installed order with
  // Bold first. Serif is not drawn in by the shared beginning.
  auto m = emb::matching_faces("XYZABC+Loom-Sans");
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].style, "Bold");
  EXPECT_EQ(m[1].style, "Regular");
  // Family and style together give "loomserifregular", which selects that one face.
  m = emb::matching_faces("LoomSerif Regular");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].family, "Loom Serif");
  // Clears the shared table so that later tests do not find these faces, which have no bytes.
  folium_fonts::loom::install_faces_for_testing({});
}

TEST(Covers, EveryCharacterNeedsAGlyph) {
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  const auto f = font_files::span(dejavu);
  EXPECT_TRUE(emb::covers(f, "Hello, world\n"));
  // Line breaks are not drawn and need no glyph, so a text made of nothing else is covered.
  EXPECT_TRUE(emb::covers(f, "\n\r\n"));
  EXPECT_TRUE(emb::covers(f, ""));
  EXPECT_FALSE(emb::covers(f, "A\u4E00"));
  // Empty text is covered by a readable font, but a program too short for a header covers nothing.
  EXPECT_FALSE(emb::covers(std::span(dejavu.data(), 11), ""));
  // A character mapped to glyph 0 counts as missing.
  const Font zero =
      font_files::replace_table(dejavu, "cmap", font_files::cmap12({{0x41, 0}, {0x42, 36}}));
  // B leads to glyph 36 and is covered. In "AB" the A leads to glyph 0, and one missing character
  // is enough to fail the text.
  EXPECT_TRUE(emb::covers(font_files::span(zero), "B"));
  EXPECT_FALSE(emb::covers(font_files::span(zero), "AB"));
}

}  // namespace
