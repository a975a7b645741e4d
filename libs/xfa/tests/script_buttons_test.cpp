// Push buttons of XFA forms: the ones the page writer marked as running a click script become
// script buttons, a button's field finds its node's click script, and an image field is an
// icon button whose picture goes into the form's data.

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/forms/forms.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/form_tree.hpp"
#include "folium/xfa/xfa.hpp"

namespace {
namespace script_buttons {

using folium_cos::document::Document;
using folium_forms::Field;
using folium_forms::af::ButtonAction;

Document open_pdf(const std::string& pdf) {
  auto doc = Document::open(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf.begin(), pdf.end())));
  EXPECT_TRUE(doc.has_value());
  return std::move(*doc);
}

const Field* named(const std::vector<Field>& fields, const std::string& name) {
  for (const auto& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

// One page whose AcroForm holds each field given (a full dictionary each, its widgets
// merged into it unless it names kids of its own), objects numbered from 4.
std::string fields_pdf(const std::vector<std::string>& fields,
                       const std::vector<std::string>& more = {}) {
  std::string refs;
  for (std::size_t i = 0; i < fields.size(); ++i) refs += std::to_string(4 + i) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + refs + "] >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
  };
  objects.insert(objects.end(), fields.begin(), fields.end());
  objects.insert(objects.end(), more.begin(), more.end());
  return folium_testing::write_pdf(objects);
}

// Each row a field of its own kind and marks; what its action is after marking.
TEST(MarkScriptButtons, GivesMarkedButtonsWithoutAnActionAnEmptyScript) {
  const std::string widget = " /Subtype /Widget /Rect [0 0 10 10] /P 3 0 R";
  const std::string push = " /FT /Btn /Ff 65536";
  const std::vector<std::string> fields = {
      // 4: marked on the field.
      "<< /T (marked)" + push + widget + " /FLXfaClick true >>",
      // 5: marked only on its second widget (objects 13 and 14).
      "<< /T (second)" + push + " /Kids [13 0 R 14 0 R] >>",
      // 6: a recognised action is kept.
      "<< /T (printing)" + push + widget + " /FLXfaClick true /A << /S /Named /N /Print >> >>",
      // 7: a text field and 8: a check box are not buttons.
      "<< /T (text) /FT /Tx" + widget + " /FLXfaClick true >>",
      "<< /T (box) /FT /Btn" + widget + " /FLXfaClick true /AP << /N << /Yes 15 0 R >> >> >>",
      // 9: unmarked; 10: the key's value is never read.
      "<< /T (plain)" + push + widget + " >>",
      "<< /T (falsely)" + push + widget + " /FLXfaClick false >>",
      // 11: a near name is not the mark; 12: a script of its own is kept.
      "<< /T (near)" + push + widget + " /FLXfaClickX true /FLXfaClic true >>",
      "<< /T (scripted)" + push + widget +
          " /FLXfaClick true /A << /S /JavaScript /JS (app.beep\\(0\\); app.beep\\(1\\);) >> >>",
  };
  const std::vector<std::string> more = {
      "<< /Parent 5 0 R" + widget + " >>",
      "<< /Parent 5 0 R" + widget + " /FLXfaClick true >>",
      "<< /Length 0 >>\nstream\n\nendstream",
  };
  const Document store = open_pdf(fields_pdf(fields, more));
  std::vector<Field> list = folium_forms::fields_with_adopted(store).list;
  ASSERT_EQ(list.size(), fields.size());
  const std::vector<Field> before = list;
  folium_xfa::mark_script_buttons(store, list);

  const std::optional<ButtonAction> script = ButtonAction{ButtonAction::Script{}};
  const struct {
    const char* name;
    bool marked;
  } rows[] = {
      {"marked", true}, {"second", true}, {"printing", false}, {"text", false}, {"box", false},
      {"plain", false}, {"falsely", true}, {"near", false},   {"scripted", false},
  };
  for (const auto& row : rows) {
    const Field* now = named(list, row.name);
    const Field* was = named(before, row.name);
    ASSERT_TRUE(now && was) << row.name;
    if (row.marked) {
      EXPECT_EQ(was->button, std::nullopt) << row.name;
      EXPECT_EQ(now->button, script) << row.name;
    } else {
      EXPECT_EQ(now->button, was->button) << row.name;
    }
    Field rest = *now;
    rest.button = was->button;
    EXPECT_EQ(rest, *was) << row.name << ": only the action is written";
  }
  EXPECT_TRUE(store.modified_objects().empty());
}

// ---- A laid-out form ----

// A dynamic form: a note, a button whose FormCalc click script sets it, a button with only a
// mouse-enter script, a button that prints, and an image field.
std::string buttons_template() {
  const auto button = [](const std::string& name, const std::string& activity,
                         const std::string& script) {
    return "<field name=\"" + name + "\" w=\"1in\" h=\"20pt\"><ui><button/></ui><caption><value>"
           "<text>" + name + "</text></value></caption><event activity=\"" + activity +
           "\"><script contentType=\"application/x-formcalc\">" + script + "</script></event>"
           "</field>";
  };
  return folium_testing::letter_form_opening() +
         "<field name=\"note\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui></field>" +
         button("go", "click", "note = \"clicked\"") +
         button("hover", "mouseEnter", "note = \"over\"") +
         button("printer", "click", "xfa.host.print()") +
         "<field name=\"photo\" w=\"1in\" h=\"1in\"><ui><imageEdit/></ui></field>"
         "</subform></template>";
}

struct LaidOut {
  Document store;
  folium_xfa::model::Template form;
  std::vector<Field> fields;

  LaidOut() {
    const std::string datasets =
        "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
        "<note>hello</note></form1></xfa:data></xfa:datasets>";
    store = open_pdf(folium_testing::pdf_of({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R /NeedsRendering true >>",
        "<< /Type /Pages /Kids [6 0 R] /Count 1 >>",
        "<< /Fields [] /XFA [(template) 4 0 R (datasets) 5 0 R] >>",
        folium_testing::pdf_stream(buttons_template()),
        folium_testing::pdf_stream(datasets),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
    }));
    const auto laid = folium_xfa::render_into(store);
    EXPECT_TRUE(laid.has_value()) << laid.error().message();
    auto parsed = folium_xfa::script::template_of(store);
    EXPECT_TRUE(parsed.has_value());
    form = std::move(*parsed);
    fields = folium_forms::fields_with_adopted(store).list;
  }
  // The full name of the field the page writer made for the node named `leaf`.
  std::string name_of(const std::string& leaf) const {
    for (const auto& f : fields)
      if (f.name == leaf || f.name.ends_with("." + leaf)) return f.name;
    ADD_FAILURE() << "no field for " << leaf;
    return leaf;
  }
};

TEST(ScriptButtons, ALaidOutFormsClickButtonRunsItsNodesClickScript) {
  LaidOut f;
  std::vector<Field> marked = f.fields;
  folium_xfa::mark_script_buttons(f.store, marked);
  const std::optional<ButtonAction> script = ButtonAction{ButtonAction::Script{}};
  for (const char* leaf : {"go", "hover", "printer"})
    ASSERT_NE(named(marked, f.name_of(leaf)), nullptr) << leaf;
  EXPECT_EQ(named(marked, f.name_of("go"))->button, script);
  EXPECT_EQ(named(marked, f.name_of("hover"))->button, std::nullopt) << "no click script";
  EXPECT_NE(named(marked, f.name_of("printer"))->button, script) << "printing is recognised";

  const struct {
    std::string field;
    std::optional<std::string> node;
  } rows[] = {
      {f.name_of("go"), "form1[0].go[0]"},
      {f.name_of("printer"), "form1[0].printer[0]"},
      {f.name_of("hover"), std::nullopt},  // its node's script is not a click
      {f.name_of("note"), std::nullopt},
      {"no such field", std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(folium_xfa::script::click_script(f.store, f.form, row.field), row.node) << row.field;
  // Without the page writer's SOM paths no field shows a node.
  const Document plain = open_pdf(fields_pdf({"<< /T (go) /FT /Btn /Ff 65536 >>"}));
  EXPECT_EQ(folium_xfa::script::click_script(plain, f.form, "go"), std::nullopt);
}

TEST(IconButtons, AnImageFieldTakesItsPictureIntoTheData) {
  LaidOut f;
  const std::string photo = f.name_of("photo");
  EXPECT_TRUE(folium_xfa::icon_button(f.store, photo));
  for (const std::string& other : {f.name_of("go"), f.name_of("note"), std::string("nothing")})
    EXPECT_FALSE(folium_xfa::icon_button(f.store, other)) << other;

  const std::vector<std::uint8_t> bytes = {'A', 'B', 'C'};
  std::optional<folium_cos::object::ObjRef> datasets;
  auto written = folium_xfa::write_picture(f.store, photo, folium_cos::bytes::make_buffer(bytes),
                                           "image/png", &f.form.root, datasets);
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_TRUE(written->first);
  EXPECT_TRUE(written->second.empty());
  ASSERT_TRUE(datasets.has_value());
  const auto data = folium_xfa::script::data_of(f.store);
  ASSERT_TRUE(data.has_value());
  const auto path = folium_xfa::data::data_path(f.form.root, "form1[0].photo[0]");
  EXPECT_EQ(data->text_at(path), std::optional<std::string_view>("QUJD"));
  EXPECT_EQ(data->text_at(folium_xfa::data::data_path(f.form.root, "form1[0].note[0]")),
            std::optional<std::string_view>("hello"));

  // A second picture overwrites the same datasets stream, and a path read without the
  // template finds the same node.
  const std::vector<std::uint8_t> again = {'x', 'y'};
  const auto first = datasets;
  auto rewritten = folium_xfa::write_picture(f.store, photo, folium_cos::bytes::make_buffer(again),
                                             "image/gif", nullptr, datasets);
  ASSERT_TRUE(rewritten) << rewritten.error().message();
  EXPECT_EQ(datasets, first);
  EXPECT_EQ(folium_xfa::script::data_of(f.store)->text_at(path),
            std::optional<std::string_view>("eHk="));
}

// Every real-world file of the corpus, its dynamic forms laid out first: marking changes no
// object and only gives push buttons without an action a script, and every button the page
// writer marked finds its node's click script.
TEST(ScriptButtons, EveryMarkedButtonOfTheCorpusFindsItsClickScript) {
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t forms = 0, marked = 0;
  for (const auto& path : files) {
    const std::string bytes = folium_testing::read_file(path);
    auto opened = Document::open(
        folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    if (!opened) continue;
    Document store = std::move(*opened);
    const bool xfa = folium_xfa::has_packets(store);
    if (xfa && folium_xfa::is_dynamic(store) && !folium_xfa::render_into(store)) continue;
    const auto form = xfa ? folium_xfa::script::template_of(store)
                          : std::expected<folium_xfa::model::Template, folium_xfa::XfaError>(
                                std::unexpected(folium_xfa::XfaError::not_xfa()));
    forms += form ? 1 : 0;
    const std::vector<Field> before = folium_forms::fields_with_adopted(store).list;
    std::vector<Field> after = before;
    const auto objects = store.modified_objects().size();
    folium_xfa::mark_script_buttons(store, after);
    EXPECT_EQ(store.modified_objects().size(), objects) << path;
    ASSERT_EQ(after.size(), before.size()) << path;
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (after[i] == before[i]) continue;
      EXPECT_EQ(before[i].kind, folium_forms::FieldKind::PushButton) << path << " " << before[i].name;
      EXPECT_EQ(before[i].button, std::nullopt) << path << " " << before[i].name;
      EXPECT_EQ(after[i].button, ButtonAction{ButtonAction::Script{}}) << path;
      ++marked;
      if (form) {
        EXPECT_TRUE(folium_xfa::script::click_script(store, *form, after[i].name).has_value())
            << path << ": " << after[i].name;
      }
    }
  }
  std::cout << "[ corpus ] " << forms << " XFA templates, " << marked << " script buttons\n";
}

}  // namespace script_buttons
}  // namespace
