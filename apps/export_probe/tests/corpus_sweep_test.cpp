// The outside corpus exported to every format and rendered by LibreOffice: for the first
// three pages of each file that holds text, the share of the words pdftotext reads on them
// that LibreOffice shows on its rendered pages. The median over the files must reach 0.9 for
// each format; the figures are printed and recorded with the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "folium/testing/tools.hpp"
#include "office_judging.hpp"

namespace {

namespace fs = std::filesystem;
using export_judging::words_of;
using folium_testing::run_tool;

const std::vector<std::string> kFormats = {"docx", "pptx", "rtf", "html"};
constexpr std::size_t kBatch = 20;  // files to one LibreOffice run, which may drop some

// The first three pages of `source` as a file of their own; false when qpdf cannot read it.
bool first_pages(const fs::path& source, const fs::path& out) {
  const auto count = run_tool({"timeout", "60", "qpdf", "--show-npages", source.string()});
  int pages = 0;
  try {
    pages = std::stoi(count.out);
  } catch (...) {
    return false;
  }
  if (pages < 1) return false;
  const auto cut = run_tool({"timeout", "60", "qpdf", "--empty", "--pages", source.string(),
                             "1-" + std::to_string(std::min(pages, 3)), "--", out.string()});
  // Exit status 3: written, with warnings.
  return (cut.exit_code == 0 || cut.exit_code == 3) && fs::exists(out);
}

// Renders the files in batches, then once more one by one those a batch left out.
void render_all(const std::vector<fs::path>& files, const fs::path& out, bool web) {
  const auto rendered = [&](const fs::path& f) {
    return fs::exists(out / (f.stem().string() + ".pdf"));
  };
  for (std::size_t at = 0; at < files.size(); at += kBatch)
    export_judging::render_with_office(
        {files.begin() + static_cast<std::ptrdiff_t>(at),
         files.begin() + static_cast<std::ptrdiff_t>(std::min(files.size(), at + kBatch))},
        out, web, 300);
  for (const auto& f : files)
    if (!rendered(f)) export_judging::render_with_office({f}, out, web, 120);
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

TEST(ExportCorpusSweep, LibreOfficeShowsTheWordsOfTextPages) {
  const auto corpus = folium_testing::corpus_files();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  if (!folium_testing::have_tool("soffice")) GTEST_SKIP() << "soffice is not installed";
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("pdfinfo");
  const folium_testing::TempDir dir;
  std::map<std::string, std::vector<std::string>> source;  // stem -> words of its pages
  std::vector<fs::path> office, web;
  for (const auto& file : corpus) {
    const std::string stem = file.stem().string();
    const auto cut = dir / (stem + ".pdf");
    if (!first_pages(file, cut)) continue;
    auto words = words_of(run_tool({"timeout", "60", "pdftotext", cut.string(), "-"}).out);
    // A page set with fewer words than this is no text page.
    if (words.size() < 5) continue;
    source[stem] = std::move(words);
    for (const auto& format : kFormats) {
      const auto out = dir / (stem + "-" + format + "." + format);
      run_tool({"timeout", "120", EXPORT_PROBE_EXE, "office", cut.string(), format, out.string()});
      if (fs::exists(out)) (format == "html" ? web : office).push_back(out);
    }
  }
  ASSERT_FALSE(source.empty()) << "no text pages in the corpus";
  const auto rendered = dir / "rendered";
  fs::create_directories(rendered);
  render_all(office, rendered, false);
  render_all(web, rendered, true);

  for (const auto& format : kFormats) {
    std::vector<double> recalls;
    std::string low;
    for (const auto& [stem, words] : source) {
      const auto pdf = rendered / (stem + "-" + format + ".pdf");
      // A file the probe refused or LibreOffice could not render shows nothing.
      const double r = fs::exists(pdf)
                           ? export_judging::recall(words, words_of(export_judging::pdf_text(pdf)))
                           : 0.0;
      recalls.push_back(r);
      if (r < 0.9) low += " " + stem + "=" + std::to_string(r).substr(0, 4);
    }
    const double m = median(recalls);
    std::cout << format << ": median recall " << m << " over " << recalls.size()
              << " files; under 0.9:" << (low.empty() ? " none" : low) << "\n";
    RecordProperty(format + "_median_recall", std::to_string(m));
    EXPECT_GE(m, 0.9) << format << ";" << low;
  }
}

}  // namespace
