// A paragraph rewritten through the session: one undoable edit, the layout and the preview
// the on-page editor shows while it is typed, and the scan colours an invisible paragraph
// is given.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "folium/engine/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/scan_colours.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "helpers.hpp"
#include "folium/edit/text_paragraph.hpp"
#include "folium/engine/text_preview.hpp"

namespace folium_engine::test {
namespace {

std::string stream(const std::string& data) {
  return folium_testing::stream_object(data);
}

// One page with the given content over /F1 Helvetica; `rotate` turns the page.
std::string page_pdf(const std::string& content, int rotate = 0) {
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " + std::to_string(rotate) +
          " /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      stream(content),
  });
}

// A "scan": ink drawn as a filled shape of grey `ink` in the paragraph's place, with the
// recognised words over it in invisible text.
std::string scan_pdf(double ink, int rotate = 0) {
  const std::string grey = std::to_string(ink);
  return page_pdf("q " + grey + " g 72 700 120 14 re f Q q BT 3 Tr /F1 12 Tf 72 702 Td (Scanned words) Tj ET Q "
                  "BT /F1 12 Tf 72 500 Td (Visible words) Tj ET",
                  rotate);
}

std::vector<std::string> block_texts(const Session& s, DocId id) {
  std::vector<std::string> out;
  for (const auto& b : s.get(id)->text_blocks(0)) out.push_back(b.flow_text);
  return out;
}

constexpr const char* kTwo = "BT /F1 12 Tf 72 700 Td (First words) Tj ET BT /F1 12 Tf 72 500 Td (Second words) Tj ET";

TEST(ParagraphSession, RewritingIsOneUndoableEdit) {
  Session s;
  const DocId id = open_ok(s, page_pdf(kTwo));
  ASSERT_NO_FATAL_FAILURE(expect_one_undoable_text_edit(
      s, id, Edit::RewriteBlock{0, 1, "Changed words", {}}, block_texts,
      {"First words", "Second words"}, {"First words", "Changed words"}));

  const auto refused = s.apply(id, Edit::RewriteBlock{0, 5, "x", {}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "page 1 has no paragraph 6");
  // A line feed takes the styled rewrite, which writes the two rows as one more edit.
  const auto styled = s.apply(id, Edit::RewriteBlock{0, 0, "two\nlines", {}});
  ASSERT_TRUE(styled) << styled.error().message();
  const auto texts = block_texts(s, id);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "First words"), 0);
  EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                         [](const std::string& t) { return t.find("two") != std::string::npos; }),
            texts.end());
  EXPECT_EQ(qpdf_check(text_of(*s.save_bytes(id))), "");
  ASSERT_TRUE(s.undo(id));
  EXPECT_EQ(block_texts(s, id), (std::vector<std::string>{"First words", "Changed words"}));
}

TEST(ParagraphSession, LayoutAndPreviewRefusals) {
  Session s;
  const DocId id = open_ok(s, page_pdf(kTwo));
  const Document& doc = *s.get(id);
  const auto past = doc.text_edit_layout(3, 0, "x", {});
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().message(), "page 4 does not exist");
  const auto no_block = doc.text_edit_layout(0, 2, "x", {});
  ASSERT_FALSE(no_block);
  EXPECT_EQ(no_block.error().message(), "text block does not exist");
  const auto preview_past = doc.text_edit_preview(3, 0);
  ASSERT_FALSE(preview_past);
  EXPECT_EQ(preview_past.error().message(), "page 4 does not exist");

  const Document unreadable(folium_render::raster::RenderPool::new_inline(buffer_of(page_pdf(kTwo)), {}));
  EXPECT_EQ(unreadable.text_edit_layout(0, 0, "x", {}).error().message(), "the document can't be read");
  EXPECT_EQ(unreadable.text_edit_preview(0, 0).error().message(), "the document can't be read");

  const auto layout = doc.text_edit_layout(0, 1, "Second words and more", {});
  ASSERT_TRUE(layout) << layout.error().message();
  ASSERT_TRUE(layout->bounds);
  EXPECT_GT((*layout->bounds)[2], layout->before[2]);
  EXPECT_TRUE(layout->overflows);
  // Nothing of the layout's rewrite reached the document.
  EXPECT_EQ(block_texts(s, id), (std::vector<std::string>{"First words", "Second words"}));
}

TEST(ParagraphSession, PreviewLacksOnlyTheParagraph) {
  FOLIUM_REQUIRE_TOOL("mutool");
  Session s;
  const std::string original = page_pdf(kTwo);
  const DocId id = open_ok(s, original);
  const auto preview = s.get(id)->text_edit_preview(0, 1);
  ASSERT_TRUE(preview) << preview.error().message();
  EXPECT_EQ(preview->page, 0u);
  const std::string bytes = text_of(preview->document);
  EXPECT_EQ(qpdf_check(bytes), "");
  auto preview_doc = Store::open(preview->document);
  ASSERT_TRUE(preview_doc);
  const auto lines = folium_edit::text::text_lines(*preview_doc, 0);
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_EQ((*lines)[0].text, "First words");

  const folium_testing::TempDir dir;
  const auto draw = [&](const std::string& name, const std::string& pdf) {
    folium_testing::write_file(dir / (name + ".pdf"), pdf);
    const auto run = folium_testing::run_tool(
        {"mutool", "draw", "-q", "-r", "72", "-c", "gray", "-o", (dir / (name + ".pgm")).string(),
         (dir / (name + ".pdf")).string(), "1"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string pgm = folium_testing::read_file(dir / (name + ".pgm"));
    return pgm.substr(pgm.size() - 612 * 792);
  };
  const std::string before = draw("before", original);
  const std::string after = draw("after", bytes);
  std::size_t changed_inside = 0;
  for (int y = 0; y < 792; ++y) {
    for (int x = 0; x < 612; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * 612 + x;
      // The second paragraph sits at 72..150 x 500..512 (y up), 280..292 down from the top.
      const bool in_paragraph = x >= 70 && x <= 160 && y >= 276 && y <= 296;
      if (in_paragraph) {
        changed_inside += before[i] != after[i];
      } else {
        ASSERT_EQ(before[i], after[i]) << x << "," << y;
      }
    }
  }
  EXPECT_GT(changed_inside, 50u);
  for (int y = 276; y <= 296; ++y)
    for (int x = 70; x <= 160; ++x) EXPECT_EQ(static_cast<unsigned char>(after[y * 612 + x]), 255) << x << "," << y;

  // The preview's pool draws from the preview's own bytes.
  auto pool = preview->renderer();
  (void)pool;
}

// ---- Scan colours ----

TEST(ScanColours, RectanglesAndScale) {
  const auto info = [](int rotation) {
    return folium_render::inspect::PageInfo::make("1", {0, 0, 600, 800}, {0, 0, 600, 800}, rotation, 1);
  };
  const folium_edit::text::Box box{100, 700, 200, 750};
  const auto near = [](std::optional<std::array<float, 4>> got, std::array<float, 4> want) {
    ASSERT_TRUE(got);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR((*got)[i], want[i], 0.001) << i;
  };
  near(scan_colours::view_rect(info(0), box), {100, 50, 200, 100});
  // Turned a quarter: the page is 800 wide as displayed, its top edge on the right.
  near(scan_colours::view_rect(info(90), box), {700, 100, 750, 200});
  near(scan_colours::view_rect(info(180), box), {400, 700, 500, 750});
  EXPECT_EQ(scan_colours::view_rect(info(0), folium_edit::text::Box{100, 700, 100, 750}), std::nullopt);
  EXPECT_EQ(scan_colours::view_rect(info(0), folium_edit::text::Box{100, NAN, 200, 750}), std::nullopt);

  EXPECT_EQ(scan_colours::tile_scale(100, 50), 3.0F);
  EXPECT_NEAR(scan_colours::tile_scale(1000, 500), 2.795, 0.001);
}

TEST(ScanColours, InkAndPaperUnderAnInvisibleParagraph) {
  const struct {
    const char* what;
    double ink;
    int rotate;
    std::optional<Color> want_ink;
  } cases[] = {
      {"black on white", 0, 0, Color{0, 0, 0}},
      {"grey kept", 0.6, 0, Color{0.6, 0.6, 0.6}},
      {"light grey too close to the paper", 0.8, 0, Color{0, 0, 0}},
      {"a turned page samples the turned place", 0.6, 90, Color{0.6, 0.6, 0.6}},
  };
  for (const auto& c : cases) {
    auto store = Store::open(buffer_of(scan_pdf(c.ink, c.rotate)));
    ASSERT_TRUE(store);
    const auto blocks = folium_edit::text::text_blocks(*store, 0);
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->size(), 2u);
    ASSERT_TRUE((*blocks)[0].invisible);
    const auto colours = scan_colours::sample_block(*store, 0, 0);
    ASSERT_TRUE(colours) << c.what;
    EXPECT_EQ(colours->first, (Color{1, 1, 1})) << c.what;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(colours->second[k], (*c.want_ink)[k], 0.01) << c.what;
    // A visible paragraph is never sampled.
    EXPECT_EQ(scan_colours::sample_block(*store, 0, 1), std::nullopt) << c.what;
  }
  // A paragraph whose tile lies off the page.
  auto store = Store::open(buffer_of(scan_pdf(0)));
  const auto blocks = folium_edit::text::text_blocks(*store, 0);
  folium_edit::text::TextBlock off = (*blocks)[0];
  off.bbox = {700, 900, 800, 950};
  const auto info = folium_render::inspect::PageInfo::make("1", {0, 0, 612, 792}, {0, 0, 612, 792}, 0, 1);
  EXPECT_EQ(scan_colours::sample(*store, info, 0, off), std::nullopt);
}

// The colours sampled under the block (white paper, the scan's grey ink) cover the old words
// and draw the new ones, unless the user chose them: the page drawn afterwards shows the
// cover beside the new words and the ink in them. A cover of the user's leaves the ink
// unsampled, black.
TEST(ScanColours, TheApplyStepFillsTheCoverAndKeepsTheUsersColours) {
  FOLIUM_REQUIRE_TOOL("mutool");
  using Rgb = std::array<int, 3>;
  const struct {
    const char* what;
    folium_edit::text::BlockStyle style;
    Rgb ink;
    Rgb cover;
  } cases[] = {
      {"nothing set", {}, {102, 102, 102}, {255, 255, 255}},
      {"a colour of the user's stays", {.color = Color{1, 0, 0}}, {255, 0, 0}, {255, 255, 255}},
      {"a cover of the user's stops sampling", {.extra = Color{0, 1, 0}}, {0, 0, 0}, {0, 255, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    const DocId id = open_ok(s, scan_pdf(0.4));
    ASSERT_TRUE(s.apply(id, Edit::RewriteBlock{0, 0, "Mmmm", c.style}));
    const folium_testing::TempDir dir;
    folium_testing::write_file(dir / "scan.pdf", text_of(*s.save_bytes(id)));
    const auto run = folium_testing::run_tool({"mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o",
                                               (dir / "scan.ppm").string(),
                                               (dir / "scan.pdf").string(), "1"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string ppm = folium_testing::read_file(dir / "scan.ppm");
    const std::string page = ppm.substr(ppm.size() - 612 * 792 * 3);
    const auto at = [&](int x, int y) {
      const std::size_t i = (static_cast<std::size_t>(y) * 612 + static_cast<std::size_t>(x)) * 3;
      return Rgb{static_cast<unsigned char>(page[i]), static_cast<unsigned char>(page[i + 1]),
                 static_cast<unsigned char>(page[i + 2])};
    };
    // The old words' place past the new, shorter word shows the cover; the darkest point of
    // the new word is its ink (the scan's grey, 102, is lighter than each ink).
    const Rgb cover = at(140, 86);
    Rgb ink{255, 255, 255};
    for (int y = 82; y <= 90; ++y)
      for (int x = 72; x < 125; ++x) {
        const Rgb p = at(x, y);
        if (p[0] + p[1] + p[2] < ink[0] + ink[1] + ink[2]) ink = p;
      }
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(cover[k], c.cover[k], 4) << "cover channel " << k;
      EXPECT_NEAR(ink[k], c.ink[k], 8) << "ink channel " << k;
    }
  }
}

TEST(ScanColours, AnInvisibleParagraphIsRewrittenInTheScansColours) {
  FOLIUM_REQUIRE_TOOL("mutool");
  Session s;
  const DocId id = open_ok(s, scan_pdf(0.4));
  ASSERT_TRUE(s.apply(id, Edit::RewriteBlock{0, 0, "Mmmm", {}}));
  const std::string saved = text_of(*s.save_bytes(id));
  EXPECT_EQ(qpdf_check(saved), "");
  const folium_testing::TempDir dir;
  folium_testing::write_file(dir / "scan.pdf", saved);
  const auto run = folium_testing::run_tool({"mutool", "draw", "-q", "-r", "72", "-c", "gray", "-o",
                                             (dir / "scan.pgm").string(), (dir / "scan.pdf").string(), "1"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string pgm = folium_testing::read_file(dir / "scan.pgm");
  const std::string page = pgm.substr(pgm.size() - 612 * 792);
  // The old words' place (x 72..150, y 700..711 up, rows 81..92 down) is covered in paper
  // white past the new, shorter word, and the new word is drawn in the scan's grey ink.
  std::size_t white = 0;
  int darkest = 255;
  for (int y = 82; y <= 90; ++y)
    for (int x = 72; x < 150; ++x) {
      const int v = static_cast<unsigned char>(page[y * 612 + x]);
      darkest = std::min(darkest, v);
      if (x > 125 && v == 255) ++white;
    }
  EXPECT_GT(white, 100u);
  EXPECT_NEAR(darkest, 102, 6);
}

// A font file loaded into a page through the session: embedded (as pdffonts reads it), one
// undoable edit, and files too large or cut short refused before anything is parsed.
TEST(ParagraphSession, LoadingADocumentFont) {
  FOLIUM_REQUIRE_TOOL("pdffonts");
  const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const std::string face = folium_testing::read_file(dejavu);
  Session s;
  const DocId id = open_ok(s, page_pdf(kTwo));
  const struct {
    const char* what;
    std::string bytes;
    std::string message;
  } refusals[] = {
      {"one byte over 16 MiB", std::string(16777217, '\0'), "the font file is larger than 16 MiB"},
      {"a TrueType file cut short", face.substr(0, face.size() / 3), ""},
  };
  for (const auto& r : refusals) {
    const auto refused = s.apply(id, Edit::LoadDocumentFont{0, buffer_of(r.bytes)});
    ASSERT_FALSE(refused) << r.what;
    if (!r.message.empty()) {
      EXPECT_EQ(refused.error().message(), r.message) << r.what;
    }
  }
  EXPECT_EQ(revisions(text_of(*s.save_bytes(id))), 1);

  ASSERT_TRUE(s.apply(id, Edit::LoadDocumentFont{0, buffer_of(face)}));
  const std::string saved = text_of(*s.save_bytes(id));
  EXPECT_EQ(qpdf_check(saved), "");
  const folium_testing::TempDir dir;
  folium_testing::write_file(dir / "loaded.pdf", saved);
  const auto listed = folium_testing::run_tool({"pdffonts", (dir / "loaded.pdf").string()});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  bool embedded = false;
  std::istringstream rows(listed.out);
  for (std::string row; std::getline(rows, row);)
    if (row.find("DejaVuSans") != std::string::npos) embedded = row.find(" yes ") != std::string::npos;
  EXPECT_TRUE(embedded) << listed.out;

  const auto undone = s.undo(id);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->text(), "Load document font");
}

// The summary's font list follows a rewrite that brings in a font: read again from the
// current bytes on its own thread, taken in once it is there; a reading that fails keeps
// the list.
TEST(ParagraphSession, TheFontListIsReadAgainAfterAChange) {
  Session s;
  const DocId id = open_ok(s, page_pdf(kTwo));
  const auto settled = [&] {
    while (!s.refresh_fonts(id)) std::this_thread::yield();
    return s.get(id)->info.fonts;
  };
  const auto named = [](const std::vector<folium_render::inspect::FontInfo>& fonts,
                        std::string_view name) {
    return std::ranges::any_of(fonts, [&](const auto& f) { return f.name == name; });
  };
  const auto before = settled();
  EXPECT_TRUE(named(before, "Helvetica"));
  EXPECT_FALSE(named(before, "Times-Bold"));
  EXPECT_TRUE(s.refresh_fonts(id));  // nothing changed: nothing to read

  folium_edit::text::BlockStyle bold_times;
  bold_times.standard_font = folium_edit::text::StandardFont{true, 1, false};
  ASSERT_TRUE(s.apply(id, Edit::RewriteBlock{0, 1, "Second words", bold_times}));
  const auto after = settled();
  EXPECT_TRUE(named(after, "Times-Bold"));
  EXPECT_TRUE(named(after, "Helvetica"));

  s.faults.read_gate = [](const ReadAsk& ask) -> std::optional<folium_render::OpenError> {
    if (ask.kind != ReadKind::Summary) return std::nullopt;
    return folium_render::OpenError::of(folium_render::OpenError::Kind::NotAPdf);
  };
  ASSERT_TRUE(s.apply(id, Edit::RewriteBlock{0, 0, "First word", {}}));
  EXPECT_EQ(settled(), after);
  EXPECT_FALSE(s.refresh_fonts(DocId(id.value + 100)));
}

}  // namespace
}  // namespace folium_engine::test
