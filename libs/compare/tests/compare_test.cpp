// Word hashing, the word diff, changes and their sides, the report and image regions.

#include <gtest/gtest.h>

#include <folium/compare/compare.hpp>

#include <string>
#include <vector>

namespace {

using namespace folium_compare;

// Words on one line of page 0, 10 units wide, 8 apart, 12 high.
std::vector<Word> line(const std::vector<std::string>& texts, std::uint32_t page = 0) {
  std::vector<Word> out;
  double x = 0;
  for (const auto& t : texts) {
    out.push_back({t, page, {x, 700, x + 10, 712}});
    x += 18;
  }
  return out;
}

std::vector<std::string> numbered(const std::string& prefix, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

std::vector<Op> diff_of(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::uint64_t> ha, hb;
  for (const auto& w : a) ha.push_back(hash(w));
  for (const auto& w : b) hb.push_back(hash(w));
  std::vector<Op> ops;
  diff(ha, hb, ops, 0);
  return ops;
}

TEST(Hash, MatchesSipHash13WithZeroKeysOverTheWordAndFF) {
  // Values of the reference SipHash-1-3 (keys 0) over the UTF-8 bytes and 0xFF.
  const std::vector<std::pair<std::string, std::uint64_t>> cases = {
      {"", 0x30406ea523c53defULL},
      {"a", 0x719b50b9a4f0e9f3ULL},
      {"hello", 0xe037876b880b8ed9ULL},
      {"abcdefg", 0x2295ef44bd078ae9ULL},
      {"abcdefgh", 0x5cd7657fa7f96c16ULL},
      {"\xc3\x9c"
       "berpr\xc3\xbc"
       "fung",
       0x3cfc2452e707413dULL},
      {"0123456789abcdef", 0x3cdd3ee8e7c8d0cbULL},
  };
  for (const auto& [text, expect] : cases) EXPECT_EQ(hash(text), expect) << text;
}

// Applying a script must rebuild both lists: its equal ops pair equal words.
void expect_valid_script(const std::vector<std::string>& a, const std::vector<std::string>& b,
                         const std::vector<Op>& ops) {
  std::size_t i = 0, j = 0;
  for (Op op : ops) {
    if (op == Op::Equal) {
      ASSERT_LT(i, a.size());
      ASSERT_LT(j, b.size());
      ASSERT_EQ(a[i], b[j]);
      ++i, ++j;
    } else if (op == Op::Delete) {
      ++i;
    } else {
      ++j;
    }
  }
  EXPECT_EQ(i, a.size());
  EXPECT_EQ(j, b.size());
}

TEST(Diff, SmallScriptsAreShortestAndPutDeletesFirst) {
  using O = Op;
  const O E = O::Equal, D = O::Delete, I = O::Insert;
  struct Case {
    std::vector<std::string> a, b;
    std::vector<Op> ops;
  };
  const std::vector<Case> cases = {
      {{}, {}, {}},
      {{"a", "b", "c"}, {"a", "b", "c"}, {E, E, E}},
      {{"a", "b", "c"}, {"a", "x", "c"}, {E, D, I, E}},
      {{"a", "b", "c"}, {"a", "c"}, {E, D, E}},
      {{"a", "b"}, {"a", "b", "c"}, {E, E, I}},
      {{}, {"x", "y"}, {I, I}},
      {{"x", "y"}, {}, {D, D}},
      {{"a", "b", "c", "d"}, {"x", "b", "y", "d"}, {D, I, E, D, I, E}},
      {{"p", "q"}, {"q", "p"}, {D, E, I}},
  };
  for (const auto& c : cases) {
    auto ops = diff_of(c.a, c.b);
    EXPECT_EQ(ops, c.ops);
    expect_valid_script(c.a, c.b, ops);
  }
}

TEST(Diff, MyersFindsAShortestScriptOnAMixedMiddle) {
  const std::vector<std::string> a = {"a", "b", "c", "a", "b", "b", "a"};
  const std::vector<std::string> b = {"c", "b", "a", "b", "a", "c"};
  auto ops = diff_of(a, b);
  expect_valid_script(a, b, ops);
  // The classic example has an edit distance of 5.
  EXPECT_EQ(std::count_if(ops.begin(), ops.end(), [](Op o) { return o != Op::Equal; }), 5);
}

TEST(Diff, TheMyersLimitIsThreeThousandWordsInAll) {
  // 1500 + 1500 different words still run through Myers' algorithm; one more word makes
  // the middle large, and without a shared word it becomes one block.
  for (std::size_t extra : {0u, 1u}) {
    const auto a = numbered("a", 1500 + extra);
    const auto b = numbered("b", 1500);
    auto ops = diff_of(a, b);
    expect_valid_script(a, b, ops);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), Op::Delete),
              static_cast<std::ptrdiff_t>(1500 + extra));
    EXPECT_EQ(std::count(ops.begin(), ops.end(), Op::Insert), 1500);
  }
}

TEST(Diff, LargeMiddlesWithoutUniqueWordsBecomeOneBlock) {
  // Every word occurs twice on its side, so none is unique to both.
  std::vector<std::string> a, b;
  for (int i = 0; i < 2000; ++i) a.push_back("old" + std::to_string(i / 2));
  for (int i = 0; i < 2000; ++i) b.push_back("new" + std::to_string(i / 2));
  a.insert(a.begin(), "start");
  b.insert(b.begin(), "start");
  auto ops = diff_of(a, b);
  ASSERT_EQ(ops.size(), 4001u);
  EXPECT_EQ(ops[0], Op::Equal);
  for (std::size_t k = 1; k <= 2000; ++k) ASSERT_EQ(ops[k], Op::Delete) << k;
  for (std::size_t k = 2001; k <= 4000; ++k) ASSERT_EQ(ops[k], Op::Insert) << k;
}

TEST(Diff, LargeMiddlesAreCutAtUniqueWords) {
  // 5000 words, three replaced far apart: the middle is over the Myers limit, and the
  // anchors bring it down to exactly the three replacements.
  auto a = numbered("w", 5000);
  auto b = a;
  b[10] = "x10";
  b[2500] = "x2500";
  b[4990] = "x4990";
  auto ops = diff_of(a, b);
  expect_valid_script(a, b, ops);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), Op::Delete), 3);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), Op::Insert), 3);

  auto c = compare(line(a), line(b));
  ASSERT_EQ(c.changes.size(), 3u);
  EXPECT_EQ(c.changes[1].old_side.text, "w2500");
  EXPECT_EQ(c.changes[1].new_side.text, "x2500");
  for (const auto& ch : c.changes) EXPECT_EQ(ch.kind, ChangeKind::Replaced);
}

TEST(Diff, DepthNineStopsCuttingAtAnchors) {
  // At the depth limit, a large middle is one block even when it has unique words.
  auto a = numbered("a", 1600);
  auto b = numbered("a", 1600);
  b[0] = "changed";
  b.back() = "changed too";
  std::vector<std::uint64_t> ha, hb;
  for (const auto& w : a) ha.push_back(hash(w));
  for (const auto& w : b) hb.push_back(hash(w));
  std::vector<Op> ops;
  diff(ha, hb, ops, 9);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), Op::Delete), 1600);
  std::vector<Op> shallow;
  diff(ha, hb, shallow, 8);
  EXPECT_EQ(std::count(shallow.begin(), shallow.end(), Op::Delete), 2);
}

TEST(Compare, ChangeKindsSidesAndAnchors) {
  {
    auto c = compare(line({"a", "b", "c"}), line({"a", "b", "c"}));
    EXPECT_TRUE(c.changes.empty());
    EXPECT_EQ(c.old_word_count, 3u);
  }
  {
    auto c = compare(line({"a", "b", "c"}), line({"a", "x", "c"}));
    ASSERT_EQ(c.changes.size(), 1u);
    EXPECT_EQ(c.changes[0].kind, ChangeKind::Replaced);
    EXPECT_EQ(c.changes[0].old_side.text, "b");
    EXPECT_EQ(c.changes[0].new_side.text, "x");
    EXPECT_FALSE(c.changes[0].old_side.anchor);
  }
  {
    auto oldw = line({"a", "b", "c"});
    auto neww = line({"a", "c"});
    auto c = compare(oldw, neww);
    ASSERT_EQ(c.changes.size(), 1u);
    const auto& ch = c.changes[0];
    EXPECT_EQ(ch.kind, ChangeKind::Deleted);
    EXPECT_EQ(ch.new_side.text, "");
    EXPECT_TRUE(ch.new_side.rects.empty());
    ASSERT_TRUE(ch.new_side.anchor);
    EXPECT_EQ(*ch.new_side.anchor, neww[1].rect);  // the word c
    EXPECT_EQ(ch.old_side.rects, std::vector<Rect>{oldw[1].rect});
  }
  {
    auto oldw = line({"a", "b"});
    auto neww = line({"a", "b", "z"}, 0);
    neww[2].page = 1;
    auto c = compare(oldw, neww);
    ASSERT_EQ(c.changes.size(), 1u);
    EXPECT_EQ(c.changes[0].kind, ChangeKind::Inserted);
    ASSERT_TRUE(c.changes[0].old_side.anchor);
    EXPECT_EQ(*c.changes[0].old_side.anchor, oldw[1].rect);  // the old last word
    EXPECT_EQ(c.changes[0].new_side.page, 1u);
  }
  {
    // Everything new in a document that had no words: no anchor, page 0.
    auto c = compare({}, line({"q"}, 4));
    ASSERT_EQ(c.changes.size(), 1u);
    EXPECT_FALSE(c.changes[0].old_side.anchor);
    EXPECT_EQ(c.changes[0].old_side.page, 0u);
    EXPECT_EQ(c.changes[0].new_side.page, 4u);
  }
}

// A page added at the end after a changed last line, and a page taken away in the middle:
// each page's words are a change of their own, and no side's boxes lie on another page.
TEST(Compare, AddedAndRemovedPagesAreChangesOfTheirOwn) {
  struct Case {
    const char* what;
    std::vector<Word> old_words, new_words;
    std::vector<ChangeKind> kinds;
    std::vector<std::uint32_t> new_pages;
    std::vector<std::string> new_texts;
  };
  const auto join = [](std::vector<Word> a, const std::vector<Word>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<Case> cases = {
      {"a page added after a changed last word",
       join(line({"a", "b", "end"}, 2), {}),
       join(line({"a", "b", "END"}, 2), line({"fresh", "page", "four"}, 3)),
       {ChangeKind::Replaced, ChangeKind::Inserted},
       {2, 3},
       {"END", "fresh page four"}},
      {"a page added at the end of identical text",
       line({"a", "b"}, 0),
       join(line({"a", "b"}, 0), line({"more"}, 1)),
       {ChangeKind::Inserted},
       {1},
       {"more"}},
      {"a page taken away in the middle",
       join(join(line({"one"}, 0), line({"gone", "words"}, 1)), line({"three"}, 2)),
       join(line({"one"}, 0), line({"three"}, 1)),
       {ChangeKind::Deleted},
       {1},
       {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = compare(c.old_words, c.new_words);
    std::vector<ChangeKind> kinds;
    std::vector<std::uint32_t> pages;
    std::vector<std::string> texts;
    for (const Change& ch : found.changes) {
      kinds.push_back(ch.kind);
      pages.push_back(ch.new_side.page);
      texts.push_back(ch.new_side.text);
      // Every box of a side is one of that side's page's words.
      for (const Rect& r : ch.new_side.rects) EXPECT_EQ(r.y0, 700);
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(pages, c.new_pages);
    EXPECT_EQ(texts, c.new_texts);
  }
}

std::uint64_t colliding_hash(std::string_view text) {
  return text == "b" || text == "x" ? 42 : hash(text);
}

TEST(Compare, WordsWithCollidingHashesStillCountAsChanged) {
  auto c = compare(line({"a", "b", "c"}), line({"a", "x", "c"}), &colliding_hash);
  ASSERT_EQ(c.changes.size(), 1u);
  EXPECT_EQ(c.changes[0].kind, ChangeKind::Replaced);
  EXPECT_EQ(c.changes[0].new_side.text, "x");

  // Also in the prefix, the suffix and the anchor counts of a large middle.
  auto a = numbered("w", 4000);
  auto b = a;
  a[0] = "b";
  b[0] = "x";
  a[3999] = "b";
  b[3999] = "x";
  a[2000] = "b";
  b[2000] = "x";
  b[1000] = "changed";
  auto big = compare(line(a), line(b), &colliding_hash);
  EXPECT_EQ(big.count(ChangeKind::Replaced), 4u);
}

TEST(Side, LineBoxesFollowTheThreeRules) {
  struct Case {
    std::vector<Rect> words;
    std::vector<Rect> boxes;
  };
  const std::vector<Case> cases = {
      // Close on one line: one box.
      {{{0, 0, 10, 10}, {12, 0, 20, 10}}, {{0, 0, 20, 10}}},
      // Baselines 5 or more apart (0.5 x height 10): a new box.
      {{{0, 0, 10, 10}, {12, 5, 20, 15}}, {{0, 0, 10, 10}, {12, 5, 20, 15}}},
      {{{0, 0, 10, 10}, {12, 4.9, 20, 14.9}}, {{0, 0, 20, 14.9}}},
      // A gap of 20 (2 x height) or more: a new box; just under joins.
      {{{0, 0, 10, 10}, {30, 0, 40, 10}}, {{0, 0, 10, 10}, {30, 0, 40, 10}}},
      {{{0, 0, 10, 10}, {29.9, 0, 40, 10}}, {{0, 0, 40, 10}}},
      // Tiny words: the gap allowance is at least 8.
      {{{0, 0, 1, 1}, {8.9, 0, 9, 1}}, {{0, 0, 9, 1}}},
      // Running back left of the box (wrapped line): a new box; 1 unit back still joins.
      {{{10, 0, 20, 10}, {9, 0, 9.5, 10}}, {{9, 0, 20, 10}}},
      {{{10, 0, 20, 10}, {8, 0, 9, 10}}, {{10, 0, 20, 10}, {8, 0, 9, 10}}},
  };
  for (const auto& c : cases) {
    std::vector<Word> words;
    for (const auto& r : c.words) words.push_back({"w", 0, r});
    auto s = side(words, nullptr);
    EXPECT_EQ(s.rects, c.boxes);
    EXPECT_FALSE(s.anchor);
  }
  const Word anchor{"z", 3, {1, 2, 3, 4}};
  auto empty = side({}, &anchor);
  EXPECT_EQ(empty.text, "");
  EXPECT_EQ(empty.page, 3u);
  ASSERT_TRUE(empty.anchor);
  EXPECT_EQ(*empty.anchor, anchor.rect);
  auto words = line({"one", "two"}, 2);
  auto with_words = side(words, &anchor);
  EXPECT_FALSE(with_words.anchor);
  EXPECT_EQ(with_words.page, 2u);
  EXPECT_EQ(with_words.text, "one two");
}

TEST(Report, ListsChangesOrSaysTheTextIsIdentical) {
  auto c = compare(line({"a", "b", "c"}), line({"a", "x", "c"}));
  EXPECT_EQ(report(c, "A", "B"),
            "Compare Report\n\nOld file: A\nNew file: B\n\n1 changes: 1 replaced, 0 inserted, 0 "
            "deleted.\n\n"
            "1. Replaced (old page 1, new page 1)\n   Old: b\n   New: x\n");
  auto same = compare(line({"a"}), line({"a"}));
  EXPECT_EQ(report(same, "A", "B"),
            "Compare Report\n\nOld file: A\nNew file: B\n\n0 changes: 0 replaced, 0 inserted, 0 "
            "deleted.\n"
            "\nThe documents' text is identical.\n");
  auto del = compare(line({"a", "b"}, 1), line({"a"}, 1));
  EXPECT_EQ(report(del, "A", "B"),
            "Compare Report\n\nOld file: A\nNew file: B\n\n1 changes: 0 replaced, 0 inserted, 1 "
            "deleted.\n\n"
            "1. Deleted (old page 2, new page 2)\n   Old: b\n");
}

// The differences in what the pages show follow the words', numbered after them, with their
// count under the words'; the report's words go through the translation given, the words
// and names of the documents never do.
TEST(Report, ListsVisualDifferencesAfterTheWordsInTheWordsGiven) {
  auto c = compare(line({"a", "b", "c"}), line({"a", "x", "c"}));
  const std::vector<std::uint32_t> pages{0, 2};
  EXPECT_EQ(report(c, "A", "B", pages),
            "Compare Report\n\nOld file: A\nNew file: B\n\n1 changes: 1 replaced, 0 inserted, 0 "
            "deleted.\n2 differences in what the pages show.\n\n"
            "1. Replaced (old page 1, new page 1)\n   Old: b\n   New: x\n"
            "\n2. What the page shows differs (new page 1)\n"
            "\n3. What the page shows differs (new page 3)\n");
  const folium_feature::Translate upper = [](std::string_view english) -> std::string_view {
    if (english == "Replaced") return "SUBSTITUÍDO";
    if (english == "Old: {text}") return "ANTES: {text}";
    if (english == "The documents' text is identical.") return "IGUAL.";
    return english;
  };
  const std::string said = report(c, "Replaced", "B", pages, upper);
  EXPECT_NE(said.find("1. SUBSTITUÍDO (old page 1"), std::string::npos) << said;
  EXPECT_NE(said.find("ANTES: b\n"), std::string::npos) << said;
  EXPECT_NE(said.find("Old file: Replaced\n"), std::string::npos) << said;
  EXPECT_TRUE(report(compare(line({"a"}), line({"a"})), "A", "B", {}, upper).ends_with("\nIGUAL.\n"));
}

struct Pixels {
  std::uint32_t w, h;
  std::vector<std::uint8_t> px;
  Pixels(std::uint32_t w_, std::uint32_t h_, std::uint8_t v = 200)
      : w(w_), h(h_), px(std::size_t{w_} * h_ * 4, v) {}
  void set(std::uint32_t x, std::uint32_t y, std::uint8_t r) {
    px[(std::size_t{y} * w + x) * 4] = r;
  }
  Image image() const { return {w, h, px}; }
};

TEST(Visual, RegionsOfDifferingCells) {
  Pixels a(100, 50);
  EXPECT_TRUE(visual_regions(a.image(), a.image(), 0).empty());

  Pixels one = a;
  one.set(13, 21, 0);
  EXPECT_EQ(visual_regions(a.image(), one.image(), 10), (std::vector<Region>{{8, 16, 16, 24}}));

  Pixels sixteen = a;  // cells 0 and 2: one cell between them
  sixteen.set(2, 2, 0);
  sixteen.set(18, 2, 0);
  EXPECT_EQ(visual_regions(a.image(), sixteen.image(), 10), (std::vector<Region>{{0, 0, 24, 8}}));

  Pixels twentyfour = a;  // cells 0 and 3
  twentyfour.set(2, 2, 0);
  twentyfour.set(26, 2, 0);
  EXPECT_EQ(visual_regions(a.image(), twentyfour.image(), 10),
            (std::vector<Region>{{0, 0, 8, 8}, {24, 0, 32, 8}}));

  // The last cells are clipped to the image.
  Pixels corner = a;
  corner.set(99, 49, 0);
  EXPECT_EQ(visual_regions(a.image(), corner.image(), 10),
            (std::vector<Region>{{96, 48, 100, 50}}));
}

TEST(Visual, ThresholdAlphaAndSizes) {
  Pixels a(16, 16, 100);
  Pixels b = a;
  for (auto& v : b.px) v = 110;  // every channel 10 apart, alpha too
  EXPECT_TRUE(visual_regions(a.image(), b.image(), 10).empty());
  EXPECT_EQ(visual_regions(a.image(), b.image(), 9).size(), 1u);

  Pixels alpha = a;
  for (std::size_t i = 3; i < alpha.px.size(); i += 4) alpha.px[i] = 0;
  EXPECT_TRUE(visual_regions(a.image(), alpha.image(), 0).empty());

  // B at twice the size pairs by relative position: a change at B's (20, 20) is A's (10, 10).
  Pixels big(32, 32, 100);
  EXPECT_TRUE(visual_regions(a.image(), big.image(), 0).empty());
  big.set(20, 20, 0);
  EXPECT_EQ(visual_regions(a.image(), big.image(), 0), (std::vector<Region>{{8, 8, 16, 16}}));

  // Empty images and short buffers never read beyond their pixels.
  Pixels none(0, 10);
  EXPECT_TRUE(visual_regions(none.image(), a.image(), 0).empty());
  EXPECT_TRUE(visual_regions(a.image(), none.image(), 0).empty());
  Image short_b{16, 16, std::span<const std::uint8_t>(b.px).first(16 * 4)};
  EXPECT_EQ(visual_regions(a.image(), short_b, 0), (std::vector<Region>{{0, 0, 16, 8}}));
}

}  // namespace
