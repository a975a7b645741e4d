#pragma once
// One page of the structure summary: its label, the part of it that is shown (crop box
// clipped to media box, user space), its displayed size and rotation, and conversions
// between the displayed page (origin top-left, y down, displayed points) and user space.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace folium_render::inspect {

struct PageInfo {
  std::string label;
  std::array<float, 4> visible_box{0, 0, 0, 0};  // x0, y0, x1, y1 with x1 >= x0, y1 >= y0
  std::array<float, 2> size{612, 792};           // width, height in displayed points
  std::uint16_t rotation = 0;                    // 0, 90, 180 or 270

  // A page from the boxes as the rasteriser reads them (x0, y0, x1, y1), its /Rotate
  // (normalised to a quarter turn) and /UserUnit (1 unless within 1..75000). A box of
  // no area is shown at A4 size; a size that is not finite or below 1 becomes Letter.
  static PageInfo make(std::string label, std::array<float, 4> media_box,
                       std::array<float, 4> crop_box, std::int64_t rotate, float user_unit);

  // A point of the displayed page in user space.
  std::pair<float, float> view_to_user(float x, float y) const;
  // The corners top-left, top-right, bottom-left, bottom-right of a displayed rectangle
  // in user space (the corner order of QuadPoints on an unrotated page); not clamped.
  std::array<std::pair<double, double>, 4> view_rect_to_quad(float left, float top, float right,
                                                             float bottom) const;
  // Fractions across and down the displayed page for a destination's user-space left and
  // top, each clamped to 0..1, under an extra view rotation in degrees.
  std::pair<std::optional<float>, std::optional<float>> dest_fraction(
      std::optional<float> left, std::optional<float> top, std::uint16_t view_rotation) const;

  friend bool operator==(const PageInfo&, const PageInfo&) = default;
};

namespace turn_detail {
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
// 1 - v; an absent fraction stays absent.
template <class T>
T flip(const T& v) {
  if constexpr (is_optional<T>::value)
    return v ? T(1 - *v) : T();
  else
    return 1 - v;
}
}  // namespace turn_detail

// Fractions (across, down from the top-left) of a page as they stand once the page is
// turned clockwise by `angle` degrees (0, 90, 180 or 270; anything else leaves them), and
// the way back. Absent fractions (std::optional) stay absent.
template <class T>
std::pair<T, T> turned_fraction(T across, T down, unsigned angle) {
  using turn_detail::flip;
  switch (angle) {
    case 90: return {flip(down), across};
    case 180: return {flip(across), flip(down)};
    case 270: return {down, flip(across)};
    default: return {across, down};
  }
}

template <class T>
std::pair<T, T> unturned_fraction(T across, T down, unsigned angle) {
  using turn_detail::flip;
  switch (angle) {
    case 90: return {down, flip(across)};
    case 180: return {flip(across), flip(down)};
    case 270: return {flip(down), across};
    default: return {across, down};
  }
}

}  // namespace folium_render::inspect
