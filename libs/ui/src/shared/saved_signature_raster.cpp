// A typed signature as a picture: the script face's outline filled even-odd, one sample a
// pixel at the row's middle, black on transparent.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "folium/fonts/script.hpp"
#include "folium/ui/shared/saved_signature_view.hpp"

namespace folium_ui::fill_sign {

namespace {

// Halves away from zero, limited to 0 … width; NaN gives 0.
std::uint32_t scan_column(double x, std::uint32_t width) {
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  // Both limits are applied before the cast, since casting a double outside the integer's range is
  // undefined.
  if (r <= 0) return 0;
  if (r >= width) return width;
  return static_cast<std::uint32_t>(r);
}

bool less_total(double a, double b) {
  // The IEEE 754 total order: the bit patterns compared as sign-magnitude integers.
  std::int64_t x = 0, y = 0;
  std::memcpy(&x, &a, 8);
  std::memcpy(&y, &b, 8);
  // For a negative number the shifts give a mask of 63 ones, which flips all but the sign bit so
  // that larger magnitudes sort lower; for others the mask is 0. Thus -2 comes before -1 and -0.0
  // before 0.0. NaN gets a place as well, which plain < would not give the sort.
  x ^= static_cast<std::int64_t>(static_cast<std::uint64_t>(x >> 63) >> 1);
  y ^= static_cast<std::int64_t>(static_cast<std::uint64_t>(y >> 63) >> 1);
  return x < y;
}

}  // namespace

// Gives width × height × 4 bytes, top row first, with a zero side raised to 1. Text without an
// outline leaves the picture fully transparent.
std::vector<std::uint8_t> script_preview(std::string_view text, std::uint32_t width,
                                         std::uint32_t height) {
  width = std::max<std::uint32_t>(width, 1);
  height = std::max<std::uint32_t>(height, 1);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4, 0);
  const auto outline = folium_fonts::script::script_outline(text);
  if (outline.polylines.empty()) return out;
  // Starting from the advance, ascent and descent keeps the scale from depending on how tall the
  // letters used are; points beyond these only widen the box.
  double min_x = 0, min_y = outline.descent, max_x = outline.advance, max_y = outline.ascent;
  for (const auto& line : outline.polylines)
    for (const auto& [x, y] : line) {
      if (!std::isnan(x)) min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      if (!std::isnan(y)) min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
  const double lx = std::max(max_x - min_x, 0.01), ly = std::max(max_y - min_y, 0.1);
  const double w = width, h = height;
  // One scale for both axes keeps the letters' shape. At 480 × 104 with lx 4 and ly 1 it is
  // min(114, 93.6) = 93.6, and the side margin v is 52.8.
  const double u = std::min(0.95 * w / lx, 0.9 * h / ly);
  const double v = (w - u * lx) / 2;
  // The outline's y grows upwards and the picture's downwards, so y is subtracted from c; the
  // box's middle lands on h / 2.
  const double c = (max_y + min_y) / 2 * u + h / 2;
  std::vector<std::vector<std::pair<double, double>>> contours;
  contours.reserve(outline.polylines.size());
  for (const auto& line : outline.polylines) {
    std::vector<std::pair<double, double>> pts;
    pts.reserve(line.size());
    for (const auto& [x, y] : line) pts.emplace_back((x - min_x) * u + v, c - y * u);
    contours.push_back(std::move(pts));
  }
  std::vector<double> crossings;
  for (std::uint32_t r = 0; r < height; ++r) {
    const double sample = r + 0.5;
    crossings.clear();
    for (const auto& pts : contours) {
      const std::size_t n = pts.size();
      for (std::size_t i = 0; i < n; ++i) {
        const auto [x0, y0] = pts[i];
        // The last point joins the first, closing the contour. A horizontal edge never passes the
        // test below, so the division by y1 - y0 cannot meet zero.
        const auto [x1, y1] = pts[(i + 1) % n];
        if ((sample >= y0) != (sample >= y1))
          crossings.push_back(x0 + (x1 - x0) * (sample - y0) / (y1 - y0));
      }
    }
    std::stable_sort(crossings.begin(), crossings.end(), less_total);
    std::uint8_t* row = out.data() + static_cast<std::size_t>(r) * width * 4;
    // Sorted crossings pair up as entry and exit: 2.4 and 5.6 round to 2 and 6 and fill pixels 2
    // to 5.
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const std::uint32_t start = scan_column(crossings[i], width), end = scan_column(crossings[i + 1], width);
      for (std::uint32_t x = start; x < end; ++x) row[x * 4 + 3] = 255;
    }
  }
  return out;
}

}  // namespace folium_ui::fill_sign
