/*
 * Converts the zoom setting to and from short text tokens and reads page layout tokens into a pair
 * of flags. with_zoom works on a copy, so the original settings stay as they were, and text that
 * is not understood gives nullopt, not a default.
 */
#include "folium/cos/ascii.hpp"
#include "folium/ui/view_defaults.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "look/ascii_text.hpp"

namespace folium_ui::canvas {

namespace {

using folium_cos::ascii::ascii_lower;

}  // namespace

std::string ViewDefaults::zoom_name() const {
  switch (zoom_kind) {
    case 1:
      return "fit-page";
    case 3: {
      // Rounded to a whole percent, so a fractional zoom does not survive a round trip: "12.5%" is
      // stored as 0.125 and named "13%".
      const double percent = std::round(static_cast<double>(zoom) * 100.0);
      char buf[64];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, percent);
      if (ec != std::errc{}) return "100%";
      return std::string(buf, end) + "%";
    }
    default:
      return "fit-width";
  }
}

std::optional<ViewDefaults> ViewDefaults::with_zoom(std::string_view text) const {
  std::string_view t = ascii::trim(text);
  const std::string lower = ascii_lower(t);
  ViewDefaults out = *this;
  if (lower == "fit-width") {
    out.zoom_kind = 0;
    return out;
  }
  if (lower == "fit-page") {
    out.zoom_kind = 1;
    return out;
  }
  if (!t.empty() && t.back() == '%') t.remove_suffix(1);
  // The second trim allows a space before the sign: "150 %" becomes "150", stored as 1.5.
  t = ascii::trim(t);
  if (t.empty()) return std::nullopt;
  double number = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), number);
  // The whole text must be a number: "150x" fails on ptr, and "nan", which from_chars accepts,
  // fails on isfinite.
  if (ec != std::errc{} || ptr != t.data() + t.size() || !std::isfinite(number))
    return std::nullopt;
  if (number < 8 || number > 6400) return std::nullopt;
  out.zoom_kind = 3;
  out.zoom = static_cast<float>(number / 100.0);
  return out;
}

std::optional<std::pair<bool, bool>> parse_display_token(std::string_view text) {
  const std::string t = ascii_lower(ascii::trim(text));
  if (t == "single") return std::pair{false, false};
  if (t == "continuous") return std::pair{false, true};
  if (t == "two-page" || t == "two-up-single") return std::pair{true, false};
  if (t == "two-up") return std::pair{true, true};
  return std::nullopt;
}

}  // namespace folium_ui::canvas
