// The saved report: its fixed lines with an identity translation, escaping of every text
// taken from the document, and what an HTML parser sees in it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_fixture.hpp"
#include "folium/a11y/report.hpp"
#include "folium/testing/text_count.hpp"
#include "folium/testing/tools.hpp"

namespace {

using folium_a11y::Finding;
using folium_a11y::Report;
using folium_a11y::Rule;
using folium_a11y::RuleResult;
using folium_a11y::Status;
using folium_a11y::report::esc;
using folium_a11y::report::report_html;

// Checks the saved HTML report as text: summary, tables, findings, page ranges and the escaping of
// what comes from a document. The tests build reports by hand instead of running the checker,
// starting from all(), which gives every rule the same status, and then change single results by
// position. They pass same as the translation, so the English wording can be compared letter by
// letter. The last test hands a report full of markup to Python's HTML parser, which judges it
// independently of the string comparisons.
std::string_view same(std::string_view s) { return s; }

// Puts one result for each rule at the position of the rule's enum value, without findings. The
// tests rely on that order when they index results by a number or by a Rule cast to an index.
Report all(Status status) {
  Report r;
  for (std::size_t i = 0; i < folium_a11y::RULE_COUNT; ++i)
    r.results.push_back({{}, status, static_cast<Rule>(i)});
  return r;
}

// A passing report but for one finding of the field descriptions rule, naming `field` (on
// page 1) as the tooltip finding does.
Report with_field_finding(std::string field) {
  // The other rules pass, so the finding is the only one on the page.
  Report r = all(Status::Passed);
  Finding f;
  f.template_ = "Field \"{}\" on page {p} has no description (tooltip)";
  f.args = {{"{}", std::move(field)}, {"{p}", "1"}};
  // The message is filled in from the template and its arguments, so both must be set before this.
  // With the field "Name" it reads: Field "Name" on page 1 has no description (tooltip).
  f.message = folium_a11y::say(f.template_, f.args);
  // Replaces the whole entry, findings, status and rule together, so the rule named here has to be
  // the one that belongs at this position.
  r.results[18] = {{f}, Status::Failed, Rule::FieldDescriptions};
  return r;
}

using folium_testing::occurrences;

// The ampersand has to be replaced before the other characters: done last, it would turn the
// "&lt;" made from "<" into "&amp;lt;". Text that already looks escaped gets no special treatment,
// so "&amp;" becomes "&amp;amp;". As apostrophes stay, an attribute that holds escaped text needs
// double quotes.
TEST(ReportEsc, EscapesAmpersandFirstAndLeavesApostrophes) {
  struct Row {
    const char* in;
    const char* out;
  };
  for (const Row r : {Row{"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c'"}, Row{"&amp;", "&amp;amp;"},
                      Row{"plain", "plain"}, Row{"", ""}})
    EXPECT_EQ(esc(r.in), r.out) << r.in;
}

// Five rules are set to manual and one to skipped, which leaves 26 of the 32 passed.
TEST(ReportHtml, SummaryLinesFollowTheCounts) {
  Report passing = all(Status::Passed);
  for (Rule m : {Rule::LogicalReadingOrder, Rule::ScreenFlicker, Rule::Scripts, Rule::TimedResponses,
                 Rule::NavigationLinks})
    passing.results[static_cast<std::size_t>(m)].status = Status::Manual;
  passing.results[7].status = Status::Skipped;
  // Copied after the manual and skipped entries are set, so this report has them too and shows
  // that a failure decides the opening sentence over them.
  Report failed = passing;
  failed.results[2].status = Status::Failed;
  struct Row {
    const char* what;
    Report report;
    std::string line;
  };
  // The sentence follows the weightiest status: a failure first, then manual checks, and skipped
  // rules when there is nothing else to tell.
  const std::vector<Row> rows = {
      {"passing", passing, "<p>Needs manual check: 5</p>\n"},
      {"failed", failed,
       "<p>The checker found problems which may prevent the document from being fully "
       "accessible.</p>\n"},
      {"skipped", all(Status::Skipped), "<p>Skipped: 32</p>\n"},
  };
  for (const Row& row : rows) {
    const auto page = report_html(row.report, "a.pdf", "2027-01-02", "en", &same);
    EXPECT_NE(page.find(row.line), std::string::npos) << row.what;
  }
  const auto page = report_html(passing, "a.pdf", "2027-01-02", "en", &same);
  // The counts come in a fixed order and a zero is still printed: 5 + 1 + 26 + 0 = 32.
  EXPECT_NE(page.find("<ul>\n<li>Needs manual check: 5</li>\n<li>Skipped: 1</li>\n<li>Passed: "
                      "26</li>\n<li>Failed: 0</li>\n</ul>\n"),
            std::string::npos);
  // The class is the bare status name, while the cell shows the wording for the reader.
  EXPECT_NE(page.find("<td class=\"Manual\">Needs manual check</td>"), std::string::npos);
  // The closing tags and the line break are 15 characters, so a last match at size minus 15 means
  // that nothing follows them.
  EXPECT_EQ(page.rfind("</body></html>\n"), page.size() - 15);
  // With a start position of 0, rfind can match only at the very beginning, which makes this a
  // test of the prefix.
  EXPECT_EQ(page.rfind("<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>"
                       "Accessibility Report</title>\n<style>\n",
                       0),
            0u);
}

TEST(ReportHtml, EveryOwnWordIsOnThePage) {
  Report r = all(Status::Passed);
  // One failure puts the wording for failed reports on the page as well.
  r.results[2].status = Status::Failed;
  const auto page = report_html(r, "a.pdf", "d", "en", &same);
  for (std::string_view word : folium_a11y::report::kReportWords)
    EXPECT_NE(page.find(word), std::string::npos) << word;
}

TEST(ReportHtml, EveryCategoryHasItsTableEvenWhenEmpty) {
  // A report without results still prints the seven categories. The language code changes no
  // heading here, because the translation function is the identity.
  const auto page = report_html(Report{}, "a.pdf", "d", "pt-BR", &same);
  EXPECT_EQ(occurrences(page, "<table>"), 7u);
  EXPECT_EQ(occurrences(page, "<tr><td>"), 0u);
  for (const char* c : {"Document", "Page Content", "Forms", "Alternate Text", "Tables", "Lists",
                        "Headings"})
    EXPECT_NE(page.find(std::string("<h3>") + c + "</h3>"), std::string::npos) << c;
  // With every rule present there is one row for each of the 32 rules.
  EXPECT_EQ(occurrences(report_html(all(Status::Passed), "a", "d", "en", &same), "<tr><td>"), 32u);
}

// The field name already contains "&amp;" and must come out as "&amp;amp;", so the reader sees
// exactly what the document holds. The quotes of the template turn into &quot; too: the filled
// sentence is escaped, not just the argument.
TEST(ReportHtml, FindingsStayOnTheirRuleLineAndAreEscapedOnceMore) {
  const Report r = with_field_finding("a&amp;<b>");
  const auto page = report_html(r, "x", "d", "en", &same);
  EXPECT_NE(page.find("<tr><td>Field descriptions</td><td class=\"Failed\">Failed</td><td>All form "
                      "fields have description<ul><li>Field &quot;a&amp;amp;&lt;b&gt;&quot; on page 1 "
                      "has no description (tooltip)</li></ul></td></tr>\n"),
            std::string::npos)
      << page;
}

// Pages are stored from 0 and printed from 1.
TEST(ReportHtml, ThePagesCheckedAndWhereEachFailedItemIsAreNamed) {
  struct Row {
    const char* what;
    std::vector<std::size_t> pages;
    std::size_t count;
    std::string said;
  };
  // Neighbouring pages {1, 2} are joined to "2–3", and {4, 0, 2} is put in order as "1, 3, 5". The
  // word "All" is kept for documents of several pages: a single page that was checked reads "Page
  // 1 of 1".
  const std::vector<Row> rows = {
      {"the whole document", {0, 1, 2}, 3, "All 3 pages"},
      {"a run", {1, 2}, 3, "Pages 2\u20133 of 3"},
      {"one page", {0}, 3, "Page 1 of 3"},
      {"a single-page document", {0}, 1, "Page 1 of 1"},
      {"scattered", {4, 0, 2}, 9, "Pages 1, 3, 5 of 9"},
      {"none", {}, 3, "No pages"},
  };
  for (const Row& row : rows) {
    Report r = all(Status::Passed);
    r.pages = row.pages;
    r.page_count = row.count;
    // The helper and the report must agree, so the same expected text is looked for in both.
    EXPECT_EQ(folium_a11y::checked_pages(r, &same), row.said) << row.what;
    EXPECT_NE(report_html(r, "x", "d", "en", &same).find("Pages checked: " + row.said + "</p>"),
              std::string::npos)
        << row.what;
  }
  Report r = all(Status::Passed);
  Finding figure;
  figure.template_ = "Figure without alternate text";
  figure.message = "Figure without alternate text";
  // Index 2 is printed as page 3. The place in brackets is built from page and element, which the
  // message does not contain.
  figure.page = 2;
  figure.element = folium_cos::object::ObjRef{12, 0};
  // The copy keeps the page and the element. Its sentence already names the page through {p}, so
  // the brackets give only the tag and page 3 is not said twice.
  Finding named = figure;
  named.template_ = "Page {p}: a figure";
  named.args = {{"{p}", "3"}};
  named.message = "Page 3: a figure";
  r.results[19] = {{figure, named}, Status::Failed, Rule::FiguresAlternateText};
  const auto page = report_html(r, "x", "d", "en", &same);
  EXPECT_NE(page.find("<li>Figure without alternate text (page 3, tag 12 0 R)</li>"
                      "<li>Page 3: a figure (tag 12 0 R)</li>"),
            std::string::npos)
      << page;
}

// Every text a caller can hand in carries markup: field name, file name, date and language. The
// language also tries to close its attribute with a quote.
TEST(ReportHtml, DocumentTextsCannotAddMarkup) {
  if (!folium_testing::have_tool("python3")) GTEST_SKIP() << "python3 is not installed";
  const Report r = with_field_finding("<script>alert(\"&\")</script>");
  const auto page =
      report_html(r, "<script>x&\"y\"</script>.pdf", "<b>\"2027\"</b>", "en\"><script>", &same);
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "report.html", page);
  // Collects the names of all start tags and the pieces of text between tags. The parser decodes
  // entities, so the file name must turn up again as one unchanged piece.
  const std::string judge =
      "import html.parser,sys\n"
      "class P(html.parser.HTMLParser):\n"
      "  def __init__(s):\n"
      "    super().__init__(); s.tags=set(); s.texts=[]\n"
      "  def handle_starttag(s,t,a): s.tags.add(t)\n"
      "  def handle_data(s,d): s.texts.append(d)\n"
      "p=P(); p.feed(open(sys.argv[1],encoding='utf-8').read())\n"
      "print(' '.join(sorted(p.tags)))\n"
      "print('<script>x&\"y\"</script>.pdf' in p.texts)\n";
  folium_testing::write_file(dir / "judge.py", judge);
  const auto out = folium_testing::run_tool({"python3", (dir / "judge.py").string(),
                                             (dir / "report.html").string()});
  // Stops here when Python fails, so its error output is shown instead of a puzzling comparison of
  // empty text.
  ASSERT_EQ(out.exit_code, 0) << out.err;
  // The tag list has no script, so none of the texts handed in opened one; True says that the file
  // name survived as text.
  EXPECT_EQ(out.out, "b body br h1 h2 h3 head html li meta p style table td th title tr ul\nTrue\n");
}

}  // namespace
