/*
 * Checks the scan that looks at a source before it runs and answers with a message if it must be
 * refused, or with nothing if it may run. It limits the size in bytes, the depth of brackets, the
 * length of a chain of prefix operators and the number of question marks. Later cases go through
 * whole runs to show that a refusal stops everything and keeps the event.
 */
#include <gtest/gtest.h>

#include <string>

#include "folium/js/run.hpp"
#include "script_runs.hpp"

namespace {

using folium_js::refuse;

constexpr const char* kTooDeep = "the script is nested too deeply to run safely";

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The limit is 256 * 1024 = 262144 bytes, and exactly that many pass. The message rounds down to
// whole KiB, so one byte too many still reads as 256.
TEST(RefuseScan, SourceSizeLimitIsOnTheBytes) {
  EXPECT_FALSE(refuse(std::string(262'144, ' ')));
  EXPECT_EQ(refuse(std::string(262'145, ' ')),
            "the script is too long (256 KiB; the limit is 256 KiB)");
  EXPECT_EQ(refuse(std::string(300 * 1024, 'a')),
            "the script is too long (300 KiB; the limit is 256 KiB)");
}

// All kinds of brackets share one depth: 21 times "([{" is 63, so one more reaches the allowed 64
// and two more are refused. Prefix operators are counted across blanks and comments, and an
// operand ends the chain, as in "-a". Question marks add up over the whole source, and their
// colons do not lower the count.
TEST(RefuseScan, CountersAtTheirLimits) {
  struct Case {
    std::string source;
    bool refused;
  };
  // Brackets in strings and comments must not count: a hundred strings of four would otherwise add
  // 400. An unterminated comment or string hides what follows it, except that a line feed ends a
  // string.
  const Case cases[] = {
      {repeat("(", 64), false},
      {repeat("(", 65), true},
      {repeat("([{", 21) + "((", true},  // 65 mixed
      {repeat("([{", 21) + "(", false},  // 64 mixed
      {repeat("\"((((\"", 100) + repeat("(", 60), false},
      {repeat("/*((((*/", 100) + repeat("(", 60), false},
      {repeat("// ((((\n", 100) + repeat("(", 60), false},
      {repeat(")", 200) + repeat("(", 64), false},  // surplus closers never go below 0
      {repeat("- ", 64), false},
      {repeat("- /* c */", 65), true},
      {repeat("-a", 1000), false},
      {repeat("!+~-", 16) + "-", true},
      {repeat("?", 4096), false},
      {repeat("a ? b : c\n", 4096), false},
      {repeat("a ? b : c\n", 4096) + "?", true},
      {"'(((\n" + repeat("(", 64), false},         // a line feed ends the string
      {"\"\\\"" + repeat("(", 70) + "\"", false},  // an escaped quote does not end it
      {"/* unterminated " + repeat("(", 70), false},
      {"'unterminated " + repeat("(", 70), false},
      {repeat("`(", 65), true},  // template literals are scanned as code
  };
  for (const Case& c : cases) {
    const auto message = refuse(c.source);
    EXPECT_EQ(message.has_value(), c.refused) << c.source.substr(0, 60);
    if (c.refused && message) {
      EXPECT_EQ(*message, kTooDeep);
    }
  }
}

// The source refused here is a document script, yet the harmless event script does not run either:
// there is no alert and no result, and the event's value stays 12.
TEST(RefuseScan, ARefusedRunRunsNothingAndKeepsTheEvent) {
  const auto event = folium_js::Event::field("Keystroke", "a.b", "12");
  const auto out = js_test::run_script("app.alert(1)", {}, event, {repeat("[", 65)});
  EXPECT_EQ(out.error, kTooDeep);
  EXPECT_TRUE(out.rc);
  EXPECT_EQ(out.value, "12");
  EXPECT_TRUE(out.messages.empty());
  EXPECT_FALSE(out.result);

  const auto long_script = js_test::run_script(std::string(262'145, ' '), {}, event);
  EXPECT_EQ(long_script.error, "the script is too long (256 KiB; the limit is 256 KiB)");
}

// Three blanks are replaced by three characters, so the length stays exactly at the limit while
// the source has something to compute.
TEST(RefuseScan, ASourceAtTheSizeLimitRuns) {
  std::string source(262'144, ' ');
  source.replace(0, 3, "7*6");
  EXPECT_EQ(js_test::result_of(source), "42");
}

// A field event starts with will_commit true and an empty change; a document event has no target
// name at all, which differs from an empty one.
TEST(Records, FieldEventAndDocEvent) {
  const auto e = folium_js::Event::field("Keystroke", "a.b", "12");
  EXPECT_EQ(e.type_name, "Field");
  EXPECT_EQ(e.value, "12");
  EXPECT_EQ(e.change, "");
  EXPECT_EQ(e.target_name, "a.b");
  EXPECT_TRUE(e.will_commit);
  const auto d = folium_js::Event::doc("Console");
  EXPECT_EQ(d.type_name, "Doc");
  EXPECT_FALSE(d.target_name);
  EXPECT_FALSE(d.will_commit);
}

}  // namespace
