// Page labels: formatting, reading hostile number trees within their budgets, numbering
// spans of pages, and the written trees as qpdf reads them.

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "tests/fixtures.hpp"
#include "folium/organize/labels.hpp"

namespace folium_organize::test {
namespace {

using folium_cos::object::PdfString;
using namespace labels;
using S = LabelStyle;

// Strips the shared lead so that expectations can name the detail alone. A message without that
// lead comes back whole in parentheses, so it cannot match an expected detail by accident.
std::string label_detail(const OrganizeError& e) {
  const std::string lead = "Page labels could not be processed: ";
  const std::string m = e.message();
  return m.starts_with(lead) ? m.substr(lead.size()) : "(" + m + ")";
}

template <class T>
std::string label_failure(const std::expected<T, OrganizeError>& r) {
  // Success also becomes a string, which lets one table hold accepted and refused rows and compare
  // them in the same way.
  return r ? std::string("(succeeded)") : label_detail(r.error());
}

// A document of `pages` pages whose catalog's PageLabels is the object after the pages,
// with `extra` objects following it.
Document labelled(int pages, const std::string& tree, const std::vector<std::string>& extra = {}) {
  // Object 1 is the catalog and the pages start at 3, so the object after the last page is `pages`
  // + 3. With 2 pages the tree is object 5 and the first of `extra` is 6. The literal references
  // in the tests below rely on this.
  auto objects = flat_objects(pages, "/MediaBox [0 0 612 792]", "",
                              "/PageLabels " + std::to_string(pages + 3) + " 0 R");
  objects.push_back(tree);
  for (const auto& e : extra) objects.push_back(e);
  return open_objects(objects);
}

// Points the catalog's PageLabels at a tree built in memory.
void set_tree(Document& doc, Object tree) {
  // The catalog is copied, changed and stored back under number 1, so a PageLabels entry it
  // already had is replaced.
  const ObjRef made = doc.add(std::move(tree));
  Object cat = *doc.get(1);
  cat.as_dict_mut()->set("PageLabels", Object(made));
  doc.set(1, 0, std::move(cat));
}

// Entries that would state a default are left out: a null style gives no S, a first number of 1 no
// St and an empty prefix no P. The prefix bytes go into the string as given, which lets a test
// pass raw UTF-16.
Object label_dict(const char* style, std::int64_t st = 1, std::string prefix = "") {
  Dict d;
  if (style) d.set("S", Object::name(style));
  if (st != 1) d.set("St", Object(st));
  if (!prefix.empty()) d.set("P", Object(PdfString{std::move(prefix)}));
  return Object(std::move(d));
}

// Builds a single root node that holds all pairs as a flat key, value, key, value array. Nothing
// is sorted or merged here, so the order and any duplicate keys are the caller's.
Object nums_of(std::vector<std::pair<std::int64_t, Object>> pairs) {
  Array nums;
  for (auto& [key, value] : pairs) {
    nums.push_back(Object(key));
    nums.push_back(std::move(value));
  }
  Dict node;
  node.set("Nums", Object(std::move(nums)));
  return Object(std::move(node));
}

// What qpdf reads as the labels of the written file: (index, style, prefix, first).
struct Seen {
  // Zero-based index of the page where the range starts.
  std::int64_t index;
  std::string style;
  std::string prefix;
  std::int64_t first;
  friend bool operator==(const Seen&, const Seen&) = default;
  friend std::ostream& operator<<(std::ostream& o, const Seen& s) {
    return o << s.index << " " << s.style << " '" << s.prefix << "' " << s.first;
  }
};

// Goes through a written file, so the comparison covers the writer as well as the label code. The
// list is also empty when no file or no JSON comes back, which is why a test that expects no
// labels checks the catalog too.
std::vector<Seen> qpdf_labels(const Document& doc) {
  std::vector<Seen> out;
  folium_testing::TempDir dir;
  const auto file = write_checked(doc, Writing::Update, dir, "labels.pdf");
  if (!file) return out;
  EXPECT_TRUE(file->checked) << file->report;
  const auto json = folium_testing::qpdf_json(file->path, {"--json-key=pagelabels"});
  if (json.is_null()) return out;
  for (const auto& entry : json["pagelabels"]) {
    const auto& l = entry["label"];
    // These values stand for keys missing from the label dictionary: no style, no prefix and a
    // first number of 1, which is the PDF default for St.
    Seen s{entry["index"].get<std::int64_t>(), "", "", 1};
    if (l.contains("/S")) s.style = l["/S"].get<std::string>();
    if (l.contains("/P")) s.prefix = l["/P"].get<std::string>();
    if (l.contains("/St")) s.first = l["/St"].get<std::int64_t>();
    out.push_back(s);
  }
  return out;
}

// A failed read is recorded as a test failure and then gives an empty list, so the calling test
// can go on without touching a missing value.
std::vector<LabelRange> ranges_of(const Document& doc) {
  auto r = labels::checked_ranges(doc);
  EXPECT_TRUE(r) << r.error().message();
  return r ? *r : std::vector<LabelRange>{};
}

TEST(LabelFormat, StylesAndLimits) {
  struct Case {
    LabelStyle style;
    std::uint32_t n;
    std::string text;
  };
  // Letters repeat instead of counting in base 26: the letter is (n - 1) % 26 and the length (n -
  // 1) / 26 + 1. So 27 gives 0 and 2, "AA", and 53 gives 0 and 3, "aaa". Zero is a case of its
  // own: empty in roman, "a" in letters. Roman numerals above 3999 just repeat the m.
  const Case cases[] = {
      {S::Decimal, 0, "0"},
      {S::Decimal, 4294967295u, "4294967295"},
      {S::UpperRoman, 1994, "MCMXCIV"},
      {S::LowerRoman, 5000, "mmmmm"},
      {S::LowerRoman, 0, ""},
      {S::LowerLetters, 0, "a"},
      {S::LowerLetters, 26, "z"},
      {S::UpperLetters, 27, "AA"},
      {S::LowerLetters, 53, "aaa"},
      {S::None, 12, ""},
      // 30000 in letters would be 1154 letters long.
      {S::LowerLetters, 30000, "30000"},
  };
  for (const Case& c : cases) EXPECT_EQ(labels::format(c.style, c.n), c.text) << c.n;
  // The plain formatter falls back to decimal digits for this number, while the checked one
  // reports an error.
  EXPECT_EQ(label_failure(labels::format_checked(S::LowerLetters, 30000, 1024)),
            "a label exceeds 1024 UTF-8 bytes");
  // The last argument is the room left for the number in bytes. Five digits do not fit in 4, and
  // the message names the limit of the whole label whatever room was passed.
  EXPECT_EQ(label_failure(labels::format_checked(S::Decimal, 12345, 4)),
            "a label exceeds 1024 UTF-8 bytes");
  // "VIII" takes exactly 4 bytes, so room 4 is just enough and room 3 is one short.
  EXPECT_EQ(labels::format_checked(S::UpperRoman, 8, 4), "VIII");
  EXPECT_EQ(label_failure(labels::format_checked(S::UpperRoman, 8, 3)),
            "a label exceeds 1024 UTF-8 bytes");
}

TEST(LabelRangeNumber, CountsFromTheRangeStart) {
  // The fields are prefix, zero-based start page, first number and style. Page 20 gets 5 + (20 -
  // 10) = 15.
  const LabelRange r{"", 10, 5, S::Decimal};
  EXPECT_EQ(r.number(10), 5u);
  EXPECT_EQ(r.number(20), 15u);
  // A page before the start of the range has no number in it; the subtraction must not wrap round.
  EXPECT_EQ(label_failure(r.number(9)), "a page number is too large");
  // The first number is already the largest 32-bit value, so the next page cannot be numbered.
  const LabelRange top{"", 0, 4294967295u, S::Decimal};
  EXPECT_EQ(label_failure(top.number(1)), "a page number overflows");
  // Without a style no number is shown, so the value stays at the first number on page 100 too and
  // cannot overflow.
  EXPECT_EQ((LabelRange{"x", 0, 7, S::None}.number(100)), 7u);
}

TEST(LabelReading, EdgeRows) {
  // St 0 and negative read as 1; an odd last element is ignored; 3.0 is page 3; 2.5 and -1
  // are skipped; of two entries for page 6 the later wins.
  const auto doc =
      labelled(8,
               "<< /Nums [0 << /S /D /St 0 >> 1 << /S /r /St -4 >> 3.0 << /S /A /P (x) /St 27 >> "
               "2.5 << /S /a >> -1 << /S /a >> 6 << /S /D >> 6 << /S /R /St 3 >> 7] >>");
  // Ranges come out in order of start page. Pages without an entry, such as 2, 4 and 5, get no
  // range of their own: they belong to the range before them.
  const std::vector<LabelRange> want{{"", 0, 1, S::Decimal},
                                     {"", 1, 1, S::LowerRoman},
                                     {"x", 3, 27, S::UpperLetters},
                                     {"", 6, 3, S::UpperRoman}};
  EXPECT_EQ(ranges_of(doc), want);
}

TEST(LabelReading, StylesAndFirstNumbersOutOfRange) {
  struct Case {
    std::string label;
    std::string failure;
    LabelRange range;
  };
  // A first number above 32 bits is an error only where a style would show it; without a style it
  // is capped at 4294967295. An unknown style name and a style given as a string both read as no
  // style. A fractional St falls back to 1, while 4.0 counts as the integer 4.
  const Case cases[] = {
      {"<< /S /D /St 4294967296 >>", "a first number exceeds the supported integer range", {}},
      {"<< /St 4294967296 >>", "(succeeded)", {"", 0, 4294967295u, S::None}},
      {"<< /S /Roman /St 2.5 >>", "(succeeded)", {"", 0, 1, S::None}},
      {"<< /S (D) /St 4.0 >>", "(succeeded)", {"", 0, 4, S::None}},
      {"<< /S /a /St 4294967295 >>", "(succeeded)", {"", 0, 4294967295u, S::LowerLetters}},
  };
  for (const Case& c : cases) {
    const auto doc = labelled(1, "<< /Nums [0 " + c.label + "] >>");
    const auto r = labels::checked_ranges(doc);
    EXPECT_EQ(label_failure(r), c.failure) << c.label;
    // The range of a refused row is an empty filler and is not compared.
    if (r) {
      EXPECT_EQ(*r, std::vector<LabelRange>{c.range}) << c.label;
    }
  }
}

TEST(LabelReading, ACycleThroughKidsFails) {
  // With two pages the tree is object 5, so its Kids names the tree itself.
  const auto doc = labelled(2, "<< /Kids [5 0 R] >>");
  EXPECT_EQ(label_failure(labels::checked_ranges(doc)),
            "the number tree repeats a node or contains a cycle");
  // The same node listed twice is a repeat as well.
  const auto twice = labelled(2, "<< /Kids [6 0 R 6 0 R] >>", {"<< /Nums [0 << /S /r >>] >>"});
  EXPECT_EQ(label_failure(labels::checked_ranges(twice)),
            "the number tree repeats a node or contains a cycle");
  // The Kids value is itself a reference here: root 5 leads to node 6, whose Kids is the array in
  // object 7, which leads back to 5. The cycle must be found through the indirect array too.
  const auto kids_of_kids =
      labelled(2, "<< /Kids [6 0 R] >>", {"<< /Kids 7 0 R /Nums [0 << /S /r >>] >>", "[5 0 R]"});
  EXPECT_EQ(label_failure(labels::checked_ranges(kids_of_kids)),
            "the number tree repeats a node or contains a cycle");
}

TEST(LabelReading, EachBudgetHoldsAtItsLimitAndFailsOnePast) {
  struct Case {
    const char* what;
    // Builds a tree that sits exactly on one limit when `extra` is 0 and one step past it when it
    // is 1. The other budgets must stay unspent, or the wrong message would come back.
    std::function<void(Document&, std::size_t extra)> build;
    std::string failure;
  };
  const Case cases[] = {
      // The root node costs 1 and each pair 1: 199,999 pairs use the whole budget.
      {"entries",
       [](Document& doc, std::size_t extra) {
         std::vector<std::pair<std::int64_t, Object>> pairs;
         // 1 + 199,999 is 200,000 and still passes; one more pair fails. The document has a single
         // page, so this also shows that keys past the last page are read without an error.
         for (std::size_t i = 0; i < 199'999 + extra; ++i)
           pairs.emplace_back(static_cast<std::int64_t>(i), label_dict("D"));
         set_tree(doc, nums_of(std::move(pairs)));
       },
       "the number tree has too many entries"},
      // Each Kids element costs 1 and each kid node 1 more: 99,999 empty kids cost
      // 199,999 with the root, 100,000 one past the budget.
      {"kids",
       [](Document& doc, std::size_t extra) {
         Dict root;
         // The kids are direct empty dictionaries, so there is no object number that could repeat
         // and set off the cycle check instead.
         root.set("Kids", Object(Array(99'999 + extra, Object(Dict{}))));
         set_tree(doc, Object(std::move(root)));
       },
       "the number tree has too many entries"},
      // A chain of nodes whose leaf is at depth 32, or one below it.
      {"depth",
       [](Document& doc, std::size_t extra) {
         Object node = nums_of({{0, label_dict("r")}});
         // Wraps the leaf in one parent per round, from the bottom up. After 32 rounds the last
         // parent is the root at depth 0 and the leaf is at depth 32. Each node is an object of
         // its own, so no node repeats.
         for (std::size_t level = 0; level < 32 + extra; ++level) {
           const ObjRef kid = doc.add(std::move(node));
           Dict parent;
           parent.set("Kids", Object(Array{Object(kid)}));
           node = Object(std::move(parent));
         }
         set_tree(doc, std::move(node));
       },
       "the number tree is too deep"},
      // The label dictionary reached through 32 references in a row, or 33.
      {"chain",
       [](Document& doc, std::size_t extra) {
         ObjRef at = doc.add(label_dict("r"));
         // The loop starts at 1 because the reference inside Nums is a link as well: 31 objects
         // that hold just a reference, plus that one, make 32.
         for (std::size_t i = 1; i < 32 + extra; ++i) at = doc.add(Object(at));
         set_tree(doc, nums_of({{0, Object(at)}}));
       },
       "a number tree reference is cyclic or too deeply nested"},
      // 4096 prefixes of 1024 bytes are 4 MiB; one more byte is over.
      {"prefixes",
       [](Document& doc, std::size_t extra) {
         std::vector<std::pair<std::int64_t, Object>> pairs;
         // Each prefix is exactly at its own limit of 1024 bytes, so the total of 4096 * 1024 =
         // 4,194,304 bytes is the only thing that can go over.
         for (std::int64_t i = 0; i < 4096; ++i)
           pairs.emplace_back(i, label_dict("D", 1, std::string(1024, 'p')));
         if (extra) pairs.emplace_back(4096, label_dict("D", 1, "q"));
         set_tree(doc, nums_of(std::move(pairs)));
       },
       "decoded prefixes exceed 4 MiB in total"},
      // UTF-16 behind its mark: 2050 raw bytes decode to 1024 letters.
      {"raw prefix",
       [](Document& doc, std::size_t extra) {
         std::string raw = "\xFE\xFF";
         // The length is passed because the pair begins with a zero byte, at which a plain C
         // string would end. The mark and 1024 pairs make 2 + 2048 = 2050 bytes.
         for (int i = 0; i < 1024; ++i) raw += std::string("\0p", 2);
         if (extra) raw += '\0';
         set_tree(doc, nums_of({{0, label_dict("D", 1, raw)}}));
       },
       "a raw prefix exceeds 2050 bytes"},
      {"decoded prefix",
       [](Document& doc, std::size_t extra) {
         // These 1025 bytes stay well below the raw limit of 2050, so the refusal comes from the
         // decoded length.
         set_tree(doc, nums_of({{0, label_dict("D", 1, std::string(1024 + extra, 'p'))}}));
       },
       "a decoded prefix exceeds 1024 UTF-8 bytes"},
  };
  for (const Case& c : cases) {
    // Each round starts from a fresh document, so the tree built at the limit leaves nothing
    // behind for the one past it.
    for (std::size_t extra : {0u, 1u}) {
      auto doc = flat(1);
      c.build(doc, extra);
      EXPECT_EQ(label_failure(labels::checked_ranges(doc)), extra ? c.failure : "(succeeded)")
          << c.what << " + " << extra;
    }
  }
}

TEST(LabelReading, AReferenceLoopFails) {
  // With one page the tree is object 4, and objects 5 and 6 just refer to each other. The loop
  // lies in a label value, not in Kids, so it is the reference check that reports it.
  const auto doc = labelled(1, "<< /Nums [0 5 0 R] >>", {"6 0 R", "5 0 R"});
  EXPECT_EQ(label_failure(labels::checked_ranges(doc)),
            "a number tree reference is cyclic or too deeply nested");
}

TEST(NumberPages, EdgeRowsAsQpdfReadsThem) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  struct Case {
    const char* what;
    int pages;
    std::string tree;  // empty: no PageLabels
    // Zero-based and inclusive: 0 and 3 number the first four pages.
    std::size_t first, last;
    LabelStyle style;
    std::string prefix;
    std::uint32_t start;
    // An empty list means the result equals plain numbering from 1, for which the tree is removed
    // instead of written.
    std::vector<Seen> seen;
  };
  // After the span, numbering goes on as if the span had not been there. With pages 0 to 3 in
  // roman, page 4 gets the default number 5, not 1. Numbering pages 5 to 9 from 6 repeats the
  // default, so no tree is left. In the last row page 3 resumes at 4, and the range that starts at
  // page 6 keeps its own first number.
  const Case cases[] = {
      {"roman front matter",
       6,
       "",
       0,
       3,
       S::LowerRoman,
       "",
       1,
       {{0, "/r", "", 1}, {4, "/D", "", 5}}},
      {"plain numbers again",
       6,
       "<< /Nums [0 << /S /r >> 2 << /S /D /St 3 >>] >>",
       0,
       5,
       S::Decimal,
       "",
       1,
       {}},
      // Page 20 is the 11th page of the letters range that starts at page 10.
      {"letters resume",
       30,
       "<< /Nums [0 << /S /D >> 10 << /S /a >>] >>",
       15,
       19,
       S::Decimal,
       "",
       1,
       {{0, "/D", "", 1}, {10, "/a", "", 1}, {15, "/D", "", 1}, {20, "/a", "", 11}}},
      {"continues the default", 12, "", 5, 9, S::Decimal, "", 6, {}},
      {"start 0 counts as 1",
       3,
       "",
       1,
       1,
       S::UpperRoman,
       "",
       0,
       {{0, "/D", "", 1}, {1, "/R", "", 1}, {2, "/D", "", 3}}},
      {"prefix only", 4, "", 2, 3, S::None, "Ap-", 1, {{0, "/D", "", 1}, {2, "", "u:Ap-", 1}}},
      {"two-character prefix",
       12,
       "",
       2,
       9,
       S::LowerRoman,
       "\u00a7.",
       1,
       {{0, "/D", "", 1}, {2, "/r", "u:\u00a7.", 1}, {10, "/D", "", 11}}},
      {"later ranges stay",
       10,
       "<< /Nums [0 << /S /D >> 6 << /S /A /St 2 >>] >>",
       1,
       2,
       S::LowerLetters,
       "",
       1,
       {{0, "/D", "", 1}, {1, "/a", "", 1}, {3, "/D", "", 4}, {6, "/A", "", 2}}},
  };
  for (const Case& c : cases) {
    auto objects =
        flat_objects(c.pages, "/MediaBox [0 0 612 792]", "",
                     c.tree.empty() ? "" : "/PageLabels " + std::to_string(c.pages + 3) + " 0 R");
    if (!c.tree.empty()) objects.push_back(c.tree);
    auto doc = open_objects(objects);
    const auto done = labels::number_pages(doc, c.first, c.last, c.style, c.prefix, c.start);
    ASSERT_TRUE(done) << c.what << ": " << done.error().message();
    const Dict cat = dict_at(doc, 1);
    // Checked on the document itself, since the list from qpdf can also be empty for other
    // reasons.
    EXPECT_EQ(cat.contains("PageLabels"), !c.seen.empty()) << c.what;
    EXPECT_EQ(qpdf_labels(doc), c.seen) << c.what;
  }
}

TEST(NumberPages, RefusesBeforeWriting) {
  struct Case {
    std::size_t first, last;
    std::string prefix;
    std::string message;
  };
  // The arguments are zero-based and the messages one-based: last index 4 in a document of 4 pages
  // is reported as page 5. The page messages come without the lead of label errors, so this table
  // compares whole messages.
  const Case cases[] = {
      {0, 4, "", "page 5 does not exist"},
      {3, 2, "", "page 4 does not exist"},
      {0, 1, std::string(1025, 'p'),
       "Page labels could not be processed: a prefix exceeds 1024 UTF-8 bytes"},
      // Five digits behind 1020 bytes of prefix.
      {0, 0, std::string(1020, 'p'),
       "Page labels could not be processed: a label exceeds 1024 UTF-8 bytes"},
  };
  for (const Case& c : cases) {
    auto doc = flat(4);
    // The first number 10000 has five digits, so a prefix of 1020 bytes, itself allowed, makes a
    // label of 1025 bytes.
    const auto r = labels::number_pages(doc, c.first, c.last, S::Decimal, c.prefix, 10000);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.message);
    EXPECT_FALSE(dict_at(doc, 1).contains("PageLabels"));
  }
}

TEST(SetPageLabelRanges, RefusedRanges) {
  struct Case {
    std::vector<LabelRange> ranges;
    std::string failure;
  };
  // 2^63 fits in size_t but is one more than a signed 64-bit PDF integer can hold.
  const std::size_t huge = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max()) + 1;
  // The document has two pages, so a range from page 0 with no successor labels two. Starting at
  // 4294967295, the second page overflows. 26 * 1024 gives exactly 1024 letters and the next
  // number 1025, so that range passes when the next one begins at page 1 and fails when it begins
  // at page 2.
  const Case cases[] = {
      {{{"", 0, 1, S::Decimal}, {"", 0, 3, S::LowerRoman}}, "range start pages must be unique"},
      {{{"", 0, 0, S::Decimal}},
       "range starts and first numbers must be valid positive PDF integers"},
      {{{"", huge, 1, S::Decimal}},
       "range starts and first numbers must be valid positive PDF integers"},
      {{{"", 0, 4294967295u, S::Decimal}}, "a page number overflows"},
      {{{std::string(1025, 'p'), 0, 1, S::None}}, "a prefix exceeds 1024 UTF-8 bytes"},
      {{{"", 0, 1100, S::LowerLetters}}, "(succeeded)"},
      {{{"", 0, 30000, S::LowerLetters}}, "a label exceeds 1024 UTF-8 bytes"},
      // The span of an upper-letters range ending where the next begins.
      {{{"", 0, 26 * 1024, S::UpperLetters}, {"", 1, 1, S::Decimal}}, "(succeeded)"},
      {{{"", 0, 26 * 1024, S::UpperLetters}, {"", 2, 1, S::Decimal}},
       "a label exceeds 1024 UTF-8 bytes"},
  };
  for (const Case& c : cases) {
    auto doc = flat(2);
    EXPECT_EQ(label_failure(labels::set_page_label_ranges(doc, c.ranges)), c.failure)
        << c.ranges.front().first;
  }
  auto doc = flat(2);
  std::vector<LabelRange> many(labels::MAX_RANGES);
  // Distinct starts, so that the rule on unique start pages cannot answer first. A list of exactly
  // MAX_RANGES is already refused.
  for (std::size_t i = 0; i < many.size(); ++i) many[i].start = i;
  EXPECT_EQ(label_failure(labels::set_page_label_ranges(doc, many)),
            "the number tree has too many entries");
}

// check_spans reckons the longest roman numeral of a span without formatting its pages:
// its verdict matches the longest label formatted page by page.
TEST(CheckSpans, RomanLengthsMatchTheFormattedLabels) {
  struct Case {
    std::uint32_t first;
    std::size_t pages;
  };
  // Several spans end just before or start just after a peak in length. 888 is dccclxxxviii, 12
  // letters, and 887 and 889 lie on either side of it. 3000 with 888 pages ends at 3887, one short
  // of 3888, so the longest label has 14 letters and not 15.
  const Case cases[] = {{1, 1},    {1, 8},    {1, 1000},   {1, 3},      {887, 1},  {889, 500},
                        {990, 20}, {1999, 2}, {3000, 888}, {3001, 887}, {4999, 1}, {10, 70}};
  for (const Case& c : cases) {
    std::size_t longest = 0;
    for (std::size_t p = 0; p < c.pages; ++p)
      longest = std::max(
          longest, labels::format(S::LowerRoman, c.first + static_cast<std::uint32_t>(p)).size());
    // The prefix is padded so that `room` bytes are left for the numeral. The longest one must
    // just fit, and with one byte less it must fail, which pins the computed length from both
    // sides.
    for (const std::size_t room : {longest, longest - 1}) {
      // With an empty longest label, `longest` - 1 would wrap to a huge value and so would the
      // prefix length; both rounds are skipped then.
      if (room > 1024 || longest == 0) continue;
      const LabelRange range{std::string(1024 - room, 'p'), 0, c.first, S::UpperRoman};
      const auto r = labels::check_spans(std::span(&range, 1), c.pages);
      EXPECT_EQ(r.has_value(), room == longest) << c.first << " + " << c.pages;
    }
  }
}

TEST(SetPageLabelRanges, NoRangesRemovesTheTree) {
  auto doc = labelled(3, "<< /Nums [0 << /S /r >>] >>");
  ASSERT_TRUE(labels::set_page_label_ranges(doc, {}));
  EXPECT_FALSE(dict_at(doc, 1).contains("PageLabels"));
  // A catalog without PageLabels reads as no ranges, not as an error.
  EXPECT_TRUE(ranges_of(doc).empty());
}

}  // namespace
}  // namespace folium_organize::test
