// The checker's vocabulary (the template filler, counts), the page-content rules and the
// document rules of a whole check, each on a small document that shows one behaviour.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_fixture.hpp"
#include "folium/a11y/check.hpp"
#include "folium/testing/tools.hpp"

namespace {

using check_fixture::Pdf;
using folium_a11y::Finding;
using folium_a11y::Options;
using folium_a11y::Report;
using folium_a11y::Rule;
using folium_a11y::Status;

// Looks a rule up in the report. A missing rule is recorded as a test failure without ending the
// test, and the caller then gets an empty result to read. The reference points into the report, so
// a temporary report may be used only within the same full expression.
const folium_a11y::RuleResult& of(const Report& report, Rule rule) {
  const auto* r = report.result(rule);
  EXPECT_NE(r, nullptr);
  // Static, because the function returns a reference that must outlive the call.
  static const folium_a11y::RuleResult none;
  return r ? *r : none;
}

// Copies the messages in the report's order, so that a test can compare the whole list at once. An
// empty list says only that nothing was found; the status has to be asked for separately to tell
// passed from skipped or manual.
std::vector<std::string> messages(const Report& report, Rule rule) {
  std::vector<std::string> out;
  for (const Finding& f : of(report, rule).findings) out.push_back(f.message);
  return out;
}

TEST(CheckSay, FillsKnownPlaceholdersAndKeepsTheRest) {
  struct Row {
    const char* templ;
    std::vector<folium_a11y::FindingArg> args;
    std::string said;
  };
  // A placeholder without an argument stays in the text as written. When a key is given twice the
  // first value wins, so "{n}" with 1 and then 2 gives "1". A lone brace at the end leaves the
  // earlier placeholders filled: "x {p} y {" gives "x 2 y {".
  const std::vector<Row> rows = {
      {"Page {p}: {n} items", {}, "Page {p}: {n} items"},
      {"Page {p}: {n} items", {{"{p}", "2"}}, "Page 2: {n} items"},
      {"a { b {p}", {{"{p}", "2"}}, "a { b {p}"},  // from the lone "{" on nothing is filled
      {"x {p} y {", {{"{p}", "2"}}, "x 2 y {"},
      {"{p}{p}", {{"{p}", "{p}"}, {"{p}", "no"}}, "{p}{p}"},  // values are not filled again
      {"{n}", {{"{n}", "1"}, {"{n}", "2"}}, "1"},
  };
  for (const Row& r : rows) EXPECT_EQ(folium_a11y::say(r.templ, r.args), r.said) << r.templ;
}

// A small translator for the next test. It knows two sentences and returns others unchanged. Its
// template puts {ty} in another place than the English one, so the right result shows that
// translation comes before filling.
std::string_view shout(std::string_view english) {
  if (english == "{ty} element: {what}") return "ELEMENT {ty}: {what}";
  if (english == "no summary") return "NO SUMMARY";
  return english;
}

TEST(CheckSay, NestedFindingsTranslateTheirSentenceWhenSaid) {
  // The inner sentence is kept in English as the last argument, under "{what}", after the caller's
  // own arguments. That lets said() translate the outer template and the inner sentence separately
  // and then join them; the finished message would match neither sentence the translator knows.
  const Finding f = Finding::nested(std::nullopt, "{ty} element: {what}", "no summary",
                                    {{"{ty}", "Table"}});
  EXPECT_EQ(f.message, "Table element: no summary");
  EXPECT_EQ(f.template_, "{ty} element: {what}");
  ASSERT_EQ(f.args.size(), 2u);
  EXPECT_EQ(f.args.back().first, "{what}");
  EXPECT_EQ(f.said(&shout), "ELEMENT Table: NO SUMMARY");
  // With the English texts said() has to rebuild the stored message exactly.
  EXPECT_EQ(f.said(&folium_feature::english), f.message);
}

TEST(CheckVocabulary, EveryRuleHasItsTextsAndTheCategoriesHoldThirtyTwo) {
  // The braces zero the counts, which the loop then raises by one for each rule in its category.
  std::array<std::size_t, folium_a11y::CATEGORY_COUNT> per{};
  for (std::size_t i = 0; i < folium_a11y::RULE_COUNT; ++i) {
    const auto rule = static_cast<Rule>(i);
    EXPECT_FALSE(folium_a11y::rule_description(rule).empty()) << i;
    EXPECT_FALSE(folium_a11y::rule_explanation(rule).empty()) << i;
    ++per[static_cast<std::size_t>(folium_a11y::rule_category(rule))];
  }
  // The counts add up to 32: 8 + 9 + 2 + 5 + 5 + 2 + 1. The two arrays compare only if they have
  // the same type, so a changed CATEGORY_COUNT stops this line from compiling until the numbers
  // are updated.
  EXPECT_EQ(per, (std::array<std::size_t, 7>{8, 9, 2, 5, 5, 2, 1}));
  EXPECT_EQ(folium_a11y::category_name(folium_a11y::Category::AlternateText), "Alternate Text");
  EXPECT_EQ(folium_a11y::status_word(Status::Manual), "Needs manual check");
  EXPECT_EQ(folium_a11y::status_name(Status::Manual), "Manual");
  // The default options leave out one rule of the 32, which is why a default check further down
  // reports exactly one skipped rule.
  EXPECT_EQ(Options{}.rules.size(), 31u);
  EXPECT_FALSE(Options{}.rules.contains(Rule::ColorContrast));
}

TEST(Check, AnEmptyRuleSetSkipsAllThirtyTwo) {
  Pdf pdf;
  // Untagged text in an untagged document would give findings if the rules ran, so the empty lists
  // below show that they did not.
  pdf.page("BT (a) Tj ET");
  Options none;
  none.rules.clear();
  const Report r = folium_a11y::check(pdf.open(), none);
  ASSERT_EQ(r.results.size(), 32u);
  EXPECT_EQ(r.count(Status::Skipped), 32u);
  for (std::size_t i = 0; i < 32; ++i) {
    // Results are kept for skipped rules too, and the index of a result equals the number of its
    // rule.
    EXPECT_EQ(r.results[i].rule, static_cast<Rule>(i));
    EXPECT_TRUE(r.results[i].findings.empty());
  }
}

// A tagged, titled, language-set document whose one page draws tagged text.
Pdf passing() {
  Pdf pdf;
  pdf.tag();
  // Appended rather than assigned, so that anything catalog_extra holds after tag() is kept.
  pdf.catalog_extra += " /Lang (en-US) /ViewerPreferences << /DisplayDocTitle true >>";
  // The Info dictionary has to be added first, since the trailer refers to it by the object number
  // that add() returns.
  const int info = pdf.add("<< /Title (Annual report) >>");
  pdf.trailer_extra = "/Info " + Pdf::ref(info);
  pdf.page("/P << /MCID 0 >> BDC BT (a) Tj ET EMC");
  return pdf;
}

TEST(Check, ADocumentThatPassesGetsFiveManualOneSkippedAndTheRestPassed) {
  const Report r = folium_a11y::check(passing().open(), Options{});
  // The four counts cover the report: 5 manual + 1 skipped + 26 passed + 0 failed = 32. A new rule
  // changes one of them.
  EXPECT_EQ(r.count(Status::Manual), 5u);
  EXPECT_EQ(r.count(Status::Skipped), 1u);
  EXPECT_EQ(r.count(Status::Passed), 26u);
  EXPECT_EQ(r.count(Status::Failed), 0u);
  // Adding up over kStatuses shows that no result has a status missing from that list.
  std::size_t all = 0;
  for (Status s : folium_a11y::kStatuses) all += r.count(s);
  EXPECT_EQ(all, 32u);
  EXPECT_EQ(of(r, Rule::ColorContrast).status, Status::Skipped);
  for (Rule m : {Rule::LogicalReadingOrder, Rule::ScreenFlicker, Rule::Scripts,
                 Rule::TimedResponses, Rule::NavigationLinks})
    EXPECT_EQ(of(r, m).status, Status::Manual);
  // A report that was never filled answers with a null pointer, the case of() guards against.
  Report missing;
  EXPECT_EQ(missing.result(Rule::Title), nullptr);
}

TEST(Check, DocumentRules) {
  struct Row {
    const char* what;
    std::string catalog;
    std::string info;
    Rule rule;
    // The exact messages expected, in order. An empty list also means that the rule must pass.
    std::vector<std::string> found;
  };
  // A missing structure tree and a missing mark are two findings, so a bare document gives both.
  // Strings of spaces count as absent. A title needs two things, a text and DisplayDocTitle; the
  // row with a blank title sets the latter so that the missing text is the one finding left.
  const std::vector<Row> rows = {
      {"no tags at all", "", "", Rule::TaggedPdf,
       {"The document has no tags (structure tree)",
        "The document isn't marked as tagged (MarkInfo Marked)"}},
      {"Marked by reference", "/StructTreeRoot << >> /MarkInfo << /Marked 9 0 R >>", "",
       Rule::TaggedPdf, {"The document isn't marked as tagged (MarkInfo Marked)"}},
      {"marked", "/StructTreeRoot << >> /MarkInfo << /Marked true >>", "", Rule::TaggedPdf, {}},
      {"Lang of spaces", "/Lang (   )", "", Rule::PrimaryLanguage, {"No document language is set"}},
      {"Lang set", "/Lang (pt-BR)", "", Rule::PrimaryLanguage, {}},
      {"Lang that names no language", "/Lang (english!!)", "", Rule::PrimaryLanguage,
       {"The document language \"english!!\" isn't a language tag (such as en-US)"}},
      {"Title of spaces", "/ViewerPreferences << /DisplayDocTitle true >>", "<< /Title (  ) >>",
       Rule::Title, {"The document has no title"}},
      {"title not shown", "", "<< /Title (Report) >>", Rule::Title,
       {"The window shows the file name, not the title (Initial View > Show)"}},
      {"title shown", "/ViewerPreferences << /DisplayDocTitle true >>", "<< /Title (Report) >>",
       Rule::Title, {}},
  };
  for (const Row& row : rows) {
    Pdf pdf;
    pdf.catalog_extra = row.catalog;
    pdf.add("true");  // object 3, what a Marked reference points at
    // Without an Info text the trailer gets no Info entry at all, which differs from an empty
    // dictionary.
    if (!row.info.empty()) pdf.trailer_extra = "/Info " + Pdf::ref(pdf.add(row.info));
    pdf.page("");
    std::string text = pdf.text();
    const auto r = folium_a11y::check(folium_testing::open_text(text), Options{});
    EXPECT_EQ(messages(r, row.rule), row.found) << row.what;
    // One finding is enough to fail these rules, so the expected status can be derived from the
    // expected list.
    EXPECT_EQ(of(r, row.rule).status, row.found.empty() ? Status::Passed : Status::Failed) << row.what;
  }
}

TEST(Check, ALanguageTagIsLettersAndDigitsInHyphenatedParts) {
  struct Row {
    std::string_view text;
    bool tag;
  };
  // The first part is a short language code, or x or i, which need a further part: "x" alone is
  // refused and "x-klingon" accepted. Digits may stand in later parts ("es-419") but not make up
  // the first ("12-US"). The nine characters of "abcdefghi" are one too many. Empty parts,
  // underscores, accented letters and a trailing space are refused, and nothing is trimmed first.
  const std::vector<Row> rows = {
      {"en", true},           {"en-US", true},        {"pt-BR", true},      {"EN-us", true},
      {"zh-Hant-TW", true},   {"es-419", true},       {"x-klingon", true},  {"i-navajo", true},
      {"sgn-BE-FR", true},    {"de-CH-1901", true},   {"english!!", false}, {"english", false},
      {"e", false},           {"x", false},           {"en-", false},       {"-en", false},
      {"en--US", false},      {"en US", false},       {"12-US", false},     {"en-abcdefghi", false},
      {"", false},            {"pt_BR", false},       {"\u00e9n", false},   {"en-US ", false},
  };
  for (const Row& row : rows) EXPECT_EQ(folium_a11y::language_tag(row.text), row.tag) << row.text;
}

TEST(Check, ATitleKeptOnlyInTheXmpPacketPasses) {
  // Wraps the given markup in a minimal packet that declares the x, rdf and dc prefixes. The
  // markup goes in unescaped, so a row writes its own entities, such as &amp;.
  const auto packet = [](std::string_view title) {
    return "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" +
           std::string(title) + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
  };
  struct Row {
    const char* what;
    std::string xmp;
    std::optional<std::string> title;
  };
  // The x-default item wins even when it comes second, and its text is decoded and trimmed: "
  // Annual &amp; report " becomes "Annual & report". An entity declared in a document type yields
  // no title, and broken XML gives nothing rather than an error.
  const std::vector<Row> rows = {
      {"the default language's item",
       packet("<dc:title><rdf:Alt><rdf:li xml:lang=\"de\">Bericht</rdf:li>"
              "<rdf:li xml:lang=\"x-default\"> Annual &amp; report </rdf:li></rdf:Alt></dc:title>"),
       "Annual & report"},
      {"the first item without a default", packet("<dc:title><rdf:Alt><rdf:li xml:lang=\"de\">Bericht</rdf:li></rdf:Alt></dc:title>"), "Bericht"},
      {"a blank title", packet("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">  </rdf:li></rdf:Alt></dc:title>"), std::nullopt},
      {"no title", packet("<dc:creator>Ann</dc:creator>"), std::nullopt},
      {"a document type", "<!DOCTYPE x [<!ENTITY t \"Title\">]>" + packet("<dc:title>&t;</dc:title>"), std::nullopt},
      {"not XML", "<x:xmpmeta><dc:title>", std::nullopt},
  };
  for (const Row& row : rows) {
    Pdf pdf;
    const int meta = pdf.add(check_fixture::stream(row.xmp, "/Type /Metadata /Subtype /XML"));
    // There is no Info dictionary here, so a title can come only from the packet. DisplayDocTitle
    // is set to keep the finding about the window's title out of the list.
    pdf.catalog_extra = "/Metadata " + Pdf::ref(meta) + " /ViewerPreferences << /DisplayDocTitle true >>";
    pdf.page("");
    const auto doc = pdf.open();
    EXPECT_EQ(folium_a11y::xmp_title(doc), row.title) << row.what;
    const auto r = folium_a11y::check(doc, Options{});
    EXPECT_EQ(messages(r, Rule::Title),
              row.title ? std::vector<std::string>{} : std::vector<std::string>{"The document has no title"})
        << row.what;
  }
}

TEST(Check, BookmarksAreAskedOfMoreThanTwentyPagesOfTheWholeDocument) {
  struct Row {
    int pages;
    std::string outlines;
    std::vector<std::string> found;
  };
  // The limit lies between 20 and 21 pages. An outline dictionary without a First entry holds no
  // bookmarks and counts as none.
  const std::vector<Row> rows = {
      {20, "", {}},
      {21, "", {"21 pages and no bookmarks"}},
      {21, "/Outlines << /Type /Outlines >>", {"21 pages and no bookmarks"}},
      {21, "/Outlines << /First 3 0 R >>", {}},
  };
  for (const Row& row : rows) {
    Pdf pdf;
    pdf.catalog_extra = row.outlines;
    // Added before the pages so that it becomes object 3, which the last row's First refers to.
    pdf.add("<< /Title (One) >>");
    for (int i = 0; i < row.pages; ++i) pdf.page("");
    Options first_page;
    // Only the first page is selected, yet the message must say 21, so the count comes from the
    // document and not from the selection.
    first_page.pages = std::vector<std::size_t>{0};
    const auto r = folium_a11y::check(pdf.open(), first_page);
    EXPECT_EQ(messages(r, Rule::Bookmarks), row.found) << row.pages << row.outlines;
    if (!row.found.empty()) {
      const Finding& f = of(r, Rule::Bookmarks).findings.front();
      EXPECT_EQ(f.template_, "{n} pages and no bookmarks");
      // The number is kept as an argument beside the template, so that the sentence can be
      // translated without it.
      EXPECT_EQ(f.args.front().second, std::to_string(row.pages));
    }
  }
}

TEST(Check, ImageOnlyIsJudgedOnTheSelectedPages) {
  struct Row {
    const char* content;
    bool fails;
  };
  // Only a page that draws an image and no text fails; a page with just a line passes. The space
  // after \x7f is needed in C++ too, because the E of EI would otherwise be read as another hex
  // digit.
  const std::vector<Row> rows = {
      {"q 10 0 0 10 0 0 cm BI /W 1 /H 1 /CS /G /BPC 8 ID \x7f EI Q", true},
      {"0 0 m 10 10 l S", false},
      {"BI /W 1 /H 1 /CS /G /BPC 8 ID \x7f EI BT (a) Tj ET", false},
  };
  for (const Row& row : rows) {
    Pdf pdf;
    pdf.page(row.content);
    const auto r = folium_a11y::check(pdf.open(), Options{});
    EXPECT_EQ(of(r, Rule::ImageOnlyPdf).status, row.fails ? Status::Failed : Status::Passed)
        << row.content;
  }
}

TEST(Check, PagesAreWalkedInTheGivenOrderAndPagesPastTheEndDropped) {
  Pdf pdf;
  pdf.tag();
  for (int i = 0; i < 10; ++i) pdf.page("0 0 m 1 1 l S");
  Options some;
  // Page numbers here count from 0, while messages count from 1: 5 becomes "Page 6" and 2 becomes
  // "Page 3". The document has ten pages, so 99 is out of range.
  some.pages = std::vector<std::size_t>{5, 2, 99};
  const auto r = folium_a11y::check(pdf.open(), some);
  // Each page's line comes in page order; only the two selected pages were walked.
  EXPECT_EQ(messages(r, Rule::TaggedContent),
            (std::vector<std::string>{"Page 3: 1 untagged content item",
                                      "Page 6: 1 untagged content item"}));
  // The report keeps which pages it read, the one past the end left out.
  EXPECT_EQ(r.pages, (std::vector<std::size_t>{5, 2}));
  EXPECT_EQ(r.page_count, 10u);
  // Options without a page list select the whole document.
  EXPECT_EQ(folium_a11y::check(pdf.open(), Options{}).pages.size(), 10u);
  // A list that is set but empty differs from no list: it selects no page, so there is no content
  // to report.
  some.pages = std::vector<std::size_t>{};
  EXPECT_TRUE(folium_a11y::check(pdf.open(), some).result(Rule::TaggedContent)->findings.empty());
}

TEST(Check, ScreenReadersMustBeAllowedInAnEncryptedDocument) {
  Pdf pdf;
  pdf.page("BT (a) Tj ET");
  // A document without encryption restricts nothing. This part comes before the tool check so that
  // it also runs where qpdf is absent.
  EXPECT_EQ(of(folium_a11y::check(pdf.open(), {}), Rule::AccessibilityPermissionFlag).status,
            Status::Passed);
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  struct Row {
    const char* flag;
    bool fails;
  };
  for (const Row row : {Row{"--accessibility=n", true}, Row{"--accessibility=y", false}}) {
    // The empty first password is the user's, which lets the document open below without one. qpdf
    // asks for --allow-weak-crypto before it writes this older kind of 128-bit encryption.
    const std::string locked = folium_testing::qpdf_rewrite(
        pdf.text(), {"--allow-weak-crypto", "--encrypt", "", "owner", "128", row.flag, "--"});
    ASSERT_FALSE(locked.empty());
    auto doc = folium_cos::document::Document::open(
        folium_cos::bytes::make_buffer(folium_testing::bytes_of(locked)));
    ASSERT_TRUE(doc) << doc.error().message();
    // Makes sure the file really is encrypted; otherwise the row that expects a pass would prove
    // nothing.
    ASSERT_TRUE(doc->security);
    const auto r = folium_a11y::check(*doc, {});
    EXPECT_EQ(messages(r, Rule::AccessibilityPermissionFlag),
              row.fails ? std::vector<std::string>{"The security settings don't allow screen "
                                                   "readers to read the text"}
                        : std::vector<std::string>{})
        << row.flag;
  }
}

TEST(Check, ARuleListsTwoHundredFindingsAndOneForTheRest) {
  Pdf pdf;
  pdf.tag();
  // Each page adds one finding, 250 in all: 200 are listed and the last entry stands for the other
  // 50, which makes 201.
  for (int i = 0; i < 250; ++i) pdf.page("0 0 m 1 1 l S");
  const auto r = folium_a11y::check(pdf.open(), {});
  const auto& tagged = of(r, Rule::TaggedContent);
  ASSERT_EQ(tagged.findings.size(), 201u);
  // The list keeps the first pages, not a sample, so index 199 is page 200.
  EXPECT_EQ(tagged.findings[199].message, "Page 200: 1 untagged content item");
  const Finding& more = tagged.findings.back();
  EXPECT_EQ(more.template_, "\u2026 and {n} more");
  EXPECT_EQ(more.message, "\u2026 and 50 more");
  // The closing entry speaks for many pages and therefore names none.
  EXPECT_FALSE(more.page);
  EXPECT_EQ(tagged.status, Status::Failed);
}

}  // namespace
