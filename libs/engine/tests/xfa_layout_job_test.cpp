// A dynamic form's layout as a job of its own: the placeholder opens at once, the layout
// open reports its pages and stops when asked, gives up at the page limit with its reason,
// and its document takes the placeholder's place unless the user changed it meanwhile. The
// layout an added or removed row owes is made the same way, over a copy of the store.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/engine/run_javascript.hpp"
#include "folium/engine/xfa_layout_job.hpp"
#include "folium/xfa/form_tree.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "helpers.hpp"

namespace {

using namespace folium_engine;
using namespace folium_engine::test;

// A draw 0.01 inch wide of 200,000 characters: one character a line, past 500 pages.
std::string hostile_form() {
  return folium_testing::letter_form_pdf(
      "<draw name=\"d\" w=\"0.01in\"><value><text>" + std::string(200000, 'x') +
          "</text></value></draw>",
      "");
}

const std::string kTwoFields =
    "<field name=\"name\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field>"
    "<field name=\"city\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field>";

// The open of `bytes` as the layout job makes it: laid out, with `watch` asked at each page.
std::expected<folium_engine::Document, folium_render::OpenError> laid_open(
    const Session& s, const std::string& bytes, std::function<bool(std::size_t)> watch) {
  PreparedOpen prepared = s.prepare_open("form.pdf", "/tmp/form.pdf", std::nullopt);
  prepared.layout_watch = std::move(watch);
  return prepared.run(buffer_of(bytes));
}

std::vector<std::string> warnings_of(const folium_engine::Document& doc) {
  std::vector<std::string> out;
  for (const auto& w : doc.info.warnings) out.push_back(w.message());
  return out;
}

// The placeholder opens without laying the form out, and says a layout is owed; the layout
// open of a hostile form counts its pages up to the limit and gives up there with the
// limit's words, or stops at once when its watch says so.
TEST(XfaLayoutJob, TheLayoutGivesUpAtThePageLimitOrWhenStopped) {
  Session s = test_session();
  const std::string bytes = hostile_form();
  PreparedOpen placeholder = s.prepare_open("form.pdf", "/tmp/form.pdf", std::nullopt);
  placeholder.layout_later = true;
  auto shown = placeholder.run(buffer_of(bytes));
  ASSERT_TRUE(shown) << shown.error().message();
  EXPECT_TRUE(shown->layout_owed);
  EXPECT_FALSE(shown->xfa_report != nullptr);
  EXPECT_EQ(shown->info.pages.size(), 1u) << "the file's placeholder page";
  EXPECT_TRUE(warnings_of(*shown).empty());

  struct Case {
    std::size_t stop_at;  // the watch says stop once this many pages are made
    std::size_t last_seen;
    std::string warning;
  };
  const Case cases[] = {
      {1000, 500, "This dynamic XFA form could not be laid out: the form lays out to more than 500 pages"},
      {3, 3, "This dynamic XFA form could not be laid out: the layout was stopped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    std::size_t seen = 0;
    auto laid = laid_open(s, bytes, [&](std::size_t pages) {
      seen = pages;
      return pages < c.stop_at;
    });
    ASSERT_TRUE(laid) << laid.error().message();
    EXPECT_EQ(seen, c.last_seen);
    EXPECT_FALSE(laid->layout_owed);
    EXPECT_FALSE(laid->xfa_report != nullptr);
    EXPECT_EQ(warnings_of(*laid), std::vector<std::string>{c.warning});
  }
}

// The laid-out document takes the placeholder's place under its identifier, its pages and
// report with it; a placeholder the user changed meanwhile keeps the change, and a document
// laid out already takes nothing.
TEST(XfaLayoutJob, TheLaidOutFormTakesThePlaceholdersPlaceUnlessItChanged) {
  Session s = test_session();
  const std::string bytes = folium_testing::letter_form_pdf(kTwoFields, "<name>Ann</name>");
  PreparedOpen placeholder = s.prepare_open("form.pdf", "/tmp/form.pdf", std::nullopt);
  placeholder.layout_later = true;
  auto id = s.adopt(placeholder.run(buffer_of(bytes)));
  ASSERT_TRUE(id);
  folium_engine::Document* shown = s.get_mut(*id);
  ASSERT_TRUE(shown && shown->layout_owed);
  const std::uint64_t at = shown->generation;

  auto changed = laid_open(s, bytes, {});
  ASSERT_TRUE(changed);
  shown->generation += 1;
  EXPECT_FALSE(take_layout(*shown, at, std::move(*changed)));
  EXPECT_TRUE(shown->layout_owed);
  shown->generation -= 1;

  std::size_t pages_seen = 0;
  auto laid = laid_open(s, bytes, [&](std::size_t pages) {
    pages_seen = pages;
    return true;
  });
  ASSERT_TRUE(laid);
  EXPECT_EQ(pages_seen, 0u) << "asked before the first page, which is the last";
  ASSERT_TRUE(take_layout(*shown, at, std::move(*laid)));
  EXPECT_EQ(s.get(*id), shown);
  EXPECT_EQ(shown->id, *id);
  EXPECT_GT(shown->generation, at);
  EXPECT_FALSE(shown->layout_owed);
  ASSERT_TRUE(shown->xfa_report != nullptr);
  EXPECT_EQ(shown->xfa_report->fields, 2u);
  auto again = laid_open(s, bytes, {});
  ASSERT_TRUE(again);
  EXPECT_FALSE(take_layout(*shown, shown->generation, std::move(*again)));
}


// ---- The layout an edit owes ----

std::string button(const std::string& name, const std::string& source) {
  return "<field name=\"" + name + "\" w=\"1in\" h=\"20pt\"><ui><button/></ui><caption><value><text>" +
         name + "</text></value></caption><event activity=\"click\"><script "
         "contentType=\"application/x-formcalc\">" + source + "</script></event></field>";
}

// A table of rows (a label and an item each), under a page subform bound with match="none".
std::string rows_form(const std::string& row_extra, const std::string& buttons, const std::string& data) {
  return folium_testing::letter_form_pdf(
      "<subform name=\"Page1\" layout=\"tb\" w=\"7in\"><bind match=\"none\"/>"
      "<subform name=\"table\" layout=\"tb\"><subform name=\"Row1\" layout=\"tb\">"
      "<occur min=\"1\" max=\"-1\"/>" + row_extra +
          "<field name=\"item\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui></field></subform></subform>" +
          buttons + "</subform>",
      data);
}

// The values of the document's item fields, in field order.
std::vector<std::string> items(const Session& s, DocId id) {
  std::vector<std::string> out;
  for (const auto& f : *s.get(id)->fields)
    if (f.name.find("item") != std::string::npos) out.push_back(f.value.empty() ? "" : f.value.front());
  return out;
}

std::size_t data_rows(const Session& s, DocId id) {
  const auto tree = folium_xfa::script::data_of(s.get(id)->editor->store);
  return tree ? tree->count({{"form1", 0}, {"table", 0}}, "Row1") : 0;
}

// The owed layout of `id` made at once, as the job makes it.
RelayoutTaken lay_out_owed(Session& s, DocId id, const std::function<bool(std::size_t)>& watch = {}) {
  auto owed = owed_layout(s, id);
  EXPECT_TRUE(owed.has_value());
  if (!owed) return RelayoutTaken::Stale;
  const std::uint64_t at = owed->generation;
  return take_relayout(s, id, at, std::move(*owed).run(watch));
}

void press(Session& s, DocId id, const std::string& name) {
  auto pressed = run_javascript(s, id, "", name);
  ASSERT_TRUE(pressed) << pressed.error().message();
  EXPECT_FALSE(pressed->error.has_value()) << *pressed->error;
}

// "Add row" writes the data at once, one undo step, and leaves the layout owed with the pages
// as they were; the job's layout then draws the new row in place, without a step of its own.
// A layout taken before another press is refused as stale, the press winning, and made again
// it draws every row; undo goes back to before the press.
TEST(XfaRelayoutJob, AnAddedRowIsDrawnByTheJobAfterTheEdit) {
  Session s = test_session();
  s.relayout_later = true;
  const DocId id = open_ok(s, rows_form("", button("add", "table._Row1.addInstance(1)"),
                                        "<table><Row1><item>first</item></Row1></table>"));
  ASSERT_TRUE(s.get(id)->template_);
  ASSERT_EQ(items(s, id), std::vector<std::string>{"first"});
  press(s, id, "add");
  const folium_engine::Document* doc = s.get(id);
  EXPECT_TRUE(doc->relayout_owed);
  EXPECT_EQ(doc->editor->undo.size(), 1u);
  EXPECT_EQ(data_rows(s, id), 2u) << "the data is written by the press";
  EXPECT_EQ(items(s, id).size(), 1u) << "the pages are those laid out before";
  ASSERT_EQ(lay_out_owed(s, id), RelayoutTaken::Taken);
  EXPECT_FALSE(doc->relayout_owed);
  EXPECT_EQ(items(s, id), (std::vector<std::string>{"first", ""}));
  EXPECT_EQ(doc->editor->undo.size(), 1u) << "the layout is part of the press's step";
  EXPECT_TRUE(doc->modified);

  auto owed_before = [&] {
    press(s, id, "add");
    return owed_layout(s, id);
  }();
  ASSERT_TRUE(owed_before);
  const std::uint64_t at = owed_before->generation;
  Relaid early = std::move(*owed_before).run({});
  press(s, id, "add");
  EXPECT_EQ(take_relayout(s, id, at, std::move(early)), RelayoutTaken::Stale);
  EXPECT_TRUE(doc->relayout_owed) << "still owed, made again from the document as it is";
  EXPECT_EQ(items(s, id).size(), 2u);
  ASSERT_EQ(lay_out_owed(s, id), RelayoutTaken::Taken);
  EXPECT_EQ(items(s, id).size(), 4u);
  EXPECT_EQ(data_rows(s, id), 4u);

  // The press whose layout was overtaken left a store never laid out: brought back by undo,
  // it owes its layout again; the laid-out store it gives way to is redone as it was.
  ASSERT_TRUE(s.undo(id));
  EXPECT_EQ(data_rows(s, id), 3u);
  EXPECT_TRUE(doc->relayout_owed);
  ASSERT_EQ(lay_out_owed(s, id), RelayoutTaken::Taken);
  EXPECT_EQ(items(s, id).size(), 3u);
  ASSERT_TRUE(s.redo(id));
  EXPECT_FALSE(doc->relayout_owed);
  EXPECT_EQ(items(s, id).size(), 4u);
  ASSERT_TRUE(s.undo(id));
  ASSERT_TRUE(s.undo(id));
  EXPECT_FALSE(doc->relayout_owed) << "the first press's store was laid out";
  EXPECT_EQ(items(s, id).size(), 2u);
}

// A removed row leaves the data at once; the fields of the rows laid out before do not put it
// back, neither in the press nor in a value typed before the layout came, and the job's
// layout draws the rows that are left, with their values.
TEST(XfaRelayoutJob, ARemovedRowStaysRemoved) {
  Session s = test_session();
  s.relayout_later = true;
  const DocId id = open_ok(
      s, rows_form("", button("drop", "table._Row1.removeInstance(1)"),
                   "<table><Row1><item>one</item></Row1><Row1><item>two</item></Row1>"
                   "<Row1><item>three</item></Row1></table>"));
  ASSERT_EQ(items(s, id), (std::vector<std::string>{"one", "two", "three"}));
  std::string first;
  for (const auto& f : *s.get(id)->fields)
    if (f.name.find("item") != std::string::npos && first.empty()) first = f.name;
  press(s, id, "drop");
  EXPECT_TRUE(s.get(id)->relayout_owed);
  EXPECT_EQ(data_rows(s, id), 2u);
  ASSERT_TRUE(s.apply(id, Edit::SetFieldValue{first, folium_forms::FieldValue::text("uno")}));
  EXPECT_EQ(data_rows(s, id), 2u) << "the old fields put no row back";
  ASSERT_EQ(lay_out_owed(s, id), RelayoutTaken::Taken);
  EXPECT_EQ(items(s, id), (std::vector<std::string>{"uno", "three"}));
  EXPECT_EQ(data_rows(s, id), 2u);
}

// Rows that each lay out to 60 pages, eleven asked for: the job gives up at 500 pages with the
// limit's words, and the press is undone, so that the pages and the data agree; the job's
// watch stopping it does the same with "the layout was stopped".
TEST(XfaRelayoutJob, TheJobGivesUpAtThePageLimitOrWhenStoppedAndKeepsTheForm) {
  struct Case {
    std::size_t stop_at;
    std::string said;
  };
  const Case cases[] = {{100000, "the form lays out to more than 500 pages"},
                        {120, "the layout was stopped"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Session s = test_session();
    s.relayout_later = true;
    const DocId id = open_ok(
        s, rows_form("<draw name=\"d\" w=\"0.01in\"><value><text>" + std::string(3600, 'x') +
                         "</text></value></draw>",
                     button("add", "table._Row1.setInstances(11)"),
                     "<table><Row1><item>first</item></Row1></table>"));
    const std::size_t pages = s.get(id)->info.pages.size();
    ASSERT_GT(pages, 50u);
    press(s, id, "add");
    EXPECT_EQ(data_rows(s, id), 11u);
    std::size_t seen = 0;
    EXPECT_EQ(lay_out_owed(s, id, [&](std::size_t made) {
                seen = made;
                return made < c.stop_at;
              }),
              RelayoutTaken::Failed);
    EXPECT_GT(seen, 100u);
    EXPECT_LE(seen, 500u);
    const folium_engine::Document* doc = s.get(id);
    EXPECT_FALSE(doc->relayout_owed);
    std::string said;
    for (const auto& e : doc->script_output.errors) said += e.text() + "\n";
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(doc->info.pages.size(), pages) << "the pages laid out before are kept";
    EXPECT_EQ(items(s, id), std::vector<std::string>{"first"});
    EXPECT_EQ(data_rows(s, id), 1u) << "the press is undone";
    EXPECT_TRUE(doc->editor->undo.empty());
    EXPECT_TRUE(doc->editor->redo.empty());
  }
}

}  // namespace
