// The capture probe's signature commands run as a program and judged by outside tools:
// MuPDF decodes the scanned picture, qpdf reads and checks the placed marks, and MuPDF
// draws the page with the placed picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "folium/engine/signature_image.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/text_lines.hpp"
#include "folium/testing/tools.hpp"

namespace {

using folium_testing::lines_of;
using Bytes = std::vector<std::uint8_t>;
using folium_testing::run_tool;

// Turns encoded picture bytes into the string form that write_file is given for its content.
std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Shaded paper with a blue handwritten zigzag across the middle.
Bytes photo_png(std::uint32_t w, std::uint32_t h) {
  // Pixels lie row by row from the top, four bytes each in the order red, green, blue, alpha.
  // Widening w to size_t first keeps the product from wrapping at 32 bits.
  Bytes rgba(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      auto* p = &rgba[(std::size_t{y} * w + x) * 4];
      // The grey rises along the diagonal. For 900 by 600 it starts at 228 in the top left corner
      // and ends at 228 + 20 * 1498 / 1500 = 247 in the bottom right, so it stays inside a byte.
      const auto v = static_cast<std::uint8_t>(228 + 20 * (x + y) / (w + h));
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  // Paints a 3 by 3 square around (x, y) and leaves alpha at 255. It does no range check, so a
  // centre must lie at least one pixel inside the picture; the loop below keeps to the middle half
  // across and the middle fifth down.
  const auto ink = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        auto* p = &rgba[(static_cast<std::size_t>(y + dy) * w + static_cast<std::size_t>(x + dx)) * 4];
        p[0] = 25;
        p[1] = 45;
        p[2] = 170;
      }
  };
  // For 900 by 600 the strokes run between rows 240 and 360 and over columns 225 to 674.
  // ScannedPhotoIsTransparentWithOpaqueInk has these limits written in as numbers, so a change
  // here must be carried over there.
  const int top = static_cast<int>(h) * 2 / 5, bottom = static_cast<int>(h) * 3 / 5;
  for (int x = static_cast<int>(w) / 4; x < static_cast<int>(w) * 3 / 4; ++x) {
    // One tooth of the zigzag is 24 columns wide: the first half climbs from bottom to top, the
    // second comes back down. With top 240 and bottom 360, phase 0 gives 360, phase 6 gives 300,
    // phase 12 gives 240 and phase 18 gives 300 again.
    const int phase = x % 24;
    const int y = phase < 12 ? bottom - (bottom - top) * phase / 12
                             : top + (bottom - top) * (phase - 12) / 12;
    // Five squares one row apart make the stroke thick. The clamp holds their centres between top
    // and bottom, so the ink passes those rows by one pixel at the most.
    for (int s = -2; s <= 2; ++s) ink(x, std::clamp(y + s, top, bottom));
  }
  return *folium_engine::signature_image::encode_rgba_png(rgba, w, h);
}

// A dark picture on white paper.
Bytes picture_png(std::uint32_t w, std::uint32_t h) {
  Bytes rgba(std::size_t{w} * h * 4, 255);
  // i / 4 is the pixel's number, and its remainder by w the column. At w = 300, columns 0 to 60
  // stay white and 61 to 299 turn dark, so a test that samples the picture for darkness must aim
  // right of its first fifth.
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    if ((i / 4) % w > w / 5) rgba[i] = rgba[i + 1] = rgba[i + 2] = 10;
  return *folium_engine::signature_image::encode_rgba_png(rgba, w, h);
}

// A picture as mutool writes it in PAM form: the header's sizes and the raw samples after it. The
// sizes stay 0 and the pixels empty where the input does not supply them.
struct Pam {
  std::uint32_t width = 0, height = 0, depth = 0;
  Bytes pixels;
  // Points at the first of the pixel's depth samples, counting rows from the top. The position is
  // not checked, so the tests compare the picture's size with what they expect before they sample
  // it.
  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
    return &pixels[(std::size_t{y} * width + x) * depth];
  }
};

// Reads the header word by word up to ENDHDR and takes everything behind it as samples. Header
// words it does not know, and their values, pass through the loop as keys that match nothing.
Pam read_pam(const std::string& bytes) {
  Pam pam;
  std::istringstream in(bytes);
  std::string key;
  while (in >> key && key != "ENDHDR") {
    if (key == "WIDTH") in >> pam.width;
    if (key == "HEIGHT") in >> pam.height;
    if (key == "DEPTH") in >> pam.depth;
  }
  const auto start = bytes.find("ENDHDR\n");
  // 7 is the length of "ENDHDR" with its line break, so the copy starts at the first sample byte.
  // Without that marker the pixels stay empty. The binary part is taken from the string, not from
  // the stream, whose >> would skip bytes that look like white space.
  if (start != std::string::npos) pam.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start + 7), bytes.end());
  return pam;
}

// Picks the numbers out of a line the probe printed: "frame 10 20 30 40" gives four values, since
// stod throws on "frame" and the word is dropped. Callers check the count before they index the
// result.
std::vector<double> numbers_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (std::string word; in >> word;) {
    try {
      v.push_back(std::stod(word));
    } catch (...) {
    }
  }
  return v;
}

// A blank page of 612 by 792 points with the given turn. The references 2 0 R and 3 0 R rely on
// the objects being numbered in the order of this list.
std::string one_page_pdf(int rotate = 0) {
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " + std::to_string(rotate) +
           " >>"});
}

// The dictionaries of the annotations the file's pages list, by qpdf.
std::vector<nlohmann::json> annotations(const std::filesystem::path& pdf) {
  const auto shown = run_tool({"qpdf", "--json", "--json-key=qpdf", pdf.string()});
  std::vector<nlohmann::json> out;
  // Parsing with exceptions turned off yields a discarded value for output that is not JSON, and
  // the function then returns an empty list.
  const auto json = nlohmann::json::parse(shown.out, nullptr, false);
  if (json.is_discarded()) return out;
  // In qpdf's JSON the "qpdf" entry is a pair: facts about the file first, then the map of its
  // objects.
  const auto& objects = json["qpdf"][1];
  for (const auto& [key, object] : objects.items()) {
    // Stream objects carry "stream" in place of "value" and cannot be pages, so they are passed
    // over.
    if (!object.contains("value")) continue;
    const auto& page = object["value"];
    if (!page.is_object() || page.value("/Type", "") != "/Page" || !page.contains("/Annots"))
      continue;
    for (const auto& ref : page["/Annots"]) {
      // A reference reads like "7 0 R" while the map's key for the same object is "obj:7 0 R",
      // hence the prefix.
      const std::string name = "obj:" + ref.get<std::string>();
      if (objects.contains(name)) out.push_back(objects[name]["value"]);
    }
  }
  return out;
}

// Checks the scan twice: by the frame and size the probe prints, then by the pixels of the written
// picture as MuPDF decodes them. A file that is no photo must be turned down at the end.
TEST(CaptureProbe, ScannedPhotoIsTransparentWithOpaqueInk) {
  FOLIUM_REQUIRE_TOOL("mutool");
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "photo.png", text(photo_png(900, 600)));
  const auto r = run_tool({CAPTURE_PROBE_EXE, "signature-photo", (dir / "photo.png").string(),
                           (dir / "scan.png").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  ASSERT_TRUE(lines[0].starts_with("frame ")) << lines[0];
  const auto frame = numbers_of(lines[0]);
  ASSERT_EQ(frame.size(), 4u);
  // The frame holds the zigzag (x 225 .. 675, y 240 .. 360).
  EXPECT_LE(frame[0], 225);
  // The frame is left, top, width and height, so the first and third numbers add up to its right
  // edge, and the second and fourth to its bottom.
  EXPECT_GE(frame[0] + frame[2], 675);
  EXPECT_LE(frame[1], 240);
  EXPECT_GE(frame[1] + frame[3], 360);
  const auto image = numbers_of(lines[1]);
  ASSERT_EQ(image.size(), 2u);

  // MuPDF takes 96 dpi for a picture that states no resolution, so drawing at 96 gives one output
  // pixel for each picture pixel. The size checks below depend on that. The rgba colour space
  // keeps the alpha channel, which makes the depth 4.
  const auto drawn = run_tool({"mutool", "draw", "-q", "-r", "96", "-c", "rgba", "-F", "pam", "-o",
                               (dir / "scan.pam").string(), (dir / "scan.png").string()});
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  const Pam pam = read_pam(folium_testing::read_file(dir / "scan.pam"));
  ASSERT_EQ(pam.depth, 4u);
  ASSERT_EQ(pam.width, static_cast<std::uint32_t>(image[0]));
  ASSERT_EQ(pam.height, static_cast<std::uint32_t>(image[1]));
  ASSERT_EQ(pam.pixels.size(), std::size_t{pam.width} * pam.height * 4);
  // The corners hold paper and no ink, so their alpha must be exactly 0.
  for (const auto& [x, y] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
           {0, 0}, {pam.width - 1, 0}, {0, pam.height - 1}, {pam.width - 1, pam.height - 1}})
    EXPECT_EQ(pam.at(x, y)[3], 0) << x << "," << y;
  std::size_t blue = 0;
  for (std::uint32_t y = 0; y < pam.height; ++y)
    for (std::uint32_t x = 0; x < pam.width; ++x) {
      const auto* p = pam.at(x, y);
      // Counts pixels that are fully opaque and clearly blue. The drawn ink (25, 45, 170) passes,
      // as 170 is above both 25 + 60 and 45 + 40; grey paper fails even when opaque, because its
      // channels are equal.
      if (p[3] == 255 && p[2] > p[0] + 60 && p[2] > p[1] + 40) ++blue;
    }
  EXPECT_GT(blue, 1000u);

  folium_testing::write_file(dir / "not.png", "GIF89a not a photo");
  const auto refused = run_tool({CAPTURE_PROBE_EXE, "signature-photo", (dir / "not.png").string(),
                                 (dir / "none.png").string()});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "Choose a PNG or JPEG photo.\n");
}

// Follows one picture through import, placing and preview, comparing what the probe prints with
// the annotation qpdf finds and the pixels MuPDF draws. The initials at the end start from the
// untouched page.pdf again.
TEST(CaptureProbe, PlacedPictureIsAStampDrawnAtThePoint) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "page.pdf", one_page_pdf());
  folium_testing::write_file(dir / "sig.png", text(picture_png(300, 100)));
  const auto imported = run_tool({CAPTURE_PROBE_EXE, "signature-image", (dir / "sig.png").string(),
                                  (dir / "clear.png").string()});
  ASSERT_EQ(imported.exit_code, 0) << imported.err;
  EXPECT_EQ(imported.out, "image 300 100\n");

  const auto placed = run_tool({CAPTURE_PROBE_EXE, "place", (dir / "page.pdf").string(), "1", "100",
                                "200", (dir / "sig.png").string(), (dir / "placed.pdf").string()});
  ASSERT_EQ(placed.exit_code, 0) << placed.err;
  const auto rect = numbers_of(placed.out);
  ASSERT_EQ(rect.size(), 4u) << placed.out;
  // The mark starts at x = 100 and is centred on y = 200. It is 96 points wide, and the picture's
  // 3 to 1 shape makes it 32 high, so it spans 200 - 16 to 200 + 16.
  const std::array<double, 4> expected{100, 184, 196, 216};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(rect[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)], 1e-6);
  EXPECT_EQ(run_tool({"qpdf", "--check", (dir / "placed.pdf").string()}).exit_code, 0);
  const auto annots = annotations(dir / "placed.pdf");
  ASSERT_EQ(annots.size(), 1u);
  EXPECT_EQ(annots[0].value("/Subtype", ""), "/Stamp");
  const auto& r = annots[0]["/Rect"];
  ASSERT_EQ(r.size(), 4u);
  // The rectangle stored in the file is held to 0.01 only, wider than the printed one, which
  // leaves room for rounding when numbers are written to a PDF.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(r[i].get<double>(), expected[i], 0.01);

  // MuPDF draws the picture there: dark inside the rectangle, white beside it.
  const auto drawn = run_tool({"mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-F", "pam", "-o",
                               (dir / "placed.pam").string(), (dir / "placed.pdf").string(), "1"});
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  const Pam page = read_pam(folium_testing::read_file(dir / "placed.pam"));
  ASSERT_EQ(page.width, 612u);
  // At 72 dpi a pixel is a point, but rows count from the top while PDF counts from the bottom, so
  // y = 200 is row 592. x = 170 falls near column 219 of the 300 in the picture, in its dark part;
  // x = 250 lies right of the mark's edge at 196.
  EXPECT_LT(page.at(170, 792 - 200)[0], 80);
  EXPECT_GT(page.at(250, 792 - 200)[0], 240);

  const auto preview = run_tool({CAPTURE_PROBE_EXE, "preview", (dir / "placed.pdf").string(), "1",
                                 "0", (dir / "preview.pdf").string()});
  ASSERT_EQ(preview.exit_code, 0) << preview.err;
  // The preview reports the picture's own pixel size, not the 96 by 32 points it covers on the
  // page.
  EXPECT_EQ(preview.out, "rotation 0 opacity 1 image 300 100\n");
  EXPECT_EQ(run_tool({"qpdf", "--check", (dir / "preview.pdf").string()}).exit_code, 0);
  EXPECT_TRUE(annotations(dir / "preview.pdf").empty());
  // The page under the dragged picture is drawn without it.
  const auto under = run_tool({"mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-F", "pam", "-o",
                               (dir / "preview.pam").string(), (dir / "preview.pdf").string(), "1"});
  ASSERT_EQ(under.exit_code, 0) << under.err;
  EXPECT_GT(read_pam(folium_testing::read_file(dir / "preview.pam")).at(170, 792 - 200)[0], 240);

  const auto initials = run_tool({CAPTURE_PROBE_EXE, "place", (dir / "page.pdf").string(), "1", "100",
                                  "200", (dir / "sig.png").string(), (dir / "initials.pdf").string(),
                                  "--initials"});
  ASSERT_EQ(initials.exit_code, 0) << initials.err;
  const auto small = numbers_of(initials.out);
  ASSERT_EQ(small.size(), 4u);
  // With --initials the same picture comes out 72 points wide instead of 96, and 24 high by the
  // same 3 to 1 shape.
  EXPECT_NEAR(small[2] - small[0], 72, 1e-6);
  EXPECT_NEAR(small[3] - small[1], 24, 1e-6);
}

// Runs the same typed name at the same point on an upright page and on one turned by 90 degrees.
// The rectangle must follow the reader's view in both cases, not the page's own axes.
TEST(CaptureProbe, TypedNameIsAMarkStartingAtThePoint) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  for (const int rotate : {0, 90}) {
    folium_testing::write_file(dir / "page.pdf", one_page_pdf(rotate));
    const auto typed = run_tool({CAPTURE_PROBE_EXE, "typed", (dir / "page.pdf").string(), "1", "100",
                                 "200", "Ann Smith", (dir / "typed.pdf").string()});
    ASSERT_EQ(typed.exit_code, 0) << typed.err;
    const auto rect = numbers_of(typed.out);
    ASSERT_EQ(rect.size(), 4u) << typed.out;
    if (rotate == 0) {
      EXPECT_NEAR(rect[0], 100, 1e-9);
      // The point is the left end of the name and the middle of its height. The size is only
      // bounded, to 150 by 32 points, since the exact width depends on the name's outline.
      EXPECT_NEAR((rect[1] + rect[3]) / 2, 200, 1e-9);
      EXPECT_LE(rect[3] - rect[1], 32 + 1e-9);
      EXPECT_LE(rect[2] - rect[0], 150 + 1e-9);
    } else {
      // The name runs up the page, as the turned page shows it left to right.
      EXPECT_NEAR(rect[1], 200, 1e-9);
      EXPECT_NEAR((rect[0] + rect[2]) / 2, 100, 1e-9);
    }
    EXPECT_EQ(run_tool({"qpdf", "--check", (dir / "typed.pdf").string()}).exit_code, 0);
    const auto annots = annotations(dir / "typed.pdf");
    ASSERT_EQ(annots.size(), 1u);
    // The annotation layer marks the typed signature by its name and keeps its strokes.
    EXPECT_EQ(annots[0].value("/Name", ""), "/FLTypedSignature");
    EXPECT_TRUE(annots[0].contains("/FLOutline"));
    const auto& r = annots[0]["/Rect"];
    ASSERT_EQ(r.size(), 4u);
    // The lower left corner in the file must agree with the printed one, within the rounding of
    // written numbers.
    EXPECT_NEAR(r[0].get<double>(), rect[0], 0.01);
    EXPECT_NEAR(r[1].get<double>(), rect[1], 0.01);

    // A typed mark has no picture to drag, so preview prints "nothing" and still counts as a
    // success.
    const auto nothing = run_tool({CAPTURE_PROBE_EXE, "preview", (dir / "typed.pdf").string(), "1",
                                   "0", (dir / "none.pdf").string()});
    ASSERT_EQ(nothing.exit_code, 0) << nothing.err;
    EXPECT_EQ(nothing.out, "nothing\n");
  }
  // A name made of spaces is refused with status 1 and a message. page.pdf is the one the loop
  // wrote last, turned by 90 degrees.
  const auto blank = run_tool({CAPTURE_PROBE_EXE, "typed", (dir / "page.pdf").string(), "1", "100",
                               "200", "   ", (dir / "blank.pdf").string()});
  EXPECT_EQ(blank.exit_code, 1);
  EXPECT_FALSE(blank.err.empty());
}

}  // namespace
