// The inspector's lookups: destinations, name trees, texts and rectangles.

#include <gtest/gtest.h>

#include "folium/render/inspect/inspector.hpp"
#include "structure_fixtures.hpp"

namespace {

using namespace structure_fixtures;
namespace in = folium_render::inspect;
using in::DestView;

// The destination is written under the catalog's /Probe key, so it passes through the real parser
// before the inspector sees it. The result pairs a zero-based page index with the view.
std::optional<std::pair<std::size_t, DestView>> dest_of(const st::Structure& s,
                                                        const std::string& source) {
  // Parse the destination as the object layer reads it, then hand it to the inspector.
  in::Inspector inspector(s);
  auto cat = s.catalog();
  EXPECT_TRUE(cat.has_value());
  const st::Object* d = (*cat)->get("Probe");
  EXPECT_NE(d, nullptr) << source;
  // EXPECT_NE only records the failure and carries on, so this return is what prevents the null
  // dereference below.
  if (!d) return std::nullopt;
  // The count starts at 0 because a destination may lead to another one, and the depth limit is
  // measured from here.
  return inspector.dest(*d, 0);
}

TEST(InspectDest, ExplicitDestinationsGiveTheirViews) {
  struct Case {
    const char* dest;
    // An empty page means that no destination is expected at all, and the view is then not
    // compared.
    std::optional<std::size_t> page;
    DestView view;
  };
  using O = std::optional<float>;
  // Page 3 is index 0 and page 4 is index 1. A zoom of 0 or -2 becomes unset, while 1.5 is kept.
  // /FitR 300 500 100 200 is put in order as 100, 200, 300, 500. Missing or non-numeric /FitR
  // operands and unknown view names lose only the view and keep the page. The /FitB forms give the
  // same views as the plain ones, and surplus operands are ignored.
  const Case cases[] = {
      {"[4 0 R /XYZ null 700 0]", 1, {DestView::Xyz{O{}, O{700}, O{}}}},
      {"[4 0 R /XYZ 10 20 1.5]", 1, {DestView::Xyz{O{10}, O{20}, O{1.5f}}}},
      {"[4 0 R /XYZ 10 20 -2]", 1, {DestView::Xyz{O{10}, O{20}, O{}}}},
      {"[3 0 R /FitR 300 500 100 200]", 0, {DestView::FitR{100, 200, 300, 500}}},
      {"[3 0 R /FitR 1 2 3]", 0, {DestView::Unspecified{}}},
      {"[3 0 R /FitR 1 2 3 (x)]", 0, {DestView::Unspecified{}}},
      {"[3 0 R /fith 10]", 0, {DestView::Unspecified{}}},
      {"[3 0 R /FitH 10]", 0, {DestView::FitH{O{10}}}},
      {"[3 0 R /FitBH]", 0, {DestView::FitH{O{}}}},
      {"[3 0 R /FitV 5]", 0, {DestView::FitV{O{5}}}},
      {"[3 0 R /FitB]", 0, {DestView::Fit{}}},
      {"[3 0 R /Fit 1 2 3 4 5 6]", 0, {DestView::Fit{}}},
      {"[3 0 R]", 0, {DestView::Unspecified{}}},
      {"[3 0 R 12]", 0, {DestView::Unspecified{}}},
      // An integer page is taken as an index as it stands, even past the last page.
      {"[5 /Fit]", 5, {DestView::Fit{}}},
      {"[-1 /Fit]", std::nullopt, {}},
      {"[9 0 R /Fit]", std::nullopt, {}},
      {"[]", std::nullopt, {}},
      {"<< /D [4 0 R /Fit] >>", 1, {DestView::Fit{}}},
      {"<< /S /GoTo >>", std::nullopt, {}},
      {"42", std::nullopt, {}},
      // Operands are resolved.
      {"[3 0 R /XYZ 20 0 R 30 0 R null]", 0, {DestView::Xyz{O{11}, O{22.5f}, O{}}}},
  };
  for (const auto& c : cases) {
    // Objects 20 and 30 are added for the case with indirect operands; the other cases don't refer
    // to them.
    auto pdf =
        with_pages({3, 4}, std::string("/Probe ") + c.dest).obj(20, "11").obj(30, "22.5").bytes();
    for (auto& [side, s] : both(pdf)) {
      auto d = dest_of(*s, c.dest);
      if (!c.page) {
        EXPECT_FALSE(d.has_value()) << side << " " << c.dest;
        continue;
      }
      ASSERT_TRUE(d.has_value()) << side << " " << c.dest;
      EXPECT_EQ(d->first, *c.page) << side << " " << c.dest;
      EXPECT_EQ(d->second, c.view) << side << " " << c.dest;
    }
  }
}

TEST(InspectDest, NamedDestinationsPreferTheNameTree) {
  // "both" is in the tree and in /Dests; "old" only in /Dests; "kid" in a kid node.
  auto pdf = with_pages({3, 4, 5},
                        "/Names << /Dests 10 0 R >> /Dests << /both [3 0 R /Fit] "
                        "/old [5 0 R /Fit] /self /self >>")
                 .obj(10, "<< /Names [(both) [4 0 R /FitH 7]] /Kids [11 0 R 10 0 R] >>")
                 .obj(11, "<< /Names [(kid) 12 0 R (both) [5 0 R /Fit]] >>")
                 .obj(12, "<< /D [5 0 R /XYZ 1 2 3] >>")
                 .bytes();
  using O = std::optional<float>;
  for (auto& [side, s] : both(pdf)) {
    in::Inspector inspector(*s);
    auto at = [&](st::Object o) { return inspector.dest(o, 0); };
    // The three candidates lead to different pages: the root's own entry to index 1, the kid's to
    // 2 and /Dests to 0. Index 1 therefore shows that the root's names come before both. The root
    // also lists itself as a kid, so the search must end despite the loop.
    auto both_d = at(st::Object(st::String{"both"}));
    ASSERT_TRUE(both_d) << side;
    EXPECT_EQ(both_d->first, 1u) << side;
    EXPECT_EQ(both_d->second, (DestView{DestView::FitH{O{7}}})) << side;
    // A name object finds the same entry as a string.
    EXPECT_EQ(at(st::Object::name("both")), both_d) << side;
    // The tree has no such key, so the answer comes from the catalog's /Dests.
    auto old = at(st::Object::name("old"));
    ASSERT_TRUE(old) << side;
    EXPECT_EQ(old->first, 2u) << side;
    // The value is a reference to a dictionary, so the lookup has to resolve it and then take its
    // /D.
    auto kid = at(st::Object(st::String{"kid"}));
    ASSERT_TRUE(kid) << side;
    // The outer parentheses keep the commas within the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(kid->second, (DestView{DestView::Xyz{O{1}, O{2}, O{3}}})) << side;
    // A destination that names itself ends at the depth limit.
    EXPECT_FALSE(at(st::Object::name("self"))) << side;
    EXPECT_FALSE(at(st::Object::name("missing"))) << side;
  }
}

TEST(InspectNameTree, LoopsAndDepthAreBounded) {
  // Node 10 + k lists (k) and has node 10 + k + 1 as its kid; node 10 also lists
  // itself as a kid. 40 levels: only the first 33 (depth 0 to 32) are read.
  auto b = with_pages({3}, "/Tree 10 0 R");
  for (int k = 0; k < 40; ++k) {
    std::string kids = "[" + std::to_string(11 + k) + " 0 R" + (k == 0 ? " 10 0 R" : "") + "]";
    // Each node repeats the key n0 with the value 99 and ends in a key without a value. Node 10
    // thus reads n0 0, n0 99, and then the unpaired "odd", which must not be listed.
    b.obj(10 + k, "<< /Names [(n" + std::to_string(k) + ") " + std::to_string(k) +
                      " (n0) 99 (odd)] /Kids " + kids + " >>");
  }
  for (auto& [side, s] : both(b.bytes())) {
    in::Inspector inspector(*s);
    const st::Dict* root = inspector.dict(*(*s->catalog())->get("Tree"));
    ASSERT_NE(root, nullptr);
    // The walk records the dictionaries it has entered here, which ends the loop from node 10 to
    // itself.
    in::Inspector::VisitedDicts visited;
    std::unordered_map<std::string, const st::Object*> raw;
    inspector.name_tree_raw(*root, visited, 0, raw);
    // The keys n0 to n32 make 33; the repeated n0 adds nothing to a map.
    EXPECT_EQ(raw.size(), 33u) << side;
    EXPECT_EQ(*raw.at("n0"), st::Object(0)) << side;  // the first entry wins
    EXPECT_EQ(raw.count("n33"), 0u) << side;

    // The set still holds the nodes of the first walk, so it must be emptied before the same root
    // can be walked again.
    visited.clear();
    auto listed = inspector.name_tree(*root, visited, 0);
    // 33 nodes with two complete pairs each give 66.
    ASSERT_EQ(listed.size(), 66u) << side;  // duplicates kept, in tree order
    EXPECT_EQ(listed[0].first, "n0");
    EXPECT_EQ(listed[1].first, "n0");
    EXPECT_EQ(*listed[1].second, st::Object(99));
    // A node's own pairs come before those of its kids: n0, n0, then n1 from the next node.
    EXPECT_EQ(listed[2].first, "n1");
  }
}

TEST(InspectText, TextsAreDecodedAndTrimmed) {
  struct Case {
    const char* entry;
    std::optional<std::string> text;
    std::optional<std::string> name;
  };
  // Nulls are trimmed like blanks, and a text with nothing left counts as absent, not as empty.
  // <FEFF00E9> is UTF-16 with a byte order mark and \351 is a single byte, yet both give the same
  // letter in UTF-8. The byte FF is not valid UTF-8 and becomes the replacement character. A name
  // object answers both lookups, a string only the text one.
  const Case cases[] = {
      {"(  hello  )", "hello", std::nullopt},       {"(\\000 \\000  )", std::nullopt, std::nullopt},
      {"(\\000\\000)", std::nullopt, std::nullopt}, {"<FEFF00E9>", "\xC3\xA9", std::nullopt},
      {"(caf\\351)", "caf\xC3\xA9", std::nullopt},  {"/A#20B", "A B", "A B"},
      {"/#FF", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},     {"12", std::nullopt, std::nullopt},
      {"20 0 R", "via reference", std::nullopt},
  };
  for (const auto& c : cases) {
    auto pdf = with_pages({3}, std::string("/Probe ") + c.entry).obj(20, "(via reference)").bytes();
    for (auto& [side, s] : both(pdf)) {
      in::Inspector inspector(*s);
      const st::Dict& cat = **s->catalog();
      EXPECT_EQ(inspector.text(cat, "Probe"), c.text) << side << " " << c.entry;
      EXPECT_EQ(inspector.name(cat, "Probe"), c.name) << side << " " << c.entry;
      EXPECT_EQ(inspector.text(cat, "Missing"), std::nullopt);
    }
  }
}

TEST(InspectText, RectanglesAreNormalised) {
  using Arr = st::Array;
  struct Case {
    st::Object rect;
    in::Rect out;
  };
  // NaN never equals itself, so the expected rectangle can only match if the NaN has been dropped.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The corners are sorted per axis: 10, 20, 5, 2 gives 5, 2, 10, 20. A short array or a non-array
  // gives zeros, and a non-number inside a full array counts as 0. With NaN and 5 on one axis,
  // both sides become 5.
  const Case cases[] = {
      {Arr{10, 20, 5, 2}, {5, 2, 10, 20}},
      {Arr{1, 2, 3}, {0, 0, 0, 0}},
      {Arr{0.5f, st::Object::name("x"), 3, 4}, {0.5f, 0, 3, 4}},
      {Arr{nan, 1, 5, 2}, {5, 1, 5, 2}},
      {st::Object(7), {0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(in::rect4(c.rect), c.out);
}

TEST(InspectPages, PageOfReadsReferencesAndIndices) {
  auto pdf = with_pages({3, 4, 3}).bytes();
  auto s = lazy(pdf);
  in::Inspector inspector(*s);
  ASSERT_EQ(inspector.page_ids().size(), 3u);  // page 3 listed at both its places
  EXPECT_EQ(inspector.page_of(st::Object(st::ObjId{4, 0})), 1u);
  // The generation has to match as well as the number.
  EXPECT_EQ(inspector.page_of(st::Object(st::ObjId{4, 1})), std::nullopt);
  // page_of passes an integer through unchecked, while page_in_range refuses 17 because there are
  // three pages.
  EXPECT_EQ(inspector.page_of(st::Object(17)), 17u);
  EXPECT_EQ(inspector.page_in_range(st::Object(17)), std::nullopt);
  EXPECT_EQ(inspector.page_in_range(st::Object(1)), 1u);
  EXPECT_EQ(inspector.page_of(st::Object(-1)), std::nullopt);
  // A real number is not taken as an index, even when it is whole.
  EXPECT_EQ(inspector.page_of(st::Object(1.0f)), std::nullopt);
}

// A page listed at several places answers the last of them, whatever order the pages are
// numbered in; a number not listed, or listed under another generation, answers nothing.
TEST(InspectPages, PageOfAnswersTheLastPlaceAPageIsListedAt) {
  auto s = lazy(with_pages({3, 4, 5}).bytes());
  using Id = st::ObjId;
  // The lists cover rising, falling and mixed numbering, repeats side by side and apart, and one
  // number under two generations. In the last list 7 2 answers 3 and 7 0 answers 5.
  const std::vector<std::vector<Id>> lists = {
      {},
      {{3, 0}},
      {{3, 0}, {4, 0}, {5, 0}},
      {{5, 0}, {4, 0}, {3, 0}},
      {{3, 0}, {3, 0}, {4, 0}},
      {{3, 0}, {4, 0}, {4, 0}},
      {{3, 0}, {4, 0}, {3, 0}},
      {{4, 0}, {3, 0}, {5, 0}, {3, 0}, {4, 0}},
      {{3, 1}, {3, 0}, {4, 0}},
      {{3, 0}, {3, 1}, {3, 0}},
      {{9, 0}, {7, 2}, {8, 0}, {7, 2}, {3, 0}, {7, 0}},
  };
  // Besides listed objects, this asks for numbers below, between and above them.
  const std::vector<Id> asked = {{3, 0}, {3, 1}, {4, 0}, {5, 0}, {6, 0}, {7, 0},
                                 {7, 2}, {8, 0}, {9, 0}, {0, 0}, {10, 0}};
  for (std::size_t n = 0; n < lists.size(); ++n) {
    const auto& ids = lists[n];
    // The page list is handed in directly, so it may name objects that the document doesn't
    // contain.
    in::Inspector inspector(*s, ids);
    ASSERT_EQ(inspector.page_ids(), ids) << "list " << n;
    for (const Id& id : asked) {
      // A plain scan gives the expected answer, since a later match overwrites an earlier one. For
      // the list 4, 3, 5, 3, 4 it gives 4 for object 4, 3 for object 3 and 2 for object 5.
      std::optional<std::size_t> last;
      for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id) last = i;
      EXPECT_EQ(inspector.page_of(st::Object(id)), last)
          << "list " << n << ", object " << id.num << " " << id.gen;
    }
  }
}

}  // namespace
