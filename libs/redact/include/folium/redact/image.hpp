#pragma once
// Wiping the pixels of an image (an XObject, or an inline image given as a stream) that lie
// under redaction marks. Whatever cannot be cleared safely (an encoding that cannot be
// decoded, such as JPEG 2000, an unknown colour space, damaged data, an oversized image, a
// mask that cannot be cleared) is answered "remove", so that no covered pixel survives.

#include <optional>
#include <span>
#include <variant>

#include "folium/content/matrix.hpp"
#include "folium/cos/document.hpp"

namespace folium_redact::image {

// The most samples an image may hold to be cleared.
inline constexpr std::uint64_t kMaxSamples = 67108864;

struct Leave {
  friend bool operator==(const Leave&, const Leave&) = default;
};
struct Remove {
  bool undecodable = false;  // the picture's encoding could not be decoded
  friend bool operator==(const Remove&, const Remove&) = default;
};
// The cleared image, not yet added to the document; a soft mask or stencil mask that
// held covered samples comes cleared too, to be added and referred to under its key.
struct Replacement {
  folium_cos::object::Stream image;
  std::optional<folium_cos::object::Stream> smask;
  std::optional<folium_cos::object::Stream> mask;
};
using Outcome = std::variant<Leave, Remove, Replacement>;

// Clears the samples of `image` whose centres fall inside a mark, `matrix` mapping the
// image's unit square to page space; `lossless` keeps a JPEG source from being written as
// JPEG again. The document is only read.
Outcome clear(const folium_cos::document::Document& doc, const folium_cos::object::Stream& image,
              const folium_content::Matrix& matrix, std::span<const folium_content::Rect> marks,
              bool lossless = false);

}  // namespace folium_redact::image
