// Test-support tool: how far the first pages of a folder of PDF files agree with pdftotext
// word by word, and which words we split that pdftotext and mutool both keep whole.
//
//   folium_word_agreement [folder]     (default: the shared corpus)
//
// Prints one line per file that disagrees, the split words, then the total.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "../tests/first_page_words.hpp"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  if (argc > 1) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(argv[1], ec))
      if (entry.is_regular_file() && entry.path().extension() == ".pdf")
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
  } else {
    files = folium_testing::corpus_files();
  }
  folium_testing::WordAgreement total;
  std::size_t measured = 0;
  for (const auto& path : files) {
    const auto page = render_tests::first_page_agreement(path);
    if (!page || page->judged == 0) continue;
    ++measured;
    total += *page;
    if (page->agreed == page->judged && page->ours == page->judged) continue;
    std::printf("%s: %zu of %zu words agree (we give %zu)\n", path.filename().c_str(), page->agreed,
                page->judged, page->ours);
    for (const auto& w : page->split) std::printf("  split: %s\n", w.c_str());
  }
  std::printf(
      "%zu of %zu words agree (%.1f %%) over the first pages of %zu files; of the %zu "
      "words mutool gives too, %zu (%.1f %%); %zu split words both peers keep whole\n",
      total.agreed, total.judged, total.percent(), measured, total.confirmed,
      total.confirmed_agreed, total.confirmed_percent(), total.split.size());
  return 0;
}
