// Arabic and Thai shaping with the face table, judged against hb-shape, and the face
// table's lookups.
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>
#include <thread>

#include "embedding_test_support.hpp"
#include "folium/fonts/machine_faces.hpp"
#include "folium/fonts/cmap_select.hpp"
#include "folium/fonts/loom.hpp"
#include "folium/fonts/script.hpp"
#include "folium/fonts/shaping.hpp"

namespace {

using folium_fonts::loom::LoomFont;
using namespace folium_fonts::shaping;
namespace shaping = folium_fonts::shaping;
namespace loom = folium_fonts::loom;

// The bytes go into a shared pointer, so copies of the returned font share one buffer and do not
// each carry the file.
LoomFont face_from(const char* path, const char* family, const char* script) {
  auto data = std::make_shared<const std::vector<std::uint8_t>>(font_files::load(path));
  return LoomFont{family, "Regular", {script}, std::move(data)};
}

// Installs the Noto Arabic and Thai faces for one test and the empty table after it.
class NotoFaces : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running, but TearDown still runs, so clearing the table
  // must also work when nothing was installed.
  void SetUp() override {
    if (!std::filesystem::exists(font_files::NOTO_ARABIC) ||
        !std::filesystem::exists(font_files::NOTO_THAI)) {
      GTEST_SKIP() << "fonts-noto-core is absent";
    }
    loom::install_faces_for_testing({face_from(font_files::NOTO_ARABIC, "Noto Sans Arabic", "Arab"),
                                     face_from(font_files::NOTO_THAI, "Noto Sans Thai", "Thai")});
  }
  // The table outlives a single test; without this, later tests in the same process would find the
  // Noto faces.
  void TearDown() override { loom::install_faces_for_testing({}); }
};

TEST(EmptyFaceTable, EveryLookupAnswersNone) {
  // An installed table replaces the machine's faces even when it is empty, so this call is what
  // makes the lookups below fail on a machine that has Noto fonts.
  loom::install_faces_for_testing({});
  for (const char* text : {"", "\u0633\u0644\u0627\u0645"}) {
    // The empty string fails too: the face is looked for before the text is considered. With a
    // face present, the same call returns an empty list.
    EXPECT_EQ(shaping::shape_arabic(text, true).error(), GlyphError::FaceUnavailable);
    EXPECT_EQ(shaping::shape_thai(text).error(), GlyphError::FaceUnavailable);
  }
  for (char32_t c : {U'A', U'\u0628', U'\u0E01'}) {
    EXPECT_FALSE(shaping::arabic_has(c));
    EXPECT_FALSE(shaping::thai_has(c));
  }
  EXPECT_TRUE(loom::document_faces().empty());
  EXPECT_FALSE(loom::document_japanese_font());
  EXPECT_FALSE(loom::document_arabic_font());
  EXPECT_TRUE(loom::ui_thai_fonts().empty());
  EXPECT_FALSE(shaping::font(ShapedScript::Arabic));
  EXPECT_EQ(folium_fonts::script::shaped_glyph(ShapedScript::Arabic, 1).error(),
            GlyphError::FaceUnavailable);
  EXPECT_EQ(folium_fonts::script::shaped_glyph(ShapedScript::Thai, 1).error(),
            GlyphError::FaceUnavailable);
}

TEST(FaceTable, JapaneseFacesRegularFirst) {
  // The faces carry no bytes because these lookups go by style and script. C lacks Jpan and drops
  // out, and D counts although Jpan is its second script.
  loom::install_faces_for_testing({LoomFont{"A", "Bold", {"Jpan"}, nullptr},
                                   LoomFont{"B", "Regular", {"Jpan"}, nullptr},
                                   LoomFont{"C", "Regular", {"Latn"}, nullptr},
                                   LoomFont{"D", "Regular", {"Latn", "Jpan"}, nullptr}});
  std::string order;
  for (const auto& f : loom::document_faces()) order += f.family;
  // Regular faces come first and keep their installed order, B before D; the Bold A follows
  // although it was installed first.
  EXPECT_EQ(order, "BDA");
  ASSERT_TRUE(loom::document_japanese_font());
  EXPECT_EQ(loom::document_japanese_font()->name(), "B Regular");
  EXPECT_EQ(loom::document_japanese_fonts_for_style().size(), 3u);
  EXPECT_FALSE(loom::document_thai_font());
  // This test has no fixture to clear the table, so it does so itself.
  loom::install_faces_for_testing({});
}

// Values as hb-shape prints them, in font units; cluster is a byte offset into the text because of
// --utf8-clusters.
struct HbGlyph {
  std::uint32_t glyph, cluster;
  double dx, dy, ax;
};

std::vector<HbGlyph> hb_shape(const char* font, const std::string& text,
                              const std::vector<std::string>& options) {
  std::vector<std::string> argv = {"hb-shape", "--output-format=json", "--no-glyph-names",
                                   "--utf8-clusters"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(font);
  argv.push_back(text);
  auto r = folium_testing::run_tool(argv);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<HbGlyph> out;
  // Parses the first output line with exceptions turned off. Output that is not an array gives an
  // empty list, and the caller's comparison then fails without a throw.
  const auto j = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')), nullptr, false);
  if (!j.is_array()) return out;
  for (const auto& g : j) {
    out.push_back({g["g"].get<std::uint32_t>(), g["cl"].get<std::uint32_t>(), g["dx"].get<double>(),
                   g["dy"].get<double>(), g["ax"].get<double>()});
  }
  return out;
}

double upem_of(const char* path) {
  // unitsPerEm is the 16-bit field at offset 18 of the head table.
  const auto f = font_files::load(path);
  return folium_fonts::sfnt::u16(
      *folium_fonts::sfnt::table(font_files::span(f), folium_fonts::sfnt::tag("head")), 18);
}

// Our clusters against hb-shape: the same glyphs in the same order, each cluster made
// of the glyphs that share a cluster value, placed relative to the cluster origin.
void compare(const std::vector<shaping::ShapedCluster>& ours, const std::vector<HbGlyph>& want,
             double upem, const std::string& text) {
  // k walks through the whole hb-shape list across the clusters, while pen restarts at zero for
  // each one, since our glyph positions are relative to their cluster.
  std::size_t k = 0;
  for (const auto& cl : ours) {
    double pen = 0;
    ASSERT_FALSE(cl.glyphs.empty());
    // at() throws when we have more clusters than hb-shape has glyphs, so the test fails and does
    // not read past the end.
    const std::uint32_t cluster = want.at(k).cluster;
    for (const auto& g : cl.glyphs) {
      ASSERT_LT(k, want.size());
      EXPECT_EQ(want[k].cluster, cluster) << k;
      EXPECT_EQ(g.id, want[k].glyph) << k;
      // With 1000 units per em, a second glyph after an advance of 500 and with dx 20 belongs at
      // 0.52. The offset shifts this glyph alone; the pen moves by the advance.
      EXPECT_NEAR(g.x, (pen + want[k].dx) / upem, 1e-9) << k;
      EXPECT_NEAR(g.y, want[k].dy / upem, 1e-9) << k;
      pen += want[k].ax;
      ++k;
    }
    EXPECT_NEAR(cl.advance, pen / upem, 1e-9);
    // The cluster value must be the byte offset at which our cluster's own text starts in the row.
    EXPECT_EQ(text.compare(cluster, cl.text.size(), cl.text), 0) << cl.text;
  }
  // Catches glyphs that hb-shape has after our last cluster, which the loop would not notice.
  EXPECT_EQ(k, want.size());
}

TEST_F(NotoFaces, ArabicMatchesHbShapeInDrawingOrder) {
  FOLIUM_REQUIRE_TOOL("hb-shape");
  const std::string text = "\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645";
  auto ours = shaping::shape_arabic(text, true);
  ASSERT_TRUE(ours) << shaping::message(ours.error());
  // Cluster level 2 keeps HarfBuzz from merging clusters. Our result must group the same way, or
  // the cluster check fails although the glyphs agree.
  compare(*ours,
          hb_shape(font_files::NOTO_ARABIC, text,
                   {"--direction=rtl", "--script=Arab", "--cluster-level=2"}),
          upem_of(font_files::NOTO_ARABIC), text);
  // Drawn left to right: the last logical character comes first.
  EXPECT_EQ(ours->front().text, "\u0645");
  EXPECT_EQ(ours->front().script, ShapedScript::Arabic);
  // Joining the clusters from last to first restores the logical text, so no character is lost,
  // doubled or put in the wrong cluster.
  std::string back;
  for (auto it = ours->rbegin(); it != ours->rend(); ++it) back += it->text;
  EXPECT_EQ(back, text);

  // The second argument sets the direction for the whole row; the same text is now compared with a
  // left-to-right run.
  auto ltr = shaping::shape_arabic(text, false);
  ASSERT_TRUE(ltr);
  compare(*ltr,
          hb_shape(font_files::NOTO_ARABIC, text,
                   {"--direction=ltr", "--script=Arab", "--cluster-level=2"}),
          upem_of(font_files::NOTO_ARABIC), text);
}

TEST_F(NotoFaces, ThaiStacksMarksInOneCluster) {
  FOLIUM_REQUIRE_TOOL("hb-shape");
  const std::string text = "\u0E01\u0E35\u0E48\u0E02";
  auto ours = shaping::shape_thai(text);
  ASSERT_TRUE(ours);
  compare(*ours, hb_shape(font_files::NOTO_THAI, text, {"--direction=ltr", "--script=Thai"}),
          upem_of(font_files::NOTO_THAI), text);
  // Four characters make two clusters: the consonant with its vowel and tone mark takes bytes 0 to
  // 8, and the second consonant starts at byte 9.
  ASSERT_EQ(ours->size(), 2u);
  EXPECT_EQ((*ours)[0].text, "\u0E01\u0E35\u0E48");
  EXPECT_EQ((*ours)[1].text, "\u0E02");
  EXPECT_GE((*ours)[0].glyphs.size(), 3u);
  EXPECT_EQ((*ours)[0].script, ShapedScript::Thai);
}

TEST_F(NotoFaces, EmptyTextAndMissingGlyphs) {
  EXPECT_TRUE(shaping::shape_arabic("", true)->empty());
  EXPECT_TRUE(shaping::shape_thai("")->empty());
  // One character without a glyph fails the whole row; no partial result comes back.
  EXPECT_EQ(shaping::shape_arabic("\u0633\u0644\u4E00\u0645", true).error(),
            GlyphError::GlyphMissing);
  EXPECT_EQ(shaping::shape_thai("\u0E01\u4E00").error(), GlyphError::GlyphMissing);
  EXPECT_TRUE(shaping::arabic_has(U'\u0628'));
  EXPECT_FALSE(shaping::arabic_has(U'\u4E00'));
  EXPECT_TRUE(shaping::thai_has(U'\u0E01'));
  EXPECT_FALSE(shaping::thai_has(U'\u0628'));
  ASSERT_TRUE(loom::document_arabic_font());
  EXPECT_EQ(loom::document_arabic_font()->family, "Noto Sans Arabic");
}

TEST_F(NotoFaces, ShapedGlyphOutlines) {
  namespace script = folium_fonts::script;
  const auto* face = shaping::face::get(ShapedScript::Arabic);
  ASSERT_NE(face, nullptr);
  const unsigned count = face->font.glyph_count();
  const double upem = face->font.units_per_em();
  EXPECT_EQ(script::shaped_glyph(ShapedScript::Arabic, count).error(), GlyphError::GlyphMissing);
  auto sub =
      folium_fonts::cmap_select::preferred(face->font.table(folium_fonts::sfnt::tag("cmap")));
  ASSERT_TRUE(sub);
  const auto space = folium_fonts::cmap_select::map(*sub, U' ');
  auto blank = script::shaped_glyph(ShapedScript::Arabic, space);
  ASSERT_TRUE(blank);
  EXPECT_TRUE(blank->polylines.empty());
  EXPECT_DOUBLE_EQ(blank->advance, face->font.advance(space) / upem);
  EXPECT_GT(blank->advance, 0);
  // A glyph without ink gets a box of its advance width and zero height, so callers still have
  // usable bounds.
  EXPECT_EQ(blank->bounds, (std::array<double, 4>{0, 0, blank->advance, 0}));
  // Without an outline the glyph cannot be bounded.
  EXPECT_EQ(script::bounded_outline(face->font, space, 0.3).error(), GlyphError::GlyphMissing);
  const auto beh = folium_fonts::cmap_select::map(*sub, U'\u0628');
  auto letter = script::shaped_glyph(ShapedScript::Arabic, beh);
  ASSERT_TRUE(letter);
  EXPECT_FALSE(letter->polylines.empty());
  for (const auto& line : letter->polylines) {
    EXPECT_GE(line.size(), 3u);
    for (auto [x, y] : line) {
      EXPECT_GE(x, letter->bounds[0]);
      EXPECT_LE(y, letter->bounds[3]);
    }
  }
  // Bounds are in em; a result left in font units would be hundreds wide and fail here.
  EXPECT_LT(letter->bounds[2] - letter->bounds[0], 2.0);
}

TEST_F(NotoFaces, ThreadsShareOneFace) {
  const std::string text = "\u0633\u0644\u0627\u0645";
  // Installing again gives the threads a table that no shaping call has used yet, so they meet on
  // the first use of the face.
  loom::install_faces_for_testing({face_from(font_files::NOTO_ARABIC, "Noto Sans Arabic", "Arab")});
  std::vector<std::size_t> sizes(4, 0);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // i is captured by value because the loop goes on changing it. Each thread writes its own
    // element of a vector that no longer grows, so no lock is needed, and the results are read
    // only after the joins.
    threads.emplace_back([&, i] {
      auto r = shaping::shape_arabic(text, true);
      sizes[i] = r ? r->size() : 0;
    });
  }
  for (auto& t : threads) t.join();
  for (auto s : sizes) EXPECT_EQ(s, sizes[0]);
  // Four failed threads would also agree with each other, at zero.
  EXPECT_GT(sizes[0], 0u);
  // A table without a Thai face leaves Thai unavailable.
  EXPECT_EQ(shaping::shape_thai("\u0E01").error(), GlyphError::FaceUnavailable);
}

// The machine's CJK face (some 18 MiB) is in memory only while a font of it is held: the
// document or edit that used it takes it along, and the next lookup reads it again.
TEST(MachineFaces, LetGoOnceNoFontHoldsThem) {
  const char* file = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " is not installed";
  auto first = folium_fonts::machine::face("Jpan");
  ASSERT_TRUE(first && first->data);
  const std::size_t size = first->data->size();
  EXPECT_GT(size, 1u << 20);
  // While first is held, the second lookup must return the same buffer and not another copy of the
  // file.
  auto second = folium_fonts::machine::face("Jpan");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->data, first->data);
  // The weak pointer watches the buffer without keeping it alive. It must survive the first reset,
  // because second still holds it, and expire with the second. A strong reference kept inside the
  // library would make the last check fail.
  const std::weak_ptr<const std::vector<std::uint8_t>> bytes = first->data;
  first.reset();
  EXPECT_FALSE(bytes.expired());
  second.reset();
  EXPECT_TRUE(bytes.expired());
  const auto again = folium_fonts::machine::face("Jpan");
  ASSERT_TRUE(again && again->data);
  EXPECT_EQ(again->data->size(), size);
  // The file is a collection, yet the bytes handed out are a font of their own, which the
  // single-font readers accept.
  EXPECT_TRUE(folium_fonts::sfnt::is_single_font(*again->data));
}

// With an empty built-in table and none installed, documents take the machine's Debian
// faces; the interface never does, and an installed table stands alone.
TEST(MachineFaces, ServeDocumentsUntilATableIsInstalled) {
  // The machine's faces are used only before a table is installed. An earlier test in the same
  // process that installed one leaves nothing to check here.
  if (!loom::faces().empty() || loom::table_generation() != 0)
    GTEST_SKIP() << "the build or this run has a face table of its own";
  struct Case {
    const char* script;
    const char* file;
    const char* family;
    std::optional<LoomFont> (*document)();
    std::vector<LoomFont> (*ui)();
  };
  const std::vector<Case> cases = {
      {"Arab", "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf", "Noto Naskh Arabic",
       loom::document_arabic_font, loom::ui_arabic_fonts},
      {"Thai", font_files::NOTO_THAI, "Noto Sans Thai", loom::document_thai_font, loom::ui_thai_fonts},
      {"Jpan", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK JP",
       loom::document_japanese_font, loom::ui_japanese_fonts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    if (!std::filesystem::exists(c.file)) GTEST_SKIP() << c.file << " is not installed";
    const auto face = c.document();
    ASSERT_TRUE(face);
    EXPECT_EQ(face->name(), std::string(c.family) + " Regular");
    EXPECT_EQ(face->scripts, std::vector<std::string>{c.script});
    // While one is held, every lookup shares the same bytes, a font file of its own.
    ASSERT_TRUE(face->data);
    // Comparing the pointers works because face keeps the buffer alive; with no holder, the lookup
    // would read the file again.
    EXPECT_EQ(c.document()->data, face->data);
    EXPECT_EQ(loom::document_faces_for(c.script).size(), 1u);
    EXPECT_TRUE(folium_fonts::sfnt::is_single_font(*face->data));
    EXPECT_TRUE(folium_fonts::sfnt::Font::open(*face->data));
    EXPECT_TRUE(c.ui().empty());
  }
  // This list holds Japanese faces, so the Arabic and Thai ones just found do not appear in it.
  EXPECT_EQ(loom::document_faces().size(), 1u);
  EXPECT_TRUE(loom::ui_cjk_fonts().empty());
  EXPECT_FALSE(loom::document_hebrew_font());
  const auto arabic = shaping::shape_arabic("\u0633\u0644\u0627\u0645", true);
  ASSERT_TRUE(arabic);
  EXPECT_FALSE(arabic->empty());
  EXPECT_EQ(shaping::font(ShapedScript::Arabic)->family, "Noto Naskh Arabic");
  EXPECT_TRUE(shaping::thai_has(U'\u0E01'));
  EXPECT_EQ(shaping::font(ShapedScript::Thai)->family, "Noto Sans Thai");

  if (!std::filesystem::exists(font_files::NOTO_ARABIC)) GTEST_SKIP() << font_files::NOTO_ARABIC << " is not installed";
  // The table lists one script, and the machine's faces do not fill the gaps: Thai is gone
  // although its file is still on disk.
  loom::install_faces_for_testing({face_from(font_files::NOTO_ARABIC, "Noto Sans Arabic", "Arab")});
  ASSERT_TRUE(loom::document_arabic_font());
  EXPECT_EQ(loom::document_arabic_font()->family, "Noto Sans Arabic");
  EXPECT_EQ(shaping::font(ShapedScript::Arabic)->family, "Noto Sans Arabic");
  EXPECT_FALSE(loom::document_thai_font());
  // Thai was shaped with the machine's face a few steps above, so this also shows that the shaper
  // does not keep a face from before the installation.
  EXPECT_EQ(shaping::shape_thai("\u0E01").error(), GlyphError::FaceUnavailable);
  EXPECT_TRUE(loom::document_faces().empty());
  loom::install_faces_for_testing({});
  // An empty table still counts as installed, so the machine's Arabic face does not come back.
  EXPECT_FALSE(loom::document_arabic_font());
}

}  // namespace
