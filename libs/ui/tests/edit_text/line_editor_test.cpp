// The line editor: the look of source fonts, the change test and the style it hands the
// rewrite, picking and mapping blocks, the page's fonts registered for the preview, the
// rows laid on the source baselines, and the overlay's keys, focus, fill and caret.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "../ui_harness.hpp"
#include "folium/edit/text_source.hpp"
#include "folium/edit/text.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/fonts/script.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/edit_text/line_editor.hpp"
#include "folium/ui/shared/format_panel.hpp"
#include "folium/ui/shared/held_edit.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/panels/panels.hpp"
#include "test_names.hpp"

// Named, not anonymous: the screen tests are compiled in batches.
namespace line_editor_test {

using namespace edit_text_test_names;
using folium_ui::canvas::PageXform;
using namespace folium_ui::edit_text_ui;
using folium_ui::testing::kCtrl;
using loom_ui::gui::Color;
using loom_ui::gui::Key;

// One line "abcd" of Helvetica 10 at (100, 700)-(150, 712), baseline 702, shown at scale 1
// with its screen box at (100, 100)-(150, 112).
TextLine line_at(double baseline, double x0 = 100, double x1 = 150, std::string text = "abcd") {
  TextLine l;
  l.text = std::move(text);
  l.font = "F1";
  l.base_font = "Helvetica";
  l.baseline = baseline;
  l.bbox = {x0, baseline - 2, x1, baseline + 10};
  l.size = 10;
  return l;
}

TextBlock block_of(const std::vector<TextLine>& lines) {
  TextBlock b;
  b.base_font = "Helvetica";
  b.size = 10;
  b.bbox = {1e9, 1e9, -1e9, -1e9};
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) b.text += ' ';
    const std::size_t start = b.text.size();
    b.text += lines[i].text;
    b.spans.push_back({start, b.text.size(), i});
    b.lines.push_back(i);
    b.rows.push_back({i});
    for (int k = 0; k < 2; ++k) b.bbox[k] = std::min(b.bbox[k], lines[i].bbox[k]);
    for (int k = 2; k < 4; ++k) b.bbox[k] = std::max(b.bbox[k], lines[i].bbox[k]);
    at = b.text.size();
  }
  (void)at;
  return b;
}

LineEditor editor_on(std::vector<TextLine> lines) {
  const TextBlock b = block_of(lines);
  const float h = static_cast<float>(b.bbox[3] - b.bbox[1]);
  const float w = static_cast<float>(b.bbox[2] - b.bbox[0]);
  return open_editor(0, 0, b, std::move(lines), {{100, 100, 100 + w, 100 + h}, 600, 800}, {});
}

TEST(SourceLook, FamilyStyleAndSizeFromTheFontName) {
  const struct {
    const char* name;
    std::uint8_t family;
    bool bold, italic;
  } cases[] = {
      {"Arial-BoldItalicMT", 0, true, true},  {"CourierNewPS", 2, false, false},
      {"Helvetica Sans Serif", 0, false, false}, {"Garamond", 1, false, false},
      {"", 0, false, false},                  {"ABCDEF+MS-Mincho", 1, false, false},
      {"Georgia-Oblique", 1, false, true},    {"Menlo-Heavy", 2, true, false},
  };
  for (const auto& c : cases) {
    const TextContent look = source_look(c.name, 11.96, {0.5, 0, 1}, false, false);
    EXPECT_EQ(look.family, c.family) << c.name;
    EXPECT_EQ(look.bold, c.bold) << c.name;
    EXPECT_EQ(look.italic, c.italic) << c.name;
    EXPECT_DOUBLE_EQ(look.font_size, 12.0) << c.name;
    EXPECT_EQ(look.color, (std::array<double, 3>{0.5, 0, 1})) << c.name;
    EXPECT_TRUE(look.text.empty());
    EXPECT_EQ(look.alignment, 0);
  }
  // The flags win over a plain name.
  const TextContent flagged = source_look("", 9, {}, true, true);
  EXPECT_TRUE(flagged.bold && flagged.italic);
  // The preview's family is the one the rewrite writes.
  for (const char* name : {"MS-Mincho", "TimesNewRoman", "DejaVuSans", "NotoSerif-Bold", "Consolas",
                           "Palatino", "Cambria", "Verdana"}) {
    const auto written = folium_edit::text::source_family(name);
    const std::uint8_t want = written == folium_edit::text::Family::Times     ? 1
                              : written == folium_edit::text::Family::Courier ? 2
                                                                              : 0;
    EXPECT_EQ(source_look(name, 10, {}, false, false).family, want) << name;
  }
}

TEST(LineEditorState, OpeningChangesAndStyle) {
  LineEditor e = editor_on({line_at(702)});
  EXPECT_EQ(e.text, "abcd");
  EXPECT_FALSE(e.has_changes());
  EXPECT_TRUE(e.focus_pending);
  EXPECT_FALSE(e.multi_line);
  EXPECT_EQ(e.style(), BlockStyle{});
  // One row: the box may grow to 6 points before the nearer right edge.
  EXPECT_FLOAT_EQ(e.wrap_width, 600 - 6 - 100);
  EXPECT_NEAR(e.display_size, 9.2, 1e-5);  // (50 − 4) ÷ 50 × 10

  // Retyping the same text is no change.
  e.text = "abXd";
  EXPECT_TRUE(e.has_changes());
  e.text = "abcd";
  EXPECT_FALSE(e.has_changes());
  // A NaN size is a change.
  LineEditor nan = e.clone();
  nan.format.font_size = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(nan.has_changes());

  // A new colour for bytes 1 to 3 goes into one range, none at block level.
  LineEditor ranged = e.clone();
  ranged.format.color = {1, 0, 0};
  ranged.selection = ByteRange{1, 3};
  const BlockStyle s = ranged.style();
  EXPECT_FALSE(s.color);
  ASSERT_EQ(s.ranges.size(), 1U);
  EXPECT_EQ(s.ranges[0].start, 1U);
  EXPECT_EQ(s.ranges[0].end, 3U);
  EXPECT_EQ(s.ranges[0].color, (folium_edit::text::Rgb{1, 0, 0}));
  // Without a selection it is the block's; line spacing and alignment stay at block level.
  ranged.selection.reset();
  ranged.format.alignment = 2;
  ranged.line_spacing = 1.5;
  EXPECT_EQ(ranged.style().color, (folium_edit::text::Rgb{1, 0, 0}));
  EXPECT_TRUE(ranged.style().ranges.empty());
  ranged.selection = ByteRange{1, 3};
  EXPECT_EQ(ranged.style().line_spacing, 1.5);
  EXPECT_EQ(ranged.style().align, 2);

  // Line spacing back to 0 after an applied 1.5 sends no line spacing.
  LineEditor spaced = e.clone();
  spaced.line_spacing = 1.5;
  spaced.applied();
  EXPECT_FALSE(spaced.has_changes());
  EXPECT_TRUE(spaced.focus_pending);
  spaced.line_spacing = 0;
  EXPECT_TRUE(spaced.has_changes());
  EXPECT_FALSE(spaced.style().line_spacing);

  // A face change names the standard font; refreshing takes the block's new text.
  LineEditor face = e.clone();
  face.format.bold = true;
  EXPECT_EQ(face.style().standard_font, (folium_edit::text::StandardFont{true, 0, false}));
  TextBlock two = block_of({line_at(702), line_at(690)});
  face.refresh_source(two, {line_at(702), line_at(690)});
  EXPECT_TRUE(face.multi_line);
  EXPECT_EQ(face.text, "abcd abcd");
  EXPECT_EQ(face.applied_text, face.text);
  EXPECT_TRUE(face.format.bold);  // the formats are kept
}

// A heading's paragraph: "Results" in bold 20 points over "grew fast" in regular 12.
TEST(LineEditorState, TheFormatShowsTheLookOfTheSelectedWords) {
  TextLine heading = line_at(702, 100, 200, "Results");
  heading.base_font = "Helvetica-Bold";
  heading.size = 20;
  heading.bold = true;
  TextLine body = line_at(680, 100, 200, "grew fast");
  body.size = 12;
  body.color = {0, 0, 1};
  TextBlock b = block_of({heading, body});
  b.base_font = heading.base_font;
  b.size = 20;
  b.bold = true;
  LineEditor e = open_editor(0, 0, b, {heading, body}, {{100, 100, 200, 132}, 600, 800}, {});
  ASSERT_EQ(e.text, "Results grew fast");
  EXPECT_TRUE(e.format.bold);
  EXPECT_DOUBLE_EQ(e.format.font_size, 20);

  const struct {
    const char* what;
    std::optional<ByteRange> selection;
    bool bold;
    double size;
    std::array<double, 3> colour;
  } cases[] = {
      {"a body word", ByteRange{8, 12}, false, 12, {0, 0, 1}},
      {"from the space before it", ByteRange{7, 12}, false, 12, {0, 0, 1}},
      {"the heading word", ByteRange{0, 7}, true, 20, {0, 0, 0}},
      {"no selection: the block", std::nullopt, true, 20, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    e.selection = c.selection;
    e.show_selection_look();
    EXPECT_EQ(e.format.bold, c.bold) << c.what;
    EXPECT_DOUBLE_EQ(e.format.font_size, c.size) << c.what;
    EXPECT_EQ(e.format.color, c.colour) << c.what;
    EXPECT_FALSE(e.has_changes()) << c.what;
  }

  // The first Bold press on the body word makes that word bold, and only it.
  e.selection = ByteRange{8, 12};
  e.show_selection_look();
  e.format.bold = true;
  const BlockStyle s = e.style();
  EXPECT_FALSE(s.standard_font);
  ASSERT_EQ(s.ranges.size(), 1U);
  EXPECT_EQ(s.ranges[0].start, 8U);
  EXPECT_EQ(s.ranges[0].end, 12U);
  EXPECT_EQ(s.ranges[0].standard_font, (folium_edit::text::StandardFont{true, 0, false}));
  EXPECT_FALSE(s.ranges[0].size);
  // A change not yet applied stays as the user set it when the selection moves.
  e.selection = ByteRange{0, 7};
  e.show_selection_look();
  EXPECT_TRUE(e.format.bold);
  EXPECT_DOUBLE_EQ(e.format.font_size, 12);
}

TEST(LineEditorGeometry, GrabAtEdgesAndBody) {
  const std::vector<Rect> boxes{{100, 100, 110, 120}};
  const struct {
    float x, y;
    bool edges;
    std::optional<LineGrab> want;
  } cases[] = {
      {102.5f, 110, true, LineGrab::LeftEdge},   // 2.5 points inside is still the edge
      {103.0f, 110, true, LineGrab::Body},       // a quarter of 10 is the deepest
      {107.5f, 110, true, LineGrab::RightEdge},
      {95.0f, 110, true, LineGrab::LeftEdge},    // 5 points left, inside the band
      {93.5f, 110, true, std::nullopt},
      {95.0f, 95, true, LineGrab::LeftEdge},     // the band reaches 6 above
      {95.0f, 110, false, std::nullopt},
      {100.0f, 120, false, LineGrab::Body},      // edges included
      {105.0f, 127, true, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = grab_at(boxes, c.x, c.y, c.edges);
    if (!c.want) {
      EXPECT_FALSE(got) << c.x << "," << c.y;
      continue;
    }
    ASSERT_TRUE(got) << c.x << "," << c.y;
    EXPECT_EQ(got->second, *c.want) << c.x << "," << c.y;
  }
  // The topmost (last) block wins.
  const auto top = grab_at({{0, 0, 100, 100}, {50, 50, 150, 150}}, 75, 75, false);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->first, 1U);
}

TEST(LineEditorGeometry, UserBoxUndoesViewAndPageRotation) {
  PageInfo info;
  info.visible_box = {0, 0, 600, 800};
  info.size = {600, 800};
  const std::vector<PageInfo> pages{info};
  PageXform xf;
  xf.rect = {100, 50, 400, 450};
  xf.size = {600, 800};
  const Rect screen{100, 50, 250, 250};
  EXPECT_EQ(user_box(xf, pages, 0, screen), (std::array<double, 4>{0, 400, 300, 800}));
  xf.rotation = 90;
  EXPECT_EQ(user_box(xf, pages, 0, screen), (std::array<double, 4>{0, 0, 300, 400}));
  // A NaN corner yields the other.
  xf.rotation = 0;
  const auto half = user_box(xf, pages, 0, {std::numeric_limits<float>::quiet_NaN(), 50, 250, 250});
  EXPECT_EQ(half[0], 300);
  EXPECT_EQ(half[2], 300);
}

TEST(LineEditorGeometry, BlockDragEdits) {
  const TextBlock b = block_of({line_at(702)});
  EXPECT_FALSE(block_drag_edit(0, 0, b, LineGrab::Body, {1, 2, 3, 4}, {1, 2, 3, 4}));
  const auto moved = block_drag_edit(0, 3, b, LineGrab::Body, {100, 700, 150, 712}, {110, 690, 160, 702});
  ASSERT_TRUE(moved);
  const auto* move = moved->get_if<folium_engine::Edit::MoveObjects>();
  ASSERT_TRUE(move);
  EXPECT_EQ(move->objects, (std::vector<folium_edit::objects::ObjectTarget>{{1, 3}}));
  EXPECT_EQ(move->offset, (folium_engine::Point{10, -10}));
  // The right edge dragged 20 wider: the block's own text, no shift, the new width.
  const auto edge = block_drag_edit(0, 3, b, LineGrab::RightEdge, {100, 700, 150, 712}, {100, 700, 170, 712});
  ASSERT_TRUE(edge);
  const auto* rewrite = edge->get_if<folium_engine::Edit::RewriteBlock>();
  ASSERT_TRUE(rewrite);
  EXPECT_EQ(rewrite->text, "abcd");
  EXPECT_FALSE(rewrite->style.offset);
  EXPECT_EQ(rewrite->style.width, 70);
  const auto left = block_drag_edit(0, 3, b, LineGrab::LeftEdge, {100, 700, 150, 712}, {90, 700, 150, 712});
  ASSERT_TRUE(left);
  EXPECT_EQ(left->get_if<folium_engine::Edit::RewriteBlock>()->style.offset, (std::array<double, 2>{-10, 0}));
}

std::vector<std::uint8_t> inter() {
  const auto face = folium_fonts::script::INTER_REGULAR;
  return {face.begin(), face.end()};
}

TEST(SourceFonts, CheckedProgramsBecomeFamiliesWithTheirSubsets) {
  Harness h;
  auto& fonts = folium_ui::theme::interface_fonts(h.ctx());
  const auto before = fonts.definitions();
  // Nothing to register leaves the interface fonts alone.
  EXPECT_TRUE(install_source_fonts(h.ctx(), std::vector<folium_edit::text::TextEditorFont>{}).empty());
  EXPECT_EQ(fonts.definitions().families.size(), before.families.size());

  std::vector<std::uint8_t> cut = inter();
  cut.resize(cut.size() / 2);
  EXPECT_TRUE(usable_font_program(inter()));
  EXPECT_FALSE(usable_font_program(cut));
  EXPECT_FALSE(usable_font_program({0, 1, 0, 0}));
  EXPECT_FALSE(usable_font_program({1, 0, 4, 2, 0, 1, 0, 0, 0, 0, 0, 0}));  // bare CFF: the generic family
  const std::vector<folium_edit::text::TextEditorFont> page{
      {"F1", "Inter", inter()},
      {"F2", "Broken", cut},
      {"F3", "Inter", inter()},
      {"F4", "Other", inter()},
  };
  const SourceFontMap map = install_source_fonts(h.ctx(), page);
  EXPECT_EQ(map, (SourceFontMap{{"F1", "pdf-source-0"}, {"F3", "pdf-source-2"}, {"F4", "pdf-source-3"}}));
  const auto& defs = fonts.definitions();
  EXPECT_FALSE(defs.font_data.contains("pdf-source-1"));  // the cut program never reaches FreeType
  std::vector<std::string> want{"pdf-source-0", "pdf-source-2"};
  for (const auto& f : before.families.at("proportional")) want.push_back(f);
  EXPECT_EQ(defs.families.at("pdf-source-0"), want);
  EXPECT_EQ(defs.families.at("pdf-source-3").front(), "pdf-source-3");
  EXPECT_EQ(defs.families.at("pdf-source-3")[1], before.families.at("proportional").front());
  // A second registration replaces the first.
  const SourceFontMap again = install_source_fonts(h.ctx(), {{"G1", "Inter", inter()}});
  EXPECT_EQ(again.size(), 1U);
  EXPECT_FALSE(fonts.definitions().families.contains("pdf-source-3"));
  // The page's faces draw the edited text once the atlas has them.
  folium_ui::testing::settle(h, 0, [&](folium_ui::Ui&) { (void)fonts.font({"pdf-source-0", 24}); });
  folium_ui::testing::settle(h, 1, [&](folium_ui::Ui&) {});
}

TEST(EditorGalley, RowsStandOnTheSourceBaselines) {
  Harness h;
  folium_ui::testing::settle(h, 0, [](folium_ui::Ui&) {});
  // Two rows 14 points apart: galley rows follow them, at scale 2.
  LineEditor two = editor_on({line_at(702), line_at(688)});
  folium_ui::testing::frame(h, 1, [&](folium_ui::Ui&) {
    const auto g = editor_galley(h.ctx(), two, "abcd\nabcd", 2, 120);
    ASSERT_EQ(g->rows.size(), 2U);
    // The top row's ascent is (712 − 702) × 2 = 20; the block's top is at 712.
    EXPECT_NEAR(g->rows[0].rect.y0, 0, 1e-3);
    EXPECT_NEAR(g->rows[1].rect.y0, 28, 1e-3);
    EXPECT_NEAR(g->rows[0].rect.height(), 24, 1e-3);
    EXPECT_NEAR(g->rows[0].glyphs.front().baseline, 20, 1e-3);
    // A third typed row goes one source pitch further down.
    const auto g3 = editor_galley(h.ctx(), two, "abcd\nabcd\nab", 2, 120);
    ASSERT_EQ(g3->rows.size(), 3U);
    EXPECT_NEAR(g3->rows[2].rect.y0 - g3->rows[1].rect.y0, 28, 1e-3);
  });
  // One row with typed line feeds: new rows 1.5 × size apart.
  LineEditor one = editor_on({line_at(702)});
  folium_ui::testing::frame(h, 2, [&](folium_ui::Ui&) {
    const auto g = editor_galley(h.ctx(), one, "ab\ncd\nef", 1, 100);
    ASSERT_EQ(g->rows.size(), 3U);
    EXPECT_NEAR(g->rows[1].rect.y0 - g->rows[0].rect.y0, 15, 1e-3);
    EXPECT_NEAR(g->rows[2].rect.y0 - g->rows[1].rect.y0, 15, 1e-3);
    // The unchanged text is laid out as wide as the source line draws it.
    const auto same = editor_galley(h.ctx(), one, "abcd", 1, 10);
    ASSERT_EQ(same->rows.size(), 1U);
    const auto& glyphs = same->rows[0].glyphs;
    EXPECT_NEAR(glyphs.back().x + glyphs.back().advance - glyphs.front().x, 50, 0.5);
    // A larger size scales the rows by the size ratio.
    LineEditor big = one.clone();
    big.format.font_size = 20;
    const auto grown = editor_galley(h.ctx(), big, "abcd", 1, 100);
    EXPECT_NEAR(grown->rows[0].rect.height(), 24, 1e-3);
  });
}

TEST(EditorGalley, TheSourceFaceShapesTheEditedText) {
  Harness h;
  const std::string dejavu =
      folium_testing::read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (dejavu.empty()) GTEST_SKIP() << "no DejaVu Sans";
  const SourceFontMap map = install_source_fonts(
      h.ctx(), {{"F1", "DejaVuSans", std::vector<std::uint8_t>(dejavu.begin(), dejavu.end())}});
  ASSERT_EQ(map.at("F1"), "pdf-source-0");
  auto& fonts = folium_ui::theme::interface_fonts(h.ctx());
  folium_ui::testing::settle(h, 0, [&](folium_ui::Ui&) { (void)fonts.font({"pdf-source-0", 24}); });
  TextLine line = line_at(702, 100, 127, "AVAH");
  line.base_font = "DejaVuSans";
  LineEditor e = editor_on({line});
  e.source_fonts = map;
  folium_ui::testing::frame(h, 1, [&](folium_ui::Ui&) {
    const EditorJob job = editor_job(h.ctx(), e, e.text, 2, 300);
    ASSERT_FALSE(job.job.sections.empty());
    ASSERT_FALSE(job.job.sections[0].faces.empty());
    EXPECT_EQ(job.job.sections[0].faces.front(), fonts.shaping_faces("pdf-source-0").front());
    // The page's kerning stands between A and V (131 of 2048 units at 20 px), not between
    // A and H; the interface atlas alone would space both As alike.
    const auto g = editor_galley(h.ctx(), e, e.text, 2, 300);
    const auto& glyphs = g->rows.at(0).glyphs;
    ASSERT_EQ(glyphs.size(), 4U);
    EXPECT_NEAR((glyphs[3].x - glyphs[2].x) - (glyphs[1].x - glyphs[0].x), 131.0 * 20 / 2048, 0.05);
    EXPECT_FLOAT_EQ(g->caret_rect(1).x0, glyphs[1].x);
  });
}

// A Times paragraph opens as Times, is drawn in a serif face where the machine lends one,
// and its ligatures are letters to type over.
TEST(EditorGalley, ATimesBlockShowsItsFamilyAndItsLigaturesAsLetters) {
  Harness h;
  auto& fonts = folium_ui::theme::interface_fonts(h.ctx());
  fonts.set_definitions(folium_ui::theme::installed_font_definitions(0));
  folium_ui::testing::settle(h, 0, [](folium_ui::Ui&) {});
  const struct {
    const char* base_font;
    std::uint8_t family;
    const char* drawn;  // the interface family shown, when the serif face is there
  } cases[] = {
      {"Times-Roman", 1, "serif"},
      {"ABCDEF+TimesNewRomanPSMT", 1, "serif"},
      {"NimbusRomNo9L-Regu", 1, "serif"},
      {"Helvetica", 0, "proportional"},
      {"Courier", 2, "monospace"},
  };
  const bool serif = fonts.definitions().families.contains("serif");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base_font);
    TextLine line = line_at(702, 100, 160, "\uFB01nancial \uFB02ow");
    line.base_font = c.base_font;
    TextBlock b = block_of({line});
    b.base_font = c.base_font;
    LineEditor e = open_editor(0, 0, b, {line}, {{100, 100, 160, 112}, 600, 800}, {});
    EXPECT_EQ(e.text, "financial flow");
    EXPECT_FALSE(e.has_changes());
    EXPECT_EQ(e.format.family, c.family);
    folium_ui::testing::frame(h, 1, [&](folium_ui::Ui& ui) {
      // The format section's font row names the family.
      folium_ui::panels::Column col(ui.child("format", {0, 0, 300, 400}));
      (void)folium_ui::format_panel(col, folium_ui::theme::Tokens::get(h.ctx()), e.format);
      const EditorJob job = editor_job(h.ctx(), e, e.text, 1, 300);
      ASSERT_FALSE(job.job.sections.empty());
      const auto drawn_faces = fonts.shaping_faces(c.drawn);
      if ((serif || c.family != 1) && !drawn_faces.empty() && !job.job.sections[0].faces.empty()) {
        EXPECT_EQ(job.job.sections[0].faces.front(), drawn_faces.front()) << c.drawn;
      }
    });
    const auto row = h.ctx().registry().find(loom_ui::gui::Role::Button, "Font");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value, c.family == 1 ? "Times" : c.family == 2 ? "Courier" : "Helvetica");
  }
  EXPECT_EQ(editable_text("e\uFB03cient \uFB04 \uFB00 \uFB05\uFB06 \u00e9"), "efficient ffl ff stst \u00e9");
}

// The letters of a paragraph the page draws in a standard font without a program of its
// own stand where the page puts them, as MuPDF places them: no gaps inside "Compilers"
// that the page does not have, with and without character and word spacing.
TEST(EditorGalley, AStandardFontParagraphIsPlacedByThePagesOwnAdvances) {
  if (!folium_testing::have_tool("mutool")) GTEST_SKIP() << "mutool is not installed";
  Harness h;
  auto& fonts = folium_ui::theme::interface_fonts(h.ctx());
  fonts.set_definitions(folium_ui::theme::installed_font_definitions(0));
  folium_ui::testing::settle(h, 0, [](folium_ui::Ui&) {});
  const struct {
    const char* font;
    const char* state;
  } cases[] = {
      {"Times-Roman", ""},
      {"Times-Roman", "0.4 Tc 1.5 Tw "},
      {"Times-Bold", ""},
      {"Helvetica", "90 Tz "},
  };
  const auto dir = std::filesystem::path(::testing::TempDir()) / "page_advances";
  std::filesystem::create_directories(dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + c.state);
    const std::string content = std::string("BT /F1 12 Tf 14 TL ") + c.state +
                                "72 700 Td (Compilers may read it all) Tj T* (and then may not) Tj ET";
    const std::string pdf = folium_testing::font_page_pdf(
        content, std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + c.font + " /Encoding /WinAnsiEncoding >>");
    const auto file = dir / "page.pdf";
    folium_testing::write_file(file, pdf);
    // MuPDF's letters, in drawing order, without the spaces.
    const auto stext = folium_testing::run_tool({"mutool", "draw", "-q", "-F", "stext", "-o", "-", file.string(), "1"});
    ASSERT_EQ(stext.exit_code, 0) << stext.err;
    std::vector<double> judged;
    for (auto at = stext.out.find("<char "); at != std::string::npos; at = stext.out.find("<char ", at + 1)) {
      const std::string tag = stext.out.substr(at, stext.out.find("/>", at) - at);
      const auto q = tag.find("quad=\"");
      if (q == std::string::npos || tag.find(" c=\" \"") != std::string::npos) continue;
      judged.push_back(std::stod(tag.substr(q + 6)));
    }
    const auto doc = folium_cos::document::Document::open(
        folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf.begin(), pdf.end())));
    ASSERT_TRUE(doc);
    const auto lines = folium_edit::text::text_lines(*doc, 0);
    const auto blocks = folium_edit::text::text_blocks(*doc, 0);
    ASSERT_TRUE(lines && blocks);
    ASSERT_EQ(blocks->size(), 1U);
    const TextBlock& b = blocks->front();
    const auto w = static_cast<float>(b.bbox[2] - b.bbox[0]);
    const auto ht = static_cast<float>(b.bbox[3] - b.bbox[1]);
    const LineEditor e = open_editor(0, 0, b, *lines, {{100, 100, 100 + w, 100 + ht}, 600, 800}, {});
    // The first layout registers the machine's face of the font; the next frames have it.
    folium_ui::testing::frame(h, 1, [&](folium_ui::Ui&) { (void)editor_job(h.ctx(), e, e.text, 1, w); });
    const std::string standard = std::string(kStandardPrefix) + c.font;
    folium_ui::testing::settle(h, 0, [&](folium_ui::Ui&) { (void)fonts.font({standard, 24}); });
    folium_ui::testing::frame(h, 1, [&](folium_ui::Ui&) {
      const EditorJob job = editor_job(h.ctx(), e, e.text, 1, w);
      const auto faces = fonts.shaping_faces(standard);
      if (std::filesystem::exists("/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf")) {
        ASSERT_FALSE(faces.empty());
        ASSERT_FALSE(job.job.sections.empty());
        ASSERT_FALSE(job.job.sections[0].faces.empty());
        EXPECT_EQ(job.job.sections[0].faces.front(), faces.front());
      }
      const auto g = editor_galley(h.ctx(), e, e.text, 1, w);
      std::vector<double> shown;
      for (const auto& row : g->rows)
        for (const auto& glyph : row.glyphs)
          if (glyph.c != U' ' && glyph.c != U'\n') shown.push_back(b.bbox[0] + glyph.x);
      ASSERT_EQ(shown.size(), judged.size());
      for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_NEAR(shown[i], judged[i], 0.01) << "letter " << i;
    });
  }
}

TEST(EditorGalley, ACentredBlockKeepsItsRowsCentred) {
  Harness h;
  folium_ui::testing::settle(h, 0, [](folium_ui::Ui&) {});
  // Rows whose left edges differ by 25 points about one middle read as centred.
  LineEditor centred = editor_on({line_at(702, 100, 200, "wide row"), line_at(688, 125, 175, "mid")});
  LineEditor left = editor_on({line_at(702, 100, 200, "wide row"), line_at(688, 100, 150, "mid")});
  folium_ui::testing::frame(h, 1, [&](folium_ui::Ui&) {
    EXPECT_TRUE(editor_job(h.ctx(), centred, centred.text, 1, 300).centred);
    EXPECT_FALSE(editor_job(h.ctx(), left, left.text, 1, 300).centred);
    const auto g = editor_galley(h.ctx(), centred, "wide row\nmid", 1, 300);
    ASSERT_EQ(g->rows.size(), 2U);
    for (const auto& row : g->rows) EXPECT_NEAR(row.rect.x0 + row.rect.width() / 2, 150, 1e-3);
    // Left-aligned rows start where their source rows do.
    const auto l = editor_galley(h.ctx(), left, "wide row\nmid", 1, 300);
    EXPECT_NEAR(l->rows[1].rect.x0, 0, 1e-3);
  });
}

// Shows the overlay each frame and closes the editor on its action.
struct Overlay {
  std::optional<LineEditor> editor;
  folium_ui::HeldEdit queued;
  OverlayInput in;
  OverlayAction last = OverlayAction::None;
  double now = 0;
  void run(Harness& h) {
    folium_ui::testing::frame(h, now += 0.05, [&](folium_ui::Ui&) {
      if (!editor) return;
      last = line_overlay(h.ctx(), *editor, in);
      close_editor(editor, last, queued);
    });
  }
  // Opens the editor and lets the box take the keyboard.
  void open(Harness& h, LineEditor e) {
    editor = std::move(e);
    for (int i = 0; i < 3; ++i) run(h);
  }
};

void type(Harness& h, std::u32string_view text) {
  for (char32_t c : text) {
    loom_ui::gui::InputEvent ev;
    ev.kind = loom_ui::gui::InputEvent::Kind::Text;
    ev.codepoint = c;
    h.ctx().input().push(ev);
  }
}

TEST(LineOverlay, KeysAndFocusCloseWithOrWithoutAnEdit) {
  Harness h;
  Overlay o;
  o.open(h, editor_on({line_at(702)}));
  ASSERT_TRUE(h.ctx().registry().find(folium_ui::Role::TextField, "Edit text"));
  ASSERT_TRUE(h.ctx().focused());
  ASSERT_FALSE(o.editor->focus_pending);
  // Typing goes into the text; Escape then drops it with no edit.
  type(h, U"xy");
  o.run(h);
  ASSERT_TRUE(o.editor);
  EXPECT_EQ(o.editor->text, "abcdxy");
  h.key(Key::Escape);
  o.run(h);
  EXPECT_FALSE(o.editor);
  EXPECT_FALSE(o.queued);

  // Ctrl+Enter without a change closes and queues nothing.
  o.open(h, editor_on({line_at(702)}));
  h.key(Key::Enter, kCtrl);
  o.run(h);
  EXPECT_EQ(o.last, OverlayAction::Apply);
  EXPECT_FALSE(o.editor);
  EXPECT_FALSE(o.queued);

  // Only a colour change: one edit with the unchanged text.
  LineEditor red = editor_on({line_at(702)});
  red.format.color = {1, 0, 0};
  o.open(h, red);
  h.key(Key::Enter, kCtrl);
  o.run(h);
  ASSERT_TRUE(o.queued);
  const auto* rewrite = o.queued->get_if<folium_engine::Edit::RewriteBlock>();
  ASSERT_TRUE(rewrite);
  EXPECT_EQ(rewrite->text, "abcd");
  EXPECT_EQ(rewrite->style.color, (folium_edit::text::Rgb{1, 0, 0}));
  o.queued.reset();

  // The focus going to the tools panel (a press outside the viewport) keeps it open; going
  // anywhere else applies.
  o.open(h, editor_on({line_at(702)}));
  type(h, U"!");
  o.run(h);
  o.in.pressed_outside = true;
  h.ctx().surrender_focus();
  o.run(h);
  o.run(h);
  EXPECT_TRUE(o.editor);
  EXPECT_FALSE(o.queued);
  o.in.pressed_outside = false;
  o.editor->focus_pending = true;
  for (int i = 0; i < 3; ++i) o.run(h);
  ASSERT_TRUE(h.ctx().focused());
  h.ctx().surrender_focus();
  o.run(h);
  o.run(h);
  EXPECT_FALSE(o.editor);
  ASSERT_TRUE(o.queued);
  EXPECT_EQ(o.queued->get_if<folium_engine::Edit::RewriteBlock>()->text, "abcd!");
  o.queued.reset();

  // While switching to a multi-selection the focus is asked for again, nothing applies.
  o.open(h, editor_on({line_at(702)}));
  o.in.switching = true;
  h.ctx().surrender_focus();
  o.run(h);
  o.run(h);
  EXPECT_TRUE(o.editor);
  EXPECT_TRUE(o.editor->focus_pending);
  EXPECT_FALSE(o.queued);
}

// An editor closed by its own keys while it held the keyboard, then frames without it (the
// keyboard goes back to nobody): the next editor opened, on another block or the same,
// stays open and takes the keyboard, whether the last one went by Escape or Ctrl+Enter
// and whether it was typed in.
TEST(LineOverlay, TheNextEditorStaysOpenAfterAKeyClosedTheLast) {
  struct Case {
    const char* name;
    std::u32string_view typed;
    Key key;
    unsigned mods;
  };
  const Case cases[] = {{"Escape", U"", Key::Escape, 0},
                        {"typed, then Escape", U"xy", Key::Escape, 0},
                        {"Ctrl+Enter", U"", Key::Enter, kCtrl}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    Overlay o;
    o.open(h, editor_on({line_at(702)}));
    ASSERT_TRUE(h.ctx().focused());
    type(h, c.typed);
    o.run(h);
    h.key(c.key, c.mods);
    o.run(h);
    ASSERT_FALSE(o.editor);
    o.queued.reset();
    for (int i = 0; i < 3; ++i) o.run(h);
    ASSERT_FALSE(h.ctx().focused());
    for (const double baseline : {600.0, 702.0}) {
      o.editor = editor_on({line_at(baseline)});
      o.run(h);
      EXPECT_TRUE(o.editor) << "the editor on " << baseline << " closed in its first frame";
      EXPECT_EQ(o.last, OverlayAction::None);
      o.run(h);
      o.run(h);
      ASSERT_TRUE(o.editor);
      EXPECT_TRUE(h.ctx().focused());
      EXPECT_FALSE(o.queued);
      h.key(Key::Escape);
      o.run(h);
      ASSERT_FALSE(o.editor);
      for (int i = 0; i < 3; ++i) o.run(h);
    }
  }
}

TEST(LineOverlay, FillCaretAndOutline) {
  constexpr Color black{0, 0, 0, 255};
  constexpr Color white{255, 255, 255, 255};
  // Black on white: a black caret; white text: a dark-grey fill and a white caret.
  EXPECT_EQ(fill_colour(black), white);
  EXPECT_EQ(caret_colour(black, white, false), black);
  EXPECT_EQ(fill_colour(white), kDarkFill);
  EXPECT_EQ(caret_colour(white, kDarkFill, false), white);
  // Over the page itself the caret follows the text's own brightness.
  EXPECT_EQ(caret_colour(white, white, true), white);
  EXPECT_EQ(caret_colour({40, 40, 40, 255}, white, true), black);
  EXPECT_EQ(text_colour(source_look("", 10, {2, -1, std::nan("")}, false, false)), (Color{255, 0, 0, 255}));

  Harness h;
  Overlay o;
  LineEditor e = editor_on({line_at(702)});
  e.format.color = {1, 1, 1};
  e.source_format.color = {1, 1, 1};
  o.open(h, e);
  folium_ui::testing::Painted painted;
  folium_ui::testing::frame(h, o.now += 0.05, [&](folium_ui::Ui&) {
    auto layer = h.ctx().layer_ui("edit-text-line", {0, 0, 800, 600});
    painted = folium_ui::testing::painted_by(layer, [&] { (void)line_overlay(h.ctx(), *o.editor, o.in); });
  });
  EXPECT_TRUE(painted.has(kDarkFill));
  EXPECT_TRUE(painted.has(kOutline));
  const Rect fill = painted.bounds_of(kDarkFill);
  EXPECT_NEAR(fill.x0, 99, 1e-3);  // the box grown by 1
  EXPECT_NEAR(fill.y1, 113, 1e-3);
  // Seen through, there is no fill.
  o.in.transparent = true;
  folium_ui::testing::frame(h, o.now += 0.05, [&](folium_ui::Ui&) {
    auto layer = h.ctx().layer_ui("edit-text-line", {0, 0, 800, 600});
    painted = folium_ui::testing::painted_by(layer, [&] { (void)line_overlay(h.ctx(), *o.editor, o.in); });
  });
  EXPECT_FALSE(painted.has(kDarkFill));
}

TEST(LineOverlay, ASingleLineGrowsTowardsThePageEdgeThenOverflows) {
  Harness h;
  Overlay o;
  o.in.page_right = 300;
  o.open(h, editor_on({line_at(702)}));
  const float unchanged = overlay_width(h.ctx(), *o.editor, 1, o.in.page_right);
  EXPECT_FLOAT_EQ(unchanged, 50);
  type(h, U" and a good deal more text than fits");
  o.run(h);
  EXPECT_FALSE(o.editor->overflows);  // measured before this frame's typing
  o.run(h);
  const float grown = overlay_width(h.ctx(), *o.editor, 1, o.in.page_right);
  EXPECT_GT(grown, 50);
  EXPECT_LE(grown, 300 - 100 - 36.0f);
  EXPECT_TRUE(o.editor->overflows);
}

TEST(ExtraControls, LineSpacingCharacterSpacingAndScale) {
  EXPECT_EQ(line_spacing_text(0), "Line spacing");
  EXPECT_EQ(line_spacing_text(1.15), "1.15×");
  EXPECT_EQ(line_spacing_text(2), "2.00×");
  Harness h;
  LineEditor e = editor_on({line_at(702)});
  bool changed = false;
  double now = 0;
  const auto draw = [&] {
    folium_ui::testing::frame(h, now += 0.05, [&](folium_ui::Ui& ui) {
      folium_ui::panels::Column col(ui.child("panel", {0, 0, 300, 600}));
      changed = extras_panel(col, folium_ui::theme::Tokens::get(h.ctx()), e) || changed;
    });
  };
  draw();
  draw();
  auto& reg = h.ctx().registry();
  const auto combo = reg.find(folium_ui::Role::Button, "Line spacing");
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->value, "Line spacing");
  reg.queue({combo->id, loom_ui::gui::ActionKind::Click, {}});
  draw();
  draw();
  const auto item = reg.find(folium_ui::Role::MenuItem, "1.15×");
  ASSERT_TRUE(item);
  reg.queue({item->id, loom_ui::gui::ActionKind::Click, {}});
  draw();
  draw();
  EXPECT_DOUBLE_EQ(e.line_spacing, 1.15);
  EXPECT_TRUE(changed);
  EXPECT_EQ(reg.find(folium_ui::Role::Button, "Line spacing")->value, "1.15×");
  // Typed values stop at the ranges' ends.
  const auto spacing = reg.find(folium_ui::Role::TextField, "Character spacing");
  const auto scale = reg.find(folium_ui::Role::TextField, "Horizontal scale");
  ASSERT_TRUE(spacing && scale);
  reg.queue({spacing->id, loom_ui::gui::ActionKind::SetValue, "-9"});
  reg.queue({scale->id, loom_ui::gui::ActionKind::SetValue, "1000"});
  draw();
  draw();
  EXPECT_DOUBLE_EQ(e.char_spacing, -5.0);
  EXPECT_DOUBLE_EQ(e.horizontal_scale, 400.0);
  // Underline toggles.
  const auto underline = reg.find(folium_ui::Role::Button, "Underline");
  ASSERT_TRUE(underline);
  reg.queue({underline->id, loom_ui::gui::ActionKind::Click, {}});
  draw();
  EXPECT_TRUE(e.underline);
  EXPECT_EQ(e.style().underline, true);
}

}  // namespace line_editor_test
