// A page as a Form XObject: its box, matrix and size by rotation, its joined content and
// copied resources and layers, and mutool's rendering of a page that draws it.

#include <gtest/gtest.h>

#include "tests/fixtures.hpp"
#include "folium/organize/import.hpp"

namespace folium_organize::test {
namespace {

// Turns single pages into Form XObjects inside an empty target document and checks what arrives,
// then adds form fields and layers to a target's catalog. Each page test opens a small source
// built from object bodies, calls page_as_form, and looks up the returned reference in the target;
// the result's second half is the width and height as displayed. The rendering test goes further
// and draws the form on a new page, which must match the source in mutool. Objects 1, 2 and 3 are
// the catalog, the page tree root and the page, so extra bodies passed in are numbered from 4.
Document one_page(const std::string& page_extra, std::vector<std::string> more = {}) {
  std::vector<std::string> objects = flat_objects(1, "", page_extra);
  for (auto& o : more) objects.push_back(std::move(o));
  return open_objects(objects);
}

TEST(PageForm, BoxMatrixAndSizeFollowTheRotation) {
  struct Case {
    std::string page;
    std::vector<double> bbox;
    std::vector<double> matrix;
    std::pair<double, double> size;
  };
  // The matrix moves the turned box to the origin. For Rotate 90 and the box 10 20 300 400, x' = y
  // - 20 and y' = 300 - x, so corner (10, 20) lands on (0, 290) and (300, 400) on (380, 0), which
  // gives the size 380 by 290. 450 is reduced to 90, 45 is no quarter turn and counts as 0, and
  // swapped corners are put in order. An unusable CropBox gives way to the MediaBox, and without
  // that to 612 by 792.
  const Case cases[] = {
      {"/CropBox [10 20 300 400] /Rotate 90", {10, 20, 300, 400}, {0, -1, 1, 0, -20, 300}, {380, 290}},
      {"/CropBox [10 20 300 400] /Rotate -90", {10, 20, 300, 400}, {0, 1, -1, 0, 400, -10}, {380, 290}},
      {"/CropBox [10 20 300 400] /Rotate 450", {10, 20, 300, 400}, {0, -1, 1, 0, -20, 300}, {380, 290}},
      {"/CropBox [10 20 300 400] /Rotate 180", {10, 20, 300, 400}, {-1, 0, 0, -1, 300, 400}, {290, 380}},
      {"/CropBox [10 20 300 400] /Rotate 45", {10, 20, 300, 400}, {1, 0, 0, 1, -10, -20}, {290, 380}},
      {"/CropBox [300 400 10 20]", {10, 20, 300, 400}, {1, 0, 0, 1, -10, -20}, {290, 380}},
      // Not rectangles: three numbers, a name among five; one non-number among five is.
      {"/CropBox [0 0 5] /MediaBox [0 0 200 100]", {0, 0, 200, 100}, {1, 0, 0, 1, 0, 0}, {200, 100}},
      {"/CropBox [0 0 /a 5 5 5]", {0, 0, 612, 792}, {1, 0, 0, 1, 0, 0}, {612, 792}},
      {"/MediaBox [0 0 /a 612 792]", {0, 0, 612, 792}, {1, 0, 0, 1, 0, 0}, {612, 792}},
  };
  for (const Case& k : cases) {
    const Document source = one_page(k.page);
    Document target = Document::new_empty();
    auto made = import::page_as_form(target, source, 0);
    ASSERT_TRUE(made) << made.error().message();
    const auto form = target.get(made->first.num);
    // Fatal, because the lines below dereference the stream without another check.
    ASSERT_TRUE(form->as_stream()) << k.page;
    const Dict& d = form->as_stream()->dict;
    EXPECT_EQ(d.name("Subtype"), std::optional<std::string_view>("Form"));
    // Elements are read as doubles, so the comparison holds whether a number was stored as an
    // integer or a real.
    std::vector<double> bbox, matrix;
    for (const Object& v : *d.get("BBox")->as_array()) bbox.push_back(*v.as_f64());
    for (const Object& v : *d.get("Matrix")->as_array()) matrix.push_back(*v.as_f64());
    EXPECT_EQ(bbox, k.bbox) << k.page;
    EXPECT_EQ(matrix, k.matrix) << k.page;
    EXPECT_EQ(made->second, k.size) << k.page;
  }
  // The page argument counts from 0 and the message from 1, so index 3 is reported as page 4.
  const Document source = one_page("");
  Document target = Document::new_empty();
  EXPECT_EQ(import::page_as_form(target, source, 3).error().message(), "page 4 does not exist");
}

TEST(PageForm, ContentIsJoinedAndResourcesAndLayersCome) {
  // The streams become objects 4 and 5. The null between them must be passed over and not end the
  // joining.
  const Document source = one_page(
      "/Contents [4 0 R null 5 0 R] /MediaBox [0 0 10 10]",
      {"<< /Length 3 >>\nstream\nq 1\nendstream", "<< /Length 1 >>\nstream\nQ\nendstream"});
  Document target = Document::new_empty();
  auto made = import::page_as_form(target, source, 0);
  ASSERT_TRUE(made);
  const auto form = target.get(made->first.num);
  EXPECT_EQ(form->as_stream()->dict.name("Filter"), std::optional<std::string_view>("FlateDecode"));
  const auto bytes = form->as_stream()->decoded();
  ASSERT_TRUE(bytes);
  // A line feed follows each part. Without it the two streams would run together as "q 1Q", which
  // is no longer the operand 1 followed by the operator Q.
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "q 1\nQ\n");
  // A page with no Resources, own or inherited, still yields a form with an empty dictionary.
  EXPECT_EQ(*form->as_stream()->dict.get("Resources"), Object(Dict{}));

  // Inherited resources reach an optional content group, which the target then lists.
  std::vector<std::string> objects =
      flat_objects(1, "/Resources << /Properties << /P1 4 0 R >> >> /MediaBox [0 0 10 10]");
  // This is object 4, the group that the Properties entry on the page tree root names P1.
  objects.push_back("<< /Type /OCG /Name (layer) >>");
  const Document layered = open_objects(objects);
  Document into = Document::new_empty();
  auto with = import::page_as_form(into, layered, 0);
  ASSERT_TRUE(with);
  const auto resources = into.get(with->first.num)->as_stream()->dict.get("Resources");
  ASSERT_TRUE(resources && resources->as_dict());
  // The empty target had to gain OCProperties in its catalog, since a layer that is only
  // referenced from the form's resources would not be listed there.
  const auto catalog = dict_at(into, into.root()->num);
  const Object* props = catalog.get("OCProperties");
  ASSERT_TRUE(props && props->as_dict());
  EXPECT_EQ(props->as_dict()->get("OCGs")->as_array()->size(), 1u);

  // Content that cannot be decoded names the page counted from 1.
  const Document broken = one_page("/Contents 4 0 R",
                                   {"<< /Length 4 /Filter /FlateDecode >>\nstream\nxxxx\nendstream"});
  Document none = Document::new_empty();
  auto failed = import::page_as_form(none, broken, 0);
  // The four bytes xxxx are not a zlib stream. Only the prefix of the message is compared, because
  // the rest is the decoder's own wording.
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message().starts_with("page 1 content: ")) << failed.error().message();
}

// The pixels of page 1 of a file as mutool draws it (PPM), without the header.
std::string rendered(const std::string& file) {
  // The directory object lives until the function returns, and the result is read before that.
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "in.pdf", file);
  const auto out = (dir / "out.ppm").string();
  // At 36 dots per inch one pixel covers two points, which keeps the images small.
  const auto drawn =
      folium_testing::run_tool({"mutool", "draw", "-q", "-r", "36", "-o", out, (dir / "in.pdf").string(), "1"});
  EXPECT_EQ(drawn.exit_code, 0) << drawn.err;
  return folium_testing::read_file(out);
}

TEST(PageForm, APageDrawingTheFormLooksLikeTheSourcePage) {
  FOLIUM_REQUIRE_TOOL("mutool");
  // A turned page with a cropped, coloured drawing.
  const std::string content = "1 0 0 rg 20 30 100 50 re f 0 0 1 rg 150 200 40 120 re f";
  // The two rectangles differ in colour, shape and distance from the edges, so a wrong turn,
  // mirroring or shift would show in the pixels.
  std::vector<std::string> objects = flat_objects(
      1, "", "/MediaBox [0 0 300 400] /CropBox [10 20 290 380] /Rotate 90 /Contents 4 0 R");
  objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                    "\nendstream");
  // The file for mutool and the opened source come from the same bodies, so both renderings start
  // from one page.
  const std::string source_file = folium_testing::write_pdf(objects);
  const Document source = open_objects(objects);
  Document target = Document::new_empty();
  auto made = import::page_as_form(target, source, 0);
  ASSERT_TRUE(made);
  const auto [w, h] = made->second;
  Dict resources;
  Dict xobjects;
  xobjects.set("Fm", made->first);
  resources.set("XObject", std::move(xobjects));
  // No cm operator is needed before Do: the form's Matrix already turns the box and puts it at the
  // origin of the new page.
  const std::string draw = "/Fm Do";
  const ObjRef body = target.add(Object(folium_cos::object::Stream::from_raw(
      Dict{}, std::vector<std::uint8_t>(draw.begin(), draw.end()))));
  Dict page;
  page.set("Type", Object::name("Page"));
  page.set("Parent", *pages_root(target));
  // The page takes the displayed size, here 360 by 280 points, and has no Rotate of its own
  // because the form already includes the turn.
  page.set("MediaBox", Array{0, 0, w, h});
  page.set("Resources", std::move(resources));
  page.set("Contents", body);
  const ObjRef made_page = target.add(std::move(page));
  // Until this call the page is only an object in the file. The inherited part of the entry is
  // empty because the page holds its own box and resources.
  ASSERT_TRUE(rebuild(target, std::vector<PageEntry>{{made_page, {}}}));
  auto written = folium_cos::writer::write_incremental(target, {});
  ASSERT_TRUE(written);
  const std::string a = rendered(source_file);
  const std::string b = rendered(std::string(written->begin(), written->end()));
  ASSERT_EQ(a.size(), b.size());
  // Without a lower bound, two empty outputs would pass the size comparison.
  ASSERT_GT(a.size(), 100u);
  std::size_t differing = 0;
  // Counting starts past the text header at the front of a PPM. The casts matter where char is
  // signed: 255 against 0 would otherwise read as -1 against 0, a difference of 1. At 180 by 140
  // pixels and three bytes each, the limit below is about 756 bytes.
  for (std::size_t i = 20; i < a.size(); ++i)
    if (std::abs(int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i]))) > 40)
      ++differing;
  // Edges may fall on other pixels; the drawing itself must agree.
  EXPECT_LT(differing, a.size() / 100);
}

TEST(Registration, FieldsAreListedOnceInAFormOfTheirOwn) {
  // No form: one is made and named by the catalog.
  Document bare = flat(1);
  // Object 3 is really the page; registering works on the reference and does not ask for a field
  // dictionary.
  ASSERT_TRUE(import::register_fields(bare, std::vector<ObjRef>{{3, 0}}));
  const auto form = dict_at(bare, 1).reference("AcroForm");
  ASSERT_TRUE(form);
  EXPECT_EQ(*dict_at(bare, form->num).get("Fields"), Object(Array{Object(ObjRef{3, 0})}));
  // Listed already: unchanged; a direct form becomes indirect with its entries.
  ASSERT_TRUE(import::register_fields(bare, std::vector<ObjRef>{{3, 0}}));
  EXPECT_EQ(dict_at(bare, form->num).get("Fields")->as_array()->size(), 1u);
  Document direct = open_objects(flat_objects(1, "", "", "/AcroForm << /DA (x) /Fields [3 0 R] >>"));
  // Entries already listed keep their place and new ones are appended, so 9 and 3 added to a list
  // holding 3 give 3, 9. Object 9 does not exist here and is listed all the same.
  ASSERT_TRUE(import::register_fields(direct, std::vector<ObjRef>{{9, 0}, {3, 0}}));
  const auto made = dict_at(direct, 1).reference("AcroForm");
  ASSERT_TRUE(made);
  const Dict d = dict_at(direct, made->num);
  EXPECT_TRUE(d.contains("DA"));
  EXPECT_EQ(*d.get("Fields"), Object(Array{Object(ObjRef{3, 0}), Object(ObjRef{9, 0})}));
  // Nothing to register changes nothing, even without a catalog; with one it is needed.
  Document broken = flat(1);
  // The catalog is now an array. The snapshot is taken after this edit, so the comparison sees
  // only what the two empty registrations do.
  broken.set(1, 0, Object(Array{1, 2}));
  const auto before = broken.modified_objects();
  EXPECT_TRUE(import::register_fields(broken, {}));
  EXPECT_TRUE(import::register_layers(broken, broken, {}));
  EXPECT_EQ(broken.modified_objects(), before);
  EXPECT_EQ(import::register_fields(broken, std::vector<ObjRef>{{1, 0}}).error().message(),
            "the document has no page tree");
  EXPECT_EQ(OrganizeError::not_dictionary({12, 0}).message(), "object 12 0 R is not a dictionary");
}

TEST(Registration, LayersKeepTheirDefaultVisibility) {
  std::vector<std::string> objects = flat_objects(
      1, "", "", "/OCProperties << /OCGs [4 0 R 5 0 R] /D << /OFF [5 0 R] >> >>");
  objects.push_back("<< /Type /OCG /Name (on) >>");
  objects.push_back("<< /Type /OCG /Name (off) >>");
  const Document source = open_objects(objects);
  Document target = flat(1);
  // Each pair is the layer's reference in the source, then in the target. Visibility is looked up
  // by the first (5 is in the source's OFF) and written under the second (50).
  const std::vector<std::pair<ObjRef, ObjRef>> layers{{{4, 0}, {40, 0}}, {{5, 0}, {50, 0}}};
  // The second round repeats the same registration and must not list a layer twice.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(import::register_layers(target, source, layers));
    const Dict catalog = dict_at(target, 1);
    const Object* props = catalog.get("OCProperties");
    ASSERT_TRUE(props && props->as_dict());
    const Dict& p = *props->as_dict();
    const Array both{Object(ObjRef{40, 0}), Object(ObjRef{50, 0})};
    EXPECT_EQ(*p.get("OCGs"), Object(both)) << round;
    const Dict& d = *p.get("D")->as_dict();
    EXPECT_EQ(*d.get("ON"), Object(Array{Object(ObjRef{40, 0})}));
    EXPECT_EQ(*d.get("OFF"), Object(Array{Object(ObjRef{50, 0})}));
    EXPECT_EQ(*d.get("Order"), Object(both));
  }
}

}  // namespace
}  // namespace folium_organize::test
