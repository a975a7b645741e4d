#pragma once
// The words of a file's first page as we extract them, pdftotext prints them and mutool
// prints them, compared word by word (folium/testing/word_agreement.hpp). Shared by the
// corpus test and the test-support tool that lists the disagreements.

#include <filesystem>
#include <optional>
#include <string>

#include "folium/cos/bytes.hpp"
#include "folium/render/raster/job.hpp"
#include "folium/render/text/extract.hpp"
#include "folium/render/text/queries.hpp"
#include "folium/testing/tools.hpp"
#include "folium/testing/word_agreement.hpp"

namespace render_tests {

// The agreement on the first page of `path`; nothing when pdftotext or mutool cannot read
// it within 20 s (a file without text agrees trivially). A file we cannot read counts with
// no words of ours.
inline std::optional<folium_testing::WordAgreement> first_page_agreement(
    const std::filesystem::path& path) {
  using folium_testing::run_tool;
  const auto judged = run_tool({"timeout", "20", "pdftotext", "-q", "-enc", "UTF-8", "-f", "1",
                                "-l", "1", path.string(), "-"});
  if (judged.exit_code != 0) return std::nullopt;
  const auto second = run_tool(
      {"timeout", "20", "mutool", "draw", "-q", "-F", "txt", "-o", "-", path.string(), "1"});
  if (second.exit_code != 0) return std::nullopt;
  const std::string bytes = folium_testing::read_file(path);
  std::string ours;
  if (auto document = folium_render::raster::parse(
          folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(bytes.begin(), bytes.end())),
          nullptr)) {
    if (auto text = folium_render::text::extract_page(
            *document, 0, folium_render::raster::RenderConfig{}.settings()))
      ours = folium_render::text::plain_text(*text);
  }
  return folium_testing::word_agreement(ours, judged.out, second.out);
}

}  // namespace render_tests
