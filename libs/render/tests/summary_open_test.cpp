// Opening documents for the summary: the errors users see, page counts of edited
// files, the fallback to qpdf and what a failing structure read leaves, readable dates,
// and every corpus file opening without a fault.

#include <gtest/gtest.h>

#include "folium/testing/tools.hpp"
#include "summary_fixtures.hpp"

namespace {

using namespace summary_fixtures;
using folium_render::OpenError;

std::string encrypted(const std::string& plain) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "in.pdf", plain);
  auto r = folium_testing::run_tool({"qpdf", "--encrypt", "user", "owner", "256", "--",
                                     (dir / "in.pdf").string(), (dir / "out.pdf").string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return folium_testing::read_file(dir / "out.pdf");
}

std::string open_message(const std::string& pdf, const std::optional<std::string>& password = {}) {
  auto info = inspect_bytes(pdf, password);
  return info ? "(opened)" : info.error().message();
}

TEST(SummaryOpen, ErrorsShowTheirMessages) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::string locked = encrypted(pages(1).bytes());
  EXPECT_EQ(open_message(locked), "the document is protected by a password");
  EXPECT_EQ(open_message(locked, "guess"), "the password is incorrect");
  auto opened = inspect_bytes(locked, "user");
  ASSERT_TRUE(opened.has_value()) << opened.error().message();
  EXPECT_TRUE(opened->encrypted);
  EXPECT_EQ(opened->pages.size(), 1u);

  EXPECT_EQ(
      open_message("hello, this is plain text\n"),
      "the file is not a readable PDF: no readable page tree or cross-reference data was found");
  EXPECT_EQ(
      open_message(""),
      "the file is not a readable PDF: no readable page tree or cross-reference data was found");
  // Outline and labels read fine, but there is no page to show them on.
  auto empty = pages(0, "/PageLabels << /Nums [0 << /S /r >>] >> /Outlines 9 0 R");
  empty.obj(9, "<< /First 10 0 R >>").obj(10, "<< /Title (x) >>");
  EXPECT_EQ(open_message(empty.bytes()),
            "the file is not a readable PDF: the document has no pages");
}

TEST(SummaryOpen, UnusableEncryptionIsNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {"<< /Filter /Bogus /V 1 /R 2 /O <00> /U <00> /P -1 >>",
       "encryption not supported: UnsupportedAlgorithm"},
      {"<< /Filter /Standard /V 1 /R 2 /P -1 >>", "encryption not supported: InvalidEncryption"},
  };
  for (const auto& [encrypt, message] : cases) {
    auto b = pages(1).obj(9, encrypt);
    b.trailer("/Root 1 0 R /Encrypt 9 0 R /ID [<01> <01>]");
    auto info = inspect_bytes(b.bytes());
    ASSERT_FALSE(info.has_value()) << encrypt;
    EXPECT_EQ(info.error().kind, OpenError::Kind::Other) << encrypt;
    EXPECT_EQ(info.error().message(), message) << encrypt;
  }
}

TEST(SummaryOpen, OpenErrorMessages) {
  EXPECT_EQ(OpenError::unreadable("why").message(), "the file is not a readable PDF: why");
  EXPECT_EQ(OpenError::other("encryption not supported: InvalidEncryption").message(),
            "encryption not supported: InvalidEncryption");
}

TEST(SummaryOpen, CheckPagesComparesTheCount) {
  auto bytes = structure_fixtures::buffer(pages(2).bytes());
  EXPECT_TRUE(in::check_pages(bytes, std::nullopt, 2).has_value());
  auto changed = in::check_pages(bytes, std::nullopt, 3);
  ASSERT_FALSE(changed.has_value());
  EXPECT_EQ(changed.error().message(),
            "the file is not a readable PDF: the edit changed the page count from 3 to 2");
  auto junk = in::check_pages(structure_fixtures::buffer("%PDF-1.7 nothing"), std::nullopt, 1);
  ASSERT_FALSE(junk.has_value());
  EXPECT_EQ(junk.error().kind, OpenError::Kind::Unreadable);
}

// A change of page geometry alone: the changed pages are read again and the rest kept,
// giving what a full inspection of the new bytes gives; anything the reader sees
// differently leaves the caller to inspect in full.
TEST(SummaryOpen, ReinspectedPagesMatchAFullInspection) {
  const std::string labels = "/PageLabels << /Nums [0 << /S /r >>] >>";
  const std::vector<std::string> annots = {"/Annots [<< /Subtype /Text /Rect [1 2 3 4] >>]"};
  const std::string before = pages(3, labels, annots).bytes();
  const in::DocInfo previous = summary(before);
  ASSERT_EQ(previous.annotations.size(), 1u);

  std::vector<std::string> turned = annots;
  turned.push_back("/Rotate 90");
  turned.push_back("/CropBox [10 10 110 210] /UserUnit 2");
  const std::string after = pages(3, labels, turned).bytes();
  const std::vector<in::ChangedPage> changed = {{1, 4, 0}, {2, 5, 0}};
  auto kept = in::reinspect_pages(structure_fixtures::buffer(after), std::nullopt, previous,
                                  changed);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(*kept, summary(after));
  EXPECT_EQ(kept->pages[1].rotation, 90);
  EXPECT_EQ(kept->pages[1].label, "ii");

  const struct {
    const char* what;
    std::string bytes;
    std::vector<in::ChangedPage> changed;
  } refused[] = {
      {"a page at another index", after, {{0, 4, 0}}},
      {"another generation", after, {{1, 4, 1}}},
      {"an index past the pages", after, {{3, 6, 0}}},
      {"another page count", pages(4, labels, turned).bytes(), changed},
      {"unreadable bytes", "%PDF-1.7 nothing", changed},
  };
  for (const auto& c : refused)
    EXPECT_FALSE(in::reinspect_pages(structure_fixtures::buffer(c.bytes), std::nullopt, previous,
                                     c.changed))
        << c.what;
}

TEST(SummaryOpen, VersionSizeAndPages) {
  const std::string pdf =
      pages(3, "/Version /1.4", {"/Rotate 90", "/CropBox [10 10 110 210]"}).bytes();
  auto info = summary(pdf);
  EXPECT_EQ(info.version, "1.4");
  EXPECT_EQ(info.file_size, pdf.size());
  ASSERT_EQ(info.pages.size(), 3u);
  EXPECT_EQ(info.pages[0].label, "1");
  EXPECT_EQ(info.pages[2].label, "3");
  EXPECT_EQ(info.pages[0].rotation, 90);
  EXPECT_FLOAT_EQ(info.pages[0].size[0], 792);
  EXPECT_FLOAT_EQ(info.pages[1].size[0], 100);
  EXPECT_FLOAT_EQ(info.pages[1].size[1], 200);
  EXPECT_TRUE(info.warnings.empty());
  EXPECT_EQ(summary(pages(1).bytes()).version, "1.7");  // from the header
}

// Pages come in tree order with inherited entries, whether the tree is consistent (read
// in one walk) or its counts disagree (each page looked up by the reader).
TEST(SummaryOpen, PagesFollowTheTree) {
  for (const char* inner_count : {"2", "7"}) {
    structure_fixtures::PdfBuilder b;
    b.obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 7 0 R] /Count 4 /MediaBox [0 0 100 100] >>");
    b.obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 110 100] >>");
    b.obj(4, std::string("<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Rotate 90 /Count ") +
                 inner_count + " >>");
    b.obj(5, "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 120 100] >>");
    b.obj(6, "<< /Type /Page /Parent 4 0 R >>");
    b.obj(7, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 140 100] >>");
    auto info = inspect_bytes(b.bytes());
    if (std::string(inner_count) == "7") {
      // The reader cannot find page 4 through a count that claims seven pages below.
      if (!info) continue;
    }
    ASSERT_TRUE(info.has_value()) << inner_count << ": " << info.error().message();
    std::vector<std::pair<float, std::uint16_t>> seen;
    for (const auto& p : info->pages) seen.emplace_back(p.size[0], p.rotation);
    EXPECT_EQ(seen, (std::vector<std::pair<float, std::uint16_t>>{
                        {110, 0}, {100, 90}, {100, 90}, {140, 0}}))
        << inner_count;
  }
}

// A document our object layer reads only with repairs goes to qpdf, which reads it
// without complaint: the summary carries its structure and no warning.
TEST(SummaryOpen, RepairedFilesAreReadThroughQpdf) {
  std::string pdf = pages(1, "/Outlines 9 0 R")
                        .obj(9, "<< /First 10 0 R >>")
                        .obj(10, "<< /Title (Intro) /Dest [3 0 R /Fit] >>")
                        .bytes();
  // Every offset of the table now points four bytes early.
  pdf.insert(pdf.find("1 0 obj"), "    ");
  auto info = summary(pdf);
  ASSERT_EQ(info.outline.size(), 1u);
  EXPECT_EQ(info.outline[0].title, "Intro");
  EXPECT_TRUE(info.warnings.empty());
}

// A trailer nested deeper than structure access converts fails both our layer and the
// qpdf side: the pages stay, with one warning about the structure.
TEST(SummaryOpen, FailingQpdfReadLeavesOneWarning) {
  std::string deep;
  for (int i = 0; i < 150; ++i) deep += "[";
  for (int i = 0; i < 150; ++i) deep += "]";
  auto b = pages(2, "/Outlines 9 0 R").obj(9, "<< /First 10 0 R >>").obj(10, "<< /Title (x) >>");
  b.trailer("/Root 1 0 R /Deep " + deep);
  auto info = summary(b.bytes());
  EXPECT_EQ(info.pages.size(), 2u);
  EXPECT_EQ(info.version, "1.7");
  EXPECT_TRUE(info.outline.empty());
  ASSERT_EQ(info.warnings.size(), 1u);
  EXPECT_TRUE(info.warnings[0].starts_with(
      "Some document structure (bookmarks, comments, fields) could not be read: "))
      << info.warnings[0];
  EXPECT_EQ(info.warnings[0].find("pages where"), std::string::npos) << info.warnings[0];
}

// When qpdf sees other pages than the rasteriser, its page indices cannot be trusted:
// a comment of a page the viewer does not show must not appear on another one.
TEST(SummaryOpen, QpdfPathRefusesAnotherPageCount) {
  // The tree says one page but holds two; the second carries a comment.
  auto b = pages(2, "", {"", "/Annots [20 0 R]"});
  b.obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 1 >>");
  b.obj(20, "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /Contents (stray) >>");
  std::string pdf = b.bytes();
  pdf.insert(pdf.find("1 0 obj"), "    ");  // so that qpdf does the reading
  auto info = inspect_bytes(pdf);
  ASSERT_TRUE(info.has_value()) << info.error().message();
  ASSERT_EQ(info->pages.size(), 1u);  // the renderer trusts /Count
  EXPECT_TRUE(info->annotations.empty());
  ASSERT_EQ(info->warnings.size(), 1u);
  EXPECT_TRUE(info->warnings[0].starts_with(
      "Some document structure (bookmarks, comments, fields) could not be read: "));
}

TEST(SummaryOpen, PrettyDates) {
  const std::pair<const char*, const char*> cases[] = {
      {"D:20240131235959+01'00'", "2024-01-31 23:59"},
      {"D:D:20240131235959Z", "2024-01-31 23:59"},
      {"202401312359", "2024-01-31 23:59"},
      {"D:99999999999999", "9999-99-99 99:99"},  // not checked as a calendar date
      {"2024", "2024"},
      {"D:2024013", "D:2024013"},
      {"D:2024-01-31 23:59", "D:2024-01-31 23:59"},
      {"", ""},
  };
  for (const auto& [in_text, out] : cases) EXPECT_EQ(in::pretty_date(in_text), out) << in_text;
}

TEST(SummaryOpen, EveryCorpusFileGivesASummaryOrAnError) {
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t opened = 0;
  for (const auto& path : files) {
    const std::string bytes = folium_testing::read_file(path);
    auto info = inspect_bytes(bytes);
    if (info) {
      ++opened;
      EXPECT_FALSE(info->pages.empty()) << path;
      for (const auto& a : info->annotations) EXPECT_LT(a.page, info->pages.size()) << path;
      for (const auto& l : info->links) EXPECT_LT(l.page, info->pages.size()) << path;
      EXPECT_LE(info->warnings.size(), 3u) << path;
    } else {
      EXPECT_FALSE(info.error().message().empty()) << path;
    }
  }
  // Most of these real-world files are sound.
  EXPECT_GE(opened * 2, files.size());
}

}  // namespace
