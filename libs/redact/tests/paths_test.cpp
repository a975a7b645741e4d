// Painted paths and shadings under marks: removed when inside, painted again under a clip
// that leaves the marks out when crossing, and clipping paths never altered.

#include <gtest/gtest.h>

#include "interp_support.hpp"

namespace {

using namespace interp_test;

// The clip for a mark, as written for a path whose page-space box is `box`.
std::string clip(Rect box, Rect mark) {
  // Whole numbers have to be printed as integers and others with six decimals, to match the stream
  // text character by character.
  const auto n = [](double v) {
    const Object o = folium_redact::interp::number(v);
    return o.as_int() ? std::to_string(*o.as_int()) : std::to_string(*o.as_f64());
  };
  const auto pt = [&](double x, double y, const char* op) {
    return n(x) + " " + n(y) + " " + op + "\n";
  };
  // The outer contour lies 10 beyond the path's box on each side, so the clip's own edge does not
  // cut the path.
  const Rect o{box.x0 - 10, box.y0 - 10, box.x1 + 10, box.y1 + 10};
  // Two closed contours under the even-odd rule W*: a point inside the mark is within both and so
  // is left out, while a point inside the outer box alone is kept. The n ends the path without
  // painting it.
  return pt(o.x0, o.y0, "m") + pt(o.x1, o.y0, "l") + pt(o.x1, o.y1, "l") + pt(o.x0, o.y1, "l") +
         "h\n" + pt(mark.x0, mark.y0, "m") + pt(mark.x0, mark.y1, "l") +
         pt(mark.x1, mark.y1, "l") + pt(mark.x1, mark.y0, "l") + "h\nW*\nn\n";
}

TEST(Paths, EachPaintedPathIsKeptRemovedOrClipped) {
  const Rect big{0, 0, 100, 100};
  const Rect a{50, 50, 150, 150}, b{-20, 40, 10, 60};
  // In `written`, "=" stands for content left as it was. A path counts as inside when the mark
  // grown by 0.01 holds it: 20.005 - 0.01 is below 20 and 24.995 + 0.01 is above 25. A removed
  // path that also clips is written again with W and n, since later content depends on that clip.
  // When it crosses, that second copy comes after Q, because a clip set between q and Q would be
  // lost. Curves are judged by their control points: the one here peaks at 75, below the mark's
  // 80, but its points reach 100, so it is clipped.
  struct Row {
    const char* what;
    std::string content;
    std::vector<Rect> marks;
    std::string written;
    std::size_t removed, clipped;
  } rows[] = {
      {"a rectangle touching a mark along an edge", "10 10 10 10 re f", {{20, 10, 30, 20}}, "=", 0,
       0},
      {"a rectangle inside a mark grown by 0.01", "20 20 5 5 re f",
       {{20.005, 20.005, 24.995, 24.995}}, "", 1, 0},
      {"a rectangle crossing a mark", "0 0 100 100 re f", {a},
       "q\n" + clip(big, a) + "0 0 100 100 re\nf\nQ\n", 0, 1},
      {"a rectangle crossing two marks", "0 0 100 100 re f", {a, b},
       "q\n" + clip(big, a) + clip(big, b) + "0 0 100 100 re\nf\nQ\n", 0, 1},
      {"a clipping path inside a mark", "20 20 5 5 re W n", {{0, 0, 100, 100}}, "=", 0, 0},
      {"a clip that also fills, inside a mark", "20 20 5 5 re W f", {{0, 0, 100, 100}},
       "20 20 5 5 re\nW\nn\n", 1, 0},
      {"a clip that also fills, crossing a mark", "0 0 100 100 re W f", {a},
       "q\n" + clip(big, a) + "0 0 100 100 re\nf\nQ\n0 0 100 100 re\nW\nn\n", 0, 1},
      {"a horizontal line across a mark", "0 50 m 100 50 l S", {{40, 40, 60, 60}}, "=", 0, 0},
      {"a line whose stroke only reaches a mark", "0 50 m 100 50 l 0 58 m 100 58 l S",
       {{40, 59, 60, 70}}, "=", 0, 0},
      {"a curve whose control points reach a mark", "0 0 m 50 100 60 100 100 0 c S",
       {{40, 80, 70, 120}},
       "q\n" + clip({0, 0, 100, 100}, {40, 80, 70, 120}) + "0 0 m\n50 100 60 100 100 0 c\nS\nQ\n",
       0, 1},
      {"a path left unpainted before another operation", "0 0 m 100 100 l 1 g", {{0, 0, 200, 200}},
       "=", 0, 0},
      {"a crossing path under a matrix that cannot be inverted",
       "1 1 1 1 0 0 cm 0 0 100 100 re f", {{50, 50, 300, 300}}, "1 1 1 1 0 0 cm\n", 0, 1},
      {"a crossing clip and fill under a matrix that cannot be inverted",
       "1 1 1 1 0 0 cm 0 0 100 100 re W f", {{50, 50, 300, 300}},
       "1 1 1 1 0 0 cm\n0 0 100 100 re\nW\nn\n", 0, 1},
      {"a path with unreadable operands", "0 0 /x re f", {{0, 0, 200, 200}}, "=", 0, 0},
  };
  for (const auto& row : rows) {
    const auto w = walk(row.content, row.marks);
    EXPECT_EQ(w.stream(), row.written) << row.what;
    EXPECT_EQ(w.tally.paths_removed, row.removed) << row.what;
    EXPECT_EQ(w.tally.paths_clipped, row.clipped) << row.what;
    // A counting run over the same content must not rewrite any of it.
    const auto counted = walk(row.content, row.marks, {.count_only = true});
    EXPECT_EQ(counted.stream(), "=") << row.what;
  }
}

TEST(Paths, ShadingsAreWrappedInTheMarksClip) {
  // A shading has no path to take a box from, so the outer contour is made from this very large
  // one, grown by the usual 10.
  constexpr double far = 1000000;
  const Rect mark{10, 10, 20, 20};
  EXPECT_EQ(walk("/Sh0 sh", {mark}).stream(),
            "q\n" + clip({-far, -far, far, far}, mark) + "/Sh0 sh\nQ\n");
  // The q and Q are written even when there are no marks to leave out.
  EXPECT_EQ(walk("/Sh0 sh", {}).stream(), "q\n/Sh0 sh\nQ\n");
  EXPECT_EQ(walk("/Sh0 sh", {mark}, {.count_only = true}).stream(), "=");
  EXPECT_EQ(walk("0 0 0 0 0 0 cm /Sh0 sh", {mark}).stream(), "=");
}

TEST(Paths, TheClipIsInTheUserSpaceOfTheMatrix) {
  // Maps x to 2x + 100 and y to 2y, so the clip has to go through the inverse. The page box grown
  // by 10 starts at (90, -10), which is (-5, -5) in user space, and the mark's corner (110, 10)
  // becomes (5, 5).
  const folium_content::Matrix scaled{2, 0, 0, 2, 100, 0};
  const auto ops = folium_redact::interp::clip_out(std::vector<Rect>{{110, 10, 120, 20}}, scaled,
                                                   Rect{100, 0, 140, 40});
  ASSERT_TRUE(ops);
  // Each contour takes a move, three lines and a close, which makes ten operations for the two; W*
  // and n follow. Index 5 is therefore the move that starts the mark's contour.
  ASSERT_EQ(ops->size(), 12u);
  // The outer corner (90, -10) and the mark's corner (110, 10) in user space.
  EXPECT_EQ((*ops)[0].operands, (std::vector<Object>{Object(std::int64_t{-5}), Object(std::int64_t{-5})}));
  EXPECT_EQ((*ops)[5].operands, (std::vector<Object>{Object(std::int64_t{5}), Object(std::int64_t{5})}));
  EXPECT_EQ((*ops)[10].operator_, "W*");
  // A mark that misses the box gives an empty list, meaning no clip is needed. That differs from
  // the missing value below, which means the matrix has no inverse and no clip can be written.
  EXPECT_TRUE(folium_redact::interp::clip_out(std::vector<Rect>{{500, 500, 600, 600}}, scaled,
                                              Rect{100, 0, 140, 40})
                  ->empty());
  EXPECT_FALSE(folium_redact::interp::clip_out(std::vector<Rect>{{0, 0, 1, 1}},
                                               folium_content::Matrix{0, 0, 0, 0, 0, 0},
                                               Rect{0, 0, 1, 1}));
}

}  // namespace
