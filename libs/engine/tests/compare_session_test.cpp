// Comparing two open documents: words from real page text, the report handed to the
// document maker, page images compared, regions mapped back to user space, and the
// comments that mark the differences.

#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/create/create.hpp"
#include "folium/engine/compare_marks.hpp"
#include "folium/engine/comparing.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

using folium_compare::ChangeKind;
using folium_compare::Rect;

// A page of text: each entry is one line, written 20 points apart from the top.
struct TextPage {
  std::vector<std::string> lines;
  std::string extra;  // more content, drawn after the text
  int rotate = 0;
};

std::string words_pdf(const std::vector<TextPage>& pages) {
  std::vector<std::string> objects;
  std::string kids;
  const int first_page = 4;
  for (std::size_t i = 0; i < pages.size(); ++i)
    kids += std::to_string(first_page + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                    " >>");
  objects.push_back(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    std::string content;
    double y = 720;
    for (const auto& line : pages[i].lines) {
      content +=
          "BT /F1 12 Tf 72 " + std::to_string(static_cast<int>(y)) + " Td (" + line + ") Tj ET\n";
      y -= 20;
    }
    content += pages[i].extra;
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " +
                      std::to_string(pages[i].rotate) +
                      " /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                      std::to_string(first_page + 2 * i + 1) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
  }
  return folium_testing::write_pdf(objects, 1);
}

// The document as it stands; an unknown one fails the test.
Snapshot snap(const Session& s, DocId id) {
  auto taken = s.snapshot(id);
  EXPECT_TRUE(taken.has_value());
  return taken ? std::move(*taken) : Snapshot{};
}

std::vector<std::string> texts(const std::vector<folium_compare::Word>& words) {
  std::vector<std::string> out;
  for (const auto& w : words) out.push_back(w.text);
  return out;
}

TEST(CompareSession, WordsComeFromThePageTextInUserSpace) {
  Session s = test_session();
  const DocId id = open_ok(s, words_pdf({{{"alpha beta"}}, {{"gamma"}}}));
  const auto words = folium_engine::words(snap(s, id));
  ASSERT_EQ(texts(words), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_EQ(words[0].page, 0u);
  EXPECT_EQ(words[2].page, 1u);
  // "alpha" starts at x 72 on the baseline y 720: its box holds the baseline, y upwards.
  EXPECT_NEAR(words[0].rect.x0, 72, 1);
  EXPECT_LT(words[0].rect.y0, 721);
  EXPECT_GT(words[0].rect.y1, 726);
  EXPECT_LT(words[0].rect.y1, 735);
  EXPECT_LT(words[0].rect.x1, words[1].rect.x0);
}

TEST(CompareSession, ADocumentAgainstItselfHasNoDifferences) {
  Session s = test_session();
  const std::string file = words_pdf({{{"a b c"}, "0 0 1 rg 100 100 50 50 re f\n"}});
  const DocId a = open_ok(s, file, "A");
  const DocId b = open_ok(s, file, "B");
  const auto comparison = compare(snap(s, a), snap(s, b));
  EXPECT_TRUE(comparison.changes.empty());
  EXPECT_EQ(comparison.old_word_count, 3u);
  EXPECT_TRUE(folium_compare::report(comparison, "A", "B")
                  .ends_with("\nThe documents' text is identical.\n"));
  EXPECT_TRUE(compare_visual(snap(s, a), snap(s, b), 72).empty());
  auto marks = mark_differences(s, a, b);
  ASSERT_TRUE(marks.has_value());
  EXPECT_EQ(*marks, 0u);

  // An unknown document has no snapshot to compare.
  EXPECT_EQ(s.snapshot(DocId(50)).error().kind(), EditError::Kind::NoSuchDocument);
}

TEST(CompareSession, ReportGoesToTheDocumentMakerAndIsWrittenInFull) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s = test_session();
  const DocId a = open_ok(s, words_pdf({{{"a b c"}}}), "A");
  const DocId b = open_ok(s, words_pdf({{{"a x c"}}}), "B");
  std::string given;
  TextPageSetup setup;
  const TextLayout layout = [&](const std::string& text, const TextPageSetup& page) -> LaidOutText {
    given = text;
    setup = page;
    auto store = folium_create::blank(page.width, page.height, 1);
    if (store) store_changes::set_info(*store, "Title", page.title);
    return store;
  };
  auto bytes = compare_report(snap(s, a), snap(s, b), layout);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
  EXPECT_EQ(given,
            "Compare Report\n\nOld file: A\nNew file: B\n\n1 changes: 1 replaced, 0 inserted, 0 "
            "deleted.\n\n"
            "1. Replaced (old page 1, new page 1)\n   Old: b\n   New: x\n");
  EXPECT_EQ(setup.title, "Compare Report");
  EXPECT_EQ(setup.width, 612);
  EXPECT_EQ(setup.height, 792);
  EXPECT_EQ(setup.font_size, 11);
  EXPECT_EQ(qpdf_check(text_of(*bytes)), "");

  // The document maker's refusal is the report's error.
  const TextLayout refusing = [](const std::string&, const TextPageSetup&) -> LaidOutText {
    return std::unexpected(folium_create::CreateError("invalid page size or count"));
  };
  auto refused = compare_report(snap(s, a), snap(s, b), refusing);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind(), EditError::Kind::Create);
  // The standard one lays the report out in Helvetica.
  auto standard = compare_report(snap(s, a), snap(s, b));
  ASSERT_TRUE(standard.has_value()) << standard.error().message();
  EXPECT_EQ(qpdf_check(text_of(*standard)), "");
}

TEST(CompareSession, VisualComparisonLooksAtSharedPagesOnly) {
  Session s = test_session();
  const TextPage plain{{"same"}};
  TextPage marked{{"same"}, "0 0 1 rg 100 100 50 50 re f\n"};
  const DocId old_doc = open_ok(s, words_pdf({plain, plain, plain}));
  const DocId new_doc = open_ok(s, words_pdf({plain, marked, plain, marked, marked}));
  const auto regions = compare_visual(snap(s, old_doc), snap(s, new_doc), 72);
  ASSERT_EQ(regions.size(), 1u);
  const auto& r = regions[0];
  EXPECT_EQ(r.page, 1u);
  // The square (100..150 both ways) lies inside the region, to within one 8-point cell.
  EXPECT_LE(r.rect[0], 100);
  EXPECT_GE(r.rect[0], 92);
  EXPECT_LE(r.rect[1], 100);
  EXPECT_GE(r.rect[1], 92);
  EXPECT_GE(r.rect[2], 150);
  EXPECT_LE(r.rect[2], 158);
  EXPECT_GE(r.rect[3], 150);
  EXPECT_LE(r.rect[3], 158);
}

TEST(CompareSession, ResolutionIsKeptWithinItsRange) {
  struct Case {
    float dpi;
    double expected;
  };
  for (const Case c : {Case{600, 150}, Case{10, 18}, Case{96, 96},
                       Case{std::numeric_limits<float>::infinity(), 150},
                       Case{std::numeric_limits<float>::quiet_NaN(), 150}})
    EXPECT_DOUBLE_EQ(visual_scale(c.dpi), c.expected / 72.0) << c.dpi;
}

TEST(CompareSession, RegionsMapBackToUserSpaceUnderEveryRotation) {
  // The foundation's own view-to-user conversion is the judge: at one pixel per point the
  // pixel corners are displayed points.
  for (std::int64_t rotate : {0, 90, 180, 270}) {
    const auto page = folium_render::inspect::PageInfo::make("1", {10, 20, 210, 120},
                                                             {10, 20, 210, 120}, rotate, 1.0F);
    const auto width = static_cast<std::uint32_t>(page.size[0]);
    const folium_compare::Region region{8, 16, 24, 40};
    const auto box = region_to_user(page, width, region);
    const auto [ax, ay] = page.view_to_user(8, 16);
    const auto [bx, by] = page.view_to_user(24, 40);
    EXPECT_NEAR(box[0], std::min(ax, bx), 1e-3) << rotate;
    EXPECT_NEAR(box[1], std::min(ay, by), 1e-3) << rotate;
    EXPECT_NEAR(box[2], std::max(ax, bx), 1e-3) << rotate;
    EXPECT_NEAR(box[3], std::max(ay, by), 1e-3) << rotate;
    // At two pixels per point a region twice as large in pixels is the same place.
    const auto doubled = region_to_user(page, width * 2, folium_compare::Region{16, 32, 48, 80});
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(doubled[i], box[i], 1e-3) << rotate;
  }
}

// The whole comparison draws only the pages whose objects differ, and finds on them what
// drawing every shared page finds.
TEST(CompareSession, OnlyPagesWhoseObjectsDifferAreDrawn) {
  Session s = test_session();
  const TextPage plain{{"same"}};
  const TextPage square{{"same"}, "0 0 1 rg 100 100 50 50 re f\n"};
  const TextPage worded{{"other"}};
  struct Case {
    std::vector<TextPage> old_pages, new_pages;
    std::vector<std::size_t> drawn;
  };
  const Case cases[] = {
      {{plain, plain, plain}, {plain, plain, plain}, {}},
      // A picture changed on page 2, words on page 3; page 4 is the newer version's only.
      {{plain, plain, plain}, {plain, square, worded, square}, {1, 2}},
      // A turned page draws otherwise though its content is the same.
      {{plain, plain}, {plain, TextPage{{"same"}, "", 90}}, {1}},
  };
  for (const Case& c : cases) {
    const DocId old_doc = open_ok(s, words_pdf(c.old_pages));
    const DocId new_doc = open_ok(s, words_pdf(c.new_pages));
    const Snapshot a = snap(s, old_doc), b = snap(s, new_doc);
    EXPECT_EQ(pages_to_draw(a, b), c.drawn) << c.new_pages.size();
    std::vector<std::pair<std::size_t, std::size_t>> steps;
    auto found = compare_versions(a, b, 72, [&](std::size_t done, std::size_t total) {
      steps.emplace_back(done, total);
      return true;
    });
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->visual, compare_visual(a, b, 72));
    EXPECT_EQ(found->comparison.changes.size(), compare(a, b).changes.size());
    // One step a page read in each version, then one a page drawn.
    const std::size_t total = c.old_pages.size() + c.new_pages.size() + c.drawn.size();
    ASSERT_EQ(steps.size(), total);
    EXPECT_EQ(steps.back(), (std::pair<std::size_t, std::size_t>{total, total}));
  }
  // The same document opened twice: objects alike, nothing drawn.
  const std::string file = words_pdf({square, worded});
  EXPECT_TRUE(pages_to_draw(snap(s, open_ok(s, file)), snap(s, open_ok(s, file))).empty());
}

TEST(CompareSession, AComparisonStopsWhenItsStepSaysSo) {
  Session s = test_session();
  const DocId a = open_ok(s, words_pdf({{{"a"}}, {{"b"}}, {{"c"}}}));
  const DocId b = open_ok(s, words_pdf({{{"x"}}, {{"b"}}, {{"c"}}}));
  for (const std::size_t stop_at : {std::size_t{1}, std::size_t{4}, std::size_t{7}}) {
    std::size_t calls = 0;
    auto found = compare_versions(snap(s, a), snap(s, b), 72, [&](std::size_t done, std::size_t) {
      ++calls;
      return done < stop_at;
    });
    ASSERT_FALSE(found.has_value()) << stop_at;
    EXPECT_EQ(found.error().kind(), EditError::Kind::Cancelled);
    EXPECT_EQ(calls, stop_at);
  }
}

// The report of a whole comparison lists the differences in what the pages show after the
// words', and says every word of its own through the translation it is given.
TEST(CompareSession, TheReportListsVisualDifferencesInTheWordsItIsGiven) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s = test_session();
  const DocId a = open_ok(s, words_pdf({{{"a b c"}}}), "A");
  const DocId b = open_ok(s, words_pdf({{{"a x c"}, "0 0 1 rg 300 100 50 50 re f\n"}}), "B");
  auto found = compare_versions(snap(s, a), snap(s, b), 72);
  ASSERT_TRUE(found.has_value());
  ASSERT_FALSE(found->visual.empty());
  std::string given, title;
  const TextLayout layout = [&](const std::string& text, const TextPageSetup& page) -> LaidOutText {
    given = text;
    title = page.title;
    return folium_create::blank(page.width, page.height, 1);
  };
  auto bytes = compare_report(*found, "A", "B", std::nullopt, folium_feature::english, layout);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
  EXPECT_EQ(qpdf_check(text_of(*bytes)), "");
  EXPECT_NE(given.find("\n" + std::to_string(found->visual.size()) +
                       " differences in what the pages show.\n"),
            std::string::npos)
      << given;
  EXPECT_NE(given.find("\n2. What the page shows differs (new page 1)\n"), std::string::npos) << given;
  EXPECT_EQ(title, "Compare Report");
  // Each of the report's words is looked up; the documents' names and words are not.
  static std::vector<std::string> asked;
  asked.clear();
  const folium_feature::Translate shouting = [](std::string_view english) -> std::string_view {
    asked.emplace_back(english);
    return english == "Compare Report" ? "RELATORIO" : english;
  };
  ASSERT_TRUE(compare_report(*found, "A", "B", std::nullopt, shouting, layout).has_value());
  EXPECT_EQ(title, "RELATORIO");
  EXPECT_TRUE(given.starts_with("RELATORIO\n\n")) << given;
  for (const auto& row : folium_compare::kReportTemplates)
    if (row.kind != folium_compare::ReportText::Inserted && row.kind != folium_compare::ReportText::Deleted &&
        row.kind != folium_compare::ReportText::Identical)
      EXPECT_NE(std::find(asked.begin(), asked.end(), row.text), asked.end()) << row.text;
  EXPECT_EQ(std::find(asked.begin(), asked.end(), "x"), asked.end());
}

folium_compare::Word word(std::string text, Rect rect, std::uint32_t page = 0) {
  return {std::move(text), page, rect};
}

const folium_annot::NewAnnotation& annotation(const Edit& e) {
  return e.get_if<Edit::AddAnnotation>()->annotation;
}

TEST(CompareSession, MarksCarryTheKindsTextsColoursAndShapes) {
  const Rect ra{10, 700, 20, 712}, rb{30, 700, 40, 712}, rc{50, 700, 60, 712}, rx{30, 680, 45, 692};
  const std::vector<folium_compare::Word> old_words{word("a", ra), word("b", rb), word("c", rc)};

  // Replaced b / x, then an inserted word on page 2.
  const std::vector<folium_compare::Word> replaced{word("a", ra), word("x", rx), word("c", rc),
                                                   word("new", rx, 1)};
  auto marks = difference_marks(folium_compare::compare(old_words, replaced));
  ASSERT_EQ(marks.size(), 2u);
  const auto& r = annotation(marks[0]);
  const auto* markup = r.shape.get<folium_annot::Shape::TextMarkup>();
  ASSERT_TRUE(markup);
  EXPECT_EQ(markup->kind, folium_annot::MarkupKind::Highlight);
  EXPECT_EQ(r.contents, "Replaced: \"b\" with \"x\"");
  EXPECT_EQ(r.color, (std::array<double, 3>{0.2, 0.45, 0.95}));
  EXPECT_EQ(markup->quads, (std::vector<folium_annot::Quad>{{30, 692, 45, 692, 30, 680, 45, 680}}));
  EXPECT_EQ(r.author, "Compare");
  EXPECT_EQ(r.opacity, 1.0);
  EXPECT_EQ(r.width, 1.0);
  const auto& ins = annotation(marks[1]);
  EXPECT_EQ(ins.contents, "Inserted: \"new\"");
  EXPECT_EQ(ins.color, (std::array<double, 3>{0.2, 0.75, 0.3}));
  EXPECT_EQ(ins.page, 1u);

  // A word deleted at the very end: a note at the new last word's upper-left corner.
  const std::vector<folium_compare::Word> shorter{word("a", ra), word("b", rb)};
  marks = difference_marks(folium_compare::compare(old_words, shorter));
  ASSERT_EQ(marks.size(), 1u);
  const auto& del = annotation(marks[0]);
  const auto* note = del.shape.get<folium_annot::Shape::Note>();
  ASSERT_TRUE(note);
  EXPECT_EQ(del.contents, "Deleted: \"c\"");
  EXPECT_EQ(del.color, (std::array<double, 3>{0.9, 0.25, 0.25}));
  EXPECT_EQ(note->at, (folium_annot::Point{30, 712}));

  // A new document without words: the deletion has nowhere to go and is not counted.
  EXPECT_TRUE(difference_marks(folium_compare::compare(old_words, {})).empty());

  // Each difference in what a page shows: an orange rectangle over its region, after the
  // words' marks.
  const std::vector<VisualDifference> visual{{2, {100, 200, 150, 260}}};
  marks = difference_marks(folium_compare::compare(old_words, replaced), visual);
  ASSERT_EQ(marks.size(), 3u);
  const auto& box = annotation(marks[2]);
  const auto* square = box.shape.get<folium_annot::shapes::Rectangle>();
  ASSERT_TRUE(square);
  EXPECT_EQ(square->rect, (folium_annot::Rect{100, 200, 150, 260}));
  EXPECT_EQ(box.page, 2u);
  EXPECT_EQ(box.contents, "Visual: what the page shows differs here");
  EXPECT_EQ(box.color, (std::array<double, 3>{240 / 255.0, 140 / 255.0, 26 / 255.0}));
  EXPECT_EQ(box.author, "Compare");
}

// The marks go onto the new document as one undo step; undoing it takes them all away.
TEST(CompareSession, MarksAreOneUndoStep) {
  Session s = test_session();
  const DocId a = open_ok(s, words_pdf({{{"a b c d"}}}), "A");
  const DocId b = open_ok(s, words_pdf({{{"a x c new d"}}}), "B");
  const std::size_t comments_before = s.get(b)->info.annotations.size();

  auto marked = mark_differences(s, a, b);
  ASSERT_TRUE(marked.has_value()) << marked.error().message();
  EXPECT_EQ(*marked, 2u);  // b replaced by x, "new" inserted
  const Document& doc = *s.get(b);
  ASSERT_EQ(doc.editor->undo.size(), 1u);
  EXPECT_EQ(doc.editor->undo.back().label.text(), "Mark differences");
  EXPECT_EQ(doc.info.annotations.size(), comments_before + 2);
  EXPECT_TRUE(doc.modified);
  EXPECT_TRUE(s.get(a)->editor->undo.empty());

  auto undone = s.undo(b);
  ASSERT_TRUE(undone.has_value()) << undone.error().message();
  EXPECT_EQ(undone->text(), "Mark differences");
  EXPECT_EQ(s.get(b)->info.annotations.size(), comments_before);
  EXPECT_TRUE(s.get(b)->editor->undo.empty());
}

TEST(CompareSession, MarkingNothingAppliesNothing) {
  Session s = test_session();
  const DocId a = open_ok(s, words_pdf({{{"a b"}}}));
  const DocId empty = open_ok(s, words_pdf({{{}}}));
  auto marks = mark_differences(s, a, empty);
  ASSERT_TRUE(marks.has_value());
  EXPECT_EQ(*marks, 0u);
  EXPECT_EQ(s.get(empty)->generation, 0u);
  EXPECT_EQ(mark_differences(s, DocId(70), a).error().kind(), EditError::Kind::NoSuchDocument);
}

}  // namespace
}  // namespace folium_engine::test
