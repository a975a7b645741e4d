// Headings: their level from the tags around them, their text from ActualText, the page
// text of their marked content, Alt or T, and the limits every walk keeps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/a11y/headings.hpp"
#include "tree_fixture.hpp"

namespace {

using a11y_fixture::stream;
using a11y_fixture::tagged;
using folium_a11y::headings::Heading;

// Builds small tagged documents in memory and checks which headings come out of their tag trees,
// in what order and with what text, page, level and reference. The table of cases goes through
// heading_doc, whose fixed object numbers 4 to 6 the page and element strings rely on; the limit
// tests put a root K made of objects into a bare document instead. Results are compared as one
// line of text for each heading, or by their number alone where a limit is tested.
const std::string kPage =
    "/Contents 6 0 R /Resources << /Font << /F1 5 0 R >> /Properties << /MC0 << /MCID 0 >> >> >>";
// The page resources know this font as /F1. A content stream that selects another name, such as
// /F9, selects a font the page does not have.
const std::string kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

// Objects 4 (root, K `root_k`), 5 (the font), 6 (the page's content) and the elements from 7.
folium_cos::document::Document heading_doc(const std::string& root_k,
                                           const std::vector<std::string>& elements,
                                           const std::string& content) {
  // The position in this vector is the object number less 4, so an entry added here would shift
  // the references in kPage and in the cases. The role map lets a case use /Heading2 for H2 and
  // /Chapter for Sect.
  std::vector<std::string> objects{
      "<< /Type /StructTreeRoot /K " + root_k + " /RoleMap << /Heading2 /H2 /Chapter /Sect >> >>",
      kFont, stream("BT /F1 12 Tf " + content + " ET")};
  // The elements follow the three fixed objects, so the first of them is 7 0 R, the second 8 0 R
  // and so on.
  objects.insert(objects.end(), elements.begin(), elements.end());
  return tagged(objects, kPage);
}

// Writes a heading as text|page|level|object number: "Intro|0|2|9" is the text Intro on the first
// page, level 2, from object 9. Pages count from 0, and "-" stands for a heading written directly
// into its parent, which has no reference.
std::vector<std::string> shown(const std::vector<Heading>& found) {
  std::vector<std::string> out;
  for (const auto& h : found)
    out.push_back(h.text + "|" + std::to_string(h.page) + "|" + std::to_string(h.level) + "|" +
                  (h.id ? std::to_string(h.id->num) : "-"));
  return out;
}

// The cases share one page, object 3, so the expected page is 0 throughout.
TEST(Headings, LevelsTextsAndPagesFollowTheTags) {
  const std::string marked0 = "/P << /MCID 0 >> BDC (Intro) Tj EMC";
  // Longer than the 256 characters a heading text may keep, so the cut shows.
  const std::string hundreds(300, 'x');
  struct Case {
    const char* name;
    std::string root_k;
    std::vector<std::string> elements;  // from 7
    std::string content;
    std::vector<std::string> found;
  };
  // A plain H takes its level from the Sects above it: 7 is a Sect and 8 a Chapter mapped to Sect,
  // so the H in 9 has level 2, while a Document adds nothing. MCID 5 is marked nowhere on the
  // page, which leaves such headings without page text and makes them fall back to Alt, then T; a
  // blank Alt counts as none, and a heading with no text at all is dropped. A heading without a
  // page is dropped even though it has a T.
  const std::vector<Case> cases = {
      {"H in Sect in Sect is level 2", "[7 0 R]",
       {"<< /S /Sect /K [8 0 R] >>", "<< /S /Chapter /K [9 0 R] >>", "<< /S /H /Pg 3 0 R /K 0 >>"},
       marked0, {"Intro|0|2|9"}},
      {"H under Document is level 1", "[7 0 R]",
       {"<< /S /Document /K [8 0 R] >>", "<< /S /H /Pg 3 0 R /K 0 >>"}, marked0, {"Intro|0|1|8"}},
      {"H1 to H6 keep their digit, mapped H2 too", "[7 0 R]",
       {"<< /S /Sect /K [8 0 R 9 0 R << /S /H6 /Pg 3 0 R /ActualText (Six) >>] >>",
        "<< /S /H3 /Pg 3 0 R /K 0 >>", "<< /S /Heading2 /Pg 3 0 R /T (Two) >>"},
       marked0, {"Intro|0|3|8", "Two|0|2|9", "Six|0|6|-"}},
      {"ActualText wins over the marked text", "[7 0 R]",
       {"<< /S /H1 /ActualText (Actual) /K << /Type /MCR /MCID 0 /Pg 3 0 R >> >>"}, marked0,
       {"Actual|0|1|7"}},
      {"TJ: -250 is a space, -150 none", "[7 0 R 8 0 R]",
       {"<< /S /H1 /Pg 3 0 R /K 0 >>", "<< /S /H1 /Pg 3 0 R /K 1 >>"},
       "/P << /MCID 0 >> BDC [(A) -250 (B)] TJ EMC /P << /MCID 1 >> BDC [(C) -150 (D)] TJ EMC",
       {"A B|0|1|7", "CD|0|1|8"}},
      {"two Tj join, a Td between gives a space", "[7 0 R 8 0 R]",
       {"<< /S /H1 /Pg 3 0 R /K 0 >>", "<< /S /H1 /Pg 3 0 R /K 1 >>"},
       "/P << /MCID 0 >> BDC (A) Tj (B) Tj EMC /P << /MCID 1 >> BDC (C) Tj 0 -14 Td (D) Tj EMC",
       {"AB|0|1|7", "C D|0|1|8"}},
      {"Alt, then T, then nothing", "[7 0 R 8 0 R 9 0 R]",
       {"<< /S /H1 /Pg 3 0 R /K 5 /Alt (Alt text) /T (Title) >>",
        "<< /S /H2 /Pg 3 0 R /K 5 /Alt (  ) /T (Title) >>", "<< /S /H3 /Pg 3 0 R /K 5 >>"},
       marked0, {"Alt text|0|1|7", "Title|0|2|8"}},
      {"300 characters are cut to 256", "[7 0 R]",
       {"<< /S /H1 /Pg 3 0 R /ActualText (" + hundreds + ") >>"}, "",
       {std::string(256, 'x') + "|0|1|7"}},
      {"white space collapses and control characters go", "[7 0 R 8 0 R]",
       {"<< /S /H1 /Pg 3 0 R /ActualText (  Two\\n\\t words  ) >>",
        "<< /S /H1 /Pg 3 0 R /ActualText (A\\000B\\r\\nC\\007) >>"},
       "", {"Two words|0|1|7", "AB C|0|1|8"}},
      {"a font set between q and Q ends at the Q", "[7 0 R]", {"<< /S /H1 /Pg 3 0 R /K 0 >>"},
       "/P << /MCID 0 >> BDC q /F9 12 Tf (Gone) Tj Q (Kept) Tj EMC", {"Kept|0|1|7"}},
      {"a named property list is found", "[7 0 R]", {"<< /S /H1 /Pg 3 0 R /K 0 >>"},
       "/H1 /MC0 BDC (Named) Tj EMC", {"Named|0|1|7"}},
      {"the page comes from the MCR, no page leaves it out", "[7 0 R 8 0 R]",
       {"<< /S /H1 /K << /Type /MCR /MCID 0 /Pg 3 0 R >> >>", "<< /S /H1 /K 0 /T (Lost) >>"},
       marked0, {"Intro|0|1|7"}},
      {"a nested H belongs to the outer one", "[7 0 R]",
       {"<< /S /H1 /Pg 3 0 R /K [0 8 0 R] >>", "<< /S /H2 /K [1] >>"},
       marked0 + " /P << /MCID 1 >> BDC (Scope) Tj EMC", {"Intro Scope|0|1|7"}},
      {"a direct element's heading has no reference", "[<< /S /H2 /Pg 3 0 R /K 0 >>]", {},
       marked0, {"Intro|0|2|-"}},
      {"marked text under an element of the heading", "[7 0 R]",
       {"<< /S /H1 /Pg 3 0 R /K [<< /S /Span /K 0 >>] >>"}, marked0, {"Intro|0|1|7"}},
  };
  for (const auto& c : cases) {
    // The document is built anew for each case, as root, elements and content all differ.
    const auto doc = heading_doc(c.root_k, c.elements, c.content);
    EXPECT_EQ(shown(folium_a11y::headings::headings(doc)), c.found) << c.name;
  }
}

// The second page is object 7, the second of the two page references, so its heading must report
// index 1 and not the object number.
TEST(Headings, APageElsewhereInTheDocumentIsNamedByItsIndex) {
  const auto doc = tagged(
      {"<< /Type /StructTreeRoot /K [5 0 R 6 0 R] >>", "<< /S /H1 /Pg 3 0 R /T (One) >>",
       "<< /S /H1 /Pg 7 0 R /T (Two) >>", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"},
      "", "3 0 R 7 0 R", 2);
  EXPECT_EQ(shown(folium_a11y::headings::headings(doc)),
            (std::vector<std::string>{"One|0|1|5", "Two|1|1|6"}));
  // A document without a tag tree gives an empty list, not an error.
  EXPECT_TRUE(folium_a11y::headings::headings(folium_testing::open_text(folium_testing::blank_pdf())).empty());
}

// A document whose root K is `k`, built in place.
folium_cos::document::Document with_root_k(folium_cos::object::Object k) {
  // The root starts without a K and gets it as an object, so huge or deep arrays need not be
  // written out as PDF text and parsed. The root is object 4, the first that tagged() is given.
  auto doc = tagged({"<< /Type /StructTreeRoot >>"});
  // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(doc.update_dict(4, 0, [&](auto& d) { d.set("K", std::move(k)); }));
  return doc;
}

// A heading with its own page and a T needs neither page content nor a parent to be listed. It is
// placed as a direct dictionary, so copies of it have no reference that could make them count as
// the same heading.
folium_cos::object::Dict titled_h1() {
  folium_cos::object::Dict h;
  h.set("S", folium_cos::object::Object::name("H1"));
  h.set("Pg", folium_cos::object::ObjRef{3, 0});
  h.set("T", folium_cos::object::PdfString::text("Heading"));
  return h;
}

TEST(Headings, EveryWalkKeepsItsLimits) {
  using folium_cos::object::Array;
  using folium_cos::object::Object;
  // 10,001 headings give 10,000.
  Array many;
  // Each entry is a direct dictionary of its own, so the limit and not the removal of repeats
  // brings the number down.
  for (int i = 0; i < 10'001; ++i) many.push_back(titled_h1());
  EXPECT_EQ(folium_a11y::headings::headings(with_root_k(many)).size(),
            folium_a11y::headings::kMaxHeadings);
  // A heading inside 256 nested arrays is found, one deeper is not.
  for (const auto& [depth, count] : {std::pair{256, 1u}, std::pair{257, 0u}}) {
    // Every pass wraps what is there in one more array, and the outermost becomes the root K
    // itself: a depth of 1 would be a K array holding the heading directly.
    Object nested = titled_h1();
    for (int i = 0; i < depth; ++i) nested = Array{std::move(nested)};
    EXPECT_EQ(folium_a11y::headings::headings(with_root_k(std::move(nested))).size(), count)
        << depth;
  }
  // The root K, 999,998 numbers and the heading are a million visits; one number more ends
  // the walk before the heading.
  for (const auto& [filler, count] : {std::pair{999'998u, 1u}, std::pair{999'999u, 0u}}) {
    // The numbers yield no heading but cost a visit each: 1 for K, 999,998 numbers and 1 heading
    // make 1,000,000. With 999,999 numbers the heading would be visit 1,000,001.
    Array visits(filler, Object(std::int64_t{0}));
    visits.push_back(titled_h1());
    EXPECT_EQ(folium_a11y::headings::headings(with_root_k(std::move(visits))).size(), count)
        << filler;
  }
}

TEST(Headings, ACycleEndsAndAHeadingReachedTwiceIsListedOnce) {
  // Object 5 is named twice by the root and once more by 6, and 6 names itself. Only the first way
  // to 5 gives a heading, and the walk does not enter 6 again.
  const auto doc = tagged({"<< /Type /StructTreeRoot /K [5 0 R 5 0 R 6 0 R] >>",
                           "<< /S /H1 /Pg 3 0 R /T (Once) >>", "<< /S /Sect /K [6 0 R 5 0 R] >>"});
  EXPECT_EQ(shown(folium_a11y::headings::headings(doc)), (std::vector<std::string>{"Once|0|1|5"}));
}

}  // namespace
