// The Fill & Sign marks: the tool of each command, the edit a click of each tool makes,
// the text box's life, and a saved signature's size and place on plain and turned pages.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "test_names.hpp"

namespace {

using namespace fill_sign_test_names;
using folium_ui::fill_sign::PageInput;
using folium_ui::fill_sign::Stroke;
using folium_ui::fill_sign::TypeBox;
namespace ashapes = folium_annot::shapes;

// The one comment an edit adds; the initials' marks come as a batch of one, so that they
// are undone under their own label.
const folium_annot::NewAnnotation& mark_of(const folium_engine::Edit& edit) {
  // The reference returned points into the given edit, so the edit must live as long as the result
  // is used.
  const auto* batch = edit.get_if<folium_engine::Edit::Batch>();
  if (batch != nullptr) {
    EXPECT_EQ(batch->edits.size(), 1u);
  }
  // Only a batch of exactly one edit is opened. A batch of another size is looked at as it is,
  // holds no annotation of its own, and fails the check below.
  const folium_engine::Edit& inner =
      batch != nullptr && batch->edits.size() == 1 ? batch->edits.front() : edit;
  const auto* add = inner.get_if<folium_engine::Edit::AddAnnotation>();
  EXPECT_NE(add, nullptr);
  // Static, so that the reference stays valid after the return: when the edit adds nothing, the
  // test records a failure and goes on with an empty annotation instead of reading through null.
  static const folium_annot::NewAnnotation none;
  return add != nullptr ? add->annotation : none;
}

// A click by "Ada" on page 2 rather than 0, so that a mark which lost its page number would be
// noticed. Fields not set here keep their defaults, and tests that need a text size or a saved
// signature add it afterwards.
PageInput click_with(FillTool tool, double x, double y, int rotation = 0) {
  PageInput in;
  in.tool = tool;
  in.page = 2;
  in.geometry.rotation = static_cast<std::uint16_t>(rotation);
  in.point = {x, y};
  in.clicked = true;
  in.author = "Ada";
  return in;
}

// The match is on the whole id and on its case: a longer word ("dots"), the bare prefix, a capital
// letter and a further part (".change") all give no tool.
TEST(FillSignMarks, CommandsChooseExactlyTheirTool) {
  const struct {
    const char* id;
    std::optional<FillTool> tool;
  } rows[] = {{"sign.fill.text", FillTool::Text},       {"sign.fill.check", FillTool::Check},
              {"sign.fill.cross", FillTool::Cross},     {"sign.fill.dot", FillTool::Dot},
              {"sign.fill.line", FillTool::Line},       {"sign.fill.date", FillTool::Date},
              {"sign.fill.signature", FillTool::Signature},
              {"sign.fill.initials", FillTool::Initials}, {"sign.fill.dots", std::nullopt},
              {"sign.fill", std::nullopt},              {"sign.fill.Text", std::nullopt},
              {"sign.fill.signature.change", std::nullopt}};
  for (const auto& row : rows) {
    EXPECT_EQ(fsg::from_command(row.id), row.tool) << row.id;
    // Where there is a tool, the way back must give the same id, so the two mappings cannot drift
    // apart.
    if (row.tool) {
      EXPECT_EQ(fsg::command_of(*row.tool), row.id);
    }
  }
}

// The click at (100, 200) is the centre. Symbols reach 6 points each way, giving 94 to 106 and 194
// to 206; a line reaches 18 sideways and 2 up and down, giving 82 to 118 and 198 to 202.
TEST(FillSignMarks, SymbolsAreSquaresAndLinesAroundTheClick) {
  using folium_annot::MarkKind;
  const struct {
    FillTool tool;
    MarkKind kind;
    // Turning the page does not change the rectangle: the line has the same one at 0 and at 90.
    int rotation;
    folium_annot::Rect rect;
  } rows[] = {{FillTool::Check, MarkKind::Check, 0, {94, 194, 106, 206}},
              {FillTool::Cross, MarkKind::Cross, 0, {94, 194, 106, 206}},
              {FillTool::Dot, MarkKind::Dot, 0, {94, 194, 106, 206}},
              {FillTool::Line, MarkKind::Line, 0, {82, 198, 118, 202}},
              {FillTool::Line, MarkKind::Line, 90, {82, 198, 118, 202}},
              {FillTool::Check, MarkKind::Check, 270, {94, 194, 106, 206}}};
  for (const auto& row : rows) {
    // A fresh, empty box for each row; the last check of the loop sees that a symbol's click does
    // not open one.
    std::optional<TypeBox> box;
    auto result = fsg::page_input(click_with(row.tool, 100, 200, row.rotation), box);
    // Symbols come as an edit to apply, not as a placed one, which is the kind signatures give.
    const auto* apply = std::get_if<fsg::ApplyEdit>(&result);
    ASSERT_NE(apply, nullptr);
    const auto& a = mark_of(apply->edit);
    const auto* mark = a.shape.get<ashapes::FillSignMark>();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->kind, row.kind);
    EXPECT_EQ(mark->rect, row.rect);
    EXPECT_EQ(a.page, 2u);
    EXPECT_EQ(a.author, "Ada");
    EXPECT_EQ(a.color, (folium_annot::Color{0, 0, 0}));
    EXPECT_EQ(a.width, 1.5);
    EXPECT_EQ(a.opacity, 1);
    EXPECT_FALSE(a.fill);
    EXPECT_TRUE(a.contents.empty());
    EXPECT_FALSE(box);
  }
}

TEST(FillSignMarks, TextBoxesBecomeMarksOnlyWithTextInThem) {
  // The box is kept by the caller and passed to each click, so the calls below build on one
  // another and their order matters.
  std::optional<TypeBox> box;
  PageInput in = click_with(FillTool::Text, 50, 700);
  in.text_size = 10;
  // The first click only opens the box, so there is nothing to apply yet.
  EXPECT_TRUE(std::holds_alternative<fsg::NoAction>(fsg::page_input(in, box)));
  ASSERT_TRUE(box);
  // The box hangs from its top left corner: for size 10 it starts 3 points above the click, at 703
  // for a click at 700.
  EXPECT_EQ(box->at, (std::array<double, 2>{50, 703}));
  EXPECT_EQ(box->size, 10);
  EXPECT_TRUE(box->focus);
  EXPECT_EQ(box->page, 2u);
  // A second click without typing, then one after only spaces: nothing is added.
  EXPECT_TRUE(std::holds_alternative<fsg::NoAction>(fsg::page_input(in, box)));
  box->text = "   ";
  EXPECT_TRUE(std::holds_alternative<fsg::NoAction>(fsg::page_input(in, box)));
  box->text = " Jo ";
  // One click does two things here: it returns the finished text as an edit and puts a new, empty
  // box in the place of the old one.
  auto result = fsg::page_input(click_with(FillTool::Text, 300, 100), box);
  const auto* apply = std::get_if<fsg::ApplyEdit>(&result);
  ASSERT_NE(apply, nullptr);
  const auto& a = mark_of(apply->edit);
  EXPECT_EQ(a.contents, "Jo");
  const auto* text = a.shape.get<ashapes::Typewriter>();
  ASSERT_NE(text, nullptr);
  // The mark takes its size and left edge from the box it was typed in, 10 and 50, and not from
  // the click at 300 that ended the typing.
  EXPECT_EQ(text->font_size, 10);
  EXPECT_EQ(text->rect[0], 50);
  EXPECT_EQ(a.width, 0);
  // The new box is where the second click was.
  EXPECT_EQ(box->at[0], 300);
  EXPECT_TRUE(box->text.empty());
  // Committing before another operation trims the same way and skips blank boxes.
  EXPECT_FALSE(fsg::commit(TypeBox{" \t", 0, {1, 2}, 12, false}, "Ada"));
  EXPECT_EQ(mark_of(*fsg::commit(TypeBox{" x ", 0, {1, 2}, 12, false}, "Ada")).contents, "x");
}

TEST(FillSignMarks, DatesAndSignaturesByWhatIsThere) {
  std::optional<TypeBox> box;
  PageInput date = click_with(FillTool::Date, 10, 20);
  date.text_size = 20;
  // Today's date is either the written text or the reason why it cannot be written; the tool hands
  // that reason on unchanged instead of placing an empty mark.
  date.today = std::unexpected(folium_engine::dates::DateError(folium_engine::dates::DateErrorKind::NoDateCode));
  auto result = fsg::page_input(date, box);
  ASSERT_TRUE(std::holds_alternative<fsg::DateRefused>(result));
  EXPECT_EQ(std::get<fsg::DateRefused>(result).error, folium_engine::dates::DateError(folium_engine::dates::DateErrorKind::NoDateCode));
  // With a text in place of the error, the same click gives a mark that holds the date as written.
  date.today = "12/30/2026";
  result = fsg::page_input(date, box);
  ASSERT_TRUE(std::holds_alternative<fsg::ApplyEdit>(result));
  EXPECT_EQ(mark_of(std::get<fsg::ApplyEdit>(result).edit).contents, "12/30/2026");

  // An empty value stands for nothing saved. The input takes the address of the value, so both
  // cases are given as variables that outlive the calls.
  const std::optional<SavedSig> nothing;
  const std::optional<SavedSig> drawn = SavedSig(fsg::Drawn{{{{0, 0}, {1, 0.1f}}}});
  PageInput sig = click_with(FillTool::Signature, 100, 100);
  sig.signature = &nothing;
  sig.initials = &nothing;
  EXPECT_TRUE(std::holds_alternative<fsg::NeedSignature>(fsg::page_input(sig, box)));
  // The same input with only the tool changed asks for the other of the two, so the result tells
  // the application which pad to open.
  sig.tool = FillTool::Initials;
  EXPECT_TRUE(std::holds_alternative<fsg::NeedInitials>(fsg::page_input(sig, box)));
  // The signature is still missing, yet the initials are placed: each tool looks at its own saved
  // value.
  sig.initials = &drawn;
  EXPECT_TRUE(std::holds_alternative<fsg::PlacedEdit>(fsg::page_input(sig, box)));
  // Without a click nothing happens at all.
  sig.clicked = false;
  EXPECT_TRUE(std::holds_alternative<fsg::NoAction>(fsg::page_input(sig, box)));
}

// The bounds of a drawn mark's points.
folium_annot::Rect drawn_bounds(const ashapes::DrawnSignature& s) {
  // The bounds start inside out, so the first point sets all four sides. A mark without points
  // would come back with these starting values.
  folium_annot::Rect r{1e300, 1e300, -1e300, -1e300};
  for (const auto& stroke : s.strokes)
    for (const auto& p : stroke) {
      r[0] = std::min(r[0], p[0]), r[1] = std::min(r[1], p[1]);
      r[2] = std::max(r[2], p[0]), r[3] = std::max(r[3], p[1]);
    }
  return r;
}

TEST(FillSignMarks, DrawnSignaturesAreScaledFromThePadAndTurnedWithThePage) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Three strokes to tell apart: a level line at 0.2, one without points, and one whose only point
  // is not a number.
  const std::vector<Stroke> flat{{{0, 0.2f}, {1, 0.2f}}, {}, {{nan, 0.5f}}};
  auto edit = fsg::signature_at(0, {100, 300}, flat, 0, "Ada");
  ASSERT_TRUE(edit);
  const auto& a = mark_of(*edit);
  const auto* drawn = a.shape.get<ashapes::DrawnSignature>();
  ASSERT_NE(drawn, nullptr);
  // The empty stroke and the stroke of only a NaN point are dropped.
  ASSERT_EQ(drawn->strokes.size(), 1u);
  // A flat drawing is 0.05 × 150 high and centred on the click: it lies 3.75 below it.
  EXPECT_EQ(drawn_bounds(*drawn), (folium_annot::Rect{100, 296.25, 250, 296.25}));
  EXPECT_EQ(a.width, 1.5);

  const std::vector<Stroke> tall{{{0, 0.1f}, {0.5f, 0.3f}}};
  // The height is worked out from the same floats as the stroke, since 0.3f is not exactly 0.3 and
  // the comparison below allows only 1e-9. It comes to about 30.
  const double h = (static_cast<double>(0.3f) - static_cast<double>(0.1f)) * 150.0;
  // Where the stroke's first point lands for a click at (10, 20). With h about 30 it lies 15 below
  // the click on an upright page, at (10, 5), and that offset turns about the click with the page:
  // (25, 20), (10, 35) and (-5, 20).
  const struct {
    int rotation;
    std::array<double, 2> first;
  } turns[] = {{0, {10, 20 - h / 2}}, {90, {10 + h / 2, 20}}, {180, {10, 20 + h / 2}},
               {270, {10 - h / 2, 20}}};
  for (const auto& turn : turns) {
    auto e = fsg::signature_at(0, {10, 20}, tall, turn.rotation, "Ada");
    ASSERT_TRUE(e);
    const auto& p = mark_of(*e).shape.get<ashapes::DrawnSignature>()->strokes[0][0];
    EXPECT_NEAR(p[0], turn.first[0], 1e-9) << turn.rotation;
    EXPECT_NEAR(p[1], turn.first[1], 1e-9) << turn.rotation;
  }

  // Nothing to place: no points, only NaN points, or more points than an appearance takes.
  EXPECT_FALSE(fsg::signature_at(0, {0, 0}, {}, 0, "Ada"));
  EXPECT_FALSE(fsg::signature_at(0, {0, 0}, {{}, {{nan, nan}}}, 0, "Ada"));
  // The limit counts the points of all strokes together: 300000 in one stroke are accepted, and a
  // second stroke with a single point more makes the whole drawing refused.
  EXPECT_TRUE(fsg::signature_at(0, {0, 0}, {Stroke(300000, {0.5f, 0.1f})}, 0, "Ada"));
  EXPECT_FALSE(fsg::signature_at(0, {0, 0}, {Stroke(300000, {0.5f, 0.1f}), {{0, 0}}}, 0, "Ada"));
}

// A typed signature is bounded in height, 32 points for a signature and 24 for initials, and in
// width, 150 points; whichever limit is reached first sets its size.
TEST(FillSignMarks, TypedSignaturesKeepToTheirHeights) {
  folium_render::inspect::PageInfo page;
  const struct {
    const char* text;
    bool initials;
    double most;
  } rows[] = {{"Ada Lovelace", false, 32},
              {"AL", true, 24},
              {"Augusta Ada King, Countess of Lovelace", false, 32},
              {"W", true, 24}};
  for (const auto& row : rows) {
    auto edit = fsg::place(0, page, {72, 400}, SavedSig(fsg::Typed{row.text}), row.initials, "Ada");
    ASSERT_TRUE(edit) << row.text;
    const auto& a = mark_of(*edit);
    const auto* typed = a.shape.get<ashapes::TypedSignature>();
    ASSERT_NE(typed, nullptr);
    const double height = typed->rect[3] - typed->rect[1];
    // The small allowance is for rounding, as a text may come out exactly at its limit.
    EXPECT_LE(height, row.most + 1e-9) << row.text;
    EXPECT_GT(height, 0) << row.text;
    EXPECT_EQ(a.width, 0);
    EXPECT_TRUE(a.contents.empty());
    // The label is what tells the two apart when undoing, as their marks are of the same shape.
    EXPECT_EQ(edit->label().text(), row.initials ? "Add initials" : "Add signature") << row.text;
  }
  // Drawn initials are undone as initials too; a drawn signature as a signature.
  const SavedSig drawn(fsg::Drawn{{{{0, 0}, {1, 0.1f}}}});
  EXPECT_EQ(fsg::place(0, page, {72, 400}, drawn, true, "Ada")->label().text(), "Add initials");
  EXPECT_EQ(fsg::place(0, page, {72, 400}, drawn, false, "Ada")->label().text(), "Add signature");
  // A long name is bound by the width: its height is well under the limit.
  auto wide = fsg::place(0, page, {0, 0}, SavedSig(fsg::Typed{"Augusta Ada King, Countess of Lovelace"}),
                        false, "Ada");
  // The rectangle is a reference into the edit, which is therefore kept in a variable and not used
  // as a temporary.
  const auto& r = mark_of(*wide).shape.get<ashapes::TypedSignature>()->rect;
  EXPECT_LT(r[3] - r[1], 32);
  // The width comes to the full 150, which shows that it, and not the height, held this name back.
  EXPECT_NEAR(r[2] - r[0], 150, 1e-6);
  // A text the script face draws nothing of places nothing.
  EXPECT_FALSE(fsg::place(0, page, {0, 0}, SavedSig(fsg::Typed{"   "}), false, "Ada"));
}

}  // namespace
