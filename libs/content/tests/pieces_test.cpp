#include <gtest/gtest.h>

#include <string>

#include "folium/content/content.hpp"
#include "folium/testing/tools.hpp"

namespace {

using namespace folium_content;

using folium_testing::bytes_of;

std::vector<std::string> texts(const std::vector<std::vector<std::uint8_t>>& v) {
  std::vector<std::string> out;
  for (const auto& b : v) out.emplace_back(b.begin(), b.end());
  return out;
}

Edit edit(std::size_t start, std::size_t end, std::string_view replacement = {}) {
  return Edit{{start, end}, bytes_of(replacement)};
}

TEST(ContentPieces, JoinAndLookups) {
  const Pieces p = Pieces::join(std::vector{bytes_of("ab"), bytes_of("cd")});
  EXPECT_EQ(std::string(p.joined.begin(), p.joined.end()), "ab\ncd\n");
  EXPECT_EQ(p.ends, (std::vector<std::size_t>{3, 6}));
  EXPECT_EQ(p.range(0), (ByteRange{0, 2}));
  EXPECT_EQ(p.range(1), (ByteRange{3, 5}));
  EXPECT_EQ(p.range(2), (ByteRange{6, 6}));
  const std::pair<std::size_t, std::size_t> owners[] = {{0, 0}, {2, 0}, {3, 1},
                                                        {5, 1}, {6, 1}, {99, 1}};
  for (const auto& [offset, piece] : owners) EXPECT_EQ(p.piece_of(offset), piece) << offset;

  // Borrowed slices join the same way as owned vectors.
  const std::string a = "ab", c = "cd";
  const std::span<const std::uint8_t> views[] = {
      {reinterpret_cast<const std::uint8_t*>(a.data()), a.size()},
      {reinterpret_cast<const std::uint8_t*>(c.data()), c.size()}};
  const Pieces q = Pieces::join(std::span<const std::span<const std::uint8_t>>(views));
  EXPECT_EQ(q.joined, p.joined);
  EXPECT_EQ(q.ends, p.ends);

  const Pieces empty = Pieces::join(std::vector<std::vector<std::uint8_t>>{});
  EXPECT_TRUE(empty.joined.empty());
  EXPECT_TRUE(empty.ends.empty());
  EXPECT_EQ(empty.range(0), (ByteRange{0, 0}));
  EXPECT_EQ(empty.piece_of(5), 0u);
  EXPECT_TRUE(empty.splice(std::vector{edit(0, 0, "x")}).empty());

  // An empty stream in the middle still has its place.
  const Pieces gap = Pieces::join(std::vector{bytes_of("a"), bytes_of(""), bytes_of("b")});
  EXPECT_EQ(gap.ends, (std::vector<std::size_t>{2, 3, 5}));
  EXPECT_EQ(gap.range(1), (ByteRange{2, 2}));
}

TEST(ContentPieces, OperationsAcrossStreams) {
  // An operation split over two streams, as producers sometimes cut them.
  const Pieces p = Pieces::join(std::vector{bytes_of("q 1 0 0"), bytes_of("1 0 0 cm Q")});
  const auto parsed = p.parse();
  ASSERT_EQ(parsed.ops.size(), 3u);
  EXPECT_EQ(parsed.ops[1].operator_, "cm");
  EXPECT_EQ(parsed.ops[1].range, (ByteRange{2, 16}));
  EXPECT_EQ(p.pieces_of(parsed.ops[0]), (std::pair<std::size_t, std::size_t>{0, 0}));
  EXPECT_EQ(p.pieces_of(parsed.ops[1]), (std::pair<std::size_t, std::size_t>{0, 1}));
  EXPECT_EQ(p.pieces_of(parsed.ops[2]), (std::pair<std::size_t, std::size_t>{1, 1}));
  EXPECT_EQ(p.pieces_of(Op::create("x", {})), (std::pair<std::size_t, std::size_t>{0, 0}));
}

TEST(ContentPieces, Splice) {
  const Pieces p = Pieces::join(std::vector{bytes_of("ab"), bytes_of("cd")});
  struct Case {
    std::vector<Edit> edits;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{}, {"ab", "cd"}},
      // A replacement at a stream's start lands in that stream.
      {{edit(3, 3, "X")}, {"ab", "Xcd"}},
      // On the separator: the stream before.
      {{edit(2, 2, "X")}, {"abX", "cd"}},
      // A deletion over the separator removes from both.
      {{edit(1, 4)}, {"a", "d"}},
      {{edit(1, 4, "Y")}, {"aY", "d"}},
      {{edit(0, 1, "A"), edit(4, 5, "D")}, {"Ab", "cD"}},
      // Out of order: the second edit starts at the cursor.
      {{edit(3, 5, "Z"), edit(0, 1, "W")}, {"ab", "ZW"}},
      // End before start deletes nothing; ranges past the end are clamped.
      {{edit(1, 0, "M")}, {"aMb", "cd"}},
      {{edit(4, 100)}, {"ab", "c"}},
      {{edit(50, 60, "E")}, {"ab", "cdE"}},
      {{edit(0, 6, "all")}, {"all", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(p.splice(c.edits)), c.expected);
}

// Editing through the joined text changes exactly the touched operation.
TEST(ContentPieces, ReplaceOneOperation) {
  const Pieces p = Pieces::join(std::vector{bytes_of("q 0 g"), bytes_of("0 0 10 10 re f Q")});
  const auto parsed = p.parse();
  const Op& fill = parsed.ops[1];
  ASSERT_EQ(fill.operator_, "g");
  std::vector<std::uint8_t> repl;
  folium_content::write_op(Op::create("rg", {1, 0, 0}), repl);
  repl.pop_back();  // keep the original separators
  const auto out = p.splice(std::vector{Edit{fill.range, repl}});
  EXPECT_EQ(texts(out), (std::vector<std::string>{"q 1 0 0 rg", "0 0 10 10 re f Q"}));
}

}  // namespace
