// Render settings: the Japanese font fallback, the installed faces for fonts a page does not
// embed (their glyphs judged against poppler's drawing of the same page) and the settings made
// from a config.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folium/render/raster/config.hpp"
#include "folium/render/raster/job.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/render/text/extract.hpp"
#include "folium/render/text/queries.hpp"
#include "folium/testing/tools.hpp"
#include "render_pdf_writer.hpp"

namespace {

using namespace folium_render::raster;

TEST(RasterConfig, MinchoLikeNames) {
  struct Case {
    std::string name;
    bool serif;
    bool mincho;
  };
  const Case cases[] = {
      {"ms-mincho", false, true},       {"kozgopr6n-medium", true, false},
      {"heiseikakugo-w5", true, false}, {"minchogothic", false, true},
      {"rounded-maru", true, false},    {"plainfont", true, true},
      {"plainfont", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(mincho_like(c.name, c.serif), c.mincho) << c.name;
}

TEST(RasterConfig, JapaneseFallbackLeavesQueriesToTheInnerResolver) {
  // The program has no built-in Japanese face, so every query reaches the inner resolver.
  int asked = 0;
  const FontResolver inner = [&](const FontQuery&) -> std::optional<FontAnswer> {
    ++asked;
    return std::nullopt;
  };
  const FontResolver fallback = japanese_fallback(inner);
  for (const char* collection : {"Adobe-Japan1", "Adobe-GB1", "Adobe-Korea1", ""}) {
    FontQuery q;
    q.collection = collection;
    q.postscript_name = "MS-Mincho";
    EXPECT_FALSE(fallback(q));
  }
  EXPECT_EQ(asked, 4);
}

TEST(RasterConfig, SettingsCarryTheConfig) {
  RenderConfig config;
  config.hide_comments = true;
  config.layers =
      std::make_shared<const std::vector<LayerChoice>>(std::vector<LayerChoice>{{12, 0, false}});
  const InterpreterSettings s = config.settings();
  EXPECT_TRUE(s.hide_comments);
  EXPECT_TRUE(s.draw_annotations);
  EXPECT_FALSE(s.per_request_switch);
  EXPECT_FALSE(s.cancel);
  EXPECT_EQ(s.layers, config.layers);
  EXPECT_TRUE(s.font_resolver);
  auto warnings = std::make_shared<WarningList>();
  const InterpreterSettings w = warning_settings(s, warnings);
  w.warning_sink(InterpreterWarning::Other);
  EXPECT_TRUE(warnings->take().empty());
  w.warning_sink(InterpreterWarning::ContentTruncated);
  w.warning_sink(InterpreterWarning::ContentTruncated);
  EXPECT_EQ(warnings->take().size(), 1U);
  EXPECT_TRUE(w.hide_comments);
}

// Fonts a page names without embedding them: only those outside the standard 14 are asked
// of the resolver (the machine's faces); the standard 14 keep the built-in faces, whatever a
// resolver could answer, and their text reads the same.
TEST(RasterConfig, OnlyFontsOutsideTheStandardFourteenAreAskedFor) {
  render_tests::PdfWriter w;
  const auto simple = [&](const std::string& base, const std::string& extra) {
    return w.add("<< /Type /Font /Subtype /Type1 /BaseFont /" + base +
                 " /Encoding /WinAnsiEncoding " + extra + " >>");
  };
  // A descriptor without a font file, and widths of 500 for every character.
  const auto described = [&](const std::string& base) {
    std::string widths;
    for (int c = 32; c <= 126; ++c) widths += "500 ";
    const int descriptor =
        w.add("<< /Type /FontDescriptor /FontName /" + base +
              " /Flags 32 /FontBBox [0 -200 1000 800] /ItalicAngle 0 /Ascent 800 /Descent -200 "
              "/CapHeight 700 /StemV 80 >>");
    return "/FirstChar 32 /LastChar 126 /Widths [" + widths + "] /FontDescriptor " +
           std::to_string(descriptor) + " 0 R";
  };
  struct Face {
    std::string base;
    bool described;
  };
  const std::vector<Face> faces = {
      {"Helvetica", false},   {"Times-Bold", false},          {"Courier-Oblique", false},
      {"Symbol", false},      {"ZapfDingbats", false},        {"Helvetica-BoldOblique", true},
      {"Times-Roman", true},  {"NoSuchFontAnywhere", false},  {"OtherMissingFace", true}};
  std::string fonts;
  std::string content = "BT 12 TL 40 700 Td ";
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const int font = simple(faces[i].base, faces[i].described ? described(faces[i].base) : "");
    fonts += "/F" + std::to_string(i) + " " + std::to_string(font) + " 0 R ";
    content += "/F" + std::to_string(i) + " 10 Tf (line" + std::to_string(i) + ") Tj T* ";
  }
  content += "ET";
  const int contents = w.add_stream("", content);
  const std::string pdf = w.finish_one_page(
      contents, "/MediaBox [0 0 612 792] /Resources << /Font << " + fonts + ">> >>");

  std::vector<std::string> asked;
  InterpreterSettings settings = RenderConfig{}.settings();
  settings.font_resolver = [&](const FontQuery& q) -> std::optional<FontAnswer> {
    asked.push_back(q.postscript_name);
    return std::nullopt;
  };
  auto document = parse(render_tests::shared_bytes(pdf), nullptr);
  ASSERT_TRUE(document);
  const auto text = folium_render::text::extract_page(*document, 0, settings);
  ASSERT_TRUE(text);
  std::sort(asked.begin(), asked.end());
  asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"NoSuchFontAnywhere", "OtherMissingFace"}));
  // Every line reads as written (the widths of 500 leave gaps around narrow letters, which
  // read as word breaks).
  std::string plain = folium_render::text::plain_text(*text);
  std::erase(plain, ' ');
  for (std::size_t i = 0; i < faces.size(); ++i) {
    EXPECT_NE(plain.find("line" + std::to_string(i)), std::string::npos) << faces[i].base;
  }
}

// The helpers of the installed-face tests keep to a namespace of their own.
namespace installed {


// True when the machine has a face for Japanese text (fonts-noto-cjk is one of the
// program's dependencies; a machine without it has nothing to find).
bool have_japanese_face() {
  return !folium_testing::run_tool({"fc-list", ":lang=ja", "file"}).out.empty();
}

TEST(SystemFonts, AnswerForCollectionsAndInstalledNames) {
  FOLIUM_REQUIRE_TOOL("fc-list");
  if (!have_japanese_face()) GTEST_SKIP() << "no Japanese face is installed";
  const FontResolver resolver = system_font_resolver();
  struct Case {
    std::string collection;
    std::string name;
    bool serif;
    bool answered;
  };
  const std::vector<Case> cases = {
      {"Adobe-Japan1", "MS-Mincho", true, true},
      {"Adobe-Japan1", "MS-Gothic", false, true},
      {"Adobe-Identity", "MS-Mincho", false, false},
      {"", "DejaVuSans", false, true},
      {"", "DejaVuSans-Bold", false, true},
      {"", "DejaVuSans,Bold", false, true},
      // The standard 14 and fonts the machine lacks stay with the built-in substitutes.
      {"", "Helvetica", false, false},
      {"", "NoSuchFontAnywhere-Bold", false, false},
      {"", "", false, false},
  };
  for (const Case& c : cases) {
    FontQuery q;
    q.collection = c.collection;
    q.postscript_name = c.name;
    q.serif = c.serif;
    const auto answer = resolver(q);
    EXPECT_EQ(answer.has_value(), c.answered) << c.collection << " " << c.name;
    if (answer) {
      ASSERT_TRUE(answer->data);
      // A whole font file: a TrueType or OpenType font or a collection of them.
      const std::string head(answer->data->begin(), answer->data->begin() + 4);
      EXPECT_TRUE(head == "ttcf" || head == "OTTO" || head == std::string("\0\1\0\0", 4))
          << c.name;
    }
  }
  // Asked again while an answer is held, the same bytes come back: a file is read once.
  FontQuery q;
  q.collection = "Adobe-Japan1";
  EXPECT_EQ(resolver(q)->data, resolver(q)->data);
  // Only fallback queries are answered.
  q.fallback = false;
  EXPECT_FALSE(resolver(q));
}

// fontconfig's cache files mapped into this process ("<hash>-le64.cache-8").
int mapped_font_caches() {
  std::ifstream maps("/proc/self/maps");
  int count = 0;
  for (std::string line; std::getline(maps, line);)
    if (line.find(".cache-") != std::string::npos) ++count;
  return count;
}

// Letting go of the machine's faces unmaps fontconfig's caches and drops the files read, while
// an answer already given keeps its bytes; the next query builds everything again.
TEST(SystemFonts, ReleasedFacesAreFoundAgain) {
  FOLIUM_REQUIRE_TOOL("fc-list");
  const FontResolver resolver = system_font_resolver();
  FontQuery q;
  q.postscript_name = "DejaVuSans";
  const auto before = resolver(q);
  if (!before) GTEST_SKIP() << "DejaVu Sans is not installed";
  if (mapped_font_caches() == 0) GTEST_SKIP() << "fontconfig maps no cache file here";
  const std::vector<std::uint8_t> bytes = *before->data;

  release_system_fonts();
  EXPECT_EQ(mapped_font_caches(), 0);
  EXPECT_EQ(*before->data, bytes);
  release_system_fonts();  // twice, with nothing built, is harmless

  const auto after = resolver(q);
  ASSERT_TRUE(after);
  EXPECT_NE(after->data, before->data);  // read again, not kept
  EXPECT_EQ(*after->data, bytes);
  EXPECT_GT(mapped_font_caches(), 0);
  EXPECT_EQ(resolver(q)->data, after->data);
}

// 日本語テスト in Shift-JIS through the predefined CMap 90ms-RKSJ-H, 36 points from x = 50 on
// the baseline y = 100 of a 400 × 200 page, with no font file: the descendant is a CID font
// of the Adobe-Japan1 collection of the given subtype.
std::string japanese_page(const std::string& subtype, const std::string& base_font) {
  render_tests::PdfWriter w;
  const int descriptor =
      w.add("<< /Type /FontDescriptor /FontName /" + base_font +
            " /Flags 6 /FontBBox [0 -141 1000 859] /ItalicAngle 0 /Ascent 859 /Descent -141 "
            "/CapHeight 700 /StemV 80 >>");
  const int cid = w.add("<< /Type /Font /Subtype /" + subtype + " /BaseFont /" + base_font +
                        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 "
                        ">> /FontDescriptor " +
                        std::to_string(descriptor) + " 0 R /DW 1000 >>");
  const int font = w.add("<< /Type /Font /Subtype /Type0 /BaseFont /" + base_font +
                         " /Encoding /90ms-RKSJ-H /DescendantFonts [" + std::to_string(cid) +
                         " 0 R] >>");
  return render_tests::one_page_with_font(
      w, font, "BT /F1 36 Tf 50 100 Td <93FA967B8CEA836583588367> Tj ET", "[0 0 400 200]");
}

// A grey raster, one byte a pixel, 0 black.
struct Grey {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string data;
  [[nodiscard]] bool inked(std::uint32_t x, std::uint32_t y) const {
    return static_cast<unsigned char>(data[std::size_t{y} * width + x]) < 160;
  }
};

// pdftoppm's grey PGM of page 1 at 72 dpi.
std::optional<Grey> poppler_grey(const std::filesystem::path& pdf) {
  const auto out = folium_testing::run_tool(
      {"pdftoppm", "-q", "-r", "72", "-gray", "-f", "1", "-l", "1", pdf.string()});
  if (out.exit_code != 0 || out.out.rfind("P5", 0) != 0) return std::nullopt;
  // "P5\n<width> <height>\n255\n" and the samples.
  std::size_t at = 2;
  const auto number = [&]() {
    while (at < out.out.size() && std::isspace(static_cast<unsigned char>(out.out[at]))) ++at;
    std::size_t end = at;
    while (end < out.out.size() && std::isdigit(static_cast<unsigned char>(out.out[end]))) ++end;
    const auto v = static_cast<std::uint32_t>(std::strtoul(out.out.substr(at, end - at).c_str(), nullptr, 10));
    at = end;
    return v;
  };
  Grey g;
  g.width = number();
  g.height = number();
  (void)number();
  ++at;
  g.data = out.out.substr(at);
  if (g.data.size() != std::size_t{g.width} * g.height) return std::nullopt;
  return g;
}

Grey ours_grey(const RenderedPage& page) {
  Grey g;
  g.width = page.width;
  g.height = page.height;
  const auto bytes = page.pixels.bytes();
  for (std::size_t i = 0; i < std::size_t{g.width} * g.height; ++i) {
    // Premultiplied over white, then the mean of the channels.
    int sum = 0;
    for (std::size_t k = 0; k < 3; ++k) sum += bytes[i * 4 + k] + 255 - bytes[i * 4 + 3];
    g.data.push_back(static_cast<char>(sum / 3));
  }
  return g;
}

struct Box {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::size_t inked = 0;
};

// The inked pixels of one character's cell and their bounding box.
Box ink_in(const Grey& g, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
  Box b{x1, y1, x0, y0, 0};
  for (std::uint32_t y = y0; y < y1 && y < g.height; ++y)
    for (std::uint32_t x = x0; x < x1 && x < g.width; ++x)
      if (g.inked(x, y)) {
        ++b.inked;
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x + 1);
        b.y1 = std::max(b.y1, y + 1);
      }
  return b;
}

// The share of the smaller box that the two boxes have in common.
double overlap(const Box& a, const Box& b) {
  const double w = std::max(0.0, double(std::min(a.x1, b.x1)) - std::max(a.x0, b.x0));
  const double h = std::max(0.0, double(std::min(a.y1, b.y1)) - std::max(a.y0, b.y0));
  const double area_a = double(a.x1 - a.x0) * (a.y1 - a.y0);
  const double area_b = double(b.x1 - b.x0) * (b.y1 - b.y0);
  return w * h / std::max(1.0, std::min(area_a, area_b));
}

// Every character's glyph is drawn where poppler draws it, as large and as dense: a face
// without the characters would leave cells empty or draw Latin letters a fraction the size.
TEST(SystemFonts, JapaneseWithoutAFontFileDrawsAsPopplerDoes) {
  FOLIUM_REQUIRE_TOOL("pdftoppm");
  FOLIUM_REQUIRE_TOOL("fc-list");
  if (!have_japanese_face()) GTEST_SKIP() << "no Japanese face is installed";
  struct Case {
    std::string subtype, base_font;
  };
  for (const Case& c : std::vector<Case>{{"CIDFontType0", "MS-Mincho"},
                                         {"CIDFontType2", "MS-Gothic"},
                                         {"CIDFontType0", "KozMinPr6N-Regular"}}) {
    SCOPED_TRACE(c.subtype + " " + c.base_font);
    const std::string pdf = japanese_page(c.subtype, c.base_font);
    folium_testing::TempDir dir;
    folium_testing::write_file(dir / "japanese.pdf", pdf);
    const auto theirs = poppler_grey(dir / "japanese.pdf");
    ASSERT_TRUE(theirs);
    PageRenderer renderer(render_tests::shared_bytes(pdf), {});
    RenderRequest q;
    q.scale = 1.0F;
    const RenderedPage page = renderer.render(q);
    ASSERT_FALSE(page.error);
    const Grey ours = ours_grey(page);
    ASSERT_EQ(ours.width, theirs->width);
    ASSERT_EQ(ours.height, theirs->height);
    // Six cells of 36 points from x = 50; the em box spans y = 200 - 100 - 31 to 200 - 100 + 5.
    for (std::uint32_t i = 0; i < 6; ++i) {
      SCOPED_TRACE("character " + std::to_string(i + 1));
      const std::uint32_t x0 = 50 + 36 * i;
      const Box a = ink_in(ours, x0, 60, x0 + 36, 110);
      const Box b = ink_in(*theirs, x0, 60, x0 + 36, 110);
      ASSERT_GT(b.inked, 40U);
      EXPECT_GT(a.inked * 2, b.inked) << a.inked << " against " << b.inked;
      EXPECT_LT(a.inked, b.inked * 2) << a.inked << " against " << b.inked;
      EXPECT_GT(overlap(a, b), 0.7);
    }
    // Nothing is drawn outside the six cells.
    EXPECT_EQ(ink_in(ours, 0, 0, ours.width, 55).inked, 0U);
    EXPECT_EQ(ink_in(ours, 0, 115, ours.width, ours.height).inked, 0U);
    // The text reads back as the characters shown.
    auto document = parse(render_tests::shared_bytes(pdf), nullptr);
    ASSERT_TRUE(document);
    const auto text = folium_render::text::extract_page(*document, 0, RenderConfig{}.settings());
    ASSERT_TRUE(text);
    EXPECT_EQ(folium_render::text::plain_text(*text),
              "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88");
  }
}

// A page's faces from the machine are held by its document and go with it: after a Japanese
// document closes, the 20 MiB CJK collection its text was drawn with is no longer in memory,
// and the next document reads it again. Both styles are asked about, as the page's font may
// have been given either.
TEST(SystemFonts, AClosedDocumentLetsGoOfItsFaces) {
  FOLIUM_REQUIRE_TOOL("fc-list");
  if (!have_japanese_face()) GTEST_SKIP() << "no Japanese face is installed";
  const FontResolver resolver = system_font_resolver();
  const auto held_now = [&] {
    std::vector<std::weak_ptr<const std::vector<std::uint8_t>>> out;
    for (const bool serif : {false, true}) {
      FontQuery q;
      q.collection = "Adobe-Japan1";
      q.serif = serif;
      if (auto answer = resolver(q)) out.push_back(answer->data);
    }
    return out;
  };
  const auto expired = [](const auto& files) {
    return std::all_of(files.begin(), files.end(), [](const auto& f) { return f.expired(); });
  };
  // An answer no one holds is not kept by the resolver either.
  const auto unheld = held_now();
  ASSERT_FALSE(unheld.empty());
  EXPECT_TRUE(expired(unheld));

  const std::string pdf = japanese_page("CIDFontType2", "MS-Gothic");
  for (const bool text_too : {false, true}) {
    SCOPED_TRACE(text_too ? "drawn and read" : "drawn");
    std::vector<std::weak_ptr<const std::vector<std::uint8_t>>> during;
    {
      PageRenderer renderer(render_tests::shared_bytes(pdf), {});
      RenderRequest q;
      q.scale = 1.0F;
      ASSERT_FALSE(renderer.render(q).error);
      if (text_too) {
        q.kind = RequestKind::Text;
        ASSERT_FALSE(renderer.render(q).error);
      }
      during = held_now();
      // Held by the open document alone: the answers just given are gone again.
      EXPECT_FALSE(expired(during));
    }
    EXPECT_TRUE(expired(during));
  }
}

}  // namespace installed

}  // namespace
