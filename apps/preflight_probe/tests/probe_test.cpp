// The PDF/A probe run as a program: verify prints the issues as JSON, convert writes a copy
// that verifies clean and that qpdf accepts, and a refused conversion writes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "folium/fonts/script.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace {

using folium_testing::run_tool;

// A page of text in an embedded TrueType font, and in Helvetica (not embedded) when asked.
std::string made_file(bool helvetica) {
  // Object 8, Helvetica without a font descriptor, is written in both cases, but the page's
  // resources name it only when `helvetica` is set. The blue fill colour is only in the other
  // variant's content.
  const auto face = folium_fonts::script::INTER_REGULAR;
  // The size is passed along because a font program contains zero bytes, at which a plain C string
  // would end.
  const std::string program(reinterpret_cast<const char*>(face.data()), face.size());
  // The references count on the order of the entries: 5 is the embedded font, 6 its descriptor and
  // 7 the font program, whose /Length1 gives its uncompressed length.
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R " + std::string(helvetica ? "/F2 8 0 R " : "") + ">> >> >>",
      folium_testing::stream_object(helvetica ? "BT /F2 12 Tf 9 9 Td (x) Tj ET"
                                              : "0 0 1 rg BT /F1 12 Tf 9 9 Td (x) Tj ET"),
      "<< /Type /Font /Subtype /TrueType /BaseFont /Inter /FontDescriptor 6 0 R "
      "/Encoding /WinAnsiEncoding >>",
      "<< /Type /FontDescriptor /FontName /Inter /Flags 32 /FontFile2 7 0 R >>",
      folium_testing::stream_object(program, "/Length1 " + std::to_string(program.size()) + " "),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  });
}

// GoogleTest builds a new fixture object for each test, so each test has a directory of its own
// and no out.pdf from another one.
class PreflightProbe : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return (dir_ / name).string(); }
  folium_testing::ToolResult probe(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{PREFLIGHT_PROBE_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_tool(argv);
  }
  folium_testing::TempDir dir_;
};

// Runs verify, convert and verify again for each level. The input stays the same, and the second
// round's conversion replaces the first round's out.pdf.
TEST_F(PreflightProbe, ConvertsAndTheCopyVerifiesClean) {
  folium_testing::write_file(dir_ / "in.pdf", made_file(false));
  for (const char* level : {"2b", "3b"}) {
    SCOPED_TRACE(level);
    const auto before = probe({"verify", path("in.pdf"), level});
    // Finding issues is not a failure: verify exits with 0 and lists them, and keeps 1 for a file
    // or a level it cannot take.
    ASSERT_EQ(before.exit_code, 0) << before.err;
    const auto issues = nlohmann::json::parse(before.out);
    // This has to stop the test, since indexing an empty constant JSON array is undefined.
    ASSERT_FALSE(issues.empty());
    EXPECT_EQ(issues[0]["clause"], "6.6.2.1");
    EXPECT_EQ(issues[0]["fixable"], true);
    // A null page means that the issue belongs to no single page.
    EXPECT_TRUE(issues[0]["page"].is_null());
    const auto converted = probe({"convert", path("in.pdf"), path("out.pdf"), level});
    // Status 3 would mean a refused conversion. Its report goes to standard output, hence both
    // streams in the message.
    ASSERT_EQ(converted.exit_code, 0) << converted.out << converted.err;
    EXPECT_TRUE(nlohmann::json::parse(converted.out)["remaining"].empty());
    const auto after = probe({"verify", path("out.pdf"), level});
    ASSERT_EQ(after.exit_code, 0) << after.err;
    // The whole output is compared: an empty array and the line break verify adds.
    EXPECT_EQ(after.out, "[]\n");
    // qpdf is optional here, so the probe's own checks still run on a machine without it.
    if (folium_testing::have_tool("qpdf")) {
      const auto check = run_tool({"qpdf", "--check", path("out.pdf")});
      EXPECT_EQ(check.exit_code, 0) << check.out;
    }
  }
}

// The page draws with Helvetica, which the file does not embed, and the conversion cannot repair
// that.
TEST_F(PreflightProbe, ARefusedConversionWritesNothing) {
  folium_testing::write_file(dir_ / "in.pdf", made_file(true));
  const auto refused = probe({"convert", path("in.pdf"), path("out.pdf"), "2b"});
  // 3 sets a refusal apart from a failure, which is 1; the report is printed all the same and
  // parsed below.
  EXPECT_EQ(refused.exit_code, 3) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.pdf"));
  const auto report = nlohmann::json::parse(refused.out);
  bool font = false;
  // Other issues may stand beside it in any order, but clause, text and fixable have to match
  // within one and the same issue.
  for (const auto& issue : report["remaining"])
    font = font || (issue["clause"] == "6.2.11.4" && issue["text"] == "The font Helvetica isn't embedded" &&
                    issue["fixable"] == false);
  EXPECT_TRUE(font) << refused.out;
  // The input is readable, so this failure comes from the level, which is checked before the file
  // is opened.
  EXPECT_EQ(probe({"verify", path("in.pdf"), "4u"}).exit_code, 1);
  EXPECT_EQ(probe({"convert", path("missing.pdf"), path("out.pdf"), "2b"}).exit_code, 1);
  // Neither the refused conversion nor the one with a missing input may have created the file.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.pdf"));
}

}  // namespace
