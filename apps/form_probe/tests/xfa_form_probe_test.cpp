// A dynamic XFA form opened through the session, filled and saved by the probe, judged by
// qpdf, mutool, pdffonts and pugixml; a static XFA form filled the same way keeps its data in
// step.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "folium/testing/tools.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "saved_datasets.hpp"

namespace {

using folium_testing::run_tool;
using form_probe_tests::data_value;
using form_probe_tests::saved_datasets;

const std::string kProbe = FORM_PROBE_EXE;

// Whether a binary PGM of mutool holds a pixel darker than white.
bool inked(const std::string& pgm) {
  // After the header loop, `at` rests on the whitespace that ends the fourth header field; for "P5
  // 306 396 255" that is the byte after 255.
  std::size_t at = 0;
  for (int fields = 0; fields < 4 && at < pgm.size(); ++fields) {
    while (at < pgm.size() && std::isspace(static_cast<unsigned char>(pgm[at]))) ++at;
    while (at < pgm.size() && !std::isspace(static_cast<unsigned char>(pgm[at]))) ++at;
  }
  // Exactly one whitespace byte parts the header from the pixels. Skipping a run of them would
  // swallow dark pixels whose values happen to be whitespace codes, such as 10 or 32.
  ++at;
  // Greys from 200 up count as blank, so faint shading alone is not ink. Output that is empty or
  // ends within the header leaves nothing to scan and gives false.
  for (; at < pgm.size(); ++at)
    if (static_cast<unsigned char>(pgm[at]) < 200) return true;
  return false;
}

// The probe runs once; every later check reads the same filled.pdf through another program, so a
// failed fill stops the test at once.
TEST(XfaFormProbe, ADynamicFormFilledAndSavedReadsRightOutside) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  FOLIUM_REQUIRE_TOOL("pdffonts");
  folium_testing::TempDir dir;
  const auto in = dir / "form.pdf";
  const auto out = dir / "filled.pdf";
  folium_testing::write_file(in, folium_testing::dynamic_xfa_pdf());
  const auto set = run_tool({kProbe, "set", in.string(), out.string(), "name=Zoe Prado"});
  ASSERT_EQ(set.exit_code, 0) << set.err;

  const auto checked = run_tool({"qpdf", "--check", out.string()});
  EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;

  // At 36 dpi a pixel covers two points, which is enough to tell a drawn page from a blank one.
  for (const char* page : {"1", "2"}) {
    const auto drawn = run_tool({"mutool", "draw", "-q", "-F", "pgm", "-r", "36", "-o", "-",
                                 out.string(), page});
    EXPECT_EQ(drawn.exit_code, 0) << drawn.err;
    EXPECT_TRUE(inked(drawn.out)) << "page " << page << " is not blank";
  }
  const auto text = run_tool({"mutool", "draw", "-q", "-F", "txt", "-o", "-", out.string(), "1"});
  EXPECT_NE(text.out.find("Registration form"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Zoe Prado"), std::string::npos) << text.out;

  const auto fonts = run_tool({"pdffonts", out.string()});
  ASSERT_EQ(fonts.exit_code, 0) << fonts.err;
  std::size_t listed = 0;
  // Starts at the newline ending the dashed rule under pdffonts' headings. Without that rule both
  // searches give npos, the loop is skipped and the count below fails at 0.
  std::size_t line_start = fonts.out.find('\n', fonts.out.find("----"));
  while (line_start != std::string::npos && line_start + 1 < fonts.out.size()) {
    const std::size_t end = fonts.out.find('\n', line_start + 1);
    // On a last line without a newline `end` is npos; substr then takes the rest, and the next
    // loop test ends the walk.
    const std::string line = fonts.out.substr(line_start + 1, end - line_start - 1);
    line_start = end;
    if (line.empty()) continue;
    ++listed;
    EXPECT_NE(line.find("Type 1"), std::string::npos) << line;
    EXPECT_NE(line.find(" no  "), std::string::npos) << "not embedded: " << line;
  }
  EXPECT_GT(listed, 0u);

  const auto shown = run_tool({"qpdf", "--json=2", "--json-key=acroform", "--json-key=qpdf",
                               out.string()});
  ASSERT_EQ(shown.exit_code, 0) << shown.err;
  const auto json = nlohmann::json::parse(shown.out);
  const auto& fields = json["acroform"]["fields"];
  const auto& objects = json["qpdf"][1];
  // No array has size -1, so a file without a layout record fails the comparison below.
  std::int64_t stored_fields = -1;
  for (const auto& [ref, entry] : objects.items()) {
    // A stream's entry has no "value" key and is taken whole.
    const auto& value = entry.contains("value") ? entry["value"] : entry;
    if (value.is_object() && value.contains("/FLXfaLayout"))
      stored_fields = value["/FLXfaLayout"]["/Fields"].get<std::int64_t>();
  }
  EXPECT_EQ(static_cast<std::int64_t>(fields.size()), stored_fields);
  for (const auto& f : fields) {
    // A field's "12 0 R" is looked up as "obj:12 0 R".
    const auto& field = objects["obj:" + f["object"].get<std::string>()]["value"];
    EXPECT_TRUE(field.contains("/FLSom")) << f["fullname"];
  }
  EXPECT_EQ(data_value(saved_datasets(out.string()), "name"), "Zoe Prado");
}

TEST(XfaFormProbe, AStaticFormFilledKeepsItsDataInStep) {
  FOLIUM_REQUIRE_TOOL("mutool");
  folium_testing::TempDir dir;
  const auto in = dir / "static.pdf";
  const auto out = dir / "filled.pdf";
  folium_testing::write_file(in, folium_testing::static_xfa_pdf());
  // The full name's #subform[0] step has no element in the data, where the value sits directly
  // below form1.
  const auto set =
      run_tool({kProbe, "set", in.string(), out.string(), "form1[0].#subform[0].name[0]=Lia"});
  ASSERT_EQ(set.exit_code, 0) << set.err;
  EXPECT_EQ(data_value(saved_datasets(out.string()), "name"), "Lia");
}

}  // namespace
