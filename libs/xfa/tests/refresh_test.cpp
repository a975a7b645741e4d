// Refreshing a form after its scripts ran: the SOM map read from the fields, one live value
// read again from the data, and the form laid out again over an earlier layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "folium/testing/xfa_forms.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/form_tree.hpp"
#include "folium/xfa/overrides.hpp"
#include "folium/xfa/parse.hpp"
#include "folium/xfa/refresh.hpp"
#include "folium/xfa/xfa.hpp"
#include "xfa_fixtures.hpp"

namespace {
namespace refresh {

using namespace xfa_fixtures;
using folium_xfa::script::acroform;
using folium_xfa::script::fields_by_som;
using folium_xfa::script::refresh_value;
using folium_xfa::script::rerender;
namespace data = folium_xfa::data;

// Sets just the keys it is given, so a missing T or FLSom stays missing and is not an empty
// string. It writes no Parent entry: the link runs from Kids downwards.
Dict field(std::optional<std::string> t, std::optional<std::string> som, Array kids = {}) {
  Dict d;
  if (t) d.set("T", PdfString::text(*t));
  if (som) d.set("FLSom", PdfString::text(*som));
  if (!kids.empty()) d.set("Kids", std::move(kids));
  return d;
}

// The refs reach the map only through the form's Fields array, set below after every object
// exists. The parent has a name but no path, so it gives its kid a prefix and adds no entry of its
// own.
TEST(FieldsBySom, MapsEachNamedFieldsPathToItsFullName) {
  FormDoc doc(std::nullopt);
  Document& store = doc.store;
  const ObjRef widget = store.add(field(std::nullopt, "form1[0].w[0]"));
  const ObjRef child = store.add(field("name[0]", "form1[0].name[0]"));
  // Created before the other field with the same path but listed after it in Fields. The expected
  // winner "second" therefore shows that the order of the array decides, not the order of
  // creation.
  const ObjRef again = store.add(field("second", "form1[0].dup[0]"));
  const ObjRef first = store.add(field("first", "form1[0].dup[0]"));
  const ObjRef parent = store.add(field("form1[0]", std::nullopt, Array{child, widget}));
  // Has no path and no FT either, so it is not taken as a field that stands for itself.
  const ObjRef plain = store.add(field("plain", std::nullopt));
  (void)store.update_dict(doc.form.num, doc.form.gen, [&](Dict& d) {
    // The bare number 5 is no reference and must be passed over without stopping the walk; the two
    // fields that share a path come after it.
    d.set("Fields", Array{parent, plain, Object(5), first, again});
  });
  const auto map = fields_by_som(store);
  EXPECT_EQ(map.size(), 2U) << "a widget without a T of its own adds nothing";
  EXPECT_EQ(map.at("form1[0].name[0]"), "form1[0].name[0]") << "dotted under its parent";
  EXPECT_EQ(map.at("form1[0].dup[0]"), "second") << "a later equal path replaces";

  // A document without any form gives an empty map, not an error.
  Document bare;
  EXPECT_TRUE(fields_by_som(bare).empty());
}

// A static form's fields carry no path of the page writer: their full names are their SOM
// paths, so each field stands for itself; a path the writer left still wins.
TEST(FieldsBySom, AStaticFormsFieldsStandForThemselves) {
  FormDoc doc(std::nullopt);
  Document& store = doc.store;
  // With an FT but no FLSom, the key has to come from the names on the way down: "form1[0]",
  // "#subform[0]" and "total[0]", joined with dots, serve as both key and value.
  Dict total = field("total[0]", std::nullopt);
  total.set("FT", Object::name("Tx"));
  // Has both an FT and an FLSom. The written path becomes the key and the T "laid" the value; no
  // second entry "laid" to "laid" may appear, which the size of 2 checks.
  Dict laid = field("laid", "form1[0].laid[0]");
  laid.set("FT", Object::name("Tx"));
  const ObjRef total_ref = store.add(std::move(total));
  const ObjRef laid_ref = store.add(std::move(laid));
  const ObjRef page = store.add(field("#subform[0]", std::nullopt, Array{total_ref}));
  const ObjRef root = store.add(field("form1[0]", std::nullopt, Array{page}));
  (void)store.update_dict(doc.form.num, doc.form.gen,
                          [&](Dict& d) { d.set("Fields", Array{root, laid_ref}); });
  const auto map = fields_by_som(store);
  EXPECT_EQ(map.size(), 2U) << "the containers without FT add nothing";
  EXPECT_EQ(map.at("form1[0].#subform[0].total[0]"), "form1[0].#subform[0].total[0]");
  EXPECT_EQ(map.at("form1[0].laid[0]"), "laid");
}

// The registration form's template and its data, with the name given.
struct Form {
  folium_xfa::model::Template form;
  std::optional<data::DataNode> data;
  folium_xfa::script::LiveForm live;

  // One set of options feeds both the template and the datasets, so rows and name agree between
  // them. The live tree is built last because it reads the two members filled before it.
  explicit Form(const std::string& name) {
    folium_testing::XfaFormOptions o;
    o.rows = 2;
    o.name = name;
    auto parsed = folium_xfa::parse::parse(folium_testing::xfa_template(o));
    EXPECT_TRUE(parsed.has_value());
    form = parsed->form;
    data = data::parse_datasets(folium_testing::xfa_datasets(o));
    live = folium_xfa::script::form_tree(form, &*data, {});
  }
};

// Searches depth first, a node before its children, and returns null when no path matches. The
// pointer leads into the tree passed in, so it must not outlive that tree or a change to its
// children.
const folium_xfa::script::FormNode* node_at(const folium_xfa::script::FormNode& n,
                                           const std::string& som) {
  if (n.som == som) return &n;
  for (const auto& c : n.children)
    if (const auto* f = node_at(c, som)) return f;
  return nullptr;
}

TEST(RefreshValue, ReadsTheFieldFromTheDataElseItsDefault) {
  struct Case {
    const char* what;
    std::string som;
    std::string data_name;  // the data the refresh reads
    // Three outcomes: nullopt when the path leads to no field, false when the field already holds
    // the value, true when the value was replaced.
    std::optional<bool> result;
    std::string live;  // the live value after
  } cases[] = {
      {"another root subform", "other[0].name[0]", "Bob", std::nullopt, "Ann"},
      {"a path ending at a subform", "form1[0].row[0]", "Bob", std::nullopt, "Ann"},
      {"a path past a field", "form1[0].name[0].x[0]", "Bob", std::nullopt, "Ann"},
      {"a field of no such name", "form1[0].nothing[0]", "Bob", std::nullopt, "Ann"},
      {"an equal value", "form1[0].name[0]", "Ann", false, "Ann"},
      {"a new value", "form1[0].name[0]", "Bob", true, "Bob"},
      {"blank data falls back to the default (none)", "form1[0].name[0]", "  ", true, ""},
      {"a list's display text is saved as its save item", "form1[0].color[0]", "Blue", true, "B"},
  };
  for (const auto& c : cases) {
    // The live tree starts from "Ann" while the data comes from a second form, as if the data had
    // changed after the tree was built.
    Form shown("Ann");
    Form read(c.data_name);
    // For the colour row the data name is a colour, not a person's name, so the datasets are made
    // again with it as the colour. "Blue" is the text shown in the list, and the live value must
    // become "B".
    if (c.som.find("color") != std::string::npos) {
      folium_testing::XfaFormOptions o;
      o.rows = 2;
      o.color = c.data_name;
      read.data = data::parse_datasets(folium_testing::xfa_datasets(o));
    }
    // A full copy of the tree, so that a refused path can be shown to leave every node as it was,
    // not just the one named.
    const auto before = shown.live.root;
    const auto got = refresh_value(shown.live.root, shown.form, &*read.data, c.som);
    EXPECT_EQ(got, c.result) << c.what;
    if (!c.result) {
      EXPECT_EQ(shown.live.root, before) << c.what << ": nothing changes";
      // Refused paths stop here: "other[0].name[0]" has no node, and the ASSERT below would end
      // the whole test, skipping the remaining rows.
      continue;
    }
    const auto* f = node_at(shown.live.root, c.som);
    ASSERT_NE(f, nullptr) << c.what;
    EXPECT_EQ(f->value, c.live) << c.what;
  }
}

TEST(RefreshValue, TakesTheTemplateDefaultWithoutData) {
  const auto parsed = folium_xfa::parse::parse(
      "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"f\">"
      "<field name=\"a\"><value><text>  preset </text></value></field></subform></template>");
  ASSERT_TRUE(parsed.has_value());
  auto live = folium_xfa::script::form_tree(parsed->form, nullptr, {});
  // Moves the live value away from the default; otherwise the first refresh would find nothing to
  // change.
  live.root.children.at(0).value = "typed";
  EXPECT_EQ(refresh_value(live.root, parsed->form, nullptr, "f[0].a[0]"), true);
  // The spaces around "preset" in the template are gone from the value. The second refresh
  // compares equal to this trimmed text and so reports false.
  EXPECT_EQ(live.root.children.at(0).value, "preset");
  EXPECT_EQ(refresh_value(live.root, parsed->form, nullptr, "f[0].a[0]"), false);
}

Document open_pdf(const std::string& pdf) {
  auto doc = Document::open(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf.begin(), pdf.end())));
  EXPECT_TRUE(doc.has_value());
  return std::move(*doc);
}

// Lists the top level of Fields in order, without going down into Kids. It needs a form whose
// Fields entries are all references, since nothing is checked before use.
std::vector<ObjRef> field_refs(const Document& store) {
  std::vector<ObjRef> out;
  const auto form = acroform(store);
  for (const Object& item : *form->dict.get("Fields")->as_array())
    out.push_back(*item.as_ref());
  return out;
}

// The path entry tells the two kinds apart: the fields a test adds itself are built without FLSom.
bool laid_out(const Document& store, ObjRef ref) {
  return store.get(ref.num)->dict_view()->contains("FLSom");
}

TEST(Rerender, ReplacesTheLaidOutFieldsAndKeepsTheOthersInOrder) {
  // The test's own fields are put once before and once after the laid out ones, so keeping their
  // order cannot depend on where they stand.
  for (const bool own_first : {true, false}) {
    Document store = open_pdf(folium_testing::dynamic_xfa_pdf());
    ASSERT_TRUE(folium_xfa::render_into(store).has_value());
    const ObjRef own_a = store.add(field("ownA", std::nullopt));
    const ObjRef own_b = store.add(field("ownB", std::nullopt));
    (void)store.update_dict(3, 0, [&](Dict& d) {
      Array fields = *d.get("Fields")->as_array();
      if (own_first) {
        // Both inserts go to the front, so B goes in first and A then lands ahead of it, giving A,
        // B as in the other branch.
        fields.insert(fields.begin(), Object(own_b));
        fields.insert(fields.begin(), Object(own_a));
      } else {
        fields.push_back(own_a);
        fields.push_back(own_b);
      }
      d.set("Fields", std::move(fields));
    });
    // Taken after the two own fields were added, so it holds them plus the first layout; that is
    // why 2 is subtracted below.
    const auto before = field_refs(store);
    const auto form = folium_xfa::script::template_of(store);
    ASSERT_TRUE(form.has_value());
    const auto again = rerender(store, *form);
    ASSERT_TRUE(again.has_value()) << again.error().message();
    const auto after = field_refs(store);
    std::vector<ObjRef> others;
    std::size_t made = 0;
    for (const ObjRef r : after) {
      if (laid_out(store, r)) {
        ++made;
        // Compares references, not names: the new layout has the same names, but its fields must
        // be new objects.
        EXPECT_EQ(std::find(before.begin(), before.end(), r), before.end())
            << "an earlier layout's field is gone";
      } else {
        others.push_back(r);
      }
    }
    EXPECT_EQ(others, (std::vector<ObjRef>{own_a, own_b})) << "the others keep their order";
    EXPECT_EQ(made, again->fields);
    EXPECT_EQ(made, before.size() - 2) << "the same form makes as many fields";
    // The key is the SOM path while the value is the field's own full name, here just "name".
    EXPECT_EQ(fields_by_som(store).at("form1[0].name[0]"), "name") << "the new fields are mapped";
  }
}

TEST(Rerender, AppliesTheStoredOverrides) {
  Document store = open_pdf(folium_testing::dynamic_xfa_pdf());
  const auto form = folium_xfa::script::template_of(store);
  ASSERT_TRUE(form.has_value());
  ASSERT_TRUE(rerender(store, *form).has_value());
  // Shows that the field is there before it is hidden, so its absence later is due to the
  // override.
  EXPECT_TRUE(fields_by_som(store).contains("form1[0].name[0]"));
  folium_xfa::script::Overrides hide;
  hide.presence = {{"form1[0].name[0]", "hidden"}};
  // The overrides are stored in the document and not handed to the next call, which gets the same
  // unchanged template and has to read them from the store.
  ASSERT_TRUE(folium_xfa::script::set_overrides(store, hide).has_value());
  ASSERT_TRUE(rerender(store, *form).has_value());
  EXPECT_FALSE(fields_by_som(store).contains("form1[0].name[0]")) << "a hidden field has no widget";
  // A neighbouring field is still there, so the override removed one field and not the whole
  // layout.
  EXPECT_TRUE(fields_by_som(store).contains("form1[0].born[0]"));
}

TEST(Rerender, RefusesWhatIsNoXfaFormOrLaysOutToNothing) {
  Document plain;
  // The catalog exists but is empty. The template parsed below is valid, so the refusal can only
  // come from the document.
  plain.trailer.set("Root", plain.add(Dict{}));
  const auto parsed = folium_xfa::parse::parse(
      "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"f\"/>"
      "</template>");
  ASSERT_TRUE(parsed.has_value());
  const auto refused = rerender(plain, parsed->form);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "the document is not an XFA form");

  // The template packet is present but holds only white space, which counts as no template. The
  // failure comes when the template is read, before any layout.
  Document blank = with_packets({{"template", "  \n "}});
  const auto none = folium_xfa::script::template_of(blank);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().message(),
            "the XFA template could not be read: the XFA packets hold no template");
}

}  // namespace refresh
}  // namespace
