// Find text and redact over pages' text made here: the terms, the hits of words, word
// lists and patterns, and the marks they make as one undo step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/annot/annot.hpp"
#include "folium/cos/bytes.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/text_pages.hpp"
#include "folium/ui/redaction/search.hpp"

namespace redaction_search_tests {

using folium_render::inspect::PageInfo;
using folium_render::text::PageText;
using folium_ui::redact_ui::SearchDraft;
using folium_ui::redact_ui::SearchedPage;

// Lines of words, 10 points a character from x 72, each line 20 points below the last from
// y 100 (view space: y grows downwards).
PageText page_of(const std::vector<std::string>& lines) {
  // Spaces never become glyphs: each one only moves x on by 10 and sets a flag that is handed to
  // push with the next visible character. In "the secret" the s is pushed at x 112 with the gap
  // set.
  PageText text;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    float x = 72;
    const float top = 100 + 20 * static_cast<float>(l);
    // The flag starts afresh on each line, so a line's first word carries no gap unless the line
    // itself begins with a space. What separates it from the word above is the line index given to
    // push.
    bool gap = false;
    for (char c : lines[l]) {
      if (c == ' ') {
        gap = true;
        x += 10;
        continue;
      }
      folium_render::text::TextGlyph g;
      g.text = std::string(1, c);
      g.rect = {x, top, x + 10, top + 12};
      // The corners run bottom left, bottom right, top right, top left as seen on the page, since
      // the larger y is lower in view space.
      g.quad = {{{x, top + 12}, {x + 10, top + 12}, {x + 10, top}, {x, top}}};
      (void)text.push(std::move(g), static_cast<std::uint32_t>(l), gap);
      gap = false;
      x += 10;
    }
  }
  return text;
}

// One static object serves every page, so the pointers to it that the tests store in SearchedPage
// stay valid for the whole run.
const PageInfo& letter() {
  static const PageInfo info = PageInfo::make("1", {0, 0, 612, 792}, {0, 0, 612, 792}, 0, 1);
  return info;
}

// Pages and quads_per_mark run in parallel, one entry for each edit of the batch, in batch order.
// The count is the one the search reports, so a test can hold it against the marks made.
struct Searched {
  std::size_t count = 0;
  std::vector<std::size_t> quads_per_mark;
  std::vector<std::uint32_t> pages;
  std::string label;
};

// Flattens the search's result into plain values that tests can compare. The searched pages only
// point into texts, which therefore has to outlive the call.
Searched run(const SearchDraft& draft, const std::vector<PageText>& texts) {
  std::vector<SearchedPage> pages;
  for (std::size_t i = 0; i < texts.size(); ++i) pages.push_back({i, &texts[i], &letter()});
  const auto marks = folium_ui::redact_ui::search_marks(draft, {}, pages, "Ana");
  Searched out;
  out.count = marks.count;
  // A search without hits has no edit to open, so the label and both lists stay empty.
  if (!marks.edit) return out;
  out.label = marks.edit->label().text();
  const auto* batch = marks.edit->get_if<folium_engine::Edit::Batch>();
  EXPECT_NE(batch, nullptr);
  // gtest's ASSERT macros return void and can't be used in a function that returns a value, so the
  // check above is an EXPECT and this return keeps the null batch from being read.
  if (batch == nullptr) return out;
  for (const auto& e : batch->edits) {
    const auto& a = e.get_if<folium_engine::Edit::AddAnnotation>()->annotation;
    out.pages.push_back(a.page);
    out.quads_per_mark.push_back(a.shape.get<folium_annot::Shape::Redaction>()->quads.size());
  }
  return out;
}

TEST(RedactSearch, TermsOfEachMode) {
  SearchDraft d;
  d.text = "  \t ";
  EXPECT_TRUE(folium_ui::redact_ui::search_terms(d).empty());
  // A text with something besides blanks is kept whole, its outer spaces included; blanks alone
  // give no term.
  d.text = " Secret ";
  EXPECT_EQ(folium_ui::redact_ui::search_terms(d), std::vector<std::string>{" Secret "});
  d.mode = 1;
  // Each line is one term, so "Ana Silva" stays together. Lines are trimmed before they are
  // compared, which makes the indented second one a duplicate, and empty lines drop out.
  d.words = "Ana Silva\n  Ana Silva  \n\nBruno";
  EXPECT_EQ(folium_ui::redact_ui::search_terms(d), (std::vector<std::string>{"Ana Silva", "Bruno"}));
  EXPECT_EQ(folium_ui::redact_ui::word_count(d.words), 2u);
  // The order of first appearance is kept, not sorted, a carriage return doesn't make the first b
  // differ from the second, and no newline is left at the end.
  EXPECT_EQ(folium_ui::redact_ui::word_lines("b\r\na\nb\n"), "b\na");
  // Text and words are both still filled in here: a pattern search ignores them and has no terms.
  d.mode = 2;
  EXPECT_TRUE(folium_ui::redact_ui::search_terms(d).empty());
}

TEST(RedactSearch, HitsBecomeMarksInOneUndoStep) {
  const std::vector<PageText> pages = {
      page_of({"Secret plan", "the secret is out"}),
      page_of({"nothing secret here"}),
      page_of({"Secret Secret", "secret", "Secretary"}),
  };
  // The 7 hits are 2 on the first page, 1 on the second and 4 on the third, where "Secretary"
  // counts too. Matching case drops the three lowercase ones and leaves 4; whole words drops only
  // "Secretary" and leaves 6. "plan" listed twice still marks once.
  struct Row {
    const char* what;
    SearchDraft draft;
    std::size_t count;
    std::vector<std::uint32_t> pages;
  } rows[] = {
      {"blanks only", {.text = "   "}, 0, {}},
      {"any case: 7 hits on 3 pages", {.text = "secret"}, 7, {0, 0, 1, 2, 2, 2, 2}},
      {"case-sensitive", {.text = "Secret", .case_sensitive = true}, 4, {0, 2, 2, 2}},
      {"whole words", {.text = "secret", .whole_words = true}, 6, {0, 0, 1, 2, 2, 2}},
      {"a word list", {.words = "plan\nout\n\nplan", .mode = 1}, 2, {0, 0}},
  };
  for (const Row& row : rows) {
    const Searched r = run(row.draft, pages);
    EXPECT_EQ(r.count, row.count) << row.what;
    EXPECT_EQ(r.pages, row.pages) << row.what;
    // The label is read from the edit, which the row without hits doesn't have.
    if (row.count > 0) {
      EXPECT_EQ(r.label, "Mark for redaction") << row.what;
    }
  }
}

TEST(RedactSearch, AHitOverTwoLinesIsOneMarkWithAQuadPerLine) {
  // "secret" ends the first line and "plan" starts the second with no gap before it, so the space
  // in the term has to match the line change.
  const std::vector<PageText> pages = {page_of({"call the secret", "plan now"})};
  const Searched r = run({.text = "secret plan"}, pages);
  ASSERT_EQ(r.count, 1u);
  EXPECT_EQ(r.quads_per_mark, std::vector<std::size_t>{2});
}

TEST(RedactSearch, PatternsMarkWhatTheyMatchAloneWhateverTheTextOptions) {
  const std::vector<PageText> pages = {page_of({"write ana@example.com today", "or 555-123-4567"})};
  for (bool options : {false, true}) {
    SearchDraft d{.case_sensitive = options, .whole_words = options, .mode = 2, .pattern = 1};
    std::vector<SearchedPage> searched{{0, &pages[0], &letter()}};
    const auto marks = folium_ui::redact_ui::search_marks(d, {}, searched, "");
    // Stops the test before the edit is dereferenced below, as a search without hits may hold
    // none.
    ASSERT_EQ(marks.count, 1u) << options;
    const auto& batch = *marks.edit->get_if<folium_engine::Edit::Batch>();
    const auto& quads =
        batch.edits[0].get_if<folium_engine::Edit::AddAnnotation>()->annotation.shape.get<folium_annot::Shape::Redaction>()->quads;
    ASSERT_EQ(quads.size(), 1u);
    // "ana@example.com" runs from the 7th character (x 132) for 15 characters.
    EXPECT_NEAR(quads[0][0], 132, 0.5);
    // 15 characters of 10 points from x 132 end at 282. Index 2 is the x of the quad's second
    // corner, its right end.
    EXPECT_NEAR(quads[0][2], 282, 0.5);
    const auto hits = folium_ui::redact_ui::page_hits(d, {}, pages[0]);
    ASSERT_EQ(hits.size(), 1u);
    // The end is one past the last character, so the difference is the length of the hit.
    EXPECT_EQ(hits[0].end - hits[0].start, 15u);
  }
  // The same page holds one address and one number, so a single hit for each pattern shows that
  // neither picks up the other's match.
  SearchDraft phones{.mode = 2, .pattern = 0};
  EXPECT_EQ(folium_ui::redact_ui::page_hits(phones, {}, pages[0]).size(), 1u);
}

// A page whose glyphs give no text hides what no search finds: the search says so whether
// or not it hit anything elsewhere, and says nothing when every glyph read as text.
TEST(RedactSearch, PagesWithGlyphsWithoutTextAreTold) {
  PageText plain = page_of({"Secret plan"});
  PageText blind = page_of({"the rest"});
  blind.set_textless(4);
  PageText empty;
  // No glyph was ever pushed to this page; the textless count alone has to make the search report
  // it.
  empty.set_textless(1);
  struct Row {
    const char* what;
    std::vector<const PageText*> pages;
    SearchDraft draft;
    std::size_t count;
    bool unsearchable;
  } rows[] = {
      {"every glyph has text", {&plain}, {.text = "secret"}, 1, false},
      {"a hit and a page with unreadable glyphs", {&plain, &blind}, {.text = "secret"}, 1, true},
      {"no hit, only unreadable glyphs", {&empty}, {.text = "secret"}, 0, true},
      {"a pattern search over them", {&blind}, {.mode = 2, .pattern = 1}, 0, true},
  };
  for (const Row& row : rows) {
    // Built here and not through run(), whose result doesn't carry the unsearchable flag. That
    // flag is one for the whole search: a single such page among readable ones sets it.
    std::vector<SearchedPage> searched;
    for (std::size_t i = 0; i < row.pages.size(); ++i) searched.push_back({i, row.pages[i], &letter()});
    const auto marks = folium_ui::redact_ui::search_marks(row.draft, {}, searched, "");
    EXPECT_EQ(marks.count, row.count) << row.what;
    EXPECT_EQ(marks.unsearchable, row.unsearchable) << row.what;
  }
}

// Searching a document reads each page's text and searches it as it goes: the marks are the
// same, page by page, as a search over every page's text read first, and a blank text
// searches nothing.
TEST(RedactSearch, ADocumentIsSearchedPageByPage) {
  // The middle page has no content. It must still take up index 1, so that the last page's hit
  // lands on 2, and it must not count as unsearchable, having no glyphs at all.
  const std::string pdf = folium_testing::text_pages_pdf(
      {"BT /F1 12 Tf 72 700 Td (Secret plan) Tj 0 -20 Td (no secret here) Tj ET", "",
       "BT /F1 12 Tf 72 700 Td (The secret is out) Tj ET"});
  const auto bytes = folium_testing::buffer_of(pdf);
  // One record for each of the three pages of the PDF.
  const std::vector<PageInfo> infos(3, letter());
  const auto marks =
      folium_ui::redact_ui::search_document(bytes, {}, infos, {.text = "secret"}, {}, "Ana");
  EXPECT_EQ(marks.count, 3u);
  EXPECT_FALSE(marks.unsearchable);
  ASSERT_TRUE(marks.edit.has_value());
  const auto* batch = marks.edit->get_if<folium_engine::Edit::Batch>();
  ASSERT_NE(batch, nullptr);
  std::vector<std::uint32_t> pages;
  for (const auto& e : batch->edits)
    pages.push_back(e.get_if<folium_engine::Edit::AddAnnotation>()->annotation.page);
  // The first page gives two marks, one from each of its lines, and the last page one.
  EXPECT_EQ(pages, (std::vector<std::uint32_t>{0, 0, 2}));
  EXPECT_EQ(folium_ui::redact_ui::search_document(bytes, {}, infos, {.text = "  "}, {}, "").count, 0u);
}

}  // namespace redaction_search_tests
