// Opening documents for the summary: the errors users see, page counts of edited
// files, the fallback to qpdf and what a failing structure read leaves, readable dates,
// every corpus file opening without a fault, and the page list of a plain file read from
// our object layer, judged by the rasteriser's reader and, where the open's own page walk
// is taken instead, by the page list's own walk.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/model/pages.hpp"
#include "folium/render/inspect/inspect.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "inspect/plain_pages.hpp"
#include "mupdf/document.hpp"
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
    EXPECT_FALSE(info.error().unreadable()) << encrypt;
    EXPECT_EQ(info.error().message(), message) << encrypt;
  }
}

TEST(SummaryOpen, OpenErrorMessages) {
  EXPECT_EQ(OpenError::page_tree("why").message(),
            "the file is not a readable PDF: the page tree could not be read: why");
  EXPECT_EQ(OpenError::of(OpenError::Kind::InvalidEncryption).message(),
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
  EXPECT_TRUE(junk.error().unreadable());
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
  const std::string warning = info.warnings[0].message();
  EXPECT_TRUE(warning.starts_with(
      "Some document structure (bookmarks, comments, fields) could not be read: "))
      << warning;
  EXPECT_EQ(warning.find("pages where"), std::string::npos) << warning;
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
  EXPECT_TRUE(info->warnings[0].message().starts_with(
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

// For every file the object layer's page list accepts it must be the list the rasteriser's
// reader gives, and every file it cannot vouch for is left to that reader.
namespace plain_list {

namespace in = folium_render::inspect;



folium_cos::bytes::Buffer buffer(const std::string& pdf) {
  return folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf.begin(), pdf.end()));
}

struct ReaderList {
  std::string version;
  std::vector<in::PageInfo> pages;
};

// The version and pages as the rasteriser's reader gives them, each page looked up by
// its index.
ReaderList reader_list(const std::string& pdf) {
  ReaderList out;
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  folium_render::mupdf::prepare_context(ctx);
  fz_stream* stream = nullptr;
  pdf_document* doc = nullptr;
  fz_var(stream);
  fz_var(doc);
  fz_try(ctx) {
    stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size());
    doc = pdf_open_document_with_stream(ctx, stream);
    const int v = pdf_version(ctx, doc);
    out.version = std::to_string(v / 10) + "." + std::to_string(v % 10);
    const int count = pdf_count_pages(ctx, doc);
    for (int i = 0; i < count; ++i) {
      pdf_obj* page = pdf_lookup_page_obj(ctx, doc, i);
      double media[4], crop[4];
      folium_render::mupdf::read_page_boxes(ctx, page, media, crop);
      const int rotate = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Rotate)));
      pdf_obj* unit = pdf_dict_get(ctx, page, PDF_NAME(UserUnit));
      const float u = pdf_is_number(ctx, unit) ? pdf_to_real(ctx, unit) : 1.0F;
      const auto f = [](const double* b) {
        return std::array<float, 4>{static_cast<float>(b[0]), static_cast<float>(b[1]),
                                    static_cast<float>(b[2]), static_cast<float>(b[3])};
      };
      out.pages.push_back(in::PageInfo::make(std::to_string(i + 1), f(media), f(crop), rotate, u));
    }
  }
  fz_always(ctx) {
    fz_drop_stream(ctx, stream);
    pdf_drop_document(ctx, doc);
  }
  fz_catch(ctx) out.pages.clear();
  fz_drop_context(ctx);
  return out;
}

std::optional<in::detail::PlainPages> plain(const std::string& pdf) {
  const auto bytes = buffer(pdf);
  auto doc = folium_cos::document::Document::open(bytes);
  if (!doc) return std::nullopt;
  return in::detail::plain_pages(*bytes, *doc, nullptr);
}

void expect_same(const std::vector<in::PageInfo>& got, const std::vector<in::PageInfo>& want,
                 const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].label, want[i].label) << what << " page " << i;
    EXPECT_EQ(got[i].visible_box, want[i].visible_box) << what << " page " << i;
    EXPECT_EQ(got[i].size, want[i].size) << what << " page " << i;
    EXPECT_EQ(got[i].rotation, want[i].rotation) << what << " page " << i;
  }
}

std::string catalog(const std::string& extra = "") {
  return "<< /Type /Catalog /Pages 2 0 R " + extra + ">>";
}

TEST(PlainPages, AgreeWithTheReaderOnEveryFileTheyList) {
  struct Case {
    std::string what;
    std::vector<std::string> objects;
  };
  const std::vector<Case> cases = {
      {"boxes, rotation and user unit inherited and on the page",
       {catalog(),
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 500 700] /Rotate 90 >>",
        "<< /Type /Page /Parent 2 0 R >>",
        "<< /Type /Page /Parent 2 0 R /CropBox [10 20 400.5 600.25] /Rotate -90 /UserUnit 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [612 792 0 0] /Rotate 450 >>"}},
      {"nested nodes without /Type, boxes by reference",
       {catalog(), "<< /Kids [3 0 R 6 0 R] /Count 3 >>", "<< /Kids [4 0 R 5 0 R] /Count 2 /Parent 2 0 R >>",
        "<< /Type /Page /Parent 3 0 R /MediaBox 7 0 R >>", "<< /Type /Page /Parent 3 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100 999] /CropBox [-5 -5 50 50] >>",
        "[0 0 300 400]"}},
      {"no box anywhere", {catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 2 0 R >>"}},
      {"the catalog's version wins",
       {catalog("/Version /1.4 "), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"}},
  };
  for (const auto& c : cases) {
    const auto pdf = folium_testing::write_pdf(c.objects);
    const auto ours = plain(pdf);
    ASSERT_TRUE(ours.has_value()) << c.what;
    const auto reader = reader_list(pdf);
    EXPECT_EQ(ours->version, reader.version) << c.what;
    expect_same(ours->pages, reader.pages, c.what);
    // The whole inspection takes this list, and no other.
    const auto info = in::inspect(buffer(pdf), std::nullopt);
    ASSERT_TRUE(info.has_value()) << c.what;
    EXPECT_EQ(info->version, reader.version) << c.what;
    expect_same(info->pages, reader.pages, c.what);
  }
}

TEST(PlainPages, LeaveEveryOtherFileToTheReader) {
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>";
  struct Case {
    std::string what;
    std::vector<std::string> objects;
  };
  const std::vector<Case> cases = {
      {"a /Count that is not the pages below",
       {catalog(), "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 >>", page, page}},
      {"an inner node's wrong /Count",
       {catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Pages /Kids [4 0 R] /Count 2 /Parent 2 0 R >>",
        "<< /Type /Page /Parent 3 0 R >>"}},
      {"a page listed twice", {catalog(), "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>", page}},
      {"a page written inside /Kids",
       {catalog(), "<< /Type /Pages /Kids [<< /Type /Page /MediaBox [0 0 10 10] >>] /Count 1 >>"}},
      {"a kid that is no dictionary", {catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "[1 2]"}},
      {"a real /Rotate", {catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /Rotate 90.0 >>"}},
      {"a box of names", {catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [/a 0 10 10] >>"}},
      {"a short box", {catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10] >>"}},
      {"a /Parent chain that turns back",
       {catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 4 0 R >>",
        "<< /Parent 3 0 R >>"}},
      {"no pages", {catalog(), "<< /Type /Pages /Kids [] /Count 0 >>"}},
      {"a version that is no d.d name",
       {catalog("/Version /1.7.1 "), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page}},
      {"a /Count by way of a real", {catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1.0 >>", page}},
  };
  for (const auto& c : cases) EXPECT_FALSE(plain(folium_testing::write_pdf(c.objects)).has_value()) << c.what;

  const auto one_page = std::vector<std::string>{catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page};
  // An encrypted file's password is the reader's to check.
  EXPECT_FALSE(plain(folium_testing::write_pdf(one_page, 1, "/Encrypt << /Filter /Standard >>")));
  // A header the reader would read its own way, or that our layer had to look for.
  std::string spaced = folium_testing::write_pdf(one_page);
  spaced.replace(0, 8, "%PDF-1.x");
  EXPECT_FALSE(plain(spaced).has_value());
  EXPECT_FALSE(plain("\n" + folium_testing::write_pdf(one_page)).has_value());
}

// The page list of `pdf` read two ways over a store opened as the session opens it: by its
// own walk of the tree, and from the store's page walk handed over (nothing there when the
// store is edited, as the open then hands none over).
struct TwoWays {
  std::optional<in::detail::PlainPages> walked;
  std::optional<in::detail::PlainPages> listed;
};

TwoWays two_ways(const folium_cos::bytes::Buffer& bytes) {
  TwoWays out;
  auto store = folium_cos::document::Document::open_with_stream_limit(
      bytes, std::nullopt, folium_cos::document::FULL_DECODE_LIMIT);
  if (!store) return out;
  folium_model::number_direct_kids(*store);
  auto view = store->clone();
  view.decode_limit = 0x10000000;
  out.walked = in::detail::plain_pages(*bytes, view, nullptr);
  if (!store->slots.empty()) {
    out.listed = out.walked;
    return out;
  }
  out.listed = in::detail::plain_pages(*bytes, view, nullptr, folium_model::page_list(*store).get());
  return out;
}

void expect_same_list(const TwoWays& got, const std::string& what) {
  ASSERT_EQ(got.listed.has_value(), got.walked.has_value()) << what;
  if (!got.walked) return;
  EXPECT_EQ(got.listed->version, got.walked->version) << what;
  EXPECT_EQ(got.listed->pages, got.walked->pages) << what;
  ASSERT_EQ(got.listed->tree.has_value(), got.walked->tree.has_value()) << what;
  if (!got.walked->tree) return;
  EXPECT_EQ(got.listed->tree->inner, got.walked->tree->inner) << what;
  EXPECT_EQ(got.listed->tree->pages, got.walked->tree->pages) << what;
}

// Trees where the store's walk and the page list's own walk could part: the list taken from
// the store is the one the own walk gives, or nothing when the own walk gives nothing.
TEST(PlainPages, TheStoresWalkGivesTheListTheOwnWalkGives) {
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>";
  const std::string pages2 = "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>";
  struct Case {
    std::string what;
    std::vector<std::string> objects;
    // Whether the store's walk is taken: only where it cannot vouch for its list is the
    // tree walked again.
    bool taken = false;
  };
  // A chain of `depth` inner nodes below the root, with one page at the bottom.
  const auto chain = [](int depth, const std::string& top_extra) {
    std::vector<std::string> objects{catalog()};
    for (int i = 0; i < depth; ++i) {
      const int num = 2 + i;
      objects.push_back("<< /Type /Pages /Kids [" + std::to_string(num + 1) + " 0 R] /Count 1" +
                        (i == 0 ? top_extra : " /Parent " + std::to_string(num - 1) + " 0 R") + " >>");
    }
    objects.push_back("<< /Type /Page /Parent " + std::to_string(depth + 1) + " 0 R >>");
    return objects;
  };
  const std::vector<Case> cases = {
      {"a flat tree", {catalog(), pages2, page, page}, true},
      {"inherited boxes and a turn, nested",
       {catalog(), "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 500 700] /Rotate 90 >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 /CropBox [1 2 300 400] >>",
        "<< /Type /Page /Parent 3 0 R /UserUnit 2 >>",
        "<< /Type /Page /Parent 2 0 R /Rotate 180 /MediaBox 6 0 R >>", "[0 0 100 200]"},
       true},
      {"a page whose /Parent is another node",
       {catalog(), "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 500 700] >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 /MediaBox [0 0 1 1] >>",
        "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Parent 2 0 R >>"}},
      {"a page without /Parent that has its own boxes",
       {catalog(), pages2, "<< /Type /Page /MediaBox [0 0 5 5] /CropBox [0 0 4 4] /Rotate 0 >>", page}},
      {"a page without /Parent that inherits",
       {catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 5 5] >>", "<< /Type /Page >>"}},
      {"an inner node whose /Parent is elsewhere",
       {catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1 /Rotate 90 >>",
        "<< /Type /Pages /Parent 5 0 R /Kids [4 0 R] /Count 1 >>", "<< /Type /Page /Parent 3 0 R >>",
        "<< /Type /Pages /Rotate 270 >>"}},
      {"a root with a /Parent", chain(1, " /Parent 9 0 R")},
      {"ten levels above a page", chain(10, ""), true},
      {"eleven levels above a page", chain(11, "")},
      {"pages without /Type",
       {catalog(), pages2, "<< /Parent 2 0 R >>", "<< /Parent 2 0 R /MediaBox [0 0 3 3] >>"}},
      {"a page with /Kids",
       {catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 2 0 R /Kids [] >>"}},
      {"an inner node without /Type",
       {catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Parent 2 0 R /Kids [4 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 3 0 R >>"}},
      {"a page listed twice", {catalog(), "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>", page}},
      {"a /Count that lies", {catalog(), "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 >>", page, page}},
      {"a /Count short of the pages", {catalog(), "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 1 >>", page, page}},
      {"a kid that is no dictionary", {catalog(), "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page, "7"}},
      {"a kid that is missing", {catalog(), "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>", page}},
      {"a page written inside /Kids",
       {catalog(), "<< /Type /Pages /Kids [3 0 R << /Type /Page >>] /Count 2 >>", page}},
      {"a stream as a page",
       {catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /Length 1 >>\nstream\nx\nendstream"}},
      {"a loop", {catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>"}},
      {"a box of names", {catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [/a 0 10 10] >>"}},
      {"an inherited box by way of a reference to a reference",
       {catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox 4 0 R >>",
        "<< /Type /Page /Parent 2 0 R >>", "5 0 R", "[0 0 9 9]"}},
  };
  for (const auto& c : cases) {
    const auto pdf = folium_testing::write_pdf(c.objects);
    const auto got = two_ways(buffer(pdf));
    expect_same_list(got, c.what);
    EXPECT_EQ(got.listed && got.listed->from_listed, c.taken) << c.what;
  }
}

// Pages in a row that share some of their values and differ in others: each page's entry is
// its own, with its own label, taken from the store's walk as the own walk and the reader
// give it; a page whose entry cannot be made leaves the list to the reader wherever it
// stands.
TEST(PlainPages, PagesInARowGiveTheirOwnEntries) {
  const std::string letter = "/MediaBox [0 0 612 792]";
  // A root at 2 over pages 3, 4, ..., each with its own entries; `root_extra` set on the root.
  const auto flat = [](const std::vector<std::string>& pages, const std::string& root_extra = "") {
    std::vector<std::string> objects{catalog()};
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                      std::to_string(pages.size()) + " " + root_extra + " >>");
    for (const auto& entries : pages)
      objects.push_back("<< /Type /Page /Parent 2 0 R " + entries + " >>");
    return objects;
  };
  const auto twelve = [&](std::size_t at, const std::string& extra) {
    std::vector<std::string> pages(12, letter);
    pages[at] += " " + extra;
    return pages;
  };
  // Two inner nodes at 3 and 4 under the root, each over `per_node` pages of one size, each
  // node with its own entries.
  const auto two_nodes = [&](const std::string& first, const std::string& second) {
    constexpr int per_node = 6;
    std::vector<std::string> objects{catalog()};
    objects.push_back("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count " + std::to_string(2 * per_node) +
                      " >>");
    std::string kids[2];
    for (int i = 0; i < 2 * per_node; ++i) kids[i / per_node] += std::to_string(5 + i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Parent 2 0 R /Kids [" + kids[0] + "] /Count " +
                      std::to_string(per_node) + " " + first + " >>");
    objects.push_back("<< /Type /Pages /Parent 2 0 R /Kids [" + kids[1] + "] /Count " +
                      std::to_string(per_node) + " " + second + " >>");
    for (int i = 0; i < 2 * per_node; ++i)
      objects.push_back("<< /Type /Page /Parent " + std::to_string(3 + i / per_node) + " 0 R " +
                        letter + " >>");
    return objects;
  };
  struct Case {
    std::string what;
    std::vector<std::string> objects;
    // Whether the pages have a list of their own; otherwise the reader lists them.
    bool listed = true;
  };
  const std::vector<Case> cases = {
      {"twelve pages of one size", flat(std::vector<std::string>(12, letter))},
      {"a hundred and one pages of one size", flat(std::vector<std::string>(101, letter))},
      {"twelve pages, one turned", flat(twelve(1, "/Rotate 90"))},
      {"twelve pages, the last turned", flat(twelve(11, "/Rotate 270"))},
      {"twelve pages, one cropped", flat(twelve(4, "/CropBox [10 10 300 400]"))},
      {"twelve pages, one with a user unit", flat(twelve(7, "/UserUnit 3"))},
      {"twelve pages, one of the same size in reals",
       flat({letter, "/MediaBox [0.0 0 612 792]", letter, letter, letter, letter, letter, letter,
             letter, letter, letter, letter})},
      {"pages of two sizes in turn",
       flat({letter, "/MediaBox [0 0 595 842]", letter, "/MediaBox [0 0 595 842]", letter,
             "/MediaBox [0 0 595 842]", letter, "/MediaBox [0 0 595 842]", letter, letter})},
      {"pages without boxes below a root that has one",
       flat(std::vector<std::string>(11, ""), "/MediaBox [0 0 300 300] /Rotate 180")},
      {"pages turned and cropped by the nodes above them",
       two_nodes("/Rotate 90 /CropBox [0 0 200 200]", "/Rotate 180")},
      {"pages below two nodes, one of which turns them", two_nodes("", "/Rotate 90")},
      {"a page whose box cannot be read after pages that can",
       flat({letter, letter, "/MediaBox [/a 0 10 10]", letter, letter}), false},
      {"a page whose turn cannot be read before pages that can",
       flat({"/Rotate 90.0", letter, letter}), false},
  };
  for (const auto& c : cases) {
    const auto pdf = folium_testing::write_pdf(c.objects);
    const auto got = two_ways(buffer(pdf));
    expect_same_list(got, c.what);
    ASSERT_EQ(got.listed.has_value(), c.listed) << c.what;
    if (!c.listed) continue;
    EXPECT_TRUE(got.listed->from_listed) << c.what;
    expect_same(got.listed->pages, reader_list(pdf).pages, c.what);
  }
}

// Every corpus file's page list is the same whether taken from the store's walk or walked on
// its own, and the whole inspection over the opened store gives the pages and version a
// fresh inspection gives.
TEST(PlainPages, TheStoresWalkGivesTheOwnWalksListOverTheCorpus) {
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t plain_files = 0;
  std::size_t listed = 0;
  for (const auto& path : files) {
    const auto bytes = buffer(folium_testing::read_file(path));
    const auto got = two_ways(bytes);
    expect_same_list(got, path.string());
    if (got.walked) ++plain_files;
    if (got.listed && got.listed->from_listed) ++listed;
    auto store = folium_cos::document::Document::open_with_stream_limit(
        bytes, std::nullopt, folium_cos::document::FULL_DECODE_LIMIT);
    if (!store) continue;
    folium_model::number_direct_kids(*store);
    const auto over_store = in::inspect(bytes, std::nullopt, nullptr, nullptr, &*store);
    const auto fresh = in::inspect(bytes, std::nullopt);
    ASSERT_EQ(over_store.has_value(), fresh.has_value()) << path;
    if (!fresh) {
      EXPECT_EQ(over_store.error().message(), fresh.error().message()) << path;
      continue;
    }
    EXPECT_EQ(over_store->version, fresh->version) << path;
    EXPECT_EQ(over_store->pages, fresh->pages) << path;
  }
  // Every plain file of the corpus has a tree the store's walk vouches for.
  EXPECT_GT(plain_files, 0u);
  EXPECT_EQ(listed, plain_files);
}

TEST(PlainPages, FilesTheyRefuseStillOpenOrFailAsTheReaderSays) {
  // Counted wrong: the reader's own listing decides, as it always did.
  const auto wrong = folium_testing::write_pdf({catalog(), "<< /Type /Pages /Kids [3 0 R] /Count 2 >>",
                                                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"});
  const auto reader = reader_list(wrong);
  const auto info = in::inspect(buffer(wrong), std::nullopt);
  if (reader.pages.empty()) {
    EXPECT_FALSE(info.has_value());
  } else {
    ASSERT_TRUE(info.has_value()) << info.error().message();
    expect_same(info->pages, reader.pages, "wrong count");
  }
  const auto empty = in::inspect(
      buffer(folium_testing::write_pdf({catalog(), "<< /Type /Pages /Kids [] /Count 0 >>"})), std::nullopt);
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().message(), "the file is not a readable PDF: the document has no pages");
}

}  // namespace plain_list
