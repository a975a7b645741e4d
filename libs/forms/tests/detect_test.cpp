// Field detection: the shapes a page paints, the proposals made from words and shapes,
// their order and names, and the labels they are named after.

#include "folium/forms/detect.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_fixture.hpp"

namespace folium_forms::detect {
namespace {

using Line = std::array<double, 4>;

std::string stream(const std::string& data, const std::string& extra = "") {
  return folium_testing::stream_object(data, "", extra);
}

// A one-page document whose /Contents is `contents`, with `more` objects from 4 on.
folium_cos::document::Document page_with(const std::string& contents,
                                         const std::vector<std::string>& more) {
  // An object's number is its place in this list, counted from 1, so the references 2 0 R and 3 0
  // R hold only while these three entries stay first and in this order. That is also why callers
  // write 4 0 R for the first object they pass in `more`.
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + contents + " >>"};
  objects.insert(objects.end(), more.begin(), more.end());
  return forms_fixture::open_pdf(folium_testing::write_pdf(objects));
}

// The content becomes object 4, the first one after the page, and 0 picks the first page, as pages
// are counted from zero.
Shapes shapes_of(const std::string& content) { return page_shapes(page_with("4 0 R", {stream(content)}), 0); }

TEST(PageShapes, OperatorsMakeBoxesAndLinesOnlyOncePainted) {
  const struct {
    const char* content;
    // Corners are left, bottom, right, top whatever the signs in the content: 10 10 -5 -5 re
    // becomes {5, 5, 10, 10}. The transform is already applied, so 0 0 5 5 under a scale of 2 and
    // a shift of 10 gives {10, 10, 20, 20}.
    std::vector<Rect> boxes;
    // Left end first, even when the path is drawn from right to left. Joined segments stay
    // separate entries, as the row through 0, 50 and 120 shows.
    std::vector<Line> lines;
  } rows[] = {
      {"0 0 10 10 re f", {{0, 0, 10, 10}}, {}},
      {"10 10 -5 -5 re S", {{5, 5, 10, 10}}, {}},
      {"0 0 10 14 re B*", {{0, 0, 10, 14}}, {}},
      // Under 1.5 high and over 1 wide: a line through the middle.
      {"100 100 200 0.5 re f", {}, {{100, 100.25, 300, 100.25}}},
      {"100 100 1 0.5 re f", {{100, 100, 101, 100.5}}, {}},
      {"0 0 10 10 re n 0 0 10 10 re", {}, {}},
      {"0 0 10 re f", {}, {}},
      {"0 0 10 /a re f", {}, {}},
      {"10 20 m 100 20.3 l S", {}, {{10, 20, 100, 20}}},
      {"100 20 m 10 20 l s", {}, {{10, 20, 100, 20}}},
      {"10 20 m 100 20.5 l S", {}, {}},
      {"10 20 m 11 20 l S", {}, {}},
      {"10 20 m 100 20 l n S", {}, {}},
      {"10 20 m 100 20 l", {}, {}},
      {"100 20 l S", {}, {}},
      {"10 20 m /x m 100 20 l S", {}, {}},
      {"0 0 m 50 0 l 120 0 l S", {}, {{0, 0, 50, 0}, {50, 0, 120, 0}}},
      // Curves and text leave the current point where it was.
      {"0 0 m 5 5 6 6 7 7 c BT (x) Tj ET 50 0 l S", {}, {{0, 0, 50, 0}}},
      {"q 2 0 0 2 10 10 cm 0 0 5 5 re Q 0 0 5 5 re f", {{10, 10, 20, 20}, {0, 0, 5, 5}}, {}},
      {"Q Q 1 0 0 1 5 5 cm 0 0 5 5 re f", {{5, 5, 10, 10}}, {}},
      // A quarter turn: the box is the bounds of the turned corners.
      {"0 1 -1 0 100 0 cm 0 0 50 10 re f", {{90, 0, 100, 50}}, {}},
  };
  for (const auto& row : rows) {
    const Shapes shapes = shapes_of(row.content);
    EXPECT_EQ(shapes.boxes, row.boxes) << row.content;
    // Lines compare as plain arrays of doubles with no tolerance, so a new row needs numbers that
    // come out exactly, such as 100.25.
    EXPECT_EQ(shapes.lines, row.lines) << row.content;
  }
}

TEST(PageShapes, ContentArraysAndPagesThatDrawNothing) {
  // Items that are not streams are passed over; a stream that cannot be decoded adds only
  // its line feed, so the next stream is still read.
  const auto doc = page_with("[4 0 R 7 5 0 R 6 0 R]",
                             {stream("0 0 10 10 re"), stream("junk", " /Filter /NoSuchFilter"),
                              stream("f 20 20 5 5 re f")});
  const Shapes shapes = page_shapes(doc, 0);
  // The first box is built in object 4 and painted by the f that opens object 6, so a pending path
  // has to survive from one stream to the next. The break between them keeps re and f from running
  // together into one unknown operator.
  EXPECT_EQ(shapes.boxes, (std::vector<Rect>{{0, 0, 10, 10}, {20, 20, 25, 25}}));
  // The document has one page, so index 1 is out of range and yields empty shapes instead of an
  // error.
  EXPECT_EQ(page_shapes(doc, 1), Shapes{});
  // Here /Contents points to a plain dictionary, not a stream.
  EXPECT_EQ(page_shapes(page_with("4 0 R", {"<< /Kind 1 >>"}), 0), Shapes{});
}

// A page that names one stream many times is read only up to the joined budget: here 100
// copies of the 15 bytes each copy adds fit in 1,500 bytes, and the rest are left out.
TEST(PageShapes, TheJoinedContentStaysWithinItsBudget) {
  std::string many;
  for (int i = 0; i < 2000; ++i) many += "4 0 R ";
  const auto doc = page_with("[" + many + "]", {stream("0 0 10 10 re f")});
  // The default budget has to hold all 2000 copies, 30,000 bytes in total. Equal boxes are not
  // merged, so the count of boxes tells how many copies were read.
  EXPECT_EQ(page_shapes(doc, 0).boxes.size(), 2000u);
  EXPECT_EQ(page_shapes(doc, 0, 1500).boxes.size(), 100u);
  // One copy needs 15 bytes, so a budget of 10 leaves nothing to paint.
  EXPECT_EQ(page_shapes(doc, 0, 10).boxes.size(), 0u);
}

Word word(std::string text, Rect rect) { return {std::move(text), rect}; }

// Holds just the parts of a detection result that the tables below compare.
struct Proposal {
  std::string name;
  Rect rect;
  FieldKind kind;
};

// Runs the whole detection and keeps its order, which the row and naming tests rely on. `occupied`
// holds the rectangles of existing widgets and `taken` the names already in use.
std::vector<Proposal> proposals(const std::vector<Word>& words, const Shapes& shapes,
                                const std::vector<Rect>& occupied = {},
                                const std::vector<std::string>& taken = {}) {
  std::vector<Proposal> out;
  for (auto& c : detect(words, shapes, occupied, taken)) out.push_back({c.name, c.rect, c.kind});
  return out;
}

void expect_proposals(const std::vector<Proposal>& got, const std::vector<Proposal>& want,
                      const char* what) {
  // A wrong count ends this helper before the loop can index past the shorter list. It returns
  // from the helper alone, so a caller's loop still goes on to its next row.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].name, want[i].name) << what << " #" << i;
    EXPECT_EQ(got[i].rect, want[i].rect) << what << " #" << i;
    EXPECT_EQ(got[i].kind, want[i].kind) << what << " #" << i;
  }
}

constexpr auto T = FieldKind::Text;
constexpr auto C = FieldKind::CheckBox;

// The rows sit close to the limits. A blank keeps its left, bottom and right edges and only its
// height changes; an empty box shrinks by 1 on each side; a line gives a field 16 tall that starts
// 1 above it, so 100.25 becomes 101.25 to 117.25. Where two sources cover the same place one
// proposal remains: the blank wins over the line, and the check box over the box around it.
TEST(Detect, BlanksBoxesAndLinesBecomeProposals) {
  const struct {
    const char* what;
    std::vector<Word> words;
    // Boxes come first in the braces, then lines.
    Shapes shapes;
    // A widget from 150 cuts 30 into the blank that ends at 180 and removes it; one from 179 cuts
    // in by 1 and does not.
    std::vector<Rect> occupied;
    std::vector<Proposal> want;
  } rows[] = {
      {"underscores 8 high: 14 tall", {word("________", {100, 100, 180, 108})}, {}, {},
       {{"Text1", {100, 100, 180, 114}, T}}},
      {"underscores 20 high: held to 22", {word("___", {0, 0, 30, 20})}, {}, {},
       {{"Text1", {0, 0, 30, 22}, T}}},
      {"two underscores are a label, not a blank", {word("__", {0, 0, 30, 10})}, {}, {}, {}},
      {"a 10 x 10 box", {}, {{{50, 50, 60, 60}}, {}}, {}, {{"Check Box1", {50, 50, 60, 60}, C}}},
      {"a 10 x 14 box", {}, {{{50, 50, 60, 64}}, {}}, {}, {}},
      {"a 4 x 4 box", {}, {{{50, 50, 54, 54}}, {}}, {}, {}},
      {"an empty 150 x 20 box", {}, {{{100, 100, 250, 120}}, {}}, {},
       {{"Text1", {101, 101, 249, 119}, T}}},
      {"a 150 x 20 box with a word inside", {word("Total", {110, 104, 140, 114})},
       {{{100, 100, 250, 120}}, {}}, {}, {}},
      {"a 150 x 70 box", {}, {{{100, 100, 250, 170}}, {}}, {}, {}},
      {"the thin painted rectangle's line", {}, {{}, {{100, 100.25, 300, 100.25}}}, {},
       {{"Text1", {100, 101.25, 300, 117.25}, T}}},
      {"a line 39 long", {}, {{}, {{100, 100, 139, 100}}}, {}, {}},
      {"a line under a word", {word("Signed", {100, 104, 140, 114})}, {{}, {{100, 100, 300, 100}}},
       {}, {}},
      {"a blank on a widget", {word("_____", {100, 100, 180, 108})}, {}, {{150, 100, 200, 120}},
       {}},
      {"touching a widget by 1 is no overlap", {word("_____", {100, 100, 180, 108})}, {},
       {{179, 100, 200, 120}}, {{"Text1", {100, 100, 180, 114}, T}}},
      {"a blank on a line keeps the blank", {word("_____", {100, 100, 180, 108})},
       {{}, {{100, 99, 300, 99}}}, {}, {{"Text1", {100, 100, 180, 114}, T}}},
      {"a check box inside a box keeps the check box", {},
       {{{100, 100, 250, 120}, {105, 105, 115, 115}}, {}}, {},
       {{"Check Box1", {105, 105, 115, 115}, C}}},
  };
  for (const auto& row : rows)
    expect_proposals(proposals(row.words, row.shapes, row.occupied), row.want, row.what);
}

TEST(Detect, ProposalsComeInRowsTopToBottomAndLeftToRight) {
  // Centres 6 apart are one row, ordered by left edge; 9 apart are two rows.
  const Shapes near{{{200, 101, 210, 111}, {100, 95, 110, 105}}, {}};
  // The input lists the right-hand box first, so this also shows that numbers are given after
  // sorting, not in the order of the shapes.
  expect_proposals(proposals({}, near), {{"Check Box1", {100, 95, 110, 105}, C},
                                         {"Check Box2", {200, 101, 210, 111}, C}},
                   "one row");
  const Shapes apart{{{100, 95, 110, 105}, {200, 104, 210, 114}}, {}};
  // The y axis points up, so the box centred at 109 comes before the one at 100, though it is
  // listed second.
  expect_proposals(proposals({}, apart), {{"Check Box1", {200, 104, 210, 114}, C},
                                          {"Check Box2", {100, 95, 110, 105}, C}},
                   "two rows");
}

TEST(Detect, NamesComeFromLabelsAndAvoidTakenNames) {
  // The first two blanks each have "Name:" 2 to their left; the third has no label and falls back
  // to a numbered Text name.
  const std::vector<Word> words{word("Name:", {50, 700, 80, 710}), word("_____", {82, 700, 160, 710}),
                                word("Name:", {50, 650, 80, 660}), word("_____", {82, 650, 160, 660}),
                                word("_____", {82, 600, 160, 610})};
  const auto names = [&](const std::vector<std::string>& taken) {
    std::vector<std::string> out;
    for (const auto& p : proposals(words, {}, {}, taken)) out.push_back(p.name);
    return out;
  };
  // The first use of a label stays bare and the second gets 2, while unlabelled fields count
  // separately from Text1.
  EXPECT_EQ(names({}), (std::vector<std::string>{"Name", "Name2", "Text1"}));
  EXPECT_EQ(names({"Text1"}), (std::vector<std::string>{"Name", "Name2", "Text2"}));
  // Each rename compares against every taken name again.
  EXPECT_EQ(names({"Name3", "Name", "Text2", "Name2", "Text1"}),
            (std::vector<std::string>{"Name4", "Name5", "Text3"}));
}

// A text field looks left along its own line and, finding nothing, just above; a check box looks
// right and nowhere else. Gaps are measured edge to edge: "Ignored" ends at 30 and "Phone" starts
// at 60, so 30 apart ends the label, and "Agree" at 135 is 25 from a box that ends at 110. The
// results are already cleaned, which is why "name:" loses its colon and "agree." its full stop.
TEST(LabelFor, TakesTheWordsBesideOrAboveTheField) {
  const Rect blank{100, 100, 180, 114};
  const Rect box{100, 100, 110, 110};
  const struct {
    const char* what;
    std::vector<Word> words;
    Rect rect;
    // Chooses the side to search; the rectangle's size does not decide it.
    bool check_box;
    std::string want;
  } rows[] = {
      {"words left of a text field", {word("First", {40, 102, 65, 112}), word("name:", {68, 102, 98, 112})},
       blank, false, "First name"},
      {"a gap over 24 ends the label",
       {word("Ignored", {0, 102, 30, 112}), word("Phone", {60, 102, 98, 112})}, blank, false,
       "Phone"},
      {"underscores end the label", {word("Date", {0, 102, 20, 112}), word("__", {22, 102, 40, 112}),
                                     word("Time", {60, 102, 98, 112})},
       blank, false, "Time"},
      {"the nearest word made of underscores", {word("Date", {0, 102, 20, 112}), word("__", {60, 102, 98, 112})},
       blank, false, ""},
      {"a word on another line", {word("Name", {55, 120, 95, 130})}, blank, false, ""},
      {"a word 250 to the left", {word("Far", {-170, 102, -150, 112})}, blank, false, ""},
      {"Address just above", {word("Address", {100, 116, 150, 126}), word("Street", {100, 130, 150, 140})},
       blank, false, "Address"},
      {"the lowest line above, left to right",
       {word("Home", {140, 117, 170, 127}), word("E-mail", {100, 115, 135, 125}),
        word("x", {100, 135, 105, 145})},
       blank, false, "E-mail Home"},
      {"above but 24 away", {word("Address", {100, 138, 150, 148})}, blank, false, ""},
      {"words right of a check box", {word("I", {112, 100, 115, 110}), word("agree.", {118, 100, 140, 110})},
       box, true, "I agree"},
      {"a check box label starting 25 away", {word("Agree", {135, 100, 160, 110})}, box, true, ""},
      {"a check box label stops at a gap", {word("Yes", {112, 100, 130, 110}), word("No", {160, 100, 170, 110})},
       box, true, "Yes"},
      {"nothing above a check box", {word("Agree", {100, 112, 130, 122})}, box, true, ""},
  };
  for (const auto& row : rows)
    EXPECT_EQ(label_for(row.words, row.rect, row.check_box), row.want) << row.what;
}

// Runs of white space shrink to one space and the ends are trimmed. Hyphens, slashes and accented
// letters stay, while colons, brackets and the dollar sign go, so a label of punctuation alone can
// end up empty.
TEST(Clean, LabelsBecomeFieldNames) {
  const std::string sixty(60, 'a');
  const struct {
    std::string in;
    std::string want;
  } rows[] = {
      {"First name:", "First name"},
      {"E-mail / phone", "E-mail / phone"},
      {"(Date)", "Date"},
      {"  a \t\n b  ", "a b"},
      {"Preço (R$) nº 2", "Preço R nº 2"},
      {"::", ""},
      {sixty, std::string(40, 'a')},
      {std::string(39, 'b') + " cd", std::string(39, 'b')},
  };
  // In the last row the cut at 40 falls just after the space that follows 39 letters, so trimming
  // has to come after the cut or the name would end in a space.
  for (const auto& row : rows) EXPECT_EQ(clean(row.in), row.want) << row.in;
  // The 60-letter label of a blank is cut the same way.
  const auto got = detect(std::vector<Word>{word(sixty + ":", {0, 0, 90, 10}), word("____", {92, 0, 150, 10})},
                          Shapes{}, {}, {});
  // Stops here if the count is wrong, since the next line reads got[0].
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].name, std::string(40, 'a'));
}

}  // namespace
}  // namespace folium_forms::detect
