#pragma once
// The images of a document written back out as files: plain JPEGs as stored, everything
// else decoded here and encoded as PNG.

#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/create/create.hpp"

namespace folium_create::extract {

using folium_cos::document::Document;
using folium_cos::object::Dict;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;
using folium_cos::object::Stream;

// One exported file: "jpg" (the stored JPEG bytes) or "png".
struct ExportedFile {
  std::string extension;
  std::vector<std::uint8_t> bytes;
};

struct ExtractedImage {
  std::size_t page = 0;
  ObjRef id;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string extension;
  std::vector<std::uint8_t> bytes;
};

struct ImageExport {
  std::vector<ExtractedImage> images;
  std::vector<std::tuple<std::size_t, ObjRef, CreateError>> failures;
};

// The colour space of an image.
struct Space {
  enum class Kind : std::uint8_t { Gray, Rgb, Cmyk, Indexed };
  Kind kind = Kind::Gray;
  Kind base = Kind::Gray;  // for Indexed
  std::vector<std::uint8_t> lookup;
  std::size_t components() const { return kind == Kind::Rgb ? 3 : kind == Kind::Cmyk ? 4 : 1; }
};

inline constexpr std::uint64_t MAX_PIXELS = 100000000;
inline constexpr std::size_t MAX_STREAM = 1073741824;
inline constexpr int MAX_FORM_DEPTH = 12;

// Every image of the pages, in the order of `pages`; each image once.
ImageExport extract_images(const Document& doc, const std::vector<std::size_t>& pages,
                           std::uint32_t min_side);
std::expected<ExportedFile, CreateError> image_file(const Document& doc, ObjRef ref);
std::expected<ExportedFile, CreateError> image(const Document& doc, const Stream& stream);
std::optional<std::vector<std::uint8_t>> gray_plane(const Document& doc, const Stream& mask,
                                                    std::uint32_t width, std::uint32_t height);
std::expected<Space, CreateError> space(const Document& doc, const Object* value);
std::optional<std::vector<std::uint8_t>> unpack(const std::vector<std::uint8_t>& data,
                                                std::uint32_t width, std::uint32_t height,
                                                std::size_t components, int bits);
std::vector<std::string> filters(const Dict& dict);
void collect(const Document& doc, const Dict& resources, int level, std::set<ObjRef>& visited,
             std::vector<ObjRef>& out);
std::expected<std::vector<std::uint8_t>, CreateError> png(std::uint32_t width, std::uint32_t height,
                                                          const std::vector<std::uint8_t>& rgb,
                                                          const std::vector<std::uint8_t>* alpha);

}  // namespace folium_create::extract
