/*
 * Runs short scripts through the test helpers and compares what comes back in the outcome: the
 * result text, the error, the event's value and the ordered requests. The first group covers what
 * a document offers a script directly, such as field lookup, the page number and the info object.
 * The second group covers the run itself: the order of document scripts, how a completion value
 * becomes text, and what the event holds afterwards. Printing, resetting and submitting are
 * checked as recorded requests.
 */
#include <gtest/gtest.h>

#include "folium/js/run.hpp"
#include "script_runs.hpp"

namespace {

using namespace folium_js;
namespace request = folium_js::request;
using namespace js_test;

// Two fields under "a" and no field called "a" itself, so a lookup of 'a' can succeed only by
// prefix. Their order matters too, because the prefix lookup takes the first match and the field
// indexes 0 and 1 follow it.
const std::vector<folium_js::FieldState> kAbAc = {text_field("a.b"), text_field("a.c")};

// An exact name wins; otherwise the first field whose name starts with the wanted name plus a dot
// is taken. 'a' has no exact match, so "a." finds a.b, while 'a.d' finds nothing. The null cases
// go through String() because a null completion value would read as empty text.
TEST(DocumentGlobals, GetFieldByExactNameThenByPrefix) {
  js_test::expect_results(
      {
          {"getField('a').name", "a.b"},
          {"getField('a.b').name", "a.b"},
          {"getField('a.c').name", "a.c"},
          {"String(getField('a.d'))", "null"},
          {"String(getField(''))", "null"},
          {"String(getField())", "null"},
      },
      kAbAc);
  // A missing argument looks for the empty name, then for names under ".".
  EXPECT_EQ(result_of("getField().name", {text_field(".x")}), ".x");
}

// The index is cut to a whole number, and NaN or a negative one counts as 0: 1.9 becomes 1 and
// gives a.c. An index past the end gives null instead of the last name, so the clamping works at
// the low end only.
TEST(DocumentGlobals, GetNthFieldNameAndCounts) {
  js_test::expect_results(
      {
          {"getNthFieldName(-1)", "a.b"},
          {"getNthFieldName(NaN)", "a.b"},
          {"getNthFieldName(0)", "a.b"},
          {"getNthFieldName(1.9)", "a.c"},
          {"String(getNthFieldName(2))", "null"},
          {"numFields", "2"},
          {"getNthFieldName.length + ',' + getField.length + ',' + dirty.length", "1,1,0"},
          {"typeof dirty", "function"},
      },
      kAbAc);
}

// pageNum counts from 0, so with three pages the last is 2: 2.7 is cut to 2, 99 comes down to 2
// and -5 goes up to 0. The script reads back the clamped number, and the single request carries
// that same number, not the one assigned.
TEST(DocumentGlobals, PageNumIsClampedAndRecorded) {
  folium_js::DocInfo doc{.file_name = "form.pdf", .page_count = 3, .page = 1};
  struct Case {
    const char* source;
    std::uint64_t stored;
  };
  const Case cases[] = {{"pageNum = 2.7", 2}, {"pageNum = 99", 2}, {"pageNum = -5", 0}};
  for (const Case& c : cases) {
    const Outcome out =
        run_script(std::string(c.source) + "; pageNum", {}, Event::doc("Console"), {}, doc);
    EXPECT_EQ(out.result, std::to_string(c.stored)) << c.source;
    ASSERT_EQ(out.requests.size(), 1u);
    EXPECT_EQ(out.requests[0], Request(request::Page{c.stored}));
  }
  // With no pages there is no last index to clamp to; the assigned 7 must still read back as 0.
  doc.page_count = 0;
  const Outcome none = run_script("pageNum = 7; pageNum", {}, Event::doc("Console"), {}, doc);
  EXPECT_EQ(none.result, "0");
  doc.page_count = 3;
  // The page reads 1, as doc was built, because the assignments in the runs above showed up in
  // their outcomes and not in doc.
  const Outcome facts = run_script("numPages + ' ' + documentFileName + ' ' + pageNum", {},
                                   Event::doc("Console"), {}, doc);
  EXPECT_EQ(facts.result, "3 form.pdf 1");
}

// Shows how loosely typed arguments become requests. resetForm() gives an empty list of names, a
// single string gives a list of one, and an undefined entry becomes the empty name, not the word
// "undefined". submitForm takes a string or an object with cURL; an object without it gives an
// empty address, and an array is turned into text as "p,q".
TEST(DocumentGlobals, RequestsInCallOrder) {
  const Outcome out = run_script(
      "resetForm(); resetForm('a'); resetForm(['a', 'b']); resetForm([undefined]);"
      "print(); print(true);"
      "submitForm('https://x.test/a'); submitForm({cURL: 'https://x.test/b'});"
      "submitForm({}); submitForm(['p', 'q']);");
  // The message reads *out.error only if the assertion fails, which is when there is an error to
  // read.
  ASSERT_FALSE(out.error) << *out.error;
  const std::vector<Request> expected = {
      request::Reset{{}},
      request::Reset{{"a"}},
      request::Reset{{"a", "b"}},
      request::Reset{{""}},
      request::Print{},
      request::Print{},
      request::Submit{"https://x.test/a"},
      request::Submit{"https://x.test/b"},
      request::Submit{""},
      request::Submit{"p,q"},
  };
  EXPECT_EQ(out.requests, expected);
}

// Of two entries with the same key the later value wins but the first position stays, hence T2 and
// the order Title,Author. The host's app is missing from Object.keys, and assigning to it is
// ignored without an error, so its type is still object.
TEST(DocumentGlobals, InfoObjectAndGlobalAttributes) {
  folium_js::DocInfo doc{.info = {{"Title", "T1"}, {"Author", "Ana"}, {"Title", "T2"}}};
  const Outcome out = run_script(
      "info.Title + '|' + info.Author + '|' + Object.keys(info).join() + '|' +"
      "Object.keys(this).indexOf('app') + '|' + (function(){ app = 1; return typeof app })()",
      {}, Event::doc("Console"), {}, doc);
  EXPECT_EQ(out.result, "T2|Ana|Title,Author|-1|object");
}

// Setting length puts the array one past the limit of 1048576 without storing any elements. The
// refusal is therefore about the length alone, and it comes before a reset request is recorded.
TEST(DocumentGlobals, ArrayLengthLimitOfTextLists) {
  const Outcome out = run_script("var a = []; a.length = 1048577; resetForm(a)");
  EXPECT_EQ(out.error, "TypeError: array length exceeds 1048576");
  EXPECT_TRUE(out.requests.empty());
}

// Document scripts share one global scope with the event's script and run before it. f calls g,
// which the second script defines, and this works because g is looked up when f() is called. In
// the second run the throw stops what follows, so one print request is left and no alert.
TEST(ScriptEvaluation, DocumentScriptsRunFirstAndAThrowStopsTheRun) {
  const Event event = Event::field("Keystroke", "a.b", "12");
  const Outcome ok =
      run_script("f()", kAbAc, event, {"function f() { return g() }", "var g = () => 5"});
  EXPECT_EQ(ok.result, "5");
  const Outcome thrown = run_script("app.alert('event')", kAbAc, event,
                                    {"print()", "throw new Error('  doc failed  ')", "print()"});
  // The blanks around the thrown message are trimmed on both sides, also those right after "Error:
  // ".
  EXPECT_EQ(thrown.error, "Error: doc failed");
  EXPECT_TRUE(thrown.rc);
  EXPECT_EQ(thrown.value, "12");
  EXPECT_TRUE(thrown.messages.empty());
  EXPECT_EQ(thrown.requests, std::vector<Request>{request::Print{}});
}

// No result and an empty result differ: a declaration or undefined gives nullopt, while null gives
// "".
TEST(ScriptEvaluation, CompletionValuesAndReadBack) {
  EXPECT_EQ(run_script("var x = 1").result, std::nullopt);
  EXPECT_EQ(run_script("undefined").result, std::nullopt);
  EXPECT_EQ(run_script("null").result, "");
  EXPECT_EQ(run_script("'\\ud800' + 'x'").result, "\\uD800x");
  EXPECT_EQ(run_script("'\\ud83d\\ude00'").result, "\xF0\x9F\x98\x80");
  struct Case {
    const char* source;
    bool rc;
  };
  // rc is read by JavaScript truthiness, so the text 'no' and an empty object count as true. The
  // last row never touches rc and shows that it starts as true.
  const Case cases[] = {{"event.rc = 0", false},    {"event.rc = ''", false},
                        {"event.rc = null", false}, {"event.rc = 'no'", true},
                        {"event.rc = {}", true},    {"1", true}};
  for (const Case& c : cases) EXPECT_EQ(run_script(c.source).rc, c.rc) << c.source;

  const Event event = Event::field("Keystroke", "a.b", "12");
  // Replacing the global event does not redirect what is read back: the value is the 5 written
  // earlier as text, not 9.
  const Outcome changed =
      run_script("event.value = 5; event.change = 'x'; event = {value: 9}", kAbAc, event);
  EXPECT_EQ(changed.value, "5");
  EXPECT_EQ(changed.change, "x");
  // The value's toString throws, so no text can be made of it. The outcome carries that error and
  // the original 12, yet the rc set before it still counts.
  const Outcome bad = run_script(
      "event.rc = false; event.value = {toString() { throw new TypeError('nope') }}; void 0", kAbAc,
      event);
  EXPECT_EQ(bad.error, "TypeError: nope");
  EXPECT_FALSE(bad.rc);
  EXPECT_EQ(bad.value, "12");
}

// getField('zz') returns null without throwing, so the first catch is not reached. checkThisBox(3)
// does throw, and the script can catch it as its own TypeError, with a message naming the field
// and the index.
TEST(ScriptEvaluation, HostErrorsAreCatchableTypeErrors) {
  EXPECT_EQ(result_of("try { getField('a.b').value; getField('zz'); } catch (e) { 1 }"
                      "try { var f = getField('a.b'); f.checkThisBox(3) } catch (e) {"
                      " (e instanceof TypeError) + ' ' + e.message }",
                      kAbAc),
            "true a.b has no widget 3");
}

// getOwnPropertyNames also lists names that Object.keys hides, so a new global cannot slip in
// unnoticed. The sort puts capitals before small letters, and adding or removing any global
// changes the expected text.
TEST(ScriptEvaluation, ScriptsSeeTheLanguageAndTheHostOnly) {
  // The language's own globals and the host's, and nothing that reaches a file, the
  // network or a process.
  EXPECT_EQ(result_of("Object.getOwnPropertyNames(this).sort().join(' ')"),
            "AggregateError Array ArrayBuffer BigInt BigInt64Array BigUint64Array Boolean DataView "
            "Date Error EvalError Float32Array Float64Array Function Infinity Int16Array Int32Array "
            "Int8Array InternalError Intl JSON Map Math NaN Number Object Promise Proxy RangeError "
            "ReferenceError Reflect RegExp Set String Symbol SyntaxError TypeError URIError "
            "Uint16Array Uint32Array Uint8Array Uint8ClampedArray WeakMap WeakSet app calculateNow "
            "color console decodeURI decodeURIComponent dirty display documentFileName encodeURI "
            "encodeURIComponent escape eval event getField getNthFieldName globalThis info isFinite "
            "isNaN mailDoc numFields numPages pageNum parseFloat parseInt print resetForm "
            "submitForm syncAnnotScan undefined unescape util");
}

// The two calls are separate runs, and neither a global variable nor a change to a built-in
// prototype carries over. typeof is needed because reading the undeclared name directly would
// throw.
TEST(ScriptEvaluation, NothingSurvivesARun) {
  EXPECT_EQ(result_of("var kept = 1; Array.prototype.extra = 2; kept"), "1");
  EXPECT_EQ(result_of("typeof kept + ' ' + typeof [].extra"), "undefined undefined");
}

}  // namespace
