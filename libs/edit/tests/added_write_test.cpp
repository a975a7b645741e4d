// Writing, adding, changing and deleting added text boxes and pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "folium/cos/names.hpp"
#include "folium/edit/added.hpp"
#include "folium/fonts/loom.hpp"
#include "marks_fixtures.hpp"

namespace {

using namespace folium_cos::names;
using folium_edit::added::Content;
using folium_edit::added::PictureContent;
using folium_edit::added::TextContent;
using marks_fixtures::Document;

// One letter page (3, its stream 4) and a 2 × 1 picture as object 5.
Document picture_doc(const std::string& page_extra = "") {
  auto objects = marks_fixtures::page_objects(1, page_extra);
  // Being pushed last makes the picture object 5, the number that picture() refers to and that the
  // drawn name FLImg5 contains.
  objects.push_back(
      "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Filter /ASCIIHexDecode /Length 14 >>\nstream\nFF00000000FF>\n"
      "endstream");
  return folium_testing::open_objects(objects);
}

// A valid box, 200 points wide, that the tests change one field at a time.
TextContent hello() {
  TextContent t;
  t.text = "Hello world";
  t.rect = {72, 700, 272, 720};
  t.font_size = 12;
  return t;
}

// The default box is 100 × 50 points with its lower left corner at (10, 20); the matrices expected
// below are worked out from these numbers.
PictureContent picture(std::array<double, 4> rect = {10, 20, 110, 70}) {
  PictureContent p;
  p.rect = rect;
  p.image = ObjRef{5, 0};
  return p;
}

std::vector<std::string> added_data(Document& doc) {
  return marks_fixtures::tagged_data(doc, 0, "Added");
}

// Returns the line with the given index, counted from zero, without its line feed. The index must
// exist: when find gives npos, adding one wraps to 0 and the search starts again at the first
// line.
std::string split_lines(const std::string& data, std::size_t index) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < index; ++i) at = data.find('\n', at) + 1;
  return data.substr(at, data.find('\n', at) - at);
}

// Each step is dereferenced unchecked, so ref has to name a stream that carries an FLAdded
// dictionary, as a successful write returns.
Dict properties(const Document& doc, ObjRef ref) {
  return *doc.dict(*doc.resolve(Object(ref))->as_stream()->dict.get("FLAdded"));
}

std::vector<double> rect_of(const Document& doc, ObjRef ref) {
  const Dict p = properties(doc, ref);
  return folium_edit::added::nums(doc, p.get("Rect"));
}

TEST(AddedWrite, TheHelloWorldBoxIsFiveLinesAndItsProperties) {
  auto doc = picture_doc();
  const auto ref = folium_edit::added::write(doc, 0, Content{hello()}, std::nullopt);
  ASSERT_TRUE(ref) << ref.error().message();
  const auto data = added_data(doc);
  ASSERT_EQ(data.size(), 1u);
  // The baseline 708.6 lies 11.4 points below the top edge at 720, so the text hangs from the top
  // of the box and not from its bottom.
  EXPECT_EQ(data[0],
            "q 1 0 0 1 0 0 cm\nBT /FLFHelvetica 12 Tf 0 0 0 rg\n"
            "1 0 0 1 72 708.6 Tm 0 Tw (Hello world) Tj\nET\nQ\n");
  const Dict p = properties(doc, *ref);
  EXPECT_EQ(p.name("Kind"), "Text");
  EXPECT_EQ(p.name("Font"), "Helvetica");
  EXPECT_EQ(p.get("Size")->as_f64(), 12.0);
  EXPECT_EQ(p.integer("Align"), 0);
  EXPECT_EQ(folium_edit::added::nums(doc, p.get("Color")), (std::vector<double>{0, 0, 0}));
  const auto rect = rect_of(doc, *ref);
  ASSERT_EQ(rect.size(), 4u);
  EXPECT_EQ(rect[0], 72);
  // The bottom edge given was 700, but the stored one follows the text: one line of 1.2 × 12 =
  // 14.4 points below 720 ends at 705.6.
  EXPECT_NEAR(rect[1], 705.6, 1e-9);
  EXPECT_EQ(rect[2], 272);
  EXPECT_EQ(rect[3], 720);
  // The font is registered on the page and the item reads back as written.
  const auto page = marks_fixtures::page_at(doc, 0);
  const auto fonts = doc.dict(*doc.dict(*page.dict.get("Resources"))->get("Font"));
  ASSERT_TRUE(fonts && fonts->get("FLFHelvetica"));
  const auto items = folium_edit::added::list_added(doc);
  ASSERT_EQ(items->size(), 1u);
  EXPECT_EQ(std::get<TextContent>(items->at(0).content.form).text, "Hello world");
  EXPECT_EQ(items->at(0).id, *ref);
}

// An image fills the unit square, and the matrix places that square in the page. For one turn the
// origin goes to (110, 20) and the image's right end to (110, 70): its lower edge now runs up the
// right side of the box, a quarter turn anticlockwise.
TEST(AddedWrite, PicturePlacementMatrices) {
  struct Case {
    const char* name;
    std::uint8_t turns;
    bool flip_h;
    std::array<double, 4> crop;
    std::string matrix;
  };
  // The crop is left, bottom, right, top. In the cropped case 0.85 of the width stays, so the full
  // image is 100 / 0.85 = 117.647 wide and starts at 10 - 0.1 × 117.647 = -1.765; in height 0.5
  // stays, giving 100 and 20 - 0.2 × 100 = 0. Crops of 0.6 + 0.6 would leave nothing, so they are
  // drawn as 0.45 each: 100 / 0.1 = 1000 and 10 - 450 = -440.
  const std::vector<Case> cases = {
      {"plain", 0, false, {}, "100 0 0 50 10 20"},
      {"one turn", 1, false, {}, "0 50 -100 0 110 20"},
      {"two turns", 2, false, {}, "-100 0 0 -50 110 70"},
      {"three turns", 3, false, {}, "0 -50 100 0 10 70"},
      {"mirrored", 0, true, {}, "-100 0 0 50 110 20"},
      {"cropped", 0, false, {0.1, 0.2, 0.05, 0.3}, "117.647 0 0 100 -1.765 0"},
      {"over-cropped", 0, false, {0.6, 0, 0.6, 0}, "1000 0 0 50 -440 20"},
  };
  for (const Case& c : cases) {
    auto doc = picture_doc();
    PictureContent p = picture();
    p.quarter_turns = c.turns;
    p.flip_h = c.flip_h;
    p.crop = c.crop;
    const auto ref = folium_edit::added::write(doc, 0, Content{p}, std::nullopt);
    ASSERT_TRUE(ref) << c.name << ": " << ref.error().message();
    // The clip to the box comes before the matrix, because a cropped image is still drawn whole
    // and everything outside the box has to be cut off.
    EXPECT_EQ(split_lines(added_data(doc)[0], 1),
              "10 20 100 50 re W n " + c.matrix + " cm /FLImg5 Do")
        << c.name;
    // The crop is stored as given, however much of it is drawn.
    const auto crop = folium_edit::added::nums(doc, properties(doc, *ref).get("Crop"));
    // A crop of four zeros reads back as an empty list, not as four zeros.
    if (c.crop != std::array<double, 4>{})
      EXPECT_EQ(crop, std::vector<double>(c.crop.begin(), c.crop.end())) << c.name;
    else
      EXPECT_TRUE(crop.empty()) << c.name;
  }
}

// The second box names its upper right corner first. Both streams must be identical, so the
// corners are put in order before the text is placed.
TEST(AddedWrite, CornersInEitherOrderDrawTheSame) {
  auto forward = picture_doc();
  auto backward = picture_doc();
  TextContent t = hello();
  ASSERT_TRUE(folium_edit::added::write(forward, 0, Content{t}, std::nullopt));
  t.rect = {272, 720, 72, 700};
  ASSERT_TRUE(folium_edit::added::write(backward, 0, Content{t}, std::nullopt));
  EXPECT_EQ(added_data(forward), added_data(backward));
}

TEST(AddedWrite, RefusalsLeaveTheDocumentUnchanged) {
  // An empty face table stands in for a machine without the Thai and Arabic faces.
  folium_fonts::loom::install_faces_for_testing({});
  struct Case {
    const char* name;
    Content content;
    std::string message;
  };
  // Each change is made to a copy of a valid box, so the changed field is the only possible reason
  // for the refusal.
  const auto text = [](auto change) {
    TextContent t = hello();
    change(t);
    return Content{t};
  };
  PictureContent tiny = picture({10, 20, 10.5, 70});
  // Every ordered comparison with NaN is false, so a check such as "width below 1" would let it
  // through; it needs a refusal of its own.
  PictureContent nan_rect = picture({NAN, 20, 110, 70});
  PictureContent not_image = picture();
  // Object 4 exists and is a stream, so this reaches the check of what kind of stream it is and
  // not merely whether there is one.
  not_image.image = ObjRef{4, 0};
  // Arabic with Greek is refused for the Greek letter although the Arabic face is missing too:
  // characters that no face could help with are reported before a missing face. first_undrawable
  // ranks the two the other way round.
  const std::vector<Case> cases = {
      {"half a point", text([](TextContent& t) { t.font_size = 0.5; }),
       "the font size must be between 1 and 500 points"},
      {"over 500", text([](TextContent& t) { t.font_size = 500.5; }),
       "the font size must be between 1 and 500 points"},
      {"not a number", text([](TextContent& t) { t.font_size = NAN; }),
       "the font size must be between 1 and 500 points"},
      {"narrow", text([](TextContent& t) { t.rect = {72, 700, 72.9, 720}; }),
       "the text box is too narrow"},
      {"spaces only", text([](TextContent& t) { t.text = "  \n \t"; }), "type some text first"},
      {"Thai", text([](TextContent& t) { t.text = "\u0e01"; }),
       "Thai text needs a Thai font, which this build doesn't include"},
      {"Greek", text([](TextContent& t) { t.text = "a \u0394"; }),
       folium_edit::undrawable(U'\u0394').message()},
      {"Arabic with Greek", text([](TextContent& t) { t.text = "\u0633 \u0394"; }),
       folium_edit::undrawable(U'\u0394').message()},
      {"Arabic without a face", text([](TextContent& t) { t.text = "\u0633\u0644\u0627\u0645"; }),
       "Arabic text needs Folium's Arabic font, which this build doesn't include"},
      {"tiny picture", Content{tiny}, "the image is too small"},
      {"invalid position", Content{nan_rect}, "invalid position"},
      {"not an image", Content{not_image}, "not an image"},
  };
  for (const Case& c : cases) {
    auto doc = picture_doc();
    // Comparing whole saved files also catches leftovers such as a font already registered or an
    // object already added when the write gives up.
    const std::string before = marks_fixtures::saved(doc);
    const auto ref = folium_edit::added::write(doc, 0, c.content, std::nullopt);
    ASSERT_FALSE(ref) << c.name;
    EXPECT_EQ(ref.error().message(), c.message) << c.name;
    EXPECT_EQ(marks_fixtures::saved(doc), before) << c.name;
  }
  // The limits themselves are accepted, and a one-point box of any height.
  for (const double size : {1.0, 500.0}) {
    auto doc = picture_doc();
    TextContent t = hello();
    t.font_size = size;
    t.rect = {72, 700, 73, 700};
    EXPECT_TRUE(folium_edit::added::write(doc, 0, Content{t}, std::nullopt)) << size;
  }
  auto doc = picture_doc();
  // Page indexes count from zero while messages count from one, so index 1 in a document of one
  // page is reported as page 2.
  const auto past = folium_edit::added::write(doc, 1, Content{hello()}, std::nullopt);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().message(), "page 2 does not exist");
}

TEST(AddedWrite, AlignmentAndJustification) {
  // Writes into a fresh document each time, so the first tagged stream is the one just drawn.
  const auto drawn = [](std::uint8_t align, std::string text, double width) {
    auto doc = picture_doc();
    TextContent t = hello();
    t.text = std::move(text);
    t.alignment = align;
    t.rect = {100, 700, 100 + width, 720};
    EXPECT_TRUE(folium_edit::added::write(doc, 0, Content{t}, std::nullopt));
    return added_data(doc)[0];
  };
  // Centred: a line wider than the box starts left of it.
  const std::string centred = drawn(1, "Incomprehensibilities", 20);
  const double x = std::stod(split_lines(centred, 2).substr(8));
  // The word is wider than the 20-point box, and centring shares the overflow between both sides,
  // which puts the start left of the box's edge at 100.
  EXPECT_LT(x, 100);
  // Justified: every line but the last is stretched over the box; the last line and a
  // line without a space are not.
  const std::string stretched = drawn(3, "a b c d e f g h", 40);
  EXPECT_EQ(split_lines(stretched, 2).find(" 0 Tw "), std::string::npos) << stretched;
  EXPECT_NE(split_lines(stretched, 3).find(" 0 Tw (e f g h)"), std::string::npos) << stretched;
  // The word is not on the last line, so it would be stretched if it had a space; with no gap to
  // widen, Tw has to stay 0.
  const std::string words = drawn(3, "Incomprehensibilities x", 20);
  EXPECT_NE(split_lines(words, 2).find(" 0 Tw (Incomprehensibilities)"), std::string::npos)
      << words;
}

// The letters of "plain" have the same codes in a font's standard encoding, so nothing need be
// stated; é depends on the encoding chosen, and the font must then name it.
TEST(AddedWrite, CourierEncodingOnlyForNonAscii) {
  for (const auto& [text, encoded] : std::vector<std::pair<std::string, bool>>{
           {"plain", false}, {"caf\u00e9", true}}) {
    auto doc = picture_doc();
    TextContent t = hello();
    t.text = text;
    t.family = 2;
    ASSERT_TRUE(folium_edit::added::write(doc, 0, Content{t}, std::nullopt));
    const auto page = marks_fixtures::page_at(doc, 0);
    const auto fonts = doc.dict(*doc.dict(*page.dict.get("Resources"))->get("Font"));
    const auto courier = doc.dict(*fonts->get("FLFCourier"));
    ASSERT_TRUE(courier) << text;
    EXPECT_EQ(courier->contains("Encoding"), encoded) << text;
  }
}

TEST(AddedEdit, AddUpdateAndDeleteKeepNumbersAndStreams) {
  auto doc = picture_doc();
  // The value returned is the new item's number on the page, and items are numbered from zero in
  // the order they were added.
  ASSERT_EQ(folium_edit::added::add_content(doc, 0, Content{hello()}), 0u);
  ASSERT_EQ(folium_edit::added::add_content(doc, 0, Content{picture()}), 1u);
  const auto before = folium_edit::added::list_added(doc);
  // The object reference is kept because the item's number changes when an earlier item is
  // deleted, while its stream does not.
  const ObjRef picture_id = before->at(1).id;

  // Moving the picture keeps its stream and its place.
  const Content moved = folium_edit::added::with_rect(before->at(1).content, 200, 300, 300, 350);
  // with_rect changes the position alone; the result must still refer to the same image object.
  EXPECT_EQ(std::get<PictureContent>(moved.form).image, (ObjRef{5, 0}));
  ASSERT_TRUE(folium_edit::added::update_content(doc, 0, 1, moved));
  const auto after = folium_edit::added::list_added(doc);
  EXPECT_EQ(after->at(1).id, picture_id);
  EXPECT_EQ(after->at(1).rect, (std::array<double, 4>{200, 300, 300, 350}));

  // Text and picture never swap.
  const std::string unchanged = marks_fixtures::saved(doc);
  // The refusal has to come before anything is written, which the comparison of the saved bytes
  // confirms.
  const auto swapped = folium_edit::added::update_content(doc, 0, 0, Content{picture()});
  ASSERT_FALSE(swapped);
  EXPECT_EQ(swapped.error().message(), "an item can't change between text and image");
  EXPECT_EQ(marks_fixtures::saved(doc), unchanged);

  // Deleting item 0 makes the picture item 0; deleting again past the end fails.
  ASSERT_TRUE(folium_edit::added::delete_content(doc, 0, 0));
  const auto left = folium_edit::added::list_added(doc);
  ASSERT_EQ(left->size(), 1u);
  EXPECT_EQ(left->at(0).id, picture_id);
  EXPECT_EQ(left->at(0).number, 0u);
  ASSERT_TRUE(folium_edit::added::delete_content(doc, 0, 0));
  const auto again = folium_edit::added::delete_content(doc, 0, 0);
  ASSERT_FALSE(again);
  // Both numbers in the message count from one, so "item 1" is the index 0 that was asked for.
  EXPECT_EQ(again.error().message(), "page 1 has no added item 1");
  const auto page = marks_fixtures::page_at(doc, 0);
  // Contents remains an array once the last added item is gone; it is not folded back into a
  // single reference.
  EXPECT_TRUE(page.dict.get("Contents")->as_array());
}

TEST(AddedEdit, DeletingTakesOnlyTheItemsOwnFonts) {
  // The item's stream draws with FLAr3 and FLAr3_1; another item owns FLAr9.
  auto doc = folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [4 0 R 5 0 R] "
      "/Resources << /Font << /FLAr3 6 0 R /FLAr3_1 6 0 R /FLAr9 6 0 R /FLFHelvetica 6 0 R >> >> >>",
      "<< /FLMark /Added /FLAdded << /Kind /Text /Text (a) /Rect [0 0 100 20] >> /Length 43 >>\n"
      "stream\nBT /FLAr3 12 Tf (a) Tj /FLAr3_1 12 Tf ET\n\nendstream",
      "<< /FLMark /Added /FLAdded << /Kind /Text /Text (b) /Rect [0 0 100 20] >> /Length 19 >>\n"
      "stream\nBT /FLAr9 12 Tf ET\n\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  });
  // The argument is an object number, here the first item's stream. The names come from that one
  // item, so FLAr9, which belongs to object 5, is absent.
  EXPECT_EQ(folium_edit::added::own_fonts(doc, 4), (std::vector<std::string>{"FLAr3", "FLAr3_1"}));
  // Object 6 is a font and not an added item, so it owns nothing and the call gives an empty list.
  EXPECT_TRUE(folium_edit::added::own_fonts(doc, 6).empty());
  ASSERT_TRUE(folium_edit::added::delete_content(doc, 0, 0));
  const auto page = marks_fixtures::page_at(doc, 0);
  const auto fonts = doc.dict(*doc.dict(*page.dict.get("Resources"))->get("Font"));
  std::vector<std::string> names;
  for (const auto& [key, value] : *fonts) names.push_back(key);
  // All four names point to the same font object, so the entries must be removed by name; removing
  // by object would take FLAr9 and FLFHelvetica as well.
  EXPECT_EQ(names, (std::vector<std::string>{"FLAr9", "FLFHelvetica"}));
}

// Resources is a reference here, and another page could refer to the same object. Removing a font
// from it could take that font from the other page, so the entry stays even though its item is
// gone.
TEST(AddedEdit, SharedResourcesAreLeftAloneOnDelete) {
  auto doc = folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources 5 0 R >>",
      "<< /FLMark /Added /FLAdded << /Kind /Text /Text (a) /Rect [0 0 100 20] >> /Length 19 >>\n"
      "stream\nBT /FLAr3 12 Tf ET\n\nendstream",
      "<< /Font << /FLAr3 6 0 R >> >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  });
  ASSERT_TRUE(folium_edit::added::delete_content(doc, 0, 0));
  const auto page = marks_fixtures::page_at(doc, 0);
  // The reference itself must also stay, rather than being replaced by a private copy without the
  // font.
  EXPECT_EQ(page.dict.reference("Resources"), (ObjRef{5, 0}));
  EXPECT_TRUE(doc.dict(*doc.get(5)->as_dict()->get("Font"))->contains("FLAr3"));
  // The deleted item was the page's only stream, so what is left is an empty array and not a
  // reference to the old stream.
  EXPECT_TRUE(page.dict.get("Contents")->as_array()->empty());
}

}  // namespace
