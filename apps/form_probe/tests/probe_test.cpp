// The form probe run as a program, judged by qpdf's form helper on the same file.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace {

// Nested names (person.name, person.age with an inherited FT), a check box, a combo box
// and a text widget that only page 2's /Annots lists.
std::string form_pdf() {
  // Objects are numbered 1 to 11 in list order. /Fields names 5, 8 and 9 only, so object 10 can be
  // reached just through its page, which is the case behind the adopted line. Object 5 has no
  // /Rect and is a parent, not a widget.
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 8 0 R 9 0 R] /DA (/Helv 0 Tf 0 g) >> >>",
       "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R 7 0 R 8 0 R 9 0 R] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [10 0 R] >>",
       "<< /T (person) /FT /Tx /Kids [6 0 R 7 0 R] >>",
       "<< /T (name) /Parent 5 0 R /Subtype /Widget /Rect [10 700 200 720] /V (Ana) >>",
       "<< /T (age) /Parent 5 0 R /Subtype /Widget /Rect [10 650 200 670] /V (42) >>",
       "<< /T (agree) /FT /Btn /Subtype /Widget /Rect [10 600 30 620] /V /Yes /AS /Yes "
       "/AP << /N << /Yes 11 0 R /Off 11 0 R >> >> >>",
       "<< /T (colour) /FT /Ch /Ff 131072 /Opt [(red) (green)] /V (green) /Subtype /Widget "
       "/Rect [10 550 200 570] >>",
       "<< /T (loose) /FT /Tx /V (found) /Subtype /Widget /Rect [10 500 200 520] >>",
       "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 0 >>\nstream\n\nendstream"});
}

using Row = std::tuple<std::string, std::string, std::string, long long>;  // name, type, value, page

// Maps the probe's kind names to PDF's field types. Whatever isn't listed counts as a button, so a
// new kind that is no button needs a line of its own.
std::string type_of(const std::string& kind) {
  if (kind == "Text") return "/Tx";
  if (kind == "Combo" || kind == "List") return "/Ch";
  if (kind == "Signature") return "/Sig";
  return "/Btn";
}

// Brings the probe's lines and qpdf's JSON to the same four-part rows and compares them as sets,
// so the order in which each tool lists the fields doesn't matter.
TEST(FormProbe, FieldsAgreeWithQpdf) {
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  folium_testing::TempDir dir;
  const auto file = dir / "form.pdf";
  folium_testing::write_file(file, form_pdf());

  const auto probe = folium_testing::run_tool({FORM_PROBE_EXE, "fields", file.string()});
  ASSERT_EQ(probe.exit_code, 0) << probe.err;
  std::set<Row> ours;
  std::istringstream lines(probe.out);
  std::string line;
  std::string adopted;
  while (std::getline(lines, line)) {
    if (line.starts_with("adopted ")) {
      adopted = line;
      continue;
    }
    std::vector<std::string> cols;
    std::istringstream in(line);
    // Splits at tabs and keeps empty columns in the middle, so a field without a value still has
    // its page in the fourth.
    for (std::string c; std::getline(in, c, '\t');) cols.push_back(c);
    while (cols.size() < 4) cols.emplace_back();
    // A check box printed without a value is counted as Off, PDF's name for the unticked state,
    // while other kinds keep their empty text.
    const std::string value = cols[1] == "CheckBox" && cols[2].empty() ? "Off" : cols[2];
    ours.insert({cols[0], type_of(cols[1]), value, std::stoll(cols[3])});
  }
  EXPECT_EQ(adopted, "adopted 1");

  const auto q = folium_testing::run_tool({"qpdf", "--json", "--json-key=acroform", file.string()});
  // qpdf warns (exit 3) that the loose widget is not reachable from /Fields; it still lists it.
  ASSERT_TRUE(q.exit_code == 0 || q.exit_code == 3) << q.err;
  const auto j = nlohmann::json::parse(q.out);
  std::set<Row> theirs;
  for (const auto& f : j["acroform"]["fields"]) {
    std::string value;
    if (f["value"].is_string()) value = f["value"].get<std::string>();
    // qpdf marks text with u: and names with a slash, so u:Ana becomes Ana and /Yes becomes Yes,
    // as the probe prints them.
    if (value.starts_with("u:")) value = value.substr(2);
    if (value.starts_with("/")) value = value.substr(1);
    theirs.insert({f["fullname"].get<std::string>(), f["fieldtype"].get<std::string>(), value,
                   f["pageposfrom1"].get<long long>()});
  }
  EXPECT_EQ(ours, theirs);
  // Sets that were both empty would be equal too. The five are person.name, person.age, agree,
  // colour and loose; the parent person isn't listed by itself.
  EXPECT_EQ(ours.size(), 5u);
}

TEST(FormProbe, AFileThatCannotBeOpenedFails) {
  folium_testing::TempDir dir;
  const auto file = dir / "not.pdf";
  folium_testing::write_file(file, "not a pdf");
  const auto probe = folium_testing::run_tool({FORM_PROBE_EXE, "fields", file.string()});
  EXPECT_EQ(probe.exit_code, 1);
  EXPECT_FALSE(probe.err.empty());
}

}  // namespace

namespace {

// a and b feed total = SUM(a, b); agree is a check box without appearances.
std::string sum_pdf() {
  // The doubled backslashes leave \( and \) in the file, the PDF escapes for parentheses inside a
  // literal string. The form has no /CO list, so the new total must come from the script on the
  // field itself.
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R] "
       "/DA (/Helv 0 Tf 0 g) >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R 7 0 R] >>",
       "<< /T (a) /FT /Tx /V (1) /DV (1) /Subtype /Widget /F 4 /Rect [72 700 272 720] >>",
       "<< /T (b) /FT /Tx /V (7) /DV (7) /Subtype /Widget /F 4 /Rect [72 660 272 680] >>",
       "<< /T (total) /FT /Tx /Subtype /Widget /F 4 /Rect [72 620 272 640] "
       "/AA << /C << /S /JavaScript /JS (AFSimple_Calculate\\(\"SUM\", new Array \\(\"a\", \"b\"\\)\\);) >> >> >>",
       "<< /T (agree) /FT /Btn /Subtype /Widget /F 4 /Rect [72 580 92 600] >>"});
}

// Pairs each field's value with its appearance state. Text loses its u: but names keep the slash,
// so a ticked box reads /Yes in both halves. Output that isn't JSON throws here, which fails the
// test.
std::map<std::string, std::pair<std::string, std::string>> qpdf_values(const std::string& path) {
  const auto q = folium_testing::run_tool({"qpdf", "--json", "--json-key=acroform", path});
  std::map<std::string, std::pair<std::string, std::string>> out;
  const auto j = nlohmann::json::parse(q.out);
  for (const auto& f : j["acroform"]["fields"]) {
    std::string value = f["value"].is_string() ? f["value"].get<std::string>() : "";
    if (value.starts_with("u:")) value = value.substr(2);
    out[f["fullname"].get<std::string>()] = {value, f["annotation"]["appearancestate"].get<std::string>()};
  }
  return out;
}

TEST(FormProbe, SettingValuesRecalculatesAndRedraws) {
  if (!folium_testing::have_tool("qpdf") || !folium_testing::have_tool("mutool"))
    GTEST_SKIP() << "qpdf or mutool is not installed";
  folium_testing::TempDir dir;
  const auto in = dir / "in.pdf";
  const auto out = dir / "out.pdf";
  folium_testing::write_file(in, sum_pdf());
  const auto probe = folium_testing::run_tool(
      {FORM_PROBE_EXE, "set", in.string(), out.string(), "a=40", "agree=true"});
  ASSERT_EQ(probe.exit_code, 0) << probe.err;

  const auto check = folium_testing::run_tool({"qpdf", "--check", out.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  const auto values = qpdf_values(out.string());
  EXPECT_EQ(values.at("a").first, "40");
  // 40 was set and b still holds 7 from the input, so the script's SUM gives 47.
  EXPECT_EQ(values.at("total").first, "47");
  // The input box had neither a value nor appearances, so the probe has to supply the on state,
  // and /V and /AS have to agree on it.
  EXPECT_EQ(values.at("agree"), (std::pair<std::string, std::string>{"/Yes", "/Yes"}));

  // qpdf has shown the stored values; this reads the text of the drawn page, which has to carry
  // the new numbers as well.
  const auto text = folium_testing::run_tool({"mutool", "draw", "-F", "txt", "-o", "-", out.string()});
  EXPECT_NE(text.out.find("40"), std::string::npos) << text.out << text.err;
  EXPECT_NE(text.out.find("47"), std::string::npos) << text.out;

  const auto refused = folium_testing::run_tool(
      {FORM_PROBE_EXE, "set", in.string(), (dir / "no.pdf").string(), "agree=maybe"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "\"agree\" is a check box: use true or false\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "no.pdf"));
}

}  // namespace

namespace {

// One call of the script command. The doc_scripts run before script, as the row with the failing
// document script below shows.
struct ScriptRun {
  std::vector<std::string> options;
  std::string script;
  std::vector<std::string> doc_scripts;
};

// Writes the scripts to files and builds the command line: options, then each document script,
// then the event script last. The directory lasts until run_tool has returned, so the probe can
// read them throughout.
folium_testing::ToolResult probe_script(const ScriptRun& run) {
  folium_testing::TempDir dir;
  std::vector<std::string> argv = {FORM_PROBE_EXE, "script"};
  argv.insert(argv.end(), run.options.begin(), run.options.end());
  for (std::size_t i = 0; i < run.doc_scripts.size(); ++i) {
    const auto path = dir / ("doc" + std::to_string(i) + ".js");
    folium_testing::write_file(path, run.doc_scripts[i]);
    argv.push_back("--doc-script");
    argv.push_back(path.string());
  }
  const auto file = dir / "event.js";
  folium_testing::write_file(file, run.script);
  argv.push_back(file.string());
  return folium_testing::run_tool(argv);
}

TEST(FormProbe, ScriptOutcomesAsOneLineOfJson) {
  struct Case {
    ScriptRun run;
    std::string line;
  };
  const Case cases[] = {
      {{{"--field", "a=1", "--field", "b=2", "--pages", "3"},
        "getField('a').value = 5; pageNum = 2; app.alert('hi'); console.println('c'); print();"
        " event.value = 'v'; 7"},
       R"({"change": "", "console": ["c"], "error": null, "fields": [{"display": 0, "name": "a", )"
       R"("readonly": false, "required": false, "values": ["5"]}], "messages": ["hi"], "rc": true, )"
       R"("requests": [{"kind": "Page", "page": 2}, {"kind": "Print"}], "result": "7", "value": "v"})"},
      {{{"--event", "Open", "--field", "q="},
        "resetForm(['x', 'y']); app.launchURL('https://a.test'); submitForm({cURL: 'u'});"
        " app.beep(); getField('q').setFocus(); event.rc = 0; event.name",
        {"var seen = 'doc'"}},
       R"({"change": "", "console": [], "error": null, "fields": [], "messages": [], "rc": false, )"
       R"("requests": [{"kind": "Reset", "names": ["x", "y"]}, {"kind": "LaunchUrl", "url": )"
       R"("https://a.test"}, {"kind": "Submit", "url": "u"}, {"kind": "Beep"}, {"kind": "Focus", )"
       R"("name": "q"}], "result": "Open", "value": ""})"},
      {{{}, "app.alert('never')", {"print(); throw new Error('doc failed')"}},
       R"({"change": "", "console": [], "error": "Error: doc failed", "fields": [], "messages": [], )"
       R"("rc": true, "requests": [{"kind": "Print"}], "result": null, "value": ""})"},
      {{{}, "'\u00e7' + String.fromCharCode(0xd800)"},
       R"({"change": "", "console": [], "error": null, "fields": [], "messages": [], "rc": true, )"
       R"("requests": [], "result": ")" "\xC3\xA7" R"(\\uD800", "value": ""})"},
  };
  for (const Case& c : cases) {
    const auto probe = probe_script(c.run);
    // A script that throws still exits with 0, since its error is part of the JSON line.
    ASSERT_EQ(probe.exit_code, 0) << probe.err;
    EXPECT_EQ(probe.out, c.line + "\n") << c.run.script;
  }
}

// Has Python parse the probe's line and print it again with sorted keys, then expects the very
// same text. That pins the key order, the spacing and the escapes at once.
TEST(FormProbe, ScriptLineIsWhatJsonToolsPrint) {
  if (!folium_testing::have_tool("python3")) GTEST_SKIP() << "python3 is not installed";
  // After C++ unescaping the field is n"q with the value v\w, and the script's \t is an escape
  // that JavaScript turns into a tab, so a quote, a backslash and a control character all need
  // escaping in the output.
  const auto probe = probe_script(
      {{"--field", "n\"q=v\\w"}, "getField('n\"q').required = true; app.alert('\\t'); null"});
  ASSERT_EQ(probe.exit_code, 0) << probe.err;
  const auto python = folium_testing::run_tool(
      {"python3", "-c",
       "import json, sys; print(json.dumps(json.loads(sys.stdin.read()), sort_keys=True,"
       " ensure_ascii=False))"},
      probe.out);
  ASSERT_EQ(python.exit_code, 0) << python.err;
  EXPECT_EQ(python.out, probe.out);
  EXPECT_NE(probe.out.find(R"("required": true, "values": ["v\\w"])"), std::string::npos)
      << probe.out;
}

TEST(FormProbe, ScriptUsageAndUnreadableFiles) {
  // In turn: no script at all, a field without =, a page count that isn't a number, and an event
  // script and a document script that can't be read.
  const std::vector<std::vector<std::string>> refused = {
      {FORM_PROBE_EXE, "script"},
      {FORM_PROBE_EXE, "script", "--field", "novalue", "x.js"},
      {FORM_PROBE_EXE, "script", "--pages", "two", "x.js"},
      {FORM_PROBE_EXE, "script", "/nonexistent/event.js"},
      {FORM_PROBE_EXE, "script", "--doc-script", "/nonexistent/doc.js", "x.js"},
  };
  for (const auto& argv : refused) {
    const auto probe = folium_testing::run_tool(argv);
    EXPECT_EQ(probe.exit_code, 1) << argv.back();
    EXPECT_FALSE(probe.err.empty());
    EXPECT_TRUE(probe.out.empty());
  }
}

}  // namespace

namespace {

// a feeds total through total's own calculate script; go is a push button.
std::string calculated_pdf() {
  // total isn't stored with a value; its script makes it twice a plus 1. /CO lists it, which is
  // how PDF gives the order of calculation.
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R] /CO [5 0 R] "
       "/DA (/Helv 0 Tf 0 g) >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R] >>",
       "<< /T (a) /FT /Tx /V (1) /Subtype /Widget /F 4 /Rect [72 700 272 720] >>",
       "<< /T (total) /FT /Tx /Subtype /Widget /F 4 /Rect [72 660 272 680] /AA << /C << /S "
       "/JavaScript /JS (event.value = Number\\(getField\\(\"a\"\\).value\\) * 2 + 1;) >> >> >>",
       "<< /T (go) /FT /Btn /Ff 65536 /Subtype /Widget /F 4 /Rect [72 620 172 640] >>"});
}

struct ProbeRun {
  std::vector<std::string> options;
  std::string script;
};

// Writes a fresh input and the script into dir, then runs the probe. The caller owns dir, so it
// can look at out.pdf after this returns.
folium_testing::ToolResult probe_run(const folium_testing::TempDir& dir, const ProbeRun& run) {
  const auto in = dir / "in.pdf";
  folium_testing::write_file(in, calculated_pdf());
  const auto file = dir / "run.js";
  folium_testing::write_file(file, run.script);
  std::vector<std::string> argv = {FORM_PROBE_EXE, "run", in.string(), (dir / "out.pdf").string()};
  argv.insert(argv.end(), run.options.begin(), run.options.end());
  argv.push_back(file.string());
  return folium_testing::run_tool(argv);
}

TEST(FormProbe, RunSavesWhatTheScriptChangedWithTheCalculatedTotal) {
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  folium_testing::TempDir dir;
  const auto probe = probe_run(dir, {{}, "getField(\"a\").value = 20;"});
  ASSERT_EQ(probe.exit_code, 0) << probe.err;
  const auto out = (dir / "out.pdf").string();
  const auto check = folium_testing::run_tool({"qpdf", "--check", out});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  // The original bytes must stay unchanged at the front, so the probe has to append its changes as
  // an incremental update instead of rewriting the file.
  EXPECT_TRUE(folium_testing::read_file(out).starts_with(calculated_pdf()));
  const auto values = qpdf_values(out);
  EXPECT_EQ(values.at("a").first, "20");
  // 20 * 2 + 1 from total's own script, which ran although the script under test set only a.
  EXPECT_EQ(values.at("total").first, "41");
  // fields lists a, which the script set, but not total, which the form calculated. result is the
  // value of the assignment, and undo is the label of the undo step.
  EXPECT_EQ(probe.out,
            "{\"change\": \"\", \"console\": [], \"error\": null, \"fields\": [{\"display\": 0, "
            "\"name\": \"a\", \"readonly\": false, \"required\": false, \"values\": [\"20\"]}], "
            "\"gathered\": {\"console\": [], \"errors\": [], \"messages\": [], \"requests\": []}, "
            "\"messages\": [], \"rc\": true, \"requests\": [], \"result\": \"20\", \"undo\": "
            "\"Run JavaScript\", \"value\": \"\"}\n");
}

TEST(FormProbe, RunLinesAndRefusals) {
  // An exit code of 0 covers more than success: the failing script set a to 3 before it threw, and
  // that change still counts as an undo step. Exit 1 is left for runs that are refused, here with
  // JavaScript off or an unknown option.
  const struct {
    const char* name;
    ProbeRun run;
    int exit_code;
    std::string expect;  // in the line, or the whole of standard error on exit 1
  } cases[] = {
      {"a button", {{"--button", "go"}, "app.alert(event.name + ' ' + event.target.name);"}, 0,
       "\"messages\": [\"Mouse Up go\"]"},
      {"nothing changed", {{}, "console.println('only');"}, 0, "\"undo\": null"},
      {"a failing script", {{}, "getField('a').value = 3; throw new Error('late');"}, 0,
       "\"undo\": \"Run JavaScript\""},
      {"requests stay", {{}, "app.launchURL('https://example.com/');"}, 0,
       "\"requests\": [{\"kind\": \"LaunchUrl\", \"url\": \"https://example.com/\"}]"},
      {"javascript off", {{"--javascript", "off"}, "1;"}, 1,
       "JavaScript is turned off (Preferences \u25b8 JavaScript)\n"},
      {"a stray option", {{"--frobnicate"}, "1;"}, 1,
       "usage: quire_form_probe run IN OUT [--button FIELD] [--javascript off] FILE\n"},
  };
  // A directory for each case keeps an out.pdf from an earlier one out of the check for a missing
  // file.
  for (const auto& c : cases) {
    folium_testing::TempDir dir;
    const auto probe = probe_run(dir, c.run);
    EXPECT_EQ(probe.exit_code, c.exit_code) << c.name << ": " << probe.err;
    if (c.exit_code == 0) {
      EXPECT_NE(probe.out.find(c.expect), std::string::npos) << c.name << ": " << probe.out;
      EXPECT_TRUE(nlohmann::json::accept(probe.out)) << c.name;
    } else {
      EXPECT_EQ(probe.err, c.expect) << c.name;
      EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf")) << c.name;
    }
  }
}

}  // namespace
