// The picture stage: where images are measured, which are encoded again and how, and the
// resampling kernel.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "build.hpp"
#include "folium/optimize/images.hpp"
#include "folium/optimize/optimize.hpp"

namespace {

using namespace optimize_testing;
namespace images = folium_optimize::images;
using folium_optimize::Compression;
using folium_optimize::OptimizeCounts;
using folium_optimize::OptimizeSettings;
using folium_optimize::Stage;

// Answers true at each call, so a run given this callback is not stopped through it.
const folium_optimize::Progress kGoOn = [](const Stage&) { return true; };

// Takes the page list straight from the Kids of object 1, the page tree's root in these documents.
// The kids are used as they stand, without descending, so each must be a reference to a page and
// not to a nested tree node. The stage must report success; the figures come back through the last
// argument.
OptimizeCounts run(Document& doc, const OptimizeSettings& s = OptimizeSettings::reduce_file_size()) {
  OptimizeCounts counts;
  auto pages = std::vector<ObjRef>();
  for (const Object& k : *doc.get(1)->as_dict()->get("Kids")->as_array()) pages.push_back(*k.as_ref());
  EXPECT_TRUE(images::run(doc, pages, s, kGoOn, counts));
  return counts;
}

// The reference must name a stream, since the result of as_stream is used unchecked. A Width that
// is absent or not an integer gives -1, which matches none of the widths expected here.
std::int64_t width_of(const Document& doc, ObjRef r) {
  return doc.get(r.num)->as_stream()->dict.integer("Width").value_or(-1);
}

// The kernel is even, 1 at zero and 0 at the other whole numbers, so samples that fall exactly on
// source pixels are reproduced. Inside one pixel it is 1.5x³ - 2.5x² + 1: at 0.5 that is 0.1875 -
// 0.625 + 1 = 0.5625. Between one and two it is -0.5x³ + 2.5x² - 4x + 2, which dips to -0.0625 at
// 1.5. From two onwards it is zero.
TEST(OptimizeImages, KernelIsCatmullRom) {
  const std::vector<std::pair<double, double>> cases = {
      {0, 1}, {0.5, 0.5625}, {-0.5, 0.5625}, {1, 0}, {1.5, -0.0625}, {2, 0}, {3, 0}};
  for (const auto& [x, k] : cases) EXPECT_NEAR(images::kernel(x), k, 1e-12) << x;
}

TEST(OptimizeImages, ResampleKeepsAConstantImageConstantAtEverySize) {
  const std::vector<std::uint8_t> flat(37 * 23 * 3, 143);
  // The sizes shrink both sides, double both, collapse the image to one pixel and change the
  // height alone. Weights that did not sum to nearly one would show as a value other than 143,
  // most likely at the borders where part of the kernel falls outside the image.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes = {{10, 7}, {74, 46}, {1, 1}, {37, 5}};
  for (const auto& [nw, nh] : sizes) {
    const auto out = images::resample(flat, 3, 37, 23, nw, nh);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), std::size_t{nw} * nh * 3);
    for (const auto v : *out) ASSERT_EQ(v, 143) << nw << "x" << nh;
  }
  // A 37 x 23 image of three channels needs 2,553 bytes. Ten are given, and the call has to return
  // no result instead of reading past them.
  EXPECT_FALSE(images::resample(std::vector<std::uint8_t>(10), 3, 37, 23, 5, 5)) << "short input";
}

// Ramps running down and across stay ramps in the same direction at every size: each output
// row (or column) even, rising from the first to the last over most of the source's range.
TEST(OptimizeImages, ResampleKeepsARampsDirectionAtEverySize) {
  // The sides differ so that swapped axes are noticed. The steepest value is 6 * 40 = 240 across
  // and 6 * 28 = 168 down, so neither ramp wraps round in a byte.
  constexpr std::uint32_t w = 41, h = 29;
  for (const bool down : {true, false}) {
    std::vector<std::uint8_t> ramp(std::size_t{w} * h);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) ramp[y * w + x] = static_cast<std::uint8_t>(6 * (down ? y : x));
    // Shrinking, doubling, and two sizes that leave one axis as it was, so each direction is also
    // tested alone.
    for (const auto& [nw, nh] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {13, 9}, {82, 58}, {41, 7}, {5, 29}}) {
      const auto out = images::resample(ramp, 1, w, h, nw, nh);
      ASSERT_TRUE(out);
      ASSERT_EQ(out->size(), std::size_t{nw} * nh);
      const auto at = [&](std::uint32_t x, std::uint32_t y) { return (*out)[std::size_t{y} * nw + x]; };
      // From here on the same loops serve both directions: along follows the ramp, across runs at
      // right angles to it.
      const std::uint32_t along = down ? nh : nw, across = down ? nw : nh;
      for (std::uint32_t i = 0; i < along; ++i)
        for (std::uint32_t j = 0; j < across; ++j) {
          const auto v = down ? at(j, i) : at(i, j);
          // Even across, but for the rounding of weights that sum to one only nearly.
          ASSERT_NEAR(v, down ? at(0, i) : at(i, 0), 1) << nw << "x" << nh << " even across";
          // Adding one allows a step back of a single level from rounding, while a real fall
          // between neighbours still fails.
          if (i > 0) ASSERT_GE(v + 1, down ? at(j, i - 1) : at(i - 1, j)) << nw << "x" << nh << " rising";
        }
      // From the first to the last it climbs most of the source's range.
      const int first = at(0, 0), last = down ? at(0, nh - 1) : at(nw - 1, 0);
      // Half of the source's range is enough: at least 84 of 168 going down, or 120 of 240 going
      // across. The ends of a shrunk ramp are averages of several pixels, so the full range cannot
      // be asked for.
      EXPECT_GE(last - first, 3 * static_cast<int>((down ? h : w) - 1)) << nw << "x" << nh;
    }
  }
}

// The same 600 pixels are drawn 2 inches wide (300 ppi) and 0.4 inches wide (1,500 ppi). The lower
// figure has to decide, because reducing by the higher one would leave the large placement too
// coarse.
TEST(OptimizeImages, EffectiveResolutionIsTheLeastOverPlacements) {
  Builder b;
  const ObjRef im = b.add(flate_image(600, 600));
  b.page(draw("Im", 2, 2) + draw("Im", 0.4, 0.4), xobjects({{"Im", im}}));
  const auto pages = std::vector<ObjRef>(1, *b.doc.get(1)->as_dict()->get("Kids")->as_array()->at(0).as_ref());
  const auto found = images::effective_resolutions(b.doc, pages);
  ASSERT_EQ(found.count(im), 1u);
  EXPECT_NEAR(found.at(im), 300, 1e-6);
  const auto counts = run(b.doc);
  EXPECT_EQ(counts.images_downsampled, 1u);
  // 300 pixels over the 2-inch placement is 150 ppi, the target that the preset brings this image
  // down to.
  EXPECT_EQ(width_of(b.doc, im), 300);
  EXPECT_EQ(b.doc.get(im.num)->as_stream()->dict.integer("Height"), 300);
  // The image went in as Flate, so the filter shows that it was encoded again and not merely
  // resized.
  EXPECT_EQ(b.doc.get(im.num)->as_stream()->dict.name("Filter"), "DCTDecode");
}

// Each row draws one image on a page of its own and tells whether the preset run alters the
// object. The 600-pixel rows are drawn at 2 inches, thus 300 ppi, a resolution at which a plain
// image is reduced; where such a row stays unchanged, its special entry is the cause.
TEST(OptimizeImages, ImagesLeftAloneOrEncodedAgainByTheirKind) {
  struct Case {
    std::string what;
    std::function<Stream()> image;
    double inches;
    bool changed;
  };
  // The stream is taken by value, so the entry is set on a copy that belongs to the row.
  const auto with = [](Stream s, std::string key, Object v) {
    s.dict.set(key, std::move(v));
    return s;
  };
  // Encodes a real JPEG of w by h pixels, then overwrites the size and colour space in its
  // dictionary. The dictionary can thus contradict the data: the CMYK row still holds
  // three-channel data, and the row with 640 declares a width that the data, 600 pixels wide, does
  // not have.
  const auto jpeg_of = [](std::uint32_t w, std::uint32_t h, std::uint32_t dw, std::uint32_t dh,
                          std::string cs) {
    const auto px = gradient(w, h, 3);
    Stream s = Stream::flate(image_dict(w, h, name("DeviceRGB")), px);
    auto j = images::image_stream(s, px, 3, w, h, Compression::jpeg(95), false);
    j->dict.set("Width", static_cast<std::int64_t>(dw));
    j->dict.set("Height", static_cast<std::int64_t>(dh));
    j->dict.set("ColorSpace", name(cs));
    return *j;
  };
  // The first two rows lie on either side of a decision: 400 pixels over 2 inches is 200 ppi and
  // is encoded again, while 50 pixels over half an inch is 100 ppi and is left as it is.
  const std::vector<Case> cases = {
      {"200 ppi re-encoded as JPEG", [] { return flate_image(400, 400); }, 2, true},
      {"50 x 50 at 100 ppi", [] { return flate_image(50, 50); }, 0.5, false},
      {"inverted Decode", [&] { return with(flate_image(600, 600), "Decode", Array{1, 0, 1, 0, 1, 0}); }, 2, false},
      {"a Mask", [&] { return with(flate_image(600, 600), "Mask", Array{0, 10, 0, 10, 0, 10}); }, 2, false},
      {"16 bits", [&] { return with(flate_image(600, 600), "BitsPerComponent", 16); }, 2, false},
      {"Indexed", [&] { return with(flate_image(600, 600), "ColorSpace", Array{name("Indexed"), name("DeviceRGB"), 255, folium_cos::object::PdfString{std::string(768, 'a'), false}}); }, 2, false},
      {"CMYK JPEG", [&] { return jpeg_of(600, 600, 600, 600, "DeviceCMYK"); }, 2, false},
      {"JPEG of another size than its dictionary", [&] { return jpeg_of(600, 600, 640, 600, "DeviceRGB"); }, 2, false},
      {"a JPEG of its own size", [&] { return jpeg_of(600, 600, 600, 600, "DeviceRGB"); }, 2, true},
      {"solid colour whose Flate is smaller than any JPEG", [] {
         // 480,000 equal bytes deflate to very little, so a JPEG brings no gain and the original
         // has to stay, even though 200 ppi is enough for the first row to be encoded again.
         const std::vector<std::uint8_t> px(400 * 400 * 3, 200);
         return Stream::flate(image_dict(400, 400, name("DeviceRGB")), px);
       }, 2, false},
  };
  for (const auto& c : cases) {
    Builder b;
    const ObjRef im = b.add(c.image());
    b.page(draw("Im", c.inches, c.inches), xobjects({{"Im", im}}));
    // A copy, not a reference, because the run may replace the object in place.
    const auto before = *b.doc.get(im.num);
    const auto counts = run(b.doc);
    EXPECT_EQ(*b.doc.get(im.num) != before, c.changed) << c.what;
    // Images that end up untouched are counted as examined too, so this count cannot serve as a
    // count of changes.
    EXPECT_EQ(counts.images_examined, 1u) << c.what;
  }
}

// A threshold below the target enlarges: the library keeps the settings' word, and the
// window is where such settings are refused.
TEST(OptimizeImages, AThresholdBelowTheTargetCanEnlarge) {
  Builder b;
  const ObjRef im = b.add(flate_image(96, 96));
  b.page(draw("Im", 1, 1), xobjects({{"Im", im}}));
  OptimizeSettings s = OptimizeSettings::reduce_file_size();
  // The first number is the target and the second the threshold. The image lies at 96 ppi, above
  // 50, so it is resampled to 192 pixels for its one inch and is still counted as downsampled.
  s.color = {192, 50, Compression::jpeg(30), true};
  const auto counts = run(b.doc, s);
  EXPECT_EQ(counts.images_downsampled, 1u);
  EXPECT_EQ(width_of(b.doc, im), 192);

  // Drawn across a thousand inches the same settings would ask for 192,000 pixels a side:
  // nothing that large is made.
  Builder huge;
  const ObjRef big = huge.add(flate_image(96, 96));
  huge.page(draw("Im", 1000, 1000), xobjects({{"Im", big}}));
  // The threshold drops to 0 because 96 pixels over 1,000 inches is 0.096 ppi. At 50 the image
  // would be passed over for its resolution, and the limit on size would not be tested.
  s.color = {192, 0, Compression::jpeg(30), true};
  EXPECT_EQ(run(huge.doc, s).images_downsampled, 0u);
  EXPECT_EQ(width_of(huge.doc, big), 96);
}

// At 200 ppi the image keeps its 400 pixels and just changes its encoding. Such an image must
// raise one counter and not the other, and the byte totals must show a gain.
TEST(OptimizeImages, RecompressedAtTheSameSizeIsCountedApart) {
  Builder b;
  const ObjRef im = b.add(flate_image(400, 400));
  b.page(draw("Im", 2, 2), xobjects({{"Im", im}}));
  const auto counts = run(b.doc);
  EXPECT_EQ(counts.images_recompressed, 1u);
  EXPECT_EQ(counts.images_downsampled, 0u);
  EXPECT_EQ(width_of(b.doc, im), 400);
  EXPECT_LT(counts.image_bytes_after, counts.image_bytes_before);
}

// When an image is reduced, its soft mask goes down with it. A Matte entry stops both: the colours
// were blended beforehand using the mask, pixel for pixel, so the two must keep the same size. A
// mask that the page also draws as a picture is still treated as a mask.
TEST(OptimizeImages, SoftMasksFollowTheirImageOrKeepItWhole) {
  struct Case {
    std::string what;
    bool matte;
    bool mask_drawn_too;
  };
  for (const Case& c : std::vector<Case>{{"plain mask", false, false},
                                         {"mask with Matte", true, false},
                                         {"mask also drawn", false, true}}) {
    Builder b;
    Stream mask = flate_image(600, 600, 1);
    if (c.matte) mask.dict.set("Matte", Array{0, 0, 0});
    // The mask is stored first, since the image's SMask entry needs its reference.
    const ObjRef m = b.add(std::move(mask));
    Stream image = flate_image(600, 600);
    image.dict.set("SMask", m);
    const ObjRef im = b.add(std::move(image));
    std::string content = draw("Im", 2, 2);
    if (c.mask_drawn_too) content += draw("M", 2, 2);
    // M is listed in the resources in every row but drawn in the last one alone, so the listing by
    // itself has no effect on the outcome.
    b.page(content, xobjects({{"Im", im}, {"M", m}}));
    const auto counts = run(b.doc);
    EXPECT_EQ(counts.images_examined, 1u) << c.what << ": the mask is never a candidate";
    EXPECT_EQ(width_of(b.doc, im), c.matte ? 600 : 300) << c.what;
    EXPECT_EQ(width_of(b.doc, m), c.matte ? 600 : 300) << c.what;
  }
}

TEST(OptimizeImages, OnlyPageContentMakesCandidates) {
  Builder b;
  const ObjRef im = b.add(flate_image(600, 600));
  // The image would be 300 ppi if the page drew it. Here it is drawn by an annotation's appearance
  // form, while the page's own content is empty, so it must not even be examined.
  const ObjRef ap = b.add(raw(dict({{"Subtype", name("Form")}, {"BBox", Array{0, 0, 10, 10}},
                                    {"Resources", xobjects({{"Im", im}})}}),
                              draw("Im", 2, 2)));
  const ObjRef annot = b.add(dict({{"Subtype", name("Square")}, {"Rect", Array{0, 0, 10, 10}},
                                   {"AP", dict({{"N", ap}})}}));
  b.page("", {}, dict({{"Annots", Array{annot}}}));
  const auto counts = run(b.doc);
  EXPECT_EQ(counts.images_examined, 0u);
}

TEST(OptimizeImages, ASelfDrawingFormEnds) {
  Builder b;
  const ObjRef im = b.add(flate_image(600, 600));
  // An empty object reserves the number first, because the form's own resources have to refer to
  // it.
  const ObjRef form = b.doc.add(Object());
  // The form calls itself before it draws the image. The walk must therefore cut off the inner
  // call and still go on with the rest of the content, or the image would not be found.
  b.doc.set(form.num, 0, Object(raw(dict({{"Subtype", name("Form")},
                                          {"Resources", xobjects({{"Im", im}, {"F", form}})}}),
                                    "/F Do " + draw("Im", 2, 2))));
  b.page("/F Do", xobjects({{"F", form}}));
  const auto pages = std::vector<ObjRef>(1, *b.doc.get(1)->as_dict()->get("Kids")->as_array()->at(0).as_ref());
  const auto found = images::effective_resolutions(b.doc, pages);
  ASSERT_EQ(found.count(im), 1u);
  EXPECT_NEAR(found.at(im), 300, 1e-6);
}

// Quality 0 has to act as 1 and 255 as 100. The comparison of 1 with 100 proves that the quality
// reaches the encoder at all; otherwise the two equalities would hold for nothing.
TEST(OptimizeImages, JpegQualityIsClampedIntoRange) {
  const auto px = gradient(64, 64, 3);
  const Stream s = Stream::flate(image_dict(64, 64, name("DeviceRGB")), px);
  const auto encoded = [&](std::uint8_t q) {
    return images::image_stream(s, px, 3, 64, 64, Compression::jpeg(q), false)->data.to_vec();
  };
  EXPECT_EQ(encoded(0), encoded(1));
  EXPECT_EQ(encoded(255), encoded(100));
  EXPECT_NE(encoded(1), encoded(100));
  // The buffer has the full 210,000 bytes that 70,000 x 1 pixels need, so the refusal comes from
  // the side length, which JPEG stores in 16 bits.
  EXPECT_FALSE(images::image_stream(s, std::vector<std::uint8_t>(70000 * 3, 0), 3, 70000, 1,
                                    Compression::jpeg(60), false))
      << "a side beyond 65535 cannot be a JPEG";
}

// The filter may be a name or an array, in full or abbreviated. A DCT filter counts as a JPEG when
// it stands alone; behind Flate the chain is unsupported, as is an entry of the wrong type.
TEST(OptimizeImages, FilterKinds) {
  const std::vector<std::pair<Object, images::Coding>> cases = {
      {name("DCTDecode"), images::Coding::Jpeg},
      {Array{name("DCT")}, images::Coding::Jpeg},
      {name("FlateDecode"), images::Coding::Lossless},
      {Array{name("AHx"), name("Fl")}, images::Coding::Lossless},
      {Array{name("FlateDecode"), name("DCTDecode")}, images::Coding::Unsupported},
      {name("JPXDecode"), images::Coding::Unsupported},
      {Array{name("Crypt")}, images::Coding::Unsupported},
      {Object(3), images::Coding::Unsupported},
  };
  for (const auto& [filter, coding] : cases)
    EXPECT_EQ(images::is_dct(dict({{"Filter", filter}})), coding);
  // With no Filter entry the samples lie there as they are, which counts as lossless.
  EXPECT_EQ(images::is_dct(Dict{}), images::Coding::Lossless);
}

}  // namespace
