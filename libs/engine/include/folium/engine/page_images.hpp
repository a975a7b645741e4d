#pragma once
// The pictures placed on a page: which one lies under the pointer, its pixels for the
// clipboard and its own file for copying or saving; the picture inside grouped artwork;
// turning an image file into an image XObject (photos turned upright first).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "folium/engine/document.hpp"
#include "folium/engine/features.hpp"

namespace folium_engine {

// Pixels for the clipboard: 8-bit RGBA, row by row.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// The decoder's allocation limit for clipboard pixels, and the most pixels copied.
inline constexpr std::size_t CLIPBOARD_DECODE_LIMIT = 256000000;
inline constexpr std::uint64_t CLIPBOARD_MAX_PIXELS = 64000000;

// The page's placed pictures; empty without an editor or when they cannot be listed.
std::vector<PageImage> page_images(const Document& doc, const Features& features, std::size_t page);
// The topmost picture under the point (user space) that has a bitmap to offer.
std::optional<std::size_t> page_image_at(const Document& doc, const Features& features,
                                         std::size_t page, double x, double y);
std::expected<folium_create::extract::ExportedFile, std::string> page_image_copy_file(
    const Document& doc, const Features& features, std::size_t page, std::size_t image);
std::expected<RgbaImage, std::string> page_image_rgba(const Document& doc, const Features& features,
                                                      std::size_t page, std::size_t image);
std::expected<folium_create::extract::ExportedFile, std::string> page_image_file(
    const Document& doc, const Features& features, std::size_t page, std::size_t image);

namespace copy_image {

// The best (largest) image found so far.
struct Best {
  std::optional<folium_cos::object::ObjRef> ref;
  std::uint64_t area = 0;
};

// The picture inside a form XObject (the largest image, nested forms searched).
std::optional<folium_cos::object::ObjRef> picture_in_form(const Store& store,
                                                          folium_cos::object::ObjRef form);
// A copy of the object's resource dictionary.
std::optional<folium_cos::object::Dict> resources(const Store& store, std::uint32_t num);
void collect(const Store& store, const folium_cos::object::Dict& resources, std::size_t depth,
             std::set<std::pair<std::uint32_t, std::uint16_t>>& visited, Best& best);

}  // namespace copy_image

// "image/jpeg", "image/png", "image/gif" or nothing.
std::optional<std::string> image_content_type(const Buffer& bytes);

// The file as given, or for a turned photo an upright copy (JPEG, quality 92, same density).
Buffer upright_photo(const Buffer& bytes);
// The EXIF orientation of a JPEG file (1 to 8), when it has one.
std::optional<int> jpeg_orientation(const Buffer& bytes);

// Turns an image file into an image XObject of the store.
std::expected<PlacedXObject, folium_create::CreateError> embed_image(Store& store,
                                                                     const std::string& name,
                                                                     const Buffer& bytes,
                                                                     const Features& features);

}  // namespace folium_engine
