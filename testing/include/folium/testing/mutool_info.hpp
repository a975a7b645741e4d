#pragma once
// What `mutool info` says of a file's pages, for tests that let mutool judge ours: run on a
// copy in a scratch folder of its own, never through a shell. Free of GoogleTest.

#include <cstdlib>
#include <string>
#include <vector>

#include "folium/testing/tools.hpp"

namespace folium_testing {

struct MutoolInfo {
  int exit_code = -1;
  // The count on its "Pages: " line (after mutool's own repairs), or -1 when it prints none.
  int pages = -1;
};

inline MutoolInfo mutool_info(const std::string& pdf, const std::string& password = "") {
  TempDir dir;
  const auto in = dir / "in.pdf";
  write_file(in, pdf);
  std::vector<std::string> argv{"mutool", "info"};
  if (!password.empty()) argv.insert(argv.end(), {"-p", password});
  argv.push_back(in.string());
  const auto r = run_tool(argv);
  const auto at = r.out.find("Pages: ");
  return {r.exit_code, at == std::string::npos ? -1 : std::atoi(r.out.c_str() + at + 7)};
}

}  // namespace folium_testing
