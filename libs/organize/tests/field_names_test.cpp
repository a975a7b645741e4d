// Field-name conflicts: full names, the numbered renames of incoming fields, the preview
// of a combine, and the limits of the walks.

#include <gtest/gtest.h>

#include "tests/fixtures.hpp"
#include "folium/organize/field_names.hpp"

namespace folium_organize::test {
namespace {

using import::RenamePairs;

// One page whose form lists fields made from the bodies given (objects 4 on), each root
// named in Fields by its number.
Document with_fields(const std::vector<std::string>& fields, const std::vector<int>& roots) {
  std::string list;
  for (int r : roots) list += std::to_string(r) + " 0 R ";
  auto objects = flat_objects(1, "/MediaBox [0 0 612 792]", "", "/AcroForm << /Fields [" + list + "] >>");
  for (const auto& f : fields) objects.push_back(f);
  return open_objects(objects);
}

TEST(FieldNames, FullNamesJoinThePartsThatExist) {
  EXPECT_EQ(import::qualified_optional("", ""), "");
  EXPECT_EQ(import::qualified_optional("a", ""), "a");
  EXPECT_EQ(import::qualified_optional("", "b"), "b");
  EXPECT_EQ(import::qualified_optional("a", "b"), "a.b");
  // A field without T adds nothing, so its kid is named from the root.
  const Document doc = with_fields({"<< /Kids [5 0 R] >>", "<< /T (x) /Kids [6 0 R] >>", "<< /T (y) >>"}, {4});
  import::NameSet names;
  import::FieldVisited visited;
  import::collect_names(doc, {4, 0}, "", visited, 0, names);
  EXPECT_EQ(names, (import::NameSet{"x", "x.y"}));
}

TEST(FieldNames, IncomingFieldsGetTheSmallestFreeNumber) {
  struct Case {
    std::vector<std::string> existing;  // full names in use
    std::vector<std::string> fields;    // objects 4 on; the incoming roots are all of them
    std::vector<int> roots;
    std::vector<import::FieldRename> plans;
  };
  const Case cases[] = {
      {{"name"}, {"<< /T (name) >>"}, {4}, {{{4, 0}, "name", "name-1", "name-1"}}},
      {{"name", "name-1"}, {"<< /T (name) >>"}, {4}, {{{4, 0}, "name", "name-2", "name-2"}}},
      // A renamed parent: its kid is checked under the new name and not renamed itself.
      {{"a", "a.b"}, {"<< /T (a) /Kids [5 0 R] >>", "<< /T (b) >>"}, {4},
       {{{4, 0}, "a", "a-1", "a-1"}}},
      // Two incoming fields of one name: the second gets the number.
      {{}, {"<< /T (t) >>", "<< /T (t) >>"}, {4, 5}, {{{5, 0}, "t", "t-1", "t-1"}}},
      // Reached twice, handled once.
      {{"z"}, {"<< /T (z) >>"}, {4, 4}, {{{4, 0}, "z", "z-1", "z-1"}}},
  };
  for (const Case& k : cases) {
    const Document doc = with_fields(k.fields, k.roots);
    import::NameSet taken(k.existing.begin(), k.existing.end());
    std::vector<ObjRef> roots;
    for (int r : k.roots) roots.push_back({static_cast<std::uint32_t>(r), 0});
    EXPECT_EQ(import::plan_renames(doc, roots, taken), k.plans) << k.fields.front();
  }
}

TEST(FieldNames, ConflictsAreWrittenAsTextStrings) {
  // The target's own field "név" and an incoming copy not yet listed in its form.
  auto objects = flat_objects(1, "/MediaBox [0 0 612 792]", "", "/AcroForm << /Fields [4 0 R] >>");
  objects.push_back("<< /FT /Tx /T (n\xe9v) >>");  // PDFDocEncoding é
  objects.push_back("<< /FT /Tx /T (n\xe9v) >>");
  Document doc = open_objects(objects);
  auto renamed = import::resolve_field_conflicts(doc, std::vector<ObjRef>{{5, 0}});
  ASSERT_TRUE(renamed);
  EXPECT_EQ(*renamed, (RenamePairs{{"n\xc3\xa9v", "n\xc3\xa9v-1"}}));
  const Dict renamed_field = dict_at(doc, 5);
  const auto* t = renamed_field.get("T")->as_string();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->bytes, std::string("\xfe\xff\x00n\x00\xe9\x00v\x00-\x00" "1", 12));
  EXPECT_EQ(t->to_text(), "n\xc3\xa9v-1");
  // Without a page tree the walk's error is the answer.
  Document none = open_objects({"<< /Type /Catalog >>"});
  EXPECT_EQ(import::resolve_field_conflicts(none, {}).error().message(),
            "the document has no page tree");
}

TEST(FieldNames, ThePreviewNumbersAcrossDocuments) {
  const Document a = with_fields({"<< /FT /Tx /T (total) >>"}, {4});
  const Document b = with_fields({"<< /FT /Tx /T (total) >>"}, {4});
  const Document c = with_fields({"<< /FT /Tx /T (total) >>"}, {4});
  const Document none = open_objects({"<< /Type /Catalog >>"});
  const Document* docs[] = {&a, &b, &none, &c};
  EXPECT_EQ(import::combine_field_conflicts(docs),
            (std::vector<RenamePairs>{{}, {{"total", "total-1"}}, {}, {{"total", "total-2"}}}));
}

TEST(FieldNames, RootsComeFromTheFormAndFromWidgetsWithinTheirLimits) {
  // Page 3 holds widget 4, whose Parent chain is 40 links long (objects 5 .. 44).
  auto objects = flat_objects(1, "/MediaBox [0 0 612 792]", "/Annots [4 0 R]",
                              "/AcroForm << /Fields [5 0 R] >>");
  objects.push_back("<< /Subtype /Widget /Parent 5 0 R >>");
  for (int i = 5; i < 45; ++i)
    objects.push_back(i < 44 ? "<< /T (p" + std::to_string(i) + ") /Parent " +
                                   std::to_string(i + 1) + " 0 R >>"
                             : std::string("<< /T (top) >>"));
  const Document doc = open_objects(objects);
  auto roots = import::field_roots(doc);
  ASSERT_TRUE(roots);
  // The form's root, then the object reached after 32 steps up from the widget.
  EXPECT_EQ(*roots, (std::vector<ObjRef>{{5, 0}, {36, 0}}));

  // A field tree 40 levels deep: names below level 32 are neither collected nor renamed.
  std::vector<std::string> deep;
  for (int i = 0; i < 40; ++i)
    deep.push_back("<< /T (l) " + (i < 39 ? "/Kids [" + std::to_string(i + 5) + " 0 R] " : "") + ">>");
  const Document tall = with_fields(deep, {4});
  import::NameSet names;
  import::FieldVisited visited;
  import::collect_names(tall, {4, 0}, "", visited, 0, names);
  EXPECT_EQ(names.size(), import::MAX_FIELD_DEPTH);
}

}  // namespace
}  // namespace folium_organize::test
