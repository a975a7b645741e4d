// Changing comments: place and size, text, adding every kind, restyling, review, deletion,
// the eraser, Fill & Sign questions and the comment list, on documents built here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/fixtures.hpp"
#include "folium/annot/edit.hpp"
#include "folium/cos/object.hpp"

namespace folium_annot::test::edits {
namespace {

using folium_cos::object::PdfString;

// A page (3) holding the given annotation bodies as objects 4, 5, ...; `more` objects
// follow them.
Document sheet(const std::vector<std::string>& annotations, const std::vector<std::string>& more = {},
               const std::string& page_extra = "") {
  // The catalog, page tree and page take objects 1 to 3, so annotation i becomes object 4 + i, and
  // `more` starts right after the last annotation. With one annotation the first extra object is
  // 5, with four it is 8. The tests write these numbers by hand in /Popup, /IRT and /AP, so adding
  // an annotation to a sheet shifts the references to later objects.
  std::string refs;
  for (std::size_t i = 0; i < annotations.size(); ++i) refs += std::to_string(4 + i) + " 0 R ";
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [" + refs + "] " +
          page_extra + " >>"};
  objects.insert(objects.end(), annotations.begin(), annotations.end());
  objects.insert(objects.end(), more.begin(), more.end());
  return open_objects(objects);
}

// One fixed name and date for the whole suite, so the tests can compare /NM and /M exactly.
const Meta META{"0b6d3c1e-1111-4222-8333-444455556666", "D:20261219070000Z"};

// A null pointer or a non-array gives an empty list, and elements that aren't numbers are skipped
// without a failure. Integers and reals both come back as doubles, so a test that cares about the
// stored kind has to look at the object itself, as the Move test does.
std::vector<double> numbers(const Object* o) {
  std::vector<double> out;
  if (!o || !o->as_array()) return out;
  for (const Object& e : *o->as_array())
    if (auto v = e.as_f64()) out.push_back(*v);
  return out;
}

// A missing key gives an empty list, so comparing it with expected numbers fails the test instead
// of dereferencing null.
std::vector<double> entry(const Document& doc, ObjRef ref, std::string_view key) {
  return numbers(annot_dict(doc, ref).get(key));
}

std::string text_of(const Document& doc, ObjRef ref, std::string_view key) {
  const Dict d = annot_dict(doc, ref);
  const Object* o = d.get(key);
  return o && o->as_string() ? o->as_string()->to_text() : std::string("<none>");
}

// EXPECT_LT records a failure but carries on, and ASSERT_LT can't be used in a function that
// returns a value. The bound is therefore tested again before indexing. An annotation written
// inline in /Annots has no reference and gives ObjRef{}.
ObjRef nth(const Document& doc, std::size_t i) {
  const auto list = annots(doc, {3, 0});
  EXPECT_LT(i, list.size());
  return i < list.size() ? list[i].as_ref().value_or(ObjRef{}) : ObjRef{};
}

// ---- Place and size ----

TEST(Resize, OnlyDrawingsStampsBoxesAndShapesResize) {
  for (const std::string subtype : {"Line", "Polygon", "Highlight"}) {
    Document doc = sheet({"<< /Type /Annot /Subtype /" + subtype + " /Rect [0 0 10 10] >>"});
    const auto r = set_rect(doc, 0, 0, {0, 0, 50, 50}, META);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), subtype + " comments can't be resized");
  }
  // The strokes span 10 to 30 and the rectangle 9 to 31, which leaves a margin of 1 on each side.
  const std::string ink =
      "<< /Type /Annot /Subtype /Ink /Rect [9 9 31 31] /InkList [[10 10 30 30]] /C [0 0 1] >>";
  Document doc = sheet({ink, "<< /Type /Annot /Subtype /Stamp /Rect [0 0 10 10] >>"});
  // A height of 0.5 is too small for a drawing, but the stamp below accepts the same rectangle.
  EXPECT_EQ(set_rect(doc, 0, 0, {0, 0, 50, 0.5}, META).error().message(),
            "invalid rectangle (too small)");
  ASSERT_TRUE(set_rect(doc, 0, 1, {0, 0, 50, 0.5}, META));
  EXPECT_EQ(entry(doc, {5, 0}, "Rect"), (std::vector<double>{0, 0, 50, 0.5}));

  // The margins the old rectangle left around the strokes are kept.
  ASSERT_TRUE(set_rect(doc, 0, 0, {100, 100, 200, 150}, META));
  // /Rect is the requested rectangle itself. The strokes are scaled into what is left after the
  // margin of 1: x runs from 101 to 199 and y from 101 to 149, so the corner points 10,10 and
  // 30,30 land on 101,101 and 199,149.
  EXPECT_EQ(entry(doc, {4, 0}, "Rect"), (std::vector<double>{100, 100, 200, 150}));
  const Dict d = annot_dict(doc, {4, 0});
  EXPECT_EQ(numbers(&d.get("InkList")->as_array()->front()), (std::vector<double>{101, 101, 199, 149}));
  // The drawing came without an /AP, so this one was built by the resize.
  EXPECT_TRUE(d.get("AP"));
}

// For a text box with a callout, the rectangle passed in is the box of the text. The stored /Rect
// is larger because it also has to enclose the callout line, and /RD records the difference
// between the two.
TEST(Resize, ATextBoxIsRefittedWithItsCallout) {
  Document doc = sheet({"<< /Type /Annot /Subtype /FreeText /Rect [0 0 100 100] /DA (/Helv 12 Tf) "
                        "/CL [10 200 50 150 50 100] /Contents (x) >>",
                        "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /RD [1 1 1 1] >>"});
  ASSERT_TRUE(set_rect(doc, 0, 0, {20, 20, 120, 60}, META));
  // The knee lies above the box, inside its width: the end moves to the top's middle.
  EXPECT_EQ(entry(doc, {4, 0}, "CL"), (std::vector<double>{10, 200, 50, 150, 70, 60}));
  // The callout tip at 10,200 gets 10.5 units of room, which gives -0.5 on the left and 210.5 at
  // the top. The other two sides are still those of the text box, 20 and 120.
  EXPECT_EQ(entry(doc, {4, 0}, "Rect"), (std::vector<double>{-0.5, 20, 120, 210.5}));
  // From the outer rectangle back to the text box: 20 - (-0.5) = 20.5 on the left, 210.5 - 60 =
  // 150.5 at the top, and nothing on the two sides they share.
  EXPECT_EQ(entry(doc, {4, 0}, "RD"), (std::vector<double>{20.5, 0, 0, 150.5}));
  ASSERT_TRUE(set_rect(doc, 0, 1, {5, 5, 25, 30}, META));
  EXPECT_EQ(entry(doc, {5, 0}, "Rect"), (std::vector<double>{5, 5, 25, 30}));
  // The new rectangle is taken as the whole extent of the square, so the old inset is dropped.
  EXPECT_FALSE(annot_dict(doc, {5, 0}).contains("RD"));
}

// The first annotation has odd arrays on purpose: a fifth number in /Rect and a bare 5 among the
// strokes of /InkList. Neither belongs to a coordinate pair, and the move has to get past both.
TEST(Move, ShiftsEveryGeometryKeyAndThePopup) {
  Document doc = sheet({"<< /Type /Annot /Subtype /Ink /Rect [0 0 10 10 7] /InkList [[1 2 3 4] 5] "
                        "/QuadPoints [0 0 1 1] /Popup 5 0 R >>",
                        "<< /Type /Annot /Subtype /Popup /Rect [20 20 40 40] /M (old) >>",
                        "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /F 132 >>"});
  ASSERT_TRUE(move_annotation(doc, 0, 0, {0, 0}, META));
  const Dict d = annot_dict(doc, {4, 0});
  // A move by nothing still rewrites the arrays as reals and writes the date.
  EXPECT_EQ(d.get("Rect")->as_array()->front().kind(), Object::Kind::Real);
  EXPECT_EQ(text_of(doc, {4, 0}, "M"), "D:20261219070000Z");
  ASSERT_TRUE(move_annotation(doc, 0, 0, {5, -1}, META));
  // x values gain 5 and y values lose 1, pair by pair. The trailing 7 has no partner and stays as
  // it was, and the next check reads it back as an integer.
  EXPECT_EQ(entry(doc, {4, 0}, "Rect"), (std::vector<double>{5, -1, 15, 9, 7}));
  EXPECT_EQ(*annot_dict(doc, {4, 0}).get("Rect")->as_array()->back().as_int(), 7);
  EXPECT_EQ(numbers(&annot_dict(doc, {4, 0}).get("InkList")->as_array()->front()),
            (std::vector<double>{6, 1, 8, 3}));
  EXPECT_EQ(entry(doc, {4, 0}, "QuadPoints"), (std::vector<double>{5, -1, 6, 0}));
  // The pop-up moves by the same offset, from 20,20 to 25,19, but keeps its own date: only the
  // comment that was moved counts as changed.
  EXPECT_EQ(entry(doc, {5, 0}, "Rect"), (std::vector<double>{25, 19, 45, 39}));
  EXPECT_EQ(text_of(doc, {5, 0}, "M"), "old");

  // /F 132 is the Locked bit, 128, plus the Print bit, 4. A lock refuses both moving and resizing.
  EXPECT_EQ(move_annotation(doc, 0, 2, {1, 1}, META).error().message(), "the comment is locked");
  EXPECT_EQ(set_rect(doc, 0, 2, {1, 1, 20, 20}, META).error().message(), "the comment is locked");
  EXPECT_EQ(move_annotation(doc, 0, 0, {NAN, 1}, META).error().message(), "invalid offset");
  EXPECT_EQ(move_annotation(doc, 0, 0, {1e7, 1}, META).error().message(), "invalid offset");
  // Indices count from zero in calls and from one in messages, so page 0 and comment 9 are
  // reported as page 1 and comment 10.
  EXPECT_EQ(move_annotation(doc, 0, 9, {1, 1}, META).error().message(),
            "there is no comment 10 on page 1");
}

// ---- Text ----

const std::string TEXT_BOX =
    "<< /Type /Annot /Subtype /FreeText /Rect [100 500 250 600] /DA (1 0.5 0 rg /Helv 12 Tf) >>";

// The height follows the line count: 1.2 times the font size per line plus 8. Three lines at 12
// points need 3 * 14.4 + 8 = 51.2. The top edge and the width stay, so the box grows or shrinks at
// its bottom.
TEST(Text, ATextBoxGrowsOrShrinksToItsLines) {
  Document doc = sheet({TEXT_BOX, "<< /Type /Annot /Subtype /FreeText /Rect [100 500 100 600] "
                                  "/DA (0 g /Helv 12 Tf) >>"});
  ASSERT_TRUE(set_contents(doc, 0, 0, "one\ntwo\nthree", META));
  const auto r = entry(doc, {4, 0}, "Rect");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_DOUBLE_EQ(r[2] - r[0], 150);
  EXPECT_NEAR(r[3] - r[1], 51.2, 1e-9);
  EXPECT_EQ(r[3], 600);
  // Empty text still takes up one line, 14.4 + 8 = 22.4 high, and a box of zero width is widened
  // to 40.
  ASSERT_TRUE(set_contents(doc, 0, 1, "", META));
  const auto e = entry(doc, {5, 0}, "Rect");
  EXPECT_DOUBLE_EQ(e[2] - e[0], 40);
  EXPECT_NEAR(e[3] - e[1], 1.2 * 12 + 8, 1e-9);
}

// The rich text has one paragraph per line. The newline at the end of the input therefore produces
// an empty second paragraph, and the ampersand has to be escaped because the result is XML.
TEST(Text, RichTextIsEscapedAndColoured) {
  Document doc = sheet({TEXT_BOX});
  ASSERT_TRUE(set_contents(doc, 0, 0, "a & b\n", META));
  const std::string rc = text_of(doc, {4, 0}, "RC");
  EXPECT_NE(rc.find("<p dir=\"ltr\">a &amp; b</p><p dir=\"ltr\"></p></body>"), std::string::npos) << rc;
  EXPECT_TRUE(rc.starts_with("<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\""));
  // The colour comes from the "1 0.5 0 rg" of /DA. The half becomes 0.5 * 255 = 127.5, rounded up
  // to 128, which is 80 in hexadecimal.
  EXPECT_NE(rc.find("color:#FF8000;"), std::string::npos);
  EXPECT_EQ(text_of(doc, {4, 0}, "DS"), "font: Helvetica 12pt; text-align:left; color:#FF8000");

  // A real number counts as an alignment when its value is whole, so 2.0 means right. 1.5 is not
  // cut down to 1, which would be center, but falls back to left, as a missing /Q does.
  const std::vector<std::pair<std::string, std::string>> aligns = {
      {"/Q 1.5", "left"}, {"/Q 2.0", "right"}, {"/Q 1", "center"}, {"", "left"}};
  for (const auto& [q, align] : aligns) {
    // rich_text works on a bare dictionary, so no document is needed here. This /DA sets no
    // colour, and black is written.
    Dict d = parse("<< /Contents (x) /DA (/Helv 9 Tf) " + q + " >>");
    rich_text(d);
    EXPECT_EQ(d.get("DS")->as_string()->to_text(),
              "font: Helvetica 9pt; text-align:" + align + "; color:#000000")
        << q;
  }
}

// The words of a square are not drawn on the page, so its /AP must keep pointing at the same
// stream, object 5. The old /RC goes, because it would contradict the new /Contents.
TEST(Text, OtherCommentsKeepTheirAppearance) {
  Document doc = sheet({"<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /RC (old) "
                        "/AP << /N 5 0 R >> /F 132 >>"},
                       {"<< /Length 0 >> stream\n\nendstream"});
  ASSERT_TRUE(set_contents(doc, 0, 0, "new words", META));  // locked: text still changes
  const Dict d = annot_dict(doc, {4, 0});
  EXPECT_EQ(text_of(doc, {4, 0}, "Contents"), "new words");
  EXPECT_FALSE(d.contains("RC"));
  EXPECT_EQ(text_of(doc, {4, 0}, "M"), "D:20261219070000Z");
  EXPECT_EQ(d.get("AP")->as_dict()->reference("N"), (ObjRef{5, 0}));
}

// ---- Adding ----

NewAnnotation request(Shape shape) {
  // Everything except the shape and the author keeps its default, and a test overrides just the
  // fields it is about. The tests rely on the default page being the first one, since they look
  // for the result on object 3.
  NewAnnotation r;
  r.shape = std::move(shape);
  r.author = "Ana";
  return r;
}

// The returned index is that of the note, and its pop-up follows directly after it. The two refer
// to each other through /Popup and /Parent.
TEST(Add, StickyNoteGetsItsPopupAtTheNextIndex) {
  Document doc = sheet({"<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] >>"});
  const auto at = add_annotation(doc, request(shapes::Note{NoteIcon::Comment, {100, 700}}), META);
  ASSERT_TRUE(at);
  EXPECT_EQ(*at, 1u);
  const ObjRef note = nth(doc, 1);
  const ObjRef popup = nth(doc, 2);
  // The given point is the top left corner of a 20 by 20 icon, so y runs from 680 to 700.
  EXPECT_EQ(entry(doc, note, "Rect"), (std::vector<double>{100, 680, 120, 700}));
  // The pop-up starts 10 units right of the icon, at 130, and shares its top edge. It is 200 wide
  // and 120 high.
  EXPECT_EQ(entry(doc, popup, "Rect"), (std::vector<double>{130, 580, 330, 700}));
  const Dict d = annot_dict(doc, note);
  EXPECT_EQ(d.reference("Popup"), popup);
  // 28 is Print (4) plus NoZoom (8) plus NoRotate (16).
  EXPECT_EQ(*d.integer("F"), 28);
  EXPECT_EQ(d.name("Name"), std::optional<std::string_view>("Comment"));
  EXPECT_EQ(text_of(doc, note, "NM"), META.name);
  EXPECT_EQ(text_of(doc, note, "T"), "Ana");
  EXPECT_EQ(text_of(doc, note, "Subj"), "Sticky Note");
  EXPECT_TRUE(d.get("AP"));
  EXPECT_EQ(annot_dict(doc, popup).reference("Parent"), note);
}

TEST(Add, GeometryIsCheckedPerKind) {
  // The same 0.5 wide rectangle is tried as a drawn rectangle and as a picture. The first is
  // refused as too small, while a picture just has to have some width and height, so it fails only
  // when the width is zero.
  NewAnnotation thin = request(shapes::Rectangle{{10, 10, 10.5, 50}});
  NewAnnotation picture = request(shapes::Picture{true, {10, 10, 10.5, 50}, {9, 0}, {1, 1}, "x"});
  NewAnnotation empty_picture = request(shapes::Picture{true, {10, 10, 10, 50}, {9, 0}, {1, 1}, "x"});
  // A component as far out as 1e7 makes the request fail. A modest excess is clamped instead:
  // another test passes 5 and finds 1 written.
  NewAnnotation colour = request(shapes::Rectangle{{10, 10, 50, 50}});
  colour.color = {1e7, 0, 0};
  NewAnnotation nan_width = request(shapes::Rectangle{{10, 10, 50, 50}});
  nan_width.width = NAN;
  // An empty message marks a request that must succeed. The limits lie close together: a line from
  // 10,10 to 10.5,10.5 is about 0.71 long and refused, while one of length 1 passes. A polygon
  // needs extent in both directions, so three points on one line or a height of 0.5 are refused.
  // Connected lines need it in one direction, so a flat or an upright pair is accepted. A single
  // point is enough for a drawing.
  const std::vector<std::pair<NewAnnotation, std::string>> cases = {
      {request(shapes::Line{{}, {}, {10, 10}, {10.5, 10.5}}), "invalid line (too short)"},
      {request(shapes::Line{{}, {}, {10, 10}, {11, 10}}), ""},
      {request(shapes::Polygon{false, {{0, 0}, {10, 10}}}), "invalid polygon (it needs three points)"},
      {request(shapes::Polygon{false, {{0, 0}, {10, 0}, {20, 0}}}), "invalid polygon (it needs three points)"},
      {request(shapes::PolyLine{{}, {}, {{0, 5}, {5, 5}}}), ""},
      {request(shapes::Polygon{false, {{0, 0}, {10, 0}, {0, 10}}}), ""},
      {request(shapes::Polygon{false, {{0, 0}, {10, 0}, {NAN, 10}}}),
       "invalid polygon (it needs three points)"},
      {request(shapes::Polygon{false, {{0, 0}, {10, 0}, {5, 0.5}}}),
       "invalid polygon (it needs three points)"},
      {request(shapes::PolyLine{{}, {}, {{0, 5}}}), "invalid connected lines (they need two points)"},
      {request(shapes::PolyLine{{}, {}, {{0, 5}, {INFINITY, 5}}}),
       "invalid connected lines (they need two points)"},
      {request(shapes::PolyLine{{}, {}, {{5, 5}, {5.5, 5.5}}}),
       "invalid connected lines (they need two points)"},
      {request(shapes::PolyLine{{}, {}, {{5, 5}, {5, 50}}}), ""},
      {thin, "invalid rectangle (too small)"},
      {picture, ""},
      {empty_picture, "invalid rectangle (empty)"},
      {request(shapes::Ink{{{}}}), "invalid drawing (no points)"},
      {request(shapes::Ink{{{{5, 5}}}}), ""},
      {request(shapes::TextMarkup{MarkupKind::Highlight, {}}), "invalid text area (no quadrilaterals)"},
      {request(shapes::Caret{{0, 0, 0.5, 4}}), "invalid caret"},
      {request(shapes::Note{{}, {NAN, 1}}), "invalid position"},
      {request(shapes::Callout{{}, {0, 0, 50, 50}, {NAN, 0}, {0, 0}, 12}), "invalid callout"},
      {request(shapes::FileAttachment{{}, {10, 10}, "  ", {}}), "the attached file needs a name"},
      {colour, "invalid style"},
      {nan_width, "invalid style"},
  };
  for (const auto& [req, message] : cases) {
    // A new document for each case keeps an accepted request from changing the count that a later
    // refusal is compared with.
    Document doc = sheet({}, {"<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 0 >> stream\n\nendstream"});
    const auto before = annots(doc, {3, 0}).size();
    const auto at = add_annotation(doc, req, META);
    if (message.empty()) {
      // googletest evaluates the streamed part only when the check fails, so error() is not called
      // on a success. The same holds for the other checks written this way.
      EXPECT_TRUE(at) << at.error().message();
    } else {
      ASSERT_FALSE(at) << message;
      EXPECT_EQ(at.error().message(), message);
      // A refused request must leave the list of annotations as long as it was.
      EXPECT_EQ(annots(doc, {3, 0}).size(), before);
    }
  }
  Document doc = sheet({});
  NewAnnotation far = request(shapes::Rectangle{{10, 10, 50, 50}});
  far.page = 5;
  EXPECT_EQ(add_annotation(doc, far, META).error().message(), "page 6 does not exist");
}

TEST(Add, KindEntriesAreWritten) {
  Document doc = sheet({});
  ASSERT_TRUE(add_annotation(doc, request(shapes::Ink{{{{5, 5}}}}), META));
  // One point grown by half the width plus one.
  EXPECT_EQ(entry(doc, nth(doc, 0), "Rect"), (std::vector<double>{3.5, 3.5, 6.5, 6.5}));

  // The blanks around the file name are trimmed before the name is used, so /Contents, /F and /UF
  // all read "a.txt". A name made of blanks alone is refused in the test above.
  NewAnnotation file = request(shapes::FileAttachment{{}, {10, 10}, " a.txt ", folium_cos::bytes::make_buffer({'h', 'i'})});
  ASSERT_TRUE(add_annotation(doc, file, META));
  const ObjRef att = nth(doc, 1);
  EXPECT_EQ(text_of(doc, att, "Contents"), "a.txt");
  const auto spec_ref = annot_dict(doc, att).reference("FS");
  ASSERT_TRUE(spec_ref);
  EXPECT_EQ(text_of(doc, *spec_ref, "F"), "a.txt");
  EXPECT_EQ(text_of(doc, *spec_ref, "UF"), "a.txt");

  // A font size of 1000 is cut to 400. The zero below is not raised to some smallest size but
  // replaced by 12.
  NewAnnotation big = request(shapes::TextBox{1000, {10, 10, 200, 100}});
  big.color = {0, 0, 0};
  ASSERT_TRUE(add_annotation(doc, big, META));
  EXPECT_EQ(text_of(doc, nth(doc, 2), "DA"), "0 0 0 rg /Helv 400 Tf");
  NewAnnotation zero = request(shapes::TextBox{0, {10, 10, 200, 100}});
  zero.color = {0, 0, 0};
  ASSERT_TRUE(add_annotation(doc, zero, META));
  EXPECT_EQ(text_of(doc, nth(doc, 3), "DA"), "0 0 0 rg /Helv 12 Tf");

  // Full opacity is what a missing /CA means, so nothing is written for 1, nor for 1.5, which is
  // clamped to 1.
  const std::vector<std::pair<double, std::optional<double>>> opacities = {
      {0.4, 0.4}, {1, std::nullopt}, {1.5, std::nullopt}};
  for (const auto& [opacity, written] : opacities) {
    NewAnnotation r = request(shapes::Rectangle{{10, 10, 50, 50}});
    r.opacity = opacity;
    // 5 is clamped to 1, as the check of /C at the end of the loop shows.
    r.color = {5, 0, 0};
    const auto at = add_annotation(doc, r, META);
    ASSERT_TRUE(at);
    const Dict d = annot_dict(doc, nth(doc, *at));
    if (written) EXPECT_EQ(d.get("CA")->as_f64(), written);
    else EXPECT_FALSE(d.contains("CA")) << opacity;
    EXPECT_EQ(numbers(d.get("C")), (std::vector<double>{1, 0, 0}));
  }

  const auto arrow = add_annotation(
      doc, request(shapes::Line{LineEnding::None, LineEnding::OpenArrow, {10, 10}, {100, 10}}), META);
  ASSERT_TRUE(arrow);
  // An ending on either end would do for /LE, but here the arrow head also changes the subject to
  // "Arrow". The plain line below gets no /LE at all.
  EXPECT_EQ(text_of(doc, nth(doc, *arrow), "Subj"), "Arrow");
  EXPECT_TRUE(annot_dict(doc, nth(doc, *arrow)).contains("LE"));
  const auto plain = add_annotation(doc, request(shapes::Line{{}, {}, {10, 10}, {100, 10}}), META);
  // The margin is half the line width plus 1. With a width of 1 that is 1.5, so 10 becomes 8.5 and
  // 100 becomes 101.5.
  EXPECT_EQ(entry(doc, nth(doc, *plain), "Rect"), (std::vector<double>{8.5, 8.5, 101.5, 11.5}));
  EXPECT_FALSE(annot_dict(doc, nth(doc, *plain)).contains("LE"));
}

// The name decides whether a picture is treated as a signature mark. "Initials" must match to the
// letter: the lower-case spelling gets neither /FLFillSign nor /FLPictureRotate, even on the
// turned page.
TEST(Add, PictureSignaturesTakeThePageTurn) {
  const auto picture = [](std::string name) {
    return request(shapes::Picture{true, {10, 10, 60, 40}, {5, 0}, {50, 30}, std::move(name)});
  };
  const std::string image =
      "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /Length 1 >> stream\n\x80\nendstream";
  Document turned = sheet({}, {image}, "/Rotate 90");
  const auto at = add_annotation(turned, picture("Initials"), META);
  ASSERT_TRUE(at) << at.error().message();
  const Dict d = annot_dict(turned, nth(turned, *at));
  EXPECT_EQ(d.get("FLFillSign")->as_bool(), true);
  EXPECT_EQ(d.integer("FLPictureRotate"), 90);
  EXPECT_EQ(d.name("Name"), std::optional<std::string_view>("FLCustomInitials"));
  const auto lower = add_annotation(turned, picture("initials"), META);
  EXPECT_FALSE(annot_dict(turned, nth(turned, *lower)).contains("FLFillSign"));
  EXPECT_FALSE(annot_dict(turned, nth(turned, *lower)).contains("FLPictureRotate"));
  Document upright = sheet({}, {image});
  const auto plain = add_annotation(upright, picture("Initials"), META);
  // On a page without a turn the entry is left out rather than written as 0.
  EXPECT_FALSE(annot_dict(upright, nth(upright, *plain)).contains("FLPictureRotate"));
}

// ---- Restyling ----

TEST(Restyle, RefusalsComeBeforeAnyChange) {
  Document doc = sheet({"<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /C [1 0 0] >>",
                        "<< /Type /Annot /Subtype /Line /Rect [0 0 10 10] /L [1 1 9 9] /C [1 0 0] >>",
                        "<< /Type /Annot /Subtype /Ink /Rect [0 0 10 10] /InkList [[1 1 5 5]] >>",
                        "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /F 128 >>"});
  // One ending is not enough even for a line. The list needs one for the start and one for the
  // end, as the next test passes it.
  const std::vector<LineEnding> one{LineEnding::OpenArrow};
  EXPECT_EQ(set_style(doc, 0, 1, {}, {}, {}, one, META).error().message(),
            "this comment has no line endings to change");
  EXPECT_EQ(set_style(doc, 0, 0, Color{1e7, 0, 0}, {}, {}, {}, META).error().message(), "invalid style");
  EXPECT_EQ(set_fill(doc, 0, 2, Color{1, 0, 0}, META).error().message(),
            "only rectangles, ovals and polygons can be filled");
  EXPECT_EQ(set_fill(doc, 0, 0, Color{NAN, 0, 0}, META).error().message(), "invalid fill colour");
  EXPECT_EQ(set_info(doc, 0, 0, {}, {}, NoteIcon::Key, META).error().message(),
            "only sticky notes have an icon");
  EXPECT_EQ(set_style(doc, 0, 3, Color{0, 0, 1}, {}, {}, {}, META).error().message(),
            "the comment is locked");
  // This is the point of the test: the checks run before the first write, so after seven refusals
  // not one object has been touched.
  EXPECT_TRUE(doc.modified_objects().empty());
}

// Values slightly out of range are brought to the nearest limit instead of being refused: colour 2
// becomes 1, opacity -0.2 becomes 0 and width -3 becomes 0.
TEST(Restyle, ValuesAreClampedAndWritten) {
  Document doc = sheet({"<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /C [1 0 0] "
                        "/BS << /W 2 /S /D >> /Border [0 0 1] >>",
                        "<< /Type /Annot /Subtype /Line /Rect [0 0 10 10] /L [5 5 20 5] /C [1 0 0] >>", TEXT_BOX});
  ASSERT_TRUE(set_style(doc, 0, 0, Color{2, 0, 0.5}, -0.2, -3, {}, META));
  const Dict d = annot_dict(doc, {4, 0});
  EXPECT_EQ(numbers(d.get("C")), (std::vector<double>{1, 0, 0.5}));
  EXPECT_EQ(d.get("CA")->as_f64(), 0.0);
  EXPECT_EQ(d.get("BS")->as_dict()->get("W")->as_f64(), 0.0);
  // Only /W inside /BS is replaced, so the dashed style survives. /Border describes the same
  // border in the older form and is removed, so the two can't disagree.
  EXPECT_EQ(d.get("BS")->as_dict()->name("S"), std::optional<std::string_view>("D"));
  EXPECT_FALSE(d.contains("Border"));
  // The opacity is clamped to 1, and since that is the default, the /CA written by the call before
  // is removed.
  ASSERT_TRUE(set_style(doc, 0, 0, {}, 1.5, {}, {}, META));
  EXPECT_FALSE(annot_dict(doc, {4, 0}).contains("CA"));

  const std::vector<LineEnding> two{LineEnding::None, LineEnding::ClosedArrow};
  ASSERT_TRUE(set_style(doc, 0, 1, {}, {}, {}, two, META));
  // Room for the arrow: 3 w + 6 + w / 2 + 1 around the line.
  EXPECT_EQ(entry(doc, {5, 0}, "Rect"), (std::vector<double>{-5.5, -5.5, 30.5, 15.5}));

  // The colour of a text box is that of its text, so it goes into /DA and the rich text. /C must
  // stay absent, because on a text box it colours the background.
  ASSERT_TRUE(set_style(doc, 0, 2, Color{0, 0, 1}, {}, {}, {}, META));
  EXPECT_EQ(text_of(doc, {6, 0}, "DA"), "0 0 1 rg /Helv 12 Tf");
  EXPECT_NE(text_of(doc, {6, 0}, "RC").find("#0000FF"), std::string::npos);
  EXPECT_FALSE(annot_dict(doc, {6, 0}).contains("C"));

  ASSERT_TRUE(set_fill(doc, 0, 0, Color{0, 1, 0}, META));
  EXPECT_EQ(entry(doc, {4, 0}, "IC"), (std::vector<double>{0, 1, 0}));
  // No colour means no fill: the entry is removed, not set to white.
  ASSERT_TRUE(set_fill(doc, 0, 0, std::nullopt, META));
  EXPECT_FALSE(annot_dict(doc, {4, 0}).contains("IC"));
  ASSERT_TRUE(set_info(doc, 0, 0, std::string("Bea"), std::string("Box"), {}, META));
  EXPECT_EQ(text_of(doc, {4, 0}, "T"), "Bea");
  EXPECT_EQ(text_of(doc, {4, 0}, "Subj"), "Box");
}

// Reading must cope with entries these functions would not write themselves, such as an icon name
// that isn't known and colours with four components.
TEST(Props, ReadWhatTheDialogShows) {
  const Document doc = sheet({"<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] /Name /Star >>",
                              "<< /Type /Annot /Subtype /Square /Rect [0 0 9 9] /IC [0 0 0 0.5] "
                              "/C [1 0 0 0] /F 132 /T (Ana) >>",
                              TEXT_BOX + std::string(" "),
                              "<< /Type /Annot /Subtype /Line /Rect [0 0 9 9] /L [1 1 8 8] /LE [/None /OpenArrow] >>"});
  const auto note = props(doc, 0, 0);
  ASSERT_TRUE(note);
  // /Star is not a known icon, so the dialog shows the Note icon.
  EXPECT_EQ(note->icon, NoteIcon(NoteIcon::Note));
  const auto square = props(doc, 0, 1);
  ASSERT_TRUE(square);
  // The four numbers of /IC are read as CMYK: half black gives 0.5 in red, green and blue. For /C,
  // checked next, four numbers count as no colour.
  EXPECT_EQ(square->fill, (Color{0.5, 0.5, 0.5}));
  EXPECT_EQ(square->color, std::nullopt);
  EXPECT_TRUE(square->locked);
  EXPECT_TRUE(square->fillable);
  // Without /BS or /Border the width is 1, the PDF default.
  EXPECT_EQ(square->border_width, 1.0);
  EXPECT_EQ(square->author, "Ana");
  const auto box = props(doc, 0, 2);
  // For a text box the colour is read from /DA, matching where set_style writes it, and no border
  // width is offered.
  EXPECT_EQ(box->color, (Color{1, 0.5, 0}));
  EXPECT_EQ(box->border_width, std::nullopt);
  EXPECT_TRUE(box->can_restyle);
  EXPECT_EQ(props(doc, 0, 3)->line_endings,
            (std::vector<LineEnding>{LineEnding::None, LineEnding::OpenArrow}));
  // Reading past the end, in comments or in pages, gives no value rather than an error.
  EXPECT_EQ(props(doc, 0, 4), std::nullopt);
  EXPECT_EQ(props(doc, 1, 0), std::nullopt);
}

// ---- Review ----

TEST(Review, RepliesAndStatesPointAtTheComment) {
  Document doc = sheet({"<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /C [0 1 0] /F 128 >>",
                        "<< /Type /Annot /Subtype /Popup /Rect [0 0 10 10] >>",
                        "<< /Type /Annot /Subtype /Square /C [0 1 0] >>"});
  // A pop-up is only the window of another comment, so it takes neither replies nor marks.
  EXPECT_EQ(reply(doc, 0, 1, "x", "Ana", META).error().message(), "pop-ups can't be replied to");
  EXPECT_EQ(set_marked(doc, 0, 1, true, "Ana", META).error().message(), "pop-ups can't be marked");
  const auto r = reply(doc, 0, 0, "Looks good", "Ana", META);  // a locked comment is answered
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 3u);
  const ObjRef made = nth(doc, 3);
  EXPECT_EQ(annot_dict(doc, made).reference("IRT"), (ObjRef{4, 0}));
  // The reply takes over the rectangle of the comment it answers. The square at index 2 has none,
  // and the state added to it below gets four zeros.
  EXPECT_EQ(entry(doc, made, "Rect"), (std::vector<double>{0, 0, 10, 10}));
  EXPECT_EQ(*annot_dict(doc, made).integer("F"), 28);
  EXPECT_TRUE(annot_dict(doc, made).get("AP"));

  const auto s = set_review_state(doc, 0, 2, ReviewState::Accepted, "", META);
  ASSERT_TRUE(s);
  const ObjRef state = nth(doc, *s);
  // An empty author becomes "unknown" in the sentence, but no /T is written for it.
  EXPECT_EQ(text_of(doc, state, "Contents"), "Accepted set by unknown");
  EXPECT_FALSE(annot_dict(doc, state).contains("T"));
  EXPECT_EQ(entry(doc, state, "Rect"), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(text_of(doc, state, "State"), "Accepted");
  EXPECT_EQ(text_of(doc, state, "StateModel"), "Review");

  const auto m = set_marked(doc, 0, 0, false, "Bo", META);
  const Dict mark = annot_dict(doc, nth(doc, *m));
  // 30 is the 28 of an ordinary reply plus the Hidden bit, 2. A mark is never drawn, so it gets no
  // /AP either.
  EXPECT_EQ(*mark.integer("F"), 30);
  EXPECT_EQ(text_of(doc, nth(doc, *m), "Contents"), "Unmarked set by Bo");
  EXPECT_FALSE(mark.contains("AP"));
}

// Locking adds 128 to the flags, 4 + 128 = 132, and unlocking takes just that bit away again, so
// Print survives. The call gets no Meta, and /M stays absent.
TEST(Review, LockingSetsOneBit) {
  Document doc = sheet({"<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /F 4 >>"});
  ASSERT_TRUE(set_locked(doc, 0, 0, true));
  EXPECT_EQ(annot_dict(doc, {4, 0}).integer("F"), 132);
  EXPECT_EQ(delete_annotation(doc, 0, 0).error().message(), "the comment is locked");
  ASSERT_TRUE(set_locked(doc, 0, 0, false));
  EXPECT_EQ(annot_dict(doc, {4, 0}).integer("F"), 4);
  EXPECT_FALSE(annot_dict(doc, {4, 0}).contains("M"));
}

// Object 4 has the pop-up 5 and the reply 6. Object 7 answers that reply and has the pop-up 8.
// Deleting 4 has to follow both kinds of link over several steps, while the unrelated square 9 and
// its pop-up 10 stay.
TEST(Review, DeletionTakesRepliesAndPopupsAlong) {
  Document doc = sheet({"<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] /Popup 5 0 R >>",
                        "<< /Type /Annot /Subtype /Popup /Rect [0 0 1 1] >>",
                        "<< /Type /Annot /Subtype /Text /IRT 4 0 R >>",
                        "<< /Type /Annot /Subtype /Text /IRT 6 0 R /Popup 8 0 R >>",
                        "<< /Type /Annot /Subtype /Popup /Parent 7 0 R >>",
                        "<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] >>",
                        "<< /Type /Annot /Subtype /Popup /Parent 9 0 R >>"});
  Document copy = doc.clone();
  // Deleting a reply leaves what it answers.
  ASSERT_TRUE(delete_annotation(copy, 0, 3));
  // Index 3 is object 7. It goes together with its pop-up 8, so five of the seven remain, among
  // them the reply 6 that it answered.
  EXPECT_EQ(annots(copy, {3, 0}).size(), 5u);
  ASSERT_TRUE(delete_annotation(doc, 0, 0));
  const auto left = annots(doc, {3, 0});
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].as_ref(), (ObjRef{9, 0}));
  EXPECT_EQ(left[1].as_ref(), (ObjRef{10, 0}));
}

// Objects 4 and 5 answer each other, and the pop-up 6 points back at both. Following the links
// must stop at comments already collected, or the deletion would never finish. Object 7 has no
// link to them and stays.
TEST(Review, AReplyLoopEnds) {
  Document doc = sheet({"<< /Type /Annot /Subtype /Text /IRT 5 0 R >>",
                        "<< /Type /Annot /Subtype /Text /IRT 4 0 R >>",
                        "<< /Type /Annot /Subtype /Popup /Parent 5 0 R /Popup 4 0 R >>",
                        "<< /Type /Annot /Subtype /Square >>"});
  ASSERT_TRUE(delete_annotation(doc, 0, 1));
  const auto left = annots(doc, {3, 0});
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].as_ref(), (ObjRef{7, 0}));
}

// In this order a reply is met before the comment it answers. One pass from front to back would
// find just object 5, then object 6 on the next pass, and so on for 300 passes. The deletion must
// collect the whole chain however the list is ordered.
TEST(Review, ALongChainListedBackwardsGoesInOneDeletion) {
  // Object 4 is the comment; 5 answers 4, 6 answers 5, ...; /Annots lists them newest
  // first, and a square that answers nothing stays.
  constexpr int replies = 300;
  std::vector<std::string> bodies{"<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] >>"};
  for (int i = 1; i <= replies; ++i)
    bodies.push_back("<< /Type /Annot /Subtype /Text /IRT " + std::to_string(3 + i) + " 0 R >>");
  bodies.push_back("<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] >>");
  Document doc = sheet(bodies);
  std::vector<Object> list = annots(doc, {3, 0});
  std::reverse(list.begin(), list.end());
  ASSERT_TRUE(set_annots(doc, {3, 0}, list));
  // After the reversal object 4 is the last entry, so its index is the size minus one.
  ASSERT_TRUE(delete_annotation(doc, 0, list.size() - 1));
  const auto left = annots(doc, {3, 0});
  ASSERT_EQ(left.size(), 1u);
  // The bodies are the comment, 300 replies and the square, so the square is object 4 + 301 = 305.
  EXPECT_EQ(left[0].as_ref(), (ObjRef{static_cast<std::uint32_t>(5 + replies), 0}));
}

// A comment written directly into /Annots has no object number, so a pop-up can't name it as
// /Parent. The pair is held together by the /Popup of the comment alone, and the deletion has to
// follow that direction too.
TEST(Review, AnInlineCommentIsDeletedWithItsPopup) {
  Document doc = sheet({"<< /Type /Annot /Subtype /Popup >>"}, {},
                       "");
  std::vector<Object> list = annots(doc, {3, 0});
  Dict inline_note = parse("<< /Type /Annot /Subtype /Text /Popup 4 0 R >>");
  list.insert(list.begin(), Object(inline_note));
  ASSERT_TRUE(set_annots(doc, {3, 0}, list));
  ASSERT_TRUE(delete_annotation(doc, 0, 0));
  EXPECT_TRUE(annots(doc, {3, 0}).empty());
}

// A replacement is two annotations: the strike-out at the returned index and, right after it, a
// caret that holds the new text and answers the strike-out through /IRT.
TEST(Review, TextReplacementGroupsAStrikeOutAndACaret) {
  Document doc = sheet({});
  EXPECT_EQ(add_text_replacement(doc, 0, {}, "new", "Ana", {}, {}, META).error().message(),
            "select the text to replace first");
  // Text height and expected caret width. The width is 0.6 of the height, held between 4 and 24:
  // 10 gives 6, 50 would give 30 and is cut to 24, and 2 would give 1.2 and is raised to 4.
  const std::vector<std::pair<double, double>> heights = {{10, 6}, {50, 24}, {2, 4}};
  for (const auto& [height, width] : heights) {
    // The corners come in the order top left, top right, bottom left, bottom right, so the text
    // ends at x = 200.
    const Quad q{100, 500 + height, 200, 500 + height, 100, 500, 200, 500};
    const auto at = add_text_replacement(doc, 0, {q}, "new", "Ana", {}, {}, META);
    ASSERT_TRUE(at) << at.error().message();
    const ObjRef strike = nth(doc, *at);
    const ObjRef caret = nth(doc, *at + 1);
    EXPECT_EQ(annot_dict(doc, strike).name("IT"), std::optional<std::string_view>("StrikeOutTextEdit"));
    EXPECT_EQ(annot_dict(doc, caret).reference("IRT"), strike);
    EXPECT_EQ(text_of(doc, caret, "Subj"), "Replace Text");
    EXPECT_EQ(text_of(doc, caret, "Contents"), "new");
    const auto r = entry(doc, caret, "Rect");
    EXPECT_DOUBLE_EQ(r[2] - r[0], width) << height;
    // The caret is centred on the end of the struck text, half its width to either side of x =
    // 200.
    EXPECT_DOUBLE_EQ(r[0], 200 - width / 2);
  }
}

// ---- Eraser ----

TEST(Eraser, SamplesEveryHalfRadiusUpToTheCap) {
  // The far stroke is cut, so the untouched one is stored with its samples.
  const std::vector<std::pair<double, std::size_t>> lengths = {{100, 201}, {5000, 2001}};
  for (const auto& [length, points] : lengths) {
    Document doc = sheet({"<< /Type /Annot /Subtype /Ink /C [0 0 1] /Rect [0 0 1 1] /InkList [[0 0 " +
                          std::to_string(length) + " 0] [0 -500 10 -500 20 -500]] >>"});
    const auto changed = erase_ink(doc, 0, 0, {{10, -500}}, 1, META);
    ASSERT_TRUE(changed && *changed);
    const Dict d = annot_dict(doc, {4, 0});
    const auto strokes = d.get("InkList")->as_array();
    ASSERT_GE(strokes->size(), 1u);
    // `numbers` returns x and y separately, hence two values per point.
    EXPECT_EQ(numbers(&strokes->front()).size(), points * 2) << length;
  }
}

TEST(Eraser, AHugeDrawingIsRefusedBeforeItsSamplesAreMade) {
  // 2,001 segments of 5,000 units at a tiny radius: each reaches the 2,000 cap.
  std::string points;
  // x jumps between 0 and 5000 while y climbs by one, so every segment is a little longer than
  // 5000 units.
  for (int i = 0; i <= 2001; ++i) points += std::to_string((i % 2) * 5000) + " " + std::to_string(i) + " ";
  Document doc = sheet({"<< /Type /Annot /Subtype /Ink /C [0 0 1] /Rect [0 0 1 1] /InkList [[" +
                        points + "]] >>"});
  // 2,001 segments at 2,000 samples come to about 4 million points. The refusal has to follow from
  // this count, before memory is taken for them.
  EXPECT_EQ(erase_ink(doc, 0, 0, {{1, 1}}, 0.001, META).error().message(),
            "the drawing has too many points to erase");
  // With radius 10 the step is 5, so a segment needs about 1,000 samples instead of 2,000. The
  // path lies some 70 units from the nearest point of the drawing, so nothing is erased and the
  // answer is false, not an error.
  EXPECT_EQ(erase_ink(doc, 0, 0, {{-50, -50}}, 10, META), false);
}

TEST(Eraser, RubsCutShortenOrDelete) {
  const std::string ink =
      "<< /Type /Annot /Subtype /Ink /C [0 0 1] /Rect [0 0 1 1] /InkList [[0 100 100 100]] /Popup 5 0 R >>";
  const std::string popup = "<< /Type /Annot /Subtype /Popup /Parent 4 0 R >>";
  {
    Document doc = sheet({ink, popup});
    // Both points of the path are 10 units away from the stroke, well outside the radius of 2. The
    // cut comes from the stretch between them, which crosses the stroke at x = 50, so the path
    // must be tested as a line and not point by point.
    const auto cut = erase_ink(doc, 0, 0, {{50, 90}, {50, 110}}, 2, META);
    ASSERT_TRUE(cut && *cut) << (cut ? "" : cut.error().message());
    const Dict d = annot_dict(doc, {4, 0});
    EXPECT_EQ(d.get("InkList")->as_array()->size(), 2u);
    // No /BS: 1.5 around the strokes.
    EXPECT_EQ(entry(doc, {4, 0}, "Rect"), (std::vector<double>{-1.5, 98.5, 101.5, 101.5}));
  }
  {
    Document doc = sheet({ink, popup});
    // A miss is reported as false and must leave the document untouched, without even a new date.
    EXPECT_EQ(erase_ink(doc, 0, 0, {{50, 300}}, 2, META), false);
    EXPECT_TRUE(doc.modified_objects().empty());
    // The path covers the stroke from end to end. A drawing without strokes is not kept: the
    // annotation is deleted, and its pop-up goes along.
    EXPECT_EQ(erase_ink(doc, 0, 0, {{-10, 100}, {110, 100}}, 2, META), true);
    EXPECT_TRUE(annots(doc, {3, 0}).empty());
  }
  Document doc = sheet({ink, "<< /Type /Annot /Subtype /Square /Rect [0 0 9 9] >>"});
  // A radius of zero, an empty path, and coordinates or a radius that are NaN or far out of range
  // all end in the same message.
  const std::vector<std::pair<std::vector<Point>, double>> refused = {
      {{{1, 1}}, 0}, {{{NAN, 1}}, 1}, {{}, 1}, {{{1e7, 1}}, 1}, {{{1, 1}}, NAN}};
  for (const auto& [path, radius] : refused)
    EXPECT_EQ(erase_ink(doc, 0, 0, path, radius, META).error().message(), "invalid eraser path");
  EXPECT_EQ(erase_ink(doc, 0, 1, {{1, 1}}, 1, META).error().message(), "only drawings can be erased");
}

// ---- Fill & Sign ----

TEST(FillSign, MarksAreRecognised) {
  // Names and subjects must match exactly, as "signature" shows. A custom signature stamp counts
  // only when /FLPictureImage says it is a picture. /FLFillSign true is enough on any kind tried
  // here, but false does not rule out a stamp whose name already marks it, such as /FLDot.
  const std::vector<std::pair<std::string, bool>> rows = {
      {"<< /Subtype /Ink /Subj (Signature) >>", true},
      {"<< /Subtype /Ink /Subj (signature) >>", false},
      {"<< /Subtype /FreeText /IT /FreeTextTypeWriter >>", true},
      {"<< /Subtype /FreeText /IT /FreeTextCallout >>", false},
      {"<< /Subtype /Stamp /Name /FLCheck >>", true},
      {"<< /Subtype /Stamp /Name /FLCustomSignature >>", false},
      {"<< /Subtype /Stamp /Name /FLCustomSignature /FLPictureImage true >>", true},
      {"<< /Subtype /Square /FLFillSign true >>", true},
      {"<< /Subtype /Stamp /FLFillSign false /Name /FLDot >>", true},
      {"<< /Subtype /Square /FLFillSign false >>", false},
  };
  const Document doc = sheet({});
  for (const auto& [body, mark] : rows) EXPECT_EQ(is_fill_sign(doc, parse(body)), mark) << body;
  // 2 is Hidden and 32 is NoView. A mark with either flag exists but can't be seen, so it doesn't
  // count. 4 is Print and hides nothing.
  for (const auto& [flag, visible] : std::vector<std::pair<int, bool>>{{2, false}, {32, false}, {4, true}}) {
    const Document one = sheet({"<< /Subtype /Stamp /Name /FLCheck /F " + std::to_string(flag) + " >>"});
    EXPECT_EQ(has_visible_fill_sign(one), visible) << flag;
  }
}

TEST(FillSign, PicturesAndTheirTurn) {
  const std::string image = "<< /Length 0 >> stream\n\nendstream";
  Document doc = sheet({"<< /Subtype /Stamp /Name /FLCustomSignature /FLPictureImage true "
                        "/FLPicture 8 0 R /FLPictureRotate -90 /AP << /N 8 0 R >> >>",
                        "<< /Subtype /Stamp /Name /FLCustomInitials /FLPictureImage false /FLPicture 8 0 R >>",
                        "<< /Subtype /Stamp /Name /FLSignHere >>",
                        "<< /Subtype /Stamp /Name /FLCustomSignature /FLPictureImage true /FLPictureRotate 45 >>"},
                       {image});
  // The four stamps are objects 4 to 7, so the image is object 8. Here it serves both as
  // /FLPicture and as the normal appearance that is turned further down.
  EXPECT_EQ(*signature_image(doc, 0, 0), (ObjRef{8, 0}));
  // The stamp names a picture, but /FLPictureImage is false, so the answer is a success without an
  // image and not an error.
  EXPECT_EQ(*signature_image(doc, 0, 1), std::nullopt);
  // Turns are brought into the range from 0 up to 360, so -90 becomes 270. 45 is no quarter turn
  // and reads as 0.
  EXPECT_EQ(*picture_rotation(doc, 0, 0), 270);
  EXPECT_EQ(*picture_rotation(doc, 0, 3), 0);
  EXPECT_EQ(picture_rotation(doc, 0, 9).error(), AnnotError::no_such_comment(0, 9));
  // The stream has no /Matrix, which already means no turn, so asking for 0 writes nothing.
  ASSERT_TRUE(orient_image_stamp(doc, 0, 0, 0));
  EXPECT_TRUE(doc.modified_objects().empty());
  // The call sets the turn and doesn't add to it. If the second one added another 90 degrees, the
  // matrix would be -1 0 0 -1 0 0.
  ASSERT_TRUE(orient_image_stamp(doc, 0, 0, 90));
  ASSERT_TRUE(orient_image_stamp(doc, 0, 0, 90));
  EXPECT_EQ(numbers(doc.get(8)->as_stream()->dict.get("Matrix")), (std::vector<double>{0, 1, -1, 0, 0, 0}));
  EXPECT_EQ(orient_image_stamp(doc, 0, 2, 90).error().message(), "only an image stamp can be oriented");
  // This stamp does qualify as an image stamp but has no /AP, and the matrix is written to the
  // appearance stream.
  EXPECT_EQ(orient_image_stamp(doc, 0, 3, 90).error().message(), "the stamp has no normal appearance");
}

// ---- The comment list ----

TEST(Summaries, ListReadsAndSortsComments) {
  // The objects are written out in full because `sheet` makes a single page. Objects 5 to 9 are
  // indices 0 to 4 on the first page, and object 10 is index 0 on the second.
  const std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [10 0 R] >>",
      "<< /Subtype /Square /Rect [0 0 10 500] /Contents (a\\r\\nb\\rc) /F 128.5 >>",
      "<< /Subtype /Link /Rect [0 0 10 900] >>",
      "<< /Subtype /FreeText /Rect [0 0 10 700] /C [1 1 0.8] /DA (/Helv 12 Tf 0 0 1 rg) /NM (abc) /F 132 >>",
      "<< /Subtype /Text /Rect [0 0 10 500] /IRT 7 0 R /State (Accepted) /IT (x) >>",
      "<< /Subtype /FreeText /Rect [100 200 50 20] /C [1 1 0.8] /DA (1 rg) /IT /FreeTextTypeWriter "
      "/QuadPoints [1 2 3 4 5 6 7 8 9 10 11 12] >>",
      "<< /Subtype /Square /Rect [0 0 10 800] /C [0.5] >>"};
  // The document is a temporary that is gone after this statement, so the summaries must not refer
  // back into it.
  const auto list = summaries(open_objects(objects));
  // Six annotations give five entries. The link is no comment and is left out, although its top at
  // 900 would put it first. It still uses up index 1, because an index is the position in /Annots.
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].index, 2u);  // page 0, top 700
  // The blue of /DA wins over the pale yellow of /C, even with the colour written after the font.
  EXPECT_EQ(list[0].color, (std::array<float, 3>{0, 0, 1}));
  EXPECT_TRUE(list[0].locked);
  EXPECT_EQ(list[1].index, 0u);  // top 500, in /Annots order
  // Both \r\n and a lone \r become a single \n.
  EXPECT_EQ(list[1].contents, "a\nb\nc");
  // 128.5 is not an integer, so it isn't read as flags, and the comment counts as unlocked.
  EXPECT_FALSE(list[1].locked);
  EXPECT_EQ(list[2].index, 3u);
  // A reply is linked by the /NM of the comment it answers, "abc" on object 7, not by an object
  // number.
  EXPECT_EQ(list[2].in_reply_to, "abc");
  EXPECT_EQ(list[2].state, "Accepted");
  // /IT has to be a name. Here it is a string, so it is ignored.
  EXPECT_EQ(list[2].intent, std::nullopt);
  EXPECT_EQ(list[3].index, 4u);  // top 200
  // The corners were given the wrong way round, 100,200 and 50,20. They are put in order first,
  // which also makes 200 the top that the entry is sorted by.
  EXPECT_EQ(list[3].rect, (std::array<float, 4>{50, 20, 100, 200}));
  // "1 rg" has too few numbers for a colour, so /C is used instead.
  EXPECT_EQ(list[3].color, (std::array<float, 3>{1, 1, 0.8f}));
  // Twelve numbers hold one full quadrilateral of eight, and the remaining four are dropped.
  EXPECT_EQ(list[3].quads.size(), 1u);
  EXPECT_EQ(list[3].intent, "FreeTextTypeWriter");
  EXPECT_TRUE(list[3].fill_sign);
  // Pages come before heights: this top of 800 is the highest of all five, yet the entry is last.
  EXPECT_EQ(list[4].page, 1u);
  // A /C with a single number, a grey, is given as no colour.
  EXPECT_EQ(list[4].color, std::nullopt);

  // An operand that isn't a number, like the x here, counts as 0 as long as three operands are
  // present. With fewer than three, the colour falls back to /C.
  const std::vector<std::pair<std::string, std::array<float, 3>>> da = {
      {"(0 0 1 rg /Helv 12 Tf)", {0, 0, 1}}, {"(x 0 1 rg)", {0, 0, 1}}, {"(1 rg)", {1, 1, 0.8f}}};
  for (const auto& [text, colour] : da) {
    const auto one = summaries(sheet({"<< /Subtype /FreeText /C [1 1 0.8] /DA " + text + " >>"}));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].color, colour) << text;
  }
}

}  // namespace
}  // namespace folium_annot::test::edits
