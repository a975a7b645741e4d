#pragma once
// The pictures of a laid-out XFA form: which accepted format a file is, its pixel size from
// its header alone, and PNG and GIF files decoded into 8-bit samples with the transparency
// split off. JPEG files are embedded as they are, so only their header is read. Every
// failure is a finished warning text; the caller keeps it and leaves the picture out.

#include <cstdint>
#include <string_view>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace folium_xfa::image {

enum class ImageKind : std::uint8_t { Jpeg, Png, Gif };

// The largest picture decoded: a side of at most 65,535 and 20 million pixels in all.
inline constexpr std::uint32_t kMaxSide = 65535;
inline constexpr std::uint64_t kMaxPixels = 20'000'000;
// The warning of a picture past these bounds, whatever its format.
inline constexpr std::string_view kTooLargeWarning =
    "an image has more than 20 million pixels and is left out";

std::optional<ImageKind> kind(std::span<const std::uint8_t> bytes);

// Width and height in pixels as the header gives them; nothing for an unreadable header or
// a zero side.
std::optional<std::pair<std::uint32_t, std::uint32_t>> header_size(
    std::span<const std::uint8_t> bytes);

struct Decoded {
  std::vector<std::uint8_t> data;                 // rows from the top, 8 bits a component
  std::optional<std::vector<std::uint8_t>> alpha;  // one byte a pixel; none when all opaque
  std::string color_space;                        // DeviceGray or DeviceRGB
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A PNG or GIF file as samples, or the warning that says why it is left out.
std::expected<Decoded, std::string> decode(std::span<const std::uint8_t> bytes);

}  // namespace folium_xfa::image

namespace folium_xfa::pdf {

// What a JPEG's frame header says: its size, its components and whether an Adobe marker
// came before it.
struct JpegInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t components = 0;
  bool adobe = false;
  friend bool operator==(const JpegInfo&, const JpegInfo&) = default;
};

std::optional<JpegInfo> jpeg_info(std::span<const std::uint8_t> bytes);

}  // namespace folium_xfa::pdf
