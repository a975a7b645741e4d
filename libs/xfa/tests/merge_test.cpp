// Changes merged into the datasets text: only the replaced ranges differ, new elements are
// appended compactly, and every refusal is a note.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/xfa/data.hpp"

namespace {

using namespace folium_xfa::data;
using folium_xfa::XfaReasonKind;

// These constants are initialised from top to bottom, so the address has to stand before kOpen,
// which is built from it.
const std::string kNsUri = "http://www.xfa.org/schema/xfa-data/1.0/";
const std::string kOpen = "<xfa:datasets xmlns:xfa=\"" + kNsUri + "\"><xfa:data>";
const std::string kClose = "</xfa:data></xfa:datasets>";

// Wraps the content of the data element in the same text merge writes for a new wrapper, so whole
// outputs can be compared.
std::string packet(const std::string& data) { return kOpen + data + kClose; }

DatasetsChange values(std::vector<Want> wants) { return Values{std::move(wants)}; }
Want want(DataPath path, std::string value, bool create = false) {
  // Items in braces are evaluated from left to right, so path_text reads the path before it is
  // moved away. With parentheses that order would not be guaranteed.
  return Want{path_text(path), std::move(path), std::move(value), create};
}

// Reduces notes to their reasons in order, so that a case doesn't depend on the wording.
std::vector<XfaReasonKind> kinds(const Notes& notes) {
  std::vector<XfaReasonKind> out;
  for (const auto& n : notes) out.push_back(n.kind());
  return out;
}

TEST(MergeValues, TableOfWrites) {
  struct Row {
    const char* what;
    std::string data;
    std::vector<Want> wants;
    // Without a result, merge must return nothing, which means that the text needs no change.
    std::optional<std::string> result;  // the data element's content afterwards
  };
  const DataPath name{{"form1", 0}, {"name", 0}};
  // Text outside the written ranges stays byte for byte: the existing <row/> counts as row 0 and
  // keeps its short form, while the new rows 1 and 2 are written as tag pairs. A quoted > must not
  // end the tag. An element with children is compared by its text without the outer spaces, so an
  // equal value is no change and not a refusal.
  const std::vector<Row> rows = {
      {"replace text", "<form1><name>Ann</name></form1>", {want(name, "Bob & Co")},
       "<form1><name>Bob &amp; Co</name></form1>"},
      {"fill an empty element", "<form1><name/></form1>", {want(name, "Bob & Co")},
       "<form1><name>Bob &amp; Co</name></form1>"},
      {"quoted > kept", "<form1><name a=\"x>y\"/></form1>", {want(name, "v")},
       "<form1><name a=\"x>y\">v</name></form1>"},
      {"equal value", "<form1><name>Ann</name></form1>", {want(name, "Ann")}, std::nullopt},
      {"missing rows", "<form1><row/></form1>", {want({{"form1", 0}, {"row", 2}, {"cell", 0}}, "v")},
       "<form1><row/><row></row><row><cell>v</cell></row></form1>"},
      {"two breaks under one element", "<form1/>",
       {want({{"form1", 0}, {"a", 0}}, "1"), want({{"form1", 0}, {"b", 0}}, "2")},
       "<form1><a>1</a><b>2</b></form1>"},
      {"empty value creates nothing", "<form1/>", {want({{"form1", 0}, {"a", 0}}, "")},
       std::nullopt},
      {"create on an existing element keeps it", "<form1><a>x</a></form1>",
       {want({{"form1", 0}, {"a", 0}}, "", true)}, std::nullopt},
      {"structured equal text", "<form1><g> <b>v</b> </g></form1>",
       {want({{"form1", 0}, {"g", 0}}, "v")}, std::nullopt},
  };
  for (const Row& r : rows) {
    Notes notes;
    const auto out = merge(packet(r.data), false, values(r.wants), notes);
    if (r.result) {
      ASSERT_TRUE(out) << r.what;
      EXPECT_EQ(*out, packet(*r.result)) << r.what;
    } else {
      EXPECT_FALSE(out) << r.what;
    }
    // A want that changes nothing is no refusal either, so it leaves no note.
    EXPECT_TRUE(notes.empty()) << r.what;
  }
}

TEST(MergeValues, NotesOfRefusedWants) {
  struct Row {
    const char* what;
    std::string data;
    std::vector<Want> wants;
    std::vector<XfaReasonKind> notes;
  };
  const DataPath a{{"form1", 0}, {"a", 0}};
  // Two wants on one node clash only if their values differ. The element with a child is refused
  // here because "2" is not its present text "1"; replacing it would lose the child.
  const std::vector<Row> rows = {
      {"two wants on one node", "<form1><a>x</a></form1>", {want(a, "1"), want(a, "2")},
       {XfaReasonKind::NoteSameNode}},
      {"equal wants on one node", "<form1><a>x</a></form1>", {want(a, "1"), want(a, "1")}, {}},
      {"too deep", "<form1/>", {want({{"form1", 0}, {"r", 10001}}, "v")},
       {XfaReasonKind::SkippedTooDeep}},
      {"structured", "<form1><a><b>1</b></a></form1>", {want(a, "2")},
       {XfaReasonKind::SkippedStructured}},
      {"dropped characters", "<form1><a>x</a></form1>", {want(a, "y\x01")},
       {XfaReasonKind::SkippedCharacters}},
  };
  for (const Row& r : rows) {
    Notes notes;
    (void)merge(packet(r.data), false, values(r.wants), notes);
    EXPECT_EQ(kinds(notes), r.notes) << r.what;
  }
  Notes notes;
  // Index 10000 is the last one allowed: the 10,001 elements are written and no note is left,
  // while 10001 in the table above is refused.
  const auto out = merge(packet("<form1/>"), false, values({want({{"form1", 0}, {"r", 10000}}, "v")}),
                         notes);
  ASSERT_TRUE(out);
  EXPECT_TRUE(notes.empty());
}

TEST(MergeRemove, TakesTheLineBreakAndIndentation) {
  const std::string text = packet("\n  <form1>\n    <row>a</row>\n    <row>b</row>\n    <row>c</row>\n  </form1>\n");
  Notes notes;
  // The line break and the indentation go with the element, so no blank line is left between a and
  // c.
  const auto out = merge(text, false, RemoveNode{{{"form1", 0}, {"row", 1}}}, notes);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, packet("\n  <form1>\n    <row>a</row>\n    <row>c</row>\n  </form1>\n"));
  // Removing a row that isn't there returns nothing and leaves no note.
  EXPECT_FALSE(merge(text, false, RemoveNode{{{"form1", 0}, {"row", 5}}}, notes));
  EXPECT_TRUE(notes.empty());
}

// The second argument of merge tells whether the text is a whole XDP document or the datasets
// packet alone. A packet alone may use the xfa prefix without declaring it, and the result doesn't
// add the declaration; in a whole document the same text is unreadable.
TEST(MergeWrapper, UndeclaredPrefixOnlyInsideAPacketAlone) {
  const std::string text = "<xfa:datasets><xfa:data><a>1</a></xfa:data></xfa:datasets>";
  Notes notes;
  const auto out = merge(text, false, values({want({{"a", 0}}, "2")}), notes);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, "<xfa:datasets><xfa:data><a>2</a></xfa:data></xfa:datasets>");
  EXPECT_FALSE(merge(text, true, values({want({{"a", 0}}, "2")}), notes));
  ASSERT_EQ(kinds(notes), std::vector{XfaReasonKind::NoteUnreadable});
}

TEST(MergeStructure, MissingDatasetsOrDataElements) {
  Notes notes;
  // A document without datasets gets a new one as the last child of its root, declaring its own
  // namespace.
  const auto xdp = merge("<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><template/></xdp:xdp>",
                         true, values({want({{"a", 0}}, "1")}), notes);
  ASSERT_TRUE(xdp);
  EXPECT_EQ(*xdp, "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><template/>" +
                      packet("<a>1</a>") + "</xdp:xdp>");
  // A packet alone whose root is something else has no place for datasets, so this is a note and
  // not a new wrapper.
  EXPECT_FALSE(merge("<template/>", false, values({want({{"a", 0}}, "1")}), notes));
  EXPECT_EQ(kinds(notes), std::vector{XfaReasonKind::NoteNoDatasets});

  // A missing data element takes the form of its parent: prefixed under xfa:datasets, and without
  // a prefix under a plain one.
  const auto prefixed = merge("<xfa:datasets xmlns:xfa=\"" + kNsUri + "\"></xfa:datasets>", false,
                              values({want({{"a", 0}}, "1")}), notes);
  ASSERT_TRUE(prefixed);
  EXPECT_EQ(*prefixed, packet("<a>1</a>"));
  const auto bare = merge("<datasets/>", false, values({want({{"a", 0}}, "1")}), notes);
  ASSERT_TRUE(bare);
  EXPECT_EQ(*bare, "<datasets><data><a>1</a></data></datasets>");
  // A removal creates no data element: without one there is nothing to remove.
  EXPECT_FALSE(merge("<datasets/>", false, RemoveNode{{{"a", 0}}}, notes));
}

TEST(MergeImport, ReplacesTheDataContent) {
  const std::vector<ImportNode> nodes = {
      ImportNode{"form1", {}, "", {ImportNode{"name", {}, "Ann", {}, std::nullopt}}, std::nullopt}};
  Notes notes;
  const auto full = merge(packet("<old>1</old>"), false, Import{nodes}, notes);
  ASSERT_TRUE(full);
  EXPECT_EQ(*full, packet("<form1><name>Ann</name></form1>"));
  // An empty data element in its short form is written anew as a tag pair, without the attribute
  // it had.
  const auto empty = merge("<xfa:datasets xmlns:xfa=\"" + kNsUri + "\"><xfa:data a=\"1\"/></xfa:datasets>",
                           false, Import{nodes}, notes);
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, packet("<form1><name>Ann</name></form1>"));
  EXPECT_TRUE(notes.empty());
}

// The element is replaced as a whole, attributes included: the old href is gone and the content
// type is the new one. The picture's text is written as it was given.
TEST(MergeImage, ReplacesTheElement) {
  Notes notes;
  const auto out = merge(packet("<f><photo xfa:contentType=\"image/png\" href=\"a.png\">old</photo></f>"),
                         false, Image{{{"f", 0}, {"photo", 0}}, "image/jpeg", "QUJD"}, notes);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, packet("<f><photo xfa:contentType=\"image/jpeg\">QUJD</photo></f>"));
  // No xfa prefix is in scope here, so the photo element declares it for its own contentType.
  const auto bare = merge("<datasets><data><photo/></data></datasets>", false,
                          Image{{{"photo", 0}}, "image/png", "QQ=="}, notes);
  ASSERT_TRUE(bare);
  EXPECT_EQ(*bare, "<datasets><data><photo xmlns:xfa=\"" + kNsUri +
                       "\" xfa:contentType=\"image/png\">QQ==</photo></data></datasets>");
  EXPECT_TRUE(notes.empty());
}

TEST(MergeAll, LaterChangesSeeEarlierOnes) {
  Notes notes;
  // The first change makes rows a and b, the second removes a, and the third then finds b at index
  // 0 and overwrites it with c. Applied to the first text alone, the removal would find no row.
  const std::vector<DatasetsChange> changes = {
      values({want({{"r", 0}}, "a"), want({{"r", 1}}, "b")}),
      RemoveNode{{{"r", 0}}},
      values({want({{"r", 0}}, "c")}),
  };
  const auto out = merge_all(packet(""), false, changes, notes);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, packet("<r>c</r>"));
}

}  // namespace

namespace {

// Every cut and every changed byte of a packet: the merge either notes why it wrote nothing
// or gives a text the reader accepts, and a data file made of the same bytes is read or
// refused, never more.
TEST(MergeHostile, CutAndChangedPacketsGiveNotesOrReadableText) {
  // The seed holds what a simple scan for tags trips over: a > inside single quotes, a < inside
  // CDATA, a comment, an entity, a two-byte character and elements in short form.
  const std::string seed =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\">\n <xfa:data a='>'>"
      "<form1><name>Ann &amp; \xC3\xA9</name><row/><row><c>1</c></row><![CDATA[x<y]]><!--c-->"
      "<photo/></form1></xfa:data>\n</xfa:datasets>";
  // One change of each kind, run in this order on the same text. The import stands last because it
  // replaces the whole content the others work on.
  const std::vector<DatasetsChange> changes = {
      values({want({{"form1", 0}, {"name", 0}}, "B\xC3\xB6" "b"), want({{"form1", 0}, {"row", 3}, {"c", 0}}, "v"),
              want({{"form1", 0}, {"new", 0}}, "n\x01")}),
      RemoveNode{{{"form1", 0}, {"row", 0}}},
      Image{{{"form1", 0}, {"photo", 0}}, "image/png", "QQ=="},
      Import{{ImportNode{"r", {}, "t", {}, std::nullopt}}},
  };
  std::vector<std::string> variants;
  for (std::size_t i = 0; i < seed.size(); ++i) {
    variants.push_back(seed.substr(0, i));
    // Four characters of markup and one byte that can't stand alone in UTF-8. Together with the
    // cut this gives six variants for each byte of the seed; the cut at 0 is the empty text.
    for (char c : {'<', '>', '/', '"', '\x80'}) {
      std::string v = seed;
      v[i] = c;
      variants.push_back(v);
    }
  }
  std::size_t merged = 0;
  for (const std::string& v : variants) {
    for (bool whole : {false, true}) {
      Notes notes;
      const auto out = merge_all(v, whole, changes, notes);
      if (out) {
        ++merged;
        Notes check;
        // A result the reader refuses is accepted only where it refused the input as well; merge
        // must not turn a readable text into an unreadable one.
        EXPECT_TRUE(readable(*out, whole, check) || !readable(v, whole, check)) << v;
      }
    }
    (void)parse_data_file(v, std::string("form1"));
  }
  // Each variant is run twice, so the bound asks that more than an eighth of the runs give a text.
  EXPECT_GT(merged, variants.size() / 4);  // many variants still merge: the walk is exercised
}

}  // namespace
