// Form authoring through the session: each change is one undo step carried out by the
// forms library, and a change refused part-way leaves the document and the undo list as
// they were.

#include <gtest/gtest.h>

#include "folium/engine/edit.hpp"
#include "folium/forms/author.hpp"
#include "folium/forms/forms.hpp"
#include "folium/engine/run_edit_features.hpp"
#include "helpers.hpp"

namespace folium_engine::test::authoring_session {
namespace {

// The page dictionary `index` (from 0) of the document's current store.
folium_cos::object::Dict page_dict(const Session& s, DocId id, std::size_t index) {
  // The store is looked up again on each call, so the result shows the document after the latest
  // change or undo. The document must have an editor.
  const Store& store = s.get(id)->editor->store;
  const auto refs = folium_forms::page_refs(store);
  // A page index past the end makes at() throw, which fails the test instead of reading outside
  // the list.
  const auto obj = store.get(refs.at(index).num);
  // The dictionary is returned as a copy, so it stays usable after later changes to the store. An
  // object that is no dictionary gives an empty one, in which every key counts as missing.
  return obj->as_dict() ? *obj->as_dict() : folium_cos::object::Dict{};
}

// The names keep the order of the session's field list, so the comparisons below check order as
// well as presence.
std::vector<std::string> names(const Session& s, DocId id) {
  std::vector<std::string> out;
  for (const auto& f : *s.get(id)->fields) out.push_back(f.name);
  return out;
}

using folium_forms::author::NewField;

TEST(AuthoringSession, EachChangeIsOneUndoStep) {
  Session s;
  s.faults.processors = [] { return 2u; };
  const DocId id = open_ok(s, simple_pdf(2));
  // With no name given, the field gets one made from its kind and a number, here "Text1" and then
  // "Check Box1".
  ASSERT_TRUE(s.apply(id, Edit::AddField{0, {100, 200, 80, 150}, {NewField::Text{}}, std::nullopt}));
  ASSERT_TRUE(s.apply(id, Edit::AddField{0, {10, 10, 30, 30}, {NewField::CheckBox{}}, std::nullopt}));
  EXPECT_EQ(names(s, id), (std::vector<std::string>{"Text1", "Check Box1"}));
  // Duplicating onto page index 1 adds a second widget to the same field, not a second field: at
  // the end there is one name, Text1, with two widgets.
  ASSERT_TRUE(s.apply(id, Edit::DuplicateField{"Text1", {1}}));
  ASSERT_TRUE(s.apply(id, Edit::SetFieldProps{"Text1", [] {
                        folium_forms::author::FieldProps p;
                        p.tooltip = "Your name";
                        return p;
                      }()}));
  EXPECT_EQ(s.get(id)->fields->at(0).tooltip, std::optional<std::string>("Your name"));
  ASSERT_TRUE(s.apply(id, Edit::SetTabOrder{{0, 1}, folium_forms::TabOrder::Columns}));
  ASSERT_TRUE(s.apply(id, Edit::SetFieldScript{"Text1", "format", "event.value = 'x';"}));
  ASSERT_TRUE(s.apply(id, Edit::SetDocumentScript{"init", "var ready = true;"}));
  ASSERT_TRUE(s.apply(id, Edit::DeleteField{"Check Box1"}));
  // Eight changes give eight labels, oldest first. The tab order covers two pages and still counts
  // as one step.
  EXPECT_EQ(undo_labels(s, id),
            (std::vector<std::string>{"Add field", "Add field", "Duplicate field", "Change field properties",
                                      "Set tab order", "Edit script of Text1", "Edit document JavaScript",
                                      "Delete field"}));
  EXPECT_EQ(names(s, id), std::vector<std::string>{"Text1"});
  EXPECT_EQ(s.get(id)->fields->at(0).widgets.size(), 2u);
  // Page index 1 is the last one in the tab order request, so this shows that the change reached
  // beyond the first page. Columns is written as /Tabs /C.
  EXPECT_EQ(page_dict(s, id, 1).name("Tabs"), std::optional<std::string_view>("C"));
  EXPECT_EQ(s.get(id)->document_scripts().size(), 1u);
  EXPECT_TRUE(s.get(id)->field_look("Text1").has_value());
  EXPECT_EQ(qpdf_check(text_of(*s.save_bytes(id))), "");
  // One undo takes back only the newest step, the deletion, and the check box returns to its old
  // place after Text1.
  ASSERT_TRUE(s.undo(id));
  EXPECT_EQ(names(s, id), (std::vector<std::string>{"Text1", "Check Box1"}));
}

// A refusal after the first page was changed keeps nothing: the message counts pages
// from 1, page 0 keeps no /Tabs and no undo step is added.
TEST(AuthoringSession, ARefusedChangeLeavesTheDocumentAsItWas) {
  Session s;
  s.faults.processors = [] { return 2u; };
  const DocId id = open_ok(s, simple_pdf(3));
  const auto before = s.get(id)->bytes;
  // All rows run on the same session, so each one also starts from what the refusals before it
  // left behind. Page indexes count from 0 and messages from 1: on this three-page document index
  // 3 is refused as "page 4" and index 5 as "page 6".
  const struct {
    const char* what;
    Edit edit;
    std::string message;
  } rows[] = {
      {"tab order past the last page", Edit::SetTabOrder{{0, 5}, folium_forms::TabOrder::Rows},
       "page 6 does not exist"},
      {"a field on a missing page", Edit::AddField{3, {0, 0, 50, 20}, {NewField::Text{}}, std::nullopt},
       "page 4 does not exist"},
      {"a name with a period", Edit::AddField{0, {0, 0, 50, 20}, {NewField::Text{}}, "a.b"},
       "field names can't contain a period"},
      {"deleting a missing field", Edit::DeleteField{"Nope"}, "there is no field named \"Nope\""},
      {"an unknown event", Edit::SetFieldScript{"Nope", "format", "1"}, "there is no field named \"Nope\""},
      {"duplicating a missing field", Edit::DuplicateField{"Nope", {0}}, "there is no field named \"Nope\""},
  };
  for (const auto& row : rows) {
    auto refused = s.apply(id, row.edit);
    ASSERT_FALSE(refused) << row.what;
    EXPECT_EQ(refused.error().message(), row.message) << row.what;
    EXPECT_EQ(s.get(id)->bytes, before) << row.what;
    EXPECT_TRUE(s.get(id)->editor->undo.empty()) << row.what;
    // This matters most for the first row, where page 0 is valid and comes before the missing page
    // 5: a partial write would show up here as a /Tabs entry.
    EXPECT_FALSE(page_dict(s, id, 0).contains("Tabs")) << row.what;
    EXPECT_FALSE(s.get(id)->modified) << row.what;
  }
  // A refused copy keeps the forms library's own kind, which the screens translate.
  const auto copy = s.apply(id, Edit::DuplicateField{"Nope", {0}});
  ASSERT_FALSE(copy);
  // The pointer refers into `copy`, which has to outlive it, and is null if the error is of
  // another kind.
  const auto* form = copy.error().get_if<EditError::Form>();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->error.kind(), folium_forms::FormError::Kind::NoField);
}

TEST(AuthoringSession, AButtonIconMeasuresTheImageInPixels) {
  Session s;
  s.faults.processors = [] { return 2u; };
  auto store = Store::open(buffer_of(simple_pdf()));
  ASSERT_TRUE(store);
  // The field is 100 × 50 points while the picture is 640 × 480 pixels, so the icon's box can't
  // match the picture by being taken from the field's rectangle.
  ASSERT_TRUE(folium_forms::author::add_field(*store, 0, {0, 0, 100, 50}, {NewField::Image{}}, "Photo"));
  folium_cos::object::Dict image;
  image.set("Type", folium_cos::object::Object::name("XObject"));
  image.set("Subtype", folium_cos::object::Object::name("Image"));
  image.set("Width", 640);
  image.set("Height", 480);
  // Only dictionaries are read below and the picture is never decoded, so one byte of data is
  // enough.
  const auto ref = store->add(folium_cos::object::Object(folium_cos::object::Stream::flate(image, std::string_view("x"))));
  ASSERT_TRUE(set_button_icon(*store, "Photo", PlacedXObject{ref, 640, 480, true}));
  const auto fields = folium_forms::fields(*store);
  const auto widget = store->get(fields.at(0).widgets.at(0).object.num);
  // The path to the icon is widget, then its /MK dictionary, then /I, which must be an indirect
  // reference to the icon's stream.
  const auto icon = widget->as_dict()->get("MK")->as_dict()->reference("I");
  ASSERT_TRUE(icon);
  const auto* bbox = store->get(icon->num)->as_stream()->dict.get("BBox")->as_array();
  ASSERT_EQ(bbox->size(), 4u);
  // A /BBox lists left, bottom, right, top, so entries 2 and 3 hold the width and height when the
  // box starts at 0, 0.
  EXPECT_EQ((*bbox)[2].as_f64(), 640.0);
  EXPECT_EQ((*bbox)[3].as_f64(), 480.0);
  // Called directly, the library returns its own FormError. Through the session the same refusal
  // arrives wrapped in an EditError, as the test above unpacks it.
  const auto copies = folium_forms::author::duplicate_field(*store, "Missing", {0});
  ASSERT_FALSE(copies);
  EXPECT_EQ(copies.error(), folium_forms::FormError::no_field("Missing"));
  EXPECT_EQ(copies.error().message(), "there is no field named \"Missing\"");
}

}  // namespace
}  // namespace folium_engine::test::authoring_session
