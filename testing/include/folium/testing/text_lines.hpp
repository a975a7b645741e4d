#pragma once
// A program's printed output or a log file taken apart line by line, for tests that read
// what a process wrote. Header-only and free of GoogleTest.

#include <sstream>
#include <string>
#include <vector>

namespace folium_testing {

// The lines of `text` without their line feeds; a final line feed ends the last line
// rather than starting an empty one.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace folium_testing
