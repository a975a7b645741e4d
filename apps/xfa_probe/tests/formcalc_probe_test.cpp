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

struct ProbeCase {
  std::string name;
  std::string source;
  std::string event;  // empty: the probe's default, calculate
  json result;        // text or null
  json error;         // text or null
  std::vector<std::string> effect_kinds = {};
  std::vector<std::string> notes = {};
};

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

class FormCalcProbe : public ::testing::Test {
 protected:
  json run(const std::string& source, const std::string& event,
           const std::vector<std::string>& env = {}) {
    const std::string path = (dir_ / "script.fc").string();
    folium_testing::write_file(path, source);
    std::vector<std::string> argv = {kProbe, "formcalc"};
    if (!event.empty()) argv.insert(argv.end(), {"--event", event});
    argv.push_back(path);
    last_ = run_tool(argv, {}, env);
    EXPECT_EQ(last_.exit_code, 0) << last_.err;
    return json::parse(last_.out, nullptr, false);
  }
  folium_testing::TempDir dir_;
  folium_testing::ToolResult last_;
};

TEST_F(FormCalcProbe, ScriptsGiveTheLanguagesResults) {
  for (const ProbeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const json out = run(c.source, c.event);
    ASSERT_TRUE(out.is_object()) << last_.out;
    EXPECT_EQ(out["result"], c.result);
    EXPECT_EQ(out["error"], c.error);
    std::vector<std::string> kinds;
    for (const json& e : out["effects"]) kinds.push_back(e["kind"]);
    EXPECT_EQ(kinds, c.effect_kinds);
    EXPECT_EQ(out["notes"].get<std::vector<std::string>>(), c.notes);
  }
}

TEST_F(FormCalcProbe, EffectsCarryTheirMembers) {
  const json message = run("$host.messageBox(\"Hi\")", "");
  ASSERT_EQ(message["effects"].size(), 1u);
  EXPECT_EQ(message["effects"][0], (json{{"kind", "Message"}, {"text", "Hi"}}));
  const json presence = run("$.presence = \"hidden\"", "");
  ASSERT_EQ(presence["effects"].size(), 1u);
  EXPECT_EQ(presence["effects"][0],
            (json{{"kind", "SetPresence"}, {"som", "form1[0]"}, {"value", "hidden"}}));
}

TEST_F(FormCalcProbe, ARunLoadsNothingOfTheJavaScriptEngine) {
  // The dynamic loader lists every object it maps, also those opened while running.
  const json out = run("1 + 2", "", {"LD_DEBUG=files"});
  EXPECT_EQ(out["result"], "3");
  ASSERT_NE(last_.err.find("file="), std::string::npos) << "the loader reported nothing";
  EXPECT_EQ(last_.err.find("js_engine"), std::string::npos);
  EXPECT_EQ(last_.err.find("mozjs"), std::string::npos);
}

TEST_F(FormCalcProbe, AnUnreadableFileIsAFailure) {
  const auto ran = run_tool({kProbe, "formcalc", (dir_ / "missing.fc").string()});
  EXPECT_EQ(ran.exit_code, 1);
  EXPECT_NE(ran.err.find("cannot read"), std::string::npos);
}

}  // namespace
