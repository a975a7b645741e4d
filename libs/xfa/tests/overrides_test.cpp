// The presence and access overrides: child paths, reading the stored dictionary and
// applying it to a copy of the template.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "folium/cos/writer.hpp"
#include "folium/xfa/overrides.hpp"
#include "folium/xfa/parse.hpp"
#include "folium/xfa/som_path.hpp"
#include "xfa_fixtures.hpp"

namespace {

using namespace xfa_fixtures;
using folium_xfa::model::Access;
using folium_xfa::model::Presence;
using folium_xfa::script::acroform;
using folium_xfa::script::apply_overrides;
using folium_xfa::script::child_som;
using folium_xfa::script::Overrides;
using folium_xfa::script::overrides;

// A node without a name adds no step: the parent's path comes back unchanged and the index is
// ignored, so index 5 leaves no trace in the third case. An empty parent adds no leading dot.
TEST(ChildSom, JoinsTheParentTheNameAndTheIndex) {
  struct Case {
    std::string parent;
    std::optional<std::string> name;
    std::size_t index;
    std::string path;
  } cases[] = {
      {"form1[0]", "name", 2, "form1[0].name[2]"},
      {"", "form1", 0, "form1[0]"},
      {"form1[0].a[1]", std::nullopt, 5, "form1[0].a[1]"},
      {"", std::nullopt, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(child_som(c.parent, c.name, c.index), c.path) << c.path;
}

// A catalog whose AcroForm, direct or indirect, holds `stored` as FLXfaOverrides.
Document with_overrides(std::optional<Object> stored, bool indirect) {
  Document store;
  Dict acro;
  acro.set("Fields", Array{});
  if (stored) acro.set("FLXfaOverrides", std::move(*stored));
  Dict cat;
  cat.set("Type", Object::name("Catalog"));
  if (indirect)
    cat.set("AcroForm", store.add(std::move(acro)));
  else
    cat.set("AcroForm", std::move(acro));
  // The catalog is stored as an object of its own and the trailer refers to it, because acroform
  // finds no form under a Root that is a direct dictionary.
  store.trailer.set("Root", store.add(std::move(cat)));
  return store;
}

// Pairs are set in the order given, which fixes the stored order. When a key is repeated, the
// later value is the one that gets read back.
Dict entries(std::initializer_list<std::pair<std::string, Object>> pairs) {
  Dict d;
  for (const auto& [k, v] : pairs) d.set(k, v);
  return d;
}

TEST(Overrides, FindsTheInteractiveFormDirectOrIndirect) {
  const Document direct = with_overrides(std::nullopt, false);
  const auto d = acroform(direct);
  ASSERT_TRUE(d.has_value());
  // The reference is filled in just for an indirect form. Its absence tells a caller that the form
  // lives inside the catalog, so the catalog is the object to rewrite.
  EXPECT_FALSE(d->ref.has_value());
  EXPECT_TRUE(d->dict.contains("Fields"));

  const Document indirect = with_overrides(std::nullopt, true);
  const auto i = acroform(indirect);
  ASSERT_TRUE(i.has_value());
  ASSERT_TRUE(i->ref.has_value());
  EXPECT_TRUE(indirect.get(i->ref->num)->dict_view()->contains("Fields"));

  Document no_root;
  EXPECT_FALSE(acroform(no_root).has_value());
  Document direct_root;
  // The AcroForm is present and well formed here; it is the direct Root dictionary that ends the
  // lookup.
  direct_root.trailer.set("Root", entries({{"AcroForm", Dict{}}}));
  EXPECT_FALSE(acroform(direct_root).has_value());
  Document not_a_dict;
  Dict cat;
  cat.set("AcroForm", 5);
  not_a_dict.trailer.set("Root", not_a_dict.add(std::move(cat)));
  EXPECT_FALSE(acroform(not_a_dict).has_value());
}

TEST(Overrides, ReadsTheStoredMapsSkippingWhatIsNotText) {
  struct Case {
    const char* what;
    std::optional<Object> stored;
    bool indirect;
    Overrides want;
  };
  // Two things are tested in the presence map: n[0] holds a number and is dropped without spoiling
  // its neighbours, and b[0] is given twice, where the later "inactive" wins over "hidden".
  const Object both = entries(
      {{"Presence", entries({{"form1[0].b[0]", PdfString::text("hidden")},
                             {"form1[0].a[0]", PdfString::text("invisible")},
                             {"form1[0].n[0]", 3},
                             {"form1[0].b[0]", PdfString::text("inactive")}})},
       {"Access", entries({{"form1[0].f[0]", PdfString::text("readOnly")}})}});
  std::vector<Case> cases;
  cases.push_back({"both maps, direct form", both, false,
                   {{{"form1[0].a[0]", "invisible"}, {"form1[0].b[0]", "inactive"}},
                    {{"form1[0].f[0]", "readOnly"}}}});
  cases.push_back({"both maps, indirect form", both, true,
                   {{{"form1[0].a[0]", "invisible"}, {"form1[0].b[0]", "inactive"}},
                    {{"form1[0].f[0]", "readOnly"}}}});
  cases.push_back({"no entry", std::nullopt, true, {}});
  cases.push_back({"not a dictionary", Object(PdfString::text("x")), true, {}});
  // Each map is judged by itself, so a number or an array in place of a map reads as an empty map
  // and not as an error.
  cases.push_back({"maps that are not dictionaries",
                   entries({{"Presence", 1}, {"Access", Array{}}}), false, {}});
  // The lone byte FF in the key is not valid UTF-8 and is read as U+FFFD, the three bytes EF BF
  // BD. The value keeps its accented letter and is stored as read, although it names no presence:
  // reading does not check the words.
  cases.push_back({"a text string in UTF-16 and a name with a bad byte",
                   entries({{"Presence", entries({{"a\xff[0]", PdfString::text("hidd\xc3\xa9n")}})}}),
                   false,
                   {{{"a\xef\xbf\xbd[0]", "hidd\xc3\xa9n"}}, {}}});
  for (auto& c : cases) {
    const Document store = with_overrides(c.stored, c.indirect);
    EXPECT_EQ(overrides(store), c.want) << c.what;
  }
}

TEST(Overrides, ReadsAtMostTheFirstEntriesInStoredOrder) {
  Dict presence;
  // The inclusive bound stores one entry more than the limit. Keys count down, from p10000 stored
  // first to p00000 stored last, so stored order and sorted order disagree and the test can tell
  // which of them decides the cut.
  for (std::size_t i = 0; i <= folium_xfa::script::MAX_OVERRIDES; ++i)
  {
    char key[16];
    std::snprintf(key, sizeof key, "p%05zu[0]", folium_xfa::script::MAX_OVERRIDES - i);
    presence.set(key, PdfString::text("hidden"));
  }
  const Document store = with_overrides(entries({{"Presence", presence}}), true);
  const Overrides read = overrides(store);
  EXPECT_EQ(read.presence.size(), folium_xfa::script::MAX_OVERRIDES);
  // Stored last, so left out, though it sorts first.
  EXPECT_FALSE(read.presence.contains("p00000[0]"));
  EXPECT_TRUE(read.presence.contains("p10000[0]"));
}

// The indexes used by the tests follow this markup: children 0 and 1 are the two fields named a, 2
// the unnamed field, 3 the draw, 4 the unnamed subform, 5 is s and 6 is g. The page set is kept
// apart and takes no index.
const char* const kForm =
    "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"form1\">"
    "<pageSet><pageArea name=\"Page1\"><contentArea w=\"8in\" h=\"10in\"/>"
    "<field name=\"Head\"/></pageArea></pageSet>"
    "<field name=\"a\"/><field name=\"a\"/><field/><draw name=\"d\"/>"
    "<subform><field name=\"inner\"/></subform>"
    "<subform name=\"s\"><area name=\"ar\"><field name=\"deep\"/></area></subform>"
    "<exclGroup name=\"g\"><field name=\"r\"/><field name=\"r\"/></exclGroup>"
    "</subform></template>";

folium_xfa::model::Template form() {
  auto read = folium_xfa::parse::parse(kForm);
  EXPECT_TRUE(read.has_value());
  return std::move(read->form);
}

TEST(Overrides, ApplyToTheNodeOfExactlyThatPath) {
  const auto base = form();
  Overrides changes;
  // Index steps count nodes of the same name, so the second a is a[1]. The unnamed field is
  // addressed by its element name, as field[0], while the unnamed subform adds nothing and its
  // child is reached straight from form1[0].
  changes.presence = {{"form1[0].a[1]", " hidden\n"},     {"form1[0].a[0]", "Hidden"},
                      {"form1[0].field[0]", "invisible"}, {"form1[0].d[0]", "inactive"},
                      {"form1[0].inner[0]", "hidden"},    {"form1[0].s[0].ar[0].deep[0]", "hidden"},
                      {"form1[0].g[0].r[1]", "hidden"},   {"Page1[0].Head[0]", "hidden"},
                      {"form1[0]", "invisible"}};
  // The trailing blank in "protected " matters: the access text matches no known word that way,
  // whereas the presence text " hidden\n" above is trimmed and accepted.
  changes.access = {{"form1[0].a[0]", "readOnly"},
                    {"form1[0].a[1]", "protected "},
                    {"form1[0].field[0]", "nonInteractive"},
                    {"form1[0].g[0].r[0]", "readOnly"}};
  auto base_open = base;
  // The field starts as read-only so that the unknown access word has something to change. Had it
  // started open, the later check for Open would pass even if the override were ignored.
  base_open.root.children[1].field()->access = Access::ReadOnly;
  const auto out = apply_overrides(base_open, changes);
  const auto& kids = out.root.children;
  EXPECT_EQ(out.root.common.presence, Presence::Invisible);
  // "Hidden" with a capital is still applied, but it parses to the fallback, Visible.
  EXPECT_EQ(kids[0].common().presence, Presence::Visible) << "case matters";
  EXPECT_EQ(kids[0].field()->access, Access::ReadOnly);
  EXPECT_EQ(kids[1].common().presence, Presence::Hidden) << "blanks around are trimmed";
  EXPECT_EQ(kids[1].field()->access, Access::Open) << "an unknown access opens the field";
  EXPECT_EQ(kids[2].common().presence, Presence::Invisible);
  EXPECT_EQ(kids[2].field()->access, Access::NonInteractive);
  EXPECT_EQ(kids[3].common().presence, Presence::Inactive);
  EXPECT_EQ(kids[4].subform()->children[0].common().presence, Presence::Hidden)
      << "an unnamed subform adds no step";
  EXPECT_EQ(kids[5].subform()->children[0].area()->children[0].common().presence,
            Presence::Hidden);
  const auto& group = *kids[6].excl_group();
  EXPECT_EQ(group.fields[0].common.presence, Presence::Visible);
  EXPECT_EQ(group.fields[0].access, Access::Open) << "a group's fields take no access";
  EXPECT_EQ(group.fields[1].common.presence, Presence::Hidden);
  ASSERT_TRUE(out.root.page_set.has_value());
  EXPECT_EQ(out.root.page_set->page_areas[0].nodes[0].common().presence, Presence::Visible)
      << "page areas are not walked";
  // With nothing to change, the result equals the template passed in.
  EXPECT_EQ(apply_overrides(base, Overrides{}), base);
}

}  // namespace

namespace {
namespace writing {

using folium_xfa::script::set_overrides;

TEST(SetOverrides, StoresThePresentMapsWhereTheFormLives) {
  Overrides both;
  both.presence = {{"form1[0].b[0]", "hidden"}, {"form1[0].a[0]", "invisible"}};
  both.access = {{"form1[0].a[0]", "readOnly"}};
  Overrides presence_only;
  presence_only.presence = {{"form1[0].a[0]", "hidden"}};
  // Runs each set of changes against a form inside the catalog and against a form in an object of
  // its own, since the writer has to replace a different object in each case.
  for (const bool indirect : {false, true}) {
    for (const Overrides* changes : {&both, &presence_only}) {
      Document store = with_overrides(std::nullopt, indirect);
      const auto root = *store.trailer.reference("Root");
      // A copy of the catalog taken before the write, so that the stored one can be compared with
      // it afterwards.
      const Object catalog = *store.get(root.num);
      ASSERT_TRUE(set_overrides(store, *changes).has_value());
      // With an indirect form the write touches the form's object and the catalog stays equal to
      // its copy; with a direct form the catalog itself must differ.
      EXPECT_EQ(*store.get(root.num) == catalog, indirect)
          << "only a catalog holding a direct form is replaced";
      EXPECT_EQ(overrides(store), *changes) << "read back as written";
      const auto stored = store.dict(acroform(store)->dict.get("FLXfaOverrides"));
      ASSERT_TRUE(stored.has_value());
      // An empty map is left out of the dictionary altogether and not written as an empty one,
      // which is what presence_only checks.
      EXPECT_EQ(stored->contains("Access"), !changes->access.empty());
      EXPECT_EQ(stored->iter().front().first, "Presence") << "presence is written first";
      const auto presence = store.dict(stored->get("Presence"));
      ASSERT_TRUE(presence.has_value());
      // The changes list b before a, but the stored keys must come out as a and then b, which
      // gives the same output for the same changes however they were entered.
      std::vector<std::string> keys;
      for (const auto& [key, value] : *presence) {
        keys.push_back(key);
        EXPECT_NE(value.as_string(), nullptr);
      }
      EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << "ascending byte order";
      EXPECT_TRUE(acroform(store)->dict.contains("Fields")) << "other entries stay";

      // Clearing goes through the same call: an empty set of changes removes the whole entry and
      // does not store an empty dictionary.
      ASSERT_TRUE(set_overrides(store, Overrides{}).has_value());
      EXPECT_FALSE(acroform(store)->dict.contains("FLXfaOverrides")) << "empty removes the key";
      EXPECT_TRUE(overrides(store).empty());
    }
  }
}

TEST(SetOverrides, KeepsTheFirstEntriesInKeyOrder) {
  Overrides many;
  // Makes 10001 entries, one past the limit, inserted from n10000 down to n00000. The order of
  // insertion has no effect: writing cuts by key order, whereas reading cuts by stored order.
  // Because writing also stores in key order, the two agree on a file written here.
  for (int i = 0; i <= 10000; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "f[0].n%05d[0]", 10000 - i);
    many.presence.emplace(key, "hidden");
  }
  ASSERT_EQ(many.presence.size(), 10001U);
  Document store = with_overrides(std::nullopt, true);
  ASSERT_TRUE(set_overrides(store, many).has_value());
  const auto read = overrides(store);
  EXPECT_EQ(read.presence.size(), 10000U);
  EXPECT_TRUE(read.presence.contains("f[0].n00000[0]"));
  EXPECT_FALSE(read.presence.contains("f[0].n10000[0]")) << "the last in key order is dropped";
}

TEST(SetOverrides, LeavesADocumentWithoutAFormAlone) {
  Overrides some;
  some.presence = {{"form1[0].a[0]", "hidden"}};
  Document no_root;
  // A missing form is reported as success with nothing written, so a caller need not check for a
  // form first.
  EXPECT_TRUE(set_overrides(no_root, some).has_value());
  EXPECT_TRUE(no_root.modified_objects().empty());
  Document no_form;
  no_form.trailer.set("Root", no_form.add(Dict{}));
  // Taken after the catalog has been added, so the comparison below shows just what set_overrides
  // itself changes.
  const auto edited = no_form.modified_objects();
  EXPECT_TRUE(set_overrides(no_form, some).has_value());
  EXPECT_EQ(no_form.modified_objects(), edited) << "a document without a form keeps none";
  EXPECT_FALSE(acroform(no_form).has_value());
}

TEST(SetOverrides, RoundTripsThroughASavedFile) {
  Overrides changes;
  // The paths become PDF names, in which a blank, a number sign and parentheses have to be escaped
  // as hex codes. The key "form1[0].a b#(1)[0]" and the one with an accented letter check that
  // escaping and reading back undo each other.
  changes.presence = {{"form1[0].a[0]", "hidden"}, {"form1[0].é[0]", "inactive"},
                      {"form1[0].a b#(1)[0]", "invisible"}};
  changes.access = {{"form1[0].a[0]", "protected"}};
  Document store = with_overrides(std::nullopt, false);
  ASSERT_TRUE(set_overrides(store, changes).has_value());
  const auto bytes = folium_cos::writer::write_full(store, {});
  ASSERT_TRUE(bytes.has_value());
  // Reopening from the written bytes makes the check go through the parser, so it does not just
  // see the objects still in memory.
  auto reopened = Document::open(folium_cos::bytes::make_buffer(*bytes));
  ASSERT_TRUE(reopened.has_value());
  EXPECT_EQ(overrides(*reopened), changes);
}

}  // namespace writing
}  // namespace
