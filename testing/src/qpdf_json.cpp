/*
 * Runs qpdf on a file, or on bytes saved to a temporary one, and parses the JSON it prints. A
 * failure is recorded as a non-fatal test failure and gives a null value, so the calling test runs
 * on.
 */
#include "folium/testing/qpdf_json.hpp"

#include <gtest/gtest.h>

#include "folium/testing/tools.hpp"

namespace folium_testing {

nlohmann::json qpdf_json(const std::filesystem::path& file, const std::vector<std::string>& options,
                         QpdfWarnings warnings) {
  std::vector<std::string> argv{"qpdf", "--json=2"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(file.string());
  const ToolResult r = run_tool(argv);
  // qpdf exits with 3 when it succeeded with warnings.
  const bool read = r.exit_code == 0 || (r.exit_code == 3 && warnings == QpdfWarnings::Accept);
  EXPECT_TRUE(read) << "qpdf exited with " << r.exit_code << ": " << r.err;
  if (!read) return nullptr;
  // With exceptions off, bad input comes back as a discarded value, turned into null below.
  auto json = nlohmann::json::parse(r.out, nullptr, false);
  EXPECT_FALSE(json.is_discarded()) << "qpdf wrote no JSON: " << r.out.substr(0, 200);
  if (json.is_discarded()) return nullptr;
  return json;
}

nlohmann::json qpdf_json_of(std::string_view pdf, const std::vector<std::string>& options,
                            QpdfWarnings warnings) {
  TempDir dir;
  write_file(dir / "in.pdf", pdf);
  return qpdf_json(dir / "in.pdf", options, warnings);
}

}  // namespace folium_testing
