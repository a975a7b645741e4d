// Reading colours: mode names and colour texts into values, values named back, the
// recolouring rule, and how the rasteriser applies it to text, paths and images.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "folium/render/raster/renderer.hpp"
#include "folium/render/reading/reading_colors.hpp"
#include "render_pdf_writer.hpp"

namespace {

using folium_render::reading::parse_hex;
using folium_render::reading::ReadingColors;
using folium_render::reading::Rgb;
using std::nullopt;

// The tests compare whole messages, so the wording and the order of the modes are fixed here. A
// new mode has to be added to this list too.
const std::string UNKNOWN_TAIL =
    "; expected one of: off, black-on-white, white-on-black, yellow-on-black, green-on-black, "
    "custom";
const std::string HEX_TAIL = "; expected #rrggbb (six hex digits, e.g. #00ff00)";

// Runs each row through ReadingColors::parse and checks either the resulting value or the exact
// error text.
TEST(ReadingColors, ParseGivesValuesOrMessages) {
  struct Case {
    std::string mode;
    // nullopt in an argument field means the caller did not give it, which is different from
    // giving a malformed text.
    std::optional<std::string> text;
    std::optional<std::string> background;
    std::optional<bool> only_black;
    std::optional<bool> line_art;
    // nullopt together with an empty error stands for a successful parse of "off", which has no
    // colours.
    std::optional<ReadingColors> value;  // when the parse succeeds
    // This field selects the branch in the loop: an empty string means the parse must succeed.
    std::string error;                   // when it fails
  };
  // "off" succeeds even with malformed colours, and a preset ignores the text colour it is given:
  // "#123456" still yields black. Flags left out become false for only_black and true for
  // line_art. Hex digits may be in either case, so "#0a0B0c" gives 10, 11, 12, but a missing #, a
  // missing digit or a trailing space is an error. Quotes, backslashes and newlines from the input
  // appear escaped in the message.
  const Case cases[] = {
      {"off", "#zz", "nonsense", true, false, nullopt, ""},
      {"black-on-white", "#123456", nullopt, nullopt, nullopt,
       ReadingColors{{0, 0, 0}, {255, 255, 255}, false, true}, ""},
      {"white-on-black", nullopt, nullopt, true, nullopt,
       ReadingColors{{255, 255, 255}, {0, 0, 0}, true, true}, ""},
      {"yellow-on-black", nullopt, nullopt, nullopt, false,
       ReadingColors{{255, 255, 0}, {0, 0, 0}, false, false}, ""},
      {"green-on-black", nullopt, nullopt, nullopt, nullopt,
       ReadingColors{{0, 255, 0}, {0, 0, 0}, false, true}, ""},
      {"custom", "#00FF00", "#000000", nullopt, nullopt,
       ReadingColors{{0, 255, 0}, {0, 0, 0}, false, true}, ""},
      {"custom", "#0a0B0c", "#FfEeDd", true, false,
       ReadingColors{{10, 11, 12}, {255, 238, 221}, true, false}, ""},
      {"custom", "#00ff00", nullopt, nullopt, nullopt, nullopt,
       "custom needs background as #rrggbb"},
      {"custom", nullopt, "#000000", nullopt, nullopt, nullopt, "custom needs text as #rrggbb"},
      {"custom", nullopt, nullopt, nullopt, nullopt, nullopt,
       "custom needs text and background as #rrggbb"},
      {"custom", "#00ff0", "#000000", nullopt, nullopt, nullopt,
       "invalid text colour \"#00ff0\"" + HEX_TAIL},
      {"custom", "00ff000", "#000000", nullopt, nullopt, nullopt,
       "invalid text colour \"00ff000\"" + HEX_TAIL},
      {"custom", "#00ff00 ", "#000000", nullopt, nullopt, nullopt,
       "invalid text colour \"#00ff00 \"" + HEX_TAIL},
      {"custom", "#00ff00", "#00000g", nullopt, nullopt, nullopt,
       "invalid background colour \"#00000g\"" + HEX_TAIL},
      {"Black-on-white", nullopt, nullopt, nullopt, nullopt, nullopt,
       "unknown mode \"Black-on-white\"" + UNKNOWN_TAIL},
      {"say \"hi\"\\\n", nullopt, nullopt, nullopt, nullopt, nullopt,
       "unknown mode \"say \\\"hi\\\"\\\\\\n\"" + UNKNOWN_TAIL},
  };
  for (const Case& c : cases) {
    // The views point into the strings of c, which outlive the call to parse.
    const auto text = c.text ? std::optional<std::string_view>(*c.text) : nullopt;
    const auto background = c.background ? std::optional<std::string_view>(*c.background) : nullopt;
    const auto parsed = ReadingColors::parse(c.mode, text, background, c.only_black, c.line_art);
    if (c.error.empty()) {
      ASSERT_TRUE(parsed.has_value()) << c.mode << ": " << parsed.error().message();
      // *parsed is itself an optional, so this one comparison covers both "off", where both sides
      // are nullopt, and real colours.
      EXPECT_EQ(*parsed, c.value) << c.mode;
    } else {
      ASSERT_FALSE(parsed.has_value()) << c.mode;
      EXPECT_EQ(parsed.error().message(), c.error);
    }
  }
  // Checks the conversion on its own: 7f is 127, 80 is 128 and 90 is 144.
  EXPECT_EQ(*parse_hex("text", "#7f8090"), (Rgb{127, 128, 144}));
}

// A preset's name is given back only if both colours and both flags match it. Anything else is
// "custom", so a name never conceals a changed setting.
TEST(ReadingColors, ModeNamesNameOnlyExactPresets) {
  EXPECT_EQ(ReadingColors::mode_name(nullopt), "off");
  EXPECT_EQ(ReadingColors::mode_name(ReadingColors{{0, 0, 0}, {255, 255, 255}, false, true}),
            "black-on-white");
  EXPECT_EQ(ReadingColors::mode_name(ReadingColors{{255, 255, 255}, {0, 0, 0}, false, true}),
            "white-on-black");
  EXPECT_EQ(ReadingColors::mode_name(ReadingColors{{255, 255, 0}, {0, 0, 0}, false, true}),
            "yellow-on-black");
  EXPECT_EQ(ReadingColors::mode_name(ReadingColors{{0, 255, 0}, {0, 0, 0}, false, true}),
            "green-on-black");
  // The colours are those of white-on-black, but only_black differs from the preset.
  EXPECT_EQ(ReadingColors::mode_name(ReadingColors{{255, 255, 255}, {0, 0, 0}, true, true}),
            "custom");
  // Here only line_art differs, which is enough to lose the name.
  EXPECT_EQ(ReadingColors::mode_name(ReadingColors{{255, 255, 255}, {0, 0, 0}, false, false}),
            "custom");
  EXPECT_EQ(ReadingColors::mode_name(ReadingColors{{1, 2, 3}, {0, 0, 0}, false, true}), "custom");
  // The name does not survive a round trip: parsing "white-on-black" with only_black set gives a
  // value that is reported as "custom".
  const auto parsed = ReadingColors::parse("white-on-black", nullopt, nullopt, true, nullopt);
  EXPECT_EQ(ReadingColors::mode_name(*parsed), "custom");
}

// The luma of the paint sets the mix: black becomes the text colour, white the background, and the
// rest falls between them.
TEST(ReadingColors, RecolouringMixesByLuma) {
  const ReadingColors inverse{{255, 255, 255}, {0, 0, 0}, false, true};
  const ReadingColors dark_only{{255, 255, 255}, {0, 0, 0}, true, true};
  struct Case {
    const ReadingColors* colors;
    Rgb paint;
    Rgb drawn;
  };
  // Pure red has luma 0.2126, so with white text on black it becomes 255 * (1 - 0.2126) = 200.8,
  // rounded to 201. With only_black set, grey 25 is still recoloured and grey 26 is left alone.
  // Darkness is judged by luma and not by the largest channel: (0, 0, 128) has a luma of about 9.2
  // and is recoloured to 246.
  const Case cases[] = {
      {&inverse, {0, 0, 0}, {255, 255, 255}},       {&inverse, {255, 255, 255}, {0, 0, 0}},
      {&inverse, {128, 128, 128}, {127, 127, 127}}, {&inverse, {255, 0, 0}, {201, 201, 201}},
      {&dark_only, {25, 25, 25}, {230, 230, 230}},  {&dark_only, {26, 26, 26}, {26, 26, 26}},
      {&dark_only, {0, 0, 128}, {246, 246, 246}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.colors->recolor(c.paint), c.drawn)
        << int(c.paint[0]) << "," << int(c.paint[1]) << "," << int(c.paint[2]);
  }
}

using namespace folium_render::raster;

// Returns red, green, blue and alpha of one pixel, with row 0 at the top. There is no range check,
// so x and y must lie inside the page.
std::array<std::uint8_t, 4> pixel(const RenderedPage& p, std::uint32_t x, std::uint32_t y) {
  const auto b = p.pixels.bytes();
  // Widening y first makes the whole index calculation run in size_t.
  const std::size_t i = (std::size_t{y} * p.width + x) * 4;
  return {b[i], b[i + 1], b[i + 2], b[i + 3]};
}

// A page (100 × 100 pt) with black text in big letters, a black square, a red square and a
// half-transparent black square; drawn at scale 1 with y counted from the top.
RenderedPage draw_sample(std::optional<ReadingColors> colors) {
  // PDF coordinates start at the bottom, so the squares at y 0 to 20 fill rows 80 to 99 of the
  // output and are sampled at row 90.
  const std::string content =
      "0 g 0 0 20 20 re f "                   // black path, bottom-left
      "1 0 0 rg 30 0 20 20 re f "             // red path
      "q /Half gs 0 g 60 0 20 20 re f Q "     // half-transparent black path
      "0 g BT /F1 200 Tf 0 40 Td (I) Tj ET";  // black glyph its stem covers x 19..37
  render_tests::PageSpec page{content, "[0 0 100 100]", "", "/ExtGState << /Half << /ca 0.5 >> >>"};
  RenderConfig config;
  // nullopt turns recolouring off, which gives the reference picture.
  config.reading_colors = colors;
  PageRenderer r(render_tests::shared_bytes(render_tests::make_pdf({page})), config);
  RenderRequest q;
  q.scale = 1.0F;
  return r.render(q);
}

TEST(ReadingColors, RasteriserRecoloursTextAlwaysAndPathsWithLineArt) {
  using Px = std::array<std::uint8_t, 4>;
  // The plain rendering comes first to show that the sample points really hit the black square,
  // the red square and the empty corner.
  const RenderedPage plain = draw_sample(nullopt);
  ASSERT_FALSE(plain.error);
  EXPECT_EQ(pixel(plain, 10, 90), (Px{0, 0, 0, 255}));
  EXPECT_EQ(pixel(plain, 40, 90), (Px{255, 0, 0, 255}));
  EXPECT_EQ(pixel(plain, 95, 5), (Px{255, 255, 255, 255}));

  // The background is dark blue and the yellow text colour has no blue, so the blue channel
  // reveals how much background is in a mix.
  const RenderedPage lines = draw_sample(ReadingColors{{255, 255, 0}, {0, 0, 64}, false, true});
  EXPECT_EQ(pixel(lines, 95, 5), (Px{0, 0, 64, 255}));       // background
  EXPECT_EQ(pixel(lines, 10, 90), (Px{255, 255, 0, 255}));   // black path becomes text colour
  // Red and green are 255 * 0.7874 = 200.8, so 201; blue is 64 * 0.2126 = 13.6, so 14.
  EXPECT_EQ(pixel(lines, 40, 90), (Px{201, 201, 14, 255}));  // red by its luma 0.2126
  // Half-transparent black over the dark background: half of the text colour shows.
  const Px half = pixel(lines, 70, 90);
  // Half of yellow over (0, 0, 64) is (127.5, 127.5, 32). The tolerance of 2 leaves room for
  // rounding in the blending.
  EXPECT_NEAR(half[0], 128, 2);
  EXPECT_NEAR(half[2], 32, 2);
  EXPECT_EQ(pixel(lines, 28, 30), (Px{255, 255, 0, 255}));  // the glyph's stem

  // The same colours with line_art false: paths keep their own paint, and only text is recoloured.
  const RenderedPage text_only =
      draw_sample(ReadingColors{{255, 255, 0}, {0, 0, 64}, false, false});
  EXPECT_EQ(pixel(text_only, 10, 90), (Px{0, 0, 0, 255}));  // path keeps its black
  EXPECT_EQ(pixel(text_only, 40, 90), (Px{255, 0, 0, 255}));
  EXPECT_EQ(pixel(text_only, 28, 30), (Px{255, 255, 0, 255}));  // text still recoloured
}

TEST(ReadingColors, PatternsKeepTheirColours) {
  // A square filled with a tiling pattern whose cell is solid red, beside a plain black one.
  const std::string cell = "1 0 0 rg 0 0 10 10 re f";
  render_tests::PdfWriter w;
  // The cell is as large as its steps, 10 x 10, so the tiles meet and the square is solid red
  // wherever it is sampled.
  const int pattern = w.add_stream(
      "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] "
      "/XStep 10 /YStep 10 /Resources << >>",
      cell);
  // The pattern is used first, then 0 g returns to a plain colour. This order shows that the
  // exemption for the pattern ends with it.
  const int contents = w.add_stream("", "/Pattern cs /P scn 0 0 50 50 re f 0 g 50 0 50 50 re f");
  const std::string pdf =
      w.finish_one_page(contents, "/MediaBox [0 0 100 100] /Resources << /Pattern << /P " +
                                      std::to_string(pattern) + " 0 R >> >>");
  RenderConfig config;
  config.reading_colors = ReadingColors{{255, 255, 0}, {0, 0, 64}, false, true};
  PageRenderer r(render_tests::shared_bytes(pdf), config);
  RenderRequest q;
  q.scale = 1.0F;
  const RenderedPage page = r.render(q);
  ASSERT_FALSE(page.error);
  using Px = std::array<std::uint8_t, 4>;
  // With line art recoloured, a plain red path would have come out as (201, 201, 14) here.
  EXPECT_EQ(pixel(page, 25, 75), (Px{255, 0, 0, 255}));    // the pattern's own red
  EXPECT_EQ(pixel(page, 75, 75), (Px{255, 255, 0, 255}));  // line art after it is recoloured
}

TEST(ReadingColors, SmallImagesAreLeftOutOnlyWhenAsked) {
  // Two black images: 3 × 3 pt (9 device pixels) and 10 × 10 pt.
  const std::string content = "q 3 0 0 3 10 10 cm /Im Do Q q 10 0 0 10 50 50 cm /Im Do Q";
  render_tests::PageSpec page{content, "[0 0 100 100]", "", "/XObject << /Im 2 0 R >>"};
  // Object 2 is the page tree in make_pdf; write this file by hand instead.
  render_tests::PdfWriter w;
  // One grey sample of value 0, which is black in DeviceGray, stretched by the matrix to each
  // image's size.
  const int image = w.add_stream(
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent "
      "8",
      std::string(1, '\0'));
  const int contents = w.add_stream("", content);
  PageRenderer r(render_tests::shared_bytes(w.finish_one_page(
                     contents, "/MediaBox [0 0 100 100] /Resources << /XObject << /Im " +
                                   std::to_string(image) + " 0 R >> >>")),
                 {});
  RenderRequest q;
  q.scale = 1.0F;
  const RenderedPage all = r.render(q);
  // Only this field changes between the two requests, and the renderer is the same, so the
  // difference in the pictures comes from the request alone.
  q.interpreter_switch = true;
  const RenderedPage big_only = r.render(q);
  using Px = std::array<std::uint8_t, 4>;
  // The small image covers columns 10 to 12 and rows 87 to 89, so (11, 88) is its centre pixel.
  EXPECT_EQ(pixel(all, 11, 88), (Px{0, 0, 0, 255}));
  EXPECT_EQ(pixel(all, 55, 45), (Px{0, 0, 0, 255}));
  // White here means the small image was not drawn; the 10 x 10 one must still be black.
  EXPECT_EQ(pixel(big_only, 11, 88), (Px{255, 255, 255, 255}));
  EXPECT_EQ(pixel(big_only, 55, 45), (Px{0, 0, 0, 255}));
}

}  // namespace
