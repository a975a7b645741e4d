/*
 * Exercises the objects a script works with: app, console, display, color and event, then the
 * field objects. Scripts usually join several readings into one text, so one comparison covers
 * them, while side effects are read from the outcome's messages, console lines, requests and
 * changed fields. Small builders make list and check boxes whose options decide which items and
 * widgets exist. Many cases pin down how odd input is converted, clamped, ignored or refused.
 */
#include <gtest/gtest.h>

#include "folium/js/run.hpp"
#include "script_runs.hpp"

namespace {

using namespace folium_js;
namespace request = folium_js::request;
using namespace js_test;

// The message may be the first argument itself or the cMsg of an object, and an object without
// cMsg shows an empty message. A function is also an object in JavaScript, but it is shown as its
// source text. Each of these calls answers 1.
TEST(HostObjects, AlertMessagesAndAnswers) {
  const Outcome out = run_script(
      "[app.alert('hi'), app.alert({cMsg: 'obj'}), app.alert({}), app.alert(42),"
      " app.alert(function f() {})].join()");
  EXPECT_EQ(out.result, "1,1,1,1,1");
  ASSERT_EQ(out.messages.size(), 5u);
  EXPECT_EQ(out.messages[0], "hi");
  EXPECT_EQ(out.messages[1], "obj");
  EXPECT_EQ(out.messages[2], "");
  EXPECT_EQ(out.messages[3], "42");
  EXPECT_EQ(out.messages[4], "function f() {}");
}

// The two timers are distinct objects and their code does not run, so no message appears.
// Assigning to viewerType or viewerVersion is ignored without an error. response goes through
// String() because join would write null as nothing.
TEST(HostObjects, AppRequestsTimersAndConstants) {
  const Outcome out = run_script(
      "app.beep(); app.launchURL({cURL: 'https://a.test'}); app.launchURL('https://b.test', 1);"
      "var t = app.setTimeOut('app.alert(1)', 1); var u = app.setInterval('x', 2);"
      "app.clearTimeOut(t); app.viewerType = 'x'; app.viewerVersion = 1;"
      "[typeof t, t === u, String(app.response('q')), app.viewerType, app.viewerVariation,"
      " app.viewerVersion, app.formsVersion, app.platform, app.language].join()");
  EXPECT_EQ(out.result, "object,false,null,Exchange-Pro,Full,24,24,WIN,ENU");
  EXPECT_TRUE(out.messages.empty());
  const std::vector<Request> expected = {request::Beep{}, request::LaunchUrl{"https://a.test"},
                                         request::LaunchUrl{"https://b.test"}};
  EXPECT_EQ(out.requests, expected);
}

// clear drops the lines before it, and println without an argument adds an empty line, so one
// empty string is left. show and hide add nothing.
TEST(HostObjects, ConsoleLinesSinceTheLastClear) {
  const Outcome out = run_script(
      "console.println('a'); console.println('b'); console.clear(); console.println();"
      "console.show(); console.hide();");
  EXPECT_EQ(out.console, std::vector<std::string>{""});
}

// Writing to a display constant is ignored: hidden stays 1 after the script assigns 9.
TEST(HostObjects, DisplayColorAndEvent) {
  EXPECT_EQ(result_of("display.hidden = 9; [display.visible, display.hidden, display.noPrint,"
                      " display.noView].join()"),
            "0,1,2,3");
  EXPECT_EQ(result_of("[color.transparent, color.black, color.red, color.cyan, color.dkGray,"
                      " color.gray, color.ltGray].map(c => c.join(' ')).join('|')"),
            "T|G 0|RGB 1 0 0|CMYK 1 0 0 0|G 0.25|G 0.5|G 0.75");
  // Unlike the display numbers, a colour is an ordinary array that the script may change, and
  // color.red gives the same array again within the run, so the 5 is still there.
  EXPECT_EQ(result_of("color.red[1] = 5; color.red.join()"), "RGB,5,0,0");
  EXPECT_EQ(result_of("color.red.join()"), "RGB,1,0,0");  // made afresh per run
  // A document event has no target. join writes null and undefined as nothing, which is why
  // targetName shows as an empty place while target, passed through String(), shows as null.
  EXPECT_EQ(result_of("[event.name, event.type, String(event.target), event.targetName,"
                      " event.willCommit, event.rc, event.selStart, event.shift].join()"),
            "Console,Doc,null,,false,true,0,false");
  folium_js::Event field_event = Event::field("Keystroke", "a.b", "7");
  field_event.change = "x";
  const Outcome out = run_script(
      "[event.target.name, event.targetName, event.changeEx === event.change, event.type,"
      " event.value].join()",
      {text_field("a.b")}, field_event);
  EXPECT_EQ(out.result, "a.b,a.b,true,Field,7");
}

// Options are pairs of the stored value and the shown text, and their order gives the indexes: a
// is 0, b is 1 and "3" is 2. The numeric "3" is there to test conversion to a number.
folium_js::FieldState list_box(std::vector<std::string> values) {
  folium_js::FieldState f = text_field("list");
  f.kind = 4;
  f.values = std::move(values);
  f.options = {{"a", "Alpha"}, {"b", "Beta"}, {"3", "Three"}};
  return f;
}

// A box with a single option, so widget 0 exists and widget 9 does not. An empty list of values
// means the box is off.
folium_js::FieldState check_box(std::vector<std::string> values) {
  folium_js::FieldState f = text_field("box");
  f.kind = 1;
  f.values = std::move(values);
  f.options = {{"Yes", "Yes"}};
  return f;
}

// A field's text reads as a number only in some spellings. A plus sign or a leading zero as in 007
// and 0e3 keeps it text, yet -007 becomes -7 and blanks around 42 are dropped.
TEST(FieldObjects, ValueReadsAsNumberOnlyWhenItIsOne) {
  struct Case {
    const char* value;
    const char* type;
    const char* shown;
  };
  // The exponent alone does not decide whether a number is finite: 0.00001e309 is 1e304 and fits a
  // double, while 123e307 is 1.23e309, too large, and stays text. -0.001e-999 becomes a negative
  // zero, which JavaScript prints as 0.
  const Case cases[] = {
      {" 42 ", "number", "42"},     {"007", "string", "007"}, {"+5", "string", "+5"},
      {"1e3", "number", "1000"},    {"-007", "number", "-7"}, {"Infinity", "string", "Infinity"},
      {"NaN", "string", "NaN"},     {"0.5", "number", "0.5"}, {"0e3", "string", "0e3"},
      {"1e400", "string", "1e400"}, {"", "string", ""},       {".5", "number", "0.5"},
      // Below the smallest double a number is zero, which is finite; above the largest not.
      {"1e-400", "number", "0"},    {"-0.001e-999", "number", "0"},
      {"1e-310", "number", "1e-310"}, {"0.00001e309", "number", "1e+304"},
      {"123e307", "string", "123e307"},
  };
  for (const Case& c : cases) {
    // The type is part of the compared text because 42 as a number and "42" as a string print
    // alike.
    const std::string got =
        result_of("var v = getField('f').value; typeof v + ':' + v", {text_field("f", c.value)});
    EXPECT_EQ(got, std::string(c.type) + ":" + c.shown) << c.value;
  }
}

TEST(FieldObjects, BoxesAndListBoxes) {
  EXPECT_EQ(result_of("var b = getField('box'); b.value + ' ' + b.valueAsString", {check_box({})}),
            "Off Off");
  // Both spellings of off must empty the list of values, so that neither is stored as a value of
  // its own.
  for (const char* off : {"'Off'", "''"}) {
    const Outcome out =
        run_script(std::string("getField('box').value = ") + off, {check_box({"Yes"})});
    ASSERT_EQ(out.fields.size(), 1u);
    EXPECT_TRUE(out.fields[0].values.empty()) << off;
  }
  // Several selected values read as an array, and valueAsString joins them with a comma. A single
  // one reads as a plain value and may become a number, so "3" gives the number 3 at index 2. A
  // value that matches no option has no index.
  EXPECT_EQ(result_of("var l = getField('list'); Array.isArray(l.value) + ' ' + l.value.join('/')"
                      " + ' ' + l.valueAsString + ' ' + l.currentValueIndices.join('/')",
                      {list_box({"a", "b"})}),
            "true a/b a,b 0/1");
  EXPECT_EQ(result_of("var l = getField('list'); typeof l.value + l.value + ' ' +"
                      " l.currentValueIndices",
                      {list_box({"3"})}),
            "number3 2");
  EXPECT_EQ(result_of("getField('list').currentValueIndices.length", {list_box({"zz"})}), "0");
}

// Index -1 means the last item, and false as the second argument asks for the shown text instead
// of the stored value. In a field without items, -1 ends up as item 0 in the error. Asking about a
// missing widget answers false, while checking it throws.
TEST(FieldObjects, ItemsAndWidgets) {
  folium_js::FieldState empty = text_field("empty");
  js_test::expect_results(
      {
          {"getField('list').getItemAt(-1)", "3"},
          {"getField('list').getItemAt(1, false)", "Beta"},
          {"try { getField('list').getItemAt(5) } catch (e) { e.message }", "list has no item 5"},
          {"getField('box').isBoxChecked(9)", "false"},
          {"getField('box').isBoxChecked(0)", "true"},
          {"try { getField('box').checkThisBox(9) } catch (e) { e.message }",
           "box has no widget 9"},
          {"var e = getField('empty'); try { e.getItemAt(-1) } catch (x) { x.message }",
           "empty has no item 0"},
      },
      {list_box({"a"}), check_box({"Yes"}), empty});
  // Two widgets share this field and "Other", the second, is on. Switching off widget 0, which is
  // not on, must leave that choice alone. The field is still reported in the outcome although its
  // value is the same.
  folium_js::FieldState radio = check_box({"Other"});
  radio.kind = 2;
  radio.options = {{"Yes", "Yes"}, {"Other", "Other"}};
  const Outcome unchanged = run_script("getField('box').checkThisBox(0, false)", {radio});
  ASSERT_EQ(unchanged.fields.size(), 1u);
  EXPECT_EQ(unchanged.fields[0].values, std::vector<std::string>{"Other"});
  // Checking a widget replaces the field's value, so one value remains and not both.
  const Outcome on = run_script("getField('box').checkThisBox(0)", {radio});
  EXPECT_EQ(on.fields[0].values, std::vector<std::string>{"Yes"});
}

// Assigning 10 leaves charLimit at 4. The text 'false' is not empty and so makes readonly true,
// 2.9 is cut to 2, and the 'x' in a colour becomes the number 0. A colour never set reads as T.
TEST(FieldObjects, WritesFlagsColoursAndChangedOrder) {
  folium_js::FieldState limited = text_field("b", "x");
  limited.char_limit = 4;
  const Outcome out = run_script(
      "var b = getField('b'), a = getField('a');"
      "b.charLimit = 10; b.readonly = 'false'; b.display = 2.9; a.value = 5;"
      "b.textColor = color.red; a.fillColor = ['RGB', 'x'];"
      "[b.charLimit, b.readonly, b.display, a.value, b.textColor.join(), a.fillColor.join(),"
      " typeof a.fillColor[1], getField('a').textColor.join()].join('|')",
      {text_field("a"), limited});
  EXPECT_EQ(out.result, "4|true|2|5|RGB,1,0,0|RGB,0|number|T");
  // b was written first, yet a comes first, so changed fields are not listed in the order of
  // writing.
  ASSERT_EQ(out.fields.size(), 2u);
  EXPECT_EQ(out.fields[0].name, "a");
  EXPECT_EQ(out.fields[0].values, std::vector<std::string>{"5"});
  EXPECT_EQ(out.fields[1].display, 2u);
  EXPECT_EQ(out.fields[1].text_color, (std::vector<std::string>{"RGB", "1", "0", "0"}));
  struct Case {
    const char* source;
    std::uint32_t display;
  };
  // display is clamped to 0 through 3. hidden is another view of the same setting: true stores 1,
  // and false stores 0 even when display was 2.
  const Case cases[] = {{"display = -1", 0},
                        {"display = 7", 3},
                        {"hidden = true", 1},
                        {"display = 2; f.hidden = false", 0}};
  for (const Case& c : cases) {
    const Outcome r =
        run_script(std::string("var f = getField('a'); f.") + c.source, {text_field("a")});
    ASSERT_EQ(r.fields.size(), 1u) << c.source;
    EXPECT_EQ(r.fields[0].display, c.display) << c.source;
  }
  // An undefined colour becomes an empty array, which differs from the one-entry T of a colour
  // never set.
  const Outcome undef = run_script(
      "var a = getField('a'); a.textColor = undefined; a.textColor.length", {text_field("a")});
  EXPECT_EQ(undef.result, "0");
}

// The event names a field that does not exist. Its target is still an object and setFocus records
// a request under that name, but reading the value throws. Two lookups of a real field share their
// state, so what g writes h reads.
TEST(FieldObjects, MisspeltNamesAndSharedState) {
  const Outcome out = run_script(
      "var o = event.target; o.setFocus(); var g = getField('real'), h = getField('real');"
      "g.value = 'seen'; h.value + ' ' + (function(){ try { o.value } catch (e) { return e.message "
      "} })()",
      {text_field("real")}, Event::field("Keystroke", "mispelt", ""));
  EXPECT_EQ(out.result, "seen no field named mispelt");
  EXPECT_EQ(out.requests, std::vector<Request>{request::Focus{"mispelt"}});
}

}  // namespace
