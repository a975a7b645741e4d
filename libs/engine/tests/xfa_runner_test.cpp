// The XFA runner: scripts sent to the worker with a snapshot of the form, the bounds of a
// batch, the effects turned into data, overrides and field values, and what reaches the
// document when the runner flushes, lays the form out again and finishes.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/engine/xfa_fields.hpp"
#include "folium/engine/xfa_runner.hpp"
#include "folium/forms/forms.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "folium/xfa/overrides.hpp"
#include "folium/xfa/refresh.hpp"
#include "folium/xfa/xfa.hpp"
#include "xfa_form_fixture.hpp"

namespace {
namespace runner_test {

using folium_cos::document::Document;
using folium_engine::xfa::Changes;
using folium_engine::xfa::Runner;
using folium_engine::xfa::RunnerShared;
using folium_xfa::script::ScriptEvent;
namespace data = folium_xfa::data;

// A dynamic form: qty, a total calculated from it, a note, a check box, a push button and a
// repeating row of `initial_rows` instances where the data holds none.
std::string form_template(int initial_rows, const std::string& extra_calculate = {}) {
  // `extra_calculate` goes in right after total and before note, so a calculate script in it comes
  // after total's in form order. The test that reads total in a second calculation depends on this
  // place. Other fields may be passed too, as the radio group and list box are. The row subform
  // stays last, with no upper bound on its instances.
  return folium_testing::letter_form_opening() +
         "<field name=\"qty\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui></field>"
         "<field name=\"total\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui>"
         "<calculate><script contentType=\"application/x-formcalc\">qty * 2 + 1</script>"
         "</calculate></field>" +
         extra_calculate +
         "<field name=\"note\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui></field>"
         "<field name=\"agree\" w=\"1in\" h=\"20pt\"><ui><checkButton/></ui>"
         "<items><integer>1</integer><integer>0</integer></items></field>"
         "<field name=\"go\" w=\"1in\" h=\"20pt\"><ui><button/></ui></field>"
         "<subform name=\"row\" layout=\"tb\"><occur initial=\"" +
         std::to_string(initial_rows) +
         "\" max=\"-1\"/><field name=\"item\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui></field>"
         "</subform></subform></template>";
}

// total is left empty on purpose: with qty at 4 its calculation gives 4 * 2 + 1 = 9, so a 9 in the
// field or the data can only come from a script that ran. `extra` goes between total and note, in
// the same place the template puts its extra fields.
std::string form_data(int rows, const std::string& extra = {}) {
  std::string d =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
      "<qty>4</qty><total></total>" + extra + "<note>hello</note><agree>0</agree>";
  // Row i holds the item "r" followed by i, so one row gives "r0", the text the reset test expects
  // to find untouched. With `rows` at 0 there is no record, and the template's initial count
  // decides how many instances appear.
  for (int i = 0; i < rows; ++i) d += "<row><item>r" + std::to_string(i) + "</item></row>";
  return d + "</form1></xfa:data></xfa:datasets>";
}

std::string form_pdf(const std::string& xfa_template, const std::string& datasets) {
  return folium_testing::one_page_xfa_pdf(xfa_template, datasets);
}

// The form laid out into its document, and a runner over it.
struct Form : folium_engine::test::OpenedForm {
  // `extra` adds fields to the template and `extra_data` the elements that fill them; the names in
  // the two must agree for a field to open with a value.
  explicit Form(int initial_rows = 1, int data_rows = 1, const std::string& extra = {},
                const std::string& extra_data = {})
      : OpenedForm(form_pdf(form_template(initial_rows, extra), form_data(data_rows, extra_data))) {}
  // The runner works on this object's document and form and reports into its `output`, so the Form
  // has to outlive it. A budget of 0 counts as passed before the first script.
  Runner runner(std::uint64_t budget_ms = 3000) { return Runner(doc, form, shared, budget_ms); }
};

// Scripts are FormCalc unless the test changes `language` on the event it gets back, as the
// JavaScript cases further down do.
ScriptEvent event(std::string som, std::string activity, std::string source) {
  ScriptEvent e;
  e.som = std::move(som);
  e.activity = std::move(activity);
  e.source = std::move(source);
  e.language = folium_xfa::model::Language::FormCalc;
  return e;
}

// Null when the answer is another alternative, such as Skipped. The pointer leads into the answer,
// so the tests keep the answer in a local for as long as they read the outcome.
const folium_js::xfa::XfaOutcome* outcome_of(const folium_engine::xfa::ScriptAnswer& a) {
  return std::get_if<folium_js::xfa::XfaOutcome>(&a);
}

// Takes the runner by value because finishing uses it up: callers move it in and afterwards look
// only at the document and the output. An error from finish is recorded as a test failure and
// gives empty Changes, so the caller's remaining checks still run.
Changes finished(Runner r) {
  auto done = Runner::finish(std::move(r));
  if (auto* failed = std::get_if<folium_feature::AnyError>(&done)) {
    ADD_FAILURE() << failed->message();
    return {};
  }
  return std::get<Changes>(done);
}

// ---- Helpers ----

TEST(XfaRunnerHelpers, PlainSomDropsEveryBracketedPart) {
  // Nested brackets go as one part: "a[b[1]]c" gives "ac", not "a]c". A closing bracket with no
  // partner is dropped without eating what follows ("]x[" keeps its x), and an opening one that is
  // never closed takes the rest with it.
  const std::pair<const char*, const char*> cases[] = {
      {"form1[0].page[2].name[0]", "form1.page.name"}, {"a[0]]b", "ab"},
      {"a[b[1]]c", "ac"}, {"plain.text", "plain.text"}, {"", ""}, {"]x[", "x"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(folium_engine::xfa::plain_som(in), out) << in;
}

TEST(XfaRunnerHelpers, SplitInstanceTakesTheLastStepOff) {
  // The form here shows a single row, so "row[2]" names an instance that does not exist; the split
  // works on the steps of the name and still succeeds.
  Form f;
  const auto row = folium_engine::xfa::split_instance(*f.form, "form1[0].row[2]");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->parent_som, "form1[0]");
  EXPECT_EQ(row->parent_path, (data::DataPath{{"form1", 0}}));
  EXPECT_EQ(row->name, "row");
  EXPECT_EQ(row->index, 2U);
  // The root has no parent, which is a valid result with an empty SOM and an empty path. Only an
  // empty name gives no result at all.
  const auto top = folium_engine::xfa::split_instance(*f.form, "form1[0]");
  ASSERT_TRUE(top.has_value());
  EXPECT_EQ(top->parent_som, "");
  EXPECT_TRUE(top->parent_path.empty());
  EXPECT_EQ(top->name, "form1");
  EXPECT_FALSE(folium_engine::xfa::split_instance(*f.form, "").has_value());
}

TEST(XfaRunnerHelpers, ChangesInWords) {
  // The three numbers are values, rows and objects, in that order. A count of zero is left out
  // with its comma, 1 takes the singular, and all zeros give an empty text.
  const std::pair<Changes, const char*> cases[] = {
      {{1, 2, 0}, "1 field value, 2 added or removed rows"},
      {{0, 0, 0}, ""},
      {{2, 1, 1}, "2 field values, 1 added or removed row, 1 shown, hidden or locked object"},
      {{0, 0, 3}, "3 shown, hidden or locked objects"},
  };
  for (const auto& [c, words] : cases) EXPECT_EQ(c.describe(), words);
}

TEST(XfaRunnerHelpers, ResetTargetsMatchRunsOfNames) {
  // A target matches when its names, without brackets, outer blanks and a leading "$form" or
  // "xfa.form", stand next to each other in this order somewhere in the SOM. So "row" hits an item
  // two levels below it, "item.row" fails on order, and "rows" is not "row" because whole names
  // are compared. A target with no names left matches nothing here, although a script that resets
  // "" resets every field, as the resetData test shows.
  struct Case {
    const char* som;
    const char* target;
    bool hit;
  } cases[] = {
      {"form1[0].row[1].item[0]", "row", true},
      {"form1[0].a[0].row[3].deep[0].item[0]", "row", true},
      {"form1[0].row[1].item[0]", "item", true},
      {"form1[0].row[1].item[0]", " $form.row.item ", true},
      {"form1[0].row[1].item[0]", "xfa.form.form1.row", true},
      {"form1[0].row[1].item[0]", "row[0].item[0]", true},
      {"form1[0].row[1].item[0]", "$form.", false},
      {"form1[0].row[1].item[0]", "", false},
      {"form1[0].row[1].item[0]", "item.row", false},
      {"form1[0].rows[0].item[0]", "row", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Runner::reset_matches(c.som, c.target), c.hit) << c.som << " / " << c.target;
}

// ---- Running scripts ----

TEST(XfaRunner, BoundsSkipScriptsAndFinishSaysWhy) {
  // One case for each reason the runner stops. 2000 scripts is the most that run: with 2000
  // counted, the next is already refused. The budget is given in milliseconds but reported in
  // seconds, hence "0 seconds" for 0.
  struct Case {
    const char* what;
    std::uint64_t budget_ms;
    std::uint64_t already_run;
    bool stopped;
    std::string reason;
  } cases[] = {
      {"2000 scripts ran", 3000, 2000, false, "more than 2000 scripts ran"},
      {"the budget passed", 0, 0, false, "the scripts took more than 0 seconds"},
      {"one ran too long", 3000, 0, true, "one ran too long"},
  };
  for (const auto& c : cases) {
    Form f;
    // The stop flag lives in the shared state, not in the runner, so a runner made after it was
    // set refuses its first script.
    f.shared.stopped = c.stopped;
    Runner r = f.runner(c.budget_ms);
    // Sets the count directly, which spares the test 2000 real runs.
    r.set_scripts_run(c.already_run);
    EXPECT_TRUE(std::holds_alternative<folium_engine::xfa::Skipped>(
        r.run(event("form1[0].note[0]", "click", "xfa.host.beep()"), "")))
        << c.what;
    // Skipping is not a failure: `calculates` returns no error even though its script did not run.
    EXPECT_FALSE(r.calculates().has_value()) << c.what;
    // One for the click event and one for total's calculation, the only calculate script in this
    // form.
    EXPECT_EQ(r.skipped(), 2U) << c.what << ": the calculation is skipped too";
    EXPECT_TRUE(f.output.requests.empty()) << c.what;
    EXPECT_TRUE(finished(std::move(r)).empty()) << c.what;
    // The reason is reported when the runner finishes, in one line for both skipped scripts, so
    // the list does not fill with a line per script.
    EXPECT_EQ(f.output.errors,
              std::vector<std::string>{"The form's scripts were stopped: " + c.reason +
                                       "; 2 more were skipped"})
        << c.what;
    // total was empty in the data and no calculation filled it in; a 9 here would mean the bound
    // was passed over.
    EXPECT_EQ(f.field_value("total"), std::vector<std::string>{}) << c.what;
  }
}

TEST(XfaRunner, ClickOnlyRequestsAndBeep) {
  using folium_js::Request;
  namespace request = folium_js::request;
  // Printing, opening a link and moving the focus are honoured for the click activity and refused
  // for the others tried here, with a console line that names node and activity. A beep is let
  // through in a calculate or change script as well. Focus on a name that finds no field gives
  // neither a request nor a message.
  struct Case {
    const char* activity;
    const char* source;
    std::vector<Request> requests;
    std::vector<std::string> console;
  } cases[] = {
      {"change", "xfa.host.print()", {},
       {"form1[0].note[0] (change): a script may only print when a button is clicked; ignored"}},
      {"click", "xfa.host.print()", {request::Print{}}, {}},
      {"exit", "xfa.host.gotoURL(\"https://example.org\")", {},
       {"form1[0].note[0] (exit): a script may only open a link when a button is clicked; "
        "ignored"}},
      {"click", "xfa.host.gotoURL(\"https://example.org\")",
       {request::LaunchUrl{"https://example.org"}}, {}},
      {"calculate", "xfa.host.beep()", {request::Beep{}}, {}},
      {"change", "xfa.host.beep()", {request::Beep{}}, {}},
      {"click", "xfa.host.setFocus(\"nothing\")", {}, {}},
      {"click", "xfa.host.setFocus(qty)", {request::Focus{"qty"}}, {}},
      {"initialize", "xfa.host.setFocus(qty)", {},
       {"form1[0].note[0] (initialize): a script may only move the focus when a button is "
        "clicked; ignored"}},
  };
  for (const auto& c : cases) {
    Form f;
    Runner r = f.runner();
    const auto ran = r.run(event("form1[0].note[0]", c.activity, c.source), "");
    ASSERT_NE(outcome_of(ran), nullptr) << c.source;
    // A refused request does not fail the script: the outcome carries no error, and the refusal
    // goes to the console rather than the error list.
    EXPECT_FALSE(outcome_of(ran)->error.has_value()) << *outcome_of(ran)->error;
    EXPECT_EQ(f.output.requests, c.requests) << c.activity << " " << c.source;
    EXPECT_EQ(f.output.console, c.console) << c.activity << " " << c.source;
  }
}

TEST(XfaRunner, AFailingScriptAppliesNoneOfItsEffects) {
  Form f;
  Runner r = f.runner();
  // The first statement is valid and would set qty to 7; the script fails only at its third line.
  // That makes the test about effects being held back until the whole script has succeeded.
  const auto ran = r.run(event("form1[0].note[0]", "click", "qty = 7\nvar x = 1\nx.nosuch()"), "");
  ASSERT_NE(outcome_of(ran), nullptr);
  ASSERT_TRUE(outcome_of(ran)->error.has_value());
  ASSERT_EQ(f.output.errors.size(), 1U);
  EXPECT_TRUE(f.output.errors[0].starts_with("form1[0].note[0] (click): ")) << f.output.errors[0];
  // Nothing waits to be written either, so a later flush cannot bring the 7 in.
  EXPECT_TRUE(r.pending_values().empty());
  EXPECT_TRUE(finished(std::move(r)).empty());
  EXPECT_EQ(f.field_value("qty"), std::vector<std::string>{"4"});
}

TEST(XfaRunner, AFullErrorListCountsWhatItLeavesOut) {
  Form f;
  // 100 lines fill the list, so the next script error finds no room and is counted instead of
  // stored.
  f.output.errors.assign(100, "earlier");
  Runner r = f.runner();
  r.run(event("form1[0].note[0]", "click", "var x = 1\nx.nosuch()"), "");
  EXPECT_EQ(f.output.errors.size(), 100U);
  EXPECT_EQ(r.dropped(), 1U);
  // The closing note gets into the list although it is full; otherwise nobody would learn that
  // messages are missing.
  finished(std::move(r));
  EXPECT_EQ(f.output.errors.back(),
            "The form's scripts produced too much output; 1 more messages were left out");
}

// A form of 50 × 50 nested instances holding `fields` fields each, with a calculate script
// on every field when `scripted`.
std::string big_form_pdf(int fields, bool scripted) {
  // The 50 × 50 instances make 2500 copies of the inner fields. 80 fields give 200,000 field
  // objects, and the subforms around them push the form over the object limit. 9 scripted fields
  // give 22,500 events, over the event limit, with only about 25,000 objects.
  std::string inner;
  for (int i = 0; i < fields; ++i) {
    inner += "<field name=\"f" + std::to_string(i) + "\" w=\"1in\" h=\"12pt\">";
    if (scripted)
      inner += "<calculate><script contentType=\"application/x-formcalc\">1</script></calculate>";
    inner += "</field>";
  }
  const std::string t =
      "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">"
      "<subform name=\"form1\" layout=\"tb\"><subform name=\"a\" layout=\"tb\">"
      "<occur initial=\"50\" max=\"-1\"/><subform name=\"b\" layout=\"tb\">"
      "<occur initial=\"50\" max=\"-1\"/>" + inner +
      "</subform></subform></subform></template>";
  // The data holds no records, so the two initial counts of 50 decide the number of instances.
  return form_pdf(t, "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/"
                     "xfa-data/1.0/\"><xfa:data/></xfa:datasets>");
}

// The large form opened without laying it out.
struct BigForm : folium_engine::test::OpenedForm {
  BigForm(int fields, bool scripted)
      : OpenedForm(big_form_pdf(fields, scripted), folium_engine::test::Layout::AsWritten) {}
};

// Counts the node itself and everything below it. The recursion goes only as deep as the subforms
// are nested, however many instances there are.
std::size_t nodes_in(const folium_xfa::script::FormNode& node) {
  std::size_t n = 1;
  for (const auto& child : node.children) n += nodes_in(child);
  return n;
}

TEST(XfaRunner, ALargeFormIsCutAndSaysSoOncePerRunner) {
  // Compared word for word with the error list below, so a change to the runner's wording has to
  // be made here too.
  const std::string note =
      "The form has more than 200000 objects or 20000 scripted events; its scripts see only the "
      "first ones";
  struct Case {
    const char* what;
    int fields;
    bool scripted;
  } cases[] = {
      {"over 200,000 objects", 80, false},
      {"22,500 scripted events", 9, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BigForm f(c.fields, c.scripted);
    // Building the large live form twice takes seconds on a loaded machine under the
    // sanitizers; the budget here is not what the test is about, so it stays out of the way.
    Runner r(f.doc, f.form, f.shared, 600'000);
    {
      // The reference is kept inside this block because the data change that follows drops the
      // live form, and a reference held past it would dangle.
      const auto& live = r.live();
      EXPECT_TRUE(live.truncated);
      // Each case passes just one of the two limits, but both are checked every time: cutting for
      // one must not let the other through.
      EXPECT_LE(nodes_in(live.root), folium_xfa::script::kMaxFormNodes);
      EXPECT_LE(live.events.size(), folium_xfa::script::kMaxScriptEvents);
      EXPECT_FALSE(live.root.children.empty()) << "the first objects are kept";
    }
    // A data change drops the live form; built again, it is cut again and says nothing more.
    // (A value of a node no subform repeats: a record of "a" would make one instance of it.)
    r.data_op(data::Set{{{"form1", 0}, {"note", 0}}, "x"});
    EXPECT_TRUE(r.live().truncated);
    // A script sees the cut form and runs.
    const auto ran = r.run(event("form1[0]", "click", "1 + 1"), "");
    ASSERT_NE(outcome_of(ran), nullptr);
    EXPECT_FALSE(outcome_of(ran)->error.has_value()) << *outcome_of(ran)->error;
    // The live form has been cut twice by now, once before and once after the data change, yet the
    // note appears once per runner.
    EXPECT_EQ(std::count(f.output.errors.begin(), f.output.errors.end(), note), 1);
    EXPECT_EQ(f.output.errors.size(), 1U);
  }
  // A form within the bounds gives no note.
  BigForm small(2, true);
  // Two scripted fields make 5000 events and fewer than 8000 objects, well inside both limits.
  Runner r(small.doc, small.form, small.shared);
  EXPECT_FALSE(r.live().truncated);
  EXPECT_TRUE(small.output.errors.empty());
}

// A translation that marks what it was given: the notes must be said through their
// templates, never kept as finished English.
std::string_view marked(std::string_view english) {
  // A deque leaves its elements where they are when it grows at the end. A vector would move them,
  // and the views handed out earlier could point to freed text. Nothing is removed, so the views
  // hold until the program ends.
  static std::deque<std::string> kept;  // views into it stay valid
  kept.push_back("<" + std::string(english) + ">");
  return kept.back();
}

TEST(XfaRunner, ItsNotesKeepTheirKindsForTheScreens) {
  using folium_engine::xfa::RunnerNote;
  using K = folium_engine::xfa::RunnerNoteKind;
  // In `said` the angle brackets show what went through the translation. Nested ones, as in the
  // Stopped case, mean that the reason was translated on its own and then put into the translated
  // sentence; numbers and node names carry none because they are filled in as they are.
  struct Case {
    const char* what;
    K kind;
    std::string said;  // through `marked`
  } cases[] = {
      {"a change script asks to print", K::ClickPrint,
       "<form1[0].note[0] (change): a script may only print when a button is clicked; ignored>"},
      {"more than 50 layouts", K::Relayouts,
       "<The form's scripts asked to lay it out again more than 50 times; the form is laid out "
       "once more when they finish>"},
      {"2000 scripts ran", K::Stopped,
       "<The form's scripts were stopped: <more than 2000 scripts ran>; 1 more were skipped>"},
      {"the error list was full", K::TooMuchOutput,
       "<The form's scripts produced too much output; 1 more messages were left out>"},
      // The engine's own words pass through their frame as they are.
      {"a script threw", K::ScriptFailed, "<form1[0].note[0] (click): <TypeError: no total>>"},
      {"a script's loop ran past its budget", K::ScriptFailed,
       "<form1[0].note[0] (exit): <RuntimeLimitError: reached the maximum number of iteration "
       "loops on this execution>>"},
      {"a script printed past its cap", K::ScriptNoted,
       "<form1[0].note[0] (click): <the script printed more than 1000 console lines; 2 more "
       "were left out>>"},
  };
  for (const auto& c : cases) {
    Form f;
    Runner r = f.runner();
    if (c.kind == K::ClickPrint) r.run(event("form1[0].note[0]", "change", "xfa.host.print()"), "");
    // 50 layouts are carried out; the 51st request is the one that produces the note.
    if (c.kind == K::Relayouts)
      for (int i = 0; i < 51; ++i) r.relayout();
    if (c.kind == K::Stopped) {
      // With the count at its limit the next script is skipped, which gives the "1 more" in the
      // expected text.
      r.set_scripts_run(2000);
      r.run(event("form1[0].note[0]", "click", "xfa.host.beep()"), "");
    }
    // `event` makes FormCalc events; this takes a copy and switches it to JavaScript.
    const auto javascript = [](ScriptEvent e) {
      e.language = folium_xfa::model::Language::JavaScript;
      return e;
    };
    // Two cases share the kind ScriptFailed, so the activity in the expected text tells them
    // apart: "exit" runs the endless loop, the other throws. A new case of this kind whose text
    // contains "exit" would run the loop as well.
    if (c.kind == K::ScriptFailed && c.said.find("exit") != std::string::npos)
      r.run(javascript(event("form1[0].note[0]", "exit", "for (;;) {}")), "");
    else if (c.kind == K::ScriptFailed)
      r.run(javascript(event("form1[0].note[0]", "click", "throw new TypeError('no total')")), "");
    // 1002 lines against a cap of 1000 leave 2 out, the number in the expected text.
    if (c.kind == K::ScriptNoted)
      r.run(javascript(event("form1[0].note[0]", "click",
                             "for (var i = 0; i < 1002; ++i) console.println(i)")),
            "");
    if (c.kind == K::TooMuchOutput) {
      f.output.errors.assign(100, "earlier");
      r.run(event("form1[0].note[0]", "click", "var x = 1\nx.nosuch()"), "");
    }
    // Finishing comes before the check because the notes about stopped scripts and left-out
    // messages are written only then.
    finished(std::move(r));
    // A refused request is told on the console; the other kinds go to the error list.
    const auto& lines = c.kind == K::ClickPrint ? f.output.console : f.output.errors;
    ASSERT_FALSE(lines.empty()) << c.what;
    const auto* note = lines.back().note();
    ASSERT_NE(note, nullptr) << c.what << ": " << lines.back();
    // The note is kept as a typed value, so a screen can ask for its kind instead of searching the
    // English words.
    const auto* typed = note->get_if<RunnerNote>();
    ASSERT_NE(typed, nullptr) << c.what;
    EXPECT_EQ(typed->kind(), c.kind) << c.what;
    // The values fill the translated template; a reason is translated too.
    EXPECT_EQ(lines.back().said(&marked), c.said) << c.what;
  }
  // A script's own words stay as they are.
  const folium_engine::js::Line own("printed by the form");
  // Text without a note behind it passes the translation unchanged, with no brackets added.
  EXPECT_EQ(own.note(), nullptr);
  EXPECT_EQ(own.said(&marked), "printed by the form");
}

// ---- Calculations and values ----

TEST(XfaRunner, CalculationsRunOnceInFormOrderAndReachTheDocument) {
  // The second calculation reads the first one's result in the same pass.
  Form f(1, 1,
         "<field name=\"double\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui><calculate><script "
         "contentType=\"application/x-formcalc\">total * 2</script></calculate></field>"
         "<field name=\"own\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui><calculate><script "
         "contentType=\"application/x-formcalc\">$.rawValue = \"mine\"\n\"not used\"</script>"
         "</calculate></field>");
  Runner r = f.runner();
  EXPECT_FALSE(r.calculates().has_value());
  // total, double and own, each run once. In form order total becomes 4 * 2 + 1 = 9 and double
  // then reads it: 9 * 2 = 18. Had double run first, it would have read the empty total.
  EXPECT_EQ(r.scripts_run(), 3U);
  const Changes changes = finished(std::move(r));
  EXPECT_EQ(changes.values, 3U);
  EXPECT_EQ(f.field_value("total"), std::vector<std::string>{"9"});
  EXPECT_EQ(f.field_value("double"), std::vector<std::string>{"18"});
  // A calculate script's last value normally becomes the field's value, but this one has set its
  // own rawValue, and that wins over "not used".
  EXPECT_EQ(f.field_value("own"), std::vector<std::string>{"mine"}) << "its own SetValue kept";
  EXPECT_EQ(f.data_at("form1[0].total[0]"), "9");
  // The data given to the form has no element for own, yet the result can be read from the data
  // afterwards as well as from the field.
  EXPECT_EQ(f.data_at("form1[0].own[0]"), "mine");
}

TEST(XfaRunner, SetValueByFieldKind) {
  // `counted` is what the runner reports as changed. The value a field already has counts 0. "yes"
  // is neither of the check box's two items, 1 and 0, so it is refused and the data keeps "0". A
  // push button stores nothing, while a name with no field still gets a data node and counts 1.
  struct Case {
    const char* som;
    const char* value;
    std::string field;  // the AcroForm field, empty for a data-only node
    std::vector<std::string> after;
    std::string data;
    std::uint64_t counted;
  } cases[] = {
      {"form1[0].qty[0]", "4", "qty", {"4"}, "4", 0},
      {"form1[0].qty[0]", "12", "qty", {"12"}, "12", 1},
      {"form1[0].agree[0]", "1", "agree", {"1"}, "1", 1},
      {"form1[0].agree[0]", "yes", "agree", {}, "0", 0},
      {"form1[0].go[0]", "pressed", "go", {}, "<missing>", 0},
      {"form1[0].nowhere[0]", "kept", "", {}, "kept", 1},
      {"form1[0].note[0]", "hello", "note", {"hello"}, "hello", 0},
  };
  for (const auto& c : cases) {
    Form f;
    Runner r = f.runner();
    r.set_value(c.som, c.value);
    if (c.counted) {
      // A data-only node counts as a change but has no field waiting for a value, hence 0 pending.
      EXPECT_EQ(r.pending_values().size(), c.field.empty() ? 0U : 1U) << c.som;
    }
    const Changes changes = finished(std::move(r));
    EXPECT_EQ(changes.values, c.counted) << c.som;
    // The check box is judged by its data and its count, and the data-only node has no field to
    // read.
    if (!c.field.empty() && c.field != "agree") {
      EXPECT_EQ(f.field_value(c.field), c.after) << c.som;
    }
    EXPECT_EQ(f.data_at(c.som), c.data) << c.som;
  }
}

// A radio group of two buttons (on values 1 and 2, the first chosen) and a list box that
// takes several items (a chosen).
const char* const kChoiceFields =
    "<exclGroup name=\"size\" layout=\"tb\"><field name=\"small\" w=\"1in\" h=\"20pt\">"
    "<ui><checkButton shape=\"round\"/></ui><items><integer>1</integer></items></field>"
    "<field name=\"large\" w=\"1in\" h=\"20pt\"><ui><checkButton shape=\"round\"/></ui>"
    "<items><integer>2</integer></items></field></exclGroup>"
    "<field name=\"pick\" w=\"2in\" h=\"60pt\"><ui><choiceList open=\"multiSelect\"/></ui>"
    "<items><text>a</text><text>b</text><text>c</text></items></field>";

// The SOM and field name of the one field of `kind` (a list box: the one taking several).
std::pair<std::string, std::string> field_of(Runner& r, folium_forms::FieldKind kind) {
  // Searches by kind, so the tests need not know the SOM and field name in advance. The pair is
  // returned as a copy, since callers go on using it after the runner has been moved into
  // `finished`. If nothing fits, both texts are empty and the caller stops on that.
  for (const auto& [som, name] : r.by_som()) {
    const auto it = r.fields().find(name);
    if (it != r.fields().end() && it->second.kind == kind &&
        (kind != folium_forms::FieldKind::List || it->second.multi))
      return {som, name};
  }
  ADD_FAILURE() << "no field of kind " << static_cast<int>(kind);
  return {};
}

TEST(XfaRunner, SetValueOfARadioGroupAndAListOfSeveral) {
  using folium_forms::FieldKind;
  // Values are tidied before they are compared. A radio value loses the blanks around it, so "  2
  // \t" chooses 2. A list value is split into lines, each trimmed and blank ones dropped:
  // "a\r\n\r\n c " becomes a and c, stored in the data as "a\nc". Because "a\r\n\r\n" tidies to
  // the chosen a, it counts as no change.
  struct Case {
    const char* what;
    FieldKind kind;
    const char* value;
    std::vector<std::string> after;  // the field's values
    std::string data;
    std::uint64_t counted;
  } cases[] = {
      {"radio: the chosen value again", FieldKind::Radio, "1", {"1"}, "1", 0},
      {"radio: blanks around the other value", FieldKind::Radio, "  2 \t", {"2"}, "2", 1},
      {"radio: all blank empties it", FieldKind::Radio, " \r\n ", {}, "", 1},
      {"list: the chosen item again", FieldKind::List, "a", {"a"}, "a", 0},
      {"list: an empty line after it changes nothing", FieldKind::List, "a\r\n\r\n", {"a"}, "a", 0},
      {"list: lines with a blank one between, trimmed", FieldKind::List, "a\r\n\r\n c ",
       {"a", "c"}, "a\nc", 1},
      {"list: other items", FieldKind::List, "b\nc", {"b", "c"}, "b\nc", 1},
      {"list: nothing chosen", FieldKind::List, "\n", {}, "", 1},
  };
  for (const auto& c : cases) {
    Form f(1, 1, kChoiceFields, "<size>1</size><pick>a</pick>");
    Runner r = f.runner();
    const auto [som, name] = field_of(r, c.kind);
    ASSERT_FALSE(som.empty()) << c.what;
    // Makes sure of the starting choice; without it the "again" cases could pass or fail for the
    // wrong reason.
    EXPECT_EQ(r.fields().at(name).values, c.kind == FieldKind::Radio
                                               ? std::vector<std::string>{"1"}
                                               : std::vector<std::string>{"a"})
        << c.what << ": the form opens with its data's choice";
    r.set_value(som, c.value);
    // A case sets one field, so the number of waiting fields equals the count: 1 for a change, 0
    // for none.
    EXPECT_EQ(r.pending_values().size(), c.counted) << c.what;
    const Changes changes = finished(std::move(r));
    EXPECT_EQ(changes.values, c.counted) << c.what;
    EXPECT_EQ(f.field_value(name), c.after) << c.what;
    EXPECT_EQ(f.data_at(som), c.data) << c.what;
  }
}

TEST(XfaRunner, TwoValuesOfOneFieldLeaveTheSecondPending) {
  Form f;
  Runner r = f.runner();
  r.set_value("form1[0].qty[0]", "5");
  r.set_value("form1[0].qty[0]", "6");
  // Waiting values are kept by field name, so qty has one entry and it holds the later value.
  ASSERT_EQ(r.pending_values().size(), 1U);
  EXPECT_EQ(r.pending_values().at("qty"), std::vector<std::string>{"6"});
}

// ---- Presence, instances, resets and layouts ----

TEST(XfaRunner, APresenceIsStoredAndTheSameValueAgainChangesNothing) {
  Form f;
  Runner r = f.runner();
  // "$" is the node the event belongs to, so the script hides note itself.
  r.run(event("form1[0].note[0]", "initialize", "$.presence = \"hidden\""), "");
  // A presence can move everything below the object, so the change brings a layout with it.
  EXPECT_EQ(r.relayouts(), 1U);
  EXPECT_EQ(r.changes().objects, 1U);
  r.run(event("form1[0].note[0]", "initialize", "$.presence = \"hidden\""), "");
  EXPECT_EQ(r.relayouts(), 1U) << "the stored value again lays nothing out";
  EXPECT_EQ(r.changes().objects, 1U);
  finished(std::move(r));
  // The presence is kept in the document under the node's SOM, where it can be read after the
  // runner is gone.
  EXPECT_EQ(folium_xfa::script::overrides(f.doc).presence.at("form1[0].note[0]"), "hidden");
  EXPECT_FALSE(folium_xfa::script::fields_by_som(f.doc).contains("form1[0].note[0]"))
      << "the hidden field has no widget after the layout";
}

// Counts the records in the document's data, not the instances on the page; the two differ once a
// form has more rows than it shows. A document without data counts 0.
std::size_t rows_in_data(Form& f) {
  const auto tree = folium_xfa::script::data_of(f.doc);
  return tree ? tree->count({{"form1", 0}}, "row") : 0;
}

TEST(XfaRunner, InstancesCountFromWhatTheFormShowed) {
  // Two records plus two added make 4. Three instances shown over no data, less one, leave 2
  // records, so the instances that stay get records of their own. With 60 records and 50 shown,
  // adding gives 61 and removing 59: the change is applied to the real number of records, and the
  // 10 unseen ones are not lost.
  struct Case {
    const char* what;
    int initial_rows, data_rows;
    const char* source;
    std::size_t rows_after;
    std::uint64_t counted;
  } cases[] = {
      {"two added", 1, 2, "_row.addInstance(1)\n_row.addInstance(1)", 4, 2},
      {"instance 2 of 3 shown over no record removed", 3, 0, "_row.removeInstance(2)", 2, 1},
      // The form shows only the first 50 instances; the rows beyond stay and one is added.
      {"one added past the 50 shown", 1, 60, "_row.addInstance(1)", 61, 1},
      {"one removed past the 50 shown", 1, 60, "_row.removeInstance(3)", 59, 1},
  };
  for (const auto& c : cases) {
    Form f(c.initial_rows, c.data_rows);
    Runner r = f.runner();
    const auto ran = r.run(event("form1[0]", "click", c.source), "");
    ASSERT_NE(outcome_of(ran), nullptr) << c.what;
    EXPECT_FALSE(outcome_of(ran)->error.has_value()) << *outcome_of(ran)->error;
    EXPECT_EQ(r.changes().rows, c.counted) << c.what;
    // The rows are read from the document, so the runner has to finish first.
    finished(std::move(r));
    EXPECT_EQ(rows_in_data(f), c.rows_after) << c.what;
  }
}

TEST(XfaRunner, ResetDataSelectsItsFields) {
  // An empty target resets every field, "$form." names nothing and resets nothing, and "row"
  // reaches the item inside it while leaving qty alone.
  struct Case {
    const char* target;
    bool qty_reset;
    bool item_reset;
  } cases[] = {
      {"", true, true},
      {"$form.", false, false},
      {"row", false, true},
      {"qty", true, false},
  };
  for (const auto& c : cases) {
    Form f;
    Runner r = f.runner();
    const std::string source = std::string("xfa.host.resetData(\"") + c.target + "\")";
    const auto ran = r.run(event("form1[0].go[0]", "click", source), "");
    ASSERT_NE(outcome_of(ran), nullptr);
    EXPECT_FALSE(outcome_of(ran)->error.has_value()) << *outcome_of(ran)->error;
    finished(std::move(r));
    EXPECT_EQ(f.field_value("qty").empty(), c.qty_reset) << c.target;
    // A reset goes back to the template's default, not to the data the form opened with. No field
    // here has a default, so qty goes from 4 to empty.
    EXPECT_EQ(f.data_at("form1[0].qty[0]"), c.qty_reset ? "" : "4") << c.target;
    EXPECT_EQ(f.data_at("form1[0].row[0].item[0]"), c.item_reset ? "" : "r0") << c.target;
  }
}

TEST(XfaRunner, RelayoutsStopAtFiftyAndFinishOwesOne) {
  Form f;
  Runner r = f.runner();
  // Going past the limit is no error for the caller: the 51st call returns like the others, but
  // the count stays at 50.
  for (int i = 0; i < 51; ++i) EXPECT_FALSE(r.relayout().has_value());
  EXPECT_EQ(r.relayouts(), 50U);
  EXPECT_FALSE(r.relayout().has_value());
  const std::string note =
      "The form's scripts asked to lay it out again more than 50 times; the form is laid out "
      "once more when they finish";
  // The 51st and 52nd requests were both refused, and the note is still written once.
  EXPECT_EQ(std::count(f.output.errors.begin(), f.output.errors.end(), note), 1);
  const auto pages_before = f.doc.trailer.reference("Root");
  ASSERT_TRUE(pages_before.has_value());
  // Set when no further layout is allowed, so the value reaches the field only if finishing the
  // runner still brings it in.
  r.set_value("form1[0].note[0]", "after");
  finished(std::move(r));
  EXPECT_EQ(f.field_value("note"), std::vector<std::string>{"after"});
}

// The size of the update that saving `doc` over its own bytes adds.
std::size_t update_size(const Document& doc) {
  // An incremental save keeps the source bytes and appends to them, so the difference in length is
  // what the update adds.
  const auto written = folium_cos::writer::write_incremental(doc, {});
  EXPECT_TRUE(written.has_value());
  return written->size() - doc.source()->size();
}

TEST(XfaRunner, ManyRelayoutsSaveAsOne) {
  std::size_t sizes[2] = {};
  const int counts[2] = {1, 10};
  for (int k = 0; k < 2; ++k) {
    Form f;
    // Opening has already laid the form out into its document. Taking this size off leaves only
    // what the runner's own layouts add.
    const std::size_t before = update_size(f.doc);
    Runner r = f.runner();
    for (int i = 0; i < counts[k]; ++i) {
      // Each pass sets a different text, so no layout can be skipped as unchanged; the last one,
      // "pass 9" for ten passes, is what the field must hold.
      r.set_value("form1[0].note[0]", "pass " + std::to_string(i));
      ASSERT_FALSE(r.relayout().has_value());
    }
    finished(std::move(r));
    sizes[k] = update_size(f.doc) - before;
    EXPECT_TRUE(folium_xfa::script::fields_by_som(f.doc).contains("form1[0].note[0]"));
    EXPECT_EQ(f.field_value("note"), std::vector<std::string>{"pass " + std::to_string(counts[k] - 1)});
  }
  // What the earlier layouts leave is only a free entry per dropped object in the update's
  // cross-reference section; their pages and widgets are not written.
  EXPECT_LT(sizes[1], 2 * sizes[0])
      << "ten layouts save about as much as one: " << sizes[1] << " against " << sizes[0];
}

}  // namespace runner_test
}  // namespace
