// The drag preview of a picture signature: which stamps have one, the size check on the
// image dictionary before any decoding, the opacity and rotation read back, and the
// preview document without the stamp but with everything else.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/engine/document.hpp"
#include "folium/engine/image_codecs.hpp"
#include "folium/engine/signature_preview.hpp"
#include "helpers.hpp"

namespace folium_engine::test::signature_previews {
namespace {

std::string jpeg_text(std::uint32_t w, std::uint32_t h) {
  codecs::Raster r{w, h, 3, std::vector<std::uint8_t>(std::size_t{w} * h * 3, 60)};
  const auto bytes = *codecs::encode_jpeg(r, 80, std::nullopt);
  return std::string(bytes.begin(), bytes.end());
}

// Page 1 holds a picture signature (4 0 R), a square (5 0 R) and an ordinary stamp (7 0 R).
std::string signed_pdf(const std::string& size, const std::string& jpeg,
                       const std::string& extra = "/FLPictureRotate 90 /CA 1.5") {
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 7 0 R] >>",
      "<< /Type /Annot /Subtype /Stamp /Rect [100 100 196 132] /Name /FLCustomSignature "
      "/FLPictureImage true /FLPicture 6 0 R " + extra + " >>",
      "<< /Type /Annot /Subtype /Square /Rect [300 300 400 400] /C [1 0 0] >>",
      "<< /Type /XObject /Subtype /Image " + size +
          " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
          std::to_string(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream",
      "<< /Type /Annot /Subtype /Stamp /Rect [10 10 50 50] /Name /Approved >>",
  });
}

// The preview, or its refusal said in English.
using Preview = std::expected<std::optional<signature_image::ImageSignaturePreview>, std::string>;

Preview preview_of(const std::string& pdf, std::size_t index = 0) {
  Session s = test_session();
  const DocId id = open_ok(s, pdf);
  const Document* doc = s.get(id);
  if (!doc) return std::unexpected(std::string("not opened"));
  auto made = doc->image_signature_preview(0, index);
  if (!made) return std::unexpected(made.error().message());
  return std::move(*made);
}

const std::string TOO_LARGE =
    "This signature image is larger than 4 megapixels (or 4096 pixels per side), so it can't be "
    "previewed.";

TEST(SignaturePreview, OnlyPictureSignaturesHaveOne) {
  const std::string pdf = signed_pdf("/Width 30 /Height 10", jpeg_text(30, 10));
  for (const std::size_t index : {1u, 2u}) {
    const auto none = preview_of(pdf, index);
    ASSERT_TRUE(none) << none.error();
    EXPECT_FALSE(*none);
  }
  EXPECT_FALSE(preview_of(pdf, 9));  // no such annotation
}

TEST(SignaturePreview, SizeIsCheckedOnTheDictionary) {
  const std::string tiny = jpeg_text(4, 4);
  for (const std::string size : {"/Height 10", "/Width 0 /Height 10", "/Width 4097 /Height 1",
                                 "/Width 1865 /Height 2249", "/Width 300.5 /Height 10",
                                 "/Width (300) /Height 10"}) {
    const auto refused = preview_of(signed_pdf(size, tiny));
    ASSERT_FALSE(refused) << size;
    EXPECT_EQ(refused.error(), TOO_LARGE) << size;
  }
  const auto whole_real = preview_of(signed_pdf("/Width 300.0 /Height 10", jpeg_text(300, 10)));
  ASSERT_TRUE(whole_real && *whole_real) << (whole_real ? "" : whole_real.error());
  EXPECT_EQ((*whole_real)->image.width, 300u);
  // Exactly 4 megapixels is previewed.
  const auto largest = preview_of(signed_pdf("/Width 2048 /Height 2048", jpeg_text(2048, 2048)));
  ASSERT_TRUE(largest && *largest) << (largest ? "" : largest.error());
  EXPECT_EQ((*largest)->image.height, 2048u);
}

TEST(SignaturePreview, PreviewDocumentLeavesOutTheStamp) {
  const std::string pdf = signed_pdf("/Width 30 /Height 10", jpeg_text(30, 10));
  const auto got = preview_of(pdf);
  ASSERT_TRUE(got && *got) << (got ? "" : got.error());
  const auto& p = **got;
  EXPECT_EQ(p.rotation, 90);
  EXPECT_FLOAT_EQ(p.opacity, 1);  // 1.5 is clamped
  EXPECT_EQ(p.page, 0u);
  EXPECT_EQ(p.image.width, 30u);
  EXPECT_EQ(p.image.height, 10u);
  const std::string bytes = text_of(p.document);
  EXPECT_EQ(bytes.substr(0, pdf.size()), pdf);  // an update after the original
  EXPECT_EQ(qpdf_check(bytes), "");
  auto store = Store::open(p.document);
  ASSERT_TRUE(store);
  const auto summaries = folium_annot::summaries(*store);
  std::vector<std::string> left;
  for (const auto& s : summaries) left.push_back(s.subtype);
  EXPECT_EQ(left, (std::vector<std::string>{"Square", "Stamp"}));
  // The renderer draws the preview's page on a thread of its own.
  auto pool = p.renderer();
  EXPECT_FALSE(pool.is_inline());

  const auto faint = preview_of(signed_pdf("/Width 30 /Height 10", jpeg_text(30, 10), "/CA 0.25"));
  ASSERT_TRUE(faint && *faint);
  EXPECT_FLOAT_EQ((*faint)->opacity, 0.25f);
  EXPECT_EQ((*faint)->rotation, 0);
  const auto unset = preview_of(signed_pdf("/Width 30 /Height 10", jpeg_text(30, 10), ""));
  ASSERT_TRUE(unset && *unset);
  EXPECT_FLOAT_EQ((*unset)->opacity, 1);
}

TEST(SignaturePreview, DamagedPictures) {
  // The picture reference names no object.
  std::string pdf = signed_pdf("/Width 30 /Height 10", jpeg_text(30, 10));
  const auto at = pdf.find("/FLPicture 6 0 R");
  pdf.replace(at, 16, "/FLPicture 9 0 R");
  const auto missing = preview_of(pdf);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "the signature image is damaged");
  // Bytes that are no picture at all.
  const auto garbage = preview_of(signed_pdf("/Width 30 /Height 10", "not a jpeg"));
  ASSERT_FALSE(garbage);
}

}  // namespace
}  // namespace folium_engine::test::signature_previews
