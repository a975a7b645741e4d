#pragma once
// mutool's rendering of a page as the judge of ours: its PAM output read back, and the two
// rasters compared over a white background.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "folium/render/raster/request.hpp"
#include "folium/testing/tools.hpp"

namespace render_tests {

struct Pam {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t depth = 0;
  std::string data;
};

/// The header fields and the samples of a PAM file.
inline Pam read_pam(const std::string& bytes) {
  Pam pam;
  const std::size_t end = bytes.find("ENDHDR\n");
  if (end == std::string::npos) return pam;
  const std::string header = bytes.substr(0, end);
  const auto field = [&](const std::string& name) -> std::uint32_t {
    const std::size_t at = header.find(name + " ");
    return at == std::string::npos ? 0
                                   : static_cast<std::uint32_t>(std::strtoul(
                                         header.c_str() + at + name.size() + 1, nullptr, 10));
  };
  pam.width = field("WIDTH");
  pam.height = field("HEIGHT");
  pam.depth = field("DEPTH");
  pam.data = bytes.substr(end + 7);
  return pam;
}

/// mutool's RGBA rendering of page `page` of `pdf` at `dpi`; nothing when mutool cannot draw
/// it within `seconds` (some outside files are built to exhaust a renderer).
inline std::optional<Pam> mutool_draw(const std::filesystem::path& pdf, int dpi, int page = 1,
                                      int seconds = 30) {
  folium_testing::TempDir dir;
  const auto out = dir / "page.pam";
  const auto drawn = folium_testing::run_tool({"timeout", std::to_string(seconds), "mutool", "draw",
                                               "-q", "-r", std::to_string(dpi), "-c", "rgba", "-o",
                                               out.string(), pdf.string(), std::to_string(page)});
  if (drawn.exit_code != 0 || !std::filesystem::exists(out)) return std::nullopt;
  Pam pam = read_pam(folium_testing::read_file(out));
  if (pam.depth != 4 || pam.data.size() != std::size_t{pam.width} * pam.height * 4)
    return std::nullopt;
  return pam;
}

/// Pixel `i` of mutool's raster over white (mutool leaves undrawn parts transparent and writes
/// its PAM colours without premultiplied alpha).
inline void mutool_rgb(const Pam& pam, std::size_t i, int rgb[3]) {
  const int alpha = static_cast<unsigned char>(pam.data[i * 4 + 3]);
  for (std::size_t k = 0; k < 3; ++k) {
    rgb[k] = (static_cast<unsigned char>(pam.data[i * 4 + k]) * alpha + 127) / 255 + 255 - alpha;
  }
}

/// True when pixel `i` is not (near) white.
inline bool inked(const int rgb[3]) { return rgb[0] < 230 || rgb[1] < 230 || rgb[2] < 230; }

struct PixelAgreement {
  std::size_t pixels = 0;
  /// Pixels within 8 levels of mutool's on every channel.
  std::size_t close = 0;
  std::size_t ours_inked = 0;
  std::size_t theirs_inked = 0;
};

/// Compares our raster with mutool's of the same size; all zero when the sizes differ.
inline PixelAgreement compare(const folium_render::raster::RenderedPage& ours, const Pam& theirs) {
  PixelAgreement a;
  if (ours.width != theirs.width || ours.height != theirs.height ||
      ours.pixels.bytes().size() != theirs.data.size()) {
    return a;
  }
  const auto bytes = ours.pixels.bytes();
  a.pixels = ours.pixels.size();
  for (std::size_t i = 0; i < a.pixels; ++i) {
    int mine[3];
    int other[3];
    for (std::size_t k = 0; k < 3; ++k) mine[k] = bytes[i * 4 + k] + 255 - bytes[i * 4 + 3];
    mutool_rgb(theirs, i, other);
    bool same = true;
    for (std::size_t k = 0; k < 3; ++k) same = same && std::abs(mine[k] - other[k]) <= 8;
    a.close += same ? 1 : 0;
    a.ours_inked += inked(mine) ? 1 : 0;
    a.theirs_inked += inked(other) ? 1 : 0;
  }
  return a;
}

}  // namespace render_tests
