// The Accessibility tab: its summary, headers and comparison over hand-made reports, the
// rows drawn and clicked as the inspector draws them, and the actions carried out on a
// document: a skipped rule, the fixes and the start view of another document.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dialogs/dialog_screen.hpp"
#include "../i18n_test_support.hpp"
#include "folium/a11y/finding_texts.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/a11y/panel.hpp"
#include "folium/ui/app/families.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/look/theme.hpp"
#include "screen_names.hpp"
#include "ui_harness.hpp"

namespace a11y_panel_test {

using folium_a11y::Category;
using folium_a11y::Finding;
using folium_a11y::Report;
using folium_a11y::Rule;
using folium_a11y::RuleResult;
using folium_a11y::Status;
using folium_ui::a11y_ui::A11yAction;
using folium_ui::a11y_ui::A11yState;
using namespace screen_test_names;
namespace a11y_ui = folium_ui::a11y_ui;

// Message and template hold the same text and there are no arguments, so the row's label is this
// string. Tests rely on that to look findings up by label.
Finding finding(std::optional<std::size_t> page,
                std::optional<folium_cos::object::ObjRef> element = std::nullopt) {
  Finding f;
  f.page = page;
  f.message = "Figure without alternate text";
  f.template_ = "Figure without alternate text";
  f.element = element;
  return f;
}

// Findings get the pages 0 to `findings` - 1. With the default of 0 even a failed rule has an
// empty list, which is enough where only the status matters.
RuleResult result(Rule rule, Status status, std::size_t findings = 0) {
  RuleResult r;
  r.rule = rule;
  r.status = status;
  for (std::size_t i = 0; i < findings; ++i) r.findings.push_back(finding(i));
  return r;
}

// Every rule with `status`, then the given ones in their place.
Report report_of(Status status, const std::vector<RuleResult>& changed) {
  // Results stand at the index of their rule's enum value, and the replacement step depends on it.
  // If `changed` names a rule twice, the later entry wins.
  Report r;
  for (std::size_t i = 0; i < folium_a11y::RULE_COUNT; ++i)
    r.results.push_back(result(static_cast<Rule>(i), status));
  for (const RuleResult& c : changed) r.results[static_cast<std::size_t>(c.rule)] = c;
  return r;
}

// Covers the order of the summary lines, singular and plural, and which counts are left out when
// they are zero or outranked by others.
TEST(AccessibilityTab, SummaryLinesFollowTheFailedAndManualCounts) {
  const std::vector<Rule> manual = {Rule::LogicalReadingOrder, Rule::ScreenFlicker, Rule::Scripts,
                                    Rule::TimedResponses, Rule::TaggedMultimedia};
  const std::vector<Rule> failed = {Rule::Title, Rule::TaggedPdf, Rule::PrimaryLanguage};
  // `more` is taken by value, so `three_failed` stays intact when passed in. The results for
  // `rules` are appended after it and would win if both named the same rule.
  const auto with = [](Status base, const std::vector<Rule>& rules, Status status,
                       std::vector<RuleResult> more = {}) {
    for (Rule r : rules) more.push_back(result(r, status));
    return report_of(base, more);
  };
  std::vector<RuleResult> three_failed;
  for (Rule r : failed) three_failed.push_back(result(r, Status::Failed, 1));
  struct Row {
    const char* what;
    Report report;
    std::vector<std::string> lines;
  };
  // The skipped count appears only when no rule failed and none needs a manual check. In the
  // fourth row 31 of the 32 rules are skipped, yet "1 issue" is the only line; in the last row
  // nothing outranks the skipped rules, so "Skipped: 3" is shown.
  const std::vector<Row> rows = {
      {"five manual, none failed", with(Status::Passed, manual, Status::Manual),
       {"Needs manual check: 5"}},
      {"three failed, five manual", with(Status::Passed, manual, Status::Manual, three_failed),
       {"3 issues", "Needs manual check: 5"}},
      {"one failed", report_of(Status::Passed, {result(Rule::Title, Status::Failed, 1)}),
       {"1 issue"}},
      {"one failed with no manual",
       report_of(Status::Skipped, {result(Rule::Title, Status::Failed, 1)}), {"1 issue"}},
      {"neither failed nor manual",
       with(Status::Passed, {Rule::Title, Rule::Bookmarks, Rule::TabOrder}, Status::Skipped),
       {"Skipped: 3"}},
  };
  for (const Row& row : rows) EXPECT_EQ(a11y_ui::summary_lines(row.report), row.lines) << row.what;
}

// The number in a header counts failed rules, not findings: the figures rule fails with two
// findings and its category still reads "(1 issue)".
TEST(AccessibilityTab, CategoryHeadersCountTheirFailedRules) {
  const Report report = report_of(
      Status::Passed, {result(Rule::FiguresAlternateText, Status::Failed, 2),
                       result(Rule::Title, Status::Failed, 1), result(Rule::TabOrder, Status::Failed, 1),
                       result(Rule::TaggedPdf, Status::Skipped)});
  struct Row {
    Category category;
    std::string text;
    bool failed;
  };
  // A category without a failed rule shows its bare name, with no "(0 issues)" after it.
  const std::vector<Row> rows = {
      {Category::AlternateText, "Alternate Text (1 issue)", true},
      {Category::Tables, "Tables", false},
  };
  for (const Row& row : rows) {
    const auto header = a11y_ui::category_header(report, row.category);
    EXPECT_EQ(header.text, row.text);
    EXPECT_EQ(header.failed, row.failed) << row.text;
  }
  // Title and Tab order are counted where their rules belong, whichever that is.
  std::size_t in_headers = 0;
  // Adds up the failed rules over the categories without knowing where Title and Tab order belong.
  // The figures rule gives 1. The other two give 1 each in separate headers, or 2 together in one
  // header that doesn't end in "(1 issue)". Both ways the sum is 3, and the skipped Tagged PDF
  // rule must add nothing.
  for (std::size_t c = 0; c < folium_a11y::CATEGORY_COUNT; ++c) {
    const auto header = a11y_ui::category_header(report, static_cast<Category>(c));
    if (header.failed) in_headers += header.text.ends_with("(1 issue)") ? 1 : 2;
  }
  EXPECT_EQ(in_headers, 3u);
}

TEST(AccessibilityTab, CompareListsTheCountsAndOnlyTheRulesThatChanged) {
  // Four of the 32 rules fail here, which leaves 28 passed; two fail in the later report, which
  // leaves 30. Tagged PDF fails with one finding in both, so it must not get a line of its own.
  const Report before = report_of(
      Status::Passed, {result(Rule::Title, Status::Failed, 2), result(Rule::TaggedPdf, Status::Failed, 1),
                       result(Rule::PrimaryLanguage, Status::Failed, 1),
                       result(Rule::FiguresAlternateText, Status::Failed, 3)});
  const Report now = report_of(
      Status::Passed, {result(Rule::TaggedPdf, Status::Failed, 1),
                       result(Rule::FiguresAlternateText, Status::Failed, 1)});
  const std::vector<std::string> lines = a11y_ui::compare_lines(before, now);
  const std::vector<std::string> want = {
      "Passed: 28 \u2192 30",
      "Failed: 4 \u2192 2",
      "Needs manual check: 0 \u2192 0",
      "Skipped: 0 \u2192 0",
      "Primary language: Failed (1) \u2192 Passed (0)",
      "Title: Failed (2) \u2192 Passed (0)",
      "Figures alternate text: Failed (3) \u2192 Failed (1)",
  };
  // Fatal on purpose: the indexing below reaches `lines[6]` and would run past the end of a
  // shorter list.
  ASSERT_EQ(lines.size(), want.size());
  // The four count lines come first and are listed even when both sides are 0. The rule lines
  // after them are checked through `rule_name`.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[i], want[i]);
  // The rule lines come in report order, named as the checker names its rules.
  EXPECT_TRUE(lines[4].starts_with(std::string(folium_a11y::rule_name(Rule::PrimaryLanguage)) + ": Failed (1)"));
  EXPECT_TRUE(lines[5].starts_with(std::string(folium_a11y::rule_name(Rule::Title)) + ": Failed (2)"));
  // The status is Failed on both sides here. A different number of findings is enough for a rule
  // to count as changed.
  EXPECT_EQ(lines[6], std::string(folium_a11y::rule_name(Rule::FiguresAlternateText)) +
                          ": Failed (3) \u2192 Failed (1)");
}

TEST(AccessibilityTab, FixIsOfferedOnlyForFailedRulesWithAnAutomaticFix) {
  struct Row {
    Rule rule;
    Status status;
    bool enabled;
  };
  // Two conditions must hold together: Title passes the first but not the second once it has
  // passed, and Tagged PDF fails but has no automatic fix. The results carry no findings, so the
  // offer can't depend on them.
  const std::vector<Row> rows = {
      {Rule::Title, Status::Failed, true},          {Rule::Title, Status::Passed, false},
      {Rule::PrimaryLanguage, Status::Failed, true}, {Rule::TabOrder, Status::Failed, true},
      {Rule::TabOrder, Status::Skipped, false},      {Rule::TaggedPdf, Status::Failed, false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(a11y_ui::fix_enabled(result(row.rule, row.status)), row.enabled)
        << static_cast<int>(row.rule);
}

// The tab drawn on its own, as the inspector draws it.
struct Tab {
  Harness h{{420, 2400}};
  // Simulated time in seconds. It carries on from one `draw` to the next, so the harness sees a
  // clock that never runs backwards.
  double now = 0;
  A11yState state;
  // The document the tab is shown for. The panel uses a report only if the id stored with it
  // equals this one.
  folium_engine::DocId doc{1};
  // The last action the panel returned. It stays until a test resets it, so a test that expects no
  // action has to reset it first.
  std::optional<A11yAction> action;
  // Two frames per call: input handled in the first may change the state, and the second draws the
  // widgets that follow from it. Lookups after `draw` therefore see the settled tab.
  void draw() {
    for (int i = 0; i < 2; ++i) {
      now += 0.016;
      folium_ui::testing::frame(h, now, [&](Ui& ui) {
        folium_ui::panels::Column col(ui.child("tab", ui.rect()));
        auto a = a11y_ui::panel(col, folium_ui::theme::Tokens::get(ui.ctx()), state, doc);
        // Stored only when there is one; otherwise the empty result of the second frame would wipe
        // out an action returned by the first.
        if (a) action = std::move(a);
      });
    }
  }
  // Searches what has been drawn, so after a change to `state` or `doc` a `draw` must come before
  // the lookup.
  std::optional<WidgetNode> find(Role role, std::string_view label) {
    return h.ctx().registry().find(role, label);
  }
  // The frames needed for the click run through `draw`, so an action it causes ends up in
  // `action`.
  void click(std::string_view label) {
    folium_ui::testing::click_widget(h, Role::Button, label, [&] { draw(); });
  }
  // The rule's menu opened by a secondary click and the entry chosen.
  void menu(std::string_view row, std::string_view entry) {
    const auto n = find(Role::Button, row);
    // A fatal assertion leaves only this helper. The calling test carries on, so its own checks
    // must still make sense after a failure here.
    ASSERT_TRUE(n) << row;
    folium_ui::testing::click_over_frames(
        h, folium_ui::testing::centre(n->bounds),
        [&] { draw(); }, 1);
    const auto item = find(Role::MenuItem, entry);
    ASSERT_TRUE(item) << entry;
    // A disabled entry is not chosen, and the menu is left open. The caller can then inspect the
    // entry, and has to deal with the open menu before it clicks elsewhere.
    if (item->flags.disabled) return;
    // The queued click takes effect while the next frame is drawn, hence the `draw` right after
    // it.
    h.ctx().registry().queue({item->id, ActionKind::Click, {}});
    draw();
  }
  // Builds the label of a rule's row, such as "Title - Failed". The status is part of it, so a row
  // has to be looked up under a new label once its status changes.
  std::string row(Rule rule, Status status) {
    return std::string(folium_a11y::rule_name(rule)) + " - " +
           std::string(folium_a11y::status_word(status));
  }
};

TEST(AccessibilityTab, ARowMenuOpenedNearTheWindowsCornerStaysInsideIt) {
  Harness h{{400, 300}};
  // The entry with the empty label is not registered as a menu item, which is why three items are
  // expected from four entries.
  const std::array entries{
      folium_ui::panels::RowMenuEntry{"Fix", false}, folium_ui::panels::RowMenuEntry{"Skip Rule", true},
      folium_ui::panels::RowMenuEntry{"", false}, folium_ui::panels::RowMenuEntry{"Explain", true}};
  struct Row {
    const char* what;
    loom_ui::gui::Vec2 at;
  };
  // In the 400 by 300 window the first point leaves 10 to the right and 5 below, so a menu hung
  // from it would overrun both edges. The second leaves 20 below and overruns only the bottom; the
  // third has room both ways.
  for (const Row& row : std::vector<Row>{{"the bottom right corner", {390, 295}},
                                         {"the bottom edge", {20, 280}},
                                         {"the top left", {4, 4}}}) {
    bool open = true;
    for (int i = 0; i < 2; ++i)
      folium_ui::testing::frame(h, 0.016 * (i + 1), [&](Ui& ui) {
        (void)folium_ui::panels::row_menu(ui.ctx(), folium_ui::theme::Tokens::get(ui.ctx()),
                                          "menu-test", row.at, entries, open, true);
      });
    std::size_t items = 0;
    for (const WidgetNode& n : h.ctx().registry().last_frame()) {
      if (n.role != Role::MenuItem) continue;
      ++items;
      EXPECT_GE(n.bounds.x0, 0) << row.what << " " << n.label;
      EXPECT_GE(n.bounds.y0, 0) << row.what << " " << n.label;
      EXPECT_LE(n.bounds.x1, 400) << row.what << " " << n.label;
      EXPECT_LE(n.bounds.y1, 300) << row.what << " " << n.label;
    }
    // Without this count the bounds checks would pass just as well if no menu had been drawn at
    // all.
    EXPECT_EQ(items, 3u) << row.what;
    EXPECT_TRUE(h.ctx().registry().find(Role::MenuItem, "Fix")->flags.disabled);
  }
}

TEST(AccessibilityTab, StartViewUntilTheShownDocumentIsChecked) {
  Tab tab;
  tab.draw();
  EXPECT_TRUE(tab.find(Role::Label, "This document hasn't been checked yet."));
  tab.click("Check for accessibility");
  ASSERT_TRUE(tab.action);
  EXPECT_TRUE(std::holds_alternative<A11yAction::OpenOptions>(tab.action->what));
  // A report of another document leaves the start view.
  tab.state.report.emplace(folium_engine::DocId{2}, report_of(Status::Passed, {}));
  tab.draw();
  EXPECT_TRUE(tab.find(Role::Label, "This document hasn't been checked yet."));
}

TEST(AccessibilityTab, EveryCategoryIsDrawnAndRowsExpandOnlyWithFindings) {
  Tab tab;
  // With every rule skipped no category has a failure, so each header is the plain category name
  // and can be found by it.
  tab.state.report.emplace(tab.doc, report_of(Status::Skipped, {}));
  tab.draw();
  for (std::size_t c = 0; c < folium_a11y::CATEGORY_COUNT; ++c)
    EXPECT_TRUE(tab.find(Role::Button,
                         folium_a11y::category_name(static_cast<Category>(c))))
        << c;
  // All 32 rules are skipped and nothing outranks them, so the summary is this one line.
  EXPECT_TRUE(tab.find(Role::Label, "Skipped: 32"));

  Report report = report_of(Status::Passed, {});
  report.results[static_cast<std::size_t>(Rule::FiguresAlternateText)] =
      result(Rule::FiguresAlternateText, Status::Failed);
  // One finding for each kind of target: page 1 with an element, page 2 without one, and neither
  // page nor element.
  report.results[static_cast<std::size_t>(Rule::FiguresAlternateText)].findings = {
      finding(1, folium_cos::object::ObjRef{12, 0}), finding(2), finding(std::nullopt)};
  tab.state.report.emplace(tab.doc, report);
  tab.draw();
  // A passed rule has no findings: its label does not expand it, and its "Fix" is off.
  tab.click(tab.row(Rule::Title, Status::Passed));
  EXPECT_TRUE(tab.state.expanded.empty());
  tab.action.reset();
  tab.menu(tab.row(Rule::Title, Status::Passed), "Fix");
  EXPECT_TRUE(tab.find(Role::MenuItem, "Fix")->flags.disabled);
  EXPECT_FALSE(tab.action);
  // The menu is still open, as its disabled entry was not chosen. A primary press and release,
  // each followed by a draw, come before the next row is clicked.
  tab.h.press(0);
  tab.draw();
  tab.h.release(0);
  tab.draw();

  // The failed rule lists its findings: a tag, a page, and one that leads nowhere.
  tab.click(tab.row(Rule::FiguresAlternateText, Status::Failed));
  EXPECT_EQ(tab.state.expanded, std::set<Rule>{Rule::FiguresAlternateText});
  const auto findings = folium_ui::testing::widgets_of(tab.h, Role::Button,
                                                       "Figure without alternate text");
  // Three findings share this label, but the one with neither page nor element is not drawn as a
  // button.
  ASSERT_EQ(findings.size(), 2u);
  // Clicked by id, because the label is the same for both buttons and could not tell them apart.
  tab.h.ctx().registry().queue({findings[0].id, ActionKind::Click, {}});
  tab.draw();
  ASSERT_TRUE(tab.action);
  // This finding has both an element and a page. The element decides the kind of action, and the
  // page travels along with it.
  const auto* tag = std::get_if<A11yAction::ShowTag>(&tab.action->what);
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->element, (folium_cos::object::ObjRef{12, 0}));
  EXPECT_EQ(tag->page, std::optional<std::size_t>(1));
  tab.h.ctx().registry().queue({findings[1].id, ActionKind::Click, {}});
  tab.draw();
  const auto* page = std::get_if<A11yAction::GoToPage>(&tab.action->what);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->page, 2u);

  // Folding a category hides its rows, and the folding outlives the document shown.
  tab.click("Alternate Text (1 issue)");
  // The folded category is kept in the tab's state beside the report, not inside it. That is why
  // it survives the switch to document 9, which has no report, and back again.
  EXPECT_TRUE(tab.state.collapsed.contains(Category::AlternateText));
  EXPECT_FALSE(tab.find(Role::Button, tab.row(Rule::FiguresAlternateText, Status::Failed)));
  tab.doc = folium_engine::DocId{9};
  tab.draw();
  EXPECT_TRUE(tab.find(Role::Label, "This document hasn't been checked yet."));
  // The report was never dropped, only not shown. Going back to its own document id brings it up
  // again without a new check.
  tab.doc = tab.state.report->first;
  tab.draw();
  EXPECT_FALSE(tab.find(Role::Button, tab.row(Rule::FiguresAlternateText, Status::Failed)));
  EXPECT_TRUE(tab.find(Role::Button, "Alternate Text (1 issue)"));
}

TEST(AccessibilityTab, ExplainTogglesAndMovesAndSkipRuleLowersTheCounts) {
  Tab tab;
  tab.state.report.emplace(
      tab.doc, report_of(Status::Passed, {result(Rule::Title, Status::Failed, 1),
                                          result(Rule::TaggedPdf, Status::Failed, 1)}));
  tab.draw();
  const std::string title = tab.row(Rule::Title, Status::Failed);
  const std::string explanation(folium_a11y::rule_explanation(Rule::Title));
  tab.menu(title, "Explain");
  // A single value holds the explained rule, with `kNoRule` for none. Choosing Explain on the same
  // rule clears it, and choosing it on another rule replaces it, so at most one explanation is
  // open.
  EXPECT_EQ(tab.state.explained, static_cast<std::uint8_t>(Rule::Title));
  EXPECT_TRUE(tab.find(Role::Label, explanation));
  tab.menu(title, "Explain");
  EXPECT_EQ(tab.state.explained, A11yState::kNoRule);
  EXPECT_FALSE(tab.find(Role::Label, explanation));
  tab.menu(title, "Explain");
  tab.menu(tab.row(Rule::TaggedPdf, Status::Failed), "Explain");
  EXPECT_EQ(tab.state.explained, static_cast<std::uint8_t>(Rule::TaggedPdf));

  tab.menu(title, "Skip Rule");
  ASSERT_TRUE(tab.action);
  // The panel only reports what was chosen and leaves the report alone; the test then carries the
  // action out itself with `skip_rule`.
  const auto* skip = std::get_if<A11yAction::SkipRule>(&tab.action->what);
  ASSERT_TRUE(skip);
  EXPECT_EQ(skip->rule, Rule::Title);
  std::set<Rule> skipped;
  // Changes two things: the rule's status in the shown report, and the set of skipped rules, which
  // is kept apart from that report.
  a11y_ui::skip_rule(tab.state, skipped, Rule::Title);
  EXPECT_EQ(skipped, std::set<Rule>{Rule::Title});
  tab.draw();
  // Two rules had failed; with Title skipped only Tagged PDF is left.
  EXPECT_TRUE(tab.find(Role::Label, "1 issue"));
  const std::string now_skipped = tab.row(Rule::Title, Status::Skipped);
  ASSERT_TRUE(tab.find(Role::Button, now_skipped));
  // The earlier SkipRule action is still stored and would make the last check fail.
  tab.action.reset();
  tab.menu(now_skipped, "Skip Rule");
  EXPECT_TRUE(tab.find(Role::MenuItem, "Skip Rule")->flags.disabled);
  EXPECT_FALSE(tab.action);
}

TEST(AccessibilityTab, RulesExplanationsAndFindingsAreShownInTheUsersLanguage) {
  i18n_test::LanguageScope scope("pt-br");
  Tab tab;
  RuleResult figures = result(Rule::FiguresAlternateText, Status::Failed);
  // An outer template says where, an inner one says what, and both are filled from the same
  // arguments. Page index 1 is written as "2" in `{p}`, which gives "Elemento Figure na página 2:
  // sem texto alternativo".
  figures.findings = {
      Finding::nested(1, folium_a11y::finding_text::kElementOnPage, folium_a11y::finding_text::kNoAlt,
                      {{"{ty}", "Figure"}, {"{p}", "2"}}),
      Finding::nested(std::nullopt, folium_a11y::finding_text::kElement,
                      folium_a11y::finding_text::kHeadingSkips,
                      {{"{ty}", "H3"}, {"{n}", "3"}, {"{d}", "1"}}),
  };
  // Gives the first finding a target. The second has neither page nor element and is therefore
  // expected as a label, not a button.
  figures.findings[0].element = folium_cos::object::ObjRef{12, 0};
  RuleResult content = result(Rule::TaggedContent, Status::Failed);
  content.findings = {folium_a11y::Finding{}};
  content.findings[0].page = 0;
  content.findings[0].template_ = folium_a11y::finding_text::kUntaggedItems;
  content.findings[0].args = {{"{p}", "1"}, {"{n}", "4"}};
  // The message is English, yet the row is expected in Portuguese. The shown text must come from
  // the template and its arguments, not from here.
  content.findings[0].message = "Page 1: 4 untagged content items";
  tab.state.report.emplace(tab.doc, report_of(Status::Passed, {figures, content}));
  tab.draw();
  // Written out rather than built with `row`, so the expected translation is fixed by the test
  // itself.
  const std::string row = "Texto alternativo das figuras - Reprovado";
  ASSERT_TRUE(tab.find(Role::Button, row));
  EXPECT_TRUE(tab.find(Role::Button, "Cintilação da tela - Aprovado"));
  tab.click(row);
  EXPECT_TRUE(tab.find(Role::Button, "Elemento Figure na página 2: sem texto alternativo"));
  EXPECT_TRUE(tab.find(Role::Label,
                       "Elemento H3: H3 vem depois de um H1; os títulos não devem pular níveis"));
  tab.menu(row, "Explicar");
  EXPECT_TRUE(tab.find(Role::Label,
                       "Imagens precisam de um texto alternativo que as descreva ou devem ser "
                       "marcadas como decorativas. Adicione texto alternativo a cada figura."));
  tab.click("Conteúdo com tags - Reprovado");
  EXPECT_TRUE(tab.find(Role::Button, "Página 1: 4 itens de conteúdo sem tags"));
}

TEST(AccessibilityTab, TheSecondCheckShowsTheComparison) {
  Tab tab;
  tab.state.report.emplace(tab.doc, report_of(Status::Passed, {}));
  tab.draw();
  EXPECT_FALSE(tab.find(Role::Button, "Compare"));
  // Stored under the same document id as the current report. Title failed then and passes now,
  // which gives "Failed: 1 → 0".
  tab.state.previous.emplace(tab.doc,
                             report_of(Status::Passed, {result(Rule::Title, Status::Failed, 1)}));
  tab.draw();
  EXPECT_TRUE(tab.find(Role::Button, "Compare"));
  EXPECT_TRUE(tab.find(Role::Label, "Failed: 1 \u2192 0"));
  // The comparison is open as soon as there is an earlier report, so the first click on its header
  // folds it.
  tab.click("Compare");
  EXPECT_FALSE(tab.find(Role::Label, "Failed: 1 \u2192 0"));
}

struct Screen : folium_ui::testing::DialogScreen {
  folium_ui::Accessibility& a11y() { return folium_ui::accessibility_of(*app); }
  void check() {
    // With the options turned off, the report is there when the next call returns, and the tests
    // read it straight away.
    a11y().options.show_options = false;
    a11y().run_accessibility_check();
  }
};

// A blank page with no title, checked once.
struct AccessibilityTabActions : ::testing::Test {
  Screen s;
  // The document must be open before the check runs. The tests below use the report that this
  // leaves in the state.
  void SetUp() override {
    s.open(folium_testing::blank_pdf(), "Minutes.pdf");
    s.check();
  }
};

TEST_F(AccessibilityTabActions, TitleFixAppliesChecksAgainAndOpensTheDescription) {
  ASSERT_TRUE(s.a11y().state.report);
  // Makes sure the fix has something to do; on a page that already had a title the next check
  // would prove nothing.
  ASSERT_EQ(s.a11y().state.report->second.result(Rule::Title)->status, Status::Failed);
  s.a11y().carry_out(A11yAction{A11yAction::Fix{Rule::Title}});
  // The test does not start a check itself, so a passed status here means that carrying out the
  // fix also renewed the report.
  EXPECT_EQ(s.a11y().state.report->second.result(Rule::Title)->status, Status::Passed);
  ASSERT_TRUE(s.app->dialog.has_value());
  EXPECT_EQ(s.app->dialog->kind, folium_ui::DialogId{"Properties"});
  EXPECT_EQ(s.app->dialog->page, folium_ui::Dialog::on_page("Properties", "Description").page);
}

TEST_F(AccessibilityTabActions, PrimaryLanguageOpensAdvancedWithoutAnEdit) {
  // An edit would raise the document's generation, so an equal value afterwards shows that the fix
  // only led to the dialog and changed nothing.
  const auto generation = s.app->session.get(s.app->tabs[0]->view.doc)->generation;
  s.a11y().carry_out(A11yAction{A11yAction::Fix{Rule::PrimaryLanguage}});
  EXPECT_EQ(s.app->session.get(s.app->tabs[0]->view.doc)->generation, generation);
  ASSERT_TRUE(s.app->dialog.has_value());
  EXPECT_EQ(s.app->dialog->kind, folium_ui::DialogId{"Properties"});
  EXPECT_EQ(s.app->dialog->page, folium_ui::Dialog::on_page("Properties", "Advanced").page);
}

TEST_F(AccessibilityTabActions, SkippedRuleStaysSkippedAfterCheckAgain) {
  // Compared relative to this count, so the test doesn't depend on how many rules a blank page
  // fails.
  const std::size_t failed = s.a11y().state.report->second.count(Status::Failed);
  s.a11y().carry_out(A11yAction{A11yAction::SkipRule{Rule::Title}});
  // The count drops at once, before any new check.
  EXPECT_EQ(s.a11y().state.report->second.count(Status::Failed), failed - 1);
  // A new check would find the missing title again, so the skip has to be remembered outside the
  // report and applied to the new one.
  s.a11y().carry_out(A11yAction{A11yAction::CheckAgain{}});
  EXPECT_EQ(s.a11y().state.report->second.result(Rule::Title)->status, Status::Skipped);
  EXPECT_EQ(s.a11y().state.report->second.count(Status::Failed), failed - 1);
}

}  // namespace a11y_panel_test
