// The probe's script runs against outside readers: the effects of a FormCalc and of a
// JavaScript click script carry the SOM paths that Python's XML reader derives from the
// template, a script that never ends is run by the session's own thread, which the system
// lists by name, and returns in time, and a FormCalc run maps nothing of the JavaScript
// engine.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "xfa_probe_forms.hpp"

namespace {

using folium_testing::run_tool;
using nlohmann::json;

const std::string kProbe = XFA_PROBE_EXE;

// Two subforms share the name page and both hold a Total, so a path is unique only with its
// indexes. Amount carries the default value 5, which the sums below use.
const std::string kTemplate =
    "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">"
    "<subform name=\"form1\"><subform name=\"page\"><field name=\"Go\"/><field name=\"Total\"/>"
    "<field name=\"Note\"/></subform><subform name=\"page\"><field name=\"Total\"/></subform>"
    "<field name=\"Amount\"><value><text>5</text></value></field></subform></template>";
// The data nests as the subforms do and gives a value to the Total of the first page only.
const std::string kDatasets =
    "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data>"
    "<form1><page><Total>7</Total></page></form1></xfa:data></xfa:datasets>";

std::string fixture() { return xfa_probe_tests::form_pdf(kTemplate, kDatasets); }

// Every field's SOM path by name, as Python's reader walks the template: each named
// subform or field adds its name and its index among earlier siblings of that name.
std::map<std::string, std::string> python_soms() {
  // The counter starts anew under each parent, so the second page becomes page[1] while the field
  // in it is still Total[0]: form1[0].page[1].Total[0]. Elements of other kinds are skipped
  // together with their content.
  const std::string script =
      "import sys, xml.etree.ElementTree as E\n"
      "def local(e): return e.tag.rsplit('}', 1)[-1]\n"
      "def walk(e, path):\n"
      "    seen = {}\n"
      "    for c in e:\n"
      "        if local(c) not in ('subform', 'field'): continue\n"
      "        n = c.get('name')\n"
      "        i = seen.get(n, 0); seen[n] = i + 1\n"
      "        p = (path + '.' if path else '') + '%s[%d]' % (n, i)\n"
      "        if local(c) == 'field': print(p)\n"
      "        walk(c, p)\n"
      "walk(E.fromstring(sys.stdin.read()), '')\n";
  const auto python = run_tool({"python3", "-c", script}, kTemplate);
  // An ASSERT macro returns without a value and so does not compile in a function that returns a
  // map; a failure is recorded here and the caller's check of the size stops the test.
  EXPECT_EQ(python.exit_code, 0) << python.err;
  std::map<std::string, std::string> out;
  std::istringstream lines(python.out);
  for (std::string line; std::getline(lines, line);) {
    // For form1[0].page[0].Total[0] the leaf is Total[0] and the key Total. With no dot in the
    // line, rfind gives npos, adding 1 wraps to 0, and the whole line is the leaf.
    const std::string leaf = line.substr(line.rfind('.') + 1);
    out.emplace(leaf.substr(0, leaf.find('[')), line);  // the first of each name
  }
  return out;
}

class XfaScriptProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = (dir_ / "form.pdf").string();
    folium_testing::write_file(form_, fixture());
  }
  // Writes the source to a file, runs the probe on it for the node at `som`, and parses what it
  // prints. The flags must come before the three positional arguments. A failed run is recorded as
  // a test failure and gives a null value, so callers that index the result with care first check
  // that it is an object. The script file is overwritten by the next call.
  json run(const std::string& source, const std::vector<std::string>& flags,
           const std::string& som, const std::vector<std::string>& env = {}) {
    const std::string file = (dir_ / "script.txt").string();
    folium_testing::write_file(file, source);
    std::vector<std::string> argv{kProbe, "script"};
    argv.insert(argv.end(), flags.begin(), flags.end());
    argv.insert(argv.end(), {form_, som, file});
    const auto probe = run_tool(argv, {}, env);
    // Kept before the exit code is looked at, so it belongs to the latest run even when that run
    // failed.
    loader_ = probe.err;
    EXPECT_EQ(probe.exit_code, 0) << probe.err;
    return probe.exit_code == 0 ? json::parse(probe.out) : json();
  }
  folium_testing::TempDir dir_;
  std::string form_;
  std::string loader_;  // the last run's standard error
};

TEST_F(XfaScriptProbe, EffectsNameTheNodesPythonsReaderFinds) {
  FOLIUM_REQUIRE_TOOL("python3");
  const auto soms = python_soms();
  // The template has five fields but four names, as the second Total is dropped.
  ASSERT_EQ(soms.size(), 4u);
  struct Case {
    const char* language;
    std::vector<std::string> flags;
    std::string source;
  };
  // Both scripts do the same work, so one list of expected effects serves for both. Their last
  // expression gives the result. Number() makes the JavaScript sum numeric; two strings would be
  // joined to 542.
  const Case cases[] = {
      {"FormCalc", {"--formcalc"},
       "Total.rawValue = \"42\"\nNote.presence = \"hidden\"\n$host.messageBox(\"Hi\")\n"
       "$host.setFocus(\"Amount\")\nAmount.rawValue + Total"},
      {"JavaScript", {},
       "Total.rawValue = '42'; Note.presence = 'hidden'; xfa.host.messageBox('Hi');\n"
       "xfa.host.setFocus('Amount'); Number(Amount.rawValue) + Number(Total.rawValue)"},
  };
  for (const Case& c : cases) {
    // The script runs on Go in the first page, so the bare name Total has to resolve to the Total
    // beside it, not to the one in the second page.
    const json out = run(c.source, c.flags, soms.at("Go"));
    ASSERT_TRUE(out.is_object()) << c.language;
    EXPECT_EQ(out["error"], nullptr) << c.language << " " << out.dump();
    // 5 from Amount plus the 42 just assigned. The 7 from the datasets would give 12, so this also
    // shows that a script reads back its own change.
    EXPECT_EQ(out["result"], "47") << c.language;
    EXPECT_EQ(out["abandoned"], false);
    // The array compares in order, so the effects must come in the order of the statements. A list
    // of pairs that start with a string becomes a JSON object; json::array keeps the outer list an
    // array.
    const json expected = json::array({
        {{"kind", "SetValue"}, {"som", soms.at("Total")}, {"value", "42"}},
        {{"kind", "SetPresence"}, {"som", soms.at("Note")}, {"value", "hidden"}},
        {{"kind", "Message"}, {"text", "Hi"}},
        {{"kind", "SetFocus"}, {"som", soms.at("Amount")}},
    });
    EXPECT_EQ(out["effects"], expected) << c.language << " " << out.dump();
  }
}

TEST_F(XfaScriptProbe, TheDataAndTheEventReachTheScript) {
  // The three parts come from three places: 7 from the datasets packet, exit from the --event
  // flag, and the path from the node the script runs on.
  const json out = run("Total.rawValue + ' ' + event.name + ' ' + this.somExpression",
                       {"--event", "exit"}, "form1[0].page[0].Go[0]");
  EXPECT_EQ(out["result"], "7 exit form1[0].page[0].Go[0]");
}

TEST_F(XfaScriptProbe, OnlyJavaScriptLoadsTheEngine) {
  // The dynamic loader lists every object it maps, also those opened while running.
  struct Case {
    std::vector<std::string> flags;
    std::string source;
    bool loads;
  };
  const Case cases[] = {{{"--formcalc"}, "1 + 2", false}, {{}, "1 + 2", true}};
  for (const Case& c : cases) {
    // LD_DEBUG=files makes the dynamic loader report on standard error, which run() keeps in
    // loader_.
    const json out = run(c.source, c.flags, "form1[0].page[0].Go[0]", {"LD_DEBUG=files"});
    EXPECT_EQ(out["result"], "3");
    // Without this check, an empty report would let the FormCalc case pass, since a missing engine
    // name is just what that case expects.
    ASSERT_NE(loader_.find("file="), std::string::npos) << "the loader reported nothing";
    EXPECT_EQ(loader_.find("js_engine") != std::string::npos, c.loads) << c.source;
  }
}

TEST_F(XfaScriptProbe, AnEndlessScriptRunsOnTheSessionsThreadAndEnds) {
  FOLIUM_REQUIRE_TOOL("python3");
  const std::string file = (dir_ / "endless.js").string();
  folium_testing::write_file(file, "for (;;) {}");
  // Python starts the probe and reads its threads' names from /proc while it runs.
  const std::string watcher =
      "import glob, subprocess, sys, time\n"
      "p = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE)\n"
      "names = set()\n"
      "start = time.monotonic()\n"
      "while p.poll() is None:\n"
      "    for c in glob.glob('/proc/%d/task/*/comm' % p.pid):\n"
      "        try: names.add(open(c).read().strip())\n"
      "        except OSError: pass\n"
      "    time.sleep(0.005)\n"
      "out = p.stdout.read().decode()\n"
      "print('folium-xfa-sess' in names, time.monotonic() - start)\n"
      "sys.stdout.write(out)\n";
  // The arguments after the script text are the probe's own command line. Linux keeps at most 15
  // characters of a thread's name, the length of the one looked for. A thread may end between the
  // listing and the reading of its name, which the script ignores.
  const auto watched = run_tool({"python3", "-c", watcher, kProbe, "script", form_,
                                 "form1[0].page[0].Go[0]", file});
  // This is the exit code of the Python watcher; the probe's outcome is read from its output
  // below.
  ASSERT_EQ(watched.exit_code, 0) << watched.err;
  std::istringstream lines(watched.out);
  std::string seen;
  double seconds = 0;
  lines >> seen >> seconds;
  EXPECT_EQ(seen, "True");
  // The time runs from just after the probe's start to the first poll that finds it ended, so it
  // includes the probe's own startup.
  EXPECT_LT(seconds, 5.0);
  std::string rest;
  // Extraction with >> stops before the newline, so the first getline takes the empty remainder of
  // the watcher's line and the second takes the probe's JSON, which has to be on one line.
  std::getline(lines, rest);
  std::getline(lines, rest);
  const json out = json::parse(rest);
  ASSERT_TRUE(out["error"].is_string());
  EXPECT_NE(out["error"].get<std::string>().find("RuntimeLimitError"), std::string::npos)
      << out.dump();
}

}  // namespace
