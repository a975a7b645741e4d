// A content stream written back from its operations must draw exactly as the original:
// MuPDF renders both and the pixels are compared.

#include <gtest/gtest.h>

#include <string>

#include "folium/content/content.hpp"
#include "folium/testing/tools.hpp"
#include "pdf_builder.hpp"

namespace {

using folium_testing::run_tool;
using folium_testing::TempDir;

// The page rendered at 72 dpi as a PAM image, or the tool's complaint.
std::string render_streams(const TempDir& dir, std::string_view name,
                           const std::vector<std::string>& contents) {
  const auto pdf = dir / (std::string(name) + ".pdf");
  const auto pam = dir / (std::string(name) + ".pam");
  folium_testing::write_file(pdf, folium_test_pdf::page_of_streams(contents));
  const auto r =
      run_tool({"mutool", "draw", "-q", "-r", "72", "-o", pam.string(), pdf.string(), "1"});
  if (r.exit_code != 0) return "mutool failed: " + r.err;
  return folium_testing::read_file(pam);
}

std::string render(const TempDir& dir, std::string_view name, std::string_view content) {
  return render_streams(dir, name, {std::string(content)});
}

std::string text(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST(ContentRenderJudge, RewrittenStreamsDrawTheSame) {
  FOLIUM_REQUIRE_TOOL("mutool");
  const std::string streams[] = {
      // Paths, colours, line styles.
      "q 1 0 0 RG 0.5 0 0.25 rg 4 w [3 2] 1 d 1 J 1 j 10 10 m 190 10 l 100 150 l h B Q",
      "q 20 20 160 160 re W n 0 0 1 rg 10 10 m 100 190 190 10 190 190 c f Q\n"
      "0.2 g 30 30 m 60 90 120 v 150 30 y f* 0 1 0 0 k 5 5 40 40 re f",
      // Numbers in every spelling.
      "q 0.333333 0 0 .5 +.5 -.25 cm 1.0 0 0 rg 0 0 300 300 re f Q % a comment\n"
      "q 1 0 0 1 100 100 cm 0.000001 0 0 RG 3.14159 w 0 0 m 50.5 40 l S Q",
      // Text: literal strings with escapes, hexadecimal strings, spacing, arrays.
      "BT /F1 24 Tf 20 150 Td (Hello \\(world\\)) Tj 0 -30 TD [(A) -200 (W) 120.5 (x)] TJ\n"
      "T* (\\101\\102\\n\\\\) ' 2 1 (q\") \" ET",
      "/P <</MCID 0>> BDC BT /F1 18 Tf 2 Tc 5 Tw 90 Tz 3 Ts 1 Tr 10 50 Td <48656C6C6F> Tj ET EMC\n"
      "/OC /X BMC BT /F1 9 Tf 1 0 0 1 10 10 Tm 12 TL (a) Tj T* (b) Tj ET EMC",
      // Inline images, one with binary data that holds E and I, one hexadecimal.
      std::string("q 50 0 0 50 20 20 cm BI /W 2 /H 2 /BPC 8 /CS /G ID ") +
          std::string("\x00\xff"
                      "EI",
                      4) +
          " EI Q\n"
          "q 80 0 0 40 100 120 cm BI /W 3 /H 1 /BPC 8 /CS /RGB /F /AHx ID FF0000 00FF00 0000FF> EI "
          "Q",
      "q 60 0 0 60 70 70 cm BI /IM true /W 8 /H 2 /D [1 0] ID \x0f\xf0 EI Q",
  };
  TempDir dir;
  const std::string blank = render(dir, "blank", "");
  ASSERT_EQ(blank.rfind("mutool failed", 0), std::string::npos) << blank;
  int n = 0;
  for (const auto& s : streams) {
    const auto parsed = folium_content::parse(s);
    EXPECT_EQ(parsed.skipped, 0u) << s;
    const auto out = folium_content::serialize_ops(parsed.ops);
    const std::string original = render(dir, "orig" + std::to_string(n), s);
    const std::string rewritten =
        render(dir, "rewr" + std::to_string(n), std::string(out.begin(), out.end()));
    ++n;
    ASSERT_EQ(original.rfind("mutool failed", 0), std::string::npos) << original;
    // The case must draw something, or the comparison proves nothing.
    EXPECT_NE(original, blank) << s;
    EXPECT_TRUE(original == rewritten) << s << "\nrewritten as\n"
                                       << std::string(out.begin(), out.end());
  }
}

// Edits made on the joined text of a page with several content streams, one operation
// cut across two of them, draw the same as the page written by hand with those edits.
TEST(ContentRenderJudge, SplicedStreamsDrawAsIntended) {
  FOLIUM_REQUIRE_TOOL("mutool");
  const std::vector<std::string> streams = {"q 1 0 0 rg 20 20 80", "80 re f Q",
                                            "0 0 1 rg 120 120 60 60 re f"};
  const auto pieces = folium_content::Pieces::join(
      std::vector<std::vector<std::uint8_t>>({{streams[0].begin(), streams[0].end()},
                                              {streams[1].begin(), streams[1].end()},
                                              {streams[2].begin(), streams[2].end()}}));
  const auto parsed = pieces.parse();
  ASSERT_EQ(parsed.skipped, 0u);
  // Operations: q rg re f Q rg re f. The red fill turns green, the cut rectangle moves,
  // and the blue square is deleted.
  ASSERT_EQ(parsed.ops.size(), 8u);
  auto written = [](const folium_content::Op& op) {
    std::vector<std::uint8_t> out;
    folium_content::write_op(op, out);
    out.pop_back();
    return out;
  };
  using folium_cos::object::Object;
  const std::vector<folium_content::Edit> edits = {
      {parsed.ops[1].range, written(folium_content::Op::create("rg", {0, 1, 0}))},
      {parsed.ops[2].range, written(folium_content::Op::create("re", {40, 40, 80, 80}))},
      {{parsed.ops[6].range.start, parsed.ops[7].range.end}, {}},
  };
  const auto out = pieces.splice(edits);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(pieces.pieces_of(parsed.ops[2]), (std::pair<std::size_t, std::size_t>{0, 1}));
  EXPECT_EQ(text(out[0]), "q 0 1 0 rg 40 40 80 80 re");
  EXPECT_EQ(text(out[1]), " f Q");
  EXPECT_EQ(text(out[2]), "0 0 1 rg ");

  TempDir dir;
  const std::string spliced =
      render_streams(dir, "spliced", {text(out[0]), text(out[1]), text(out[2])});
  const std::string by_hand = render(dir, "by_hand", "q 0 1 0 rg 40 40 80 80 re f Q");
  const std::string before = render_streams(dir, "before", streams);
  ASSERT_EQ(spliced.rfind("mutool failed", 0), std::string::npos) << spliced;
  EXPECT_TRUE(spliced == by_hand);
  EXPECT_FALSE(spliced == before);
}

}  // namespace
