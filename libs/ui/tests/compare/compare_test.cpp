// Comparing documents without a window: the older version's candidates in Compare Files,
// running the comparison on the session with the marks and notices it leaves, the marks of
// text and visual differences, and the Compare tab's hint, legend, rows and choices.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_services.hpp"
#include "../held_jobs.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/compare/compare_ui.hpp"
#include "folium/ui/compare/family.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/doc_view.hpp"
#include "screen_names.hpp"
#include "ui_harness.hpp"

namespace compare_family_tests {

using folium_compare::ChangeKind;
using namespace screen_test_names;
using folium_ui::Comparing;
namespace compare_ui = folium_ui::compare_ui;

std::string page_saying(std::string_view text) {
  const std::string content = "BT /F1 24 Tf 72 700 Td (" + std::string(text) + ") Tj ET";
  return folium_testing::helvetica_page_pdf(content);
}

// Documents opened into the fake session, each a tab in opening order; the last is active.
struct Rig {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  Comparing comparing{services};
  // The comparison's job is held until the test lets it run.
  folium_ui::testing::HeldJobs held{fake.jobs()};
  folium_ui::testing::Harness h{{900, 900}};
  double now = 0;

  DocId open(std::string name, std::string_view text = "hello world") {
    const std::string pdf = page_saying(text);
    auto id = fake.session_.open(std::move(name), std::nullopt, folium_testing::buffer_of(pdf),
                                 std::nullopt);
    EXPECT_TRUE(id);
    fake.tab_docs.push_back(*id);
    fake.active_doc = *id;
    return *id;
  }
  // "old.pdf" and "new.pdf", saying these texts, compared with the old one chosen.
  std::pair<DocId, DocId> compared(std::string_view old_text, std::string_view new_text) {
    const DocId old_id = open("old.pdf", old_text);
    const DocId new_id = open("new.pdf", new_text);
    comparing.compare_old = old_id;
    comparing.run_compare();
    finish();
    return {old_id, new_id};
  }
  // Runs the comparison's job, then takes its end as the next frame does.
  void finish() {
    held.run_all();
    comparing.poll();
  }
  void close(DocId id) {
    fake.session_.close(id);
    std::erase(fake.tab_docs, id);
  }
  folium_ui::dialogs::DialogOutcome dialog() {
    folium_ui::dialogs::DialogOutcome outcome;
    folium_ui::testing::frame(h, now += 0.05, [&](folium_ui::Ui& ui) {
      (void)comparing.body(ui, outcome);
    });
    return outcome;
  }
  std::optional<loom_ui::gui::WidgetNode> find(Role role, std::string_view label) {
    return h.ctx().registry().find(role, label);
  }
};

TEST(CompareFiles, TheOlderVersionIsChosenAmongTheOtherTabsInTheirOrder) {
  Rig r;
  const DocId a = r.open("a.pdf"), b = r.open("b.pdf");
  r.open("c.pdf");
  EXPECT_EQ(r.comparing.candidates(),
            (std::vector<compare_ui::Candidate>{{a, "a.pdf"}, {b, "b.pdf"}}));
  EXPECT_FALSE(r.dialog().close);
  EXPECT_EQ(r.comparing.compare_old, a);
  ASSERT_TRUE(r.find(Role::Button, "Old file:"));
  EXPECT_EQ(r.find(Role::Button, "Old file:")->value, "a.pdf");
  EXPECT_FALSE(r.find(Role::Button, "Compare")->flags.disabled);
  // The second chosen, then closed: the first again.
  r.comparing.compare_old = b;
  (void)r.dialog();
  EXPECT_EQ(r.find(Role::Button, "Old file:")->value, "b.pdf");
  r.close(b);
  (void)r.dialog();
  EXPECT_EQ(r.comparing.compare_old, a);
  EXPECT_EQ(r.find(Role::Button, "Old file:")->value, "a.pdf");
}

TEST(CompareFiles, WithoutAnotherDocumentNothingCanBeCompared) {
  Rig r;
  r.open("only.pdf");
  (void)r.dialog();
  EXPECT_FALSE(r.comparing.compare_old);
  EXPECT_EQ(r.find(Role::Button, "Old file:")->value, "Open the older version first");
  EXPECT_TRUE(r.find(Role::Button, "Compare")->flags.disabled);
  // On the home tab the dialog closes at once and compares nothing.
  r.fake.active_doc.reset();
  EXPECT_TRUE(r.dialog().close);
  r.comparing.run_compare();
  EXPECT_FALSE(r.comparing.state);
  EXPECT_TRUE(r.fake.notices.empty());
}

TEST(RunCompare, TheCountIsToldAndTheNewerVersionMarked) {
  struct Row {
    std::string_view old_text, new_text;
    std::string_view notice;
    std::size_t changes;
  };
  const Row rows[] = {
      {"hello world", "hello world", "The text is the same", 0},
      {"hello world", "hello earth", "1 difference found", 1},
      {"one two three four", "one 2 three 4", "{n} differences found", 2},
  };
  for (const Row& row : rows) {
    Rig r;
    const DocId old_id = r.open("old.pdf", row.old_text);
    // Unset: nothing happens.
    r.open("new.pdf", row.new_text);
    r.comparing.run_compare();
    EXPECT_FALSE(r.comparing.state);
    r.comparing.compare_old = old_id;
    r.comparing.run_compare();
    r.finish();
    ASSERT_TRUE(r.comparing.state) << row.new_text;
    EXPECT_EQ(r.fake.notices, std::vector<std::string>{std::string(row.notice)});
    EXPECT_EQ(r.comparing.state->comparison.changes.size(), row.changes);
    EXPECT_EQ(r.fake.panels, std::vector<folium_ui::RightPanel>{folium_ui::RightPanel::Compare});
    const auto& marks = r.comparing.tabs()[*r.fake.active_doc].compare_marks;
    EXPECT_EQ(marks, compare_ui::marks_of(r.comparing.state->comparison, r.comparing.state->visual));
    if (row.changes == 1) {
      ASSERT_FALSE(marks.empty());
      EXPECT_EQ(marks[0].colour, (std::array<std::uint8_t, 4>{51, 114, 242, 255}));
    }
  }
}

TEST(RunCompare, AComparisonThatCannotRunKeepsWhatWasThere) {
  Rig r;
  const auto [old_id, new_id] = r.compared("hello world", "hello earth");
  ASSERT_TRUE(r.comparing.state);
  const auto marks = r.comparing.tabs()[new_id].compare_marks;
  r.fake.notices.clear();
  r.close(old_id);
  r.comparing.run_compare();
  ASSERT_EQ(r.fake.notices.size(), 1u);
  EXPECT_EQ(r.fake.notices[0].find("difference"), std::string::npos) << r.fake.notices[0];
  ASSERT_TRUE(r.comparing.state);
  EXPECT_EQ(r.comparing.state->old_doc, old_id);
  EXPECT_EQ(r.comparing.tabs()[new_id].compare_marks, marks);
  // The tab's actions do nothing once the older version has gone.
  folium_ui::canvas::DocView view;
  view.doc = new_id;
  r.comparing.carry_out({compare_ui::CompareAction::Kind::Close, 0}, view);
  EXPECT_TRUE(r.comparing.state);
}

// The comparison runs on the jobs service: the frame thread only starts it, shows its
// progress on the newer version's tab, and takes its end; Cancel ends it with nothing
// changed, and a second comparison waits for the first.
TEST(RunCompare, RunsAsAJobWithProgressAndCancel) {
  Rig r;
  const DocId old_id = r.open("old.pdf", "hello world");
  const DocId new_id = r.open("new.pdf", "hello earth");
  r.comparing.compare_old = old_id;
  r.comparing.run_compare();
  EXPECT_EQ(r.held.held(), 1u);
  EXPECT_FALSE(r.comparing.state);
  EXPECT_TRUE(r.fake.notices.empty());
  EXPECT_EQ(r.comparing.running_on(new_id), "Comparing the versions… 0%");
  EXPECT_EQ(r.comparing.running_on(old_id), std::nullopt);
  ASSERT_TRUE(r.fake.progress);
  EXPECT_EQ(r.fake.progress->text, "Comparing the versions…");
  EXPECT_EQ(r.fake.progress->fraction, 0.0f);
  r.comparing.run_compare();
  EXPECT_EQ(r.fake.notices, std::vector<std::string>{"A comparison is already running"});
  EXPECT_EQ(r.held.held(), 1u);

  r.comparing.cancel();
  EXPECT_EQ(r.comparing.running_on(new_id), "Cancelling…");
  r.fake.notices.clear();
  r.finish();
  EXPECT_EQ(r.fake.notices, std::vector<std::string>{"Comparison cancelled"});
  EXPECT_FALSE(r.comparing.state);
  EXPECT_TRUE(r.comparing.tabs()[new_id].compare_marks.empty());
  EXPECT_FALSE(r.fake.progress);
  EXPECT_EQ(r.comparing.running_on(new_id), std::nullopt);

  // Started again and let run, it finishes as a comparison does.
  r.fake.notices.clear();
  r.comparing.run_compare();
  r.finish();
  EXPECT_EQ(r.fake.notices, std::vector<std::string>{"1 difference found"});
  ASSERT_TRUE(r.comparing.state);
  EXPECT_FALSE(r.comparing.tabs()[new_id].compare_marks.empty());

  // A version closed while the job ran leaves nothing behind.
  Rig closing;
  const DocId a = closing.open("old.pdf", "hello world");
  closing.open("new.pdf", "hello earth");
  closing.comparing.compare_old = a;
  closing.comparing.run_compare();
  closing.close(a);
  closing.finish();
  EXPECT_FALSE(closing.comparing.state);
  EXPECT_FALSE(closing.fake.progress);
}

folium_compare::Change replaced(std::uint32_t page, folium_compare::Rect rect) {
  folium_compare::Change c;
  c.kind = ChangeKind::Replaced;
  c.old_side.text = "world";
  c.new_side.text = "earth";
  c.new_side.page = page;
  c.new_side.rects = {rect};
  return c;
}

TEST(CompareMarks, VisualRegionsAreMarkedOnlyWhereNoTextMarkIs) {
  using folium_engine::VisualDifference;
  folium_compare::Comparison none;
  const std::vector<VisualDifference> regions{{0, {10, 10, 20, 20}}, {1, {5, 5, 6, 6}}};
  const auto only_visual = compare_ui::marks_of(none, regions);
  ASSERT_EQ(only_visual.size(), 2u);
  for (const auto& m : only_visual) EXPECT_EQ(m.colour, (std::array<std::uint8_t, 4>{240, 140, 26, 255}));
  folium_compare::Comparison one;
  one.changes = {replaced(0, {100, 100, 200, 120})};
  struct Row {
    VisualDifference region;
    bool marked;
  };
  const Row rows[] = {
      {{0, {110, 105, 150, 115}}, false},  // inside the replaced word
      {{0, {200, 120, 210, 130}}, false},  // touching its corner
      {{0, {201, 100, 210, 120}}, true},   // beside it
      {{1, {110, 105, 150, 115}}, true},   // the same place on another page
  };
  for (const Row& row : rows) {
    const auto marks = compare_ui::marks_of(one, std::vector<VisualDifference>{row.region});
    EXPECT_EQ(marks.size(), row.marked ? 2u : 1u) << row.region.page << "," << row.region.rect[0];
    EXPECT_EQ(marks[0].rect, (std::array<float, 4>{100, 100, 200, 120}));
  }
}

TEST(CompareRows, EachKindReadsItsOwnWay) {
  folium_compare::Change c = replaced(0, {});
  EXPECT_EQ(compare_ui::row_text(c), "\"world\" \u2192 \"earth\"");
  c.kind = ChangeKind::Inserted;
  EXPECT_EQ(compare_ui::row_text(c), "+ \"earth\"");
  c.kind = ChangeKind::Deleted;
  EXPECT_EQ(compare_ui::row_text(c), "\u2212 \"world\"");
}

// The tab drawn once over `state` for the document `shown`.
struct Tab {
  folium_ui::testing::Harness h{{420, 900}};
  std::optional<compare_ui::CompareAction> asked;
  folium_ui::testing::Painted painted;
  double now = 0;
  void draw(const std::optional<compare_ui::CompareState>& state, DocId shown) {
    folium_ui::testing::frame(h, now += 0.05, [&](folium_ui::Ui& ui) {
      painted = folium_ui::testing::painted_by(ui, [&] {
        folium_ui::panels::Column col(ui.child("tab", {0, 0, 400, 90000}));
        asked = compare_ui::panel(col, theme_tokens(ui), state, shown);
      });
    });
  }
  static folium_ui::theme::Tokens theme_tokens(folium_ui::Ui& ui) {
    return folium_ui::theme::Tokens::get(ui.ctx());
  }
  std::size_t buttons_starting(std::string_view prefix) {
    std::size_t n = 0;
    for (const auto& w : h.ctx().registry().last_frame())
      if (w.role == Role::Button && w.label.starts_with(prefix)) ++n;
    return n;
  }
};

TEST(CompareTab, TheHintTheEmptyListAndTheRows) {
  compare_ui::CompareState state;
  state.new_doc = DocId{7};
  state.old_doc = DocId{3};
  Tab tab;
  tab.draw(state, DocId{8});
  EXPECT_TRUE(tab.h.ctx().registry().find(
      Role::Label, "Compare this file with an older version: Compare files\u2026 in All tools."));
  tab.draw(std::nullopt, DocId{7});
  EXPECT_TRUE(tab.h.ctx().registry().find(
      Role::Label, "Compare this file with an older version: Compare files\u2026 in All tools."));
  tab.draw(state, DocId{7});
  EXPECT_TRUE(tab.h.ctx().registry().find(Role::Label, "No differences in the text."));
  for (std::string_view b : {"Mark as comments", "Report\u2026", "Clear"})
    EXPECT_TRUE(tab.h.ctx().registry().find(Role::Button, b)) << b;
  // A deletion on the first page, beside a red bar.
  folium_compare::Change gone = replaced(0, {});
  gone.kind = ChangeKind::Deleted;
  state.comparison.changes = {gone};
  tab.draw(state, DocId{7});
  EXPECT_TRUE(tab.h.ctx().registry().find(Role::Label, "Deleted \u00b7 page 1"));
  EXPECT_TRUE(tab.painted.has({229, 63, 63, 255}));
  EXPECT_TRUE(tab.h.ctx().registry().find(Role::Label, "1 Deleted"));
  EXPECT_FALSE(tab.h.ctx().registry().find(Role::Label, "No differences in the text."));
}

TEST(CompareTab, AtMostTwoThousandRowsAndAClickSelectsOne) {
  compare_ui::CompareState state;
  state.new_doc = DocId{7};
  for (std::uint32_t i = 0; i < 2500; ++i) {
    folium_compare::Change c = replaced(i / 100, {});
    c.old_side.text = "w" + std::to_string(i);
    state.comparison.changes.push_back(c);
  }
  Tab tab;
  tab.draw(state, DocId{7});
  EXPECT_EQ(tab.buttons_starting("\"w"), compare_ui::kMaxRows);
  const auto row = tab.h.ctx().registry().find(Role::Button, "\"w1234\" \u2192 \"earth\"");
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->flags.selected);
  tab.h.ctx().registry().queue({row->id, loom_ui::gui::ActionKind::Click, {}});
  tab.draw(state, DocId{7});
  ASSERT_TRUE(tab.asked);
  EXPECT_EQ(*tab.asked, (compare_ui::CompareAction{compare_ui::CompareAction::Kind::Select, 1234}));
  state.selected = 1234;
  tab.draw(state, DocId{7});
  EXPECT_TRUE(tab.h.ctx().registry().find(Role::Button, "\"w1234\" \u2192 \"earth\"")->flags.selected);
}

// A difference in what a page shows is listed as the words' are, after them, in the visual
// colour, and a click selects it.
TEST(CompareTab, VisualDifferencesAreListedAfterTheWords) {
  compare_ui::CompareState state;
  state.new_doc = DocId{7};
  state.comparison.changes = {replaced(0, {})};
  state.visual = {{2, {10, 10, 50, 50}}, {4, {0, 0, 5, 5}}};
  Tab tab;
  tab.draw(state, DocId{7});
  EXPECT_TRUE(tab.h.ctx().registry().find(Role::Label, "Visual \u00b7 page 3"));
  EXPECT_TRUE(tab.h.ctx().registry().find(Role::Label, "Visual \u00b7 page 5"));
  EXPECT_TRUE(tab.painted.has({compare_ui::kVisualColour[0], compare_ui::kVisualColour[1],
                               compare_ui::kVisualColour[2], 255}));
  std::vector<loom_ui::gui::WidgetNode> rows;
  for (const auto& w : tab.h.ctx().registry().last_frame())
    if (w.role == Role::Button && w.label == "What the page shows differs here") rows.push_back(w);
  ASSERT_EQ(rows.size(), 2u);
  tab.h.ctx().registry().queue({rows[1].id, loom_ui::gui::ActionKind::Click, {}});
  tab.draw(state, DocId{7});
  ASSERT_TRUE(tab.asked);
  EXPECT_EQ(*tab.asked, (compare_ui::CompareAction{compare_ui::CompareAction::Kind::Select, 2}));
}

TEST(CompareTab, ARowTurnsTheViewToItsPageAndTheHeaderCountsTheChanges) {
  Rig r;
  const auto [old_id, new_id] = r.compared("one two three four", "one 2 three 4");
  ASSERT_TRUE(r.comparing.state);
  folium_ui::canvas::DocView view;
  view.doc = new_id;
  view.page_count = 1;
  EXPECT_EQ(r.comparing.count(view), 2u);
  folium_ui::canvas::DocView other;
  other.doc = old_id;
  EXPECT_EQ(r.comparing.count(other), std::nullopt);
  r.comparing.carry_out({compare_ui::CompareAction::Kind::Select, 1}, view);
  EXPECT_EQ(r.comparing.state->selected, 1u);
  EXPECT_EQ(view.page, 0u);
  // A visual difference is selected by its number after the words'; one past them is not.
  r.comparing.state->visual = {{0, {1, 1, 9, 9}}};
  r.comparing.carry_out({compare_ui::CompareAction::Kind::Select, 2}, view);
  EXPECT_EQ(r.comparing.state->selected, 2u);
  r.comparing.carry_out({compare_ui::CompareAction::Kind::Select, 3}, view);
  EXPECT_EQ(r.comparing.state->selected, 2u);
  // Mark as comments: one undo step on the newer version.
  r.fake.on_session = true;
  r.fake.notices.clear();
  r.comparing.carry_out({compare_ui::CompareAction::Kind::MarkDifferences, 0}, view);
  EXPECT_EQ(r.fake.notices, std::vector<std::string>{"Added {n} comments"});
  EXPECT_EQ(r.fake.session_.get(new_id)->editor->undo.size(), 1u);
  // The two changed words and the visual difference, each a comment.
  EXPECT_EQ(r.fake.session_.get(new_id)->info.annotations.size(), 3u);
  // The report opens as a new document.
  r.comparing.carry_out({compare_ui::CompareAction::Kind::Report, 0}, view);
  EXPECT_EQ(r.fake.created, std::vector<std::string>{"Compare Report.pdf"});
  r.comparing.carry_out({compare_ui::CompareAction::Kind::Close, 0}, view);
  EXPECT_FALSE(r.comparing.state);
}

}  // namespace compare_family_tests
