// Reading the field tree: inheritance, adoption of widgets the tree leaves out, the
// limits on hostile trees, tab order and the small text routines.

#include <gtest/gtest.h>

#include "folium/forms/forms.hpp"
#include "form_fixture.hpp"

namespace {

using folium_forms::FieldKind;
using folium_forms::FieldValue;
using forms_fixture::named;
using forms_fixture::one_page;
using forms_fixture::open_pdf;

// The nearest value on the way up wins: the parent's /DA and /Q 1 are used, not the form's /Helv
// and /Q 2, and a kid's own entry replaces the parent's. Full names join the /T parts with a
// period.
TEST(Fields, AttributesAreInheritedDownTheTree) {
  // 5: parent with FT, V, DV, DA, Q, Ff and MaxLen; 6 and 7 kids with widgets; 7 overrides
  // Ff and removes MaxLen.
  const auto doc = open_pdf(one_page(
      "6 0 R 7 0 R", "/Fields [5 0 R] /DA (/Helv 9 Tf 0 g) /Q 2",
      {"<< /T (p) /FT /Tx /V (shared) /DV (dflt) /DA (/Cour 10 Tf 1 g) /Q 1 /Ff 4096 /MaxLen 10 "
       "/Kids [6 0 R 7 0 R] >>",
       "<< /T (a) /Parent 5 0 R /Subtype /Widget /Rect [0 0 100 20] >>",
       "<< /T (b) /Parent 5 0 R /Subtype /Widget /Rect [10 20 5 8] /Ff 49152.0 /FT /Btn "
       "/MaxLen -1 /V /Off >>"}));
  const auto f = folium_forms::fields_with_adopted(doc);
  ASSERT_EQ(f.list.size(), 2u);
  // Both widgets hang below object 5, which /Fields lists, so neither counts as adopted although
  // the page's /Annots names them too.
  EXPECT_EQ(f.adopted, 0u);
  const auto& a = f.list[0];
  EXPECT_EQ(a.name, "p.a");
  EXPECT_EQ(a.kind, FieldKind::Text);
  EXPECT_EQ(a.value, std::vector<std::string>{"shared"});
  EXPECT_EQ(a.default_value, std::vector<std::string>{"dflt"});
  EXPECT_EQ(a.da, "/Cour 10 Tf 1 g");
  EXPECT_EQ(a.quadding, 1);
  // 4096 is the multiline bit, set on the parent alone; the kid has no /Ff of its own.
  EXPECT_EQ(a.flags, 4096u);
  EXPECT_EQ(a.max_len, std::optional<std::uint64_t>(10));
  ASSERT_EQ(a.widgets.size(), 1u);
  EXPECT_EQ(a.widgets[0].object, (folium_cos::object::ObjRef{6, 0}));
  EXPECT_EQ(a.widgets[0].page, std::optional<std::size_t>(0));
  const auto& b = f.list[1];
  EXPECT_EQ(b.name, "p.b");
  // 49152 is 32768 (radio) plus 16384 (no toggle to off). If the real number were not accepted as
  // an integer, the parent's 4096 or no flags would apply and this would be a check box.
  EXPECT_EQ(b.kind, FieldKind::Radio);  // 49152.0 read as an integer
  // The kid's negative /MaxLen hides the inherited 10 instead of falling back to it, so the field
  // has no limit.
  EXPECT_FALSE(b.max_len.has_value());
  EXPECT_TRUE(b.value.empty());  // /Off
  // The corners come in any order in the file, here [10 20 5 8], and are sorted to lowest x,
  // lowest y, highest x, highest y.
  EXPECT_EQ(b.widgets[0].rect, (std::array<double, 4>{5, 8, 10, 20}));
}

// A widget that a page lists but the /Fields tree does not reach is adopted: its /Parent chain is
// climbed to the top and the tree is read from there, so its full name is the same as if /Fields
// had listed that top.
TEST(Fields, AdoptionAndDamagedEntriesReadLeniently) {
  struct Case {
    const char* what;
    std::string pdf;
    std::vector<std::string> names;
    // How many came in by adoption, which is not the length of names: the tree reached through
    // /Fields gives a.b with a count of 0, the orphan gives a.b with a count of 1.
    std::size_t adopted;
  };
  // The two loops end differently. With /Parent 5 to 6 to 5 there is no top to start from, so
  // nothing is read. With /Kids 5 to 6 to 5 the repeated node is skipped and its sibling 7 is
  // still read, giving a.b.c. In the last case object 7 holds /Tx, yet an /FT given by reference
  // is not followed.
  const Case cases[] = {
      {"a lone widget with FT and no T is a text field with an empty name",
       one_page("5 0 R", "/Fields []", {"<< /Subtype /Widget /FT /Tx /Rect [0 0 10 10] >>"}), {""}, 1},
      {"widgets without any AcroForm are all adopted",
       folium_testing::write_pdf(
           {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /Annots [4 0 R 5 0 R 6 0 R] >>",
            "<< /Subtype /Widget /FT /Tx /T (x) /Rect [0 0 1 1] >>",
            "<< /Subtype /Widget /FT /Btn /T (y) /Rect [0 0 1 1] >>",
            "<< /Subtype /Link /Rect [0 0 1 1] >>"}),
       {"x", "y"}, 2},
      {"an orphan's parent is walked from the top",
       one_page("6 0 R", "/Fields []",
                {"<< /T (a) /FT /Tx /Kids [6 0 R] >>",
                 "<< /T (b) /Parent 5 0 R /Subtype /Widget /Rect [0 0 1 1] >>"}),
       {"a.b"}, 1},
      {"a widget whose parent is in /Fields is not adopted twice",
       one_page("6 0 R", "/Fields [5 0 R]",
                {"<< /T (a) /FT /Tx /Kids [6 0 R] >>",
                 "<< /T (b) /Parent 5 0 R /Subtype /Widget /Rect [0 0 1 1] >>"}),
       {"a.b"}, 0},
      {"a /Parent loop leaves the widget unadopted",
       one_page("5 0 R", "/Fields []",
                {"<< /T (w) /FT /Tx /Subtype /Widget /Parent 6 0 R /Rect [0 0 1 1] >>",
                 "<< /T (p) /Parent 5 0 R /Kids [5 0 R] >>"}),
       {}, 0},
      {"a /Kids loop stops at the repeated node",
       one_page("", "/Fields [5 0 R]",
                {"<< /T (a) /FT /Tx /Kids [6 0 R] >>", "<< /T (b) /Kids [5 0 R 7 0 R] >>",
                 "<< /T (c) /Rect [0 0 1 1] >>"}),
       {"a.b.c"}, 0},
      {"an unknown or indirect FT gives no field",
       one_page("", "/Fields [5 0 R 6 0 R]",
                {"<< /T (a) /FT /Zz /Rect [0 0 1 1] >>", "<< /T (b) /FT 7 0 R /Rect [0 0 1 1] >>",
                 "/Tx"}),
       {}, 0},
  };
  for (const auto& c : cases) {
    const auto doc = open_pdf(c.pdf);
    const auto f = folium_forms::fields_with_adopted(doc);
    std::vector<std::string> names;
    for (const auto& field : f.list) names.push_back(field.name);
    // Compares order as well as content: x stands before y, as in the page's /Annots.
    EXPECT_EQ(names, c.names) << c.what;
    EXPECT_EQ(f.adopted, c.adopted) << c.what;
  }
}

// Malformed widget entries fall back to a default and don't cost the field: all three fields are
// listed even though two rectangles have the wrong number of entries.
TEST(Fields, RectanglesFlagsAndRotationReadAsTheyMay) {
  const auto doc = open_pdf(one_page(
      "5 0 R 6 0 R 7 0 R", "/Fields [5 0 R 6 0 R 7 0 R]",
      {"<< /T (three) /FT /Tx /Rect [1 2 3] /F 130 /MK << /R 450 >> >>",
       "<< /T (five) /FT /Tx /Rect [1 2 3 4 5] /F 32.0 /MK << /R 45 >> >>",
       "<< /T (push) /FT /Btn /Ff 98304 /Rect [0 0 1 1] /MK << /R -90 >> >>"}));
  const auto list = folium_forms::fields(doc);
  ASSERT_EQ(list.size(), 3u);
  // Three numbers don't make a rectangle, and neither do the five of the next field; both read as
  // all zeros rather than using the numbers that are there.
  EXPECT_EQ(list[0].widgets[0].rect, (std::array<double, 4>{0, 0, 0, 0}));
  // /F 130 is 128 (locked) plus 2 (hidden), so both flags are set by the one number.
  EXPECT_TRUE(list[0].widgets[0].locked);
  EXPECT_TRUE(list[0].widgets[0].hidden);
  // Rotations are taken modulo 360, so 450 gives 90 and, further down, -90 gives 270. An angle
  // that is not a multiple of 90, such as 45, counts as 0.
  EXPECT_EQ(list[0].widgets[0].rotation, 90);
  EXPECT_EQ(list[1].widgets[0].rect, (std::array<double, 4>{0, 0, 0, 0}));
  // 32 is the no-view bit, which counts as hidden just as bit 2 does. It is written as 32.0 and
  // still read.
  EXPECT_TRUE(list[1].widgets[0].hidden);
  EXPECT_EQ(list[1].widgets[0].rotation, 0);
  // /Ff 98304 is 65536 (push button) plus 32768 (radio).
  EXPECT_EQ(list[2].kind, FieldKind::PushButton);  // push-button bit wins over radio
  EXPECT_EQ(list[2].widgets[0].rotation, 270);
}

// Hostile trees: a chain deeper than anything the reader walks, and a /Parent chain far
// longer than adoption climbs, both read without deep recursion.
TEST(Fields, DeepTreesAreCutAtTheirLimits) {
  constexpr int chain = 100000;
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>",
                                   "<< /Type /Pages /Kids [] /Count 0 >>",
                                   "<< /Fields [4 0 R] >>"};
  // Object 4 + i names the next object as its single kid, so the nesting is as deep as the list is
  // long. The last one is the leaf, the single node with a /Rect.
  for (int i = 0; i < chain; ++i) {
    const int num = 4 + i;
    if (i + 1 < chain)
      objects.push_back("<< /T (n) /FT /Tx /Kids [" + std::to_string(num + 1) + " 0 R] >>");
    else
      objects.push_back("<< /T (leaf) /Rect [0 0 1 1] >>");
  }
  const auto doc = open_pdf(folium_testing::write_pdf(objects));
  // The leaf lies beyond the depth limit, and the nodes above it are not fields of their own, so
  // nothing is listed.
  EXPECT_TRUE(folium_forms::fields(doc).empty());

  // 65 nodes: the leaf sits at depth 64 and is read; one more level is cut.
  for (int depth : {64, 65}) {
    std::vector<std::string> objs{"<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>",
                                  "<< /Type /Pages /Kids [] /Count 0 >>", "<< /Fields [4 0 R] >>"};
    // Objects 4 to 3 + depth are the inner nodes and the leaf is object 4 + depth. The type comes
    // from the /FT of the nodes above it.
    for (int i = 0; i < depth; ++i)
      objs.push_back("<< /T (n) /FT /Tx /Kids [" + std::to_string(5 + i) + " 0 R] >>");
    objs.push_back("<< /T (leaf) /Rect [0 0 1 1] >>");
    const auto d = open_pdf(folium_testing::write_pdf(objs));
    EXPECT_EQ(folium_forms::fields(d).size(), depth == 64 ? 1u : 0u) << depth;
  }

  // An orphan widget with a /Parent chain of 100,000 ancestors is left unadopted.
  std::vector<std::string> up{"<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /Annots [4 0 R] >>",
                              "<< /Subtype /Widget /FT /Tx /T (w) /Rect [0 0 1 1] /Parent 5 0 R >>"};
  // Object 5 + i names object 6 + i as its parent; the last of these points at the top node added
  // below, so the chain is long but has an end and no loop.
  for (int i = 0; i < chain; ++i)
    up.push_back("<< /T (p) /Parent " + std::to_string(6 + i) + " 0 R >>");
  up.push_back("<< /T (top) >>");
  const auto d = open_pdf(folium_testing::write_pdf(up));
  EXPECT_TRUE(folium_forms::fields(d).empty());
}

// The tab number is a widget's rank from 0 under the page's /Tabs entry, not its place in /Fields,
// which is 4, 5, 6 in both cases.
TEST(Fields, TabOrderFollowsThePageTabs) {
  // The rank of a widget without a page. As the largest size_t it sorts after any real rank.
  constexpr std::size_t kLast = std::numeric_limits<std::size_t>::max();
  struct Case {
    const char* order;
    const char* page;                  // the page's /Tabs and /Annots
    std::vector<std::string> widgets;  // objects 4 to 6
    std::vector<std::pair<const char*, std::size_t>> tabs;
  };
  // In the first case the tops of a and b differ by 1.5, less than their height of 2, so they
  // share a row and go left to right: b at x 10, then a at x 50. Sorting by the exact top would
  // also put b first, so it is c, listed first in /Fields but lowest on the page, that shows the
  // sorting.
  const Case cases[] = {
      // Row order: b and a share a row (tops 101.5 and 100, height 2), c is below.
      {"rows",
       "/Tabs /R /Annots [4 0 R 5 0 R 6 0 R]",
       {"<< /T (c) /FT /Tx /Rect [0 10 5 12] >>", "<< /T (a) /FT /Tx /Rect [50 98 60 100] >>",
        "<< /T (b) /FT /Tx /Rect [10 99.5 20 101.5] >>"},
       {{"b", 0}, {"a", 1}, {"c", 2}}},
      // Structure order: the /Annots order; a widget on no page ranks last.
      {"structure",
       "/Tabs /S /Annots [5 0 R 4 0 R]",
       {"<< /T (x) /FT /Tx /Rect [0 0 1 1] >>", "<< /T (y) /FT /Tx /Rect [0 50 1 51] >>",
        "<< /T (z) /FT /Tx /Rect [0 0 1 1] >>"},
       {{"y", 0}, {"x", 1}, {"z", kLast}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        std::string("<< /Type /Page /Parent 2 0 R ") + c.page + " >>"};
    objects.insert(objects.end(), c.widgets.begin(), c.widgets.end());
    const auto doc = open_pdf(folium_testing::write_pdf(objects));
    const auto list = folium_forms::fields(doc);
    for (const auto& [name, tab] : c.tabs) {
      // The lookup by name is dereferenced at once, so a name in tabs must be the /T of one of the
      // case's widgets.
      EXPECT_EQ(named(list, name)->widgets[0].tab, tab) << c.order << " " << name;
      if (tab == kLast) {
        EXPECT_FALSE(named(list, name)->widgets[0].page.has_value()) << name;
      }
    }
  }
}

// With /Opt, the appearance states are named by index: state 0 stands for option A and state 1 for
// option B. The kids have no /T, so they are two widgets of one field and not fields themselves.
TEST(Fields, OnStatesStandForValues) {
  const auto doc = open_pdf(one_page(
      "6 0 R 7 0 R", "/Fields [5 0 R]",
      {"<< /T (c) /FT /Btn /Opt [(A) (B)] /Kids [6 0 R 7 0 R] /V /1 >>",
       "<< /Parent 5 0 R /Subtype /Widget /Rect [0 0 1 1] /AS /Off /AP << /N << /Off 8 0 R /0 8 0 R >> >> >>",
       "<< /Parent 5 0 R /Subtype /Widget /Rect [0 0 1 1] /AP << /N << /1 8 0 R /Off 8 0 R >> >> >>",
       "<< /Length 0 >>\nstream\n\nendstream"}));
  const auto list = folium_forms::fields(doc);
  ASSERT_EQ(list.size(), 1u);
  const auto& c = list[0];
  EXPECT_EQ(c.kind, FieldKind::CheckBox);
  // The on state is the entry of /AP /N that isn't Off, wherever it stands: here /Off comes first.
  EXPECT_EQ(c.widgets[0].on_state, std::optional<std::string>("0"));
  EXPECT_EQ(c.widgets[0].state, std::optional<std::string>("Off"));
  // "B" is option 1, whose state is "1". A state's own name is accepted as well, as "0" shows, and
  // a text that is neither gives null.
  ASSERT_NE(c.state_for("B"), nullptr);
  EXPECT_EQ(*c.state_for("B"), "1");
  EXPECT_EQ(*c.state_for("0"), "0");
  EXPECT_EQ(c.state_for("C"), nullptr);
}

// name_text writes a byte as # and two hex digits where it can't stand as it is. The # itself must
// be escaped too, or a name holding the characters #23 would read back as a single #.
TEST(Fields, NamesRoundTripThroughTheirText) {
  EXPECT_EQ(folium_forms::name_text("A#B"), "A#23B");
  EXPECT_EQ(folium_forms::name_text("\xE9"), "#E9");
  for (std::string bytes : {std::string("A#B"), std::string("\xE9"), std::string("a b\x01")})
    EXPECT_EQ(folium_forms::name_bytes(folium_forms::name_text(bytes)), bytes);
}

TEST(Fields, DebugTextsAndMessagesQuoteNames) {
  EXPECT_EQ(folium_forms::FormError::no_field("Total").message(),
            "there is no field named \"Total\"");
  EXPECT_EQ(folium_forms::FormError::read_only("a\"b").message(), "\"a\\\"b\" is read-only");
  EXPECT_EQ(folium_forms::FormError::no_form().message(), "the document has no form fields");
  // The length 6 is given because the text holds a zero byte, at which a plain C string would end.
  // Quote, backslash, tab and zero byte each come out as a two-character escape.
  EXPECT_EQ(folium_forms::debug(FieldValue::text(std::string("q\"\\\t\0x", 6))),
            "Text(\"q\\\"\\\\\\t\\0x\")");
  EXPECT_EQ(folium_forms::debug(FieldValue::check(true)), "Check(true)");
  // A single quote stays unescaped inside double quotes. Some and None tell a chosen radio option
  // from no choice at all.
  EXPECT_EQ(folium_forms::debug(FieldValue::radio("it's")), "Radio(Some(\"it's\"))");
  EXPECT_EQ(folium_forms::debug(FieldValue::radio(std::nullopt)), "Radio(None)");
  EXPECT_EQ(folium_forms::debug(FieldValue::choice({"a", "b"})), "Choice([\"a\", \"b\"])");
  EXPECT_EQ(folium_forms::debug(FieldValue::choice({})), "Choice([])");
  EXPECT_EQ(folium_forms::debug(FieldKind::Combo), "Combo");
}

}  // namespace
