// The tag tree as the accessibility features read it, the tags panel's listing, and the
// two tag edits with each of their refusals; qpdf reads what the edits wrote.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "folium/a11y/alt.hpp"
#include "folium/a11y/tags.hpp"
#include "tree_fixture.hpp"

namespace {

using a11y_fixture::tagged;
using folium_a11y::TagError;
using folium_a11y::TagErrorKind;
using folium_a11y::tags::TagProperty;
using folium_cos::object::ObjRef;

// A row as "number type depth parent page", "-" for none.
std::string row(const folium_a11y::tags::TagInfo& t) {
  // Works for an optional number. The parent is an optional reference, so its object number is
  // taken out separately; generations are not shown.
  const auto opt = [](const auto& v) { return v ? std::to_string(*v) : std::string("-"); };
  return std::to_string(t.id.num) + " " + t.tag_type + " " + std::to_string(t.depth) + " " +
         (t.parent ? std::to_string(t.parent->num) : "-") + " " + opt(t.page);
}

// Rows come in the order of the walk, a parent before its children, and an object is listed where
// it is met first.
TEST(TagListing, RowsFollowTheTreeOnceEachWithInheritedPages) {
  struct Case {
    const char* name;
    std::vector<std::string> objects;  // from 4, the root
    std::vector<std::string> rows;
  };
  // Only indirect elements with a name as S get a row. A direct Div passes its page on to its
  // child 6, whose parent is then 5 at depth 1, while its sibling 7 has no page. An element whose
  // S is a string still counts as a level: its child is shown at depth 1 under 5, although 5 has
  // no row. A Pg that refers to no page gives "-" and does not fall back to the page inherited,
  // whereas a direct Pg dictionary does.
  const std::vector<Case> cases = {
      {"an element under two parents is listed under the first",
       {"<< /Type /StructTreeRoot /K [5 0 R 6 0 R] >>", "<< /S /Sect /P 4 0 R /K [7 0 R] >>",
        "<< /S /Art /P 4 0 R /K 7 0 R >>", "<< /S /P /P 5 0 R >>"},
       {"5 Sect 0 - -", "7 P 1 5 -", "6 Art 0 - -"}},
      {"a direct element's children take its place",
       {"<< /Type /StructTreeRoot /K 5 0 R >>",
        "<< /S /Sect /K [<< /S /Div /Pg 3 0 R /K [6 0 R 0] >> 7 0 R] >>", "<< /S /P >>",
        "<< /S /Note >>"},
       {"5 Sect 0 - -", "6 P 1 5 0", "7 Note 1 5 -"}},
      {"an element whose S is a string gets no row, its children do",
       {"<< /Type /StructTreeRoot /K [5 0 R] >>", "<< /S (Sect) /K [6 0 R] >>",
        "<< /S /P /K [<< /Type /MCR /MCID 0 >>] >>"},
       {"6 P 1 5 -"}},
      {"Pg inherits, a direct Pg dictionary inherits too",
       {"<< /Type /StructTreeRoot /K [5 0 R] >>", "<< /S /Sect /Pg 3 0 R /K [6 0 R] >>",
        "<< /S /P /Pg << /Type /Page >> /K [7 0 R] >>", "<< /S /Span /Pg 9 0 R >>"},
       {"5 Sect 0 - 0", "6 P 1 5 0", "7 Span 2 6 -"}},
      {"a cycle ends and a reference to nothing is skipped",
       {"<< /Type /StructTreeRoot /K [5 0 R 40 0 R] >>", "<< /S /Sect /K [6 0 R] >>",
        "<< /S /P /K [5 0 R 6 0 R] >>"},
       {"5 Sect 0 - -", "6 P 1 5 -"}},
      {"a root without K lists nothing", {"<< /Type /StructTreeRoot >>"}, {}},
  };
  for (const auto& c : cases) {
    // The first string becomes object 4, so the numbers in the expected rows count on from there.
    const auto doc = tagged(c.objects);
    std::vector<std::string> rows;
    for (const auto& t : folium_a11y::tags::tags(doc)) rows.push_back(row(t));
    EXPECT_EQ(rows, c.rows) << c.name;
  }
}

TEST(TagListing, TextsAreDecodedNotTrimmedAndOnlyStrings) {
  // One key for each way a text can be written: a literal with spaces around it, a reference to a
  // string object, UTF-16 with its byte order mark, and a name, which must be refused.
  const auto doc = tagged({"<< /Type /StructTreeRoot /K [5 0 R] >>",
                           "<< /S /Figure /T ( Intro ) /ActualText 6 0 R /Alt <FEFF00E9> "
                           "/Lang /pt /E () >>",
                           "(Actual)"});
  const auto rows = folium_a11y::tags::tags(doc);
  // Fatal, because the lines below read the first row.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].title, " Intro ");
  EXPECT_EQ(rows[0].actual_text, "Actual");
  EXPECT_EQ(rows[0].alt, "\u00e9");
  EXPECT_EQ(rows[0].lang, std::nullopt);  // a name is not a text
  // The last key is read through text() on the element's own dictionary, since it takes the key by
  // name.
  EXPECT_EQ(folium_a11y::tags::text(doc, rows.empty() ? folium_cos::object::Dict{}
                                                      : folium_a11y::alt::elements(doc)[0].dict,
                                    "E"),
            "");
}

// The elements are objects 6 to 21 and 16 times 65,536 references make 1,048,576, enough to pass
// the limit with only sixteen dictionaries in memory.
TEST(TagListing, TheListingStopsAfterAMillionAndOneElements) {
  // Each reference is visited once and a reference is its number and generation: sixteen
  // elements named under every generation make more than a million distinct references.
  folium_cos::document::Document doc = tagged({"<< /Type /StructTreeRoot /K 5 0 R >>",
                                               "<< /S /Document >>"});
  folium_cos::object::Array kids;
  for (std::uint32_t num = 6; num < 22; ++num) {
    folium_cos::object::Dict element;
    element.set("S", folium_cos::object::Object::name("P"));
    // Stored under generation 0 alone; the references with other generations still have to lead to
    // this element, or the listing would end after a few rows.
    doc.set(num, 0, element);
    // The counter is wider than a generation on purpose: a 16-bit one would wrap from 65,535 to 0
    // and the loop would not end.
    for (std::uint32_t gen = 0; gen <= 0xFFFF; ++gen)
      kids.push_back(ObjRef{num, static_cast<std::uint16_t>(gen)});
  }
  ASSERT_TRUE(doc.update_dict(5, 0, [&](auto& d) { d.set("K", std::move(kids)); }));
  // The list may grow to one more than the maximum. A caller can therefore tell a tree that was
  // cut off, with kMaxElements + 1 entries, from one that exactly fills the limit.
  EXPECT_EQ(folium_a11y::alt::elements(doc).size(), folium_a11y::alt::kMaxElements + 1);
}

// This limit counts references followed, not elements found, so naming the same object again costs
// as much as naming a new one. It bounds the work on a tree that lists next to nothing.
TEST(TagListing, TheListingFollowsAtMostTwoMillionReferences) {
  // The root K names a dictionary without S again and again, then a paragraph: the
  // paragraph is the two-millionth reference followed in the first case, one too many in
  // the second.
  for (const auto& [repeats, listed] : {std::pair{1'999'999u, 1u}, std::pair{2'000'000u, 0u}}) {
    folium_cos::document::Document doc =
        tagged({"<< /Type /StructTreeRoot >>", "<< /Type /Note >>", "<< /S /P >>"});
    // With 1,999,999 repeats the paragraph is reference 2,000,000 and still listed; with one
    // repeat more it is reference 2,000,001 and never reached.
    folium_cos::object::Array kids(repeats, folium_cos::object::Object(ObjRef{5, 0}));
    kids.push_back(ObjRef{6, 0});
    // Fatal, since without the new K both cases would find an empty tree and the second would pass
    // for the wrong reason.
    ASSERT_TRUE(doc.update_dict(4, 0, [&](auto& d) { d.set("K", std::move(kids)); }));
    EXPECT_EQ(folium_a11y::alt::elements(doc).size(), listed) << repeats;
  }
}

TEST(RoleMap, MapsUntilAStandardTypeOrTwelveRounds) {
  std::string chain;
  // Thirteen links, C0 to C1 up to C12 to C13. Twelve replacements starting at C0 end at C12, one
  // short of the end of the chain.
  for (int i = 0; i < 13; ++i) chain += "/C" + std::to_string(i) + " /C" + std::to_string(i + 1) + " ";
  struct Case {
    const char* map;
    const char* type;
    const char* expected;
  };
  // The pointers are only borrowed, so chain must stay alive and unchanged while the table is
  // used. In the A and B cycle an even number of replacements leads back to A. X becomes Y and
  // then P, and the entry from P to H1 is not used because P is already standard. A string in
  // place of a name maps nothing.
  const std::vector<Case> cases = {
      {"/A /B /B /A", "A", "A"},  // a cycle ends after twelve replacements, back at A
      {"/A /A", "A", "A"},
      {"/X /Y /Y /P /P /H1", "X", "P"},  // a standard type is not mapped further
      {"/Heading /H2", "Heading", "H2"},
      {"/Custom 6 0 R", "Custom", "Figure"},  // an indirect name is followed
      {"/Custom (Figure)", "Custom", "Custom"},
      {"", "Unknown", "Unknown"},
      {chain.c_str(), "C0", "C12"},
  };
  for (const auto& c : cases) {
    // The root is object 4 and the empty dictionary 5, which makes the name /Figure object 6, the
    // one /Custom refers to.
    const auto doc = tagged({"<< /Type /StructTreeRoot /RoleMap << " + std::string(c.map) + " >> >>",
                             "<< >>", "/Figure"});
    const auto root = folium_a11y::alt::tree_root(doc);
    ASSERT_TRUE(root);
    EXPECT_EQ(folium_a11y::alt::standard(doc, folium_a11y::alt::role_map(doc, *root), c.type),
              c.expected)
        << c.map;
  }
}

// The three cases are a catalog without a tree, a root that is a string, and a proper dictionary.
// Only the last gives a root, so callers have to test the result before they use it.
TEST(TreeRoot, NeedsACatalogReferenceAndADictionary) {
  EXPECT_FALSE(folium_a11y::alt::tree_root(folium_testing::open_text(folium_testing::blank_pdf())));
  EXPECT_FALSE(folium_a11y::alt::tree_root(tagged({"(not a root)"})));
  EXPECT_TRUE(folium_a11y::alt::tree_root(tagged({"<< /Type /StructTreeRoot >>"})));
}

// The tree for the edit tests, with objects numbered from 4 in the order of the lines; a line put
// in between would shift every reference after it. Most cases work on 5 and its children 6, 7 and
// 8. The other branches each hold one shape that a move has to refuse.
const std::vector<std::string> kSiblings = {
    "<< /Type /StructTreeRoot /K [5 0 R 9 0 R 11 0 R 13 0 R 14 0 R] >>",
    "<< /S /Sect /P 4 0 R /K [6 0 R 7 0 R 8 0 R] >>",
    "<< /S /P /P 5 0 R /T (Old) >>",
    "<< /S /P /P 5 0 R >>",
    "<< /S /P /P 5 0 R >>",
    "<< /S /Sect /P 4 0 R /K [10 0 R] >>",  // 9
    "<< /S /P /P 9 0 R >>",
    "<< /S /Sect /P 4 0 R /K 12 0 R >>",  // 11: a single kid
    "<< /S /P /P 11 0 R >>",
    "<< /S /P /P 11 0 R >>",  // 13: names 11 as parent, listed from the root
    "<< /S /Div /P 4 0 R /K [15 0 R 15 0 R 16 0 R] >>",  // 14: lists 15 twice
    "<< /S /P /P 14 0 R >>",
    "<< /S /P /P 14 0 R >>",
    "<< /S /P >>",  // 17: not in the tree
};

TEST(SetTagProperty, ChecksTheTextThenChangesOneKey) {
  // With refused empty the edit must succeed and stored is the new value. Otherwise stored is what
  // the key held before, or nothing if it was absent, which proves that a refusal leaves the tag
  // alone.
  struct Case {
    TagProperty property;
    std::optional<std::string> value;
    std::optional<TagErrorKind> refused;
    const char* key;
    std::optional<std::string> stored;  // the key's value after, written as qpdf-free text
  };
  // The limit is inclusive: 65,536 bytes are accepted and one more is refused.
  const std::string at_most(65536, 'x');
  const std::string too_long(65537, 'x');
  // Length is tested before form, so a type of 65,537 letters is TooLong while one of 128 is
  // BadType; 127 is the longest type accepted. A type cannot be removed, whereas a missing value
  // or an empty title takes the key out of the dictionary. Texts are stored with their outer
  // spaces, and a language has to be a well-formed tag.
  const std::vector<Case> cases = {
      {TagProperty::Type, "H1", {}, "S", "/H1"},
      {TagProperty::Type, "a:b.c_d-e", {}, "S", "/a:b.c_d-e"},
      {TagProperty::Type, std::string(127, 'a'), {}, "S", "/" + std::string(127, 'a')},
      {TagProperty::Type, std::string(128, 'a'), TagErrorKind::BadType, "S", "/P"},
      {TagProperty::Type, "a b", TagErrorKind::BadType, "S", "/P"},
      {TagProperty::Type, "", TagErrorKind::BadType, "S", "/P"},
      {TagProperty::Type, std::nullopt, TagErrorKind::BadType, "S", "/P"},
      {TagProperty::Type, too_long, TagErrorKind::TooLong, "S", "/P"},
      {TagProperty::Title, at_most, {}, "T", "(" + at_most + ")"},
      {TagProperty::Title, too_long, TagErrorKind::TooLong, "T", "(Old)"},
      {TagProperty::Title, "", {}, "T", std::nullopt},
      {TagProperty::Title, " New ", {}, "T", "( New )"},
      {TagProperty::ActualText, "Text", {}, "ActualText", "(Text)"},
      {TagProperty::Alt, std::nullopt, {}, "Alt", std::nullopt},
      {TagProperty::Lang, "pt-BR", {}, "Lang", "(pt-BR)"},
      {TagProperty::Lang, "en-US", {}, "Lang", "(en-US)"},
      {TagProperty::Lang, "english!!", TagErrorKind::BadLanguage, "Lang", std::nullopt},
  };
  for (const auto& c : cases) {
    // A fresh document for every case, so that no edit can show through in the next.
    auto doc = tagged(kSiblings);
    const auto done = folium_a11y::tags::set_tag_property(doc, {6, 0}, c.property, c.value);
    // Cut to 20 characters, or a failure would print the whole 65,537.
    const std::string label = std::string(c.key) + " " + c.value.value_or("(none)").substr(0, 20);
    if (c.refused) {
      ASSERT_FALSE(done) << label;
      EXPECT_EQ(done.error().kind(), *c.refused) << label;
      // Comparing the value is not enough: the object must not even be marked as edited, or a
      // refused change would still count as one.
      EXPECT_FALSE(doc.is_edited(6)) << label;
    } else {
      ASSERT_TRUE(done) << label << ": " << done.error().message();
    }
    const auto* d = doc.get(6)->dict_view();
    const auto* value = d->get(c.key);
    // An absent key is told apart from an empty value: the lookup itself must return nothing.
    if (!c.stored) {
      EXPECT_EQ(value, nullptr) << label;
      continue;
    }
    ASSERT_NE(value, nullptr) << label;
    // The type is stored as a name and the other properties as strings. The slash or the brackets
    // put in front keep the two apart, so a type written as a string would fail here.
    if (const auto name = value->as_name()) {
      EXPECT_EQ("/" + std::string(*name), *c.stored) << label;
    } else {
      EXPECT_EQ("(" + value->as_string()->to_text() + ")", *c.stored) << label;
    }
    // The other keys keep their place: S, P, T first.
    EXPECT_EQ(d->iter()[0].first, "S") << label;
  }
}

TEST(SetTagProperty, RefusesATagOutsideTheTree) {
  // Object 17 exists and is a proper element, but no K leads to it. Being in the file is not
  // enough; a tag must be reachable from the root.
  auto doc = tagged(kSiblings);
  const auto done = folium_a11y::tags::set_tag_property(doc, {17, 0}, TagProperty::Title, "x");
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message(), "object 17 0 R is not a reachable indirect structure tag");
  // Object 6 is in the tree with generation 0, so a request for generation 1 is refused. The
  // reference has to match in full.
  const auto wrong_generation =
      folium_a11y::tags::set_tag_property(doc, {6, 1}, TagProperty::Title, "x");
  EXPECT_EQ(wrong_generation.error(), TagError::not_found({6, 1}));
}

TEST(MoveTag, MovesWithinItsParentOrSaysWhyNot) {
  // The flag after chooses the side of the target: false puts the tag before it, true behind it.
  // The order is that of 5's K in every case, also where the tags belong to another parent and it
  // must stay 6, 7, 8.
  struct Case {
    const char* name;
    ObjRef tag, target;
    bool after;
    std::optional<std::string> refused;
    std::vector<std::uint32_t> order;  // of 5's K after
  };
  // The place is found once the tag is taken out: moving 6 before 8 leaves 7, 8 and then gives 7,
  // 6, 8. If the result equals the old order, as with 6 before 7, the move is refused and not
  // silently accepted. Tags 12 and 13 both name 11 as parent, but its K is a single reference and
  // not an array. In 14 the tag 15 appears twice, so which of the two to move would be unclear.
  const std::vector<Case> cases = {
      {"before its next sibling", {6, 0}, {7, 0}, false,
       "the tag is already at the requested position", {6, 7, 8}},
      {"after its previous sibling", {7, 0}, {6, 0}, true,
       "the tag is already at the requested position", {6, 7, 8}},
      {"before the previous sibling swaps", {7, 0}, {6, 0}, false, {}, {7, 6, 8}},
      {"after the last", {6, 0}, {8, 0}, true, {}, {7, 8, 6}},
      {"before the last", {6, 0}, {8, 0}, false, {}, {7, 6, 8}},
      {"onto itself", {6, 0}, {6, 0}, false,
       "both tags must be distinct, reachable, direct children of the same structure parent",
       {6, 7, 8}},
      {"under another parent", {6, 0}, {10, 0}, false,
       "both tags must be distinct, reachable, direct children of the same structure parent",
       {6, 7, 8}},
      {"outside the tree", {6, 0}, {17, 0}, false,
       "both tags must be distinct, reachable, direct children of the same structure parent",
       {6, 7, 8}},
      {"a parent whose K is one reference", {12, 0}, {13, 0}, false,
       "the parent must list each tag exactly once in its /K array", {6, 7, 8}},
      {"a parent listing the tag twice", {15, 0}, {16, 0}, true,
       "the parent must list each tag exactly once in its /K array", {6, 7, 8}},
  };
  for (const auto& c : cases) {
    auto doc = tagged(kSiblings);
    const auto done = folium_a11y::tags::move_tag(doc, c.tag, c.target, c.after);
    if (c.refused) {
      ASSERT_FALSE(done) << c.name;
      EXPECT_EQ(done.error().message(), *c.refused) << c.name;
      // Looks at the whole document, not just at the parent: a refused move has written to no
      // object, the tags' own dictionaries included.
      EXPECT_TRUE(doc.modified_objects().empty()) << c.name;
    } else {
      ASSERT_TRUE(done) << c.name << ": " << done.error().message();
    }
    std::vector<std::uint32_t> order;
    // Each kid of 5 is a reference, which is why as_ref() is used without a test; a direct kid in
    // this fixture would break the loop.
    for (const auto& kid : *doc.get(5)->dict_view()->get("K")->as_array())
      order.push_back(kid.as_ref()->num);
    EXPECT_EQ(order, c.order) << c.name;
  }
}

// Both edits go into one document before qpdf looks at it, so this also shows that the second does
// not undo the first. Having another program read the output guards against a mistake that this
// library's writer and reader share.
TEST(TagEdits, QpdfReadsTheNewLanguageAndOrder) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  auto doc = tagged(kSiblings);
  ASSERT_TRUE(folium_a11y::tags::set_tag_property(doc, {6, 0}, TagProperty::Lang, "pt-BR"));
  // Moves the last child to the front: 6, 7, 8 becomes 8, 6, 7.
  ASSERT_TRUE(folium_a11y::tags::move_tag(doc, {8, 0}, {6, 0}, false));
  const auto lang = a11y_fixture::judge(doc, "6");
  EXPECT_TRUE(lang.checked);
  EXPECT_NE(lang.object.find("/Lang (pt-BR)"), std::string::npos) << lang.object;
  const auto parent = a11y_fixture::judge(doc, "5");
  // The text is matched as qpdf prints it, with a space inside each bracket.
  EXPECT_NE(parent.object.find("/K [ 8 0 R 6 0 R 7 0 R ]"), std::string::npos) << parent.object;
}

// The sentences are compared in full because callers show them as they are. An error that comes
// from the object layer keeps that layer's wording.
TEST(TagErrors, EveryKindSaysItsSentence) {
  const std::vector<std::pair<TagError, std::string>> cases = {
      {TagError::not_found({12, 0}), "object 12 0 R is not a reachable indirect structure tag"},
      {TagError::of(TagErrorKind::BadType),
       "a tag type must be a nonempty PDF name using letters, digits, colon, period, underscore "
       "or hyphen"},
      {TagError::of(TagErrorKind::TooLong), "tag property text is too long (maximum 65536 bytes)"},
      {TagError::of_cos(folium_cos::CosError::not_dictionary({5, 0})),
       "object 5 0 R is not a dictionary"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.message(), text);
}

TEST(TagEdits, AnObjectThatIsNoLongerADictionaryIsRefusedWhole) {
  // The tag is listed from a dictionary and then replaced by an array in the same store:
  // the check finds it reachable no more.
  auto doc = tagged(kSiblings);
  // The K of 5 still names object 6, but an array is no element, so the walk no longer lists it.
  doc.set(6, 0, folium_cos::object::Array{});
  const auto done = folium_a11y::tags::set_tag_property(doc, {6, 0}, TagProperty::Title, "x");
  // The answer is the same as for a tag outside the tree, not the error about a missing
  // dictionary: reachability is checked first, and that check fails before anything is written.
  EXPECT_EQ(done.error(), TagError::not_found({6, 0}));
}

}  // namespace
