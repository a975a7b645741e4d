// The files the comment edits write, judged by qpdf (structure and the keys read back)
// and MuPDF (what the page shows).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/fixtures.hpp"
#include "folium/annot/edit.hpp"
#include "folium/annot/links.hpp"
#include "folium/cos/writer.hpp"
#include "folium/testing/qpdf_json.hpp"
#include "folium/testing/tools.hpp"

namespace folium_annot::test::judged {
namespace {

// Each edit here that takes a stamp is given this same one, so comments in one document share it;
// no check below reads it back from the file.
const Meta STAMP{"5a0e2a52-2f0b-4c49-8d7e-0e4b1f3a9c11", "D:20261219071500Z"};

// The bodies become objects 1, 2 and 3 in list order, so the page is 3 0 R. nth() and the expected
// /Dest rely on that number, and pixel() relies on the 200 x 200 box.
Document blank_page() {
  return open_objects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"});
}

// Holds the directory object together with the path inside it, so the directory lives as long as a
// test still reads or draws the file.
struct Written {
  folium_testing::TempDir dir;
  std::filesystem::path path;
};

// Takes the document as const, so a test can write it, go on editing the same document and write
// it again. If the writer fails, the expectation is recorded, the path is still set and no file is
// put there.
std::unique_ptr<Written> write(const Document& doc) {
  auto out = std::make_unique<Written>();
  auto bytes = folium_cos::writer::write_incremental(doc, {});
  EXPECT_TRUE(bytes) << bytes.error().message();
  out->path = out->dir / "edited.pdf";
  if (bytes) folium_testing::write_file(out->path, std::string(bytes->begin(), bytes->end()));
  return out;
}

// qpdf's view of the file's objects, after its structure check passed.
nlohmann::json objects_of(const Written& w) {
  // qpdf exits with 0 only when it finds neither errors nor warnings (2 and 3 stand for those), so
  // a file that qpdf merely warns about fails here too.
  const auto check = folium_testing::run_tool({"qpdf", "--check", w.path.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  // In qpdf's JSON the "qpdf" entry is an array of two: a header first, then the map of objects,
  // hence the index 1.
  auto shown = folium_testing::qpdf_json(w.path, {"--json-key=qpdf"});
  return shown.is_null() ? nlohmann::json::object() : shown["qpdf"][1];
}

// Keys look like "obj:5 0 R". The lookup is on const JSON, which cannot insert a missing key, so
// the object must be in the file's map.
const nlohmann::json& value_of(const nlohmann::json& objects, ObjRef ref) {
  return objects["obj:" + std::to_string(ref.num) + " " + std::to_string(ref.gen) + " R"]["value"];
}

// Goes by the position in the page's /Annots of the document in memory, and gives the number under
// which value_of() finds the same object in the file. The entry must be an indirect reference,
// since the result is dereferenced unchecked. Deleting an entry shifts the ones after it.
ObjRef nth(const Document& doc, std::size_t i) { return *annots(doc, {3, 0})[i].as_ref(); }

// RGB of the pixel (x, y) in user space of the 200 x 200 page drawn at 72 dpi.
std::array<int, 3> pixel(const std::string& ppm, int x, int y) {
  // Skips the PPM header's four fields: the magic number, width, height and largest value. For
  // "P6\n200 200\n255\n" the loop stops at offset 14, just after 255.
  std::size_t at = 0;
  for (int fields = 0; fields < 4; ++fields) {
    while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
    while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
  }
  // Exactly one whitespace byte ends the header. Skipping more would eat pixel bytes that happen
  // to have the value of a space or newline.
  ++at;
  // User space counts y from the bottom while the image's rows run from the top, so y is flipped.
  // Pixel (35, 35) is in row 164 and starts (164 * 200 + 35) * 3 = 98505 bytes after the header.
  const std::size_t p = at + (static_cast<std::size_t>(200 - 1 - y) * 200 + x) * 3;
  // An image that is missing or too short gives -1, which no colour component can equal, so the
  // comparison in the test fails instead of reading past the end.
  if (p + 2 >= ppm.size()) return {-1, -1, -1};
  return {static_cast<unsigned char>(ppm[p]), static_cast<unsigned char>(ppm[p + 1]),
          static_cast<unsigned char>(ppm[p + 2])};
}

// At 72 dpi one point becomes one pixel, which pixel() needs. mutool counts pages from 1, the edit
// functions from 0, so "1" is the page they call 0.
std::string drawn(const Written& w) {
  const auto image = w.dir / "page.ppm";
  const auto run = folium_testing::run_tool(
      {"mutool", "draw", "-q", "-r", "72", "-o", image.string(), w.path.string(), "1"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return folium_testing::read_file(image);
}

// Lets a test skip itself on a machine without the tools. The link drawing test asks for its own
// pair, as it draws with pdftoppm instead of mutool.
bool have_judges() { return folium_testing::have_tool("qpdf") && folium_testing::have_tool("mutool"); }

constexpr std::array<int, 3> WHITE{255, 255, 255};

// The checks go by position, and two of the calls add two annotations each. The order is: 0
// square, 1 note, 2 its popup, 3 line, 4 and 5 the text replacement, 6 the reply, 7 and 8 the
// links. A new call put in between shifts all later numbers.
TEST(Judged, AddedAndReviewedCommentsReadBack) {
  if (!have_judges()) GTEST_SKIP() << "qpdf or mutool missing";
  Document doc = blank_page();
  NewAnnotation square;
  square.shape = shapes::Rectangle{{10, 10, 60, 60}};
  square.fill = Color{0, 0, 1};
  square.author = "Ana";
  square.contents = "a box";
  ASSERT_TRUE(add_annotation(doc, square, STAMP));
  NewAnnotation note;
  note.shape = shapes::Note{NoteIcon::Comment, {100, 190}};
  ASSERT_TRUE(add_annotation(doc, note, STAMP));
  NewAnnotation line;
  line.shape = shapes::Line{LineEnding::None, LineEnding::OpenArrow, {20, 150}, {90, 150}};
  ASSERT_TRUE(add_annotation(doc, line, STAMP));
  // The quad lists its upper corners first and then the lower ones, left before right, and must
  // come back in that order. The second annotation of the pair points to the first through /IRT.
  ASSERT_TRUE(add_text_replacement(doc, 0, {{20, 110, 80, 110, 20, 100, 80, 100}}, "new", "Bo", {}, {}, STAMP));
  ASSERT_TRUE(reply(doc, 0, 0, "agreed", "Cy", STAMP));
  ASSERT_TRUE(set_locked(doc, 0, 0, true));
  ASSERT_TRUE(links::add(doc, 0, {150, 10, 190, 30}, links::LinkAction::Uri{"https://example.org"}, {}));
  ASSERT_TRUE(links::add(doc, 0, {150, 40, 190, 60}, links::LinkAction::Page{0}, {}));

  const auto w = write(doc);
  const auto objects = objects_of(*w);
  const auto& box = value_of(objects, nth(doc, 0));
  EXPECT_EQ(box["/Rect"], nlohmann::json::parse("[10, 10, 60, 60]"));
  // 132 is 128 (locked) + 4 (print): set_locked() has to add its bit and leave the print bit
  // standing.
  EXPECT_EQ(box["/F"], 132);
  // qpdf puts "u:" before strings it can show as Unicode text. Names keep their slash, and
  // references are written as "3 0 R".
  EXPECT_EQ(box["/Contents"], "u:a box");
  EXPECT_EQ(box["/T"], "u:Ana");
  EXPECT_EQ(box["/IC"], nlohmann::json::parse("[0, 0, 1]"));
  EXPECT_EQ(value_of(objects, nth(doc, 1))["/Popup"],
            std::to_string(nth(doc, 2).num) + " 0 R");
  EXPECT_EQ(value_of(objects, nth(doc, 3))["/LE"], nlohmann::json::parse(R"(["/None", "/OpenArrow"])"));
  EXPECT_EQ(value_of(objects, nth(doc, 4))["/QuadPoints"],
            nlohmann::json::parse("[20, 110, 80, 110, 20, 100, 80, 100]"));
  EXPECT_EQ(value_of(objects, nth(doc, 5))["/IRT"], std::to_string(nth(doc, 4).num) + " 0 R");
  EXPECT_EQ(value_of(objects, nth(doc, 6))["/IRT"], std::to_string(nth(doc, 0).num) + " 0 R");
  EXPECT_EQ(value_of(objects, nth(doc, 7))["/A"]["/URI"], "u:https://example.org");
  EXPECT_EQ(value_of(objects, nth(doc, 8))["/Dest"], nlohmann::json::parse(R"(["3 0 R", "/Fit"])"));

  const std::string ppm = drawn(*w);
  // (35, 35) is the middle of the square from 10 to 60, well away from its border, so only the
  // fill can colour it.
  EXPECT_EQ(pixel(ppm, 35, 35), (std::array<int, 3>{0, 0, 255}));
}

// The page as poppler draws it, annotations and links included: MuPDF leaves links out.
std::string drawn_by_poppler(const Written& w) {
  // With -singlefile, pdftoppm adds just ".ppm" to the stem and no page number, which is why
  // poppler.ppm is read below.
  const auto stem = w.dir / "poppler";
  const auto run = folium_testing::run_tool(
      {"pdftoppm", "-r", "72", "-singlefile", w.path.string(), stem.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return folium_testing::read_file(w.dir / "poppler.ppm");
}

// A visible link is drawn by its appearance: its border in its colour and width, a new
// style drawn anew; an invisible one shows nothing.
TEST(Judged, AVisibleLinkIsDrawnInItsColourAndStyle) {
  if (!folium_testing::have_tool("qpdf") || !folium_testing::have_tool("pdftoppm"))
    GTEST_SKIP() << "qpdf or pdftoppm missing";
  Document doc = blank_page();
  links::LinkStyle red;
  red.visible = true;
  red.width = 4;
  red.color = {1, 0, 0};
  ASSERT_TRUE(links::add(doc, 0, {40, 40, 160, 100}, links::LinkAction::Uri{"https://example.org"}, red));
  links::LinkStyle hidden;
  ASSERT_TRUE(links::add(doc, 0, {40, 120, 160, 180}, links::LinkAction::Page{0}, hidden));
  {
    const auto w = write(doc);
    const auto objects = objects_of(*w);
    EXPECT_TRUE(value_of(objects, nth(doc, 0)).contains("/AP"));
    // A hidden link gets no appearance at all, rather than an empty one.
    EXPECT_FALSE(value_of(objects, nth(doc, 1)).contains("/AP"));
    const std::string ppm = drawn_by_poppler(*w);
    // The link spans x 40 to 160 and y 40 to 100. Its line is 4 wide, so x 41 at the left edge and
    // y 98 at the top both fall on it, while (100, 70) is the middle of the box.
    EXPECT_EQ(pixel(ppm, 41, 70), (std::array<int, 3>{255, 0, 0}));   // the left side
    EXPECT_EQ(pixel(ppm, 100, 98), (std::array<int, 3>{255, 0, 0}));  // the top
    EXPECT_EQ(pixel(ppm, 100, 70), WHITE);                             // inside
    EXPECT_EQ(pixel(ppm, 41, 150), WHITE);                             // the invisible one
  }
  // Made green and underlined: the old box is gone, the line runs along the bottom.
  links::LinkStyle green = red;
  green.color = {0, 1, 0};
  green.underline = true;
  // The two empty arguments leave the area and the action as they are; only the style is replaced.
  ASSERT_TRUE(links::set(doc, 0, 0, {}, {}, green));
  const auto w = write(doc);
  // Called only for the structure check it makes; the objects themselves are not needed here.
  objects_of(*w);
  const std::string ppm = drawn_by_poppler(*w);
  EXPECT_EQ(pixel(ppm, 100, 41), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(pixel(ppm, 41, 70), WHITE);
  EXPECT_EQ(pixel(ppm, 100, 98), WHITE);
}

// The page is drawn before and after the edits, so the white pixels at the end prove that
// something was removed and not that it was never drawn.
TEST(Judged, AMovedCommentShowsAtItsNewPlaceAndAnErasedStrokeIsGone) {
  if (!have_judges()) GTEST_SKIP() << "qpdf or mutool missing";
  Document doc = blank_page();
  NewAnnotation square;
  square.shape = shapes::Rectangle{{10, 10, 40, 40}};
  square.fill = Color{0, 0, 1};
  ASSERT_TRUE(add_annotation(doc, square, STAMP));
  NewAnnotation ink;
  ink.shape = shapes::Ink{{{{20, 150}, {180, 150}}}};
  ink.width = 6;
  ink.color = {0, 0, 0};
  ASSERT_TRUE(add_annotation(doc, ink, STAMP));
  {
    const auto w = write(doc);
    objects_of(*w);
    const std::string ppm = drawn(*w);
    EXPECT_EQ(pixel(ppm, 25, 25), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(pixel(ppm, 100, 150), (std::array<int, 3>{0, 0, 0}));
  }
  // The pair is an offset, not a target: the square from 10 to 40 goes to 110 to 140, and its
  // middle from x 25 to 125.
  ASSERT_TRUE(move_annotation(doc, 0, 0, {100, 0}, STAMP));
  // The eraser runs straight up across the stroke at x 100. That leaves a left and a right piece,
  // so /InkList grows from one list to two, and x 40 is far enough away to stay black.
  ASSERT_TRUE(erase_ink(doc, 0, 1, {{100, 140}, {100, 160}}, 10, STAMP));
  const auto w = write(doc);
  const auto objects = objects_of(*w);
  EXPECT_EQ(value_of(objects, nth(doc, 1))["/InkList"].size(), 2u);
  const std::string ppm = drawn(*w);
  EXPECT_EQ(pixel(ppm, 25, 25), WHITE);
  EXPECT_EQ(pixel(ppm, 125, 25), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(pixel(ppm, 100, 150), WHITE);
  EXPECT_EQ(pixel(ppm, 40, 150), (std::array<int, 3>{0, 0, 0}));
}

// Runs several edits over the same comments before a single write, so each edit has to work on
// what the one before it left behind.
TEST(Judged, RestyledAndDeletedCommentsStayReadable) {
  if (!have_judges()) GTEST_SKIP() << "qpdf or mutool missing";
  Document doc = blank_page();
  NewAnnotation box;
  box.shape = shapes::TextBox{12, {20, 100, 150, 150}};
  box.contents = "first";
  ASSERT_TRUE(add_annotation(doc, box, STAMP));
  NewAnnotation oval;
  oval.shape = shapes::Oval{{20, 20, 80, 80}};
  ASSERT_TRUE(add_annotation(doc, oval, STAMP));
  // The same description is added twice and gives two separate annotations. The second is deleted
  // below, which must leave its twin at index 1 with its new fill and area.
  ASSERT_TRUE(add_annotation(doc, oval, STAMP));
  ASSERT_TRUE(set_contents(doc, 0, 0, "two\nlines", STAMP));
  ASSERT_TRUE(set_style(doc, 0, 0, Color{0, 0.5, 0}, 0.5, std::nullopt, std::nullopt, STAMP));
  ASSERT_TRUE(set_fill(doc, 0, 1, Color{1, 1, 0}, STAMP));
  ASSERT_TRUE(set_rect(doc, 0, 1, {30, 30, 90, 70}, STAMP));
  // The last entry is the one deleted, so indexes 0 and 1 still mean the text box and the first
  // oval in the checks.
  ASSERT_TRUE(delete_annotation(doc, 0, 2));
  const auto w = write(doc);
  const auto objects = objects_of(*w);
  EXPECT_EQ(value_of(objects, nth(doc, 0))["/Contents"], "u:two\nlines");
  EXPECT_EQ(value_of(objects, nth(doc, 1))["/IC"], nlohmann::json::parse("[1, 1, 0]"));
  EXPECT_EQ(value_of(objects, nth(doc, 1))["/Rect"], nlohmann::json::parse("[30, 30, 90, 70]"));
  EXPECT_EQ(annots(doc, {3, 0}).size(), 2u);
}

}  // namespace
}  // namespace folium_annot::test::judged
