// The export probe run as a program: a JSON page model in, a file of the chosen format out,
// and a model that does not read refused with a message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/testing/tools.hpp"

namespace {

using folium_testing::run_tool;

// The picture's four base64 characters hold only three bytes, too few for a real JPEG, so the
// model works only while the writers embed the data without decoding the image. The raw string
// ends at the first closing parenthesis followed by a quote, so no text in the model may contain
// that pair.
const char* const kModel = R"({"title": "Probe", "pages": [{"width": 612, "height": 792, "blocks": [
  {"text": "Hello", "x0": 72, "y0": 700, "x1": 200, "y1": 712, "size": 12, "color": [1, 0, 0],
   "angle": 0, "bold": true, "italic": false}],
  "images": [{"data_base64": "TWFu", "ext": "jpg", "x0": 72, "y0": 500, "x1": 172, "y1": 600,
   "width": 100, "height": 100, "angle": 0}]}]})";

TEST(ExportProbe, WritesEachFormat) {
  const folium_testing::TempDir dir;
  folium_testing::write_file(dir / "model.json", kModel);
  struct Case {
    const char* format;
    std::string starts;
    std::string holds;
  };
  // The expected marks follow from the model's values: RTF counts font size in half-points, so
  // size 12 becomes \fs24, bold gives \b, and the red text refers to colour 1 of the table. In
  // HTML, "jpg" becomes image/jpeg and the base64 text reappears unchanged.
  const std::vector<Case> cases = {
      {"docx", "PK\x03\x04", "word/document.xml"},
      {"pptx", "PK\x03\x04", "ppt/slides/slide1.xml"},
      {"rtf", "{\\rtf1", "{\\pard\\fs24\\b\\cf1 Hello\\par}"},
      {"html", "<!DOCTYPE html>", "<img alt=\"\" src=\"data:image/jpeg;base64,TWFu\">"},
  };
  for (const auto& c : cases) {
    const auto out = dir / (std::string("out.") + c.format);
    const auto run = run_tool(
        {EXPORT_PROBE_EXE, "write", c.format, (dir / "model.json").string(), out.string()});
    EXPECT_EQ(run.exit_code, 0) << c.format << ": " << run.err;
    const auto bytes = folium_testing::read_file(out);
    EXPECT_TRUE(bytes.starts_with(c.starts)) << c.format;
    EXPECT_NE(bytes.find(c.holds), std::string::npos) << c.format;
  }
}

TEST(ExportProbe, RefusesModelsThatDoNotRead) {
  const folium_testing::TempDir dir;
  struct Case {
    std::string model;
    std::string message;
  };
  // Each message names the path to the bad value, with list indexes from 0. Several models have no
  // title and must still be refused for the inner field. The number 1 does not pass for true, and
  // "a*b=" has a valid length, so only the asterisk is wrong.
  const std::vector<Case> cases = {
      {"{not json", "the model is not JSON"},
      {"[]", "the model is not an object"},
      {R"({"title": "t"})", "model.pages is not a list"},
      {R"({"title": 3, "pages": []})", "model.title is not a string"},
      {R"({"pages": [{"width": "wide"}]})", "pages[0].width is not a number"},
      {R"({"pages": [{"blocks": [{"text": "a", "color": [1, 0]}]}]})",
       "pages[0].blocks[0].color is not three numbers"},
      {R"({"pages": [{"blocks": [{"text": "a", "bold": 1}]}]})",
       "pages[0].blocks[0].bold is not true or false"},
      {R"({"pages": [{"images": [{"data_base64": "a*b="}]}]})",
       "pages[0].images[0].data_base64 is not base64"},
      {R"({"pages": [{"images": 5}]})", "pages[0].images is not a list"},
  };
  for (const auto& c : cases) {
    folium_testing::write_file(dir / "model.json", c.model);
    const auto out = dir / "out.docx";
    const auto run =
        run_tool({EXPORT_PROBE_EXE, "write", "docx", (dir / "model.json").string(), out.string()});
    EXPECT_EQ(run.exit_code, 1) << c.model;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.model << ": " << run.err;
    // The output path is the same for every case, so a file left by one would fail the later ones
    // as well.
    EXPECT_FALSE(std::filesystem::exists(out)) << c.model;
  }
  const auto missing = run_tool({EXPORT_PROBE_EXE, "write", "rtf", (dir / "absent.json").string(),
                                 (dir / "out.rtf").string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
}

TEST(ExportProbe, AWrongCommandLineGivesTheUsage) {
  // The first element spells out its type because the loop's list type is deduced from it; the
  // bare braces after it have none.
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"write", "odt", "m.json", "out"},
                                               {"read", "docx", "m.json", "out"},
                                               {"write", "docx", "m.json"}}) {
    std::vector<std::string> argv = {EXPORT_PROBE_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto run = run_tool(argv);
    // No m.json is created here, so code 2 instead of 1 shows that the arguments are judged before
    // the model is read.
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("usage: quire_export_probe"), std::string::npos);
  }
}

}  // namespace
