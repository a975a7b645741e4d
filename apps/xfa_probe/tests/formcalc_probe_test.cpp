// The probe's FormCalc runs, each a process of its own, over a table of scripts with the
// results, errors, effects and notes the language gives them, apart from the library's unit
// tests; and a run that loads nothing of the JavaScript engine, as the dynamic loader
// reports it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "folium/testing/tools.hpp"

namespace {

using folium_testing::run_tool;
using nlohmann::json;

const std::string kProbe = XFA_PROBE_EXE;

// One row of a table. In `result` and `error`, "" is an empty text and nullptr is JSON null, and
// the two do not compare equal. The lists default to empty, so a row that leaves `effect_kinds`
// out states that the script has no effects.
struct ProbeCase {
  std::string name;
  std::string source;
  std::string event;  // empty: the probe's default, calculate
  json result;        // text or null
  json error;         // text or null
  std::vector<std::string> effect_kinds = {};
  std::vector<std::string> notes = {};
};

// Some rows prove more than their value. `1 | x` must give 1 although x is not defined: evaluating
// it would end in an unknown name error, as `Foo` does. A loop `upto 3` leaves i at 3, not 4. The
// two endless click loops differ only in their body: the empty one uses up its iterations, while
// five expressions a turn use up the steps first. Of 150 messages, 100 become effects and the
// remaining 50 are counted in one note.
const std::vector<ProbeCase> kCases = {
    {"sum", "1 + 2", "", "3", nullptr},
    {"var", "var x = 5", "", "5", nullptr},
    {"an empty script", "", "", "", nullptr},
    {"null plus one", "null + 1", "", "1", nullptr},
    {"division by zero", "5 / 0", "", nullptr, "division by zero"},
    {"texts compare", "\"abc\" < \"abd\"", "", "1", nullptr},
    {"numeric text", "\"10\" == 10", "", "1", nullptr},
    {"short-circuit or", "1 | x", "", "1", nullptr},
    {"short-circuit and", "0 & x", "", "0", nullptr},
    {"a zero text is false", "\"0.0\" | 0", "", "0", nullptr},
    {"large numbers in full", "1e20", "", "100000000000000000000", nullptr},
    {"small numbers without exponent", "0.000001", "", "0.000001", nullptr},
    {"for leaves the last", "for i = 1 upto 3 do endfor\ni", "", "3", nullptr},
    {"for step zero", "for i = 1 upto 3 step 0 do endfor", "", nullptr, "bad for loop bounds"},
    {"a calculate loop runs out of iterations", "while (1) do endwhile", "", nullptr,
     "the script looped too many times"},
    {"a click loop runs out of iterations", "while (1) do endwhile", "click", nullptr,
     "the script looped too many times"},
    {"a busy click loop runs out of steps", "while (1) do 1 2 3 4 5 endwhile", "click", nullptr,
     "the script ran too long"},
    {"the event's name", "$event.name", "exit", "exit", nullptr},
    {"throw", "throw \"stop\"", "", nullptr, "stop"},
    {"an unknown name", "Foo", "", nullptr, "unknown name Foo"},
    {"the current node is no field", "$ = 5", "", nullptr, "form1[0] is not a field"},
    {"member of null", "null.x", "", nullptr, "no object to take x from"},
    {"member of a number", "(1).x", "", nullptr, "1 has no property x"},
    {"unterminated string", "\"abc", "", nullptr, "line 1: unterminated string"},
    {"dangling operator", "a = 1 +\n2", "", nullptr, "line 2: unexpected end of line"},
    {"bad number", "x = 1.2.3", "", nullptr, "line 1: bad number 1.2.3"},
    {"parameter list", "func f(a,) do 1 endfunc", "", nullptr, "line 1: expected a parameter name"},
    {"then on the next line", "if x\nthen y endif", "", nullptr, "line 2: expected then"},
    {"nested too deeply", "x = " + std::string(62, '-') + "1", "", nullptr,
     "the script is nested too deeply"},
    {"a message", "$host.messageBox(\"Hi\")", "", "1", nullptr, {"Message"}},
    {"presence of the current node", "$.presence = \"hidden\"", "", "hidden", nullptr,
     {"SetPresence"}},
    {"messages past the cap", "for i = 1 upto 150 do $host.messageBox(i) endfor", "", "", nullptr,
     std::vector<std::string>(100, "Message"),
     {"the script showed more than 100 messages; 50 more were left out"}},
};

// The built-ins and method calls, by the rows of the language's tables.
const std::vector<ProbeCase> kBuiltinCases = {
    {"a script function", "func f(a, b) do a + b endfunc\nF(1, 2)", "", "3", nullptr},
    {"a script function hides a built-in", "func sum(a) do 42 endfunc\nSum(1)", "", "42", nullptr},
    {"endless recursion", "func f() do f() endfunc\nf()", "", nullptr,
     "the script is nested too deeply"},
    {"a message box", "$HOST.MESSAGEBOX(\"Hi\")", "", "1", nullptr, {"Message"}},
    {"focus", "$host.setFocus(\"$\")", "", "", nullptr, {"SetFocus"}},
    {"a reset", "$host.resetData(\" a ,  , b \")", "", "", nullptr, {"ResetData"}},
    {"the page", "xfa.layout.page()", "", "1", nullptr},
    {"a method of null", "null.f()", "", nullptr, "no object to call f on"},
    {"a method of a text", "\"abc\".foo()", "", nullptr, "abc has no method foo"},
    {"a sum called", "(1 + 2)(3)", "", nullptr, "not a function"},
    {"a text past the cap", "Concat(Space(1048576), \"x\")", "", nullptr, "a string is too long"},
    {"Sum", "Sum(1, 2)", "", "3", nullptr},
    {"an unknown function", "Summe(1)", "", nullptr, "unknown function Summe"},
    {"Avg of nothing", "Avg() == null", "", "1", nullptr},
    {"Count", "Count(1, null, \"\")", "", "2", nullptr},
    {"Round half away", "Round(-2.5)", "", "-3", nullptr},
    {"Round to places", "Round(3.14159, 2)", "", "3.14", nullptr},
    {"Mod", "Mod(-7, 3)", "", "-1", nullptr},
    {"Mod by zero", "Mod(7, 0)", "", nullptr, "division by zero"},
    {"Pmt", "Pmt(1000, 0, 10)", "", "100", nullptr},
    {"Pmt over no periods", "Pmt(1000, 0.1, 0)", "", nullptr,
     "Pmt needs a positive number of periods"},
    {"Rate refused", "Rate(0, 1, 1)", "", nullptr, "Rate needs positive arguments"},
    {"IPmt", "IPmt(1000, 0.12, 100, 1, 1)", "", "10", nullptr},
    {"PPmt", "PPmt(1000, 0.12, 100, 1, 1)", "", "90", nullptr},
    {"NPV", "NPV(0.25, 125, 156.25)", "", "200", nullptr},
    {"Choose", "Choose(2, \"a\", \"b\", \"c\")", "", "b", nullptr},
    {"HasValue of blanks", "HasValue(\"  \")", "", "0", nullptr},
    {"Within", "Within(5, 1, 10)", "", "1", nullptr},
    {"Eval", "Eval(\"1 + 2\")", "", "3", nullptr},
    {"Post refused", "Post(\"x\")", "", nullptr,
     "Post: network access is not available to form scripts"},
    {"Date2Num", "Date2Num(\"2000-03-01\")", "", "36585", nullptr},
    {"Num2Date", "Num2Date(36585.9, \"D/M/YY\")", "", "1/3/00", nullptr},
    {"DateFmt", "DateFmt(4)", "", "EEEE, MMMM D, YYYY", nullptr},
    {"Time2Num", "Time2Num(\"x:30\")", "", "108000000", nullptr},
    {"Num2Time", "Num2Time(90000000)", "", "01:00:00", nullptr},
    {"Len", "Len(\"h\xc3\xa9llo\")", "", "5", nullptr},
    {"Stuff", "Stuff(\"abcdef\", 2, 3, \"XY\")", "", "aXYef", nullptr},
    {"Upper", "Upper(\"stra\xc3\x9f" "e\")", "", "STRASSE", nullptr},
    {"Str", "Str(3.14159, 6, 2)", "", "  3.14", nullptr},
    {"Format", "Format(\"$9,999.99\", -1234.5)", "", "-$1,234.50", nullptr},
    {"Parse", "Parse(\"MM/DD/YYYY\", \"13/01/2024\") == null", "", "1", nullptr},
    {"Encode", "Encode(\"a b&c\")", "", "a%20b%26c", nullptr},
    {"Decode", "Decode(\"%C3%A9\")", "", "\xc3\xa9", nullptr},
    {"UnitValue", "UnitValue(\"1in\", \"cm\")", "", "2.54", nullptr},
    {"UnitType", "UnitType(\"3picas\")", "", "in", nullptr},
    {"WordNum", "WordNum(1.01, 2)", "", "One Dollar And 01 Cent", nullptr},
    {"Uuid", "Len(Uuid())", "", "32", nullptr},
};

// Each test gets its own fixture object and so its own directory; within a test, each call of
// `run` overwrites the same script file and replaces `last_`. Anything wanted from a run's error
// output has to be read before the next run.
class FormCalcProbe : public ::testing::Test {
 protected:
  // Writes the source to a file and hands its path to a new probe process, so no state passes from
  // one script to the next. Exit code 0 is expected also for scripts that end in an error, because
  // the probe reports that error inside its JSON.
  json run(const std::string& source, const std::string& event,
           const std::vector<std::string>& env = {}) {
    const std::string path = (dir_ / "script.fc").string();
    folium_testing::write_file(path, source);
    std::vector<std::string> argv = {kProbe, "formcalc"};
    // Without an event the option is left out altogether, which lets the probe's own default
    // apply; passing an empty name would test something else.
    if (!event.empty()) argv.insert(argv.end(), {"--event", event});
    argv.push_back(path);
    last_ = run_tool(argv, {}, env);
    EXPECT_EQ(last_.exit_code, 0) << last_.err;
    // The last argument turns exceptions off: output that is not JSON gives a discarded value, for
    // which `is_object()` is false, instead of ending the test by a throw.
    return json::parse(last_.out, nullptr, false);
  }
  // The row's script run: its result, error and the kinds of its effects as the row gives
  // them; the probe's answer.
  json expect_row(const ProbeCase& c) {
    // Names the row in each failure reported below, including those raised inside `run`; the
    // checks themselves show only values.
    SCOPED_TRACE(c.name);
    const json out = run(c.source, c.event);
    EXPECT_TRUE(out.is_object()) << last_.out;
    // An ASSERT cannot be used in a function that returns a value, so the check above is followed
    // by this return. It must come before the lookups, since indexing a discarded value by key
    // throws. Callers test the returned value again to stop their loop.
    if (!out.is_object()) return out;
    EXPECT_EQ(out["result"], c.result);
    EXPECT_EQ(out["error"], c.error);
    std::vector<std::string> kinds;
    for (const json& e : out["effects"]) kinds.push_back(e["kind"]);
    // Compares kinds in order and in number, so a repeated, missing or swapped effect fails the
    // row. What else an effect carries is checked in `EffectsCarryTheirMembers`.
    EXPECT_EQ(kinds, c.effect_kinds);
    return out;
  }
  folium_testing::TempDir dir_;
  folium_testing::ToolResult last_;
};

// Goes on after a wrong result, so one run shows all failing rows, but stops at the first answer
// that is no JSON object, as a broken probe would fail every further row in the same way.
TEST_F(FormCalcProbe, ScriptsGiveTheLanguagesResults) {
  for (const ProbeCase& c : kCases) {
    const json out = expect_row(c);
    if (!out.is_object()) return;
    // Rows without notes expect an empty list, so an unexpected note fails them too.
    EXPECT_EQ(out["notes"].get<std::vector<std::string>>(), c.notes) << c.name;
  }
}

// These rows go through the same checks as the first table except for the notes, which are not
// compared here. Two details of the language then need more than a row: whether a value repeats
// between processes, and which names a reset carries.
TEST_F(FormCalcProbe, BuiltinsAndMethodsGiveTheLanguagesResults) {
  for (const ProbeCase& c : kBuiltinCases)
    if (!expect_row(c).is_object()) return;
  // Identical runs give identical identifiers.
  EXPECT_EQ(run("Uuid()", "")["result"], run("Uuid()", "")["result"]);
  // The row of the same source checks only the kind `ResetData`. Here the list is split at its
  // commas, each name is trimmed and the blank middle entry is dropped, which leaves a and b.
  const json reset = run("$host.resetData(\" a ,  , b \")", "");
  ASSERT_EQ(reset["effects"].size(), 1u);
  EXPECT_EQ(reset["effects"][0], (json{{"kind", "ResetData"}, {"list", {"a", "b"}}}));
}

// Compares whole objects, so a member that is added, renamed or lost fails as well as a wrong
// value. The size is asserted first because the lookup at index 0 needs an element.
TEST_F(FormCalcProbe, EffectsCarryTheirMembers) {
  const json message = run("$host.messageBox(\"Hi\")", "");
  ASSERT_EQ(message["effects"].size(), 1u);
  EXPECT_EQ(message["effects"][0], (json{{"kind", "Message"}, {"text", "Hi"}}));
  // The effect names its node by path: `$` stands for form1[0] here, the same node that the row `$
  // = 5` reports as no field.
  const json presence = run("$.presence = \"hidden\"", "");
  ASSERT_EQ(presence["effects"].size(), 1u);
  EXPECT_EQ(presence["effects"][0],
            (json{{"kind", "SetPresence"}, {"som", "form1[0]"}, {"value", "hidden"}}));
}

// With `LD_DEBUG=files` the glibc loader writes its log to the error stream, which `run` leaves in
// `last_.err`. The result is checked as well, so that the log is known to belong to a script that
// really ran.
TEST_F(FormCalcProbe, ARunLoadsNothingOfTheJavaScriptEngine) {
  // The dynamic loader lists every object it maps, also those opened while running.
  const json out = run("1 + 2", "", {"LD_DEBUG=files"});
  EXPECT_EQ(out["result"], "3");
  // The two checks below look for the absence of a name and would pass on an empty log. This one
  // has to come first and end the test where the loader ignores the variable.
  ASSERT_NE(last_.err.find("file="), std::string::npos) << "the loader reported nothing";
  EXPECT_EQ(last_.err.find("js_engine"), std::string::npos);
  EXPECT_EQ(last_.err.find("mozjs"), std::string::npos);
}

// Calls the tool directly, because `run` would create the script file and expect exit code 0. Here
// the probe has no script to report on, so the failure shows in the exit code and the error
// stream.
TEST_F(FormCalcProbe, AnUnreadableFileIsAFailure) {
  const auto ran = run_tool({kProbe, "formcalc", (dir_ / "missing.fc").string()});
  EXPECT_EQ(ran.exit_code, 1);
  EXPECT_NE(ran.err.find("cannot read"), std::string::npos);
}

}  // namespace
