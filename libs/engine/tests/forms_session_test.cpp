// A real form opened with the session's own features: its fields reach the document and
// the commands that need fields.

#include <gtest/gtest.h>

#include <algorithm>

#include "command_rules.hpp"
#include "folium/engine/commands.hpp"
#include "folium/engine/edit.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

// Two fields: "listed" in /Fields, "omitted" only in the page's /Annots.
std::string omitted_widget_pdf() {
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>",
       "<< /T (listed) /FT /Tx /V (one) /Subtype /Widget /Rect [10 10 100 30] >>",
       "<< /T (omitted) /FT /Tx /Subtype /Widget /Rect [10 40 100 60] >>"});
}

TEST(FormsSession, AnOmittedWidgetIsReadAndNoted) {
  Session s;
  s.faults.processors = [] { return 2u; };
  const DocId id = open_ok(s, omitted_widget_pdf());
  const Document* doc = s.get(id);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->fields);
  ASSERT_EQ(doc->fields->size(), 2u);
  EXPECT_EQ((*doc->fields)[0].name, "listed");
  EXPECT_EQ((*doc->fields)[0].value, std::vector<std::string>{"one"});
  EXPECT_EQ((*doc->fields)[1].name, "omitted");
  const auto& repairs = doc->editor->store.repairs();
  EXPECT_NE(std::find(repairs.begin(), repairs.end(),
                      "the form's /Fields list omits 1 field; it was read from the page annotations"),
            repairs.end());
  const command_test::CommandRule* clear = command_test::rule("form.clear");
  ASSERT_NE(clear, nullptr);
  EXPECT_TRUE(command_test::is_enabled(*clear, s, id));

  const DocId plain = open_ok(s, simple_pdf(), "plain.pdf");
  EXPECT_FALSE(command_test::is_enabled(*clear, s, plain));
}

}  // namespace
}  // namespace folium_engine::test

namespace folium_engine::test {
namespace {

// first and second both differ from their defaults; second's default is longer than it
// may be, so a reset fails there after first was written.
std::string reset_pdf(const std::string& second_default) {
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>",
       "<< /T (first) /FT /Tx /V (typed) /DV (start) /Subtype /Widget /Rect [10 10 100 30] >>",
       "<< /T (second) /FT /Tx /MaxLen 2 /V (x) /DV (" + second_default +
           ") /Subtype /Widget /Rect [10 40 100 60] >>"});
}

TEST(FormsSession, ClearFormIsOneStepAndAFailedOneChangesNothing) {
  Session s;
  s.faults.processors = [] { return 2u; };
  const DocId bad = open_ok(s, reset_pdf("abcd"), "bad.pdf");
  const auto before = s.get(bad)->bytes;
  auto refused = s.apply(bad, Edit::ResetForm{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "\"second\" takes at most 2 characters");
  const Document* doc = s.get(bad);
  EXPECT_EQ(doc->bytes, before);
  EXPECT_TRUE(doc->editor->undo.empty());
  EXPECT_EQ((*doc->fields)[0].value, std::vector<std::string>{"typed"});

  const DocId good = open_ok(s, reset_pdf("ab"), "good.pdf");
  ASSERT_TRUE(s.apply(good, Edit::ResetForm{}));
  doc = s.get(good);
  EXPECT_EQ(doc->editor->undo.size(), 1u);
  EXPECT_EQ((*doc->fields)[0].value, std::vector<std::string>{"start"});
  EXPECT_EQ((*doc->fields)[1].value, std::vector<std::string>{"ab"});
  EXPECT_EQ(doc->editor->undo.back().label.text(), "Clear form");
  ASSERT_TRUE(s.undo(good));
  EXPECT_EQ((*s.get(good)->fields)[0].value, std::vector<std::string>{"typed"});

  // Filling a field is one step too; an unknown field is refused.
  ASSERT_TRUE(s.apply(good, Edit::SetFieldValue{"first", folium_forms::FieldValue::text("new")}));
  EXPECT_EQ((*s.get(good)->fields)[0].value, std::vector<std::string>{"new"});
  EXPECT_EQ(s.apply(good, Edit::SetFieldValue{"nope", folium_forms::FieldValue::text("1")}).error().message(),
            "there is no field named \"nope\"");
  EXPECT_EQ(qpdf_check(text_of(*s.save_bytes(good))), "");
}

}  // namespace
}  // namespace folium_engine::test

namespace folium_engine::test {
namespace {

// A value the field's font cannot draw is filled through the session: the document notes
// the character and the field, and viewers are asked to redraw it (/NeedAppearances).
TEST(FormsSession, AnUndrawableValueIsNoticed) {
  Session s;
  s.faults.processors = [] { return 2u; };
  const DocId id = open_ok(s, omitted_widget_pdf(), "cjk.pdf");
  ASSERT_TRUE(s.apply(id, Edit::SetFieldValue{"listed", folium_forms::FieldValue::text("a\xE4\xB8\xAD")}));
  const Document* doc = s.get(id);
  ASSERT_EQ(doc->text_notices.size(), 1u);
  EXPECT_EQ(doc->text_notices[0].field, std::optional<std::string>("listed"));
  EXPECT_EQ(doc->text_notices[0].page, 0u);
  EXPECT_EQ(doc->text_notices[0].character, U'\u4E2D');
  EXPECT_TRUE(doc->text_notices[0].redrawn);
  // The file was read with repairs (a widget its form omits), so the save writes it whole,
  // its form in an object stream: the saved form is read back.
  const auto saved_bytes = s.save_bytes(id);
  ASSERT_TRUE(saved_bytes.has_value());
  const std::string saved = text_of(*saved_bytes);
  auto saved_store = Store::open(*saved_bytes);
  ASSERT_TRUE(saved_store.has_value());
  const auto catalog = saved_store->dict(*saved_store->trailer.get("Root"));
  ASSERT_TRUE(catalog && catalog->get("AcroForm"));
  const auto form = saved_store->dict(*catalog->get("AcroForm"));
  ASSERT_TRUE(form && form->get("NeedAppearances"));
  EXPECT_EQ(form->get("NeedAppearances")->as_bool(), std::optional<bool>(true));
  EXPECT_EQ(qpdf_check(saved), "");

  // A drawable value afterwards removes the notice.
  ASSERT_TRUE(s.apply(id, Edit::SetFieldValue{"listed", folium_forms::FieldValue::text("ab")}));
  EXPECT_TRUE(s.get(id)->text_notices.empty());
}

}  // namespace
}  // namespace folium_engine::test
