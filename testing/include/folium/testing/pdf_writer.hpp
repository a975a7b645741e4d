#pragma once
// A whole PDF file from object bodies, for tests and benchmarks that build their own
// fixtures. Header-only and free of GoogleTest, so benchmarks can use it too.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace folium_testing {

// A stream object's body holding `data`: a dictionary of `before`, the /Length of `data` and
// `after` (each written as given, so "/Filter /FlateDecode " before or " /Subtype /Form"
// after), then the stream itself.
inline std::string stream_object(const std::string& data, const std::string& before = "",
                                 const std::string& after = "") {
  return "<< " + before + "/Length " + std::to_string(data.size()) + after + " >>\nstream\n" +
         data + "\nendstream";
}

// Objects 1 .. n in the order given, a classic cross-reference table and a trailer whose
// /Root is object `root`, followed by `trailer_extra` (further trailer entries). `header`
// holds the lines before the first object.
inline std::string write_pdf(const std::vector<std::string>& objects, int root = 1,
                             const std::string& trailer_extra = "",
                             const std::string& header = "%PDF-1.7\n") {
  std::string out = header;
  std::vector<std::size_t> offsets;
  offsets.reserve(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (std::size_t off : offsets) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root " +
         std::to_string(root) + " 0 R" + (trailer_extra.empty() ? "" : " " + trailer_extra) +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// Objects `first` .. `first` + n - 1 in the order given (the bodies name each other by
// those numbers), the free head of the table, one subsection for them, and a trailer whose
// /Root is the first. Numbers past the rasteriser's limit (8388607) make a file that our
// object layer reads as it is and the rasteriser refuses.
inline std::string write_pdf_numbered_from(std::uint32_t first,
                                           const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  offsets.reserve(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(first + i) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 1\n0000000000 65535 f \n" + std::to_string(first) + " " +
         std::to_string(objects.size()) + "\n";
  char line[32];
  for (std::size_t off : offsets) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(first + objects.size()) + " /Root " +
         std::to_string(first) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// A document of `pages` blank letter-size pages: objects 1 (catalog, with `catalog_extra`
// entries), 2 (page tree) and 3 .. pages + 2.
inline std::string blank_pdf(int pages = 1, const std::string& catalog_extra = "") {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R" +
                                   (catalog_extra.empty() ? "" : " " + catalog_extra) + " >>"};
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  return write_pdf(objects);
}

// The same as bytes.
inline std::vector<std::uint8_t> blank_pdf_bytes(int pages = 1,
                                                 const std::string& catalog_extra = "") {
  const std::string text = blank_pdf(pages, catalog_extra);
  return {text.begin(), text.end()};
}

// One letter-size page drawn by `content`, with `font` (a font dictionary) as its font /F1:
// objects 1 (catalog), 2 (page tree), 3 (page), 4 (content) and 5 (font).
inline std::string font_page_pdf(const std::string& content, const std::string& font) {
  return write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      folium_testing::stream_object(content),
      font,
  });
}

// The same page with Helvetica (WinAnsi) as its font /F1.
inline std::string helvetica_page_pdf(const std::string& content) {
  return font_page_pdf(content, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
}

// `file` with one more incremental update writing `objects` (number, body): a subsection
// for each and a trailer with the last trailer's /Root, /Size grown to cover them, and /Prev.
inline std::string with_update(const std::string& file,
                               const std::vector<std::pair<int, std::string>>& objects) {
  const auto sx = file.rfind("startxref");
  const std::string prev = std::to_string(std::stoull(file.substr(sx + 9)));
  const auto size_at = file.rfind("/Size ");
  int size = std::stoi(file.substr(size_at + 6));
  const auto root_at = file.rfind("/Root ");
  const std::string root = file.substr(root_at + 6, file.find('R', root_at + 6) - root_at - 5);
  std::string out = file;
  if (out.back() != '\n') out += "\n";
  std::vector<std::pair<int, std::size_t>> offsets;
  for (const auto& [num, body] : objects) {
    offsets.emplace_back(num, out.size());
    out += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
    size = std::max(size, num + 1);
  }
  const std::size_t xref = out.size();
  out += "xref\n";
  char line[32];
  for (const auto& [num, offset] : offsets) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += std::to_string(num) + " 1\n" + line;
  }
  out += "trailer\n<< /Size " + std::to_string(size) + " /Root " + root + " /Prev " + prev +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace folium_testing
