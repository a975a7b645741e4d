// Page marks and flattening through the session: the edits reach the page-editing library,
// its refusals arrive whole, and a refused edit leaves the document as it was.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "folium/edit/marks.hpp"
#include "folium/engine/edit.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

using folium_edit::MarkKind;

// Applies page marks and flattening to a small document through a Session, then judges the result
// by the list of marks, the saved bytes, or what pdftotext and mutool make of the saved file. The
// builders below make the edits, and each Session is local to one test or one pass of its loop, so
// nothing carries over. Pages are numbered from 0 in edits but from 1 in messages and for mutool.
// The document's objects are numbered in the order listed, so object 3 is the first page, the only
// one with an annotation.
std::string three_pages() {
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /Annot /Subtype /Square /Rect [10 10 60 60] /C [1 0 0] >>",
  });
}

Edit footer(Pages pages) {
  folium_edit::HeaderFooter hf;
  hf.texts[4] = "Page <<1>> of <<n>>";
  // The last field is the update flag, which ASecondHeaderRunReplacesTheFirst tries both ways.
  return Edit::SetHeaderFooter{std::move(pages), hf, false};
}

Edit bates_footer(std::string token) {
  folium_edit::HeaderFooter hf;
  // The token goes in unchecked, so a test can hand over a malformed one and see the session
  // refuse it.
  hf.texts[5] = std::move(token);
  return Edit::SetHeaderFooter{{0, 1, 2}, hf, false};
}

Edit watermark(std::string text, Pages pages) {
  // The style stays at its defaults; a test that reads the words back sets a rotation of 0 itself.
  return Edit::SetWatermark{std::move(pages), std::move(text), std::nullopt, {}, false};
}

TEST(MarksSession, MarksAreAddedListedAndRemoved) {
  Session s;
  const DocId id = open_ok(s, three_pages());
  ASSERT_TRUE(s.apply(id, footer({0, 1, 2})));
  ASSERT_TRUE(s.apply(id, watermark("DRAFT", {1})));
  ASSERT_TRUE(s.apply(id, Edit::SetBackground{{2}, std::nullopt, {}, false}));
  // The list has one entry for each kind, not for each page: the footer is on three pages and
  // appears once.
  EXPECT_EQ(s.get(id)->marks,
            (std::vector<MarkKind>{MarkKind::HeaderFooter, MarkKind::Watermark, MarkKind::Background}));
  const std::string saved = text_of(*s.save_bytes(id));
  // Searching the raw bytes works only while this name is saved outside a compressed stream.
  EXPECT_NE(saved.find("/HeaderFooter"), std::string::npos);

  ASSERT_TRUE(s.apply(id, Edit::RemoveMarks{MarkKind::Watermark}));
  // Removing a kind that is no longer there is an error, not a silent success.
  const auto again = s.apply(id, Edit::RemoveMarks{MarkKind::Watermark});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "there is nothing to remove");
  EXPECT_EQ(s.get(id)->marks,
            (std::vector<MarkKind>{MarkKind::HeaderFooter, MarkKind::Background}));
}

TEST(MarksSession, ARefusedEditLeavesTheFileAsItWas) {
  Session s;
  // A fixed clock: each save stamps its modification date, and two saves a second apart
  // would differ in it alone.
  s.clock = [] { return std::int64_t{1777939200}; };
  const DocId id = open_ok(s, three_pages());
  ASSERT_TRUE(s.apply(id, footer({0})));
  // One edit has already gone in, so there is a mark here that a refused edit could damage.
  const std::string before = text_of(*s.save_bytes(id));
  struct Case {
    Edit edit;
    std::string message;
  };
  // The bad page lists start with pages that exist, so an edit that stopped halfway would leave a
  // trace in the saved bytes. Index 3 is reported as page 4. In the Bates token, "abc" stands
  // where the digits belong and "-5" where the start does.
  const Case cases[] = {
      {watermark("\u0394", {0, 1}), folium_edit::undrawable(U'\u0394').message()},
      {watermark("DRAFT", {0, 3}), "page 4 does not exist"},
      {footer({1, 2, 3}), "page 4 does not exist"},
      {bates_footer("<<Bates Number#abc#-5#>>"),
       "the Bates number \"<<Bates Number#abc#-5#>>\" can't be read: write it as "
       "<<Bates Number#digits#start#prefix#suffix>>, with whole numbers for the digits and the "
       "start"},
  };
  for (const Case& c : cases) {
    const auto refused = s.apply(id, c.edit.clone());
    ASSERT_FALSE(refused) << c.message;
    EXPECT_EQ(refused.error().kind(), EditError::Kind::Editing) << c.message;
    EXPECT_EQ(refused.error().message(), c.message);
    // Comparing every byte relies on saving being repeatable and on a save leaving the document
    // unchanged, as each pass compares with the same earlier copy.
    EXPECT_EQ(text_of(*s.save_bytes(id)), before) << c.message;
  }
}

// The words of each page as pdftotext -bbox finds them that begin with `prefix`.
std::vector<std::vector<std::string>> words_per_page(const std::string& pdf, std::string_view prefix) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "in.pdf", pdf);
  const auto r = folium_testing::run_tool({"pdftotext", "-bbox", (dir / "in.pdf").string(), "-"});
  // An EXPECT, because the fatal ASSERT macros can't be used in a function that returns a value.
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::vector<std::string>> pages;
  std::size_t at = 0;
  while (true) {
    const std::size_t page = r.out.find("<page ", at);
    const std::size_t word = r.out.find("<word ", at);
    if (page == std::string::npos && word == std::string::npos) break;
    // Whichever tag comes next is handled first. A page tag opens a new list even if no word
    // follows, so a page without words still counts and the indexes match the pages.
    if (page != std::string::npos && (word == std::string::npos || page < word)) {
      pages.emplace_back();
      at = page + 6;
      continue;
    }
    const std::size_t open = r.out.find('>', word) + 1;
    const std::size_t close = r.out.find("</word>", open);
    const std::string text = r.out.substr(open, close - open);
    // An empty prefix matches every word.
    if (!pages.empty() && text.starts_with(prefix)) pages.back().push_back(text);
    at = close;
  }
  return pages;
}

// The colour near the top left corner of page `page` (1-based) as mutool draws it, where
// neither a watermark nor a header reaches.
std::array<int, 3> corner_colour(const std::string& pdf, int page) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "in.pdf", pdf);
  const auto out = dir / "page.ppm";
  const auto r = folium_testing::run_tool({"mutool", "draw", "-q", "-F", "ppm", "-r", "9", "-o",
                                           out.string(), (dir / "in.pdf").string(),
                                           std::to_string(page)});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string ppm = folium_testing::read_file(out);
  // "P6\n<w> <h>\n255\n" then the pixels.
  int w = 0, h = 0, max = 0, used = 0;
  // The %n isn't counted in the return value, so a full match is 3. The colour of -1s equals no
  // real pixel, so a bad image fails the caller's comparison.
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || w <= 0 || h <= 0)
    return {-1, -1, -1};
  // Exactly one whitespace byte separates the header from the pixels. Letting the format skip
  // blanks could swallow pixel bytes that look like whitespace.
  const std::size_t start = static_cast<std::size_t>(used) + 1;
  // A 612 by 792 page at 9 dpi is about 77 by 99 pixels, so this picks row 9, column 7: 9 * 77 + 7
  // = 700 pixels, or 2100 bytes, past the start.
  const std::size_t at = start + (static_cast<std::size_t>(h / 10) * w + w / 10) * 3;
  if (at + 2 >= ppm.size()) return {-1, -1, -1};
  // Where plain char is signed, a full channel of 255 would come out as -1 without the cast.
  return {static_cast<unsigned char>(ppm[at]), static_cast<unsigned char>(ppm[at + 1]),
          static_cast<unsigned char>(ppm[at + 2])};
}

// A second header run, with its own Bates numbers, replaces the first on every page rather
// than being stamped over it.
TEST(MarksSession, ASecondHeaderRunReplacesTheFirst) {
  if (!folium_testing::have_tool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  for (const bool update : {false, true}) {
    SCOPED_TRACE(update ? "updated" : "added again");
    Session s;
    const DocId id = open_ok(s, three_pages());
    folium_edit::HeaderFooter first;
    first.texts[5] = "<<Bates Number#6#100#TOUR-#-X>>";
    ASSERT_TRUE(s.apply(id, Edit::SetHeaderFooter{{0, 1, 2}, first, false}));
    folium_edit::HeaderFooter second;
    // Seven digits in place of six tell the runs apart: 100 is now "0000100", where the first run
    // gave "000100". Both share the prefix looked for below, so a leftover would show as an extra
    // word.
    second.texts[5] = "<<Bates Number#7#100#TOUR-#-X>>";
    ASSERT_TRUE(s.apply(id, Edit::SetHeaderFooter{{0, 1, 2}, second, update}));
    const auto pages = words_per_page(text_of(*s.save_bytes(id)), "TOUR-");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0], std::vector<std::string>{"TOUR-0000100-X"});
    EXPECT_EQ(pages[1], std::vector<std::string>{"TOUR-0000101-X"});
    EXPECT_EQ(pages[2], std::vector<std::string>{"TOUR-0000102-X"});
  }
}

// A background updated to the odd pages leaves the even ones: the old colour is gone from
// every page it was on. The same for a watermark added again to fewer pages.
TEST(MarksSession, AnUpdateToFewerPagesTakesTheOldMarkOffTheRest) {
  if (!folium_testing::have_tool("mutool")) GTEST_SKIP() << "mutool is not installed";
  if (!folium_testing::have_tool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  Session s;
  const DocId id = open_ok(s, three_pages());
  folium_edit::BackgroundStyle red;
  red.color = {1, 0, 0};
  ASSERT_TRUE(s.apply(id, Edit::SetBackground{{0, 1, 2}, std::nullopt, red, false}));
  folium_edit::BackgroundStyle blue;
  blue.color = {0, 0, 1};
  // The middle page is left out, so its red must go although the update gives it no new colour.
  ASSERT_TRUE(s.apply(id, Edit::SetBackground{{0, 2}, std::nullopt, blue, true}));
  // Level, so that pdftotext reads each watermark as one word.
  folium_edit::WatermarkStyle level;
  level.rotation = 0;
  ASSERT_TRUE(s.apply(id, Edit::SetWatermark{{0, 1, 2}, "FIRST", std::nullopt, level, false}));
  // This isn't marked as an update, yet "FIRST" must disappear from all three pages, not just from
  // the one that gets "SECOND".
  ASSERT_TRUE(s.apply(id, Edit::SetWatermark{{1}, "SECOND", std::nullopt, level, false}));
  const std::string saved = text_of(*s.save_bytes(id));
  const std::array<int, 3> blue_px{0, 0, 255}, white_px{255, 255, 255};
  EXPECT_EQ(corner_colour(saved, 1), blue_px);
  // White is the bare paper that mutool draws where the page has no background.
  EXPECT_EQ(corner_colour(saved, 2), white_px) << "the old background is still drawn";
  EXPECT_EQ(corner_colour(saved, 3), blue_px);
  const auto words = words_per_page(saved, "");
  ASSERT_EQ(words.size(), 3u);
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(words[0].empty()) << words[0].front();
  EXPECT_EQ(words[1], std::vector<std::string>{"SECOND"});
  EXPECT_TRUE(words[2].empty()) << words[2].front();
}

TEST(MarksSession, FlatteningDrawsTheCommentsIntoThePage) {
  Session s;
  const DocId id = open_ok(s, three_pages());
  ASSERT_TRUE(s.apply(id, Edit::Flatten{true, false}));
  const auto& store = s.get(id)->editor->store;
  // Object 3 is looked up in the live document, so this checks the edit itself before anything is
  // saved.
  const auto page = store.dict(folium_cos::object::Object(folium_cos::object::ObjRef{3, 0}));
  EXPECT_FALSE(page->contains("Annots"));
  EXPECT_NE(text_of(*s.save_bytes(id)).find("/Flattened"), std::string::npos);
}

}  // namespace
}  // namespace folium_engine::test
