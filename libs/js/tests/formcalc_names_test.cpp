// FormCalc names over the form: variables hiding fields, the special names, instance sets
// and their indexes, node properties, and assignment through the script host with the
// effects it records.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "formcalc_form.hpp"

namespace {

using namespace folium_js::xfa;
using formcalc_test::run;

// Paths are spelled the way number() writes them, a name and its index among same-named siblings
// at each step. The same constant serves as the script's target and as an expected result, so it
// must match a node in sample_form() exactly.
constexpr char kField1[] = "form1[0].Field1[0]";
// The Amount inside the middle of the three Item rows. Relative indexes need a start with a row on
// either side: from here Item[+1] reaches the row holding 30 and Item[-1] the row holding 10.
constexpr char kSecondItem[] = "form1[0].Item[1].Amount[0]";

// Counts what a set holds, since the counting built-ins are not needed for it.
std::string counted(std::string_view set) {
  // The script's result is its last expression, n, so a set that is empty never enters the loop
  // and gives "0" and not an error. That is how Foo[*] is told apart from plain Foo, which fails.
  return "var n = 0\nforeach v in (" + std::string(set) + ") do n = n + 1 endfor\nn";
}

// One script and its expected end. The name only labels a failure.
struct NameCase {
  std::string name;
  std::string source;
  std::string target;  // the node whose script runs
  // Compared as text, and only when error is empty; a case that expects an error leaves this
  // blank.
  std::string result;
  // The exact message expected. Left out, it is empty and the script has to succeed.
  std::string error = {};
};

// Cases are independent, since each run gets its own form: setting _Item.count to 4 in one leaves
// three rows for the next. Numbers follow from sample_form() and run(): Item has a maximum of 4
// and a minimum of 1, so max * 10 + min is 41; run() passes pages 2 and 5, so numPages -
// currentPage is 3; Item[1.9] drops its fraction and reads row 1, which holds 20.
const std::vector<NameCase> kNameCases = {
    {"a variable hides a field", "var Total = 0\nTotal = 5\nTotal", kField1, "5"},
    {"a field read by name", "Total", kField1, "7"},
    {"an unknown name", "Foo", kField1, "", "unknown name Foo"},
    {"an unknown name assigned to", "Foo = 1", kField1, "", "unknown name Foo"},
    {"an unknown name's set is empty", counted("Foo[*]"), kField1, "0"},
    {"every instance", counted("Item[*]"), kField1, "3"},
    {"the first instance", "Item[0].Amount", kField1, "10"},
    {"past the last instance", "Item[3] == null", kField1, "1"},
    {"a negative absolute index", "Item[0 - 1] == null", kField1, "1"},
    {"a fractional index", "Item[1.9].Amount", kField1, "20"},
    {"a text index", "Item[\"1\"].Amount", kField1, "20"},
    {"the next instance from inside the second", "Item[+1].Amount", kSecondItem, "30"},
    {"the previous instance from inside the second", "Item[-1].Amount", kSecondItem, "10"},
    {"relative from outside counts from the first", "Item[+1].Amount", kField1, "20"},
    {"a member of every instance", counted("Item[*].Amount"), kField1, "3"},
    {"instance count", "_Item.count", kField1, "3"},
    {"instance count set within the maximum", "_Item.count = 4\n_Item.count", kField1, "4"},
    {"instance count capped by the template", "_Item.count = 5\n_Item.count", kField1, "4"},
    {"a negative count changes nothing", "_Item.count = -1\n_Item.count", kField1, "3"},
    {"instance maximum and minimum", "_Item.max * 10 + _Item.min", kField1, "41"},
    {"an unknown instance manager", "_Nothing.count", kField1, "", "unknown instance manager _Nothing"},
    {"a numeric field's raw value", "Total.rawValue + 1", kField1, "8"},
    {"a numeric value with trailing text", "Num + 0", kField1, "12"},
    {"an empty field is null", "Empty.isNull", kField1, "1"},
    {"$ is the current field", "$.name", kField1, "Field1"},
    {"this in capitals", "THIS.somExpression", kField1, kField1},
    {"$form is the root", "$FORM.className", kField1, "form"},
    {"$data reaches the top subform", "$Data.form1.Field1", kField1, "hello"},
    {"$record is the top subform", "$record.somExpression", kField1, "form1[0]"},
    {"$template is the xfa object", "$template", kField1, "xfa"},
    {"xfa.datasets.data has no form1 below", "xfa.datasets.data.form1", kField1, "",
     "no object to take form1 from"},
    {"host name", "$host.name", kField1, "Acrobat"},
    {"host pages", "$host.numPages - $host.currentPage", kField1, "3"},
    {"host title and page", "$host.title", kField1, "Doc"},
    {"event properties", "$event.name", kField1, "calculate"},
    {"a child called like a property is not reached", "Subform1.value == null", kField1, "1"},
    {"an opaque property", "Field1.border.fill.color", kField1, ""},
    {"member of null", "null.x", kField1, "", "no object to take x from"},
    {"member of a number", "(1).x", kField1, "", "1 has no property x"},
    {"a subform's value cannot be set", "Subform1.rawValue = 1", kField1, "",
     "form1[0].Subform1[0] is not a field"},
    {"the root's value cannot be set", "$form.rawValue = 1", kField1, "", "the form is not a field"},
    {"no such child to assign to", "Subform1.NoSuchChild = 1", kField1, "",
     "form1[0].Subform1[0] has no NoSuchChild to assign to"},
    {"the root names itself when it has no child to assign to", "$form.a = 1", kField1, "",
     "form has no a to assign to"},
    {"assigning to the host is nothing", "$host = 5\nxfa = 1\n2", kField1, "2"},
    {"a value set is read back", "Field1 = \"new\"\nField1", kField1, "new"},
    {"presence read back", "Field1.presence = \"hidden\"\nField1.presence", kField1, "hidden"},
    {"nodes and parent", "Subform1.Amount.parent.name", kField1, "Subform1"},
    {"the scope search finds an uncle", "Field1", kSecondItem, "hello"},
};

TEST(FormCalcNames, NamesResolveThroughTheForm) {
  for (const NameCase& c : kNameCases) {
    // Names the case in a failure, as all of them share the same expectations below.
    SCOPED_TRACE(c.name);
    // The form argument is left to its default, which is evaluated at each call, so an assignment
    // made by one script can't reach the next.
    const auto ran = run(c.source, c.target);
    EXPECT_EQ(ran.error(), c.error);
    // A failing script is judged by its message alone; its result isn't looked at.
    if (c.error.empty()) {
      EXPECT_EQ(ran.result(), c.result);
    }
  }
}

// A script and the complete list of effects it must leave, in order. An empty list means that
// nothing may be recorded, as when a variable hides the field or a presence word is not accepted.
struct EffectCase {
  std::string name;
  std::string source;
  std::vector<XfaEffect> effects;
};

// Repeated sets of one field fold into a single effect with the last value, so 50,000 assignments
// leave just "50000". Folding stops at an effect in between: set, add, set stays three, because
// merging the two sets would lose their order around the new row.
TEST(FormCalcNames, AssignmentsRecordTheirEffects) {
  const std::vector<EffectCase> cases = {
      {"a variable named like a field leaves the field", "var Total = 0\nTotal = 5", {}},
      {"$ sets the current field", "$ = 5", {effect::SetValue{kField1, "5"}}},
      {"presence", "Field1.presence = \"hidden\"",
       {effect::SetPresence{kField1, "hidden"}}},
      {"presence outside its words", "Field1.presence = \"HIDDEN\"", {}},
      {"access", "Field1.access = \"readOnly\"\nField1.access = \"nope\"",
       {effect::SetAccess{kField1, "readOnly"}}},
      {"two same-named fields both set", "Subform1.Amount = 7",
       {effect::SetValue{"form1[0].Subform1[0].Amount[0]", "7"},
        effect::SetValue{"form1[0].Subform1[0].Amount[1]", "7"}}},
      {"one field set many times is one effect", "for i = 1 upto 50000 do Field1 = i endfor",
       {effect::SetValue{kField1, "50000"}}},
      {"set, add, set are three", "Field1 = 1\n_Item.count = 4\nField1 = 2",
       {effect::SetValue{kField1, "1"}, effect::AddInstance{"form1[0].Item[3]"},
        effect::SetValue{kField1, "2"}}},
      {"an instance removed", "_Item.count = 2", {effect::RemoveInstance{"form1[0].Item[2]"}}},
      {"a field copies a value, not a reference", "Field1 = Total\nTotal = 8",
       {effect::SetValue{kField1, "7"}, effect::SetValue{"form1[0].Total[0]", "8"}}},
      {"an index assigns to the raw value", "Item[1].Amount = 5",
       {effect::SetValue{"form1[0].Item[1].Amount[0]", "5"}}},
      {"a descendant assigns to the raw value", "Subform1..value = \"x\"",
       {effect::SetValue{"form1[0].Subform1[0].value[0]", "x"}}},
  };
  // What is checked is how assignments fold into effects, not speed: the 50,000-step loop
  // takes about half of a calculate script's second under the sanitizers, so a loaded
  // machine gets a clock that can't cut it short.
  folium_js::formcalc::Limits limits = folium_js::formcalc::limits_for("calculate");
  // Only the clock is replaced; the other limits stay those of a calculate event.
  limits.time_limit = std::chrono::seconds(60);
  for (const EffectCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ran = run(c.source, kField1, limits);
    EXPECT_EQ(ran.error(), "");
    // Vector equality checks count, order and contents together, so an extra effect fails as
    // surely as a missing one.
    EXPECT_EQ(ran.outcome.effects, c.effects);
    // Folding a long run of assignments must not be reported as something left out.
    EXPECT_TRUE(ran.outcome.notes.empty());
  }
}

// Going over the cap is not an error: the script runs to its end, and 150 messages give 100
// effects and one note counting the other 50.
TEST(FormCalcNames, MessagesPastTheCapAreCountedInANote) {
  const auto ran = run("for i = 1 upto 150 do $host.messageBox(i) endfor");
  ASSERT_EQ(ran.error(), "");
  EXPECT_EQ(ran.outcome.effects.size(), 100u);
  // The last effect kept is message 100, which shows that the earliest messages stay and the later
  // ones are dropped.
  EXPECT_EQ(ran.outcome.effects.back(), XfaEffect(effect::Message{"100"}));
  EXPECT_EQ(ran.outcome.notes,
            std::vector<std::string>{"the script showed more than 100 messages; 50 more were left out"});
  // One byte over the length kept: 4097 letters come back as 4096 and an ellipsis, so the ellipsis
  // is added on top of the 4096 and not counted within them.
  const auto long_message = run("$host.messageBox(\"" + std::string(4097, 'm') + "\")");
  // Stops the test here if the count is wrong, since the next check indexes the first effect.
  ASSERT_EQ(long_message.outcome.effects.size(), 1u);
  EXPECT_EQ(long_message.outcome.effects[0],
            XfaEffect(effect::Message{std::string(4096, 'm') + "\u2026"}));
}

}  // namespace
