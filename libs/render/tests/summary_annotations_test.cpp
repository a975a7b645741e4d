// Comments, links and file-attachment annotations: which annotations are listed, how
// each entry is read, the order of the comments, and link targets.

#include <gtest/gtest.h>

#include <algorithm>

#include "summary_fixtures.hpp"

namespace {

using namespace summary_fixtures;

// One page per list of annotation dictionaries, the annotations stored at 100 onwards.
in::DocInfo with_annots(const std::vector<std::vector<std::string>>& per_page,
                        const std::string& catalog_extra = "",
                        const std::vector<std::pair<std::uint32_t, std::string>>& extra = {}) {
  // The annotations are collected first because each page needs its list of references before it
  // can be written.
  std::vector<std::string> page_extra;
  std::uint32_t next = 100;
  std::vector<std::pair<std::uint32_t, std::string>> objects;
  for (const auto& annots : per_page) {
    std::string refs;
    for (const auto& a : annots) {
      objects.emplace_back(next, a);
      // Numbering runs on across pages: two annotations on the first page and one on the second
      // become 100, 101 and 102. A test can therefore refer to the very first one as 100 0 R.
      refs += std::to_string(next++) + " 0 R ";
    }
    page_extra.push_back("/Annots [" + refs + "]");
  }
  auto b = pages(per_page.size(), catalog_extra, page_extra);
  for (const auto& [n, body] : objects) b.obj(n, body);
  for (const auto& [n, body] : extra) b.obj(n, body);
  return summary(b.bytes());
}

TEST(SummaryAnnotations, KindsListedAndSkipped) {
  auto info = with_annots({{
      "<< /Subtype /Popup /Rect [0 0 1 1] >>",
      "<< /Subtype /Widget /Rect [0 0 1 1] >>",
      "<< /Rect [0 0 1 1] >>",
      "<< /Subtype /ABCDEFGHIJKLMNOPQRST /Rect [0 0 1 1] >>",
      "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI (https://example.org/\xff) >> >>",
      "<< /Subtype /Text /Rect [0 0 1 1] >>",
  }});
  // The popup, the widget and the entry without a /Subtype are left out, and the link goes to its
  // own list. An unknown subtype is kept with its name uncut.
  ASSERT_EQ(info.annotations.size(), 2u);
  EXPECT_EQ(info.annotations[0].subtype, "ABCDEFGHIJKLMNOPQRST");
  // The index is the position in the page's /Annots, counting skipped entries, so the first listed
  // annotation has 3 and not 0.
  EXPECT_EQ(info.annotations[0].index, 3u);
  EXPECT_EQ(info.annotations[1].index, 5u);
  // The byte FF in the address is not valid UTF-8 and comes out as the replacement character, EF
  // BF BD.
  ASSERT_EQ(info.links.size(), 1u);
  EXPECT_EQ(info.links[0].index, 4u);
  EXPECT_EQ(info.links[0].target,
            (in::LinkTarget{in::LinkTarget::Uri{"https://example.org/\xEF\xBF\xBD"}}));
}

TEST(SummaryAnnotations, EntriesAreReadAsStored) {
  auto info = with_annots({{
      "<< /Subtype /Text /Rect [10 20 5 2] /C [1 0.5 /x] /T (Ann) /Contents (a\r\nb\rc) "
      "/M (D:20240131235959+01'00') /NM (n1) /State (Accepted) /F 132 /IT /Note "
      "/QuadPoints [1 2 3 4 5 6 7 8 9 10 11 12] >>",
      "<< /Subtype /FreeText /Rect [0 0 1 1] /C [1 0 0] /DA (0 0 1 rg /Helv 12 Tf) /IRT 100 0 R /F "
      "4 "
      "/C [0 1] /M (yesterday) >>",
      "<< /Subtype /FreeText /Rect [0 0 1 1] /C [1 0 0] /DA (1 rg /Helv 12 Tf 0 0 1 rg) >>",
      "<< /Subtype /Square /Rect [0 0 1 1] /C [1 0 0 1] /Contents (   ) >>",
  }});
  ASSERT_EQ(info.annotations.size(), 4u);
  const auto& a = info.annotations[0];
  // The corners are stored as 10 20 5 2 and come out with the smaller coordinates first.
  EXPECT_EQ(a.rect, (in::Rect{5, 2, 10, 20}));
  // The third component is a name and not a number; it reads as 0 and the colour is still kept.
  EXPECT_EQ(a.color, (std::array<float, 3>{1, 0.5F, 0}));
  EXPECT_EQ(a.author, "Ann");
  // A CR LF pair and a lone CR each become a single line feed.
  EXPECT_EQ(a.contents, "a\nb\nc");
  // The seconds are dropped and the +01'00' offset is not applied: the time stays 23:59 as
  // written, where UTC would be 22:59.
  EXPECT_EQ(a.modified, "2024-01-31 23:59");
  EXPECT_EQ(a.name, "n1");
  EXPECT_EQ(a.state, "Accepted");
  // 132 is 128 + 4, and 128 is the Locked flag. The reply below has just the 4 and is not locked.
  EXPECT_TRUE(a.locked);
  EXPECT_EQ(a.intent, "Note");
  // A quadrilateral takes eight numbers. Of the twelve stored, the last four do not fill a second
  // one and are dropped.
  ASSERT_EQ(a.quad_points.size(), 1u);
  EXPECT_EQ(a.quad_points[0], (std::array<float, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
  const auto& reply = info.annotations[1];
  // /IRT points at object 100, the first annotation, and is reported by that annotation's /NM.
  EXPECT_EQ(reply.in_reply_to, "n1");
  EXPECT_EQ(reply.color, (std::array<float, 3>{0, 0, 1}));  // the fill colour of /DA wins
  EXPECT_FALSE(reply.locked);
  // Text that is not a PDF date is passed through as it stands.
  EXPECT_EQ(reply.modified, "yesterday");
  // The first "rg" has too few operands: /C stays.
  EXPECT_EQ(info.annotations[2].color, (std::array<float, 3>{1, 0, 0}));
  // Four components give no colour at all. Contents made up of spaces likewise count as missing,
  // the same as the absent /T.
  EXPECT_FALSE(info.annotations[3].color.has_value());
  EXPECT_FALSE(info.annotations[3].contents.has_value());
  EXPECT_FALSE(info.annotations[3].author.has_value());
}

TEST(SummaryAnnotations, FillAndSignMarks) {
  // Pairs of annotation entries and the expected mark. The near misses matter most: an ink drawing
  // needs the subject "Signature", and a /FLCustomSignature stamp counts only together with
  // /FLPictureImage.
  const std::pair<std::string, bool> cases[] = {
      {"/Subtype /Ink /Subj (Signature)", true},
      {"/Subtype /Ink /Subj (Sketch)", false},
      {"/Subtype /FreeText /IT /FreeTextTypeWriter", true},
      {"/Subtype /Stamp /Name /FLCheck", true},
      {"/Subtype /Stamp /Name /FLCustomSignature", false},
      {"/Subtype /Stamp /Name /FLCustomSignature /FLPictureImage true", true},
      {"/Subtype /Stamp /Name /Approved", false},
      {"/Subtype /Square /FLFillSign true", true},
  };
  std::vector<std::string> annots;
  for (const auto& [entries, mark] : cases)
    annots.push_back("<< " + entries + " /Rect [0 0 1 1] >>");
  auto info = with_annots({annots});
  // The loop matches annotations to cases by position, so it relies on all of them being listed,
  // in the order they were stored.
  ASSERT_EQ(info.annotations.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(info.annotations[i].fill_sign, cases[i].second) << cases[i].first;
  }
}

TEST(SummaryAnnotations, SortedByPageThenTopDownwards) {
  auto info = with_annots({
      {"<< /Subtype /Text /Rect [0 0 10 500] /NM (p0-500) >>",
       "<< /Subtype /Text /Rect [0 0 10 700] /NM (p0-700) >>",
       "<< /Subtype /Text /Rect [0 0 10 500] /NM (p0-500b) >>"},
      {"<< /Subtype /Text /Rect [0 0 10 900] /NM (p1-900) >>",
       "<< /Subtype /Text /Rect [0 -5 10 -3] /NM (p1-neg) >>",
       "<< /Subtype /Text /NM (p1-none) >>"},
  });
  std::vector<std::string> order;
  for (const auto& a : info.annotations) order.push_back(a.name.value_or("?"));
  // Within a page the higher top edge, the fourth /Rect number, comes first, and the two tops of
  // 500 keep their stored order. The annotation without a /Rect sorts as if its top were 0: below
  // 900 and above -3.
  EXPECT_EQ(order, (std::vector<std::string>{"p0-700", "p0-500", "p0-500b", "p1-900", "p1-none",
                                             "p1-neg"}));
}

// Enough comments, out of order, with repeated tops, that the reordering has to follow
// long cycles and keep ties in /Annots order; every record must arrive whole.
TEST(SummaryAnnotations, LongReorderingKeepsTiesAndWholeRecords) {
  std::vector<std::vector<std::string>> per_page(2);
  // Page 0 gets tops 0, 7, 4, 1, 8, 5, 2, 9, 6, 3, 0, 7, ... (each top three times).
  for (int i = 0; i < 30; ++i) {
    const int top = (i * 7) % 10;
    // Every third comment goes to page 1, which gets 10 of them with each top once. The 20 on page
    // 0 have each top twice, so the ties arise there.
    per_page[i % 3 == 2 ? 1 : 0].push_back("<< /Subtype /Text /Rect [0 0 10 " +
                                           std::to_string(top) + "] /NM (n" + std::to_string(i) +
                                           ") /Contents (c" + std::to_string(i) + ") >>");
  }
  auto info = with_annots(per_page);
  ASSERT_EQ(info.annotations.size(), 30u);
  struct Expected {
    std::size_t page;
    int top;
    int i;
  };
  std::vector<Expected> expected;
  for (int i = 0; i < 30; ++i) expected.push_back({i % 3 == 2 ? 1u : 0u, (i * 7) % 10, i});
  // Entries start in order of i, which is also the /Annots order within a page, so a stable sort
  // gives the required order for ties. On page 0 the top 9 belongs to i = 7 and i = 27, so n7 and
  // n27 come first.
  std::stable_sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
    return a.page != b.page ? a.page < b.page : a.top > b.top;
  });
  // Name, contents, page and rectangle are checked together, so a record whose parts were mixed
  // with another's during the reordering fails.
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const auto& a = info.annotations[k];
    const std::string n = std::to_string(expected[k].i);
    EXPECT_EQ(a.name, "n" + n) << k;
    EXPECT_EQ(a.contents, "c" + n) << k;
    EXPECT_EQ(a.page, expected[k].page) << k;
    EXPECT_EQ(a.rect[3], static_cast<float>(expected[k].top)) << k;
  }
}

TEST(SummaryAnnotations, LinkTargets) {
  auto info = with_annots(
      {{
           "<< /Subtype /Link /Rect [0 0 1 1] /Dest [4 0 R /Fit] >>",
           "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /Launch /F (app.exe) >> >>",
           "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /JavaScript /JS (app.alert(1)) >> >>",
           "<< /Subtype /Link /Rect [0 0 1 1] /Dest /Nowhere /A << /S /URI /URI (http://x) >> >>",
           "<< /Subtype /Link /A << /S /URI /URI (http://no-rect) >> >>",
           "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /GoToR >> >>",
           "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /GoTo /D [3 0 R /FitH 100] >> >>",
           "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI /NotAString >> >>",
           "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /GoTo /D [40 /Fit] >> >>",
       },
       {}});
  using T = in::LinkTarget;
  std::vector<T> targets;
  std::vector<std::size_t> indices;
  for (const auto& l : info.links) {
    targets.push_back(l.target);
    indices.push_back(l.index);
  }
  const std::vector<T> expected = {
      {T::Page{1, {in::DestView::Fit{}}}},
      {T::Action{"Launch"}},
      {T::Action{"JavaScript"}},
      {T::Action{"GoToR"}},
      {T::Page{0, {in::DestView::FitH{100}}}},
  };
  EXPECT_EQ(targets, expected);
  // The missing positions are links without a usable target. 3 has an unknown /Dest, and its /A is
  // not tried instead; 4 has no /Rect; 7 has a /URI that is not a string; 8 asks for page 40 of a
  // two-page file. The /GoToR at 5 names no file, yet is kept as a plain action.
  EXPECT_EQ(indices, (std::vector<std::size_t>{0, 1, 2, 5, 6}));
  // Set by the JavaScript action of the link at position 2. The file below, whose one link has a
  // Launch action, leaves the flag unset.
  EXPECT_TRUE(info.javascript);
  EXPECT_TRUE(info.annotations.empty());

  auto quiet = with_annots({{"<< /Subtype /Link /Rect [0 0 1 1] /A << /S /Launch >> >>"}});
  EXPECT_FALSE(quiet.javascript);
}

TEST(SummaryAnnotations, AttachmentsFromAnnotationsThenTheNameTree) {
  auto info = with_annots(
      {{"<< /Subtype /FileAttachment /Rect [0 0 1 1] /FS << /Type /Filespec >> >>",
        "<< /Subtype /FileAttachment /Rect [0 0 1 1] /Contents (notes) /FS << /UF (a.txt) >> >>",
        "<< /Subtype /FileAttachment /Rect [0 0 1 1] >>"}},
      "/Names << /EmbeddedFiles << /Names [(key) 50 0 R] >> >>",
      {{50, "<< /Type /Filespec /F (b.txt) >>"}});
  // Two come from annotations and one from the name tree. The third annotation has no /FS, so it
  // adds no attachment.
  ASSERT_EQ(info.attachments.size(), 3u);
  // The file specification has neither /F nor /UF, so a fixed name stands in.
  EXPECT_EQ(info.attachments[0].name, "attachment");
  EXPECT_EQ(info.attachments[0].source,
            (in::AttachmentSource{in::AttachmentSource::Annotation{0, 0}}));
  EXPECT_EQ(info.attachments[1].name, "a.txt");
  EXPECT_EQ(info.attachments[2].name, "b.txt");
  // The source keeps the key under which the name tree stores the file, "key", and not the
  // displayed name b.txt.
  EXPECT_EQ(info.attachments[2].source, (in::AttachmentSource{in::AttachmentSource::Named{"key"}}));
  EXPECT_EQ(info.annotations.size(), 3u);  // also listed as comments
}

}  // namespace
