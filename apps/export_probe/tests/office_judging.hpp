#pragma once
// What the probe's page-text tests ask of outside judges: the words pdftotext reads on a
// PDF's pages, the text Python's own readers find in an exported file, LibreOffice's
// rendering of exported files as PDF, and the share of one word list found in another.

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "folium/testing/tools.hpp"

namespace export_judging {

namespace fs = std::filesystem;
using folium_testing::run_tool;

inline std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The share of `source`'s words (counted with their repeats) that `found` holds; 1 for none.
inline double recall(const std::vector<std::string>& source, const std::vector<std::string>& found) {
  if (source.empty()) return 1;
  std::map<std::string, long> left;
  for (const auto& w : found) ++left[w];
  long hits = 0;
  for (const auto& w : source)
    if (auto it = left.find(w); it != left.end() && it->second > 0) --it->second, ++hits;
  return static_cast<double>(hits) / static_cast<double>(source.size());
}

// An area of a page in pdftotext's terms: left, top (from the top edge), width, height.
struct Area {
  int x = 0, y = 0, w = 0, h = 0;
};

// The first page's size in points as pdfinfo reads it.
inline std::optional<std::pair<double, double>> page_size(const fs::path& pdf) {
  const auto info = run_tool({"pdfinfo", pdf.string()}).out;
  const auto at = info.find("Page size:");
  if (at == std::string::npos) return std::nullopt;
  std::istringstream in(info.substr(at + 10));
  double w = 0, h = 0;
  std::string x;
  if (!(in >> w >> x >> h)) return std::nullopt;
  return std::pair{w, h};
}

// The text pdftotext reads on pages `first` to `last` (0: all) of `pdf`, within `area` or,
// without one, within the page itself: what lies off the page is not shown to a reader.
inline std::string pdf_text(const fs::path& pdf, std::optional<Area> area = std::nullopt,
                            int first = 0, int last = 0) {
  if (!area) {
    const auto size = page_size(pdf);
    if (!size) return {};
    area = Area{0, 0, static_cast<int>(size->first) + 1, static_cast<int>(size->second) + 1};
  }
  std::vector<std::string> argv = {"pdftotext", "-x", std::to_string(area->x), "-y",
                                   std::to_string(area->y), "-W", std::to_string(area->w),
                                   "-H", std::to_string(area->h)};
  if (first > 0) argv.insert(argv.end(), {"-f", std::to_string(first)});
  if (last > 0) argv.insert(argv.end(), {"-l", std::to_string(last)});
  argv.insert(argv.end(), {pdf.string(), "-"});
  return run_tool(argv).out;
}

// The text of an exported .docx, .pptx or .html file, as Python's own readers find it.
inline std::string file_text(const fs::path& file) {
  const auto script = folium_testing::source_dir() / "apps/export_probe/tests/office_words.py";
  return run_tool({"python3", script.string(), "text", file.string()}).out;
}

// The report on a presentation's slides: "slides N", then one "outside ..." line per shape
// that passes the slide's foot.
inline std::string slide_report(const fs::path& pptx) {
  const auto script = folium_testing::source_dir() / "apps/export_probe/tests/office_words.py";
  return run_tool({"python3", script.string(), "slides", pptx.string()}).out;
}

// LibreOffice's rendering of `files` as PDF files into `out`, named by their stems, within
// `seconds`. Web pages open in the word processor's HTML reader: the web view drops a page's
// first paragraph when it prints without a window.
inline folium_testing::ToolResult render_with_office(const std::vector<fs::path>& files,
                                                     const fs::path& out, bool web,
                                                     int seconds = 300) {
  const folium_testing::TempDir profile;
  std::vector<std::string> argv = {"timeout", std::to_string(seconds), "soffice",
                                   "-env:UserInstallation=file://" + profile.path().string(),
                                   "--headless"};
  if (web) argv.push_back("--infilter=HTML (StarWriter)");
  argv.insert(argv.end(), {"--convert-to", "pdf", "--outdir", out.string()});
  for (const auto& f : files) argv.push_back(f.string());
  return run_tool(argv);
}

}  // namespace export_judging
