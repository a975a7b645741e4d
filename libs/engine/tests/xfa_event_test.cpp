// One event of a form node run as the edit "Run form script": its scripts in form order, the
// calculations after them, what reaches the document; a button of a laid-out form pressed
// through the session, whose click script runs as that event, one undo step, its requests
// handed back, and the value saved where qpdf reads it; and the picture of an image field,
// shown on its button and kept in the form's data.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "folium/engine/edit.hpp"
#include "folium/engine/run_javascript.hpp"
#include "folium/engine/xfa_event.hpp"
#include "folium/engine/xfa_fields.hpp"
#include "folium/forms/forms.hpp"
#include "folium/model/pages.hpp"
#include "folium/testing/bmp.hpp"
#include "folium/testing/tools.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/form_tree.hpp"
#include "folium/xfa/xfa.hpp"
#include "helpers.hpp"
#include "xfa_form_fixture.hpp"

namespace folium_engine::test {
namespace {
namespace xfa_event {

std::string formcalc(const std::string& activity, const std::string& source) {
  return "<event activity=\"" + activity + "\"><script contentType=\"application/x-formcalc\">" +
         source + "</script></event>";
}

std::string button(const std::string& name, const std::string& events) {
  return "<field name=\"" + name + "\" w=\"1in\" h=\"20pt\"><ui><button/></ui><caption><value>"
         "<text>" + name + "</text></value></caption>" + events + "</field>";
}

// qty, a total calculated from it, a note; "go" has two click scripts, "broken" a click
// script that fails before one that works, "ask" a click that asks to print and says
// something, "hover" only a mouse-enter script; "photo" is an image field.
std::string event_template() {
  return folium_testing::letter_form_opening() +
         "<field name=\"qty\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui></field>"
         "<field name=\"total\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui>"
         "<calculate><script contentType=\"application/x-formcalc\">qty * 2 + 1</script>"
         "</calculate></field>"
         "<field name=\"note\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui></field>" +
         button("go", formcalc("click", "note = Concat(note, \"a\")") +
                          formcalc("click", "note = Concat(note, \"b\")\nqty = 5")) +
         button("broken", formcalc("click", "var x = 1\nx.nosuch()") +
                              formcalc("click", "note = \"after\"")) +
         button("ask", formcalc("click",
                                "xfa.host.print()\nxfa.host.messageBox(\"hi\")\n"
                                "note = \"asked\"")) +
         button("hover", formcalc("mouseEnter", "note = \"over\"")) +
         "<field name=\"photo\" w=\"1in\" h=\"1in\"><ui><imageEdit/></ui></field>"
         "</subform></template>";
}

std::string event_pdf() {
  const std::string datasets =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
      "<qty>4</qty><total></total><note>n</note></form1></xfa:data></xfa:datasets>";
  return folium_testing::one_page_xfa_pdf(event_template(), datasets);
}

// The form laid out into a document of its own, as the session keeps one open.
struct Form : OpenedForm {
  Form() : OpenedForm(event_pdf()) {}
  std::expected<void, Reason> on(const std::string& som, const std::string& event) {
    return xfa::on_event(doc, form, som, event, shared);
  }
  // The field's first value, empty when it has none.
  std::string value(const std::string& name) const {
    const auto values = field_value(name);
    return values.empty() ? "" : values.front();
  }
};

TEST(XfaOnEvent, RunsEveryScriptOfTheEventInFormOrderThenTheCalculations) {
  Form f;
  ASSERT_TRUE(f.on("form1[0].go[0]", "click")) << "two scripts";
  EXPECT_EQ(f.value("note"), "nab") << "both ran, the first one first";
  EXPECT_EQ(f.value("qty"), "5");
  EXPECT_EQ(f.value("total"), "11") << "the calculations ran after the event";
  EXPECT_EQ(f.data_at("form1[0].note[0]"), "nab");
  EXPECT_EQ(f.data_at("form1[0].total[0]"), "11");
  EXPECT_TRUE(f.shared.datasets_stream.has_value()) << "the datasets written are kept";
  EXPECT_FALSE(f.shared.stopped);
  EXPECT_TRUE(f.output.errors.empty()) << f.output.errors.front();

  // A script that fails goes to the errors; the scripts after it still run.
  Form g;
  ASSERT_TRUE(g.on("form1[0].broken[0]", "click"));
  ASSERT_EQ(g.output.errors.size(), 1U);
  EXPECT_TRUE(g.output.errors[0].starts_with("form1[0].broken[0] (click): ")) << g.output.errors[0];
  EXPECT_EQ(g.value("note"), "after");

  // What a click asks for stays a request; what it says is a message.
  Form h;
  ASSERT_TRUE(h.on("form1[0].ask[0]", "click"));
  EXPECT_EQ(h.output.requests, std::vector<folium_js::Request>{folium_js::request::Print{}});
  EXPECT_EQ(h.output.messages, std::vector<std::string>{"hi"});
  EXPECT_EQ(h.value("note"), "asked");
}

TEST(XfaOnEvent, ANodeWithoutTheEventsScriptChangesNothing) {
  const struct {
    const char* som;
    const char* event;
  } rows[] = {
      {"form1[0].go[0]", "Click"},        // activity names keep their case
      {"form1[0].hover[0]", "click"},     // its script is for another event
      {"form1.go", "click"},              // the path is compared as written
      {"form1[0].nothing[0]", "click"},
      {"form1[0].go[0]", ""},
  };
  for (const auto& row : rows) {
    Form f;
    const auto before = f.doc.modified_objects().size();
    const auto ran = f.on(row.som, row.event);
    ASSERT_FALSE(ran) << row.som << " " << row.event;
    EXPECT_EQ(ran.error(),
              Reason::of(ReasonKind::NoEventScript, {{"node", row.som}, {"event", row.event}}));
    EXPECT_EQ(ran.error().message(),
              std::string(row.som) + " has no " + row.event + " script");
    EXPECT_EQ(f.doc.modified_objects().size(), before) << row.som;
    EXPECT_EQ(f.value("note"), "n");
    EXPECT_TRUE(f.output.empty());
    EXPECT_FALSE(f.shared.datasets_stream.has_value());
  }
}

TEST(XfaOnEvent, AStoppedFormRunsNoScriptAndSaysWhy) {
  Form f;
  f.shared.stopped = true;
  const auto ran = f.on("form1[0].go[0]", "click");
  ASSERT_TRUE(ran) << "the limits skip scripts, they do not fail the event";
  EXPECT_EQ(f.value("note"), "n");
  ASSERT_FALSE(f.output.errors.empty());
}

// ---- Through the session ----

const folium_forms::Field* field_named(const Session& s, DocId id, const std::string& name) {
  for (const auto& f : *s.get(id)->fields)
    if (f.name == name) return &f;
  return nullptr;
}

// Field full name to value, as qpdf reads the saved file's form.
std::map<std::string, std::string> qpdf_values(const std::string& bytes) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "saved.pdf", bytes);
  const auto run = folium_testing::run_tool(
      {"qpdf", "--json=2", "--json-key=acroform", (dir / "saved.pdf").string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::map<std::string, std::string> out;
  if (run.exit_code != 0) return out;
  const auto read = nlohmann::json::parse(run.out);
  for (const auto& field : read["acroform"]["fields"]) {
    const auto& value = field["value"];
    if (value.is_string()) out[field["fullname"]] = value.get<std::string>();
  }
  return out;
}

std::string qpdf_text(const std::string& value) {
  // qpdf writes a text string as "u:" and its UTF-8.
  return value.starts_with("u:") ? value.substr(2) : value;
}

TEST(XfaButtons, APressedButtonRunsItsClickScriptAsOneStepAndSaves) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s = test_session();
  const DocId id = open_ok(s, event_pdf());
  ASSERT_TRUE(s.get(id)->template_) << "the form is laid out with its scripts";
  const auto* go = field_named(s, id, "go");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->button, folium_forms::af::ButtonAction{folium_forms::af::ButtonAction::Script{}})
      << "marked as a script button when opened";
  EXPECT_EQ(field_named(s, id, "hover")->button, std::nullopt);

  // The window hands the button's (empty) script over with the button's name.
  auto pressed = run_javascript(s, id, "", std::string("go"));
  ASSERT_TRUE(pressed) << pressed.error().message();
  EXPECT_TRUE(pressed->rc);
  EXPECT_FALSE(pressed->error.has_value());
  EXPECT_EQ(undo_labels(s, id), std::vector<std::string>{"Run form script"});
  EXPECT_EQ(field_named(s, id, "note")->value, std::vector<std::string>{"nab"});
  EXPECT_EQ(field_named(s, id, "go")->button,
            folium_forms::af::ButtonAction{folium_forms::af::ButtonAction::Script{}})
      << "the field list read after the edit marks it too";

  auto asked = run_javascript(s, id, "", std::string("ask"));
  ASSERT_TRUE(asked) << asked.error().message();
  EXPECT_EQ(asked->requests, std::vector<folium_js::Request>{folium_js::request::Print{}})
      << "printing stays a request for the window to ask about";
  EXPECT_EQ(asked->messages, std::vector<std::string>{"hi"});
  EXPECT_TRUE(take_js_output(s, id).empty()) << "the outcome took the output";

  // A failing click script's error comes back as the outcome's.
  auto broken = run_javascript(s, id, "", std::string("broken"));
  ASSERT_TRUE(broken) << broken.error().message();
  ASSERT_TRUE(broken->error.has_value());
  EXPECT_TRUE(broken->error->starts_with("form1[0].broken[0] (click): ")) << *broken->error;

  const auto saved = save_checked(s, id);
  ASSERT_TRUE(saved) << saved.error();
  const std::string& bytes = *saved;
  auto values = qpdf_values(bytes);
  EXPECT_EQ(qpdf_text(values["note"]), "after");
  EXPECT_EQ(qpdf_text(values["total"]), "11");
  auto reread = Store::open(buffer_of(bytes));
  ASSERT_TRUE(reread);
  const auto tree = folium_xfa::script::data_of(*reread);
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(tree->text_at(folium_xfa::data::som_to_path("form1[0].note[0]")),
            std::optional<std::string_view>("after"));
}

// The runner's line on a failed click script comes back as its note too, the FormCalc
// error inside it typed, so that the window says it in the user's language.
TEST(XfaButtons, AFailingClickScriptsErrorComesBackAsTheRunnersNote) {
  Session s = test_session();
  const DocId id = open_ok(s, event_pdf());
  auto broken = run_javascript(s, id, "", std::string("broken"));
  ASSERT_TRUE(broken) << broken.error().message();
  ASSERT_TRUE(broken->error.has_value());
  ASSERT_TRUE(broken->error_note.has_value());
  EXPECT_EQ(broken->error_note->message(), *broken->error);
  const auto* note = broken->error_note->get_if<xfa::RunnerNote>();
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->kind(), xfa::RunnerNoteKind::ScriptFailed);
  EXPECT_EQ(*broken->error, "form1[0].broken[0] (click): 1 has no method nosuch");
}

TEST(XfaButtons, AButtonWithoutAClickScriptTakesTheAcroFormPath) {
  Session s = test_session();
  const DocId id = open_ok(s, event_pdf());
  auto hovered = run_javascript(s, id, "app.alert(event.name)", std::string("hover"));
  ASSERT_TRUE(hovered) << hovered.error().message();
  EXPECT_EQ(hovered->messages, std::vector<std::string>{"Mouse Up"});
  EXPECT_TRUE(undo_labels(s, id).empty());
  // With JavaScript off no script runs at all.
  s.javascript_off = true;
  auto off = run_javascript(s, id, "", std::string("go"));
  ASSERT_FALSE(off);
  EXPECT_EQ(off.error().message(), "JavaScript is turned off (Preferences \u25b8 JavaScript)");
  EXPECT_EQ(field_named(s, id, "note")->value, std::vector<std::string>{"n"});
}

TEST(XfaButtons, AFormScriptNeedsALaidOutFormWithItsScripts) {
  Session s = test_session();
  const DocId plain = open_ok(s, simple_pdf());
  auto refused = s.apply(plain, Edit::RunFormScript{"form1[0].go[0]", "click"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), EditError::failed(Reason::of(ReasonKind::NotLaidOutXfa)));
  EXPECT_EQ(refused.error().message(), "this is not a laid-out XFA form, or JavaScript is off");
  EXPECT_TRUE(s.get(plain)->editor->undo.empty());

  const DocId form = open_ok(s, event_pdf());
  auto missing = s.apply(form, Edit::RunFormScript{"form1[0].go[0]", "Click"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "form1[0].go[0] has no Click script");
  EXPECT_TRUE(s.get(form)->editor->undo.empty());
}

// A one-pixel GIF and its Base64.
const std::string kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                       "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00"
                       "\x01\x00\x00\x02\x02" "D\x01\x00;",
                       43);
constexpr const char* kGifBase64 = "R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==";

// The pictures the first page draws in its own content (its buttons' icons are not counted).
std::size_t pictures_on_first_page(const Store& store) {
  const auto pages = folium_model::page_refs(store);
  if (pages.empty()) return 0;
  const auto page = store.get(pages.front().num);
  const auto* dict = page ? page->dict_view() : nullptr;
  const auto* resources_entry = dict ? dict->get("Resources") : nullptr;
  if (resources_entry == nullptr) return 0;
  const auto resources = store.resolve(*resources_entry);
  const auto* xobjects_entry =
      resources->dict_view() ? resources->dict_view()->get("XObject") : nullptr;
  if (xobjects_entry == nullptr) return 0;
  const auto xobjects = store.resolve(*xobjects_entry);
  std::size_t out = 0;
  if (const auto* all = xobjects->dict_view())
    for (const auto& [name, ref] : *all) {
      const auto object = store.resolve(ref);
      const auto* stream = object->dict_view();
      const auto* subtype = stream ? stream->get("Subtype") : nullptr;
      if (subtype && subtype->as_name() && *subtype->as_name() == "Image") ++out;
    }
  return out;
}

TEST(XfaButtons, APictureChosenForAnImageFieldShowsAndStaysInTheData) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s = test_session();
  const DocId id = open_ok(s, event_pdf());
  const auto* photo = field_named(s, id, "photo");
  ASSERT_NE(photo, nullptr);
  ASSERT_EQ(photo->button,
            folium_forms::af::ButtonAction{folium_forms::af::ButtonAction::ImportIcon{}});
  ASSERT_FALSE(photo->widgets.empty());
  const auto widget = photo->widgets.front().object;

  // The form's data keeps only the kinds of picture an XFA form takes.
  auto bmp = s.apply(id, Edit::SetFieldImage{"photo", buffer_of(folium_testing::bmp_of_colour(
                                                          2, 2, 10, 20, 30))});
  ASSERT_FALSE(bmp);
  EXPECT_EQ(bmp.error().message(),
            "photo: an XFA form keeps a PNG, JPEG or GIF picture; choose one of those");
  EXPECT_TRUE(s.get(id)->editor->undo.empty());

  EXPECT_EQ(pictures_on_first_page(s.get(id)->editor->store), 0U);
  ASSERT_TRUE(s.apply(id, Edit::SetFieldImage{"photo", buffer_of(kGif)}));
  // The form is laid out again over its new data, so that the page draws the picture too.
  EXPECT_EQ(pictures_on_first_page(s.get(id)->editor->store), 1U);
  const auto shown = s.get(id)->editor->store.get(widget.num);
  const auto* mk = shown && shown->dict_view() ? shown->dict_view()->get("MK") : nullptr;
  ASSERT_NE(mk, nullptr);
  const auto mk_dict = s.get(id)->editor->store.resolve(*mk);
  EXPECT_TRUE(mk_dict->dict_view() && mk_dict->dict_view()->contains("I")) << "the button shows it";

  const auto saved = save_checked(s, id);
  ASSERT_TRUE(saved) << saved.error();
  const std::string& bytes = *saved;
  auto reread = Store::open(buffer_of(bytes));
  ASSERT_TRUE(reread);
  const auto tree = folium_xfa::script::data_of(*reread);
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(tree->text_at(folium_xfa::data::som_to_path("form1[0].photo[0]")),
            std::optional<std::string_view>(kGifBase64));
  EXPECT_EQ(tree->text_at(folium_xfa::data::som_to_path("form1[0].note[0]")),
            std::optional<std::string_view>("n"));
  EXPECT_EQ(pictures_on_first_page(*reread), 1U) << "the page keeps the picture";
}

// A static form's button runs its click script through the script session over the form's
// own AcroForm fields: it is marked as a script button, and pressing it fills the note.
TEST(XfaButtons, AStaticFormsButtonRunsItsClickScript) {
  const std::string xfa_template =
      "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"form1\">"
      "<field name=\"note\"><ui><textEdit/></ui></field>" +
      button("Stamp", formcalc("click", "note = \"stamped\"")) + "</subform></template>";
  const std::string datasets =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
      "<note/></form1></xfa:data></xfa:datasets>";
  const std::string pdf = folium_testing::static_form_pdf(
      xfa_template, datasets,
      {"/Rect [72 700 288 724] /FT /Tx /T (note[0])",
       "/Rect [72 650 144 674] /FT /Btn /Ff 65536 /T (Stamp[0]) /MK << /CA (Stamp) >>"});
  Session s = test_session();
  const DocId id = open_ok(s, pdf);
  const auto* stamp = field_named(s, id, "form1[0].Stamp[0]");
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stamp->button, folium_forms::af::ButtonAction{folium_forms::af::ButtonAction::Script{}});
  auto pressed = run_javascript(s, id, "", std::string("form1[0].Stamp[0]"));
  ASSERT_TRUE(pressed) << pressed.error().message();
  EXPECT_FALSE(pressed->error.has_value()) << *pressed->error;
  EXPECT_EQ(field_named(s, id, "form1[0].note[0]")->value, std::vector<std::string>{"stamped"});
}

// "Add row" pressed twice on a table of one row, in a page subform bound with match="none"
// (so the rows' data sits under form1): the form is laid out again each time, and the three
// rows are drawn (pdftotext finds each row's label), fillable (three item fields) and saved
// (three rows where the form reads them, no page group).
TEST(XfaButtons, AddRowDrawsTheNewRowsAndSavesThem) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  const std::string fields =
      "<subform name=\"Page1\" layout=\"tb\" w=\"7in\"><bind match=\"none\"/>"
      "<subform name=\"table\" layout=\"table\" columnWidths=\"1.5in 3in\">"
      "<subform name=\"Row1\" layout=\"row\"><occur min=\"1\" max=\"-1\"/>"
      "<draw name=\"label\" h=\"20pt\"><value><text>Rowlabel</text></value></draw>"
      "<field name=\"item\" h=\"20pt\"><ui><textEdit/></ui></field></subform></subform>" +
      button("add", formcalc("click", "table._Row1.addInstance(1)")) + "</subform>";
  Session s = test_session();
  const DocId id = open_ok(
      s, folium_testing::letter_form_pdf(fields, "<table><Row1><item>first</item></Row1></table>"));
  ASSERT_TRUE(s.get(id)->template_);
  const auto items = [&] {
    std::size_t n = 0;
    for (const auto& f : *s.get(id)->fields)
      if (f.name.find("item") != std::string::npos) ++n;
    return n;
  };
  EXPECT_EQ(items(), 1u);
  for (int press = 0; press < 2; ++press) {
    auto pressed = run_javascript(s, id, "", std::string("add"));
    ASSERT_TRUE(pressed) << pressed.error().message();
    EXPECT_FALSE(pressed->error.has_value()) << *pressed->error;
  }
  EXPECT_EQ(items(), 3u) << "three rows to fill";
  const auto saved = save_checked(s, id);
  ASSERT_TRUE(saved) << saved.error();
  folium_testing::TempDir dir;
  const auto path = dir / "rows.pdf";
  folium_testing::write_file(path, *saved);
  const auto text = folium_testing::run_tool({"pdftotext", path.string(), "-"});
  std::size_t labels = 0;
  for (std::size_t at = text.out.find("Rowlabel"); at != std::string::npos;
       at = text.out.find("Rowlabel", at + 1))
    ++labels;
  EXPECT_EQ(labels, 3u) << text.out;
  auto reread = folium_cos::document::Document::open(buffer_of(*saved));
  ASSERT_TRUE(reread);
  const auto tree = folium_xfa::script::data_of(*reread);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->count({{"form1", 0}, {"table", 0}}, "Row1"), 3u);
  EXPECT_EQ(tree->count({{"form1", 0}}, "Page1"), 0u);
}

// "Add row" on a form whose rows each lay out to 60 pages (a 0.01-inch draw of 3,600
// characters), asking for eleven rows: laying the form out again would pass 500 pages, so the
// press gives up with the limit's words, and the document keeps the pages and the one row it
// had; a press of the form's other button still works after it.
TEST(XfaButtons, AddRowPastThePageLimitGivesUpAndKeepsTheForm) {
  const std::string fields =
      "<subform name=\"table\" layout=\"tb\">"
      "<subform name=\"Row1\" layout=\"tb\"><occur min=\"1\" max=\"-1\"/>"
      "<draw name=\"d\" w=\"0.01in\"><value><text>" + std::string(3600, 'x') +
      "</text></value></draw>"
      "<field name=\"item\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui></field></subform></subform>" +
      button("add", formcalc("click", "table._Row1.setInstances(11)")) +
      button("stamp", formcalc("click", "note = \"stamped\"")) +
      "<field name=\"note\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui></field>";
  Session s = test_session();
  const DocId id = open_ok(
      s, folium_testing::letter_form_pdf(fields, "<table><Row1><item>first</item></Row1></table>"));
  ASSERT_TRUE(s.get(id)->template_);
  const std::size_t pages = s.get(id)->info.pages.size();
  ASSERT_GT(pages, 50u);
  ASSERT_LT(pages, 100u);
  auto pressed = run_javascript(s, id, "", std::string("add"));
  const std::string said = pressed ? pressed->error.value_or("") : pressed.error().message();
  EXPECT_NE(said.find("the form lays out to more than 500 pages"), std::string::npos) << said;
  EXPECT_EQ(s.get(id)->info.pages.size(), pages) << "the pages laid out before are kept";
  std::size_t items = 0;
  for (const auto& f : *s.get(id)->fields)
    if (f.name.find("item") != std::string::npos) ++items;
  EXPECT_EQ(items, 1u);
  auto stamped = run_javascript(s, id, "", std::string("stamp"));
  ASSERT_TRUE(stamped) << stamped.error().message();
  EXPECT_FALSE(stamped->error.has_value()) << *stamped->error;
}

}  // namespace xfa_event
}  // namespace
}  // namespace folium_engine::test
