// Resource de-duplication: which objects are twins, which twin is kept, the freed numbers,
// and a document whose every reference still leads to a live object.

#include <gtest/gtest.h>

#include "tests/fixtures.hpp"
#include "folium/organize/dedupe.hpp"

namespace folium_organize::test {
namespace {

using dedupe::dedupe_resources;

std::vector<ObjRef> refs_from(std::uint32_t first, std::uint32_t last) {
  std::vector<ObjRef> out;
  for (std::uint32_t n = first; n <= last; ++n) out.push_back({n, 0});
  return out;
}

// Every reference anywhere in the document (trailer included) names a live object.
void expect_all_references_live(const Document& doc) {
  std::set<std::uint32_t> live;
  for (std::uint32_t n : doc.object_numbers()) live.insert(n);
  std::vector<const Object*> stack;
  std::vector<std::shared_ptr<const Object>> held;
  for (std::uint32_t n : live) {
    held.push_back(doc.get(n));
    stack.push_back(held.back().get());
  }
  while (!stack.empty()) {
    const Object* o = stack.back();
    stack.pop_back();
    if (const auto r = o->as_ref()) {
      EXPECT_TRUE(live.contains(r->num)) << "a reference to freed " << r->num;
    } else if (const auto* a = o->as_array()) {
      for (const Object& i : *a) stack.push_back(&i);
    } else if (const auto* d = o->as_dict()) {
      for (const auto& [k, v] : *d) stack.push_back(&v);
    } else if (const auto* s = o->as_stream()) {
      for (const auto& [k, v] : s->dict) stack.push_back(&v);
    }
  }
}

TEST(Dedupe, TwinsAreFoundByStructure) {
  struct Case {
    std::string left, right;
    bool merged;
  };
  const Case cases[] = {
      {"<< /Type /Font /Subtype /Type1 /BaseFont /A >>",
       "<< /BaseFont /A /Type /Font /Subtype /Type1 >>", true},  // key order
      {"<< /Type /Font /BaseFont /A >>", "<< /Type /Font /BaseFont /B >>", false},
      {"<< /Length 3 >>\nstream\nabc\nendstream", "<< /Length 3 >>\nstream\nabc\nendstream", true},
      // The same pixels under other filters, or other bytes, stay apart.
      {"<< /Length 6 /Filter /ASCIIHexDecode >>\nstream\n616263\nendstream",
       "<< /Length 3 >>\nstream\nabc\nendstream", false},
      {"<< /Length 3 >>\nstream\nabc\nendstream", "<< /Length 3 >>\nstream\nabd\nendstream", false},
      // An indirect Length equals the direct one.
      {"<< /Length 5 0 R >>\nstream\nabc\nendstream", "<< /Length 3 >>\nstream\nabc\nendstream", true},
      {"[/ICCBased 1 0 R]", "[/ICCBased 1 0 R]", true},
      {"<< /FunctionType 2 /C0 [0] /C1 [1] /N 1 >>", "<< /FunctionType 2 /C0 [0] /C1 [1] /N 1 >>", true},
      {"<< /FunctionType 2 /N 1 >>", "<< /FunctionType 2 /N 1.0 >>", false},
      // Not resources: two equal plain dictionaries stay.
      {"<< /Plain 1 >>", "<< /Plain 1 >>", false},
  };
  for (const Case& k : cases) {
    Document doc = open_objects({"<< /Type /Catalog >>", k.left, k.right, "<< /Use [2 0 R 3 0 R] >>", "3"});
    EXPECT_EQ(dedupe_resources(doc, refs_from(2, 4), false), k.merged ? 1u : 0u) << k.left;
    if (k.merged) {
      EXPECT_TRUE(doc.get(3)->is_null()) << k.left;
      EXPECT_EQ(*dict_at(doc, 4).get("Use"), Object(Array{Object(ObjRef{2, 0}), Object(ObjRef{2, 0})}));
    }
  }
  Document doc = open_objects({"<< /Type /Catalog >>"});
  EXPECT_EQ(dedupe_resources(doc, {}, true), 0u);
}

TEST(Dedupe, FontsWithTwinDescriptorsAndFilesEndAsOneOfEach) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // Two pages, each with its own font, descriptor and font file, all equal.
  auto objects = flat_objects(2, "/MediaBox [0 0 612 792]");
  objects[2] = "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F 5 0 R >> >> >>";
  objects[3] = "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F 8 0 R >> >> >>";
  for (int i = 0; i < 2; ++i) {
    const int base = 5 + 3 * i;
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /X /FontDescriptor " +
                      std::to_string(base + 1) + " 0 R >>");
    objects.push_back("<< /Type /FontDescriptor /FontName /X /FontFile " +
                      std::to_string(base + 2) + " 0 R >>");
    objects.push_back("<< /Length 4 >>\nstream\nfont\nendstream");
  }
  Document doc = open_objects(objects);
  EXPECT_EQ(dedupe_resources(doc, refs_from(1, 10), false), 3u);
  for (std::uint32_t n : {8u, 9u, 10u}) EXPECT_TRUE(doc.get(n)->is_null()) << n;
  const Dict page = dict_at(doc, 4);
  EXPECT_EQ(page.get("Resources")->as_dict()->get("Font")->as_dict()->reference("F"),
            (ObjRef{5, 0}));
  expect_all_references_live(doc);
  const Judged judged = judge(doc);
  EXPECT_TRUE(judged.checked) << judged.report;
}

TEST(Dedupe, AnExistingTwinIsKeptEvenWithTheHigherNumber) {
  // Object 3 (listed, lower) and 5 (existing) are the same font; 4 uses 3.
  Document doc = open_objects({"<< /Type /Catalog /Pages 2 0 R >>",
                               "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
                               "<< /Type /Font /BaseFont /Y >>",
                               "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F 3 0 R >> >> >>",
                               "<< /Type /Font /BaseFont /Y >>"});
  EXPECT_EQ(dedupe_resources(doc, std::vector<ObjRef>{{3, 0}, {4, 0}}, true), 1u);
  EXPECT_TRUE(doc.get(3)->is_null());
  EXPECT_EQ(doc.generation(3), 1);
  EXPECT_FALSE(doc.get(5)->is_null());
  EXPECT_EQ(dict_at(doc, 4).get("Resources")->as_dict()->get("Font")->as_dict()->reference("F"),
            (ObjRef{5, 0}));
  expect_all_references_live(doc);
}

TEST(Dedupe, AFreedNumberAtTheLastGenerationStaysThere) {
  Document doc = open_objects({"<< /Type /Catalog >>", "<< /Type /Font /BaseFont /Z >>"});
  doc.set(3, 65535, Object(*doc.get(2)));
  EXPECT_EQ(dedupe_resources(doc, std::vector<ObjRef>{{2, 0}, {3, 65535}}, false), 1u);
  EXPECT_EQ(doc.generation(3), 65535);
}

TEST(Dedupe, AChainLongerThanTheLastPassLeavesEveryReferenceLive) {
  // Nested colour spaces twice over: each level differs from its twin only by the level
  // below, so every pass merges one more level; 20 levels outlast the 16 passes.
  constexpr int kLevels = 20;
  std::vector<std::string> objects{"<< /Type /Catalog /Use [2 0 R " +
                                   std::to_string(2 + kLevels) + " 0 R] >>"};
  for (int copy = 0; copy < 2; ++copy)
    for (int level = 0; level < kLevels; ++level) {
      const int me = 2 + copy * kLevels + level;
      // Each level names the next one of the same copy; copy 1 is listed in reverse order
      // of merging, so a level's twin is only found after the level below merged.
      objects.push_back(level + 1 < kLevels
                            ? "[/Indexed " + std::to_string(me + 1) + " 0 R 1 (x)]"
                            : std::string("[/Indexed /DeviceRGB 1 (x)]"));
    }
  Document doc = open_objects(objects);
  const std::size_t freed = dedupe_resources(doc, refs_from(1, 1 + 2 * kLevels), false);
  EXPECT_GE(freed, 16u);
  EXPECT_LE(freed, std::size_t{kLevels});
  expect_all_references_live(doc);
}

}  // namespace
}  // namespace folium_organize::test
