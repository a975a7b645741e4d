// The accessibility check as the window runs it: the options made into the check's, the
// notice, the report kept with the one before it, skipped rules, the saved HTML page, and
// the options dialog pressed through the widget registry.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../dialogs/dialog_screen.hpp"
#include "../i18n_test_support.hpp"
#include "folium/a11y/report.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/a11y/checker.hpp"
#include "folium/ui/app/families.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/ui/shared/right_panel.hpp"

namespace {

using folium_a11y::Rule;
using folium_a11y::Status;
using folium_ui::a11y_ui::CheckerOptions;
using loom_ui::gui::Role;
namespace pk = folium_ui::pickers;

// The dialog's range counts from 1 with both ends included, the check's page list from 0, so 3 to
// 5 becomes {2, 3, 4}. With all pages ticked the range is ignored and nullopt means the whole
// document. A range typed backwards, 5 to 3, keeps only its first page, and a start of 0 is read
// as page 1.
TEST(CheckerOptions, PageRangesBecomeTheCheckedPages) {
  struct Row {
    bool all;
    std::size_t from, to;
    std::optional<std::vector<std::size_t>> pages;
  };
  const std::vector<Row> rows = {
      {true, 3, 5, std::nullopt},
      {false, 3, 5, std::vector<std::size_t>{2, 3, 4}},
      {false, 5, 3, std::vector<std::size_t>{4}},
      {false, 0, 2, std::vector<std::size_t>{0, 1}},
  };
  for (const Row& r : rows) {
    CheckerOptions o;
    o.all_pages = r.all;
    o.page_from = r.from;
    o.page_to = r.to;
    const auto options = folium_ui::a11y_ui::check_options(o);
    EXPECT_EQ(options.pages, r.pages) << r.from << "-" << r.to;
    EXPECT_EQ(options.rules, folium_a11y::default_rules());
  }
}

// The results follow from holding the last page between 1 and the page count, then the first
// between 1 and the last: 8 to 3 of 10 becomes 3 to 3, and 7 to 9 of 5 becomes 5 to 5. With no
// pages at all both ends are still 1.
TEST(CheckerOptions, TheRangeIsClampedToTheDocument) {
  struct Row {
    std::size_t from, to, pages, want_from, want_to;
  };
  for (const Row r : {Row{7, 9, 5, 5, 5}, Row{8, 3, 10, 3, 3}, Row{0, 0, 4, 1, 1},
                      Row{2, 4, 0, 1, 1}, Row{2, 4, 10, 2, 4}}) {
    CheckerOptions o;
    o.page_from = r.from;
    o.page_to = r.to;
    folium_ui::a11y_ui::clamp_pages(o, r.pages);
    EXPECT_EQ(o.page_from, r.want_from) << r.from << " " << r.to << " of " << r.pages;
    EXPECT_EQ(o.page_to, r.want_to) << r.from << " " << r.to << " of " << r.pages;
  }
}

// report_name drops repeated .pdf endings, whatever their case, so Report.PDF.pdf leaves Report; a
// name without one is kept whole. Months and days are padded with zeros to two digits.
TEST(CheckerOptions, ReportNamesDatesAndSummaries) {
  using folium_ui::a11y_ui::report_name;
  EXPECT_EQ(report_name("Minutes.pdf"), "Minutes Accessibility Report.html");
  EXPECT_EQ(report_name("Report.PDF.pdf"), "Report Accessibility Report.html");
  EXPECT_EQ(report_name("notes.PDF"), "notes Accessibility Report.html");
  EXPECT_EQ(report_name("plain"), "plain Accessibility Report.html");
  EXPECT_EQ(folium_ui::a11y_ui::date_text(2027, 1, 2), "2027-01-02");
  EXPECT_EQ(folium_ui::a11y_ui::date_text(2031, 12, 31), "2031-12-31");
  struct Row {
    std::size_t failed, manual, skipped;
    std::string said;
  };
  // The summary names just the first count that isn't zero, in the order failed, manual, skipped:
  // {0, 5, 1} speaks of the 5 and leaves out the skipped one. One problem and two take different
  // sentences.
  const std::vector<Row> rows = {
      {1, 5, 1, "The checker found 1 problem which may prevent the document from being fully accessible."},
      {2, 5, 1, "The checker found 2 problems which may prevent the document from being fully accessible."},
      {0, 5, 1, "Needs manual check: 5"},
      {0, 0, 32, "Skipped: 32"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(folium_ui::a11y_ui::summary(r.failed, r.manual, r.skipped).shown(), r.said);
}

// A dialog screen whose file pickers are answered at once by the test. asked records the requests
// in order for tests that count them, and the answer is the folder dir, in which the report then
// gets its own file name.
struct CheckScreen : folium_ui::testing::DialogScreen {
  folium_testing::TempDir dir;
  std::vector<std::pair<pk::AskKind, folium_ui::FileDialogRequest>> asked;
  CheckScreen() {
    app->prefs.language = "en";
    auto& dialogs = folium_ui::file_dialogs_of(*app);
    dialogs.pickers.show = [this](pk::AskKind kind, const folium_ui::FileDialogRequest& request) {
      asked.emplace_back(kind, request);
      return pk::DialogAnswer{pk::DialogAnswer::State::Paths, {dir.path().string()}};
    };
    // Runs the picker's body on the calling thread, so no test has to wait for a worker. The tests
    // then call take_file_dialog_results to have the answer acted on before they look for the
    // file.
    dialogs.pickers.start =
        [](std::function<void()> body) -> std::expected<void, folium_engine::jobs::JobsError> {
      body();
      return {};
    };
  }
  folium_ui::Accessibility& a11y() { return folium_ui::accessibility_of(*app); }
  std::string notice() const { return app->notice.text.value_or(""); }
  // A frame of the inspector, whose Accessibility tab the check shows.
  void frame_panel() {
    for (int i = 0; i < 2; ++i) {
      now += 0.05;
      folium_ui::testing::frame(h, now, [&](loom_ui::gui::Ui& ui) { folium_ui::panels::right_panel(*app, ui); });
    }
  }
};

TEST(AccessibilityCheck, StartCheckingRunsTheCheckAndTellsWhatItFound) {
  CheckScreen s;
  const auto id = s.open(folium_testing::blank_pdf(1), "Untitled.pdf");
  s.command("a11y.check");
  ASSERT_TRUE(s.app->dialog.has_value());
  EXPECT_EQ(s.app->dialog->kind, folium_ui::DialogId{"AccessibilityOptions"});
  EXPECT_TRUE(s.shows("Checking Options (31 of 32 in all categories)"));
  // Start Checking clears this set, whereas a check run straight from the command keeps it, as the
  // next test shows.
  s.a11y().skipped_rules = {Rule::Title};
  s.click(Role::Button, "Start Checking");
  EXPECT_FALSE(s.app->dialog.has_value());
  ASSERT_TRUE(s.a11y().state.report.has_value());
  EXPECT_EQ(s.a11y().state.report->first, id);
  const auto& report = s.a11y().state.report->second;
  // Tagged PDF, Primary language and Title fail (the skipped rule was asked again).
  EXPECT_TRUE(s.a11y().skipped_rules.empty());
  EXPECT_EQ(report.result(Rule::Title)->status, Status::Failed);
  EXPECT_EQ(report.count(Status::Failed), 3u);
  EXPECT_EQ(s.notice(),
            "The checker found 3 problems which may prevent the document from being fully accessible.");
}

TEST(AccessibilityCheck, TheReportBeforeIsKeptOnlyForTheSameOptionsAndDocument) {
  CheckScreen s;
  s.open(folium_testing::blank_pdf(2), "a.pdf");
  auto& a = s.a11y();
  // With show_options off the command checks at once. The first check has no predecessor, the
  // second keeps it, and the third, run with one rule fewer, drops it.
  a.options.show_options = false;
  s.command("a11y.check");
  EXPECT_FALSE(s.app->dialog.has_value());
  EXPECT_FALSE(a.state.previous.has_value());
  s.command("a11y.check");
  EXPECT_TRUE(a.state.previous.has_value());
  a.options.rules.erase(Rule::Bookmarks);
  s.command("a11y.check");
  EXPECT_FALSE(a.state.previous.has_value());
  // A skipped rule stays skipped when the check runs again.
  a.skipped_rules = {Rule::TaggedPdf};
  s.command("a11y.check");
  // Both ways of leaving a rule out, skipped by hand and removed from the options, end in the same
  // status.
  EXPECT_EQ(a.state.report->second.result(Rule::TaggedPdf)->status, Status::Skipped);
  EXPECT_TRUE(a.state.report->second.result(Rule::TaggedPdf)->findings.empty());
  EXPECT_EQ(a.state.report->second.result(Rule::Bookmarks)->status, Status::Skipped);
  // The 31 default rules less Bookmarks make 30. TaggedPdf is still counted, because skipped_rules
  // is kept apart from the options.
  EXPECT_EQ(a.state.checked_with->rules.size(), 30u);
}

TEST(AccessibilityCheck, AnUnreadableDocumentIsToldAndNothingIsKept) {
  CheckScreen s;
  s.open(folium_testing::blank_pdf(1));
  // Dropping the editor leaves the document open in its tab but unreadable for editing, the state
  // the check has to refuse.
  s.app->session.get_mut(s.app->tabs[0]->view.doc)->editor.reset();
  s.a11y().options.show_options = false;
  s.command("a11y.check");
  EXPECT_EQ(s.notice(), "This document can't be checked: it couldn't be read for editing");
  EXPECT_FALSE(s.a11y().state.report.has_value());
}

TEST(AccessibilityCheck, ReportChecksFirstAndSavesThePageOnce) {
  CheckScreen s;
  s.open(folium_testing::blank_pdf(1), "Report.PDF.pdf");
  // The option and the command both call for a report, yet the picker is asked once, as the count
  // below shows.
  s.a11y().options.create_report = true;
  // a11y.report runs the check itself when there is no report yet, and does so without waiting for
  // the options dialog.
  s.command("a11y.report");
  ASSERT_TRUE(s.a11y().state.report.has_value());
  EXPECT_EQ(s.a11y().options.create_report, true);
  ASSERT_EQ(s.asked.size(), 1u);
  EXPECT_EQ(s.asked[0].second.title, "Save the accessibility report");
  folium_ui::file_dialogs_of(*s.app).take_file_dialog_results();
  const auto path = s.dir / "Report Accessibility Report.html";
  ASSERT_TRUE(std::filesystem::exists(path));
  const std::string page = folium_testing::read_file(path);
  EXPECT_EQ(page.rfind("<!doctype html>\n<html lang=\"en\">", 0), 0u);
  EXPECT_NE(page.find("<b>Report.PDF.pdf</b>"), std::string::npos);
  EXPECT_NE(page.find("<td>Tagged PDF</td><td class=\"Failed\">Failed</td>"), std::string::npos);
  // A second report of the same check asks again without checking again.
  s.command("a11y.report");
  EXPECT_EQ(s.asked.size(), 2u);
  // A second check with the same options would have moved the report to previous, so its absence
  // shows that nothing was checked again.
  EXPECT_FALSE(s.a11y().state.previous.has_value());
}

TEST(AccessibilityCheck, TheSavedReportSpeaksTheUsersLanguageDownToEachFinding) {
  // The scope is declared before the screen and so ends after it: the check, the page and the
  // assertions all run in Portuguese.
  i18n_test::LanguageScope scope("pt-br");
  CheckScreen s;
  s.open(folium_testing::blank_pdf(1), "Ata.pdf");
  s.a11y().options.show_options = false;
  s.command("a11y.report");
  folium_ui::file_dialogs_of(*s.app).take_file_dialog_results();
  const auto path = s.dir / "Ata Accessibility Report.html";
  ASSERT_TRUE(std::filesystem::exists(path));
  const std::string page = folium_testing::read_file(path);
  EXPECT_EQ(page.rfind("<!doctype html>\n<html lang=\"pt-br\">", 0), 0u);
  for (const char* said : {
           "<td>PDF marcado</td><td class=\"Failed\">Reprovado</td>",
           "<li>O documento não tem tags (árvore de estrutura)</li>",
           "<li>A janela mostra o nome do arquivo, não o título (Visualização inicial &gt; Mostrar)</li>",
           "<td>Ordem de leitura lógica</td><td class=\"Manual\">Requer verificação manual</td>",
           "<td>Contraste de cores</td><td class=\"Skipped\">Ignorado</td>",
       })
    EXPECT_NE(page.find(said), std::string::npos) << said;
  // No rule's English name and no finding's English sentence is left on the page.
  const auto& report = s.a11y().state.report->second;
  for (const auto& result : report.results) {
    if (result.rule == Rule::Scripts) continue;  // the same word in Portuguese
    // The cell tags around the name keep a match in running text or inside a longer name from
    // counting.
    EXPECT_EQ(page.find("<td>" + std::string(folium_a11y::rule_name(result.rule)) + "</td>"),
              std::string::npos)
        << folium_a11y::rule_name(result.rule);
    // The message is escaped as it would be in the page: an unescaped one with a < or & would not
    // be found there even if it had been left in English, and the test would pass without showing
    // anything.
    for (const auto& f : result.findings)
      EXPECT_EQ(page.find(folium_a11y::report::esc(f.message)), std::string::npos) << f.message;
  }
}

// The range is kept with the document it was set for. Checking the other tab brings all_pages back
// to true, and returning to the first restores page 1, so the range set for one doesn't narrow the
// check of the other.
TEST(AccessibilityCheck, ThePageRangeBelongsToItsDocumentAndIsNamedInThePanelAndReport) {
  CheckScreen s;
  auto& a = s.a11y();
  a.options.show_options = false;
  const auto one = s.open(folium_testing::blank_pdf(5), "one.pdf");
  a.options.all_pages = false;
  a.options.page_from = 1;
  a.options.page_to = 1;
  s.command("a11y.check");
  EXPECT_EQ(a.state.report->second.pages, std::vector<std::size_t>{0});
  // Another document opened is checked whole.
  const auto three = s.open(folium_testing::blank_pdf(3), "three.pdf");
  s.app->active_tab = 1;
  s.command("a11y.check");
  ASSERT_EQ(a.state.report->first, three);
  EXPECT_EQ(a.state.report->second.pages, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_TRUE(a.options.all_pages);
  s.frame_panel();
  EXPECT_TRUE(s.shows("Checked: All 3 pages"));
  a.options.create_report = true;
  s.command("a11y.report");
  folium_ui::file_dialogs_of(*s.app).take_file_dialog_results();
  EXPECT_NE(folium_testing::read_file(s.dir / "three Accessibility Report.html")
                .find("Pages checked: All 3 pages</p>"),
            std::string::npos);
  // The first keeps its own range.
  s.app->active_tab = 0;
  s.command("a11y.check");
  ASSERT_EQ(a.state.report->first, one);
  EXPECT_EQ(a.state.report->second.pages, std::vector<std::size_t>{0});
  s.frame_panel();
  EXPECT_TRUE(s.shows("Checked: Page 1 of 5"));
  s.command("a11y.report");
  folium_ui::file_dialogs_of(*s.app).take_file_dialog_results();
  EXPECT_NE(folium_testing::read_file(s.dir / "one Accessibility Report.html")
                .find("Pages checked: Page 1 of 5</p>"),
            std::string::npos);
}

TEST(AccessibilityCheck, AReportIntoAMissingFolderNamesTheFolder) {
  CheckScreen s;
  s.open(folium_testing::blank_pdf(1), "Minutes.pdf");
  const auto missing = s.dir / "missing";
  // Answers with a folder that was never created, so the failure comes at writing and not at
  // asking.
  folium_ui::file_dialogs_of(*s.app).pickers.show = [&](pk::AskKind, const folium_ui::FileDialogRequest&) {
    return pk::DialogAnswer{pk::DialogAnswer::State::Paths, {missing.string()}};
  };
  s.a11y().options.show_options = false;
  s.command("a11y.report");
  folium_ui::file_dialogs_of(*s.app).take_file_dialog_results();
  EXPECT_TRUE(s.notice().starts_with(
      "Couldn't write " + (missing / "Minutes Accessibility Report.html").string() + ": "))
      << s.notice();
}

TEST(AccessibilityOptionsDialog, KeepsItsPlaceWhenTheCategoryChanges) {
  CheckScreen s;
  s.open(folium_testing::blank_pdf(2));
  // A reference to the live options: the open dialog draws from what the test writes here once
  // settle has run.
  auto& o = s.a11y().options;
  s.command("a11y.check");
  // The position is copied before the categories change. They hold different numbers of rules, so
  // a dialog that took its height from the list would move this button.
  const auto start = s.node(Role::Button, "Start Checking").bounds;
  for (std::size_t c = 0; c < folium_a11y::CATEGORY_COUNT; ++c) {
    o.category = static_cast<std::uint8_t>(c);
    s.settle();
    s.settle();
    const auto now = s.node(Role::Button, "Start Checking").bounds;
    EXPECT_EQ(now.y0, start.y0) << c;
    EXPECT_EQ(now.x0, start.x0) << c;
  }
}

TEST(AccessibilityOptionsDialog, SaysWhichPagesTheCheckWillRead) {
  CheckScreen s;
  s.open(folium_testing::blank_pdf(9));
  auto& o = s.a11y().options;
  s.command("a11y.check");
  EXPECT_TRUE(s.shows("To check: All 9 pages"));
  // A single page left after narrowing takes the singular form, as 5 to 2 of 9 does; 4 to 40 ends
  // at page 9.
  struct Row {
    std::size_t from, to;
    const char* said;
  };
  // A range typed backwards or past the end is narrowed, and the dialog says to what.
  for (const Row& row : {Row{3, 5, "To check: Pages 3\u20135 of 9"}, Row{5, 2, "To check: Page 2 of 9"},
                         Row{4, 40, "To check: Pages 4\u20139 of 9"}}) {
    o.all_pages = false;
    o.page_from = row.from;
    o.page_to = row.to;
    s.settle();
    EXPECT_TRUE(s.shows(row.said)) << row.from << " " << row.to;
  }
}

TEST(AccessibilityOptionsDialog, ClampsThePagesAndEditsTheRulesOfOneCategory) {
  CheckScreen s;
  s.open(folium_testing::blank_pdf(5));
  auto& o = s.a11y().options;
  // Set before the dialog opens, past the five pages; the dialog writes the narrowed range back
  // into the options.
  o.page_from = 7;
  o.page_to = 9;
  s.command("a11y.check");
  s.settle();
  EXPECT_EQ(o.page_from, 5u);
  EXPECT_EQ(o.page_to, 5u);
  o.category = static_cast<std::uint8_t>(folium_a11y::Category::Forms);
  // Starting from no rules at all shows that Select All adds the two rules of the chosen category
  // and nothing from the others.
  o.rules.clear();
  s.settle();
  EXPECT_TRUE(s.shows("Checking Options (0 of 32 in all categories)"));
  s.click(Role::Button, "Select All");
  EXPECT_EQ(o.rules, (std::set<Rule>{Rule::TaggedFormFields, Rule::FieldDescriptions}));
  s.settle();
  EXPECT_TRUE(s.shows("Checking Options (2 of 32 in all categories)"));
  s.click(Role::CheckBox, "All form fields have description");
  EXPECT_EQ(o.rules, (std::set<Rule>{Rule::TaggedFormFields}));
  o.rules = folium_a11y::default_rules();
  o.category = static_cast<std::uint8_t>(folium_a11y::Category::Headings);
  s.settle();
  s.click(Role::Button, "Clear All");
  // Clear All touches the chosen category alone: the 31 default rules drop to 30.
  EXPECT_EQ(o.rules.size(), 30u);
  EXPECT_FALSE(o.rules.contains(Rule::AppropriateNesting));
  // Cancel keeps the changes and runs nothing.
  s.click(Role::Button, "Cancel");
  EXPECT_FALSE(s.app->dialog.has_value());
  EXPECT_EQ(o.rules.size(), 30u);
  EXPECT_FALSE(s.a11y().state.report.has_value());
}

TEST(AccessibilityOptionsDialog, IsRegisteredAndTheCommandsAreBuilt) {
  CheckScreen s;
  const folium_ui::CommandRegistry& commands = folium_ui::command_registry(*s.app);
  for (const char* id : {"a11y.check", "a11y.report"}) {
    EXPECT_TRUE(commands.has_action(id)) << id;
    EXPECT_FALSE(commands.is_not_built(id)) << id;
  }
  const auto* entry =
      folium_ui::dialogs::dialog_registry().find(folium_ui::DialogId{"AccessibilityOptions"});
  // Stops here on a missing entry, as the lines below read through the pointer.
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->bound);
  EXPECT_EQ(entry->width, 520);
}

}  // namespace
