// Moving, deleting, rotating and inserting pages, judged by the page order and by qpdf.

#include <gtest/gtest.h>

#include <limits>

#include "tests/fixtures.hpp"
#include "folium/organize/pages.hpp"

namespace folium_organize::test {
namespace {

// Edits the page sequence of small documents by moving, deleting, rotating, inserting, replacing
// and duplicating, then reads the result back. In documents built flat, page index i is object i +
// 3, so the expected orders can be written as object numbers. Page arguments count from 0 while
// messages count from 1. Refused calls are followed by a check that nothing was edited, and
// several tests also hand the saved result to qpdf, which reports its own page list.
TEST(PageOperations, MovesPagesAsOneBlockAmongThoseThatStay) {
  struct Case {
    std::vector<std::size_t> pages;
    std::size_t to;
    std::vector<std::uint32_t> order;  // by page index before the move
  };
  // The target position counts among the pages that stay. Moving 0 and 1 to position 1 leaves 2,
  // 3, 4 and puts the block after the 2. A position past the end means the end, repeated indices
  // count once, and the block keeps document order, so 3, 1, 3 moves as 1, 3.
  const std::vector<Case> cases = {
      {{0, 1}, 1, {2, 0, 1, 3, 4}}, {{0, 1}, 10, {2, 3, 4, 0, 1}}, {{3, 1, 3}, 0, {1, 3, 0, 2, 4}},
      {{4}, 0, {4, 0, 1, 2, 3}},    {{}, 2, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    Document doc = flat(5);
    ASSERT_TRUE(move_pages(doc, c.pages, c.to));
    std::vector<std::uint32_t> want;
    for (std::uint32_t i : c.order) want.push_back(i + 3);
    EXPECT_EQ(order(doc), want) << "to " << c.to;
  }
}

TEST(PageOperations, RefusesThePagesItCannotChange) {
  Document doc = flat(2);
  const auto before = order(doc);
  // Both 9 and 7 are out of range for two pages. The error names the first bad index in the order
  // given, not the smallest.
  const std::vector<std::size_t> wrong{1, 9, 7};
  EXPECT_EQ(move_pages(doc, wrong, 0).error().message(), "page 10 does not exist");
  EXPECT_EQ(delete_pages(doc, wrong).error(), OrganizeError::no_such_page(9));
  EXPECT_EQ(rotate_pages(doc, wrong, 90).error(), OrganizeError::no_such_page(9));
  EXPECT_EQ(page_rotation(doc, 2).error(), OrganizeError::no_such_page(2));
  // Repeats count once, so these three indices cover both pages and would leave none.
  const std::vector<std::size_t> all{0, 0, 1};
  EXPECT_EQ(delete_pages(doc, all).error().message(), "a document must keep at least one page");
  EXPECT_EQ(rotate_pages(doc, std::vector<std::size_t>{0}, 45).error().message(),
            "rotation must be a multiple of 90 degrees");
  EXPECT_EQ(order(doc), before);
  // No slot exists, so none of the refused calls above wrote an object, not even for the valid
  // index 1 that came before the bad one.
  EXPECT_TRUE(doc.slots.empty());
  Document empty = Document::new_empty();
  // An empty document has no page to keep, so even an empty deletion is refused.
  EXPECT_EQ(delete_pages(empty, {}).error(), OrganizeError::last_page());
}

TEST(PageOperations, DeletingKeepsWhatTheRestInherited) {
  Document doc = flat(2);
  ASSERT_TRUE(delete_pages(doc, std::vector<std::size_t>{0}));
  EXPECT_EQ(order(doc), std::vector<std::uint32_t>{4});
  const Dict page = dict_at(doc, 4);
  EXPECT_EQ(page.reference("Parent"), (ObjRef{2, 0}));
  // The box now stands on the page itself, so it no longer depends on the tree node it was
  // inherited from.
  EXPECT_EQ(*page.get("MediaBox"), Object(Array{0, 0, 612, 792}));
  // The deleted page's number is free with the next generation.
  ASSERT_TRUE(doc.slots.contains(3));
  EXPECT_EQ(doc.slots.at(3).kind, folium_cos::document::Slot::Kind::Free);
  // A leftover reference 3 0 R therefore does not match whatever takes the number next.
  EXPECT_EQ(doc.generation(3), 1);
  // Asked for only here, so the checks above run before the tool is needed.
  FOLIUM_REQUIRE_TOOL("qpdf");
  const Judged judged = judge(doc);
  EXPECT_TRUE(judged.checked) << judged.report;
  EXPECT_EQ(judged.pages(), std::vector<std::string>{"4 0 R"});
}

TEST(PageOperations, TurnsPagesByQuarterTurns) {
  struct Case {
    const char* what;
    std::string page_extra;  // of page 0 (object 3)
    std::vector<std::size_t> pages;
    std::int64_t degrees;
    std::int64_t rotate;  // page 0's own Rotate afterwards
  };
  // Adding 90 to this value would overflow, so the stored rotation has to be reduced first. It
  // leaves 7 modulo 360, and the expected result is 97.
  const std::int64_t top = std::numeric_limits<std::int64_t>::max();
  // Unlike moving and deleting, rotating applies once per mention: page 0 listed twice by 90 ends
  // at 180. The most negative turn divisible by 90 happens to be a whole number of circles, so 270
  // stays 270. Results are stored in the range 0 to 359, which is why -90 on 0 becomes 270.
  const std::vector<Case> cases = {
      {"450 on 0", "/Rotate 0", {0}, 450, 90},
      {"-90 on the inherited 0", "", {0}, -90, 270},
      {"twice by 90", "", {0, 0}, 90, 180},
      {"a whole real counts", "/Rotate 90.0", {0}, 90, 180},
      {"a fractional real counts as 0", "/Rotate 45.5", {0}, 90, 90},
      {"a name counts as 0", "/Rotate /Ninety", {0}, 180, 180},
      {"the largest stored value",
       "/Rotate " + std::to_string(top),
       {0},
       90,
       (top % 360 + 90) % 360},
      {"the most negative turn",
       "/Rotate 270",
       {0},
       std::numeric_limits<std::int64_t>::min() / 90 * 90,
       (270 + (std::numeric_limits<std::int64_t>::min() / 90 * 90) % 360 + 360) % 360},
  };
  for (const Case& c : cases) {
    auto objects = flat_objects(2, "/Rotate 0 /MediaBox [0 0 612 792]");
    // The vector counts from 0 and objects from 1, so element 2 is object 3, the first page.
    objects[2] = "<< /Type /Page /Parent 2 0 R " + c.page_extra + " >>";
    Document doc = open_objects(objects);
    ASSERT_TRUE(rotate_pages(doc, c.pages, c.degrees)) << c.what;
    EXPECT_EQ(dict_at(doc, 3).integer("Rotate"), c.rotate) << c.what;
    EXPECT_EQ(page_rotation(doc, 0), c.rotate) << c.what;
    // Only the named page turns.
    EXPECT_FALSE(dict_at(doc, 4).contains("Rotate")) << c.what;
  }
}

TEST(PageOperations, ReadsTheEffectiveRotation) {
  // A page's own entry hides the inherited 90 even when it is unusable: 45.5 reads as 0. A
  // reference is followed, so object 4, holding -180, gives 180. Only the row without an entry
  // falls back to the parent.
  const std::vector<std::pair<std::string, int>> rows = {
      {"/Rotate -90", 270}, {"/Rotate 90.0", 90},   {"/Rotate 45.5", 0},
      {"/Rotate 720", 0},   {"/Rotate 4 0 R", 180}, {"", 90},
  };
  for (const auto& [extra, want] : rows) {
    auto objects = flat_objects(1, "/Rotate 90");
    objects[2] = "<< /Type /Page /Parent 2 0 R " + extra + " >>";
    // Becomes object 4, which just one of the rows refers to.
    objects.push_back("-180");
    const Document doc = open_objects(objects);
    EXPECT_EQ(page_rotation(doc, 0), want) << extra;
  }
}

TEST(PageOperations, InsertsABlankPageAnywhere) {
  for (std::size_t at : {std::size_t{0}, std::size_t{2}, std::size_t{50}}) {
    Document doc = flat(3);
    auto made = insert_blank_page(doc, at, 595.28, 841.89);
    ASSERT_TRUE(made);
    const auto pages = order(doc);
    ASSERT_EQ(pages.size(), 4u);
    // Position 50 in a three-page document is taken as the end, index 3.
    EXPECT_EQ(pages[std::min<std::size_t>(at, 3)], made->num) << at;
    const Dict page = dict_at(doc, made->num);
    EXPECT_EQ(page.name("Type"), "Page");
    EXPECT_EQ(*page.get("MediaBox"), Object(Array{0, 0, 595.28, 841.89}));
    EXPECT_EQ(*page.get("Resources"), Object(Dict{}));
    EXPECT_FALSE(page.contains("Contents"));
    // The outside check runs in the last round alone; the earlier positions are judged by the
    // order and the page dictionary.
    if (at != 50) continue;
    FOLIUM_REQUIRE_TOOL("qpdf");
    const Judged judged = judge(doc);
    EXPECT_TRUE(judged.checked) << judged.report;
    EXPECT_EQ(judged.pages(),
              (std::vector<std::string>{"3 0 R", "4 0 R", "5 0 R", ref_text(made->num)}));
  }
}

TEST(PageOperations, MovedPagesReadInTheirNewOrder) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Document doc = open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 /MediaBox [0 0 612 792] >>",
      "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 /Rotate 90 >>",
      "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 8 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 3 0 R >>",
      "<< /Type /Page /Parent 3 0 R >>",
      "<< /Type /Page /Parent 4 0 R >>",
      "<< /Type /Page /Parent 4 0 R >>",
  });
  // Pages 0 and 3 are objects 5 and 8. Objects 6 and 7 stay, and the block goes in after the first
  // of them, which gives 6, 5, 8, 7. The two moved pages come from different branches, and only
  // the branch of object 5 carries a Rotate.
  ASSERT_TRUE(move_pages(doc, std::vector<std::size_t>{0, 3}, 1));
  const Judged judged = judge(doc);
  EXPECT_TRUE(judged.checked) << judged.report;
  EXPECT_EQ(judged.pages(), (std::vector<std::string>{"6 0 R", "5 0 R", "8 0 R", "7 0 R"}));
  // The turn the first pages inherited goes with them.
  EXPECT_EQ(page_rotation(doc, 1), 90);
  EXPECT_EQ(page_rotation(doc, 2), 0);
}

TEST(PageOperations, ReplacedPagesKeepTheirObjectsAndTakeTheNewContent) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // The target's page 3 has a link; the source's page inherits its resources and box.
  auto objects = flat_objects(2, "/MediaBox [0 0 612 792]", "/Annots [5 0 R]");
  objects.push_back("<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] >>");
  Document doc = open_objects(objects);
  const Document source = open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /Font << >> >> /MediaBox [0 0 100 200] >>",
      "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Rotate 180 >>",
      "<< /Length 3 >>\nstream\nq Q\nendstream",
  });
  const std::vector<std::size_t> one{0}, two{0, 1}, none;
  // The counts must be equal and not zero; the first number in the message is the source's count
  // and the second the target's.
  EXPECT_EQ(replace_pages(doc, one, source, two).error().message(), "2 pages can't replace 1");
  EXPECT_EQ(replace_pages(doc, none, source, none).error().message(), "0 pages can't replace 0");
  EXPECT_EQ(replace_pages(doc, std::vector<std::size_t>{4}, source, one).error().message(),
            "page 5 does not exist");
  EXPECT_TRUE(doc.slots.empty());
  // The page object is rewritten in place. It keeps its number, so references to 3 0 R still lead
  // to the page, and it keeps its own link annotation.
  ASSERT_TRUE(replace_pages(doc, one, source, one));
  EXPECT_EQ(order(doc), (std::vector<std::uint32_t>{3, 4}));
  const Dict page = dict_at(doc, 3);
  EXPECT_EQ(*page.get("Annots"), Object(Array{Object(ObjRef{5, 0})}));
  EXPECT_EQ(*page.get("MediaBox"), Object(Array{0, 0, 100, 200}));
  EXPECT_EQ(page.integer("Rotate"), 180);
  const auto contents = page.reference("Contents");
  ASSERT_TRUE(contents);
  // The content stream was copied into this document; the reference read above is the target's
  // own, not the source's 4 0 R.
  EXPECT_EQ(doc.get(contents->num)->as_stream()->data.view(), "q Q");
  // In the source this entry stood on the tree root, so the inherited value had to be resolved
  // before it was copied.
  EXPECT_TRUE(page.get("Resources")->as_dict()->contains("Font"));
  const Judged judged = judge(doc);
  EXPECT_TRUE(judged.checked) << judged.report;
  EXPECT_EQ(judged.pages(), (std::vector<std::string>{"3 0 R", "4 0 R"}));
}

TEST(PageOperations, DuplicatesComeAfterTheLastAndShareWhatTheyCopy) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // Four pages, each with the same content stream and font.
  auto objects = flat_objects(4, "/MediaBox [0 0 612 792]",
                              "/Contents 7 0 R /Resources << /Font << /F 8 0 R >> >>");
  objects.push_back("<< /Length 3 >>\nstream\nq Q\nendstream");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  Document doc = open_objects(objects);
  EXPECT_TRUE(duplicate_pages(doc, {}));
  // An empty list succeeds and writes nothing.
  EXPECT_TRUE(doc.slots.empty());
  EXPECT_EQ(duplicate_pages(doc, std::vector<std::size_t>{2, 9}).error().message(),
            "page 10 does not exist");
  // Index 2 is named twice but copied once, so four pages become six. Both copies follow index 2,
  // the last one named, at positions 3 and 4, and object 6 moves to position 5.
  ASSERT_TRUE(duplicate_pages(doc, std::vector<std::size_t>{2, 0, 2}));
  const auto now = order(doc);
  ASSERT_EQ(now.size(), 6u);
  EXPECT_EQ((std::vector<std::uint32_t>{now[0], now[1], now[2], now[5]}),
            (std::vector<std::uint32_t>{3, 4, 5, 6}));
  for (std::size_t copy : {3u, 4u}) {
    const Dict page = dict_at(doc, now[copy]);
    // The copies are new page dictionaries that point at the same stream and font, so neither is
    // stored a second time.
    EXPECT_EQ(page.reference("Contents"), (ObjRef{7, 0})) << copy;
    EXPECT_EQ(page.get("Resources")->as_dict()->get("Font")->as_dict()->reference("F"),
              (ObjRef{8, 0}));
  }
  const Judged judged = judge(doc);
  EXPECT_TRUE(judged.checked) << judged.report;
  EXPECT_EQ(judged.pages().size(), 6u);
}

}  // namespace
}  // namespace folium_organize::test
