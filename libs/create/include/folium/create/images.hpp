#pragma once
// Image files made into image XObjects and into documents of one page per picture.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/create/create.hpp"

namespace folium_create {

// One picture prepared for an image XObject.
struct Embedded {
  Dict dict;                       // the image dictionary's own entries
  std::vector<std::uint8_t> data;  // the whole file (encoded) or the raw samples
  std::optional<std::pair<Dict, std::vector<std::uint8_t>>> smask;
  std::optional<std::vector<std::uint8_t>> icc;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::array<double, 2> resolution{72, 72};  // horizontal, vertical, dots per inch
  bool encoded = false;                      // data is stored as it is, under dict's Filter
};

// One input file: its name and bytes.
using ImageFile = std::pair<std::string, std::vector<std::uint8_t>>;

// The largest decoded image, in bytes, and the longest side a decoded GIF or BMP may have.
inline constexpr std::uint64_t MAX_IMAGE_BYTES = std::uint64_t{1} << 31;
inline constexpr std::uint32_t MAX_DECODED_SIDE = 100000;

// Every picture of an image file (a TIFF may hold several).
Result<std::vector<Embedded>> embed(std::string_view name, std::string_view bytes);
Result<std::vector<Embedded>> jpeg(std::string_view name, std::string_view bytes);
Result<std::vector<Embedded>> png_image(std::string_view name, std::string_view bytes);
Result<std::vector<Embedded>> tiff(std::string_view name, std::string_view bytes);

// One ICC chunk of a JPEG: sequence number, chunk count, data.
struct IccChunk {
  std::uint8_t seq = 0;
  std::uint8_t count = 0;
  std::string data;
};
// The profile the chunks make, or nothing when they do not fit together.
std::optional<std::vector<std::uint8_t>> jpeg_icc(std::vector<IccChunk> chunks);

Result<Embedded> jpx(std::string_view name, std::string_view bytes);
// The boxes of a JPEG 2000 file: type and payload.
std::vector<std::pair<std::array<char, 4>, std::string_view>> jp2_boxes(std::string_view bytes);

// 8-bit RGBA pixels as gray or RGB samples with a soft mask when any pixel is not opaque.
Embedded rgba_image(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                    double x_dpi, double y_dpi);
enum class DecodedFormat : std::uint8_t { Gif, Bmp };
Result<Embedded> decoded(std::string_view name, std::string_view bytes, DecodedFormat format);

// 8-bit RGBA pixels, rows top to bottom.
struct RgbaPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};
// The first frame of a GIF on its logical screen: the frame is clipped to the screen, and the
// transparent colour and the screen outside the frame have alpha 0. A side above
// MAX_DECODED_SIDE or more than 2 GiB of pixels is "image too large"; pixels above `limit`
// bytes are refused before anything is allocated.
std::expected<RgbaPixels, CreateError> decode_gif(std::string_view bytes,
                                                  std::uint64_t limit = MAX_IMAGE_BYTES);

// 8-bit RGBA pixels, rows top to bottom, as a PNG file.
std::expected<std::vector<std::uint8_t>, CreateError> png_from_rgba(
    const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height);

// 8-bit RGB pixels, rows top to bottom, as an uncompressed little-endian TIFF file without a
// resolution, through the system's libtiff; "TIFF files cannot be written here" without it.
std::expected<std::vector<std::uint8_t>, CreateError> tiff_from_rgb(std::vector<std::uint8_t> rgb,
                                                                    std::uint32_t width,
                                                                    std::uint32_t height);

// Equal profiles share one ICC stream within one document.
using IccCache = std::vector<std::pair<std::vector<std::uint8_t>, ObjRef>>;

// Writes one prepared picture as an image XObject with its soft mask and profile.
ObjRef add_image(Document& doc, Embedded image, IccCache& cache);

// A document of one page per picture, each page the picture's size.
Result<Document> from_images_with_resolution(const std::vector<ImageFile>& files,
                                             std::optional<double> dpi);
Result<Document> from_images(const std::vector<ImageFile>& files);

// The first picture of a file as an image XObject of `doc`, with its natural size in points.
struct PlacedImage {
  ObjRef ref;
  double width = 0;
  double height = 0;
};
Result<PlacedImage> image_xobject(Document& doc, std::string_view name, std::string_view bytes);

}  // namespace folium_create
