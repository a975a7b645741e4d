// Writing values: each kind of field, reset, recalculation, script results and the
// scripting interface's order of events.

#include <gtest/gtest.h>

#include <map>

#include "folium/forms/values.hpp"
#include "form_fixture.hpp"

namespace {

using namespace folium_cos::object;
using folium_forms::FieldValue;
using namespace folium_forms::scripting;
using forms_fixture::one_page;
using forms_fixture::open_pdf;

// Returns a copy, so callers don't depend on the object handed out by get. An object that is no
// dictionary gives an empty one, which then looks as if the entry were absent.
Dict object_dict(const folium_cos::document::Document& doc, std::uint32_t num) {
  const auto o = doc.get(num);
  if (const auto* d = o->dict_view()) return *d;
  return {};
}

// Renders an entry for comparison: "-" when absent, names with their slash, strings as decoded
// text without parentheses, integers in decimal, and "?" for other types. A name /1 and a string 1
// thus stay apart, but the string 1 and the integer 1 look the same.
std::string shown_entry(const folium_cos::document::Document& doc, std::uint32_t num,
                        std::string_view key) {
  const Dict d = object_dict(doc, num);
  const auto* v = d.get(key);
  if (!v) return "-";
  if (auto n = v->as_name()) return "/" + std::string(*n);
  if (const auto* s = v->as_string()) return s->to_text();
  if (auto i = v->as_int()) return std::to_string(*i);
  if (const auto* a = v->as_array()) {
    std::string out = "[";
    for (const auto& item : *a) {
      // The text starts as "[", so a size above 1 means an item has been written before; this
      // gives "[1 0]" without a space after the bracket.
      if (out.size() > 1) out += " ";
      if (const auto* s = item.as_string()) out += "(" + s->to_text() + ")";
      else if (auto i = item.as_int()) out += std::to_string(*i);
    }
    return out + "]";
  }
  return "?";
}

// The count of a counting operation, or -1 when it failed.
long count(const std::expected<std::size_t, folium_forms::FormError>& r) {
  // Success can be 0, as when nothing needed recalculating, so failure needs a value of its own.
  return r ? static_cast<long>(*r) : -1;
}

// A form of one field, object 5, whose own dictionary is its widget.
std::string single(const std::string& field) {
  return one_page("5 0 R", "/Fields [5 0 R]", {field});
}

// Runs set_value on a document with one field and compares the error text and the entries of
// object 5. A check on /V beside an error shows that a refused value leaves the old one in place.
TEST(Values, EachKindTakesItsValues) {
  struct Case {
    const char* what;
    std::string field;
    FieldValue value;
    std::string error;                                     // empty: accepted
    // Left empty where the error text alone is checked.
    std::vector<std::pair<std::string, std::string>> after;  // key of object 5 → entry
  };
  // The dictionary is left open here; a case adds its own entries and the closing ">>". The old /V
  // and /RV let the cases tell a removed or replaced entry from one that was never there.
  const std::string text = "<< /T (t) /FT /Tx /Subtype /Widget /Rect [0 0 100 20] /V (old) /RV (<b>old</b>) ";
  // The button and choice cases turn on /Ff: 65536 is a push button, 131072 a combo box, 393216 a
  // combo box plus the edit bit 262144, and 2097152 a list with MultiSelect. /I holds indexes into
  // /Opt, so choosing b, a from [(a) (b)] gives [1 0]. For a text not in /Opt, an editable combo
  // box drops /I, since no index fits it.
  const Case cases[] = {
      {"an empty text removes /V and /RV", text + ">>", FieldValue::text(""), "", {{"V", "-"}, {"RV", "-"}}},
      {"exactly the maximum length", text + "/MaxLen 3 >>", FieldValue::text("abc"), "", {{"V", "abc"}}},
      {"one character too many, before the format",
       text + "/MaxLen 3 /AA << /F << /JS (AFNumber_Format\\(2,0,0,0,\"\",true\\)) >> >> >>",
       FieldValue::text("abcd"), "\"t\" takes at most 3 characters", {{"V", "old"}}},
      {"characters are counted, not bytes", text + "/MaxLen 4 >>", FieldValue::text("\u00E9\u00E9\u00E9\u00E9"), "",
       {{"V", "\u00E9\u00E9\u00E9\u00E9"}}},
      {"MaxLen 0 refuses any text", text + "/MaxLen 0 >>", FieldValue::text("a"),
       "\"t\" takes at most 0 characters", {}},
      {"MaxLen 0 takes the empty text", text + "/MaxLen 0 >>", FieldValue::text(""), "", {{"V", "-"}}},
      {"a text field refuses a check state", text + ">>", FieldValue::check(true),
       "\"t\" is a Text field and can't take Check(true)", {}},
      {"a check box turns on in its own state",
       "<< /T (c) /FT /Btn /Subtype /Widget /Rect [0 0 10 10] /AP << /N << /On 6 0 R /Off 6 0 R >> >> >>",
       FieldValue::check(true), "", {{"V", "/On"}, {"AS", "/On"}}},
      {"a check box turns off", "<< /T (c) /FT /Btn /Subtype /Widget /Rect [0 0 10 10] /V /On /AS /On "
       "/AP << /N << /On 6 0 R /Off 6 0 R >> >> >>", FieldValue::check(false), "", {{"V", "/Off"}, {"AS", "/Off"}}},
      {"a check box without states becomes Yes with drawn appearances",
       "<< /T (c) /FT /Btn /Subtype /Widget /Rect [0 0 10 10] >>", FieldValue::check(true), "",
       {{"V", "/Yes"}, {"AS", "/Yes"}}},
      {"a padded TRUE turns it on", "<< /T (c) /FT /Btn /Subtype /Widget /Rect [0 0 10 10] >>",
       FieldValue::text(" TRUE "), "", {{"V", "/Yes"}}},
      {"two spaces turn it off", "<< /T (c) /FT /Btn /Subtype /Widget /Rect [0 0 10 10] /V /Yes >>",
       FieldValue::text("  "), "", {{"V", "/Off"}}},
      {"maybe is not a check state", "<< /T (c) /FT /Btn /Subtype /Widget /Rect [0 0 10 10] >>",
       FieldValue::text("maybe"), "\"c\" is a check box: use true or false", {}},
      {"a push button has no value", "<< /T (b) /FT /Btn /Ff 65536 /Subtype /Widget /Rect [0 0 10 10] >>",
       FieldValue::text("x"), "\"b\" is a button; it has no value", {}},
      {"a list with MultiSelect keeps the order given",
       "<< /T (l) /FT /Ch /Ff 2097152 /Opt [(a) (b)] /Subtype /Widget /Rect [0 0 100 40] >>",
       FieldValue::choice({"b", "a"}), "", {{"V", "[(b) (a)]"}, {"I", "[1 0]"}}},
      {"a combo box stores the export value of a display text",
       "<< /T (o) /FT /Ch /Ff 131072 /Opt [[(1) (One)] [(2) (Two)]] /Subtype /Widget /Rect [0 0 100 20] >>",
       FieldValue::text("One"), "", {{"V", "1"}, {"I", "[0]"}}},
      {"an editable combo box keeps other texts",
       "<< /T (o) /FT /Ch /Ff 393216 /Opt [(a)] /I [0] /Subtype /Widget /Rect [0 0 100 20] >>",
       FieldValue::text("zz"), "", {{"V", "zz"}, {"I", "-"}}},
      {"a combo box refuses two items",
       "<< /T (o) /FT /Ch /Ff 131072 /Opt [(a) (b)] /Subtype /Widget /Rect [0 0 100 20] >>",
       FieldValue::choice({"a", "b"}), "\"o\" takes a single value", {}},
      {"a list refuses an unknown item",
       "<< /T (l) /FT /Ch /Opt [(a) (b)] /Subtype /Widget /Rect [0 0 100 20] >>", FieldValue::text("c"),
       "\"l\" has no option \"c\" (options: a, b)", {}},
  };
  for (const auto& c : cases) {
    auto doc = open_pdf(single(c.field) + "");
    // Fields whose /AP names 6 0 R get a second object, an empty stream, for the reference to
    // resolve to. The others use the document opened above, which ends at object 5.
    auto with_stream = c.field.find("6 0 R") != std::string::npos
                           ? open_pdf(one_page("5 0 R", "/Fields [5 0 R]",
                                               {c.field, "<< /Length 0 >>\nstream\n\nendstream"}))
                           : std::move(doc);
    // The name is taken from the reader, so a case need not repeat its /T. There is a single
    // field, hence index 0.
    auto r = folium_forms::set_value(with_stream, folium_forms::fields(with_stream)[0].name, c.value);
    // A success becomes the empty string, so one comparison covers accepted and refused values.
    EXPECT_EQ(r ? std::string() : r.error().message(), c.error) << c.what;
    for (const auto& [key, want] : c.after)
      EXPECT_EQ(shown_entry(with_stream, 5, key), want) << c.what << " " << key;
  }
}

// A button field keeps /V on the field and /AS on its widgets, so the tests look at the parent and
// the kids separately after a change.
TEST(Values, CheckBoxAndRadioStates) {
  // Check box with widgets A (6) and B (7): B turns the field on with A.
  auto doc = open_pdf(one_page(
      "6 0 R 7 0 R", "/Fields [5 0 R 8 0 R]",
      {"<< /T (c) /FT /Btn /Kids [6 0 R 7 0 R] >>",
       "<< /Parent 5 0 R /Subtype /Widget /Rect [0 0 10 10] /AP << /N << /A 11 0 R /Off 11 0 R >> >> >>",
       "<< /Parent 5 0 R /Subtype /Widget /Rect [0 0 10 10] /AP << /N << /B 11 0 R /Off 11 0 R >> >> >>",
       "<< /T (r) /FT /Btn /Ff 49152 /Opt [(x) (y)] /V /0 /DV /Off /Kids [9 0 R 10 0 R] >>",
       "<< /Parent 8 0 R /Subtype /Widget /Rect [0 0 10 10] /AS /0 /AP << /N << /0 11 0 R /Off 11 0 R >> >> >>",
       "<< /Parent 8 0 R /Subtype /Widget /Rect [0 0 10 10] /AP << /N << /1 11 0 R /Off 11 0 R >> >> >>",
       "<< /Length 0 >>\nstream\n\nendstream"}));
  ASSERT_TRUE(folium_forms::set_value(doc, "c", FieldValue::text("B")));
  // The text "B" names the second widget's state, yet /V takes the first widget's state, A. The
  // second widget has no state called A and so shows Off.
  EXPECT_EQ(shown_entry(doc, 5, "V"), "/A");
  EXPECT_EQ(shown_entry(doc, 6, "AS"), "/A");
  EXPECT_EQ(shown_entry(doc, 7, "AS"), "/Off");

  // "y" is option 1 of /Opt [(x) (y)], so the state written is /1. The widget that showed /0 must
  // go to Off in the same step, or two buttons would look selected.
  ASSERT_TRUE(folium_forms::set_value(doc, "r", FieldValue::text("y")));
  EXPECT_EQ(shown_entry(doc, 8, "V"), "/1");
  EXPECT_EQ(shown_entry(doc, 9, "AS"), "/Off");
  EXPECT_EQ(shown_entry(doc, 10, "AS"), "/1");
  // An empty text is looked up like any other option and is not a way to clear the group. The
  // message lists the /Opt texts, not the state names 0 and 1.
  EXPECT_EQ(folium_forms::set_value(doc, "r", FieldValue::radio("")).error().message(),
            "\"r\" has no option \"\" (options: x, y)");
  EXPECT_EQ(folium_forms::set_value(doc, "r", FieldValue::check(true)).error().message(),
            "\"r\" is a radio group: choose one of its options");
  // NoToggleToOff: switching a selected group off is refused, yet a reset clears it.
  auto locked = open_pdf(one_page(
      "6 0 R", "/Fields [5 0 R]",
      {"<< /T (r) /FT /Btn /Ff 49152 /V /0 /Kids [6 0 R] >>",
       "<< /Parent 5 0 R /Subtype /Widget /Rect [0 0 10 10] /AS /0 /AP << /N << /0 7 0 R /Off 7 0 R >> >> >>",
       "<< /Length 0 >>\nstream\n\nendstream"}));
  // /Ff 49152 includes the bit 16384 that forbids clearing the group by choice.
  EXPECT_EQ(folium_forms::set_value(locked, "r", FieldValue::check(false)).error().message(),
            "\"r\" must keep one option selected");
  // With nullopt in place of a list of names the whole form is reset. The field has no /DV, so it
  // goes to Off and counts as the one field reset.
  EXPECT_EQ(count(folium_forms::reset(locked, std::nullopt)), 1);
  EXPECT_EQ(shown_entry(locked, 5, "V"), "/Off");
}

TEST(Values, ResetAndRecalculation) {
  // total (7) = SUM(items): covers items.a (5) and items.b (6); /CO lists total twice.
  const std::string calc = "AFSimple_Calculate\\(\"SUM\", \"items\"\\);";
  // The first kid is object 5 and its sibling object 6; they take /FT from object 4. The script
  // names the parent "items", and the sum runs over the fields below it.
  auto doc = open_pdf(folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 7 0 R] /CO [7 0 R 7 0 R] >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R] >>",
       "<< /T (items) /FT /Tx /Kids [5 0 R 6 0 R] >>",
       "<< /T (a) /Parent 4 0 R /Subtype /Widget /Rect [0 0 100 20] /V (1) /DV (2) >>",
       "<< /T (b) /Parent 4 0 R /Subtype /Widget /Rect [0 30 100 50] /V (3) >>",
       "<< /T (total) /FT /Tx /Subtype /Widget /Rect [0 60 100 80] /AA << /C << /JS (" + calc +
           ") >> >> >>"}));
  // 1 + 3 gives 4. The total is counted once although /CO names it twice, and the second run
  // counts nothing because 4 is already there.
  EXPECT_EQ(count(folium_forms::recalculate(doc)), 1);
  EXPECT_EQ(shown_entry(doc, 7, "V"), "4");
  EXPECT_EQ(count(folium_forms::recalculate(doc)), 0);

  // A reset naming an unknown field writes nothing.
  EXPECT_EQ(folium_forms::reset(doc, std::vector<std::string>{"items.a", "nope"}).error().message(),
            "there is no field named \"nope\"");
  // "items.a" comes before the unknown name in the list and is still untouched, so the names are
  // checked before the first write.
  EXPECT_EQ(shown_entry(doc, 5, "V"), "1");
  // Resetting items.a to its default recalculates the total.
  EXPECT_EQ(count(folium_forms::reset(doc, std::vector<std::string>{"items.a"})), 1);
  // /DV (2) replaces 1, and the total follows as 2 + 3 = 5. The reset reports 1, the field it was
  // asked to reset, and leaves the recalculated total out of the count.
  EXPECT_EQ(shown_entry(doc, 5, "V"), "2");
  EXPECT_EQ(shown_entry(doc, 7, "V"), "5");
  EXPECT_EQ(folium_forms::set_value(doc, "nope", FieldValue::text("1")).error().message(),
            "there is no field named \"nope\"");
}

// A scripting stand-in that records its events and answers as told.
class Recorder : public folium_forms::scripting::Scripts {
 public:
  // One line per call, in call order: event, field name and the value passed in, parted by spaces.
  // With an empty value the line ends in a space, as "Calculate c2 " does.
  std::vector<std::string> seen;
  // The key must equal the script's text as read from the PDF, so "k()" stands for the escaped
  // k\(\) in the file.
  std::map<std::string, ScriptResult> answers;  // by script
  ScriptResult run(FieldEvent event, const std::string& script, const folium_forms::Field& target,
                   const std::string& value, const std::vector<folium_forms::Field>&) override {
    // Noted before the answer is looked up, so the line shows what the script received and not
    // what it returned.
    seen.push_back(std::string(folium_forms::scripting::event_name(event)) + " " + target.name + " " + value);
    if (auto it = answers.find(script); it != answers.end()) return it->second;
    // Without a prepared answer the value passes unchanged: no changes to other fields, no
    // message, accepted.
    return {value, {}, std::nullopt, true};
  }
};

// Follows one typed value through the chain: keystroke, then validate, then the calculations of
// the other fields in /CO order, with the changes a script asks for written to the document.
TEST(Scripting, EventsRunInTheirOrder) {
  folium_forms::scripting::NoScripts none;
  const folium_forms::Field any;
  EXPECT_EQ(none.run(FieldEvent::Validate, "x", any, "12", {}),
            (ScriptResult{"12", {}, std::nullopt, true}));

  // /CO lists object 6 before object 5, the reverse of /Fields, so the recorded order tells which
  // of the two lists drives the calculation.
  auto doc = open_pdf(folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R] /CO [6 0 R 5 0 R] >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R] >>",
       "<< /T (total) /FT /Tx /Subtype /Widget /Rect [0 0 100 20] /F 4 /AA << /K << /JS (k\\(\\)) >> "
       "/V << /JS (v\\(\\)) >> >> >>",
       "<< /T (c1) /FT /Tx /Subtype /Widget /Rect [0 30 100 50] /AA << /C << /JS (c1\\(\\)) >> >> >>",
       "<< /T (c2) /FT /Tx /Subtype /Widget /Rect [0 60 100 80] /AA << /C << /JS (c2\\(\\)) >> >> >>"}));
  Recorder rec;
  // The keystroke answer differs from the typed text to show that its result is what validate
  // gets.
  rec.answers["k()"] = {"typed!", {}, std::nullopt, true};
  // c2 returns its own value, 7, and also asks for a change to another field: total gets the value
  // "no", display 1 and read-only.
  rec.answers["c2()"] = {"7", {FieldChange{"total", std::vector<std::string>{"no"}, 1, true, std::nullopt}},
                         std::nullopt, true};
  ASSERT_TRUE(folium_forms::set_value_with(doc, "total", FieldValue::text("typed"), rec));
  // Validate receives "typed!", the keystroke's answer. The change c2 makes to total starts no
  // further keystroke or validate event, and c1 still runs after it.
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"Keystroke total typed", "Validate total typed!",
                                                "Calculate c2 ", "Calculate c1 "}));
  EXPECT_EQ(shown_entry(doc, 4, "V"), "no");  // written by c2's change
  // Display 1 adds the hidden bit 2 and keeps the print bit 4 that was there, hence 6.
  EXPECT_EQ(shown_entry(doc, 4, "F"), "6");   // display 1 on /F 4
  EXPECT_EQ(shown_entry(doc, 4, "Ff"), "1");  // read-only
  EXPECT_EQ(shown_entry(doc, 6, "V"), "7");

  // A validate script refusing without a message.
  Recorder refuse;
  // Keyed on the validate script alone, so the keystroke script k() gets the pass-through answer
  // and the refusal comes from validate. By now total is read-only through c2's change, yet
  // write_value still gets as far as this script.
  refuse.answers["v()"] = {"", {}, std::nullopt, false};
  EXPECT_EQ(folium_forms::write_value(doc, folium_forms::fields(doc)[0], FieldValue::text("1"), refuse)
                .error()
                .message(),
            "The value entered is not valid for the field [ total ]");
}

}  // namespace
