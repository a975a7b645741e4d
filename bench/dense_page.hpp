#pragma once
// The dense page of the text benchmarks: 120 lines of 14 words, each word a text object of
// its own in Courier (about 10,000 operators), as `bench/make_fixtures.py` writes dense.pdf.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace bench_pages {

inline const std::vector<std::string> kWords = {"alpha", "beta", "gamma", "delta",  "epsilon", "zeta", "eta",
                                         "theta", "iota", "kappa", "lambda", "mu",      "nu",   "xi"};

inline std::string dense_pdf() {
  std::string content;
  for (int line = 0; line < 120; ++line) {
    double x = 36.0;
    for (const auto& word : kWords) {
      char op[128];
      std::snprintf(op, sizeof op, "BT /F1 6 Tf 0 g %.2f %.2f Td (%s) Tj ET\n", x, 760.0 - 6 * line, word.c_str());
      content += op;
      x += 3.6 * static_cast<double>(word.size() + 1);
    }
  }
  content.pop_back();
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
      "/Contents 5 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t n = 0; n < objects.size(); ++n) {
    offsets.push_back(out.size());
    out += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace bench_pages
