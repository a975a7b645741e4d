#include <gtest/gtest.h>
#include <imgui.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <expected>
#include <functional>
#include <thread>
#include <future>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "folium/fonts/script.hpp"
#include "folium/platform/log.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/look/fonts.hpp"
#include "loom/ui/gui/harness.hpp"
#include "folium/ui/look/system_fonts.hpp"
#include "i18n_test_support.hpp"

namespace folium_ui::system_fonts {
namespace {

namespace fs = std::filesystem;

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path kDevanagari = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";

std::vector<std::uint8_t> slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// A font collection of whole single fonts: each font's table offsets moved to where it
// lands in the file.
std::vector<std::uint8_t> collection(const std::vector<std::vector<std::uint8_t>>& fonts) {
  std::vector<std::uint8_t> out(12 + 4 * fonts.size(), 0);
  out[0] = 't', out[1] = 't', out[2] = 'c', out[3] = 'f';
  put32(out, 4, 0x00010000);
  put32(out, 8, static_cast<std::uint32_t>(fonts.size()));
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    while (out.size() % 4 != 0) out.push_back(0);
    auto base = static_cast<std::uint32_t>(out.size());
    put32(out, 12 + 4 * i, base);
    std::vector<std::uint8_t> f = fonts[i];
    std::size_t tables = (std::size_t{f[4]} << 8) | f[5];
    for (std::size_t t = 0; t < tables; ++t) {
      std::size_t rec = 12 + 16 * t;
      put32(f, rec + 8, be32(f, rec + 8) + base);
    }
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() / ("folium-ui-fonts-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  fs::path write(const std::string& name, const std::vector<std::uint8_t>& data) const {
    fs::path p = path_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
    return p;
  }

 private:
  fs::path path_;
};

// The binary's one log capture (the facade keeps the first logger for good).
i18n_test::CaptureLogger& records() { return i18n_test::capture(); }

TEST(WindowsFonts, FromWindirElseSystemRootElseTheDefault) {
  static std::map<std::string, std::string> env;
  auto getenv = [](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  struct Row {
    std::map<std::string, std::string> vars;
    fs::path expected;
  };
  const Row rows[] = {
      {{{"WINDIR", "D:\\Win"}, {"SystemRoot", "E:\\Sys"}}, fs::path("D:\\Win") / "Fonts"},
      {{{"SystemRoot", "E:\\Sys"}}, fs::path("E:\\Sys") / "Fonts"},
      {{}, fs::path("C:\\Windows") / "Fonts"},
  };
  for (const Row& r : rows) {
    env = r.vars;
    EXPECT_EQ(windows_fonts(getenv), r.expected);
  }
}

TEST(Read, PicksTheFirstFaceWithTheProbeAndLogsIt) {
  TempDir dir;
  fs::path ttc = dir.write("pair.ttc", collection({slurp(kDejaVu), slurp(kDevanagari)}));
  auto& log = records();
  std::size_t before = log.all().size();
  auto found = read(ttc, U'\u0915', 32u << 20);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->index, 1);
  ASSERT_EQ(log.all().size(), before + 1);
  EXPECT_EQ(log.all().back().level, folium_platform::log::Level::Info);
  EXPECT_EQ(log.all().back().target, "folium_ui::system_fonts");
  EXPECT_EQ(log.all().back().message, "interface font fallback: " + ttc.string() + " (face 1)");
  // A probe the first face has gives face 0.
  EXPECT_EQ(read(ttc, U'A', 32u << 20)->index, 0);
  // None has it: nothing, and nothing logged.
  before = log.all().size();
  EXPECT_FALSE(read(ttc, U'\u6B22', 32u << 20));
  EXPECT_EQ(log.all().size(), before);
}

TEST(Read, SkipsOversizedFilesLinksFoldersAndJunk) {
  TempDir dir;
  fs::path font = dir.write("DejaVuSans.ttf", slurp(kDejaVu));
  EXPECT_TRUE(read(font, U'\u0627', 32u << 20));
  EXPECT_FALSE(read(font, U'\u0627', fs::file_size(font) - 1));
  fs::create_symlink(font, dir.path() / "link.ttf");
  EXPECT_FALSE(read(dir.path() / "link.ttf", U'\u0627', 32u << 20));
  EXPECT_FALSE(read(dir.path(), U'\u0627', 32u << 20));
  EXPECT_FALSE(read(dir.path() / "missing.ttf", U'\u0627', 32u << 20));
  EXPECT_FALSE(read(dir.write("junk.ttf", std::vector<std::uint8_t>(1000, 7)), U'A', 32u << 20));
}

TEST(Find, SystemFontsZeroStopsTheSearchAnyOtherValueSearches) {
  TempDir dir;
  dir.write("fonts/a.ttf", slurp(kDejaVu));
  const Candidate candidates[] = {{"fonts/missing.ttf", {}}, {"fonts/a.ttf", {}}};
  Search search{candidates, U'\u0627', 32u << 20};
  EXPECT_FALSE(find(search, dir.path(), "0"));
  EXPECT_TRUE(find(search, dir.path(), "1"));
  EXPECT_TRUE(find(search, dir.path(), ""));
  EXPECT_TRUE(find(search, dir.path(), nullptr));
  EXPECT_TRUE(find(search, dir.path(), "00"));
}

TEST(Cells, ChineseCollectionFacesAreChosenByNameNotTheFirstFace) {
  const auto& hans = fallback::HANS();
  const auto& hant = fallback::HANT();
  const auto& jp = fallback::JAPANESE();
  ASSERT_TRUE(hans && hant && jp);
  EXPECT_NE(hans->index, jp->index);
  EXPECT_NE(hant->index, hans->index);
  EXPECT_EQ(jp->index, 0);
}

}  // namespace
}  // namespace folium_ui::system_fonts

namespace folium_ui::theme {
namespace {

TEST(Definitions, BuiltInFamiliesAndTheirOrder) {
  FontDefinitions d = font_definitions_for();
  EXPECT_EQ(d.families.at("proportional").front(), "Inter");
  EXPECT_EQ(d.families.at("monospace").front(), "JetBrainsMono");
  EXPECT_EQ(d.families.at("medium"), (std::vector<std::string>{"Inter-Medium", "Inter"}));
  EXPECT_EQ(d.families.at("semibold"), (std::vector<std::string>{"Inter-SemiBold", "Inter"}));
  EXPECT_EQ(d.families.at("italic"), (std::vector<std::string>{"Inter-Italic", "Inter"}));
  EXPECT_EQ(italic(13).family, "italic");
  for (const char* name : {"Inter", "Inter-Medium", "Inter-SemiBold", "Inter-Italic", "JetBrainsMono"}) {
    EXPECT_FALSE(d.font_data.at(name).bytes.empty()) << name;
  }
  EXPECT_FALSE(d.font_data.at("JetBrainsMono").hinting);
  EXPECT_TRUE(d.font_data.at("Inter").hinting);
  EXPECT_EQ(script_kind("zh-hans"), 1);
  EXPECT_EQ(script_kind("zh-hant"), 2);
  EXPECT_EQ(script_kind("ja"), 3);
  EXPECT_EQ(script_kind("de"), 0);
}

// The face's 'post' italic angle, from its table directory; nothing when it has none.
std::optional<double> italic_angle(std::span<const std::uint8_t> face) {
  const auto u16 = [&](std::size_t at) { return std::uint32_t(face[at]) << 8 | face[at + 1]; };
  const auto u32 = [&](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
  if (face.size() < 12) return std::nullopt;
  for (std::size_t i = 0, n = u16(4); i < n && 12 + 16 * i + 16 <= face.size(); ++i) {
    const std::size_t rec = 12 + 16 * i;
    if (u32(rec) != 0x706F7374) continue;  // 'post'
    const std::size_t at = u32(rec + 8);
    if (at + 8 > face.size()) return std::nullopt;
    return static_cast<std::int32_t>(u32(at + 4)) / 65536.0;
  }
  return std::nullopt;
}

TEST(Definitions, TheItalicFamilyIsASlantedFace) {
  const auto slant = italic_angle(inter_italic_face());
  ASSERT_TRUE(slant);
  EXPECT_LT(*slant, -5) << "Inter's italic leans right";
  EXPECT_EQ(italic_angle(inter_medium_face()), 0.0);
}

TEST(Definitions, LanguageSwitchSwapsTheScriptFallbackWithoutReadingAFileTwice) {
  FontDefinitions de = installed_font_definitions(0);
  FontDefinitions zh = installed_font_definitions(1);
  std::size_t reads = system_fonts::files_read();
  FontDefinitions de_again = installed_font_definitions(0);
  FontDefinitions zh_again = installed_font_definitions(1);
  EXPECT_EQ(system_fonts::files_read(), reads);

  const auto& other = system_fonts::fallback::OTHER();
  const auto& hans = system_fonts::fallback::HANS();
  ASSERT_TRUE(other && hans);
  EXPECT_EQ(de.font_data.at("system-fallback").bytes.data(), other->bytes->data());
  EXPECT_EQ(zh.font_data.at("system-fallback").bytes.data(), hans->bytes->data());
  EXPECT_EQ(zh.font_data.at("system-fallback").index, hans->index);
  EXPECT_EQ(de_again.font_data.at("system-fallback").bytes.data(), other->bytes->data());

  for (const auto& [family, list] : de.families) {
    SCOPED_TRACE(family);
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[list.size() - 3], "system-devanagari-fallback");
    EXPECT_EQ(list[list.size() - 2], "system-telugu-fallback");
    EXPECT_EQ(list.back(), "system-fallback");
  }
  EXPECT_EQ(zh.families.at("proportional").back(), "system-fallback-other");
  FontDefinitions ja = installed_font_definitions(3);
  EXPECT_EQ(ja.families.at("proportional").back(), "system-fallback-jp");
}

struct Atlas {
  ImFontAtlas atlas;
  InterfaceFonts fonts;
  ImFont* build(int kind, std::string_view text, FontId id = {"proportional", 13}) {
    fonts.set_definitions(installed_font_definitions(kind));
    fonts.need_text(text);
    fonts.font(id);
    fonts.prepare(atlas, 1.0f);
    return fonts.font(id);
  }
};

std::vector<char32_t> missing(ImFont* font, std::string_view utf8) {
  std::vector<char32_t> out;
  std::u32string s;
  for (std::size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    char32_t cp = len == 1 ? c : (c & (0x7F >> len));
    for (std::size_t k = 1; k < len; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    if (font->FindGlyphNoFallback(static_cast<ImWchar>(cp)) == nullptr) out.push_back(cp);
    i += len;
  }
  return out;
}

TEST(Atlas, EveryGlyphOfLatinCyrillicGreekArabicAndChinese) {
  Atlas a;
  const std::string text = "Ação Привет Γειά العربية 简体";
  ImFont* f = a.build(1, text);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(missing(f, text), std::vector<char32_t>{});
}

TEST(Atlas, JapaneseHasKanaAndKanjiAndTeluguHasItsLetters) {
  const std::string japanese = "日本語のテキスト";
  Atlas ja;
  EXPECT_EQ(missing(ja.build(3, japanese), japanese), std::vector<char32_t>{});
  // Without the Japanese face the other interfaces have no kanji.
  Atlas de;
  EXPECT_FALSE(missing(de.build(0, japanese), japanese).empty());
  const std::string telugu = "తెలుగు క";
  EXPECT_EQ(missing(de.build(0, telugu), telugu), std::vector<char32_t>{});
  EXPECT_EQ(missing(de.build(0, "नमस्ते"), "नमस्ते"), std::vector<char32_t>{});
}

TEST(Atlas, AMissingCharacterMetWhileDrawingRebuildsOnce) {
  Atlas a;
  ImFont* f = a.build(1, "");
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(a.fonts.dirty(1.0f));
  a.fonts.note_missing(f, "欢迎");
  EXPECT_TRUE(a.fonts.dirty(1.0f));
  EXPECT_TRUE(a.fonts.prepare(a.atlas, 1.0f));
  f = a.fonts.font({"proportional", 13});
  EXPECT_EQ(missing(f, "欢迎"), std::vector<char32_t>{});
  // A scale change rebuilds at the new pixel size.
  EXPECT_TRUE(a.fonts.dirty(2.0f));
  a.fonts.prepare(a.atlas, 2.0f);
  EXPECT_FLOAT_EQ(a.fonts.font({"proportional", 13})->FontSize, 26.0f);
}

// The index of a font's glyphs stops after its glyphs but the fallback: every character
// draws with the glyph and measures with the advance the whole index gives it, U+FFFD and
// the characters no font has among them, and the interface's languages still find theirs.
TEST(Atlas, TheShortIndexDrawsAndMeasuresEveryCharacterAsTheWholeIndex) {
  for (const int kind : {0, 3}) {
    SCOPED_TRACE(kind);
    Atlas a;
    ImFont* f = a.build(kind, kind == 0 ? "" : "\u3042\u6f22");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->FallbackGlyph, nullptr);
    EXPECT_EQ(f->FallbackGlyph->Codepoint, 0xFFFDu);
    if (kind == 0) {
      EXPECT_LT(f->IndexLookup.Size, 0x3000);
    }
    EXPECT_TRUE(loom_ui::gui::has_glyph(*f, 0xFFFD));
    std::vector<const ImFontGlyph*> glyphs;
    std::vector<float> advances;
    std::vector<bool> has;
    for (unsigned c = 0; c <= 0xFFFF; ++c) {
      glyphs.push_back(f->FindGlyph(static_cast<ImWchar>(c)));
      advances.push_back(f->GetCharAdvance(static_cast<ImWchar>(c)));
      has.push_back(loom_ui::gui::has_glyph(*f, c));
    }
    const ImVec2 text = f->CalcTextSizeA(13, 1e9f, 0, "A\xef\xbf\xbd\xe2\x82\xac\xf0\x9f\x98\x80z");
    f->BuildLookupTable();  // the whole index again
    EXPECT_EQ(f->IndexLookup.Size, 0xFFFE);
    for (unsigned c = 0; c <= 0xFFFF; ++c) {
      ASSERT_EQ(glyphs[c], f->FindGlyph(static_cast<ImWchar>(c))) << c;
      ASSERT_EQ(advances[c], f->GetCharAdvance(static_cast<ImWchar>(c))) << c;
      ASSERT_EQ(has[c], loom_ui::gui::has_glyph(*f, c)) << c;
    }
    const ImVec2 whole = f->CalcTextSizeA(13, 1e9f, 0, "A\xef\xbf\xbd\xe2\x82\xac\xf0\x9f\x98\x80z");
    EXPECT_EQ(text.x, whole.x);
    EXPECT_EQ(text.y, whole.y);
  }
}

// A start builds Latin-1 and the interface's signs; a block comes in whole with the first
// of its characters that text needs (a file name, an outline), so each script costs one
// rebuild.
TEST(Atlas, AScriptBlockComesWholeWithItsFirstCharacterAndOnce) {
  Atlas a;
  ImFont* f = a.build(0, "");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(missing(f, "Ação Çà ß ü — “…” ← − ▸ •"), std::vector<char32_t>{});
  struct Row {
    const char* noted;  // one character met while drawing
    const char* block;  // others of its block, none of them noted
  };
  const Row rows[] = {
      {"Ł", "ódź Ő"},
      {"‰", "′″‽"},
      {"П", "ривет Ђ Ӿ"},
      {"Γ", "ειά ώ ϗ"},
      {"ع", "العربية ﺍﻟﻌ"},
      {"ש", "שלום"},
      {"क", "नमस्ते"},
      {"క", "తెలుగు"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.noted);
    EXPECT_EQ(missing(f, r.noted).size(), 1u);
    EXPECT_FALSE(missing(f, r.block).empty());
    a.fonts.note_missing(f, r.noted);
    EXPECT_TRUE(a.fonts.dirty(1.0f));
    EXPECT_TRUE(a.fonts.prepare(a.atlas, 1.0f));
    f = a.fonts.font({"proportional", 13});
    EXPECT_EQ(missing(f, std::string(r.noted) + r.block), std::vector<char32_t>{});
    a.fonts.note_missing(f, r.block);
    EXPECT_FALSE(a.fonts.dirty(1.0f));
  }
  // No face of these definitions has kana: the block is asked for once, then no more.
  a.fonts.note_missing(f, "あ");
  EXPECT_TRUE(a.fonts.prepare(a.atlas, 1.0f));
  f = a.fonts.font({"proportional", 13});
  EXPECT_FALSE(missing(f, "あ").empty());
  a.fonts.note_missing(f, "あいカ");
  EXPECT_FALSE(a.fonts.dirty(1.0f));
}

// A face of a family's list is loaded for a font only when it adds a glyph no face before
// it has: Latin text takes the general fallback (its replacement character and triangle)
// but not the Devanagari and Telugu faces, which come once text needs their letters.
TEST(Atlas, AFaceThatAddsNoGlyphIsNotLoadedForAFont) {
  Atlas a;
  ImFont* f = a.build(0, "");
  ASSERT_NE(f, nullptr);
  const auto loaded = [&] {
    std::set<std::string> names;
    for (const ImFontConfig& cfg : a.atlas.ConfigData) {
      for (const auto& [name, src] : a.fonts.definitions().font_data)
        if (src.bytes.data() == cfg.FontData) names.insert(name);
    }
    return names;
  };
  const std::set<std::string> latin = loaded();
  EXPECT_TRUE(latin.contains("Inter"));
  EXPECT_TRUE(latin.contains("system-fallback"));
  EXPECT_FALSE(latin.contains("system-devanagari-fallback"));
  EXPECT_FALSE(latin.contains("system-telugu-fallback"));
  EXPECT_TRUE(loom_ui::gui::has_glyph(*f, 0xFFFD));
  EXPECT_EQ(missing(f, "\u25B8"), std::vector<char32_t>{});
  a.fonts.note_missing(f, "क");
  EXPECT_TRUE(a.fonts.prepare(a.atlas, 1.0f));
  f = a.fonts.font({"proportional", 13});
  EXPECT_EQ(missing(f, "नमस्ते \u25B8"), std::vector<char32_t>{});
  EXPECT_TRUE(loom_ui::gui::has_glyph(*f, 0xFFFD));
  EXPECT_TRUE(loaded().contains("system-devanagari-fallback"));
  EXPECT_FALSE(loaded().contains("system-telugu-fallback"));
}

// A glyph one font takes from another of its size (both fall back on one face for it) is
// the one it would have drawn: the same pixels, placed on its own baseline (the Devanagari
// face's ascent is not Inter's), the same advance.
TEST(Atlas, AGlyphSharedFromAnotherFontOfItsSizeIsTheOneItWouldHaveDrawn) {
  const auto& other = system_fonts::fallback::OTHER();
  ASSERT_TRUE(other);
  const std::span<const std::uint8_t> fallback(other->bytes->data(), other->bytes->size());
  const std::u32string arabic = U"\u0639\u0631\uFE8D\uFEDF";
  std::vector<std::uint16_t> ranges = {0x20, 0x7E};
  for (const char32_t c : arabic) ranges.insert(ranges.end(), {std::uint16_t(c), std::uint16_t(c)});
  ranges.push_back(0);
  const auto& devanagari = system_fonts::devanagari_fallback::CACHE();
  ASSERT_TRUE(devanagari);
  const std::span<const std::uint8_t> primaries[] = {
      folium_fonts::script::INTER_REGULAR,
      {devanagari->bytes->data(), devanagari->bytes->size()}};
  // Both fonts draw the Arabic letters themselves (`whole`), or the second takes them.
  const auto build = [&](ImFontAtlas& atlas, bool whole) {
    loom_ui::gui::clear_atlas(atlas);
    std::vector<ImFont*> fonts;
    for (const auto& primary : primaries) {
      const int index = fonts.empty() ? 0 : devanagari->index;
      fonts.push_back(
          loom_ui::gui::add_font(atlas, {primary, index, 13, ranges.data(), true}, false));
      if (whole || fonts.size() == 1)
        loom_ui::gui::add_font(atlas, {fallback, other->index, 13, ranges.data(), true}, true);
    }
    loom_ui::gui::build_atlas(atlas);
    return fonts;
  };
  ImFontAtlas whole_atlas, shared_atlas;
  const std::vector<ImFont*> whole = build(whole_atlas, true);
  const std::vector<ImFont*> shared = build(shared_atlas, false);
  EXPECT_NE(whole[0]->Ascent, whole[1]->Ascent);
  EXPECT_EQ(missing(shared[1], "\u0639"), std::vector<char32_t>{U'\u0639'});
  const std::vector<char32_t> codes(arabic.begin(), arabic.end());
  loom_ui::gui::share_glyphs(*shared[1], *shared[0], codes);
  const auto pixels = [](ImFontAtlas& atlas, const ImFontGlyph& g) {
    std::vector<std::uint8_t> out;
    const auto coverage = loom_ui::gui::atlas_coverage(atlas);
    const int x0 = static_cast<int>(std::lround(g.U0 * atlas.TexWidth));
    const int y0 = static_cast<int>(std::lround(g.V0 * atlas.TexHeight));
    const int x1 = static_cast<int>(std::lround(g.U1 * atlas.TexWidth));
    const int y1 = static_cast<int>(std::lround(g.V1 * atlas.TexHeight));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) out.push_back(coverage[static_cast<std::size_t>(y) * atlas.TexWidth + x]);
    return out;
  };
  for (const char32_t c : arabic) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    const ImFontGlyph* own = whole[1]->FindGlyphNoFallback(static_cast<ImWchar>(c));
    const ImFontGlyph* taken = shared[1]->FindGlyphNoFallback(static_cast<ImWchar>(c));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->X0, own->X0);
    EXPECT_EQ(taken->Y0, own->Y0);
    EXPECT_EQ(taken->X1, own->X1);
    EXPECT_EQ(taken->Y1, own->Y1);
    EXPECT_EQ(taken->AdvanceX, own->AdvanceX);
    EXPECT_FALSE(pixels(whole_atlas, *own).empty());
    EXPECT_EQ(pixels(shared_atlas, *taken), pixels(whole_atlas, *own));
    EXPECT_EQ(shared[1]->GetCharAdvance(static_cast<ImWchar>(c)), own->AdvanceX);
  }
}

// The first build draws a fallback face's characters once for each size: the three
// families take the Japanese face's kanji and kana of the catalogue at 13 pixels from one
// place of the atlas.
TEST(Atlas, TheFirstBuildDrawsAFallbackFacesCharactersOnceASize) {
  const auto ja = i18n::Lang::from_code("ja");
  ASSERT_TRUE(ja);
  Atlas a;
  a.fonts.font({"medium", 13});
  a.fonts.font({"semibold", 13});
  ImFont* f = a.build(3, ja->info().catalog_text);
  ASSERT_NE(f, nullptr);
  for (const char* family : {"medium", "semibold"}) {
    SCOPED_TRACE(family);
    ImFont* other = a.fonts.font({family, 13});
    for (const ImWchar c : {0x65E5, 0x30C6}) {
      const ImFontGlyph* mine = f->FindGlyphNoFallback(c);
      const ImFontGlyph* theirs = other->FindGlyphNoFallback(c);
      ASSERT_NE(mine, nullptr);
      ASSERT_NE(theirs, nullptr);
      EXPECT_EQ(mine->U0, theirs->U0);
      EXPECT_EQ(mine->V0, theirs->V0);
    }
  }
}

// The atlas builds from the definitions' bytes: a copy per font would be thirteen copies of
// the Chinese and Japanese collection. Rebuilt and destroyed, it frees none of them (which
// the sanitizer build would report).
TEST(Atlas, FontsAreBuiltFromTheDefinitionsBytesNotFromCopies) {
  Atlas a;
  ImFont* f = a.build(3, "日本語");
  ASSERT_NE(f, nullptr);
  std::set<const void*> sources;
  for (const auto& [name, src] : a.fonts.definitions().font_data) sources.insert(src.bytes.data());
  ASSERT_FALSE(a.atlas.ConfigData.empty());
  for (const ImFontConfig& cfg : a.atlas.ConfigData) EXPECT_TRUE(sources.contains(cfg.FontData));
  EXPECT_TRUE(a.fonts.prepare(a.atlas, 2.0f));
  EXPECT_EQ(missing(a.fonts.font({"proportional", 13}), "日本語"), std::vector<char32_t>{});
}

// The cells fill once per process, so each setting runs in a fresh one.
void expect_definitions_with(const char* value, bool fallbacks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("FOLIUM_SYSTEM_FONTS", value, 1);
        FontDefinitions d = installed_font_definitions(0);
        bool has = d.font_data.contains("system-fallback") &&
                   d.font_data.contains("system-devanagari-fallback");
        bool none = d.font_data.size() == 5;
        std::_Exit(fallbacks ? (has ? 0 : 1) : (none ? 0 : 1));
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SystemFontsVariable, ZeroLeavesOnlyTheBuiltInFontsOneAndEmptySearch) {
  expect_definitions_with("0", false);
  expect_definitions_with("1", true);
  expect_definitions_with("", true);
}

// The body font of a context's first build in the interface language `code`.
ImFont* first_body_font(loom_ui::gui::Harness& h, const char* code) {
  install_language_fonts(h.ctx(), code);
  prepare_fonts(h.ctx(), 1.0f);
  return interface_fonts(h.ctx()).font({"proportional", 13});
}

// A start in a language written in Greek or Cyrillic holds its letters from the first
// build, before anything drew them: its catalogue asks for them.
TEST(LanguageFonts, TheFirstBuildOfAGreekOrCyrillicLanguageHoldsItsLetters) {
  for (const char* code : {"ru", "uk", "bg", "kk", "el"}) {
    SCOPED_TRACE(code);
    loom_ui::gui::Harness h;
    ImFont* f = first_body_font(h, code);
    ASSERT_NE(f, nullptr);
    auto lang = i18n::Lang::from_code(code);
    ASSERT_TRUE(lang);
    // The letters of its own name and of its catalogue's texts.
    std::string letters(lang->info().native_name);
    const std::string_view text = lang->info().catalog_text;
    for (std::size_t i = 0; i + 1 < text.size() && letters.size() < 4000; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == 0xCE || c == 0xCF || c == 0xD0 || c == 0xD1 || c == 0xD2 || c == 0xD3)
        letters.append(text.substr(i, 2));
    }
    EXPECT_GT(letters.size(), 100u);
    EXPECT_EQ(missing(f, letters), std::vector<char32_t>{});
  }
}

TEST(LanguageFonts, InstalledOnAKindChangeWithTheCatalogueCharacters) {
  loom_ui::gui::Harness h;
  auto& ctx = h.ctx();
  EXPECT_TRUE(install_language_fonts(ctx, "de"));
  EXPECT_FALSE(install_language_fonts(ctx, "fr"));  // same kind: nothing to do
  EXPECT_TRUE(install_language_fonts(ctx, "zh-hans"));
  const auto& hans = system_fonts::fallback::HANS();
  ASSERT_TRUE(hans);
  EXPECT_EQ(interface_fonts(ctx).definitions().font_data.at("system-fallback").bytes.data(),
            hans->bytes->data());
  prepare_fonts(ctx, 1.0f);
  // The first Chinese character of the catalogue is in the atlas before anything drew it.
  auto lang = i18n::Lang::from_code("zh-hans");
  ASSERT_TRUE(lang);
  std::string_view text = lang->info().catalog_text;
  std::string first;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0xE4 && c <= 0xE9) {
      first = std::string(text.substr(i, 3));
      break;
    }
  }
  ASSERT_FALSE(first.empty());
  ImFont* f = interface_fonts(ctx).font({"proportional", 13});
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(missing(f, first), std::vector<char32_t>{});
  EXPECT_TRUE(install_language_fonts(ctx, "de"));
  EXPECT_EQ(interface_fonts(ctx).definitions().font_data.at("system-fallback").bytes.data(),
            system_fonts::fallback::OTHER()->bytes->data());
}

// Each entry of a catalogue: its English source and the language's translation.
std::vector<std::pair<std::string_view, std::string_view>> entries(std::string_view text) {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.starts_with('#')) continue;
    const std::size_t a = line.find('\t');
    const std::size_t b = a == line.npos ? a : line.find('\t', a + 1);
    if (b == line.npos) continue;
    out.emplace_back(line.substr(a + 1, b - a - 1), line.substr(b + 1));
  }
  return out;
}

// A start's first build holds every character the interface's texts draw in its language
// (English has no catalogue: its texts are the catalogues' sources), their capitals and the
// joined forms of Arabic words among them, and of the blocks those characters come from nothing more; the
// rest comes with the text that needs it.
TEST(LanguageFonts, TheFirstBuildHoldsWhatTheLanguagesTextsDrawAndNoMoreOfTheirBlocks) {
  // Of the blocks of the dashes, arrows, shapes and Latin extended-A letters the texts use,
  // characters none of them draws.
  const std::string_view unused[] = {"\u2030", "\u2191", "\u25B9", "\u0150"};
  // In capitals, as section titles show them.
  const auto capitals = [](std::string_view text) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    s.toUpper(icu::Locale::getRoot());
    std::string out;
    return s.toUTF8String(out);
  };
  for (const char* code : {"en", "pt-br", "pl", "ru", "ar", "ja"}) {
    SCOPED_TRACE(code);
    loom_ui::gui::Harness h;
    ImFont* f = first_body_font(h, code);
    ASSERT_NE(f, nullptr);
    const bool english = std::string_view(code) == "en";
    const auto lang = i18n::Lang::from_code(english ? "pt-br" : code);
    ASSERT_TRUE(lang);
    const std::string_view text = lang->info().catalog_text;
    std::string drawn;
    for (const auto& [source, translation] : entries(text)) {
      drawn.append(source);
      if (english) continue;
      drawn.append(translation);
      drawn.append(capitals(translation));
      drawn.append(bidi::glyph_order(translation).view());
    }
    EXPECT_GT(drawn.size(), 10000u);
    EXPECT_EQ(missing(f, drawn), std::vector<char32_t>{});
    for (const std::string_view c : unused) {
      ASSERT_EQ(text.find(c), text.npos) << c;
      EXPECT_EQ(missing(f, c).size(), 1u) << c;
    }
  }
}

}  // namespace
}  // namespace folium_ui::theme

namespace folium_ui::theme {
namespace {

// The coverage of the context's atlas, one byte a pixel, with its size.
std::vector<std::uint8_t> coverage_of(loom_ui::gui::Context& ctx) {
  ImGui::SetCurrentContext(ctx.imgui());
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const auto pixels = loom_ui::gui::atlas_coverage(atlas);
  std::vector<std::uint8_t> out(pixels.begin(), pixels.end());
  out.push_back(static_cast<std::uint8_t>(atlas.TexWidth >> 8));
  out.push_back(static_cast<std::uint8_t>(atlas.TexHeight >> 8));
  return out;
}

// The atlas built ahead is taken only by a context's first build that asks for that very
// atlas, and what the context then holds is what it would have built itself: the same
// pixels through the theme's gamma, the same fonts at the same scale.
TEST(FirstFonts, AnAtlasBuiltAheadServesOnlyTheFirstBuildThatAsksForIt) {
  struct Row {
    const char* ahead_language;
    float ahead_ppp;
    const char* language;
    float ppp;
    bool dark;
    bool taken;
  };
  const Row rows[] = {
      {"en", 1.0f, "en", 1.0f, false, true},
      {"en", 1.0f, "en", 1.0f, true, true},
      {"", 1.5f, "pt-br", 1.5f, false, true},  // the default language, by its two names
      {"en", 2.0f, "en", 1.0f, false, false},
      {"ru", 1.0f, "en", 1.0f, false, false},
      {"zh-hans", 1.0f, "en", 1.0f, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.ahead_language) + " " + std::to_string(row.ahead_ppp) + " / " +
                 row.language + " " + std::to_string(row.ppp));
    loom_ui::gui::Harness own;
    install_language_fonts(own.ctx(), row.language);
    apply(own.ctx(), row.dark);
    ASSERT_TRUE(prepare_fonts(own.ctx(), row.ppp));

    std::vector<std::function<void()>> held;
    build_first_fonts_ahead(row.ahead_language, row.ahead_ppp,
                            [&](std::function<void()> task) -> folium_engine::jobs::Started {
                              held.push_back(std::move(task));
                              return {};
                            });
    ASSERT_EQ(held.size(), 1u);
    const std::size_t taken_before = first_fonts_taken();
    loom_ui::gui::Harness first;
    install_language_fonts(first.ctx(), row.language);
    apply(first.ctx(), row.dark);
    if (row.taken) {
      // Asked for while it is being built: nothing is built meanwhile.
      EXPECT_FALSE(prepare_fonts(first.ctx(), row.ppp));
      EXPECT_TRUE(first_fonts_awaited());
      EXPECT_EQ(interface_fonts(first.ctx()).font_count(), 0u);
      EXPECT_EQ(interface_fonts(first.ctx()).pixels_per_point(), 0.0f);
    }
    held[0]();
    ASSERT_TRUE(prepare_fonts(first.ctx(), row.ppp));
    EXPECT_FALSE(first_fonts_awaited());
    EXPECT_EQ(first_fonts_taken() - taken_before, row.taken ? 1u : 0u);
    EXPECT_EQ(interface_fonts(first.ctx()).font_count(), interface_fonts(own.ctx()).font_count());
    EXPECT_EQ(interface_fonts(first.ctx()).pixels_per_point(), row.ppp);
    EXPECT_TRUE(coverage_of(first.ctx()) == coverage_of(own.ctx()));
    // Built: nothing is built again for the same frame.
    EXPECT_FALSE(prepare_fonts(first.ctx(), row.ppp));
    const ImFont* body = interface_fonts(first.ctx()).font({"proportional", 13});
    ASSERT_NE(body, nullptr);
    ImGui::SetCurrentContext(first.ctx().imgui());
    EXPECT_EQ(body->ContainerAtlas, ImGui::GetIO().Fonts);

    // Once: a second context builds its own.
    loom_ui::gui::Harness second;
    install_language_fonts(second.ctx(), row.language);
    apply(second.ctx(), row.dark);
    ASSERT_TRUE(prepare_fonts(second.ctx(), row.ppp));
    EXPECT_EQ(first_fonts_taken() - taken_before, row.taken ? 1u : 0u);
  }
}

// The window is told once the atlas built ahead is ready, so that its first frame follows at
// once: a call made while it builds comes when the build ends, once; one made after it, or
// once the window took it, comes at once.
TEST(FirstFonts, TheWindowIsToldOnceTheAtlasBuiltAheadIsReady) {
  enum class Asked { WhileItBuilds, AfterItIsReady, AfterItWasTaken };
  for (const Asked asked : {Asked::WhileItBuilds, Asked::AfterItIsReady, Asked::AfterItWasTaken}) {
    SCOPED_TRACE(static_cast<int>(asked));
    std::vector<std::function<void()>> held;
    build_first_fonts_ahead("en", 1.0f,
                            [&](std::function<void()> task) -> folium_engine::jobs::Started {
                              held.push_back(std::move(task));
                              return {};
                            });
    ASSERT_EQ(held.size(), 1u);
    loom_ui::gui::Harness window;
    install_language_fonts(window.ctx(), "en");
    apply(window.ctx(), false);
    const std::size_t taken_before = first_fonts_taken();
    if (asked != Asked::WhileItBuilds) held[0]();
    if (asked == Asked::AfterItWasTaken) {
      ASSERT_TRUE(prepare_fonts(window.ctx(), 1.0f));
    }
    int told = 0;
    when_first_fonts_ready([&] { ++told; });
    if (asked == Asked::WhileItBuilds) {
      EXPECT_EQ(told, 0);
      // The window's first build waits for it meanwhile.
      EXPECT_FALSE(prepare_fonts(window.ctx(), 1.0f));
      EXPECT_TRUE(first_fonts_awaited());
      EXPECT_EQ(told, 0);
      held[0]();
    }
    EXPECT_EQ(told, 1);
    // Telling the window takes nothing: the atlas ahead is still the window's to take.
    if (asked != Asked::AfterItWasTaken) {
      ASSERT_TRUE(prepare_fonts(window.ctx(), 1.0f));
    }
    EXPECT_EQ(first_fonts_taken() - taken_before, 1u);
    EXPECT_EQ(told, 1);
  }
}

// Built on a thread of its own while the window's context is current, the atlas ahead counts
// nothing in that context (its counters are written by the window's thread without a lock),
// neither while it builds nor when the build's thread lets go of an atlas nobody took.
TEST(FirstFonts, AnAtlasBuiltAheadOnItsOwnThreadLeavesTheContextsCountersAlone) {
  for (const bool taken : {true, false}) {
    SCOPED_TRACE(taken ? "taken" : "dropped while it builds");
    loom_ui::gui::Harness window;
    std::promise<void> gate;
    std::thread builder;
    build_first_fonts_ahead("en", 1.0f,
                            [&](std::function<void()> task) -> folium_engine::jobs::Started {
                              builder = std::thread([task = std::move(task),
                                                     open = gate.get_future()]() mutable {
                                open.wait();
                                task();
                                task = nullptr;
                              });
                              return {};
                            });
    ASSERT_TRUE(builder.joinable());
    install_language_fonts(window.ctx(), "en");
    apply(window.ctx(), false);
    // Dropped: the window asks for another scale and builds its own meanwhile.
    if (!taken) {
      ASSERT_TRUE(prepare_fonts(window.ctx(), 2.0f));
    }
    ImGui::SetCurrentContext(window.ctx().imgui());
    const int before = ImGui::GetIO().MetricsActiveAllocations;
    gate.set_value();
    builder.join();
    EXPECT_EQ(ImGui::GetIO().MetricsActiveAllocations, before);
    if (taken) {
      const std::size_t taken_before = first_fonts_taken();
      ASSERT_TRUE(prepare_fonts(window.ctx(), 1.0f));
      EXPECT_EQ(first_fonts_taken() - taken_before, 1u);
      loom_ui::gui::Harness own;
      install_language_fonts(own.ctx(), "en");
      apply(own.ctx(), false);
      ASSERT_TRUE(prepare_fonts(own.ctx(), 1.0f));
      EXPECT_TRUE(coverage_of(window.ctx()) == coverage_of(own.ctx()));
    }
  }
}

}  // namespace
}  // namespace folium_ui::theme
