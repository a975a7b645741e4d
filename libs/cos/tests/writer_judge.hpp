#pragma once
// Shared by the writer tests: opening bytes as documents and letting qpdf and mutool
// judge what the writers produce.

#include <gtest/gtest.h>

#include <folium/testing/mutool_info.hpp>
#include <folium/testing/tools.hpp>

#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"

namespace writer_judge {

using folium_cos::document::Document;

inline std::string as_text(const std::vector<std::uint8_t>& b) {
  return std::string(b.begin(), b.end());
}

inline folium_cos::bytes::Buffer buffer_of(const std::string& s) {
  return folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(s.begin(), s.end()));
}

inline Document open_text(const std::string& pdf,
                          std::optional<std::string> password = std::nullopt) {
  auto doc = Document::open_with_password(buffer_of(pdf), password);
  EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().message());
  return doc ? std::move(*doc) : Document::new_empty();
}

// Options without a modification date, so that output depends on the document alone.
inline folium_cos::writer::WriteOptions plain_options(bool object_streams = true) {
  folium_cos::writer::WriteOptions o;
  o.object_streams = object_streams;
  return o;
}

// Runs qpdf with `args` on a temporary copy of `pdf` (its path is the last argument).
inline folium_testing::ToolResult qpdf(const std::vector<std::string>& args,
                                       const std::string& pdf) {
  folium_testing::TempDir dir;
  auto path = dir / "in.pdf";
  folium_testing::write_file(path, pdf);
  std::vector<std::string> argv{"qpdf"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(path.string());
  return folium_testing::run_tool(argv);
}

inline folium_testing::ToolResult qpdf_check(const std::string& pdf,
                                             const std::string& password = "") {
  std::vector<std::string> args{"--check"};
  if (!password.empty()) args.push_back("--password=" + password);
  return qpdf(args, pdf);
}

// The text mutool extracts from every page.
inline std::string mutool_text(const std::string& pdf) {
  folium_testing::TempDir dir;
  auto in = dir / "in.pdf";
  auto out = dir / "out.txt";
  folium_testing::write_file(in, pdf);
  auto r = folium_testing::run_tool(
      {"mutool", "draw", "-q", "-F", "txt", "-o", out.string(), in.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return folium_testing::read_file(out);
}

// The page count qpdf shows, or -1 when it cannot open the file.
inline int qpdf_pages(const std::string& pdf, const std::string& password = "") {
  std::vector<std::string> args{"--show-npages"};
  if (!password.empty()) args.push_back("--password=" + password);
  auto r = qpdf(args, pdf);
  if (r.exit_code != 0 && r.exit_code != 3) return -1;
  try {
    return std::stoi(r.out);
  } catch (...) {
    return -1;
  }
}

// The page count mutool shows (after its own repairs), or -1 when it shows none.
inline int mutool_pages(const std::string& pdf, const std::string& password = "") {
  const auto info = folium_testing::mutool_info(pdf, password);
  return info.exit_code != 0 ? -1 : info.pages;
}

// Whether mutool draws every page of `pdf` without an error.
inline bool mutool_draws(const std::string& pdf, const std::string& password = "") {
  folium_testing::TempDir dir;
  auto in = dir / "in.pdf";
  folium_testing::write_file(in, pdf);
  std::vector<std::string> argv{"mutool", "draw", "-q", "-F", "txt", "-o", "/dev/null"};
  if (!password.empty()) argv.insert(argv.end(), {"-p", password});
  argv.push_back(in.string());
  auto r = folium_testing::run_tool(argv);
  return r.exit_code == 0 && r.err.find("error") == std::string::npos;
}

}  // namespace writer_judge
