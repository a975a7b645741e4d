// The probe's copy judged from outside: qpdf checks it and shows what it no longer holds,
// pdfimages measures its picture, mutool draws both files to compare them, and the audit's
// rows add up to the copy's length. The fixture is one page drawing a 1200 × 1200 RGB
// picture at 2 × 2 inches, with an unused second picture entry, a link to an object that is
// no page and a named destination nothing uses.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "folium/cos/object.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace {

namespace fs = std::filesystem;
using folium_testing::have_tool;
using folium_testing::read_file;
using folium_testing::run_tool;
using folium_testing::write_file;

// Samples like a photograph's: smooth shapes with a little grain.
std::string photo(int w, int h) {
  // The cast comes before the multiplication, so the whole product is computed in std::size_t;
  // 1200 × 1200 gives 4,320,000 bytes, three a pixel, row by row.
  std::string px(static_cast<std::size_t>(w) * h * 3, '\0');
  // A fixed start makes every run draw the same grain, so the compressed sizes and the drawings
  // the tests compare do not vary from run to run.
  std::uint32_t seed = 99;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        // Unsigned arithmetic wraps at 32 bits by definition, which this sequence relies on.
        seed = seed * 1664525u + 1013904223u;
        // The top two bits of the seed give 0 to 3, so the grain is -2 to 1 around the wave. With
        // the wave at 128 ± 80 the value stays between 46 and 209, and the clamp below does not
        // come into play unless these numbers change.
        const double v = 128 + 80 * std::sin(x / 90.0 + c) * std::cos(y / 70.0) +
                         static_cast<double>(seed >> 30) - 2;
        px[(static_cast<std::size_t>(y) * w + x) * 3 + c] = static_cast<char>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
  return px;
}

// Gives the text of one compressed stream object. The caller passes only its own entries: /Filter
// and /Length are added here, and /Length counts the compressed bytes without the line breaks
// around them.
std::string flate_stream(const std::string& dict_entries, const std::string& plain) {
  const auto s = folium_cos::object::Stream::flate({}, plain);
  const std::string data(s.data.view());
  return "<< " + dict_entries + " /Filter /FlateDecode /Length " + std::to_string(data.size()) +
         " >>\nstream\n" + data + "\nendstream";
}

// The objects refer to each other by position: the catalog is 1, the drawn picture 4, the unused
// one 5, the link 7, the name tree 8 and the link's target 9. Inserting or moving an entry means
// renumbering the references.
std::string fixture() {
  // The matrix scales the picture to 144 by 144 points, which is 2 inches, so its 1200 samples lie
  // at 600 per inch. /Im2 stands in the page's resources but is not drawn here, which is what
  // makes it unused.
  const std::string content = "q 144 0 0 144 72 500 cm /Im1 Do Q";
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 8 0 R >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 4 0 R "
      "/Im2 5 0 R >> >> /Contents 6 0 R /Annots [7 0 R] >>",
      flate_stream("/Type /XObject /Subtype /Image /Width 1200 /Height 1200 /ColorSpace /DeviceRGB "
                   "/BitsPerComponent 8",
                   photo(1200, 1200)),
      flate_stream("/Type /XObject /Subtype /Image /Width 77 /Height 51 /ColorSpace /DeviceGray "
                   "/BitsPerComponent 8",
                   std::string(77 * 51, 'x')),
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Annot /Subtype /Link /Rect [72 72 144 144] /Border [0 0 0] /Dest [9 0 R /Fit] >>",
      "<< /Names [(nowhere) [3 0 R /Fit]] >>",
      "<< /Kind /NotAPage >>",
  });
}

// `dir` has to stay the first member: members are initialised in the order they are declared, and
// both paths are built from it.
struct Files {
  folium_testing::TempDir dir;
  fs::path in = dir / "in.pdf";
  fs::path out = dir / "out.pdf";
};

folium_testing::ToolResult probe(const std::vector<std::string>& args) {
  std::vector<std::string> argv{OPTIMIZE_PROBE_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_tool(argv);
}

// The mean difference per channel, out of 255, of two drawings of the same size.
double mean_difference(const std::string& a, const std::string& b) {
  // Splits a drawing into its size, as "612x792", and its raw samples. The header is read as text
  // and the samples are cut out by offset, since they may hold any byte.
  const auto pixels = [](const std::string& pnm) {
    std::istringstream in(pnm);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // Exactly one whitespace byte separates the header from the samples. Skipping more would lose
    // samples whose value happens to be that of a space or a line break.
    in.get();
    return std::pair{std::to_string(w) + "x" + std::to_string(h), pnm.substr(static_cast<std::size_t>(in.tellg()))};
  };
  const auto [size_a, data_a] = pixels(a);
  const auto [size_b, data_b] = pixels(b);
  EXPECT_EQ(size_a, size_b);
  // 255 is the largest difference there can be, so drawings that cannot be compared fail whatever
  // limit the caller sets; an empty one would also divide by zero below.
  if (data_a.size() != data_b.size() || data_a.empty()) return 255;
  double sum = 0;
  // Going through unsigned char matters where char is signed: a sample of 200 would otherwise
  // count as -56.
  for (std::size_t i = 0; i < data_a.size(); ++i)
    sum += std::abs(static_cast<int>(static_cast<unsigned char>(data_a[i])) -
                    static_cast<int>(static_cast<unsigned char>(data_b[i])));
  return sum / static_cast<double>(data_a.size());
}

// Each judge looks at the same out.pdf, so the probe runs once for the copy and once more for its
// audit. ASSERT guards the steps whose output is read afterwards; EXPECT lets the other findings
// be reported together.
TEST(OptimizeProbe, TheCopyPassesTheOutsideJudges) {
  for (const char* tool : {"qpdf", "pdfimages", "mutool"})
    if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
  Files f;
  write_file(f.in, fixture());
  const auto run = probe({"optimize", f.in.string(), f.out.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The tab and the line break pin the whole value, so a count of 10 would not pass for 1. The
  // fixture holds one case of each kind; for "merged" below only the presence of the row is asked.
  EXPECT_NE(run.out.find("images_downsampled\t1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("unused_removed\t1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("links_removed\t1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("dests_removed\t1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("merged\t"), std::string::npos) << run.out;

  // qpdf exits with 0 only when it has neither errors nor warnings, so a file it merely repairs
  // would fail here too.
  const auto check = run_tool({"qpdf", "--check", f.out.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;

  const fs::path qpdf_copy = f.dir / "qpdf.pdf";
  const auto rewritten = run_tool({"qpdf", "--object-streams=generate", "--recompress-flate",
                                   "--compression-level=9", f.in.string(), qpdf_copy.string()});
  ASSERT_EQ(rewritten.exit_code, 0) << rewritten.err;
  // qpdf repacks the same input without touching the picture's samples, at its strongest
  // compression; the probe's copy has to be strictly smaller than that.
  EXPECT_LT(fs::file_size(f.out), fs::file_size(qpdf_copy));

  const auto listed = run_tool({"pdfimages", "-list", f.out.string()});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  std::istringstream lines(listed.out);
  std::string line;
  std::vector<std::vector<std::string>> rows;
  while (std::getline(lines, line)) {
    std::istringstream cells(line);
    std::vector<std::string> row;
    for (std::string cell; cells >> cell;) row.push_back(cell);
    // The title line and the rule of dashes do not start with "1", so only pictures on page 1 are
    // kept.
    if (!row.empty() && row[0] == "1") rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 1u) << listed.out;
  // The cells are counted from 0 in the order pdfimages prints them, with the object number and
  // its generation as two cells before the resolutions. 300 samples over 2 inches make 150 per
  // inch, down from 600.
  EXPECT_EQ(rows[0][3], "300");   // width
  EXPECT_EQ(rows[0][4], "300");   // height
  EXPECT_EQ(rows[0][12], "150");  // x-ppi
  EXPECT_EQ(rows[0][13], "150");  // y-ppi

  // At 72 dots per inch one point is one pixel, so the picture covers 144 by 144 pixels in both
  // drawings, whatever its own resolution.
  const fs::path before = f.dir / "before.pnm", after = f.dir / "after.pnm";
  ASSERT_EQ(run_tool({"mutool", "draw", "-q", "-r", "72", "-F", "pnm", "-o", before.string(), f.in.string(), "1"}).exit_code, 0);
  ASSERT_EQ(run_tool({"mutool", "draw", "-q", "-r", "72", "-F", "pnm", "-o", after.string(), f.out.string(), "1"}).exit_code, 0);
  EXPECT_LE(mean_difference(read_file(before), read_file(after)), 4.0);

  const auto json = run_tool({"qpdf", "--json", f.out.string()});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  const auto parsed = nlohmann::json::parse(json.out);
  // Writing the parsed JSON out again removes optional spaces, which the search for "/Width":77
  // depends on.
  const std::string all = parsed.dump();
  EXPECT_EQ(all.find("/Link"), std::string::npos) << "the dead link is gone";
  EXPECT_EQ(all.find("nowhere"), std::string::npos) << "the unused destination is gone";
  EXPECT_EQ(all.find("\"/Width\":77"), std::string::npos) << "the unused picture is gone";
  // Object 9 is reachable only through the link's /Dest, so it can go only once the link has gone.
  EXPECT_EQ(all.find("/NotAPage"), std::string::npos) << "what only the dead link reached is gone";

  const auto audited = probe({"audit", f.out.string()});
  ASSERT_EQ(audited.exit_code, 0) << audited.err;
  std::istringstream audit_rows(audited.out);
  std::uint64_t sum = 0;
  int count = 0;
  while (std::getline(audit_rows, line)) {
    const auto tab = line.find('\t');
    // A line without a tab is caught as well: `tab` is then npos, adding 1 wraps to 0, and the
    // second search finds nothing either. The check has to come before the number between the two
    // tabs is parsed.
    const auto tab2 = line.find('\t', tab + 1);
    ASSERT_NE(tab2, std::string::npos) << line;
    sum += std::stoull(line.substr(tab + 1, tab2 - tab - 1));
    EXPECT_EQ(line.size() - line.rfind('.'), 3u) << "two decimals: " << line;
    ++count;
  }
  EXPECT_EQ(count, 16);
  // Every byte of the file has to be counted in exactly one row; a byte missed or counted twice
  // shows up here.
  EXPECT_EQ(sum, fs::file_size(f.out));
}

// Each round stops the job at a later point. The rounds share one output path, so a file left by
// any of them would also fail those after it.
TEST(OptimizeProbe, AStoppedJobWritesNothing) {
  Files f;
  write_file(f.in, fixture());
  for (const char* k : {"1", "2", "3", "4"}) {
    const auto run = probe({"optimize", "--cancel-at", k, f.in.string(), f.out.string()});
    EXPECT_EQ(run.exit_code, 1) << k;
    EXPECT_EQ(run.err, "cancelled\n") << k;
    EXPECT_FALSE(fs::exists(f.out)) << k;
  }
}

// The probe gets no password on its command line, while qpdf opens the copy with the owner
// password the input was given. The R that qpdf prints is the revision of the encryption, which
// has to be 6 in the copy.
TEST(OptimizeProbe, AnEncryptedCopyOpensWithTheSamePassword) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  Files f;
  write_file(f.in, folium_testing::qpdf_encrypt(fixture(), "", "owner"));
  const auto run = probe({"optimize", f.in.string(), f.out.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto check = run_tool({"qpdf", "--password=owner", "--check", f.out.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  const auto shown = run_tool({"qpdf", "--show-encryption", "--password=owner", f.out.string()});
  EXPECT_NE(shown.out.find("R = 6"), std::string::npos) << shown.out;
}

TEST(OptimizeProbe, WrongCommandLinesAndUnreadableFilesFail) {
  Files f;
  write_file(f.in, "not a pdf");
  // One input does not exist and the other exists but holds no PDF, so both failing to read and
  // failing to parse are covered, the latter for both commands.
  const std::vector<std::vector<std::string>> cases = {
      {"optimize", (f.dir / "missing.pdf").string(), f.out.string()},
      {"optimize", f.in.string(), f.out.string()},
      {"audit", f.in.string()},
  };
  for (const auto& args : cases) {
    const auto run = probe(args);
    EXPECT_EQ(run.exit_code, 1) << args[0] << " " << args[1];
    EXPECT_FALSE(run.err.empty());
  }
  // For a value that is no number only a status other than 0 is asked, not a particular one.
  EXPECT_NE(probe({"optimize", "--cancel-at", "x", f.in.string(), f.out.string()}).exit_code, 0);
}

}  // namespace
