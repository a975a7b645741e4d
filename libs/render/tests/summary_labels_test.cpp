// Page labels from the number tree: numbering styles, prefixes, starts, and the damaged
// trees that drop every label with one warning.

#include <gtest/gtest.h>

#include "summary_fixtures.hpp"

namespace {

using namespace summary_fixtures;

// One number tree and what the summary must make of it: a label for each page in page order, and
// the exact warnings, where an empty list means that none may appear.
struct LabelCase {
  const char* what;
  std::string page_labels;  // the catalog's /PageLabels value
  std::size_t pages;
  std::vector<std::string> labels;
  std::vector<std::string> warnings;
  // Numbers start at 20 because the pages take 3 and up, which is 3 to 12 in the largest case.
  std::vector<std::pair<std::uint32_t, std::string>> objects = {};
};

// A fault that drops the whole tree is reported as one reason between these two texts, and each
// page then shows its physical number.
const std::string SKIPPED = "Page labels were skipped: ";
const std::string PHYSICAL = "; using physical page numbers.";

std::vector<LabelCase> cases() {
  // Exactly the longest prefix allowed: alone it is a valid label, while one more letter or a
  // number after it is too much.
  std::string prefix1024(1024, 'p');
  std::string raw2051 = "<FEFF";  // 2051 bytes of UTF-16 that decode to far fewer
  for (int i = 0; i < 1024; ++i) raw2051 += "0041";
  // The mark FEFF is 2 bytes, the 1024 letters are 2048 and this last 41 is 1, so 2051 in all. The
  // letters decode to 1024 bytes, which would pass, so it is the raw limit that is tested.
  raw2051 += "41>";
  std::string deep = "<< /Kids [40 0 R] >>";
  std::vector<std::pair<std::uint32_t, std::string>> chain;
  // 40 to 72 are 33 nodes with one kid each, and 73 is the leaf: 34 levels below the root. The
  // leaf holds a good range, so depth alone drops it.
  for (std::uint32_t i = 40; i < 73; ++i) {
    chain.emplace_back(i, "<< /Kids [" + std::to_string(i + 1) + " 0 R] >>");
  }
  chain.emplace_back(73, "<< /Nums [0 << /S /D >>] >>");
  // Keys count pages from 0, and a range runs up to the next key: key 7 with /St 8 labels the
  // eighth page A-8. Letters repeat after 26, so 27 is AA and 53 is aaa. Pages before the first
  // key keep their physical number. With two kids, 21 is walked before 20, so the A prefix of 20
  // comes later and replaces B. In the last case 1024 bytes and a digit are too long for pages 1
  // and 2, but the bare prefix fits page 3.
  return {
      {"styles, prefix and start",
       "<< /Nums [0 << /S /r >> 4 << /S /D >> 7 << /S /D /P (A-) /St 8 >>] >>",
       10,
       {"i", "ii", "iii", "iv", "1", "2", "3", "A-8", "A-9", "A-10"},
       {}},
      {"upper-case letters", "<< /Nums [0 << /S /A /St 27 >>] >>", 3, {"AA", "BB", "CC"}, {}},
      {"lower-case letters", "<< /Nums [0 << /S /a /St 53 >>] >>", 1, {"aaa"}, {}},
      {"upper-case roman", "<< /Nums [0 << /S /R /St 1994 >>] >>", 1, {"MCMXCIV"}, {}},
      {"prefix alone", "<< /Nums [1 << /P (Cover) >>] >>", 3, {"1", "Cover", "Cover"}, {}},
      {"unknown style, no prefix", "<< /Nums [0 << /S /X >>] >>", 2, {"1", "2"}, {}},
      {"two-letter style", "<< /Nums [0 << /S /DD /P (x) >>] >>", 1, {"x"}, {}},
      {"start below 2 counts as 1", "<< /Nums [0 << /S /D /St -5 >>] >>", 2, {"1", "2"}, {}},
      {"value not a dictionary", "<< /Nums [0 5] >>", 2, {"1", "2"}, {}},
      {"negative key skipped",
       "<< /Nums [-1 << /S /r >> 1 << /S /D /St 10 >>] >>",
       2,
       {"1", "10"},
       {}},
      {"odd element ignored", "<< /Nums [0 << /S /r >> 1] >>", 2, {"i", "ii"}, {}},
      {"white-space prefix", "<< /Nums [0 << /P (  ) >>] >>", 1, {"1"}, {}},
      {"largest start",
       "<< /Nums [0 << /S /D /St 9223372036854775807 >>] >>",
       2,
       {"9223372036854775807", "9223372036854775808"},
       {}},
      {"pages through kids, last kid walked first",
       "<< /Kids [20 0 R 21 0 R] >>",
       3,
       {"i", "A1", "A2"},
       {"Page labels: a range starts on page 2 twice; the later one is used."},
       {{20, "<< /Nums [0 << /S /r >> 1 << /S /D /P (A) >>] >>"},
        {21, "<< /Nums [1 << /S /D /P (B) >>] >>"}}},
      {"doubled start",
       "<< /Nums [0 << /S /r >> 0 << /S /D >>] >>",
       2,
       {"1", "2"},
       {"Page labels: a range starts on page 1 twice; the later one is used."}},
      {"cycle through the root",
       "20 0 R",
       2,
       {"1", "2"},
       {SKIPPED + "the number tree repeats a node or contains a cycle" + PHYSICAL},
       {{20, "<< /Kids [21 0 R] >>"}, {21, "<< /Kids [20 0 R] /Nums [0 << /S /r >>] >>"}}},
      {"missing kid",
       "<< /Kids [99 0 R] >>",
       1,
       {"1"},
       {SKIPPED + "a number tree reference is missing or cyclic" + PHYSICAL}},
      {"34 levels",
       "<< /Kids [40 0 R] >>",
       1,
       {"1"},
       {SKIPPED + "the number tree is too deep" + PHYSICAL},
       chain},
      {"raw prefix too long",
       "<< /Nums [0 << /S /D /P " + raw2051 + " >>] >>",
       1,
       {"1"},
       {SKIPPED + "a raw prefix exceeds 2050 bytes" + PHYSICAL}},
      {"decoded prefix too long",
       "<< /Nums [0 << /P (" + prefix1024 + "q) >>] >>",
       1,
       {"1"},
       {SKIPPED + "a decoded prefix exceeds 1024 UTF-8 bytes" + PHYSICAL}},
      {"prefix that fills the room",
       "<< /Nums [0 << /S /D /P (" + prefix1024 + ") >> 2 << /P (" + prefix1024 + ") >>] >>",
       3,
       {"1", "2", prefix1024},
       {"Page labels: labels from page 1 exceed 1024 UTF-8 bytes; those pages show their physical "
        "page numbers."}},
  };
}

TEST(SummaryLabels, NumberTreeCases) {
  for (const LabelCase& c : cases()) {
    auto b = pages(c.pages, "/PageLabels " + c.page_labels);
    for (const auto& [num, body] : c.objects) b.obj(num, body);
    auto info = summary(b.bytes());
    std::vector<std::string> labels;
    for (const auto& p : info.pages) labels.push_back(p.label);
    // The case is named because all of them run in one loop, and a failed check does not stop the
    // rest.
    EXPECT_EQ(labels, c.labels) << c.what;
    std::vector<std::string> warnings;
    for (const auto& w : info.warnings) warnings.push_back(w.message());
    EXPECT_EQ(warnings, c.warnings) << c.what;
  }
}

TEST(SummaryLabels, MissingOrOddTreeChangesNothing) {
  // A /PageLabels that is no dictionary is passed over in silence, unlike a damaged tree, which
  // warns.
  for (const std::string extra : {"", "/PageLabels 5", "/PageLabels [1 2]"}) {
    auto info = summary(pages(2, extra).bytes());
    EXPECT_EQ(info.pages[1].label, "2") << extra;
    EXPECT_TRUE(info.warnings.empty()) << extra;
  }
}

// Wide trees stop at the entry budget, whatever the file holds.
TEST(SummaryLabels, TooManyEntriesFail) {
  std::string nums;
  // Values of 5 give no labels and the document has a single page, yet each pair still counts
  // towards the budget.
  for (int i = 0; i < 200'001; ++i) nums += std::to_string(i) + " 5 ";
  auto info = summary(pages(1, "/PageLabels << /Nums [" + nums + "] >>").bytes());
  // Must stop the test on failure, as the next line reads the first warning.
  ASSERT_EQ(info.warnings.size(), 1u);
  EXPECT_EQ(info.warnings[0].message(), SKIPPED + "the number tree has too many entries" + PHYSICAL);
}

}  // namespace
