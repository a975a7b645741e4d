// The session's JavaScript: the runner the forms layer runs field scripts through, the
// console and button runs with their one undo step, and the gathered output. The
// scripts run in the real script host; the forms fixtures are small files built here.

#include <gtest/gtest.h>

#include <chrono>

#include "folium/engine/edit.hpp"
#include "folium/engine/js_runner.hpp"
#include "folium/engine/run_javascript.hpp"
#include "folium/forms/af.hpp"
#include "folium/forms/forms.hpp"
#include "helpers.hpp"
#include "folium/xfa/model.hpp"

namespace folium_engine::test {
namespace {

using namespace folium_forms;
using namespace folium_forms::scripting;

Store store_of(const std::string& bytes) {
  auto store = Store::open(buffer_of(bytes));
  EXPECT_TRUE(store) << store.error().message();
  return std::move(*store);
}

// The three fixed objects take numbers 1 to 3, so the first entry of `more` becomes object 4.
// Callers rely on that when they write "/Info 4 0 R " or point a widget at object 4; another fixed
// object here would shift those references.
std::string one_page(const std::string& trailer_extra = "", std::vector<std::string> more = {}) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"};
  objects.insert(objects.end(), more.begin(), more.end());
  return folium_testing::write_pdf(objects, 1, trailer_extra);
}

Field text_field(std::string name, std::string value) {
  Field f;
  f.name = std::move(name);
  f.value = {std::move(value)};
  return f;
}

// ---- Document facts and field states ----

TEST(JsRunnerFacts, InfoKeepsStringEntriesLowerCased) {
  // The /Trapped entry holds a name, not a string, so it is left out of the expected pairs. The
  // two string entries stay in file order with their keys in lower case and their values
  // untouched.
  const Store with_dict = store_of(one_page(
      "/Info 4 0 R ", {"<< /Title (Report) /Trapped /True /CreationDate (D:20200101) >>"}));
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(js::info(with_dict), (Pairs{{"title", "Report"}, {"creationdate", "D:20200101"}}));
  // An /Info that leads to an array instead of a dictionary gives an empty list, just like a
  // trailer with no /Info at all.
  const Store with_array = store_of(one_page("/Info 4 0 R ", {"[(Report)]"}));
  EXPECT_TRUE(js::info(with_array).empty());
  EXPECT_TRUE(js::info(store_of(one_page())).empty());
  // The runner gathers its document facts when it is constructed: the file name comes from the
  // argument, the page count and the info entries from the store.
  const js::JsRunner runner(with_dict, "report.pdf");
  EXPECT_EQ(runner.info.file_name, "report.pdf");
  EXPECT_EQ(runner.info.page_count, 1u);
  EXPECT_EQ(runner.info.info.size(), 2u);
}

TEST(JsRunnerFacts, DisplayFollowsTheFirstWidgetsFlags) {
  // A whole number written as a real counts (2.0 reads as 2), while 2.5 or a name counts as no
  // flags and gives 0. A missing /F is not the same as /F 0: the first gives 0, the second 2,
  // because the print bit is then explicitly clear. In /F 6, which is 2 + 4, the hidden bit wins
  // over the print bit, so the result is 1.
  const struct {
    const char* flags;  // the /F entry of the widget, empty for none
    std::uint32_t display;
  } cases[] = {{"/F 2", 1}, {"/F 2.0", 1}, {"/F 2.5", 0}, {"", 0},
               {"/F /Two", 0}, {"/F 32", 3}, {"/F 0", 2}, {"/F 6", 1}};
  for (const auto& c : cases) {
    const Store store =
        store_of(one_page("", {std::string("<< /Subtype /Widget ") + c.flags + " >>"}));
    Field field = text_field("a", "x");
    field.widgets.push_back({});
    // The flags are not part of the Field built here. field_state has to look them up in the store
    // through this reference, which names the one object that one_page appended.
    field.widgets.back().object = {4, 0};
    EXPECT_EQ(js::field_state(store, field).display, c.display) << c.flags;
  }
  // With no widget there are no flags to read, and the state falls back to 0.
  EXPECT_EQ(js::field_state(store_of(one_page()), text_field("a", "x")).display, 0u);
}

TEST(JsRunnerFacts, KindsAndBoxOptions) {
  const Store store = store_of(one_page());
  // The numbers don't follow a simple run through the kinds as listed (PushButton is 5, Combo 3,
  // List 4), so each pair is pinned separately.
  const struct {
    FieldKind kind;
    std::uint8_t number;
  } kinds[] = {{FieldKind::Text, 0},  {FieldKind::CheckBox, 1}, {FieldKind::Radio, 2},
               {FieldKind::PushButton, 5}, {FieldKind::Combo, 3}, {FieldKind::List, 4},
               {FieldKind::Signature, 6}};
  for (const auto& k : kinds) {
    Field f = text_field("f", "");
    f.kind = k.kind;
    EXPECT_EQ(js::field_state(store, f).kind, k.number) << folium_forms::debug(k.kind);
  }
  Field box = text_field("box", "Yes");
  box.kind = FieldKind::CheckBox;
  // The empty string stands for a widget without an on state. Three widgets therefore lead to only
  // two options below.
  for (const char* on : {"Yes", "", "No"}) {
    box.widgets.push_back({});
    if (*on) box.widgets.back().on_state = on;
  }
  // A check box takes its options from the on states of its widgets, each used as both halves of
  // the pair. Its own option list must not show through, which this entry would reveal.
  box.options = {{"ignored", "ignored"}};
  using Options = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(js::field_state(store, box).options, (Options{{"Yes", "Yes"}, {"No", "No"}}));
  // A combo box, unlike the check box above, keeps its own option pairs. The same state also
  // carries the two flag bits as separate booleans and max_len as the character limit.
  Field combo = text_field("combo", "1");
  combo.kind = FieldKind::Combo;
  combo.options = {{"1", "One"}};
  combo.flags = folium_forms::FF_READ_ONLY | folium_forms::FF_REQUIRED;
  combo.max_len = 4;
  const auto state = js::field_state(store, combo);
  EXPECT_EQ(state.options, (Options{{"1", "One"}}));
  EXPECT_TRUE(state.readonly);
  EXPECT_TRUE(state.required);
  EXPECT_EQ(state.char_limit, 4u);
}

TEST(JsRunnerFacts, ChangesReportOnlyValueDisplayAndFlags) {
  folium_js::FieldState a;
  a.name = "a";
  a.values = {"1"};
  auto b = a;
  b.name = "b";
  const std::vector<folium_js::FieldState> before{a, b};
  // Field a changes only in its colour and its options, neither of which counts as a change to
  // report, so a must be missing from the result even though its state differs.
  auto a2 = a;
  a2.text_color = std::vector<std::string>{"RGB", "1", "0", "0"};
  a2.options = {{"x", "x"}};
  auto b2 = b;
  b2.values = {"2"};
  b2.display = 1;
  b2.readonly = true;
  folium_js::FieldState stray;
  stray.name = "stray";
  // The states come back in another order than `before` and with one name that `before` lacks. The
  // stray is dropped, which leaves two, and the others are matched by name, not by position.
  const auto after = js::states_after(before, {b2, a2, stray});
  ASSERT_EQ(after.size(), 2u);
  const auto found = js::changes(before, after);
  ASSERT_EQ(found.size(), 1u);
  // Only what differs is filled in. The last member stays nullopt because b2 leaves that flag as
  // it was.
  EXPECT_EQ(found[0], (FieldChange{"b", std::vector<std::string>{"2"}, 1u, true, std::nullopt}));
}

// ---- Field script runs ----

struct RunCase {
  const char* name;
  FieldEvent event;
  const char* script;
  // In order: the field's value after the run, the changes to other fields, the alert text that
  // goes with a refusal, and whether the value was accepted.
  ScriptResult result;
  std::vector<std::string> messages;
  std::size_t errors;
};

TEST(JsRunnerRuns, FieldScriptsAsTheFormsLayerSeesThem) {
  // A throw discards what the script had already done, so the change to a is absent, the value
  // stays "12" and the input still counts as accepted. A refusal carries the last alert ("two"),
  // while both alerts stay in the messages; an alert without a refusal leaves the result's text
  // empty. Setting a to the "x" it already holds is no change.
  const RunCase cases[] = {
      {"a throwing validate accepts unchanged", FieldEvent::Validate,
       "getField('a').value = 'changed'; throw new Error('bad');", {"12", {}, std::nullopt, true},
       {}, 1},
      {"a keystroke sees the whole value", FieldEvent::Keystroke,
       "app.alert(event.value + '|' + event.change + '|' + event.willCommit);",
       {"12", {}, std::nullopt, true}, {"12||true"}, 0},
      {"rc false after two alerts", FieldEvent::Keystroke,
       "app.alert('one'); app.alert('two'); event.rc = false;", {"12", {}, "two", false},
       {"one", "two"}, 0},
      {"rc false without alerts", FieldEvent::Validate, "event.rc = false;",
       {"12", {}, std::nullopt, false}, {}, 0},
      {"only a colour changed", FieldEvent::Calculate,
       "getField('a').textColor = ['RGB', 1, 0, 0];", {"12", {}, std::nullopt, true}, {}, 0},
      {"the same value set", FieldEvent::Calculate, "getField('a').value = 'x';",
       {"12", {}, std::nullopt, true}, {}, 0},
      {"a value and a flag changed", FieldEvent::Calculate,
       "event.value = '13'; getField('a').value = 'y'; getField('a').readonly = true;",
       {"13", {{"a", std::vector<std::string>{"y"}, std::nullopt, true, std::nullopt}}, std::nullopt,
        true},
       {}, 0},
  };
  const Store store = store_of(one_page());
  const std::vector<Field> fields{text_field("a", "x"), text_field("t", "12")};
  for (const auto& c : cases) {
    // The output gathers over a runner's life, so each case gets a runner of its own. With a
    // shared one, the messages and error counts of earlier cases would add to the later ones.
    js::JsRunner runner(store, "form.pdf");
    EXPECT_EQ(runner.run(c.event, c.script, fields[1], "12", fields), c.result) << c.name;
    EXPECT_EQ(runner.output.messages, c.messages) << c.name;
    EXPECT_EQ(runner.output.errors.size(), c.errors) << c.name;
  }
}

TEST(JsRunnerRuns, TwoRunsKeepBothOutputsInOrder) {
  const Store store = store_of(one_page());
  const std::vector<Field> fields{text_field("t", "")};
  js::JsRunner runner(store, "form.pdf");
  runner.run(FieldEvent::Calculate, "app.alert('1'); console.println('c1'); app.beep(0);",
             fields[0], "", fields);
  runner.run(FieldEvent::Format, "app.alert('2'); console.println('c2');", fields[0], "", fields);
  EXPECT_EQ(runner.output.messages, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(runner.output.console, (std::vector<std::string>{"c1", "c2"}));
  // The beep is the single request. Alerts and console lines go to their own lists and don't count
  // here.
  EXPECT_EQ(runner.output.requests.size(), 1u);
}

TEST(JsRunnerRuns, DocumentScriptsRunBeforeFieldScripts) {
  Session s = Session();
  s.faults.processors = [] { return 2u; };
  // The backslashes before the parentheses belong to the PDF string syntax, not to the script. The
  // text expected from document_scripts has them removed.
  const std::string pdf = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /Names << /JavaScript << /Names [(helpers) 4 0 R] >> >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       "<< /S /JavaScript /JS (function twice\\(x\\) { return 2 * x; }) >>"});
  const DocId id = open_ok(s, pdf);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(s.get(id)->document_scripts(),
            (Pairs{{"helpers", "function twice(x) { return 2 * x; }"}}));
  // The runner is given only the store and a name, so it must find the document's scripts there by
  // itself. If they had not run first, twice would be undefined; as it is, twice(3) gives 6,
  // turned into the string "6".
  js::JsRunner runner(s.get(id)->editor->store, "doc.pdf");
  const std::vector<Field> fields{text_field("t", "")};
  EXPECT_EQ(runner.run(FieldEvent::Calculate, "event.value = String(twice(3));", fields[0], "", fields)
                .value,
            "6");
}

TEST(JsRunnerRuns, PastItsBudgetTheRunnerRunsNothingAndSaysSoOnce) {
  const Store store = store_of(one_page());
  const std::vector<Field> fields{text_field("t", "")};
  js::JsRunner runner(store, "form.pdf");
  // Marking the budget as used up beforehand avoids a slow script. Both runs must hand back the
  // value they were given, "v" and not "ran", with no changes and accepted, and the note is added
  // on the first run only.
  runner.spent = runner.budget;
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(runner.run(FieldEvent::Calculate, "event.value = 'ran';", fields[0], "v", fields),
              (ScriptResult{"v", {}, std::nullopt, true}));
  EXPECT_EQ(runner.output.errors, std::vector<std::string>{js::BUDGET_NOTE});
}

TEST(JsOutput, AppendMovesEntriesBehindTheOldOnes) {
  js::JsOutput a;
  a.messages = {"old"};
  js::JsOutput b;
  b.messages = {"n1", "n2"};
  b.errors = {"e"};
  b.requests = {folium_js::request::Print{}};
  a.append(std::move(b));
  EXPECT_EQ(a.messages, (std::vector<std::string>{"old", "n1", "n2"}));
  EXPECT_EQ(a.errors, std::vector<std::string>{"e"});
  EXPECT_EQ(a.requests.size(), 1u);
  EXPECT_TRUE(js::JsOutput{}.empty());
}

// ---- Console and button runs ----

// Text fields a.x, a.y and ab with values differing from their defaults, p and q empty
// with defaults, and a total calculated from a by its own script.
std::string console_form() {
  auto field = [](const std::string& rest) {
    return "<< /FT /Tx /Subtype /Widget /Rect [10 10 100 30] /P 3 0 R " + rest + " >>";
  };
  // By object number: 4 is the parent a with kids 5 (a.x) and 6 (a.y), 7 is ab, 8 is p, 9 is q and
  // 10 is total. Only 10 is in /CO, so it alone is calculated. It has no stored value, so it stays
  // empty until an edit triggers the calculations, and then becomes 5 × 2 + 1 = 11.
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 7 0 R 8 0 R 9 0 R 10 0 R] "
      "/CO [10 0 R] /DA (/Helv 0 Tf 0 g) >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R "
      "10 0 R] >>",
      "<< /T (a) /Kids [5 0 R 6 0 R] >>",
      field("/Parent 4 0 R /T (x) /V (5) /DV (2)"),
      field("/Parent 4 0 R /T (y) /V (vy) /DV (dy)"),
      field("/T (ab) /V (vab) /DV (dab)"),
      field("/T (p) /DV (dp)"),
      field("/T (q) /DV (dq)"),
      field("/T (total) /AA << /C << /S /JavaScript /JS (event.value = Number(getField(\"a.x\")"
            ".value) * 2 + 1;) >> >>"),
  });
}

std::map<std::string, std::string> values(const Session& s, DocId id) {
  std::map<std::string, std::string> out;
  // A field without a value is shown as an empty string, and only the first of several values is
  // kept, which is enough for these text fields.
  for (const auto& f : *s.get(id)->fields) out[f.name] = f.value.empty() ? "" : f.value[0];
  return out;
}

Session real_session() {
  Session s;
  s.faults.processors = [] { return 2u; };
  return s;
}

TEST(RunJavascript, RefusalsComeInTheirOrder) {
  Session s = real_session();
  // Both reasons to refuse hold in the first call, since document 999 doesn't exist either. The
  // switch must win, and only once it is back does the missing document show.
  s.javascript_off = true;
  auto off = run_javascript(s, DocId{999}, "1");
  ASSERT_FALSE(off);
  EXPECT_EQ(off.error().message(), "JavaScript is turned off (Preferences \u25b8 JavaScript)");
  s.javascript_off = false;
  auto missing = run_javascript(s, DocId{999}, "1");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "no such document");
  const DocId id = open_ok(s, console_form());
  Document* doc = s.get_mut(id);
  // Dropping the editor and giving a reason puts an opened document into the state where it can be
  // viewed but not edited. The reason is appended to the refusal's message.
  doc->editor.reset();
  doc->edit_error = Reason::diagnostic("the file could not be read");
  auto frozen = run_javascript(s, id, "1");
  ASSERT_FALSE(frozen);
  EXPECT_EQ(frozen.error().message(), "this document can't be edited: the file could not be read");
}

TEST(RunJavascript, ChangesAndResetsAreOneUndoStep) {
  const struct {
    const char* name;
    const char* script;
    std::map<std::string, std::string> changed;  // the fields that differ afterwards
    bool step;
  } cases[] = {
      // Every reset is followed by the calculations: total follows a.x (2 × 2 + 1, 5 × 2 + 1).
      {"every field", "resetForm();",
       {{"a.x", "2"}, {"a.y", "dy"}, {"ab", "dab"}, {"p", "dp"}, {"q", "dq"}, {"total", "5"}},
       true},
      {"a and below, not ab", "resetForm(['a']);",
       {{"a.x", "2"}, {"a.y", "dy"}, {"total", "5"}}, true},
      {"a name matching nothing", "resetForm(['zz']);", {{"total", "11"}}, true},
      {"changes first, then the reset",
       "getField('p').value = 'P'; getField('q').value = 'Q'; resetForm(['q']);",
       {{"p", "P"}, {"q", "dq"}, {"total", "11"}}, true},
      {"console only", "console.println('hi');", {}, false},
      {"a change, then a throw", "getField('p').value = 'P'; throw new Error('late');",
       {{"p", "P"}, {"total", "11"}}, true},
  };
  // The expectation starts from the values before the run and overrides only the listed fields, so
  // a field that changes unexpectedly fails the case too. The name matching nothing still makes a
  // step, because total goes from empty to 11. A change made before a throw is kept here, unlike
  // in a field script's run.
  for (const auto& c : cases) {
    Session s = real_session();
    const DocId id = open_ok(s, console_form());
    auto expected = values(s, id);
    for (const auto& [name, value] : c.changed) expected[name] = value;
    auto outcome = run_javascript(s, id, c.script);
    ASSERT_TRUE(outcome) << c.name << ": " << outcome.error().message();
    // resetForm is carried out as part of the run and must not be handed on to the caller as a
    // request.
    EXPECT_TRUE(outcome->requests.empty()) << c.name;
    EXPECT_EQ(values(s, id), expected) << c.name;
    EXPECT_EQ(undo_labels(s, id),
              c.step ? std::vector<std::string>{"Run JavaScript"} : std::vector<std::string>{})
        << c.name;
    // A throw doesn't make the run fail: the outcome is still there and holds the error. The case
    // is picked out by its name, so renaming it in the table means changing this line as well.
    EXPECT_EQ(outcome->error.has_value(), std::string(c.name) == "a change, then a throw") << c.name;
  }
}

TEST(RunJavascript, AConsoleChangeRecalculatesThroughTheFormsOwnScript) {
  Session s = real_session();
  const DocId id = open_ok(s, console_form());
  auto outcome = run_javascript(s, id, "getField('a.x').value = 20; console.println('set');");
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(outcome->console, std::vector<std::string>{"set"});
  // 20 × 2 + 1 = 41. The console script never touches total; the form's own calculation follows
  // the changed a.x.
  EXPECT_EQ(values(s, id)["total"], "41");
  EXPECT_EQ(qpdf_check(text_of(*s.save_bytes(id))), "");
}

// A button's script goes on after its alert: the field it sets next is set, and the alert
// is kept for the window to show.
TEST(RunJavascript, AButtonScriptGoesOnAfterItsAlert) {
  Session s = real_session();
  const DocId id = open_ok(s, console_form());
  const std::string script = "app.alert('Saved'); this.getField('q').value = 'done';";
  // The forms layer hands such a script over whole, not as the alert alone.
  ASSERT_TRUE(std::holds_alternative<folium_forms::af::ButtonAction::Script>(
      folium_forms::af::button_script(script).kind));
  // The last argument names the field whose button was pressed. The text field p serves here,
  // since the run needs only the name.
  auto outcome = run_javascript(s, id, script, "p");
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(outcome->messages, std::vector<std::string>{"Saved"});
  EXPECT_EQ(values(s, id)["q"], "done");
}

TEST(RunJavascript, AButtonRunsWithMouseUpAndOtherRequestsStay) {
  Session s = real_session();
  const DocId id = open_ok(s, console_form());
  auto outcome =
      run_javascript(s, id,
                     "app.alert(event.name + ' ' + event.target.name + ' ' + event.willCommit); "
                     "app.launchURL('https://example.com/'); this.print(); resetForm(['p']);",
                     "p");
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(outcome->messages, std::vector<std::string>{"Mouse Up p false"});
  // The reset is missing from the requests because the run does it itself. The link and the
  // printing are left for the caller, in the order the script asked for them.
  ASSERT_EQ(outcome->requests.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<folium_js::request::LaunchUrl>(outcome->requests[0]));
  EXPECT_TRUE(std::holds_alternative<folium_js::request::Print>(outcome->requests[1]));
}

// A button of an XFA form runs as the form's click event only when its node has a click
// script; a form whose template has none takes the AcroForm path for every button, and its
// form event refuses, naming the node and the event.
TEST(RunJavascript, AnXfaFormsButtonWithoutAClickScriptTakesTheAcroFormPath) {
  Session s = real_session();
  const DocId id = open_ok(s, console_form());
  // An empty template is enough to give the document an XFA side while leaving every node without
  // a click script.
  s.get_mut(id)->template_ = std::make_shared<const folium_xfa::model::Template>();
  // The third entry, without a field, is a console run. Its event is named "Console" instead of
  // "Mouse Up".
  for (const std::optional<std::string>& field :
       {std::optional<std::string>("p"), std::optional<std::string>("q"),
        std::optional<std::string>()}) {
    auto outcome = run_javascript(s, id, "app.alert(event.name);", field);
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(outcome->messages, std::vector<std::string>{field ? "Mouse Up" : "Console"});
  }
  auto clicked = s.apply(id, Edit::RunFormScript{"form1.p", "click"});
  ASSERT_FALSE(clicked);
  EXPECT_EQ(clicked.error(),
            EditError(EditError::Failed{folium_engine::Reason::of(
                folium_engine::ReasonKind::NoEventScript, {{"node", "form1.p"}, {"event", "click"}})}));
  EXPECT_EQ(clicked.error().message(), "form1.p has no click script");
  // Neither the three alerts nor the refused form event changed a field, so there is nothing to
  // undo.
  EXPECT_TRUE(undo_labels(s, id).empty());
}

TEST(RunJavascript, TakingTheOutputTwiceGivesNothingTheSecondTime) {
  Session s = real_session();
  const DocId id = open_ok(s, console_form());
  // The output is planted directly, so no script has to run. Taking it empties the document's
  // copy, and an unknown document gives empty output instead of an error.
  s.get_mut(id)->script_output.messages = {"m"};
  EXPECT_EQ(take_js_output(s, id).messages, std::vector<std::string>{"m"});
  EXPECT_TRUE(take_js_output(s, id).empty());
  EXPECT_TRUE(take_js_output(s, DocId{999}).empty());
}

// ---- Field scripts in the session's edits ----

std::string script_form(const std::vector<std::pair<std::string, std::string>>& fields,
                        const std::string& calculated = "") {
  // Objects 1 and 3 stay blank at first because both list the fields, whose references are known
  // only after the loop. Fields are numbered from 4 in the order given, so a caller names the
  // second one as 5 0 R in `calculated`.
  std::vector<std::string> objects{"", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", ""};
  std::string refs;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    refs += std::to_string(4 + i) + " 0 R ";
    objects.push_back("<< /FT /Tx /Subtype /Widget /Rect [10 10 100 30] /P 3 0 R /T (" +
                      fields[i].first + ") " + fields[i].second + " >>");
  }
  objects[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + refs + "] /CO [" +
               calculated + "] /DA (/Helv 0 Tf 0 g) >> >>";
  objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + refs + "] >>";
  return folium_testing::write_pdf(objects);
}

TEST(FieldScripts, AKeystrokeRefusalCarriesTheScriptsAlert) {
  Session s = real_session();
  const DocId id = open_ok(s, script_form({{"k", "/AA << /K << /S /JavaScript /JS "
                                                 "(app.alert('digits only'); event.rc = false;) >> >>"}}));
  auto refused = s.apply(id, Edit::SetFieldValue{"k", folium_forms::FieldValue::text("x")});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message().find("digits only"), std::string::npos)
      << refused.error().message();
  // A refused keystroke leaves the document as it was, with no undo step behind it.
  EXPECT_TRUE(s.get(id)->editor->undo.empty());
}

TEST(FieldScripts, JavaScriptOffRunsNone) {
  Session s = real_session();
  // The script would refuse any input, so an accepted edit proves that it didn't run.
  s.javascript_off = true;
  const DocId id = open_ok(s, script_form({{"k", "/AA << /K << /S /JavaScript /JS "
                                                 "(event.rc = false;) >> >>"}}));
  EXPECT_TRUE(s.apply(id, Edit::SetFieldValue{"k", folium_forms::FieldValue::text("x")}));
}

TEST(FieldScripts, LoopingScriptsStayWithinTheEditsBudget) {
  Session s = real_session();
  const std::string loop = "/AA << /C << /S /JavaScript /JS (while (true) {}) >> >>";
  // a is object 4 and has the looping validation; c1 to c4 are objects 5 to 8 and loop when
  // calculated. One edit to a thus meets five scripts that would never end.
  const DocId id = open_ok(
      s, script_form({{"a", "/AA << /V << /S /JavaScript /JS (while (true) {}) >> >>"},
                      {"c1", loop}, {"c2", loop}, {"c3", loop}, {"c4", loop}},
                     "5 0 R 6 0 R 7 0 R 8 0 R"));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(s.apply(id, Edit::SetFieldValue{"a", folium_forms::FieldValue::text("7")}));
  // The limit covers the edit as a whole, so the scripts must share one budget instead of each
  // getting its own.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  // A validation that is cut off counts as accepted, like one that throws, so the new value is
  // kept.
  EXPECT_EQ(values(s, id)["a"], "7");
  const auto out = take_js_output(s, id);
  // The note appears once for the whole edit, however many scripts the spent budget cut off or
  // skipped.
  EXPECT_EQ(std::count(out.errors.begin(), out.errors.end(), std::string(js::BUDGET_NOTE)), 1);
}

}  // namespace
}  // namespace folium_engine::test
