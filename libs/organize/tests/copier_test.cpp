// The object copier: objects copied once with their cycles, the annotation and field
// rules, stream bytes kept, layers noted, destinations and names mapped, and values nested
// deeper than any stack.

#include <gtest/gtest.h>

#include <set>

#include "tests/fixtures.hpp"
#include "folium/organize/copier.hpp"
#include "folium/organize/dedupe.hpp"

namespace folium_organize::test {
namespace {

using import::Copier;

// A value nested `depth` arrays deep around the integer 7.
Object nested(std::size_t depth) {
  Object value(7);
  for (std::size_t i = 0; i < depth; ++i) {
    Array outer;
    outer.push_back(std::move(value));
    value = Object(std::move(outer));
  }
  return value;
}

// Takes a nested value apart from the outside in, so that dropping it needs no recursion.
void dismantle(Object value) {
  while (auto* a = value.as_array_mut()) {
    if (a->empty()) break;
    Object inner = std::move(a->front());
    value = std::move(inner);
  }
}

TEST(Copier, CopiesEachObjectOnceAndKeepsCycles) {
  // 4 shared by two references of 5; field 6 with widget 7 pointing back through Parent.
  Document source = open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
      "<< /X 1 >>",
      "[4 0 R 4 0 R]",
      "<< /FT /Tx /T (f) /Kids [7 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /Rect [0 0 1 1] /Parent 6 0 R /P 3 0 R /StructParent 2 "
      "/A << /S /GoTo /D [3 0 R /Fit] >> /Dest [3 0 R /XYZ 1 2 3] >>",
  });
  Document target = Document::new_empty();
  Copier c(source, target);
  const ObjRef pair = c.copy_ref({5, 0});
  EXPECT_EQ(c.copy_ref({5, 0}), pair);
  const auto copied = target.get(pair.num);
  ASSERT_TRUE(copied->as_array());
  EXPECT_EQ((*copied->as_array())[0], (*copied->as_array())[1]);
  EXPECT_EQ((*copied->as_array())[0], Object(c.object_map.at({4, 0})));

  const ObjRef widget = c.copy_ref({7, 0});
  const Dict w = dict_at(target, widget.num);
  EXPECT_FALSE(w.contains("P"));
  EXPECT_FALSE(w.contains("StructParent"));
  // Action and destination stay in the source's numbering for the import to map.
  EXPECT_EQ(*w.get("A"), *dict_at(source, 7).get("A"));
  EXPECT_EQ(*w.get("Dest"), *dict_at(source, 7).get("Dest"));
  const ObjRef field = *w.reference("Parent");
  EXPECT_EQ(*dict_at(target, field.num).get("Kids"), Object(Array{Object(widget)}));
  EXPECT_EQ(c.annots, std::vector<ObjRef>{widget});
  EXPECT_EQ(c.fields, std::vector<ObjRef>{field});
  // Nothing reached the page: /P was left out and the destinations are not followed.
  EXPECT_FALSE(c.object_map.contains({3, 0}));
}

TEST(Copier, AnnotationsAreKnownByTypeOrBySubtypeAndRect) {
  struct Case {
    std::string body;
    bool annotation;
  };
  const Case cases[] = {
      {"<< /Subtype /Link /Rect [0 0 1 1] /P 1 0 R >>", true},
      {"<< /Type /Annot /Subtype /Text /P 1 0 R >>", true},
      {"<< /Type /XObject /Subtype /Form /Rect [0 0 1 1] /P 1 0 R >>", false},
      {"<< /Subtype /Link /P 1 0 R >>", false},
  };
  for (const Case& k : cases) {
    Document source = open_objects({"<< /Type /Catalog >>", k.body});
    Document target = Document::new_empty();
    Copier c(source, target);
    const ObjRef made = c.copy_ref({2, 0});
    EXPECT_EQ(dict_at(target, made.num).contains("P"), !k.annotation) << k.body;
    EXPECT_EQ(c.annots.size(), k.annotation ? 1u : 0u) << k.body;
  }
}

TEST(Copier, StreamsKeepTheirBytesAndLayersAreNoted) {
  // Bytes that are not valid Flate data: copying must not decode them.
  Document source = open_objects({
      "<< /Type /Catalog >>",
      "<< /Length 5 /Filter /FlateDecode >>\nstream\nab\x01\xff" "c\nendstream",
      "<< /Type /OCG /Name (one) >>",
      "<< /Type /OCG /Name (two) >>",
      "<< /Subtype /Form /OC 3 0 R /Resources << /Properties << /P1 4 0 R >> >> "
      "/Length 0 >>\nstream\n\nendstream",
  });
  Document target = Document::new_empty();
  Copier c(source, target);
  const ObjRef stream = c.copy_ref({2, 0});
  const auto copied = target.get(stream.num);
  ASSERT_TRUE(copied->as_stream());
  EXPECT_EQ(copied->as_stream()->data.view(), source.get(2)->as_stream()->data.view());
  EXPECT_EQ(copied->as_stream()->dict, source.get(2)->as_stream()->dict);
  c.copy_ref({5, 0});
  ASSERT_EQ(c.layers.size(), 2u);
  std::set<std::uint32_t> from;
  for (const auto& [s, t] : c.layers) {
    from.insert(s.num);
    EXPECT_EQ(c.object_map.at(s), t);
  }
  EXPECT_EQ(from, (std::set<std::uint32_t>{3, 4}));
}

TEST(Copier, DestinationsMapOntoImportedPagesByNameAndLevel) {
  Document source = open_objects({
      "<< /Type /Catalog /Pages 2 0 R /Dests << /a [3 0 R /Fit] /d1 /d2 /d2 /d3 /d3 /d4 "
      "/d4 /d5 /d5 [3 0 R /Fit] >> /Names << /Dests 5 0 R >> >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R >>",
      "<< /Type /Page /Parent 2 0 R >>",
      "<< /Names [(a) [4 0 R /Fit] (t) [3 0 R /FitH 5]] >>",
  });
  Document target = Document::new_empty();
  Copier c(source, target, {}, {{{3, 0}, {40, 0}}});
  const auto parse = [](const std::string& text) {
    Document d = open_objects({"<< /Type /Catalog >>", text});
    return Object(*d.get(2));
  };
  struct Case {
    std::string destination;
    std::optional<std::string> mapped;
  };
  const Case cases[] = {
      {"[3 0 R /XYZ 10 20 0]", "[40 0 R /XYZ 10 20 0]"},
      {"[3 /Fit]", std::nullopt},
      {"[4 0 R /Fit]", std::nullopt},  // a page left behind
      {"[]", std::nullopt},
      {"/a", "[40 0 R /Fit]"},  // the Dests dictionary before the name tree
      {"(t)", "[40 0 R /FitH 5]"},
      {"<< /D [3 0 R /Fit] >>", "[40 0 R /Fit]"},
      {"/d2", "[40 0 R /Fit]"},  // four names, then the array at the fifth level
      {"/d1", std::nullopt},     // one level too many
      {"/none", std::nullopt},
      {"12", std::nullopt},
  };
  for (const Case& k : cases) {
    const auto got = c.map_dest_depth(parse(k.destination), 0);
    if (!k.mapped) {
      EXPECT_FALSE(got) << k.destination;
      continue;
    }
    ASSERT_TRUE(got) << k.destination;
    EXPECT_EQ(*got, parse(*k.mapped)) << k.destination;
  }
}

TEST(Copier, NameTreesAreSearchedToTheirDepthLimitAndOncePerNode) {
  // A chain of nodes, each the only kid of the one above, with the name at the bottom.
  const auto chain = [](int levels, bool twice) {
    std::vector<std::string> objects{"<< /Type /Catalog >>"};
    for (int i = 0; i < levels; ++i) {
      const std::string kid = std::to_string(i + 3) + " 0 R";
      objects.push_back("<< /Kids [" + kid + (twice ? " " + kid : "") + "] >>");
    }
    objects.push_back("<< /Names [(x) 42] >>");
    return open_objects(objects);
  };
  // The leaf sits at depth `levels`: 32 is the last one searched.
  for (const auto& [levels, found] : {std::pair{32, true}, std::pair{33, false}}) {
    Document doc = chain(levels, false);
    const auto got = import::name_tree_lookup(doc, Object(ObjRef{2, 0}), "x", 0);
    EXPECT_EQ(got.has_value(), found) << levels;
    if (got) {
      EXPECT_EQ(*got, Object(42));
    }
  }
  // Every node listed twice: 2^32 paths, answered by searching each node once.
  Document hostile = chain(32, true);
  EXPECT_EQ(import::name_tree_lookup(hostile, Object(ObjRef{2, 0}), "x", 0), Object(42));
  EXPECT_FALSE(import::name_tree_lookup(hostile, Object(ObjRef{2, 0}), "y", 0));
}

TEST(Copier, ValuesNestedBeyondAnyStackAreCopiedHashedAndCompared) {
  constexpr std::size_t kDepth = 100'000;
  Document source = Document::new_empty();
  Document target = Document::new_empty();
  Object deep = nested(kDepth);
  Copier c(source, target);
  Object copy = c.copy_value(deep, std::nullopt);
  const dedupe::Replacements none;
  EXPECT_TRUE(dedupe::eq_obj(deep, copy, target, none));
  folium_crypt::SipHasher13 a, b;
  dedupe::hash_obj(deep, target, none, a);
  dedupe::hash_obj(copy, target, none, b);
  EXPECT_EQ(a.finish(), b.finish());
  EXPECT_FALSE(dedupe::contains_ref(copy, none));
  Object rewritten = dedupe::rewrite(copy, none);
  EXPECT_TRUE(dedupe::eq_obj(rewritten, deep, target, none));
  // One level less is another value.
  Object shallower = nested(kDepth - 1);
  EXPECT_FALSE(dedupe::eq_obj(deep, shallower, target, none));
  std::unordered_set<ObjRef> refs;
  dedupe::collect_resource_refs(target, copy, refs);
  EXPECT_TRUE(refs.empty());
  for (Object* o : {&deep, &copy, &rewritten, &shallower}) dismantle(std::move(*o));
}

}  // namespace
}  // namespace folium_organize::test
