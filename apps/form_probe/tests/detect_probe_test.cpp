// The probe's field detection run as a program, its copy judged by qpdf.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace {

// One page: "Name:" and eight underscores, a 10 x 10 box with "Agree" to its right and a
// 228-point line.
std::string form_to_detect() {
  const std::string content =
      "BT /F1 12 Tf 72 700 Td (Name: ________) Tj ET\n"
      "100 600 10 10 re S\n"
      "BT /F1 12 Tf 115 601 Td (Agree) Tj ET\n"
      "72 500 m 300 500 l S";
  // The catalog has no /AcroForm, so the probe has to add the form itself. /Length comes from the
  // string's size, so it follows when the drawing is edited.
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> "
       ">> /Contents 5 0 R >>",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
       "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"});
}

folium_testing::ToolResult probe(const std::vector<std::string>& args) {
  std::vector<std::string> argv{FORM_PROBE_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return folium_testing::run_tool(argv);
}

TEST(FormProbeDetect, DetectedFieldsAreReadByQpdf) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "in.pdf", form_to_detect());
  const auto run = probe({"detect", (dir / "in.pdf").string(), (dir / "out.pdf").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Name comes from the text before the underscores and Agree from the word right of the box,
  // while the unlabelled line gets the numbered name Text1.
  EXPECT_EQ(run.out, "{\"names\": [\"Name\", \"Agree\", \"Text1\"], \"undo\": \"Detect form fields\"}\n");

  const auto check = folium_testing::run_tool({"qpdf", "--check", (dir / "out.pdf").string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  const auto json =
      folium_testing::run_tool({"qpdf", "--json", "--json-key=acroform", (dir / "out.pdf").string()});
  const auto j = nlohmann::json::parse(json.out, nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << json.out;
  std::vector<std::string> seen;
  for (const auto& f : j["acroform"]["fields"]) {
    const std::string name = f["fullname"];
    // Names are gathered and compared after the loop, so a missing, extra or reordered field is
    // caught too.
    seen.push_back(name);
    EXPECT_EQ(f["pageposfrom1"], 1) << name;
    // Of the three only Agree is a button, and ischeckbox tells it from the other kinds that share
    // /Btn.
    EXPECT_EQ(f["fieldtype"], name == "Agree" ? "/Btn" : "/Tx") << name;
    EXPECT_EQ(f["ischeckbox"], name == "Agree") << name;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Name", "Agree", "Text1"}));
}

TEST(FormProbeDetect, PagesAreChosenAndBadListsRefused) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "in.pdf", form_to_detect());
  const auto in = (dir / "in.pdf").string();
  const auto out = (dir / "out.pdf").string();
  // A page past the last finds nothing and adds no undo step.
  const auto none = probe({"detect", in, out, "--pages", "1"});
  ASSERT_EQ(none.exit_code, 0) << none.err;
  EXPECT_EQ(none.out, "{\"names\": [], \"undo\": null}\n");
  // Pages count from 0, so page 3 doesn't exist here. It is passed over, and page 0 alone gives
  // the same three fields as a run without --pages.
  const auto first = probe({"detect", in, out, "--pages", "3,0"});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.out, "{\"names\": [\"Name\", \"Agree\", \"Text1\"], \"undo\": \"Detect form fields\"}\n");
  // The accepted runs above used this same path, so without the removal the check below couldn't
  // tell a refused run's file from theirs.
  std::filesystem::remove(out);
  // An empty list, an empty item, a word and a negative number are each answered with the usage
  // line, unlike a page past the end, which is accepted.
  for (const char* pages : {"", "1,,2", "x", "-1"}) {
    const auto bad = probe({"detect", in, out, "--pages", pages});
    EXPECT_EQ(bad.exit_code, 1) << pages;
    EXPECT_EQ(bad.err, "usage: quire_form_probe detect IN OUT [--pages 0,2]\n") << pages;
    EXPECT_FALSE(std::filesystem::exists(out)) << pages;
  }
}

}  // namespace
