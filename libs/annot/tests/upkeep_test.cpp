// Redrawing after edits, storing appearances, and the appearances made for display, judged
// by qpdf and MuPDF's own tools.

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "tests/fixtures.hpp"
#include "folium/annot/appearance.hpp"
#include "folium/annot/upkeep.hpp"
#include "folium/cos/writer.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/testing/qpdf_json.hpp"
#include "folium/testing/tools.hpp"
#include "folium/testing/ppm.hpp"

namespace folium_annot::test {
namespace {

// A page (3) holding the given annotation bodies as objects 4, 5, ...
Document page_with(const std::vector<std::string>& annotations, const std::string& extra = "") {
  // Annotation i becomes object 4 + i, so two bodies give "4 0 R 5 0 R ". Every string passed is
  // listed in /Annots, including those that are really appearance streams or arrays used by the
  // first. The extra text is put inside the same array, which is how a test adds an inline
  // annotation.
  std::string refs;
  for (std::size_t i = 0; i < annotations.size(); ++i) refs += std::to_string(4 + i) + " 0 R ";
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [" + refs + extra + "] >>"};
  objects.insert(objects.end(), annotations.begin(), annotations.end());
  return open_objects(objects);
}

// The dictionary is left open so that a test can add an /AP entry before closing it with >>. The
// text is a single omega in UTF-16, a character outside the Western European set of the standard
// fonts.
const std::string OMEGA_TEXT =
    "<< /Type /Annot /Subtype /FreeText /Rect [0 0 200 50] /DA (/Helv 12 Tf) "
    "/Contents <FEFF03A9> ";

// set_appearance() refuses a redraw that would replace a good appearance by one showing "?",
// whereas draw_appearance() draws regardless and leaves a mark naming the character it couldn't
// draw.
TEST(Upkeep, ARedrawThatWouldShowQuestionMarksIsRefused) {
  Document doc = page_with({OMEGA_TEXT + "/AP << /N 5 0 R >> >>", "<< /Length 0 >> stream\n\nendstream"});
  // A copy taken before the attempt, to show that the refusal changed nothing in the comment.
  const Dict before = annot_dict(doc, {4, 0});
  const auto refused = set_appearance(doc, {4, 0});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), AnnotError::Kind::Undrawable);
  EXPECT_EQ(refused.error().message(),
            "Folium can't redraw this comment: the standard fonts can't draw \"\u03A9\" (U+03A9) in "
            "the comment's text, which would then show as ? (the comment was left as it is)");
  EXPECT_EQ(annot_dict(doc, {4, 0}), before);
  // The refusal comes before anything is stored, so no half-made appearance stream is left in the
  // document either.
  EXPECT_TRUE(doc.modified_objects().empty());

  ASSERT_TRUE(draw_appearance(doc, {4, 0}));
  const Dict after = annot_dict(doc, {4, 0});
  EXPECT_EQ(folium_fonts::undrawn_mark(after), U'\u03A9');
  // The new appearance is another object; the old stream was not overwritten in place.
  EXPECT_NE(after.get("AP")->as_dict()->reference("N"), (ObjRef{5, 0}));
  // Now that the stored appearance already shows "?", redrawing is allowed again.
  EXPECT_TRUE(set_appearance(doc, {4, 0}));
}

TEST(Upkeep, ACommentWithoutAppearanceIsDrawnAndMarked) {
  Document doc = page_with({OMEGA_TEXT + ">>"});
  // With no stored appearance there is nothing good to lose, so the same text that is refused
  // above is drawn here, with the mark.
  ASSERT_TRUE(set_appearance(doc, {4, 0}));
  EXPECT_EQ(folium_fonts::undrawn_mark(annot_dict(doc, {4, 0})), U'\u03A9');
  // The mark left by the first call is what lets this second one through, although the comment now
  // has an appearance.
  ASSERT_TRUE(set_appearance(doc, {4, 0}));
  // Text the fonts can draw loses the mark.
  ASSERT_TRUE(doc.update_dict(4, 0, [](Dict& d) {
    d.set("Contents", Object(folium_cos::object::PdfString::text("plain")));
  }));
  // The appearance has to be redrawn after the edit before the mark is looked at: it describes
  // what the stored appearance shows, not what the text now says.
  ASSERT_TRUE(set_appearance(doc, {4, 0}));
  EXPECT_EQ(folium_fonts::undrawn_mark(annot_dict(doc, {4, 0})), std::nullopt);
}

TEST(Upkeep, StoringKeepsTheOtherAppearancesButNotDownOrRollover) {
  // Object 5 stands under four keys, so what survives depends on the key and not on the stream
  // behind it.
  Document doc = page_with({"<< /Subtype /Square /Rect [0 0 10 10] /C [1 0 0] /AS /On "
                            "/AP << /N 5 0 R /D 5 0 R /R 5 0 R /X 5 0 R >> >>",
                            "<< /Length 0 >> stream\n\nendstream"});
  ASSERT_TRUE(draw_appearance(doc, {4, 0}));
  const Dict d = annot_dict(doc, {4, 0});
  // AS picks one state out of several appearances. The new N is a single stream, so there is no
  // state left to pick.
  EXPECT_FALSE(d.contains("AS"));
  const Dict* ap = d.get("AP")->as_dict();
  ASSERT_TRUE(ap);
  EXPECT_FALSE(ap->contains("D"));
  EXPECT_FALSE(ap->contains("R"));
  EXPECT_EQ(ap->reference("X"), (ObjRef{5, 0}));
  const auto n = ap->reference("N");
  ASSERT_TRUE(n);
  // Without a width in the dictionary the border is 1 wide, and the rectangle is moved in by half
  // of it: 0 0 10 10 becomes 0.5 0.5 9 9. That keeps the stroke inside Rect. There is no /IC, so
  // the path is stroked and not filled.
  EXPECT_EQ(content_of(*doc.get(n->num)->as_stream()), "1 0 0 RG\n1 w\n0.5 0.5 9 9 re\nS\n");
}

TEST(Upkeep, ATurnedImageKeepsItsTurn) {
  // Object 5 is the old appearance, whose Matrix is a quarter turn, and object 6 is the picture.
  // The picture is wider than high in the form's own box, 200 by 100, and stands upright in the
  // 100 by 200 Rect.
  Document doc = page_with(
      {"<< /Subtype /Stamp /Rect [0 0 100 200] /FLPicture 6 0 R /FLPictureImage true "
       "/AP << /N 5 0 R >> >>",
       "<< /Type /XObject /Subtype /Form /BBox [0 0 200 100] /Matrix [0 1 -1 0 0 0] /Length 0 >> "
       "stream\n\nendstream",
       "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
       "/BitsPerComponent 8 /Length 1 >> stream\n\x80\nendstream"});
  ASSERT_TRUE(set_appearance(doc, {4, 0}));
  const auto n = annot_dict(doc, {4, 0}).get("AP")->as_dict()->reference("N");
  ASSERT_TRUE(n);
  // The comment's dictionary says nothing of the turn, so it has to be carried over from the old
  // appearance's Matrix. Losing it would show the picture unturned after a redraw.
  EXPECT_EQ(*doc.get(n->num)->as_stream()->dict.get("Matrix"),
            Object(Array{Object(0), Object(1), Object(-1), Object(0), Object(0), Object(0)}));
}

TEST(Upkeep, WhatCantBeDrawnOrStoredIsAnError) {
  Document doc = page_with({"<< /Subtype /Sound /Rect [0 0 1 1] >>", "[1 2]"});
  EXPECT_EQ(draw_appearance(doc, {4, 0}).error().message(),
            "Sound comments can't be restyled yet (their appearance can't be regenerated)");
  // An object that doesn't exist has no subtype, and it is reported as not restylable rather than
  // as missing.
  EXPECT_EQ(draw_appearance(doc, {99, 0}).error(), AnnotError::not_restylable(""));
  // build() works from a dictionary alone, without a document. That gives a valid stream here, so
  // the failure below comes from the target being an array.
  const auto stream = appearance::build(parse("<< /Subtype /Square /Rect [0 0 1 1] >>"));
  ASSERT_TRUE(stream);
  EXPECT_EQ(apply_appearance(doc, {5, 0}, Dict{}, *stream).error().message(),
            "object 5 0 R is not a dictionary");
}

// An empty result means there was nothing to draw and the document can be shown as it is. A copy
// is made only when some comment lacks a normal appearance.
TEST(Display, OnlyCommentsWithoutNormalAppearanceAreDrawn) {
  const Document complete = page_with({"<< /Subtype /Square /Rect [0 0 1 1] /AP << /N 5 0 R >> >>",
                                       "<< /Length 0 >> stream\n\nendstream"});
  AppearanceCache cache;
  EXPECT_EQ(with_missing_appearances_cached(complete, cache), std::nullopt);

  const std::string skipped[] = {
      "<< /Subtype /Link /Rect [0 0 1 1] /C [0] >>", "<< /Subtype /Popup /Rect [0 0 1 1] >>",
      "<< /Subtype /Widget /Rect [0 0 1 1] /C [0] >>"};
  for (const std::string& body : skipped) {
    // A cache of its own for each body, so that no walk or stream from an earlier one can affect
    // the result.
    AppearanceCache c;
    EXPECT_EQ(with_missing_appearances_cached(page_with({body}), c), std::nullopt) << body;
  }
  // An annotation written inline has no object number, and the cache keeps its streams by object
  // reference, so it is passed over.
  AppearanceCache inline_cache;
  EXPECT_EQ(with_missing_appearances_cached(
                page_with({}, "<< /Subtype /Square /Rect [0 0 1 1] /C [0] >>"), inline_cache),
            std::nullopt);

  // An /AP with just a down appearance still counts as lacking the normal one.
  const Document down_only = page_with({"<< /Subtype /Square /Rect [0 0 1 1] /C [0] /AP << /D 5 0 R >> >>",
                                        "<< /Length 0 >> stream\n\nendstream"});
  AppearanceCache c2;
  const auto copy = with_missing_appearances_cached(down_only, c2);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(annot_dict(*copy, {4, 0}).get("AP")->as_dict()->contains("N"));
  // The new appearance goes into the copy alone. The document shown must stay unmodified, or
  // merely displaying it would make it look edited.
  EXPECT_FALSE(annot_dict(down_only, {4, 0}).get("AP")->as_dict()->contains("N"));
  EXPECT_TRUE(down_only.modified_objects().empty());
}

TEST(Display, ASecondDisplayComesFromTheCache) {
  const Document doc = page_with({"<< /Subtype /Square /Rect [0 0 10 10] /C [1 0 0] >>"});
  AppearanceCache cache;
  ASSERT_TRUE(with_missing_appearances_cached(doc, cache));
  EXPECT_EQ(cache.builds, 1u);
  EXPECT_EQ(cache.hits, 0u);
  // Nothing has changed since the first call, so the stream is not built again and the hit is
  // counted.
  const auto again = with_missing_appearances_cached(doc, cache);
  ASSERT_TRUE(again);
  EXPECT_EQ(cache.builds, 1u);
  EXPECT_EQ(cache.hits, 1u);
  EXPECT_GT(cache.bytes, 0u);
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  // clear() resets the counters as well as the streams, so counts taken afterwards start from
  // zero.
  EXPECT_EQ(cache.bytes + cache.hits + cache.builds, 0u);
  EXPECT_FALSE(cache.last);
}

// The content of the normal appearance the display copy gives comment 4.
std::string shown_appearance(const Document& copy) {
  const Dict annot = annot_dict(copy, {4, 0});
  const auto n = annot.get("AP")->as_dict()->reference("N");
  // Without this check a copy lacking a normal appearance would be dereferenced below; an empty
  // string makes the comparison fail instead.
  if (!n) return {};
  return content_of(*copy.get(n->num)->as_stream());
}

TEST(Display, AnEditAfterACachedDisplayIsDrawnAfresh) {
  Document doc = page_with({"<< /Subtype /Square /Rect [0 0 100 50] /C [1 0 0] /IC [0 0 1] >>"});
  AppearanceCache cache;
  const auto first = with_missing_appearances_cached(doc, cache);
  ASSERT_TRUE(first);
  // rfind() with position 0 can match only at the start, so 0 means the content begins with the
  // fill colour taken from /IC.
  EXPECT_EQ(shown_appearance(*first).rfind("0 0 1 rg\n", 0), 0u) << shown_appearance(*first);

  // No clear in between: the cache must see on its own that the dictionary changed.
  ASSERT_TRUE(doc.update_dict(4, 0, [](Dict& d) {
    d.set("IC", Object(Array{Object(0.0), Object(1.0), Object(0.0)}));
  }));
  const auto edited = with_missing_appearances_cached(doc, cache);
  ASSERT_TRUE(edited);
  EXPECT_EQ(shown_appearance(*edited).rfind("0 1 0 rg\n", 0), 0u) << shown_appearance(*edited);
  // The changed dictionary forced a second build and is not counted as a hit, so the two counters
  // tell a stale answer from a fresh one.
  EXPECT_EQ(cache.builds, 2u);
  EXPECT_EQ(cache.hits, 0u);

  // Setting the same dictionary again stores a new but equal object: still a hit.
  const Dict same = annot_dict(doc, {4, 0});
  // Equality is judged by the dictionary's contents, not by which object holds them. Otherwise
  // every rewrite without a change would cost a rebuild.
  doc.set(4, 0, Object(same));
  const auto again = with_missing_appearances_cached(doc, cache);
  ASSERT_TRUE(again);
  EXPECT_EQ(shown_appearance(*again), shown_appearance(*edited));
  EXPECT_EQ(cache.builds, 2u);
  EXPECT_EQ(cache.hits, 1u);

  // An edit elsewhere misses the last display's copy but takes the stream from the map,
  // and the copy carries that edit.
  const ObjRef other = doc.add(Dict{});
  const auto elsewhere = with_missing_appearances_cached(doc, cache);
  ASSERT_TRUE(elsewhere);
  EXPECT_TRUE(elsewhere->get(other.num)->as_dict());
  EXPECT_EQ(shown_appearance(*elsewhere), shown_appearance(*edited));
  EXPECT_EQ(cache.builds, 2u);
  EXPECT_EQ(cache.hits, 2u);

  // A comment removed from the page is no longer drawn, whatever the cache holds.
  ASSERT_TRUE(doc.update_dict(3, 0, [](Dict& d) { d.set("Annots", Object(Array{})); }));
  // The stream for object 4 was built earlier, but the comment is no longer listed, so there is
  // nothing to draw and no copy is made.
  EXPECT_EQ(with_missing_appearances_cached(doc, cache), std::nullopt);
}

// Whether two display copies hold the same objects under the same numbers.
void expect_same_copy(const std::optional<Document>& a, const std::optional<Document>& b) {
  // The fatal checks end just this helper, not the test that called it. After this one, testing a
  // alone is enough before both are dereferenced.
  ASSERT_EQ(a.has_value(), b.has_value());
  if (!a) return;
  ASSERT_EQ(a->slots.size(), b->slots.size());
  // Both maps are walked side by side under a single end test, which is valid because their sizes
  // were found equal just above.
  for (auto x = a->slots.begin(), y = b->slots.begin(); x != a->slots.end(); ++x, ++y) {
    SCOPED_TRACE(x->first);
    ASSERT_EQ(x->first, y->first);
    EXPECT_EQ(x->second.gen, y->second.gen);
    // A slot may hold no object. The two sides must agree on that before the contents are
    // compared, and the contents are compared by value since the copies were made separately.
    ASSERT_EQ(x->second.object == nullptr, y->second.object == nullptr);
    if (x->second.object) {
      EXPECT_EQ(*x->second.object, *y->second.object);
    }
  }
}

// The walk `cache` follows on to `edited` gives what a whole walk of it gives: the same
// display copy, the same streams built, the same places found (`annotated`) and widgets.
void expect_walk_followed(const Document& edited, AppearanceCache& cache,
                          const std::vector<std::size_t>& annotated) {
  // The fresh cache has no earlier walk to build on, so it reads every page and serves as the
  // yardstick.
  AppearanceCache fresh;
  const auto whole = with_missing_appearances_cached(edited, fresh);
  const auto followed = with_missing_appearances_cached(edited, cache);
  expect_same_copy(followed, whole);
  // This holds only if the caller has cleared the cache after its first walk. Streams still kept
  // from then would be taken as hits and make its count of builds smaller.
  EXPECT_EQ(cache.builds, fresh.builds);
  // Both walks are dereferenced below, so a missing one has to stop the helper here.
  ASSERT_TRUE(cache.walked && fresh.walked);
  EXPECT_EQ(cache.walked->annotated, annotated);
  EXPECT_EQ(cache.walked->annotated, fresh.walked->annotated);
  EXPECT_EQ(cache.walked->widgets, fresh.walked->widgets);
  EXPECT_EQ(cache.walked->drawing, fresh.walked->drawing);
  EXPECT_EQ(cache.walked->quiet, fresh.walked->quiet);
}

// After a walk of a document, the display of a store edited from it reads only the pages
// that list annotations and those the edit changed, and gives what a walk of every page of
// it gives; edits it cannot follow (another page list) walk every page again.
TEST(Display, AWalkAfterAnEditGivesTheWholeWalksCopy) {
  // Pages 3 (nothing), 4 (a square without appearance), 5 (a widget), 6 (an /Annots array of
  // its own, object 9, holding a circle without appearance) and 7 (nothing).
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] ";
  // The walk names pages by their place in the tree, counted from zero: objects 3 to 7 are places
  // 0 to 4. The pages with annotations are 4, 5 and 6, hence the places 1, 2, 3 in most
  // expectations below.
  const Document doc = open_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>",
       "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5 >>", page + ">>",
       page + "/Annots [8 0 R] >>", page + "/Annots [10 0 R] >>", page + "/Annots 9 0 R >>",
       page + ">>", "<< /Subtype /Square /Rect [0 0 10 10] /C [1 0 0] >>", "[11 0 R]",
       "<< /Subtype /Widget /Rect [0 0 10 10] /FT /Tx /T (name) >>",
       "<< /Subtype /Circle /Rect [0 0 20 20] /C [0 0 1] >>"});
  // The red part is a parameter so that the cases can add squares of different colours.
  const auto square = [](double red) {
    Dict d;
    d.set("Subtype", Object::name("Square"));
    d.set("Rect", Object(Array{Object(0.0), Object(0.0), Object(5.0), Object(5.0)}));
    d.set("C", Object(Array{Object(red), Object(0.0), Object(1.0)}));
    return Object(std::move(d));
  };
  struct Case {
    const char* name;
    std::function<void(Document&)> edit;
    std::vector<std::size_t> annotated;
  };
  // Each edit changes a different object: the page, the comment, the separate /Annots array, the
  // widget or the page tree. The list beside it gives the places of pages with annotations after
  // the edit, counted in the edited tree.
  const Case cases[] = {
      {"nothing edited", [](Document&) {}, {1, 2, 3}},
      {"a comment on a page without any",
       [&](Document& d) {
         const ObjRef made = d.add(square(1.0));
         ASSERT_TRUE(d.update_dict(3, 0, [&](Dict& p) { p.set("Annots", Object(Array{Object(made)})); }));
       },
       {0, 1, 2, 3}},
      {"a comment's colour", [](Document& d) {
         ASSERT_TRUE(d.update_dict(8, 0, [](Dict& a) { a.set("C", Object(Array{Object(0.0)})); }));
       },
       {1, 2, 3}},
      {"a comment taken off its page",
       [](Document& d) { ASSERT_TRUE(d.update_dict(4, 0, [](Dict& p) { p.remove("Annots"); })); },
       {2, 3}},
      {"a comment added to a page's own /Annots array",
       [&](Document& d) {
         const ObjRef made = d.add(square(0.0));
         // Object 9 is the array that page 6 refers to. The page's own dictionary stays the same,
         // so the walk has to connect a changed array with the page that uses it.
         d.set(9, 0, Object(Array{Object(ObjRef{11, 0}), Object(made)}));
       },
       {1, 2, 3}},
      {"a widget made a comment",
       [](Document& d) {
         // Here too the page is untouched. The walk must remember that object 10 sits at place 2,
         // or the new comment would go undrawn.
         ASSERT_TRUE(d.update_dict(10, 0, [](Dict& w) {
           w.set("Subtype", Object::name("Square"));
           w.remove("FT");
           w.remove("T");
         }));
       },
       {1, 2, 3}},
      {"a widget's list made a comment's",
       [&](Document& d) {
         const ObjRef made = d.add(square(0.5));
         ASSERT_TRUE(d.update_dict(5, 0, [&](Dict& p) {
           p.set("Annots", Object(Array{Object(ObjRef{10, 0}), Object(made)}));
         }));
       },
       {1, 2, 3}},
      {"a page dropped from the tree",
       [](Document& d) {
         ASSERT_TRUE(d.update_dict(2, 0, [](Dict& n) {
           // Dropping pages moves the rest: page 4 goes from place 1 to 0 and page 6 from place 3
           // to 1. Places remembered from the first walk would point at the wrong pages, so they
           // can't be reused.
           n.set("Kids", Object(Array{Object(ObjRef{4, 0}), Object(ObjRef{6, 0})}));
           n.set("Count", Object(std::int64_t{2}));
         }));
       },
       {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppearanceCache cache;
    (void)with_missing_appearances_cached(doc, cache);
    ASSERT_TRUE(cache.walked);
    // The starting state is checked for each case, so that a failure after the edit can't come
    // from a wrong first walk.
    EXPECT_EQ(cache.walked->annotated, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_TRUE(cache.walked->widgets);
    // The widget's page is read again only when the widget or its page is edited.
    EXPECT_EQ(cache.walked->drawing, (std::vector<std::size_t>{1, 3}));
    // A pair holds an object number and a place: the widget is object 10 on the page at place 2.
    // It needs no drawing itself, but an edit to it can change that.
    EXPECT_EQ(cache.walked->quiet, (std::vector<std::pair<std::uint32_t, std::size_t>>{{10, 2}}));
    // The engine clears the streams after a comment edit; the walk stays.
    cache.clear();
    ASSERT_TRUE(cache.walked);
    // The edit is made to a clone, since doc is walked afresh by the next case and must stay as it
    // was opened.
    Document edited = doc.clone();
    c.edit(edited);
    expect_walk_followed(edited, cache, c.annotated);
  }
}

// A walk after an edit finds the edited page wherever the tree lists it: pages in ascending
// number order (searched as listed), out of that order and a page listed twice (searched
// through their numbers sorted).
TEST(Display, AWalkAfterAnEditFindsTheEditedPageInAnyOrder) {
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] ";
  // Objects 3 to 6 are the pages. Page 5 has a comment from the start and page 3 gets one below,
  // so the expected places are where 5 and 3 stand in the list. In the reversed list those are 1
  // and 3. When 3 is listed twice it stands at 1 and 3, with 5 between them at 2.
  const struct {
    const char* name;
    const char* kids;
    std::vector<std::size_t> annotated;
  } trees[] = {
      {"in number order", "[3 0 R 4 0 R 5 0 R 6 0 R]", {0, 2}},
      {"out of number order", "[6 0 R 5 0 R 4 0 R 3 0 R]", {1, 3}},
      {"a page listed twice", "[4 0 R 3 0 R 5 0 R 3 0 R]", {1, 2, 3}},
  };
  for (const auto& tree : trees) {
    SCOPED_TRACE(tree.name);
    const Document doc = open_objects(
        {"<< /Type /Catalog /Pages 2 0 R >>",
         std::string("<< /Type /Pages /Kids ") + tree.kids + " /Count 4 >>", page + ">>", page + ">>",
         page + "/Annots [7 0 R] >>", page + ">>",
         "<< /Subtype /Square /Rect [0 0 10 10] /C [1 0 0] >>"});
    AppearanceCache cache;
    (void)with_missing_appearances_cached(doc, cache);
    // Drops the streams but not the walk, so that the builds counted later can be compared with
    // those of a fresh cache.
    cache.clear();
    Document edited = doc.clone();
    Dict square;
    square.set("Subtype", Object::name("Circle"));
    square.set("Rect", Object(Array{Object(0.0), Object(0.0), Object(5.0), Object(5.0)}));
    const ObjRef made = edited.add(std::move(square));
    // The change is to page 3 itself. For the page listed twice, both of its places must be
    // updated from this one edit.
    ASSERT_TRUE(edited.update_dict(3, 0, [&](Dict& p) { p.set("Annots", Object(Array{Object(made)})); }));
    expect_walk_followed(edited, cache, tree.annotated);
  }
}

// Fields are looked for unless the walk just made of the very document found no widget and
// its catalog has no form.
TEST(Display, FieldsAreLookedForWhereTheWalkCannotRuleThemOut) {
  const auto catalog = [](const std::string& extra) { return "<< /Type /Catalog /Pages 2 0 R " + extra + ">>"; };
  const std::string pages = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R] >>";
  struct Case {
    const char* name;
    std::vector<std::string> objects;
    bool fields;
  };
  // Either sign is enough for true: a widget on a page even if no form lists it, or a form in the
  // catalog even if its Fields is empty. Only when both are absent can the search be left out.
  const Case cases[] = {
      {"a comment only", {catalog(""), pages, page, "<< /Subtype /Square /Rect [0 0 1 1] >>"}, false},
      {"a widget the form does not list",
       {catalog(""), pages, page, "<< /Subtype /Widget /Rect [0 0 1 1] /FT /Tx >>"}, true},
      {"a form without widgets",
       {catalog("/AcroForm << /Fields [] >> "), pages, page, "<< /Subtype /Square /Rect [0 0 1 1] >>"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Document doc = open_objects(c.objects);
    AppearanceCache cache;
    EXPECT_TRUE(may_hold_fields(doc, cache));  // nothing walked yet
    (void)with_missing_appearances_cached(doc, cache);
    EXPECT_EQ(may_hold_fields(doc, cache), c.fields);
    // Another document than the one walked may have any.
    Document edited = doc.clone();
    (void)edited.add(Dict{});
    // The added object is an empty dictionary no page refers to, yet the answer turns to true.
    // What counts is whether this very document was walked, not whether the difference matters.
    EXPECT_TRUE(may_hold_fields(edited, cache));
  }
}

TEST(Display, TheCacheKeepsToItsLimits) {
  const Document doc = page_with({"<< /Subtype /Square /Rect [0 0 10 10] /C [1 0 0] >>"});
  AppearanceCache full;
  // One byte below the limit, so the stream about to be built can't fit. The total is set by hand
  // instead of filling the cache for real.
  full.bytes = AppearanceCache::MAX_BYTES - 1;
  ASSERT_TRUE(with_missing_appearances_cached(doc, full));
  EXPECT_EQ(full.size(), 0u);  // built and drawn, but not kept
  EXPECT_EQ(full.builds, 1u);
  // A stream that isn't kept must not be counted, or the total would drift away from what the
  // cache holds.
  EXPECT_EQ(full.bytes, AppearanceCache::MAX_BYTES - 1);
  EXPECT_FALSE(full.last);  // nor is the copy that holds it

  AppearanceCache crowded;
  // Fills the map with empty entries up to its limit, under object numbers from 1000 on so that
  // none is taken for the comment's object 4.
  for (std::uint32_t i = 0; i < AppearanceCache::MAX_ENTRIES; ++i)
    crowded.map.emplace(ObjRef{1000 + i, 0}, AppearanceCache::Entry{});
  ASSERT_TRUE(with_missing_appearances_cached(doc, crowded));
  // A full map is emptied as a whole; no single entry is chosen to make room. The size is
  // therefore 1, and not MAX_ENTRIES.
  EXPECT_EQ(crowded.size(), 1u);  // started again, then kept the new stream
  EXPECT_EQ(crowded.builds, 1u);
  EXPECT_FALSE(crowded.last);
}

TEST(Display, StylesForRestyling) {
  // The width is read from /BS alone. The 5 in /Border is passed over and the default of 1 is
  // given, while a negative /W counts as 0.
  EXPECT_EQ(border_width_of(parse("<< /Border [0 0 5] >>")), 1);
  EXPECT_EQ(border_width_of(parse("<< /BS << /W 3 >> >>")), 3);
  EXPECT_EQ(border_width_of(parse("<< /BS << /W -3 >> >>")), 0);
  using E = std::vector<LineEnding>;
  // A line has two ends, so a missing /LE means None at both. An array with a single name is not
  // filled up but gives no result.
  EXPECT_EQ(line_endings_of(parse("<< /Subtype /Line >>")), (E{LineEnding::None, LineEnding::None}));
  EXPECT_EQ(line_endings_of(parse("<< /Subtype /Line /LE [/OpenArrow] >>")), std::nullopt);
  EXPECT_EQ(line_endings_of(parse("<< /Subtype /PolyLine /LE [/Butt /Slash] >>")),
            (E{LineEnding::Butt, LineEnding::Slash}));
  // A free text comment has an ending only if it has a callout line in /CL, and then just one,
  // written as a plain name instead of an array.
  EXPECT_EQ(line_endings_of(parse("<< /Subtype /FreeText /CL [0 0 1 1] >>")), (E{LineEnding::None}));
  EXPECT_EQ(line_endings_of(parse("<< /Subtype /FreeText /CL [0 0 1 1] /LE /Circle >>")),
            (E{LineEnding::Circle}));
  EXPECT_EQ(line_endings_of(parse("<< /Subtype /FreeText >>")), std::nullopt);
  EXPECT_EQ(line_endings_of(parse("<< /Subtype /Square >>")), std::nullopt);
}

// Gathers six bits per character and puts out a byte whenever at least eight are waiting. "TWE="
// gives "M" after the second character, with four bits left over, and "a" after the third; the
// last two bits are dropped.
std::string base64_decode(const std::string& in) {
  static const std::string chars =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : in) {
    const auto at = chars.find(c);
    // Skips what isn't in the alphabet, such as the = padding, without adding any bits.
    if (at == std::string::npos) continue;
    // Older bits are never cleared. They move up and out of the unsigned accumulator, which is
    // well defined, and the mask below keeps just the current byte.
    acc = (acc << 6) | static_cast<std::uint32_t>(at);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

TEST(Display, TheDisplayCopyIsReadByQpdfAndMuPdf) {
  if (!folium_testing::have_tool("qpdf") || !folium_testing::have_tool("mutool"))
    GTEST_SKIP() << "qpdf or mutool missing";
  const Document doc = page_with(
      {"<< /Type /Annot /Subtype /Square /Rect [10 10 110 60] /C [1 0 0] /IC [0 0 1] "
       "/BS << /W 2 >> /F 4 >>",
       "<< /Type /Annot /Subtype /Stamp /Rect [120 200 270 240] /Name /Approved /FLStamp true "
       "/F 4 >>"});
  AppearanceCache cache;
  const auto copy = with_missing_appearances_cached(doc, cache);
  ASSERT_TRUE(copy);
  auto bytes = folium_cos::writer::write_incremental(*copy, {});
  ASSERT_TRUE(bytes) << bytes.error().message();
  folium_testing::TempDir dir;
  const auto path = dir / "display.pdf";
  folium_testing::write_file(path, std::string(bytes->begin(), bytes->end()));

  const auto check = folium_testing::run_tool({"qpdf", "--check", path.string()});
  // qpdf uses a nonzero exit code for warnings as well as errors, so a file it merely had to
  // repair fails here too.
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;

  // Asks for the stream data inside the JSON, where it is in base64, with general-purpose filters
  // such as Flate undone. The decoded text is then the content stream itself.
  const auto json = folium_testing::qpdf_json(
      path, {"--json-key=qpdf", "--json-stream-data=inline", "--decode-level=generalized"});
  ASSERT_FALSE(json.is_null());
  // The first element describes the file and the second maps keys such as "obj:4 0 R" to the
  // objects.
  const auto& objects = json["qpdf"][1];
  const auto normal_of = [&](int num) {
    // An indirect /N appears in the JSON as text such as "12 0 R", which leads to the stream once
    // "obj:" is put before it.
    const std::string ref =
        objects["obj:" + std::to_string(num) + " 0 R"]["value"]["/AP"]["/N"].get<std::string>();
    return base64_decode(objects["obj:" + ref]["stream"]["data"].get<std::string>());
  };
  // The border is 2 wide, so the rectangle moves in by 1 on each side: 10 10 110 60 becomes 11 11
  // with a size of 98 by 48. Both colours are given, so B fills and strokes in one step.
  EXPECT_EQ(normal_of(4), "0 0 1 rg\n1 0 0 RG\n2 w\n11 11 98 48 re\nB\n");
  EXPECT_TRUE(normal_of(5).starts_with("0.896 0.946 0.896 rg\n0.13 0.55 0.13 RG\n2.8 w\n"));

  const auto image = dir / "page.ppm";
  // At 72 dots per inch one pixel is one PDF unit, so the 300 by 300 page gives a picture of that
  // size and page coordinates can be used for pixels.
  const auto drawn = folium_testing::run_tool(
      {"mutool", "draw", "-q", "-r", "72", "-o", image.string(), path.string(), "1"});
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  const std::string ppm = folium_testing::read_file(image);
  // "P6\n300 300\n255\n" then RGB rows from the top.
  const std::size_t at = folium_testing::ppm_pixels_start(ppm);
  // The size must match exactly before pixels are picked by offset, or the reads below could go
  // past the end.
  ASSERT_EQ(ppm.size(), at + 300 * 300 * 3);
  // Takes page coordinates, where y grows upwards, and turns them into rows counted from the top:
  // (60, 35) is row 264, column 60. The bytes go through unsigned char because a plain char may be
  // signed, which would turn 255 into -1.
  const auto pixel = [&](int x, int y) {
    const std::size_t p = at + (static_cast<std::size_t>(300 - 1 - y) * 300 + x) * 3;
    return std::array<int, 3>{static_cast<unsigned char>(ppm[p]),
                              static_cast<unsigned char>(ppm[p + 1]),
                              static_cast<unsigned char>(ppm[p + 2])};
  };
  EXPECT_EQ(pixel(60, 35), (std::array<int, 3>{0, 0, 255}));  // the Square's blue fill
  const auto pale = pixel(135, 205);                           // the stamp's pale green
  // The fill of 0.896 0.946 0.896 comes to about 228, 241, 228 on a scale of 255. The margin of 2
  // leaves room for the renderer's rounding.
  EXPECT_NEAR(pale[0], 228, 2);
  EXPECT_NEAR(pale[1], 241, 2);
  EXPECT_NEAR(pale[2], 228, 2);
}

}  // namespace
}  // namespace folium_annot::test
