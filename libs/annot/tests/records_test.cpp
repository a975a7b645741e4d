// Numbers, kinds, errors and the page and comment look-ups.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/fixtures.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/testing/comma_locale.hpp"

namespace folium_annot::test {
namespace {

TEST(Numbers, AreWrittenWithAtMostThreeDecimals) {
  // Rounding goes to the nearest thousandth: 1.23456 gives 1.235 and 0.0005 gives 0.001. Trailing
  // zeros and a bare decimal point are dropped, so 2.5004 ends as 2.5. A small negative such as
  // -0.0004 must not leave a minus sign on its zero. NAN and INFINITY become 0, since PDF syntax
  // has no way to write them.
  const std::vector<std::pair<double, std::string>> cases = {
      {12, "12"},        {1.23456, "1.235"}, {-0.0004, "0"}, {-0.0001, "0"},  {100, "100"},
      {2.5004, "2.5"},   {0.5, "0.5"},       {-0.0, "0"},    {-2.25, "-2.25"}, {0.0005, "0.001"},
      {NAN, "0"},        {INFINITY, "0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(n(value), text) << value;
}

// The program may run under a locale whose decimal mark is a comma; a content stream that
// said "2,5" would be read as two numbers.
TEST(Numbers, KeepThePointUnderACommaLocale) {
  // The guard is a named local so that it lives to the end of the test; an unnamed temporary would
  // be gone before n() is called.
  const folium_testing::CommaDecimalLocale comma;
  // Without such a locale the loop below would pass while proving nothing, so the test reports a
  // skip instead.
  if (!comma.active()) GTEST_SKIP() << "no locale with a comma decimal mark is installed";
  const std::vector<std::pair<double, std::string>> cases = {
      {1.23456, "1.235"}, {-2.25, "-2.25"}, {0.5, "0.5"}, {12, "12"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(n(value), text) << value;
}

// Checks a few stamp kinds by hand, then walks every value below COUNT to check that names read
// back to their kind and that sizes follow from the labels. The loop casts plain indices to
// StampKind::Value, so it relies on the values running from 0 without gaps.
TEST(Kinds, StampsHaveTheirNamesLabelsAndSizes) {
  EXPECT_EQ(StampKind(StampKind::Approved).name(), "Approved");
  EXPECT_EQ(StampKind(StampKind::SignHere).name(), "FLSignHere");
  EXPECT_EQ(StampKind(StampKind::SignHere).label(), "SIGN HERE");
  EXPECT_EQ(StampKind::from_name("FLDynApproved"), StampKind(StampKind::DynApproved));
  // Names are matched by exact case: "Approved" is a kind's name, while the all-capitals and
  // all-lowercase spellings give nothing.
  EXPECT_EQ(StampKind::from_name("APPROVED"), std::nullopt);
  EXPECT_EQ(StampKind::from_name("approved"), std::nullopt);
  for (std::size_t k = 0; k < StampKind::COUNT; ++k) {
    const StampKind kind(static_cast<StampKind::Value>(k));
    EXPECT_EQ(StampKind::from_name(kind.name()), kind);
    // The expected width is the label set in Helvetica-Bold at 16 plus 24. Kinds 12 to 16 get 14
    // more, and the minimum of 80 comes last. A label 50 wide would give 74 and so 80, but in
    // kinds 12 to 16 it would give 88.
    double width = folium_fonts::standard_text_width("Helvetica-Bold", kind.label(), 16) + 24;
    if (k >= 12 && k <= 16) width += 14;
    width = std::max(width, 80.0);
    const auto size = kind.size();
    EXPECT_DOUBLE_EQ(size[0], width) << kind.name();
    // The height depends on the kind's position alone: 42 from index 17 on, 30 before it.
    // Inserting a kind in the middle of the enumeration shifts this limit and the 12 to 16 range
    // above.
    EXPECT_EQ(size[1], k >= 17 ? 42 : 30) << kind.name();
  }
  // The label is short enough to fall below the minimum, whereas the long one on the next line
  // shows that the width still grows past 80.
  EXPECT_EQ(StampKind(StampKind::Void).size()[0], 80);
  EXPECT_GT(StampKind(StampKind::NotForPublicRelease).size()[0], 80);
}

TEST(Kinds, EndingsAndIconsReadTheirExactNames) {
  EXPECT_EQ(LineEnding::parse("OpenArrow"), LineEnding(LineEnding::OpenArrow));
  EXPECT_EQ(LineEnding::parse("Slash"), LineEnding(LineEnding::Slash));
  // Matching is case-sensitive here too, so a name in the wrong case gives no ending instead of a
  // near match.
  EXPECT_EQ(LineEnding::parse("openarrow"), std::nullopt);
  EXPECT_EQ(LineEnding::parse(""), std::nullopt);
  EXPECT_EQ(LineEnding(LineEnding::RClosedArrow).name(), "RClosedArrow");
  EXPECT_EQ(NoteIcon::from_name("NewParagraph"), NoteIcon(NoteIcon::NewParagraph));
  EXPECT_EQ(NoteIcon::from_name("Star"), std::nullopt);
  EXPECT_EQ(subject_of(MarkupKind::StrikeOut), "Strikethrough");
  // The stored name carries an FL prefix that the enumerator lacks, so it can't be derived from
  // the enumerator's spelling.
  EXPECT_EQ(name_of(MarkKind::Dot), "FLDot");
  EXPECT_EQ(name_of(AttachmentIcon::Graph), "Graph");
  EXPECT_EQ(resource_of(OverlayFont::Times), "TiRo");
}

TEST(Errors, CountPagesAndCommentsFromOne) {
  // Page and comment numbers go in counted from zero and are raised by one only in the message:
  // no_such_page(5) reads "page 6". A character is shown both quoted and as a code point of at
  // least four hex digits, with a newline escaped as \n so that the message stays on one line.
  const std::vector<std::pair<AnnotError, std::string>> cases = {
      {AnnotError::no_page_tree(), "the document has no page tree"},
      {AnnotError::no_such_page(5), "page 6 does not exist"},
      {AnnotError::no_such_comment(0, 3), "there is no comment 4 on page 1"},
      {AnnotError::invalid("invalid style"), "invalid style"},
      {AnnotError::not_restylable("Sound"),
       "Sound comments can't be restyled yet (their appearance can't be regenerated)"},
      {AnnotError::undrawable("the comment's text", U'\n'),
       "Folium can't redraw this comment: the standard fonts can't draw \"\\n\" (U+000A) in the "
       "comment's text, which would then show as ? (the comment was left as it is)"},
      {AnnotError::cannot_draw("the redaction's overlay text", U'\U0001F600'),
       "the standard fonts can't draw \"\U0001F600\" (U+1F600) in the redaction's overlay text; "
       "only Western European characters can be written there for now"},
      {AnnotError::cos_error(folium_cos::CosError::not_dictionary({7, 0})),
       "object 7 0 R is not a dictionary"},
      {AnnotError::locked(), "the comment is locked"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.message(), text);
  // The values stay as the caller passed them.
  EXPECT_EQ(AnnotError::no_such_comment(0, 3).index, 3u);
  EXPECT_EQ(AnnotError::no_such_comment(0, 3).page, 0u);
}

TEST(Pages, AreListedInOrderWhateverTheTree) {
  struct Case {
    const char* what;
    // The first string becomes object 1, the second object 2 and so on, which is what the
    // references inside the strings count on.
    std::vector<std::string> objects;
    std::vector<std::uint32_t> pages;
  };
  // The expected lists hold object numbers in the order the walk meets the pages. In the ancestor
  // case the walk goes from 2 to 3, drops the kid that leads back to 2, takes 5, then returns to 2
  // and takes 4, giving 5, 4. Repeats are kept, so what ends a branch is being its own ancestor,
  // not having been seen before. In the mixed case 7 is a number, 3 is an array and 9 doesn't
  // exist, which leaves 4.
  const std::vector<Case> cases = {
      {"a flat tree",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] >>",
        "<< /Type /Page >>", "<< /Type /Page >>"},
       {3, 4}},
      {"a kid pointing back at an ancestor ends there",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] >>",
        "<< /Type /Pages /Kids [2 0 R 5 0 R] >>", "<< /Type /Page >>", "<< /Type /Page >>"},
       {5, 4}},
      {"a page reached twice is listed at each place",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 3 0 R] >>",
        "<< /Type /Page >>"},
       {3, 3}},
      {"a Type Page node with Kids is one page",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] >>",
        "<< /Type /Page /Kids [4 0 R] >>", "<< /Type /Page >>"},
       {3}},
      {"non-reference kids and unreadable nodes are skipped",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [7 3 0 R 4 0 R 9 0 R] >>",
        "[1 2]", "<< /Type /Page >>"},
       {4}},
      {"Kids that is no array gives nothing",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids 5 >>"},
       {}},
  };
  for (const Case& c : cases) {
    const Document doc = open_objects(c.objects);
    const auto pages = page_refs(doc);
    // An empty list still counts as success; ASSERT is used because the result is dereferenced
    // below.
    ASSERT_TRUE(pages) << c.what;
    std::vector<std::uint32_t> numbers;
    for (const ObjRef& r : *pages) numbers.push_back(r.num);
    EXPECT_EQ(numbers, c.pages) << c.what;
  }
}

// The catalog must refer to its page tree by reference. A tree written inline is an error, unlike
// the tree with an unusable Kids above, which gives an empty list.
TEST(Pages, ADirectPageTreeIsNoPageTree) {
  const Document doc = open_objects({"<< /Type /Catalog /Pages << /Type /Pages /Kids [] >> >>"});
  EXPECT_EQ(page_refs(doc).error(), AnnotError::no_page_tree());
}

TEST(Pages, AHugeTreeStopsAfterAMillionNodes) {
  // A root with 1,000,010 kids, all pointing at one another's numbers that don't exist
  // except the first few: the walk reads at most a million nodes and ends.
  Document doc = Document::new_empty();
  Array kids;
  // The kids are numbered 100 to 1000109, so the first and the last are the two objects set below.
  for (std::uint32_t i = 0; i < 1000010; ++i) kids.emplace_back(ObjRef{100 + i, 0});
  Dict pages;
  pages.set("Type", Object::name("Pages"));
  pages.set("Kids", Object(std::move(kids)));
  // The empty document's page tree is object 1.
  doc.set(1, 0, Object(std::move(pages)));
  Dict page;
  page.set("Type", Object::name("Page"));
  doc.set(100, 0, Object(page));
  doc.set(1000109, 0, Object(page));  // the very last kid lies beyond the limit
  const auto found = page_refs(doc);
  ASSERT_TRUE(found);
  // Both existing pages are kids of the root, so a walk without a limit would return two. Getting
  // one shows that the walk stopped before the last kid.
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ((*found)[0].num, 100u);
}

TEST(Comments, AreFoundByPageAndIndex) {
  // The four entries of Annots are a good reference, a reference to an object that doesn't exist,
  // a plain number and an inline dictionary. Indices count raw array positions, so the unusable
  // entries keep theirs and the inline comment is at 3.
  Document doc = open_objects({"<< /Type /Catalog /Pages 2 0 R >>",
                               "<< /Type /Pages /Kids [3 0 R] >>",
                               "<< /Type /Page /Annots [4 0 R 9 0 R 5 << /Subtype /Text >> ] >>",
                               "<< /Subtype /Square >>"});
  const auto first = annot_ref(doc, 0, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->second, (ObjRef{4, 0}));
  EXPECT_EQ(annot_ref(doc, 0, 1).error().message(), "there is no comment 2 on page 1");
  EXPECT_EQ(annot_ref(doc, 0, 2).error(), AnnotError::no_such_comment(0, 2));
  EXPECT_EQ(annot_ref(doc, 0, 9).error(), AnnotError::no_such_comment(0, 9));
  // Pages are checked before comments, and the zero-based page 1 is reported as page 2.
  EXPECT_EQ(annot_ref(doc, 1, 0).error().message(), "page 2 does not exist");
  // An inline comment becomes an object, once.
  const auto made = annot_ref(doc, 0, 3);
  ASSERT_TRUE(made);
  // The inline dictionary in the array has been replaced by a reference to the new object. The
  // next look-up therefore finds a reference and returns the same one, without adding a second
  // object.
  EXPECT_EQ(annots(doc, {3, 0})[3].as_ref(), made->second);
  EXPECT_EQ(annot_ref(doc, 0, 3)->second, made->second);
  EXPECT_EQ(annot_dict(doc, made->second).name("Subtype"), "Text");
}

TEST(Comments, StoringAnEmptyListRemovesOrEmptiesAnnots) {
  // Page 3 holds its Annots array directly, while page 4 refers to object 6. The two are emptied
  // in different ways.
  Document doc = open_objects({"<< /Type /Catalog /Pages 2 0 R >>",
                               "<< /Type /Pages /Kids [3 0 R 4 0 R] >>",
                               "<< /Type /Page /Annots [5 0 R] >>", "<< /Type /Page /Annots 6 0 R >>",
                               "<< /Subtype /Square >>", "[5 0 R]"});
  ASSERT_TRUE(set_annots(doc, {3, 0}, {}));
  // A direct array leaves with its key.
  EXPECT_FALSE(annot_dict(doc, {3, 0}).contains("Annots"));
  ASSERT_TRUE(set_annots(doc, {4, 0}, {}));
  // With an indirect array the page keeps its reference and the array object itself is emptied.
  EXPECT_EQ(annot_dict(doc, {4, 0}).reference("Annots"), (ObjRef{6, 0}));
  EXPECT_TRUE(doc.get(6)->as_array()->empty());
  // Object 6 is the array, not a page, so there is no dictionary to store the list in and the call
  // fails.
  EXPECT_EQ(set_annots(doc, {6, 0}, {Object(1)}).error().message(), "object 6 0 R is not a dictionary");
}

TEST(Comments, FlagsAndSubtypes) {
  Document doc = open_objects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /F 132 >>",
                               "<< /F 4.0 >>", "<< /F 4.5 >>", "<< /F 1e30 >>", "<< /F /Name >>",
                               "<< /F 2 0 R >>", "<< /F -1e30 >>"});
  EXPECT_EQ(flags(doc, {2, 0}), 132u);
  // A real number counts when it is whole, so 4.0 is read as 4, while 4.5 gives no flags.
  EXPECT_EQ(flags(doc, {3, 0}), 4u);
  EXPECT_EQ(flags(doc, {4, 0}), 0u);
  // Values too large for a signed 64-bit integer are held at its limits. 1e30 becomes the largest
  // one, and -1e30 the smallest, which reads as 9223372036854775808 once unsigned.
  EXPECT_EQ(flags(doc, {5, 0}), 9223372036854775807ULL);
  EXPECT_EQ(flags(doc, {6, 0}), 0u);
  EXPECT_EQ(flags(doc, {8, 0}), 9223372036854775808ULL);
  EXPECT_EQ(flags(doc, {99, 0}), 0u);
  EXPECT_TRUE(is_comment_subtype("Square"));
  // The test is a list of exclusions matched by exact case, so a subtype it doesn't know, such as
  // the lowercase "link", counts as a comment.
  EXPECT_TRUE(is_comment_subtype("link"));
  for (const char* s : {"Link", "Popup", "Widget", "Screen", "Movie", "TrapNet", "3D", "RichMedia",
                        "Watermark", "PrinterMark"})
    EXPECT_FALSE(is_comment_subtype(s)) << s;
}

TEST(Dictionaries, AreBuiltInTheirOrder) {
  const Dict d = base_dict("Square", {1, 2, 3, 4}, {3, 0}, "", "Ana",
                           Meta{"id", std::string("D:20260101000000Z")});
  std::vector<std::string> keys;
  for (const auto& [k, v] : d) keys.push_back(k);
  // The order of the keys is part of the expectation, not just their presence. The one date in
  // Meta fills both M and CreationDate.
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Subtype", "Rect", "Contents", "T", "M",
                                            "CreationDate", "NM", "P", "F"}));
  // The corners are passed as whole numbers but stored as reals.
  EXPECT_EQ(d.get("Rect")->as_array()->at(0).kind(), Object::Kind::Real);
  const Dict bare = base_dict("Ink", {0, 0, 1, 1}, {3, 0}, "x", "", Meta{});
  EXPECT_FALSE(bare.contains("T"));
  EXPECT_FALSE(bare.contains("M"));
  EXPECT_FALSE(bare.contains("NM"));
  EXPECT_EQ(bare.integer("F"), 4);
  // Colour parts are clamped to the range 0 to 1: 1.5 becomes 1 and -1 becomes 0.
  const Array c = rgb({1.5, -1, 0.25});
  EXPECT_EQ(c, (Array{Object(1.0), Object(0.0), Object(0.25)}));
  EXPECT_EQ(ending_pair(LineEnding::None, LineEnding::Slash),
            (Array{Object::name("None"), Object::name("Slash")}));
  // Without a date touch() adds nothing, so the dictionary stays empty; with one it sets M.
  Dict touched;
  touch(touched, Meta{"", std::nullopt});
  EXPECT_TRUE(touched.empty());
  touch(touched, Meta{"", std::string("D:1")});
  EXPECT_EQ(touched.get("M")->as_string()->bytes, "D:1");
}

TEST(Dictionaries, PointsAndTextAreRead) {
  struct Case {
    const char* array;
    std::optional<std::vector<Point>> points;
  };
  // Entries that aren't numbers are dropped before pairing, so [1 2 /x 3 4] gives (1, 2) and (3,
  // 4). If an odd count of numbers is left, the whole array is refused rather than cut short.
  const std::vector<Case> cases = {
      {"[1 2 3]", std::nullopt},
      {"[1 2 3 4 5]", std::nullopt},
      {"[1 2 /x 3 4]", std::vector<Point>{{1, 2}, {3, 4}}},
      {"[1 2 3 4.5]", std::vector<Point>{{1, 2}, {3, 4.5}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pair_points(parse(std::string("<< /V ") + c.array + " >>"), "V"), c.points)
        << c.array;
  // pair_points() is given no document, so it can't follow a reference and treats it like a
  // missing value.
  EXPECT_EQ(pair_points(parse("<< /V 3 0 R >>"), "V"), std::nullopt);
  EXPECT_EQ(pair_points(parse("<< >>"), "V"), std::nullopt);

  const Document doc = open_objects({"<< /Type /Catalog >>", "(  indirect  )"});
  // Text is trimmed first, and if nothing is left it counts as absent.
  EXPECT_EQ(text_value(doc, parse("<< /T (   ) >>"), "T"), std::nullopt);
  EXPECT_EQ(text_value(doc, parse("<< /T /Foo >>"), "T"), "Foo");
  EXPECT_EQ(text_value(doc, parse("<< /T 2 0 R >>"), "T"), "indirect");
  // There is no byte order mark, so these are single bytes: a null, a space, "A" and a null. Nulls
  // are trimmed along with the spaces.
  EXPECT_EQ(text_value(doc, parse("<< /T <00204100> >>"), "T"), "A");
  // Unicode white space (no-break and ideographic spaces) goes at either end too.
  EXPECT_EQ(text_value(doc, parse("<< /T <FEFF00A0004100423000> >>"), "T"), "AB");
  EXPECT_EQ(text_value(doc, parse("<< /T 5 >>"), "T"), std::nullopt);

  EXPECT_EQ(bounds(std::vector<Point>{}), std::nullopt);
  // Coordinates are judged one by one: the NAN is ignored, but the 7 beside it still sets the top
  // edge.
  EXPECT_EQ(bounds(std::vector<Point>{{3, 1}, {NAN, 7}, {-1, 2}}), (Rect{-1, 1, 3, 7}));
}

}  // namespace
}  // namespace folium_annot::test
