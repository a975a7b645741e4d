// The session's combine, split and extract operations on real files, each result read
// back by qpdf and pdftotext.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "folium/engine/combine.hpp"
#include "helpers.hpp"
#include "folium/engine/creating.hpp"

namespace folium_engine::test {
namespace {

using folium_organize::import::SplitRule;

// One page per word, each page with its own content stream padded by `padding` bytes of
// a comment that no compression shrinks.
std::string word_pdf(const std::vector<std::string>& words, std::size_t padding = 0,
                     const std::string& catalog_extra = "") {
  // Objects are numbered by their place in this list, starting at 1: catalog 1, page tree 2, font
  // 3, then a page and its content in turn. Word i has its page at 4 + 2i and its content at 5 +
  // 2i, so the second word uses 6 and 7. An object inserted before the pages would break these
  // references.
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>"};
  std::string kids;
  for (std::size_t i = 0; i < words.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(words.size()) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  // A fixed start makes the padding the same on each run, and since it is set outside the loop the
  // pages get different letters.
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < words.size(); ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font "
                      "<< /F1 3 0 R >> >> /Contents " + std::to_string(5 + 2 * i) + " 0 R >>");
    // The closing % opens a PDF comment that lasts to the end of the line. The padding is letters
    // alone, so it cannot end that comment and is never read as drawing instructions.
    std::string content = "BT /F1 24 Tf 72 700 Td (" + words[i] + ") Tj ET\n%";
    for (std::size_t k = 0; k < padding; ++k) {
      seed = seed * 1103515245u + 12345u;
      content += static_cast<char>('a' + (seed >> 16) % 26);
    }
    // The length covers the content without the line break before endstream, which does not belong
    // to the stream's data.
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
  }
  return folium_testing::write_pdf(objects);
}

// pdftotext of each page, trimmed, after qpdf's check passed.
std::vector<std::string> words_of(const Buffer& bytes) {
  const std::string text = text_of(bytes);
  EXPECT_EQ(qpdf_check(text), "");
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "w.pdf", text);
  const auto shown = folium_testing::run_tool({"qpdf", "--show-npages", (dir / "w.pdf").string()});
  // Output that is no number gives 0, so the list stays empty and the caller's comparison fails.
  const int pages = std::atoi(shown.out.c_str());
  std::vector<std::string> out;
  for (int p = 1; p <= pages; ++p) {
    // The same page as first and last limits the output to it, and "-" sends the text to standard
    // output.
    auto r = folium_testing::run_tool({"pdftotext", "-q", "-f", std::to_string(p), "-l",
                                       std::to_string(p), (dir / "w.pdf").string(), "-"});
    std::string w = r.out;
    // Drops white space everywhere, including the form feed that ends a page, so the tests use
    // words without spaces. The cast is needed because isspace is undefined for negative char
    // values.
    w.erase(std::remove_if(w.begin(), w.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
            w.end());
    out.push_back(w);
  }
  return out;
}

// A clock that stands still keeps the time from making two runs differ, which the byte comparison
// of two combined files relies on.
Session clocked() {
  Session s = test_session();
  s.clock = [] { return std::int64_t{1700000000}; };
  return s;
}

// Leaving out the pages takes the whole file, and a blank selection does the same, as the "  " in
// the first test shows.
CombineSource source(const std::string& name, const std::string& bytes,
                     std::optional<std::string> pages = std::nullopt) {
  return {name, buffer_of(bytes), std::move(pages)};
}

TEST(SessionCombine, ReadsAFileListedTwiceOnceAndTakesPagesInTheOrderWritten) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  const Session s = clocked();
  const std::string a = word_pdf({"alpha", "beta"});
  // This source opens with the password at its own place in the list, "user" in second position.
  const std::string b = qpdf_encrypt(word_pdf({"gamma"}), "user", "owner");
  // The third source shares the first one's key: it is not read again, so its wrong
  // password does not matter.
  const std::vector<CombineSource> sources{source("A", a, "2, 1"), source("B", b),
                                           source("A", a, "  ")};
  auto combined =
      combine_grouped(s.new_files(), sources, {7, 8, 7}, {std::nullopt, "user", "wrong"});
  ASSERT_TRUE(combined) << combined.error().message();
  // "2, 1" gives beta before alpha, the locked file adds gamma, and the blank selection adds the
  // first file again in its own order.
  EXPECT_EQ(words_of(*combined), (std::vector<std::string>{"beta", "alpha", "gamma", "alpha", "beta"}));
  auto reported = combine_grouped_reporting(s.new_files(), sources, {7, 8, 7},
                                            {std::nullopt, "user", "wrong"}, false);
  ASSERT_TRUE(reported);
  // Both calls must give the same bytes, so reporting the renames does not change the file that is
  // written.
  EXPECT_EQ(text_of(reported->second), text_of(*combined));
}

// In the first case both Two and Three have a wrong password, and the error has to name Two, the
// earlier one.
TEST(SessionCombine, ReportsTheFirstSourceThatFails) {
  const Session s = clocked();
  const std::string locked = qpdf_encrypt(word_pdf({"x"}), "user", "owner");
  const struct {
    const char* what;
    std::vector<CombineSource> sources;
    std::vector<std::optional<std::string>> passwords;
    EditError::Kind kind;
    std::string starts;
  } cases[] = {
      {"a wrong password", {source("One", word_pdf({"a"})), source("Two", locked), source("Three", locked)},
       {std::nullopt, "wrong", "wrong"}, EditError::Kind::Source, "Two: "},
      {"a page outside the file", {source("Report", word_pdf({"a", "b"}), "1, 9")}, {},
       EditError::Kind::Print, "Report: page 9 is out of range (1\u20132)"},
      {"a selection that is no page", {source("Report", word_pdf({"a"}), "x")}, {},
       EditError::Kind::Print, "Report: \"x\" is not a page number or label"},
  };
  for (const auto& c : cases) {
    auto combined = combine_grouped(s.new_files(), c.sources, {}, c.passwords);
    ASSERT_FALSE(combined) << c.what;
    EXPECT_EQ(combined.error().kind(), c.kind) << c.what;
    // A Source error keeps the file's name and the reason apart, so they are joined here; the
    // Print messages in the table already begin with the name.
    const std::string text = c.kind == EditError::Kind::Source
                                 ? combined.error().get_if<EditError::Source>()->name + ": " +
                                       combined.error().get_if<EditError::Source>()->reason.message()
                                 : combined.error().message();
    // Compares the beginning alone, so the wording of the reason for a wrong password is left
    // open.
    EXPECT_TRUE(text.starts_with(c.starts)) << c.what << ": " << text;
  }
}

TEST(SessionCombine, PreviewsRenamesLeavingOutAFileItCannotRead) {
  const Session s = clocked();
  // Each file: one page with a text field "total" on it.
  const auto with_field = [](const std::string& word) {
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
                                     "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
                                     "<< /Type /Annot /Subtype /Widget /FT /Tx /T (total) /V (" + word +
                                         ") /Rect [0 0 10 10] /P 3 0 R >>"};
    return folium_testing::write_pdf(objects);
  };
  const std::vector<CombineSource> sources{source("A", with_field("1")), source("Broken", "not a pdf"),
                                           source("C", with_field("3"))};
  // The result has one list per source, in the same positions, and the unreadable file keeps an
  // empty one. The field in A comes first and keeps its name; the one in C clashes with it and
  // becomes "total-1".
  const auto lists = combine_field_conflicts(s.faults, sources, {});
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_TRUE(lists[0].empty());
  EXPECT_TRUE(lists[1].empty());
  EXPECT_EQ(lists[2], (Renames{{"total", "total-1"}}));
  // The last argument decides about equal names: true leaves them as they are and reports no
  // renames, false gives the second field a new name and reports it.
  auto kept = combine_grouped_reporting(s.new_files(), {sources[0], sources[2]}, {}, {}, true);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->first.empty());
  auto renamed = combine_grouped_reporting(s.new_files(), {sources[0], sources[2]}, {}, {}, false);
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->first, (Renames{{"total", "total-1"}}));
}

TEST(SessionAsPdf, PassesPdfsThroughAndConvertsTheRest) {
  const Session s = clocked();
  // The bytes hold no PDF header, yet they come back unchanged: the name's ending decides, in
  // capitals or not.
  const Buffer scan = buffer_of("no marker here");
  auto same = as_pdf(s.new_files(), "Scan.PDF", scan);
  ASSERT_TRUE(same);
  EXPECT_EQ(*same, scan);
  auto notes = as_pdf(s.new_files(), "notes.txt", buffer_of("hello there"));
  ASSERT_TRUE(notes);
  EXPECT_TRUE(text_of(*notes).starts_with("%PDF-"));
  auto photo = as_pdf(s.new_files(), "photo.heic", buffer_of("\x01\x02\x03 unknown"));
  ASSERT_FALSE(photo);
  EXPECT_NE(photo.error().message().find("this file type can't be converted"), std::string::npos);
}

// Page numbers here count from 1 and include both ends, so {1, 3} is three pages.
std::vector<std::pair<std::size_t, std::size_t>> spans(const std::vector<SplitPart>& parts) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (const auto& p : parts) out.emplace_back(p.first, p.last);
  return out;
}

TEST(SessionSplit, CutsEveryNPagesOrAtListedPages) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  Session s = clocked();
  const DocId ten = open_ok(s, word_pdf({"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10"}));
  // Ten pages in threes leave one over, which forms a last part of its own.
  auto parts = split(*s.snapshot(ten), SplitRule::every_n(3));
  ASSERT_TRUE(parts) << parts.error().message();
  EXPECT_EQ(spans(*parts), (std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}, {4, 6}, {7, 9}, {10, 10}}));
  EXPECT_EQ(words_of(parts->at(1).bytes), (std::vector<std::string>{"p4", "p5", "p6"}));
  EXPECT_EQ(words_of(parts->at(3).bytes), (std::vector<std::string>{"p10"}));
  const DocId six = open_ok(s, word_pdf({"a", "b", "c", "d", "e", "f"}), "six.pdf");
  // Splitting at 0 would leave an empty part in front and the second 4 an empty one in the middle;
  // neither appears. The 4 cuts between pages 4 and 5.
  auto listed = split(*s.snapshot(six), SplitRule::at_pages({0, 4, 4}));
  ASSERT_TRUE(listed);
  EXPECT_EQ(spans(*listed), (std::vector<std::pair<std::size_t, std::size_t>>{{1, 4}, {5, 6}}));
  // Pages count from 0 here and come out in the order asked for, so {2, 0} gives the third page
  // and then the first.
  auto extracted = extract(*s.snapshot(ten), {2, 0});
  ASSERT_TRUE(extracted);
  EXPECT_EQ(words_of(*extracted), (std::vector<std::string>{"p3", "p1"}));
  EXPECT_EQ(s.snapshot(DocId(999)).error().kind(), EditError::Kind::NoSuchDocument);
}

TEST(SessionSplit, BySizeSumsTheSinglePageFiles) {
  Session s = clocked();
  const DocId doc = open_ok(s, word_pdf({"a", "b", "c"}, 40000));
  // A single page makes a file a little over 40,000 bytes. Two add up to some 80,000 and fit under
  // 100,000, a third would pass it and starts a new part.
  auto parts = split_by_size(*s.snapshot(doc), 100000);
  ASSERT_TRUE(parts) << parts.error().message();
  EXPECT_EQ(spans(*parts), (std::vector<std::pair<std::size_t, std::size_t>>{{1, 2}, {3, 3}}));
  // The limit is below the size of one page, which still gives one page per part and no error.
  auto tiny = split_by_size(*s.snapshot(doc), 1000);
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->size(), 3u);
}

TEST(SessionSplit, FollowsTheProtectionsAssemblingPermission) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s = clocked();
  const std::string plain = word_pdf({"a", "b"});
  // Opened with the user password, because the permissions bind that user and not the owner.
  // Assembling alone is enough for a split.
  const DocId assemble = open_ok(s, qpdf_encrypt(plain, "user", "owner", {"--modify=assembly"}),
                                 "assemble.pdf", "user");
  EXPECT_TRUE(split(*s.snapshot(assemble), SplitRule::every_n(1)));
  const DocId none = open_ok(s, qpdf_encrypt(plain, "user", "owner", {"--modify=none"}), "none.pdf", "user");
  const auto refused = split(*s.snapshot(none), SplitRule::every_n(1));
  ASSERT_FALSE(refused);
  // The error names the refused action, so splitting and extracting give different values although
  // the same permission is missing.
  EXPECT_EQ(refused.error(), EditError::not_permitted("splitting the document"));
  EXPECT_EQ(extract(*s.snapshot(none), {0}).error(), EditError::not_permitted("extracting pages"));
}

TEST(SessionBookmarkSplits, KeepsOneSplitPerPageInOutlineOrder) {
  Session s = clocked();
  // Pages 4, 6, .. 14 with empty content; the outline 16 and its items from 17.
  std::vector<std::string> base{"<< /Type /Catalog /Pages 2 0 R /Outlines 16 0 R >>"};
  std::string kids;
  for (int i = 0; i < 6; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  base.push_back("<< /Type /Pages /Kids [" + kids + "] /Count 6 >>");
  base.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < 6; ++i) {
    base.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                   std::to_string(5 + 2 * i) + " 0 R >>");
    base.push_back("<< /Length 0 >>\nstream\n\nendstream");
  }
  // Object 16, since the six pages and their contents fill 4 to 15. The items follow as 17 to 20,
  // and inserting anything earlier would shift all these numbers.
  base.push_back("<< /Type /Outlines /First 17 0 R >>");
  base.push_back("<< /Title (Later) /Next 18 0 R /Dest [12 0 R /Fit] >>");   // page 5
  base.push_back("<< /Title (First) /Next 19 0 R /Dest [4 0 R /Fit] >>");    // page 1
  base.push_back("<< /Title (Again) /Next 20 0 R /Dest [12 0 R /Fit] >>");   // page 5
  base.push_back("<< /Title (Nowhere) >>");
  const DocId doc = open_ok(s, folium_testing::write_pdf(base));
  // Page 5 is object 4 + 2 × 4 = 12 and has index 4. Two titles lead there and the earlier in the
  // outline, "Later", is kept; "Nowhere" has no destination and gives no split. The result runs by
  // page, so "First" precedes "Later" although the outline lists it second.
  EXPECT_EQ(bookmark_splits(*s.get(doc)), (std::vector<BookmarkSplit>{{0, "First"}, {4, "Later"}}));
}

TEST(FilterPages, NarrowsByParityAndOrientation) {
  // The size is the one thing set on these pages. The third is square and counts as portrait.
  folium_render::inspect::DocInfo info;
  info.pages.resize(4);
  info.pages[0].size = {612, 792};
  info.pages[1].size = {792, 612};
  info.pages[2].size = {500, 500};
  info.pages[3].size = {792, 612};
  const struct {
    PageParity parity;
    PageOrientation orientation;
    std::vector<std::size_t> kept;
  } cases[] = {
      {PageParity::Even, PageOrientation::Any, {1, 3, 1}},
      {PageParity::Odd, PageOrientation::Any, {0, 2}},
      {PageParity::All, PageOrientation::Portrait, {0, 2}},
      {PageParity::All, PageOrientation::Landscape, {1, 3, 1}},
      {PageParity::Odd, PageOrientation::Landscape, {}},
  };
  // Indexes count from 0 but parity goes by page number, so index 1 is page 2 and even. The
  // repeated 1 is kept twice and in its place, while 9 lies beyond the four pages and is dropped,
  // although page 10 would be even.
  for (const auto& c : cases)
    EXPECT_EQ(filter_pages(info, {0, 1, 2, 3, 1, 9}, c.parity, c.orientation), c.kept);
}

}  // namespace
}  // namespace folium_engine::test
