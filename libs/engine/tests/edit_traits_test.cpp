// How the session routes each kind of edit: refresh scope, error family, annotation
// stamping, script reactions, the permission asked for and the content rescans, all read
// from the edit type's traits and never from the type's place among the variants.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "folium/engine/permissions.hpp"
#include "folium/engine/run_edit.hpp"

// A named namespace: the test files of this library are compiled in batches.
namespace edit_traits_test {

using namespace folium_engine;
using E = Edit;
using Kind = ErrorFamily;

struct Row {
  const char* name;
  Edit edit;
  Scope scope;
  Kind errors;        // the library whose error a refusal of its type holds
  const char* needs;  // the change a protected document must allow
  bool stamps = false;
  bool scripts = false;
  Rescan rescan = Rescan::Neither;
};

E::AddAnnotation annotation(folium_annot::Shape shape) {
  E::AddAnnotation add;
  add.annotation.shape = std::move(shape);
  return add;
}

E::MoveObjects moving(std::uint8_t kind) {
  E::MoveObjects move;
  move.objects.push_back({kind, 0});
  return move;
}

std::vector<Row> rows() {
  namespace S = folium_annot;
  const char* pages = "page changes";
  const char* comments = "comments";
  const char* fill = "filling in form fields";
  const char* modify = "changes to the document";
  const char* security = "changing security";
  return {
      {"rotate", E::RotatePages{}, Scope::Full, Kind::Organize, pages},
      {"info", E::SetInfo{"Title", "x"}, Scope::Info, Kind::Organize, modify},
      {"page labels", E::NumberPages{}, Scope::Full, Kind::Organize, pages},
      {"bookmarks", E::BookmarksFromStructure{}, Scope::Full, Kind::Outline, pages},
      {"initial view", E::SetInitialView{}, Scope::Full, Kind::Organize, modify},
      {"measure", E::AddMeasurement{}, Scope::Comments, Kind::Measure, comments, true},
      {"scale", E::SetMeasurementScale{}, Scope::Full, Kind::Measure, comments},
      {"note", annotation(S::Shape::Note{}), Scope::Comments, Kind::Annot, comments, true},
      {"attachment", annotation(S::Shape::FileAttachment{}), Scope::Full, Kind::Annot, comments,
       true},
      {"stamp", E::AddStamp{}, Scope::Comments, Kind::Annot, comments},
      {"lock", E::SetLocked{}, Scope::Comments, Kind::Annot, comments},
      {"comment info", E::SetAnnotationInfo{}, Scope::Comments, Kind::Annot, comments, true},
      {"link", E::AddLink{}, Scope::Full, Kind::Annot, modify},
      {"field value", E::SetFieldValue{}, Scope::Fields, Kind::Form, fill, false, true},
      {"field image", E::SetFieldImage{}, Scope::Fields, Kind::Form, fill},
      {"field script", E::SetFieldScript{}, Scope::Full, Kind::Form, modify, false, true},
      {"run script", E::RunScript{}, Scope::Fields, Kind::Form, fill, false, true},
      {"form script", E::RunFormScript{}, Scope::Full, Kind::Failed, fill},
      {"tab order", E::MoveInTabOrder{}, Scope::Full, Kind::Form, modify},
      {"data", E::ImportData{}, Scope::Full, Kind::Data, modify, false, true},
      {"clear form", E::ResetForm{}, Scope::Fields, Kind::Form, fill, false, true},
      {"alt text", E::SetAltText{}, Scope::Full, Kind::Accessibility, modify},
      {"pdf/a", E::ConvertPdfA{}, Scope::Full, Kind::Preflight, modify},
      {"ocr", E::RecognizeText{}, Scope::Full, Kind::Editing, modify},
      {"line", E::ReplaceLine{}, Scope::Content, Kind::Editing, modify},
      {"font", E::LoadDocumentFont{}, Scope::Full, Kind::Editing, modify},
      {"move text", moving(1), Scope::Content, Kind::Editing, modify},
      {"move added", moving(0), Scope::Content, Kind::Editing, modify, false, false, Rescan::Added},
      {"watermark", E::SetWatermark{}, Scope::Content, Kind::Editing, modify, false, false,
       Rescan::Marks},
      {"added text", E::AddText{}, Scope::Content, Kind::Editing, modify, false, false,
       Rescan::Added},
      {"redact", E::ApplyRedactions{}, Scope::Full, Kind::Redact, modify},
      {"hidden", E::RemoveHidden{}, Scope::Full, Kind::Redact, modify},
      {"flatten", E::Flatten{}, Scope::Full, Kind::Editing, modify},
      {"protect", E::Protect{}, Scope::Full, Kind::Message, security},
      {"unprotect", E::RemoveSecurity{}, Scope::Full, Kind::Message, security},
      {"batch of fields", E::Batch{"b", {E::SetFieldValue{}, E::ResetForm{}}}, Scope::Fields,
       Kind::Message, fill, false, true},
      {"mixed batch", E::Batch{"b", {E::SetFieldValue{}, E::SetInfo{}}}, Scope::Full, Kind::Message,
       fill, false, true},
      {"empty batch", E::Batch{"b", {}}, Scope::Full, Kind::Message, nullptr},
  };
}

TEST(EditTraits, EachKindOfEditIsRoutedByItsType) {
  for (const Row& row : rows()) {
    const EditTraits traits = traits_of(row.edit);
    EXPECT_EQ(scope_of(row.edit), row.scope) << row.name;
    EXPECT_EQ(traits.errors, row.errors) << row.name;
    EXPECT_EQ(traits.stamps, row.stamps) << row.name;
    EXPECT_EQ(uses_scripts(row.edit), row.scripts) << row.name;
    EXPECT_EQ(traits.rescan, row.rescan) << row.name;
    // A document that grants nothing refuses the edit naming the change it needed.
    const auto checked = check_permission(row.edit, Access{0, false});
    if (row.needs) {
      ASSERT_FALSE(checked) << row.name;
      EXPECT_EQ(checked.error(), EditError::not_permitted(row.needs)) << row.name;
    } else {
      EXPECT_TRUE(checked) << row.name;
    }
  }
}

// A kind of edit that a later feature might add, with traits unlike every default.
struct Newcomer {
  static constexpr EditTraits traits{.scope = Scope::Info,
                                     .errors = ErrorFamily::Redact,
                                     .need = Need::Comments,
                                     .stamps = true,
                                     .scripts = true,
                                     .rescan = Rescan::Marks};
};

// One edit of type T with its defaults (an image edit needs its change).
template <class T>
T sample() {
  if constexpr (std::is_same_v<T, E::EditImage>)
    return T{0, 0, ImageEdit::Delete{}};
  else
    return T{};
}

// Every edit type keeps its routing when another type stands before it: the traits read
// through a variant that puts a newcomer first are those read through `Edit`.
template <class Family, std::size_t... I>
void same_routing_behind_a_newcomer(std::index_sequence<I...>) {
  (
      [] {
        using T = std::variant_alternative_t<I, typename Family::Value>;
        const T edit = sample<T>();
        const std::variant<Newcomer, T> shifted{std::in_place_index<1>, edit};
        const auto read = [](const auto& e) { return traits_of(e); };
        EXPECT_EQ(std::visit(read, shifted), traits_of(Edit(edit)))
            << "edit number " << variant_number<T>();
        const std::variant<Newcomer, T> first{std::in_place_index<0>};
        EXPECT_EQ(std::visit(read, first), Newcomer::traits);
      }(),
      ...);
}

template <std::size_t... F>
void every_family(std::index_sequence<F...>) {
  (same_routing_behind_a_newcomer<std::tuple_element_t<F, edits::Families>>(
       std::make_index_sequence<
           std::variant_size_v<typename std::tuple_element_t<F, edits::Families>::Value>>{}),
   ...);
}

TEST(EditTraits, RoutingDoesNotDependOnTheVariantsOrder) {
  every_family(std::make_index_sequence<std::tuple_size_v<edits::Families>>{});
}

// The pages an edit names come from its type: its page, its pages, or the page of the
// annotation or measurement it adds; a document-wide edit names none.
TEST(EditTraits, EachEditNamesItsPagesThroughItsType) {
  folium_annot::NewAnnotation note;
  note.page = 4;
  folium_measure::NewMeasurement measured;
  measured.page_index = 2;
  const std::vector<std::pair<Edit, Pages>> cases = {
      {E::RotatePages{{1, 3}, 90}, {1, 3}},
      {E::DeletePages{{0}}, {0}},
      {E::AddAnnotation{note}, {4}},
      {E::AddMeasurement{measured}, {2}},
      {E::DeleteAnnotation{.page = 5}, {5}},
      {E::SetInfo{"Title", "x"}, {}},
      {E::InsertBlankPage{}, {}},
      {E::RemoveSecurity{}, {}},
  };
  for (const auto& [edit, pages] : cases)
    EXPECT_EQ(edit.visit([](const auto& e) { return named_pages_of_type(e); }), pages)
        << edit.label().text();
}

}  // namespace edit_traits_test
