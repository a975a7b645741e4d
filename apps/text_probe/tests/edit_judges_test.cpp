// Page edits saved by the probe, judged by outside programs: qpdf finds the files sound,
// pdftotext reads the new text and not the old, mutool draws every pixel outside the edited
// line as before, and a moved paragraph's characters move by the offset while the rest stay.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace {

using nlohmann::json;

// The MediaBox height in points. Pages are drawn at 72 dpi, so a point is a pixel, and this value
// turns PDF's upward y into the downward y of mutool's rows and coordinates. It must change
// together with the MediaBox in page_pdf.
constexpr double kHeight = 792;
const std::string kJapanese = "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF";  // konnichiwa

// Three paragraphs: one in Helvetica, one in a subset that shows only H, e, l and o, one
// in Helvetica again.
std::string page_pdf() {
  // One width for each code from FirstChar 72 to LastChar 111, 40 in all. Only H, e, l and o get a
  // real width; i (105) gets 0, so a text such as "Hi" goes beyond what this subset shows.
  std::string widths;
  for (int code = 72; code <= 111; ++code)
    widths += (code == 72 || code == 101 || code == 108 || code == 111) ? "556 " : "0 ";
  // Built before the object list because /Length needs its size. The baselines lie 100 points
  // apart, so the three lines stay three separate paragraphs.
  const std::string content =
      "BT /F1 14 Tf 72 700 Td (Keep this line) Tj ET "
      "BT /F2 14 Tf 72 600 Td (Hello) Tj ET "
      "BT /F1 14 Tf 72 500 Td (Another line) Tj ET";
  // References such as "4 0 R" go by place in this list, counted from 1: a new object belongs at
  // the end, or the references have to be renumbered.
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> "
      "/Contents 6 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Helvetica /FirstChar 72 /LastChar 111 "
      "/Encoding /WinAnsiEncoding /Widths [" + widths + "] >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  });
}

folium_testing::ToolResult probe(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {TEXT_PROBE_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return folium_testing::run_tool(argv);
}

// A value-returning function can't use ASSERT, so a failed run is recorded by EXPECT. The probe
// prints nothing on stdout when it refuses, and parsing that empty text then throws, which ends
// the test.
json lines_of(const std::filesystem::path& file) {
  const auto run = probe({"lines", file.string(), "1"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return json::parse(run.out);
}

// Rows run from the top of the page down; the pixel at (x, y) is at y * width + x.
struct Gray {
  int width = 0, height = 0;
  std::string pixels;
};

// The page drawn by mutool at 72 dpi as grey levels, one byte a pixel.
Gray drawn(const std::filesystem::path& file, const std::filesystem::path& out) {
  const auto run = folium_testing::run_tool(
      {"mutool", "draw", "-q", "-r", "72", "-c", "gray", "-o", out.string(), file.string(), "1"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string pgm = folium_testing::read_file(out);
  Gray g;
  std::size_t at = 0;
  std::vector<int> header;
  // "P5 width height 255" and one white-space byte before the pixels.
  at = pgm.find_first_of(" \n", 0);
  // Each round skips white space and reads one number. With "P5\n612 792\n255\n", `at` starts just
  // after "P5" and ends on the byte after 255.
  for (int i = 0; i < 3; ++i) {
    const std::size_t start = pgm.find_first_not_of(" \n", at);
    at = pgm.find_first_of(" \n", start);
    header.push_back(std::stoi(pgm.substr(start, at - start)));
  }
  g.width = header[0];
  g.height = header[1];
  // Exactly one byte is skipped, since a grey level of 10 or 32 looks like white space and a
  // search for the next other byte would eat pixels.
  g.pixels = pgm.substr(at + 1);
  return g;
}

// How many pixels differ outside the boxes (user space, each grown by 3 px).
int differences_outside(const Gray& a, const Gray& b, const std::vector<std::array<double, 4>>& boxes) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  int differ = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const auto i = static_cast<std::size_t>(y * a.width + x);
      // Differing sizes are only recorded above and the loop still runs, so the index is checked
      // against both images before either is read.
      if (i >= a.pixels.size() || i >= b.pixels.size() || a.pixels[i] == b.pixels[i]) continue;
      bool inside = false;
      for (const auto& box : boxes) {
        // Pixel x covers x to x + 1, hence the + 1 on the near edges. For a box starting at x =
        // 72, column 68 is inside (69 >= 69) and column 67 is not. Vertically the box is flipped:
        // a top edge at 710 becomes row 82, or 79 with the margin.
        inside = inside || (x + 1 >= box[0] - 3 && x <= box[2] + 3 && y + 1 >= kHeight - box[3] - 3 &&
                            y <= kHeight - box[1] + 3);
      }
      differ += inside ? 0 : 1;
    }
  }
  return differ;
}

// In the order left, bottom, right, top, which differences_outside relies on.
std::array<double, 4> box_of(const json& line) {
  return {line["bbox"][0], line["bbox"][1], line["bbox"][2], line["bbox"][3]};
}

std::string pdftotext(const std::filesystem::path& file) {
  const auto run = folium_testing::run_tool({"pdftotext", "-layout", file.string(), "-"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

// Empty when qpdf exits with 0. It has nonzero statuses for warnings as well as errors, so a mere
// warning also fails the caller's comparison, with qpdf's output as the message.
std::string qpdf_check(const std::filesystem::path& file) {
  const auto run = folium_testing::run_tool({"qpdf", "--check", file.string()});
  return run.exit_code == 0 ? "" : run.out + run.err;
}

json qpdf_json(const std::filesystem::path& file) {
  const auto run = folium_testing::run_tool({"qpdf", "--json", "--json-key=qpdf", file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return json::parse(run.out);
}

// Every font resource qpdf finds in the file, as "name:Subtype:Encoding[:ToUnicode] ".
std::string font_entries(const json& value) {
  std::string out;
  if (value.is_array()) {
    for (const auto& v : value) out += font_entries(v);
  } else if (value.is_object()) {
    for (const auto& [key, v] : value.items()) {
      // A font's own "/Type": "/Font" has it as a value, not a key, so only resource dictionaries
      // match here.
      if (key == "/Font" && v.is_object()) {
        for (const auto& [name, font] : v.items()) {
          // qpdf writes an indirect reference as a string such as "4 0 R". The test page's own F1
          // and F2 are therefore passed over, and only fonts written directly into the resources
          // are listed.
          if (!font.is_object()) continue;
          const auto text = [&font](const char* k) {
            return font.contains(k) && font[k].is_string() ? font[k].get<std::string>() : std::string();
          };
          out += name + ":" + text("/Subtype") + ":" + text("/Encoding") +
                 (font.contains("/ToUnicode") ? ":ToUnicode" : "") + " ";
        }
      } else {
        out += font_entries(v);
      }
    }
  }
  return out;
}

// The test page, written as in.pdf in `dir`.
std::filesystem::path written_page(const folium_testing::TempDir& dir) {
  const auto in = dir / "in.pdf";
  folium_testing::write_file(in, page_pdf());
  return in;
}

TEST(TextProbeEdits, ReplacedLinesPassTheJudges) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("mutool");
  folium_testing::TempDir dir;
  const auto in = written_page(dir);
  const json before = lines_of(in);
  ASSERT_EQ(before.size(), 3u);
  const Gray old_page = drawn(in, dir / "in.pgm");
  const struct {
    const char* what;
    std::string line, text, old_text, label;
  } cases[] = {
      {"own font", "1", "Changed words", "Keep this line", ""},
      {"a standard font stands in", "2", "Hi", "Hello", "Helvetica"},
      {"Japanese in Type3 fonts", "3", kJapanese, "Another line", "Noto Sans CJK JP Type3"},
  };
  for (const auto& c : cases) {
    const auto out = dir / "out.pdf";
    const auto run = probe({"replace-line", in.string(), out.string(), "1", c.line, c.text});
    // Only the Type3 case with this very message is skipped; another failure goes on to the
    // assertion below.
    if (run.exit_code != 0 && c.label.ends_with("Type3") &&
        run.err.find("Japanese fallback font") != std::string::npos) {
      continue;  // no Japanese face on this machine
    }
    ASSERT_EQ(run.exit_code, 0) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, c.label + "\n") << c.what;
    EXPECT_EQ(qpdf_check(out), "") << c.what;
    const std::string words = pdftotext(out);
    EXPECT_NE(words.find(c.text), std::string::npos) << c.what << ": " << words;
    EXPECT_EQ(words.find(c.old_text), std::string::npos) << c.what << ": " << words;

    const json after = lines_of(out);
    ASSERT_EQ(after.size(), 3u) << c.what;
    const std::size_t index = std::stoul(c.line) - 1;
    EXPECT_EQ(after[index]["text"], c.text) << c.what;
    const Gray new_page = drawn(out, dir / "out.pgm");
    // Both boxes are exempt: the old glyphs vanish from one and the new ones appear in the other,
    // and the two can differ in width.
    EXPECT_EQ(differences_outside(old_page, new_page, {box_of(before[index]), box_of(after[index])}), 0) << c.what;

    const std::string fonts = font_entries(qpdf_json(out));
    if (c.label == "Helvetica") {
      // The closing space ends the entry, so a font that also had a ToUnicode map would not match.
      EXPECT_NE(fonts.find("/FLEdHelvetica:/Type1:/WinAnsiEncoding "), std::string::npos) << fonts;
    } else if (!c.label.empty()) {
      // The field between the two colons is empty because font_entries reports an encoding only
      // when it is a plain string.
      EXPECT_NE(fonts.find("/FLJp:/Type3::ToUnicode "), std::string::npos) << fonts;
    }
  }
}

// The origin of the first character of each of mutool's lines, by line text (PDF space).
std::map<std::string, std::pair<double, double>> origins(const std::filesystem::path& file) {
  const auto run = folium_testing::run_tool({"mutool", "draw", "-q", "-F", "stext", "-o", "-", file.string(), "1"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string& xml = run.out;
  std::map<std::string, std::pair<double, double>> out;
  std::size_t at = 0;
  // If a closing tag isn't found, `at` becomes npos and the next search ends the loop.
  while ((at = xml.find("<line ", at)) != std::string::npos) {
    const std::size_t end = xml.find("</line>", at);
    std::string text;
    std::optional<std::pair<double, double>> origin;
    for (std::size_t c = xml.find("<char ", at); c != std::string::npos && c < end; c = xml.find("<char ", c + 1)) {
      const std::size_t x = xml.find(" x=\"", c), y = xml.find(" y=\"", c), ch = xml.find(" c=\"", c);
      // The leading space in each pattern keeps it from matching the tail of a longer attribute
      // name. stod stops at the closing quote, and a y of 192 from the top becomes 600.
      if (!origin) origin = std::pair{std::stod(xml.substr(x + 4)), kHeight - std::stod(xml.substr(y + 4))};
      text += xml.substr(ch + 4, xml.find('"', ch + 4) - ch - 4);
    }
    // Lines with equal text would overwrite each other, so the page's lines must all differ.
    if (origin) out[text] = *origin;
    at = end;
  }
  return out;
}

TEST(TextProbeEdits, MovedAndClearedParagraphs) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("mutool");
  folium_testing::TempDir dir;
  const auto in = written_page(dir);
  const auto before = origins(in);
  ASSERT_EQ(before.size(), 3u);

  const auto moved = dir / "moved.pdf";
  // Paragraph 2 is "Hello", whose origin goes from (72, 600) to (82.5, 594.75).
  const auto run = probe({"move", in.string(), moved.string(), "1", "10.5", "-5.25", "2"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "\n");
  EXPECT_EQ(qpdf_check(moved), "");
  const auto after = origins(moved);
  ASSERT_EQ(after.size(), 3u);
  for (const auto& [text, origin] : before) {
    // mutool reads spaces into the subset's word where its widths leave gaps.
    std::string word = text;
    std::erase(word, ' ');
    const bool target = word == "Hello";
    ASSERT_TRUE(after.contains(text)) << text;
    EXPECT_NEAR(after.at(text).first, origin.first + (target ? 10.5 : 0), 0.01) << text;
    EXPECT_NEAR(after.at(text).second, origin.second + (target ? -5.25 : 0), 0.01) << text;
  }

  const auto cleared = dir / "cleared.pdf";
  // Starts again from in.pdf, not from the moved copy.
  const auto clear = probe({"clear", in.string(), cleared.string(), "1", "1"});
  ASSERT_EQ(clear.exit_code, 0) << clear.err;
  EXPECT_EQ(qpdf_check(cleared), "");
  const std::string words = pdftotext(cleared);
  EXPECT_EQ(words.find("Keep this line"), std::string::npos) << words;
  EXPECT_NE(words.find("Another line"), std::string::npos) << words;

  // The page has three paragraphs, so 9 is refused before anything is written to the output.
  const auto refused = probe({"move", in.string(), moved.string(), "1", "1", "1", "9"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "quire_text_probe: a selected paragraph no longer exists\n");
  const auto no_line = probe({"replace-line", in.string(), moved.string(), "1", "4", "x"});
  EXPECT_EQ(no_line.exit_code, 1);
  // The message counts from 1 again, although the probe hands the library indices from 0.
  EXPECT_EQ(no_line.err, "quire_text_probe: page 1 has no line 4\n");
}

}  // namespace
