// A form whose scripts never end, run by the session as it opens the form and as a field is
// filled in: the limits stop each endless script, the output says which one and why, and
// the rest of the form (its calculation, the edit, the saved file) keeps working.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "folium/engine/run_javascript.hpp"
#include "folium/engine/session.hpp"
#include "folium/forms/forms.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "helpers.hpp"

namespace {
namespace runaway_test {

using namespace folium_engine;
using namespace folium_engine::test;

// qty with a change script, a total calculated from it and a remark with an initialize
// script; both scripts are `loop` in the language given.
std::string looping_form(const std::string& loop, bool formcalc) {
  const std::string type = formcalc ? "application/x-formcalc" : "application/x-javascript";
  const std::string script = "<script contentType=\"" + type + "\">" + loop + "</script>";
  const std::string xfa_template =
      folium_testing::letter_form_opening() +
      "<field name=\"qty\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui><event activity=\"change\">" +
      script +
      "</event></field>"
      "<field name=\"total\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui><calculate>"
      "<script contentType=\"application/x-formcalc\">qty * 2 + 1</script></calculate></field>"
      "<field name=\"remark\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui>"
      "<event activity=\"initialize\">" +
      script + "</event></field></subform></template>";
  const std::string datasets =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
      "<qty>4</qty><total></total><remark>r</remark></form1></xfa:data></xfa:datasets>";
  return folium_testing::one_page_xfa_pdf(xfa_template, datasets);
}

std::vector<std::string> value_of(Session& s, DocId id, const std::string& name) {
  const auto snap = s.snapshot(id);
  if (!snap || !snap->store) return {"<no store>"};
  for (const auto& f : folium_forms::fields_with_adopted(*snap->store).list)
    if (f.name == name) return f.value;
  return {"<no field>"};
}

// The output line that names the event, or an empty text.
std::string line_of(const std::vector<js::Line>& lines, const std::string& event) {
  for (const auto& l : lines)
    if (l.starts_with(event)) return l.text();
  return {};
}

TEST(XfaRunaway, AnEndlessScriptIsStoppedAndTheFormStaysUsable) {
  struct Case {
    const char* language;
    const char* loop;
    bool formcalc;
  } cases[] = {
      {"FormCalc", "while (1) do endwhile", true},
      {"JavaScript", "while (true) {}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    Session s = test_session();
    const DocId id = open_ok(s, looping_form(c.loop, c.formcalc), "loop.pdf");
    // Opening: the initialize script is stopped and said by its node and activity; the
    // calculation after it still ran.
    js::JsOutput opened = take_js_output(s, id);
    const std::string initialize = line_of(opened.errors, "form1[0].remark[0] (initialize): ");
    EXPECT_FALSE(initialize.empty()) << "the opening output names the endless script";
    EXPECT_EQ(value_of(s, id, "total"), std::vector<std::string>{"9"});

    // Filling qty in: the change script is stopped too, unless the first one already turned
    // the scripts off; the edit is made and the calculation follows it.
    const folium_engine::Document* doc = s.get(id);
    ASSERT_NE(doc, nullptr);
    const bool off = doc->scripts_off;
    auto applied = s.apply(id, Edit::SetFieldValue{"qty", folium_forms::FieldValue::text("7")});
    ASSERT_TRUE(applied.has_value()) << applied.error().message();
    js::JsOutput edited = take_js_output(s, id);
    EXPECT_EQ(value_of(s, id, "qty"), std::vector<std::string>{"7"});
    if (off) {
      // A script that ran past its time limit turned the form's scripts off for good: the
      // edit says so and runs none of them.
      EXPECT_NE(initialize.find("abandoned"), std::string::npos) << initialize;
      EXPECT_EQ(value_of(s, id, "total"), std::vector<std::string>{"9"});
    } else {
      EXPECT_FALSE(line_of(edited.errors, "form1[0].qty[0] (change): ").empty())
          << "the edit's output names the endless change script";
      EXPECT_EQ(value_of(s, id, "total"), std::vector<std::string>{"15"});
    }
    // The document saves and the file is sound.
    auto saved = s.save_bytes(id);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    EXPECT_EQ(qpdf_check(text_of(*saved)), "");
  }
}

}  // namespace runaway_test
}  // namespace
