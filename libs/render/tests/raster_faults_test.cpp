// Pages whose forms carry their own colour spaces or a fault: the rest of the page is drawn as
// mutool draws it, and what was left out is a warning.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/render/raster/renderer.hpp"
#include "folium/testing/tools.hpp"
#include "mutool_pixels.hpp"
#include "render_pdf_writer.hpp"

namespace {

using namespace folium_render::raster;

constexpr int dpi = 72;

// A page with text before and after a form, the form drawing `inner` (a nested form unless
// `nested` is off); `inner_resources` and `inner_content` make the innermost form. When
// `annotation` is set the outer form is also a stamp's appearance.
struct FormPage {
  std::string inner_resources;
  std::string inner_content;
  bool nested = true;
  bool annotation = false;
  // Objects the resources refer to as 2 0 R, 3 0 R, ...: added first.
  std::vector<std::string> extra;
  // Leaves the innermost form empty: the page as it should look once a faulty form is left out.
  bool without_form = false;
};

std::string make_page(const FormPage& spec) {
  render_tests::PdfWriter w;
  const int font =
      w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (const std::string& body : spec.extra) w.add(body);
  const int inner =
      w.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << " +
                       (spec.without_form ? "" : spec.inner_resources) + " >>",
                   spec.without_form ? "" : spec.inner_content);
  int form = inner;
  if (spec.nested) {
    form = w.add_stream(
        "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /XObject << /In " +
            std::to_string(inner) + " 0 R >> >>",
        "q 0.8 0 0 0.8 40 40 cm /In Do Q 0 0 1 rg 420 620 60 60 re f");
  }
  const int contents =
      w.add_stream("",
                   "BT /F1 40 Tf 60 700 Td (Before) Tj ET /Fm Do "
                   "BT /F1 40 Tf 60 120 Td (After the form) Tj ET 0 0.6 0 rg 400 40 150 50 re f");
  std::string annots;
  if (spec.annotation) {
    const int stamp = w.add("<< /Type /Annot /Subtype /Stamp /Rect [300 300 500 500] /AP << /N " +
                            std::to_string(form) + " 0 R >> >>");
    annots = "/Annots [" + std::to_string(stamp) + " 0 R] ";
  }
  return w.finish_one_page(contents,
                           "/MediaBox [0 0 612 792] /Resources << /Font << /F1 " +
                               std::to_string(font) + " 0 R >> /XObject << /Fm " +
                               std::to_string(form) + " 0 R >> >>",
                           annots);
}

RenderedPage render(const std::string& pdf) {
  PageRenderer renderer(render_tests::shared_bytes(pdf), {});
  RenderRequest q;
  q.scale = dpi / 72.0F;
  return renderer.render(q);
}

std::optional<render_tests::Pam> judge(const std::string& pdf) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "page.pdf", pdf);
  return render_tests::mutool_draw(dir / "page.pdf", dpi);
}

// Our drawing agrees with mutool's: the same size, at least one pixel in `inked_share`
// inked, and at least `close_per_mille` of the pixels close.
void expect_agreement(const RenderedPage& ours, const render_tests::Pam& theirs,
                      std::size_t inked_share, std::size_t close_per_mille) {
  const render_tests::PixelAgreement a = render_tests::compare(ours, theirs);
  ASSERT_EQ(a.pixels, ours.pixels.size());
  EXPECT_GT(a.ours_inked, a.pixels / inked_share);
  EXPECT_GE(a.close * 1000, a.pixels * close_per_mille) << a.close << " of " << a.pixels;
}

// The page draws without a fault or a warning, as mutool draws it.
void expect_drawn_like_mutool(const std::string& pdf, std::size_t close_per_mille) {
  const auto theirs = judge(pdf);
  ASSERT_TRUE(theirs);
  const RenderedPage ours = render(pdf);
  ASSERT_FALSE(ours.error) << *ours.error;
  EXPECT_TRUE(ours.warnings.empty());
  expect_agreement(ours, *theirs, 10, close_per_mille);
}

// A red square in the colour space named /CS0 of the innermost form.
const std::string red_square = "/CS0 cs 1 0 0 sc 100 300 250 250 re f";

struct ColourCase {
  const char* name;
  std::string icc_dict;
  std::string colour;
};

TEST(RasterFaults, FormsWithIccBasedSpacesDrawTheWholePageAsMutoolDoes) {
  FOLIUM_REQUIRE_TOOL("mutool");
  const std::vector<ColourCase> cases = {
      {"N 3, no alternate", "/N 3", "1 0 0"},
      {"N 3, alternate DeviceRGB", "/N 3 /Alternate /DeviceRGB", "1 0 0"},
      {"N 1, alternate DeviceGray", "/N 1 /Alternate /DeviceGray", "0.3"},
      {"N 4, no alternate", "/N 4", "0 1 1 0"},
  };
  for (const bool nested : {true, false}) {
    for (const bool annotation : {false, true}) {
      for (const ColourCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (nested ? ", nested" : ", one level") +
                     (annotation ? ", also a stamp" : ""));
        FormPage spec;
        spec.extra = {"<< " + c.icc_dict + " /Length 0 >>\nstream\n\nendstream"};
        spec.inner_resources = "/ColorSpace << /CS0 [/ICCBased 2 0 R] >>";
        spec.inner_content = "/CS0 cs " + c.colour + " sc 100 300 250 250 re f";
        spec.nested = nested;
        spec.annotation = annotation;
        ASSERT_NO_FATAL_FAILURE(expect_drawn_like_mutool(make_page(spec), 995));
      }
    }
  }
}

TEST(RasterFaults, AFaultInsideAFormEndsThatFormOnlyWithAWarning) {
  FOLIUM_REQUIRE_TOOL("mutool");
  // A JPEG 2000 image that cannot be decoded: the rasteriser fails on it while reading the
  // form's content, and would give up the rest of the page with it.
  const std::string data = "not a JPEG 2000 file";
  const std::string broken_image =
      "<< /Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 "
      "/Filter /JPXDecode /Length " +
      std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  const std::vector<std::string> faults = {
      "q 200 0 0 200 100 300 cm /Im Do Q",
      "q q 1 0 0 1 5 5 cm 0 0 0 rg 0 0 100 100 re W n 200 0 0 200 100 300 cm /Im Do",
  };
  for (const bool annotation : {false, true}) {
    for (const std::string& content : faults) {
      SCOPED_TRACE(content + (annotation ? ", also a stamp" : ""));
      FormPage spec;
      spec.extra = {broken_image};
      spec.inner_resources = "/XObject << /Im 2 0 R >>";
      spec.inner_content = content;
      spec.annotation = annotation;
      const RenderedPage ours = render(make_page(spec));
      ASSERT_FALSE(ours.error) << *ours.error;
      EXPECT_EQ(ours.warnings, std::vector<RenderWarning>{RenderWarning::ContentTruncated});

      // The judge: mutool's drawing of the same page with the faulty form left out.
      spec.without_form = true;
      const auto theirs = judge(make_page(spec));
      ASSERT_TRUE(theirs);
      ASSERT_NO_FATAL_FAILURE(expect_agreement(ours, *theirs, 50, 995));
    }
  }
}

// A shading in a Separation or DeviceN space, in a transparency group blended in DeviceCMYK,
// in a form inside a form with colour-space resources of its own. Without the page's default
// colour spaces the group had no colour space at all and converting the shading into it
// ended the process; mutool draws the page.
std::string cmyk_group_shading_page(bool device_n, bool as_pattern) {
  render_tests::PdfWriter w;
  const int font =
      w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const int tint =
      device_n
          ? w.add_stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]", "{ 0 0 }")
          : w.add_stream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]",
                         "{ dup 0.5 mul exch 0 exch 0 }");
  const std::string space =
      device_n ? "[/DeviceN [/Cyan /Spot] /DeviceCMYK " + std::to_string(tint) + " 0 R]"
               : "[/Separation /Spot /DeviceCMYK " + std::to_string(tint) + " 0 R]";
  const std::string ends = device_n ? "/C0 [0 0] /C1 [1 1]" : "/C0 [0] /C1 [1]";
  const int shading =
      w.add("<< /ShadingType 2 /ColorSpace " + space +
            " /Coords [100 100 500 100] /Function << /FunctionType 2 /Domain [0 1] " + ends +
            " /N 1 >> /Extend [true true] >>");
  const std::string sh = std::to_string(shading);
  const int group = w.add_stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Group << /S /Transparency /CS "
      "/DeviceCMYK /I true >> "
      "/Resources << " +
          (as_pattern ? "/Pattern << /P0 << /PatternType 2 /Shading " + sh + " 0 R >> >>"
                      : "/Shading << /Sh0 " + sh + " 0 R >>") +
          " >>",
      as_pattern ? "/Pattern cs /P0 scn 100 100 400 300 re f"
                 : "q 100 100 400 300 re W n /Sh0 sh Q");
  const int outer = w.add_stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /ColorSpace << /CS0 " +
          space + " >> /XObject << /In " + std::to_string(group) + " 0 R >> >>",
      "/In Do");
  const int contents = w.add_stream("",
                                    "BT /F1 36 Tf 50 700 Td (Shading) Tj ET /Fm Do BT /F1 36 Tf 50 "
                                    "40 Td (After the group) Tj ET");
  return w.finish_one_page(
      contents, "/MediaBox [0 0 612 792] /Resources << /Font << /F1 " + std::to_string(font) +
                    " 0 R >> /XObject << /Fm " + std::to_string(outer) + " 0 R >> >>");
}

TEST(RasterFaults, SpotShadingInACmykGroupDrawsAsMutoolDrawsIt) {
  FOLIUM_REQUIRE_TOOL("mutool");
  for (const bool device_n : {false, true}) {
    for (const bool as_pattern : {false, true}) {
      SCOPED_TRACE(std::string(device_n ? "DeviceN" : "Separation") +
                   (as_pattern ? ", pattern" : ", sh"));
      ASSERT_NO_FATAL_FAILURE(
          expect_drawn_like_mutool(cmyk_group_shading_page(device_n, as_pattern), 990));
    }
  }
}

TEST(RasterFaults, AHealthyFormCarriesNoWarning) {
  FormPage spec;
  spec.inner_resources = "/ColorSpace << /CS0 /DeviceRGB >>";
  spec.inner_content = red_square;
  const RenderedPage ours = render(make_page(spec));
  ASSERT_FALSE(ours.error);
  EXPECT_TRUE(ours.warnings.empty());
}

}  // namespace
