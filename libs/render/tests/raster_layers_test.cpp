// Layer visibility: the document's default configuration and the session's choices, in
// pixels and in page text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "folium/render/raster/job.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/render/text/extract.hpp"
#include "folium/render/text/queries.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "render_pdf_writer.hpp"

namespace {

using namespace folium_render;
using raster::LayerChoice;

// Two groups: 4 ("Red", left half, text "Alpha") and 5 ("Blue", right half, text "Beta").
// `config` is the rest of /OCProperties after /OCGs.
std::string layered(const std::string& config) {
  // Each string becomes the object whose number is its place in the list, so the references only
  // hold while the order stays. The hard-coded /Length counts both content lines with their
  // newlines, 77 + 79 = 156 bytes, and has to change with the content.
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R 5 0 R] " + config + " >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 6 0 R /Resources << "
      "/Properties << /A 4 0 R /B 5 0 R >> /Font << /F1 7 0 R >> >> >>",
      "<< /Type /OCG /Name (Red) >>",
      "<< /Type /OCG /Name (Blue) >>",
      "<< /Length 156 >>\nstream\n"
      "/OC /A BDC 1 0 0 rg 0 0 100 100 re f BT /F1 12 Tf 10 50 Td (Alpha) Tj ET EMC\n"
      "/OC /B BDC 0 0 1 rg 100 0 100 100 re f BT /F1 12 Tf 110 50 Td (Beta) Tj ET EMC\n"
      "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
  });
}

// The same groups, but the blue half is a form XObject with /OC 5 0 R and the red half sits
// in a form drawn inside the marked content of group 4.
std::string layered_forms(const std::string& config) {
  // /Fa gets its layer from the marked content around it, while /Fb is drawn outside any marked
  // content and depends on the /OC entry of its own form dictionary.
  const std::string page = "/OC /A BDC /Fa Do EMC /Fb Do\n";
  const std::string red = "1 0 0 rg 0 0 100 100 re f BT /F1 12 Tf 10 50 Td (Alpha) Tj ET";
  const std::string blue = "0 0 1 rg 100 0 100 100 re f BT /F1 12 Tf 110 50 Td (Beta) Tj ET";
  // Takes /Length from the data itself, so the contents can be edited freely. The newline before
  // endstream is not counted.
  const auto stream = [](const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
  };
  // The forms bring their own /F1, because the page resources in this variant list no font.
  const std::string form =
      "/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << /Font << /F1 7 0 R >> >>";
  // List position is again the object number: 6 is the page content, 7 the font, 8 the red form
  // and 9 the blue form.
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R 5 0 R] " + config + " >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 6 0 R /Resources << "
      "/Properties << /A 4 0 R >> /XObject << /Fa 8 0 R /Fb 9 0 R >> >> >>",
      "<< /Type /OCG /Name (Red) >>",
      "<< /Type /OCG /Name (Blue) >>",
      stream("", page),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      stream(form, red),
      stream(form + " /OC 5 0 R", blue),
  });
}

// The defaults double as the failure result: a page that could not be drawn or read looks as if
// every group were hidden. Each case in the table expects at least one visible group, so such a
// failure cannot pass unnoticed.
struct Seen {
  bool red = false;
  bool blue = false;
  std::string text;
};

// Checks the same configuration along two separate paths: PageRenderer for the pixels, then a
// freshly parsed document for the text. Both have to honour the choices.
Seen render(const std::string& pdf, std::vector<LayerChoice> choices) {
  raster::RenderConfig config;
  // With no choices, config.layers stays unset, which leaves the document's own defaults in force.
  if (!choices.empty())
    config.layers = std::make_shared<const std::vector<LayerChoice>>(std::move(choices));
  Seen seen;
  raster::PageRenderer renderer(render_tests::shared_bytes(pdf), config);
  const auto page = renderer.render(raster::RenderRequest{});
  EXPECT_FALSE(page.error) << *page.error;
  // EXPECT_FALSE does not stop the function, so this return keeps the pixel reads away from a
  // failed page. The offsets below assume rows of 200 pixels, hence the check on the width.
  if (page.error || page.width != 200) return seen;
  const auto b = page.pixels.bytes();
  // Corners away from the text: (5, 5) in the left half, (195, 5) in the right half.
  const std::size_t left = (5 * 200 + 5) * 4;
  // Four bytes per pixel: (5 * 200 + 195) * 4 = 4780 is the red byte of (195, 5).
  const std::size_t right = (5 * 200 + 195) * 4;
  // A hidden half stays white, 255, 255, 255. Its red byte alone would match, so the green and
  // blue bytes have to be tested too.
  seen.red = b[left] == 255 && b[left + 1] == 0 && b[left + 2] == 0;
  seen.blue = b[right] == 0 && b[right + 1] == 0 && b[right + 2] == 255;
  auto document = raster::parse(render_tests::shared_bytes(pdf), nullptr);
  if (!document) return seen;
  // settings() carries the layer choices into text extraction, so the text is filtered by the same
  // configuration as the pixels.
  auto t = text::extract_page(*document, 0, config.settings());
  if (t) seen.text = text::plain_text(*t);
  return seen;
}

// Each row gives a configuration, the session's choices and the visibility expected for both
// groups. A choice reads as object number, generation, visible: {5, 0, true} shows the blue group.
TEST(RasterLayers, DefaultConfigurationAndChoices) {
  const std::string off_blue = "/D << /OFF [5 0 R] >>";
  struct Case {
    const char* name;
    // Spliced in after /OCGs, so an empty string leaves /OCProperties without any /D.
    std::string config;
    std::vector<LayerChoice> choices;
    bool red;
    bool blue;
  };
  // In the /BaseState /OFF row the red group is hidden merely by being absent from /ON, while blue
  // is switched back on: false, true.
  const std::vector<Case> cases = {
      {"default hides the OFF group", off_blue, {}, true, false},
      {"choices override the default", off_blue, {{5, 0, true}, {4, 0, false}}, false, true},
      {"a choice naming another generation changes nothing", off_blue, {{5, 1, true}}, true, false},
      {"a later choice for the same group wins",
       off_blue,
       {{5, 0, true}, {5, 0, false}},
       true,
       false},
      {"an unlisted group keeps its default", off_blue, {{4, 0, true}}, true, false},
      {"base state OFF with an ON list", "/D << /BaseState /OFF /ON [5 0 R] >>", {}, false, true},
      // The default is /D even when alternative configurations come first in /Configs.
      {"alternative configurations do not replace /D",
       off_blue + " /Configs [<< /BaseState /OFF >>]",
       {},
       true,
       false},
      {"no configuration shows every group", "", {}, true, true},
  };
  for (const auto& c : cases) {
    // Every case runs against both page builders, because marked content and a form's /OC entry
    // are two different ways to put content in a group and must give the same answer.
    for (const bool forms : {false, true}) {
      const Seen seen = render(forms ? layered_forms(c.config) : layered(c.config), c.choices);
      const std::string name = std::string(c.name) + (forms ? " (forms)" : "");
      EXPECT_EQ(seen.red, c.red) << name;
      EXPECT_EQ(seen.blue, c.blue) << name;
      // Hidden groups add no page text either.
      EXPECT_EQ(seen.text.find("Alpha") != std::string::npos, c.red) << name << ": " << seen.text;
      // Text and pixels are compared with the same expected flag, so a group hidden in only one of
      // the two outputs fails.
      EXPECT_EQ(seen.text.find("Beta") != std::string::npos, c.blue) << name << ": " << seen.text;
    }
  }
}

TEST(RasterLayers, EachRunAppliesItsOwnChoices) {
  // Layer states live in the parsed document: a run with other choices over the same
  // document must not inherit the previous run's.
  const std::string pdf = layered("/D << /OFF [5 0 R] >>");
  // Parsed once and shared by both extractions below. Parsing again for each run would hide any
  // state left over from the first.
  auto document = raster::parse(render_tests::shared_bytes(pdf), nullptr);
  ASSERT_TRUE(document);
  raster::RenderConfig shown;
  shown.layers =
      std::make_shared<const std::vector<LayerChoice>>(std::vector<LayerChoice>{{5, 0, true}});
  // The run that shows blue has to come first. The default hides blue, so a choice that leaked
  // would make "Beta" appear in the second text.
  const auto first = text::extract_page(*document, 0, shown.settings());
  const auto second = text::extract_page(*document, 0, raster::RenderConfig{}.settings());
  // Both results are dereferenced next, so a failed extraction must end the test here.
  ASSERT_TRUE(first && second);
  EXPECT_NE(text::plain_text(*first).find("Beta"), std::string::npos);
  EXPECT_EQ(text::plain_text(*second).find("Beta"), std::string::npos);
}

TEST(RasterLayers, AnnotationsFollowTheirLayer) {
  // A FreeText annotation in group 5 whose appearance fills its rectangle green and shows
  // "Gamma".
  const std::string ap = "0 1 0 rg 0 0 100 100 re f BT /F1 12 Tf 10 50 Td (Gamma) Tj ET";
  // The annotation is object 5 and belongs to group 4 through /OC 4 0 R. The page has no
  // /Contents, so green pixels and "Gamma" can only come from the appearance stream, object 6.
  const std::string pdf = folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R] /D << /OFF [4 0 R] >> >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Annots [5 0 R] >>",
      "<< /Type /OCG /Name (Notes) >>",
      "<< /Type /Annot /Subtype /FreeText /Rect [0 0 100 100] /OC 4 0 R /AP << /N 6 0 R >> >>",
      "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /Font << /F1 7 0 R >> >> "
      "/Length " +
          std::to_string(ap.size()) + " >>\nstream\n" + ap + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
  });
  // The first pass relies on /D, which turns group 4 off; the second overrides it with a choice.
  // The same file thus gives both outcomes.
  for (const bool visible : {false, true}) {
    raster::RenderConfig config;
    if (visible) {
      config.layers =
          std::make_shared<const std::vector<LayerChoice>>(std::vector<LayerChoice>{{4, 0, true}});
    }
    raster::PageRenderer renderer(render_tests::shared_bytes(pdf), config);
    const auto page = renderer.render(raster::RenderRequest{});
    ASSERT_FALSE(page.error);
    const auto b = page.pixels.bytes();
    const std::size_t at = (5 * 200 + 5) * 4;
    // Comparing with the flag tests both directions: green must be there when the layer is visible
    // and absent when it is hidden. The point (5, 5) lies inside the annotation's rectangle, which
    // spans the page's full height.
    EXPECT_EQ(b[at] == 0 && b[at + 1] == 255 && b[at + 2] == 0, visible);
    auto document = raster::parse(render_tests::shared_bytes(pdf), nullptr);
    ASSERT_TRUE(document);
    auto t = text::extract_page(*document, 0, config.settings());
    ASSERT_TRUE(t);
    EXPECT_EQ(text::plain_text(*t).find("Gamma") != std::string::npos, visible);
  }
}

}  // namespace
