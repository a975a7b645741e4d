// The redaction probe run as a program on a page made here (words of text, a picture half
// under a mark, a filled rectangle crossing a mark, a form drawing words under a mark),
// judged by pdftotext and qpdf.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/testing/bbox_words.hpp"

namespace {

using folium_testing::run_tool;

std::string stream(const std::string& dict, const std::string& data) {
  return folium_testing::stream_object(data, dict + " ");
}

std::string redact(const char* rect) {
  return std::string("<< /Type /Annot /Subtype /Redact /Rect [") + rect + "] /IC [0 0 0] >>";
}

// The marks: the word Secretword and the space after it, the left half of the picture, part
// of the rectangle, and the form's words.
std::string made_page() {
  const std::string content =
      "BT /F1 12 Tf 72 700 Td (Public words) Tj 0 -20 Td (Secretword here) Tj ET\n"
      "q 80 0 0 40 300 400 cm /Im1 Do Q\n"
      "0.5 g 400 600 100 50 re f\n"
      "q 1 0 0 1 72 300 cm /Fm1 Do Q\n";
  const std::string form = "BT /F1 12 Tf 10 10 Td (Formsecret) Tj ET";
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R /Fm1 7 0 R >> >> "
      "/Annots [8 0 R 9 0 R 10 0 R 11 0 R] >>",
      stream("", content),
      // Helvetica with its widths written out, as producers write them.
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
      "/FirstChar 32 /LastChar 122 /Widths ["
      "278 278 355 556 556 889 667 222 333 333 389 584 278 333 278 278 556 556 556 556 "
      "556 556 556 556 556 556 278 278 584 584 584 556 1015 667 667 722 722 667 611 778 "
      "722 278 500 667 556 833 722 778 667 778 722 667 611 722 667 944 667 667 611 278 "
      "278 278 469 556 222 556 556 500 556 556 278 556 556 222 222 500 222 833 556 556 "
      "556 556 333 500 278 556 500 722 500 500 500] >>",
      stream("/Type /XObject /Subtype /Image /Width 8 /Height 4 /ColorSpace /DeviceGray "
             "/BitsPerComponent 8",
             std::string(32, '\xC8')),
      stream("/Type /XObject /Subtype /Form /BBox [0 0 200 50] /Resources << /Font << /F1 5 0 R >> >>",
             form),
      redact("70 676 134 694"),
      redact("300 390 340 450"),
      redact("450 580 550 700"),
      redact("70 300 200 330"),
  });
}

class RedactProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"qpdf", "pdftotext"})
      if (!folium_testing::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    // qpdf compresses the page's streams with Flate, the picture among them.
    const std::string compressed = folium_testing::qpdf_rewrite(made_page(), {"--object-streams=disable"});
    ASSERT_FALSE(compressed.empty());
    folium_testing::write_file(dir_ / "in.pdf", compressed);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  folium_testing::ToolResult probe(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{REDACT_PROBE_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_tool(argv);
  }
  // The probe's `command` from in.pdf to out.pdf: the counts it prints, in `counts`.
  void run_to_out(const char* command, nlohmann::json& counts) const {
    const auto r = probe({command, path("in.pdf"), path("out.pdf")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    counts = nlohmann::json::parse(r.out);
  }
  // qpdf --check passes on out.pdf; what pdftotext reads of it, in `text`.
  void judged_out(std::string& text) const {
    const auto check = run_tool({"qpdf", "--check", path("out.pdf")});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    const auto read = run_tool({"pdftotext", path("out.pdf"), "-"});
    ASSERT_EQ(read.exit_code, 0) << read.err;
    text = read.out;
  }

  folium_testing::TempDir dir_;
};

// Each word pdftotext finds with its box, by the word.
std::map<std::string, std::vector<double>> word_boxes(const std::string& pdf) {
  const auto r = run_tool({"pdftotext", "-bbox", pdf, "-"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::map<std::string, std::vector<double>> out;
  for (const auto& w : folium_testing::bbox_words(r.out)) out[w.text] = {w.x0, w.y0, w.x1, w.y1};
  return out;
}

TEST_F(RedactProbe, MarksArePrintedAsJson) {
  const auto r = probe({"marks", path("in.pdf")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto marks = nlohmann::json::parse(r.out);
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_EQ(marks[0]["page"], 0);
  EXPECT_EQ(marks[0]["rects"], nlohmann::json::parse("[[70, 676, 134, 694]]"));
  EXPECT_EQ(marks[0]["fill"], nlohmann::json::parse("[0, 0, 0]"));
  EXPECT_EQ(marks[0]["font"], "Helvetica");
  EXPECT_EQ(marks[0]["align"], 1);
  EXPECT_EQ(probe({"marks", path("missing.pdf")}).exit_code, 1);
}

TEST_F(RedactProbe, WhatLiesUnderTheMarksIsGoneAndTheRestKeepsItsPlace) {
  nlohmann::json counts;
  ASSERT_NO_FATAL_FAILURE(run_to_out("process", counts));
  EXPECT_EQ(counts["images_cleared"], 1);
  EXPECT_EQ(counts["paths_clipped"], 1);
  EXPECT_EQ(counts["forms_rewritten"], 1);

  std::string text;
  ASSERT_NO_FATAL_FAILURE(judged_out(text));
  EXPECT_EQ(text.find("Secretword"), std::string::npos) << text;
  EXPECT_EQ(text.find("Formsecret"), std::string::npos) << text;
  EXPECT_NE(text.find("here"), std::string::npos) << text;

  const auto before = word_boxes(path("in.pdf"));
  const auto after = word_boxes(path("out.pdf"));
  for (const char* word : {"Public", "words", "here"}) {
    ASSERT_TRUE(before.contains(word) && after.contains(word)) << word;
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(after.at(word)[i], before.at(word)[i], 0.01) << word;
  }

  const std::string qdf = folium_testing::qpdf_rewrite(folium_testing::read_file(path("out.pdf")),
                                                       {"--qdf", "--object-streams=disable"});
  ASSERT_FALSE(qdf.empty());
  for (const char* covered : {"Secretword", "Formsecret", "Secret", "secret"})
    EXPECT_EQ(qdf.find(covered), std::string::npos) << covered;

  // The cleared picture: zero in the four covered columns of every row, the rest as drawn.
  const auto json = run_tool({"qpdf", "--json=2", "--json-key=qpdf", path("out.pdf")});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  const auto objects = nlohmann::json::parse(json.out)["qpdf"][1];
  std::vector<std::string> images;
  for (const auto& [key, value] : objects.items())
    if (value.contains("stream") && value["stream"]["dict"].value("/Subtype", "") == "/Image")
      images.push_back(key);
  ASSERT_EQ(images.size(), 1u);
  std::istringstream id(images[0].substr(4));
  int number = 0;
  id >> number;
  const auto samples = run_tool({"qpdf", "--show-object=" + std::to_string(number),
                                 "--filtered-stream-data", path("out.pdf")});
  ASSERT_EQ(samples.exit_code, 0) << samples.err;
  std::string expected;
  for (int row = 0; row < 4; ++row) expected += std::string(4, '\0') + std::string(4, '\xC8');
  EXPECT_EQ(samples.out, expected);
}

TEST_F(RedactProbe, ApplyLeavesOverlaysAndNoMarksAndTheJudgesAgree) {
  nlohmann::json counts;
  ASSERT_NO_FATAL_FAILURE(run_to_out("apply", counts));
  EXPECT_EQ(counts["marks_applied"], 4);
  EXPECT_EQ(counts["pages_redacted"], 1);

  std::string text;
  ASSERT_NO_FATAL_FAILURE(judged_out(text));
  for (const char* covered : {"Secretword", "Formsecret"})
    EXPECT_EQ(text.find(covered), std::string::npos) << covered;
  EXPECT_NE(text.find("Public"), std::string::npos) << text;

  const std::string saved = folium_testing::read_file(path("out.pdf"));
  const std::string qdf = folium_testing::qpdf_rewrite(saved, {"--qdf", "--object-streams=disable"});
  ASSERT_FALSE(qdf.empty());
  // No Redact annotation is left (the overlays' own /Redaction name aside).
  for (auto at = qdf.find("/Redact"); at != std::string::npos; at = qdf.find("/Redact", at + 1))
    EXPECT_EQ(qdf.compare(at, 10, "/Redaction"), 0) << qdf.substr(at, 40);
  EXPECT_EQ(qdf.find("Secretword"), std::string::npos);
  std::size_t xrefs = 0;
  for (auto at = saved.find("startxref"); at != std::string::npos; at = saved.find("startxref", at + 1))
    ++xrefs;
  EXPECT_EQ(xrefs, 1u);
  // The fills are drawn where the marks were.
  EXPECT_NE(qdf.find("70 676 64 18 re f"), std::string::npos);

  // A document without marks is refused and nothing is written.
  EXPECT_EQ(probe({"apply", path("out.pdf"), path("again.pdf")}).exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(path("again.pdf")));
}

}  // namespace
